#include "Windows_fixture.h"

#include "connections/windows/BrandedPreloader.h"
#include "platform/widgets/PlatformHooks.h"

#include <QPointer>

namespace {

class PreloaderTest : public WindowsTest {
protected:
    PreloaderTest() {
        Main.Widget.show();
        Grid.setParent(&Main.Widget);
        Grid.setGeometry(200, 150, 400, 300);
        Grid.show();
    }
    ~PreloaderTest() override {
        HidePreloader();
        Pump();
    }

    void Start(int TimeOut, int ShowDelay) {
        ShowPreloader(
            &Main.Widget, &Grid, TimeOut, ShowDelay, [this] { Journal << "timeout"; },
            [this] { Journal << "show"; }, [this] { Journal << "destroy"; });
    }

    TFakeMainWindow Main;
    QWidget Grid; // the grid of the active tab
    QStringList Journal;
};

} // namespace

TEST_F(PreloaderTest, AWaitEndingBeforeTheShowDelayShowsNothing) {
    TManualClock Clock;
    Start(60000, 1000);
    ASSERT_TRUE(BrandedPreloader);
    EXPECT_EQ(Journal, QStringList({"show"}));
    Clock.Advance(999);
    EXPECT_FALSE(IsPreloaderShown());
    HidePreloader();
    Pump();
    EXPECT_TRUE(BrandedPreloader.isNull());
    EXPECT_EQ(Journal, QStringList({"show", "destroy"}));
    Clock.Advance(120000);
    EXPECT_EQ(Journal, QStringList({"show", "destroy"}));
}

TEST_F(PreloaderTest, ItShowsOverTheGridAndTimesOutUnlessTheWaitGoesOn) {
    TManualClock Clock;
    Start(60000, 1000);
    QPointer<TBrandedPreloader> First = BrandedPreloader;
    Clock.Advance(1000);
    ASSERT_TRUE(IsPreloaderShown());
    EXPECT_EQ(First->size(), QSize(99, 100));
    // It never takes the focus (the offscreen platform activates every window, so ask the flags).
    EXPECT_TRUE(First->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(First->testAttribute(Qt::WA_ShowWithoutActivating));
    const QPoint GridOrigin = Grid.mapTo(&Main.Widget, QPoint(0, 0)) + Main.Widget.geometry().topLeft();
    EXPECT_EQ(First->pos(), GridOrigin + QPoint((400 - 99) / 2, (300 - 100) / 2));
    const int Before = First->Position();
    Clock.Advance(200);
    EXPECT_NE(First->Position(), Before); // the marquee turns
    SavePicture(First, QStringLiteral("busy_indicator"));

    // A second wait restarts the time-out of the same indicator.
    Clock.Advance(50000);
    Start(60000, 1000);
    EXPECT_EQ(BrandedPreloader.data(), First.data());
    Clock.Advance(59999);
    EXPECT_TRUE(IsPreloaderShown());
    Clock.Advance(1);
    Pump();
    EXPECT_TRUE(First.isNull());
    EXPECT_EQ(Journal, QStringList({"show", "destroy", "timeout"}));
}

TEST_F(PreloaderTest, AMinimisedMainWindowKeepsItHiddenUntilRestored) {
    TManualClock Clock;
    Start(60000, 1000);
    Main.Widget.setWindowState(Qt::WindowMinimized);
    Clock.Advance(1000);
    EXPECT_FALSE(IsPreloaderShown());
    Clock.Advance(100000); // no time-out meanwhile
    ASSERT_TRUE(BrandedPreloader);
    Main.Widget.setWindowState(Qt::WindowNoState);
    Clock.Advance(1000);
    EXPECT_TRUE(IsPreloaderShown());
    EXPECT_EQ(Journal, QStringList({"show"}));
}

// A page load that finds an indicator of a wait without a time-out handler (a sort, a menu's load)
// still learns when its page does not come: its own time-out and handler take over.
TEST_F(PreloaderTest, AWaitThatInheritsAnIndicatorBringsItsOwnTimeOut) {
    TManualClock Clock;
    ShowPreloader(&Main.Widget, &Grid, 60000, 1000, nullptr);
    QPointer<TBrandedPreloader> First = BrandedPreloader;
    Clock.Advance(1000);
    ASSERT_TRUE(IsPreloaderShown());
    ShowPreloader(&Main.Widget, &Grid, 2000, 1000, [this] { Journal << "page load ended"; });
    EXPECT_EQ(BrandedPreloader.data(), First.data());
    Clock.Advance(1999);
    EXPECT_TRUE(IsPreloaderShown());
    Clock.Advance(1);
    Pump();
    EXPECT_TRUE(First.isNull());
    EXPECT_EQ(Journal, QStringList({"page load ended"}));

    // A later wait without a handler of its own keeps the one in place.
    Start(60000, 1000);
    Clock.Advance(1000);
    ShowPreloader(&Main.Widget, &Grid, 0, 1000, nullptr);
    Clock.Advance(60000);
    Pump();
    EXPECT_TRUE(BrandedPreloader.isNull());
    EXPECT_EQ(Journal, QStringList({"page load ended", "show", "destroy", "timeout"}));
}
