/*
 * Orders grid rows on a background thread and brings the result back to the main thread for
 * display. AddSort copies IDs and sort keys into a snapshot and offers it to the thread's
 * one-place queue. Execute takes it out, orders the IDs without holding the lock, then has the
 * main thread run the fill and finish steps. The queue and the stop, finished and automatic flags
 * are the state both threads share, and FSortLock guards them. A new sort column must be stored
 * with SaveSort before AddSort, because the request takes its field names from the paginator's
 * sort status.
 */
#include "grids/SortThread.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/unit_Messaging.h"
#include "platform/grid/StringGrid.h"

#include <QHash>

#include <exception>
#include <utility>

using namespace Structure;

bool IsSortOnClient(TGridType GridType, bool LocalPagination) {
    if (LocalPagination) {
        return true;
    }
    // Under server paging these eight grids keep the ID order they are given. For example, sTrade
    // yields false here, but true when LocalPagination is set.
    switch (GridType) {
    case sRegistration:
    case sTrade:
    case sCoverage:
    case sReportAccount:
    case sReportTrade:
    case sOnline:
    case sCoverageHedgePositions:
    case sCoveragePositions:
        return false;
    default:
        return true;
    }
}

// --- TSortThread -------------------------------------------------------------------------------------

TSortThread::TSortThread(TMainStep ShowPreloader, TMainStep Fill, TMainStep Finish)
    : FShowPreloader(std::move(ShowPreloader)), FFill(std::move(Fill)), FFinish(std::move(Finish)) {
    // Started in the constructor body, when the lock, the condition variable and the three steps
    // already exist, since Execute uses them at once.
    FThread = std::thread([this] { Execute(); });
}

TSortThread::~TSortThread() {
    Terminate();
}

// May be called twice: the manager's destructor calls it, then the thread object's own destructor
// does, and the joinable test makes the second call harmless.
void TSortThread::Terminate() {
    {
        std::lock_guard<std::mutex> Guard(FSortLock);
        // Set under the lock so that it cannot slip in between Execute's test of the flag and its
        // going to sleep, which would lose the wake-up.
        FStop = true;
    }
    FWake.notify_all();
    // Must come before the join: the sort thread may be waiting for a main-thread step while the
    // main thread waits here, and neither would ever go on.
    FCancel->Cancel();
    if (FThread.joinable()) {
        FThread.join();
    }
}

// A request being sorted has already left the queue, so one can run while another waits; a third
// is dropped.
void TSortThread::AddQueue(TSortParams SortParams) {
    {
        std::lock_guard<std::mutex> Guard(FSortLock);
        if (FSortingQueue) {
            return;
        }
        FSortingQueue.emplace(std::move(SortParams));
    }
    FWake.notify_one();
}

// Removes a waiting request only. One that Execute has already taken is still sorted and filled.
void TSortThread::PopItemFromQueue() {
    std::lock_guard<std::mutex> Guard(FSortLock);
    FSortingQueue.reset();
}

// The answer can be out of date once the lock is released, as the thread may take the request
// right afterwards.
int TSortThread::GetQueueSize() const {
    std::lock_guard<std::mutex> Guard(FSortLock);
    return FSortingQueue ? 1 : 0;
}

// A request that still waits does not make this false; the flag drops when the thread takes a
// client sort. IsIdle therefore looks at the queue as well.
bool TSortThread::IsSortFinished() const {
    std::lock_guard<std::mutex> Guard(FSortLock);
    return FIsSortFinished;
}

bool TSortThread::IsAutomatic() const {
    std::lock_guard<std::mutex> Guard(FSortLock);
    return FIsAutomatic;
}

void TSortThread::SetIsAutomatic(bool Value) {
    std::lock_guard<std::mutex> Guard(FSortLock);
    FIsAutomatic = Value;
}

void TSortThread::Execute() {
    for (;;) {
        TSortParams Params;
        bool Automatic = true;
        {
            std::unique_lock<std::mutex> Lock(FSortLock);
            // The condition covers spurious wake-ups and a request queued before the thread got
            // here. The stop flag is tested first afterwards, so a request still waiting at
            // shutdown is not run.
            FWake.wait(Lock, [this] { return FStop || FSortingQueue.has_value(); });
            if (FStop) {
                return;
            }
            Params = std::move(*FSortingQueue);
            // Moving the value out leaves the optional filled, so without the reset the queue
            // would still look occupied and AddQueue would refuse new requests.
            FSortingQueue.reset();
            // A server page needs no sorting, so it leaves the flag up and messages are not parked
            // because of it.
            if (Params.IsSortOnClient) {
                FIsSortFinished = false;
            }
            // The mode is read once and travels with the request, so a change made during the sort
            // counts for the next request and not for this one.
            Automatic = FIsAutomatic;
            Params.IsAutomatic = Automatic;
        }
        const std::vector<int>& IDs = Params.Snapshot.IDs;
        if (Params.IsSortOnClient && !IDs.empty()) {
            if (!Automatic) {
                RunOnMainThread([&] { FShowPreloader(Params); }, FCancel);
            }
            try {
                Params.OrderedIDs = SortSnapshotIDs(Params.Snapshot, Params.IsInc, &FScratch);
            } catch (...) {
                LogMessage(QStringLiteral("Error in TSortThread.Execute: ") +
                               ExceptionText(std::current_exception()),
                           QStringLiteral("Info"), 0, -1);
                // After a failed sort the rows keep their snapshot order, so the grid is still
                // filled and the finish step still replays the parked messages. An exception that
                // left the thread function would end the program.
                Params.OrderedIDs = IDs;
            }
        } else {
            Params.OrderedIDs = IDs;
        }
        {
            // The flag goes up before the fill, so for a while the sort counts as finished
            // although parked messages still wait. The message overload of IsSortFinished tests
            // FParked for that reason.
            std::lock_guard<std::mutex> Guard(FSortLock);
            FIsSortFinished = true;
        }
        // Both steps get Params by reference and run one after the other. The fill may move
        // OrderedIDs out, so the finish step must not rely on them.
        RunOnMainThread([&] { FFill(Params); }, FCancel);
        RunOnMainThread([&] { FFinish(Params); }, FCancel);
    }
}

// --- TSortManager ------------------------------------------------------------------------------------

namespace {

QString TotalCaption(TDataType DataType) {
    switch (DataType) {
    case dtTraders:
        return cSPAccounts;
    case dtDeals:
        return cSPOperations;
    case dtOrders:
        return cSPPositions;
    }
    return QString();
}

} // namespace

// The thread is created in the body, after the other members are initialised, because its steps
// use them through the captured pointer.
TSortManager::TSortManager(ISortHost* Host, TPaginator* Paginator) : FHost(Host), FPaginator(Paginator) {
    FSortThread = std::make_unique<TSortThread>([this](TSortParams& P) { ShowSortPreloader(P); },
                                                [this](TSortParams& P) { FillSortedGrid(P); },
                                                [this](TSortParams& P) { FinishSort(P); });
}

// Stops the thread before any member is destroyed, since its steps use the parked messages, the
// last orders and the host.
TSortManager::~TSortManager() {
    FSortThread->Terminate();
}

void TSortManager::AddSort(TGridType GridType, const std::vector<TTrader*>& TraderValues,
                           const std::vector<int>* IDs) {
    QueueSortRequest(GridType, dtTraders, TraderValues, IDs);
}

void TSortManager::AddSort(TGridType GridType, const std::vector<TDeal*>& DealValues) {
    // The trade report is the one grid of deals.
    QueueSortRequest(sReportTrade, dtDeals, DealValues);
}

void TSortManager::AddSort(TGridType GridType, const std::vector<TSimpleOrder*>& PositionsValues) {
    QueueSortRequest(GridType, dtOrders, PositionsValues);
}

// Builds the request and offers it to the queue. Under local paging the snapshot takes all the
// rows passed in, and FillSortedGrid cuts the page out after the sort; under server paging the
// rows passed in are shown whole.
template <class T>
void TSortManager::QueueSortRequest(TGridType GridType, TDataType DataType, const std::vector<T*>& Values,
                                    const std::vector<int>* IDs) {
    const TPagination* Pagination = FPaginator->Pagination(GridType);
    TStringGrid* Grid = FHost->SortableGrid(GridType);
    const bool Local = FHost->LocalPagination();
    // Read once, so that the building of the request and the requeueing below follow the same
    // answer even if the thread empties the queue in between.
    const bool Waiting = FSortThread->GetQueueSize() != 0;
    if (Local) {
        // While a request waits, FSortParams stays as it was, and the counters are refreshed from
        // it and not from the rows just passed in.
        if (!Waiting) {
            FSortParams = TSortParams{};
            FSortParams.DataType = DataType;
            FSortParams.GridType = GridType;
            FSortParams.IsInc = !Grid || Grid->SortSettings.Direction == sdAscending;
            FSortParams.IsSortOnClient = true;
            if (FPaginator->IsTurnPages(GridType) || !Pagination) {
                // A page turn shows the rows in the order of the last sort.
                FSortParams.Snapshot = TakeSortSnapshot(Values, QString(), QString(), IDs);
                // The ranks serve as integer keys. If the last order was 7, 3, 9 and the snapshot
                // holds 3, 7, 9, the keys are 1, 0, 2 and sorting gives 7, 3, 9 again.
                FSortParams.Snapshot.Integers = LastOrderRanks(GridType, FSortParams.Snapshot.IDs);
                FSortParams.Snapshot.Kind = TSortKeyKind::skInteger;
                // The ranks already contain the direction of the last sort, so a descending sort
                // must not turn them round again.
                FSortParams.IsInc = true;
                // The rows keep the last sort's order, and its column keeps the arrow.
                if (Pagination)
                    FSortParams.SortColumnNumber = Pagination->SortStatus.ColNumberBefore;
            } else {
                FSortParams.FieldName = Pagination->SortStatus.FieldNameSort;
                FSortParams.InnerFieldName = Pagination->SortStatus.InnerFieldNameSort;
                FSortParams.SortColumnNumber = Pagination->SortStatus.ColNumberBefore;
                FSortParams.Snapshot =
                    TakeSortSnapshot(Values, FSortParams.FieldName, FSortParams.InnerFieldName, IDs);
            }
        }
        UpdatePaginationInfo();
    } else {
        FSortParams = TSortParams{};
        FSortParams.DataType = DataType;
        FSortParams.GridType = GridType;
        FSortParams.IsSortOnClient = IsSortOnClient(GridType, false);
        FSortParams.SortColumnNumber = 0;
        // Without field names the rows keep the order in which they were passed in.
        FSortParams.Snapshot = TakeSortSnapshot(Values, QString(), QString(), IDs);
    }
    // The queue holds one request and drops this one. The waiting request holds older rows, so the
    // grid is queued for the next refresh tick: what this request would have shown is not lost.
    if (Waiting)
        FHost->RefreshOrAddQueueGrid(GridType);
    // Passed as a copy, because UpdatePaginationInfo goes on reading FSortParams.
    FSortThread->AddQueue(FSortParams);
}

// Gives each ID its place in the grid's last order. With a last order of 7, 3, 9 and IDs 3, 5, 7
// the ranks are 1, 4, 0: the unknown 5 gets 3 plus its index 1, which puts it behind the known
// rows.
std::vector<int> TSortManager::LastOrderRanks(TGridType GridType, const std::vector<int>& IDs) const {
    QHash<int, int> Rank;
    auto It = FLastOrder.find(GridType);
    if (It != FLastOrder.end()) {
        Rank.reserve(qsizetype(It->second.size()));
        for (std::size_t I = 0; I < It->second.size(); ++I) {
            Rank.insert(It->second[I], int(I));
        }
    }
    // Rows new since the last sort go after the known ones, in their order.
    const int After = int(Rank.size());
    std::vector<int> Ranks;
    Ranks.reserve(IDs.size());
    for (std::size_t I = 0; I < IDs.size(); ++I) {
        Ranks.push_back(Rank.value(IDs[I], After + int(I)));
    }
    return Ranks;
}

void TSortManager::UpdatePaginationInfo() {
    const TGridType GridType = FSortParams.GridType;
    if (TStringGrid* Grid = FHost->SortableGrid(GridType)) {
        Grid->SetSortIndicator(FSortParams.SortColumnNumber < 0 ? -1 : FSortParams.SortColumnNumber,
                               Grid->SortSettings.Direction);
    }
    const int RecordCount = int(FSortParams.Snapshot.Count());
    // Set before the page size is worked out, because the "All" choice below reads the paginator's
    // RecordCount.
    FPaginator->SetCountRows(GridType, RecordCount);
    if (FPaginator->GetActivePaginationGridType() == GridType) {
        FHost->SetAccountsCountText(TotalCaption(FSortParams.DataType) + QStringLiteral(": ") +
                                    QString::number(RecordCount));
    }
    const QString Lines = FHost->CountLinesText();
    bool IsNumber = false;
    // A label of "100" gives 100 rows, the "All" label with 320 records gives 320, and any other
    // text that is no number gives 50.
    int RowsOnPage = Lines.toInt(&IsNumber);
    if (Lines == cAllLines) {
        const TPagination* P = FPaginator->Pagination(GridType);
        // "All" of nothing is a page of the default size, not a page of no rows.
        RowsOnPage = P && P->RecordCount > 0 ? P->RecordCount : 50;
    } else if (!IsNumber) {
        RowsOnPage = 50;
    }
    FPaginator->SetRowOnPageCount(GridType, RowsOnPage);
    if (FHost->GridTypeOnActiveTab() == GridType) {
        FHost->SetPageCount(FPaginator->GetPageCount(GridType));
    }
    if (TStringGrid* Grid = FHost->SortableGrid(GridType)) {
        // One row more than the page holds, for the head.
        Grid->SetRowCount(FPaginator->GetRowOnPageCount(GridType) + 1);
    }
}

void TSortManager::SaveSort(TGridType GridType, TStringGrid* StringGrid, int ACol) {
    TPagination* P = FPaginator->Pagination(GridType);
    if (!P) {
        return;
    }
    // Counts repeated clicks on one column: the first click gives 0, the next 1, then 2. A click
    // on another column starts at 0 again.
    const int SortsCount = ACol == P->SortStatus.ColNumberBefore ? P->SortStatus.SortsCount + 1 : 0;
    ApplySortStatus(GridType, StringGrid, SortsCount, ACol);
    FHost->ServerPaginatorSort(ACol);
}

// Applies the stored column again with its count unchanged, so a changed profit-in-money switch
// takes effect without counting as another click.
void TSortManager::UpdateSort(TGridType GridType, TStringGrid* StringGrid) {
    const TPagination* P = FPaginator->Pagination(GridType);
    if (P && P->SortStatus.ColNumberBefore >= 0) {
        ApplySortStatus(GridType, StringGrid, P->SortStatus.SortsCount, P->SortStatus.ColNumberBefore);
    }
}

void TSortManager::ApplySortStatus(TGridType GridType, TStringGrid* StringGrid, int SortsCount, int ACol) {
    TPagination* P = FPaginator->Pagination(GridType);
    if (!P) {
        return;
    }
    // The host is asked about the switch for these three grids only; the others count as showing
    // profit in money.
    const bool HasSwitch =
        GridType == sCoverage || GridType == sReportTrade || GridType == sCoverageHedgePositions;
    // Init works on a copy, so the paginator's status changes in one step once Init has returned.
    TSortStatusGrid Status = P->SortStatus;
    Status.Init(StringGrid, SortsCount, ACol, HasSwitch ? FHost->IsProfitInMoney(GridType) : true, GridType);
    P->SortStatus = Status;
}

// Neither stops a sort that is running nor drops parked messages.
void TSortManager::Clear() {
    FSortThread->PopItemFromQueue();
}

bool TSortManager::IsSortFinished() const {
    return FSortThread->IsSortFinished();
}

bool TSortManager::IsIdle() const {
    // The queue must be asked first. In the reverse order the thread could take a waiting request
    // between the two calls, and a sort just begun would pass for idle.
    return FSortThread->GetQueueSize() == 0 && FSortThread->IsSortFinished();
}

bool TSortManager::IsAutomaticSort() const {
    return FSortThread->IsAutomatic();
}

void TSortManager::SetIsAutomaticSort(bool Value) {
    FSortThread->SetIsAutomatic(Value);
}

// A false result means that the manager now holds its own copy, so the caller must not run the
// message itself.
bool TSortManager::IsSortFinished(const TBaseMessage& Mess) {
    // Messages parked earlier go first: a message that arrives between the end of the sort and the
    // replay waits behind them.
    if (FSortThread->IsSortFinished() && FParked.empty()) {
        return true;
    }
    FParked.push_back(Mess.CopyMessage());
    return false;
}

void TSortManager::ShowSortPreloader(TSortParams&) {
    FHost->ShowSortPreloader();
    // Remembered so that FinishSort hides the indicator only when this manager has shown it;
    // automatic sorts show none.
    FPreloaderShown = true;
}

void TSortManager::FillSortedGrid(TSortParams& Params) {
    TSortedRows Rows;
    Rows.GridType = Params.GridType;
    Rows.DataType = Params.DataType;
    Rows.IsServerPage = !Params.IsSortOnClient;
    if (Params.IsSortOnClient) {
        // Stored whole, before the page is cut out, so that a later page turn can rank the rows of
        // the other pages too.
        FLastOrder[Params.GridType] = Params.OrderedIDs;
        // The counters may be those of another array (they follow only the grid in view): never
        // read past the sorted rows.
        const std::size_t Size = Params.OrderedIDs.size();
        const std::size_t Start =
            std::min<std::size_t>(std::size_t(FPaginator->GetStartedRowOnPage(Params.GridType)), Size);
        // The end is exclusive and never lies before Start. With 12 sorted rows, a start of 10 and
        // an end of 20 give the last two rows; a start of 50 gives none.
        const std::size_t Final =
            std::clamp<std::size_t>(std::size_t(FPaginator->GetFinalRowOnPage(Params.GridType)), Start, Size);
        Rows.IDs.assign(Params.OrderedIDs.begin() + long(Start), Params.OrderedIDs.begin() + long(Final));
    } else {
        Rows.IDs = std::move(Params.OrderedIDs);
    }
    FHost->FillSortedGrid(Rows);
    // What the manager asked for starts at the top, not where the old rows were scrolled to.
    if (!Params.IsAutomatic) {
        if (TStringGrid* Grid = FHost->SortableGrid(Params.GridType)) {
            Grid->ShowChosenOrFirstRow();
        }
    }
}

void TSortManager::FinishSort(TSortParams& Params) {
    if (FPreloaderShown) {
        FHost->HidePreloader();
        FPreloaderShown = false;
    }
    // Only the sort the manager asked for ends its mode: a request the manager made while a
    // timer's sort ran stays the manager's when it is taken.
    if (!Params.IsAutomatic) {
        SetIsAutomaticSort(true);
    }
    // Each parked message runs once, in arrival order, and is freed after its run.
    std::vector<std::unique_ptr<TBaseMessage>> Parked;
    // Emptying FParked first lets replayed messages pass the IsSortFinished check instead of being
    // parked again, and keeps the loop clear of changes to the list.
    Parked.swap(FParked);
    for (auto& Mess : Parked) {
        if (Mess) {
            FHost->ReplayMessage(*Mess);
        }
        Mess.reset();
    }
}
