// The main thread's share of a quote batch on the coverage pages at 100,000 accounts: 20 symbols
// move while every account holds an open position (and every tenth a coverage position). With the
// coverage accounts page in view the rows in view are formatted again and painted; with the
// positions page in view the same, plus the status-bar totals over all 100,000 filtered positions
// (local paging). The RowsOnly figures paint only the rows' area, which is what a batch repaints on
// screen (the view marks only the rows in view; head, frame and scroll bars stay as they are), as the
// trade grid's benchmark does; the others paint the whole widget, for comparison. Printed: main-thread
// time per batch and its ratio to copying the 100,000 row keys, measured in the same run; goal under
// 2 ms for a batch on the positions page.

#include "BenchReport.h"
#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/GridServices.h"
#include "grids/CoverageGridFill.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int cBenchAccounts = 100000;
constexpr int cSymbols = 20;

struct TCoverageModel {
    Structure::TData Data;
    std::vector<Structure::TSymbol*> Symbols;
    QVector<qint64> Keys;
    QVector<TPageItem> Items;
    std::unique_ptr<TStringGrid> Accounts, Positions;
    std::unique_ptr<TCoverageGridFill> AccountsFill;
    std::unique_ptr<TCoveragePositionsGridFill> PositionsFill;
    TCoveragePositionsTotals Totals; // as the page keeps them
    QImage Canvas;
    double Profit = 0, Volume = 0;

    TCoverageModel() {
        InstallColumnCatalogue();
        auto* Group = new Structure::TGroup;
        Group->ID = 1;
        Group->Name = QStringLiteral("real-usd");
        Data.Groups()->Add(Group);
        for (int S = 0; S < cSymbols; ++S) {
            auto* Symbol = Data.Symbols()->Add(new Structure::TSymbol);
            Symbol->SetSymbolName(QStringLiteral("SYM%1").arg(S));
            Symbol->SetDigits(5);
            Symbol->SetContractSize(100000);
            Symbol->SetLastQuote(1.1, 1.1002);
            Symbols.push_back(Symbol);
        }
        for (int ID = 1; ID <= cBenchAccounts; ++ID) {
            Structure::TTrader* T = Data.MainFilter()->AddTrader(ID);
            T->Group = Group;
            T->HedgeStrategyID = 2;
            T->Leverage = 100;
            T->CurrentSums.SumInput = ID % 977 * 13.5;
            auto* P = new Structure::TPosition(ID);
            P->Client = T;
            P->Symbol = Symbols[size_t(ID % cSymbols)];
            P->PositionType = ID % 2 ? 105 : 104;
            P->Volume = 1;
            P->OpenPrice = 1.1;
            P->TrailingStop = -1;
            P->OpenContractSize = 100000; // as the server sends it with every position
            T->Positions->IsPositionAdded(P);
            if (ID % 10 == 0) {
                auto* C = new Structure::TCoveragePosition(ID);
                C->Client = T;
                C->Symbol = P->Symbol;
                C->PositionType = 105;
                C->Volume = 1;
                C->OpenPrice = 1.1;
                C->IDInKELM = ID;
                C->IDInMT = QStringLiteral("MT%1").arg(ID);
                T->EditHedgePositions().IsCoveragePositionAdded(C);
            }
            Keys.append(ID);
            Items.append({ID, ID, TPageItem::pkPosition});
        }
        auto MakeGrid = [](const std::vector<std::pair<int, QString>>& Head) {
            auto Grid = std::make_unique<TStringGrid>();
            // The page's size in a 1280 x 800 window: the grid right of the page bar, below the
            // filters, above the coverage positions of the chosen account.
            Grid->resize(1110, 420);
            Grid->SetAllColCount(int(Head.size()));
            for (int C = 0; C < int(Head.size()); ++C) {
                Grid->SetCells(C, 0, Head[size_t(C)].second);
                Grid->SetObjects(C, 0, Head[size_t(C)].first);
            }
            return Grid;
        };
        Accounts = MakeGrid({{83, cMGroup},
                             {14, cWCTOperationNumberOperation},
                             {76, cWCTQuoteStatus},
                             {53, cWCTAccountListFormDelay},
                             {92, cWCTStrategy},
                             {88, cWCTOperationDepositInputMoney},
                             {89, cWCTOperationDepositOutputMoney},
                             {87, cWCTDeals},
                             {37, cWCTTradePositionsFormProfitByPosition},
                             {57, cWCTAccountListFormEquity},
                             {95, cWCTHadgeDeals},
                             {96, cWCTHadgeProfit},
                             {40, cWCTTradePositionsFormResult}});
        AccountsFill = std::make_unique<TCoverageGridFill>(Accounts.get());
        AccountsFill->Context.Data = &Data;
        AccountsFill->Fill(Keys);
        Accounts->show();
        Positions = MakeGrid({{83, cMGroup},
                              {29, cWCTTradePositionsFormAccountNumber},
                              {43, cWCTAccountListFormFIO},
                              {14, cWCTOperationNumberOperation},
                              {25, cWCTClientsPositionsSymbol},
                              {16, cWCTOperationOperationType},
                              {33, cWCTTradePositionsFormVolume},
                              {17, cWCTOperationOpenDate},
                              {18, cWCTOperationOpenPrice},
                              {195, cWCTTradePositionsAdditionalParameters},
                              {36, cWCTTradePositionsFormCurrentPrice},
                              {37, cWCTTradePositionsFormProfitByPosition},
                              {92, cWCTStrategy},
                              {73, QString()},
                              {74, QString()}});
        PositionsFill = std::make_unique<TCoveragePositionsGridFill>(Positions.get(), sCoveragePositions);
        PositionsFill->Context.Data = &Data;
        PositionsFill->Fill(Items);
        Positions->show();
        Totals.Take(Data, Items, true, Profit, Volume); // the page's fill takes them first
        Canvas = QImage(Accounts->size(), QImage::Format_ARGB32_Premultiplied);
    }

    QSet<QString> Move(double Step) {
        QSet<QString> Moved;
        for (Structure::TSymbol* S : Symbols) {
            S->SetLastQuote(S->Bid() + Step, S->Ask() + Step);
            Moved.insert(S->SymbolName());
        }
        return Moved;
    }

    void Paint(TStringGrid* Grid) {
        QPainter Painter(&Canvas);
        Grid->render(&Painter);
    }

    // What a batch repaints on screen: the rows' area, not the head, frame or scroll bars.
    void PaintRows(TStringGrid* Grid) {
        QPainter Painter(&Canvas);
        Grid->viewport()->render(&Painter);
    }
};

std::unique_ptr<TCoverageModel> Model;

TCoverageModel& CoverageModel() {
    if (!Model)
        Model = std::make_unique<TCoverageModel>();
    return *Model;
}

void BM_Baseline_CopyKeys(benchmark::State& State) {
    const TCoverageModel& M = CoverageModel();
    for (auto _ : State) {
        QVector<qint64> Copy(M.Keys.begin(), M.Keys.end());
        benchmark::DoNotOptimize(Copy.data());
    }
}

void BM_CoverageAccountsQuoteBatch(benchmark::State& State) {
    TCoverageModel& M = CoverageModel();
    double Step = 0.0001;
    for (auto _ : State) {
        M.AccountsFill->RefreshOnQuote(M.Move(Step));
        M.Paint(M.Accounts.get());
        Step = -Step;
    }
}

// The painting alone, rows unchanged: what any batch that repaints the view costs.
void BM_CoverageAccountsPaintOnly(benchmark::State& State) {
    TCoverageModel& M = CoverageModel();
    for (auto _ : State) {
        M.Accounts->RefreshVisibleRows();
        M.Paint(M.Accounts.get());
    }
}

void BM_CoveragePositionsPaintOnly(benchmark::State& State) {
    TCoverageModel& M = CoverageModel();
    for (auto _ : State) {
        M.Positions->RefreshVisibleRows();
        M.Paint(M.Positions.get());
    }
}

void BM_CoveragePositionsTotalsOnly(benchmark::State& State) {
    TCoverageModel& M = CoverageModel();
    for (auto _ : State)
        M.Totals.Take(M.Data, M.Items, true, M.Profit, M.Volume);
}

// The totals of a batch that also updated the positions of 100 accounts (spread over the
// selection): their rows are gathered again, the rest only summed.
void BM_CoveragePositionsTotalsAfterUpdates(benchmark::State& State) {
    TCoverageModel& M = CoverageModel();
    int Next = 1;
    for (auto _ : State) {
        State.PauseTiming();
        for (int K = 0; K < 100; ++K) {
            Next = (Next + 997) % cBenchAccounts + 1;
            const Structure::TTrader* T = M.Data.MainFilter()->GetTraderByID(Next);
            const Structure::TPosition* P = T->Positions->ByID(Next);
            auto* Update = new Structure::TPosition(*P);
            Update->Volume = P->Volume == 1 ? 2 : 1;
            T->Positions->AddToObjectList(QString::number(Next), Update);
        }
        State.ResumeTiming();
        M.Totals.Take(M.Data, M.Items, true, M.Profit, M.Volume);
    }
}

void BM_CoveragePositionsQuoteBatch(benchmark::State& State) {
    TCoverageModel& M = CoverageModel();
    double Step = 0.0001;
    for (auto _ : State) {
        M.PositionsFill->RefreshOnQuote(M.Move(Step));
        M.Totals.Take(M.Data, M.Items, true, M.Profit, M.Volume);
        M.Paint(M.Positions.get());
        Step = -Step;
    }
}

void BM_CoveragePositionsQuoteBatchRowsOnly(benchmark::State& State) {
    TCoverageModel& M = CoverageModel();
    double Step = 0.0001;
    for (auto _ : State) {
        M.PositionsFill->RefreshOnQuote(M.Move(Step));
        M.Totals.Take(M.Data, M.Items, true, M.Profit, M.Volume);
        M.PaintRows(M.Positions.get());
        Step = -Step;
    }
}

// The grid's share of a batch on the positions page: the rows in view formatted again and painted.
void BM_CoveragePositionsRefreshRowsOnly(benchmark::State& State) {
    TCoverageModel& M = CoverageModel();
    double Step = 0.0001;
    for (auto _ : State) {
        M.PositionsFill->RefreshOnQuote(M.Move(Step));
        M.PaintRows(M.Positions.get());
        Step = -Step;
    }
}

} // namespace

BENCHMARK(BM_Baseline_CopyKeys)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CoverageAccountsQuoteBatch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CoverageAccountsPaintOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CoveragePositionsPaintOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CoveragePositionsTotalsOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CoveragePositionsTotalsAfterUpdates)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CoveragePositionsQuoteBatch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CoveragePositionsQuoteBatchRowsOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CoveragePositionsRefreshRowsOnly)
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
    std::printf("\ncoverage pages, %d accounts, one quote batch of %d symbols (medians), main-thread time:\n",
                cBenchAccounts, cSymbols);
    for (const char* Name : {"BM_CoverageAccountsQuoteBatch", "BM_CoverageAccountsPaintOnly",
                             "BM_CoveragePositionsQuoteBatch", "BM_CoveragePositionsQuoteBatchRowsOnly",
                             "BM_CoveragePositionsPaintOnly", "BM_CoveragePositionsTotalsOnly",
                             "BM_CoveragePositionsRefreshRowsOnly", "BM_CoveragePositionsTotalsAfterUpdates"}) {
        const double Cpu = Reporter.CpuTimes[Name];
        const double Wall = Reporter.Times[Name];
        if (Cpu > 0 && Base > 0)
            std::printf("%-40s %8.3f ms main-thread (%.3f ms wall), %6.1f x copying the keys (%.3f ms)\n", Name, Cpu,
                        Wall, Wall / Base, Base);
    }
    // What the program repaints after a batch. Not told when the benchmark did not run (a filter).
    if (const double Batch = Reporter.CpuTimes["BM_CoveragePositionsQuoteBatchRowsOnly"]; Batch > 0)
        PrintGoal("one quote batch of 20 symbols at 100,000 accounts: coverage positions", Batch, " ms", 2);
    Model.reset();
    return 0;
}
