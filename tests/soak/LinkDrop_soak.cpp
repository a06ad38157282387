// The console's link against the test peer while the peer drops the connection 1,000 times at
// random points (mid-handshake, mid-frame, mid-answer, during a quote burst). After each drop the
// link connects again and logs in, as the main window's disconnected handler has it do. At the end
// the threads are those of the start, the live heap has grown by at most a few per cent since the
// 100th drop (the test's own ledger takes its room at the start, so the growth is the link's), no
// request was delivered (or reached the peer) twice, and every request ended: delivered once, or
// freed unanswered by the disconnect. The sanitizers of the build report anything else.
#include "NetworkLayer/Link_fixture.h"
#include "NetworkLayer/Unit_Server.h"

#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

#include <QDir>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes(); // the sanitizer's runtime has it
extern "C" void __sanitizer_print_memory_profile(size_t top_percent, size_t max_number_of_contexts);
#endif

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr int cDrops = 1000;
constexpr int cRequestCode = 2095; // answered by a message, with a quote burst on the receive socket
// Growth of the live heap allowed between the 100th and the last drop: what a drop leaves behind
// adds up over 900 drops, and a few per cent of the heap after 100 drops stays below a kilobyte a drop.
constexpr int cHeapGrowthPercent = 5;
constexpr int cMaxRequests = 1 << 16; // the ledger's room (a run asks about 9,000), taken at the start

// Bytes the program holds on the heap: the sanitizer's count when there is one (its own
// bookkeeping and quarantine aside), else the resident size.
int64_t LiveHeapBytes();

int ThreadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Kilobytes of a /proc/self/status line ("VmRSS", "VmHWM").
int64_t StatusKb(const char* Field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int64_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    return StatusKb("VmRSS") * 1024;
#endif
}

// What became of each request: delivered (how often, with which result), seen by the peer and freed.
// Its room is taken once at the start, so that the heap the soak measures is the link's alone.
struct TLedger {
    struct TEntry {
        uint8_t Delivered = 0;
        uint8_t AtPeer = 0;
        bool Freed = false;
        TRequestResult Result = rrSuccess;
    };
    std::mutex Lock;
    std::vector<TEntry> Entries = std::vector<TEntry>(cMaxRequests);
    bool Overflow = false; // an ID beyond the room: counted nowhere, and the soak fails

    TEntry* At(int Id) {
        if (Id > 0 && Id < cMaxRequests)
            return &Entries[size_t(Id)];
        Overflow = true;
        return nullptr;
    }
    bool Settled(int Id) {
        std::lock_guard<std::mutex> hold(Lock);
        const TEntry* E = At(Id);
        return !E || E->Freed;
    }
};

// Lives as long as the request's handler: its end is the request being freed.
struct TFreedMark {
    TFreedMark(TLedger* L, int I) : Ledger(L), Id(I) {}
    TFreedMark(const TFreedMark&) = delete; // a copy's end would count as the request's
    ~TFreedMark() {
        std::lock_guard<std::mutex> hold(Ledger->Lock);
        if (TLedger::TEntry* E = Ledger->At(Id))
            E->Freed = true;
    }
    TLedger* Ledger;
    int Id;
};

} // namespace

TEST(LinkSoak, SurvivesAThousandDropsAtRandomPoints) {
    TestApp();
    ResumeMainThreadCalls();
    TLedger ledger;
    const TKELMQuote quote(QStringLiteral("EURUSD"), 1.08512, 1.08527, 45000.5, 5, false);
    // A new peer every 100 drops, so the sessions it keeps for the tests do not count as growth.
    auto newPeer = [&] {
        auto peer = std::make_unique<TKelmTestServer>(true);
        peer->SetScript(2001, [](TPeerSession&, const TBaseMessage&) { return TPeerReply{}; });
        peer->SetScript(cRequestCode, [&](TPeerSession& session, const TBaseMessage& request) {
            {
                std::lock_guard<std::mutex> hold(ledger.Lock);
                if (TLedger::TEntry* E = ledger.At(request.ListParameters.value(0).Value.toInt()))
                    E->AtPeer = uint8_t(std::min(E->AtPeer + 1, 255));
            }
            TPeerReply reply;
            reply.BeforeResult << session.MessageFrame(1006, {QVariant(qint32(1))});
            reply.Answers << session.MessageFrame(147, {QVariant(QStringLiteral("initial data"))});
            for (int i = 0; i < 20; ++i)
                reply.Pushes << TPeerSession::QuoteFrame(quote);
            reply.Pushes << session.MessageFrame(16, {QVariant(qint32(2))}); // enciphered
            return reply;
        });
        peer->Start();
        return peer;
    };
    std::unique_ptr<TKelmTestServer> peer = newPeer();

    auto link =
        std::make_unique<TServerInterAction>(QStringLiteral("127.0.0.1"), peer->Port(), true, true, true);
    // The handshake's length: a budget below it cuts the handshake.
    auto handshake = [&] {
        const TPeerRSAKey& key = peer->RSAKey();
        return int(key.ModulusLine().size() + key.ExponentLine().size() + 4 + 4 + 64);
    };

    std::mt19937 random(20240531);
    std::vector<int> ids; // the requests of the current round
    std::map<QString, int> dropPoints;
    int logins = 0, nextId = 1;
    // The baseline after a first connect and disconnect: the link keeps its link-check timer
    // thread from its first connect on, and that thread is no leak.
    try {
        link->Connect(5000);
    } catch (const std::exception&) {
    }
    link->Disconnect();
    PumpUntil([] { return false; }, 200);
    const int threadsBefore = ThreadCount();
    int64_t heapWarm = 0;

    for (int drop = 0; drop < cDrops; ++drop) {
        if (drop > 0 && drop % 100 == 0) {
            peer.reset();
            if (drop == 100)
                heapWarm = LiveHeapBytes();
            std::printf("%d drops, %d logins, %d threads, live heap %lld KiB, %lld KiB resident\n", drop,
                        logins, ThreadCount(), (long long)LiveHeapBytes() / 1024,
                        (long long)StatusKb("VmRSS"));
            std::fflush(stdout);
            peer = newPeer();
            link->SetPort(peer->Port());
        }
        const bool inHandshake = random() % 4 == 0;
        peer->DropNextSessionAfter(inHandshake ? int64_t(random() % handshake())
                                               : handshake() + int64_t(random() % 20000));
        const size_t sessions = peer->Sessions().size();
        try {
            link->Connect(5000);
        } catch (const std::exception&) {
        }
        // Every request of the round before has ended: delivered, or freed unanswered by the
        // disconnect, or (queued while that went on) by this connect.
        ASSERT_TRUE(PumpUntil([&] {
            for (int id : ids)
                if (!ledger.Settled(id))
                    return false;
            return true;
        })) << "drop "
            << drop << ": a request was lost without a result; queued: " << link->RequestsQueue().Size();
        ids.clear();
        auto loggedIn = std::make_shared<bool>(false); // the handler may outlive this round
        if (link->ConnectedState()) {
            link->Authorize(
                1001, QStringLiteral("pass"),
                [loggedIn](TBaseMessage*, TBaseMessage*, TRequestResult r) { *loggedIn = r == rrSuccess; });
            // Requests keep the peer writing until its budget runs out and it goes away.
            const bool dropped = PumpUntil(
                [&] {
                    if (!link->ConnectedState())
                        return true;
                    if (*loggedIn && link->RequestsQueue().IsEmpty()) {
                        const int id = nextId++;
                        ids.push_back(id);
                        auto mark = std::make_shared<TFreedMark>(&ledger, id);
                        link->PushRequest(new TCallbackedMessage(
                            std::make_unique<TBaseMessage>(cRequestCode, QVariantList{QVariant(qint32(id))}),
                            [&ledger, mark, id](TBaseMessage*, TBaseMessage*, TRequestResult r) {
                                std::lock_guard<std::mutex> hold(ledger.Lock);
                                if (TLedger::TEntry* E = ledger.At(id)) {
                                    E->Delivered = uint8_t(std::min(E->Delivered + 1, 255));
                                    E->Result = r;
                                }
                            },
                            mptMiddle, 1, 147));
                    }
                    return false;
                },
                20000);
            ASSERT_TRUE(dropped) << "drop " << drop << ": the link never noticed the peer going away";
        }
        logins += *loggedIn;
        ASSERT_TRUE(PumpUntil([&] { return peer->Sessions().size() > sessions; })) << "drop " << drop;
        ++dropPoints[peer->Sessions().back()->DropPoint()];
    }

    link->Disconnect();
    PumpUntil([&] { return ThreadCount() <= threadsBefore; });
    const int threadsAfter = ThreadCount();
    peer.reset();
    const int64_t heapEnd = LiveHeapBytes();
#if defined(__SANITIZE_ADDRESS__)
    // KELM_SOAK_PROFILE=1: where the live heap's bytes were allocated, to find what drops leave behind.
    if (qEnvironmentVariableIsSet("KELM_SOAK_PROFILE"))
        __sanitizer_print_memory_profile(90, 40);
#endif
    link.reset(); // frees what was queued after the last disconnect

    std::lock_guard<std::mutex> hold(ledger.Lock);
    ASSERT_FALSE(ledger.Overflow) << "more than " << cMaxRequests << " requests: the ledger has no room";
    int delivered = 0, freed = 0;
    for (int id = 1; id < nextId; ++id) {
        const TLedger::TEntry& e = ledger.Entries[size_t(id)];
        delivered += e.Delivered > 0;
        freed += e.Freed;
        EXPECT_LE(e.Delivered, 1) << "request " << id << " delivered more than once";
        if (e.Delivered > 0 && e.Result == rrSuccess) {
            EXPECT_EQ(e.AtPeer, 1) << "request " << id << " succeeded unseen";
        }
        EXPECT_LE(e.AtPeer, 1) << "request " << id << " reached the peer twice";
    }
    EXPECT_EQ(freed, nextId - 1) << "every request is freed in the end";
    EXPECT_EQ(threadsAfter, threadsBefore);
    // The ledger's room is no part of the link's heap.
    const int64_t ledgerBytes = int64_t(ledger.Entries.size() * sizeof(TLedger::TEntry));
    EXPECT_LE((heapEnd - heapWarm) * 100, (heapWarm - ledgerBytes) * cHeapGrowthPercent)
        << "the live heap grew from " << heapWarm / 1024 << " KiB after 100 drops to " << heapEnd / 1024
        << " KiB at the end";
    EXPECT_GT(logins, cDrops / 2);

    std::printf("drops survived: %d of %d (handshake %d, query socket %d, receive socket %d, none %d)\n",
                cDrops, cDrops, dropPoints["handshake"], dropPoints["query"], dropPoints["receive"],
                dropPoints[QString()]);
    std::printf("logins: %d, requests: %d, delivered: %d\n", logins, nextId - 1, delivered);
    std::printf("threads before: %d, after: %d\n", threadsBefore, threadsAfter);
    std::printf("memory: live heap %lld KiB after 100 drops, %lld KiB at the end; peak resident %lld KiB\n",
                (long long)heapWarm / 1024, (long long)heapEnd / 1024, (long long)StatusKb("VmHWM"));
}
