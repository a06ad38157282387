#pragma once

// Background sorting of the account, closed-deal and coverage-position grids. The main thread
// reads the sort keys and row IDs of the array a grid will show (a snapshot), the sort thread
// orders the snapshot, and the main thread then writes the rows whose IDs still name an object.
// No request holds a pointer to an account, a position or a deal, so an object freed while a sort
// waits or runs is simply absent from the grid. The sort manager also keeps each grid's sort state
// and the local paging counters, and parks the server messages that arrive while a sort runs.

#include "ClientLayer/KelmTypes.h"
#include "grids/KELMStructureArray.h"
#include "grids/mrPaginator.h"
#include "platform/MainThreadCall.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TBaseMessage;
class TStringGrid;

enum TDataType : std::uint8_t { dtTraders, dtDeals, dtOrders };

// One sort request. The snapshot carries the row IDs and their keys; OrderedIDs is the sorted
// result (written by the sort thread, read by the fill on the main thread while the thread waits).
struct TSortParams {
    TDataType DataType = dtTraders;
    TGridType GridType = sRegistration;
    QString FieldName; // empty: do not reorder
    QString InnerFieldName;
    bool IsInc = true;
    int SortColumnNumber = -1; // the column with the sort indicator; below 0: none
    bool IsSortOnClient = true;
    // False for a sort the manager asked for (a head click, a filter, a search): the grid then
    // shows its first row, or its chosen row when that is still there.
    bool IsAutomatic = true;
    TSortSnapshot Snapshot;
    std::vector<int> OrderedIDs;
};

// The rows a grid fill writes: IDs in display order. IDs whose object is gone are skipped.
struct TSortedRows {
    TGridType GridType = sRegistration;
    TDataType DataType = dtTraders;
    std::vector<int> IDs;
    bool IsServerPage = false; // the whole page the server sent, not a local page
};

// What the sort manager needs of the main window. Main thread only.
class ISortHost {
public:
    virtual ~ISortHost() = default;
    // Writes the rows into the grid of that type (the grid fill routines: the row writers, check
    // boxes, the current account, column sizes and the grids queued after it).
    virtual void FillSortedGrid(const TSortedRows& Rows) = 0;
    virtual bool LocalPagination() = 0;
    // The grid of that type; none while it does not exist.
    virtual TStringGrid* SortableGrid(TGridType GridType) = 0;
    // The profit-in-money switch of the coverage, trade report and coverage hedge positions grids.
    virtual bool IsProfitInMoney(TGridType GridType) = 0;
    // The rows-per-page label (CountLinesLbl).
    virtual QString CountLinesText() = 0;
    virtual TGridType GridTypeOnActiveTab() = 0;
    virtual void SetPageCount(int PageCount) = 0;
    virtual void SetAccountsCountText(const QString& Text) = 0;
    // The busy indicator (60000 ms time-out, appearing after 100 ms) and its end.
    virtual void ShowSortPreloader() = 0;
    virtual void HidePreloader() = 0;
    // The server paginator's sort on that column.
    virtual void ServerPaginatorSort(int ACol) = 0;
    // Runs a message parked during a sort through the message dispatcher.
    virtual void ReplayMessage(TBaseMessage& Mess) = 0;
    // Queues the grid of that type for the next refresh tick.
    virtual void RefreshOrAddQueueGrid(TGridType GridType) = 0;
};

// The sort thread: one request may wait; the thread sorts it, then has the main thread fill the
// grid and finish, waiting for each.
class TSortThread {
public:
    using TMainStep = std::function<void(TSortParams& Params)>;
    // ShowPreloader runs on the main thread before a non-automatic sort of a non-empty array.
    TSortThread(TMainStep ShowPreloader, TMainStep Fill, TMainStep Finish);
    ~TSortThread();
    TSortThread(const TSortThread&) = delete;
    TSortThread& operator=(const TSortThread&) = delete;

    // Queues the request only when none waits; otherwise it is dropped.
    void AddQueue(TSortParams SortParams);
    void PopItemFromQueue();
    int GetQueueSize() const;
    bool IsSortFinished() const;
    bool IsAutomatic() const;
    void SetIsAutomatic(bool Value);
    // Stops the thread and joins it; a main-thread step it waits for is given up.
    void Terminate();

private:
    void Execute();

    TMainStep FShowPreloader, FFill, FFinish;
    mutable std::mutex FSortLock;
    std::condition_variable FWake;
    std::optional<TSortParams> FSortingQueue;
    bool FStop = false;
    bool FIsSortFinished = true;
    bool FIsAutomatic = true;
    TMainThreadCancelTokenPtr FCancel = std::make_shared<TMainThreadCancelToken>();
    TSortScratch FScratch; // the thread's own
    std::thread FThread;
};

class TSortManager {
public:
    // The paginator and the host outlive the manager.
    TSortManager(ISortHost* Host, TPaginator* Paginator);
    ~TSortManager();
    TSortManager(const TSortManager&) = delete;
    TSortManager& operator=(const TSortManager&) = delete;

    // Reads the keys of the array the grid will show and queues its sort.
    // IDs, when given, are the accounts' IDs in the same order (read from them otherwise).
    void AddSort(TGridType GridType, const std::vector<Structure::TTrader*>& TraderValues,
                 const std::vector<int>* IDs = nullptr);
    void AddSort(TGridType GridType, const std::vector<Structure::TDeal*>& DealValues);
    void AddSort(TGridType GridType, const std::vector<Structure::TSimpleOrder*>& PositionsValues);
    // A click on column ACol of the grid's head.
    void SaveSort(TGridType GridType, TStringGrid* StringGrid, int ACol);
    void UpdateSort(TGridType GridType, TStringGrid* StringGrid);
    void UpdatePaginationInfo();
    void Clear();
    bool IsSortFinished() const;
    // No request waits and none is being sorted.
    bool IsIdle() const;
    bool IsAutomaticSort() const;
    void SetIsAutomaticSort(bool Value);

    // False while a sort runs or earlier parked messages wait for their replay: the message is
    // then copied and replayed, once and in order, after the grid is filled.
    bool IsSortFinished(const TBaseMessage& Mess);
    std::size_t ParkedCount() const { return FParked.size(); }

private:
    template <class T>
    void QueueSortRequest(TGridType GridType, TDataType DataType, const std::vector<T*>& Values,
                          const std::vector<int>* IDs = nullptr);
    void ApplySortStatus(TGridType GridType, TStringGrid* StringGrid, int SortsCount, int ACol);
    void ShowSortPreloader(TSortParams& Params);
    void FillSortedGrid(TSortParams& Params);
    void FinishSort(TSortParams& Params);
    std::vector<int> LastOrderRanks(TGridType GridType, const std::vector<int>& IDs) const;

    ISortHost* FHost;
    TPaginator* FPaginator;
    TSortParams FSortParams;
    bool FPreloaderShown = false;
    std::map<TGridType, std::vector<int>> FLastOrder; // IDs of each grid in their last sorted order
    std::vector<std::unique_ptr<TBaseMessage>> FParked;
    std::unique_ptr<TSortThread> FSortThread;
};

// The sort happens here (not on the server) for every grid under local paging and for the grids
// the server does not page under server paging.
bool IsSortOnClient(TGridType GridType, bool LocalPagination);
