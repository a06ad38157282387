/*
 * Runs the notification form in its real modal loop above a fake main window, and checks how it
 * ends and what becomes of the layer behind it. ShowModal blocks, so a test first queues its
 * clicks and checks with InModalLoop and only then calls ShowModal. The result is 1 for retry and
 * 2 for cancel, closing or time-out. The layer exists as soon as the form is built, and a QPointer
 * shows that it is gone when ShowModal returns.
 */
#include "Windows_fixture.h"

#include "ClientLayer/Captions.h"
#include "connections/windows/NotificationForm.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/PlatformHooks.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class NotificationTest : public WindowsTest {
protected:
    NotificationTest() { Main.Widget.show(); }

    static void InModalLoop(std::function<void(TNotificationForm&)> Action) {
        // The zero timer fires only once an event loop runs, which is the one ShowModal starts; by
        // then the form is the active modal widget.
        QTimer::singleShot(0, [Action] {
            auto* Form = qobject_cast<TNotificationForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(Form);
            Action(*Form);
        });
    }
    TNotificationForm* Make(bool AutoHide, const QString& Text = cNFMessage) {
        return new TNotificationForm(&Main.Widget, Text, AutoHide, 3000, Qt::black, 102);
    }

    TFakeMainWindow Main;
};

} // namespace

TEST_F(NotificationTest, RetryAndCancelEndTheNoticeAndFreeTheLayer) {
    struct Case {
        const char* Name;
        bool Retry;
        int Result;
    } Cases[] = {{"retry", true, 1}, {"cancel", false, 2}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::unique_ptr<TNotificationForm> Form(Make(false));
        QPointer<QWidget> Layer = Form->BackgroundLayer();
        ASSERT_TRUE(Layer);
        EXPECT_TRUE(Layer->isVisible());
        const QRect F = Main.Widget.frameGeometry();
        EXPECT_EQ(Layer->geometry(), QRect(F.left() + 8, F.top(), Main.Widget.width(), F.height() - 8));
        // The form was made with an opacity of 102 out of 255, which is 0.4; the tolerance allows
        // for rounding.
        EXPECT_NEAR(Layer->windowOpacity(), 102 / 255.0, 0.01);
        InModalLoop([&](TNotificationForm& N) {
            EXPECT_TRUE(N.RetryBtn()->isVisible());
            EXPECT_EQ(N.TitleLabel()->text(), QStringLiteral("Notification"));
            EXPECT_EQ(N.RetryBtn()->Caption(), QStringLiteral("Retry"));
            EXPECT_EQ(N.CancelBtn()->Caption(), QStringLiteral("Cancel"));
            if (C.Retry)
                SavePicture(&N, QStringLiteral("notification"));
            QTest::mouseClick(C.Retry ? N.RetryBtn() : N.CancelBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        });
        EXPECT_EQ(Form->ShowModal(), C.Result);
        EXPECT_TRUE(Layer.isNull());
    }
}

TEST_F(NotificationTest, AutoHideHasNoRetryAndClosesWithCancel) {
    TManualClock Clock;
    std::unique_ptr<TNotificationForm> Form(Make(true));
    QPointer<QWidget> Layer = Form->BackgroundLayer();
    bool OpenBefore = false;
    InModalLoop([&](TNotificationForm& N) {
        EXPECT_FALSE(N.RetryBtn()->isVisible());
        SavePicture(&N, QStringLiteral("notification_auto_hide"));
        // The notice stays for 3000 ms: at 2999 it must still be open, and one more millisecond
        // closes it.
        Clock.Advance(2999);
        OpenBefore = N.isVisible();
        Clock.Advance(1);
    });
    EXPECT_EQ(Form->ShowModal(), 2);
    EXPECT_TRUE(OpenBefore);
    EXPECT_TRUE(Layer.isNull());
}

TEST_F(NotificationTest, AMinimisedParentGetsItsLayerWhenTheNoticeShows) {
    // Minimised before the form is built, so the layer has to stay hidden until the notice itself
    // is shown.
    Main.Widget.setWindowState(Qt::WindowMinimized);
    std::unique_ptr<TNotificationForm> Form(Make(false));
    EXPECT_FALSE(Form->BackgroundLayer()->isVisible());
    bool LayerShown = false;
    InModalLoop([&](TNotificationForm& N) {
        LayerShown = N.BackgroundLayer() && N.BackgroundLayer()->isVisible();
        N.close();
    });
    EXPECT_EQ(Form->ShowModal(), 2);
    EXPECT_TRUE(LayerShown);
}

TEST_F(NotificationTest, TheMessageIsTextInsideTheBoxMarkup) {
    std::unique_ptr<TNotificationForm> Form(Make(false, QStringLiteral("Group <b>VIP</b> & more")));
    EXPECT_TRUE(
        Form->MessageText()->text().contains(QStringLiteral("Group &lt;b&gt;VIP&lt;/b&gt; &amp; more")));
}
