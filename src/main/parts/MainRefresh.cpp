// The refresh engine: message and request codes become queued grid types, a one-second timer
// rebuilds the queued grids that are in view, and the quote batches rewrite the price cells of the
// rows in view.

#include "main/parts/MainRefresh.h"

#include "main/parts/MainPaging.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "main/parts/SubPageIndexes.h"

#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/LogUnit.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "grids/AccountGridFill.h"
#include "grids/mrServerPagination.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/PlatformHooks.h"
#include "windows/WindowRegistries.h"

#include <QWidget>

#include <algorithm>
#include <exception>

// Links is copied, but its LastQuotesCount is a reference, so the counting done in QuoteRefresh
// lands in the caller's own counter.
TMainRefresh::TMainRefresh(IMainForm& Session, QWidget& Window, TLinks Links, THooks Hooks)
    : FSession(Session), FWindow(Window), FLinks(Links), FHooks(std::move(Hooks)) {}

TMainRefresh::~TMainRefresh() = default;

void TMainRefresh::CreateRefreshEngine() {
    FLinks.AccountPages->CreateFills();
    FLinks.PositionsPane->Create();
    // A grid that is missing comes as null and is passed over. Each lambda captures its own Grid
    // by value, because the loop variable is gone by the time a hint is asked for.
    for (TStringGrid* Grid :
         {FLinks.AccountPages->RegistrationGrid, FLinks.AccountPages->OnlineGrid,
          FLinks.AccountPages->TradeGrid, FLinks.ReportsPage->ReportTradeGrid(),
          FLinks.ReportsPage->ReportAccountGrid(), FHooks.GridByName(QStringLiteral("BrokerAllGroupGrid")),
          FHooks.GridByName(QStringLiteral("RestoreAccountsGrid"))})
        if (Grid)
            Grid->OnGridHint = [Grid](int ARow, int ACol, QString& Hint) {
                // The cursor position is in screen coordinates and is turned into those of the
                // grid's viewport, the area in which the cells lie.
                CommonGridHint(Grid, ARow, ACol, Grid->viewport()->mapFromGlobal(GetCursorPos()), Hint);
            };
    // The window owns the timer, while its callback captures this engine: the timer has to be off
    // before the engine goes.
    CheckGridRefresh = new TTimer(&FWindow);
    CheckGridRefresh->SetInterval(cCheckGridRefreshMs);
    CheckGridRefresh->OnTimer = [this] { CheckGridRefreshTimer(); };
}

// --- the queue ---

void TMainRefresh::RefreshOrAddQueueGrid(TGridType GridType) {
    // These two values stand for no grid, so they are kept out of the queue and the rebuild loop
    // need not test for them.
    if (GridType == sEmpty || GridType == sNoGridType)
        return;
    // Queued again: it moves to the end.
    QueueGrid.removeOne(GridType);
    // With sTrade and sOnline queued, queueing sTrade again gives sOnline, sTrade. As this is the
    // one place that adds to the queue, a type is in it at most once, and removing one entry above
    // is enough.
    QueueGrid.append(GridType);
}

bool TMainRefresh::IsRefreshHeld() const {
    // An empty std::function throws when called, so it is tested first; with none set, only the
    // stop flag holds the queue.
    return FStopRefreshGrid || (IsServerPageLoading && IsServerPageLoading());
}

void TMainRefresh::RefreshFromQueueGrid() {
    if (QueueGrid.isEmpty())
        return;
    // A dropped-down filter list or a page on its way: the queue waits for the next tick whole,
    // so that nothing queued meanwhile is lost.
    if (IsRefreshHeld())
        return;
    const std::uint64_t Now = GetTickCount();
    // The gap is one millisecond longer than the timer's interval. A tick exactly 1000 ms after
    // the last run is therefore turned away, and the queue runs at the following tick, about 2000
    // ms after that run. The queue is left as it is until then.
    if (Now - LastRefreshTime < cMinRefreshGapMs)
        return;
    // The queue is emptied before the loop starts. A rebuild that queues a grid adds it to the new
    // list, for a later run, and does not alter the list being walked.
    const QList<TGridType> Queue = std::exchange(QueueGrid, {});
    for (const TGridType GridType : Queue) {
        // One grid that fails leaves the others to be rebuilt.
        try {
            // A type whose grid is not in view, or a trade page whose data is not ready, is used
            // up here without being drawn. Whoever later shows that page or completes that data
            // has to queue the type again.
            RefreshGrid(GridType);
        } catch (const std::exception& E) {
            // The failed type is logged and not queued again; it waits for the next message or
            // request that names it.
            LogError(QStringLiteral("RefreshFromQueueGrid"),
                     GridTypeName(GridType) + QStringLiteral(": ") + QString::fromUtf8(E.what()));
        }
    }
    // This is the time read before the rebuilds, so the gap runs from start to start and includes
    // the time spent drawing.
    LastRefreshTime = Now;
}

// --- which grid is in view ---

bool TMainRefresh::IsGridInView(TGridType GridType) const {
    // The tab is read at the time of the rebuild, not when the type was queued, so a grid queued
    // on one tab is dropped if the user has moved to another by then.
    const int Tab = FHooks.ActiveTab();
    // A sub-page of the coverage or administrator bar that is shown.
    auto PageShown = [](const QList<TSubPage>& Pages, TGridType Type) {
        // isHidden tells whether the page itself is hidden, whatever its parents do, so it says
        // nothing of the tab; the callers below test the tab as well. A type that is not in the
        // list counts as not shown.
        for (const TSubPage& S : Pages)
            if (S.GridType == Type)
                return !S.Page->isHidden();
        return false;
    };
    // A new grid type needs a case here and one in RefreshGrid. Without this one it is not drawn
    // at all; without the other it would be counted as rebuilt although nothing was drawn.
    switch (GridType) {
    case sRegistration:
        return Tab == 0;
    case sOnline:
        return Tab == 1;
    case sTrade:
    case sPositions:
        return Tab == 2;
    case sSymbols:
        return Tab == 4;
    // An answer to a report request fills its grid whichever tab is shown. Code that wants to
    // spare an unseen report a rebuild has to test for that before queueing, as RefreshOnMessage
    // does for sReportTrade.
    case sReportGroup:
    case sReportAccount:
    case sReportTrade:
        return true;
    // The hedge assets are drawn together with the coverage page, so they are looked up under
    // sCoverage and not under their own type.
    case sHedgeAssets:
        return Tab == 5 && PageShown(FLinks.SubPageBars->CoveragePages, sCoverage);
    case sCoverage:
    case sHedgeSymbols:
    case sCoverageHedgePositions:
    case sCoveragePositions:
    case sRiskDeskDeals:
    case sRiskDeskAccounts:
    case sRiskDeskSymbols:
        return Tab == 5 && PageShown(FLinks.SubPageBars->CoveragePages, GridType);
    case sBrokers:
    case sGroups:
    case sMonitor:
    case sMainSettings:
    case sDataFeeds:
    case sIPAccess:
    case sAdminSymbols:
    case sJournal:
    case sSymbolGroups:
    case sHolidays:
    case sOptionsSettings:
    case sPluginsSettings:
    case sRestoreAccounts:
    case sPrototypeServers:
        return Tab == 6 && PageShown(FLinks.SubPageBars->AdministratorPages, GridType);
    default:
        return false;
    }
}

// The answer depends on the tab and sub-page in view, not on the grid about to be rebuilt. It is
// false for the pages whose totals stand in panel 0, as a rebuild of any other grid would
// otherwise wipe them.
bool TMainRefresh::CanClearSummaryPanel() const {
    const int Tab = FHooks.ActiveTab();
    const TSubPageBars& Bars = *FLinks.SubPageBars;
    // A short name for the static test, which takes a bar's pages and the page asked about.
    const auto IsChosen = &TSubPageBars::IsChosen;
    if (Tab == 3)
        return !IsChosen(Bars.ReportPages, rpTrade) && !IsChosen(Bars.ReportPages, rpGroup);
    // The risk-desk pages write their own totals there at each of their rebuilds.
    if (Tab == 5)
        return !IsChosen(Bars.CoveragePages, cpHedgePositions) &&
               !IsChosen(Bars.CoveragePages, cpPositions) && !IsChosen(Bars.CoveragePages, cpRiskDeskDeals) &&
               !IsChosen(Bars.CoveragePages, cpRiskDeskAccounts) &&
               !IsChosen(Bars.CoveragePages, cpRiskDeskSymbols);
    return true;
}

// --- rebuilds ---

void TMainRefresh::RefreshGrid(TGridType GridType) {
    // This comes before the view test, so the panel is emptied even when the type turns out not to
    // be in view and nothing is drawn.
    if (CanClearSummaryPanel())
        FLinks.StatusBar->SetStatusPanelText(0, QString());
    // Only the stop flag is tested here. The minimum gap and the wait for a loading server page
    // belong to RefreshFromQueueGrid, so a direct call, such as through TMainSession::RefreshGrid,
    // skips both.
    if (!FStopRefreshGrid && IsGridInView(GridType)) {
        switch (GridType) {
        case sRegistration:
        case sOnline:
        case sTrade:
            // A server page of the trade grid waits for its positions and orders, and so does
            // its page count.
            if (GridType == sTrade && !FSession.LocalPagination &&
                !FSession.TradePaginationDataReady.IsCanRefresh())
                return;
            // The filter controls are read before the rebuild so that the rows are chosen by what
            // the controls hold now.
            FLinks.AccountPages->ReadFilterControls(GridType);
            FLinks.AccountPages->RefreshAccountGrid(GridType);
            break;
        case sPositions:
            FLinks.PositionsPane->DrawCurrentPositionsGrid();
            break;
        case sHedgeAssets:
            FLinks.PositionsPane->DrawHedgeAssetsGrid();
            break;
        case sSymbols:
            FLinks.SymbolsPage->RefreshSymbolsGrid();
            break;
        case sHedgeSymbols:
            // Two owners share this grid: the coverage page has its filter controls, and the
            // symbols page draws it. The filter has to be read first.
            FLinks.CoveragePage->ReadFilterControls(sHedgeSymbols);
            FLinks.SymbolsPage->RefreshHedgeSymbolsGrid();
            break;
        case sCoverage:
            FLinks.CoveragePage->RefreshCoverageGrid();
            break;
        case sCoverageHedgePositions:
            FLinks.CoveragePage->RefreshCoverageHedgePositionsGrid();
            break;
        case sCoveragePositions:
            FLinks.CoveragePage->RefreshCoveragePositionsGrid();
            break;
        case sAdminSymbols:
            // The count beside the page's buttons follows the grid, not only the page's choice.
            FLinks.AdminReferencePages->UpdateAdminSymbolsCount();
            FLinks.SymbolsPage->RefreshAdminSymbolsGrid();
            break;
        case sReportAccount:
            FLinks.ReportsPage->RefreshReportAccountGrid();
            break;
        case sReportTrade:
            FLinks.ReportsPage->RefreshReportTradeGrid();
            break;
        case sReportGroup:
            FLinks.ReportsPage->RefreshReportGroupGrid();
            break;
        case sRiskDeskDeals:
        case sRiskDeskAccounts:
        case sRiskDeskSymbols:
            FLinks.RiskDeskPage->RefreshGrid(GridType);
            break;
        case sGroups:
        case sBrokers:
        case sSymbolGroups:
        case sHolidays:
        case sOptionsSettings:
        case sRestoreAccounts:
            FLinks.AdminReferencePages->RefreshGrid(GridType);
            break;
        case sMonitor:
        case sMainSettings:
        case sJournal:
        case sPluginsSettings:
        case sIPAccess:
        case sDataFeeds:
        case sPrototypeServers:
            FLinks.ServerPages->RefreshGrid(GridType);
            break;
        default:
            // The other grids are drawn by their own pages' fill routines.
            break;
        }
        // Counted after the drawing, so neither a trade page that returned early nor a rebuild
        // that threw is included. The first rebuild of a type finds no entry, which the hash makes
        // as 0, and leaves it at 1.
        ++RebuildCounts[GridType];
    }
    // Under server paging the page bar counts the server's pages of the grid in view; no records
    // still make one (empty) page.
    if (!FSession.LocalPagination && FLinks.Paging->PaginationControl)
        if (TServerPaginator* SP = FLinks.Paging->ServerPaging())
            FLinks.Paging->PaginationControl->SetPageCount(std::max(1, SP->GetPageCount()));
}

void TMainRefresh::FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume) {
    FLinks.CoveragePage->FillSummaryLinePositionsInfo(TotalProfit, TotalVolume);
}

void TMainRefresh::ClearPaginationGrids() {
    for (TStringGrid* Grid : {FLinks.AccountPages->RegistrationGrid, FLinks.AccountPages->OnlineGrid,
                              FLinks.AccountPages->TradeGrid, FLinks.PositionsPane->Grid(),
                              FLinks.ReportsPage->ReportAccountGrid(), FLinks.ReportsPage->ReportGroupGrid(),
                              FLinks.ReportsPage->ReportTradeGrid(), FLinks.SymbolsPage->SymbolsGrid()})
        ClearPaginationGrid(Grid);
}

// --- codes ---

void TMainRefresh::RefreshOnMessage(int Code) {
    // Nothing is drawn in this method: it collects types and queues them in the order listed.
    // Since queueing again moves a type to the end, code 30 on a queue of sOnline, sTrade leaves
    // sTrade, sOnline, sBrokers.
    QList<TGridType> Types;
    // Under server paging a model left without accounts asks for its page again.
    auto BeginPageWhenEmpty = [this] {
        // The paginator is null until the window's paging has been made, so it is tested before it
        // is used. An account list that still has entries is left alone, even under server paging.
        if (!FSession.LocalPagination && FSession.ServerPaginator() &&
            FSession.Data->MainFilter()->Count() == 0)
            FSession.ServerPaginator()->BeginPage({sRegistration, sTrade, sOnline, sCoverage});
    };
    switch (Code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 138:
        Types = {sMonitor};
        break;
    case 9:
    case 1084:
    case 1086:
    case 1087:
        Types = {sBrokers};
        break;
    case 10:
    case 21:
    case 39:
    case 114:
    case 141:
    case 145:
        // Set even when the report is not in view; only the rebuild below depends on the page
        // being chosen.
        FSession.IsReportTradeLoaded = true;
        // IsGridInView says yes to report grids on every tab, so this test is what keeps the trade
        // report from being rebuilt unseen.
        if (FHooks.ActiveTab() == 3 && TSubPageBars::IsChosen(FLinks.SubPageBars->ReportPages, rpTrade))
            Types = {sReportTrade};
        break;
    case 12:
        Types = {sCoveragePositions, sRegistration, sTrade,   sCoverage, sPositions,
                 sHedgeAssets,       sGroups,       sBrokers, sOnline,   sCoverageHedgePositions};
        // The page is asked for before the grids are queued. While the paginator reports a page
        // loading, IsRefreshHeld keeps the whole queue, and the grids are drawn once the page is
        // there.
        BeginPageWhenEmpty();
        break;
    case 13:
    case 35:
    case 134:
    case 1088:
    case 1089:
        Types = {sGroups};
        break;
    case 16:
        Types = {sTrade, sPositions, sCoverage, sHedgeSymbols, sCoveragePositions};
        break;
    case 18:
    case 32:
    case 1074:
    case 1152:
    case 2015:
        Types = {sPositions, sTrade, sCoveragePositions};
        break;
    case 19:
    case 26:
    case 130:
    case 1090:
        Types = {sRegistration, sTrade, sCoverage, sOnline, sCoveragePositions, sCoverageHedgePositions};
        break;
    case 24:
    case 1071:
    case 1153:
        Types = {sOnline};
        break;
    case 30:
        Types = {sOnline, sBrokers};
        break;
    case 31:
    case 1073:
    case 1151:
        Types = {sRegistration,          sTrade, sCoverage, sPositions, sHedgeSymbols, sCoveragePositions,
                 sCoverageHedgePositions};
        break;
    case 33:
    case 68:
        Types = {
            sRegistration,     sTrade, sCoverage, sPositions, sHedgeAssets, sOnline, sCoverageHedgePositions,
            sCoveragePositions};
        BeginPageWhenEmpty();
        break;
    case 34:
        Types = {sBrokers, sGroups};
        break;
    case 49:
    case 50:
        Types = {sCoverage, sHedgeAssets, sHedgeSymbols, sCoverageHedgePositions, sCoveragePositions};
        break;
    case 53:
    case 1099:
        Types = {sHedgeSymbols};
        break;
    case 54:
        // Set before the type is queued, so the rebuild at a later tick finds it true.
        FLinks.ReportsPage->IsGroupReportsLoaded = true;
        Types = {sReportGroup};
        break;
    case 55:
        Types = {sRegistration, sTrade, sCoverage, sOnline, sCoveragePositions};
        break;
    case 56:
    case 146:
    case 1101:
        FSession.IsAccountReportsLoaded = true;
        Types = {sReportAccount};
        break;
    case 57:
        Types = {sMainSettings};
        break;
    case 59:
        Types = {sDataFeeds};
        break;
    case 60:
        Types = {sIPAccess};
        break;
    case 70:
        // The grid is enabled at once, in view or not, while its rows wait for the queue.
        FLinks.ServerPages->JournalsGrd()->setEnabled(true);
        Types = {sJournal};
        break;
    case 108:
    case 109:
    case 110:
    case 111:
    case 120:
    case 2061:
        Types = {sOptionsSettings};
        break;
    case 112:
    case 115:
        Types = {sTrade, sPositions, sCoveragePositions};
        break;
    case 121:
        // Deals are queued only while their page is chosen. The accounts and symbols of codes 122
        // and 123 are queued regardless and left to IsGridInView.
        if (TSubPageBars::IsChosen(FLinks.SubPageBars->CoveragePages, cpRiskDeskDeals))
            Types = {sRiskDeskDeals};
        break;
    case 122:
        Types = {sRiskDeskAccounts};
        break;
    case 123:
        // The page is told of the answer first, ahead of the rebuild that the queue brings later.
        FLinks.RiskDeskPage->RiskDeskSymbolsAnswered();
        Types = {sRiskDeskSymbols};
        break;
    case 1097:
        Types = {sHedgeAssets, sCoverageHedgePositions};
        break;
    default:
        break;
    }
    // For an unknown code, or a condition above that did not hold, the list is empty and nothing
    // is queued.
    for (const TGridType T : Types)
        RefreshOrAddQueueGrid(T);
}

// --- quotes ---

void TMainRefresh::QuoteRefresh() {
    // The cast down is sound because StartRefreshOnQuoteThread stores no other class there. The
    // local pointer also keeps the object alive to the end of this batch, should
    // StopRefreshOnQuoteThread take it out of the member meanwhile.
    std::shared_ptr<TRefreshOnQuoteThread> Quotes =
        std::static_pointer_cast<TRefreshOnQuoteThread>(RefreshOnQuoteThread());
    if (!Quotes || Quotes->Terminated())
        return;
    // While a page loads nothing moves, the status bar included; the quotes wait in the thread.
    if (IsServerPageLoading && IsServerPageLoading())
        return;
    try {
        // The server time is that of the latest quote the model took: a quote for a symbol it
        // does not know changes nothing.
        TDateTime Latest = 0;
        // With nothing new the symbols are skipped, but the status bar is still updated further
        // down.
        if (Quotes->TakeNeedToRefresh()) {
            FInQuoteBatch = true;
            Structure::TSymbols* Symbols = FSession.Data->Symbols();
            // The walk is over the model's symbols, each looked up among the waiting quotes.
            // LastQuotesCount stops growing one above the number of symbols: with 3 symbols it
            // stays at 4.
            for (int I = 0; I < Symbols->Count(); ++I) {
                Structure::TSymbol* Symbol = Symbols->At(I);
                TRefreshOnQuoteThread::TRefreshQuoteRecord Record;
                if (!Quotes->TakeQuote(Symbol->SymbolName(), Record))
                    continue;
                // Copy trading waits for a quote per symbol since connecting.
                if (FLinks.LastQuotesCount <= Symbols->Count())
                    ++FLinks.LastQuotesCount;
                Latest = std::max(Latest, Record.Time);
                // The quote and its time go into the model before the refresh calls, so that code
                // reading the symbol there finds the new price.
                Symbol->SetLastQuote(Record.Bid, Record.Ask);
                Symbol->SetTime(Record.Time);
                // Raised for the two calls below and lowered right after them, so this symbol is
                // no longer marked when the next one has its turn.
                Symbol->NeedToRefreshGrids = true;
                RefreshOnQuote(Symbol->SymbolName());
                RefreshQuotesDependingWindows(Symbol->SymbolName());
                Symbol->NeedToRefreshGrids = false;
            }
            FInQuoteBatch = false;
            // One flush for the whole batch: RefreshOnQuote has only gathered the names until now,
            // because FInQuoteBatch was set.
            FlushQuoteRefresh();
        }
        // Latest is still 0 when no quote was taken, and the old server time then stands. For
        // quotes of 12:00:03 and 12:00:05 the time becomes 12:00:05, in whichever order the
        // symbols come.
        if (Latest > 0)
            FSession.ServerTime = Latest;
        // The option rows count down to the time of the quotes just taken.
        if (Latest > 0 && FHooks.ActiveTab() == 2 && FLinks.PositionsPane->CurrentPositionsPanel->isVisible())
            FLinks.PositionsPane->RefreshOptionsTime();
        if (FSession.IsGetAllDataForManager || FSession.ServerTime > 0)
            FLinks.StatusBar->UpdateStatusBarServerTime();
        FLinks.StatusBar->UpdateStatusBarTraffic();
    } catch (const std::exception& E) {
        // Without this reset a RefreshOnQuote outside a batch would go on gathering names and not
        // flush them; the names gathered so far are dropped with the failed batch.
        FInQuoteBatch = false;
        FQuotedSymbols.clear();
        LogInfo(QStringLiteral("TRefreshOnQuoteThread.QuoteRefresh exception: ") +
                QString::fromUtf8(E.what()));
    }
}

// Tabs 2 and 5 gather the names in a set, so a symbol met twice is refreshed once. A batch of 40
// symbols then costs each page one pass over its rows in view instead of 40.
void TMainRefresh::RefreshOnQuote(const QString& SymbolName) {
    // The symbols tab and the coverage symbols page update their own rows.
    FLinks.SymbolsPage->RefreshOnQuote(SymbolName);
    // Within a batch the rows in view are formatted once for all its symbols.
    if (FHooks.ActiveTab() == 2 || FHooks.ActiveTab() == 5)
        FQuotedSymbols.insert(SymbolName);
    if (!FInQuoteBatch)
        FlushQuoteRefresh();
}

// Ends a batch, or serves a single quote outside one. The symbols page is flushed on every tab, as
// it gathers its own rows; the names gathered here go to tab 5 or tab 2.
void TMainRefresh::FlushQuoteRefresh() {
    FLinks.SymbolsPage->FlushQuoteRefresh();
    // The member is emptied before the pages are called, so names that come in during their work
    // start a new set and these are not handled twice.
    const QSet<QString> Symbols = std::exchange(FQuotedSymbols, {});
    if (!Symbols.isEmpty() && FHooks.ActiveTab() == 5)
        FLinks.CoveragePage->RefreshOnQuote(Symbols);
    if (!Symbols.isEmpty() && FHooks.ActiveTab() == 5)
        FLinks.RiskDeskPage->RefreshOnQuote(Symbols);
    if (Symbols.isEmpty() || FHooks.ActiveTab() != 2)
        return;
    // The trade grid is refreshed whenever tab 2 is active, the positions pane below only while
    // its panel can be seen.
    FLinks.AccountPages->AccountGridFill(sTrade)->RefreshOnQuote(Symbols);
    if (FLinks.PositionsPane->CurrentPositionsPanel->isVisible())
        FLinks.PositionsPane->RefreshOnQuote(Symbols);
}

// The leading colons in the call pick the free function of the same name, which this member would
// otherwise hide. It adds the window whose dependent windows are meant.
void TMainRefresh::RefreshQuotesDependingWindows(const QString& SymbolName) {
    ::RefreshQuotesDependingWindows(&FWindow, SymbolName);
}

// --- the quote-refresh thread ---

std::shared_ptr<IRefreshOnQuoteThread> TMainRefresh::RefreshOnQuoteThread() {
    // The pointer is copied under the lock because start and stop replace it. The caller then
    // holds a share of its own and needs no lock to use the object.
    std::lock_guard Guard(FQuoteThreadLock);
    return FRefreshOnQuoteThread;
}

void TMainRefresh::StartRefreshOnQuoteThread() {
    auto Quotes = std::make_shared<TRefreshOnQuoteThread>([this] { QuoteRefresh(); });
    {
        std::lock_guard Guard(FQuoteThreadLock);
        // Stored before the thread is started: QuoteRefresh finds the thread through this member
        // and returns at once when it is null, so a first batch could otherwise go by unhandled.
        FRefreshOnQuoteThread = Quotes;
    }
    Quotes->Start(QStringLiteral("RefreshOnQuoteThread"));
}

void TMainRefresh::StopRefreshOnQuoteThread() {
    std::shared_ptr<TRefreshOnQuoteThread> Quotes;
    {
        std::lock_guard Guard(FQuoteThreadLock);
        // The move leaves the member null, so later callers of RefreshOnQuoteThread get nothing
        // and a second stop has nothing to wait for.
        Quotes = std::move(FRefreshOnQuoteThread);
    }
    // The wait is outside the lock. RefreshOnQuoteThread takes the same lock, so waiting with it
    // held would block each caller until the thread ended, and for good if the thread itself
    // needed that caller.
    if (Quotes)
        Quotes->WaitFor();
}
