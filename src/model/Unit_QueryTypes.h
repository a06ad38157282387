#pragma once

// Plain data carriers between the windows, the request operations and the decoders, the value
// checks of the symbol-list import, and the trading-time tests of the server's symbols.

#include "ClientLayer/all_codes_Unit.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace nlSymbolsList {
class TSymbol;
}

namespace Unit_QueryTypes {

// Enumerations; their ordinals travel on the wire.
enum TSymbolCoverageMarginStrategy : std::uint8_t { cmsOff, cmsMax, cms10PercentageOfMin };
enum TPriceStrategy : std::uint8_t { psFree, psProf, psAdaptive };
enum TPeriodOfSendReport : std::uint8_t { posWithoutSend, posWeekly, posMonthly };
enum TSettingConnectMobileApp : std::uint8_t {
    cmaForbidden,
    cmaAllowed,
    cmaAllowedBeforeReconnection,
    cmaForbiddenBeforeReconnection
};
enum TTypeOfCoverage : std::uint8_t { tocNo, tocMT4Coverage, tocFIXAPICoverage };
enum TUpdateSymbolListActions : std::uint8_t { uslaDel, uslaAdd, uslaUpd, uslaDis };
enum TRiskDeskSymbolsGroupBy : std::uint8_t { gbOptionType, gbSymbol, gbPeriod };
using TRiskDeskSymbolsGroupByOrder = std::array<TRiskDeskSymbolsGroupBy, 3>;
// SMTP authentication of the server's report mail.
enum TSMTPAuthenticationType : std::uint8_t { satNone, satDefault, satSASL };

// --- Parameter objects a dialog fills and hands to a request operation ---

class TClientParams {
public:
    QString Name;
    QString Patronimic;
    QString Surname;
    QString Country;
    QString Region;
    QString City;
    QString EMail;
    QString Address;
    QString ClientPassword;
    QString Index;
    std::int32_t Deposit = 0;
    std::int32_t Delay = 0;
    std::int32_t Leverage = 0;
    bool TradingPermision = true;
    std::uint8_t HedgeStrategyID = 0;
    std::uint8_t PriceStrategy = psFree; // a TPriceStrategy value
    std::int32_t GroupID = 0;
    bool ShowBonuses = false;
    QString InvestorPassword;

    virtual ~TClientParams() = default;
};

class TRealClientParams : public TClientParams {
public:
    QString Comment;
    std::int32_t StopOut = 0;
    std::int32_t DepositPercent = 0;
    std::int32_t MinDeposit = 0;
    std::int32_t MaxOrdersCount = 0;
    bool SpendBonuses = false;
    std::int32_t TradeWithRobots = 0;
    std::uint8_t AllowAuthorization = 0;
};

class TBrokerParams {
public:
    std::int32_t BrokerID = 0;
    QString Name;
    QString Password;
    bool bObserve = false;
    bool bCreateAccount = false;
    bool bDeleteAccount = false;
    bool bInOutMoney = false;
    bool bChangeDepositOperation = false;
    bool bDeleteDepositOperation = false;
    bool bChangeAccount = false;
    bool bTrade = false;
    bool bEMail = false;
    bool bHedge = false;
    bool bAddOperation = false;
    bool bChangeOperation = false;
    bool bDeleteOperation = false;
    bool bAdministration = false;
    bool bChangeSymbols = false;
    bool bIPControl = false;
    bool bExportToHTML = false;
    bool bShowContacts = false;
    bool bAddQuote = false;
};

class TPendingOrderParams {
public:
    std::int32_t TraderID = 0;
    TPendingOrderTypeCode OrderType = 0;
    QString SymbolName;
    TTradeOperationCode OperationType = 0;
    double Volume = 0;
    double Price = 0;
    double TakeProfit = 0;
    double StopLoss = 0;
    QString LabelField;
};

// --- Records ---

// The settings of one symbol as the server sends them and as the symbol-list import builds them.
struct TSymbolParams {
    std::int32_t SymbolID = 0;
    QString SymbolName;
    std::int32_t QuoteSymbolID = 0;
    QString QuoteSymbolCurrency;
    QString QuoteSymbolName;
    QString Description;
    std::int32_t SpreadBid = 0;
    std::int32_t SpreadAsk = 0;
    std::int32_t SpreadType = 0;
    double SwapLong = 0;
    double SwapShort = 0;
    std::int32_t Delay = 0;
    std::int32_t StopLevel = 0;
    std::int32_t Digits = 0;
    std::int32_t GapLevel = 0;
    TCalculationType CalculationTypeID = ctForex;
    std::int32_t MarginSymbolID = 0;
    QString MarginCurrency;
    QString MarginSymbolName;
    std::int32_t ContractSize = 0;
    double Percentage = 0;
    TSymbolCoverageMarginStrategy CoverageMarginStrategy = cmsOff;
    std::int32_t SymbolGroupID = 0;
    std::int32_t QuoteSymbolLocation = 0;
    std::int32_t MarginSymbolLocation = 0;
    double Commission = 0;
    std::uint8_t TradeForbidden = 0; // 1 = forbidden
    QString QuotesFeed;
    std::int32_t PrototypeServerID = 0;
    std::uint8_t CoverageAllowed = 0;
    QString Asset;
    TPositionStep MinimumLot = ps0_001;
};

struct TDemoAccountParameters {
    QString Name;
    QString Surname;
    QString Country;
    QString City;
    QString EMail;
    QString Patronimic;
    QString Region;
    QString Index;
    QString Address;
    std::int32_t Delay = 0;
    std::int32_t Leverage = 0;
    double Deposit = 0;
    std::int32_t GroupID = 0;
};

struct TOpenPositionParams {
    std::int32_t SenderID = 0;
    std::int32_t PositionID = 0;
    std::int32_t TraderID = 0;
    QString SymbolName;
    TTradeOperationCode OperationType = 0;
    double Volume = 0;
    double Amount = 0;
    double Price = 0;
    std::int32_t MaxDeviation = 0;
    double TakeProfit = 0;
    double StopLoss = 0;
    bool IsClosingOrder = false;
    std::int32_t TakeProfitByPips = 0;
    std::int32_t StopLossByPips = 0;
    QString LabelField;
    std::int32_t OrderID = 0;
    bool IsUseManagerPrice = false;
};

// One change of a symbol-list update.
struct TUpdateSymbolParams {
    TUpdateSymbolListActions Action = uslaDel;
    TSymbolParams SymbolParams;
};

struct TSymbolHedgeParams {
    QString SymbolName;
    QString SymbolHedgeName;
    std::int32_t Points = 0;
    double SvopLong = 0;
    double SvopShort = 0;
    bool HedgeAllowed = false;
};

struct TSymbolGroupParam {
    std::int32_t ID = 0;
    QString Name;
    QString Description;
    QString TradeMode; // the trade-mode text of the symbol groups
};

struct THolidayParam {
    std::int32_t ID = 0;
    QString Name;
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
};

struct TGroupRecord {
    std::int32_t ID = 0;
    QString Name;
    QString Description;
    TDateTime RegistrationDate = 0;
    QString DepositCurrency;
    std::int32_t DepositLocation = 0;
    TPositionStep PositionStep = ps0_001;
    bool GroupIsDemo = false;
    std::int32_t MaxOptionSum = 0;
    std::int32_t MinOptionSum = 0;
    std::int32_t OptionSumLevel1 = 0;
    std::int32_t OptionSumLevel2 = 0;
    std::int32_t OptionSumLevel3 = 0;
    bool GroupIsTrust = false;
    bool OptionEqualityPrices = false;
    bool TradeWithRobots = false;
    bool TradingInMoney = false;
    TDateTime DelDate = 0;
};

struct TOperation {
    std::int32_t AccountID = 0;
    std::int32_t OperationID = 0;
    QString SymbolName;
    double Volume = 0;
    TDateTime OpenDate = 0;
    TDateTime CloseDate = 0;
    double OpenPrice = 0;
    double ClosePrice = 0;
    double TakeProfit = 0;
    double StopLoss = 0;
    double Swap = 0;
    QString OperationType;
    std::int32_t TypeOfClosure = 0;
    double Profit = 0;
    std::int32_t PositionID = 0;
    double Commission = 0;
    double QuoteClosePrice = 0;
    double DepositClosePrice = 0;
    QString Balance;
    double Margin = 0;
    double SpendBonus = 0;
    std::int32_t Digits = 0;
    std::int32_t OpenContractSize = 0;
    QString LabelField;
    QString OpeningOrder;
    std::int32_t StopOut = 0;
    double Equity = 0;
    double SumMargin = 0;
};

// A balance operation as received (the model has its own class of the same name).
struct TDeposit {
    std::int32_t DepositID = 0;
    std::int32_t ClientId = 0;
    double Equity = 0;
    std::uint8_t Status = 0;
    TDateTime OperationDate = 0;
    QString Comment;
    QString Manager;
};

// Header of a journal file received on the receive connection.
struct TJournalFileData {
    QString FileName;
    std::int64_t FileSize = 0;

    TJournalFileData() = default;
    TJournalFileData(const QString& AFileName, std::int64_t AFileSize)
        : FileName(AFileName), FileSize(AFileSize) {}
};

// One bar of quote history.
struct TArchiveQuote {
    QString Open;
    QString Close;
    QString High;
    QString Low;
    QString Volume;
    TDateTime DateTime = 0;

    QString ToString() const;
};

struct TDataFeed {
    QString BlockName;
    QString IP;
    std::int32_t Port = 0;
    QString VztDescription;
};
using TDataFeeds = QList<TDataFeed>;

// An address range from which managers may log in.
struct TAllowedIPDiapason {
    std::int32_t ID = 0;
    QString FirstIP;
    QString LastIP;
};
using TAllowedIPDiapasons = QList<TAllowedIPDiapason>;

struct TPrototypeServer {
    std::int32_t ID = 0;
    QString ServerName;
    QString ServerAddress;
};

// The e-mail part of the server settings.
struct TEmailParam {
    TPeriodOfSendReport PeriodOfSendReport = posWithoutSend;
    QString EmailAuthor;
    TSMTPAuthenticationType AuthType = satNone;
    std::int32_t Port = 0;
    QString Host;
    QString Password;
};

struct TRiskDeskAccount {
    std::int32_t AccountID = 0;
    double SumInput = 0;
    double SumOutput = 0;
    double Volume = 0;
    std::int32_t DealsCount = 0;
    double Wins = 0;
    std::int32_t WinsCount = 0;
    double Losses = 0;
    std::int32_t LossesCount = 0;
    double Profit = 0;

    double InOut() const { return SumInput - SumOutput; }
};

struct TRiskDeskSymbol {
    TOptionType OptionType = otExpress;
    QString SymbolName;
    std::int32_t Period = 0;
    std::int32_t TradersCount = 0;
    double Volume = 0;
    std::int32_t DealsCount = 0;
    double Wins = 0;
    std::int32_t WinsCount = 0;
    double Losses = 0;
    std::int32_t LossesCount = 0;
    double Profit = 0;
    std::int32_t GroupID = 0;
};

// --- Value checks of the symbol-list import ---

bool IsValidCoverageMarginStrategy(std::uint8_t Value);
// 0 to 3: the stock calculation cannot be imported.
bool IsValidCalculationType(std::uint8_t Value);
bool IsValidSpreadType(std::int32_t Value);
bool IsValidTradeForbidden(std::int32_t Value);
bool IsNotNegative(std::int32_t Value);

// The first address of an address text: blanks removed, cut before the first ",".
QString GetFirstIP(const QString& IPText);
// Date and time in the user's format; the time is left out at midnight.
QString DateTimeToStr(TDateTime Value);

// --- Trading-time tests over the global symbol list and symbol groups ---
// A symbol without a symbol group, or an unknown symbol, never trades: the holiday test then says
// True, the session test False.

bool IsHolidayTime(const nlSymbolsList::TSymbol* Symbol, TDateTime Time);
bool IsInTradeSession(const nlSymbolsList::TSymbol* Symbol, TDateTime Time);
bool IsTradeTime(const nlSymbolsList::TSymbol* Symbol, TDateTime Time);
// False when the global symbol list does not exist or has no symbol of exactly that name.
bool IsSymbolTradeTime(const QString& SymbolName, TDateTime Time);
// Whether a bar of a quote-history file lies in trading time. Holidays apply every year on the same
// calendar dates; Period (bar minutes) 60 starts the session at the full hour.
bool IsArchiveQuoteTradeTime(const QString& SymbolName, int Period, bool CheckSession, TDateTime BarTime);

} // namespace Unit_QueryTypes
