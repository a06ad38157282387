// The initial load of a large broker (100,000 accounts, 300,000 positions): the time from the
// login to "initial load ended" (the subscription at its end) through the link, the dispatchers
// and the decoders into the model, as a ratio to merely receiving and inflating the same frames
// from the same peer in the same run. The runs of the two are interleaved; each load is also set
// against the receiving runs beside it, which cancels most of a busy machine's drift. Prints the peak
// memory too. The peer runs in a child process, as a server runs elsewhere: this process's memory,
// allocator and threads are the console's alone. Both runs wait for the peer, whose own time swings
// by a third from run to run; fifteen of each keep the medians from following it.

#include "BenchReport.h"
#include "RawClient.h"
#include "e2e/Session_fixture.h"

#include "NetworkLayer/EventPump.h"

#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int cAccounts = 100000;
int PeerPort = 0;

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

// The main thread's event loop as the program runs it: asleep until an event comes, so a hand-over
// from the listen thread runs at once (a polling pump would add its sleeps to every hand-over).
template <class F> bool RunEventLoopUntil(F Done, std::chrono::milliseconds Limit) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    QTimer wake; // bounds each wait, so the time limit is seen without events
    wake.start(50);
    while (!Done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return Done();
}

// Forks the peer before this process has any thread, and returns its port (0 when it failed). The
// child serves until this process ends.
int StartPeerProcess() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 0;
    const pid_t child = fork();
    if (child < 0)
        return 0;
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(pipeEnds[0]);
        TDemoOptions o;
        o.Seed = 3;
        o.Accounts = cAccounts;
        o.PositionsPerAccount = 3;
        auto* peer = new TDemoPeer(o); // lives until the process is killed
        peer->SetQuoteInterval(3600 * 1000);
        const int port = peer->Start();
        if (write(pipeEnds[1], &port, sizeof port) != sizeof port)
            _exit(1);
        close(pipeEnds[1]);
        for (;;)
            pause();
    }
    close(pipeEnds[1]);
    int port = 0;
    if (read(pipeEnds[0], &port, sizeof port) != sizeof port)
        port = 0;
    close(pipeEnds[0]);
    return port;
}

void BM_ReceiveAndInflate(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        auto client = std::make_unique<TRawClient>(PeerPort);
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
        auto session = std::make_unique<TConsoleSession>(PeerPort);
        session->Connect();
        session->Main.StopQuoteThread();
        State.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        session->SendLogin(TDemoDataSet::cSuperManager, TDemoDataSet::cPassword);
        const bool ended =
            RunEventLoopUntil([&] { return session->Main.Subscriptions > 0; }, std::chrono::minutes(5));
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

BENCHMARK(BM_ReceiveAndInflate)->Apply(WholeRuns<15>);
BENCHMARK(BM_LoginToInitialLoadEnded)->Apply(WholeRuns<15>);

int main(int argc, char** argv) {
    PeerPort = StartPeerProcess();
    if (PeerPort == 0) {
        std::fprintf(stderr, "the peer did not start\n");
        return 1;
    }
    TestApp();
    TMedianReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double peak = PeakMemoryMiB();
    PrintGoal("console peak memory", peak, " MiB", 250);
    const double raw = reporter.Times["BM_ReceiveAndInflate"];
    const double load = reporter.Times["BM_LoginToInitialLoadEnded"];
    if (raw > 0 && load > 0)
        PrintGoal("initial load of 100,000 accounts and 300,000 positions / receive and inflate (medians)",
                  load / raw, "x", 1.1);
    int pairs = 0;
    const double neighbours = MedianOfNeighbourRatios(pairs);
    if (pairs > 0)
        std::printf("ratio of each load to the receiving runs beside it (median of %d): %.2f\n", pairs,
                    neighbours);
    benchmark::Shutdown();
    return 0;
}
