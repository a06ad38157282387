#pragma once

// The demo broker the test peer serves: groups, symbols, accounts with their trades and money,
// managers with rights and the server's settings, built from a seed and an account count, and the
// server messages that carry them. Not thread-safe: the demo peer guards it with its own lock.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

// A value block of the wire, written directly (no variants), so that a message of 100,000 accounts
// costs one pass over them.
class TValueBlock {
public:
    void Int32(int32_t V);
    void Byte(uint8_t V);
    void Int64(int64_t V);
    void Double(double V);
    void DateTime(double V);
    void Boolean(bool V);
    void Text(const QString& V);

    const QByteArray& Bytes() const { return FBytes; }
    int Count() const { return FCount; }
    void Reserve(qsizetype Bytes) { FBytes.reserve(Bytes); }

private:
    void Tag(uint16_t T);
    QByteArray FBytes;
    int FCount = 0;
};

// One server message: its code and plain value block.
struct TDemoMessage {
    int Code = 0;
    QByteArray Block;
    int ValueCount = 0;
    // The inflated body (header and plain block), as a receiver parses it.
    QByteArray Body() const;
};
TDemoMessage MakeMessage(int Code, const TValueBlock& Values);

struct TDemoOptions {
    uint32_t Seed = 1;
    int Accounts = 2000;
    int PositionsPerAccount = 3; // on average; the total is exactly Accounts * PositionsPerAccount
};

struct TDemoSymbol {
    QString Name, Description, QuoteCurrency, MarginCurrency, Asset;
    int SymbolGroupID = 0;
    int Digits = 5;
    int ContractSize = 100000;
    int CalculationType = 0; // TCalculationType: 0 forex, 1 CFD
    int SpreadBid = 0, SpreadAsk = 0;
    double SwapLong = 0, SwapShort = 0, Percentage = 100, Commission = 0;
    double Bid = 0, Ask = 0;
    double QuoteTime = 0;
    double Spread = 0; // ask - bid
    bool TradeForbidden = false;
    // The rest of what the symbol editor sends.
    int SpreadType = 0, Delay = 0, StopLevel = 10, GapLevel = 100, CoverageMarginStrategy = 0;
    int PrototypeServerID = 1, MinimumLot = 2;
    QString QuotesFeed = QStringLiteral("Feed-A");
};

struct TDemoSymbolGroup {
    int ID = 0;
    QString Name, Description, TradeTimes;
    QList<int> HolidayIDs;
};

struct TDemoHoliday {
    int ID = 0;
    QString Name;
    double StartDate = 0, EndDate = 0;
};

struct TDemoGroup {
    int ID = 0;
    QString Name, Description, DepositCurrency;
    double RegistryDate = 0;
    int PositionStep = 2;
    bool IsDemo = false;
    int MinOptionSum = 10, MaxOptionSum = 1000, OptionLevel1 = 100, OptionLevel2 = 500, OptionLevel3 = 1000;
    bool IsTrust = false, OptionEqualityPrices = false, TradeWithRobots = true, TradingInMoney = false;
};

// The rights of message 36, values 1 to 18, in that order.
enum TDemoRight {
    drObserve = 0,
    drCreateAccounts,
    drInOutMoney,
    drChangeAccounts,
    drTrade,
    drRight205,
    drCoverage,
    drChangeOperations,
    drAdministration,
    drChangeSymbols,
    drDeleteAccounts,
    drChangeDeposits,
    drDeleteDeposits,
    drAddOperations,
    drDeleteOperations,
    drExport,
    drRight220,
    drAddQuotes,
    drRightCount
};

struct TDemoManager {
    int ID = 0;
    QString Name, Password;
    double RegistryDate = 0, AuthorizationDate = 0, LogoutDate = 0;
    bool Rights[drRightCount] = {};
    bool IPControl = false; // logins only from the allowed address ranges; no right of message 36
    bool IsOnline = false;
    QString IP;
    QList<int> GroupIDs;
    bool Has(TDemoRight R) const { return Rights[R]; }
    // Account e-mails reach a manager without right 220 masked.
    bool MaskContacts() const { return !Rights[drRight220]; }
};

struct TDemoPosition {
    int ID = 0, AccountID = 0;
    QString Symbol;
    double Volume = 0, OpenPrice = 0, Swap = 0, OpenDate = 0, TP = 0, SL = 0, Margin = 0, Commission = 0;
    int Type = 105; // 105 buy, 104 sell
    int OpenContractSize = 0, HedgeStrategyID = 0, OrderID = 0;
    QString Label;
};

struct TDemoOrder {
    int ID = 0, AccountID = 0;
    int Kind = 100; // 100 buy limit .. 103 sell stop
    QString Symbol, Label;
    double Volume = 0, Price = 0, OpenDate = 0, TP = 0, SL = 0, Amount = 0;
};

// The position Volume of the order O fills into, now, at the order's price: it carries the order's ID.
TDemoPosition FillOf(const TDemoOrder& O, const TDemoSymbol& S, double Volume);

struct TDemoDeal {
    int ID = 0, AccountID = 0;
    QString Symbol, OperationType, Label, OpeningOrder;
    double Volume = 0, OpenDate = 0, CloseDate = 0, OpenPrice = 0, ClosePrice = 0, Swap = 0;
    int TypeOfClosure = 0, ClosedPositionID = 0;
    double TP = 0, SL = 0, Profit = 0, Commission = 0, Balance = 0, DepositClosePrice = 1,
           QuoteClosePrice = 1, SpendBonus = 0, Margin = 0;
};

struct TDemoDeposit {
    int ID = 0, AccountID = 0;
    double Date = 0, Amount = 0;
    QString Comment, Manager;
    int Status = 0;
};

// The coverage settings of a symbol a manager changed (request 1099).
struct TDemoHedge {
    QString HedgeName;
    int Points = 0;
    double SwapLong = 0, SwapShort = 0;
    bool Allowed = false;
};

struct TDemoCoverage {
    int ID = 0, AccountID = 0;
    QString Symbol, Side, IDInMT;
    double Volume = 0, OpenPrice = 0, OpenDate = 0;
    int IDInKELM = 0;
};

struct TDemoOptionPosition {
    int ID = 0, AccountID = 0, OptionType = 0, Direction = 0;
    QString SettingName, Symbol;
    int StopLine = 0, Payout = 80, EarlyClosing = 0, Interval = 60;
    double OpenPrice = 0, OpenDate = 0, ExpiryDate = 0;
    int InvestmentSum = 0;
};

struct TDemoAccount {
    int ID = 0, GroupID = 0;
    QString Name, Patronymic, Surname, Country, Region, City, Index, Address, Email;
    bool TradePermission = true;
    double RegistrationDate = 0;
    QString Password, InvestorPassword;
    int Delay = 0, Leverage = 100;
    QString Comment;
    int StopOut = 20, PercentOnFreeDeposit = 0, MinDeposit = 0, OrderLevel = 50;
    QString RegistrationIP;
    int PriceStrategy = 0, HedgeStrategyID = 0;
    bool SpendBonuses = false, ShowBonuses = false;
    double SumInput = 0, SumOutput = 0, SumInputBonus = 0, SumOutputBonus = 0, SumSpendBonus = 0,
           SumHistory = 0, SumHedgeHistory = 0, SumOptionDeals = 0, SumOptionPositions = 0;
    double AuthorizationDate = 0, LogoutDate = 0;
    int TradeWithRobots = 1, AllowAuthorizationMobileApp = 0;
    bool Online = false;
    QString IP;
    std::vector<TDemoPosition> Positions;
    std::vector<TDemoOrder> Orders;
    std::vector<TDemoDeal> Deals;
    std::vector<TDemoDeposit> Deposits;
    std::vector<TDemoCoverage> Coverage;
    std::vector<TDemoOptionPosition> OptionPositions;
    double Balance() const { return SumInput - SumOutput + SumHistory; }
};

struct TDemoOptionSetting {
    int64_t ID = 0;
    QString Name, Symbol;
    int OptionType = 0;
    bool IsUse = true;
    struct TRow {
        int ID = 0, Period = 60, StopLine = 0, Payout = 80, EarlyClosing = 0, Interval = 60;
    };
    QList<TRow> Rows;
};

struct TDemoDataFeed {
    QString BlockName, IP, Description;
    int Port = 0;
};
struct TDemoIPRange {
    int ID = 0;
    QString FirstIP, LastIP;
};
struct TDemoPrototypeServer {
    int ID = 0;
    QString Name, Address;
};
struct TDemoArchivedAccount {
    int ID = 0;
    QString Name, Patronymic, Surname, Email, GroupName;
    double DelDate = 0;
};

class TDemoDataSet {
public:
    explicit TDemoDataSet(const TDemoOptions& Options = {});

    static constexpr int cSuperManager = 99;
    static constexpr int cOrdinaryManager = 1;
    static inline const QString cPassword = QStringLiteral("demo");

    const TDemoOptions& Options() const { return FOptions; }
    QString ServerName() const { return QStringLiteral("KELM Demo"); }
    double StartTime() const { return FStartTime; }

    std::vector<TDemoSymbol> Symbols;
    std::map<QString, TDemoHedge> Hedges; // by symbol name; a symbol without one has the defaults
    std::vector<TDemoSymbolGroup> SymbolGroups;
    std::vector<TDemoHoliday> Holidays;
    std::vector<TDemoGroup> Groups;
    std::vector<TDemoManager> Managers;
    std::vector<TDemoAccount> Accounts; // in ID order
    std::vector<TDemoOptionSetting> OptionSettings;
    QStringList OptionTypeNames; // display names of Express, Classic, OneTouch, Range
    std::vector<TDemoDataFeed> DataFeeds;
    std::vector<TDemoIPRange> IPRanges;
    std::vector<TDemoPrototypeServer> PrototypeServers;
    std::vector<TDemoArchivedAccount> ArchivedAccounts;
    std::vector<TDemoGroup> ArchivedGroups;
    TValueBlock MainSettings; // the 100 values of message 57
    QList<QPair<QString, qint64>> JournalFiles;

    // Lookups; null when absent.
    TDemoAccount* FindAccount(int ID);
    const TDemoAccount* FindAccount(int ID) const;
    TDemoSymbol* FindSymbol(const QString& Name);
    // Every symbol's name, for a pass that looks up many.
    QSet<QString> SymbolNames() const;
    const TDemoSymbol* FindSymbol(const QString& Name) const;
    TDemoGroup* FindGroup(int ID);
    const TDemoGroup* FindGroup(int ID) const;
    TDemoGroup* FindGroupByName(const QString& Name);
    TDemoManager* FindManager(int ID);
    // The account holding that position / order, or null.
    TDemoAccount* AccountOfPosition(int PositionID);
    TDemoAccount* AccountOfOrder(int OrderID);
    TDemoAccount* AccountOfDeposit(int DepositID);
    TDemoAccount* AccountOfDeal(int DealID);

    int PositionCount() const;
    int OrderCount() const;
    // Whether the manager sees accounts of that group.
    bool Sees(const TDemoManager& Manager, int GroupID) const;

    // New records; each takes the next free ID of its kind and keeps the indexes current.
    TDemoAccount& AddAccount(TDemoAccount Account);
    void RemoveAccount(int ID);
    TDemoPosition& AddPosition(TDemoAccount& Account, TDemoPosition Position);
    void RemovePosition(TDemoAccount& Account, int PositionID);
    TDemoOrder& AddOrder(TDemoAccount& Account, TDemoOrder Order);
    void RemoveOrder(TDemoAccount& Account, int OrderID);
    TDemoDeal& AddDeal(TDemoAccount& Account, TDemoDeal Deal);
    // Closes Volume lots of the account's position (all of it, or a part) at Price: the deal booked
    // with its profit in the account's currency, the position removed or left with the rest.
    TDemoDeal& ClosePosition(TDemoAccount& Account, int PositionID, double Volume, double Price);
    TDemoDeposit& AddDeposit(TDemoAccount& Account, TDemoDeposit Deposit);
    // Never an ID a live or an archived group holds: a restored group comes back under its own.
    int NextGroupID();
    int NextManagerID() { return ++FLastManagerID; }
    int NextID() { return ++FLastMiscID; }

    // Moves every quote one step; returns the symbols that moved.
    void MoveQuotes(std::mt19937& Random, double Now);
    // Margin of a position of the account, in its group's deposit currency, at the prices as they
    // stand on the position's opening side: a forex symbol's contract value over the leverage, a
    // CFD's contract value at its price, each converted from the margin currency and taken at the
    // symbol's percentage.
    double MarginOf(const TDemoPosition& P, const TDemoAccount& Account) const;
    // What closing Volume lots of a position of Type (105 buy, 104 sell) opened at OpenPrice books at
    // ClosePrice, in the deposit currency of the account's group: the price difference times the
    // contract (ContractSize, 0: the symbol's), turned from the symbol's quote currency into the
    // deposit currency at the prices the closing side takes of their dollar pairs (a buy closes at
    // the bids, a sell at the asks), with the two prices it took (1 for the dollar itself, and for a
    // currency no symbol pairs with the dollar).
    struct TCloseProfit {
        double Profit = 0, QuotePrice = 1, DepositPrice = 1;
    };
    TCloseProfit CloseProfit(const QString& Symbol, int Type, double Volume, double OpenPrice,
                             double ClosePrice, const TDemoAccount& Account, int ContractSize = 0) const;
    // The price of one unit of Currency in US dollars on a side (105 buy: Ask, else Bid), through
    // the symbol that pairs it with the dollar; 0 when there is none.
    double DollarRate(const QString& Currency, int Side) const;
    // The conversion symbol of a currency as the symbol list names it: the dollar pair that exists,
    // and its location (0: the dollar comes first, 1: the currency does, or the currency is USD).
    // Names: every symbol's name, gathered once for a whole list.
    static QString ConversionSymbol(const QString& Currency, const QSet<QString>& Names);
    static int ConversionLocation(const QString& Currency, const QSet<QString>& Names);

    // --- Messages, by the code they travel under ---
    TDemoMessage ServerInfo(int Code = 28) const;
    // The quote proxy's REST port the server information announces (0: none).
    int QBXRESTPort = 0;
    // One account's listings (16, 18, 112) carry its records last first.
    bool ReversedListings = false;
    TDemoMessage ServerTime(double Now, int Code = 11) const;
    TDemoMessage Rights(const TDemoManager& Manager, int Code = 36) const;
    // Message 34: the manager's own data with its groups (OwnGroups) or another manager's.
    TDemoMessage ManagerData(const TDemoManager& Manager, bool OwnGroups, int Code = 34) const;
    TDemoMessage ManagerList(int Code = 45) const;
    TDemoMessage ManagersGroups(int Code = 47) const;
    TDemoMessage GroupList(const TDemoManager& Manager, int Code = 46) const;
    TDemoMessage GroupData(const TDemoGroup& Group, int Code = 35) const;
    TDemoMessage NewGroup(const TDemoGroup& Group, int Code = 13) const;
    TDemoMessage SymbolList(int Code = 17) const;
    TDemoMessage SymbolData(const TDemoSymbol& Symbol, int Code = 76) const;
    TDemoMessage SymbolGroupList(int Code = 73) const;
    TDemoMessage HolidayList(int Code = 74) const;
    TDemoMessage HedgeParams(int Code = 53) const;
    TDemoMessage OptionSettingsList(int Code = 110) const;
    TDemoMessage OptionSetting(const TDemoOptionSetting& Setting, int Code) const;
    TDemoMessage OptionNames(int Code = 119) const;
    TDemoMessage MainSettingsMessage(int Code = 57) const;
    TDemoMessage Monitor(int Code = 7) const;
    TDemoMessage DataFeedList(int Code = 59) const;
    TDemoMessage IPRangeList(int Code = 60) const;
    TDemoMessage PrototypeServerList(int Code = 148) const;
    TDemoMessage JournalList(int Code = 70) const;
    TDemoMessage AccountIDs(const std::vector<int>& IDs, int Code = 8) const;
    // Messages 44, 153 and answers of 1104: 39-value account records. MaskContacts: for a manager
    // without the contacts right (220) the e-mail reads cMaskedEmail.
    TDemoMessage AccountRecords(const std::vector<const TDemoAccount*>& Accounts, int Code = 44,
                                bool MaskContacts = false) const;
    // Message 19: one account.
    TDemoMessage AccountData(const TDemoAccount& Account, int Code = 19, bool MaskContacts = false) const;
    // What a manager without the contacts right sees in place of an account's e-mail.
    static inline const QString cMaskedEmail = QStringLiteral("Not allowed");
    // Message 16: the sums and open positions of one account.
    TDemoMessage AccountPositions(const TDemoAccount& Account, int NewPositionID = -1, int Code = 16) const;
    // Message 31: positions of many accounts.
    TDemoMessage PositionRecords(const std::vector<const TDemoPosition*>& Positions, int Code = 31) const;
    TDemoMessage AccountOrders(const TDemoAccount& Account, int Code = 18) const;
    TDemoMessage OrderRecords(const std::vector<const TDemoOrder*>& Orders, int Code = 32) const;
    TDemoMessage OnlineAccounts(const std::vector<const TDemoAccount*>& Accounts, int Code = 24) const;
    TDemoMessage AccountDeposits(const TDemoAccount& Account, int Code = 20) const;
    TDemoMessage AccountDeals(const TDemoAccount& Account, double From, double To, int Code = 21) const;
    // Messages 10, 39 (21 values a deal) and 141 (22 values a deal, no header).
    TDemoMessage DealRecords(const std::vector<const TDemoDeal*>& Deals, bool Part, int Code) const;
    TDemoMessage AllCoverage(const std::vector<const TDemoAccount*>& Accounts, int Code = 50) const;
    TDemoMessage AccountCoverage(const TDemoAccount& Account, int Code = 49) const;
    TDemoMessage AllOptionPositions(const std::vector<const TDemoAccount*>& Accounts, int Code = 115) const;
    TDemoMessage AccountOptionPositions(const TDemoAccount& Account, int Code = 112) const;
    // Message 56 (149): each account's sums; with a period, of the deposits dated and the deals
    // closed within it (From and To inclusive, To 0: no end), else the account's running totals.
    // Bonuses are kept as totals only and count in every period.
    TDemoMessage AccountSums(const std::vector<const TDemoAccount*>& Accounts, int Code = 56) const;
    TDemoMessage AccountSums(const std::vector<const TDemoAccount*>& Accounts, int Code, double From,
                             double To) const;
    // Message 54: the sums of each group the manager sees, over the period as AccountSums counts
    // it; the equity without bonuses is the accounts' balance now.
    TDemoMessage GroupSums(const TDemoManager& Manager, int Code = 54) const;
    TDemoMessage GroupSums(const TDemoManager& Manager, int Code, double From, double To) const;
    struct TPeriodSums {
        double Input = 0, Output = 0, InputBonus = 0, OutputBonus = 0, SpendBonus = 0, History = 0,
               HedgeHistory = 0, DealsVolume = 0;
    };
    TPeriodSums PeriodSums(const TDemoAccount& Account, bool WholeTime, double From, double To) const;
    // MaskContacts: for a manager without the contacts right, as in every account message.
    TDemoMessage ArchivedAccountList(bool MaskContacts, int Code = 131) const;
    TDemoMessage ArchivedGroupList(int Code = 135) const;

private:
    void Generate();
    void GenerateAccount(std::mt19937& R, int ID);
    void GenerateTrades(std::mt19937& R);
    void BuildMainSettings();
    void WriteAccountRecord(TValueBlock& V, const TDemoAccount& A, bool MaskContacts) const;
    void WritePositionOfAccount(TValueBlock& V, const TDemoPosition& P) const;
    void WriteGroupRecord(TValueBlock& V, const TDemoGroup& G, bool NewGroupOrder) const;
    void WriteDeal(TValueBlock& V, const TDemoDeal& D, bool Part) const;

    TDemoOptions FOptions;
    double FStartTime = 0;
    std::unordered_map<int, size_t> FAccountIndex;
    std::unordered_map<int, int> FPositionOwner, FOrderOwner, FDepositOwner, FDealOwner;
    int FLastAccountID = 0, FLastPositionID = 0, FLastOrderID = 0, FLastDealID = 0, FLastDepositID = 0;
    int FLastGroupID = 0, FLastManagerID = 0, FLastMiscID = 1000;
};
