// The initial load of a large broker (100,000 accounts, 300,000 positions): the time from the
// login to "initial load ended" (the subscription at its end) through the link, the dispatchers
// and the decoders into the model, as a ratio to merely receiving and inflating the same frames
// from the same peer in the same run. Prints the peak memory too.

#include "BenchReport.h"
#include "RawClient.h"
#include "e2e/Session_fixture.h"

#include "NetworkLayer/EventPump.h"

#include <chrono>
#include <malloc.h>
#include <memory>

namespace {

constexpr int cAccounts = 100000;
double PeerMemoryMiB = 0;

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
        client->Login();
        client->RequestInitialLoad();
        while (client->ReadFrame() != 24) {
        }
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
        session->SendLogin(TDemoDataSet::cSuperManager, TDemoDataSet::cPassword);
        const bool ended =
            PumpUntil([&] { return session->Main.Subscriptions > 0; }, std::chrono::minutes(5));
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
    benchmark::Shutdown();
    return 0;
}
