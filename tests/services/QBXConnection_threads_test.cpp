// The quote proxy's TCP client against the loopback stub: the exact session and tickers lines, the
// symbol list sent again with every session, quotes reaching the handler with their digits and
// time, the line rules of the protocol, the rate-limited error log, and a stop within a second.

#include "services/QBXConnection.h"

#include "Services_fixture.h"
#include "model/Quote.h"
#include "model/nlSymbolsList.h"
#include "testpeer/lib/QuoteProxyStub.h"

#include <QList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace {

class QBXTest : public ::testing::Test {
protected:
    QBXTest() {
        Saved = nlSymbolsList::SymbolsList();
        Stub.Start();
    }
    ~QBXTest() override {
        Client.reset();
        Stub.Stop();
        nlSymbolsList::SetSymbolsList(Saved);
    }
    static void MakeSymbols() {
        auto List = std::make_shared<nlSymbolsList::TSymbolsList>();
        List->AddSymbol(QStringLiteral("EURUSD"))->Digits = 5;
        List->AddSymbol(QStringLiteral("XAUUSD"))->Digits = 2;
        nlSymbolsList::SetSymbolsList(List);
    }
    void StartClient(TQBXTimings Timings = Fast()) {
        TQBXConnectionCreateParameters P;
        P.QBXTCPHost = QStringLiteral("127.0.0.1");
        P.QBXTCPServerPort = Stub.TCPPort();
        P.QBXKELMServerID = QStringLiteral("12");
        P.ClientID = 99;
        Client = std::make_unique<TQBXConnectionThread>(
            P, false,
            [this](TReceiver* Sender, const TKELMQuote& Q) {
                std::lock_guard<std::mutex> hold(Lock);
                EXPECT_EQ(Sender, nullptr);
                Quotes << Q;
            },
            std::move(Timings));
    }
    static TQBXTimings Fast() {
        TQBXTimings T;
        T.AfterErrorMs = 200;
        T.AfterReadFailureMs = 100;
        return T;
    }
    QList<TKELMQuote> Received() {
        std::lock_guard<std::mutex> hold(Lock);
        return Quotes;
    }
    bool SessionOpen(int Connections = 1) {
        return WaitFor([&] { return Stub.Connections() >= Connections && Stub.Lines().size() >= 1; });
    }

    TQuoteProxyStub Stub;
    TLogLines Log;
    std::shared_ptr<nlSymbolsList::TSymbolsList> Saved;
    std::unique_ptr<TQBXConnectionThread> Client;
    std::mutex Lock;
    QList<TKELMQuote> Quotes;
};

const QByteArray Session = R"({"requestType":"session","kelmServerId":"12"})";

} // namespace

TEST(QBXLines, SessionAndTickersAsWritten) {
    EXPECT_EQ(QBXSessionLine(QStringLiteral("12")), Session);
    EXPECT_EQ(QBXSessionLine(QStringLiteral("a\"b")), R"({"requestType":"session","kelmServerId":"a\"b"})");
    EXPECT_EQ(QBXTickersLine({QStringLiteral("EURUSD"), QStringLiteral("XAUUSD")}),
              R"({"requestType":"tickers","symbols":["EURUSD","XAUUSD"]})");
    EXPECT_EQ(QBXTickersLine({}), R"({"requestType":"tickers","symbols":[]})");
    // The lines are ASCII.
    EXPECT_EQ(QBXTickersLine({QString::fromUtf8("GOLD€")}),
              R"({"requestType":"tickers","symbols":["GOLD\u20ac"]})");
}

// The lines the proxy read, a line equal to the one before it counted once: a list given while the
// session opens may go once with the session and once as a change, which subscribes to the same.
// A session that opens before the client is given its list sends the empty list first, which
// subscribes to nothing; it is left out.
namespace {
QList<QByteArray> DistinctLines(TQuoteProxyStub& Stub) {
    const QByteArray NoList = QBXTickersLine({});
    QList<QByteArray> Lines;
    for (const QByteArray& Line : Stub.Lines())
        if (Line != NoList && (Lines.isEmpty() || Lines.last() != Line))
            Lines << Line;
    return Lines;
}
} // namespace

TEST_F(QBXTest, ListGivenBeforeTheSessionFollowsTheSessionLineAndEveryNewSession) {
    MakeSymbols();
    StartClient();
    Client->UpdateSymbols({QStringLiteral("EURUSD"), QStringLiteral("XAUUSD")});
    const QByteArray Tickers = R"({"requestType":"tickers","symbols":["EURUSD","XAUUSD"]})";
    ASSERT_TRUE(WaitFor([&] { return DistinctLines(Stub).size() >= 2; }));
    EXPECT_EQ(DistinctLines(Stub), (QList<QByteArray>{Session, Tickers}));

    // A new list during the session goes at once.
    Client->UpdateSymbols({QStringLiteral("EURUSD")});
    ASSERT_TRUE(WaitFor([&] { return DistinctLines(Stub).size() >= 3; }));
    EXPECT_EQ(DistinctLines(Stub)[2], R"({"requestType":"tickers","symbols":["EURUSD"]})");

    // The proxy drops the client: a new session after about a second, the last list right after it.
    Stub.DropClient();
    ASSERT_TRUE(WaitFor([&] { return DistinctLines(Stub).size() >= 5; }, 5000));
    EXPECT_EQ(Stub.Connections(), 2);
    EXPECT_EQ(DistinctLines(Stub).mid(3),
              (QList<QByteArray>{Session, R"({"requestType":"tickers","symbols":["EURUSD"]})"}));
    EXPECT_EQ(Log.Count(QStringLiteral("Info: Exception in TQBXConnection.Execute ReadLn: ")), 1)
        << Log.Lines().join('\n').toStdString();
}

TEST_F(QBXTest, QuotesReachTheHandlerWithDigitsAndTime) {
    MakeSymbols();
    StartClient();
    Client->UpdateSymbols({QStringLiteral("EURUSD")});
    ASSERT_TRUE(WaitFor([&] { return Stub.Tickers().size() == 1; }));
    // Numbers or numeric text; seconds since 1970 UTC.
    ASSERT_TRUE(Stub.SendLine(
        R"({"quoteDetails":{"symbol":"EURUSD","bid":1.08512,"ask":"1.08527","date":86400},"x":1})"));
    ASSERT_TRUE(Stub.SendLine(
        R"({"quoteDetails":{"symbol":"XAUUSD","bid":"2350.5","ask":2351,"date":"1700000000"}})"));
    ASSERT_TRUE(WaitFor([&] { return Received().size() == 2; }));
    const QList<TKELMQuote> Q = Received();
    EXPECT_EQ(Q[0].SymbolName, QStringLiteral("EURUSD"));
    EXPECT_DOUBLE_EQ(Q[0].FBid, 1.08512);
    EXPECT_DOUBLE_EQ(Q[0].FAsk, 1.08527);
    EXPECT_EQ(Q[0].Digits, 5);
    EXPECT_DOUBLE_EQ(Q[0].QuoteTime, 25570.0); // 2 January 1970
    EXPECT_FALSE(Q[0].IsExchange);
    EXPECT_EQ(Q[1].Digits, 2);
    EXPECT_DOUBLE_EQ(Q[1].QuoteTime, 1700000000.0 / 86400.0 + 25569.0);
    EXPECT_TRUE(Log.Lines().isEmpty()) << Log.Lines().join('\n').toStdString();
}

TEST_F(QBXTest, LineRules) {
    StartClient();
    ASSERT_TRUE(SessionOpen());
    // Before the symbol list exists every line is dropped without a word.
    ASSERT_TRUE(Stub.SendLine(R"({"quoteDetails":{"symbol":"EURUSD","bid":1,"ask":2,"date":1}})"));
    ASSERT_TRUE(Stub.SendLine("not json at all"));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(Received().isEmpty());
    EXPECT_TRUE(Log.Lines().isEmpty()) << Log.Lines().join('\n').toStdString();

    MakeSymbols();
    struct TCase {
        const char* Line;
        const char* Logged;
    } Cases[] = {
        {R"({"quoteDetails":"EURUSD 1.1 1.2"})",
         "Info: Error in TQBXConnection.ProcessData while parsing quoteDetails"},
        {R"({"quoteDetails":{"symbol":"GBPJPY","bid":1,"ask":2,"date":1}})",
         "Error: Exception in TQBXConnection.ProcessData: symbol GBPJPY not found"},
        {R"({"quoteDetails":{"symbol":"EURUSD","ask":2,"date":1}})",
         "Error: Exception in TQBXConnection.ProcessData: no member \"bid\""},
        {R"({"quoteDetails":{"symbol":"EURUSD","bid":"1,5","ask":2,"date":1}})",
         "Error: Exception in TQBXConnection.ProcessData: '1,5' is not a valid floating point value"},
        {R"({"quoteDetails":{"symbol":"EURUSD","bid":1,"ask":2,"date":1.5}})",
         "Error: Exception in TQBXConnection.ProcessData: '1.5' is not a valid integer value"},
    };
    for (const TCase& C : Cases) {
        Log.Clear();
        ASSERT_TRUE(Stub.SendLine(C.Line));
        EXPECT_TRUE(WaitFor([&] { return Log.Count(QString::fromUtf8(C.Logged)) == 1; }, 2000))
            << C.Line << "\n"
            << Log.Lines().join('\n').toStdString();
    }
    // An unknown symbol is logged once, not with every quote of it.
    Log.Clear();
    for (int I = 0; I < 3; ++I)
        ASSERT_TRUE(Stub.SendLine(R"({"quoteDetails":{"symbol":"GBPJPY","bid":1,"ask":2,"date":1}})"));
    ASSERT_TRUE(Stub.SendLine(R"({"quoteDetails":{"symbol":"NZDCHF","bid":1,"ask":2,"date":1}})"));
    // The connection stayed: the next good quote arrives on it.
    ASSERT_TRUE(Stub.SendLine(R"({"quoteDetails":{"symbol":"EURUSD","bid":1.1,"ask":1.2,"date":1}})"));
    EXPECT_TRUE(WaitFor([&] { return Received().size() == 1; }));
    EXPECT_EQ(Log.Lines(), QStringList{QStringLiteral(
                               "Error: Exception in TQBXConnection.ProcessData: symbol NZDCHF not found")});
    EXPECT_EQ(Stub.Connections(), 1);

    // A JSON line without "quoteDetails" ends the session: logged, and a new one after the pause.
    Log.Clear();
    ASSERT_TRUE(Stub.SendLine(R"({"heartbeat":1})"));
    EXPECT_TRUE(WaitFor([&] { return Stub.Connections() == 2; }));
    EXPECT_EQ(Log.Lines(), QStringList{QStringLiteral(
                               "Error: Exception in TQBXConnection.Execute: no member \"quoteDetails\"")});

    // A line beyond the cap is no quote: the stream is out of step, the session renewed.
    ASSERT_TRUE(Stub.SendLine(QByteArray(cQBXMaxLineLength + 10, 'x')));
    EXPECT_TRUE(WaitFor([&] { return Stub.Connections() == 3; }));
}

TEST_F(QBXTest, TheSameErrorIsLoggedOncePerFiveMinutes) {
    MakeSymbols();
    std::atomic<std::int64_t> Now{1000};
    TQBXTimings T = Fast();
    T.AfterErrorMs = 5;
    T.NowSeconds = [&] { return Now.load(); };
    int Port = 0;
    {
        TQuoteProxyStub Gone;
        Gone.Start();
        Port = Gone.TCPPort();
    }
    TQBXConnectionCreateParameters P;
    P.QBXTCPHost = QStringLiteral("127.0.0.1");
    P.QBXTCPServerPort = Port; // nobody listens: every session fails at once
    Client = std::make_unique<TQBXConnectionThread>(
        P, false, [](TReceiver*, const TKELMQuote&) {}, T);
    const QString Part = QStringLiteral("Exception in TQBXConnection.Execute: session request failed: ");
    ASSERT_TRUE(WaitFor([&] { return Log.Count(Part) == 1; }));
    std::this_thread::sleep_for(200ms); // many more failures, none logged
    EXPECT_EQ(Log.Count(Part), 1);
    EXPECT_TRUE(Log.Lines().front().startsWith(QStringLiteral("Error: ")))
        << Log.Lines().front().toStdString();
    Now = 1300; // exactly 300 s: still quiet
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Log.Count(Part), 1);
    Now = 1301;
    ASSERT_TRUE(WaitFor([&] { return Log.Count(Part) == 2; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Log.Count(Part), 2);
    EXPECT_TRUE(Log.Lines().last().startsWith(QStringLiteral("Info: "))) << Log.Lines().last().toStdString();
}

TEST_F(QBXTest, StopsWithinASecond) {
    MakeSymbols();
    // With the default waits: a read of 10 s under way, and a pause of 10 s after an error.
    StartClient(TQBXTimings{});
    ASSERT_TRUE(SessionOpen());
    auto Start = std::chrono::steady_clock::now();
    Client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - Start, 1s);

    TQBXConnectionCreateParameters P;
    P.QBXTCPHost = QStringLiteral("127.0.0.1");
    P.QBXTCPServerPort = Stub.TCPPort();
    Client = std::make_unique<TQBXConnectionThread>(P, false, [](TReceiver*, const TKELMQuote&) {});
    ASSERT_TRUE(WaitFor([&] { return Stub.Connections() == 2; }));
    ASSERT_TRUE(Stub.SendLine(R"({"no":"details"})")); // the session fails: a 10 s pause
    ASSERT_TRUE(WaitFor([&] { return Log.Count(QStringLiteral("Execute: no member")) == 1; }));
    Start = std::chrono::steady_clock::now();
    Client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - Start, 1s);
}
