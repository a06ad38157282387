// Logging in behind a proxy that asks for a password (tinyproxy for HTTP, microsocks for SOCKS 5,
// on loopback): with the profile's user name and password the console logs in to the demo peer
// through the proxy; without them, or with wrong ones, the login window names the proxy instead of
// saying the server did not answer.

#include "main/Main_fixture.h"
#include "platform/AuthProxies.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "connections/ConnectionRecords.h"
#include "connections/Connections.h"
#include "connections/login/AuthorizationForm.h"
#include "main/parts/MainConnection.h"
#include "testpeer/lib/DemoPeer.h"

#include <QLabel>

#include <mutex>

namespace {

using kelm_test::TBasicAuthProxy;
using kelm_test::TSocks5AuthProxy;

// The profile's proxy types, as the proxy settings dialog stores them.
constexpr int cSocks5 = 0;
constexpr int cHttp = 3;

class MainProxyLoginTest : public MainWindowTest {
protected:
    MainProxyLoginTest() {
        // The link's threads log too: they must not wait for the main thread.
        SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
            std::lock_guard Hold(FLogLock);
            FLog << Caption + QStringLiteral(": ") + Text;
        });
        TDemoOptions Broker;
        Broker.Accounts = 50;
        Peer = std::make_unique<TDemoPeer>(Broker);
        PeerPort = Peer->Start();
    }
    ~MainProxyLoginTest() override {
        Main.reset(); // the link goes with the window, before the peer
        Peer->Stop();
    }
    // The profile's proxy, as the proxy settings dialog leaves it.
    void UseProxy(int Type, const QString& Address, const QString& User, const QString& Password) {
        TOptionsSection* Profile = Main->Window().ProFile();
        TOptionsSection* S = Profile->FindOptionsSection(QStringLiteral("ProxySettings"));
        if (!S)
            S = Profile->AddOptionsSection(QStringLiteral("ProxySettings"));
        SetOrAddOption(*S, QStringLiteral("Use"), true);
        SetOrAddOption(*S, QStringLiteral("Address"), Address);
        SetOrAddOption(*S, QStringLiteral("Username"), User);
        SetOrAddOption(*S, QStringLiteral("Password"), Password);
        SetOrAddOption(*S, QStringLiteral("Type"), Type);
    }
    // The login as the login window starts it: on failure the window opens with the error.
    void LogIn() {
        TConnectingSettings Settings;
        Settings.Server.ServerHost = QStringLiteral("127.0.0.1");
        Settings.Server.ServerPort = QString::number(PeerPort);
        Settings.ManagerID = TDemoDataSet::cSuperManager;
        Settings.Password = TDemoDataSet::cPassword;
        StartConnecting(Settings);
    }
    QStringList Log() {
        std::lock_guard Hold(FLogLock);
        return FLog;
    }
    // The login window opens on the proxy's refusal of the credentials, naming it, with the whole
    // notice below the server field and above the login button, which is live for another try once
    // the proxy settings are mended.
    void ExpectProxyNamed(const QString& Address, bool CredentialsGiven, const QString& Picture) {
        ASSERT_TRUE(
            PumpUntil([] { return AuthorizationForm() && AuthorizationForm()->LastError() != cseNone; },
                      std::chrono::seconds(30)))
            << Log().join('\n').toStdString();
        TAuthorizationForm* F = AuthorizationForm();
        EXPECT_EQ(F->LastError(), cseProxyRefusedCredentials);
        EXPECT_TRUE(F->ErrorPnl->isVisible());
        EXPECT_EQ(F->ErrorLbl->text(), ProxyRefusalMessage(Address, CredentialsGiven));
        EXPECT_TRUE(F->ErrorLbl->text().contains(Address));
        EXPECT_NE(F->ErrorLbl->text(), cMAFNoResponseFromServer);
        EXPECT_GE(F->ErrorLbl->height(), F->ErrorLbl->heightForWidth(F->ErrorLbl->width()));
        EXPECT_GT(F->ErrorPnl->y(), F->ServerList->geometry().bottom());
        EXPECT_LT(F->ErrorPnl->geometry().bottom(), F->AuthorizationBtn->y());
        EXPECT_LE(F->AuthorizationBtn->geometry().bottom(), F->DataAccountPnl->height());
        EXPECT_TRUE(F->AuthorizationBtn->isEnabled());
        EXPECT_FALSE(Main->LinkState->ReconnectTimerEnabled());
        EXPECT_EQ(Peer->LoggedInSessions(), 0);
        SavePicture(F, Picture);
    }

    std::unique_ptr<TDemoPeer> Peer;
    int PeerPort = 0;

private:
    std::mutex FLogLock;
    QStringList FLog;
};

TEST_F(MainProxyLoginTest, TheRightCredentialsLogInThroughTheProxy) {
    ASSERT_FALSE(TBasicAuthProxy::Program().isEmpty()) << "tinyproxy is missing: run scripts/setup";
    TBasicAuthProxy Proxy("manager", "pr0xy-pass");
    Create();
    Main->show();
    UseProxy(cHttp, Proxy.Address(), QStringLiteral("manager"), QStringLiteral("pr0xy-pass"));
    LogIn();
    ASSERT_TRUE(PumpUntil([&] { return Peer->LoggedInSessions() == 1; }, std::chrono::seconds(30)))
        << Log().join('\n').toStdString();
    EXPECT_TRUE(Main->LinkState->Link() && Main->LinkState->Link()->Connected());
    EXPECT_FALSE(AuthorizationForm());
    // The link went through the proxy.
    EXPECT_TRUE(Proxy.Log().contains("CONNECT 127.0.0.1:" + QByteArray::number(PeerPort)))
        << Proxy.Log().toStdString();
}

TEST_F(MainProxyLoginTest, ARefusalOfTheCredentialsNamesTheProxy) {
    ASSERT_FALSE(TBasicAuthProxy::Program().isEmpty()) << "tinyproxy is missing: run scripts/setup";
    TBasicAuthProxy Proxy("manager", "pr0xy-pass");
    const struct {
        const char* Name;
        const char* User;
        const char* Password;
        bool Given;
    } Cases[] = {
        {"none", "", "", false},             // the proxy's 407
        {"wrong", "manager", "guess", true}, // tinyproxy answers a wrong password 401
        {"unknown user", "other", "pr0xy-pass", true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Create();
        Main->show();
        UseProxy(cHttp, Proxy.Address(), QString::fromLatin1(C.User), QString::fromLatin1(C.Password));
        LogIn();
        ASSERT_NO_FATAL_FAILURE(ExpectProxyNamed(Proxy.Address(), C.Given,
                                                 QStringLiteral("proxy-refused-") +
                                                     QString::fromLatin1(C.Name).replace(' ', '-')));
        Main.reset();
    }
}

// microsocks accepts no method when only "no authentication" is offered, and answers a wrong
// password with a failed check: both name the proxy, as the HTTP proxy's refusal does.
TEST_F(MainProxyLoginTest, ASocks5ProxyChecksTheCredentials) {
    if (TSocks5AuthProxy::Program().isEmpty())
        GTEST_SKIP() << "microsocks is not installed: run scripts/setup";
    TSocks5AuthProxy Proxy("manager", "pr0xy-pass");
    const struct {
        const char* Name;
        const char* User;
        const char* Password;
        bool LogsIn;
    } Cases[] = {
        {"none", "", "", false},
        {"wrong", "manager", "guess", false},
        {"right", "manager", "pr0xy-pass", true}, // last: its session stays with the peer a while
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Create();
        Main->show();
        UseProxy(cSocks5, Proxy.Address(), QString::fromLatin1(C.User), QString::fromLatin1(C.Password));
        LogIn();
        if (C.LogsIn) {
            ASSERT_TRUE(PumpUntil([&] { return Peer->LoggedInSessions() == 1; }, std::chrono::seconds(30)))
                << Log().join('\n').toStdString();
            EXPECT_TRUE(Main->LinkState->Link() && Main->LinkState->Link()->Connected());
            EXPECT_FALSE(AuthorizationForm());
        } else {
            ASSERT_NO_FATAL_FAILURE(
                ExpectProxyNamed(Proxy.Address(), *C.User != 0,
                                 QStringLiteral("socks5-proxy-refused-") + QString::fromLatin1(C.Name)));
        }
        Main.reset();
    }
}

} // namespace
