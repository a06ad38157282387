// The login request against the test peer: the nine values in their wire types and forms, the
// initial-data request after success, the refusal path, and no password in any log.

#include "Link_fixture.h"
#include "NetworkLayer/Unit_Server.h"

#include "ClientLayer/LogUnit.h"
#include "ClientLayer/RealIPUnit.h"
#include "NetworkLayer/unit_Messaging.h"
#include "testpeer/lib/KelmTestServer.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// No other value of the login request contains this text, so finding it in a log line points to
// the password itself.
const QString cPassword = QStringLiteral("s3cret-Pa55");

// Runs a TServerInterAction against a plain test peer whose scripts for 2001 and 2095 keep the
// values they receive. The address settings, the login environment and both log sinks are set
// through free functions and would outlast the fixture, so TearDown puts them back or clears them.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ResumeMainThreadCalls();
        SavedIP = RealIPConfig();
        TRealIPConfig none; // both services refuse at once: the lookup fails
        none.URL1 = QStringLiteral("https://127.0.0.1:1/v1/countries");
        none.URL2 = QStringLiteral("https://127.0.0.1:2/v1/countries");
        SetRealIPConfig(none);

        TLoginEnvironment env;
        env.FileVersion = [] { return QStringLiteral("1.2.3.4"); };
        // The line break is there on purpose: the login test expects a single space in its place
        // on the wire.
        env.OSVersionText = [] {
            return QStringLiteral("Name: Test OS\n\rVersion: 10.0.19045 Build: 19045");
        };
        env.ScreenSize = [] { return ScreenSizeText(1920, 1080); };
        env.OSLanguageName = [] { return QStringLiteral("English (United States)"); };
        // 5 * 3600 + 30 * 60 = 19800 seconds, which the login test expects as GMT+05:30.
        env.TimeZone = [] { return TimeZoneAbbreviation(5 * 3600 + 30 * 60); };
        SetLoginEnvironment(env);

        SetLogSink([this](const QString& Text, const QString&, int, int) {
            std::lock_guard<std::mutex> hold(LogGuard);
            Log << Text;
        });
        SetServerTraceSink([this](int Code, const QString& Text, bool) {
            std::lock_guard<std::mutex> hold(LogGuard);
            Log << QString::number(Code) + " " + Text;
        });

        // LoginResult is read when the request arrives, so a test may change it until it calls
        // LogIn. PeerGuard covers the kept values, which the test body reads as well.
        Peer.SetScript(2001, [this](TPeerSession&, const TBaseMessage& Req) {
            std::lock_guard<std::mutex> hold(PeerGuard);
            LoginValues = Req.ListParameters;
            TPeerReply reply;
            reply.Result = LoginResult;
            return reply;
        });
        Peer.SetScript(2095, [this](TPeerSession&, const TBaseMessage& Req) {
            std::lock_guard<std::mutex> hold(PeerGuard);
            InitialDataValues = Req.ListParameters;
            TPeerReply reply;
            reply.Answers << TPeerSession(false).MessageFrame(147, {});
            return reply;
        });
        const int port = Peer.Start();
        Server = std::make_unique<TServerInterAction>("127.0.0.1", port, false, true, false);
        Server->Connect(5000);
    }
    void TearDown() override {
        // The link goes first, while the peer, the sinks and the members their lambdas write to
        // still exist. The sinks hold this fixture's address, so they must be cleared before it is
        // destroyed.
        Server.reset();
        Peer.Stop();
        SetLogSink({});
        SetServerTraceSink({});
        SetRealIPConfig(SavedIP);
        SetLoginEnvironment(DefaultLoginEnvironment());
    }

    // What the main window's answer handler does with the login verdict.
    void LogIn(TPaginationType Paging) {
        Server->Authorize(
            1001, cPassword,
            [this, Paging](TBaseMessage*, TBaseMessage*, TRequestResult R) {
                LoginVerdict = R;
                // The second request is sent from inside the first one's answer handler, and only
                // on success. After a refusal InitialData therefore stays empty, which the
                // wrong-password test checks.
                if (R == rrSuccess)
                    Server->GetAllDataForManager(Paging,
                                                 [this](TBaseMessage*, TBaseMessage* A, TRequestResult R2) {
                                                     InitialData = R2;
                                                     // 0 means the handler ran without an answer message;
                                                     // the initial -1 means it never ran.
                                                     InitialAnswer = A ? A->MessageCode : 0;
                                                 });
            },
            mptHigh, 1, QStringLiteral("en"));
    }

    TKelmTestServer Peer{false};
    std::unique_ptr<TServerInterAction> Server;
    TRealIPConfig SavedIP;
    std::mutex LogGuard, PeerGuard;
    QStringList Log;
    // The peer's result byte: the tests below get rrSuccess for 162 and rrWrongPassword for 167.
    uint8_t LoginResult = 162;
    QList<TParameter> LoginValues, InitialDataValues;
    // Empty until the handler has run, so PumpUntil can wait on has_value() whatever the verdict
    // is.
    std::optional<TRequestResult> LoginVerdict, InitialData;
    int InitialAnswer = -1;
};

} // namespace

TEST_F(LoginTest, SendsTheNineValuesThenAsksForInitialDataWithThePagingByte) {
    EXPECT_EQ(Server->RealIP, "0.0.0.0"); // the public address could not be found
    LogIn(ptServer);
    ASSERT_TRUE(PumpUntil([&] { return InitialData.has_value(); }));
    EXPECT_EQ(*LoginVerdict, rrSuccess);
    EXPECT_EQ(*InitialData, rrSuccess);
    EXPECT_EQ(InitialAnswer, 147);

    std::lock_guard<std::mutex> hold(PeerGuard);
    const struct {
        int Tag;
        QVariant Value;
    } expected[] = {
        {3, qint32(1001)},
        {258, cPassword},
        {258, QStringLiteral("0.0.0.0")},
        {258, QStringLiteral("1.2.3.4")},
        {258, QStringLiteral("Name: Test OS Version: 10.0.19045 Build: 19045")},
        {258, QStringLiteral("1920 x 1080")},
        {258, QStringLiteral("English (United States)")},
        {258, QStringLiteral("en")},
        {258, QStringLiteral("GMT+05:30")},
    };
    // Must be an ASSERT: the loop below indexes nine entries and would run past a shorter list.
    ASSERT_EQ(LoginValues.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(LoginValues[i].ParameterType, expected[i].Tag) << "value " << i + 1;
        EXPECT_EQ(LoginValues[i].Value, expected[i].Value) << "value " << i + 1;
    }
    ASSERT_EQ(InitialDataValues.size(), 1);
    // The paging choice travels as a single byte under tag 17, not as an int32 under tag 3.
    EXPECT_EQ(InitialDataValues[0].ParameterType, 17);
    EXPECT_EQ(InitialDataValues[0].Value.value<quint8>(), quint8(ptServer));
}

TEST_F(LoginTest, WrongPasswordTakesTheErrorPathAndNoLogHoldsThePassword) {
    LoginResult = 167;
    LogIn(ptLocal);
    ASSERT_TRUE(PumpUntil([&] { return LoginVerdict.has_value(); }));
    EXPECT_EQ(*LoginVerdict, rrWrongPassword);
    // A request that must not come cannot be waited for. The pause gives a wrongly sent one time
    // to reach the peer, and the event loop then runs any hand-over still pending.
    std::this_thread::sleep_for(50ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(InitialData.has_value());
    {
        std::lock_guard<std::mutex> hold(PeerGuard);
        EXPECT_TRUE(InitialDataValues.isEmpty());
    }
    // Disconnecting first lets its own log lines be searched too. LogGuard is taken only
    // afterwards, because the sinks lock the same mutex.
    Server->Disconnect();
    std::lock_guard<std::mutex> hold(LogGuard);
    // With an empty log the loop below would pass without having checked anything.
    EXPECT_FALSE(Log.isEmpty());
    for (const QString& line : Log)
        EXPECT_FALSE(line.contains(cPassword)) << line.toStdString();
}

// Offsets are in seconds. Minutes appear only when they are not zero: -(9 * 3600 + 1800) = -34200
// gives GMT-09:30, while -10800 gives GMT-03 and 0 gives plain GMT.
TEST(LoginTexts, TimeZoneAbbreviation) {
    const struct {
        int Offset;
        const char* Text;
    } cases[] = {
        {0, "GMT"},
        {3 * 3600, "GMT+03"},
        {-3 * 3600, "GMT-03"},
        {-5 * 3600, "GMT-05"},
        {19800, "GMT+05:30"},
        {-(9 * 3600 + 1800), "GMT-09:30"},
        {13 * 3600 + 2700, "GMT+13:45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeZoneAbbreviation(c.Offset), c.Text) << c.Offset;
}

TEST(LoginTexts, OperatingSystemTextInBothForms) {
    TOSVersionFacts current{true, "Windows 10 Pro", 10, 0, "6.3", "19045"};
    EXPECT_EQ(FormatOSVersionText(current), "Name: Windows 10 Pro Version: 10.0.19045 Build: 19045");
    // With -1 as the major number the text takes "6.1" as the version and ends with a space. The
    // first form joins 10, 0 and the build to 10.0.19045 and leaves "6.3" out. Facts left at their
    // defaults give an empty text.
    TOSVersionFacts older{true, "Windows 7", -1, 0, "6.1", "7601"};
    EXPECT_EQ(FormatOSVersionText(older), "Name: Windows 7 Version: 6.1 Build: 7601 ");
    EXPECT_EQ(FormatOSVersionText(TOSVersionFacts{}), "");
}
