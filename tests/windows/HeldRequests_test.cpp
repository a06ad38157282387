#include "windows/HeldRequests.h"

#include "Windows_fixture.h"

#include "windows/RequestWait.h"
#include "model/Structure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// One play over the record and its gate: steps, each a line of words.
//   "send r1 1066 100011"        a request of that code for that account passes the gate: it goes
//                                (queued) or is kept there
//   "answer r1 176|ok|money"     the server's verdict on the queued request r1
//   "lost r1"                    r1 was sent and its answer lost with the link
//   "result 1066 ok|money"       a deferred result of that code
//   "listed r1"                  r1's outcome listed for its account
//   "seen 1039 100011"           a sender saw its request's outcome listed before its answer came
//   "await r1"                   r1's window, told its success by a deferred result, waits for its listing
//   "yes" / "no"                 the manager answers the last question; "yes 2": the second asked
//                                (a question withdrawn is told "withdrawn" and its answer is ignored)
//   "cancel r1"                  r1's window is cancelled while r1 waits at the gate
//   "lapse"                      the bound passes
//   "session X" / "tried X" / "login"  a login to manager/server X that succeeds; one only tried; the
//                                last tried succeeding
// Expect: every request's state after the play, in name order (an entry's state, or queued, kept,
// dropped, answered), then the order the requests went; Told: the record's signals and notices.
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
    if (Name == QLatin1String("176"))
        return rrQueryProcessing;
    if (Name == QLatin1String("lost"))
        return rrNoConnection;
    return rrMarketIsClosed;
}

QString ResultName(TRequestResult Result) {
    return Result == rrSuccess ? QStringLiteral("ok") : Result == rrMarginLevel ? QStringLiteral("money") : QStringLiteral("closed");
}

QString StateName(const THeldRequest& E) {
    switch (E.State) {
    case THeldRequest::hsHeld: return QStringLiteral("held");
    case THeldRequest::hsOut: return QStringLiteral("out");
    case THeldRequest::hsSucceeded: return QStringLiteral("ok");
    case THeldRequest::hsRefused: return ResultName(E.Result);
    case THeldRequest::hsListed: return QStringLiteral("listed");
    case THeldRequest::hsAbandoned: return QStringLiteral("abandoned");
    case THeldRequest::hsLapsed: return QStringLiteral("lapsed");
    }
    return {};
}

// What a notice of the record tells, by a fragment of its text.
QString NoticeKind(const QString& Text) {
    const std::pair<const char*, const char*> Kinds[] = {
        {"waits until the server ends", "waits"},     {"this console does not hold", "unplaced"},
        {"it cannot be told whose", "either"},        {"No word came", "noword"},
        {"The server refused", "refused"},            {"The server carried out", "carried"},
        {"The account's lists show", "listedtold"},   {"may still hold these requests", "restored"},
        {"will not be known here", "unknown"},
    };
    for (const auto& [Fragment, Kind] : Kinds)
        if (Text.contains(QLatin1String(Fragment)))
            return QString::fromLatin1(Kind);
    return QStringLiteral("notice?");
}

// The record is the main thread's: the application is there.
class HeldRequestsTest : public WindowsTest {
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
        THeldRequests::SetBoundMs(0);
        TRequestsInFlight::Instance().Clear();
        TRequestWait::SetDefaultTimeoutMs(0);
    }
};

// Runs the events queued so far (what the gate learns of a request freed off its handler).
void Settle() {
    for (int I = 0; I < 3; ++I)
        QCoreApplication::processEvents();
}

class HeldRequestsPlay : public HeldRequestsTest, public ::testing::WithParamInterface<THeldPlay> {};

TEST_P(HeldRequestsPlay, KeepsOneOfACodeInTheServersHands) {
    auto& Record = THeldRequests::Instance();
    struct TRequest {
        TRequestProgressMark Mark;
        std::unique_ptr<TCallbackedMessage> Queued;
        quint64 Entry = 0;
        bool Answered = false;
    };
    std::map<QString, TRequest> Requests;
    QStringList Went;
    QStringList Told;
    // Every question asked, in order; one answered is gone from its place.
    std::vector<std::function<void(bool)>> Asked;
    Record.SetManagerHooks(
        [&](const QString&, std::function<void(bool)> A) -> THeldRequests::TWithdraw {
            Asked.push_back(std::move(A));
            return [&] { Told << QStringLiteral("withdrawn"); };
        },
        [&](const QString& Text) { Told << NoticeKind(Text); });
    auto NameOf = [&](quint64 ID) {
        for (const auto& [Name, R] : Requests)
            if (R.Entry == ID)
                return Name;
        return QStringLiteral("?");
    };
    QObject Receiver;
    QObject::connect(&Record, &THeldRequests::Resolved, &Receiver,
                     [&](quint64 ID, TRequestResult Result) { Told << NameOf(ID) + ':' + ResultName(Result); });
    QObject::connect(&Record, &THeldRequests::MayBeResolved, &Receiver,
                     [&](quint64 ID, TRequestResult Result) { Told << NameOf(ID) + QStringLiteral(":maybe-") + ResultName(Result); });
    QObject::connect(&Record, &THeldRequests::Abandoned, &Receiver,
                     [&](quint64 ID) { Told << NameOf(ID) + QStringLiteral(":abandoned"); });
    for (const QString& Step : GetParam().Steps) {
        const QStringList W = Step.split(' ');
        if (W[0] == QLatin1String("send")) {
            const QString Name = W[1];
            TRequest& R = Requests[Name];
            R.Mark = std::make_shared<std::atomic<int>>(rpTaken);
            TrackNextRequest(R.Mark);
            auto Message = std::make_unique<TCallbackedMessage>(
                std::make_unique<TBaseMessage>(W[2].toInt(), QVariantList{W[3].toInt()}),
                [&, Name](TBaseMessage*, TBaseMessage*, TRequestResult) {
                    // Followed, as a window follows its own: its outcome is the window's to tell.
                    Requests[Name].Entry = Record.Delivering();
                    Record.Follow(Requests[Name].Entry);
                },
                mptMiddle, 1, 0);
            const TSendPush Push = [&, Name](TCallbackedMessage* Later) {
                Went << Name;
                Requests[Name].Queued.reset(Later);
            };
            if (PassSendGate(Message, Push))
                Push(Message.release());
        } else if (W[0] == QLatin1String("answer") || W[0] == QLatin1String("lost")) {
            TRequest& R = Requests[W[1]];
            ASSERT_TRUE(R.Queued) << Step.toStdString();
            ASSERT_TRUE(R.Queued->MarkTaken());
            if (W[0] == QLatin1String("answer")) {
                R.Queued->Deliver(WireOf(ResultNamed(W[2])));
                R.Answered = true;
            }
            R.Queued.reset();
            Settle();
            if (W[0] == QLatin1String("lost"))
                for (const THeldRequest& E : Record.HeldEntries())
                    if (E.State == THeldRequest::hsOut && NameOf(E.ID) == QLatin1String("?"))
                        R.Entry = E.ID;
        } else if (W[0] == QLatin1String("result")) {
            Record.DeferredResult(W[1].toInt(), ResultNamed(W[2]));
        } else if (W[0] == QLatin1String("listed")) {
            Record.Listed(Requests[W[1]].Entry);
        } else if (W[0] == QLatin1String("seen")) {
            Record.SeenListed(W[1].toInt(), W[2].toInt());
        } else if (W[0] == QLatin1String("await")) {
            Record.AwaitListing(Requests[W[1]].Entry);
        } else if (W[0] == QLatin1String("yes") || W[0] == QLatin1String("no")) {
            const size_t Which = W.size() > 1 ? size_t(W[1].toInt() - 1) : Asked.size() - 1;
            ASSERT_TRUE(Which < Asked.size() && Asked[Which]) << "nothing asked";
            std::exchange(Asked[Which], nullptr)(W[0] == QLatin1String("yes"));
        } else if (W[0] == QLatin1String("cancel")) {
            WithdrawTrackedRequest(Requests[W[1]].Mark);
        } else if (W[0] == QLatin1String("lapse")) {
            THeldRequests::SetBoundMs(1);
            QDeadlineTimer Deadline(10000);
            const auto Waited = [&] {
                for (const auto& [Name, R] : Requests)
                    if (const THeldRequest* E = Record.Find(R.Entry); E && (E->IsHeld() || E->AwaitsListing))
                        return true;
                return !Record.HeldEntries().isEmpty();
            };
            while (Waited() && !Deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            Settle();
        } else if (W[0] == QLatin1String("session")) {
            Record.SessionStarted(W[1]);
        } else if (W[0] == QLatin1String("tried")) {
            Record.SessionTried(W[1]);
        } else if (W[0] == QLatin1String("login")) {
            Record.LoginSucceeded();
        }
        Settle();
    }
    QStringList States;
    for (const auto& [Name, R] : Requests) {
        QString State;
        if (const THeldRequest* E = R.Entry ? Record.Find(R.Entry) : nullptr)
            State = StateName(*E);
        else if (R.Queued)
            State = QStringLiteral("queued");
        else if (R.Answered)
            State = QStringLiteral("answered");
        else if (R.Mark->load() == rpGated)
            State = QStringLiteral("kept");
        else
            State = QStringLiteral("dropped");
        States << Name + '=' + State;
    }
    States << QStringLiteral("went:") + Went.join(',');
    EXPECT_EQ(States.join(' ').toStdString(), GetParam().Expect);
    EXPECT_EQ(Told.join(' ').toStdString(), GetParam().Told);
}

const THeldPlay cPlays[] = {
    {"OneHeldTakesItsSuccess", {"send r1 1066 100001", "answer r1 176", "result 1066 ok"}, "r1=ok went:r1", "r1:ok"},
    {"OneHeldTakesItsRefusal", {"send r1 1066 100001", "answer r1 176", "result 1066 money"}, "r1=money went:r1",
     "r1:money"},
    // A success a deferred result alone told is the server's word: until its listing shows it, the
    // entry is still its code's candidate. Its refusal then is its own, told beside that success, and
    // the next of its kind for the account asks first; its listing ends that; beside a request of
    // its code sent meanwhile a result may be either's.
    {"ASuccessAwaitingItsListingTakesTheRefusalAfter",
     {"send r1 1066 100011", "answer r1 176", "result 1066 ok", "await r1", "result 1066 ok", "result 1066 money",
      "send r2 1066 100011"},
     "r1=money r2=kept went:r1", "r1:ok r1:money"},
    {"ASuccessListedTakesNoResultAfter",
     {"send r1 1066 100011", "answer r1 176", "result 1066 ok", "await r1", "listed r1", "result 1066 money"},
     "r1=listed went:r1", "r1:ok unplaced"},
    {"ASuccessAwaitingItsListingBesideTheNextMayBeEither",
     {"send r1 1066 100011", "answer r1 176", "result 1066 ok", "await r1", "send r2 1066 100001", "answer r2 176",
      "result 1066 ok"},
     "r1=ok r2=held went:r1,r2", "r1:ok either r1:maybe-ok r2:maybe-ok"},
    {"ASuccessAwaitingItsListingUntilTheBound",
     {"send r1 1066 100011", "answer r1 176", "result 1066 ok", "await r1", "lapse", "result 1066 money"},
     "r1=ok went:r1", "r1:ok unplaced"},
    // The next of a code waits at the gate while the first is held, and goes by itself once it ends.
    {"TheNextWaitsAtTheGate",
     {"send r1 1066 100011", "answer r1 176", "send r2 1066 100001"}, "r1=held r2=kept went:r1", "waits"},
    {"TheNextGoesOnceTheFirstEnds",
     {"send r1 1066 100011", "answer r1 176", "send r2 1066 100001", "result 1066 money"},
     "r1=money r2=queued went:r1,r2", "waits withdrawn r1:money"},
    {"TheNextWaitsBehindOneWithoutItsVerdict",
     {"send r1 1066 100011", "send r2 1066 100001", "answer r1 ok"}, "r1=answered r2=queued went:r1,r2", "waits withdrawn"},
    {"AnotherCodeGoesAtOnce",
     {"send r1 1066 100011", "answer r1 176", "send r2 1039 100011", "send r3 2014 100011"},
     "r1=held r2=queued r3=queued went:r1,r2,r3", ""},
    // "No" sends nothing now; Cancel frees it unsent, and the code's next still goes in turn. A
    // question about a request that left the gate is withdrawn.
    {"NoLeavesItWaiting",
     {"send r1 1066 100011", "answer r1 176", "send r2 1066 100001", "no"}, "r1=held r2=kept went:r1", "waits"},
    {"CancelAtTheGateSendsNothing",
     {"send r1 1066 100011", "answer r1 176", "send r2 1066 100001", "cancel r2", "send r3 1066 100005",
      "result 1066 ok"},
     "r1=ok r2=dropped r3=queued went:r1,r3", "waits waits withdrawn withdrawn r1:ok"},
    // "Yes" sends it beside the held one: a result then ends neither and is told to both.
    {"YesSendsItAtOnce",
     {"send r1 1066 100011", "answer r1 176", "send r2 1066 100001", "yes"}, "r1=held r2=queued went:r1,r2",
     "waits"},
    {"AResultOfTwoCandidatesEndsNeither",
     {"send r1 1066 100011", "answer r1 176", "send r2 1066 100001", "yes", "answer r2 176", "result 1066 money"},
     "r1=held r2=held went:r1,r2", "waits either r1:maybe-money r2:maybe-money"},
    // With a question open when the one ahead ends, the request goes by itself: the question is
    // withdrawn and "Yes" adds nothing.
    {"YesAfterTheOneAheadEndedSendsNothingMore",
     {"send r1 1066 100011", "answer r1 176", "send r2 1066 100001", "result 1066 ok", "yes"},
     "r1=ok r2=queued went:r1,r2", "waits withdrawn r1:ok"},
    // Two held after a "Yes": the question naming the first is withdrawn once it ends, though the
    // gate stays shut behind the second; its "Yes" sends nothing, and the request is asked about
    // the second anew.
    {"AQuestionWhoseEntryEndedIsWithdrawn",
     {"send r1 1066 100011", "answer r1 176", "send r2 1066 100001", "yes", "answer r2 176", "send r3 1066 100005",
      "listed r1", "yes 2"},
     "r1=listed r2=held r3=kept went:r1,r2", "waits waits withdrawn waits"},
    {"TheQuestionAskedAnewSends",
     {"send r1 1066 100011", "answer r1 176", "send r2 1066 100001", "yes", "answer r2 176", "send r3 1066 100005",
      "listed r1", "yes"},
     "r1=listed r2=held r3=queued went:r1,r2,r3", "waits waits withdrawn waits"},
    // The repeat of a refusal after the next request's 176 is that request's: it cannot be told, but
    // the next press of the same kind for the account asks first.
    {"ARepeatAfterTheNextSendAsksBeforeAThird",
     {"send r1 1066 100011", "answer r1 176", "result 1066 money", "send r2 1066 100001", "answer r2 176",
      "result 1066 money", "send r3 1066 100001"},
     "r1=money r2=money r3=kept went:r1,r2", "r1:money r2:money"},
    {"AfterARefusalNoSendsNothing",
     {"send r1 1066 100011", "answer r1 176", "result 1066 money", "send r2 1066 100011", "no"},
     "r1=money r2=dropped went:r1", "r1:money"},
    {"AfterARefusalYesSends",
     {"send r1 1066 100011", "answer r1 176", "result 1066 money", "send r2 1066 100011", "yes"},
     "r1=money r2=queued went:r1,r2", "r1:money"},
    {"AfterARefusalAnotherAccountGoes",
     {"send r1 1066 100011", "answer r1 176", "result 1066 money", "send r2 1066 100001"},
     "r1=money r2=queued went:r1,r2", "r1:money"},
    // A result with no candidate is told as one this console does not hold, and applied to nothing.
    {"AResultForNothingIsTold", {"result 1066 money", "send r1 1066 100001", "answer r1 176"},
     "r1=held went:r1", "unplaced"},
    {"AResultOfAnotherCodeLeavesTheHeld",
     {"send r1 1066 100001", "answer r1 176", "result 2060 ok"}, "r1=held went:r1", "unplaced"},
    // The 43 before its 176 (they come on two connections): the request was out when it came. Its
    // sender reads it as it follows the entry.
    {"AResultBeforeItsHoldIsApplied",
     {"send r1 1066 100001", "result 1066 money", "answer r1 176"}, "r1=money went:r1", ""},
    {"AResultBeforeAnotherVerdictIsTold",
     {"send r1 1066 100001", "result 1066 money", "answer r1 ok"}, "r1=answered went:r1", "unplaced"},
    // A listed entry is still its code's candidate: its own refusal is told beside what the lists show.
    {"AListedEntryTakesItsOwnRefusal",
     {"send r1 1039 100011", "answer r1 176", "listed r1", "send r2 1039 100001", "answer r2 176",
      "result 1039 money"},
     "r1=listed r2=held went:r1,r2", "either r1:maybe-money r2:maybe-money"},
    {"AListedEntryAloneIsToldItsRefusal",
     {"send r1 1039 100011", "answer r1 176", "listed r1", "result 1039 money"}, "r1=listed went:r1",
     "refused"},
    // An answer lost with the link leaves the request in the server's hands: the next waits.
    {"ALostAnswerHoldsTheGate",
     {"send r1 1066 100011", "lost r1", "send r2 1066 100011"}, "r1=out r2=kept went:r1", "waits"},
    {"ALostAnswersResultIsItsOwn",
     {"send r1 1066 100011", "lost r1", "send r2 1066 100011", "result 1066 ok"},
     "r1=ok r2=queued went:r1,r2", "waits withdrawn r1:ok carried"},
    // Its outcome seen listed before its answer: the answer lost after it (a read that ran out, or
    // the link gone) leaves nothing in the server's hands.
    {"SeenListedThenItsAnswerLost",
     {"send r1 1039 100011", "seen 1039 100011", "answer r1 lost", "send r2 1039 100011"},
     "r1=answered r2=queued went:r1,r2", ""},
    {"SeenListedThenItsLinkLost",
     {"send r1 1039 100011", "seen 1039 100011", "lost r1", "send r2 1039 100011"},
     "r1=dropped r2=queued went:r1,r2", ""},
    // Every entry ends: the bound passes with no word, the gate opens and the manager is told once.
    {"TheBoundEndsAnEntry",
     {"send r1 1063 100011", "answer r1 176", "send r2 1063 100011", "lapse"}, "r1=lapsed r2=queued went:r1,r2",
     "waits withdrawn noword r1:abandoned"},
    // A login of the same manager to the same server keeps the record; another's abandons it.
    {"SameSessionKeepsTheRecord",
     {"session m1@s", "send r1 1066 100001", "answer r1 176", "session m1@s", "result 1066 ok"}, "r1=ok went:r1",
     "r1:ok"},
    {"OtherSessionAbandons",
     {"session m1@s", "send r1 1066 100001", "answer r1 176", "send r2 1066 100001", "session m2@s"},
     "r1=abandoned r2=queued went:r1,r2", "waits withdrawn r1:abandoned"},
    {"TriedElsewhereKeepsTheRecord",
     {"session m1@s", "send r1 1066 100001", "answer r1 176", "tried m1@t", "tried m1@s", "login",
      "result 1066 ok"},
     "r1=ok went:r1", "r1:ok"},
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
    EXPECT_TRUE(Told[0].startsWith(QStringLiteral("The server refused the deletion of account 100011")))
        << Told[0].toStdString();
    const quint64 Closed = Record.Hold(1039, 100011, QString());
    Record.Listed(Closed);
    ASSERT_EQ(Told.size(), 2);
    EXPECT_TRUE(Told[1].startsWith(QStringLiteral("The server carried out the close of a position of account 100011"))) << Told[1].toStdString();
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
    // The account's own listing: its lists hold all there is once both its positions and its orders
    // came (either alone may be the list its record is not in); the other account's are still broken.
    Record.Judge(&Data, 100011, TTradeList::Positions);
    Record.Judge(&Data, 100012, TTradeList::Orders);
    EXPECT_TRUE(Told.isEmpty()) << "judged from an account's positions alone";
    Record.Judge(&Data, 100011, TTradeList::Orders);
    ASSERT_EQ(Told.size(), 1);
    EXPECT_TRUE(Told[0].startsWith(QStringLiteral("The account's lists show the outcome of the close of a position of account 100011")))
        << Told[0].toStdString();
    EXPECT_TRUE(Told[0].endsWith(QStringLiteral(": The position was closed"))) << Told[0].toStdString();
    EXPECT_FALSE(Record.IsHeld(1039, 100011));
    EXPECT_TRUE(Record.IsHeld(1039, 100012));
    // A reload makes every account's lists whole; what ended is not told again.
    Record.Judge(&Data, true);
    ASSERT_EQ(Told.size(), 2);
    EXPECT_TRUE(Told[1].contains(QStringLiteral("100012")));
    Record.Judge(&Data, true);
    EXPECT_EQ(Told.size(), 2);
    // An entry ended by its deferred result is not judged any more.
    Told.clear();
    Record.Clear();
    const quint64 Refused = Record.Hold(1039, 100013, QString());
    Record.Watch(Refused, Closed, true);
    Record.DeferredResult(1039, rrMarketIsClosed);
    ASSERT_EQ(Told.size(), 1);
    Record.Judge(&Data, true);
    EXPECT_EQ(Told.size(), 1);
}

// The record outlives the console: the same manager on the same server finds what the server may
// still hold after a restart (told once); a run of another manager leaves it in the file for him,
// and another login in the run that found it is told that those outcomes will not be known.
TEST_F(HeldRequestsTest, KeepsItsEntriesForTheNextRun) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString File = Dir.filePath(QStringLiteral("Config/HeldRequests.json"));
    auto& Record = THeldRequests::Instance();
    // Each a console started again: the earlier run ended.
    auto Run = [&](const QString& Session, QStringList& Told) {
        Record.Clear();
        Record.SetStoreFile(File);
        Record.SetManagerHooks([](const QString&, std::function<void(bool)>) { return THeldRequests::TWithdraw(); },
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
    EXPECT_TRUE(Again[0].contains(QStringLiteral("the close of position #7 of account 100011"))) << Again[0].toStdString();
    EXPECT_FALSE(Again[0].contains(QStringLiteral("deposit"))) << "ended before the restart";
    ASSERT_EQ(Record.HeldEntries().size(), 1);
    EXPECT_TRUE(Record.HeldEntries().first().Restored);
    EXPECT_TRUE(Record.IsHeld(1039, 100011));
    // A login of the same manager again tells nothing more.
    Record.SessionStarted(QStringLiteral("m1@s"));
    EXPECT_EQ(Again.size(), 1);

    QStringList Other;
    Run(QStringLiteral("m2@s"), Other);
    EXPECT_TRUE(Other.isEmpty()) << Other.join('\n').toStdString();
    EXPECT_TRUE(Record.HeldEntries().isEmpty());
    QStringList Back;
    Run(QStringLiteral("m1@s"), Back);
    ASSERT_EQ(Back.size(), 1);
    EXPECT_TRUE(Back[0].contains(QStringLiteral("the close of position #7"))) << Back[0].toStdString();
    Record.SessionStarted(QStringLiteral("m2@s"));
    ASSERT_EQ(Back.size(), 2);
    EXPECT_TRUE(Back[1].startsWith(QStringLiteral("The outcome of these requests will not be known"))) << Back[1].toStdString();
    EXPECT_TRUE(Record.HeldEntries().isEmpty());
    QStringList Last;
    Run(QStringLiteral("m1@s"), Last);
    EXPECT_TRUE(Last.isEmpty()) << Last.join('\n').toStdString();
    // The run's lock goes while its folder is still there.
    Record.Clear();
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
    EXPECT_EQ(Record.HeldEntries().first().ID, ID);
    EXPECT_EQ(Record.HeldEntries().size(), 1);
    Record.Listed(ID);
    EXPECT_FALSE(Record.IsHeld(1066, 100001));
    EXPECT_TRUE(Record.HeldEntries().isEmpty());
}

} // namespace
