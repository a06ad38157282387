// The main thread's share of the account grids' refresh at 100,000 accounts: one refresh cycle of
// the trade grid (the steps the refresh engine takes on the main thread, from the page's accounts
// to the grid painted) and one quote batch moving 20 symbols while 100,000 positions are open (the
// symbols take their quotes, the trade grid's rows in view are formatted again and the grid paints what it
// invalidated, as the event loop has it paint). Printed: main-thread
// time per cycle and its ratio to copying the 100,000 row keys, measured in the same run; goals
// under 5 ms a refresh cycle and under 2 ms a quote batch.
// The current positions pane beside it: one 500 ms quote batch moving all 20 symbols while the
// chosen account holds 1,000 positions and 100 pending orders (the marks of the orders within the
// stop level kept, the pane's rows in view formatted and painted); goal under 5 ms.

#include "BenchReport.h"
#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/GridServices.h"
#include "grids/AccountGridFill.h"
#include "grids/GridDataSelection.h"
#include "grids/KELMStructureArray.h"
#include "grids/PositionGridFill.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int cBenchAccounts = 100000;

// Paints the grid's rows in view, where the grid shows them, as a repaint of its viewport does.
void PaintCells(TStringGrid& Grid, QImage& Canvas) {
    QPainter Painter(&Canvas);
    QWidget* Cells = Grid.viewport();
    Cells->render(&Painter, Cells->geometry().topLeft());
}
constexpr int cSymbols = 20;

struct TBenchModel {
    Structure::TData Data;
    std::vector<Structure::TSymbol*> Symbols;
    QVector<qint64> Keys;
    std::unique_ptr<TStringGrid> Grid;
    std::unique_ptr<TAccountGridFill> Fill;
    QImage Canvas;

    TBenchModel() {
        auto* Group = new Structure::TGroup;
        Group->ID = 1;
        Group->Name = QStringLiteral("real-usd");
        Data.Groups()->Add(Group);
        for (int S = 0; S < cSymbols; ++S) {
            auto* Symbol = Data.Symbols()->Add(new Structure::TSymbol);
            Symbol->SetSymbolName(QStringLiteral("SYM%1").arg(S));
            Symbol->SetDigits(5);
            Symbol->SetLastQuote(1.1, 1.1002);
            Symbols.push_back(Symbol);
        }
        // One open position of a lot of 100,000 units per account, spread over the symbols and
        // both directions: a quote's step moves the profit, equity and free margin shown.
        for (int ID = 1; ID <= cBenchAccounts; ++ID) {
            Structure::TTrader* T = Data.MainFilter()->AddTrader(ID);
            T->Group = Group;
            T->Surname = QStringLiteral("Account holder %1").arg(ID);
            T->CurrentSums.SumInput = ID % 977 * 13.5;
            T->Leverage = 100;
            auto* P = new Structure::TPosition(ID);
            P->Client = T;
            P->Symbol = Symbols[size_t(ID % cSymbols)];
            P->PositionType = ID % 2 ? 105 : 104;
            P->Volume = 1;
            P->OpenContractSize = 100000;
            P->OpenPrice = 1.1;
            T->Positions->IsPositionAdded(P);
            Keys.append(ID);
        }
        Grid = std::make_unique<TStringGrid>();
        Grid->resize(1400, 800);
        const QStringList Head = {QString(),
                                  cWCTOperationNumberOperation,
                                  cWCTAccountListFormFIO,
                                  cMGroup,
                                  cWCTOperationDepositInputMoney,
                                  cWCTOperationDepositOutputMoney,
                                  cNTCInOut,
                                  cNTCMarginLevel,
                                  cWCTTradePositionsFormProfitByPosition,
                                  cWCTSummMargin,
                                  cLRFree,
                                  cWCTAccountListFormEquity,
                                  cWCTAccountListFormLeverage};
        Grid->SetAllColCount(int(Head.size()));
        for (int C = 0; C < Head.size(); ++C)
            Grid->SetCells(C, 0, Head[C]);
        Fill = std::make_unique<TAccountGridFill>(Grid.get(), sTrade);
        Fill->Context.Data = &Data;
        Input.Data = &Data;
        Input.LocalPagination = true;
        Input.TradeGroupType = cAllGroup;
        Grid->show();
        Canvas = QImage(Grid->size(), QImage::Format_ARGB32_Premultiplied);
        RefreshCycle();
        // The window shown to the window system (exposed) and the view's layout done, as the event
        // loop leaves them between two quote batches, so that what the grid invalidates is painted.
        QCoreApplication::processEvents();
    }

    // What the program repaints after a refresh of the same accounts: the rows in view (the
    // viewport the view's change signal marks). The head and the scroll bars are painted
    // again only when the columns or the number of rows change, which neither does here.
    void Paint() { PaintCells(*Grid, Canvas); }

    // The trade page as the main window sets it up: local paging, no filter, no search, every row
    // on one page.
    TGridSelectionInput Input;
    TTradeSelection Selection;
    QVector<qint64> PageSelection;
    std::vector<int> LastOrder;

    // As the refresh engine rebuilds the trade grid, its main-thread steps: the page's accounts (the
    // trade selection, kept while nothing it depends on changed), the page's list of their IDs, the
    // sort request's snapshot (no sort column: the IDs alone), then, with the rows the sort thread
    // gives back (unsorted: the snapshot's IDs), the manager's copy of the last order, the page's
    // slice, the IDs handed to the fill, and the rows in view painted.
    void RefreshCycle() {
        Selection.Collect(Input);
        const std::vector<int>& IDs = Selection.IDs();
        PageSelection.clear();
        PageSelection.reserve(qsizetype(IDs.size()));
        PageSelection.resize(qsizetype(IDs.size()));
        std::copy(IDs.cbegin(), IDs.cend(), PageSelection.begin());
        const TSortSnapshot Snapshot = TakeSortSnapshot(Selection.Traders(), QString(), QString(), &IDs);
        const std::vector<int>& Ordered = Snapshot.IDs;
        LastOrder = Ordered;
        const std::vector<int> Page(Ordered.begin(), Ordered.end());
        QVector<qint64> Rows(qsizetype(Page.size()));
        std::copy(Page.cbegin(), Page.cend(), Rows.begin());
        Fill->Fill(Rows);
        Paint();
    }

    // What the window system asks the grid to paint: the parts of its viewport invalidated since
    // the last paint, painted into the window's backing store as the event loop does.
    void PaintInvalidated() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

    // As a quote batch: every symbol moves, the rows in view are formatted once, and the grid paints
    // what the batch invalidated.
    void QuoteBatch(double Step) {
        QSet<QString> Moved;
        for (Structure::TSymbol* S : Symbols) {
            S->SetLastQuote(S->Bid() + Step, S->Ask() + Step);
            S->NeedToRefreshGrids = true;
            Moved.insert(S->SymbolName());
            S->NeedToRefreshGrids = false;
        }
        Fill->RefreshOnQuote(Moved);
        PaintInvalidated();
    }
};

std::unique_ptr<TBenchModel> Model;

constexpr int cPanePositions = 1000;
constexpr int cPaneOrders = 100;

// One account with 1,000 positions and 100 pending orders over the 20 symbols, in the positions
// pane's grid as the main window builds its head.
struct TPaneModel {
    Structure::TData Data;
    std::vector<Structure::TSymbol*> Symbols;
    std::unique_ptr<TStringGrid> Grid;
    std::unique_ptr<TPositionsGridFill> Fill;
    QImage Canvas;

    TPaneModel() {
        InstallColumnCatalogue();
        auto* Group = new Structure::TGroup;
        Group->ID = 1;
        Group->Name = QStringLiteral("real-usd");
        Data.Groups()->Add(Group);
        for (int S = 0; S < cSymbols; ++S) {
            auto* Symbol = Data.Symbols()->Add(new Structure::TSymbol);
            Symbol->SetSymbolName(QStringLiteral("SYM%1").arg(S));
            Symbol->SetDigits(5);
            Symbol->StopLevel = 5;
            Symbol->SetContractSize(100000);
            Symbol->SetLastQuote(1.1, 1.1002);
            Symbols.push_back(Symbol);
        }
        Structure::TTrader* T = Data.MainFilter()->AddTrader(1);
        T->Group = Group;
        for (int ID = 1; ID <= cPanePositions; ++ID) {
            auto* P = new Structure::TPosition(ID);
            P->Client = T;
            P->Symbol = Symbols[size_t(ID % cSymbols)];
            P->PositionType = ID % 2 ? 105 : 104;
            P->Volume = 1;
            P->OpenPrice = 1.1;
            P->TrailingStop = -1;
            // Every tenth position has a take profit that the quotes move in and out of the level.
            if (ID % 10 == 0)
                P->TP = P->PositionType == 105 ? 1.10003 : 1.09999;
            T->Positions->IsPositionAdded(P);
        }
        for (int ID = 1; ID <= cPaneOrders; ++ID) {
            auto* O = new Structure::TPendingOrder(ID);
            O->Client = T;
            O->Symbol = Symbols[size_t(ID % cSymbols)];
            O->SetOrderKind(std::uint8_t(100 + ID % 4));
            O->Volume = 1;
            O->OpenPrice = 1.09;
            O->TrailingStop = -1;
            T->EditPendingOrders().IsPendingOrderAdded(O);
        }
        Grid = std::make_unique<TStringGrid>();
        Grid->resize(1400, 300);
        const std::pair<int, QString> Head[] = {{25, cWCTClientsPositionsSymbol},
                                                {14, cWCTOperationNumberOperation},
                                                {16, cWCTOperationOperationType},
                                                {33, cWCTTradePositionsFormVolume},
                                                {17, cWCTOperationOpenDate},
                                                {18, cWCTOperationOpenPrice},
                                                {195, cWCTTradePositionsAdditionalParameters},
                                                {36, cWCTTradePositionsFormCurrentPrice},
                                                {37, cWCTTradePositionsFormProfitByPosition},
                                                {73, QString()},
                                                {74, QString()}};
        Grid->SetAllColCount(int(std::size(Head)));
        for (int C = 0; C < int(std::size(Head)); ++C) {
            Grid->SetCells(C, 0, Head[C].second);
            Grid->SetObjects(C, 0, Head[C].first);
        }
        Fill = std::make_unique<TPositionsGridFill>(Grid.get());
        Fill->Context.Data = &Data;
        Fill->Context.TraderID = 1;
        Fill->Fill();
        Grid->show();
        Canvas = QImage(Grid->size(), QImage::Format_ARGB32_Premultiplied);
        Paint();
    }

    void Paint() { PaintCells(*Grid, Canvas); }

    // As a quote batch with the pane in view: every symbol moves, the pane follows once.
    void QuoteBatch(double Step) {
        QSet<QString> Moved;
        for (Structure::TSymbol* S : Symbols) {
            S->SetLastQuote(S->Bid() + Step, S->Ask() + Step);
            Moved.insert(S->SymbolName());
        }
        Fill->RefreshOnQuote(Moved);
        Paint();
    }
};

std::unique_ptr<TPaneModel> Pane;

TPaneModel& PaneModel() {
    if (!Pane)
        Pane = std::make_unique<TPaneModel>();
    return *Pane;
}

TBenchModel& BenchModel() {
    if (!Model)
        Model = std::make_unique<TBenchModel>();
    return *Model;
}

void BM_Baseline_CopyKeys(benchmark::State& State) {
    const TBenchModel& M = BenchModel();
    for (auto _ : State) {
        QVector<qint64> Copy(M.Keys.begin(), M.Keys.end());
        benchmark::DoNotOptimize(Copy.data());
    }
}

void BM_TradeGridRefreshCycle(benchmark::State& State) {
    TBenchModel& M = BenchModel();
    for (auto _ : State)
        M.RefreshCycle();
}

void BM_QuoteBatch20Symbols(benchmark::State& State) {
    TBenchModel& M = BenchModel();
    // What the refresh cycles left to paint is no part of a quote batch.
    M.PaintInvalidated();
    double Step = 0.0001;
    for (auto _ : State) {
        M.QuoteBatch(Step);
        Step = -Step;
    }
}

void BM_PositionsPaneQuoteBatch(benchmark::State& State) {
    TPaneModel& M = PaneModel();
    double Step = 0.00004;
    for (auto _ : State) {
        M.QuoteBatch(Step);
        Step = -Step;
    }
}

} // namespace

BENCHMARK(BM_Baseline_CopyKeys)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TradeGridRefreshCycle)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_QuoteBatch20Symbols)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PositionsPaneQuoteBatch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int AppArgc = 1;
    QApplication App(AppArgc, argv);
    std::vector<char*> Args(argv, argv + argc);
    char Interleave[] = "--benchmark_enable_random_interleaving=true";
    Args.push_back(Interleave);
    int Count = int(Args.size());
    benchmark::Initialize(&Count, Args.data());
    TMedianReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Base = Reporter.Times["BM_Baseline_CopyKeys"];
    std::printf("\nmain-thread time per cycle (median), %d accounts:\n", cBenchAccounts);
    for (const char* Name : {"BM_TradeGridRefreshCycle", "BM_QuoteBatch20Symbols"}) {
        const double Time = Reporter.Times[Name];
        if (Time > 0 && Base > 0)
            std::printf("%-26s %9.3f ms per cycle, %8.1f x copying the keys (%.3f ms)\n", Name, Time,
                        Time / Base, Base);
    }
    // A figure whose benchmark did not run (a filter) is not told.
    const auto Goal = [](const char* Figure, double Value, double Ms) {
        if (Value > 0)
            PrintGoal(Figure, Value, " ms", Ms);
    };
    Goal("trade grid refresh cycle, 100,000 accounts (main-thread time)",
         Reporter.Times["BM_TradeGridRefreshCycle"], 5);
    Goal("one quote batch of 20 symbols at 100,000 accounts: trade grid",
         Reporter.Times["BM_QuoteBatch20Symbols"], 2);
    // The main thread's own time, and the wall time, which adds the waits for the painter's helper
    // threads and whatever else the machine runs.
    const double PaneTime = Reporter.CpuTimes["BM_PositionsPaneQuoteBatch"];
    const double PaneWall = Reporter.Times["BM_PositionsPaneQuoteBatch"];
    if (PaneTime > 0 && Base > 0)
        std::printf("\npositions pane, %d positions and %d orders, one quote batch (medians): %.3f ms of "
                    "main-thread time (%.3f ms wall), %.1f x copying the keys; goal under 5 ms\n",
                    cPanePositions, cPaneOrders, PaneTime, PaneWall, PaneWall / Base);
    Goal("positions pane, one quote batch (main-thread time)", PaneTime, 5);
    Model.reset();
    Pane.reset();
    return 0;
}
