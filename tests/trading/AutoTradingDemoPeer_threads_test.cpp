// Copy trading against the demo peer, through the real link, dispatchers, model and trade
// requests, with a real positions file: what the peer ends up holding is what the file wants, and
// nothing else, also when a file holds lines that do not read, when it is emptied, and when an
// open's or a close's answer comes too late.

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/EventPump.h"
#include "e2e/Session_fixture.h"
#include "model/Structure.h"
#include "platform/MainThreadCall.h"
#include "platform/StableFile.h"
#include "trading/copytrading/AutoTrading.h"
#include "trading/copytrading/AutoTradingHost.h"
#include "trading/rules/TradeHost.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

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

// A terminal writing one account's positions file its own way, until Stop.
using TWriter = std::function<void(const QString& Path, int Account, const std::atomic<bool>& Stop)>;

// What one row of a writers' table wants to have gone on the wire.
struct TWriterRow {
    const char* Name;
    TWriter Writer;
    QList<double> Opened; // in order, each once
    int Closed = 0;
    int FirstOpenWithinMs = 0; // 0: no bound
    // Told as still being written while its writer went on, and nothing sent then but
    // OpenedWhileChanging; at rest once it stopped.
    bool KeepsChanging = false;
    QList<double> OpenedWhileChanging = {};
    // Set by a writer that drops a position, to when it did (the table's clock): every open went
    // out before it, the closes came no sooner than the longer bound after it (the state dropping
    // the position must hold that long) and within 2 s more, and the account ends holding Kept.
    std::shared_ptr<std::atomic<qint64>> DroppedAt = {};
    QList<double> Kept = {};
    // Set by a writer that must never leave its file at rest, to the longest time between two of its
    // writes: a machine that stalled it for the settle time did leave it at rest, and the run proves
    // nothing of the row.
    std::shared_ptr<std::atomic<qint64>> LongestGapMs = {};
};

void SleepUnless(int Ms, const std::atomic<bool>& Stop) {
    for (int T = 0; T < Ms && !Stop; T += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, Ms - T)));
}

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
            Others.assign(InLots.begin() + 2, InLots.end());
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
        TAutoTradingOptions& Options = BaseOptions;
        Options.BindingsFolder = Dir.filePath(QStringLiteral("Config"));
        Options.PassMs = 20;
        Options.ReplyTimeoutMs = 1000;
        Options.ResendMs = 300;
        Options.StableMs = 1000;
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

    // The peer logs every request it gets: what went on the wire.
    TDemoPeer& StartedPeer() {
        Peer.SetLogFile(PeerLog);
        Peer.SetQuoteInterval(50);
        Peer.Start();
        return Peer;
    }
    // The values of the peer's logged requests of one code, oldest first.
    QList<QStringList> Logged(int Code) const { return LoggedRequests(PeerLog, Code); }
    // One line of a positions file: a buy of Volume lots of the first symbol, outside ID ID.
    QByteArray PositionLine(int Account, const char* Volume, int ID) const {
        return QStringLiteral("%1|%2|0|%3|%4\r\n")
            .arg(Account)
            .arg(Symbol)
            .arg(QLatin1String(Volume))
            .arg(ID)
            .toUtf8();
    }
    void RunWriters(const std::vector<TWriterRow>& Rows);
    // The writers' table's clock, started as its writers start.
    QElapsedTimer TableClock;

    QTemporaryDir TempDir;
    QDir Dir{TempDir.path()};
    const QString PeerLog = Dir.filePath(QStringLiteral("peer.log"));
    TDemoPeer Peer{TDemoOptions{7, 16, 0}};
    TConsoleSession Session{StartedPeer()};
    std::atomic<std::int64_t> ClockOffset{0};
    TAutoTradingOptions BaseOptions;
    std::unique_ptr<TAutoTrading> Trading;
    TSessionTradeHost Trade{Session, [this] { return Trading.get(); }};
    TAutoTradingModelHost Model{Trade, [] { return true; }};
    int A = 0, B = 0;
    std::vector<int> Others; // accounts trading in lots beside A and B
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

// Writes the file as programs do, in place: truncated, then written; in two writes with a pause
// between them when Cut is given (the first ends inside a line).
void WriteInPlace(const QString& Path, const QByteArray& Bytes, qsizetype Cut = -1, int PauseMs = 0) {
    QFile F(Path);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return;
    if (Cut < 0) {
        F.write(Bytes);
        return;
    }
    F.write(Bytes.left(Cut));
    std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
    F.write(Bytes.mid(Cut));
}

// Runs the rows' writers, all at once, each on an account of its own, while the console watches with
// the program's timings (the 30 s of a file that never comes to rest shortened), and checks what
// went on the wire against each row.
void AutoTradingDemoPeer::RunWriters(const std::vector<TWriterRow>& Rows) {
    Trading->StopAutoTrading();
    TAutoTradingOptions O = BaseOptions;
    O.PassMs = 100;
    O.SettleMs = cSettleMs;
    O.StableMs = cStableFileMs;
    O.ResendMs = 2000;
    O.ReplyTimeoutMs = 10000;
    O.KeepsChangingMs = 5000;
    Trading = std::make_unique<TAutoTrading>(Model, O);

    std::mutex JournalLock;
    QStringList Journal;
    SetLogSink([&](const QString& Text, const QString&, int, int) {
        std::lock_guard<std::mutex> Guard(JournalLock);
        if (qEnvironmentVariableIsSet("KELM_TEST_LOG"))
            fprintf(stderr, "%lld log: %s\n", TableClock.isValid() ? TableClock.elapsed() : -1LL,
                    qPrintable(Text));
        Journal << Text;
    });
    ASSERT_GE(Others.size(), Rows.size());
    TAccountsAutoTradingSettings Settings;
    for (std::size_t I = 0; I < Rows.size(); ++I)
        Settings.push_back({Others[I], Dir.filePath(QStringLiteral("row%1.txt").arg(I)), 1});
    Trading->StartAutoTrading(Settings);
    ASSERT_EQ(Trading->ReaderThreadCount(), int(Rows.size()));

    QElapsedTimer& Clock = TableClock;
    Clock.start();
    std::atomic<bool> Stop{false};
    std::vector<std::thread> Writers;
    for (std::size_t I = 0; I < Rows.size(); ++I)
        Writers.emplace_back([&, I] { Rows[I].Writer(Settings[I].PathToFile, Settings[I].AccountID, Stop); });
    // The first open of each account, as the peer logged it.
    std::vector<qint64> FirstOpen(Rows.size(), -1);
    auto Opens = [&](std::size_t I) {
        QList<double> Volumes;
        for (const QStringList& V : Logged(1066))
            if (V.value(0).toInt() == Settings[I].AccountID)
                Volumes << V.value(3).toDouble();
        return Volumes;
    };
    // Well past the bound of a close and the shortened notice, so that a content that would close
    // has had its many chances.
    const int RunMs = 4 * O.KeepsChangingMs;
    // Whether the account's status said the file keeps changing while it was written. Sampled all
    // along: a loaded machine may stall a writer long enough for one content to come to rest, which
    // rightly ends the telling until the next run of changes.
    std::vector<bool> ToldChanging(Rows.size(), false);
    // The closes of each account as the peer logged them; when a writer dropped a position, the
    // opens made by then and the first close after.
    auto Closes = [&](std::size_t I) {
        int N = 0;
        for (const QStringList& V : Logged(1039))
            N += V.value(0).toInt() == Settings[I].AccountID ? 1 : 0;
        return N;
    };
    std::vector<std::optional<QList<double>>> OpensAtDrop(Rows.size());
    std::vector<qint64> FirstClose(Rows.size(), -1);
    while (Clock.elapsed() < RunMs) {
        Idle(50);
        for (std::size_t I = 0; I < Rows.size(); ++I) {
            if (FirstOpen[I] < 0 && !Opens(I).isEmpty())
                FirstOpen[I] = Clock.elapsed();
            if (Rows[I].DroppedAt && Rows[I].DroppedAt->load() >= 0 && !OpensAtDrop[I])
                OpensAtDrop[I] = Opens(I);
            if (FirstClose[I] < 0 && Closes(I) > 0)
                FirstClose[I] = Clock.elapsed();
            if (Trading->FindReaderThread(Settings[I].AccountID)
                    ->Status()
                    .contains(QStringLiteral("the file keeps changing")))
                ToldChanging[I] = true;
        }
    }
    std::vector<QList<double>> OpensWhileWriting;
    for (std::size_t I = 0; I < Rows.size(); ++I)
        OpensWhileWriting.push_back(Opens(I));
    Stop = true;
    for (std::thread& W : Writers)
        W.join();
    // Resent unchanged files open nothing more.
    Idle(O.ResendMs + 1000);

    for (std::size_t I = 0; I < Rows.size(); ++I) {
        const TWriterRow& Row = Rows[I];
        SCOPED_TRACE(Row.Name);
        const int Account = Settings[I].AccountID;
        if (Row.LongestGapMs && Row.LongestGapMs->load() >= O.SettleMs) {
            fprintf(stderr, "%s: the writer stalled %lld ms, not checked\n", Row.Name,
                    static_cast<long long>(Row.LongestGapMs->load()));
            continue;
        }
        EXPECT_EQ(Opens(I), Row.Opened);
        EXPECT_EQ(Closes(I), Row.Closed);
        if (Row.DroppedAt) {
            const qint64 Dropped = Row.DroppedAt->load();
            EXPECT_GE(Dropped, 0);
            EXPECT_EQ(OpensAtDrop[I], std::optional<QList<double>>(Row.Opened));
            // A read between the two lines of the last rewrite before the drop may have found the kept
            // position alone already: at most a round early.
            EXPECT_GE(FirstClose[I], Dropped + O.StableMs - 100);
            EXPECT_LE(FirstClose[I], Dropped + O.StableMs + 2000);
            QList<double> Kept;
            for (const THeld& H : Held(Account))
                Kept << H.Volume;
            EXPECT_EQ(Kept, Row.Kept);
        }
        if (Row.FirstOpenWithinMs > 0 && !Row.KeepsChanging) {
            EXPECT_GE(FirstOpen[I], 0);
            EXPECT_LE(FirstOpen[I], Row.FirstOpenWithinMs);
        }
        QStringList Told;
        {
            std::lock_guard<std::mutex> Guard(JournalLock);
            Told = Journal.filter(Settings[I].PathToFile).filter(QStringLiteral("keeps changing"));
        }
        // Once per run of changes: a stalled writer may end a run and start another.
        if (Row.KeepsChanging)
            EXPECT_GE(Told.size(), 1);
        else
            EXPECT_TRUE(Told.isEmpty()) << Told.join('\n').toStdString();
        EXPECT_EQ(ToldChanging[I], Row.KeepsChanging);
        if (Row.KeepsChanging) {
            EXPECT_EQ(OpensWhileWriting[I], Row.OpenedWhileChanging);
        }
        EXPECT_FALSE(Trading->FindReaderThread(Account)->Status().contains(QStringLiteral("keeps changing")));
    }
    SetLogSink({});
}

// Each row is a terminal writing one account's positions file its own way. What went on the wire is
// read from the peer's request log: the opens of each account, in order and each once, the first
// one within a second where the content held still, and no open of a file read half-written.
TEST_F(AutoTradingDemoPeer, AFileIsActedOnOnceItsContentIsAtRestWhateverItsWriterDoes) {
    auto Line = [this](int Account, const char* Volume, int ID) { return PositionLine(Account, Volume, ID); };
    auto Sleep = [](int Ms, const std::atomic<bool>& Stop) { SleepUnless(Ms, Stop); };
    auto Every = [&](int PeriodMs, std::function<QByteArray(int Round)> Content) -> TWriter {
        return [=](const QString& Path, int, const std::atomic<bool>& Stop) {
            for (int Round = 0; !Stop; ++Round) {
                WriteInPlace(Path, Content(Round));
                Sleep(PeriodMs, Stop);
            }
        };
    };
    // The whole line, but first cut inside the number at Cut characters from its end.
    auto PausedMidLine = [&](const char* Volume, int ID, int CutFromEnd, int PauseMs) -> TWriter {
        return [=](const QString& Path, int Account, const std::atomic<bool>&) {
            const QByteArray Bytes = Line(Account, Volume, ID);
            WriteInPlace(Path, Bytes, Bytes.size() - CutFromEnd, PauseMs);
        };
    };
    // Rewritten far more often than the settle time, so that a loaded machine's stalls of the writer
    // still leave it never at rest (and a stall that does not is seen).
    TWriterRow NeverAtRest{"never at rest while written", {}, {0.5}, 0, 0, true};
    NeverAtRest.LongestGapMs = std::make_shared<std::atomic<qint64>>(0);
    NeverAtRest.Writer = [&, Gap = NeverAtRest.LongestGapMs](const QString& Path, int,
                                                             const std::atomic<bool>& Stop) {
        QElapsedTimer Since;
        Since.start();
        for (int Round = 0; !Stop; ++Round) {
            WriteInPlace(Path, Line(Others.at(6), "0.5", 700 + Round));
            Gap->store(std::max(Gap->load(), Since.restart()));
            Sleep(10, Stop);
        }
    };
    // A terminal rewriting its whole file a second after the last time, a line at a time with a
    // pause between two lines, adding a position every other round.
    auto LineByLine = [&](const std::vector<const char*>& Volumes) -> TWriter {
        return [=](const QString& Path, int Account, const std::atomic<bool>& Stop) {
            for (int Round = 0; !Stop; ++Round) {
                QFile F(Path);
                if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                    return;
                const std::size_t Count = std::min(Volumes.size(), std::size_t(1 + Round / 2));
                for (std::size_t I = 0; I < Count; ++I) {
                    if (I > 0)
                        Sleep(300, Stop);
                    F.write(Line(Account, Volumes[I], 1001 + int(I)));
                }
                F.close();
                Sleep(1000, Stop);
            }
        };
    };
    const std::vector<TWriterRow> Rows = {
        {"the same content every 100 ms",
         Every(100, [&](int) { return Line(Others.at(0), "0.5", 101); }),
         {0.5},
         0,
         1000},
        {"the same content every second",
         Every(1000, [&](int) { return Line(Others.at(1), "0.5", 201); }),
         {0.5},
         0,
         1000},
        {"a change every second, each written in two with a pause inside the last ID",
         [&](const QString& Path, int Account, const std::atomic<bool>& Stop) {
             const QByteArray Steps[] = {
                 Line(Account, "0.5", 301), Line(Account, "0.5", 301) + Line(Account, "0.3", 302),
                 Line(Account, "0.3", 302), Line(Account, "0.3", 302) + Line(Account, "0.4", 303)};
             for (const QByteArray& Step : Steps) {
                 WriteInPlace(Path, Step, Step.size() - 3, 120);
                 Sleep(1000, Stop);
             }
         },
         {0.5, 0.3, 0.4},
         1,
         0},
        {"a pause of 300 ms inside the volume", PausedMidLine("1.5", 401, 8, 300), {1.5}},
        {"a pause of 2 s inside the volume", PausedMidLine("1.5", 501, 8, 2000), {1.5}},
        {"no line break at the end, at rest",
         [&](const QString& Path, int Account, const std::atomic<bool>&) {
             WriteInPlace(Path, Line(Account, "0.5", 601).chopped(2));
         },
         {0.5},
         0,
         cStableFileMs + 1500},
        NeverAtRest,
        {"lines written one by one 300 ms apart, the file rewritten every second",
         LineByLine({"0.1", "0.2", "0.3", "0.4"}),
         {0.1, 0.2, 0.3, 0.4},
         0,
         1000},
        {"a sixth field that changes every 100 ms",
         Every(100,
               [&](int Round) {
                   return Line(Others.at(8), "0.5", 901)
                       .replace("\r\n", "|" + QByteArray::number(Round) + "\r\n");
               }),
         {0.5},
         0,
         2000},
        {"another account's line that changes every 100 ms",
         Every(100,
               [&](int Round) {
                   return Line(A, Round % 2 ? "0.7" : "0.8", 1001) + Line(Others.at(9), "0.5", 1101);
               }),
         {0.5},
         0,
         1000},
        // Held still long enough for its copy, then two contents in turn until the writer stops on
        // the first: the other volume would close the copy, and never holds long enough to.
        {"two contents in turn every 100 ms",
         [&](const QString& Path, int Account, const std::atomic<bool>& Stop) {
             WriteInPlace(Path, Line(Account, "0.7", 1201));
             Sleep(1500, Stop);
             for (int Round = 1; !Stop; ++Round) {
                 WriteInPlace(Path, Line(Account, Round % 2 ? "0.8" : "0.7", 1201));
                 Sleep(100, Stop);
             }
             WriteInPlace(Path, Line(Account, "0.7", 1201));
         },
         {0.7},
         0,
         0,
         true,
         {0.7}},
    };
    RunWriters(Rows);
}

// Terminals that empty their positions file and write it again every 100 ms or 50 ms, the file
// empty for 5 ms or 30 ms each time (a program that opens its file for writing, then writes its
// lines), with or without a profit in a sixth field that changes at every rewrite. Each holds two
// positions and drops the second 5 s in: a read that finds the file emptied or in part is no new
// content, so both are copied and kept while listed, and the dropped one's copy is closed once the
// file without it has held the longer bound, within 2 s more; the kept one is never closed, and the
// file is never told as changing all the time.
TEST_F(AutoTradingDemoPeer, ATerminalRewritingItsFileIsFollowedWhateverItLeavesBetweenTwoWrites) {
    constexpr int DropMs = 5000;
    auto Rewriting = [this](int PeriodMs, int EmptyMs, bool Profit) {
        TWriterRow Row{nullptr, {}, {0.5, 0.3}, 1};
        Row.DroppedAt = std::make_shared<std::atomic<qint64>>(-1);
        Row.Kept = {0.5};
        Row.Writer = [this, PeriodMs, EmptyMs, Profit, DroppedAt = Row.DroppedAt](
                         const QString& Path, int Account, const std::atomic<bool>& Stop) {
            for (int Round = 0; !Stop; ++Round) {
                if (DroppedAt->load() < 0 && TableClock.elapsed() >= DropMs)
                    DroppedAt->store(TableClock.elapsed());
                QList<QByteArray> Lines = {PositionLine(Account, "0.5", 1)};
                if (DroppedAt->load() < 0)
                    Lines << PositionLine(Account, "0.3", 2);
                QFile F(Path);
                if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(EmptyMs));
                for (QByteArray& Line : Lines) {
                    if (Profit)
                        Line.replace("\r\n", "|" + QByteArray::number(Round * 7 % 100) + ".25\r\n");
                    F.write(Line);
                }
                F.close();
                SleepUnless(PeriodMs - EmptyMs, Stop);
            }
        };
        return Row;
    };
    std::vector<TWriterRow> Rows;
    std::vector<std::string> Names;
    for (const int PeriodMs : {100, 50})
        for (const int EmptyMs : {5, 30})
            for (const bool Profit : {false, true}) {
                Names.push_back("every " + std::to_string(PeriodMs) + " ms, empty " +
                                std::to_string(EmptyMs) + " ms" + (Profit ? ", a profit changing" : ""));
                Rows.push_back(Rewriting(PeriodMs, EmptyMs, Profit));
            }
    for (std::size_t I = 0; I < Rows.size(); ++I)
        Rows[I].Name = Names[I].c_str();
    RunWriters(Rows);
}

} // namespace
