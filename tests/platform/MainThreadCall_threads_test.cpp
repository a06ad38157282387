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
