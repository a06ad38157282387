// Quote frames from the peer through the listen thread into the symbol list: the rate the link
// takes them at, and the latency from send to symbol list at a sustained 50,000 quotes/s. The
// ratio is the link's time per quote to merely receiving the same frames from the same peer.

#include "BenchReport.h"
#include "LinkBench.h"
#include "RawClient.h"

#include "NetworkLayer/EventPump.h"
#include "model/nlSymbolsList.h"

namespace {

constexpr int cFlood = 100000;        // frames of the unpaced runs
constexpr int cPerMs = 50;            // 50,000 quotes/s
constexpr int cPaced = cPerMs * 3000; // three seconds of it

// The link under test and what it saw: the arrival of each frame at the symbol list.
struct TQuoteLink {
    TLoadedSession Loaded{SmallPeer()};
    std::vector<int64_t> ArrivedNs;
    std::atomic<int> Arrived{0};
    explicit TQuoteLink(int Count) : ArrivedNs(size_t(Count), 0) {
        Loaded.Session->QuoteSeen = [this](const TKELMQuote& Q) {
            // QuoteTime carries the frame's index here, not a time, so each arrival can be matched
            // with its send. A negative value turns into a huge size_t and fails the range check
            // below.
            const auto i = size_t(Q.QuoteTime);
            // Zero means not yet arrived: a repeated index keeps its first arrival time and is not
            // counted twice, so Arrived counts distinct frames.
            if (i < ArrivedNs.size() && ArrivedNs[i] == 0) {
                ArrivedNs[i] = NowNs();
                // The time is stored before the count is raised with release. A waiter that reads
                // the full count with acquire therefore also sees every entry of ArrivedNs.
                Arrived.fetch_add(1, std::memory_order_release);
            }
        };
    }
    // False when frames are still missing at the time limit; the callers turn that into a
    // benchmark error.
    bool WaitAll() {
        return WaitFor([&] { return Arrived.load(std::memory_order_acquire) == int(ArrivedNs.size()); },
                       std::chrono::seconds(60));
    }
};

void BM_RawReceive(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        std::unique_ptr<TRawClient> client;
        // The client connects inside the callback, so that the pusher gets the peer's end of this
        // very connection.
        TQuotePusher pusher(
            ConnectAndFindSession(SmallPeer(),
                                  [&] { client = std::make_unique<TRawClient>(SmallPeer().Port()); }),
            cFlood);
        State.ResumeTiming();
        pusher.Start(0);
        // The comparison adds 1 for a quote frame and 0 for any other, so other frames are read
        // but not counted. The loop has no time limit and ends only after cFlood quotes.
        for (int i = 0; i < cFlood;)
            i += client->ReadFrame() == cQuoteMessageCode;
        pusher.Join();
    }
    State.SetItemsProcessed(State.iterations() * cFlood);
}

void BM_LinkIntoSymbolList(benchmark::State& State) {
    bool lost = false;
    for (auto _ : State) {
        State.PauseTiming();
        auto link = std::make_unique<TQuoteLink>(cFlood);
        TQuotePusher pusher(link->Loaded.PeerSide, cFlood);
        State.ResumeTiming();
        pusher.Start(0);
        lost = lost || !link->WaitAll();
        pusher.Join();
        State.PauseTiming();
        link.reset();
        State.ResumeTiming();
    }
    if (lost)
        State.SkipWithError("quotes lost");
    State.SetItemsProcessed(State.iterations() * cFlood);
}

void BM_LinkAt50000PerSecond(benchmark::State& State) {
    std::vector<double> latencies;
    double rate = 0;
    bool lost = false;
    for (auto _ : State) {
        State.PauseTiming();
        auto link = std::make_unique<TQuoteLink>(cPaced);
        TQuotePusher pusher(link->Loaded.PeerSide, cPaced);
        State.ResumeTiming();
        pusher.Start(cPerMs);
        lost = lost || !link->WaitAll();
        // The pusher must have ended before its SentNs is read below.
        pusher.Join();
        State.PauseTiming();
        const int64_t first = pusher.SentNs.front();
        const int64_t last = *std::max_element(link->ArrivedNs.begin(), link->ArrivedNs.end());
        // Counted from the first send to the last arrival, so the delay of the last quotes lowers
        // it: 150,000 quotes in 3.02 s give about 49,669 per second. Each iteration overwrites the
        // rate, while the latencies of all iterations are pooled for the percentiles.
        rate = cPaced / (double(last - first) / 1e9);
        for (size_t i = 0; i < pusher.SentNs.size(); ++i)
            latencies.push_back(double(link->ArrivedNs[i] - pusher.SentNs[i]) / 1e6);
        link.reset();
        State.ResumeTiming();
    }
    if (lost)
        State.SkipWithError("quotes lost");
    State.counters["quotes_per_s"] = rate;
    State.counters["p50_ms"] = Percentile(latencies, 0.50);
    State.counters["p99_ms"] = Percentile(latencies, 0.99);
}

} // namespace

BENCHMARK(BM_RawReceive)->Apply(WholeRuns<5>);
BENCHMARK(BM_LinkIntoSymbolList)->Apply(WholeRuns<5>);
BENCHMARK(BM_LinkAt50000PerSecond)->Apply(WholeRuns<3>);

int main(int argc, char** argv) {
    TestApp();
    SmallPeer();
    TMedianReporter reporter;
    RunInterleaved(argc, argv, reporter);
    auto& paced = reporter.Counters["BM_LinkAt50000PerSecond"];
    const double link = reporter.Times["BM_LinkIntoSymbolList"];
    const double raw = reporter.Times["BM_RawReceive"];
    // The median time is in milliseconds: 200 ms for the 100,000 frames gives 500,000 quotes/s. A
    // benchmark left out by a filter has no time and prints 0.
    std::printf("link flood: %.0f quotes/s; at 50,000 quotes/s: %.0f quotes/s sustained, p50 %.2f ms, "
                "p99 %.2f ms (goal: 50,000 quotes/s, p99 < 50 ms)\n",
                link > 0 ? cFlood / (link / 1e3) : 0.0, paced["quotes_per_s"], paced["p50_ms"],
                paced["p99_ms"]);
    // Both benchmarks move cFlood quotes per iteration, so the ratio of their times is also the
    // ratio per quote: 240 ms against 200 ms gives 1.20.
    if (raw > 0 && link > 0)
        std::printf("ratio link into symbol list / raw receive, time per quote (medians): %.2f\n",
                    link / raw);
    benchmark::Shutdown();
    return 0;
}
