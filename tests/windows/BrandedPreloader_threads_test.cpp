/*
 * Shows the busy indicator from a worker thread and hides it from there too, while the main thread
 * pumps events. Two atomic flags set the order: the worker waits for Seen before it hides, and the
 * main thread waits for Hidden before it joins.
 */
#include "Windows_fixture.h"

#include "connections/windows/BrandedPreloader.h"

#include <QApplication>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace {

// Pumps the main thread's events until Done holds or ten seconds passed.
template <class TDone> bool PumpUntil(TDone Done) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return Done();
}

} // namespace

TEST_F(WindowsTest, TheBusyIndicatorIsShownAndHiddenFromAWorkerThread) {
    TFakeMainWindow Main;
    Main.Widget.show();
    std::atomic<bool> Seen{false}, Hidden{false};
    std::atomic<int> Destroyed{0};
    std::thread Worker([&] {
        ShowPreloader(&Main.Widget, nullptr, 60000, 10, nullptr, nullptr, [&] { ++Destroyed; });
        while (!Seen)
            std::this_thread::yield();
        HidePreloader();
        Hidden = true;
    });
    EXPECT_TRUE(PumpUntil([] { return IsPreloaderShown(); }));
    // Set even when the wait above failed: the worker would otherwise spin for ever and the join
    // would never return.
    Seen = true;
    EXPECT_TRUE(PumpUntil([&] { return Hidden.load(); }));
    Worker.join();
    Pump();
    EXPECT_TRUE(BrandedPreloader.isNull());
    EXPECT_EQ(Destroyed, 1);
}
