// Account arithmetic at scale: equity and margin of one account with 1,000 positions in 50
// symbols, and the filter sums over 100,000 accounts with 300,000 positions (each account holds two
// symbols, one of them on both sides). Each figure is printed in microseconds per
// call, then as a ratio to a baseline measured in the same run (a plain sum over as many doubles).
// The filter sums keep each account's figure between passes; they are measured as they stand and
// after a change that reaches every account: one symbol's coverage margin strategy or name changes
// (each account is asked whether it holds that symbol, and those that do are taken again), or every
// symbol is quoted (every account is taken again).

#include "BenchReport.h"

#include "model/Structure.h"
#include "model/nlSymbolsList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Structure;

namespace {

struct TBenchModel {
    TData Data;
    TGroup* Group = nullptr;

    explicit TBenchModel(int Accounts, int PositionsPerAccount, int SymbolCount) {
        // The server symbol list with the three coverage margin strategies in turn.
        auto List = std::make_shared<nlSymbolsList::TSymbolsList>();
        for (int S = 0; S < SymbolCount; ++S) {
            nlSymbolsList::TSymbol* Server = List->AddSymbol(QStringLiteral("SYM%1").arg(S));
            Server->Digits = 5;
            Server->ContractSize = 100000;
            Server->CoverageMarginStrategy = Unit_QueryTypes::TSymbolCoverageMarginStrategy(S % 3);
        }
        nlSymbolsList::SetSymbolsList(List);
        for (int S = 0; S < SymbolCount; ++S) {
            auto* Symbol = new TSymbol;
            Symbol->SetSymbolName(QStringLiteral("SYM%1").arg(S));
            Symbol->SetDigits(5);
            Symbol->SetBid(1.1 + S * 0.01);
            Symbol->SetAsk(1.1002 + S * 0.01);
            Data.Symbols()->Add(Symbol);
        }
        Group = Data.Groups()->Add(new TGroup(1));
        Group->DepositLocation = 1;
        TMainFilter* Main = Data.MainFilter();
        int PositionID = 1;
        for (int A = 1; A <= Accounts; ++A) {
            TTrader* T = Main->AddTrader(A);
            T->GroupID = 1;
            T->CurrentSums.SumInput = 10000;
            for (int P = 0; P < PositionsPerAccount; ++P) {
                auto* Position = new TPosition(PositionID++);
                Position->Client = T;
                // Position 2 takes position 0's symbol on the other side, so the margins net.
                const int Slot = (P == 2 && PositionsPerAccount <= 3) ? 0 : P;
                Position->Symbol = Data.Symbols()->At((A * 7 + Slot) % SymbolCount);
                Position->PositionType = (P % 2) ? 104 : 105;
                Position->Volume = 0.1;
                Position->OpenPrice = 1.1;
                Position->OpenContractSize = 100000;
                Position->Margin = 100 + P % 7;
                T->Positions->IsPositionAdded(Position);
            }
        }
        Data.RelinkGroups();
    }
};

TBenchModel& BigAccount() {
    static TBenchModel Model(1, 1000, 50);
    return Model;
}

TBenchModel& ManyAccounts() {
    static TBenchModel Model(100000, 3, 50);
    return Model;
}

void BM_Baseline_SumOf1000Doubles(benchmark::State& State) {
    std::vector<double> Values(1000, 1.5);
    for (auto _ : State) {
        double Sum = 0;
        for (double V : Values) {
            Sum += V;
        }
        benchmark::DoNotOptimize(Sum);
    }
}

void BM_AccountEquity_1000Positions50Symbols(benchmark::State& State) {
    TTrader* T = BigAccount().Data.MainFilter()->GetTrader(0);
    for (auto _ : State) {
        benchmark::DoNotOptimize(T->Equity());
    }
}

void BM_AccountMargin_1000Positions50Symbols(benchmark::State& State) {
    TTrader* T = BigAccount().Data.MainFilter()->GetTrader(0);
    for (auto _ : State) {
        benchmark::DoNotOptimize(T->Margin());
    }
}

void BM_Baseline_SumOf100000Doubles(benchmark::State& State) {
    std::vector<double> Values(100000, 1.5);
    for (auto _ : State) {
        double Sum = 0;
        for (double V : Values) {
            Sum += V;
        }
        benchmark::DoNotOptimize(Sum);
    }
}

void BM_FilterPladge_100000Accounts300000Positions(benchmark::State& State) {
    TMainFilter* Main = ManyAccounts().Data.MainFilter();
    for (auto _ : State) {
        benchmark::DoNotOptimize(Main->Pladge());
    }
}

void BM_FilterProfitByPosition_100000Accounts300000Positions(benchmark::State& State) {
    TMainFilter* Main = ManyAccounts().Data.MainFilter();
    for (auto _ : State) {
        benchmark::DoNotOptimize(Main->ProfitByPosition());
    }
}

// The same sums after a change: a coverage margin strategy changes before each margin pass, every
// symbol is quoted before each profit pass.
void BM_FilterPladgeAfterStrategyChange_100000Accounts300000Positions(benchmark::State& State) {
    TMainFilter* Main = ManyAccounts().Data.MainFilter();
    nlSymbolsList::TSymbol* Server = nlSymbolsList::SymbolsList()->GetFI(QStringLiteral("SYM0"));
    for (auto _ : State) {
        State.PauseTiming();
        Server->CoverageMarginStrategy =
            Unit_QueryTypes::TSymbolCoverageMarginStrategy((int(Server->CoverageMarginStrategy) + 1) % 3);
        State.ResumeTiming();
        benchmark::DoNotOptimize(Main->Pladge());
    }
}

// A renamed symbol moves in the names' order: the names of the accounts that hold it are sorted and
// netted again.
void BM_FilterPladgeAfterRename_100000Accounts300000Positions(benchmark::State& State) {
    TMainFilter* Main = ManyAccounts().Data.MainFilter();
    TSymbol* Symbol = ManyAccounts().Data.Symbols()->At(0);
    for (auto _ : State) {
        State.PauseTiming();
        Symbol->SetSymbolName(Symbol->SymbolName() == QStringLiteral("SYM0") ? QStringLiteral("ZZZ0")
                                                                             : QStringLiteral("SYM0"));
        State.ResumeTiming();
        benchmark::DoNotOptimize(Main->Pladge());
    }
    // The other benchmarks see the symbol under its server name again.
    Symbol->SetSymbolName(QStringLiteral("SYM0"));
}

void BM_FilterProfitAfterQuotes_100000Accounts300000Positions(benchmark::State& State) {
    TBenchModel& Model = ManyAccounts();
    TMainFilter* Main = Model.Data.MainFilter();
    // Every pass sees other prices than the pass before, in whichever run of the benchmark.
    static int Round = 0;
    for (auto _ : State) {
        State.PauseTiming();
        const double Shift = (++Round % 2) * 0.0001;
        for (int S = 0; S < Model.Data.Symbols()->Count(); ++S) {
            TSymbol* Symbol = Model.Data.Symbols()->At(S);
            Symbol->SetBid(1.1 + S * 0.01 + Shift);
            Symbol->SetAsk(1.1002 + S * 0.01 + Shift);
        }
        State.ResumeTiming();
        benchmark::DoNotOptimize(Main->ProfitByPosition());
    }
}

void BM_PositionByID_100000Accounts(benchmark::State& State) {
    TData& Data = ManyAccounts().Data;
    int ID = 1;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Data.PositionByID(ID));
        ID = ID % 100000 + 1;
    }
}

void BM_MainFilterLookupByID_100000Accounts(benchmark::State& State) {
    TMainFilter* Main = ManyAccounts().Data.MainFilter();
    int ID = 1;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Main->TraderByID(ID));
        ID = ID % 100000 + 1;
    }
}

} // namespace

BENCHMARK(BM_Baseline_SumOf1000Doubles)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AccountEquity_1000Positions50Symbols)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AccountMargin_1000Positions50Symbols)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Baseline_SumOf100000Doubles)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FilterPladge_100000Accounts300000Positions)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FilterProfitByPosition_100000Accounts300000Positions)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FilterPladgeAfterStrategyChange_100000Accounts300000Positions)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FilterPladgeAfterRename_100000Accounts300000Positions)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FilterProfitAfterQuotes_100000Accounts300000Positions)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PositionByID_100000Accounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainFilterLookupByID_100000Accounts)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    std::vector<char*> Args(argv, argv + argc);
    char Interleave[] = "--benchmark_enable_random_interleaving=true";
    Args.push_back(Interleave);
    int Count = int(Args.size());
    benchmark::Initialize(&Count, Args.data());
    TMedianReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const auto Ratio = [&](const char* Name, const char* Baseline) {
        const double Time = Reporter.Times[Name];
        const double Base = Reporter.Times[Baseline];
        return Time > 0 && Base > 0 ? Time / Base : -1.0;
    };
    // A figure whose benchmarks did not run (a filter) is left out.
    const auto Goal = [](const char* Figure, double Value, double AtMost) {
        if (Value > 0)
            PrintGoal(Figure, Value, "x", AtMost);
    };
    std::printf("ratio account equity, 1,000 positions / plain sum (medians): %.1f\n",
                Ratio("BM_AccountEquity_1000Positions50Symbols", "BM_Baseline_SumOf1000Doubles"));
    std::printf("ratio account margin, 1,000 positions / plain sum (medians): %.1f\n",
                Ratio("BM_AccountMargin_1000Positions50Symbols", "BM_Baseline_SumOf1000Doubles"));
    Goal("filter margin sum, kept / plain sum",
         Ratio("BM_FilterPladge_100000Accounts300000Positions", "BM_Baseline_SumOf100000Doubles"), 100);
    Goal("filter profit sum, kept / plain sum",
         Ratio("BM_FilterProfitByPosition_100000Accounts300000Positions", "BM_Baseline_SumOf100000Doubles"),
         100);
    Goal("filter sums after a strategy change / plain sum",
         Ratio("BM_FilterPladgeAfterStrategyChange_100000Accounts300000Positions",
               "BM_Baseline_SumOf100000Doubles"),
         30);
    Goal("filter sums after a rename / plain sum",
         Ratio("BM_FilterPladgeAfterRename_100000Accounts300000Positions", "BM_Baseline_SumOf100000Doubles"),
         30);
    Goal("filter sums after quotes of every symbol / plain sum",
         Ratio("BM_FilterProfitAfterQuotes_100000Accounts300000Positions", "BM_Baseline_SumOf100000Doubles"),
         30);
    benchmark::Shutdown();
    return 0;
}
