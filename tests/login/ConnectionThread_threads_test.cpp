// The connection thread against the demo peer: connect and log in, replace a live link, a refused
// port, a port that is no number, a proxy that is down, a critical update, two attempts in a row;
// and the proxy-mode ask against a one-answer HTTP stand-in.

#include "login/Login_fixture.h"

#include "NetworkLayer/Unit_Server.h"

#include <QCoreApplication>

#include <chrono>

namespace {

using namespace std::chrono_literals;

QString Local(int Port) {
    return QStringLiteral("127.0.0.1:%1").arg(Port);
}

TEST_F(ConnectingTest, BuildsTheLinkConnectsAndLogsIn) {
    Main->UserID = TDemoDataSet::cSuperManager;
    Main->UserPassword = TDemoDataSet::cPassword;
    Main->ServerAddressList = {Local(Port)};
    Main->StartThread();
    ASSERT_TRUE(WaitForThreads());
    // The main-window steps, in order, on the main thread.
    const QStringList Steps = {"SetConnectingStatus", "SetConnection none", "StopQuoteProxyThread",
                               "SetConnection",       "SetProxy",           "OnConnectToServer"};
    QStringList Seen;
    for (const QString& Line : Main->Calls)
        if (Steps.contains(Line))
            Seen << Line;
    EXPECT_EQ(Seen, Steps);
    ASSERT_TRUE(Main->Link);
    EXPECT_TRUE(Main->Link->Connected());
    EXPECT_FALSE(Main->Link->bReConnectwWhenPingFails);
    EXPECT_TRUE(PumpUntil([&] { return Peer->LoggedInSessions() == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return Main->Called("SetOnlineStatus"); }));
    EXPECT_FALSE(Log.Contains("demo")) << Log.Lines().join('\n').toStdString();
}

TEST_F(ConnectingTest, ANewAttemptStopsAndFreesTheLiveLink) {
    Main->ServerAddressList = {Local(Port)};
    Main->StartThread();
    ASSERT_TRUE(WaitForThreads());
    std::weak_ptr<TServerInterAction> First = Main->Link;
    ASSERT_TRUE(Main->Link && Main->Link->Connected());
    Main->StartThread();
    ASSERT_TRUE(WaitForThreads());
    EXPECT_TRUE(First.expired());
    ASSERT_TRUE(Main->Link);
    EXPECT_TRUE(Main->Link->Connected());
    EXPECT_GE(Main->ServerDisconnects.load(), 1);
}

// Attempts that cannot connect: each is logged, the link stays down and the after-connect step
// reports that the server did not answer.
struct TFailingCase {
    const char* Name;
    QString Address;     // %1: the peer's port
    bool ProxyDown;      // a SOCKS5 proxy on a port nobody listens on
    const char* LogPart; // in the log line of the failure
};

class FailingAttemptTest : public ConnectingTest, public ::testing::WithParamInterface<TFailingCase> {};

TEST_P(FailingAttemptTest, IsLoggedAndReportedAsNoResponse) {
    const TFailingCase& C = GetParam();
    if (C.ProxyDown) {
        TLoopbackListener Closed; // a port that was free a moment ago
        Main->ProxyToApply.Kind = pkSocks5;
        Main->ProxyToApply.Host = QStringLiteral("127.0.0.1");
        Main->ProxyToApply.Port = Closed.Port();
    }
    Main->ServerAddressList = {C.Address.contains("%1") ? C.Address.arg(Port) : C.Address};
    Main->StartThread();
    ASSERT_TRUE(WaitForThreads());
    EXPECT_TRUE(Log.Contains(QStringLiteral("TConnectionThread.ServerConnect exception: ")));
    EXPECT_TRUE(Log.Contains(QString::fromLatin1(C.LogPart))) << Log.Lines().join('\n').toStdString();
    ASSERT_TRUE(Main->Link);
    EXPECT_FALSE(Main->Link->Connected());
    EXPECT_TRUE(Main->Called("OnAuthorizationFailed " + QString::number(cseNoResponseFromServer)));
    EXPECT_TRUE(Peer->Server().Sessions().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Connecting, FailingAttemptTest,
    ::testing::Values(TFailingCase{"RefusedPort", QStringLiteral("127.0.0.1:1"), false, ""},
                      TFailingCase{"PortNotANumber", QStringLiteral("127.0.0.1:49x"), false,
                                   "'49x' is not a valid integer value"},
                      TFailingCase{"ProxyDown", QStringLiteral("127.0.0.1:%1"), true, ""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ConnectingTest, TriesTheNextAddressAfterOneThatFails) {
    Main->ServerAddressList = {QStringLiteral("127.0.0.1:1"), Local(Port)};
    Main->StartThread();
    ASSERT_TRUE(WaitForThreads());
    ASSERT_TRUE(Main->Link);
    EXPECT_TRUE(Main->Link->Connected());
}

TEST_F(ConnectingTest, NoAfterConnectStepWhileTheMainWindowIsHidden) {
    Main->MainFormVisible = false;
    Main->ServerAddressList = {Local(Port)};
    Main->StartThread();
    ASSERT_TRUE(WaitForThreads());
    EXPECT_EQ(Main->AfterConnectSteps, 0);
    EXPECT_TRUE(Main->Link && Main->Link->Connected());
}

// The update client as a connection attempt drives it.
class TRecordingUpdater : public IAutoUpdateClient {
public:
    void SetAddress(const QString& Value) override { Address = Value; }
    void SetPort(int Value) override { Port = Value; }
    void ResetPort() override { Port = OwnPort; }
    TUpdateMode UpdateMode() const override { return Mode; }
    void SetUpdateMode(TUpdateMode Value) override { Modes << int(Value), Mode = Value; }
    void SetEnabled(bool Value) override { Enabled = Value; }
    bool CheckCriticalVersion() override { return Critical; }
    void StartUpdateWaitThread() override { ++Waits; }
    QString Address;
    int Port = 2;
    int OwnPort = 22;
    TUpdateMode Mode = umManual;
    QList<int> Modes;
    bool Enabled = false;
    bool Critical = false;
    int Waits = 0;
};

TEST_F(ConnectingTest, UpdateClientFollowsTheAddressAndACriticalUpdateStopsReconnecting) {
    TRecordingUpdater Updater;
    Main->Updater = &Updater;
    // With a quote-proxy id the update client goes to the trade server's port.
    Main->ServerAddressList = {Local(Port) + QStringLiteral("#7")};
    Main->StartThread();
    ASSERT_TRUE(WaitForThreads());
    EXPECT_EQ(Updater.Address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Updater.Port, Port);
    EXPECT_EQ(Updater.Modes, (QList<int>{umPrompt, umManual}));
    EXPECT_TRUE(Updater.Enabled);
    EXPECT_EQ(Updater.Waits, 1);
    EXPECT_TRUE(Main->Link && Main->Link->Connected());

    // Without an id it goes back to its own port (not the last address's trade port); a critical
    // update: no connect, reconnecting stops.
    Updater.Critical = true;
    Main->Reconnect = true;
    Main->ServerAddressList = {Local(Port)};
    const size_t Sessions = Peer->Server().Sessions().size();
    Main->StartThread();
    ASSERT_TRUE(WaitForThreads());
    EXPECT_EQ(Updater.Port, 22);
    EXPECT_EQ(Updater.Mode, umManual);
    EXPECT_FALSE(Main->Reconnect);
    EXPECT_TRUE(Main->Called("StopReconnect"));
    EXPECT_EQ(Peer->Server().Sessions().size(), Sessions);
    ASSERT_TRUE(Main->Link);
    EXPECT_FALSE(Main->Link->Connected());
}

// A second attempt started while the first runs: the first gives up (before it began, or in the
// middle of its connect), only the second logs in, and the main window ends with its link.
class TwoAttemptsTest : public ConnectingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoAttemptsTest, OnlyTheLastOneLogsIn) {
    Main->UserID = TDemoDataSet::cSuperManager;
    Main->UserPassword = TDemoDataSet::cPassword;
    Main->ServerAddressList = {Local(Port)};
    Main->StartThread();
    if (GetParam()) { // let the first one get as far as its own link
        ASSERT_TRUE(PumpUntil([&] { return Main->Called("SetConnection"); }));
    }
    Main->StartThread();
    ASSERT_TRUE(WaitForThreads());
    EXPECT_EQ(Main->AfterConnectSteps, 1);
    ASSERT_TRUE(Main->Link);
    EXPECT_TRUE(Main->Link->Connected());
    EXPECT_TRUE(PumpUntil([&] { return Peer->LoggedInSessions() == 1; }));
    Main->Previous.reset();
    EXPECT_EQ(Main->Link.use_count(), 1); // nobody else holds the live link
}

INSTANTIATE_TEST_SUITE_P(Connecting, TwoAttemptsTest, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "WhileConnecting" : "AtOnce"; });

// The race behind the test above, made certain: the attempt has connected and waits for the main
// thread to run its after-connect step when the main window ends it. The step is not run.
TEST_F(ConnectingTest, AnAttemptEndedWhileItsAfterConnectStepWaitsSkipsIt) {
    Main->ServerAddressList = {Local(Port)};
    Main->StartThread();
    ASSERT_TRUE(PumpUntil([&] { return Main->Called("SetProxy"); }));
    // Not pumped from here: the attempt connects, then waits for the main thread.
    const auto Deadline = std::chrono::steady_clock::now() + 20s;
    while (!Main->Link->Connected() && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(Main->Link->Connected());
    std::this_thread::sleep_for(200ms);
    Main->Thread->Terminate();
    ASSERT_TRUE(WaitForThreads());
    EXPECT_EQ(Main->AfterConnectSteps, 0);
    EXPECT_FALSE(Main->Called("OnConnectToServer"));
}

TEST_F(ConnectingTest, DestroyingARunningAttemptReturnsPromptly) {
    Main->ServerAddressList = {Local(Port)};
    Main->StartThread();
    // Not pumped: the thread waits for the main thread, which destroys it.
    Main->Thread.reset();
    EXPECT_FALSE(Main->Called("SetConnectingStatus"));
}

// --- The proxy-mode ask ---

class ProxyModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoginApp();
        ResumeMainThreadCalls();
        Saved = QBXSettings();
    }
    void TearDown() override { SetQBXSettings(Saved); }
    void PointAt(int Port) {
        TQBXSettings S;
        S.QBXHost = QStringLiteral("127.0.0.1");
        S.QBXRESTAPIWebServerPort = Port;
        S.QBXTCPServerPort = 25565;
        S.IsQBXSSL = false;
        S.IsProxyMode = true; // each ask starts from false
        SetQBXSettings(S);
    }
    // RequestProxyMode off the main thread, as TProxyModeRequest runs it.
    static bool Ask() {
        bool Result = false;
        std::thread([&] { Result = RequestProxyMode(); }).join();
        return Result;
    }
    TQBXSettings Saved;
    TSafeLogCapture Log;
};

struct TProxyAnswer {
    const char* Name;
    const char* Body;
    bool Result;
    bool ProxyMode;
    int TCPPort;
    const char* LogPart; // "": nothing logged
};

class ProxyAnswerTest : public ProxyModeTest, public ::testing::WithParamInterface<TProxyAnswer> {};

TEST_P(ProxyAnswerTest, SetsTheSharedValues) {
    const TProxyAnswer& C = GetParam();
    THttpStub Stub(C.Body);
    PointAt(Stub.Port());
    EXPECT_EQ(Ask(), C.Result);
    EXPECT_EQ(QBXSettings().IsProxyMode, C.ProxyMode);
    EXPECT_EQ(QBXSettings().QBXTCPServerPort, C.TCPPort);
    if (*C.LogPart) {
        EXPECT_TRUE(Log.Contains(QStringLiteral("Info: /v3/isProxyMode request failed: ") + C.LogPart))
            << Log.Lines().join('\n').toStdString();
    } else {
        EXPECT_TRUE(Log.Lines().isEmpty()) << Log.Lines().join('\n').toStdString();
    }
    const QByteArray Head = Stub.Request();
    EXPECT_TRUE(Head.startsWith("GET /v3/isProxyMode HTTP/1.1\r\n")) << Head.toStdString();
    EXPECT_TRUE(Head.contains("User-Agent: Mozilla/5.0 (Windows NT 10.0; WOW64)")) << Head.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ProxyMode, ProxyAnswerTest,
    ::testing::Values(
        TProxyAnswer{"ProxyOn", R"({"result":"OK","proxy":true,"qbxTCPServerPort":25570})", true, true, 25570,
                     ""},
        TProxyAnswer{"ProxyOffAsNumber", R"({"result":"OK","proxy":0,"qbxTCPServerPort":"25571"})", true,
                     false, 25571, ""},
        TProxyAnswer{"ResultError", R"({"result":"ERROR","proxy":true,"qbxTCPServerPort":1})", false, false,
                     25565, "result = ERROR"},
        // A bad port keeps proxy mode off: the quotes keep coming from the trade server.
        TProxyAnswer{"PortNotANumber", R"({"result":"OK","proxy":"TRUE","qbxTCPServerPort":"x1"})", false,
                     false, 25565, "'x1' is not a valid integer value"},
        TProxyAnswer{"PortOutOfRange", R"({"result":"OK","proxy":true,"qbxTCPServerPort":99999})", false,
                     false, 25565, "99999 is not a TCP port"},
        TProxyAnswer{"PortZero", R"({"result":"OK","proxy":true,"qbxTCPServerPort":0})", false, false, 25565,
                     "0 is not a TCP port"},
        TProxyAnswer{"ProxyNotABoolean", R"({"result":"OK","proxy":"maybe","qbxTCPServerPort":1})", false,
                     false, 25565, "\"proxy\" is not a boolean value"},
        TProxyAnswer{"NotJson", "<html>", false, false, 25565, "the answer is not a JSON object"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ProxyModeTest, WithoutAHostTheAskFailsAndProxyModeStaysOff) {
    PointAt(2053);
    UpdateQBXSettings([](TQBXSettings& S) { S.QBXHost.clear(); });
    EXPECT_FALSE(Ask());
    EXPECT_FALSE(QBXSettings().IsProxyMode);
    EXPECT_TRUE(Log.Contains(QStringLiteral("/v3/isProxyMode request failed: ")));
}

TEST_F(ProxyModeTest, TheMainThreadGetsTheResultWithoutWaiting) {
    THttpStub Stub(R"({"result":"OK","proxy":true,"qbxTCPServerPort":25570})");
    PointAt(Stub.Port());
    std::optional<bool> Result;
    bool OnMainThread = false;
    TProxyModeRequest Request([&](bool R) {
        Result = R;
        OnMainThread = IsMainThread();
    });
    EXPECT_FALSE(Result.has_value()); // not delivered inside the constructor
    ASSERT_TRUE(PumpUntil([&] { return Result.has_value(); }));
    EXPECT_TRUE(*Result);
    EXPECT_TRUE(OnMainThread);
    EXPECT_TRUE(Request.Delivered());
}

TEST_F(ProxyModeTest, ShutDownDoesNotWaitForASilentProxy) {
    THttpStub Stub("", true); // takes the request and never answers
    PointAt(Stub.Port());
    bool Called = false;
    const auto Start = std::chrono::steady_clock::now();
    {
        TProxyModeRequest Request([&](bool) { Called = true; });
        ASSERT_TRUE(PumpUntil([&] { return !Stub.Request().isEmpty(); }));
    }
    // Far below the 30 s read time-out: the request is cancelled, not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, 10s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Called);
}

TEST_F(ProxyModeTest, RefusedOnTheMainThread) {
    THttpStub Stub(R"({"result":"OK","proxy":true,"qbxTCPServerPort":25570})");
    PointAt(Stub.Port());
    EXPECT_FALSE(RequestProxyMode());
    EXPECT_FALSE(QBXSettings().IsProxyMode);
}

} // namespace
