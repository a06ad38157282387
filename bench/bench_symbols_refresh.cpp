// The main thread's share of a quote batch on the symbols tab and on the coverage symbols page, at
// 10,000 and at 100,000 accounts with three open positions each: 20 symbols take their quotes, the
// symbols tab's rows in view get their prices and times and the coverage symbols grid its profits
// (from the sums the main filter keeps per symbol), and the event loop paints what changed.
// Printed: main-thread time per batch beside the goal (under 2 ms, the same at both sizes), and the
// walk over every account that the coverage grid's profits would take without the kept sums,
// measured in the same run.

#include "BenchReport.h"
#include "ClientLayer/Captions.h"
#include "grids/SymbolGridFill.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int cSymbols = 20;
constexpr int cPositionsPerAccount = 3;
const int cSizes[] = {10000, 100000};

std::unique_ptr<TStringGrid> MakeGrid(const QStringList& Head) {
    auto Grid = std::make_unique<TStringGrid>();
    Grid->resize(1400, 800);
    Grid->SetAllColCount(int(Head.size()));
    for (int C = 0; C < Head.size(); ++C)
        Grid->SetCells(C, 0, Head[C]);
    Grid->show();
    return Grid;
}

struct TBenchModel {
    Structure::TData Data;
    std::vector<Structure::TSymbol*> Symbols;
    std::unique_ptr<TStringGrid> SymbolsGrid, HedgeGrid;
    THedgeSymbolsContext Context;
    QImage Canvas;

    explicit TBenchModel(int Accounts) {
        std::mt19937 Random(7);
        for (int S = 0; S < cSymbols; ++S) {
            auto* Symbol = Data.Symbols()->Add(new Structure::TSymbol);
            Symbol->SetSymbolName(QStringLiteral("SYM%1").arg(S, 2, 10, QLatin1Char('0')));
            Symbol->Description = QStringLiteral("Symbol number %1").arg(S);
            Symbol->SetDigits(5);
            Symbol->SetLastQuote(1.1 + S * 0.01, 1.1002 + S * 0.01);
            Symbol->SetTime(46000.5);
            Symbols.push_back(Symbol);
            auto* Tool = new Structure::THedgeTool;
            Tool->SymbolName = Symbol->SymbolName();
            Tool->HedgeName = Symbol->SymbolName();
            Tool->HedgeAllowed = true;
            Data.HedgeTools()->Add(Tool);
        }
        // Every fifth symbol converts its profit through the first one, as a cross does.
        for (int S = 5; S < cSymbols; S += 5) {
            Symbols[size_t(S)]->QuoteSymbol = Symbols[0];
            Symbols[size_t(S)]->QuoteSymbolLocation = 0;
        }
        std::vector<Structure::TGroup*> Groups;
        for (int G = 1; G <= 4; ++G) {
            auto* Group = new Structure::TGroup(G);
            Group->Name = QStringLiteral("Group %1").arg(G);
            Group->DepositLocation = 1;
            Group->DepositSymbol = G == 3 ? Symbols[1] : nullptr;
            Group->TradingInMoney = G == 4;
            Groups.push_back(Data.Groups()->Add(Group));
        }
        int ID = 1;
        for (int A = 1; A <= Accounts; ++A) {
            Structure::TTrader* T = Data.MainFilter()->AddTrader(A);
            T->Group = Groups[size_t(A % 4)];
            for (int K = 0; K < cPositionsPerAccount; ++K) {
                auto* P = new Structure::TPosition(ID++);
                P->Client = T;
                Structure::TSymbol* S = Symbols[Random() % cSymbols];
                P->Symbol = S;
                P->PositionType = Random() % 2 ? 105 : 104;
                P->Volume = double(1 + Random() % 50) / 10.0;
                P->OpenPrice = S->Bid() * (1 + (double(Random() % 200) - 100) / 10000.0);
                P->OpenContractSize = 100000;
                P->Swap = -1.5;
                T->Positions->IsPositionAdded(P);
            }
            if (A % 50 == 0) {
                auto* C = new Structure::TCoveragePosition(ID++);
                C->Client = T;
                C->Symbol = Symbols[Random() % cSymbols];
                C->PositionType = 105;
                C->Volume = 1;
                C->OpenPrice = C->Symbol->Bid();
                C->OpenContractSize = 100000;
                T->EditHedgePositions().IsCoveragePositionAdded(C);
            }
        }
        SymbolsGrid = MakeGrid({cWCTClientsPositionsSymbol, cWCTQuoteName, cWCTQuoteBid, cWCTQuoteAsk,
                                cWCTQuoteSpread, cWCTQuoteTime, cWCTQuoteSvopLong, cWCTQuoteSvopShort,
                                cWCTQuoteCalculationType, cWCTQuoteDigits, cWCTQuoteGaplevel,
                                cWCTQuoteStopLevel, cWCTAccountListFormDelay});
        HedgeGrid = MakeGrid({cWCTClientsPositionsSymbol, cWCTCoverageName, cWCTQuoteSvopLong,
                              cWCTQuoteSvopShort, cWCTCoverageAllowed, cHSTBuyPosition, cHSTSellPosition,
                              cHSTNetPosition, cHSTProfitPosition});
        Context.Data = &Data;
        Context.SearchEditText = cFindSymbolPlaceHolder;
        for (Structure::TSymbol* S : Symbols) {
            DrawSymbolsGrid(SymbolsGrid.get(), *Data.Symbols(), S->SymbolName());
            DrawHedgeSymbolsGrid(HedgeGrid.get(), S, 0, QString(), Context);
        }
        Canvas = QImage(SymbolsGrid->size(), QImage::Format_ARGB32_Premultiplied);
    }

    // What the event loop paints after a batch: the parts of the grid the batch changed.
    void Paint(TStringGrid*) { QApplication::processEvents(); }
    // The whole grid, as after a rebuild.
    void PaintWhole(TStringGrid* Grid) {
        QPainter Painter(&Canvas);
        Grid->render(&Painter);
    }

    void MoveQuotes(double Step) {
        for (Structure::TSymbol* S : Symbols) {
            S->SetLastQuote(S->Bid() + Step, S->Ask() + Step);
            S->SetTime(S->Time() + DateTimeUnit::cOneSecond);
        }
    }

    // The symbols tab in view: each quoted symbol's row takes its prices and time.
    void SymbolsTabBatch(double Step) {
        MoveQuotes(Step);
        for (Structure::TSymbol* S : Symbols)
            RefreshSymbolsGridOnQuote(S, SymbolsGrid.get());
        Paint(SymbolsGrid.get());
    }

    // The coverage symbols page in view: the profits of the rows in view, once for the batch.
    void HedgeSymbolsBatch(double Step) {
        MoveQuotes(Step);
        RefreshHedgeSymbolsGridOnQuote(HedgeGrid.get(), Context);
        Paint(HedgeGrid.get());
    }

    // What the coverage grid's profits cost without the kept sums: every account walked per quote.
    double PlainWalk() const {
        double Sum = 0;
        const Structure::TMainFilter* Main = Data.MainFilter();
        for (const Structure::TSymbol* S : Symbols)
            for (int I = 0; I < Main->Count(); ++I) {
                const Structure::TTrader* T = Main->GetTrader(I);
                Sum += T->Positions->ProfitBySymbol(S->SymbolName()) +
                       T->HedgePositions->ProfitBySymbol(S->SymbolName());
            }
        return Sum;
    }
};

std::unique_ptr<TBenchModel> Model;
int ModelSize = 0;

TBenchModel& BenchModel(int Accounts) {
    if (!Model || ModelSize != Accounts) {
        Model.reset();
        Model = std::make_unique<TBenchModel>(Accounts);
        ModelSize = Accounts;
    }
    return *Model;
}

void Register(const std::string& Name, int Accounts, void (*Body)(benchmark::State&, int)) {
    benchmark::RegisterBenchmark((Name + "_" + std::to_string(Accounts)).c_str(), Body, Accounts)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

void SymbolsTab(benchmark::State& State, int Accounts) {
    TBenchModel& M = BenchModel(Accounts);
    double Step = 0.0001;
    for (auto _ : State) {
        M.SymbolsTabBatch(Step);
        Step = -Step;
    }
}

void HedgeSymbols(benchmark::State& State, int Accounts) {
    TBenchModel& M = BenchModel(Accounts);
    double Step = 0.0001;
    for (auto _ : State) {
        M.HedgeSymbolsBatch(Step);
        Step = -Step;
    }
}

void PaintWhole(benchmark::State& State, int Accounts) {
    TBenchModel& M = BenchModel(Accounts);
    for (auto _ : State)
        M.PaintWhole(M.SymbolsGrid.get());
}

void UpdateOnly(benchmark::State& State, int Accounts) {
    TBenchModel& M = BenchModel(Accounts);
    double Step = 0.0001;
    for (auto _ : State) {
        M.MoveQuotes(Step);
        for (Structure::TSymbol* S : M.Symbols)
            RefreshSymbolsGridOnQuote(S, M.SymbolsGrid.get());
        RefreshHedgeSymbolsGridOnQuote(M.HedgeGrid.get(), M.Context);
        Step = -Step;
    }
}

// Every position counted into the sums again: what the sums add to a whole initial load.
void RecountSums(benchmark::State& State, int Accounts) {
    TBenchModel& M = BenchModel(Accounts);
    for (auto _ : State)
        M.Data.MainFilter()->HedgeSymbolSums().Recount();
}

void PlainWalk(benchmark::State& State, int Accounts) {
    TBenchModel& M = BenchModel(Accounts);
    for (auto _ : State)
        benchmark::DoNotOptimize(M.PlainWalk());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int AppArgc = 1;
    QApplication App(AppArgc, argv);
    // One model per size: the benchmarks of a size run together.
    for (const int Accounts : cSizes) {
        Register("SymbolsTabBatch", Accounts, SymbolsTab);
        Register("HedgeSymbolsBatch", Accounts, HedgeSymbols);
        Register("PlainAccountWalk", Accounts, PlainWalk);
        Register("PaintWhole", Accounts, PaintWhole);
        Register("UpdateOnly", Accounts, UpdateOnly);
        Register("RecountSums", Accounts, RecountSums);
    }
    benchmark::Initialize(&argc, argv);
    TMedianReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nmain-thread time per quote batch of %d symbols (median), goal under 2 ms and flat from 10,000 "
                "to 100,000 accounts:\n",
                cSymbols);
    for (const char* Name : {"SymbolsTabBatch", "HedgeSymbolsBatch"}) {
        const double Small = Reporter.Times[std::string(Name) + "_10000"];
        const double Large = Reporter.Times[std::string(Name) + "_100000"];
        const double Walk = Reporter.Times["PlainAccountWalk_100000"];
        std::printf("%-18s %7.3f ms at 10,000 accounts, %7.3f ms at 100,000 (x %.2f), %s; the walk over "
                    "every account per batch at 100,000: %.1f ms (x %.0f)\n",
                    Name, Small, Large, Small > 0 ? Large / Small : 0, Small < 2 && Large < 2 ? "met" : "NOT met",
                    Walk, Large > 0 ? Walk / Large : 0);
    }
    std::printf("for scale at 100,000 accounts: the whole symbols grid painted %.3f ms; the batch's cell updates "
                "alone %.3f ms; every position counted into the sums from scratch %.1f ms\n",
                Reporter.Times["PaintWhole_100000"], Reporter.Times["UpdateOnly_100000"],
                Reporter.Times["RecountSums_100000"]);
    Model.reset();
    return 0;
}
