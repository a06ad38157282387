// The demo peer program takes its refuse and drop rules from the command line. A test of the
// program's switches: it starts a child process, so it stays out of the ThreadSanitizer tree. The
// process object starts children with a raw clone(CLONE_VM | CLONE_VFORK) that the sanitizer does not
// see: the child runs its intercepted calls on the main thread's sanitizer state until it execs,
// after which the main thread's own locked pushes into the request queue read as unlocked, a race
// report of the tool's own making (the queue's threaded tests pass under the sanitizer).

#include "DemoPeer_fixture.h"
#include "NetworkLayer/ServerRequests_fixture.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/Unit_RequestExchange.h"
#include "NetworkLayer/unit_Messaging.h"
#include "TestPaths.h"
#include "model/Unit_QueryTypes.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <utility>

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
// unless left out; a market order loses its link before its result, after it or after its "Query
// processing", and a listing of positions comes after a position pushed first that it lacks, as the
// switches say; a market order answered "Query processing" gets its deferred result (43) later, or
// its refusal, and so does a deposit whose code is named; one filled in part lists the part, a
// pending order half filled lists a position carrying its ID; a value out of its range is refused
// with the usage text.
TEST_F(DemoPeerTest, TheServerProgramStartsWithEachPlaySwitch) {
    enum TDrop { drNone, drBeforeResult, drBeforeListing, drAfterQueryProcessing };
    struct TCase {
        QStringList Play;
        int TimeOffsetS = 0;
        bool TimeAtLogin = true;
        bool StaleListing = false; // a listing of positions lacks a position pushed before it
        TDrop Drop = drNone;       // a market order's link
        bool InProcess = false;    // a market order gets 176, then 43 with its success (or Refused)
        double Filled = 0;         // the volume a market order of 0.1 opens (0: not looked at)
        bool HalfFilled = false;   // a pending order of 0.2 lists 0.1 and a position of 0.1 with its ID
        int Refused = 0;           // the result of the market order's 43
        bool DepositHeld = false;  // a deposit gets 176, then 43 with its success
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
          QStringLiteral("-60"), QStringLiteral("--no-time-message"), QStringLiteral("--drop-before-result"),
          QStringLiteral("--drop-before-listing"), QStringLiteral("--stale-listing"),
          QStringLiteral("EURUSD,104,2")},
         -60,
         false,
         true,
         drBeforeResult},
        {{QStringLiteral("--drop-before-result")}, 0, true, false, drBeforeResult},
        {{QStringLiteral("--drop-before-listing")}, 0, true, false, drBeforeListing},
        {{QStringLiteral("--stale-listing"), QStringLiteral("AUDUSD,105,0.1")}, 0, true, true},
        {{QStringLiteral("--query-processing"), QStringLiteral("300")}, 0, true, false, drNone, true, 0.1},
        // The default time (1000 ms), the switch last.
        {{QStringLiteral("--query-processing")}, 0, true, false, drNone, true},
        {{QStringLiteral("--fill-volume"), QStringLiteral("0.5")}, 0, true, false, drNone, false, 0.05},
        {{QStringLiteral("--half-fill-pending")}, 0, true, false, drNone, false, 0, true},
        {{QStringLiteral("--twin-while-down")}, 0, true, false, drBeforeResult},
        {{QStringLiteral("--part-close"), QStringLiteral("0.5")}},
        // No link dropped before: the login goes.
        {{QStringLiteral("--refuse-relogin"), QStringLiteral("160")}},
        {{QStringLiteral("--query-processing"), QStringLiteral("300"), QStringLiteral("--deferred-refusal"),
          QStringLiteral("166")},
         0, true, false, drNone, true, 0, false, 166},
        // Another code, its own time; the trading windows' codes served as usual.
        {{QStringLiteral("--query-processing-code"), QStringLiteral("1063=300"), QStringLiteral("--fill-volume"),
          QStringLiteral("0.5")},
         0, true, false, drNone, false, 0.05, false, 0, true},
        {{QStringLiteral("--query-processing"), QStringLiteral("--deferred-result-first"),
          QStringLiteral("--deferred-last-first"), QStringLiteral("--query-processing-code"),
          QStringLiteral("1063")},
         0, true, false, drNone, true, 0.1, false, 0, true},
        {{QStringLiteral("--query-processing"), QStringLiteral("--drop-after-query-processing"),
          QStringLiteral("200")},
         0, true, false, drAfterQueryProcessing},
        // One order: no next 176, so its 43 comes once.
        {{QStringLiteral("--query-processing"), QStringLiteral("300"), QStringLiteral("--deferred-again-after-next"),
          QStringLiteral("400")},
         0, true, false, drNone, true, 0.1},
        {{QStringLiteral("--query-processing"), QStringLiteral("300"), QStringLiteral("--deferred-refused-nth"),
          QStringLiteral("1:202")},
         0, true, false, drNone, true, 0, false, 202},
        // Carried out all the same: the position is listed.
        {{QStringLiteral("--query-processing"), QStringLiteral("300"), QStringLiteral("--contrary-deferred-result"),
          QStringLiteral("166")},
         0, true, false, drNone, true, 0.1, false, 166},
        // An open is no close; its 43 goes to the manager's one session, the requester's.
        {{QStringLiteral("--query-processing"), QStringLiteral("300"), QStringLiteral("--closed-first-by-another"),
          QStringLiteral("--deferred-to-manager-sessions")},
         0, true, false, drNone, true, 0.1},
        {{QStringLiteral("--query-processing"), QStringLiteral("--deferred-listing-gap"),
          QStringLiteral("100"), QStringLiteral("--fill-volume"), QStringLiteral("0.5"),
          QStringLiteral("--half-fill-pending"), QStringLiteral("--reverse-records")},
         0,
         true,
         false,
         drNone,
         true,
         0.05},
    };
    // The program's data set is the one its options make.
    TDemoOptions Options;
    Options.Accounts = 20;
    const TDemoDataSet Data(Options);
    int Account = 0;
    for (const TDemoAccount& A : Data.Accounts)
        if (A.GroupID == 1 && A.TradePermission && Account == 0)
            Account = A.ID;
    ASSERT_GT(Account, 0);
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
        if (C.StaleListing) {
            const qsizetype Before = MessageCount();
            const TRecordedAnswer Listed =
                Call([&](TServerInterAction& L, TRequestAnswerHandler H) { L.GetClientAssets(Account, H); });
            ASSERT_EQ(Listed.Result, rrSuccess);
            ASSERT_TRUE(Listed.Answer.has_value());
            // The account's positions pushed before the answer: one record (15 values) more.
            bool Pushed = false;
            for (const TRecordedMessage& M : MessagesOf(16, Before))
                Pushed |= M.Values.value(0).toInt() == Account &&
                          M.Values.size() == Listed.Answer->Values.size() + 15;
            EXPECT_TRUE(Pushed) << "no position pushed before the answer";
        }
        // The account's positions (values 9 on, 15 a record) in a listing 16: volume and order ID by ID.
        auto Positions = [](const QVariantList& Values) {
            std::map<int, std::pair<double, int>> Found;
            for (qsizetype K = 9; K + 15 <= Values.size(); K += 15)
                Found[Values[K].toInt()] = {Values[K + 2].toDouble(), Values[K + 14].toInt()};
            return Found;
        };
        if (C.InProcess || C.Filled > 0) {
            const TRecordedAnswer Listed =
                Call([&](TServerInterAction& L, TRequestAnswerHandler H) { L.GetClientAssets(Account, H); });
            ASSERT_TRUE(Listed.Answer.has_value());
            const auto Before = Positions(Listed.Answer->Values);
            const qsizetype From = MessageCount();
            Unit_QueryTypes::TOpenPositionParams P;
            P.TraderID = Account;
            P.SymbolName = QStringLiteral("EURUSD");
            P.Volume = 0.1;
            P.OperationType = 105;
            EXPECT_EQ(
                Call([&](TServerInterAction& L, TRequestAnswerHandler H) { L.OpenPosition(P, H); }).Result,
                C.InProcess ? rrQueryProcessing : rrSuccess);
            if (C.InProcess) {
                ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(43, From).isEmpty(); }))
                    << "no deferred result";
                const TRecordedMessage Deferred = MessagesOf(43, From)[0];
                EXPECT_EQ(Deferred.Values, (QVariantList{QVariant::fromValue(quint8(C.Refused ? C.Refused : 162)),
                                                         QVariant(1066)}));
            }
            if (C.Filled > 0) {
                std::optional<std::pair<double, int>> Opened;
                EXPECT_TRUE(PumpUntil([&] {
                    for (const TRecordedMessage& M : MessagesOf(16, From))
                        if (M.Values.value(0).toInt() == Account)
                            for (const auto& [ID, Record] : Positions(M.Values))
                                if (!Before.contains(ID))
                                    Opened = Record;
                    return Opened.has_value();
                })) << "no position listed";
                if (Opened) {
                    EXPECT_DOUBLE_EQ(Opened->first, C.Filled);
                    EXPECT_EQ(Opened->second, 0);
                }
            }
        }
        if (C.DepositHeld) {
            const qsizetype From = MessageCount();
            EXPECT_EQ(Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
                          L.Broker_ClientMoneyInOut(Account, 0, 100, QStringLiteral("held"), 1, H);
                      }).Result,
                      rrQueryProcessing);
            EXPECT_TRUE(PumpUntil([&] {
                for (const TRecordedMessage& M : MessagesOf(43, From))
                    if (M.Values == QVariantList{QVariant::fromValue(quint8(162)), QVariant(1063)})
                        return true;
                return false;
            })) << "no deferred result of the deposit";
        }
        if (C.HalfFilled) {
            const qsizetype From = MessageCount();
            Unit_QueryTypes::TPendingOrderParams P;
            P.TraderID = Account;
            P.OrderType = 100;
            P.SymbolName = QStringLiteral("EURUSD");
            P.Volume = 0.2;
            P.Price = std::round((Data.FindSymbol(QStringLiteral("EURUSD"))->Ask - 0.05) * 1e5) / 1e5;
            EXPECT_EQ(Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
                          L.OpenPendingOrder(P, H);
                      }).Result,
                      rrSuccess);
            // The order with the rest (values 2 on, 11 a record: its ID, kind, symbol, volume), and
            // the position of the filled half carrying its ID.
            int Order = 0;
            EXPECT_TRUE(PumpUntil([&] {
                for (const TRecordedMessage& M : MessagesOf(18, From))
                    for (qsizetype K = 2; M.Values.value(0).toInt() == Account && K + 11 <= M.Values.size();
                         K += 11)
                        if (std::fabs(M.Values[K + 3].toDouble() - 0.1) < 1e-9)
                            Order = M.Values[K].toInt();
                return Order > 0;
            })) << "no order listed with the rest";
            bool Filled = false;
            for (const TRecordedMessage& M : MessagesOf(16, From))
                for (const auto& [ID, Record] : Positions(M.Values))
                    Filled |= M.Values.value(0).toInt() == Account && Record.second == Order &&
                              std::fabs(Record.first - 0.1) < 1e-9;
            EXPECT_TRUE(Filled) << "no position of the half carrying the order's ID";
        }
        if (C.Drop != drNone) {
            // The result byte the link read, or its failing read: a lost link may hand over no answer.
            auto Wire = std::make_shared<std::atomic<int>>(-1);
            Link->Exchange().OnExchangeEnded = [Wire](uint8_t Result) {
                int None = -1;
                Wire->compare_exchange_strong(None, Result);
            };
            const int Drops = Disconnects.load();
            Unit_QueryTypes::TOpenPositionParams P;
            P.TraderID = Account;
            P.SymbolName = QStringLiteral("EURUSD");
            P.Volume = 0.1;
            P.OperationType = 105;
            Link->OpenPosition(P, [](TBaseMessage*, TBaseMessage*, TRequestResult) {});
            EXPECT_TRUE(PumpUntil([&] { return Wire->load() >= 0 && Disconnects.load() > Drops; }))
                << "the link stayed";
            EXPECT_EQ(Wire->load(), WireOf(C.Drop == drBeforeResult            ? rrNoConnection
                                           : C.Drop == drAfterQueryProcessing ? rrQueryProcessing
                                                                              : rrSuccess));
        }
        Link->Disconnect();
        Link.reset();
        Server.terminate();
        EXPECT_TRUE(Server.waitForFinished(10000));
    }
    for (const QStringList& Bad :
         {QStringList{QStringLiteral("--listing"), QStringLiteral("sideways")},
          QStringList{QStringLiteral("--listing-gap"), QStringLiteral("-1")},
          QStringList{QStringLiteral("--answer-late"), QStringLiteral("soon")},
          QStringList{QStringLiteral("--quote-clock"), QStringLiteral("1h")},
          QStringList{QStringLiteral("--quote-clock")},
          QStringList{QStringLiteral("--time-clock"), QStringLiteral("3m")},
          QStringList{QStringLiteral("--time-clock"), QStringLiteral("864001")},
          QStringList{QStringLiteral("--no-time-message"), QStringLiteral("1")},
          QStringList{QStringLiteral("--drop-before-result"), QStringLiteral("1")},
          QStringList{QStringLiteral("--stale-listing")},
          QStringList{QStringLiteral("--stale-listing"), QStringLiteral("AUDUSD,105")},
          QStringList{QStringLiteral("--stale-listing"), QStringLiteral("AUDUSD,106,0.1")},
          QStringList{QStringLiteral("--stale-listing"), QStringLiteral("AUDUSD,105,0")},
          QStringList{QStringLiteral("--stale-listing"), QStringLiteral("AUDUSD,105,1e9")},
          QStringList{QStringLiteral("--stale-listing"), QStringLiteral("NOSUCH,105,0.1")},
          QStringList{QStringLiteral("--stale-listing"), QStringLiteral(",105,0.1")},
          QStringList{QStringLiteral("--query-processing"), QStringLiteral("-5")},
          QStringList{QStringLiteral("--query-processing"), QStringLiteral("soon")},
          QStringList{QStringLiteral("--deferred-listing-gap")},
          QStringList{QStringLiteral("--deferred-listing-gap"), QStringLiteral("1.5")},
          QStringList{QStringLiteral("--fill-volume"), QStringLiteral("0")},
          QStringList{QStringLiteral("--fill-volume"), QStringLiteral("1")},
          QStringList{QStringLiteral("--fill-volume"), QStringLiteral("half")},
          QStringList{QStringLiteral("--half-fill-pending"), QStringLiteral("1")},
          QStringList{QStringLiteral("--twin-while-down"), QStringLiteral("yes")},
          QStringList{QStringLiteral("--part-close"), QStringLiteral("1")},
          QStringList{QStringLiteral("--part-close"), QStringLiteral("half")},
          QStringList{QStringLiteral("--refuse-relogin"), QStringLiteral("162")},
          QStringList{QStringLiteral("--refuse-relogin"), QStringLiteral("300")},
          QStringList{QStringLiteral("--refuse-relogin")},
          QStringList{QStringLiteral("--query-processing-code")},
          QStringList{QStringLiteral("--query-processing-code"), QStringLiteral("0")},
          QStringList{QStringLiteral("--query-processing-code"), QStringLiteral("1063=")},
          QStringList{QStringLiteral("--query-processing-code"), QStringLiteral("1063=-1")},
          QStringList{QStringLiteral("--deferred-last-first"), QStringLiteral("1")},
          QStringList{QStringLiteral("--deferred-refusal"), QStringLiteral("162")},
          QStringList{QStringLiteral("--deferred-refusal"), QStringLiteral("166:x")},
          QStringList{QStringLiteral("--deferred-refusal"), QStringLiteral("256")},
          QStringList{QStringLiteral("--deferred-result-first"), QStringLiteral("1")},
          QStringList{QStringLiteral("--drop-after-query-processing"), QStringLiteral("0")},
          QStringList{QStringLiteral("--drop-after-query-processing")},
          QStringList{QStringLiteral("--deferred-again-after-next"), QStringLiteral("0")},
          QStringList{QStringLiteral("--deferred-again-after-next")},
          QStringList{QStringLiteral("--deferred-refused-nth"), QStringLiteral("0")},
          QStringList{QStringLiteral("--deferred-refused-nth"), QStringLiteral("2:162")},
          QStringList{QStringLiteral("--deferred-refused-nth"), QStringLiteral("2:")},
          QStringList{QStringLiteral("--contrary-deferred-result"), QStringLiteral("159")},
          QStringList{QStringLiteral("--contrary-deferred-result")},
          QStringList{QStringLiteral("--closed-first-by-another"), QStringLiteral("1")},
          QStringList{QStringLiteral("--deferred-to-manager-sessions"), QStringLiteral("1")}}) {
        QProcess Refused;
        Refused.start(TestPaths::BinaryDir() + QStringLiteral("/kelm-test-server"),
                      QStringList{QStringLiteral("--demo"), QStringLiteral("--port"), QStringLiteral("0")} +
                          Bad);
        ASSERT_TRUE(Refused.waitForFinished(10000)) << Bad.join(u' ').toStdString();
        EXPECT_EQ(Refused.exitCode(), 2) << Bad.join(u' ').toStdString();
    }
}
