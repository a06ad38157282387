#pragma once

// Open positions, pending orders and coverage positions, the lists an account keeps them in and the
// index by ID over the accounts of the main filter.

#include "model/Structure_Lists.h"
#include "model/Structure_Numbers.h"
#include "model/Structure_Symbols.h"
#include "model/Structure_Types.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace Structure {

class TSimpleOrder;

// A list that holds orders by ID and follows a change of an order's ID.
class TOrderIDListener {
public:
    virtual void OrderIDChanged(TSimpleOrder* Order, int OldID) = 0;

protected:
    ~TOrderIDListener() = default;
};

class TSimpleOrder {
public:
    explicit TSimpleOrder(int ID = 0) : FID(ID) {}
    TSimpleOrder(const TSimpleOrder&) = default;
    TSimpleOrder& operator=(const TSimpleOrder&) = default;
    virtual ~TSimpleOrder() = default;

    int ID() const { return FID; }
    // Where the ID lies, for a reader of many orders that fetches them ahead.
    const int* IDPlace() const { return &FID; }
    // The list holding the order (and the main filter's ID index) follows the change.
    void SetID(int Value);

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
    // The same lookup done once: the reader gives what GetFieldValue gives for every object.
    static TFieldReader<TSimpleOrder> FieldReader(const QString& Name, const QString& InnerName = QString());

    // The wide members first and the narrow ones side by side at the end, so that no padding lies
    // between them: a broker's positions and orders are many.
    TTrader* Client = nullptr;
    TLink<TSymbol> Symbol;
    double Volume = 0;
    double Amount = 0;
    TDateTime OpenDate = 0;
    double OpenPrice = 0;
    double Swap = 0;
    double TP = 0;
    double SL = 0;
    double Margin = 0;
    double Commission = 0;
    QString LabelField;

protected:
    int SymbolDigits() const;
    double SymbolPrecision() const;

private:
    template <class> friend class TOrderList;
    template <class> friend class TOrderIDIndex;
    // The list that holds the order by ID, and the ID the main filter's index holds it under (the
    // index finds the order there or knows it not); a copy of an order is in no list and no index.
    // The members after it fill its padding.
    struct TIDWatcher {
        TOrderIDListener* List = nullptr;
        int IndexedID = 0;
        TIDWatcher() = default;
        TIDWatcher(const TIDWatcher&) {}
        TIDWatcher& operator=(const TIDWatcher&) { return *this; }
    };
    [[no_unique_address]] TIDWatcher FIDWatcher;

public:
    int PriceDigits = 0;
    int TrailingStop = 0;

private:
    int FID = 0;

public:
    uint8_t PositionType = 0;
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

    // In the padding after the base's members (see TSimpleOrder), the double last.
    TAdditionalParametersSet AdditionalParametersSet = 0;
    int OpenContractSize = 0;
    int HedgeStrategyID = 0;
    int OrderID = 0;
    TDateTime TSLastCheckTime = 0;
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

// The name of a pending order's kind (100 to 105); empty for any other code.
QString FixedKindText(uint8_t Kind);
// The caption of a limit or stop kind (100 to 103) in the current language; empty otherwise.
QString KindCaption(uint8_t Kind);

// The prices that turn a position's price difference into the deposit currency, with its group's
// deposit symbol: false when the position shows no profit at these prices (a price it needs is 0).
bool PositionProfitRates(const TSymbol* Symbol, const TGroup* Group, uint8_t PositionType, double& QuotePrice,
                         double& DepositPrice, int& QuoteLocation);

// The factor that turns a price difference in the quote currency into the deposit currency, from the
// prices GetPricesByPositionType gives: the one conversion of every profit shown, previewed or sent.
double PositionConversionRate(int QuoteLocation, int DepositLocation, double QuotePrice, double DepositPrice);
// The same for a symbol, its account's group and a side at the prices as they stand; false (Rate 0)
// when a price it needs is 0.
bool PositionConversionRate(const TSymbol* Symbol, const TGroup* Group, uint8_t PositionType, double& Rate);

// A position's profit in the deposit currency at its symbol's prices as they stand, with the group of
// its account; 0 without a symbol or a group, or when a price it needs is 0.
double PositionProfit(const TSymbol* Symbol, const TGroup* Group, uint8_t PositionType, int OpenContractSize,
                      double Swap, double OpenPrice, double Volume, double Commission);

// Whether a quote of one of the Quoted symbols moves the order's current price or profit: a quote of
// its own symbol, of the symbol its profit converts through or of its account's deposit symbol.
bool IsMovedByQuotes(const TSimpleOrder& Order, const QSet<QString>& Quoted);

// The prices that convert a deal's profit: the quote symbol's and the deposit symbol's price on the
// closing side (Ask for a sell, Bid for a buy), 1 where a symbol is missing.
void GetPricesByPositionType(const TSymbol* Symbol, const TSymbol* DepositSymbol, uint8_t PositionType,
                             double& QuotePrice, double& DepositPrice, int& QuoteSymbolLocation);

// Positions or pending orders of every account of the main filter by ID, so that a lookup by ID
// does not walk the accounts. Kept by the lists of the accounts the main filter holds; owns nothing.
// An order is added once until it is removed.
template <class T> class TOrderIDIndex {
public:
    void Add(T* Order) {
        const int ID = Order->ID();
        Order->FIDWatcher.IndexedID = ID;
        if (Find(ID) != cNone) {
            FMore[ID].push_back(Order);
            return;
        }
        if ((FCount + 1) * 4 > FSlots.size() * 3) {
            Grow();
        }
        Place(Order);
        ++FCount;
    }
    // An order the index does not hold under the ID it was last added with changes nothing.
    void Remove(T* Order) {
        const int ID = Order->FIDWatcher.IndexedID;
        const size_t First = Find(ID);
        if (First == cNone) {
            return;
        }
        auto More = FMore.find(ID);
        if (More != FMore.end()) {
            std::erase(More.value(), Order);
        }
        if (FSlots[First] == Order) {
            if (More == FMore.end() || More.value().empty()) {
                Erase(First);
            } else {
                FSlots[First] = More.value().front(); // the next added takes its place
                More.value().erase(More.value().begin());
            }
        }
        if (More != FMore.end() && More.value().empty()) {
            FMore.erase(More);
        }
    }
    // Every order registered under that ID, in the order they were added.
    std::vector<T*> Candidates(int ID) const {
        std::vector<T*> All;
        const size_t First = Find(ID);
        if (First != cNone) {
            All.push_back(FSlots[First]);
            auto More = FMore.constFind(ID);
            if (More != FMore.constEnd()) {
                All.insert(All.end(), More.value().begin(), More.value().end());
            }
        }
        return All;
    }

private:
    // The first order of each ID in an open-addressed table of pointers (linear probing, at most
    // three quarters full), its key read from the order; beside each slot a byte of the key's hash
    // (0: the slot is empty), so that a probe reads an order only when the byte matches. About 12
    // to 16 bytes an order, where a hash of ID and pointer took about 21.
    static constexpr size_t cNone = ~size_t(0);
    static uint64_t HashOf(int ID) { return uint64_t(uint32_t(ID)) * 0x9E3779B97F4A7C15ULL; }
    size_t HomeOf(uint64_t Hash) const { return size_t(Hash >> FShift) & FMask; }
    static uint8_t PrintOf(uint64_t Hash) {
        const auto Print = uint8_t(Hash >> 32); // below the home's bits while the table is under 2^24 slots
        return Print == 0 ? 1 : Print;
    }
    static int KeyOf(const T* Order) { return Order->FIDWatcher.IndexedID; }

    size_t Find(int ID) const {
        if (FCount == 0) {
            return cNone;
        }
        const uint64_t Hash = HashOf(ID);
        const uint8_t Print = PrintOf(Hash);
        for (size_t I = HomeOf(Hash);; I = (I + 1) & FMask) {
            if (FPrints[I] == 0) {
                return cNone;
            }
            if (FPrints[I] == Print && KeyOf(FSlots[I]) == ID) {
                return I;
            }
        }
    }
    void Place(T* Order) {
        const uint64_t Hash = HashOf(KeyOf(Order));
        size_t I = HomeOf(Hash);
        while (FPrints[I] != 0) {
            I = (I + 1) & FMask;
        }
        FSlots[I] = Order;
        FPrints[I] = PrintOf(Hash);
    }
    // Empties slot Hole and moves back each later order of its run that may stand there, so that
    // no probe meets an empty slot before the order it looks for.
    void Erase(size_t Hole) {
        for (size_t I = (Hole + 1) & FMask; FPrints[I] != 0; I = (I + 1) & FMask) {
            const size_t Home = HomeOf(HashOf(KeyOf(FSlots[I])));
            if (((I - Home) & FMask) >= ((I - Hole) & FMask)) {
                FSlots[Hole] = FSlots[I];
                FPrints[Hole] = FPrints[I];
                Hole = I;
            }
        }
        FSlots[Hole] = nullptr;
        FPrints[Hole] = 0;
        --FCount;
    }
    void Grow() {
        const size_t Size = std::max<size_t>(16, FSlots.size() * 2);
        std::vector<T*> Old(Size, nullptr);
        Old.swap(FSlots);
        FPrints.assign(Size, 0);
        FMask = Size - 1;
        FShift = 64 - std::countr_zero(Size);
        for (T* Order : Old) {
            if (Order) {
                Place(Order);
            }
        }
    }

    std::vector<T*> FSlots;
    std::vector<uint8_t> FPrints;
    size_t FCount = 0;
    size_t FMask = 0;
    int FShift = 63;
    // Nearly every ID is held by one order: the rare others wait in FMore, so that the common case
    // costs no list of its own.
    QHash<int, std::vector<T*>> FMore;
};

// Told of every order that joins a list it watches, and of every one before it leaves (an order
// updated in place leaves and joins again), with the account the list was attached for.
template <class T> class TOrderListWatcher {
public:
    virtual void OrderAdded(TTrader* Owner, T* Order) = 0;
    virtual void OrderRemoving(TTrader* Owner, T* Order) = 0;

protected:
    ~TOrderListWatcher() = default;
};

// An owning list of orders keyed by ID (the number itself, not its text: a broker holds many): an
// order whose ID changes is stored under the new one.
template <class T> class TOrderList : public TKELMObjectList<T, TIDKeys>, private TOrderIDListener {
public:
    // The watcher is told of the elements held now (the old one of their leaving), then of every
    // change; none detaches. The list holds no watcher when it is freed.
    void SetWatcher(TOrderListWatcher<T>* Watcher, TTrader* Owner) {
        if (FWatcher == Watcher && FWatchOwner == Owner) {
            return;
        }
        if (FWatcher) {
            this->ForEach([this](T* O) { FWatcher->OrderRemoving(FWatchOwner, O); });
        }
        FWatcher = Watcher;
        FWatchOwner = Owner;
        if (FWatcher) {
            this->ForEach([this](T* O) { FWatcher->OrderAdded(FWatchOwner, O); });
        }
    }

protected:
    void ItemAdded(T* Item) override {
        Item->FIDWatcher.List = this;
        if (FWatcher) {
            FWatcher->OrderAdded(FWatchOwner, Item);
        }
    }
    void ItemRemoving(T* Item) override {
        Item->FIDWatcher.List = nullptr;
        if (FWatcher) {
            FWatcher->OrderRemoving(FWatchOwner, Item);
        }
    }
    // Called after the key of an element followed its new ID.
    virtual void IDChanged(T*) {}

private:
    TOrderListWatcher<T>* FWatcher = nullptr;
    TTrader* FWatchOwner = nullptr;
    void OrderIDChanged(TSimpleOrder* Order, int OldID) override {
        for (size_t I = 0; I < this->FItems.size(); ++I) {
            T* Item = this->FItems[I].Obj.get();
            if (Item == Order) {
                if (this->FItems[I].Key == OldID) {
                    this->Rekey(I, Item->ID());
                }
                IDChanged(Item);
                return;
            }
        }
    }
};

// An owning list whose elements the main filter's ID index follows while one is attached.
template <class T> class TIndexedOrderList : public TOrderList<T> {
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
        TOrderList<T>::ItemAdded(Item);
        if (FIDIndex) {
            FIDIndex->Add(Item);
        }
    }
    void ItemRemoving(T* Item) override {
        TOrderList<T>::ItemRemoving(Item);
        if (FIDIndex) {
            FIDIndex->Remove(Item);
        }
    }
    void IDChanged(T* Item) override {
        if (FIDIndex) {
            FIDIndex->Remove(Item); // registered under the old ID
            FIDIndex->Add(Item);
        }
    }

private:
    TOrderIDIndex<T>* FIDIndex = nullptr;
};

// What the margin sums need of each symbol, looked up once per symbol for a whole pass over many
// accounts (the filter sums) instead of once per account: the class of its name (names equal but
// for case share one), the order of the classes' names, and the coverage margin strategy of the
// server symbol of its exact name. Valid for one pass only (Begin starts another): symbols may be
// freed or renamed and strategies changed between passes.
class TMarginSymbolCache {
public:
    TMarginSymbolCache();
    void Begin();
    struct TFacts {
        int Class = 0;
        TSymbolCoverageMarginStrategy Strategy{};
    };
    const TFacts& Of(const TSymbol* Symbol);
    // The place of the class's name among the names seen in this pass, without regard to case.
    int Rank(int Class) const { return FRanks[size_t(Class)]; }

private:
    struct TSlot {
        const TSymbol* Symbol = nullptr;
        uint64_t Pass = 0;
        TFacts Facts;
    };
    TFacts Lookup(const TSymbol* Symbol);
    std::vector<TSlot> FSlots;
    uint64_t FPass = 0;
    std::vector<QString> FNames; // per class: the first name seen
    std::vector<int> FRanks;     // per class
};

// An account's open positions, keyed by ID; owns them, and is owned by the account (Client).
class TPositions : public TIndexedOrderList<TPosition> {
public:
    explicit TPositions(TTrader* AClient = nullptr) : Client(AClient) {}
    ~TPositions() override { Clear(); }

    // Takes ownership only when added (no position with that ID yet).
    bool IsPositionAdded(TPosition* Position);
    TPosition* ByID(int ID) const { return FindKey(ID); }
    int IndexByID(int ID) const { return IndexOfFind(ID); }
    TPosition* BySymbolName(const QString& SymbolName) const;
    TPosition* Pattern(int Index) const { return At(Index); }

    double Profit() const;
    double ProfitBySymbol(const QString& SymbolName) const;
    double Pips() const;
    QString FormattedProfit() const { return FormatFixed(Profit(), 2); }
    QString FormattedPips() const { return FormatFixed(Pips(), 0); }

    // Account arithmetic over the positions of Client.
    double Margin() const;
    // The same with the symbol facts of a pass over many accounts.
    double Margin(TMarginSymbolCache& Symbols) const;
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

protected:
    // The filters keep a copy of what their sums read of the positions (model/FilterSums.h).
    void ItemAdded(TPosition* Item) override;
    void ItemRemoving(TPosition* Item) override;
    // The positions pages' totals choose positions by ID.
    void IDChanged(TPosition* Item) override;
};

// An account's pending orders, keyed by ID; owns them, and is owned by the account.
class TPendingOrders : public TIndexedOrderList<TPendingOrder> {
public:
    explicit TPendingOrders(TTrader* AClient = nullptr) : Client(AClient) {}
    ~TPendingOrders() override { Clear(); }
    bool IsPendingOrderAdded(TPendingOrder* PendingOrder);
    TPendingOrder* ByID(int ID) const { return FindKey(ID); }
    int IndexByID(int ID) const { return IndexOfFind(ID); }
    void DeleteByID(int ID) { DeleteByKey(ID); }
    TPendingOrder* Pattern(int Index) const { return At(Index); }

    TTrader* Client = nullptr; // the owner

protected:
    // The positions pages' totals keep a copy of what they read of the orders (the change log of
    // model/FilterSums.h).
    void ItemAdded(TPendingOrder* Item) override;
    void ItemRemoving(TPendingOrder* Item) override;
    void IDChanged(TPendingOrder* Item) override;
};

// An account's coverage positions, keyed by ID; owns them, and is owned by the account.
class THedgePositions : public TOrderList<TCoveragePosition> {
public:
    explicit THedgePositions(TTrader* AClient = nullptr) : Client(AClient) {}
    bool IsCoveragePositionAdded(TCoveragePosition* CoveragePosition);
    TCoveragePosition* ByID(int ID) const { return FindKey(ID); }
    TCoveragePosition* GetPositionByIDInKelm(int ID) const;
    TCoveragePosition* Pattern(int Index) const { return At(Index); }
    double Profit() const;
    double ProfitBySymbol(const QString& SymbolName) const;
    double Pips() const;
    QString FormattedProfit() const { return FormatFixed(Profit(), 2); }
    QString FormattedPips() const { return FormatFixed(Pips(), 0); }

    TTrader* Client = nullptr; // the owner

protected:
    // As for the pending orders.
    void ItemAdded(TCoveragePosition* Item) override;
    void ItemRemoving(TCoveragePosition* Item) override;
    void IDChanged(TCoveragePosition* Item) override;
};

// An account's cancelled pending orders; owns them, and is owned by the account.
class TCanceledPendingOrders : public TKELMObjectList<TPosition> {
public:
    TPosition* Pattern(int Index) const { return At(Index); }
};

} // namespace Structure
