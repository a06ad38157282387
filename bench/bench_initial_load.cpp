// The initial load of a large broker (100,000 accounts, 300,000 positions): the time from the
// login to "initial load ended" (the subscription at its end) through the link, the dispatchers
// and the decoders into the model, as a ratio to merely receiving and inflating the same frames
// from the same peer in the same run. The runs of the two are interleaved; each load is also set
// against the receiving runs beside it, which cancels most of a busy machine's drift. Prints the peak
// memory too.

#include "BenchReport.h"
#include "RawClient.h"
#include "e2e/Session_fixture.h"

#include "NetworkLayer/EventPump.h"

#include <chrono>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr int cAccounts = 100000;
double PeerMemoryMiB = 0;

// Each timed run's wall time in the order the runs took place: a load is also compared with the
// receiving runs next to it, which met about the same load of the machine.
struct TRun {
    bool Load;
    double Seconds;
};
std::vector<TRun> Runs;

double SecondsSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The median over the loads of each load's time to the mean of the receiving runs just before and
// just after it.
double MedianOfNeighbourRatios(int& Pairs) {
    std::vector<double> Ratios;
    for (size_t I = 0; I < Runs.size(); ++I) {
        if (!Runs[I].Load)
            continue;
        double Sum = 0;
        int Count = 0;
        for (size_t J = I; J-- > 0;)
            if (!Runs[J].Load) {
                Sum += Runs[J].Seconds;
                ++Count;
                break;
            }
        for (size_t J = I + 1; J < Runs.size(); ++J)
            if (!Runs[J].Load) {
                Sum += Runs[J].Seconds;
                ++Count;
                break;
            }
        if (Count > 0 && Sum > 0)
            Ratios.push_back(Runs[I].Seconds / (Sum / Count));
    }
    Pairs = int(Ratios.size());
    return Percentile(Ratios, 0.5);
}

TDemoPeer& Peer() {
    static TDemoPeer* peer = [] {
        TDemoOptions o;
        o.Seed = 3;
        o.Accounts = cAccounts;
        o.PositionsPerAccount = 3;
        auto* p = new TDemoPeer(o); // lives for the whole run
        p->SetQuoteInterval(3600 * 1000);
        p->Start();
        PeerMemoryMiB = PeakMemoryMiB();
        return p;
    }();
    return *peer;
}

void BM_ReceiveAndInflate(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        auto client = std::make_unique<TRawClient>(Peer().Port());
        State.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        client->Login();
        client->RequestInitialLoad();
        while (client->ReadFrame() != 24) {
        }
        Runs.push_back({false, SecondsSince(start)});
        State.PauseTiming();
        client.reset();
        State.ResumeTiming();
    }
}

void BM_LoginToInitialLoadEnded(benchmark::State& State) {
    bool complete = true;
    for (auto _ : State) {
        State.PauseTiming();
        auto session = std::make_unique<TConsoleSession>(Peer());
        session->Connect();
        session->Main.StopQuoteThread();
        State.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        session->SendLogin(TDemoDataSet::cSuperManager, TDemoDataSet::cPassword);
        const bool ended =
            PumpUntil([&] { return session->Main.Subscriptions > 0; }, std::chrono::minutes(5));
        Runs.push_back({true, SecondsSince(start)});
        State.PauseTiming();
        complete = complete && ended && session->Main.Data->MainFilter()->Count() == cAccounts;
        session.reset();
        State.ResumeTiming();
    }
    if (!complete)
        State.SkipWithError("the initial load did not end or accounts are missing");
}

} // namespace

BENCHMARK(BM_ReceiveAndInflate)->Apply(WholeRuns<5>);
BENCHMARK(BM_LoginToInitialLoadEnded)->Apply(WholeRuns<5>);

int main(int argc, char** argv) {
    mallopt(M_ARENA_MAX, 1); // as the program does at its start
    TestApp();
    Peer();
    TMedianReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double peak = PeakMemoryMiB();
    std::printf("peak memory: %.0f MiB (the peer and its data set alone: %.0f MiB; the console's share: "
                "%.0f MiB, goal <= 400)\n",
                peak, PeerMemoryMiB, peak - PeerMemoryMiB);
    const double raw = reporter.Times["BM_ReceiveAndInflate"];
    const double load = reporter.Times["BM_LoginToInitialLoadEnded"];
    if (raw > 0 && load > 0)
        std::printf("ratio login to initial load ended / receive and inflate (medians): %.2f (goal <= 1.5)\n",
                    load / raw);
    int pairs = 0;
    const double neighbours = MedianOfNeighbourRatios(pairs);
    if (pairs > 0)
        std::printf("ratio of each load to the receiving runs beside it (median of %d): %.2f\n", pairs,
                    neighbours);
    benchmark::Shutdown();
    return 0;
}
