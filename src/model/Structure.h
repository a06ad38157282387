#pragma once

// The client-side copy of the trade server's data: accounts with their positions, orders and sums,
// filters, groups, brokers, hedge tools, deals, deposits and the model symbols, held by one TData.

#include "ClientLayer/all_codes_Unit.h"
#include "model/ModelClock.h"
#include "model/ModelLink.h"
#include "model/ModelRefData.h"
#include "model/Unit_QueryTypes_MainSettings.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

class TOptionPositions;
struct TOptionDeal;
class TSymbolGroup;

namespace Structure {

class TData;
class TTrader;
class TSymbol;
class TGroup;
class TPositions;
class TPendingOrders;
class THedgePositions;
class TCanceledPendingOrders;

template <> struct TLinkKey<TSymbol> {
    using Type = QString;
    static QString Of(const TSymbol& S);
};
template <> struct TLinkKey<TGroup> {
    using Type = int;
    static int Of(const TGroup& G);
};
template <> struct TLinkKey<TTrader> {
    using Type = int;
    static int Of(const TTrader& T);
};

// The model's one lock: held by the background sort of model arrays, by TFilters::Clear and by a
// filter while it frees accounts it owns.
extern std::recursive_mutex StructureLock;

// ---------------------------------------------------------------------------------------------
// Small types of the module

enum TToolDirection : uint8_t { tdUp, tdDown, tdEmpty };
using Unit_QueryTypes::TPriceStrategy;
using Unit_QueryTypes::TSettingConnectMobileApp;
using Unit_QueryTypes::TSymbolCoverageMarginStrategy;
using enum Unit_QueryTypes::TPriceStrategy;
using enum Unit_QueryTypes::TSettingConnectMobileApp;
using enum Unit_QueryTypes::TSymbolCoverageMarginStrategy;
enum TAdditionalParameter : uint8_t {
    apMargin,
    apVolume,
    apTakeProfit,
    apStopLoss,
    apSwap,
    apCommission,
    apTopBorder,
    apBottomBorder,
    apPayout,
    apOptionExpiration
};
// Bit n stands for the parameter of ordinal n.
using TAdditionalParametersSet = uint16_t;
constexpr TAdditionalParametersSet ApBit(TAdditionalParameter P) {
    return TAdditionalParametersSet(1u << P);
}
using TOrderType = uint8_t;
enum TJournalStatus : uint8_t { jsDownload, jsUpdate, jsOpen };

// Which account texts the account search compares with (the flags the main window keeps).
struct TFilterSearchFields {
    bool IsOnAccountNumber = false;
    bool IsOnFullName = false;
    bool IsOnEmail = false;
    bool IsOnAddress = false;
    bool IsOnComment = false;
    bool IsExactMatch = false;
};

struct TServerMonitorInfo {
    TDateTime StartTime = 0;
    int OnlineClients = 0;
    int MaxClients = 0;
    qint64 TotalConnections = 0;
    QString MarketState;
    QString QuoteArchiveState;
    bool DatabasesState = false;
    QString ServerVersion;
    QString DBTradeVersion;
    QString DBQuotesVersion;
    bool CoverageState = false;
};

struct TJournalFileInfo {
    QString FileName;
    qint64 FileSize = 0;
    TJournalStatus Status = jsDownload;
    double FileDate = 0;
    QString FormattedFileName() const;
};
using TJournalFilesInfo = std::vector<TJournalFileInfo>;

// ---------------------------------------------------------------------------------------------
// Number texts and roundings of the model

// Fixed-point text with Digits decimals at a precision of 10 significant digits, the user's decimal
// separator and no thousands separators.
QString FormatFixed(double Value, int Digits, int Precision = 10);
// The shortest general text (up to 15 significant digits) with the user's decimal separator.
QString FormatGeneral(double Value);
// Halves to even (the rounding of the platform's Round).
int RoundHalfEven(double Value);
// Money to cents, halves to even (balance, margin).
long double RoundCentsEven(long double Value);
// Money to cents, halves away from zero (profit sums).
long double RoundCentsAway(long double Value);

// Raised by an operation a class leaves without an answer (the abstract getters).
class EAbstractError : public std::logic_error {
public:
    EAbstractError() : std::logic_error("Abstract Error") {}
};

// ---------------------------------------------------------------------------------------------
// The owning keyed list

// Owns its objects under a text key, in insertion order, with a hash index; keys compare without
// regard to case. Adding under a key that is already present updates the stored object in place
// (so pointers to it stay valid and no total counts it twice); lists whose elements cannot be
// assigned keep both pairs, and a lookup returns the older one.
template <class T> class TKELMObjectList {
public:
    TKELMObjectList() = default;
    TKELMObjectList(const TKELMObjectList&) = delete;
    TKELMObjectList& operator=(const TKELMObjectList&) = delete;
    virtual ~TKELMObjectList() = default;

    int Count() const { return int(FItems.size()); }
    bool IsAssigned() const { return true; }

    // Takes ownership of Element; returns the object now stored under ID.
    T* AddToObjectList(const QString& ID, T* Element) { return AddOwned(ID, std::unique_ptr<T>(Element)); }
    T* AddOwned(const QString& ID, std::unique_ptr<T> Element);

    virtual void DeleteFromObjectList(int Index);
    void DeleteFromObjectListByID(const QString& ID);
    virtual void Clear();

    T* ObjectByKey(const QString& ID) const {
        auto It = FIndex.constFind(ID.toUpper());
        return It == FIndex.constEnd() ? nullptr : It.value();
    }
    int IndexOfKey(const QString& ID) const;
    // The element at Index; none outside 0..Count-1.
    T* At(int Index) const {
        return Index >= 0 && Index < Count() ? FItems[size_t(Index)].Obj.get() : nullptr;
    }
    QString KeyAt(int Index) const {
        return Index >= 0 && Index < Count() ? FItems[size_t(Index)].Key : QString();
    }

    // Iteration over the stored objects in list order.
    template <class F> void ForEach(F&& Fn) const {
        for (const auto& E : FItems) {
            Fn(E.Obj.get());
        }
    }

protected:
    struct TEntry {
        QString Key;
        std::unique_ptr<T> Obj;
    };
    void RemoveAt(size_t Index);
    // Called for an element that joins the list, and for one about to leave it (not from the base
    // destructor: a derived list that needs the call clears itself in its own destructor).
    virtual void ItemAdded(T*) {}
    virtual void ItemRemoving(T*) {}
    // Reorders the elements (keys follow their objects).
    template <class Less> void StableSortBy(Less&& L);

    std::vector<TEntry> FItems;
    QHash<QString, T*> FIndex; // upper-cased key -> first element stored under it
};

// ---------------------------------------------------------------------------------------------
// Model symbol

struct TFormattedPrice {
    QString Half_1;
    QString Half_2;
    QString Value;
};

class TSymbol {
public:
    TSymbol(const QString& SymbolName = QString(), bool NeedTPSL = false, void* AOwner = nullptr);
    virtual ~TSymbol() = default;

    double Ask() const { return FAsk; }
    void SetAsk(double Value);
    double Bid() const { return FBid; }
    void SetBid(double Value);
    void SetLastQuote(double BidPrice, double AskPrice);
    QString CalculationType() const;
    int Precision() const;
    double FormattedPrecision() const;
    // Returns the last move and clears Change.
    TToolDirection Direction();
    void SetDirection(TToolDirection Value) { FDirection = Value; }
    TToolDirection PeekDirection() const { return FDirection; }
    bool Change() const { return FChanged; }
    QString SymbolName() const { return FSymbolName; }
    void SetSymbolName(const QString& Value) { FSymbolName = Value; }
    TDateTime Time() const { return FTime; }
    void SetTime(TDateTime Value) { FTime = Value; }
    int Spread() const;
    // The symbol group of SymbolGroupID in the global symbol groups; none when there is none. The
    // reference stays valid only until the groups are rebuilt.
    std::shared_ptr<::TSymbolGroup> SymbolGroup() const;
    QString SymbolGroupName() const;
    TFormattedPrice FormattedBid() const { return SplitPrice(FBid); }
    TFormattedPrice FormattedAsk() const { return SplitPrice(FAsk); }
    int Digits() const { return FDigits; }
    void SetDigits(int Value) { FDigits = Value; }
    int ContractSize() const { return FContractSize; }
    void SetContractSize(int Value) { FContractSize = Value; }
    QString FormattedLastTradeQuote() const;
    double DayPercentage() const;

    double GetCurrentPrice(uint8_t PositionType) const;
    QString GetFormattedCurrentPrice(uint8_t PositionType) const;

    QVariant GetFieldValue(const QString& Name) const;
    const TLifeToken& LifeToken() const { return FLife; }

    bool Use = false;
    TLink<TSymbol> QuoteSymbol;
    QString QuoteSymbolName;
    int QuoteSymbolLocation = 0;
    QString QuoteSymbolCurrency;
    QString Description;
    int SpreadBid = 0;
    int SpreadAsk = 0;
    int SpreadType = 0;
    double SwapLong = 0;
    double SwapShort = 0;
    int Delay = 0;
    int StopLevel = 0;
    int GapLevel = 0;
    TCalculationType CalculationTypeID = ctForex;
    TLink<TSymbol> MarginSymbol;
    int MarginSymbolLocation = 0;
    QString MarginSymbolName;
    QString MarginCurrency;
    double Percentage = 0;
    TSymbolCoverageMarginStrategy CoverageMarginStrategy = cmsOff;
    bool TradeForbidden = false;
    void* DDEQuote = nullptr;
    void* DDEBid = nullptr;
    void* DDEAsk = nullptr;
    void* DDETime = nullptr;
    double Commission = 0;
    double PriceStep = 0;
    QString SymbolCode;
    int SymbolGroupID = 0;
    double LastPrice = 0;
    double MaxPrice = 0;
    double MinPrice = 0;
    double OpenPrice = 0;
    double PreviousClosePrice = 0;
    int PrototypeServerID = -1;
    bool NeedToRefreshGrids = true;
    QString QuotesFeed;
    QString Asset;
    TPositionStep MinimumLot = ps0_001;

protected:
    TFormattedPrice SplitPrice(double Price) const;

    double FBid = 0;
    double FAsk = 0;
    TToolDirection FDirection = tdEmpty;
    bool FChanged = false;
    QString FGroup;
    QString FSymbolName;
    TDateTime FTime = 0;
    int FSpread = 0;
    int FDigits = 0;
    int FContractSize = 0;

private:
    TLifeToken FLife;
};

inline QString TLinkKey<TSymbol>::Of(const TSymbol& S) {
    return S.SymbolName();
}

// The model symbols; owns them. The order used by Sort is the symbol ordering of the model.
class TSymbols {
public:
    TSymbols() = default;
    TSymbols(const TSymbols&) = delete;
    TSymbols& operator=(const TSymbols&) = delete;
    ~TSymbols() = default;

    int Count() const { return int(FItems.size()); }
    TSymbol* operator[](int Index) const { return At(Index); }
    TSymbol* At(int Index) const {
        return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
    }
    // Takes ownership; returns the symbol.
    TSymbol* Add(TSymbol* Symbol);
    void Clear();

    // The first symbol whose name equals SymbolName with a-z compared without regard to case.
    TSymbol* GetSymbolByName(const QString& SymbolName) const;
    TSymbol* ByName(const QString& SymbolName) const { return GetSymbolByName(SymbolName); }
    // Index of the first symbol of exactly that name; -1 when none.
    int GetIndex(const QString& SymbolName) const;
    void DeleteSymbolByName(const QString& SymbolName);
    QStringList GetSymbolsNames() const;
    int GetSymbolsCountByGroup(const QString& SymbolGroupName) const;
    QStringList SymbolsArrayInGroup(const QString& SymbolGroupName) const;
    // Orders the symbols by CompareSymbols.
    void Sort();
    // <0, 0, >0: lower group first; within a group a non-tradable Left orders by the position in the
    // server symbol list, otherwise by name code unit by code unit.
    static int CompareSymbols(const TSymbol& Left, const TSymbol& Right);

private:
    void Reindex();
    std::vector<std::unique_ptr<TSymbol>> FItems;
    QHash<QString, TSymbol*> FByAsciiUpper; // first symbol per ASCII-upper-cased name
};

// ---------------------------------------------------------------------------------------------
// Groups, brokers, hedge tools

class TGroup {
public:
    explicit TGroup(int AID = 0) : ID(AID) {}
    TGroup(TGroup&&) = default;
    TGroup& operator=(TGroup&&) = default;

    void AddClientInList(int IDClient) { TraderIDDictionary.insert(IDClient, 0); }
    void DelClientInList(int IDClient) { TraderIDDictionary.remove(IDClient); }
    bool TraderInFilter(int IDClient) const { return TraderIDDictionary.contains(IDClient); }
    QString GetCharactersDescription() const;
    QString MainCharactersDescription() const { return GetCharactersDescription(); }

    QVariant GetFieldValue(const QString& Name) const;
    const TLifeToken& LifeToken() const { return FLife; }

    int ID = 0;
    QString Name;
    QString Description;
    QString DepositCurrency;
    TPositionStep PositionStep = ps0_001;
    bool GroupIsDemo = false;
    TDateTime RegistryDate = 0;
    QHash<int, uint8_t> TraderIDDictionary;
    double SumInput = 0;
    double SumOutput = 0;
    double InOut = 0;
    double SumInputBonus = 0;
    double SumOutputBonus = 0;
    double SumSpendBonus = 0;
    double SumHistory = 0;
    double SumHedgeHistory = 0;
    double SumBalanceStar = 0;
    int DepositLocation = 0;
    TLink<TSymbol> DepositSymbol;
    int MaxOptionSumm = 0;
    int MinOptionSumm = 0;
    int OptionSummLevel1 = 0;
    int OptionSummLevel2 = 0;
    int OptionSummLevel3 = 0;
    bool GroupIsTrust = false;
    bool OptionEqualityPrices = false;
    bool TradeWithRobots = false;
    bool TradingInMoney = false;
    bool Deleted = false;
    TDateTime DelDate = 0;

private:
    TLifeToken FLife;
};

inline int TLinkKey<TGroup>::Of(const TGroup& G) {
    return G.ID;
}

class TGroups : public TKELMObjectList<TGroup> {
public:
    TGroup* Add(TGroup* Group) { return AddToObjectList(QString::number(Group->ID), Group); }
    TGroup* GetByID(int ID) const { return ObjectByKey(QString::number(ID)); }
    TGroup* ByID(int ID) const { return GetByID(ID); }
    TGroup* GetByName(const QString& Name) const;
    TGroup* ByName(const QString& Name) const { return GetByName(Name); }
    TGroup* GetByCharactersDescription(const QString& CharactersDescription) const;
    TGroup* ByCharactersDescription(const QString& Text) const { return GetByCharactersDescription(Text); }
    int GetFindGroupID(int IDClient) const;
    int FindGroupID(int IDClient) const { return GetFindGroupID(IDClient); }
    int GetFindGroupIDByName(const QString& Name) const;
    int FindGroupIDByName(const QString& Name) const { return GetFindGroupIDByName(Name); }
    TGroup* GetPattern(int Index) const { return At(Index); }
    TGroup* Pattern(int Index) const { return At(Index); }
};

class TBroker {
public:
    explicit TBroker(int ID = 0) : BrokerId(ID), FID(ID) {}
    int ID() const { return FID; }
    bool IsUseGroup(int GroupID) const;
    bool GetAddGroup(int p_idGroup);
    bool GetDelGroup(int GroupID);
    bool AddGroup(int GroupID) { return GetAddGroup(GroupID); }
    bool DelGroup(int GroupID) { return GetDelGroup(GroupID); }

    int BrokerId = 0;
    QString name;
    QString Password;
    bool AllowObserverGroup = false;
    bool AllowCreateTraderAcccount = false;
    bool AllowDeleteAccount = false;
    bool AllowInOutMoney = false;
    bool AllowChangeDepositOperation = false;
    bool AllowDeleteDepositOperation = false;
    bool AllowTrade = false;
    bool AllowChangeAccount = false;
    bool AllowSendMail = false;
    bool AllowUseHedge = false;
    bool AllowAddOperation = false;
    bool AllowChangeOperation = false;
    bool AllowDeleteOperation = false;
    bool AllowAdministration = false;
    bool AllowChangeSymbols = false;
    bool IPControl = false;
    bool AllowExportToHTML = false;
    bool AllowShowContacts = false;
    bool AllowAddQuote = false;
    TDateTime RegistryDate = 0;
    std::vector<int> Groups;
    TDateTime AuthorizationDate = 0;
    TDateTime LogoutDate = 0;
    bool IsOnline = false;
    QString IP;

private:
    int FID = 0;
};

class TBrokers : public TKELMObjectList<TBroker> {
public:
    TBroker* Add(TBroker* Broker) { return AddToObjectList(QString::number(Broker->ID()), Broker); }
    TBroker* GetByID(int ID) const { return ObjectByKey(QString::number(ID)); }
    TBroker* ByID(int ID) const { return GetByID(ID); }
    TBroker* GetByName(const QString& Name) const;
    TBroker* ByName(const QString& Name) const { return GetByName(Name); }
    TBroker* GetPattern(int Index) const { return At(Index); }
    TBroker* Pattern(int Index) const { return At(Index); }
};

class THedgeTool {
public:
    QString SymbolName;
    QString HedgeName;
    int Points = 0;
    long double SvopLong = 0;
    long double SvopShort = 0;
    bool HedgeAllowed = false;
};

class THedgeTools : public TKELMObjectList<THedgeTool> {
public:
    THedgeTool* Add(THedgeTool* Tool) { return AddToObjectList(Tool->SymbolName, Tool); }
    THedgeTool* GetHedgeToolByName(const QString& SymbolName) const { return ObjectByKey(SymbolName); }
    THedgeTool* ByName(const QString& SymbolName) const { return GetHedgeToolByName(SymbolName); }
    THedgeTool* GetPattern(int Index) const { return At(Index); }
    THedgeTool* Pattern(int Index) const { return At(Index); }
};

// ---------------------------------------------------------------------------------------------
// Orders and positions

class TSimpleOrder {
public:
    explicit TSimpleOrder(int ID = 0) : FID(ID) {}
    TSimpleOrder(const TSimpleOrder&) = default;
    TSimpleOrder& operator=(const TSimpleOrder&) = default;
    virtual ~TSimpleOrder() = default;

    int ID() const { return FID; }
    void SetID(int Value) { FID = Value; }

    virtual QString FormattedOpenPrice() const;
    QString FormattedTP() const;
    QString FormattedSL() const;
    int TraderID() const;
    QString FIO() const;
    QString Group() const;
    QString SymbolName() const;

    virtual double CurrentPrice() const = 0;
    virtual QString FormattedPositionType() const = 0;
    virtual double Profit() const = 0;
    virtual int HedgedID() const { throw EAbstractError(); }
    virtual int KelmID() const { throw EAbstractError(); }
    // The text property HedgeStrategyID (positions also have an integer field of that name).
    virtual QString GetHedgeStrategyID() const = 0;
    virtual QString AdditionalParameters() const = 0;
    virtual double Pips() const = 0;

    // The value of a field or property named by text (the grids sort by these names). A nested
    // member is "Outer.Inner" or the second argument; an unknown name gives an invalid value, and a
    // property (such as the text "Group") ignores the inner name.
    QVariant GetFieldValue(const QString& Name, const QString& InnerName = QString()) const;

    TTrader* Client = nullptr;
    TLink<TSymbol> Symbol;
    double Volume = 0;
    double Amount = 0;
    TDateTime OpenDate = 0;
    double OpenPrice = 0;
    double Swap = 0;
    double TP = 0;
    double SL = 0;
    int PriceDigits = 0;
    double Margin = 0;
    uint8_t PositionType = 0;
    double Commission = 0;
    int TrailingStop = 0;
    QString LabelField;

protected:
    int SymbolDigits() const;
    double SymbolPrecision() const;

private:
    int FID = 0;
};

class TPosition : public TSimpleOrder {
public:
    explicit TPosition(int ID = 0) : TSimpleOrder(ID) {}

    double CurrentPrice() const override;
    QString FormattedPositionType() const override;
    double Profit() const override;
    QString GetHedgeStrategyID() const override;
    QString AdditionalParameters() const override;
    double Pips() const override;

    QString FormattedPips() const;
    QString FormattedProfit() const;
    QString FormattedPledge() const;
    int PointsBeforeOpen() const;
    bool IsParamFillingAllowed() const;

    int OpenContractSize = 0;
    TDateTime TSLastCheckTime = 0;
    TAdditionalParametersSet AdditionalParametersSet = 0;
    int HedgeStrategyID = 0;
    int OrderID = 0;
};

class TCoveragePosition : public TPosition {
public:
    explicit TCoveragePosition(int ID = 0) : TPosition(ID) {}
    // IDInMT as a decimal integer; std::invalid_argument when it is not one.
    int HedgedID() const override;
    int KelmID() const override { return IDInKELM; }

    int IDInKELM = 0;
    QString IDInMT;
};

class TPendingOrder : public TSimpleOrder {
public:
    explicit TPendingOrder(int ID = 0) : TSimpleOrder(ID) {}

    double CurrentPrice() const override;
    QString FormattedPositionType() const override;
    double Profit() const override { return 0; }
    QString GetHedgeStrategyID() const override { return QString(); }
    QString AdditionalParameters() const override;
    double Pips() const override { return 0; }
    QString FormattedOpenPrice() const override;

    uint8_t OrderKind() const { return FOrderKind; }
    void SetOrderKind(uint8_t Value) { FOrderKind = Value; }
    QString FormattedVolume() const;
    double OpenPriceByType() const;
    QString FormattedOrderKind(bool IsUseLanguage) const;
    int PointsBeforeOpen() const;
    QString FormattedPointsBeforeOpen() const { return QString::number(PointsBeforeOpen()); }

    double StopPrice = 0;
    TOrderType OrderType = 0;
    int CumulativeQuantity = 0;
    int OrderQuantity = 0;
    TAdditionalParametersSet AdditionalParametersSet = 0;

private:
    uint8_t FOrderKind = 0;
};

// The prices that convert a deal's profit: the quote symbol's and the deposit symbol's price on the
// closing side (Ask for a sell, Bid for a buy), 1 where a symbol is missing.
void GetPricesByPositionType(const TSymbol* Symbol, const TSymbol* DepositSymbol, uint8_t PositionType,
                             double& QuotePrice, double& DepositPrice, int& QuoteSymbolLocation);

// Positions or pending orders of every account of the main filter by ID, so that a lookup by ID
// does not walk the accounts. Kept by the lists of the accounts the main filter holds.
template <class T> class TOrderIDIndex {
public:
    void Add(T* Order) {
        const int ID = Order->ID();
        FRegistered.insert(Order, ID);
        FByID[ID].push_back(Order);
    }
    void Remove(T* Order) {
        auto Reg = FRegistered.find(Order);
        if (Reg == FRegistered.end()) {
            return;
        }
        auto It = FByID.find(Reg.value());
        if (It != FByID.end()) {
            std::erase(It.value(), Order);
            if (It.value().empty()) {
                FByID.erase(It);
            }
        }
        FRegistered.erase(Reg);
    }
    // Every order registered under that ID, in the order they were added.
    std::vector<T*> Candidates(int ID) const { return FByID.value(ID); }

private:
    QHash<int, std::vector<T*>> FByID;
    QHash<T*, int> FRegistered; // the ID each order was registered under
};

// A list whose elements the main filter's ID index follows while one is attached.
template <class T> class TIndexedOrderList : public TKELMObjectList<T> {
public:
    // Registers the elements with the index (none: unregisters them).
    void AttachIndex(TOrderIDIndex<T>* Index) {
        if (FIDIndex == Index) {
            return;
        }
        if (FIDIndex) {
            this->ForEach([this](T* P) { FIDIndex->Remove(P); });
        }
        FIDIndex = Index;
        if (FIDIndex) {
            this->ForEach([this](T* P) { FIDIndex->Add(P); });
        }
    }

protected:
    void ItemAdded(T* Item) override {
        if (FIDIndex) {
            FIDIndex->Add(Item);
        }
    }
    void ItemRemoving(T* Item) override {
        if (FIDIndex) {
            FIDIndex->Remove(Item);
        }
    }

private:
    TOrderIDIndex<T>* FIDIndex = nullptr;
};

class TPositions : public TIndexedOrderList<TPosition> {
public:
    explicit TPositions(TTrader* AClient = nullptr) : Client(AClient) {}
    ~TPositions() override { Clear(); }

    // Takes ownership only when added (no position with that ID yet).
    bool IsPositionAdded(TPosition* Position);
    TPosition* ByID(int ID) const { return ObjectByKey(QString::number(ID)); }
    int IndexByID(int ID) const { return IndexOfKey(QString::number(ID)); }
    TPosition* BySymbolName(const QString& SymbolName) const;
    TPosition* Pattern(int Index) const { return At(Index); }

    double Profit() const;
    double ProfitBySymbol(const QString& SymbolName) const;
    double Pips() const;
    QString FormattedProfit() const { return FormatFixed(Profit(), 2); }
    QString FormattedPips() const { return FormatFixed(Pips(), 0); }

    // Account arithmetic over the positions of Client.
    double Margin() const;
    double Equity() const;
    double FreeEquity() const;
    double levelEquity() const;
    double GetLevelEquity() const { return levelEquity(); }
    QString FormattedEquity() const { return FormatFixed(Equity(), 2); }
    QString FormattedfreeEquity() const { return FormatFixed(FreeEquity(), 2); }
    QString FormattedlevelEquity() const { return FormatFixed(levelEquity(), 2); }
    QString FormattedPladge() const { return FormatFixed(Margin(), 2); }

    QVariant GetFieldValue(const QString& Name) const;

    TTrader* Client = nullptr;
    double CurrentBalance = 0;
    double Locked = 0;
};

class TPendingOrders : public TIndexedOrderList<TPendingOrder> {
public:
    ~TPendingOrders() override { Clear(); }
    bool IsPendingOrderAdded(TPendingOrder* PendingOrder);
    TPendingOrder* ByID(int ID) const { return ObjectByKey(QString::number(ID)); }
    int IndexByID(int ID) const { return IndexOfKey(QString::number(ID)); }
    void DeleteByID(int ID) { DeleteFromObjectListByID(QString::number(ID)); }
    TPendingOrder* Pattern(int Index) const { return At(Index); }
};

class THedgePositions : public TKELMObjectList<TCoveragePosition> {
public:
    bool IsCoveragePositionAdded(TCoveragePosition* CoveragePosition);
    TCoveragePosition* ByID(int ID) const { return ObjectByKey(QString::number(ID)); }
    TCoveragePosition* GetPositionByIDInKelm(int ID) const;
    TCoveragePosition* Pattern(int Index) const { return At(Index); }
    double Profit() const;
    double ProfitBySymbol(const QString& SymbolName) const;
    double Pips() const;
    QString FormattedProfit() const { return FormatFixed(Profit(), 2); }
    QString FormattedPips() const { return FormatFixed(Pips(), 0); }
};

class TCanceledPendingOrders : public TKELMObjectList<TPosition> {
public:
    TPosition* Pattern(int Index) const { return At(Index); }
};

// ---------------------------------------------------------------------------------------------
// Accounts

struct TAccountSums {
    double SumInput = 0;
    double SumOutput = 0;
    double SumInputBonus = 0;
    double SumOutputBonus = 0;
    double SumHistory = 0;
    double SumHedgeHistory = 0;
    double SumOptionPositions = 0;
    double SumOptionDeals = 0;
    double SumSpendBonus = 0;
};

struct TReportSums {
    double SumInput = 0;
    double SumOutput = 0;
    double SumInputBonus = 0;
    double SumOutputBonus = 0;
    double SumSpendBonus = 0;
    double SumHistory = 0;
    double SumDealsVolume = 0;
    int OrderID = 0;
};

class TSimpleTrader {
public:
    explicit TSimpleTrader(int ID = 0) : FID(ID) {}
    virtual ~TSimpleTrader() = default;
    int ID() const { return FID; }

    QString Password;
    QString Surname;

private:
    int FID = 0;
};

class TTrader : public TSimpleTrader {
public:
    explicit TTrader(int ID = 0);
    ~TTrader() override;
    TTrader(const TTrader&) = delete;
    TTrader& operator=(const TTrader&) = delete;

    int ID() const { return FID; }
    bool OnlineStatus() const { return FOnlineStatus; }
    void SetOnlineStatus(bool Value);

    double Margin() const;
    double PersonalEquity() const;
    double Equity() const;
    double FreeEquity() const;
    double Profit() const;
    double InputEquity() const;
    double BonusBalance() const;
    QString FIO() const;
    double InOut() const;
    double ReportInOut() const;
    double BalanceStar() const;
    TPositionStep PositionStep() const;
    QString FormattedProfit() const { return FormatFixed(Profit(), 2); }
    QString FormattedMargin() const { return FormatFixed(Margin(), 2); }
    QString FormattedFreeEquity() const { return FormatFixed(FreeEquity(), 2); }
    QString FormattedEquity() const { return FormatFixed(Equity(), 2); }
    QString FormattedPersonalEquity() const;
    QString FormattedBalance() const { return FormatFixed(InputEquity(), 2); }
    double HedgeProfit() const;
    long double HedgeResult() const;
    TPriceStrategy PriceStrategy() const { return TPriceStrategy(PriceStrategyID); }
    void SetPriceStrategy(TPriceStrategy Value) { PriceStrategyID = uint8_t(Value); }
    QString FormattedPriceStrategy() const;
    double Pips() const;

    bool IsDemo() const;
    bool HasClient() const;
    bool GetHasPosition(const QString& SymbolName) const;
    bool GetHasPendingOrder(const QString& SymbolName) const;
    bool GetHasOptionPosition(const QString& SymbolName) const;
    bool HasPosition(const QString& S) const { return GetHasPosition(S); }
    bool HasPendingOrder(const QString& S) const { return GetHasPendingOrder(S); }
    bool HasOptionPositon(const QString& S) const { return GetHasOptionPosition(S); }
    int GetHasPositionAndResultID(const QString& SymbolName) const;
    int GetHasPendingOrderAndResultID(const QString& SymbolName) const;
    int GetHasHedgePositionAndResultID(const QString& SymbolName) const;
    int HasPositionAndResultID(const QString& S) const { return GetHasPositionAndResultID(S); }
    int HasPendingOrderAndResultID(const QString& S) const { return GetHasPendingOrderAndResultID(S); }
    int HasHedgePositionAndResultID(const QString& S) const { return GetHasHedgePositionAndResultID(S); }
    int GetHedgePositionIndexByIDInMT(const QString& IDInMT) const;
    QStringList GetFieldsForSearch(const TFilterSearchFields& FilterSearchFields) const;

    // The value of a field or property named by text (the grids sort by these names). A nested
    // member ("CurrentSums", "ReportSums", "Group", "Positions", "ToolOfDeposit") is "Outer.Inner" or
    // the second argument; an unknown name gives an invalid value.
    QVariant GetFieldValue(const QString& Name, const QString& InnerName = QString()) const;

    const TLifeToken& LifeToken() const { return FLife; }

    QString Name;
    QString Patronymic;
    QString Address;
    QString Index;
    QString Email;
    QString Country;
    QString Region;
    QString City;
    QString IP;
    int Leverage = 0;
    bool TradePermission = false;
    int Delay = 0;
    TDateTime RegistrationDate = 0;
    QString RegistrationIP;
    std::unique_ptr<TPositions> Positions;
    std::unique_ptr<TPendingOrders> PendingOrders;
    std::unique_ptr<THedgePositions> HedgePositions;
    std::unique_ptr<TCanceledPendingOrders> CanceledPendingOrders;
    std::unique_ptr<TOptionPositions> OptionPositions;
    int StopOut = 0;
    int MinDeposit = 0;
    int PercentOnFreeDeposit = 0;
    int OrderLevel = 0;
    QString Comment;
    TLink<TSymbol> ToolOfDeposit;
    uint8_t PriceStrategyID = 0;
    uint8_t HedgeStrategyID = 0;
    TAccountSums CurrentSums;
    TReportSums ReportSums;
    bool SpendBonuses = false;
    bool ShowBonuses = false;
    QString ClientCode;
    TLink<TGroup> Group;
    TDateTime AuthorizationDate = 0;
    bool IsLoggedInByInvestorPassword = true;
    QString InvestorPassword;
    bool IsLoggedInFundAccount = true;
    bool IsOptionDealDeleted = false;
    TDateTime LogoutDate = 0;
    int GroupID = -1;
    TDateTime DelDate = 0;
    int TradeWithRobots = 0;
    TSettingConnectMobileApp AllowAuthorizationMobileApp = cmaForbidden;

protected:
    int FID = 0;
    bool FOnlineStatus = false;

private:
    double OptionProfit() const;
    double OptionInvestments() const;
    TLifeToken FLife;
};

inline int TLinkKey<TTrader>::Of(const TTrader& T) {
    return T.ID();
}

// ---------------------------------------------------------------------------------------------
// Filters

class TFilter {
public:
    explicit TFilter(bool IsOwnsObjects = false);
    TFilter(const TFilter&) = delete;
    TFilter& operator=(const TFilter&) = delete;
    virtual ~TFilter();

    bool Temp() const { return FTemp; }
    QString Caption() const { return FCaption; }
    virtual void SetCaption(const QString& Value) { FCaption = Value; }
    TFilter* ClientTrade() const { return FClientTrade.get(); }
    TFilter* OnlineClients() const { return FOnlineClients.get(); }
    bool OwnsObjects() const { return FOwns; }

    void CreateFilters();
    // Adds the account unless a live account of its ID is present. An owning filter takes ownership
    // of an account it adds; the caller keeps one it refuses.
    void AddTrader(TTrader* Trader);
    // A new account of that ID; when the ID is present already, the existing account.
    TTrader* AddTrader(int ID);
    // Removes the account of that ID (freeing it when owning; an owning filter also drops it from
    // its sub-filters first).
    void Delete(int ID);
    virtual void Clear();
    bool IsTraderInFilter(int ID) const { return GetTraderByID(ID) != nullptr; }
    TTrader* GetTraderByID(int ID) const;
    TTrader* TraderByID(int ID) const { return GetTraderByID(ID); }
    // None outside 0..Count-1 and for an account freed since it was added.
    TTrader* GetTrader(int Index) const;
    TTrader* Traders(int Index) const { return GetTrader(Index); }
    bool GetHasPosition(const QString& SymbolName) const;
    bool HasPosition(const QString& SymbolName) const { return GetHasPosition(SymbolName); }
    // By key text, compared without regard to case in the user's locale.
    void Sort();
    void ClearAllPendingOrders();
    double Pladge() const;
    double ProfitByPosition() const;
    double ProfitByOperation() const { return 0; }
    int Count() const { return int(FTraders.size()); }

protected:
    struct TEntry {
        QString Key;
        std::unique_ptr<TTrader> Own;
        TLink<TTrader> Ref;
        TTrader* Get() const { return Own ? Own.get() : Ref.get(); }
    };
    void Insert(const QString& Key, TTrader* Trader);
    void RemoveAt(size_t Index);
    // An account joins (Adopt) or leaves (Release) this filter's list.
    virtual void Adopt(TTrader*) {}
    virtual void Release(TTrader*) {}
    void FreeAllFromLast();
    void DropDead();

    bool FOwns = false;
    std::vector<TEntry> FTraders;
    QHash<int, TLink<TTrader>> FByID; // first live entry per ID
    bool FTemp = false;
    QString FCaption;
    std::unique_ptr<TFilter> FClientTrade;
    std::unique_ptr<TFilter> FOnlineClients;

    friend class TFilters;
};

// Holds every account; frees them (and only it does).
class TMainFilter : public TFilter {
public:
    explicit TMainFilter(bool Own = false);
    ~TMainFilter() override;
    void SetCaption(const QString&) override {}
    // Forgets every account. The main filter owns its accounts, so they are freed here, and the
    // sub-filters are emptied in the same step.
    void Clear() override;

    // The open position (pending order) of that ID: the one of the first account in filter order
    // when several accounts hold the ID; none when no account does.
    TPosition* PositionByID(int ID) const;
    TPendingOrder* OrderByID(int ID) const;

protected:
    void Adopt(TTrader* Trader) override;
    void Release(TTrader* Trader) override;

private:
    template <class T> T* FirstInFilterOrder(std::vector<T*> Candidates, int ID) const;
    TOrderIDIndex<TPosition> FPositionIndex;
    TOrderIDIndex<TPendingOrder> FOrderIndex;
};

class TFilters : public TKELMObjectList<TFilter> {
public:
    TFilters();
    ~TFilters() override;

    TFilter* GetFilter(int Index) const { return At(Index); }
    TFilter* Filter(int Index) const { return At(Index); }
    TMainFilter* MainFilter() const { return static_cast<TMainFilter*>(At(0)); }
    TFilter* GetFilterByCaption(const QString& Caption) const;
    TFilter* FilterByCaption(const QString& Caption) const { return GetFilterByCaption(Caption); }
    TFilter* Add(const QString& Key, TFilter* Filter) { return AddToObjectList(Key, Filter); }
    // Under StructureLock: frees every filter but the main one, frees every account, and leaves the
    // main filter and its sub-filters empty.
    void Clear() override;
    // Removes the account from every filter and sub-filter, then frees it.
    void DeleteTrader(int ID);
};

// ---------------------------------------------------------------------------------------------
// Deals, executed orders, deposits

class TOperationParameters {
public:
    virtual ~TOperationParameters() = default;

    QString FormattedOpenPrice() const { return FormatPrice(OpenPrice); }
    QString FormattedClosePrice() const { return FormatPrice(ClosePrice); }
    QString FormattedTP() const;
    QString FormattedSL() const;

    TLink<TTrader> Client;
    int TraderID = 0;
    int ID = 0;
    QString SymbolName;
    TLink<TSymbol> Symbol;
    double Volume = 0;
    TDateTime OpenDate = 0;
    TDateTime CloseDate = 0;
    double OpenPrice = 0;
    double ClosePrice = 0;
    double TakeProfit = 0;
    double StopLoss = 0;
    QString LabelField;
    QString GroupName;
    QString ClientFIO;

protected:
    QString FormatPrice(double Price) const;
};

class TDeal : public TOperationParameters {
public:
    TDeal() = default;
    explicit TDeal(int AID) { ID = AID; }

    QString FormattedProfit() const { return FormatFixed(Profit, 2); }
    QString FormattedPips() const { return FormatFixed(Pips(), 0); }
    QString FormattedSpendBonus() const { return FormatFixed(SpendBonus, 2); }
    QString Group() const;
    QString FIO() const;
    QString FormattedPositionType() const { return OperationType; }
    QString FormattedOpeningType() const;
    double Pips() const;
    long double ProfitWithSwap() const { return (long double)Profit + Swap; }

    QVariant GetFieldValue(const QString& Name, const QString& InnerName = QString()) const;

    double Swap = 0;
    double Margin = 0;
    QString OperationType;
    double Profit = 0;
    double SpendBonus = 0;
    int PositionID = 0;
    double Commission = 0;
    double QuoteClosePrice = 0;
    double DepositClosePrice = 0;
    double Balance = 0;
    int ClosedPositionID = 0;
    int TypeOfClosure = 0;
    QString OpeningOrder;
};

class TExecutedOrder : public TOperationParameters {
public:
    double Pips() const;
    QString FormattedPips() const { return FormatFixed(Pips(), 0); }
    QString FormattedOrderKind(bool IsUseLanguage) const;

    uint8_t OrderKind = 0;
    int Status = 0;
    QString Comment;
    double Margin = 0;
    double Amount = 0;
    double ExecutedContractSize = 0;
};

class TDeposit {
public:
    QString Comment() const;
    void SetComment(const QString& Value) { FComment = Value; }

    int DepositID = 0;
    int TraderID = 0;
    double Equity = 0;
    uint8_t Status = 0;
    TDateTime OperationDate = 0;
    QString Manager;

private:
    QString FComment;
};

class TDeals : public TKELMObjectList<TDeal> {
public:
    TDeal* Add(TDeal* Deal) { return AddToObjectList(QString::number(Deal->ID), Deal); }
    TDeal* GetById(int ID) const { return ObjectByKey(QString::number(ID)); }
    TDeal* ByID(int ID) const { return GetById(ID); }
    TDeal* GetPattern(int Index) const { return At(Index); }
    TDeal* Pattern(int Index) const { return At(Index); }
    void SortByDate();

    double SumProfitDeals = 0;
    double SumVolumeDeals = 0;
};

int CompareDepositsByDate(const TDeposit* Left, const TDeposit* Right);
int CompareExecutedOrdersByDate(const TExecutedOrder* Left, const TExecutedOrder* Right);

// ---------------------------------------------------------------------------------------------
// Arrays of model objects

struct TArrayActions {
    // Frees every object (first to last) and empties the array.
    template <class T> static void Init(std::vector<T*>& Items);
    template <class T> static void Init(std::vector<T>& Items) { Items.clear(); }
    // Removes the element at Index (freeing it when FreeItem); the rest keep their order.
    template <class T> static void Delete(int Index, std::vector<T*>& Items, bool FreeItem);
    template <class T> static void Delete(int Index, std::vector<T>& Items);
};

// ---------------------------------------------------------------------------------------------
// The container

class TData {
public:
    TData();
    ~TData();
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    TSymbols* Symbols() const { return FTools.get(); }
    TFilters* Filters() const { return FFilters.get(); }
    TGroups* Groups() const { return FGroup.get(); }
    TBrokers* Brokers() const { return FBrokers.get(); }
    THedgeTools* HedgeTools() const { return FHedgeTools.get(); }
    TDeals* Deals() const { return FDeals.get(); }
    TMainFilter* MainFilter() const { return FFilters->MainFilter(); }

    TPosition* PositionByID(int ID) const;
    TPendingOrder* OrderByID(int ID) const;
    TDeal* DealByID(int ID) const { return FDeals->GetById(ID); }
    TDeal* RiskDeskDealByID(int ID) const;
    TDeposit* DepositByID(int ID) const;
    TOptionDeal OptionDealByID(int ID) const;

    bool TryToGetDeal(int Index, TDeal*& Deal) const;
    bool TryToGetRiskDeskDeal(int Index, TDeal*& Deal) const;
    bool TryToGetDeposit(int Index, TDeposit*& Deposit) const;
    bool TryToGetOptionDeals(int Index, TOptionDeal& OptionDeal) const;
    bool TryToGetRiskDeskOptionDeals(int Index, TOptionDeal& OptionDeal) const;

    void DeleteDealsByTrader(int TraderID);
    void DeleteRiskDeskDealsByTrader(int TraderID);
    void DeleteAlgoDealsByTrader(int TraderID);
    void DeleteDepositsByTrader(int TraderID);
    void DeleteExecutedOrdersByTrader(int TraderID);
    void DeleteAlgoExecutedOrdersByTrader(int TraderID);
    void DeleteOptionDealsByTrader(int TraderID);
    void DeleteRiskDeskOptionDealsByTrader(int TraderID);
    void DeleteAllNotOptionsOperations();
    void DeleteAllNotOptionsRiskDeskOperations();
    void DeleteAllOptionsOperations();
    void AddAccountReport(int ID) { ReportsAccountsID.push_back(ID); }
    void ClearAccountsReports() { ReportsAccountsID.clear(); }

    // After the model symbols were rebuilt or changed: every symbol reference of the model
    // (conversion symbols, deposit symbols, positions, orders, deals, executed orders) points again
    // at the symbol of the name it had; none when that name is gone.
    void RelinkSymbols();
    // After the groups were rebuilt: every account points at the group of its GroupID (none when
    // absent) and every group's deposit symbol is relinked.
    void RelinkGroups();
    // After accounts were added or replaced: every deal and executed order points at the loaded
    // account of its TraderID (none when it is not loaded).
    void RelinkClients();

    std::vector<TOptionDeal> OptionDeals;
    std::vector<TDeposit*> Deposits;
    std::vector<TDeal*> RiskDeskDeals;
    std::vector<TExecutedOrder*> ExecutedOrders;
    TServerMonitorInfo ServerMonitorInfo;
    Unit_QueryTypes::TServerMainSettingsInfo ServerMainSettingsInfo;
    std::vector<Unit_QueryTypes::TDataFeed> DataFeeds;
    std::vector<Unit_QueryTypes::TAllowedIPDiapason> IPDiapasons;
    TJournalFilesInfo JournalFilesInfo;
    std::vector<Unit_QueryTypes::TPrototypeServer> PrototypeServers;
    std::vector<TOptionDeal> RiskDeskOptionDeals;
    std::vector<Unit_QueryTypes::TRiskDeskAccount> RiskDeskAccounts;
    std::vector<Unit_QueryTypes::TRiskDeskSymbol> RiskDeskSymbols;
    std::vector<TExecutedOrder*> AlgoExecutedOrders;
    std::vector<TDeal*> AlgoDeals;
    int TradersCount = 0;
    std::vector<int> ReportsAccountsID;

private:
    std::unique_ptr<TSymbols> FTools;
    std::unique_ptr<TFilters> FFilters;
    std::unique_ptr<TGroups> FGroup;
    std::unique_ptr<TBrokers> FBrokers;
    std::unique_ptr<THedgeTools> FHedgeTools;
    std::unique_ptr<TDeals> FDeals;
};

// ---------------------------------------------------------------------------------------------
// Template bodies

template <class T> T* TKELMObjectList<T>::AddOwned(const QString& ID, std::unique_ptr<T> Element) {
    if (!Element) {
        return nullptr;
    }
    const QString Upper = ID.toUpper();
    if constexpr (std::is_move_assignable_v<T>) {
        if (T* Existing = FIndex.value(Upper, nullptr)) {
            *Existing = std::move(*Element);
            return Existing;
        }
    }
    T* Raw = Element.get();
    FItems.push_back(TEntry{ID, std::move(Element)});
    if (!FIndex.contains(Upper)) {
        FIndex.insert(Upper, Raw);
    }
    ItemAdded(Raw);
    return Raw;
}

template <class T> int TKELMObjectList<T>::IndexOfKey(const QString& ID) const {
    T* Found = ObjectByKey(ID);
    if (!Found) {
        return -1;
    }
    for (size_t I = 0; I < FItems.size(); ++I) {
        if (FItems[I].Obj.get() == Found) {
            return int(I);
        }
    }
    return -1;
}

template <class T> void TKELMObjectList<T>::RemoveAt(size_t Index) {
    ItemRemoving(FItems[Index].Obj.get());
    std::unique_ptr<T> Gone = std::move(FItems[Index].Obj);
    const QString Upper = FItems[Index].Key.toUpper();
    FItems.erase(FItems.begin() + std::ptrdiff_t(Index));
    if (FIndex.value(Upper, nullptr) == Gone.get()) {
        FIndex.remove(Upper);
        for (const TEntry& E : FItems) {
            if (E.Key.toUpper() == Upper) {
                FIndex.insert(Upper, E.Obj.get());
                break;
            }
        }
    }
    Gone.reset();
}

template <class T> void TKELMObjectList<T>::DeleteFromObjectList(int Index) {
    if (Index < 0 || Index >= Count()) {
        return;
    }
    RemoveAt(size_t(Index));
}

template <class T> void TKELMObjectList<T>::DeleteFromObjectListByID(const QString& ID) {
    const int Index = IndexOfKey(ID);
    if (Index >= 0) {
        RemoveAt(size_t(Index));
    }
}

template <class T> void TKELMObjectList<T>::Clear() {
    for (const TEntry& E : FItems) {
        ItemRemoving(E.Obj.get());
    }
    FIndex.clear();
    std::vector<TEntry> Gone;
    Gone.swap(FItems);
    Gone.clear();
}

template <class T> template <class Less> void TKELMObjectList<T>::StableSortBy(Less&& L) {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](const TEntry& A, const TEntry& B) { return L(*A.Obj, *B.Obj); });
}

void LogArrayActionError(const char* Where, const QString& What);

template <class T> void TArrayActions::Init(std::vector<T*>& Items) {
    for (T*& Item : Items) {
        T* Gone = Item;
        Item = nullptr;
        try {
            delete Gone;
        } catch (const std::exception& E) {
            LogArrayActionError("TArrayActions.Init: ", QString::fromUtf8(E.what()));
        }
    }
    Items.clear();
}

template <class T> void TArrayActions::Delete(int Index, std::vector<T*>& Items, bool FreeItem) {
    if (Index < 0 || Index >= int(Items.size())) {
        return;
    }
    if (FreeItem) {
        T* Gone = Items[size_t(Index)];
        Items[size_t(Index)] = nullptr;
        try {
            delete Gone;
        } catch (const std::exception& E) {
            LogArrayActionError("TArrayActions.Delete: ", QString::fromUtf8(E.what()));
        }
    }
    Items.erase(Items.begin() + Index);
}

template <class T> void TArrayActions::Delete(int Index, std::vector<T>& Items) {
    if (Index < 0 || Index >= int(Items.size())) {
        return;
    }
    Items.erase(Items.begin() + Index);
}

} // namespace Structure
