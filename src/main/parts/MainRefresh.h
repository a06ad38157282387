#pragma once

// TMainRefresh: the main window's refresh engine: the queue of grid rebuilds and the quote refresh.
//
// Message and request codes become queued grid types, a one-second timer rebuilds the queued grids
// that are in view (each at most once per cMinRefreshGapMs), and the quote batches of the
// quote-refresh thread rewrite the price cells of the rows in view. Owned by the window, made before
// its pages (they queue grids while they are made), so it reaches them through the window's owners;
// main thread only, except where a method says otherwise.

#include "ClientLayer/KelmTypes.h"
#include "main/MainPageOwners.h"
#include "main/parts/MainThreads.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class IMainForm;
class IRefreshOnQuoteThread;
class QWidget;
class TStringGrid;
class TTimer;

class TMainRefresh {
public:
    // The window's owners of what the engine rebuilds and reads; they are filled after it is made.
    struct TLinks : TMainPageOwners {
        // Quotes taken since connecting: copy trading waits for one per symbol.
        int& LastQuotesCount;
    };
    // What the engine asks of the window.
    struct THooks {
        std::function<int()> ActiveTab;
        std::function<TStringGrid*(const QString& Name)> GridByName;
    };

    // Window: the owner of the timer and of the quote-dependent windows.
    TMainRefresh(IMainForm& Session, QWidget& Window, TLinks Links, THooks Hooks);
    ~TMainRefresh();

    // The account fills, the positions pane, the grids' hints and the queue's timer (after the pages).
    void CreateRefreshEngine();

    // --- the queue ---
    static constexpr int cCheckGridRefreshMs = 1000;
    // A grid is rebuilt at most once in this many milliseconds.
    static constexpr std::uint64_t cMinRefreshGapMs = 1001;
    void RefreshOrAddQueueGrid(TGridType GridType);
    // Grid types queued for a rebuild, in order.
    const QList<TGridType>& QueuedGrids() const { return QueueGrid; }
    void ClearQueuedGrids() { QueueGrid.clear(); }
    void EnterStopRefreshGrid() { FStopRefreshGrid = true; }
    void ExitStopRefreshGrid() { FStopRefreshGrid = false; }
    // The queue waits while a filter list is dropped down or a server page loads.
    bool IsRefreshHeld() const;
    // True while the server paginator loads a page; none: never.
    std::function<bool()> IsServerPageLoading;
    // How often each grid type was rebuilt (drawn, not only consumed from the queue).
    QHash<TGridType, int> RebuildCounts;
    bool FStopRefreshGrid = false;
    // Rebuilds the queue every cCheckGridRefreshMs; off in the window's shut-down.
    TTimer* CheckGridRefresh = nullptr;

    // --- the grids ---
    // The grid of that type is on the tab and sub-page in view (report grids always are).
    bool IsGridInView(TGridType GridType) const;
    void RefreshGrid(TGridType GridType);
    void RefreshOnMessage(int Code);
    void FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume);
    // The paged grids back to their header and one empty row (after a disconnect).
    void ClearPaginationGrids();

    // --- quotes ---
    // The quote-refresh batch (main thread).
    void QuoteRefresh();
    void RefreshOnQuote(const QString& SymbolName);
    // Any thread; none before start-up made it and after it ended.
    std::shared_ptr<IRefreshOnQuoteThread> RefreshOnQuoteThread();
    void StartRefreshOnQuoteThread();
    // Waits for the quote-refresh thread to end.
    void StopRefreshOnQuoteThread();

private:
    void CheckGridRefreshTimer() { RefreshFromQueueGrid(); }
    void RefreshFromQueueGrid();
    bool CanClearSummaryPanel() const;
    void FlushQuoteRefresh();
    void RefreshQuotesDependingWindows(const QString& SymbolName);

    IMainForm& FSession;
    QWidget& FWindow;
    TLinks FLinks;
    THooks FHooks;
    QList<TGridType> QueueGrid;
    std::uint64_t LastRefreshTime = 0; // GetTickCount of the last queue run
    QSet<QString> FQuotedSymbols;      // symbols of the quote batch under way
    bool FInQuoteBatch = false;
    std::shared_ptr<TRefreshOnQuoteThread> FRefreshOnQuoteThread;
    std::mutex FQuoteThreadLock;
};
