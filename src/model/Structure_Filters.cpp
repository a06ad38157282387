/*
 * Keeps sets of accounts found by ID and holds them consistent while accounts are added, sorted,
 * removed and freed. FByID maps an ID to an index in FTraders, and a filter that does not own its
 * accounts has a life flag in FAlive at the same index, so these must change together. Insert adds
 * and RemoveAt or FreeAllFromLast remove, calling Adopt and Release so that the main filter can
 * connect its lookups and sums. Entries whose account was freed elsewhere are dropped later, on
 * reading or adding.
 */
#include "model/Structure_Filters.h"

#include <algorithm>
#include <mutex>
#include <type_traits>

namespace Structure {

TFilter::TFilter(bool IsOwnsObjects) : FOwns(IsOwnsObjects) {}

TFilter::~TFilter() {
    FreeAllFromLast();
    FOnlineClients.reset();
    FClientTrade.reset();
}

// The sub-filters do not own the accounts put into them. Their captions are built once from the
// current caption (All gives AllClientTrade and AllOnline); a later SetCaption does not rename
// them.
void TFilter::CreateFilters() {
    FClientTrade = std::make_unique<TFilter>(false);
    FClientTrade->FCaption = FCaption + QStringLiteral("ClientTrade");
    FOnlineClients = std::make_unique<TFilter>(false);
    FOnlineClients->FCaption = FCaption + QStringLiteral("Online");
}

void TFilter::Insert(TTrader* Trader, bool Own) {
    std::unique_ptr<TTrader> Taken(Own ? Trader : nullptr); // freed should the lists not grow
    std::shared_ptr<const bool> Alive = Own ? nullptr : Trader->LifeToken().Watch();
    FTraders.push_back(TEntry{Trader, Trader->ID(), Own});
    if (!FOwns) {
        // Both lists must stay the same length, because At reads them by one index; if the second
        // cannot grow, the new entry is taken back. An account this filter owns gets an empty
        // pointer, which At does not read.
        try {
            FAlive.push_back(std::move(Alive));
        } catch (...) {
            FTraders.pop_back();
            throw;
        }
    }
    Taken.release();
    ++FRevision;
    FByID.insert(Trader->ID(), int(FTraders.size() - 1));
    Adopt(Trader);
    // Adding at the end leaves the existing rows valid, so built sums are extended rather than
    // dropped; before the first sum there is nothing to extend.
    if (FSums) {
        FSums->Append(Trader);
    }
}

void TFilter::DropDead() const {
    if (FOwns) {
        return; // only this filter frees its accounts, and drops them as it does
    }
    // Live entries move forward over dead ones in order: with A, dead B, C, the third entry moves
    // to index 1 and both lists shrink to 2.
    size_t Kept = 0;
    for (size_t I = 0; I < FTraders.size(); ++I) {
        if (!At(I)) {
            continue;
        }
        if (Kept != I) {
            FTraders[Kept] = FTraders[I];
            FAlive[Kept] = std::move(FAlive[I]);
        }
        ++Kept;
    }
    if (Kept < FTraders.size()) {
        FTraders.resize(Kept);
        FAlive.resize(Kept);
        ++FRevision;
        FSums.reset();
        IndexByID();
    }
}

void TFilter::IndexByID() const {
    FByID.clear();
    FByID.reserve(qsizetype(FTraders.size()));
    for (size_t I = 0; I < FTraders.size(); ++I) {
        FByID.insert(FTraders[I].ID, int(I));
    }
}

void TFilter::DropFreed() const {
    const uint64_t Freed = FreedAccountCount();
    if (Freed != FFreedSeen) {
        FFreedSeen = Freed;
        DropDead();
    }
}

int TFilter::Count() const {
    DropFreed();
    return int(FTraders.size());
}

void TFilter::AddTrader(TTrader* Trader) {
    if (!Trader) {
        return;
    }
    auto It = FByID.constFind(Trader->ID());
    if (It != FByID.constEnd()) {
        if (At(size_t(*It))) {
            return;
        }
        DropDead(); // the account of that ID was freed by its owner since
    }
    Insert(Trader, FOwns);
}

TTrader* TFilter::AddTrader(int ID) {
    if (auto It = FByID.constFind(ID); It != FByID.constEnd()) {
        if (TTrader* Existing = At(size_t(*It))) {
            return Existing;
        }
        DropDead(); // the account of that ID was freed by its owner since
    }
    auto* Trader = new TTrader(ID);
    Insert(Trader, true); // a filter that does not own its accounts owns one it made
    return Trader;
}

// Leaves a dead entry in place and returns null for it, so the lookup changes no index and no
// revision.
TTrader* TFilter::GetTraderByID(int ID) const {
    auto It = FByID.constFind(ID);
    return It == FByID.constEnd() ? nullptr : At(size_t(*It));
}

void TFilter::RemoveAt(size_t Index) {
    // Freeing an account waits for a background sort that reads the accounts.
    std::unique_lock<std::recursive_mutex> Guard(StructureLock, std::defer_lock);
    if (FTraders[Index].Own) {
        Guard.lock();
    }
    // Read before the erase, while Index still names this entry in both lists; null when the
    // account's owner has freed it, and then Release is skipped.
    TTrader* const Account = At(Index);
    const TEntry Gone = FTraders[Index];
    FTraders.erase(FTraders.begin() + std::ptrdiff_t(Index));
    if (!FAlive.empty()) {
        FAlive.erase(FAlive.begin() + std::ptrdiff_t(Index));
    }
    ++FRevision;
    FSums.reset();
    FByID.remove(Gone.ID); // one entry per ID: both AddTrader check it first
    for (int& Later : FByID) {
        // Entries behind the removed one move up by one: removing index 1 turns 2 into 1 and
        // leaves 0 alone.
        Later -= Later > int(Index) ? 1 : 0;
    }
    if (Account) {
        Release(Account);
    }
    if (Gone.Own) {
        delete Gone.Account;
    }
}

void TFilter::Delete(int ID) {
    const auto It = FByID.constFind(ID);
    if (It == FByID.constEnd()) {
        return;
    }
    const size_t I = size_t(*It);
    if (FTraders[I].Own) {
        // The sub-filters drop the account while it still lives. An entry owned elsewhere is
        // removed from this filter alone, which is why TFilters::DeleteTrader calls on the
        // sub-filters itself.
        if (FClientTrade) {
            FClientTrade->Delete(ID);
        }
        if (FOnlineClients) {
            FOnlineClients->Delete(ID);
        }
    }
    RemoveAt(I);
}

void TFilter::FreeAllFromLast() {
    std::lock_guard<std::recursive_mutex> Guard(StructureLock); // see RemoveAt
    FByID.clear();
    FSums.reset();
    ++FRevision;
    for (size_t I = FTraders.size(); I-- > 0;) {
        if (TTrader* T = At(I)) {
            Release(T);
        }
        if (FTraders[I].Own) {
            delete FTraders[I].Account;
        }
    }
    FTraders.clear();
    FAlive.clear();
}

void TFilter::Clear() {
    FreeAllFromLast();
}

TTrader* TFilter::GetTrader(int Index) const {
    if (Index < 0 || Index >= Count()) { // Count drops the freed first
        return nullptr;
    }
    return At(size_t(Index));
}

bool TFilter::GetHasPosition(const QString& SymbolName) const {
    for (size_t I = 0; I < FTraders.size(); ++I) {
        if (const TTrader* T = At(I); T && T->GetHasPosition(SymbolName)) {
            return true;
        }
    }
    return false;
}

void TFilter::Sort() {
    if (FTraders.empty()) {
        return;
    }
    std::vector<std::pair<QString, size_t>> Keys;
    Keys.reserve(FTraders.size());
    for (size_t I = 0; I < FTraders.size(); ++I) {
        // The text is made once per entry, and from the stored ID, because the account itself may
        // be freed. As text, 10 comes before 9.
        Keys.emplace_back(QString::number(FTraders[I].ID).toUpper(), I);
    }
    std::stable_sort(Keys.begin(), Keys.end(), [](const auto& A, const auto& B) {
        return QString::localeAwareCompare(A.first, B.first) < 0;
    });
    std::vector<TEntry> Sorted;
    Sorted.reserve(FTraders.size());
    std::vector<std::shared_ptr<const bool>> SortedAlive;
    SortedAlive.reserve(FAlive.size());
    for (const auto& K : Keys) {
        Sorted.push_back(FTraders[K.second]);
        if (!FAlive.empty()) {
            SortedAlive.push_back(std::move(FAlive[K.second]));
        }
    }
    FTraders.swap(Sorted);
    FAlive.swap(SortedAlive);
    IndexByID();
    ++FRevision;
    FSums.reset();
}

void TFilter::ClearAllPendingOrders() {
    for (size_t I = 0; I < FTraders.size(); ++I) {
        TTrader* T = At(I);
        if (TPendingOrders* Orders = T ? T->PendingOrders.IfMade() : nullptr) {
            Orders->Clear();
        }
    }
}

TFilterSumRows& TFilter::SumRows() const {
    // Freed entries go first, as dropping them can reset FSums and shorten the list, and Sync must
    // get the final count.
    DropFreed();
    if (!FSums) {
        FSums = std::make_unique<TFilterSumRows>();
    }
    FSums->Sync(FTraders.size(), [this](size_t I) { return At(I); });
    return *FSums;
}

double TFilter::Pladge() const {
    return SumRows().Margin([this](size_t I) { return At(I); });
}

double TFilter::ProfitByPosition() const {
    return SumRows().Profit([this](size_t I) { return At(I); });
}

// The argument is ignored: this filter owns its accounts even when built with false, as TFilters
// does. The caption is set directly because SetCaption does nothing here.
TMainFilter::TMainFilter(bool) : TFilter(true), FHedgeSums(*this) {
    FCaption = QStringLiteral("All");
}

// The accounts are freed here, not left to ~TFilter: by then the indexes and hedge sums are
// destroyed, and Release would reach the empty base version.
TMainFilter::~TMainFilter() {
    // The sub-filters go first so that nothing refers to an account while it is freed.
    if (FClientTrade) {
        FClientTrade->Clear();
    }
    if (FOnlineClients) {
        FOnlineClients->Clear();
    }
    FreeAllFromLast();
}

void TMainFilter::Clear() {
    if (FClientTrade) {
        FClientTrade->Clear();
    }
    if (FOnlineClients) {
        FOnlineClients->Clear();
    }
    FreeAllFromLast();
}

// Gives the account's positions and orders the two indexes that PositionByID and OrderByID search;
// Release clears these pointers again before the account is freed.
void TMainFilter::Adopt(TTrader* Trader) {
    Trader->Positions->AttachIndex(&FPositionIndex);
    Trader->PendingOrders.AttachIndex(&FOrderIndex);
    FHedgeSums.Watch(Trader);
}

void TMainFilter::Release(TTrader* Trader) {
    FHedgeSums.Unwatch(Trader);
    Trader->Positions->AttachIndex(nullptr);
    Trader->PendingOrders.AttachIndex(nullptr);
}

template <class T> T* TMainFilter::FirstInFilterOrder(std::vector<T*> Candidates, int ID) const {
    // Only exact matches count towards the tie below; for ID 7 held by accounts 0 and 3, the
    // object of account 0 is returned.
    std::erase_if(Candidates, [ID](const T* O) { return O->ID() != ID; });
    if (Candidates.size() <= 1) {
        return Candidates.empty() ? nullptr : Candidates.front();
    }
    // The same ID in several accounts: the first account in filter order wins.
    for (size_t I = 0; I < FTraders.size(); ++I) {
        if (const TTrader* Trader = At(I)) {
            for (T* O : Candidates) {
                if constexpr (std::is_same_v<T, TPosition>) {
                    if (Trader->Positions->ByID(ID) == O) {
                        return O;
                    }
                } else {
                    if (Trader->PendingOrders->ByID(ID) == O) {
                        return O;
                    }
                }
            }
        }
    }
    return Candidates.front();
}

TPosition* TMainFilter::PositionByID(int ID) const {
    return FirstInFilterOrder(FPositionIndex.Candidates(ID), ID);
}

TPendingOrder* TMainFilter::OrderByID(int ID) const {
    return FirstInFilterOrder(FOrderIndex.Candidates(ID), ID);
}

TFilters::TFilters() {
    // The main filter must be the first item: MainFilter, Clear and DeleteTrader take index 0 to
    // be it.
    AddToObjectList(QStringLiteral("MainFilter"), new TMainFilter(false));
}

TFilters::~TFilters() {
    // From the last item down, so the main filter goes last, after the filters that may refer to
    // its accounts.
    while (Count() > 0) {
        DeleteFromObjectList(Count() - 1);
    }
}

TFilter* TFilters::GetFilterByCaption(const QString& Caption) const {
    for (const auto& E : FItems) {
        if (E.Obj->Caption() == Caption) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

void TFilters::Clear() {
    std::lock_guard<std::recursive_mutex> Guard(StructureLock);
    while (Count() > 1) {
        DeleteFromObjectList(1);
    }
    if (TFilter* Main = At(0)) {
        Main->Clear();
    }
}

void TFilters::DeleteTrader(int ID) {
    for (int I = Count() - 1; I >= 1; --I) {
        TFilter* F = At(I);
        if (F->ClientTrade()) {
            F->ClientTrade()->Delete(ID);
        }
        if (F->OnlineClients()) {
            F->OnlineClients()->Delete(ID);
        }
        F->Delete(ID);
    }
    if (TFilter* Main = At(0)) {
        Main->Delete(ID);
    }
}

} // namespace Structure
