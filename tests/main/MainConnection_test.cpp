// The link's report that it went down: it counts only from the link the window holds and only while
// the window is open; a report still on its way when the window goes is dropped.

#include "main/parts/MainConnection.h"
#include "main/Main_fixture.h"

#include <memory>

TEST_F(MainWindowTest, ALinkDownReportCountsOnlyFromTheLinkHeldWhileTheWindowIsOpen) {
    enum TAfterReport { arNothing, arClose, arDestroy };
    struct TCase {
        const char* Name;
        bool FromHeldLink;
        TAfterReport After;
        bool GoesOffline;
    } const Cases[] = {
        {"the link held", true, arNothing, true},
        {"an older link", false, arNothing, false},
        {"the window closed before the report ran", true, arClose, false},
        {"the window gone before the report ran", true, arDestroy, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Main.reset();
        Create();
        Main->StartTimerTimer();
        Main->show();
        IMainForm& Session = Main->Session();
        Session.UserID = 99;
        Session.UserPassword = QStringLiteral("demo");
        Session.Reconnect = true;
        const auto Older = std::make_shared<TFakeLink>();
        Session.SetConnection(Older);
        TFakeLink* Held = AttachLink();
        Trace.clear();
        Session.OnServerDisconnect(C.FromHeldLink ? static_cast<TReceiver*>(Held) : Older.get());
        if (C.After == arClose)
            Main->close();
        else if (C.After == arDestroy)
            Main.reset();
        Pump(100);
        EXPECT_EQ(Trace.contains(QStringLiteral("Offline")), C.GoesOffline) << Trace.join(u' ').toStdString();
        if (C.After == arNothing) {
            EXPECT_EQ(Main->LinkState->ReconnectTimerEnabled(), C.GoesOffline);
        }
    }
}
