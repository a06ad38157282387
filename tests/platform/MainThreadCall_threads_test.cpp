#include "platform/MainThreadCall.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole test program
    return *QCoreApplication::instance();
}

// Runs the event loop on this (the main) thread until Done or the time is up.
template <class F> void PumpUntil(F Done, int Ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(MainThreadCall, RunsInlineOnTheMainThread) {
    App();
    bool ran = false;
    EXPECT_TRUE(IsMainThread());
    EXPECT_TRUE(RunOnMainThread([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST(MainThreadCall, WorkerWaitsForTheCallOnTheMainThread) {
    App();
    QThread* seen = nullptr;
    std::atomic<int> result{-1};
    std::thread worker([&] { result = RunOnMainThread([&] { seen = QThread::currentThread(); }) ? 1 : 0; });
    PumpUntil([&] { return result.load() != -1; });
    worker.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(seen, App().thread());
}

TEST(MainThreadCall, CancelFreesAWaitingWorkerAndSkipsTheCall) {
    App();
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    auto token = std::make_shared<TMainThreadCancelToken>();
    std::thread worker([&] { result = RunOnMainThread([&] { ran = true; }, token) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // main thread does not pump
    token->Cancel();
    worker.join();
    EXPECT_EQ(result.load(), 0);
    QCoreApplication::processEvents(); // the posted call is dropped
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(RunOnMainThread([] {}, token));
}

TEST(MainThreadCall, ShutdownCancelsEveryCall) {
    App();
    std::atomic<int> result{-1};
    std::thread worker([&] { result = RunOnMainThread([] {}) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CancelMainThreadCalls();
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(RunOnMainThread([] {}));
    ResumeMainThreadCalls();
    EXPECT_TRUE(RunOnMainThread([] {}));
}

TEST(MainThreadCall, ACallGivenUpAtShutdownNeverRunsAfterAResume) {
    App();
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    std::thread worker([&] { result = RunOnMainThread([&] { ran = true; }) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // main thread does not pump
    CancelMainThreadCalls();
    worker.join();
    EXPECT_EQ(result.load(), 0);
    ResumeMainThreadCalls();
    QCoreApplication::processEvents(); // the waiter is gone: its call must stay skipped
    EXPECT_FALSE(ran.load());
}

// Posting returns at once; the call runs when the main thread gets to it, and Wait (or the
// handle's end) waits for it. A cancel before it started skips it for good.
TEST(MainThreadCall, APostedCallIsWaitedForLater) {
    App();
    std::atomic<int> step{0};
    std::atomic<bool> posted{false}, waited{false}, ran{false};
    std::thread worker([&] {
        TMainThreadCall call = TMainThreadCall::Post([&] { ran = true; });
        posted = true;
        EXPECT_TRUE(call.Pending());
        EXPECT_TRUE(call.Wait());
        EXPECT_FALSE(call.Pending());
        EXPECT_TRUE(call.Wait()); // the same answer again, without waiting
        waited = true;
        {
            TMainThreadCall dropped = TMainThreadCall::Post([&] { step = 1; });
        } // waits here
        step = step * 10 + 2;
    });
    while (!posted.load()) // the main thread does not pump yet: Post returned without the run
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(waited.load());
    PumpUntil([&] { return step.load() == 12; });
    worker.join();
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(step.load(), 12);
}

TEST(MainThreadCall, ACancelledPostIsSkipped) {
    App();
    auto token = std::make_shared<TMainThreadCancelToken>();
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    std::thread worker([&] {
        TMainThreadCall call = TMainThreadCall::Post([&] { ran = true; }, token);
        token->Cancel();
        result = call.Wait() ? 1 : 0;
    });
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(ran.load());
    bool inlineRan = false;
    EXPECT_TRUE(TMainThreadCall::Post([&] { inlineRan = true; }).Wait()); // on the main thread: at once
    EXPECT_TRUE(inlineRan);
}
