// The analytics client against a recording HTTPS server trusted through a test CA: golden page and
// goal hits (request line, headers, form body), fields that "&" or "=" cannot split, the public
// address asked once, a full queue that never blocks the main thread, and a stop that does not
// wait for a silent counter.

#include "services/YaMetric.h"

#include "HttpRecorder_fixture.h"
#include "Services_fixture.h"
#include "platform/HttpsStub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Nothing varies from run to run here: clock, random number and public address are fixed, and the
// counter runs on this machine. The options hold a function that refers to the fixture, so a
// client must be gone before the fixture is; the tests keep it in an inner block or reset it.
class YaMetricTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Certs = new kelm_test::TTestCerts; }
    static void TearDownTestSuite() { delete Certs; }
    TYaMetricOptions Options(int Port) {
        TYaMetricOptions O;
        O.Host = QStringLiteral("localhost");
        O.Port = Port;
        O.TerminalName = QStringLiteral("KELM Manager");
        O.Http.CAFile = Certs->CAFile();
        O.Http.Resolve << QStringLiteral("localhost:%1:127.0.0.1").arg(Port);
        O.BacklogPauseMs = 0;
        O.Now = [] { return QDateTime(QDate(2026, 12, 12), QTime(10, 20, 30)); };
        // This value is visible in each request as rn=1000007, that is 1000000 + 7.
        O.Random = [] { return 7u; };
        // Counts its calls so that a test can tell one lookup per run from one per hit. The
        // counter is atomic because the client may call this from its worker thread.
        O.PublicAddress = [this] {
            ++AddressLookups;
            return QStringLiteral("203.0.113.9");
        };
        return O;
    }
    static TYaMetricData Item(const QString& Params, const QString& Goal) {
        TYaMetricData D;
        D.Init(QStringLiteral("localhost"), Params, Goal);
        D.Language = QStringLiteral("en");
        return D;
    }
    static kelm_test::TTestCerts* Certs;
    std::atomic<int> AddressLookups{0};
    TLogLines Log;
};
kelm_test::TTestCerts* YaMetricTest::Certs = nullptr;

// 2026-12-12 10:20:30 read as UTC.
const QByteArray Info = "u%3A123%3Ai%3A20261212102030%3Aet%3A1797070830%3Ast%3A1797070830%3Aen%3Autf-8%3Aar%3A1%3Ala%3Aen";

} // namespace

TEST_F(YaMetricTest, PageAndGoalHitsAsSent) {
    THttpRecorder Counter(Certs->Cert(), Certs->Key());
    Counter.SetReply(200, "");
    {
        // The visitor id travels twice: whole as the User-Agent, and reduced to its digits in
        // browser-info, so {A1B2-C3} becomes u:123.
        TYaMetric Client(12345, QStringLiteral("{A1B2-C3}"), 0, QStringLiteral("utf-8"), Options(Counter.Port()));
        EXPECT_TRUE(Client.Realize(Item(QString(), QString())));
        // One call with a goal makes two hits, first the page and then the goal, so two calls give
        // three requests. Blanks are dropped from the parameters: "C D" arrives as CD, while "&"
        // becomes %26 and "=" becomes %3D, which keeps the value inside one form field.
        EXPECT_TRUE(Client.Realize(Item(QStringLiteral(R"({"filter":"A&B=C D"})"), QStringLiteral("ChangeTab"))));
        ASSERT_TRUE(Counter.WaitForRequests(3));
    }
    const QList<TRecordedRequest> R = Counter.Requests();
    ASSERT_EQ(R.size(), 3);
    const QByteArray Params = "&site-info=%7B%22filter%22%3A%22A%26B%3DCD%22%7D";
    const struct {
        QByteArray Body;
    } Expected[] = {
        {"page-url=http%3A%2F%2FKELMManager&browser-info=" + Info + "&page-ref=localhost&charset:utf-8"},
        {"page-url=http%3A%2F%2FKELMManager&browser-info=" + Info + "%3Apa%3A1&page-ref=localhost&charset:utf-8" +
         Params},
        // The goal right after its page hit, with its title.
        {"page-url=goal%3A%2F%2Flocalhost%2FChangeTab&browser-info=" + Info +
         "%3At%3AZentor%3Apa%3A1&page-ref=localhost&charset:utf-8" + Params},
    };
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(R[I].RequestLine, "POST /watch/12345/1?rn=1000007&wmode=2 HTTP/1.1") << I;
        EXPECT_EQ(R[I].Body, Expected[I].Body) << I;
        EXPECT_EQ(R[I].Header("Content-Type"), "application/x-www-form-urlencoded") << I;
        EXPECT_EQ(R[I].Header("X-Forwarded-For"), "203.0.113.9") << I;
        EXPECT_EQ(R[I].Header("Accept-Language"), "en") << I;
        EXPECT_EQ(R[I].Header("User-Agent"), "{A1B2-C3}") << I;
        EXPECT_EQ(R[I].Header("Host"), "localhost") << I;
    }
    EXPECT_EQ(AddressLookups.load(), 1); // once per run, not per hit
    EXPECT_TRUE(Log.Lines().isEmpty()) << Log.Lines().join('\n').toStdString();
}

TEST_F(YaMetricTest, BrowserInfoAndWrappers) {
    TBrowserInfo B;
    // Only the digits of the id are kept, in order and as text, so {0F9A-77} gives 0977 with its
    // leading zero.
    B.Init(QString(), QStringLiteral("utf-8"), QStringLiteral("{0F9A-77}"), false,
           QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(B.BIIdUser, QStringLiteral("0977"));
    EXPECT_EQ(B.BICurrentDateTime, QStringLiteral("20260102030405"));
    // The time is read as UTC: 2026-01-02 is day 20455 after 1970-01-01, and 20455 * 86400 plus
    // 11045 seconds for 03:04:05 is 1767323045. The colons are still plain here; in the form body
    // they appear as %3A.
    EXPECT_EQ(B.ToUrl(QStringLiteral("ru")),
              QStringLiteral("u:0977:i:20260102030405:et:1767323045:st:1767323045:en:utf-8:ar:1:la:ru"));
    B.BIHeaderPage = QStringLiteral("  ");
    EXPECT_FALSE(B.ToUrl(QStringLiteral("ru")).contains(QStringLiteral(":t:"))); // a blank title is none
    EXPECT_EQ(WrapInQuotes(QStringLiteral("a")), QStringLiteral("\"a\""));
    EXPECT_EQ(WrapInBraces(QStringLiteral("a")), QStringLiteral("{a}"));
    EXPECT_EQ(WrapInQuotes(QString()), QString());
    EXPECT_EQ(WrapInBraces(QString()), QString());
}

TEST_F(YaMetricTest, NoVisitorNoHit) {
    THttpRecorder Counter(Certs->Cert(), Certs->Key());
    {
        TYaMetric Client(1, QString(), 0, QStringLiteral("utf-8"), Options(Counter.Port()));
        Client.Realize(Item(QString(), QString()));
        // An absence cannot be waited for, so the client gets 300 ms in which a wrongly sent hit
        // would show up.
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_TRUE(Counter.Requests().isEmpty());
}

TEST_F(YaMetricTest, AFullQueueDropsAndNeverBlocksAndTheStopDoesNotWait) {
    kelm_test::TSilentListener Silent; // takes the connection and never answers
    TYaMetricOptions O = Options(Silent.Port());
    O.Http.Resolve = {QStringLiteral("localhost:%1:127.0.0.1").arg(Silent.Port())};
    // Both timeouts lie far above the 3 s allowed for the stop, so the last check can pass only if
    // the destructor breaks off the pending request instead of sitting it out.
    O.Http.ConnectTimeoutMs = 30000;
    O.Http.ReadTimeoutMs = 30000;
    auto Client = std::make_unique<TYaMetric>(1, QStringLiteral("{1}"), 0, QStringLiteral("utf-8"), O);
    const auto Start = std::chrono::steady_clock::now();
    int Taken = 0;
    for (int I = 0; I < 1500; ++I)
        Taken += Client->Realize(Item(QString(), QString())) ? 1 : 0;
    // All 1500 calls together must fit in this time although no hit has been answered: once the
    // queue is full, Realize returns false at once.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, 500ms);
    // The worker holds at most one item while it waits for the silent counter.
    EXPECT_GE(Taken, int(TYaMetric::cQueueCapacity));
    EXPECT_LE(Taken, int(TYaMetric::cQueueCapacity) + 1);
    EXPECT_EQ(Log.Count(QStringLiteral("the hit is dropped")), 1500 - Taken);
    const auto Stop = std::chrono::steady_clock::now();
    Client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - Stop, 3s);
}

TEST_F(YaMetricTest, ARefusedHitIsLoggedAndTheNextGoesOn) {
    THttpRecorder Counter(Certs->Cert(), Certs->Key());
    std::atomic<int> N{0};
    // The first request is answered with 500 and later ones with 200. Waiting for two requests
    // thus shows that a refused hit does not stop the sending.
    Counter.SetScript([&](const TRecordedRequest&) { return TRecordedReply{++N == 1 ? 500 : 200, ""}; });
    {
        TYaMetric Client(1, QStringLiteral("{1}"), 0, QStringLiteral("utf-8"), Options(Counter.Port()));
        Client.Realize(Item(QString(), QString()));
        Client.Realize(Item(QString(), QString()));
        ASSERT_TRUE(Counter.WaitForRequests(2));
    }
    // An untrusted counter: nothing reaches it, the failure is logged.
    kelm_test::THttpsStub Rogue(Certs->RogueCert(), Certs->RogueKey(), "{}");
    {
        // The CA file in the options stays the same; only the port now leads to a server whose
        // certificate that CA does not vouch for.
        TYaMetric Client(1, QStringLiteral("{1}"), 0, QStringLiteral("utf-8"), Options(Rogue.Port()));
        Client.Realize(Item(QString(), QString()));
        EXPECT_TRUE(WaitFor([&] { return Log.Count(QStringLiteral("Error: Exception in TYaMetrika.IsSendRequest: ")) == 1; }));
    }
}
