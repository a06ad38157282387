// The console's own reconnect after a dropped link, against the demo peer: a login answered
// "Already authorized" (the server still holds the earlier link) is no dead end, the console closes
// that link and its next attempt logs in.

#include "main/Main_fixture.h"

#include "ClientLayer/LogUnit.h"
#include "connections/Connections.h"
#include "connections/login/AuthorizationForm.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainStatusBar.h"
#include "testpeer/lib/DemoPeer.h"

#include <QFile>

namespace {

class MainReloginTest : public MainWindowTest {
protected:
    MainReloginTest() {
        // The link's threads log too: they must not wait for the main thread.
        SetLogSink([](const QString&, const QString&, int, int) {});
        Options.UseUpdateClient = false;
        TDemoOptions Broker;
        Broker.Accounts = 40;
        Peer = std::make_unique<TDemoPeer>(Broker);
        PeerLog = Dir.filePath(QStringLiteral("peer.log"));
        Peer->SetLogFile(PeerLog);
        TDemoPlay Play;
        Play.RefuseRelogin = 168; // "Already authorized"
        Peer->SetPlay(Play);
        PeerPort = Peer->Start();
    }
    ~MainReloginTest() override {
        Main.reset(); // the link goes with the window, before the peer
        Peer->Stop();
    }
    QString Status() const { return Main->StatusBar->StatusPanelText(2); }
    // The logins the peer answered with Result, by its log.
    int LoginAnswers(int Result) {
        QFile File(PeerLog);
        if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
            return 0;
        int N = 0;
        for (const QString& Line : QString::fromUtf8(File.readAll()).split(u'\n'))
            N += Line.startsWith(QStringLiteral("2001 [")) &&
                         Line.contains(QStringLiteral("-> %1").arg(Result))
                     ? 1
                     : 0;
        return N;
    }

    // Logged in as after the login dialog: the console reconnects by itself when the link goes.
    void SignIn() {
        Create();
        Main->StartTimerTimer();
        Main->show();
        ASSERT_TRUE(ConnectToPeer(PeerPort));
        TConnectingSettings& Settings = Main->Session().Connections()->CurrentConnectingSettings;
        Settings.ManagerID = TDemoDataSet::cSuperManager;
        Settings.Password = TDemoDataSet::cPassword;
        Main->Session().Reconnect = true;
        Main->Session().ServerAddressList = QStringList{QStringLiteral("127.0.0.1:%1").arg(PeerPort)};
        Main->LinkState->OnConnectToServer();
        ASSERT_TRUE(PumpUntil([&] { return Main->Session().IsOnlineServerStatus(); }, std::chrono::seconds(30)));
    }

    std::unique_ptr<TDemoPeer> Peer;
    QString PeerLog;
    int PeerPort = 0;
};

TEST_F(MainReloginTest, ALoginAnsweredAlreadyAuthorizedIsTriedAgain) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    // The link is dropped once the attempt that made it has ended (a link lost before is played
    // below).
    ASSERT_TRUE(PumpUntil([&] { return !Main->LinkState->ConnectionRunning(); }, std::chrono::seconds(30)));

    Peer->DropLinks();
    ASSERT_TRUE(PumpUntil([&] { return !Main->Session().IsOnlineServerStatus(); }));
    // Going offline and arming the reconnect are two steps of the lost link's handling.
    ASSERT_TRUE(PumpUntil([&] { return Main->LinkState->ReconnectTimerEnabled(); })) << "no reconnect after the lost link";
    // The timer's tick given at once: the console's own attempt, refused "Already authorized".
    Main->LinkState->ReconnectTimerTimer();
    ASSERT_TRUE(PumpUntil([&] { return LoginAnswers(168) == 1; }, std::chrono::seconds(30)))
        << "the reconnect's login was not refused as played";
    // Not left on "Connecting" with a link that serves nothing: the link is closed and the reconnect
    // goes on, with no refusal shown.
    ASSERT_TRUE(PumpUntil([&] {
        return Status() != TMainStatusBar::sConnecting && Main->LinkState->ReconnectTimerEnabled();
    })) << Status().toStdString();
    EXPECT_EQ(Status(), TMainStatusBar::sOffline);
    EXPECT_FALSE(Main->LinkState->IsServerConnected());
    EXPECT_FALSE(AuthorizationForm());
    EXPECT_TRUE(Main->Session().Reconnect);
    SavePicture(Main.get(), QStringLiteral("relogin-already-authorized"));

    // The next tick logs in again.
    Main->LinkState->ReconnectTimerTimer();
    ASSERT_TRUE(PumpUntil([&] { return Main->Session().IsOnlineServerStatus(); }, std::chrono::seconds(30)))
        << Status().toStdString();
    EXPECT_EQ(LoginAnswers(162), 2);
    EXPECT_EQ(Peer->LoggedInSessions(), 1);
}

// The link lost while the reconnect's attempt that made it is still ending (its login sent, the
// load after it under way): the reconnect is armed all the same, and its tick starts one attempt.
TEST_F(MainReloginTest, ALinkLostWhileTheAttemptThatMadeItEndsIsReconnected) {
    Peer->SetPlay(TDemoPlay{});
    ASSERT_NO_FATAL_FAILURE(SignIn());
    Peer->DropLinks();
    ASSERT_TRUE(PumpUntil([&] { return Main->LinkState->ReconnectTimerEnabled(); }));

    // The reconnect's attempt logs in; the link drops as soon as the peer answered that login.
    Main->LinkState->ReconnectTimerTimer();
    ASSERT_TRUE(PumpUntil([&] { return LoginAnswers(162) == 2; }, std::chrono::seconds(30)));
    Peer->DropLinks();
    ASSERT_TRUE(PumpUntil([&] {
        return !Main->LinkState->IsServerConnected() && Main->LinkState->ReconnectTimerEnabled() &&
               Status() == TMainStatusBar::sOffline;
    })) << "no reconnect after the link the attempt made was lost; status " << Status().toStdString();

    // The tick after the attempt ended logs in again, once.
    ASSERT_TRUE(PumpUntil([&] { return !Main->LinkState->ConnectionRunning(); }));
    Main->LinkState->ReconnectTimerTimer();
    ASSERT_TRUE(PumpUntil([&] { return Main->Session().IsOnlineServerStatus(); }, std::chrono::seconds(30)))
        << Status().toStdString();
    EXPECT_EQ(LoginAnswers(162), 3);
    EXPECT_EQ(Peer->LoggedInSessions(), 1);
}

} // namespace
