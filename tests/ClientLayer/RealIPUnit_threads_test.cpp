#include "ClientLayer/RealIPUnit.h"

#include "ClientLayer/LogUnit.h"

#include "../platform/HttpsStub.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <chrono>
#include <mutex>

using namespace kelm_test;

namespace {

class RealIPTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Certs = new TTestCerts; }
    static void TearDownTestSuite() { delete Certs; }
    void SetUp() override {
        FSaved = RealIPConfig();
        SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
            std::lock_guard<std::mutex> hold(FLogGuard);
            FLog << Caption + ": " + Text;
        });
    }
    void TearDown() override {
        SetLogSink({});
        SetRealIPConfig(FSaved);
    }
    void Use(const QString& Url1, const QString& Url2, int TimeOutMs = 5000) {
        TRealIPConfig c;
        c.URL1 = Url1;
        c.URL2 = Url2;
        c.Http.CAFile = Certs->CAFile();
        c.Http.ConnectTimeoutMs = TimeOutMs;
        c.Http.ReadTimeoutMs = TimeOutMs;
        SetRealIPConfig(c);
    }
    QStringList Log() {
        std::lock_guard<std::mutex> hold(FLogGuard);
        return FLog;
    }
    static TTestCerts* Certs;

private:
    TRealIPConfig FSaved;
    std::mutex FLogGuard;
    QStringList FLog;
};
TTestCerts* RealIPTest::Certs = nullptr;

} // namespace

TEST_F(RealIPTest, ServiceDiagnostics) {
    const struct {
        QByteArray Body;
        bool Ok;
        QString Text;
    } cases[] = {
        {R"({"ip":"198.51.100.4","country":"XX"})", true, "198.51.100.4"},
        {R"(["198.51.100.4"])", false, "Error Response not JSONObject"},
        {"198.51.100.4", false, "Error Response not JSONObject"},
        {R"({"address":"198.51.100.4"})", false, "Error Response IP not found"},
    };
    THttpOptions http;
    http.CAFile = Certs->CAFile();
    for (const auto& c : cases) {
        THttpsStub stub(Certs->Cert(), Certs->Key(), c.Body);
        QString text;
        EXPECT_EQ(RequestIPFromService(stub.Url(), text, http), c.Ok) << c.Body.constData();
        EXPECT_EQ(text, c.Text) << c.Body.constData();
    }
    const QString refused = RefusedUrl();
    QString text;
    EXPECT_FALSE(RequestIPFromService(refused, text, http));
    EXPECT_TRUE(text.startsWith("Error connect " + refused + " Except:")) << text.toStdString();
}

TEST_F(RealIPTest, FirstGoodAnswerWinsOverStalledOrUselessService) {
    THttpsStub good(Certs->Cert(), Certs->Key(), R"({"ip":"198.51.100.4"})");
    THttpsStub plain(Certs->Cert(), Certs->Key(), "not json");
    THttpsStub errorText(Certs->Cert(), Certs->Key(), R"({"ip":"Error: limit reached"})");
    TSilentListener silent;
    const struct {
        QString First, Second;
    } cases[] = {
        {silent.Url(), good.Url()}, // wins although the other is still connecting
        {good.Url(), silent.Url()},
        {plain.Url(), good.Url()},
        {errorText.Url(), good.Url()},
    };
    for (const auto& c : cases) {
        Use(c.First, c.Second, 4000);
        const auto start = std::chrono::steady_clock::now();
        QString address = "unset";
        EXPECT_TRUE(GetRealIP(address));
        EXPECT_EQ(address, "198.51.100.4");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
}

// A lookup still waiting for the slower service must not outlive the call: at exit it would still
// be inside the TLS library while the process tears it down.
TEST_F(RealIPTest, NoLookupOutlivesTheCall) {
    THttpsStub good(Certs->Cert(), Certs->Key(), R"({"ip":"198.51.100.4"})");
    TSilentListener silent;
    Use(good.Url(), silent.Url(), 20000);
    auto threads = [] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    QString warmUp; // the sanitizers' runtimes start helper threads of their own on the first thread
    GetRealIP(warmUp);
    const auto before = threads();
    const auto start = std::chrono::steady_clock::now();
    QString address;
    EXPECT_TRUE(GetRealIP(address));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)); // not the 20 s time-out
    EXPECT_EQ(threads(), before);
}

TEST_F(RealIPTest, BothFailingEndsWithinTimeOutsAndKeepsAddress) {
    TSilentListener silent;
    THttpsStub rogue(Certs->RogueCert(), Certs->RogueKey(), R"({"ip":"6.6.6.6"})");
    Use(silent.Url(), rogue.Url(), 400);
    const auto start = std::chrono::steady_clock::now();
    QString address = "0.0.0.0";
    EXPECT_FALSE(GetRealIP(address));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(address, "0.0.0.0"); // the caller's placeholder stands
    // No service within reach is a normal state: an information line that names no address.
    EXPECT_TRUE(Log().contains("Info: GetRealIP: no lookup service gave an address"))
        << Log().join('\n').toStdString();
    EXPECT_TRUE(Log().filter(QRegularExpression("^Error|0\\.0\\.0\\.0|6\\.6\\.6\\.6")).isEmpty())
        << Log().join('\n').toStdString();

    // The connection object passes an empty text: the same line.
    address.clear();
    EXPECT_FALSE(GetRealIP(address));
    EXPECT_TRUE(address.isEmpty());
    EXPECT_EQ(Log().count("Info: GetRealIP: no lookup service gave an address"), 2)
        << Log().join('\n').toStdString();
}

// A deployment names its services; one it leaves empty is not asked, and with none no lookup is
// tried at all: no thread, no connection, the caller's placeholder stands.
TEST_F(RealIPTest, OnlyTheServicesSetAreAsked) {
    THttpsStub good(Certs->Cert(), Certs->Key(), R"({"ip":"198.51.100.4"})");
    const struct {
        QString First, Second;
    } cases[] = {{good.Url(), QString()}, {QString(), good.Url()}, {QStringLiteral("  "), good.Url()}};
    for (const auto& c : cases) {
        Use(c.First, c.Second);
        QString address;
        EXPECT_TRUE(GetRealIP(address)) << c.First.toStdString() << " | " << c.Second.toStdString();
        EXPECT_EQ(address, "198.51.100.4");
    }

    Use(QString(), QString());
    auto threads = [] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    const auto before = threads();
    QString address = "0.0.0.0";
    EXPECT_FALSE(GetRealIP(address));
    EXPECT_EQ(address, "0.0.0.0");
    EXPECT_EQ(threads(), before);
    EXPECT_TRUE(Log().contains("Info: GetRealIP: no lookup service is set"))
        << Log().join('\n').toStdString();
    EXPECT_FALSE(Log().contains("Info: GetRealIP: no lookup service gave an address"));
}

// Nothing names a service until the deployment does.
TEST(RealIPDefault, NoServiceIsSet) {
    EXPECT_TRUE(RealIPConfig().URL1.isEmpty());
    EXPECT_TRUE(RealIPConfig().URL2.isEmpty());
}
