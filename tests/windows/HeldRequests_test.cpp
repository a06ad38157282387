#include "windows/HeldRequests.h"

#include "windows/RequestWait.h"
#include "model/Structure.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// One play over the record: steps, each a line of words.
//   "out s1 1066"                   a request of that code out on the wire, no verdict yet
//   "verdict s1 a 176 100011"       its verdict 176 read (the record enters it as a, with its account)
//   "verdict s1 ok"                 its verdict read, not 176
//   "hold a 1066 100011 [fixed]"    a request its sender entered itself, named a
//   "result 1066 ok|money|closed"   a deferred result of that code
//   "listed a"                      a's outcome listed for its account
//   "session X" / "tried X" / "login"  a login to manager/server X that succeeds; one only tried; the
//                                   last tried succeeding
// Expect: every named entry's state after the play, in name order; Told: the record's signals, in
// the order given.
struct THeldPlay {
    const char* Name;
    QStringList Steps;
    const char* Expect;
    const char* Told;
};

void PrintTo(const THeldPlay& Play, std::ostream* Out) {
    *Out << Play.Name;
}

TRequestResult ResultNamed(const QString& Name) {
    if (Name == QLatin1String("ok"))
        return rrSuccess;
    if (Name == QLatin1String("money"))
        return rrMarginLevel;
    return rrMarketIsClosed;
}

QString ResultName(TRequestResult Result) {
    return Result == rrSuccess ? QStringLiteral("ok") : Result == rrMarginLevel ? QStringLiteral("money") : QStringLiteral("closed");
}

QString StateName(const THeldRequest& E) {
    switch (E.State) {
    case THeldRequest::hsHeld: return QStringLiteral("held");
    case THeldRequest::hsSucceeded: return QStringLiteral("ok");
    case THeldRequest::hsRefused: return ResultName(E.Result);
    case THeldRequest::hsListed: return QStringLiteral("listed");
    case THeldRequest::hsAbandoned: return QStringLiteral("abandoned");
    }
    return {};
}

class HeldRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        THeldRequests::Instance().Clear();
        TRequestsInFlight::Instance().Clear();
        TRequestWait::SetDefaultTimeoutMs(60000);
    }
    void TearDown() override {
        THeldRequests::Instance().Clear();
        THeldRequests::Instance().SetStoreFile(QString());
        THeldRequests::Instance().SetManagerHooks({}, {});
        TRequestsInFlight::Instance().Clear();
        TRequestWait::SetDefaultTimeoutMs(0);
    }
};

class HeldRequestsPlay : public HeldRequestsTest, public ::testing::WithParamInterface<THeldPlay> {};

TEST_P(HeldRequestsPlay, EndsOnlyWhatHasOneReading) {
    auto& Record = THeldRequests::Instance();
    QMap<QString, quint64> Named;
    QMap<QString, int> CodeOf;
    QStringList Told;
    auto NameOf = [&](quint64 ID) { return Named.key(ID, QStringLiteral("?")); };
    QObject Receiver;
    QObject::connect(&Record, &THeldRequests::Resolved, &Receiver,
                     [&](quint64 ID, TRequestResult Result) { Told << NameOf(ID) + ':' + ResultName(Result); });
    QObject::connect(&Record, &THeldRequests::Abandoned, &Receiver,
                     [&](quint64 ID) { Told << NameOf(ID) + QStringLiteral(":abandoned"); });
    // An entry resolved as it is entered is told before its name is known: the name is given as
    // soon as it is.
    auto Name = [&](const QString& As, quint64 ID, qsizetype Before) {
        Named[As] = ID;
        for (qsizetype I = Before; I < Told.size(); ++I)
            Told[I].replace(QStringLiteral("?"), As);
    };
    for (const QString& Step : GetParam().Steps) {
        const QStringList W = Step.split(' ');
        const qsizetype Before = Told.size();
        if (W[0] == QLatin1String("out")) {
            const quint64 Serial = W[1].mid(1).toULongLong();
            CodeOf[W[1]] = W[2].toInt();
            TRequestsInFlight::Instance().Sent(Serial, W[2].toInt());
        } else if (W[0] == QLatin1String("verdict")) {
            const quint64 Serial = W[1].mid(1).toULongLong();
            TRequestsInFlight::Instance().Done(Serial);
            const bool Held = W.size() > 3;
            TBaseMessage Request(CodeOf[W[1]], {QVariant(Held ? W[4].toInt() : 0)});
            const TRequestResult Result = Held ? rrQueryProcessing : ResultNamed(W[2]);
            Record.Verdict(Serial, &Request, Result, false);
            const quint64 ID = Record.Delivering();
            Record.Verdict(Serial, &Request, Result, true);
            if (Held)
                Name(W[2], ID, Before);
        } else if (W[0] == QLatin1String("hold")) {
            Name(W[1], Record.Hold(W[2].toInt(), W[3].toInt(), W.value(4)), Before);
        } else if (W[0] == QLatin1String("result")) {
            Record.DeferredResult(W[1].toInt(), ResultNamed(W[2]));
        } else if (W[0] == QLatin1String("listed")) {
            Record.Listed(Named.value(W[1]));
        } else if (W[0] == QLatin1String("session")) {
            Record.SessionStarted(W[1]);
        } else if (W[0] == QLatin1String("tried")) {
            Record.SessionTried(W[1]);
        } else if (W[0] == QLatin1String("login")) {
            Record.LoginSucceeded();
        }
    }
    QStringList States;
    for (auto It = Named.cbegin(); It != Named.cend(); ++It)
        States << It.key() + '=' + StateName(*Record.Find(It.value()));
    EXPECT_EQ(States.join(' ').toStdString(), GetParam().Expect);
    EXPECT_EQ(Told.join(' ').toStdString(), GetParam().Told);
}

const THeldPlay cPlays[] = {
    {"OneHeldTakesItsSuccess", {"hold a 1066 100001", "result 1066 ok"}, "a=ok", "a:ok"},
    {"OneHeldTakesItsRefusal", {"hold a 1066 100001", "result 1066 money"}, "a=money", "a:money"},
    // One code, two accounts: a refusal could be either's, so neither is told it.
    {"TwoAccountsOneRefusalTellsNeither",
     {"hold a 1066 100011", "hold b 1066 100001", "result 1066 money"}, "a=held b=held", ""},
    // Out of order: the later request's outcome is listed first, so the refusal is the earlier's.
    {"ListingLeavesTheRefusalToTheOther",
     {"hold a 1066 100011", "hold b 1066 100001", "result 1066 money", "listed b"}, "a=money b=listed",
     "a:money"},
    {"AsManyEqualResultsAsHeldEndEach",
     {"hold a 1066 100011", "hold b 1066 100001", "result 1066 money", "result 1066 money"},
     "a=money b=money", "a:money b:money"},
    {"MixedResultsWaitForAListing",
     {"hold a 1066 100011", "hold b 1066 100001", "result 1066 ok", "result 1066 money", "listed a"},
     "a=listed b=money", "b:money"},
    // The listed entry's own result is still to come: a success may be that one.
    {"ListedEntryMayOwnTheSuccess",
     {"hold a 1066 100011", "hold b 1066 100001", "listed a", "result 1066 ok"}, "a=listed b=held", ""},
    {"SecondSuccessIsTheHeldOnes",
     {"hold a 1066 100011", "hold b 1066 100001", "listed a", "result 1066 ok", "result 1066 ok"},
     "a=listed b=ok", "b:ok"},
    {"ListedThenRefusalIsTheHeldOnes",
     {"hold a 1066 100011", "hold b 1066 100001", "listed a", "result 1066 money"}, "a=listed b=money",
     "b:money"},
    // A listed entry's result given, a later request of its code is not ended by it.
    {"ListedEntryTookItsResultBeforeTheNext",
     {"hold a 1066 100011", "listed a", "result 1066 ok", "hold b 1066 100001"}, "a=listed b=held", ""},
    // The 43 before its 176 (they come on two connections): the request was out when it came.
    {"ResultBeforeItsHoldIsApplied",
     {"out s1 1066", "result 1066 money", "verdict s1 a 176 100001"}, "a=money", "a:money"},
    {"SuccessBeforeItsHoldIsApplied", {"out s1 2060", "result 2060 ok", "verdict s1 a 176 100005"}, "a=ok", "a:ok"},
    // ... but beside another held entry of its code it may be either's.
    {"ResultBeforeItsHoldBesideAnotherTellsNeither",
     {"hold a 1066 100011", "out s1 1066", "result 1066 money", "verdict s1 b 176 100001"}, "a=held b=held", ""},
    // A result that can be for no request held or out is dropped, never kept for a later request.
    {"ResultForNothingIsDropped", {"result 1066 money", "hold a 1066 100001"}, "a=held", ""},
    {"ResultForNothingLeavesALaterOut",
     {"result 1066 money", "out s1 1066", "verdict s1 a 176 100001"}, "a=held", ""},
    // Kept for a request that was out, then answered at once: it is for nothing any more.
    {"ResultOfAnAnsweredRequestIsDropped",
     {"out s1 1066", "result 1066 money", "verdict s1 ok", "out s2 1066", "verdict s2 a 176 100001"}, "a=held", ""},
    // Out when it came, with an entry held: the entry takes it only once the other was answered.
    {"HeldTakesItOnceTheOtherWasAnswered",
     {"hold a 1066 100011", "out s1 1066", "result 1066 money", "verdict s1 ok"}, "a=money", "a:money"},
    // A result told twice before anything of its code went out again: the repeat ends nothing.
    {"RepeatedResultEndsNothing",
     {"hold a 1066 100011", "result 1066 ok", "result 1066 ok", "out s1 1066", "verdict s1 b 176 100001",
      "result 1066 money"},
     "a=ok b=money", "a:ok b:money"},
    {"RepeatedRefusalIsNotTheListedOnes",
     {"hold a 1066 100011", "hold b 1066 100001", "result 1066 money", "listed b", "result 1066 money",
      "result 1066 ok"},
     "a=money b=listed", "a:money"},
    // Once the next request of the code went out, a result of the code is no repeat.
    {"AResultAfterTheNextSendIsNoRepeat",
     {"hold a 1066 100011", "result 1066 ok", "out s1 1066", "verdict s1 b 176 100001", "result 1066 ok"},
     "a=ok b=ok", "a:ok b:ok"},
    // A refusal of one code touches no entry of another code, kept or held.
    {"RefusalOfOneCodeLeavesAnother",
     {"hold a 1066 100001", "hold b 2060 100001", "result 1066 money"}, "a=money b=held", "a:money"},
    {"KeptResultOfOneCodeLeavesAnother",
     {"out s1 2060", "result 2060 money", "out s2 1066", "verdict s2 a 176 100001"}, "a=held", ""},
    // A lost link is no event here; a login of the same manager to the same server keeps the record.
    {"SameSessionKeepsTheRecord",
     {"session m1@s", "hold a 1066 100001", "session m1@s", "result 1066 ok"}, "a=ok", "a:ok"},
    {"OtherSessionStartsANewRecord",
     {"session m1@s", "hold a 1066 100001", "session m2@s", "hold b 2060 100002"}, "a=abandoned b=held",
     "a:abandoned"},
    // Only a login that succeeds starts a new record: one merely tried elsewhere leaves it.
    {"TriedElsewhereKeepsTheRecord",
     {"session m1@s", "hold a 1066 100001", "tried m1@t", "tried m1@s", "login", "result 1066 ok"}, "a=ok",
     "a:ok"},
};

INSTANTIATE_TEST_SUITE_P(Plays, HeldRequestsPlay, ::testing::ValuesIn(cPlays),
                         [](const ::testing::TestParamInfo<THeldPlay>& Info) { return std::string(Info.param.Name); });

// The link tells the record every verdict: a 176 to a request that changes something is entered with
// its account; one to a listing holds nothing.
TEST_F(HeldRequestsTest, VerdictEntersOnlyChangingRequests) {
    auto& Record = THeldRequests::Instance();
    struct TCase {
        int Code;
        QVariantList Values;
        bool Entered;
        int Account;
    };
    const TCase Cases[] = {
        {1066, {100011, 0, QStringLiteral("EURUSD")}, true, 100011},
        {1125, {555.0, 100005.0}, true, 100005},
        {1083, {7}, true, 0},
        {2014, {100011}, false, 0},
        {1150, {}, false, 0},
    };
    quint64 Serial = 100;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Code);
        TBaseMessage Request(C.Code, C.Values);
        Record.Verdict(++Serial, &Request, rrQueryProcessing, false);
        const quint64 ID = Record.Delivering();
        Record.Verdict(Serial, &Request, rrQueryProcessing, true);
        EXPECT_EQ(Record.Delivering(), 0u);
        ASSERT_EQ(ID != 0, C.Entered);
        if (C.Entered) {
            EXPECT_EQ(Record.Find(ID)->TraderID, C.Account);
            EXPECT_TRUE(Record.Find(ID)->IsHeld());
        }
    }
    // Any other verdict enters nothing.
    TBaseMessage Request(1066, {100011});
    Record.Verdict(++Serial, &Request, rrMarginLevel, false);
    EXPECT_EQ(Record.Delivering(), 0u);
    Record.Verdict(Serial, &Request, rrMarginLevel, true);
}

// Nothing is refused for good: a request of a kind held for the account goes after the manager's word.
TEST_F(HeldRequestsTest, AsksBeforeSendingWhatIsHeldForTheAccount) {
    auto& Record = THeldRequests::Instance();
    QStringList Asked;
    std::function<void(bool)> Answer;
    Record.SetManagerHooks(
        [&](const QString& Text, std::function<void(bool)> A) {
            Asked << Text;
            Answer = std::move(A);
        },
        {});
    int Sent = 0;
    auto Send = [&] { ++Sent; };
    EXPECT_TRUE(Record.MaySend(1039, 100011, Send)) << "nothing held";
    const quint64 ID = Record.Hold(1039, 100011, QStringLiteral("position=7"));
    Record.Describe(ID, 100011, QStringLiteral("position=7"), QStringLiteral("the close"));
    EXPECT_TRUE(Record.MaySend(1039, 100001, Send)) << "another account";
    EXPECT_TRUE(Record.MaySend(1066, 100011, Send)) << "another kind";

    EXPECT_FALSE(Record.MaySend(1039, 100011, Send));
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].contains(QStringLiteral("the close"))) << Asked[0].toStdString();
    EXPECT_TRUE(Asked[0].contains(QStringLiteral("100011"))) << Asked[0].toStdString();
    // A second press while the question is open asks nothing more and sends nothing.
    EXPECT_FALSE(Record.MaySend(1039, 100011, Send));
    EXPECT_EQ(Asked.size(), 1);
    Answer(false);
    EXPECT_EQ(Sent, 0);
    // Asked again; "Yes" sends once, and the entry is not asked about again.
    EXPECT_FALSE(Record.MaySend(1039, 100011, Send));
    ASSERT_EQ(Asked.size(), 2);
    Answer(true);
    EXPECT_EQ(Sent, 1);
    EXPECT_TRUE(Record.MaySend(1039, 100011, Send));
    EXPECT_TRUE(Record.Find(ID)->IsHeld()) << "its outcome still ends it";
    // Without a way to ask, nothing goes.
    Record.SetManagerHooks({}, {});
    Record.Hold(1039, 100005, QString());
    EXPECT_FALSE(Record.MaySend(1039, 100005, Send));
    EXPECT_EQ(Sent, 1);
}

// An entry no window follows is told to the manager once it ends; one a window follows is not.
TEST_F(HeldRequestsTest, TellsTheOutcomeOfWhatNoWindowFollows) {
    auto& Record = THeldRequests::Instance();
    QStringList Told;
    Record.SetManagerHooks({}, [&](const QString& Text) { Told << Text; });
    const quint64 Followed = Record.Hold(1042, 0, QString());
    Record.Follow(Followed);
    Record.DeferredResult(1042, rrSuccess);
    EXPECT_TRUE(Told.isEmpty());
    const quint64 Left = Record.Hold(1075, 100011, QString());
    Record.Follow(Left);
    Record.Unfollow(Left);
    Record.DeferredResult(1075, rrOperationForbidden);
    ASSERT_EQ(Told.size(), 1);
    EXPECT_TRUE(Told[0].startsWith(QStringLiteral("The server refused the deletion for account 100011")))
        << Told[0].toStdString();
    const quint64 Closed = Record.Hold(1039, 100011, QString());
    Record.Listed(Closed);
    ASSERT_EQ(Told.size(), 2);
    EXPECT_TRUE(Told[1].startsWith(QStringLiteral("The server carried out the close of the position"))) << Told[1].toStdString();
    // Its own result, later, tells nothing more.
    Record.DeferredResult(1039, rrSuccess);
    EXPECT_EQ(Told.size(), 2);
}

// A request whose window is gone is judged by the model's lists: a record gone counts only while
// the lists are whole (not from a lost link until the account is listed again), and what they show is
// told once.
TEST_F(HeldRequestsTest, JudgesWhatNoWindowFollowsByTheAccountsLists) {
    auto& Record = THeldRequests::Instance();
    QStringList Told;
    Record.SetManagerHooks({}, [&](const QString& Text) { Told << Text; });
    Structure::TData Data;
    bool Gone = false;
    auto Closed = [&](const Structure::TData&, bool Whole) {
        return Gone && Whole ? QStringLiteral("The position was closed") : QString();
    };
    const quint64 Close = Record.Hold(1039, 100011, QString());
    const quint64 Other = Record.Hold(1039, 100012, QString());
    Record.Watch(Close, Closed, true);
    Record.Watch(Other, Closed, false);
    Record.Judge(&Data);
    EXPECT_TRUE(Told.isEmpty());
    Gone = true;
    Record.ListsBroken();
    Record.Judge(&Data);
    EXPECT_TRUE(Told.isEmpty()) << "judged from lists that are not whole";
    EXPECT_TRUE(Record.IsHeld(1039, 100011));
    // The account's own listing: its lists hold all there is; the other account's are still broken.
    Record.Judge(&Data, 100011);
    ASSERT_EQ(Told.size(), 1);
    EXPECT_TRUE(Told[0].startsWith(QStringLiteral("The account's lists show the outcome of the close of the position "
                                                  "for account 100011")))
        << Told[0].toStdString();
    EXPECT_TRUE(Told[0].endsWith(QStringLiteral(": The position was closed"))) << Told[0].toStdString();
    EXPECT_FALSE(Record.IsHeld(1039, 100011));
    EXPECT_TRUE(Record.IsHeld(1039, 100012));
    // A reload makes every account's lists whole; what ended is not told again.
    Record.Judge(&Data, -1, true);
    ASSERT_EQ(Told.size(), 2);
    EXPECT_TRUE(Told[1].contains(QStringLiteral("100012")));
    Record.Judge(&Data, -1, true);
    EXPECT_EQ(Told.size(), 2);
    // An entry ended by its deferred result is not judged any more.
    const quint64 Refused = Record.Hold(1039, 100013, QString());
    Record.Watch(Refused, Closed, true);
    Record.DeferredResult(1039, rrMarketIsClosed);
    ASSERT_EQ(Told.size(), 3);
    Record.Judge(&Data, -1, true);
    EXPECT_EQ(Told.size(), 3);
}

// The record outlives the console: the same manager on the same server finds what the server may
// still hold after a restart (told once, asked before it goes again); another login is told that
// those outcomes will not be known.
TEST_F(HeldRequestsTest, KeepsItsEntriesForTheNextRun) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString File = Dir.filePath(QStringLiteral("Config/HeldRequests.json"));
    auto& Record = THeldRequests::Instance();
    auto Run = [&](const QString& Session, QStringList& Told) {
        Record.Clear();
        Record.SetStoreFile(File);
        Record.SetManagerHooks([](const QString&, std::function<void(bool)>) {},
                               [&](const QString& Text) { Told << Text; });
        Record.SessionStarted(Session);
    };
    QStringList Told;
    Run(QStringLiteral("m1@s"), Told);
    const quint64 ID = Record.Hold(1039, 100011, QStringLiteral("position=7"));
    Record.Describe(ID, 100011, QStringLiteral("position=7"), QStringLiteral("the close"));
    Record.Hold(1063, 100005, QString());
    Record.DeferredResult(1063, rrSuccess);
    EXPECT_TRUE(QFile::exists(File));

    QStringList Again;
    Run(QStringLiteral("m1@s"), Again);
    ASSERT_EQ(Again.size(), 1);
    EXPECT_TRUE(Again[0].contains(QStringLiteral("the close for account 100011"))) << Again[0].toStdString();
    EXPECT_FALSE(Again[0].contains(QStringLiteral("deposit"))) << "ended before the restart";
    ASSERT_NE(Record.FindHeld(1039, 100011), nullptr);
    EXPECT_TRUE(Record.FindHeld(1039, 100011)->Restored);
    EXPECT_FALSE(Record.MaySend(1039, 100011, [] {}));
    // A login of the same manager again tells nothing more.
    Record.SessionStarted(QStringLiteral("m1@s"));
    EXPECT_EQ(Again.size(), 1);

    QStringList Other;
    Run(QStringLiteral("m2@s"), Other);
    ASSERT_EQ(Other.size(), 1);
    EXPECT_TRUE(Other[0].startsWith(QStringLiteral("The outcome of these requests will not be known"))) << Other[0].toStdString();
    EXPECT_TRUE(Record.HeldEntries().isEmpty());
    QStringList Last;
    Run(QStringLiteral("m1@s"), Last);
    EXPECT_TRUE(Last.isEmpty());
}

// A sender looks before it sends: the same code for the same account (and what it fixed) is held.
TEST_F(HeldRequestsTest, HeldIsPerCodeAccountAndFixed) {
    auto& Record = THeldRequests::Instance();
    const QString Buy = HeldFixedText({{"symbol", "EURUSD"}, {"side", "buy"}, {"volume", "1.00"}});
    EXPECT_EQ(Buy.toStdString(), "symbol=EURUSD; side=buy; volume=1.00");
    const quint64 ID = Record.Hold(1066, 100001, Buy);
    EXPECT_TRUE(Record.IsHeld(1066, 100001));
    EXPECT_TRUE(Record.IsHeld(1066, 100001, Buy));
    EXPECT_FALSE(Record.IsHeld(1066, 100001, HeldFixedText({{"symbol", "EURUSD"}, {"side", "sell"}})));
    EXPECT_FALSE(Record.IsHeld(1066, 100011));
    EXPECT_FALSE(Record.IsHeld(1063, 100001));
    ASSERT_NE(Record.FindHeld(1066, 100001), nullptr);
    EXPECT_EQ(Record.FindHeld(1066, 100001)->ID, ID);
    EXPECT_EQ(Record.HeldEntries().size(), 1);
    Record.Listed(ID);
    EXPECT_FALSE(Record.IsHeld(1066, 100001));
    EXPECT_TRUE(Record.HeldEntries().isEmpty());
}

} // namespace
