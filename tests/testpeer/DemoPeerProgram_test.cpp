// The demo peer program takes its refuse and drop rules from the command line. A test of the
// program's switches: it starts a child process, so it stays out of the ThreadSanitizer tree. The
// process object starts children with a raw clone(CLONE_VM | CLONE_VFORK) that the sanitizer does not
// see: the child runs its intercepted calls on the main thread's sanitizer state until it execs,
// after which the main thread's own locked pushes into the request queue read as unlocked, a race
// report of the tool's own making (the queue's threaded tests pass under the sanitizer).

#include "DemoPeer_fixture.h"
#include "TestPaths.h"
#include "NetworkLayer/ServerRequests_fixture.h"
#include "NetworkLayer/unit_Messaging.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using TCallFn = std::function<void(TServerInterAction&, TRequestAnswerHandler)>;

// A page of accounts (1150) asked for; the page itself comes pushed as message 140.
TRecordedAnswer AskForAPage(const std::function<TRecordedAnswer(const TCallFn&)>& Call) {
    TPaginationSortSave Page;
    Page.RowCount = 10;
    Page.CurrentPage = 1;
    return Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
        L.Broker_GetPaginationOfTradersData(Page, tnTrade, H);
    });
}

} // namespace

TEST_F(DemoPeerTest, TheServerProgramTakesTheSameRulesFromItsCommandLine) {
    QProcess server;
    server.start((TestPaths::BinaryDir() + QStringLiteral("/kelm-test-server")),
                 {QStringLiteral("--demo"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seconds"),
                  QStringLiteral("120"), QStringLiteral("--accounts"), QStringLiteral("20"),
                  QStringLiteral("--refuse"), QStringLiteral("2014=170"), QStringLiteral("--drop"),
                  QStringLiteral("1150")});
    ASSERT_TRUE(server.waitForStarted(10000));
    QString output;
    int port = 0;
    ASSERT_TRUE(PumpUntil([&] {
        server.waitForReadyRead(50);
        output += QString::fromUtf8(server.readAll());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(output);
        port = m.hasMatch() ? m.captured(1).toInt() : 0;
        return port > 0;
    }, std::chrono::seconds(60)));
    Connect(port);
    ASSERT_EQ(Login(TDemoDataSet::cSuperManager, QStringLiteral("demo")).Result, rrSuccess);
    EXPECT_EQ(Call([](TServerInterAction& L, TRequestAnswerHandler H) { L.GetClientAssets(1, H); }).Result,
              rrOperationForbidden);
    const qsizetype mark = MessageCount();
    EXPECT_EQ(AskForAPage([this](const TCallFn& F) { return Call(F); }).Result, rrSuccess);
    EXPECT_FALSE(PumpUntil([&] { return !MessagesOf(140, mark).isEmpty(); }, std::chrono::milliseconds(500)));
    Link->Disconnect();
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));

    // A malformed rule is refused with the usage text.
    for (const QStringList& bad : {QStringList{QStringLiteral("--refuse"), QStringLiteral("1150")},
                                   QStringList{QStringLiteral("--refuse"), QStringLiteral("1150=256")},
                                   QStringList{QStringLiteral("--drop"), QStringLiteral("0")}}) {
        QProcess refused;
        refused.start((TestPaths::BinaryDir() + QStringLiteral("/kelm-test-server")),
                      QStringList{QStringLiteral("--demo"), QStringLiteral("--port"), QStringLiteral("0")} + bad);
        ASSERT_TRUE(refused.waitForFinished(10000)) << bad.join(u' ').toStdString();
        EXPECT_EQ(refused.exitCode(), 2) << bad.join(u' ').toStdString();
    }
}

// Each switch of what the peer plays starts the program, alone and all together, and logs in: the
// server's time, at login and asked for, runs on the clock the switches give, and comes at login
// unless left out; a value out of its range is refused with the usage text.
TEST_F(DemoPeerTest, TheServerProgramStartsWithEachPlaySwitch) {
    struct TCase {
        QStringList Play;
        int TimeOffsetS = 0;
        bool TimeAtLogin = true;
    };
    const QList<TCase> Switches = {
        {{QStringLiteral("--reverse-records")}},
        {{QStringLiteral("--listing"), QStringLiteral("first")}},
        {{QStringLiteral("--listing"), QStringLiteral("last"), QStringLiteral("--listing-gap"),
          QStringLiteral("500")}},
        {{QStringLiteral("--answer-late"), QStringLiteral("2000")}},
        {{QStringLiteral("--positions-before-close")}},
        {{QStringLiteral("--quote-clock"), QStringLiteral("3600")}},
        {{QStringLiteral("--quote-clock"), QStringLiteral("-3600")}},
        {{QStringLiteral("--time-clock"), QStringLiteral("180")}, 180},
        {{QStringLiteral("--time-clock"), QStringLiteral("-180")}, -180},
        {{QStringLiteral("--no-time-message")}, 0, false},
        {{QStringLiteral("--listing"), QStringLiteral("first"), QStringLiteral("--answer-late"),
          QStringLiteral("25000")}},
        {{QStringLiteral("--reverse-records"), QStringLiteral("--listing"), QStringLiteral("first"),
          QStringLiteral("--answer-late"), QStringLiteral("100"), QStringLiteral("--positions-before-close"),
          QStringLiteral("--quote-clock"), QStringLiteral("5"), QStringLiteral("--time-clock"),
          QStringLiteral("-60"), QStringLiteral("--no-time-message")},
         -60,
         false},
    };
    const QStringList Base = {QStringLiteral("--demo"), QStringLiteral("--port"),
                              QStringLiteral("0"),      QStringLiteral("--seconds"),
                              QStringLiteral("60"),     QStringLiteral("--accounts"),
                              QStringLiteral("20")};
    for (const TCase& C : Switches) {
        SCOPED_TRACE(C.Play.join(u' ').toStdString());
        QProcess Server;
        Server.start(TestPaths::BinaryDir() + QStringLiteral("/kelm-test-server"), Base + C.Play);
        ASSERT_TRUE(Server.waitForStarted(10000));
        QString Output;
        int Port = 0;
        ASSERT_TRUE(PumpUntil(
            [&] {
                Server.waitForReadyRead(50);
                Output += QString::fromUtf8(Server.readAll());
                const QRegularExpressionMatch M =
                    QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(Output);
                Port = M.hasMatch() ? M.captured(1).toInt() : 0;
                return Port > 0 || Server.state() == QProcess::NotRunning;
            },
            std::chrono::seconds(60)))
            << Output.toStdString();
        ASSERT_GT(Port, 0) << "did not start: " << Output.toStdString()
                           << QString::fromUtf8(Server.readAllStandardError()).toStdString();
        Connect(Port);
        const qsizetype Mark = MessageCount();
        LoginAndLoad();
        const double Now = NowAsDateTime();
        const QList<TRecordedMessage> AtLogin = MessagesOf(11, Mark);
        EXPECT_EQ(AtLogin.size(), C.TimeAtLogin ? 1 : 0);
        for (const TRecordedMessage& M : AtLogin) {
            EXPECT_NEAR((M.Values.value(0).toDouble() - Now) * 86400, C.TimeOffsetS, 5);
        }
        const TRecordedAnswer Time =
            Call([](TServerInterAction& L, TRequestAnswerHandler H) { L.GetServerTime(H); });
        EXPECT_EQ(Time.Result, rrSuccess);
        if (Time.Answer) {
            EXPECT_NEAR((Time.Answer->Values.value(0).toDouble() - NowAsDateTime()) * 86400, C.TimeOffsetS,
                        2);
        }
        Link->Disconnect();
        Link.reset();
        Server.terminate();
        EXPECT_TRUE(Server.waitForFinished(10000));
    }
    for (const QStringList& Bad : {QStringList{QStringLiteral("--listing"), QStringLiteral("sideways")},
                                   QStringList{QStringLiteral("--listing-gap"), QStringLiteral("-1")},
                                   QStringList{QStringLiteral("--answer-late"), QStringLiteral("soon")},
                                   QStringList{QStringLiteral("--quote-clock"), QStringLiteral("1h")},
                                   QStringList{QStringLiteral("--quote-clock")},
                                   QStringList{QStringLiteral("--time-clock"), QStringLiteral("3m")},
                                   QStringList{QStringLiteral("--time-clock"), QStringLiteral("864001")},
                                   QStringList{QStringLiteral("--no-time-message"), QStringLiteral("1")}}) {
        QProcess Refused;
        Refused.start(TestPaths::BinaryDir() + QStringLiteral("/kelm-test-server"),
                      QStringList{QStringLiteral("--demo"), QStringLiteral("--port"), QStringLiteral("0")} +
                          Bad);
        ASSERT_TRUE(Refused.waitForFinished(10000)) << Bad.join(u' ').toStdString();
        EXPECT_EQ(Refused.exitCode(), 2) << Bad.join(u' ').toStdString();
    }
}
