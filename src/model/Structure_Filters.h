#pragma once

// Account filters: named sets of accounts keyed by ID, the main filter that holds every account, and
// the list of filters.

#include "model/FilterSums.h"
#include "model/HedgeSymbolSums.h"
#include "model/Structure_Accounts.h"
#include "model/Structure_Lists.h"
#include "model/Structure_Orders.h"
#include "model/Structure_Types.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace Structure {

// A named set of accounts keyed by ID, in insertion order. A filter created owning owns its accounts;
// one created not owning refers to accounts another filter owns (and answers none for an account
// freed since), except an account it made itself with AddTrader(ID), which it owns. A filter owns
// its two sub-filters.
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
    // None outside 0..Count-1. Count and GetTrader leave out the accounts freed by their owner since
    // they were added, so every index below Count has an account.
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
    int Count() const;
    // Moves on whenever the accounts held or their order change (added, removed, freed, sorted).
    uint64_t Revision() const {
        DropFreed();
        return FRevision;
    }

protected:
    // An account under its ID; the key is the ID as decimal text. An account the filter owns needs
    // no watch on its life, as only the filter frees it: a broker's accounts are many, and the main
    // filter owns them all.
    struct TEntry {
        TTrader* Account = nullptr;
        int ID = 0;
        bool Own = false;
    };
    // The account of FTraders[Index]; none when another filter owns it and has freed it since.
    TTrader* At(size_t Index) const {
        const TEntry& E = FTraders[Index];
        return E.Own || *FAlive[Index] ? E.Account : nullptr;
    }
    void Insert(TTrader* Trader, bool Own);
    void RemoveAt(size_t Index);
    // An account joins (Adopt) or leaves (Release) this filter's list.
    virtual void Adopt(TTrader*) {}
    virtual void Release(TTrader*) {}
    void FreeAllFromLast();
    void DropDead() const;
    // DropDead when an account was freed anywhere since the last look.
    void DropFreed() const;
    // FByID made again from FTraders.
    void IndexByID() const;
    // The sum rows brought up to date with the live accounts.
    TFilterSumRows& SumRows() const;

    bool FOwns = false;
    // Entries of freed accounts are dropped on reading (main thread only, as every filter call).
    mutable std::vector<TEntry> FTraders;
    // Beside each entry of a filter that does not own its accounts, the life of an account another
    // filter owns (none for one it made itself). A filter that owns its accounts keeps none.
    mutable std::vector<std::shared_ptr<const bool>> FAlive;
    mutable QHash<int, int> FByID;   // ID -> its entry's index in FTraders
    mutable uint64_t FFreedSeen = 0; // FreedAccountCount at the last DropDead
    mutable uint64_t FRevision = 0;
    bool FTemp = false;
    QString FCaption;
    // What the sums read of the accounts, built by the first sum and kept since; dropped when the
    // accounts are removed or reordered.
    mutable std::unique_ptr<TFilterSumRows> FSums;
    std::unique_ptr<TFilter> FClientTrade;
    std::unique_ptr<TFilter> FOnlineClients;

    friend class TFilters;
};

// Holds every account and owns them: it frees them (and only it does).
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
    // Volumes and profits per symbol of every account held here.
    THedgeSymbolSums& HedgeSymbolSums() { return FHedgeSums; }
    const THedgeSymbolSums& HedgeSymbolSums() const { return FHedgeSums; }

protected:
    void Adopt(TTrader* Trader) override;
    void Release(TTrader* Trader) override;

private:
    template <class T> T* FirstInFilterOrder(std::vector<T*> Candidates, int ID) const;
    TOrderIDIndex<TPosition> FPositionIndex;
    TOrderIDIndex<TPendingOrder> FOrderIndex;
    THedgeSymbolSums FHedgeSums;
};

// The filters; owns them (TData holds the list). Item 0 is the main filter.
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

} // namespace Structure
