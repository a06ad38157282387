// The symbol list import of a large list, stage by stage, at three sizes: a server list of N
// symbols and a file of N lines of which half name server symbols (changed) and half are new
// (added), with "Remove unnecessary: Delete" so that the other half of the server's symbols are
// deleted (every tenth of them is the quote symbol of a kept one, so that its deletion is dropped).
// Stages: reading the file's text, preparing the change list (the file walked against the model,
// the trial on the copied list, the dependent-deletion check), and after the server has applied it
// the decoding of the server's list of N symbols into the model (one in five not tradable).
// Printed: each stage's time per symbol and its ratio to the smallest size's in the same run: about
// 1 for work that grows with the list, about N/1000 for work that grows with its square.

#include "admin/UpdateSymbolsList.h"
#include "messages/Messages_fixture.h"
#include "messages/Symbols_fixture.h"
#include "model/Structure.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace UpdateSymbolsList;
using namespace SymbolListCsv;

namespace {

constexpr int cSizes[] = {1000, 10000, 50000};

const QByteArray cHeader =
    "NAME;QUOTES_FEED;QUOTE_SYMBOL_CURRENCY;DESCRIPTION;SPREAD_BID;SPREAD_ASK;SPREAD_TYPE;"
    "SWAP_LONG;SWAP_SHORT;DELAY;STOP_LEVEL;DIGITS;GAPLEVEL;CALCULATION_TYPE_ID;"
    "MARGIN_CURRENCY;CONTRACT_SIZE;PERCENTAGE;COVERAGE_MARGIN_STRATEGY;SYMBOL_GROUP;"
    "COMMISSION;TRADE_FORBIDDEN;PROTOTYPE_SERVER_ID;ASSET;MINIMUM_LOT\r\n";

QString NameOf(int I) {
    return QStringLiteral("S%1").arg(I, 6, 10, QLatin1Char('0'));
}

// The model, the server's list and the file for a list of N symbols.
struct TImportCase {
    Structure::TSymbols Symbols;
    std::shared_ptr<nlSymbolsList::TSymbolsList> Server = std::make_shared<nlSymbolsList::TSymbolsList>();
    std::shared_ptr<TSymbolGroups> Groups = std::make_shared<TSymbolGroups>();
    Structure::TGroups AccountGroups;
    QByteArray Text;
    TSymbolCsvFile File;

    explicit TImportCase(int N) {
        auto G = std::make_shared<TSymbolGroup>();
        G->ID = 1;
        G->Name = QStringLiteral("Forex");
        Groups->Add(G);
        for (int I = 0; I < N; ++I) {
            const QString Name = NameOf(I);
            auto* M = Symbols.Add(new Structure::TSymbol);
            M->SetSymbolName(Name);
            M->QuoteSymbolCurrency = QStringLiteral("USD");
            M->MarginCurrency = QStringLiteral("USD");
            M->SymbolGroupID = 1;
            M->SetContractSize(100000);
            M->Percentage = 100;
            auto* S = Server->AddSymbol(Name);
            S->QuoteSymbolCurrency = QStringLiteral("USD");
            S->MarginCurrency = QStringLiteral("USD");
            S->ContractSize = 100000;
            S->Percentage = 100;
            S->SymbolGroupID = 1;
        }
        // Every tenth kept symbol quotes through one the file leaves out.
        for (int I = N / 2; I < N; I += 10)
            Symbols.At(I)->QuoteSymbolName = NameOf(I - N / 2);
        Text = cHeader;
        for (int I = N / 2; I < N + N / 2; ++I)
            Text += NameOf(I).toLatin1() +
                    ";Feed;USD;Text;1;2;0;0.5;-0.5;0;5;5;10;0;USD;100000;100;0;Forex;0;0;3;;0.01\r\n";
        QString Error;
        if (!ParseSymbolCsvText(Text, File, Error))
            std::fprintf(stderr, "the bench file does not read: %s\n", qPrintable(Error));
    }

    TSymbolImportContext Context() const {
        TSymbolImportContext C;
        C.Symbols = &Symbols;
        C.SymbolsList = Server.get();
        C.SymbolGroups = Groups.get();
        C.Groups = &AccountGroups;
        C.IsOrderWithSymbolExist = [](const QString&) { return false; };
        return C;
    }
};

TImportCase& CaseOf(int N) {
    static std::map<int, std::unique_ptr<TImportCase>> Cases;
    std::unique_ptr<TImportCase>& C = Cases[N];
    if (!C)
        C = std::make_unique<TImportCase>(N);
    return *C;
}

void BM_ReadFile(benchmark::State& State) {
    const TImportCase& C = CaseOf(int(State.range(0)));
    for (auto _ : State) {
        TSymbolCsvFile File;
        QString Error;
        benchmark::DoNotOptimize(ParseSymbolCsvText(C.Text, File, Error));
    }
}

void BM_Prepare(benchmark::State& State) {
    const TImportCase& C = CaseOf(int(State.range(0)));
    const TSymbolImportOptions Options{true, true, true, false};
    for (auto _ : State) {
        TPrepareResult R = PrepareSymbolsUpdate(C.File, Options, C.Context());
        if (!R.Send)
            State.SkipWithError(qPrintable(R.ErrorString.left(200)));
        State.counters["entries"] = double(R.ChangeList.size());
        benchmark::DoNotOptimize(R);
    }
}

// The server's list after a restart: message 17 into a model that held the list before the import.
void BM_ReloadList(benchmark::State& State) {
    const int N = int(State.range(0));
    QStringList Names;
    for (int I = 0; I < N; ++I)
        Names << NameOf(I);
    QVariantList Values{qint32(N)};
    for (int I = 0; I < N; ++I) {
        QVariantList Record = SymbolListRecord(Names.at(I), true);
        if (I % 5 == 0)
            Record[14] = qint32(ctNotTradable);
        Values << Record;
    }
    const std::unique_ptr<TBaseMessage> Mess = MakeMessage(17, Values);
    for (auto _ : State) {
        State.PauseTiming();
        auto Fixture = std::make_unique<TDecoderFixture>();
        State.ResumeTiming();
        Fixture->Messages.MessSymbolsList(*Mess);
        benchmark::DoNotOptimize(Fixture->Data().Symbols()->Count());
        State.PauseTiming();
        Fixture.reset();
        State.ResumeTiming();
    }
}

// The median real time of each benchmark by its whole run name ("BM_Prepare/1000/iterations:1/...").
class TRunMedians : public benchmark::ConsoleReporter {
public:
    TRunMedians() : ConsoleReporter(OO_Tabular) {} // no colours, as TMedianReporter
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
                Times[R.run_name.str()] = R.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(Runs);
    }
    // The time of a stage at a size; negative when it did not run.
    double Of(const char* Stage, int N) const {
        const std::string Prefix = std::string(Stage) + "/" + std::to_string(N) + "/";
        for (const auto& [Name, Time] : Times)
            if (Name.rfind(Prefix, 0) == 0)
                return Time;
        return -1;
    }
};

void Sizes(benchmark::internal::Benchmark* B) {
    for (int N : cSizes)
        B->Arg(N);
    B->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
}

BENCHMARK(BM_ReadFile)->Apply(Sizes);
BENCHMARK(BM_Prepare)->Apply(Sizes);
BENCHMARK(BM_ReloadList)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRunMedians Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nstage       ");
    for (int N : cSizes)
        std::printf(" %8d: ms   us/symbol  ratio", N);
    std::printf("\n");
    for (const char* Stage : {"BM_ReadFile", "BM_Prepare", "BM_ReloadList"}) {
        std::printf("%-12s", Stage + 3);
        double Base = 0;
        for (int N : cSizes) {
            const double Time = Reporter.Of(Stage, N);
            if (Time < 0) {
                std::printf(" %30s", "not run");
                continue;
            }
            const double PerSymbol = Time * 1000 / N;
            if (Base == 0)
                Base = PerSymbol;
            std::printf(" %12.1f %10.2f %6.2f", Time, PerSymbol, Base > 0 ? PerSymbol / Base : 0.0);
        }
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
