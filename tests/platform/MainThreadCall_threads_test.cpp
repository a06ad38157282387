#include "platform/MainThreadCall.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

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

// exit() while a worker waits for a main thread that no longer serves it: Qt's X plugin calls
// exit() from the main thread when the display goes; another thread may call it too. The exit
// handlers must neither destroy what the worker waits on nor wait for the worker: the process ends
// at once with exit()'s status. Each case runs in a child process of this program (the child test
// below), whose end is waited for with a bound.
namespace {

constexpr int cChildStatus = 7;
const char* const cChildCase = "KELM_EXIT_WHILE_WAITING";

// The thread's state from the kernel: 'S' while it sleeps (here: in its wait).
char ThreadState(pid_t Tid) {
    QFile Stat(QStringLiteral("/proc/self/task/%1/stat").arg(Tid));
    if (!Stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray Line = Stat.readAll();
    const qsizetype After = Line.lastIndexOf(')');
    return After >= 0 && After + 2 < Line.size() ? Line[After + 2] : '?';
}

} // namespace

TEST(MainThreadCallAtExit, ChildExitsWhileAWorkerWaits) {
    const QByteArray Case = qgetenv(cChildCase);
    if (Case.isEmpty())
        GTEST_SKIP() << "runs as the child of the test below";
    App();
    CancelMainThreadCallsAtExit();
    std::atomic<pid_t> Waiting{0};
    std::thread([&Waiting] {
        TMainThreadCall Call = TMainThreadCall::Post([] {});
        Waiting = pid_t(::gettid());
        Call.Wait();
        // Given up at the exit, as at shut-down: the worker goes on asking, as a loop does.
        for (;;) {
            RunOnMainThread([] {});
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }).detach();
    // The worker sleeps in its wait; the main thread never serves it.
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((Waiting.load() == 0 || ThreadState(Waiting.load()) != 'S') &&
           std::chrono::steady_clock::now() < End)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(ThreadState(Waiting.load()), 'S');
    if (Case == "main") {
        std::exit(cChildStatus);
    } else {
        std::thread([] { std::exit(cChildStatus); }).detach();
        for (;;) // busy with something else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST(MainThreadCallAtExit, TheProcessEndsWithExitsStatus) {
    App();
    for (const char* Case : {"main", "other thread"}) {
        SCOPED_TRACE(Case);
        QProcess Child;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QString::fromLatin1(cChildCase), QString::fromLatin1(Case));
        Child.setProcessEnvironment(Env);
        Child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=MainThreadCallAtExit.ChildExitsWhileAWorkerWaits")});
        ASSERT_TRUE(Child.waitForStarted(10000));
        const bool Ended = Child.waitForFinished(60000);
        const QByteArray Output = Child.readAllStandardOutput() + Child.readAllStandardError();
        if (!Ended) {
            Child.kill();
            Child.waitForFinished(5000);
        }
        ASSERT_TRUE(Ended) << "the exit hung:\n" << Output.toStdString();
        EXPECT_EQ(Child.exitStatus(), QProcess::NormalExit) << Output.toStdString();
        EXPECT_EQ(Child.exitCode(), cChildStatus) << Output.toStdString();
    }
}
