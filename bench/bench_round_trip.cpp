// The round trip of a trivial request (the ping) through the request queue, the request thread
// and the hand-over of its outcome to the main thread, while the receive socket is idle and while
// it takes 50,000 quotes/s: the request must not wait behind the listen thread. The ratio is the
// link's p99 under the flood to the p99 of the same request sent by hand to the same peer.

#include "BenchReport.h"
#include "LinkBench.h"
#include "RawClient.h"

#include "NetworkLayer/EventPump.h"

#include <QEventLoop>
#include <QTimer>

namespace {

constexpr int cTrips = 400;

// One ping through the link, the main thread in its event loop until the outcome is handled.
double LinkTripMs(TConsoleSession& Session) {
    QEventLoop loop;
    bool done = false;
    const int64_t start = NowNs();
    int64_t end = 0;
    Session.Link->Ping([&](TBaseMessage*, TBaseMessage*, TRequestResult) {
        end = NowNs();
        done = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return end ? double(end - start) / 1e6 : 10000.0;
}

void Report(benchmark::State& State, const std::vector<double>& Trips) {
    State.counters["p50_ms"] = Percentile(Trips, 0.50);
    State.counters["p99_ms"] = Percentile(Trips, 0.99);
}

void BM_RawRoundTrip(benchmark::State& State) {
    std::vector<double> trips;
    for (auto _ : State) {
        State.PauseTiming();
        TRawClient client(SmallPeer().Port());
        State.ResumeTiming();
        for (int i = 0; i < cTrips; ++i) {
            const int64_t start = NowNs();
            client.Request(2025, {QVariant::fromValue<qint32>(i)}, false);
            trips.push_back(double(NowNs() - start) / 1e6);
        }
    }
    Report(State, trips);
}

void Trips(benchmark::State& State, bool Flood) {
    std::vector<double> trips;
    bool stopped = false;
    for (auto _ : State) {
        State.PauseTiming();
        TLoadedSession loaded(SmallPeer());
        // Enough quotes for the whole run at 50 a millisecond.
        TQuotePusher pusher(loaded.PeerSide, Flood ? 50 * 60000 : 0);
        if (Flood)
            pusher.Start(50);
        State.ResumeTiming();
        for (int i = 0; i < cTrips; ++i) {
            trips.push_back(LinkTripMs(*loaded.Session));
            stopped = stopped || pusher.Failed;
        }
        State.PauseTiming();
        loaded.Session.reset(); // the pusher's writes fail from here on and it ends
        pusher.Join();
        State.ResumeTiming();
    }
    if (stopped)
        State.SkipWithError("the flood stopped");
    Report(State, trips);
}

void BM_LinkRoundTripIdle(benchmark::State& State) {
    Trips(State, false);
}

void BM_LinkRoundTripUnderFlood(benchmark::State& State) {
    Trips(State, true);
}

} // namespace

BENCHMARK(BM_RawRoundTrip)->Apply(WholeRuns<3>);
BENCHMARK(BM_LinkRoundTripIdle)->Apply(WholeRuns<3>);
BENCHMARK(BM_LinkRoundTripUnderFlood)->Apply(WholeRuns<3>);

int main(int argc, char** argv) {
    TestApp();
    SmallPeer();
    TMedianReporter reporter;
    RunInterleaved(argc, argv, reporter);
    auto& raw = reporter.Counters["BM_RawRoundTrip"];
    auto& idle = reporter.Counters["BM_LinkRoundTripIdle"];
    auto& flood = reporter.Counters["BM_LinkRoundTripUnderFlood"];
    std::printf("round trip p50 / p99: by hand %.3f / %.3f ms, link idle %.2f / %.2f ms (goal: p99 < 1 ms), "
                "link under 50,000 quotes/s %.2f / %.2f ms (goal: p99 < 5 ms)\n",
                raw["p50_ms"], raw["p99_ms"], idle["p50_ms"], idle["p99_ms"], flood["p50_ms"],
                flood["p99_ms"]);
    if (raw["p99_ms"] > 0)
        std::printf("ratio link p99 under flood / by hand p99 (medians): %.1f\n",
                    flood["p99_ms"] / raw["p99_ms"]);
    benchmark::Shutdown();
    return 0;
}
