#pragma once

// A logged-in console session on a small demo broker whose own quotes are off, and a pusher of
// quote frames at a set pace straight onto a session's receive socket: the quote and round-trip
// benchmarks' common ground.

#include "e2e/Session_fixture.h"

#include "model/Quote.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using TBenchClock = std::chrono::steady_clock;

inline int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(TBenchClock::now().time_since_epoch())
        .count();
}

// The peer's side of the client that connects in Connect: the session that was not there before
// and whose receive socket arrived.
template <class F> TPeerSessionPtr ConnectAndFindSession(TDemoPeer& Peer, F Connect) {
    const std::vector<TPeerSessionPtr> before = Peer.Server().Sessions();
    Connect();
    const auto end = TBenchClock::now() + std::chrono::seconds(5);
    while (TBenchClock::now() < end) {
        for (const TPeerSessionPtr& s : Peer.Server().Sessions())
            if (std::find(before.begin(), before.end(), s) == before.end() && s->HasReceiveSocket())
                return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// A session logged in and past its initial load, with the peer's side of it.
struct TLoadedSession {
    std::unique_ptr<TConsoleSession> Session;
    TPeerSessionPtr PeerSide;
    explicit TLoadedSession(TDemoPeer& Peer) {
        Session = std::make_unique<TConsoleSession>(Peer);
        PeerSide = ConnectAndFindSession(Peer, [&] { Session->Connect(); });
        Session->Main.StopQuoteThread(); // the refresh thread is the main window's, not the link's
        if (!PeerSide || !Session->LoginAndLoad())
            throw std::runtime_error("the session did not load");
    }
};

inline TDemoPeer& SmallPeer() {
    static TDemoPeer* peer = [] {
        TDemoOptions o;
        o.Seed = 9;
        o.Accounts = 200;
        auto* p = new TDemoPeer(o);       // lives for the whole run
        p->SetQuoteInterval(3600 * 1000); // the benchmarks push their own quotes
        p->Start();
        return p;
    }();
    return *peer;
}

// Quote frames of the peer's symbols in turn; the quote time carries the frame's sequence number,
// so the receiver knows which send it answers.
class TQuotePusher {
public:
    TQuotePusher(TPeerSessionPtr Target, int Count) : SentNs(size_t(Count)), FTarget(std::move(Target)) {
        FNames = SmallPeer().WithData([](TDemoDataSet& D) {
            QStringList n;
            for (const TDemoSymbol& s : D.Symbols)
                n << s.Name;
            return n;
        });
    }
    // Pushes every frame: PerMs frames each millisecond (0: as fast as the socket takes them, in
    // batches of 100). Returns at once; Join waits.
    void Start(int PerMs) {
        FThread = std::thread([this, PerMs] { Run(PerMs); });
    }
    void Join() {
        if (FThread.joinable())
            FThread.join();
    }
    ~TQuotePusher() { Join(); }
    std::vector<int64_t> SentNs; // the send time of each frame
    std::atomic<bool> Failed{false};

private:
    void Run(int PerMs) {
        const int count = int(SentNs.size());
        const int batch = PerMs > 0 ? PerMs : 100;
        const auto start = TBenchClock::now();
        for (int first = 0, tick = 0; first < count; first += batch, ++tick) {
            if (PerMs > 0)
                std::this_thread::sleep_until(start + std::chrono::milliseconds(tick));
            QByteArray frames;
            const int end = std::min(count, first + batch);
            const int64_t now = NowNs();
            for (int i = first; i < end; ++i) {
                const QString& name = FNames[i % FNames.size()];
                const double bid = 1.0 + (i % 1000) * 1e-5;
                frames += TPeerSession::QuoteFrame(TKELMQuote(name, bid, bid + 2e-4, double(i), 5, false));
                SentNs[size_t(i)] = now;
            }
            if (!FTarget->Push(frames)) {
                Failed = true;
                return;
            }
        }
    }
    TPeerSessionPtr FTarget;
    QStringList FNames;
    std::thread FThread;
};
