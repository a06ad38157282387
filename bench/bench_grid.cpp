// The string grid's row-source mode at 10,000, 100,000 and 1,000,000 rows: a full refresh (new
// keys, the row count changing every other cycle), a sort by one column (the keys reordered by a
// field, the indicator moved) and a quote refresh (60 rows change, the rows in view repainted).
// Each cycle includes painting the grid. Printed: main-thread time per cycle and its ratio to
// copying the same number of keys, measured in the same run. Beside them, the sort thread's part of
// the sort: the keys read on the main thread ordered and turned into row IDs, as the thread does it;
// goal under 50 ms at 1,000,000 rows.

#include "BenchReport.h"
#include "grids/KELMStructureArray.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct TAccountRow {
    double Balance = 0;
    double Equity = 0;
};

// Accounts by ID (the key), and a grid showing them through a row formatter.
struct TBenchGrid {
    std::vector<TAccountRow> Accounts;
    QVector<qint64> Keys;
    QVector<qint64> ShorterKeys;
    QVector<qint64> ByEquityUp, ByEquityDown; // as the sort thread hands them over
    TSortSnapshot Snapshot;                   // the equities, as the main thread reads them for a sort
    TSortScratch Scratch;                     // as the sort thread keeps it
    std::unique_ptr<TStringGrid> Grid;
    QImage Canvas;

    explicit TBenchGrid(int Rows) {
        Accounts.resize(size_t(Rows) + 1);
        std::mt19937 Random(7);
        std::uniform_real_distribution<double> Money(0, 100000);
        for (auto& A : Accounts) {
            A.Balance = Money(Random);
            A.Equity = A.Balance + Money(Random) / 10;
        }
        for (qint64 K = 1; K <= Rows; ++K)
            Keys.append(K);
        ShorterKeys = QVector<qint64>(Keys.begin(), Keys.end() - 100);
        Snapshot.Kind = TSortKeyKind::skFloat;
        for (int K = 1; K <= Rows; ++K) {
            Snapshot.IDs.push_back(K);
            Snapshot.Floats.push_back(Accounts[size_t(K)].Equity);
        }
        ByEquityUp = Keys;
        SortByEquity(ByEquityUp, false);
        ByEquityDown = Keys;
        SortByEquity(ByEquityDown, true);
        Grid = std::make_unique<TStringGrid>();
        Grid->resize(1200, 800);
        Grid->SetAllColCount(6);
        const char* Heads[] = {"Number", "Name", "Group", "Balance", "Equity", "Free"};
        for (int C = 0; C < 6; ++C)
            Grid->SetCells(C, 0, QString::fromLatin1(Heads[C]));
        Grid->SetRowSource([this](qint64 Key, int, QVector<TGridCell>& Cells) {
            const TAccountRow& A = Accounts[size_t(Key)];
            Cells[0].Text = QString::number(Key);
            Cells[1].Text = QStringLiteral("Account holder %1").arg(Key);
            Cells[2].Text = QStringLiteral("demo-usd");
            Cells[3].Text = QString::number(A.Balance, 'f', 2);
            Cells[4].Text = QString::number(A.Equity, 'f', 2);
            Cells[5].Text = QString::number(A.Equity - A.Balance, 'f', 2);
            for (int C = 3; C < 6; ++C)
                Cells[C].Alignment = Qt::AlignRight;
        });
        Grid->SetRowKeys(Keys);
        Grid->show();
        Canvas = QImage(Grid->size(), QImage::Format_ARGB32_Premultiplied);
        Paint();
    }

    void SortByEquity(QVector<qint64>& Order, bool Descending) const {
        std::stable_sort(Order.begin(), Order.end(), [&](qint64 A, qint64 B) {
            const double X = Accounts[size_t(A)].Equity, Y = Accounts[size_t(B)].Equity;
            return Descending ? X > Y : X < Y;
        });
    }

    void Paint() {
        QPainter Painter(&Canvas);
        Grid->render(&Painter);
    }
};

// Freed before the application object goes.
std::map<int, std::unique_ptr<TBenchGrid>> Grids;

TBenchGrid& BenchGrid(int Rows) {
    auto& Slot = Grids[Rows];
    if (!Slot)
        Slot = std::make_unique<TBenchGrid>(Rows);
    return *Slot;
}

void BM_Baseline_CopyKeys(benchmark::State& State) {
    const TBenchGrid& G = BenchGrid(int(State.range(0)));
    for (auto _ : State) {
        QVector<qint64> Copy(G.Keys.begin(), G.Keys.end());
        benchmark::DoNotOptimize(Copy.data());
    }
}

void BM_FullRefresh(benchmark::State& State) {
    TBenchGrid& G = BenchGrid(int(State.range(0)));
    bool Shorter = false;
    for (auto _ : State) {
        const QVector<qint64>& Source = Shorter ? G.ShorterKeys : G.Keys;
        G.Grid->SetRowKeys(QVector<qint64>(Source.begin(), Source.end()));
        G.Paint();
        Shorter = !Shorter;
    }
    G.Grid->SetRowKeys(G.Keys);
}

// The main thread's part of a sort by one column: the sort thread has ordered the keys; the grid
// takes them, moves its indicator and repaints.
void BM_SortByColumn(benchmark::State& State) {
    TBenchGrid& G = BenchGrid(int(State.range(0)));
    bool Descending = false;
    for (auto _ : State) {
        const QVector<qint64>& Sorted = Descending ? G.ByEquityDown : G.ByEquityUp;
        G.Grid->SetSortIndicator(4, Descending ? sdDescending : sdAscending);
        G.Grid->SetRowKeys(QVector<qint64>(Sorted.begin(), Sorted.end()));
        G.Paint();
        Descending = !Descending;
    }
    G.Grid->SetRowKeys(G.Keys);
}

// The sort thread's part (not on the main thread): the snapshot's rows ordered, as row IDs.
void BM_SortThreadOrdersKeys(benchmark::State& State) {
    TBenchGrid& G = BenchGrid(int(State.range(0)));
    bool Descending = false;
    for (auto _ : State) {
        std::vector<int> Order = SortSnapshotIDs(G.Snapshot, !Descending, &G.Scratch);
        benchmark::DoNotOptimize(Order.data());
        Descending = !Descending;
    }
}

void BM_QuoteRefresh60Rows(benchmark::State& State) {
    TBenchGrid& G = BenchGrid(int(State.range(0)));
    const int Rows = int(State.range(0));
    std::mt19937 Random(11);
    std::uniform_int_distribution<int> Pick(1, Rows);
    for (auto _ : State) {
        for (int I = 0; I < 60; ++I)
            G.Accounts[size_t(Pick(Random))].Equity += 0.01;
        G.Grid->RefreshVisibleRows();
        G.Paint();
    }
}

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter() : ConsoleReporter(OO_Tabular) {} // no colours, as TMedianReporter
    std::map<std::string, double> Times; // median real time in ms, by run name
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
                Times[R.run_name.function_name + "/" + R.run_name.args] = R.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(Runs);
    }
};

} // namespace

#define KELM_GRID_BENCH(Name)                                                                                \
    BENCHMARK(Name)                                                                                          \
        ->Arg(10000)                                                                                         \
        ->Arg(100000)                                                                                        \
        ->Arg(1000000)                                                                                       \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->Repetitions(3)                                                                                     \
        ->ReportAggregatesOnly(true)

KELM_GRID_BENCH(BM_Baseline_CopyKeys);
KELM_GRID_BENCH(BM_FullRefresh);
KELM_GRID_BENCH(BM_SortByColumn);
KELM_GRID_BENCH(BM_QuoteRefresh60Rows);
KELM_GRID_BENCH(BM_SortThreadOrdersKeys);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int AppArgc = 1;
    QApplication App(AppArgc, argv);
    std::vector<char*> Args(argv, argv + argc);
    char Interleave[] = "--benchmark_enable_random_interleaving=true";
    Args.push_back(Interleave);
    int Count = int(Args.size());
    benchmark::Initialize(&Count, Args.data());
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nmain-thread time per cycle (median) and its ratio to copying the keys:\n");
    for (const char* Name :
         {"BM_FullRefresh", "BM_SortByColumn", "BM_QuoteRefresh60Rows", "BM_SortThreadOrdersKeys"}) {
        for (int Rows : {10000, 100000, 1000000}) {
            const std::string Suffix = "/" + std::to_string(Rows);
            const double Time = Reporter.Times[std::string(Name) + Suffix];
            const double Base = Reporter.Times["BM_Baseline_CopyKeys" + Suffix];
            if (Time > 0 && Base > 0)
                std::printf("%-22s %8d rows: %9.3f ms per cycle, %7.1f x copying the keys (%.3f ms)\n", Name,
                            Rows, Time, Time / Base, Base);
        }
    }
    // Not told when the benchmark did not run (a filter).
    if (const double Sort = Reporter.Times["BM_SortThreadOrdersKeys/1000000"]; Sort > 0)
        PrintGoal("sorting thread, orders' keys at 1,000,000 rows", Sort, " ms", 50);
    Grids.clear();
    return 0;
}
