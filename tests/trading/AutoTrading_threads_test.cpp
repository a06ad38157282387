// Copy trading's threads against a scripted main window: a positions file on disk, the reader and
// command threads, and a host that plays the trade requests (opening and closing positions of its
// own small account list, answering, refusing or staying silent). What matters is what was sent:
// every open and close the file did not ask for is a fault.

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/EventPump.h"
#include "platform/MainThreadCall.h"
#include "trading/copytrading/AutoTrading.h"
#include "trading/copytrading/AutoTradingAnswerSlot.h"
#include "trading/copytrading/AutoTradingHost.h"
#include "windows/HeldRequests.h"
#include "windows/HeldRequestsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

using namespace AutoTrading;

namespace {

// The main window as the threads see it. Main thread only, except the counters read by tests.
class TScriptedHost : public IAutoTradingHost {
public:
    // What the trade requests do with the next request of their kind.
    // rpHold: "Query processing"; the server tells the outcome later (a deferred result, a listing).
    enum TReply { rpAnswer, rpRefuseAtOnce, rpCarryOutSilently, rpSilent, rpHold };

    struct TRequest {
        bool Open = false;
        int AccountID = 0;
        QString Symbol;
        bool Buy = false;
        std::int64_t Units = 0;
        int PositionID = 0;
    };

    std::function<TAutoTrading*()> Trading;
    std::map<int, std::vector<TAccountPosition>> Accounts; // loaded accounts
    bool Ready = true;
    QSet<int> Locked; // position IDs within the stop level
    TReply OpenReply = rpAnswer, CloseReply = rpAnswer;
    TRequestResult Result = rrSuccess; // of answers and refusals
    int NextID = 100;
    std::vector<TRequest> Requests;
    QStringList Notices;
    int PositionQueries = 0;
    bool ListingAnswers = true; // the account's lists asked afresh come whole

    TReaderContext ReaderContext(int AccountID) override {
        TReaderContext C;
        C.Ready = Ready;
        C.AccountLoaded = Accounts.count(AccountID) > 0;
        C.Step = ps0_01;
        C.Symbols = {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD")};
        return C;
    }
    bool IsAccountLoaded(int AccountID) override { return Accounts.count(AccountID) > 0; }
    std::optional<std::vector<TAccountPosition>> AccountPositions(int AccountID) override {
        auto It = Accounts.find(AccountID);
        if (It == Accounts.end()) {
            return std::nullopt;
        }
        std::vector<TAccountPosition> Result = It->second;
        for (int I = 0; I < int(Result.size()); ++I) {
            Result[size_t(I)].Index = I;
        }
        return Result;
    }
    bool IsPositionLocked(int AccountID, int PositionIndex, bool ShowNotice) override {
        const auto& List = Accounts[AccountID];
        const bool IsLocked = PositionIndex < int(List.size()) && Locked.contains(List[size_t(PositionIndex)].ID);
        if (IsLocked && ShowNotice) {
            Notices << QStringLiteral("locked");
        }
        return IsLocked;
    }
    void SendClosePosition(int AccountID, int PositionID) override {
        Requests.push_back({false, AccountID, QString(), false, 0, PositionID});
        Reply(AccountID, CloseReply, [this, AccountID, PositionID] {
            auto& List = Accounts[AccountID];
            List.erase(std::remove_if(List.begin(), List.end(),
                                      [PositionID](const TAccountPosition& P) { return P.ID == PositionID; }),
                       List.end());
        });
    }
    void OpenMarketPosition(int AccountID, const QString& Symbol, bool Buy, double Volume) override {
        Requests.push_back({true, AccountID, Symbol, Buy, LotsToUnits(Volume), 0});
        Reply(AccountID, OpenReply, [this, AccountID, Symbol, Buy, Volume] {
            Accounts[AccountID].push_back({NextID++, 0, Symbol, OperationTypeText(Buy), LotsToUnits(Volume)});
        });
    }
    bool RequestAccountPositions(int, std::function<void(bool)> Done) override {
        ++PositionQueries;
        QTimer::singleShot(5, &FContext, [Done, Whole = ListingAnswers] { Done(Whole); });
        return true;
    }

    int Count(bool Open) const {
        return int(std::count_if(Requests.begin(), Requests.end(), [Open](const TRequest& R) { return R.Open == Open; }));
    }

private:
    QObject FContext; // what is scheduled dies with the host
    // As the trade requests: a ticket, then a refusal at once or the request's answer later.
    void Reply(int AccountID, TReply How, std::function<void()> CarryOut) {
        TAccountAutoTradingThread* Thread = Trading ? Trading()->FindAccountThread(AccountID) : nullptr;
        if (!Thread) {
            return;
        }
        const std::shared_ptr<TAutoTradingAnswerSlot> Slot = Thread->AnswerSlot();
        const quint64 Ticket = Slot->Await();
        const TRequestResult R = Result;
        switch (How) {
        case rpRefuseAtOnce:
            Slot->Deliver(Ticket, R);
            break;
        case rpAnswer:
            QTimer::singleShot(5, &FContext, [Slot, Ticket, R, CarryOut] {
                if (R == rrSuccess) {
                    CarryOut();
                }
                Slot->Deliver(Ticket, R);
            });
            break;
        case rpCarryOutSilently:
            QTimer::singleShot(5, &FContext, CarryOut);
            break;
        case rpSilent:
            break;
        case rpHold:
            QTimer::singleShot(5, &FContext, [Slot, Ticket] { Slot->Deliver(Ticket, rrQueryProcessing); });
            break;
        }
    }
};

class AutoTradingThreads : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ResumeMainThreadCalls();
        Options.BindingsFolder = Dir.filePath(QStringLiteral("Config"));
        Options.PassMs = 10;
        Options.ReplyTimeoutMs = 300;
        Options.ErrorPauseMs = 20;
        Options.ResendMs = 150;
        Options.StableMs = 100; // the tests of a writer half-way through set the real bound
        Options.NowMs = [this] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count() +
                   ClockOffset.load();
        };
        Options.LocalNow = [this] { return Weekend.load() ? QDateTime(QDate(2026, 12, 12), QTime(12, 0))
                                                           : QDateTime(QDate(2026, 12, 9), QTime(12, 0)); };
        Host.Accounts[1001] = {};
        Host.Trading = [this] { return Trading.get(); };
        Positions = Dir.filePath(QStringLiteral("positions.txt"));
    }
    void TearDown() override {
        if (Trading) {
            Trading->StopAutoTrading();
        }
        SetLogSink({});
        ForgetRecord();
    }
    void Start(int Coefficient = 1) {
        Trading = std::make_unique<TAutoTrading>(Host, Options);
        Trading->StartAutoTrading({{1001, Positions, std::uint8_t(Coefficient)}});
    }
    void Write(const QByteArray& Text) {
        QFile F(Positions);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Text);
    }
    // Pumps the main thread for a while: what must not happen has had its chance.
    void Idle(int Ms) { PumpUntil([] { return false; }, Ms); }
    TTradeCommands Commands() { return Trading->FindAccountThread(1001)->Commands(); }
    const TKelmPositionData* Binding(std::int64_t MTID) {
        Bound = Trading->FindAccountThread(1001)->Bindings();
        return Bound.Find(MTID);
    }
    // The record of held requests kept in its file, as the console keeps it for the manager "m@s";
    // Restart: the console started again (what it kept is an ended run's), and he logged in again.
    void KeepRecord(bool Restart = false) {
        THeldRequests& Record = THeldRequests::Instance();
        const QString Path = Dir.filePath(QStringLiteral("Config/HeldRequests.json"));
        Record.Clear();
        if (Restart) {
            Record.SetStoreFile(QString());
            QFile F(Path);
            ASSERT_TRUE(F.open(QIODevice::ReadWrite));
            THeldStoredFile Kept;
            QString Problem;
            ASSERT_TRUE(THeldRequestsStore::Parse(F.readAll(), &Kept, &Problem)) << Problem.toStdString();
            for (THeldStoredPart& Part : Kept.Parts) {
                Part.Run = QStringLiteral("before-the-restart");
            }
            F.resize(0);
            F.write(THeldRequestsStore::Serialize(Kept));
        } else {
            QFile::remove(Path);
        }
        Record.SetStoreFile(Path);
        Record.SessionStarted(QStringLiteral("m@s"));
    }
    void ForgetRecord() {
        THeldRequests::Instance().Clear();
        THeldRequests::Instance().SetStoreFile(QString());
        THeldRequests::SetBoundMs(0);
    }
    // The journal's lines that start with Start.
    void WatchJournal(const QString& Start) {
        SetLogSink([this, Start](const QString& Text, const QString&, int, int) {
            std::lock_guard<std::mutex> Guard(JournalLock);
            if (Text.startsWith(Start))
                Journal << Text;
        });
    }
    void ClearJournal() {
        std::lock_guard<std::mutex> Guard(JournalLock);
        Journal.clear();
    }
    QStringList JournalLines() {
        std::lock_guard<std::mutex> Guard(JournalLock);
        return Journal;
    }

    QTemporaryDir TempDir;
    QDir Dir{TempDir.path()};
    QString Positions;
    TAutoTradingOptions Options;
    std::atomic<std::int64_t> ClockOffset{0};
    std::atomic<bool> Weekend{false};
    TScriptedHost Host;
    std::unique_ptr<TAutoTrading> Trading;
    TAutotradingMTPositionsBindingArray Bound;
    std::mutex JournalLock;
    QStringList Journal;
};

TEST_F(AutoTradingThreads, ANewLineOpensARemovedLineClosesAndTheCoefficientScales) {
    Start(3);
    Write("1001|EURUSD|0|0.1|5\n");
    ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == 1 && Host.Accounts[1001].size() == 1; }));
    EXPECT_EQ(Host.Requests[0].Units, 300); // 0.1 lots × 3
    EXPECT_TRUE(Host.Requests[0].Buy);
    Idle(400); // resent unchanged: nothing more
    EXPECT_EQ(Host.Count(true), 1);

    // The file wants nothing of this account any more: its copy is closed, once.
    Write("1002|EURUSD|0|0.1\n");
    ASSERT_TRUE(PumpUntil([&] { return Host.Accounts[1001].empty(); }));
    Idle(300);
    EXPECT_EQ(Host.Count(false), 1);
    EXPECT_EQ(Host.Count(true), 1);
}

TEST_F(AutoTradingThreads, AnEmptyFileClosesTheCopiesOnceItHasStayedSo) {
    Options.StableMs = 60000; // the clock is moved past it
    for (const QByteArray& Empty : {QByteArray(), QByteArray("\r\n  \n")}) {
        SCOPED_TRACE(Empty.toStdString());
        Host.Requests.clear();
        Host.Accounts[1001] = {{11, 0, QStringLiteral("EURUSD"), QStringLiteral("Buy"), 100}};
        Start();
        Write("1001|EURUSD|0|0.1\n"); // wants what is held
        Idle(400);
        // A file that does not decode is not acted on, however long it stays.
        Write("\xEF\xBB\xBF\xC3\x28");
        Idle(300);
        ClockOffset += 61000;
        Idle(400);
        EXPECT_TRUE(Host.Requests.empty());
        // Empty: read the same twice, but not yet for long enough.
        Write(Empty);
        Idle(600);
        EXPECT_TRUE(Host.Requests.empty());
        ASSERT_EQ(Commands().size(), 1u);
        EXPECT_EQ(Commands()[0].Action, tpNoAction);
        // Once it has stayed so, the terminal wants no position: the copy goes, once.
        ClockOffset += 61000;
        ASSERT_TRUE(PumpUntil([&] { return Host.Accounts[1001].empty(); }));
        Idle(300);
        EXPECT_EQ(Host.Count(false), 1);
        EXPECT_EQ(Host.Count(true), 0);
        Trading->StopAutoTrading();
        Trading.reset();
    }
}

// A file that cannot be read whole changes nothing: the copies stay, nothing is opened or closed,
// and the manager is told once per change of what the account takes from the file, naming the line,
// in the journal and in the account's status. A line that reads but does not apply holds the copies of its
// symbol alone.
TEST_F(AutoTradingThreads, AFileIsActedOnWholeOrNotAtAllAndToldOncePerChange) {
    std::mutex LogLock;
    QStringList Told;
    SetLogSink([&](const QString& Text, const QString&, int, int) {
        std::lock_guard<std::mutex> Guard(LogLock);
        if (Text.startsWith(QStringLiteral("Error while reading data from Positions.txt file")))
            Told << Text;
    });
    auto ToldLines = [&] {
        std::lock_guard<std::mutex> Guard(LogLock);
        return Told;
    };
    const QByteArray Eur = "1001|EURUSD|0|0.1\n", Gbp = "1001|GBPUSD|1|0.2\n";
    struct TCase {
        const char* Name;
        QByteArray Text;
        QString Line;   // what the journal and the status name
        int Opens = 0;  // of GBPUSD, wanted by the file beside the held EURUSD copy
        int Closes = 0; // of the EURUSD copy
        // A line down, the file is refused for the same reason: nothing new to tell.
        bool SameOnceShifted = false;
    };
    const TCase Cases[] = {
        {"bad first line", "garbage line here\n" + Eur + Gbp, QStringLiteral("line 1: ")},
        {"bad middle line", Eur + "1001|GBPUSD|1|abc\n" + Gbp, QStringLiteral("line 2: ")},
        {"short last line", Eur + Gbp + "1001|GBPUSD\n", QStringLiteral("line 3: ")},
        // At rest a last line without its break is taken as whole, and still has to read.
        {"cut inside the symbol, at rest", Eur + "1001|GBP", QStringLiteral("line 2: ")},
        {"one line over the limit", QByteArray(cMaxPositionsFileLines, '\n') + Gbp,
         QStringLiteral("more than 100,000 lines"), 0, 0, true},
        // Read, but not to be acted on: the EURUSD copy stays although no line wants it; GBPUSD opens.
        {"a volume finer than the step", "1001|EURUSD|0|0.125\n" + Gbp, QStringLiteral("line 1: the volume"),
         1},
        {"a symbol missing from the list", "1001|XAUUSD|0|1\n1001|EURUSD|0|0.1\n" + Gbp,
         QStringLiteral("line 1: the symbol \"XAUUSD\""), 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        {
            std::lock_guard<std::mutex> Guard(LogLock);
            Told.clear();
        }
        Host.Requests.clear();
        Host.Accounts[1001] = {{11, 0, QStringLiteral("EURUSD"), QStringLiteral("Buy"), 100}};
        Start();
        Write(C.Text);
        ASSERT_TRUE(PumpUntil([&] { return !ToldLines().isEmpty(); })) << C.Name;
        if (C.Opens > 0) {
            ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == C.Opens; }));
        }
        Idle(600); // read and sent again unchanged several times
        EXPECT_EQ(Host.Count(true), C.Opens);
        EXPECT_EQ(Host.Count(false), C.Closes);
        ASSERT_FALSE(Host.Accounts[1001].empty());
        EXPECT_EQ(Host.Accounts[1001][0].ID, 11); // the copy stays
        const QStringList Lines = ToldLines();
        const QString Status = Trading->FindReaderThread(1001)->Status();
        EXPECT_TRUE(Lines.join('\n').contains(C.Line)) << Lines.join('\n').toStdString();
        EXPECT_TRUE(Status.contains(C.Line)) << Status.toStdString();
        const int Once = int(Lines.size());
        EXPECT_LE(Once, 2); // the line, and for a held symbol which copies stay
        // The file changes and is still not whole (or still holds the symbol): told again, once,
        // when there is something new to tell.
        Write("\n" + C.Text);
        Idle(600);
        EXPECT_EQ(ToldLines().size(), (C.SameOnceShifted ? 1 : 2) * Once);
        EXPECT_EQ(Host.Count(false), C.Closes);
        // Whole again: acted on, and the status clears.
        Write(Gbp);
        ASSERT_TRUE(PumpUntil([&] { return Host.Accounts[1001].size() == 1 && Host.Accounts[1001][0].Symbol == QStringLiteral("GBPUSD"); }));
        EXPECT_TRUE(PumpUntil([&] { return Trading->FindReaderThread(1001)->Status().isEmpty(); }));
        Trading->StopAutoTrading();
        Trading.reset();
    }
    SetLogSink({});
}

// A writer that pauses half-way through a line (300 ms, then 2 s) leaves a file that reads well up
// to its cut ("0.2" cut to "0."): a content ending inside a line is acted on only once it has held
// the longer bound, so the pause opens nothing and closes nothing, and the whole file is acted on
// once.
TEST_F(AutoTradingThreads, AWriterPausingHalfWayIsWaitedFor) {
    Options.StableMs = cStableFileMs;
    for (int PauseMs : {300, 2000}) {
        SCOPED_TRACE(PauseMs);
        Host.Requests.clear();
        Host.Accounts[1001] = {{11, 0, QStringLiteral("EURUSD"), QStringLiteral("Buy"), 100},
                               {12, 1, QStringLiteral("GBPUSD"), QStringLiteral("Sell"), 200}};
        Start();
        std::atomic<bool> Written{false};
        std::thread Writer([&] {
            QFile F(Positions);
            if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return;
            // Up to the pause the file wants EURUSD and no GBPUSD of any volume the copy has:
            // acted on, it would close the GBPUSD copy.
            F.write("1001|EURUSD|0|0.1\n1001|GBPUSD|1|0.");
            F.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
            F.write("2\n");
            F.flush();
            F.close();
            Written = true;
        });
        ASSERT_TRUE(PumpUntil([&] { return Written.load(); }, std::chrono::seconds(10)));
        Writer.join();
        Idle(cStableFileMs + 1500);
        EXPECT_TRUE(Host.Requests.empty());
        EXPECT_EQ(Host.Accounts[1001].size(), 2u);
        EXPECT_EQ(Commands().size(), 2u);
        Trading->StopAutoTrading();
        Trading.reset();
    }
}

// A copy closed outside copy trading (by hand, a stop-out, the server) while the file still lists its
// position is not opened again: copy trading counts it as held. It is opened again when copying
// starts anew, and that copy is closed once the file drops the position; in the same run, a position
// the file drops and lists again is opened again, and nothing is sent to close the copy already gone.
TEST_F(AutoTradingThreads, ACopyClosedOutsideCopyTradingIsOpenedAgainOnlyWhenCopyingStartsAnew) {
    auto CloseByHand = [&] { Host.Accounts[1001].clear(); };
    Start();
    Write("1001|EURUSD|0|0.1|5\n");
    ASSERT_TRUE(PumpUntil([&] { return Host.Accounts[1001].size() == 1; }));
    CloseByHand();
    Idle(600); // read and sent again unchanged several times
    EXPECT_EQ(Host.Count(true), 1);
    EXPECT_TRUE(Host.Accounts[1001].empty());

    // Dropped, then listed again: nothing to close, opened again.
    Write("1001|GBPUSD|0|0.1|6\n");
    ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == 2; }));
    Write("1001|GBPUSD|0|0.1|6\n1001|EURUSD|0|0.1|5\n");
    ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == 3; }));
    Idle(300);
    EXPECT_EQ(Host.Count(false), 0);
    ASSERT_EQ(Host.Accounts[1001].size(), 2u);

    // Closed by hand again, then copying starts anew (a new login): the copy is opened again, bound
    // to its outside position, so that it is closed once the file drops it, there and after a restart.
    CloseByHand();
    Trading->StopAutoTrading();
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == 5 && Host.Accounts[1001].size() == 2; }));
    const QSet<int> Reopened = {Host.Accounts[1001][0].ID, Host.Accounts[1001][1].ID};
    EXPECT_TRUE(PumpUntil([&] {
        const TAutotradingMTPositionsBindingArray Bindings = Trading->FindAccountThread(1001)->Bindings();
        return std::all_of(Reopened.begin(), Reopened.end(),
                           [&](int ID) { return Bindings.GetMTIDByKelmID(ID) != -1; });
    }));
    Trading->StopAutoTrading();
    Start();
    Write("1001|GBPUSD|0|0.1|6\n");
    ASSERT_TRUE(PumpUntil([&] { return Host.Accounts[1001].size() == 1; }));
    EXPECT_EQ(Host.Accounts[1001][0].Symbol, QStringLiteral("GBPUSD"));
    EXPECT_EQ(Host.Count(false), 1);
    EXPECT_EQ(Host.Count(true), 5);
}

TEST_F(AutoTradingThreads, AnUnansweredCloseWantedAgainIsOpenedAgainWhenItWasCarriedOut) {
    struct {
        const char* Name;
        TScriptedHost::TReply Close;
        int Opens;
    } Cases[] = {
        {"carried out, answer lost: opened again", TScriptedHost::rpCarryOutSilently, 1},
        {"not carried out: the position is kept", TScriptedHost::rpSilent, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Host.Requests.clear();
        Host.Accounts[1001] = {{11, 0, QStringLiteral("EURUSD"), QStringLiteral("Buy"), 100}};
        Host.CloseReply = C.Close;
        Start();
        Write("1001|EURUSD|0|0.1\n");
        Idle(300);
        Write("1002|EURUSD|0|0.1\n"); // nothing wanted of 1001: the close goes, unanswered
        ASSERT_TRUE(PumpUntil([&] { return Host.Count(false) == 1; }));
        ASSERT_TRUE(PumpUntil([&] { return Commands().size() == 1 && Commands()[0].CloseUnconfirmed; }));
        Host.CloseReply = TScriptedHost::rpAnswer;
        Write("1001|EURUSD|0|0.1\n"); // wanted again
        ASSERT_TRUE(PumpUntil([&] {
            const TTradeCommands Now = Commands();
            return Now.size() == 1 && Now[0].Action == tpNoAction && !Now[0].CloseUnconfirmed;
        }));
        Idle(400);
        EXPECT_EQ(Host.Count(true), C.Opens);
        EXPECT_EQ(Host.Count(false), 1);
        ASSERT_EQ(Host.Accounts[1001].size(), 1u);
        EXPECT_EQ(Host.Accounts[1001][0].Symbol, QStringLiteral("EURUSD"));
        Trading->StopAutoTrading();
        Trading.reset();
    }
}

TEST_F(AutoTradingThreads, AnUnansweredOpenIsLookedForBeforeItIsSentAgain) {
    struct {
        const char* Name;
        TScriptedHost::TReply First;
        int Opens;
    } Cases[] = {
        {"carried out, answer lost: found, not sent again", TScriptedHost::rpCarryOutSilently, 1},
        {"not carried out: sent again", TScriptedHost::rpSilent, 2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Host.Requests.clear();
        Host.Accounts[1001] = {};
        Host.PositionQueries = 0;
        Host.OpenReply = C.First;
        Start();
        Write("1001|EURUSD|1|0.2|9\n");
        ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == 1; }));
        ASSERT_TRUE(PumpUntil([&] { return Commands().size() == 1 && Commands()[0].OpenUnconfirmed; }));
        Host.OpenReply = TScriptedHost::rpAnswer;
        Idle(300);
        EXPECT_EQ(Host.Count(true), 1); // no busy retry
        ClockOffset += 6000;
        ASSERT_TRUE(PumpUntil([&] { return Commands().size() == 1 && Commands()[0].Action == tpNoAction; }));
        Idle(300);
        EXPECT_EQ(Host.PositionQueries, 1);
        EXPECT_EQ(Host.Count(true), C.Opens);
        EXPECT_EQ(Host.Accounts[1001].size(), 1u);
        Trading->StopAutoTrading();
        Trading.reset();
    }
}

TEST_F(AutoTradingThreads, AnOpenTheServerHoldsIsNeverSentAgainUntilItsOutcomeIsKnown) {
    enum TOutcome { oSucceededThenListed, oListedOnly, oRefused, oStartedAnew };
    struct {
        const char* Name;
        TOutcome Outcome;
        int Opens; // on the wire, for one wanted position
    } Cases[] = {
        {"deferred success, then its position", oSucceededThenListed, 1},
        {"its position listed before any result", oListedOnly, 1},
        {"deferred refusal: sent again after the refusal's pause", oRefused, 2},
        {"a copy trading started anew takes up the held open", oStartedAnew, 1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        THeldRequests::Instance().Clear();
        Host.Requests.clear();
        Host.Accounts[1001] = {};
        Host.OpenReply = TScriptedHost::rpHold;
        Start();
        Write("1001|EURUSD|1|0.2|9\n");
        ASSERT_TRUE(PumpUntil([&] { return Commands().size() == 1 && Commands()[0].HeldID != 0; }));
        const quint64 Entry = Commands()[0].HeldID;
        EXPECT_TRUE(THeldRequests::Instance().IsHeld(1066, 1001));
        Host.OpenReply = TScriptedHost::rpAnswer;
        // Long past every pause: still nothing sent again, and no position asked for as if lost.
        ClockOffset += 120000;
        Idle(300);
        EXPECT_EQ(Host.Count(true), 1);
        const auto Open = [&] {
            Host.Accounts[1001].push_back({Host.NextID++, 0, QStringLiteral("EURUSD"), QStringLiteral("Sell"), 200});
        };
        switch (C.Outcome) {
        case oSucceededThenListed:
            THeldRequests::Instance().DeferredResult(1066, rrSuccess);
            Open();
            break;
        case oListedOnly:
            Open();
            break;
        case oRefused:
            THeldRequests::Instance().DeferredResult(1066, rrMarketIsClosed);
            ASSERT_TRUE(PumpUntil([&] { return Commands()[0].HeldID == 0; }));
            EXPECT_EQ(Commands()[0].Status, rrMarketIsClosed);
            Idle(200);
            EXPECT_EQ(Host.Count(true), 1); // the refusal's pause first
            ClockOffset += 61000;
            break;
        case oStartedAnew:
            // The link went: the threads stop and start anew; the record still holds the open.
            Trading->StopAutoTrading();
            Trading.reset();
            Start();
            Write("1001|EURUSD|1|0.2|9\n");
            ASSERT_TRUE(PumpUntil([&] { return Commands().size() == 1 && Commands()[0].HeldID == Entry; }));
            Idle(200);
            EXPECT_EQ(Host.Count(true), 1);
            THeldRequests::Instance().DeferredResult(1066, rrSuccess);
            Open();
            break;
        }
        ASSERT_TRUE(PumpUntil([&] {
            const TTradeCommands Now = Commands();
            return Now.size() == 1 && Now[0].Action == tpNoAction && Now[0].HeldID == 0;
        }));
        Idle(300);
        EXPECT_EQ(Host.Count(true), C.Opens);
        EXPECT_EQ(Host.Accounts[1001].size(), 1u);
        EXPECT_FALSE(THeldRequests::Instance().IsHeld(1066, 1001));
        EXPECT_NE(Trading->FindAccountThread(1001)->Bindings().Find(9), nullptr);
        Trading->StopAutoTrading();
        Trading.reset();
    }
    THeldRequests::Instance().Clear();
}

// A held open takes as its outcome only a position no one else can own: not a fill of a pending
// order, not one that another open the record holds for the account may have opened (the manager's
// own window sent beside it after his "Yes", or a request whose answer was lost). Such a position is
// neither's proof: the journal says once that it may be either's, and it is taken only once the other
// ends without it.
TEST_F(AutoTradingThreads, AHeldOpenTakesOnlyAPositionNoOneElseCanOwn) {
    const QString Window = QStringLiteral("symbol=EURUSD; side=104; volume=0.2; price=0");
    struct {
        const char* Name;
        bool Beside;    // another open held beside it
        int BesideAccount;
        QString BesideFixed;
        int OrderID;    // of the new position
        bool Taken;
    } Cases[] = {
        {"the one new position of its kind", false, 0, {}, 0, true},
        {"a window's order of the same kind held beside it", true, 1001, Window, 0, false},
        {"a window's order of another volume: the server may fill it so", true, 1001,
         QStringLiteral("symbol=EURUSD; side=104; volume=0.5; price=0"), 0, false},
        {"an open whose answer was lost, what it fixed unknown", true, 1001, QString(), 0, false},
        {"a window's order of another symbol", true, 1001, QStringLiteral("symbol=GBPUSD; side=104; volume=0.2; price=0"),
         0, true},
        {"a window's order of the other side", true, 1001, QStringLiteral("symbol=EURUSD; side=105; volume=0.2; price=0"),
         0, true},
        {"a window's order for another account", true, 1002, Window, 0, true},
        {"a fill of a pending order", false, 0, {}, 77, false},
    };
    WatchJournal(QStringLiteral("TAccountAutoTradingThread.TakeNewPosition"));
    THeldRequests& Record = THeldRequests::Instance();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Record.Clear();
        QFile::remove(BindingFilePath(Options.BindingsFolder, 1001));
        ClearJournal();
        Host.Requests.clear();
        Host.Accounts[1001] = {};
        Host.OpenReply = TScriptedHost::rpHold;
        Start();
        Write("1001|EURUSD|1|0.2|9\n");
        ASSERT_TRUE(PumpUntil([&] { return Commands().size() == 1 && Commands()[0].HeldID != 0; }));
        const quint64 Entry = Commands()[0].HeldID;
        const quint64 Other = C.Beside ? Record.Hold(1066, C.BesideAccount, C.BesideFixed) : 0;
        const int ID = Host.NextID++;
        Host.Accounts[1001].push_back({ID, 0, QStringLiteral("EURUSD"), QStringLiteral("Sell"), 200, C.OrderID});
        if (C.Taken) {
            ASSERT_TRUE(PumpUntil([&] { return Commands()[0].HeldID == 0; }));
            EXPECT_EQ(Commands()[0].Action, tpNoAction);
            ASSERT_NE(Binding(9), nullptr);
            EXPECT_EQ(Binding(9)->PositionID, ID);
            EXPECT_TRUE(JournalLines().isEmpty());
        } else {
            Idle(400); // many passes
            EXPECT_EQ(Commands()[0].HeldID, Entry);
            ASSERT_NE(Binding(9), nullptr);
            EXPECT_EQ(Binding(9)->PositionID, -1);
            EXPECT_TRUE(Record.IsHeld(1066, 1001, QStringLiteral("symbol=EURUSD; side=Sell; units=200")));
            EXPECT_EQ(JournalLines().size(), C.Beside ? 1 : 0) << JournalLines().join('\n').toStdString();
            if (C.Beside) {
                // The window's order was not carried out: the position can be only the copy's now.
                Record.NotListed(Other);
                ASSERT_TRUE(PumpUntil([&] { return Commands()[0].HeldID == 0; }));
                ASSERT_NE(Binding(9), nullptr);
                EXPECT_EQ(Binding(9)->PositionID, ID);
            } else {
                // Its own result came: carried out, its position not yet known; the fill stays another's.
                Record.DeferredResult(1066, rrSuccess);
                ASSERT_TRUE(PumpUntil([&] { return Commands()[0].HeldID == 0; }));
                EXPECT_EQ(Binding(9)->PositionID, -1);
            }
        }
        Idle(200);
        EXPECT_EQ(Host.Count(true), 1);
        Trading->StopAutoTrading();
        Trading.reset();
    }
}

// The copy trading's open held when the console stopped is read back after the restart and decided
// by the account's lists, asked whole once after the login: carried out when a position that can only
// be its outcome is listed (taken as the copy, nothing sent or closed), else not (copied again at
// once, not after its bound). Where several could be its outcome, none is proof: it is waited for
// until its bound, and then copied again.
TEST_F(AutoTradingThreads, AnOpenHeldBeforeARestartIsDecidedByTheAccountsLists) {
    enum TOutcome { oCarriedOut, oNotCarriedOut, oListingLate, oTwoOfItsKind };
    struct {
        const char* Name;
        TOutcome Outcome;
        int Listed; // positions of its kind opened while the console was down
    } Cases[] = {
        {"carried out while the console was down", oCarriedOut, 1},
        {"not carried out", oNotCarriedOut, 0},
        {"not carried out, the lists not whole at first", oListingLate, 0},
        {"two of its kind listed, neither of them bound", oTwoOfItsKind, 2},
    };
    WatchJournal(QStringLiteral("TAccountAutoTradingThread.DecideRestored"));
    THeldRequests& Record = THeldRequests::Instance();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        THeldRequests::SetBoundMs(C.Outcome == oTwoOfItsKind ? 8000 : 0);
        QFile::remove(BindingFilePath(Options.BindingsFolder, 1001));
        KeepRecord();
        ClearJournal();
        Host.Requests.clear();
        Host.Accounts[1001] = {};
        Host.OpenReply = TScriptedHost::rpHold;
        Start();
        Write("1001|EURUSD|1|0.2|9\n");
        ASSERT_TRUE(PumpUntil([&] { return Commands().size() == 1 && Commands()[0].HeldID != 0; }));
        Trading->StopAutoTrading();
        Trading.reset();
        for (int I = 0; I < C.Listed; ++I)
            Host.Accounts[1001].push_back({Host.NextID++, 0, QStringLiteral("EURUSD"), QStringLiteral("Sell"), 200});
        KeepRecord(true);
        ASSERT_EQ(Record.HeldEntries().size(), 1);
        ASSERT_TRUE(Record.HeldEntries().first().Restored);
        Host.OpenReply = TScriptedHost::rpAnswer;
        Host.ListingAnswers = C.Outcome != oListingLate;
        Start();
        switch (C.Outcome) {
        case oCarriedOut:
            ASSERT_TRUE(PumpUntil([&] { return !Record.IsHeld(1066, 1001); }));
            ASSERT_TRUE(PumpUntil([&] { return Binding(9) && Binding(9)->PositionID == Host.Accounts[1001][0].ID; }));
            break;
        case oNotCarriedOut:
            ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == 2; }));
            break;
        case oListingLate:
            Idle(400);
            EXPECT_EQ(Host.Count(true), 1);
            EXPECT_TRUE(Record.IsHeld(1066, 1001));
            Host.ListingAnswers = true;
            ClockOffset += 6000;
            ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == 2; }));
            break;
        case oTwoOfItsKind:
            // Unwanted as they are (neither is the copy), both are closed; the open waits for its bound.
            ASSERT_TRUE(PumpUntil([&] { return Host.Count(false) == 2; }));
            EXPECT_EQ(Host.Count(true), 1);
            // Then looked for as an open whose outcome is unknown, after its pause (sent at once where
            // the bound passed before the open took it up).
            ASSERT_TRUE(PumpUntil([&] {
                const TTradeCommands Now = Commands();
                return Host.Count(true) == 2 || (Now.size() == 1 && Now[0].HeldID == 0 && Now[0].OpenUnconfirmed);
            }, std::chrono::seconds(30)));
            EXPECT_FALSE(Record.IsHeld(1066, 1001));
            ClockOffset += 6000;
            ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == 2; }));
            break;
        }
        ASSERT_TRUE(PumpUntil([&] {
            const TTradeCommands Now = Commands();
            return Now.size() == 1 && Now[0].Action == tpNoAction && Now[0].HeldID == 0;
        }));
        Idle(300);
        EXPECT_FALSE(Record.IsHeld(1066, 1001));
        EXPECT_EQ(Host.Count(true), C.Outcome == oCarriedOut ? 1 : 2);
        EXPECT_EQ(Host.Count(false), C.Outcome == oTwoOfItsKind ? 2 : 0);
        ASSERT_EQ(Host.Accounts[1001].size(), 1u);
        ASSERT_NE(Binding(9), nullptr);
        EXPECT_EQ(Binding(9)->PositionID, Host.Accounts[1001][0].ID);
        EXPECT_EQ(JournalLines().size(), 1) << JournalLines().join('\n').toStdString();
        Trading->StopAutoTrading();
        Trading.reset();
    }
}

// The copy trading's close held by the server ends by its outcome in the lists whatever took its
// 43: its position closed by another party, its 43 lost with the link (the copy trading started
// anew follows it, and sends it again only once its bound passed), or a restart (decided by the
// account's lists at once).
TEST_F(AutoTradingThreads, AHeldCloseEndsByItsPositionWhateverTookItsResult) {
    enum TOutcome { oClosedByAnother, oLinkLostThenGone, oLinkLostBoundPassed, oRestartGone, oRestartStillThere };
    struct {
        const char* Name;
        TOutcome Outcome;
        int Closes; // on the wire
    } Cases[] = {
        {"its position closed by another party (a stop-out)", oClosedByAnother, 1},
        {"its 43 lost with the link, then its position gone", oLinkLostThenGone, 1},
        {"its 43 lost with the link, its bound passed with the position still there", oLinkLostBoundPassed, 2},
        {"a restart, its position gone meanwhile", oRestartGone, 1},
        {"a restart, its position still there", oRestartStillThere, 2},
    };
    THeldRequests& Record = THeldRequests::Instance();
    const QString Fixed = QStringLiteral("position=11");
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        THeldRequests::SetBoundMs(C.Outcome == oLinkLostBoundPassed ? 3000 : 0);
        KeepRecord();
        QDir().mkpath(Options.BindingsFolder);
        {
            QFile F(BindingFilePath(Options.BindingsFolder, 1001));
            ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write("5|EURUSD|0.1|Buy|11\r\n");
        }
        Host.Requests.clear();
        Host.Accounts[1001] = {{11, 0, QStringLiteral("EURUSD"), QStringLiteral("Buy"), 100}};
        Host.CloseReply = TScriptedHost::rpHold;
        Start();
        Write("1002|EURUSD|0|0.1\n"); // nothing wanted of 1001: its copy is closed, and held
        ASSERT_TRUE(PumpUntil([&] { return Commands().size() == 1 && Commands()[0].HeldID != 0; }));
        EXPECT_EQ(Commands()[0].HeldPositionID, 11);
        EXPECT_TRUE(Record.IsHeld(1039, 1001, Fixed));
        Host.CloseReply = TScriptedHost::rpAnswer;
        const auto Gone = [&] { Host.Accounts[1001].clear(); };
        const auto Again = [&](bool Restart) {
            Trading->StopAutoTrading();
            Trading.reset();
            if (Restart)
                KeepRecord(true);
            Start();
        };
        switch (C.Outcome) {
        case oClosedByAnother:
            Idle(200);
            Gone();
            break;
        case oLinkLostThenGone:
            Again(false);
            ASSERT_TRUE(PumpUntil([&] { return Commands().size() == 1 && Commands()[0].HeldID != 0; }));
            Idle(300);
            EXPECT_EQ(Host.Count(false), 1);
            Gone();
            break;
        case oLinkLostBoundPassed:
            Again(false);
            // Then sent again as a close whose outcome is unknown, after its pause (at once where the
            // bound passed before the copy trading started anew).
            ASSERT_TRUE(PumpUntil([&] {
                const TTradeCommands Now = Commands();
                return Host.Count(false) == 2 || (Now.size() == 1 && Now[0].HeldID == 0 && Now[0].CloseUnconfirmed);
            }, std::chrono::seconds(30)));
            EXPECT_FALSE(Record.IsHeld(1039, 1001));
            ClockOffset += 6000;
            break;
        case oRestartGone:
            Gone();
            Again(true);
            ASSERT_EQ(Record.HeldEntries().size(), 1);
            ASSERT_TRUE(Record.HeldEntries().first().Restored);
            break;
        case oRestartStillThere:
            Again(true);
            ASSERT_EQ(Record.HeldEntries().size(), 1);
            ASSERT_TRUE(Record.HeldEntries().first().Restored);
            break;
        }
        ASSERT_TRUE(PumpUntil([&] { return Commands().empty() && Host.Accounts[1001].empty(); }));
        ASSERT_TRUE(PumpUntil([&] { return !Record.IsHeld(1039, 1001); }));
        Idle(300);
        EXPECT_EQ(Host.Count(false), C.Closes);
        EXPECT_EQ(Host.Count(true), 0);
        if (C.Outcome != oRestartGone) { // gone with the console down: its binding stays, to no harm
            EXPECT_EQ(Binding(5), nullptr);
        }
        Trading->StopAutoTrading();
        Trading.reset();
    }
}

TEST_F(AutoTradingThreads, ABindingGoesOnlyWithASuccessfulCloseAndRefusalsWait) {
    // The copy of outside position 5 from an earlier run.
    QDir().mkpath(Options.BindingsFolder);
    {
        QFile F(BindingFilePath(Options.BindingsFolder, 1001));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("5|EURUSD|0.1|Buy|11\r\n");
    }
    Host.Accounts[1001] = {{11, 0, QStringLiteral("EURUSD"), QStringLiteral("Buy"), 100},
                           {12, 1, QStringLiteral("EURUSD"), QStringLiteral("Buy"), 100}};
    Start();
    ASSERT_EQ(Commands().size(), 2u);
    EXPECT_EQ(Commands()[0].MTPositionID, 5);
    EXPECT_EQ(Commands()[1].MTPositionID, -1);

    // Position 11 waits for the market to move away from its stop level: one notice, no close.
    Host.Locked = {11};
    Host.CloseReply = TScriptedHost::rpRefuseAtOnce;
    Host.Result = rrNoConnection;
    Write("1001|EURUSD|0|0.1\n"); // position 12 (no outside ID) is wanted, 5 is not
    Idle(700);
    EXPECT_EQ(Host.Notices.size(), 1);
    EXPECT_EQ(Host.Count(false), 0);

    // Free again: the close is refused for no connection, tried again after a while, not in a loop;
    // the binding stays until the close succeeds.
    Host.Locked.clear();
    ASSERT_TRUE(PumpUntil([&] { return Host.Count(false) == 1; }));
    Idle(300);
    EXPECT_EQ(Host.Count(false), 1);
    EXPECT_NE(Trading->FindAccountThread(1001)->Bindings().Find(5), nullptr);
    Host.CloseReply = TScriptedHost::rpAnswer;
    Host.Result = rrSuccess;
    ClockOffset += 6000;
    ASSERT_TRUE(PumpUntil([&] { return Host.Accounts[1001].size() == 1; }));
    EXPECT_EQ(Host.Accounts[1001][0].ID, 12);
    EXPECT_EQ(Host.Count(false), 2);
    ASSERT_TRUE(PumpUntil([&] { return Trading->FindAccountThread(1001)->Bindings().Find(5) == nullptr; }));
    QFile Saved(BindingFilePath(Options.BindingsFolder, 1001));
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Saved.readAll().isEmpty());
    EXPECT_EQ(Host.Count(true), 0);
}

TEST_F(AutoTradingThreads, NothingIsReadOnAWeekendOrBeforeTheSessionIsReady) {
    Weekend = true;
    Start();
    Write("1001|EURUSD|0|0.1\n");
    Idle(400);
    EXPECT_TRUE(Host.Requests.empty());
    Weekend = false;
    Host.Ready = false;
    Idle(400);
    EXPECT_TRUE(Host.Requests.empty());
    Host.Ready = true;
    EXPECT_TRUE(PumpUntil([&] { return Host.Count(true) == 1; }));
}

TEST_F(AutoTradingThreads, RefreshFollowsTheSettings) {
    Host.Accounts[1002] = {};
    Trading = std::make_unique<TAutoTrading>(Host, Options);
    EXPECT_EQ(Trading->FindAccountThread(1001), nullptr); // stopped: nothing to find
    Trading->RefreshAutoTrading({{1001, Positions, 1}});
    EXPECT_FALSE(Trading->IsRunning());
    // Account 1003 is not loaded: no thread for it until it is.
    Trading->StartAutoTrading({{1001, Positions, 1}, {1003, Positions, 1}});
    EXPECT_EQ(Trading->ReaderThreadCount(), 1);
    Trading->StartAutoTrading({{1001, Positions, 1}}); // no second set
    EXPECT_EQ(Trading->ReaderThreadCount(), 1);

    // Another file and coefficient for 1001, a new loaded account 1002.
    const QString Other = Dir.filePath(QStringLiteral("other.txt"));
    {
        QFile F(Other);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("1001|GBPUSD|0|0.2\n");
    }
    TAccountAutoTradingThread* Before = Trading->FindAccountThread(1001);
    Trading->RefreshAutoTrading({{1001, Other, 2}, {1002, Positions, 1}});
    EXPECT_EQ(Trading->ReaderThreadCount(), 2);
    EXPECT_EQ(Trading->FindAccountThread(1001), Before);
    EXPECT_EQ(Before->Coefficient(), 2);
    EXPECT_EQ(Trading->FindReaderThread(1001)->PathToFile(), Other);
    ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == 1; }));
    EXPECT_EQ(Host.Requests[0].Symbol, QStringLiteral("GBPUSD"));
    EXPECT_EQ(Host.Requests[0].Units, 400);

    Trading->RefreshAutoTrading({{1002, Positions, 1}});
    EXPECT_EQ(Trading->FindAccountThread(1001), nullptr);
    EXPECT_NE(Trading->FindAccountThread(1002), nullptr);
    Trading->StopAutoTrading();
    EXPECT_FALSE(Trading->IsRunning());
    EXPECT_EQ(Trading->FindAccountThread(1002), nullptr);
}

// Stopping on a disconnect: whatever the threads wait for (an answer, the main thread itself,
// their sleep), every thread ends at once and nothing is left waiting.
TEST_F(AutoTradingThreads, StoppingNeverWaitsForWhatTheThreadsWaitFor) {
    using namespace std::chrono;
    Options.ReplyTimeoutMs = 60000;
    Host.OpenReply = TScriptedHost::rpSilent;
    for (int Account = 2001; Account <= 2004; ++Account) {
        Host.Accounts[Account] = {};
    }
    Trading = std::make_unique<TAutoTrading>(Host, Options);
    Write("2001|EURUSD|0|0.1\n2002|EURUSD|0|0.1\n2003|EURUSD|0|0.1\n2004|EURUSD|0|0.1\n");
    Trading->StartAutoTrading({{2001, Positions, 1}, {2002, Positions, 1}, {2003, Positions, 1}, {2004, Positions, 1}});
    // Waiting for answers that never come.
    ASSERT_TRUE(PumpUntil([&] { return Host.Count(true) == 4; }));
    auto Start = steady_clock::now();
    Trading->StopAutoTrading();
    EXPECT_LT(steady_clock::now() - Start, milliseconds(2000));

    // Waiting for the main thread, which does not run their calls: the main thread stops them.
    Trading->StartAutoTrading({{2001, Positions, 1}, {2002, Positions, 1}});
    std::this_thread::sleep_for(milliseconds(200)); // no event loop: every call into it waits
    Start = steady_clock::now();
    Trading->StopAutoTrading();
    EXPECT_LT(steady_clock::now() - Start, milliseconds(2000));
    Idle(50); // the abandoned calls are skipped, never run
}

} // namespace
