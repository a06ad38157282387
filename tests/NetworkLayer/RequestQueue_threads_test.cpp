/*
 * Runs the request thread and its priority queue against a scripted server in place of a network.
 * A test pushes requests into the queue, the thread takes them and passes them to the server, and
 * the handler notes each delivery, so that what was sent can be compared with what was reported.
 * Test and request thread share the server and the delivery list, so each has its own mutex;
 * result scripts are filled in before a thread is started. The MessagePriorityQueue tests use the
 * queue alone, some with threads of their own.
 */
#include "Link_fixture.h"
#include "NetworkLayer/threadMessageQueueProccess.h"

#include "ClientLayer/LogUnit.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Plays the connection: answers each attempt with the next scripted result byte of its code and
// records what was sent. A gate lets a test queue several requests before the first goes out.
class TScriptedServer : public IRequestServer {
public:
    // Guards Open and Sent and the use of Results during an attempt. Tests write Results and clear
    // Sent without it, but only while no request thread exists.
    std::mutex M;
    std::condition_variable Opened;
    bool Open = true;
    QMap<int, std::vector<uint8_t>> Results; // per code; the last one repeats
    std::vector<int> Sent;

    uint8_t InteractWithServer(TBaseMessage* Mess) override {
        std::unique_lock<std::mutex> hold(M);
        // The wait gives up M while the gate is closed, so SetOpen and SentCodes can still get in.
        // It has no time limit: a test that closes the gate has to open it again.
        Opened.wait(hold, [this] { return Open; });
        // A broken request is answered before it is recorded, so it never shows up in Sent.
        if (Mess->IsWrong())
            return 161;
        Sent.push_back(Mess->MessageCode);
        // A code without a script gets an empty one here and is answered 162, so tests script only
        // the codes that should behave otherwise.
        auto& script = Results[Mess->MessageCode];
        if (script.empty())
            return 162;
        const uint8_t r = script.front();
        // With {160, 162} the first attempt returns 160 and leaves {162}; the second returns 162,
        // which stays for any later attempt.
        if (script.size() > 1)
            script.erase(script.begin());
        return r;
    }
    uint8_t InteractAndReadMessage(TBaseMessage* messOut, int,
                                   std::unique_ptr<TBaseMessage>& messIn) override {
        // This call locks M itself. The mutex is not recursive, so it must not be held here
        // already.
        const uint8_t r = InteractWithServer(messOut);
        // The answer has a code no test asks for, which shows that a delivered answer is this very
        // object. After any other result messIn is left untouched.
        if (r == 162)
            messIn = std::make_unique<TBaseMessage>(4242);
        return r;
    }
    void SetOpen(bool Value) {
        std::lock_guard<std::mutex> hold(M);
        Open = Value;
        Opened.notify_all();
    }
    std::vector<int> SentCodes() {
        std::lock_guard<std::mutex> hold(M);
        return Sent;
    }
};

// One handler call, kept as plain values so that it can be checked after the messages are gone.
struct TDelivery {
    int Code;
    TRequestResult Result;
    int AnswerCode; // 0: none
};

// Thread objects are locals of the tests or of RunUntil, so they are destroyed before the queue,
// server and delivery list they work on.
class RequestThreadTest : public ::testing::Test {
protected:
    TMessagePriorityQueue Queue;
    TScriptedServer Server;
    std::mutex M;
    std::vector<TDelivery> Delivered;

    void Push(int Code, TMessagePriorityTypes Priority, int RepeatCount, int AnswerCode = 0,
              QVariantList Values = {QVariant(qint32(1))}) {
        auto handler = [this](TBaseMessage* Req, TBaseMessage* Ans, TRequestResult R) {
            // The handler may run on the request thread while the test polls Deliveries.
            std::lock_guard<std::mutex> hold(M);
            Delivered.push_back({Req->MessageCode, R, Ans ? Ans->MessageCode : 0});
        };
        Queue.Push(new TCallbackedMessage(std::make_unique<TBaseMessage>(Code, Values), handler, Priority,
                                          RepeatCount, AnswerCode));
    }
    std::vector<TDelivery> Deliveries() {
        std::lock_guard<std::mutex> hold(M);
        return Delivered;
    }
    // Runs the thread until Count deliveries arrived (delivery inline: this test has no main loop).
    void RunUntil(size_t Count) {
        TProccessMessageQueueThread thread(&Queue, &Server, {});
        ASSERT_TRUE(WaitFor([&] { return Deliveries().size() >= Count; }));
        std::this_thread::sleep_for(30ms); // nothing more may come
    }
};

} // namespace

// All four requests are queued before the thread starts, so the order depends on the levels and
// not on timing: 3 is high, 2 and 4 share the middle level in push order, 1 is low.
TEST_F(RequestThreadTest, HigherLevelsGoFirstAndOneLevelKeepsItsOrder) {
    Push(1, mptLow, 1);
    Push(2, mptMiddle, 1);
    Push(3, mptHigh, 1);
    Push(4, mptMiddle, 1);
    RunUntil(4);
    EXPECT_EQ(Server.SentCodes(), (std::vector<int>{3, 2, 4, 1}));
}

// RepeatCount is the total number of tries, the first included: 3 with a lasting 165 gives three
// sends. However many tries were made, the handler is called once, with the last result.
TEST_F(RequestThreadTest, RetriesUntilFinalResultOrTriesRunOut) {
    const struct {
        const char* Why;
        std::vector<uint8_t> Results;
        int RepeatCount;
        size_t Sends;
        TRequestResult Delivered;
    } cases[] = {
        {"no connection each time", {165, 165, 165}, 3, 3, rrNoConnection},
        {"error then success", {160, 162}, 3, 2, rrSuccess},
        {"wrong password is final", {167}, 3, 1, rrWrongPassword},
        {"operation forbidden is final", {170}, 5, 1, rrOperationForbidden},
        {"single try", {160}, 1, 1, rrErrorOnServer},
        {"no value for the byte: a failure", {190}, 1, 1, rrErrorOnServer},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, and the last byte of a script is never used up, so script
        // and records are reset each time.
        Server.Results[2001] = c.Results;
        Server.Sent.clear();
        Delivered.clear();
        Push(2001, mptHigh, c.RepeatCount);
        RunUntil(1);
        EXPECT_EQ(Server.SentCodes().size(), c.Sends) << c.Why;
        ASSERT_EQ(Deliveries().size(), 1u) << c.Why;
        EXPECT_EQ(Deliveries()[0].Result, c.Delivered) << c.Why;
    }
}

// Request 10 gets 160 with one try left and is queued again at the end of its level; 11 goes out
// next, then 10 gets 162.
TEST_F(RequestThreadTest, RepeatedRequestGoesBehindThoseQueuedMeanwhile) {
    Server.SetOpen(false);
    Server.Results[10] = {160, 162};
    Push(10, mptHigh, 2);
    Push(11, mptHigh, 1);
    TProccessMessageQueueThread thread(&Queue, &Server, {});
    Server.SetOpen(true);
    ASSERT_TRUE(WaitFor([&] { return Deliveries().size() == 2; }));
    EXPECT_EQ(Server.SentCodes(), (std::vector<int>{10, 11, 10}));
}

// Both requests ask for an answer. 2013 ends with 162 and brings 4242; 2014 ends with 170, so its
// handler gets a null answer, noted as 0.
TEST_F(RequestThreadTest, AnswerTravelsOnlyWithSuccess) {
    Server.Results[2013] = {162};
    Server.Results[2014] = {170};
    Push(2013, mptHigh, 1, 33);
    Push(2014, mptHigh, 1, 34);
    RunUntil(2);
    const auto d = Deliveries();
    EXPECT_EQ(d[0].AnswerCode, 4242);
    EXPECT_EQ(d[1].AnswerCode, 0);
}

TEST_F(RequestThreadTest, BrokenRequestIsDeliveredAsMessageWrongWithoutSending) {
    // The invalid QVariant among the values is what makes this request broken.
    Push(2001, mptHigh, 1, 0, {QVariant(qint32(1)), QVariant()});
    RunUntil(1);
    EXPECT_TRUE(Server.SentCodes().empty());
    EXPECT_EQ(Deliveries()[0].Result, rrMessageWrong);
}

// The closed gate holds a request in flight while the thread is told to end, so its result arrives
// when the thread is already stopping. 2013 is then dropped silently, while 2002 still reaches its
// handler.
TEST_F(RequestThreadTest, EndingThreadDeliversOnlyDemoAccountOpening) {
    Server.SetOpen(false);
    Push(2013, mptHigh, 1);
    {
        TProccessMessageQueueThread thread(&Queue, &Server, {});
        // A set LastMessage shows that the thread has taken the request; ending it earlier could
        // leave the request in the queue.
        ASSERT_TRUE(WaitFor([&] { return thread.LastMessage.load() != nullptr; }));
        // Terminate has to come before the gate opens, otherwise the request could finish as a
        // normal delivery. The gate has to open before the block ends, or the thread would stay
        // stuck in the server call.
        thread.Terminate();
        Server.SetOpen(true);
    }
    EXPECT_TRUE(Deliveries().empty());

    Server.SetOpen(false);
    Push(2002, mptHigh, 1);
    {
        TProccessMessageQueueThread thread(&Queue, &Server, {});
        ASSERT_TRUE(WaitFor([&] { return thread.LastMessage.load() != nullptr; }));
        thread.Terminate();
        Server.SetOpen(true);
    }
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Deliveries()[0].Code, 2002);
}

TEST_F(RequestThreadTest, DeliveryRunsThroughTheMainThreadCallerAndSurvivesHandlerFailure) {
    std::atomic<int> viaCaller{0};
    auto caller = [&](const std::function<void()>& Call) {
        // Counted before the call, so the delivery whose handler throws is included.
        ++viaCaller;
        Call();
    };
    Queue.Push(new TCallbackedMessage(
        std::make_unique<TBaseMessage>(5, QVariantList{QVariant(qint32(1))}),
        [](TBaseMessage*, TBaseMessage*, TRequestResult) { throw std::runtime_error("handler failed"); },
        mptHigh, 1, 0));
    // Queued behind the throwing request on the same level: its delivery proves that the thread
    // carried on after the exception.
    Push(6, mptHigh, 1);
    TProccessMessageQueueThread thread(&Queue, &Server, caller);
    ASSERT_TRUE(WaitFor([&] { return Deliveries().size() == 1; }));
    EXPECT_EQ(viaCaller, 2);
}

TEST(MessagePriorityQueue, ClearFreesEveryLevelAndPopOfEmptyGivesNone) {
    TMessagePriorityQueue q;
    int handled = 0;
    for (auto p : {mptLow, mptMiddle, mptHigh})
        q.Push(new TCallbackedMessage(
            std::make_unique<TBaseMessage>(1), [&](auto, auto, auto) { ++handled; }, p, 1, 0));
    EXPECT_EQ(q.Size(), 3);
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.Pop(), nullptr);
    // Clear drops requests without calling their handlers.
    EXPECT_EQ(handled, 0);
}

// Consumer and clearer compete for the same requests while the test pushes. A request handed out
// twice would be deleted twice.
TEST(MessagePriorityQueue, ConcurrentPushPopAndClearLoseNothingTwice) {
    TMessagePriorityQueue q;
    std::atomic<int> popped{0};
    std::atomic<bool> stop{false};
    std::thread consumer([&] {
        while (!stop) {
            if (TCallbackedMessage* m = q.Pop()) {
                ++popped;
                // Whoever pops a request owns it.
                delete m;
            }
        }
    });
    std::thread clearer([&] {
        for (int i = 0; i < 200; ++i)
            q.Clear();
    });
    // The remainder spreads the requests over the values 0, 1 and 2, so all three levels are in
    // use.
    for (int i = 0; i < 2000; ++i)
        q.Push(new TCallbackedMessage(std::make_unique<TBaseMessage>(i), {}, TMessagePriorityTypes(i % 3), 1,
                                      0));
    clearer.join();
    stop = true;
    consumer.join();
    // The consumer may stop with requests still queued, so the rest is cleared before the check.
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
    // Clear takes an unknown share, so only an upper bound can be checked.
    EXPECT_LE(popped.load(), 2000);
}

// The request thread sleeps on the queue: a push or a stop must end the wait, not its time limit.
TEST(MessagePriorityQueue, WaitEndsOnPushAndOnStopLongBeforeItsLimit) {
    const struct {
        const char* Why;
        bool Push;
    } cases[] = {{"a request pushed", true}, {"stop set and woken", false}};
    for (const auto& c : cases) {
        TMessagePriorityQueue q;
        std::atomic<bool> stop{false};
        std::atomic<bool> waiting{false};
        // Needs no lock: the waiter writes it and the test reads it only after join.
        auto waited = std::chrono::steady_clock::duration::zero();
        std::thread waiter([&] {
            waiting = true;
            const auto start = std::chrono::steady_clock::now();
            q.WaitForRequest(std::chrono::milliseconds(60000), stop);
            waited = std::chrono::steady_clock::now() - start;
        });
        ASSERT_TRUE(WaitFor([&] { return waiting.load(); }));
        std::this_thread::sleep_for(20ms); // most likely inside the wait by now
        if (c.Push) {
            q.Push(new TCallbackedMessage(std::make_unique<TBaseMessage>(1), {}, mptLow, 1, 0));
        } else {
            // The flag is set before the wake-up; a waiter woken first could still find it false
            // and go on sleeping.
            stop = true;
            q.Wake();
        }
        waiter.join();
        // A missed wake-up would last the full 60 seconds, so half of that tells the two apart
        // even on a slow machine.
        EXPECT_LT(waited, 30s) << c.Why;
    }
    // With a request waiting or the stop set, no wait at all.
    TMessagePriorityQueue q;
    // The queue is empty here, so it is the stop flag alone that lets the call return at once.
    std::atomic<bool> stop{true};
    const auto start = std::chrono::steady_clock::now();
    q.WaitForRequest(std::chrono::milliseconds(60000), stop);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST_F(RequestThreadTest, RequestQueuedWithoutSignalIsStillTakenByTheRegularLook) {
    TProccessMessageQueueThread thread(&Queue, &Server, {});
    std::this_thread::sleep_for(30ms); // the thread is waiting on the empty queue
    // Pushing straight into one level goes around the Push of the whole queue, so the sleeping
    // thread gets no signal. It finds the request only because its wait is limited and it then
    // looks again.
    Queue.Queues[mptHigh].PushMess(new TCallbackedMessage(
        std::make_unique<TBaseMessage>(7, QVariantList{QVariant(qint32(1))}),
        [this](TBaseMessage* Req, TBaseMessage*, TRequestResult R) {
            std::lock_guard<std::mutex> hold(M);
            Delivered.push_back({Req->MessageCode, R, 0});
        },
        mptHigh, 1, 0));
    ASSERT_TRUE(WaitFor([&] { return Deliveries().size() == 1; }));
    EXPECT_EQ(Server.SentCodes(), (std::vector<int>{7}));
}
