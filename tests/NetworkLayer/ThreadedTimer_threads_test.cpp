#include "NetworkLayer/ThreadedTimer.h"

#include "ClientLayer/LogUnit.h"
#include "Link_fixture.h"
#include "platform/MainThreadCall.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand; the worker still polls every 10 ms of real time.
struct TFakeClock {
    std::atomic<int64_t> Now{0};
    TTimerClock Fn() {
        return [this] { return Now.load(); };
    }
};

class TimerTest : public ::testing::Test {
protected:
    TFakeClock Clock;
    std::mutex Guard;
    std::vector<int64_t> Firings; // fake-clock time of each firing
    int64_t HandlerCost = 0;

    void Attach(TThreadedTimer& T) {
        T.SetOnTimer([this](TTimerThread*) {
            {
                std::lock_guard<std::mutex> hold(Guard);
                Firings.push_back(Clock.Now);
            }
            Clock.Now += HandlerCost; // the handler's own run time
        });
    }
    size_t Count() {
        std::lock_guard<std::mutex> hold(Guard);
        return Firings.size();
    }
    int64_t Last() {
        std::lock_guard<std::mutex> hold(Guard);
        return Firings.back();
    }
    // Moves the clock to At and checks that nothing fires for a while.
    void ExpectQuietAt(int64_t At) {
        const size_t before = Count();
        Clock.Now = At;
        std::this_thread::sleep_for(40ms);
        EXPECT_EQ(Count(), before) << "fired early at " << At;
    }
    void ExpectFiresAt(int64_t At) {
        const size_t before = Count();
        Clock.Now = At;
        ASSERT_TRUE(WaitFor([&] { return Count() == before + 1; })) << "no firing at " << At;
        EXPECT_EQ(Last(), At);
    }
};

} // namespace

TEST_F(TimerTest, FiresOneIntervalAfterEnablingThenAfterEachHandlerEnds) {
    TThreadedTimer timer(Clock.Fn());
    timer.SetInterval(2000);
    Attach(timer);
    HandlerCost = 300;
    timer.SetEnabled(true);
    ExpectQuietAt(1990);
    ExpectFiresAt(2000);
    // The handler ran until 2300; the next firing is measured from its end.
    ExpectQuietAt(4290);
    ExpectFiresAt(4300);
}

TEST_F(TimerTest, IntervalChangeAndReEnablingRestartTheMeasure) {
    TThreadedTimer timer(Clock.Fn());
    timer.SetInterval(1000);
    Attach(timer);
    timer.SetEnabled(true);
    Clock.Now = 900;
    timer.SetInterval(500); // measured from 900 now
    ExpectQuietAt(1390);
    ExpectFiresAt(1400);

    timer.SetEnabled(false);
    ExpectQuietAt(5000);
    timer.SetEnabled(true);
    ExpectQuietAt(5490);
    ExpectFiresAt(5500);
}

TEST_F(TimerTest, ZeroIntervalIsRefused) {
    QStringList log;
    std::mutex logGuard;
    SetLogSink([&](const QString& Text, const QString&, int, int) {
        std::lock_guard<std::mutex> hold(logGuard);
        log << Text;
    });
    {
        TThreadedTimer timer(Clock.Fn());
        Attach(timer);
        timer.SetInterval(0);
        timer.SetEnabled(true);
        EXPECT_FALSE(timer.Enabled());
        EXPECT_FALSE(timer.WorkerStarted());

        // Going to 0 while running stops the timer instead of spinning.
        timer.SetInterval(100);
        timer.SetEnabled(true);
        ASSERT_TRUE(timer.Enabled());
        timer.SetInterval(0);
        EXPECT_FALSE(timer.Enabled());
        ExpectQuietAt(10000);
    }
    SetLogSink({});
    std::lock_guard<std::mutex> hold(logGuard);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().startsWith("Exception in TThreadedTimer.SetEnabled: "));
}

TEST_F(TimerTest, FailingHandlerIsLoggedAndTimerGoesOn) {
    std::atomic<int> calls{0}, logged{0};
    SetLogSink([&](const QString& Text, const QString&, int, int) {
        if (Text.startsWith("Exception in TTimerThread.Execute: boom"))
            ++logged;
    });
    {
        TThreadedTimer timer(Clock.Fn());
        timer.SetInterval(100);
        timer.SetOnTimer([&](TTimerThread*) {
            ++calls;
            throw std::runtime_error("boom");
        });
        timer.SetEnabled(true);
        Clock.Now = 100;
        // Logged means the failed firing has been counted: the clock may move on.
        ASSERT_TRUE(WaitFor([&] { return logged == 1; }));
        std::this_thread::sleep_for(40ms);
        EXPECT_EQ(calls, 1); // not retried every tick
        Clock.Now = 200;
        ASSERT_TRUE(WaitFor([&] { return calls == 2; }));
    }
    SetLogSink({});
    EXPECT_EQ(logged, 2);
}

TEST_F(TimerTest, SynchronizedFiringGoesThroughTheMainThreadCaller) {
    std::atomic<int> viaCaller{0};
    std::thread::id handlerThread, workerThread;
    TThreadedTimer timer(Clock.Fn());
    timer.SetInterval(50);
    timer.SetSynchronized(true);
    timer.SetMainThreadCaller([&](const std::function<void()>& Call) {
        ++viaCaller;
        workerThread = std::this_thread::get_id();
        Call();
    });
    std::atomic<int> fired{0};
    timer.SetOnTimer([&](TTimerThread*) {
        handlerThread = std::this_thread::get_id();
        ++fired;
    });
    timer.SetEnabled(true);
    Clock.Now = 50;
    ASSERT_TRUE(WaitFor([&] { return fired == 1; }));
    timer.SetEnabled(false);
    EXPECT_EQ(viaCaller, 1);
    EXPECT_EQ(handlerThread, workerThread);
}

TEST_F(TimerTest, DestroyingWhileEnabledEndsTheWorkerPromptly) {
    const auto start = std::chrono::steady_clock::now();
    {
        TThreadedTimer timer; // real clock
        timer.SetInterval(60000);
        timer.NameThreadForDebugging("TimerTryReconnect of TServerInterAction");
        timer.SetEnabled(true);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST_F(TimerTest, DestroyingOnTheMainThreadWhileASynchronizedFiringWaitsForItDoesNotHang) {
    TestApp();
    ResumeMainThreadCalls();
    std::atomic<bool> done{false}, rescued{false};
    // Breaks a deadlock instead of hanging the suite, and tells the test it had to.
    std::thread watchdog([&] {
        if (!WaitFor([&] { return done.load(); }, 10000ms)) {
            rescued = true;
            CancelMainThreadCalls();
        }
    });
    std::atomic<int> fired{0};
    {
        TThreadedTimer timer(Clock.Fn());
        timer.SetInterval(50);
        timer.SetSynchronized(true);
        timer.SetOnTimer([&](TTimerThread*) { ++fired; });
        timer.SetEnabled(true);
        Clock.Now = 50;
        std::this_thread::sleep_for(50ms); // the firing now waits for this thread, which runs no events
    }
    done = true;
    watchdog.join();
    QCoreApplication::processEvents(); // the abandoned firing is skipped, not run late
    ResumeMainThreadCalls();
    EXPECT_FALSE(rescued);
    EXPECT_EQ(fired, 0);
}
