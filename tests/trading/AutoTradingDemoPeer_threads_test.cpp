// Copy trading against the demo peer, through the real link, dispatchers, model and trade
// requests, with a real positions file: what the peer ends up holding is what the file wants, and
// nothing else, also when a file holds lines that do not read, when it is emptied, and when an
// open's or a close's answer comes too late.

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/EventPump.h"
#include "e2e/Session_fixture.h"
#include "model/Structure.h"
#include "platform/MainThreadCall.h"
#include "trading/copytrading/AutoTrading.h"
#include "trading/copytrading/AutoTradingHost.h"
#include "trading/rules/TradeHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace AutoTrading;

namespace {

// The trade requests' view of the session's main window, with the session's link and dispatcher.
class TSessionTradeHost : public TMainFormTradeHost {
public:
    TSessionTradeHost(TConsoleSession& Session, std::function<TAutoTrading*()> Trading)
        : TMainFormTradeHost(Session.Main, [] { return -1; }, false), FSession(Session),
          FTrading(std::move(Trading)) {}
    TServerRequests* Server() override { return FSession.Link.get(); }
    bool IsServerConnected() override { return FSession.Link && FSession.Link->ConnectedState(); }
    TRequestAnswerHandler AnswerHandler() override { return FSession.Messages.AnswerHandler(); }
    std::shared_ptr<TAutoTradingAnswerSlot> FindAccountThread(int AccountID) override {
        TAccountAutoTradingThread* Thread = FTrading() ? FTrading()->FindAccountThread(AccountID) : nullptr;
        return Thread ? Thread->AnswerSlot() : nullptr;
    }

private:
    TConsoleSession& FSession;
    std::function<TAutoTrading*()> FTrading;
};

struct THeld {
    QString Symbol;
    int Type = 0;
    double Volume = 0;
    bool operator==(const THeld&) const = default;
};

class AutoTradingDemoPeer : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ResumeMainThreadCalls();
        SetLogSink([](const QString& Text, const QString&, int, int) {
            if (qEnvironmentVariableIsSet("KELM_TEST_LOG")) {
                fprintf(stderr, "log: %s\n", qPrintable(Text));
            }
        });
        Session.Connect();
        ASSERT_TRUE(Session.LoginAndLoad());
        Session.Peer.WithData([this](TDemoDataSet& D) {
            // Accounts of groups that trade in lots: a group trading in money takes the volume as
            // an amount.
            std::vector<int> InLots;
            for (const TDemoAccount& Acc : D.Accounts) {
                const TDemoGroup* G = D.FindGroup(Acc.GroupID);
                if (G && !G->TradingInMoney)
                    InLots.push_back(Acc.ID);
            }
            A = InLots.at(0);
            B = InLots.at(1);
            Symbol = D.Symbols[0].Name;
            return 0;
        });
        // What the real main window does beside the dispatchers: accounts linked to their groups,
        // quotes applied to the symbols.
        Structure::TData& Data = *Session.Main.Data;
        for (int I = 0; I < Data.MainFilter()->Count(); ++I) {
            Structure::TTrader* T = Data.MainFilter()->GetTrader(I);
            T->Group = Data.Groups()->GetByID(T->GroupID);
        }
        Session.Peer.WithData([&Data](TDemoDataSet& D) {
            for (const TDemoSymbol& S : D.Symbols) {
                if (Structure::TSymbol* Model = Data.Symbols()->ByName(S.Name)) {
                    Model->SetLastQuote(S.Bid, S.Ask);
                }
            }
            return 0;
        });
        Session.Main.AccountThreads = [this](int ID) -> IAutoTradingThread* {
            return Trading ? Trading->FindAccountThread(ID) : nullptr;
        };
        TAutoTradingOptions Options;
        Options.BindingsFolder = Dir.filePath(QStringLiteral("Config"));
        Options.PassMs = 20;
        Options.ReplyTimeoutMs = 1000;
        Options.ResendMs = 300;
        Options.EmptyStableMs = 1000;
        Options.StableMs = 200;
        Options.NowMs = [this] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count() +
                   ClockOffset.load();
        };
        Options.LocalNow = [] { return QDateTime(QDate(2026, 12, 9), QTime(12, 0)); }; // a Wednesday
        Trading = std::make_unique<TAutoTrading>(Model, Options);
        FileA = Dir.filePath(QStringLiteral("a.txt"));
        FileB = Dir.filePath(QStringLiteral("b.txt"));
        Trading->StartAutoTrading({{A, FileA, 1}, {B, FileB, 3}});
        ASSERT_EQ(Trading->ReaderThreadCount(), 2);
    }
    void TearDown() override {
        if (Trading) {
            Trading->StopAutoTrading();
        }
        Session.Main.AccountThreads = nullptr;
        SetLogSink({});
    }

    void Write(const QString& File, const QString& Text) {
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Text.toUtf8());
    }
    // What the peer holds for the account: its positions, sorted.
    std::vector<THeld> Held(int Account) {
        return Session.Peer.WithData([Account](TDemoDataSet& D) {
            std::vector<THeld> Result;
            for (const TDemoPosition& P : D.FindAccount(Account)->Positions) {
                Result.push_back({P.Symbol, P.Type, P.Volume});
            }
            std::sort(Result.begin(), Result.end(),
                      [](const THeld& X, const THeld& Y) { return std::tie(X.Type, X.Volume) < std::tie(Y.Type, Y.Volume); });
            return Result;
        });
    }
    void Idle(int Ms) { PumpUntil([] { return false; }, Ms); }

    TConsoleSession Session{TDemoOptions{7, 4, 0}};
    QTemporaryDir TempDir;
    QDir Dir{TempDir.path()};
    std::atomic<std::int64_t> ClockOffset{0};
    std::unique_ptr<TAutoTrading> Trading;
    TSessionTradeHost Trade{Session, [this] { return Trading.get(); }};
    TAutoTradingModelHost Model{Trade, [] { return true; }};
    int A = 0, B = 0;
    QString Symbol, FileA, FileB;
};

TEST_F(AutoTradingDemoPeer, TheAccountsHoldWhatTheirFilesWant) {
    const QString Line = QStringLiteral("%1|%2|%3|%4|%5\r\n");
    // A new line opens; the coefficient of B scales its copy.
    Write(FileA, Line.arg(A).arg(Symbol).arg(0).arg(QStringLiteral("1")).arg(501));
    Write(FileB, Line.arg(B).arg(Symbol).arg(1).arg(QStringLiteral("0,5")).arg(601));
    ASSERT_TRUE(PumpUntil([&] { return Held(A).size() == 1 && Held(B).size() == 1; }, 20000));
    EXPECT_EQ(Held(A)[0], (THeld{Symbol, 105, 1.0}));
    EXPECT_EQ(Held(B)[0], (THeld{Symbol, 104, 1.5}));
    // The copy of 501 is bound once the peer reports it, and the binding is on disk.
    ASSERT_TRUE(PumpUntil([&] {
        const TAutotradingMTPositionsBindingArray Bindings = Trading->FindAccountThread(A)->Bindings();
        return Bindings.Find(501) && Bindings.Find(501)->PositionID > 0;
    }));

    // A line that does not read keeps the whole file from being acted on: the held copy stays and
    // the new line is not opened. Whole again, the new line opens.
    Write(FileA, QStringLiteral("ACCOUNT|SYMBOL|SIDE|VOLUME|ID\r\n") +
                     Line.arg(A).arg(Symbol).arg(0).arg(QStringLiteral("1")).arg(501) +
                     Line.arg(A).arg(Symbol).arg(1).arg(QStringLiteral("abc")).arg(503) +
                     Line.arg(A).arg(Symbol).arg(1).arg(QStringLiteral("0.5")).arg(502));
    Idle(1500);
    EXPECT_EQ(Held(A), (std::vector<THeld>{{Symbol, 105, 1.0}}));
    Write(FileA, Line.arg(A).arg(Symbol).arg(0).arg(QStringLiteral("1")).arg(501) +
                     Line.arg(A).arg(Symbol).arg(1).arg(QStringLiteral("0.5")).arg(502));
    ASSERT_TRUE(PumpUntil([&] { return Held(A).size() == 2; }, 20000));
    EXPECT_EQ(Held(A), (std::vector<THeld>{{Symbol, 104, 0.5}, {Symbol, 105, 1.0}}));

    // Empty: the terminal wants no position any more. Once the file has stayed so, A's copies are
    // closed and their bindings go.
    Write(FileA, QString());
    Idle(300);
    EXPECT_EQ(Held(A).size(), 2u);
    ASSERT_TRUE(PumpUntil([&] { return Held(A).empty(); }, 20000));
    ASSERT_TRUE(PumpUntil([&] { return Trading->FindAccountThread(A)->Bindings().Find(501) == nullptr; }));

    // A close carried out whose answer comes after the thread stopped waiting, then the position
    // wanted again: it is opened again, once.
    Write(FileA, Line.arg(A).arg(Symbol).arg(0).arg(QStringLiteral("1")).arg(504));
    ASSERT_TRUE(PumpUntil([&] { return Held(A).size() == 1; }, 20000));
    ASSERT_TRUE(PumpUntil([&] {
        const TTradeCommands C = Trading->FindAccountThread(A)->Commands();
        return C.size() == 1 && C[0].Action == tpNoAction;
    }));
    Session.Peer.DelayAnswers(1039, 2500, 1);
    Write(FileA, QString());
    ASSERT_TRUE(PumpUntil([&] { return Held(A).empty(); }, 20000));
    ASSERT_TRUE(PumpUntil(
        [&] {
            const TTradeCommands C = Trading->FindAccountThread(A)->Commands();
            return C.size() == 1 && C[0].CloseUnconfirmed;
        },
        10000));
    Write(FileA, Line.arg(A).arg(Symbol).arg(0).arg(QStringLiteral("1")).arg(504));
    ASSERT_TRUE(PumpUntil([&] { return Held(A).size() == 1; }, 20000));
    Idle(1500);
    EXPECT_EQ(Held(A), (std::vector<THeld>{{Symbol, 105, 1.0}}));

    // The answer of B's next open comes after the thread stopped waiting: before sending again the
    // thread asks for B's positions, finds the one its open made, and opens no second one.
    Session.Peer.DelayAnswers(1066, 2500, 1);
    Write(FileB, Line.arg(B).arg(Symbol).arg(1).arg(QStringLiteral("0,5")).arg(601) +
                     Line.arg(B).arg(Symbol).arg(0).arg(QStringLiteral("0,2")).arg(602));
    ASSERT_TRUE(PumpUntil([&] { return Held(B).size() == 2; }, 20000));
    ASSERT_TRUE(PumpUntil(
        [&] {
            const TTradeCommands C = Trading->FindAccountThread(B)->Commands();
            return C.size() == 2 && C[1].OpenUnconfirmed;
        },
        10000));
    ClockOffset += 6000; // the retry is due
    ASSERT_TRUE(PumpUntil(
        [&] {
            const TTradeCommands C = Trading->FindAccountThread(B)->Commands();
            return C.size() == 2 && C[1].Action == tpNoAction;
        },
        20000));
    Idle(1500);
    EXPECT_EQ(Held(B), (std::vector<THeld>{{Symbol, 104, 1.5}, {Symbol, 105, 0.6}}));
    EXPECT_EQ(Held(A).size(), 1u);
}

} // namespace
