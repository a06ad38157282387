// The main window's update client: a connection attempt to an address with a quote-proxy ID asks
// the update service on the trade server's port; a critical update shows the critical update window
// over the main window, the download's progress goes to that window's bar, "Work offline" leaves
// the console offline without a connection, and closing the console during the question ends at once.

#include "main/parts/MainConnection.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/MainUpdate.h"
#include "main/Main_fixture.h"

#include "connections/ConnectionRecords.h"
#include "services/AutoUpdateClient.h"
#include "services/CriticalUpdateForm.h"
#include "services/UpdateService_fixture.h"
#include "platform/widgets/AdvGlowImageButton.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QTest>

namespace {

class MainUpdateTest : public MainWindowTest {
protected:
    void ConnectToCriticalService() {
        // The console's version is below the service's minimum.
        TUpdateServiceScript S;
        const QString Program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        S.Entries = {{QStringLiteral("99.0.0.0"), QStringLiteral("1"), Program, QStringLiteral("98.0.0.0")}};
        Stub = std::make_unique<TUpdateServiceStub>(S);
        Create();
        ASSERT_TRUE(Main->Update->AutoUpdateClient);
        TConnectingSettings Settings;
        Settings.Server.ServerHost = QStringLiteral("127.0.0.1");
        Settings.Server.ServerPort = QString::number(Stub->Port());
        Settings.Server.QBXServerID = QStringLiteral("7");
        Settings.ManagerID = 99;
        Settings.Password = QStringLiteral("demo");
        Main->Session().ConnectToServerAndAuthorize(Settings);
        ASSERT_TRUE(PumpUntil([] { return CriticalUpdateForm && CriticalUpdateForm->isVisible(); }));
    }
    std::unique_ptr<TUpdateServiceStub> Stub;
};

TEST_F(MainUpdateTest, ACriticalUpdateAsksOverTheMainWindowAndWorkOfflineConnectsNowhere) {
    ConnectToCriticalService();
    TCriticalUpdateForm* F = CriticalUpdateForm;
    EXPECT_EQ(F->parentWidget(), Main.get());
    ASSERT_EQ(Stub->Requests().size(), 1);
    EXPECT_TRUE(Stub->Requests()[0].startsWith("CU\r\n"));
    EXPECT_TRUE(Main->Update->AutoUpdateClient->Critical());
    // Progress while the window is up goes to its bar, not the status bar.
    Main->WndProc(WM_USER, 4000, 1000);
    EXPECT_EQ(F->AdvProgressBar1->value(), 250);
    EXPECT_FALSE(F->OKBtn->isEnabled());
    EXPECT_FALSE(Main->StatusBar->AdvPrgrssBrUpdate->isVisible());
    SavePicture(F, QStringLiteral("critical-update-over-main"));

    QTest::mouseClick(F->CancelBtn, Qt::LeftButton, {}, F->CancelBtn->rect().center());
    ASSERT_TRUE(PumpUntil([&] { return !Main->LinkState->ConnectionRunning(); }));
    EXPECT_TRUE(CriticalUpdateForm.isNull());
    EXPECT_FALSE(Main->Session().Reconnect);
    EXPECT_FALSE(Main->LinkState->ReconnectTimerEnabled());
    Pump(200);
    // Only the update service was asked: no trade connection was made.
    EXPECT_EQ(Stub->Connections(), 1);
    EXPECT_FALSE(Main->LinkState->Link() && Main->LinkState->Link()->Connected());

    // Outside a critical update the status bar shows the progress; a total of 0 is an empty bar.
    Main->WndProc(WM_USER, 0, 0);
    EXPECT_FALSE(Main->StatusBar->AdvPrgrssBrUpdate->isHidden());
    EXPECT_EQ(Main->StatusBar->AdvPrgrssBrUpdate->maximum(), 1);
    Main->WndProc(WM_USER, -1, -1);
    EXPECT_TRUE(Main->StatusBar->AdvPrgrssBrUpdate->isHidden());
}

TEST_F(MainUpdateTest, ClosingTheConsoleDuringTheQuestionEndsWithinASecond) {
    ConnectToCriticalService();
    QElapsedTimer T;
    T.start();
    Main->close();
    Main.reset();
    EXPECT_LT(T.elapsed(), 1000);
    EXPECT_TRUE(CriticalUpdateForm.isNull());
    EXPECT_EQ(Stub->Connections(), 1);
}

TEST_F(MainUpdateTest, OfflineAndDisconnectSwitchTheUpdaterOff) {
    Create();
    ASSERT_TRUE(Main->Update->AutoUpdateClient);
    Main->Update->AutoUpdateClient->SetEnabled(true);
    Main->SetOfflineStatus();
    EXPECT_FALSE(Main->Update->AutoUpdateClient->Enabled());
    Main->Update->AutoUpdateClient->SetEnabled(true);
    Main->Session().SetConnectingStatus();
    EXPECT_FALSE(Main->Update->AutoUpdateClient->Enabled());
    Main->Update->AutoUpdateClient->SetEnabled(true);
    TFakeLink* Link = AttachLink();
    Main->Session().OnServerDisconnect(Link);
    EXPECT_TRUE(PumpUntil([&] { return !Main->Update->AutoUpdateClient->Enabled(); }));
}

} // namespace
