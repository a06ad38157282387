// The request catalogue's expected data: for every request method a call and the request the
// server expects from it.

#include "ServerRequests_fixture.h"

#include "NetworkLayer/ThreadedSymbolsList.h"
#include "model/Unit_QueryTypes_Options.h"

#include <functional>
#include <stdexcept>
#include <vector>

using namespace Unit_QueryTypes;

namespace RequestCatalogue {

::testing::AssertionResult SameValue(const TParameter& Got, const TWireValue& Want) {
    if (Got.ParameterType != Want.Tag)
        return ::testing::AssertionFailure() << "tag " << Got.ParameterType << ", expected " << Want.Tag;
    bool Same = false;
    if (!Want.Value.isValid()) {
        const qlonglong V = Got.Value.toLongLong();
        Same = V >= 0 && V <= 2147483646;
    } else {
        switch (Want.Tag) {
        case 3:
            Same = Got.Value.toInt() == Want.Value.toInt();
            break;
        case 17:
            Same = Got.Value.toUInt() == Want.Value.toUInt();
            break;
        case 20:
            Same = Got.Value.toLongLong() == Want.Value.toLongLong();
            break;
        case 5:
        case 7:
            Same = Got.Value.toDouble() == Want.Value.toDouble();
            break;
        case 11:
            Same = Got.Value.toBool() == Want.Value.toBool();
            break;
        case 258:
            Same = Got.Value.toString() == Want.Value.toString();
            break;
        }
    }
    if (Same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "value " << Got.Value.toString().toStdString() << ", expected "
           << (Want.Value.isValid() ? Want.Value.toString().toStdString() : std::string("a random filler"));
}

void AppendN(std::vector<TWireValue>& To, const std::vector<TWireValue>& From) {
    To.insert(To.end(), From.begin(), From.end());
}

// ---------------------------------------------------------------------------------------------
// Sample arguments: every field distinct, so a value in the wrong place shows.

TOpenPositionParams OpenParams() {
    TOpenPositionParams P;
    P.SenderID = 91;
    P.PositionID = 12;
    P.TraderID = 7;
    P.SymbolName = "EURUSD";
    P.OperationType = 105;
    P.Volume = 1.5;
    P.Amount = 99;
    P.Price = 1.2345;
    P.MaxDeviation = 3;
    P.TakeProfit = 1.3;
    P.StopLoss = 1.1;
    P.IsClosingOrder = true;
    P.TakeProfitByPips = 40;
    P.StopLossByPips = 50;
    P.LabelField = "lbl";
    P.OrderID = 77;
    P.IsUseManagerPrice = true; // the argument decides, not this
    return P;
}

std::vector<TWireValue> OpenValues() {
    return {I(7), I(12), S("EURUSD"), D(1.5), B(105), D(1.2345), I(3), D(1.3), D(1.1), L(true), I(40), I(50)};
}

TPendingOrderParams PendingParams() {
    TPendingOrderParams P;
    P.TraderID = 8;
    P.OrderType = 101;
    P.SymbolName = "GBPUSD";
    P.OperationType = 104;
    P.Volume = 2.5;
    P.Price = 1.25;
    P.TakeProfit = 1.3;
    P.StopLoss = 1.2;
    P.LabelField = "order label";
    return P;
}

TRealClientParams ClientParams() {
    TRealClientParams C;
    C.Name = "Name";
    C.Patronimic = "Patr";
    C.Surname = "Sur";
    C.Country = "Country";
    C.Region = "Region";
    C.City = "City";
    C.EMail = "mail@x";
    C.Address = "Addr";
    C.ClientPassword = "client-secret-1";
    C.Index = "Idx";
    C.Deposit = 1000;
    C.Delay = 2;
    C.Leverage = 100;
    C.TradingPermision = false;
    C.HedgeStrategyID = 4;
    C.PriceStrategy = psAdaptive;
    C.GroupID = 33;
    C.ShowBonuses = true;
    C.InvestorPassword = "investor-secret-2";
    C.Comment = "Comm";
    C.StopOut = 20;
    C.DepositPercent = 21;
    C.MinDeposit = 22;
    C.MaxOrdersCount = 23;
    C.SpendBonuses = true;
    C.TradeWithRobots = 1;
    C.AllowAuthorization = 1;
    return C;
}

TBrokerParams BrokerParams() {
    TBrokerParams B;
    B.BrokerID = 5;
    B.Name = "mgr";
    B.Password = "manager-secret-3";
    // Alternate the flags so that a swap of two neighbours shows.
    B.bObserve = true;
    B.bCreateAccount = false;
    B.bDeleteAccount = true;
    B.bInOutMoney = false;
    B.bChangeDepositOperation = true;
    B.bDeleteDepositOperation = false;
    B.bChangeAccount = false;
    B.bTrade = true;
    B.bEMail = false;
    B.bHedge = true;
    B.bAddOperation = false;
    B.bChangeOperation = true;
    B.bDeleteOperation = false;
    B.bAdministration = true;
    B.bChangeSymbols = false;
    B.bIPControl = true;
    B.bExportToHTML = false;
    B.bShowContacts = true;
    B.bAddQuote = false;
    return B;
}

// The flags of BrokerParams in wire order (bTrade before bChangeAccount), the first 17.
std::vector<TWireValue> BrokerFlags17() {
    return {L(true), L(false), L(true), L(false), L(true), L(false), L(true), L(false), L(false),
            L(true), L(false), L(true), L(false), L(true), L(false), L(true), L(false)};
}

TGroupRecord GroupParams() {
    TGroupRecord G;
    G.ID = 44;
    G.Name = "G1";
    G.Description = "Desc";
    G.RegistrationDate = 45000;
    G.DepositCurrency = "USD";
    G.DepositLocation = 9;
    G.PositionStep = ps0_01;
    G.GroupIsDemo = true;
    G.MaxOptionSum = 500;
    G.MinOptionSum = 10;
    G.OptionSumLevel1 = 100;
    G.OptionSumLevel2 = 200;
    G.OptionSumLevel3 = 300;
    G.GroupIsTrust = true;
    G.OptionEqualityPrices = true;
    G.TradeWithRobots = false;
    G.TradingInMoney = true;
    return G;
}

TSymbolParams SymbolParams(const QString& Name = "XAUUSD") {
    TSymbolParams S;
    S.SymbolID = 501;
    S.SymbolName = Name;
    S.QuoteSymbolID = 502;
    S.QuoteSymbolCurrency = "USD";
    S.QuoteSymbolName = "QSN";
    S.Description = "Gold";
    S.SpreadBid = 1;
    S.SpreadAsk = 2;
    S.SpreadType = 1;
    S.SwapLong = -1.5;
    S.SwapShort = 0.5;
    S.Delay = 3;
    S.StopLevel = 4;
    S.Digits = 2;
    S.GapLevel = 5;
    S.CalculationTypeID = ctCFD;
    S.MarginSymbolID = 503;
    S.MarginCurrency = "EUR";
    S.MarginSymbolName = "MSN";
    S.ContractSize = 100;
    S.Percentage = 12.5;
    S.CoverageMarginStrategy = cmsMax;
    S.SymbolGroupID = 6;
    S.QuoteSymbolLocation = 7;
    S.MarginSymbolLocation = 8;
    S.Commission = 0.25;
    S.TradeForbidden = 1;
    S.QuotesFeed = "feed";
    S.PrototypeServerID = 9;
    S.CoverageAllowed = 1;
    S.Asset = "Metal";
    S.MinimumLot = ps0_1;
    return S;
}

std::vector<TWireValue> SymbolValues() {
    return {S("XAUUSD"), S("USD"), S("Gold"), I(1), I(2),      I(1),     D(-1.5),    D(0.5),
            I(3),        I(4),     I(2),      I(5), B(1),      S("EUR"), I(100),     D(12.5),
            B(1),        I(6),     D(0.25),   B(1), S("feed"), I(9),     S("Metal"), B(2)};
}

std::vector<TWireValue> UpdateBlock(quint8 Action, const QString& Name) {
    return {B(Action), S(Name), S("feed"), S("USD"), S("QSN"), S("Gold"), I(1),       I(2),     I(1),
            D(-1.5),   D(0.5),  I(3),      I(4),     I(2),     I(5),      B(1),       S("EUR"), S("MSN"),
            I(100),    D(12.5), B(1),      I(6),     D(0.25),  B(1),      S("Metal"), B(2)};
}

TOptionSettings OptionSettings(int Rows) {
    TOptionSettings O;
    O.ID = 5000000000LL;
    O.Name = "Opt";
    O.SymbolName = "EURUSD";
    O.OptionType = otOneTouch;
    O.IsUseSetting = true;
    O.IsShowOption = true;
    O.LastSelectedParamID = 3;
    for (int R = 0; R < Rows; ++R)
        O.OptionSettingsParams.append(
            TOptionSettingParams{900 + R, 60 * (R + 1), 10 + R, 80 + R, 5 + R, 20 + R});
    return O;
}

TOptionDeal OptionDeal() {
    TOptionDeal D;
    D.ID = 71;
    D.TraderID = 72;
    D.SettingName = "Set";
    D.SymbolName = "EURUSD";
    D.OptionType = otRange;
    D.Direction = odOutside;
    D.OpenPrice = 1.1;
    D.OpenDate = 45000.25;
    D.ClosePrice = 1.2;
    D.CloseDate = 45000.5;
    D.InvestmentSum = 100;
    D.Payout = 180;
    D.TopBorderPrice = 1.3;
    D.BottomBorderPrice = 1.0;
    D.IsEarlyClosing = true;
    return D;
}

std::vector<TWireValue> OptionDealTail() {
    return {S("Set"),   S("EURUSD"), B(3),   B(6),   D(1.1), T(45000.25), D(1.2),
            T(45000.5), I(100),      D(180), D(1.3), D(1.0), L(true)};
}

TOperation Operation() {
    TOperation O;
    O.AccountID = 1;
    O.OperationID = 2;
    O.SymbolName = "EURUSD";
    O.Volume = 0.5;
    O.OpenDate = 45000.1;
    O.CloseDate = 45000.2;
    O.OpenPrice = 1.1;
    O.ClosePrice = 1.2;
    O.TakeProfit = 1.3;
    O.StopLoss = 1.0;
    O.Swap = -0.7;
    O.OperationType = "i";
    O.TypeOfClosure = 3;
    O.Profit = 50;
    O.PositionID = 4;
    O.Commission = 1.5;
    O.QuoteClosePrice = 1.21;
    O.DepositClosePrice = 1.22;
    O.Margin = 33;
    O.SpendBonus = 44;
    return O;
}

std::vector<TWireValue> OperationBody() {
    return {S("EURUSD"), D(0.5), T(45000.1), T(45000.2), D(1.1), D(1.2),  D(1.3), D(1.0),
            D(-0.7),     I(3),   S("i"),     D(50),      D(1.5), D(1.21), D(1.22)};
}

TPaginationSortSave Page() {
    TPaginationSortSave P;
    P.SortDirection = psdDescending;
    P.SortParam = static_cast<TPaginationSortParam>(2);
    P.RowCount = 50;
    P.CurrentPage = 3;
    P.RecordsCount = 1234; // bookkeeping, never sent
    P.FullRecordsCount = 4321;
    P.ColumNumber = 17;
    P.FiltrType.GroupName = "G1";
    P.FiltrType.ClientType = ctIsNotClient;
    P.FiltrType.DateFilter.StartDate = 44000.5;
    P.FiltrType.DateFilter.EndDate = 44010.75;
    P.FiltrType.DateFilter.DateComboIndex = 4;
    P.FiltrType.GroupTypeIndex = 5;
    P.FiltrType.GroupTradeTypeIndex = 6;
    P.FiltrType.OnlineStatus = osOffline;
    P.FiltrType.Balance = 7;
    P.FiltrType.MoneyOuted = 8;
    P.FiltrType.Profitable = 9;
    P.FiltrType.Pips = 10;
    P.FiltrType.CoverageCovered = 11;
    P.FiltrType.SymbolName = "EURUSD";
    P.FiltrType.OperationTypeCode = 105;
    P.SearcFiltrType.SearchLine = "find";
    P.SearcFiltrType.ExactMatch = true;
    P.SearcFiltrType.IDFilter = false;
    P.SearcFiltrType.FullNameFilter = true;
    P.SearcFiltrType.AddressFilter = false;
    P.SearcFiltrType.CommentFilter = true;
    P.SearcFiltrType.EmailFilter = false;
    P.ChangeFiltr = true;
    return P;
}

std::vector<TWireValue> SearchFlags() {
    return {L(true), L(false), L(true), L(false), L(true), L(false)};
}

TPaginationAdditionalParametersSet OnlySwap() {
    return TPaginationAdditionalParametersSet{papSwap};
}

TServerMainSettingsInfo MainSettings() {
    TServerMainSettingsInfo M;
    M.ServerName = "srv";
    M.ExchangeName = "exch";
    M.ServerPort = 1;
    M.CloseMarketQuoteDelay = 2;
    M.MaxCountOfQuotesInArchive = 3;
    M.ArchivePartSize = 4;
    M.FirebirdUserName = "fbuser";
    M.FirebirdPassword = "fb-secret-4";
    M.DBTradePath = "tradepath";
    M.DBQuotesPath = "quotespath";
    M.ServerNameForGuard = "guard-name"; // the four guard members are not sent
    M.ServerHostForGuard = "guard-host";
    M.ServerPortForGuard = 999;
    M.ServerPath = "guard-path";
    M.CheckInterval = 5;
    M.Delay = 6;
    M.MaxFails = 7;
    M.MaxThreadsCount = 8;
    M.MaxNoQuotesInterval = 9;
    M.ClientLoginForGuard = 10;
    M.ClientPassword = "client-secret-5";
    M.QuoteSaveInterval = 11;
    M.DelayAfterSpike = 12;
    M.CheckBorder = 0.125;
    M.QuoteTimeOut = 13;
    M.TimeFromCenter = true;
    M.PriorityDelay = 14;
    M.LocalBackupPath = "localbackup";
    M.QuotesLocalBackupPath = "quotesbackup";
    M.QuotesSave = true;
    M.QuotesSaveDay = 15;
    M.QuotesSaveTime = 0.75;
    M.BackupInterval = 16;
    M.QuotesFTPHost = "ftphost";
    M.QuotesFTPPort = 17;
    M.QuotesFTPUserName = "ftpuser";
    M.QuotesFTPPassword = "ftp-secret-6";
    M.QuotesFTPConnectTimeout = 18;
    M.QuotesFTPBackupDirectory = "ftpdir";
    M.MakeDBBackup = true;
    M.DBBackupDay = 19;
    M.DBBackupTime = 0.5; // 12:00, no date
    M.AllowDemoAccounts = true;
    M.PeriodOfCleaningDemoAccount = 20;
    M.CleaningNotActiveDemoAccount = true;
    M.EMailParam.PeriodOfSendReport = posMonthly;
    M.EMailParam.EmailAuthor = "author@x";
    M.EMailParam.AuthType = satSASL;
    M.EMailParam.Port = 21;
    M.EMailParam.Host = "smtp";
    M.EMailParam.Password = "mail-secret-7";
    M.DBTradeSaveInterval = 22;
    M.MakeDBQuotesBackup = true;
    M.LogAPISave = false;
    M.GetMessageLogAPISave = true;
    M.BackupService = 23;
    M.AmazonBucketName = "bucket";
    M.AmazonConnectTimeout = 24;
    M.AmazonAccessKey = "access-secret-8";
    M.AmazonSecretKey = "amazon-secret-9";
    M.AmazonRegion = "region";
    M.MaxQueryWebSiteInSeconds = 25;
    M.HTTPRequestQBXIPList = "iplist";
    M.HTTPRequestQBXProxyIPList = "proxylist";
    M.AuthToken = "token-secret-10";
    M.UseOption = 26;
    M.UseOnlyOptions = true;
    M.UseWebserver = 27;
    M.UseBonuses = 28;
    M.UniversalPassword = "universal-secret-11";
    M.PathToMt = "mt";
    M.PathToMtFiles = "mtfiles";
    M.TypeOfCoverage = tocFIXAPICoverage;
    M.WebSettingsPort = 29;
    M.WebSettingsUseHTTPS = true;
    M.SslCertFile = "cert";
    M.SslKeyFile = "key";
    M.SslRootCertFile = "root";
    M.SslPassword = "ssl-secret-12";
    M.OriginsAllowed = "origins";
    M.JWTLifetime = 30;
    M.IsRealizeFailedAuthRegitration = false;
    M.TryAuthPeriod = 31;
    M.TryAuthLimit = 32;
    M.BlockAuthPeriod = 33;
    M.IsClearM1 = true;
    M.IsClearM15 = false;
    M.AgeM1 = 34;
    M.AgeM15 = 35;
    M.PeriodOfCleaningOfArchivedAccounts = 36;
    M.MinQuoteArchiveLoadPeriod = 37;
    M.MaxQuoteArchiveLoadPeriod = 38;
    M.ForbidRobotsTradingOnLiveAccounts = true;
    M.ShowAlgotradingInterface = false;
    M.IsDisplayOfBalance = true;
    M.CheckConnectMobileApp = false;
    M.GeolocationServiceLink = "geo";
    M.BlockedCountriesForMobileApp = "blocked";
    M.BlockBackupInterval = 39;
    M.BlockBackupQuoteInterval = 40;
    M.NTSURL = "nts";
    M.TelegramBotToken = "bot-secret-13";
    M.TelegramChannelID = "channel";
    M.TradeInMoney = true;
    return M;
}

// The main-settings table, position by position.
std::vector<TWireValue> MainSettingsValues() {
    // clang-format off
    return {
        /*  0 */ S("srv"), I(1), I(2), I(3), I(4),
        /*  5 */ S("fbuser"), S("fb-secret-4"), S("tradepath"), S("quotespath"), I(5),
        /* 10 */ I(6), I(7), I(8), I(9), I(10),
        /* 15 */ S("client-secret-5"), I(11), I(12), D(0.125), I(13),
        /* 20 */ L(true), I(14), S("localbackup"), I(16), L(true),
        /* 25 */ I(19), J(-2209118400LL), L(true), I(20), B(2),
        /* 30 */ S("author@x"), I(21), S("smtp"), S("mail-secret-7"), I(2),
        /* 35 */ I(22), S("quotesbackup"), L(true), I(15), T(0.75),
        /* 40 */ S("ftphost"), I(17), S("ftpuser"), S("ftp-secret-6"), I(18),
        /* 45 */ S("ftpdir"), L(true), S("bucket"), S("access-secret-8"), S("amazon-secret-9"),
        /* 50 */ S("region"), I(24), L(false), L(true), S("token-secret-10"),
        /* 55 */ I(25), S("iplist"), S("proxylist"), I(26), L(true),
        /* 60 */ I(27), I(28), S("universal-secret-11"), I(29), L(true),
        /* 65 */ S("cert"), S("key"), S("root"), S("ssl-secret-12"), S("origins"),
        /* 70 */ S("mt"), S("mtfiles"), L(true), L(false), I(31),
        /* 75 */ I(32), I(33), L(true), L(false), I(34),
        /* 80 */ I(35), I(36), S("exch"), L(true), L(false),
        /* 85 */ I(37), I(38), L(true), L(false), I(23),
        /* 90 */ S("geo"), S("blocked"), I(39), I(40), S("nts"),
        /* 95 */ S("bot-secret-13"), S("channel"), I(2), L(true), I(30),
    };
    // clang-format on
}

// ---------------------------------------------------------------------------------------------
// The catalogue

std::vector<TCase> Cases() {
    std::vector<TCase> C;
    const TDateTime D1 = 45292.25, D2 = 45300.875;

    // Initial data, reference lists and link upkeep
    C.push_back({"GetAllDataForManager ptAuto",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetAllDataForManager(ptAuto, H); },
                 2095,
                 147,
                 mptHigh,
                 1,
                 {B(2)}});
    C.push_back({"GetAllDataForLocalPagination",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetAllDataForLocalPagination(H); },
                 2097,
                 150,
                 mptHigh,
                 1,
                 {I(2147483647)}});
    C.push_back({"GetServerName",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetServerName(H); },
                 2012,
                 28,
                 mptMiddle,
                 1,
                 {I(2147483647)}});
    C.push_back({"GetServerTime",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetServerTime(H); },
                 2064,
                 11,
                 mptHigh,
                 1,
                 {}});
    C.push_back({"Ping",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Ping(H); },
                 2025,
                 0,
                 mptHigh,
                 3,
                 {Random()}});
    C.push_back({"GetTradeRules",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetTradeRules(H); },
                 2023,
                 17,
                 mptHigh,
                 1,
                 {Random()}});
    C.push_back({"GetSymbolGroups",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetSymbolGroups(H); },
                 2036,
                 73,
                 mptHigh,
                 1,
                 {Random()}});
    C.push_back({"GetHolidays",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetHolidays(H); },
                 2038,
                 74,
                 mptHigh,
                 1,
                 {I(2147483647)}});
    C.push_back({"GetOptionsSettings",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetOptionsSettings(H); },
                 2061,
                 110,
                 mptHigh,
                 1,
                 {}});
    C.push_back({"GetOptionsAliasTypeName",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetOptionsAliasTypeName(H); },
                 2067,
                 119,
                 mptHigh,
                 1,
                 {}});
    C.push_back({"GetAllOptionPositions",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetAllOptionPositions(H); },
                 1112,
                 115,
                 mptHigh,
                 1,
                 {}});
    C.push_back({"GetLastQuotes",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetLastQuotes(H); },
                 2029,
                 63,
                 mptHigh,
                 1,
                 {L(true)}});
    C.push_back({"SubscriptionToSymbols",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     TThreadedSymbolsList List;
                     List.Add("EURUSD");
                     R.SubscriptionToSymbols(List, H);
                 },
                 2077,
                 129,
                 mptHigh,
                 1,
                 {S("EURUSD")}});
    C.push_back({"SubscriptionToSymbols empty",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     TThreadedSymbolsList List;
                     R.SubscriptionToSymbols(List, H);
                 },
                 2077,
                 129,
                 mptHigh,
                 1,
                 {}});
    C.push_back({"GetMarketState",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetMarketState(H); },
                 2026,
                 0,
                 mptHigh,
                 1,
                 {Random()}});
    C.push_back({"GetMarketDepth",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetMarketDepth(H); },
                 2033,
                 0,
                 mptHigh,
                 1,
                 {B(0)}});
    C.push_back({"GetPrototypeServers",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetPrototypeServers(H); },
                 2093,
                 148,
                 mptHigh,
                 1,
                 {}});
    C.push_back({"BeginCollectStatistic",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.BeginCollectStatistic(H); },
                 2073,
                 0,
                 mptHigh,
                 1,
                 {}});
    C.push_back({"GetStatistic",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetStatistic(H); },
                 2074,
                 125,
                 mptHigh,
                 1,
                 {}});

    // Trading
    {
        auto V14 = OpenValues();
        V14.push_back(L(false));
        V14.push_back(S("lbl"));
        C.push_back({"OpenPosition 14 values",
                     [](TServerRequests& R, TRequestAnswerHandler H) { R.OpenPosition(OpenParams(), H); },
                     1066, 0, mptHigh, 1, V14});
        auto V15p = OpenValues();
        AppendN(V15p, {L(true), S("lbl"), L(true)});
        C.push_back({"OpenPosition manager price: 15, last Boolean",
                     [](TServerRequests& R, TRequestAnswerHandler H) {
                         R.OpenPosition(OpenParams(), H, mptHigh, 1, true, QString(), false, true);
                     },
                     1066, 0, mptHigh, 1, V15p});
        auto V15g = OpenValues();
        AppendN(V15g, {L(false), S("lbl"), S("guid-1")});
        C.push_back({"OpenPosition identifier: 15, last string",
                     [](TServerRequests& R, TRequestAnswerHandler H) {
                         R.OpenPosition(OpenParams(), H, mptHigh, 1, false, "guid-1", false, false);
                     },
                     1066, 0, mptHigh, 1, V15g});
        auto V16 = OpenValues();
        AppendN(V16, {L(false), S("lbl"), L(true), S("")});
        C.push_back({"OpenPosition 16 values, algorithmic",
                     [](TServerRequests& R, TRequestAnswerHandler H) {
                         R.OpenPosition(OpenParams(), H, mptHigh, 1, false, QString(), true, true);
                     },
                     1066, 0, mptHigh, 1, V16, true});
    }
    C.push_back({"ClosePosition",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.ClosePosition(7, 12, 0.5, "EURUSD", 104, 1.25, 3, 1.3, 1.1, H);
                 },
                 1039,
                 0,
                 mptHigh,
                 1,
                 {I(7), I(12), D(0.5), S("EURUSD"), B(104), D(1.25), I(3), D(1.3), D(1.1), L(false)}});
    C.push_back({"ClosePosition manager price and identifier",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.ClosePosition(7, 12, 0.5, "EURUSD", 104, 1.25, 3, 1.3, 1.1, H, mptHigh, 1, true, "g",
                                     false, true);
                 },
                 1039,
                 0,
                 mptHigh,
                 1,
                 {I(7), I(12), D(0.5), S("EURUSD"), B(104), D(1.25), I(3), D(1.3), D(1.1), L(true), L(true),
                  S("g")}});
    C.push_back({"OpenPendingOrder",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.OpenPendingOrder(PendingParams(), H); },
                 1067,
                 0,
                 mptHigh,
                 1,
                 {I(8), B(101), S("GBPUSD"), D(2.5), D(1.25), D(1.3), D(1.2), S("order label")}});
    C.push_back({"OpenPendingOrder algorithmic",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.OpenPendingOrder(PendingParams(), H, mptHigh, 1, QString(), true);
                 },
                 1067,
                 0,
                 mptHigh,
                 1,
                 {I(8), B(101), S("GBPUSD"), D(2.5), D(1.25), D(1.3), D(1.2), S("order label"), S("")},
                 true});
    C.push_back(
        {"ChangePendingOrder",
         [](TServerRequests& R, TRequestAnswerHandler H) { R.ChangePendingOrder(66, PendingParams(), H); },
         2008,
         0,
         mptHigh,
         1,
         {I(8), I(66), B(101), S("GBPUSD"), D(2.5), B(104), D(1.25), D(1.3), D(1.2)}});
    C.push_back({"DeleteDelayedOrder",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.DeleteDelayedOrder(8, 66, H); },
                 2009,
                 0,
                 mptHigh,
                 1,
                 {I(8), I(66)}});
    C.push_back({"DeleteDelayedOrder identifier",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.DeleteDelayedOrder(8, 66, H, mptHigh, 1, "guid-2");
                 },
                 2009,
                 0,
                 mptHigh,
                 1,
                 {I(8), I(66), S("guid-2")}});
    C.push_back({"Broker_ChangePosition",
                 [D1](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_ChangePosition(12, 7, 1.3, 1.1, H, mptHigh, 3, 0.75, 1.2, D1, -2.5, -0.5, true);
                 },
                 1125,
                 0,
                 mptHigh,
                 3,
                 {D(12), D(7), D(1.3), D(1.1), D(0.75), D(1.2), T(D1), D(-2.5), D(-0.5), L(true)}});
    C.push_back({"Client_ChangePosition algorithmic",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Client_ChangePosition(12, 7, 1.3, 1.1, H, mptHigh, 1, "g3", true);
                 },
                 2027,
                 0,
                 mptHigh,
                 1,
                 {D(12), D(7), D(1.3), D(1.1), S("g3")},
                 true});
    C.push_back({"OpenOptionPosition",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     TOptionPosition P;
                     P.TraderID = 7;
                     P.Direction = odLowClassic;
                     P.OpenPrice = 1.05;
                     P.InvestmentSum = 250;
                     R.OpenOptionPosition(P, 31, 32, H);
                 },
                 2060,
                 0,
                 mptHigh,
                 1,
                 {I(7), B(3), D(1.05), I(250), I(31), I(32)}});
    C.push_back({"CloseOptionPosition",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.CloseOptionPosition(7, 12, H); },
                 2066,
                 0,
                 mptHigh,
                 1,
                 {I(7), I(12)}});
    C.push_back({"DeleteOptionPosition",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.DeleteOptionPosition(7, 12, H); },
                 2078,
                 0,
                 mptHigh,
                 1,
                 {I(7), I(12)}});
    C.push_back({"Broker_RecoverAssets",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_RecoverAssets(D1, D2, H); },
                 1046,
                 0,
                 mptMiddle,
                 3,
                 {T(D1), T(D2)}});
    C.push_back({"Broker_RecoverToPosition",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_RecoverToPosition(88, H); },
                 1058,
                 0,
                 mptMiddle,
                 1,
                 {I(88)}});

    // Accounts
    C.push_back({"Broker_OpenCountAndAddToGroups",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_OpenCountAndAddToGroups(ClientParams(), H, mptHigh, 1, "M-1", "F-1");
                 },
                 1078,
                 0,
                 mptHigh,
                 1,
                 {S("Name"),
                  S("Patr"),
                  S("Sur"),
                  S("Country"),
                  S("Region"),
                  S("City"),
                  S("Idx"),
                  S("Addr"),
                  S("mail@x"),
                  I(1000),
                  L(false),
                  I(2),
                  I(100),
                  S("Comm"),
                  I(20),
                  I(21),
                  I(22),
                  I(23),
                  I(33),
                  B(4),
                  L(true),
                  B(2),
                  S("client-secret-1"),
                  S("M-1"),
                  S("F-1"),
                  L(true),
                  I(1),
                  S("investor-secret-2"),
                  B(1)}});
    C.push_back({"Broker_ChangeClientData",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_ChangeClientData(17, ClientParams(), H);
                 },
                 1062,
                 0,
                 mptHigh,
                 1,
                 {I(17),    S("Name"), S("Patr"),   S("Sur"), S("Country"), S("Region"), S("City"),
                  S("Idx"), S("Addr"), S("mail@x"), L(false), I(2),         I(100),      S("Comm"),
                  I(20),    I(21),     I(22),       I(23),    B(2),         B(4),        L(true),
                  I(33),    L(true),   I(1),        B(1)}});
    C.push_back({"Broker_DeleteClient",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_DeleteClient(17, H); },
                 1075,
                 0,
                 mptMiddle,
                 1,
                 {I(17)}});
    C.push_back({"Broker_DeleteMultipleAccounts",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     QList<int> IDs{9, 2, 5};
                     R.Broker_DeleteMultipleAccounts(IDs, H);
                 },
                 1164,
                 0,
                 mptHigh,
                 1,
                 {I(3), I(2), I(5), I(9)}});
    C.push_back({"Broker_DeleteMultipleAccounts none",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     QList<int> IDs;
                     R.Broker_DeleteMultipleAccounts(IDs, H);
                 },
                 1164,
                 0,
                 mptHigh,
                 1,
                 {I(0)}});
    C.push_back({"Broker_MoveAccountsToGroup sorts",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     QList<int> IDs{7, 3, 5};
                     R.Broker_MoveAccountsToGroup(IDs, 44, H);
                 },
                 1162,
                 0,
                 mptHigh,
                 1,
                 {I(44), I(3), I(3), I(5), I(7)}});
    C.push_back({"Broker_AddRemoveTraderToGroup",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_AddRemoveTraderToGroup(17, 44, true, H);
                 },
                 1090,
                 0,
                 mptHigh,
                 1,
                 {I(17), I(44)}});
    C.push_back({"ChangePassword",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.ChangePassword(17, "old-secret", "new-secret", true, H);
                 },
                 2003,
                 0,
                 mptHigh,
                 3,
                 {I(17), S("old-secret"), S("new-secret"), L(true)}});
    C.push_back({"Broker_RestoreAccounts keeps order",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_RestoreAccounts({9, 2, 5}, H);
                 },
                 1145,
                 0,
                 mptHigh,
                 1,
                 {I(3), I(9), I(2), I(5)}});
    C.push_back({"Broker_RestoreGroups",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_RestoreGroups({4, 1}, H);
                 },
                 1149,
                 0,
                 mptHigh,
                 1,
                 {I(2), I(4), I(1)}});
    C.push_back({"Broker_GetArchivedAccounts",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetArchivedAccounts("G1", H); },
                 1146,
                 0,
                 mptHigh,
                 1,
                 {S("G1")}});
    C.push_back({"Broker_GetArchivedGroups",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetArchivedGroups(H); },
                 1148,
                 0,
                 mptHigh,
                 1,
                 {I(2147483647)}});
    C.push_back({"GetClientAssets",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetClientAssets(17, H); },
                 2014,
                 16,
                 mptHigh,
                 3,
                 {I(17)}});
    C.push_back({"GetClientLimitOrders",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetClientLimitOrders(17, H); },
                 2015,
                 18,
                 mptHigh,
                 3,
                 {I(17)}});
    C.push_back({"GetClientRights",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetClientRights(17, H); },
                 2022,
                 36,
                 mptHigh,
                 3,
                 {I(17)}});
    C.push_back({"Client_OpenDemoAccount",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     TDemoAccountParameters P;
                     P.Name = "N";
                     P.Surname = "S";
                     P.Country = "C";
                     P.City = "Ci";
                     P.EMail = "E";
                     P.Patronimic = "P";
                     P.Region = "R";
                     P.Index = "I";
                     P.Address = "A";
                     P.Delay = 1;
                     P.Leverage = 50;
                     P.Deposit = 1000.5;
                     P.GroupID = 3;
                     R.Client_OpenDemoAccount(P, H);
                 },
                 2002,
                 25,
                 mptHigh,
                 1,
                 {S("N"), S("P"), S("S"), S("C"), S("R"), S("Ci"), S("I"), S("A"), S("E"), D(1000.5), I(1),
                  I(50), I(3)}});
    C.push_back({"GetClientData",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetClientData(17, H); },
                 2013,
                 19,
                 mptHigh,
                 1,
                 {I(17)}});
    C.push_back({"GetTraderGroup",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetTraderGroup(17, H); },
                 2030,
                 65,
                 mptHigh,
                 1,
                 {I(17)}});

    // Groups and manager logins
    C.push_back({"Broker_CreateGroup",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_CreateGroup(GroupParams(), H); },
                 1082,
                 0,
                 mptHigh,
                 1,
                 {S("G1"), S("Desc"), S("USD"), B(1), L(true), I(10), I(500), I(100), I(200), I(300), L(true),
                  L(false), L(true)}});
    C.push_back({"Broker_ChangeGroup",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_ChangeGroup(GroupParams(), H); },
                 1091,
                 0,
                 mptHigh,
                 1,
                 {I(44), S("G1"), S("Desc"), S("USD"), B(1), I(10), I(500), I(100), I(200), I(300), L(true),
                  L(false), L(true)}});
    C.push_back({"Broker_DeleteGroup",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_DeleteGroup(44, H); },
                 1083,
                 0,
                 mptMiddle,
                 1,
                 {I(44)}});
    C.push_back({"Broker_GetGroupInfo",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetGroupInfo(44, H); },
                 1077,
                 35,
                 mptMiddle,
                 3,
                 {I(44)}});
    C.push_back({"Broker_GetGroupInfo manager",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetGroupInfo(44, H, mptMiddle, 3, true);
                 },
                 1077,
                 35,
                 mptMiddle,
                 3,
                 {I(44), L(true)}});
    {
        std::vector<TWireValue> V{S("mgr")};
        AppendN(V, BrokerFlags17());
        AppendN(V, {S("manager-secret-3"), L(true), L(false), I(0)});
        C.push_back({"Broker_CreateBroker no groups",
                     [](TServerRequests& R, TRequestAnswerHandler H) {
                         R.Broker_CreateBroker(BrokerParams(), {}, H);
                     },
                     1084, 0, mptHigh, 1, V});
        V.back() = I(2);
        AppendN(V, {I(4), B(0), I(9), B(0)});
        C.push_back({"Broker_CreateBroker two groups",
                     [](TServerRequests& R, TRequestAnswerHandler H) {
                         R.Broker_CreateBroker(BrokerParams(), {4, 9}, H);
                     },
                     1084, 0, mptHigh, 1, V});
        std::vector<TWireValue> W{I(5), S("mgr"), S("manager-secret-3")};
        AppendN(W, BrokerFlags17());
        AppendN(W, {L(true), L(false)});
        C.push_back({"Broker_ChangeBrokerData",
                     [](TServerRequests& R, TRequestAnswerHandler H) {
                         R.Broker_ChangeBrokerData(5, BrokerParams(), H);
                     },
                     1086, 0, mptHigh, 1, W});
    }
    C.push_back({"Broker_DeleteBroker",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_DeleteBroker(5, H); },
                 1085,
                 0,
                 mptMiddle,
                 1,
                 {I(5)}});
    C.push_back({"Broker_AddRemoveBrokerToGroup",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_AddRemoveBrokerToGroup(5, {4, 9}, H);
                 },
                 1089,
                 0,
                 mptHigh,
                 1,
                 {I(5), I(2), I(4), I(2147483647), I(9), I(2147483647)}});
    C.push_back({"Broker_BrokersGroups",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_BrokersGroups(H); },
                 1092,
                 47,
                 mptHigh,
                 1,
                 {Random()}});
    C.push_back({"Broker_GetAllTradersIDsOfBroker",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAllTradersIDsOfBroker(H); },
                 1103,
                 8,
                 mptHigh,
                 3,
                 {B(0)}});
    C.push_back({"Broker_BrokerList",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_BrokerList(H); },
                 1087,
                 45,
                 mptHigh,
                 1,
                 {Random()}});
    C.push_back({"Broker_GroupList",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GroupList(H); },
                 1088,
                 46,
                 mptHigh,
                 1,
                 {Random()}});
    C.push_back({"Broker_TradersGroups",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_TradersGroups(H); },
                 1093,
                 48,
                 mptHigh,
                 1,
                 {Random()}});
    C.push_back(
        {"Broker_GetBrokerData manager",
         [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetBrokerData(5, H, mptHigh, 1, true); },
         1076,
         34,
         mptHigh,
         1,
         {I(5), L(true)}});

    // Symbols, symbol groups, holidays, quotes
    C.push_back({"Broker_AddSymbol",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_AddSymbol(SymbolParams(), H); },
                 1041, 0, mptHigh, 1, SymbolValues()});
    C.push_back(
        {"Broker_ChangeSymbol",
         [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_ChangeSymbol(SymbolParams(), H); }, 1070,
         0, mptHigh, 1, SymbolValues()});
    C.push_back({"Broker_UpdateSymbolsList empty",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_UpdateSymbolsList({}, H); },
                 1147,
                 0,
                 mptHigh,
                 1,
                 {}});
    {
        auto Two = [](TServerRequests& R, TRequestAnswerHandler H, bool Super) {
            R.Broker_UpdateSymbolsList({TUpdateSymbolParams{uslaAdd, SymbolParams("AAA")},
                                        TUpdateSymbolParams{uslaDis, SymbolParams("BBB")}},
                                       H, mptHigh, 1, Super);
        };
        std::vector<TWireValue> V = UpdateBlock(1, "AAA");
        AppendN(V, UpdateBlock(3, "BBB"));
        C.push_back({"Broker_UpdateSymbolsList two blocks of 26",
                     [Two](TServerRequests& R, TRequestAnswerHandler H) { Two(R, H, false); }, 1147, 0,
                     mptHigh, 1, V});
        std::vector<TWireValue> W = UpdateBlock(1, "AAA");
        W.push_back(I(9));
        AppendN(W, UpdateBlock(3, "BBB"));
        W.push_back(I(9));
        C.push_back({"Broker_UpdateSymbolsList two blocks of 27",
                     [Two](TServerRequests& R, TRequestAnswerHandler H) { Two(R, H, true); }, 1147, 0,
                     mptHigh, 1, W});
    }
    C.push_back({"Broker_DeleteSymbol",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_DeleteSymbol("XAUUSD", H); },
                 1040,
                 0,
                 mptMiddle,
                 1,
                 {S("XAUUSD")}});
    C.push_back({"Broker_AddSymbolGroup",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_AddSymbolGroup(TSymbolGroupParam{3, "SG", "D", "TM"}, H);
                 },
                 1034,
                 0,
                 mptHigh,
                 1,
                 {S("SG"), S("D"), S("TM")}});
    C.push_back({"Broker_ChangeSymbolGroup",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_ChangeSymbolGroup(TSymbolGroupParam{3, "SG", "D", "TM"}, H);
                 },
                 1035,
                 0,
                 mptHigh,
                 1,
                 {I(3), S("SG"), S("D"), S("TM")}});
    C.push_back({"Broker_DeleteSymbolGroup",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_DeleteSymbolGroup(3, H); },
                 1036,
                 0,
                 mptMiddle,
                 1,
                 {I(3)}});
    C.push_back({"Broker_AddHoliday no groups",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_AddHoliday(THolidayParam{6, "Xmas", D1, D2}, {}, H);
                 },
                 1033,
                 0,
                 mptHigh,
                 1,
                 {S("Xmas"), T(D1), T(D2), I(0)}});
    C.push_back({"Broker_ChangeHoliday",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_ChangeHoliday(THolidayParam{6, "Xmas", D1, D2}, {3, 1}, H);
                 },
                 1032,
                 0,
                 mptHigh,
                 1,
                 {I(6), S("Xmas"), T(D1), T(D2), I(2), I(3), I(1)}});
    C.push_back({"Broker_DeleteHoliday",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_DeleteHoliday(6, H); },
                 1031,
                 0,
                 mptMiddle,
                 1,
                 {I(6)}});
    C.push_back(
        {"Broker_AddQuote",
         [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_AddQuote("EURUSD", 112345, 112350, H); },
         1047,
         0,
         mptHigh,
         1,
         {S("EURUSD"), I(112345), I(112350)}});
    C.push_back({"Broker_ChangeSymbolHedgeParams",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_ChangeSymbolHedgeParams(
                         TSymbolHedgeParams{"EURUSD", "EURUSD.h", 5, -1.5, 0.5, true}, H);
                 },
                 1099,
                 0,
                 mptHigh,
                 1,
                 {S("EURUSD"), S("EURUSD.h"), I(5), D(-1.5), D(0.5), L(true)}});
    C.push_back({"Broker_GetSymbolHedgeParams",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetSymbolHedgeParams(H); },
                 1094,
                 53,
                 mptHigh,
                 1,
                 {I(2147483647)}});

    // Options
    C.push_back({"Manager_AddOptionSettings no rows",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_AddOptionSettings(OptionSettings(0), H);
                 },
                 1002,
                 0,
                 mptHigh,
                 1,
                 {S("Opt"), S("EURUSD"), B(2), I(0), L(true)}});
    C.push_back({"Manager_ChangeOptionSettings two rows",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_ChangeOptionSettings(OptionSettings(2), H);
                 },
                 1001,
                 0,
                 mptHigh,
                 1,
                 {J(5000000000LL), S("Opt"), S("EURUSD"), B(2), I(2), L(true), I(60), I(10), I(80), I(5),
                  I(20), I(120), I(11), I(81), I(6), I(21)}});
    C.push_back(
        {"Manager_DeleteOptionSettings",
         [](TServerRequests& R, TRequestAnswerHandler H) { R.Manager_DeleteOptionSettings(5000000000LL, H); },
         1000,
         0,
         mptMiddle,
         1,
         {J(5000000000LL)}});
    C.push_back(
        {"Manager_ChangeOptionAliasName",
         [](TServerRequests& R, TRequestAnswerHandler H) {
             R.Manager_ChangeOptionAliasName(TOptionTypeArray{"E1", "C1", "T1", "R1"}, H);
         },
         2068,
         0,
         mptHigh,
         1,
         {I(4), S("Express"), S("E1"), S("Classic"), S("C1"), S("One Touch"), S("T1"), S("Range"), S("R1")}});
    {
        std::vector<TWireValue> V{I(72)};
        AppendN(V, OptionDealTail());
        C.push_back(
            {"Manager_AddOptionDeal",
             [](TServerRequests& R, TRequestAnswerHandler H) { R.Manager_AddOptionDeal(OptionDeal(), H); },
             1119, 0, mptMiddle, 1, V});
        V.front() = I(71);
        C.push_back(
            {"Manager_ChangeOptionDeal",
             [](TServerRequests& R, TRequestAnswerHandler H) { R.Manager_ChangeOptionDeal(OptionDeal(), H); },
             1110, 0, mptMiddle, 1, V});
    }
    C.push_back({"Manager_DeleteOptionDeal negative",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Manager_DeleteOptionDeal(-5, H); },
                 1109,
                 0,
                 mptMiddle,
                 1,
                 {J(-5)}});
    C.push_back({"Manager_GetAllOptionDealsByFilter",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_GetAllOptionDealsByFilter(44, D1, D2, 17, "EURUSD", "60", "Express", H);
                 },
                 1120,
                 121,
                 mptHigh,
                 3,
                 {I(44), T(D1), T(D2), I(17), S("EURUSD"), S("60"), S("Express")}});
    C.push_back({"Manager_GetRiskDeskAccounts",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_GetRiskDeskAccounts("G1", D1, D2, H);
                 },
                 1121,
                 122,
                 mptHigh,
                 3,
                 {S("G1"), T(D1), T(D2)}});
    C.push_back({"Manager_GetRiskDeskSymbols",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_GetRiskDeskSymbols(
                         D1, D2, TRiskDeskSymbolsGroupByOrder{gbPeriod, gbOptionType, gbSymbol}, H);
                 },
                 1122,
                 123,
                 mptHigh,
                 3,
                 {T(D1), T(D2), B(2), B(0), B(1)}});
    C.push_back({"Manager_GetAllOptionDealsByGroupAndDate",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_GetAllOptionDealsByGroupAndDate(44, D1, D2, H);
                 },
                 1111,
                 114,
                 mptHigh,
                 1,
                 {I(44), T(D1), T(D2)}});
    C.push_back(
        {"GetOptionDealsByTrader",
         [D1, D2](TServerRequests& R, TRequestAnswerHandler H) { R.GetOptionDealsByTrader(17, D1, D2, H); },
         2063,
         113,
         mptHigh,
         1,
         {I(17), T(D1), T(D2)}});
    C.push_back({"GetOptionPositionsByTrader",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetOptionPositionsByTrader(17, H); },
                 2062,
                 112,
                 mptHigh,
                 1,
                 {}});

    // Deposits and closed operations
    C.push_back({"Broker_ClientMoneyInOut",
                 [D1](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_ClientMoneyInOut(17, D1, -250.5, "out", 2, H);
                 },
                 1063,
                 0,
                 mptHigh,
                 1,
                 {I(17), T(D1), D(-250.5), S("out"), B(2)}});
    C.push_back({"Broker_ChangeDeposit",
                 [D1](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_ChangeDeposit(TDeposit{81, 17, 300.25, 1, D1, "c", "mgr"}, H);
                 },
                 1044,
                 0,
                 mptMiddle,
                 2,
                 {I(81), I(17), D(300.25), B(1), T(D1), S("c")}});
    C.push_back({"Broker_DeleteDeposit",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_DeleteDeposit(81, H); },
                 1043,
                 0,
                 mptMiddle,
                 1,
                 {I(81)}});
    {
        std::vector<TWireValue> V{I(17)};
        AppendN(V, OperationBody());
        AppendN(V, {D(33), D(44)});
        C.push_back(
            {"Broker_AddOperation margin 17th",
             [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_AddOperation(Operation(), 17, H); },
             1118, 0, mptMiddle, 1, V});
        std::vector<TWireValue> W{I(2)};
        AppendN(W, OperationBody());
        AppendN(W, {D(44), D(33)});
        C.push_back(
            {"Broker_ChangeOperation spent bonus 17th",
             [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_ChangeOperation(Operation(), H); },
             1045, 0, mptMiddle, 1, W});
    }
    C.push_back({"Broker_DeleteOperation",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_DeleteOperation(2, H); },
                 1042,
                 0,
                 mptMiddle,
                 1,
                 {I(2)}});
    C.push_back({"GetClientDepositOperations",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetClientDepositOperations(17, H); },
                 2016,
                 20,
                 mptHigh,
                 3,
                 {I(17)}});
    C.push_back({"GetOperationHistory not a trader request",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.GetOperationHistory(17, D1, D2, H, mptHigh, 3, false, true);
                 },
                 2011,
                 21,
                 mptHigh,
                 3,
                 {I(17), T(D1), T(D2)}});
    C.push_back({"GetOperationHistory trader request",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.GetOperationHistory(17, D1, D2, H, mptHigh, 3, true, true);
                 },
                 2011,
                 21,
                 mptHigh,
                 3,
                 {I(17), T(D1), T(D2), L(true)}});
    C.push_back({"GetClientExecutedOrders",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetClientExecutedOrders(17, H); },
                 2024,
                 37,
                 mptHigh,
                 3,
                 {I(17)}});
    C.push_back({"GetClientExecutedOrders trader request",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.GetClientExecutedOrders(17, H, mptHigh, 3, true, false);
                 },
                 2024,
                 37,
                 mptHigh,
                 3,
                 {I(17), L(false)}});
    C.push_back({"Broker_GetAllOperations",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAllOperations(5, H); },
                 1079,
                 39,
                 mptHigh,
                 1,
                 {I(5)}});
    C.push_back({"Broker_GetAllDeposits",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAllDeposits(5, H); },
                 1080,
                 40,
                 mptHigh,
                 1,
                 {I(5)}});
    C.push_back(
        {"Broker_GetAllExecutedLimitOrders",
         [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAllExecutedLimitOrders(5, H); },
         1081,
         41,
         mptHigh,
         1,
         {I(5)}});
    C.push_back({"Broker_GetAllHedgeOperations",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAllHedgeOperations(H); },
                 1096,
                 52,
                 mptHigh,
                 1,
                 {I(2147483647)}});
    C.push_back({"Broker_HedgeOperations",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_HedgeOperations(17, H); },
                 1098,
                 51,
                 mptHigh,
                 1,
                 {I(17)}});

    // Server paging and bulk loads
    {
        std::vector<TWireValue> V{I(50), I(3), I(2), I(1), I(2), S("G1"), B(2),  T(44000.5), T(44010.75),
                                  I(4),  I(5), B(2), I(7), I(8), I(9),    I(11), S("find")};
        AppendN(V, SearchFlags());
        C.push_back({"Broker_GetPaginationOfTradersData",
                     [](TServerRequests& R, TRequestAnswerHandler H) {
                         R.Broker_GetPaginationOfTradersData(Page(), tnTrade, H);
                     },
                     1150, 0, mptHigh, 1, V});
    }
    C.push_back({"Broker_GetPaginationOfPositionsData only swap",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetPaginationOfPositionsData(Page(), OnlySwap(), H);
                 },
                 1155,
                 142,
                 mptHigh,
                 1,
                 {I(50), I(3), I(2), I(1), S("G1"), T(44000.5), T(44010.75), I(4), I(5), S("EURUSD"), I(105),
                  L(false), L(false), L(false), L(true), L(false)}});
    C.push_back({"Broker_GetPaginationOfHedgePositionsData",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetPaginationOfHedgePositionsData(Page(), true, H);
                 },
                 1156,
                 143,
                 mptHigh,
                 1,
                 {I(50), I(3), I(2), I(1), S("G1"), L(true)}});
    C.push_back({"Broker_GetPaginationOfOperationsByGroupAndDate stored end date",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetPaginationOfOperationsByGroupAndDate(Page(), tnReportTrade, H);
                 },
                 1159,
                 145,
                 mptHigh,
                 1,
                 {I(50), I(3), I(2), I(1), I(4), S("G1"), T(44000.5), T(44010.75), I(5), I(10), I(6)}});
    C.push_back({"Broker_GetPaginationOfOperationsByGroupAndDate today ends now",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     dynamic_cast<TTestClock&>(R).Now = 46000.625;
                     TPaginationSortSave P = Page();
                     P.FiltrType.DateFilter.DateComboIndex = 0;
                     R.Broker_GetPaginationOfOperationsByGroupAndDate(P, tnReportTrade, H);
                 },
                 1159,
                 145,
                 mptHigh,
                 1,
                 {I(50), I(3), I(2), I(1), I(4), S("G1"), T(44000.5), T(46000.625), I(5), I(10), I(6)}});
    {
        std::vector<TWireValue> V{I(50), I(3),       I(2),        I(1), I(5),     S("G1"),
                                  I(4),  T(44000.5), T(44010.75), I(5), S("find")};
        AppendN(V, SearchFlags());
        V.push_back(I(6));
        C.push_back({"Broker_GetPaginationAccountsSums",
                     [](TServerRequests& R, TRequestAnswerHandler H) {
                         R.Broker_GetPaginationAccountsSums(Page(), tnReportAccount, H);
                     },
                     1160, 146, mptHigh, 1, V});
    }
    C.push_back({"Broker_GetPositionsForIDTraders",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetPositionsForIDTraders({8, 5}, H);
                 },
                 1151,
                 44,
                 mptHigh,
                 3,
                 {I(2), I(8), I(5)}});
    C.push_back({"Broker_GetOrdersForIDTraders",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetOrdersForIDTraders({8, 5}, H);
                 },
                 1152,
                 32,
                 mptHigh,
                 3,
                 {I(2), I(8), I(5)}});
    C.push_back({"Broker_GetOnlineForIDTraders",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetOnlineForIDTraders({8}, H); },
                 1153,
                 24,
                 mptHigh,
                 3,
                 {I(1), I(8)}});
    C.push_back(
        {"Broker_GetHedgedAssetsForIDTraders",
         [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetHedgedAssetsForIDTraders({}, H); },
         1157,
         144,
         mptHigh,
         3,
         {I(0)}});
    C.push_back({"Broker_GetTradersDataByArrayID",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetTradersDataByArrayID({3, 1}, H);
                 },
                 1163,
                 0,
                 mptHigh,
                 1,
                 {I(2), I(3), I(1)}});
    C.push_back({"Broker_GetPartOfTradersData manager",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetPartOfTradersData({5, 8}, H);
                 },
                 1104,
                 44,
                 mptHigh,
                 1,
                 {I(2), I(-1), I(5), I(8)}});
    C.push_back({"Broker_GetPartOfTradersData not manager",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetPartOfTradersData({5, 8}, H, mptHigh, 1, false);
                 },
                 1104,
                 44,
                 mptHigh,
                 1,
                 {I(2), I(5), I(8)}});
    C.push_back({"Broker_GetAllAssets",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAllAssets(H); },
                 1073,
                 31,
                 mptHigh,
                 3,
                 {B(0)}});
    C.push_back({"Broker_GetAllOrders",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAllOrders(H); },
                 1074,
                 32,
                 mptHigh,
                 3,
                 {B(0)}});
    C.push_back({"Broker_GetOnlineClients",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetOnlineClients(H); },
                 1071,
                 24,
                 mptHigh,
                 1,
                 {I(2147483647)}});
    C.push_back({"Broker_GetAllHedgedAssets",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAllHedgedAssets(H); },
                 1095,
                 50,
                 mptHigh,
                 1,
                 {I(2147483647)}});
    C.push_back({"Broker_GetHedgedAssets",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetHedgedAssets(17, H); },
                 1097,
                 49,
                 mptHigh,
                 1,
                 {I(17)}});

    // Reports
    C.push_back({"Broker_GetGroupsSums",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetGroupsSums(D1, D2, H); },
                 1100,
                 0,
                 mptHigh,
                 3,
                 {T(D1), T(D2)}});
    C.push_back({"Broker_GetPartAccountsSumsReport",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetPartAccountsSumsReport(44, D1, D2, 120, H);
                 },
                 1161,
                 0,
                 mptHigh,
                 1,
                 {I(44), T(D1), T(D2), I(120)}});
    C.push_back({"Broker_GetPartOfOperationsByGroupAndDate none held",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetPartOfOperationsByGroupAndDate(44, D1, D2, 0, H);
                 },
                 1154,
                 141,
                 mptHigh,
                 1,
                 {I(44), T(D1), T(D2), I(0)}});
    C.push_back(
        {"Broker_GetAccountsSums",
         [D1, D2](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAccountsSums(44, D1, D2, H); },
         1101,
         56,
         mptHigh,
         1,
         {I(44), T(D1), T(D2)}});
    C.push_back({"Broker_GetAllOperationsByGroupAndDate",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_GetAllOperationsByGroupAndDate(44, D1, D2, H);
                 },
                 1102,
                 10,
                 mptHigh,
                 1,
                 {I(44), T(D1), T(D2)}});
    C.push_back({"Manager_GetAllDealsByGroupAndDate",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_GetAllDealsByGroupAndDate(44, D1, D2, H);
                 },
                 1019,
                 94,
                 mptHigh,
                 1,
                 {I(44), T(D1), T(D2)}});

    // Server administration
    C.push_back({"Broker_GetMainSettings",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetMainSettings(H); },
                 1107,
                 57,
                 mptMiddle,
                 3,
                 {I(2147483647)}});
    C.push_back(
        {"Broker_ApplyMainSettings 100 values",
         [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_ApplyMainSettings(MainSettings(), H); },
         1056, 0, mptMiddle, 1, MainSettingsValues()});
    C.push_back({"Broker_RestartServer",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_RestartServer(H); },
                 1057,
                 0,
                 mptMiddle,
                 1,
                 {I(2147483647)}});
    C.push_back({"Broker_GetMonitorParameters",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetMonitorParameters(H); },
                 1105,
                 7,
                 mptMiddle,
                 3,
                 {I(2147483647)}});
    C.push_back({"Broker_GetAllDataFeeds",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAllDataFeeds(H); },
                 1052,
                 59,
                 mptMiddle,
                 3,
                 {I(2147483647)}});
    C.push_back(
        {"Broker_AddDataFeed",
         [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_AddDataFeed("10.0.0.1", 4000, H); },
         1053,
         0,
         mptHigh,
         1,
         {S("10.0.0.1"), I(4000)}});
    C.push_back({"Broker_EditDataFeed",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_EditDataFeed("Block1", "10.0.0.2", 4001, H);
                 },
                 1054,
                 0,
                 mptHigh,
                 1,
                 {S("Block1"), S("10.0.0.2"), I(4001)}});
    C.push_back({"Broker_DelDataFeed",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_DelDataFeed("Block1", H); },
                 1055,
                 0,
                 mptHigh,
                 1,
                 {S("Block1")}});
    C.push_back({"Broker_GetAllowedBrokersIPs",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_GetAllowedBrokersIPs(H); },
                 1048,
                 60,
                 mptMiddle,
                 3,
                 {I(2147483647)}});
    C.push_back({"Broker_AddAllowedBrokersIPs",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_AddAllowedBrokersIPs("10.0.0.1", "10.0.0.9", H);
                 },
                 1049,
                 0,
                 mptHigh,
                 1,
                 {S("10.0.0.1"), S("10.0.0.9")}});
    C.push_back({"Broker_EditAllowedBrokersIPs",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Broker_EditAllowedBrokersIPs(3, "10.0.0.1", "10.0.0.9", H);
                 },
                 1050,
                 0,
                 mptHigh,
                 1,
                 {I(3), S("10.0.0.1"), S("10.0.0.9")}});
    C.push_back({"Broker_DelAllowedBrokersIPs",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_DelAllowedBrokersIPs(3, H); },
                 1051,
                 0,
                 mptHigh,
                 1,
                 {I(3)}});
    C.push_back({"Manager_AddPrototypeServer answered by 2090",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_AddPrototypeServer("Proto", "proto.example:443", H);
                 },
                 2090,
                 2090,
                 mptMiddle,
                 1,
                 {S("Proto"), S("proto.example:443")}});
    C.push_back({"Manager_EditPrototypeServer",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_EditPrototypeServer(4, "Proto", "proto.example:443", H);
                 },
                 2091,
                 2091,
                 mptMiddle,
                 1,
                 {I(4), S("Proto"), S("proto.example:443")}});
    C.push_back({"Manager_DeletePrototypeServer",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Manager_DeletePrototypeServer(4, H); },
                 2092,
                 2092,
                 mptMiddle,
                 1,
                 {I(4)}});
    C.push_back({"GetJournalFilesInfo",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetJournalFilesInfo(H); },
                 1038,
                 0,
                 mptMiddle,
                 3,
                 {B(0)}});
    C.push_back({"GetJournalFile",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetJournalFile("server.log", H); },
                 1037,
                 0,
                 mptMiddle,
                 3,
                 {S("server.log")}});

    // Quote archive
    C.push_back({"Broker_ReloadArchive",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Broker_ReloadArchive(H); },
                 1106,
                 0,
                 mptMiddle,
                 1,
                 {I(2147483647)}});
    C.push_back({"Manager_ReloadArchiveBySymbols",
                 [](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_ReloadArchiveBySymbols({"EURUSD", "XAUUSD"}, H);
                 },
                 1113,
                 0,
                 mptHigh,
                 3,
                 {I(2), S("EURUSD"), S("XAUUSD")}});
    C.push_back({"Manager_UpdateArchiveFromFile no candles",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_UpdateArchiveFromFile("EURUSD", 52, true, D1, D2, {}, H);
                 },
                 1114,
                 0,
                 mptHigh,
                 3,
                 {S("EURUSD"), I(52), I(0), L(true), T(D1), T(D2)}});
    C.push_back(
        {"Manager_UpdateArchiveFromFile one candle: high, low, close",
         [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
             R.Manager_UpdateArchiveFromFile("EURUSD", 52, false, D1, D2,
                                             {TArchiveQuote{"1.1", "1.2", "1.3", "1.0", "77", 45001.5}}, H);
         },
         1114,
         0,
         mptHigh,
         3,
         {S("EURUSD"), I(52), I(1), L(false), T(D1), T(D2), S("1.1"), S("1.3"), S("1.0"), S("1.2"), S("77"),
          T(45001.5)}});
    C.push_back({"Manager_UpdateArchiveFromServer",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_UpdateArchiveFromServer("host", "443", D1, D2, -3, true, {"A", "B"}, {50}, H);
                 },
                 1116,
                 0,
                 mptHigh,
                 3,
                 {S("host"), S("443"), T(D1), T(D2), I(2), I(1), I(-3), L(true), S("A"), S("B"), I(50)}});
    C.push_back({"Manager_ClearArchive two symbols no periods",
                 [D1, D2](TServerRequests& R, TRequestAnswerHandler H) {
                     R.Manager_ClearArchive(D1, D2, {"A", "B"}, {}, H);
                 },
                 1115,
                 0,
                 mptHigh,
                 3,
                 {T(D1), T(D2), I(2), I(0), S("A"), S("B")}});
    C.push_back({"Manager_StopUpdateOrClearArchive",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.Manager_StopUpdateOrClearArchive(H); },
                 1117,
                 0,
                 mptHigh,
                 3,
                 {}});
    C.push_back({"GetArchiveState",
                 [](TServerRequests& R, TRequestAnswerHandler H) { R.GetArchiveState(H); },
                 2070,
                 5,
                 mptHigh,
                 1,
                 {}});
    return C;
}

void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Code << " " << Case.Name;
}

QStringList SecretTexts() {
    return {"client-secret-1", "investor-secret-2", "manager-secret-3",    "old-secret",    "new-secret",
            "fb-secret-4",     "client-secret-5",   "ftp-secret-6",        "mail-secret-7", "access-secret-8",
            "amazon-secret-9", "token-secret-10",   "universal-secret-11", "ssl-secret-12", "bot-secret-13"};
}

const TCase& CaseNamed(const char* Name) {
    static const std::vector<TCase> All = Cases();
    for (const TCase& Case : All)
        if (QLatin1String(Case.Name) == QLatin1String(Name))
            return Case;
    throw std::invalid_argument(std::string("no request case ") + Name);
}

} // namespace RequestCatalogue
