// The request side of the connection object against the scripted test peer on loopback: queue
// order, retries, results, answers, frames met while waiting, faults that put the query stream out
// of step, the login request and disconnecting in the middle of an exchange.

#include "Link_fixture.h"
#include "NetworkLayer/Unit_Server.h"

#include "ClientLayer/LogUnit.h"
#include "ClientLayer/RealIPUnit.h"
#include "NetworkLayer/unit_Messaging.h"
#include "testpeer/lib/KelmTestServer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

QByteArray BigEndian32(int32_t V) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint32_t(V) >> (24 - 8 * i)) & 0xFF);
    return b;
}

struct TDelivery {
    int Code;
    TRequestResult Result;
    int AnswerCode; // 0: none
};

class ServerInterActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ResumeMainThreadCalls();
        Port = Peer.Start();
        Server = std::make_unique<TServerInterAction>("127.0.0.1", Port, false, true, true);
        Server->InitEventHandlers(
            {}, [this](TReceiver*) { ++Disconnects; }, {},
            [this](TReceiver*, TBaseMessage* M) { Messages.push_back(M->MessageCode); }, {});
        Server->Connect(5000);
        Session = Peer.WaitForSession();
        ASSERT_TRUE(Session);
    }
    void TearDown() override {
        Server.reset();
        Peer.Stop();
    }

    TRequestAnswerHandler Recorder() {
        return [this](TBaseMessage* Req, TBaseMessage* Ans, TRequestResult R) {
            Delivered.push_back({Req->MessageCode, R, Ans ? Ans->MessageCode : 0});
        };
    }
    void Request(int Code, TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1, int AnswerCode = 0,
                 QVariantList Values = {QVariant(qint32(7))}) {
        Server->PushRequest(new TCallbackedMessage(std::make_unique<TBaseMessage>(Code, Values), Recorder(),
                                                   Priority, RepeatCount, AnswerCode));
    }
    void Script(int Code, std::vector<uint8_t> Results, QList<QByteArray> Before = {},
                QList<QByteArray> After = {}) {
        auto shared = std::make_shared<std::pair<std::mutex, std::vector<uint8_t>>>();
        shared->second = std::move(Results);
        Peer.SetScript(Code, [shared, Before, After](TPeerSession&, const TBaseMessage&) {
            std::lock_guard<std::mutex> hold(shared->first);
            TPeerReply reply;
            reply.Result = shared->second.front();
            if (shared->second.size() > 1)
                shared->second.erase(shared->second.begin());
            reply.BeforeResult = Before;
            if (reply.Result == 162)
                reply.Answers = After;
            return reply;
        });
    }
    int Sent(int Code) { return int(Session->RequestCodes().count(Code)); }

    TKelmTestServer Peer{false};
    int Port = 0;
    std::unique_ptr<TServerInterAction> Server;
    TPeerSessionPtr Session;
    std::vector<TDelivery> Delivered; // main thread only
    std::vector<int> Messages;        // main thread only
    std::atomic<int> Disconnects{0};
};

} // namespace

TEST_F(ServerInterActionTest, HighGoesBeforeMiddleBeforeLow) {
    // Hold the first request at the peer until the others are queued behind it.
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    Peer.SetScript(1, [&](TPeerSession&, const TBaseMessage&) {
        std::unique_lock<std::mutex> hold(m);
        cv.wait(hold, [&] { return open; });
        return TPeerReply{};
    });
    Request(1);
    ASSERT_TRUE(PumpUntil([&] { return Sent(1) == 1; }));
    Request(10, mptLow);
    Request(20, mptMiddle);
    Request(30, mptHigh);
    Request(21, mptMiddle);
    {
        std::lock_guard<std::mutex> hold(m);
        open = true;
    }
    cv.notify_all();
    ASSERT_TRUE(PumpUntil([&] { return Delivered.size() == 5; }));
    EXPECT_EQ(Session->RequestCodes(), (QList<int>{1, 30, 20, 21, 10}));
}

TEST_F(ServerInterActionTest, ResultsDecideRepeatsAndTheOneDelivery) {
    const struct {
        const char* Why;
        int Code;
        std::vector<uint8_t> Results;
        int Sends;
        TRequestResult Delivered;
    } cases[] = {
        {"no connection three times", 2013, {165}, 3, rrNoConnection},
        {"error then success", 2014, {160, 162}, 2, rrSuccess},
        {"final result sent once", 2015, {167}, 1, rrWrongPassword},
        {"byte without a value is a failure", 2016, {190}, 3, rrErrorOnServer},
    };
    for (const auto& c : cases) {
        Script(c.Code, c.Results);
        Delivered.clear();
        Request(c.Code, mptHigh, 3);
        ASSERT_TRUE(PumpUntil([&] { return Delivered.size() == 1; })) << c.Why;
        std::this_thread::sleep_for(50ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(Delivered.size(), 1u) << c.Why;
        EXPECT_EQ(Delivered[0].Result, c.Delivered) << c.Why;
        EXPECT_EQ(Sent(c.Code), c.Sends) << c.Why;
    }
    EXPECT_TRUE(Server->Connected());
}

TEST_F(ServerInterActionTest, AnswerIsTheFrameAfterSuccessAndFramesBeforeAreDispatched) {
    const QList<QByteArray> before{Session->MessageFrame(38, {QVariant(QString("feed"))}),
                                   Session->MessageFrame(5, {QVariant(qint32(1))})};
    Script(2013, {162}, before, {Session->MessageFrame(99, {QVariant(qint32(3))})}); // not the answer code
    Script(2014, {170}, {}, {Session->MessageFrame(98, {})});
    Request(2013, mptHigh, 1, 33);
    Request(2014, mptHigh, 1, 34);
    Request(2015); // reads on in step after both
    ASSERT_TRUE(PumpUntil([&] { return Delivered.size() == 3; }));
    EXPECT_EQ(Messages, (std::vector<int>{38, 5}));
    EXPECT_EQ(Delivered[0].AnswerCode, 99);
    EXPECT_EQ(Delivered[1].AnswerCode, 0);
    EXPECT_EQ(Delivered[1].Result, rrOperationForbidden);
    EXPECT_EQ(Delivered[2].Result, rrSuccess);
    EXPECT_GT(Server->GetReceivedBytes(), 0);
    EXPECT_GT(Server->GetSendByte(), 0);
}

TEST_F(ServerInterActionTest, ThousandFramesAreDispatchedTheNextPutsTheLinkDown) {
    QList<QByteArray> thousand;
    for (int i = 0; i < 1000; ++i)
        thousand << Session->MessageFrame(5, {QVariant(qint32(i))});
    Script(2013, {162}, thousand);
    Request(2013);
    ASSERT_TRUE(PumpUntil([&] { return Delivered.size() == 1; }, 60000ms));
    EXPECT_EQ(Messages.size(), 1000u);
    EXPECT_EQ(Delivered[0].Result, rrSuccess);
    EXPECT_TRUE(Server->Connected());

    Script(2014, {162}, thousand + QList<QByteArray>{Session->MessageFrame(5, {})});
    Request(2014);
    ASSERT_TRUE(PumpUntil([&] { return Delivered.size() == 2; }, 60000ms));
    EXPECT_EQ(Messages.size(), 2000u);
    EXPECT_EQ(Delivered[1].Result, rrNoConnection);
    EXPECT_TRUE(PumpUntil([&] { return !Server->ConnectedState(); }));
    EXPECT_FALSE(Server->Connected());
    EXPECT_GE(Disconnects.load(), 1);
}

TEST_F(ServerInterActionTest, OverlongFrameWhileWaitingPutsTheLinkDown) {
    // A length far beyond what a message met on the query socket may have; its body never comes.
    Script(2013, {162}, {BigEndian32(5) + BigEndian32(200000) + QByteArray(64, 'x')});
    Request(2013, mptHigh, 3);
    ASSERT_TRUE(PumpUntil([&] { return Delivered.size() == 1; }));
    EXPECT_EQ(Delivered[0].Result, rrNoConnection);
    EXPECT_EQ(Sent(2013), 1); // the link went down, so no try reached the peer again
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(PumpUntil([&] { return !Server->ConnectedState(); }));
    EXPECT_GE(Disconnects.load(), 1);
}

TEST_F(ServerInterActionTest, BrokenRequestIsMessageWrongAndNothingIsWritten) {
    Request(2013, mptHigh, 1, 0, {QVariant(qint32(1)), QVariant()});
    ASSERT_TRUE(PumpUntil([&] { return Delivered.size() == 1; }));
    EXPECT_EQ(Delivered[0].Result, rrMessageWrong);
    EXPECT_EQ(Server->sendByte.load(), 0);
    Request(2014); // the link is fine and in step
    ASSERT_TRUE(PumpUntil([&] { return Delivered.size() == 2; }));
    EXPECT_EQ(Session->RequestCodes(), (QList<int>{2014}));
}

TEST_F(ServerInterActionTest, DisconnectDuringExchangeReturnsPromptlyWithoutRunningEvents) {
    const struct {
        const char* Why;
        QList<QByteArray> Before;
    } cases[] = {
        {"waiting for a result that never comes", {}},
        {"waiting for the main thread to take a message", {Session->MessageFrame(5, {})}},
    };
    for (const auto& c : cases) {
        if (!Server->ConnectedState()) {
            Server->Connect(5000);
            Session = Peer.WaitForSession();
        }
        Peer.SetScript(2013, [&c](TPeerSession&, const TBaseMessage&) {
            TPeerReply reply;
            reply.SendResult = false;
            reply.BeforeResult = c.Before;
            return reply;
        });
        Delivered.clear();
        Request(2013);
        ASSERT_TRUE(PumpUntil([&] { return Sent(2013) == 1; })) << c.Why;
        std::this_thread::sleep_for(100ms); // the exchange now holds the lock (and waits for us)
        bool ranEvent = false;
        QMetaObject::invokeMethod(
            &TestApp(), [&] { ranEvent = true; }, Qt::QueuedConnection);
        const auto start = std::chrono::steady_clock::now();
        Server->Disconnect();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << c.Why;
        EXPECT_FALSE(ranEvent) << c.Why;
        EXPECT_FALSE(Server->ConnectedState());
        QCoreApplication::processEvents();
        EXPECT_TRUE(Delivered.empty()) << c.Why; // a request of an ending thread is not delivered
    }
}

TEST_F(ServerInterActionTest, DisconnectReleasesTheLockAndTheStateWhateverIsThrown) {
    // A disconnect handler that throws what is not a std::exception, on the disconnecting thread.
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> thrown{false};
    Server->InitEventHandlers({},
                              [&](TReceiver*) {
                                  if (std::this_thread::get_id() == caller && !thrown.exchange(true))
                                      throw 42;
                              },
                              {}, {}, {});
    EXPECT_ANY_THROW(Server->Disconnect());
    ASSERT_TRUE(thrown);
    EXPECT_FALSE(Server->ConnectedState());
    // The lock is recursive: only another thread can tell that it was let go.
    std::atomic<bool> taken{false};
    std::thread other([&] {
        // Generous: on a loaded machine the link's own threads may hold the lock a while.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!taken && std::chrono::steady_clock::now() < deadline) {
            if (Server->TryLock()) {
                Server->UnLock();
                taken = true;
            } else {
                std::this_thread::sleep_for(1ms);
            }
        }
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST_F(ServerInterActionTest, ReconnectUnderTheLockDoesNotWaitForTheOldRequestThread) {
    // As the archive pusher does: disconnect and connect again while holding the connection's lock,
    // with the old request thread waiting for that lock to send its request.
    std::atomic<bool> done{false};
    std::thread caller([&] {
        Server->Lock();
        Request(2013);
        while (!Server->RequestsQueue().IsEmpty()) // taken: the thread now waits for our lock
            std::this_thread::sleep_for(1ms);
        Server->Disconnect();
        Server->Connect(5000);
        Server->UnLock();
        done = true;
    });
    if (!PumpUntil([&] { return done.load(); }, 20000ms)) {
        ADD_FAILURE() << "Connect waited for the stopped request thread, which waits for its lock";
        std::abort(); // a deadlock: nothing can free the two threads
    }
    caller.join();
    Request(2014);
    ASSERT_TRUE(PumpUntil([&] {
        return std::any_of(Delivered.begin(), Delivered.end(),
                           [](const TDelivery& D) { return D.Code == 2014; });
    }));
    for (const TDelivery& d : Delivered)
        EXPECT_NE(d.Code, 2013); // the stopped thread's request is not delivered
    Server.reset();              // joins every request thread
    for (const TPeerSessionPtr& s : Peer.Sessions())
        EXPECT_EQ(s->RequestCodes().count(2013), 0); // nor sent on the new link
}

namespace {

// Its own part takes longer to build than one link-check interval; it notes calls into it that
// come before that part is done, and the link check's calls afterwards.
class TSlowlyBuiltServer : public TServerInterAction {
public:
    explicit TSlowlyBuiltServer(int Port) : TServerInterAction("127.0.0.1", Port, false, true, true) {
        WaitFor([this] { return CalledHalfBuilt.load(); },
                std::chrono::milliseconds(cLinkCheckInterval + 500));
        Built = true;
    }
    ~TSlowlyBuiltServer() override { StopWorkers(); }

    bool Connected() override {
        if (!Built)
            CalledHalfBuilt = true;
        else if (OnLinkCheckThread())
            ++LinkChecks;
        return TServerInterAction::Connected();
    }

    std::atomic<bool> Built{false};
    std::atomic<bool> CalledHalfBuilt{false};
    std::atomic<int> LinkChecks{0};

private:
    static bool OnLinkCheckThread() {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        return QByteArray(name).startsWith("TimerTry"); // the timer thread's name, cut to 15 bytes
    }
};

} // namespace

TEST(ServerInterActionLinkCheck, StartsOnlyOnceTheObjectIsWholeAndRunsAfterConnect) {
    TestApp();
    ResumeMainThreadCalls();
    TKelmTestServer peer(false);
    TSlowlyBuiltServer server(peer.Start());
    EXPECT_FALSE(server.CalledHalfBuilt);
    server.Connect(5000);
    EXPECT_TRUE(WaitFor([&] { return server.LinkChecks > 0; },
                        std::chrono::milliseconds(TServerInterAction::cLinkCheckInterval + 2000)));
}

namespace {

// When the first of Connect and Disconnect is about to store the state, runs the other one once on
// a second thread and gives it time to finish there.
class TInterleavingServer : public TServerInterAction {
public:
    explicit TInterleavingServer(int Port) : TServerInterAction("127.0.0.1", Port, false, true, true) {}
    ~TInterleavingServer() override {
        JoinOther();
        StopWorkers();
    }

    void Arm(bool AtStateStored) {
        FArmedAt = AtStateStored;
        FArmed = true;
    }
    void JoinOther() {
        if (FOther.joinable())
            FOther.join();
    }

protected:
    void BeforeConnectedStateStored(bool Value) override {
        if (Value != FArmedAt || !FArmed.exchange(false))
            return;
        FOther = std::thread([this, Value] {
            if (Value)
                Disconnect();
            else
                Connect(5000);
            FOtherDone = true;
        });
        WaitFor([this] { return FOtherDone.load(); }, 500ms);
    }

private:
    std::atomic<bool> FArmed{false};
    std::atomic<bool> FArmedAt{false};
    std::atomic<bool> FOtherDone{false};
    std::thread FOther;
};

} // namespace

TEST(ServerInterActionState, FollowsTheLastOfConnectAndDisconnect) {
    TestApp();
    ResumeMainThreadCalls();
    const struct {
        const char* Why;
        bool ConnectFirst; // else a Disconnect first, with a reconnect as it ends
        bool Last;         // the state the link ends in
    } cases[] = {
        {"a drop while connecting ends", true, false},
        {"a reconnect while disconnecting ends", false, true},
    };
    for (const auto& c : cases) {
        TKelmTestServer peer(false);
        TInterleavingServer server(peer.Start());
        if (!c.ConnectFirst)
            server.Connect(5000);
        server.Arm(c.ConnectFirst);
        if (c.ConnectFirst)
            server.Connect(5000);
        else
            server.Disconnect();
        server.JoinOther();
        EXPECT_EQ(server.Connected(), c.Last) << c.Why;
        EXPECT_EQ(server.ConnectedState(), c.Last) << c.Why;
    }
}

TEST(ArchiveRequester, RequestDroppedByFailedConnectIsAnsweredNoConnection) {
    TestApp();
    ResumeMainThreadCalls();
    int port;
    {
        TKelmTestServer probe(false);
        port = probe.Start();
    } // nobody listens there now
    TArchiveRequester archive("127.0.0.1", port, false, true);
    archive.ConnectionType = ctArchive;
    archive.SetSocketsInUse(siuOneSocketToSendAndRecieve);
    std::vector<TRequestResult> results;
    archive.GetQuoteArchiveLast(
        "EURUSD", cPeriodH1, 100,
        [&](TBaseMessage* Req, TBaseMessage*, TRequestResult R) {
            EXPECT_EQ(Req->MessageCode, 2018);
            results.push_back(R);
        },
        mptHigh, 1);
    ASSERT_TRUE(PumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, (std::vector<TRequestResult>{rrNoConnection}));
    EXPECT_FALSE(archive.Connected());
    EXPECT_TRUE(archive.RequestsQueue().IsEmpty());
}

TEST(ArchiveRequester, QueuesThroughItsOwnConnection) {
    TestApp();
    ResumeMainThreadCalls();
    TKelmTestServer peer(false);
    const int port = peer.Start();
    std::vector<QVariantList> seen;
    std::mutex m;
    peer.SetScript(2017, [&](TPeerSession&, const TBaseMessage& Req) {
        std::lock_guard<std::mutex> hold(m);
        QVariantList values;
        for (const TParameter& p : Req.ListParameters)
            values << p.Value;
        seen.push_back(values);
        return TPeerReply{};
    });
    TServerInterAction server("127.0.0.1", port, false, true, true);
    std::vector<TRequestResult> results;
    server.ArchiveReciever->GetQuoteArchive(
        "EURUSD", cPeriodD1, 45000.0, 45001.5,
        [&](TBaseMessage*, TBaseMessage*, TRequestResult R) { results.push_back(R); }, mptHigh, 1, false);
    ASSERT_TRUE(PumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results[0], rrSuccess);
    EXPECT_TRUE(server.ArchiveReciever->Connected());
    EXPECT_FALSE(server.Connected()); // the main connection stays as it was
    std::lock_guard<std::mutex> hold(m);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].size(), 4);
    EXPECT_EQ(seen[0][0].toString(), "EURUSD");
    EXPECT_EQ(seen[0][1].value<quint8>(), cPeriodD1);
    EXPECT_DOUBLE_EQ(seen[0][3].toDouble(), 45001.5);
}

namespace {

// The far side of an HTTP proxy that takes a CONNECT request and keeps the client waiting, so an
// archive connect stays under way as long as a test needs.
class TSilentProxy {
public:
    TSilentProxy() {
        FFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (bind(FFd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(FFd, 8) != 0 ||
            getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("cannot listen on loopback");
        FPort = ntohs(a.sin_port);
    }
    ~TSilentProxy() {
        for (int fd : FClients)
            close(fd);
        close(FFd);
    }
    int Port() const { return FPort; }

    // Accepts a client and reads its request through the blank line; -1 when none within TimeoutMs.
    int TakeRequest(int TimeoutMs) {
        pollfd p{FFd, POLLIN, 0};
        if (poll(&p, 1, TimeoutMs) != 1)
            return -1;
        const int fd = accept(FFd, nullptr, nullptr);
        if (fd < 0)
            return -1;
        FClients.push_back(fd);
        QByteArray got;
        while (!got.contains("\r\n\r\n")) {
            pollfd c{fd, POLLIN, 0};
            char b[256];
            if (poll(&c, 1, TimeoutMs) != 1)
                return -1;
            const ssize_t n = recv(fd, b, sizeof(b), 0);
            if (n <= 0)
                return -1;
            got.append(b, n);
        }
        return fd;
    }

private:
    int FFd = -1;
    int FPort = 0;
    std::vector<int> FClients;
};

// True when the client on Fd goes within TimeoutMs (what it sends meanwhile is skipped).
bool ClientGoes(int Fd, int TimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{Fd, POLLIN, 0};
        if (poll(&p, 1, 20) != 1)
            continue;
        char b[256];
        if (recv(Fd, b, sizeof(b), 0) <= 0)
            return true;
    }
    return false;
}

} // namespace

TEST(ArchiveRequester, DisconnectEndsAnArchiveConnectUnderWay) {
    TestApp();
    ResumeMainThreadCalls();
    TKelmTestServer peer(false);
    const int port = peer.Start();
    TSilentProxy proxy;
    TServerInterAction server("127.0.0.1", port, false, true, true);
    server.Connect(5000);
    TProxySettings viaProxy;
    viaProxy.Kind = pkHttpConnect;
    viaProxy.Host = QStringLiteral("127.0.0.1");
    viaProxy.Port = proxy.Port();
    server.ArchiveReciever->SetProxy(viaProxy);
    server.ArchiveReciever->GetQuoteArchiveLast(
        "EURUSD", cPeriodH1, 10, [](TBaseMessage*, TBaseMessage*, TRequestResult) {}, mptHigh, 1);
    const int client = proxy.TakeRequest(5000);
    ASSERT_GE(client, 0);

    server.Disconnect();
    // Let the client through only now: a connect still under way would complete.
    const QByteArray ok = "HTTP/1.1 200 OK\r\n\r\n";
    send(client, ok.constData(), ok.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(ClientGoes(client, 2000));
    EXPECT_FALSE(server.ArchiveReciever->Connected());
    EXPECT_FALSE(server.Connected());
    EXPECT_EQ(proxy.TakeRequest(300), -1); // nothing reconnects
}
