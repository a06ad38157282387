/*
 * Checks the connection test and the window-restoring routine against a fake main window, reading
 * the outcome from visible message windows and from Qt's window state.
 */
#include "Windows_fixture.h"

#include "connections/windows/CommonFunctions_Windows.h"
#include "connections/windows/KelmFunctions_Windows.h"
#include "connections/windows/SystemMessage.h"
#include "platform/widgets/PlatformHooks.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace {

class WindowRoutinesTest : public WindowsTest {
protected:
    WindowRoutinesTest() { Main.Widget.show(); }

    // The open message windows' texts.
    static QStringList Notices() {
        QStringList Result;
        // Hidden message windows are skipped, so one that is closed but not yet deleted does not
        // count as open.
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* F = qobject_cast<TSystemMessageForm*>(W); F && F->isVisible())
                Result << F->Label1()->text();
        return Result;
    }

    TFakeMainWindow Main;
};

} // namespace

TEST_F(WindowRoutinesTest, TheConnectionCheckTellsWhenTheLinkIsDown) {
    TManualClock Clock;
    Main.Connected = true;
    EXPECT_TRUE(CheckServerConnected());
    EXPECT_TRUE(Notices().isEmpty());
    Main.Connected = false;
    EXPECT_FALSE(CheckServerConnected());
    EXPECT_EQ(Notices(), QStringList({"Connection to the server is missing"}));
    // The notice must be gone once the clock has moved on by 3000 and Pump has run the pending
    // events.
    Clock.Advance(3000);
    Pump();
    EXPECT_TRUE(Notices().isEmpty());
}

TEST_F(WindowRoutinesTest, RestoringAMinimisedWindow) {
    struct Case {
        Qt::WindowStates Before;
        bool UsePlacement;
        Qt::WindowStates After;
    } Cases[] = {
        {Qt::WindowMinimized, false, Qt::WindowNoState},
        {Qt::WindowMinimized | Qt::WindowMaximized, true, Qt::WindowMaximized},
        {Qt::WindowMinimized | Qt::WindowMaximized, false, Qt::WindowNoState},
    };
    // The last two cases start minimised and maximised and differ only in UsePlacement: true keeps
    // the maximised flag, false ends in the plain state.
    for (const Case& C : Cases) {
        QWidget Window;
        Window.show();
        Window.setWindowState(C.Before);
        EXPECT_TRUE(RestoreWindow(&Window, C.UsePlacement));
        EXPECT_EQ(Window.windowState(), C.After);
    }
}
