#include "windows/HeldRequests.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One play over the record: steps, each a line of words.
//   "hold a 1066 100011 [fixed]"  a request answered 176, named a
//   "result 1066 ok|money|closed"  a deferred result of that code
//   "listed a"                     a's outcome listed for its account
//   "session X"                    a login to manager/server X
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

class HeldRequestsPlay : public ::testing::TestWithParam<THeldPlay> {
protected:
    void SetUp() override { THeldRequests::Instance().Clear(); }
    void TearDown() override { THeldRequests::Instance().Clear(); }
};

TEST_P(HeldRequestsPlay, EndsOnlyWhatHasOneReading) {
    auto& Record = THeldRequests::Instance();
    QMap<QString, quint64> Named;
    QStringList Told;
    auto NameOf = [&](quint64 ID) { return Named.key(ID, QStringLiteral("?")); };
    QObject Receiver;
    QObject::connect(&Record, &THeldRequests::Resolved, &Receiver,
                     [&](quint64 ID, TRequestResult Result) { Told << NameOf(ID) + ':' + ResultName(Result); });
    QObject::connect(&Record, &THeldRequests::Abandoned, &Receiver,
                     [&](quint64 ID) { Told << NameOf(ID) + QStringLiteral(":abandoned"); });
    // An entry resolved at its own Hold (a result kept before its 176) is told before its name is
    // known: the name is given as soon as Hold returns.
    for (const QString& Step : GetParam().Steps) {
        const QStringList W = Step.split(' ');
        if (W[0] == QLatin1String("hold")) {
            const qsizetype Before = Told.size();
            const quint64 ID = Record.Hold(W[2].toInt(), W[3].toInt(), W.value(4));
            Named[W[1]] = ID;
            for (qsizetype I = Before; I < Told.size(); ++I)
                Told[I].replace(QStringLiteral("?"), W[1]);
        } else if (W[0] == QLatin1String("result")) {
            Record.DeferredResult(W[1].toInt(), ResultNamed(W[2]));
        } else if (W[0] == QLatin1String("listed")) {
            Record.Listed(Named.value(W[1]));
        } else if (W[0] == QLatin1String("session")) {
            Record.SessionStarted(W[1]);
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
    // The 43 before its 176 (they come on two connections).
    {"ResultBeforeItsHoldIsApplied", {"result 1066 money", "hold a 1066 100001"}, "a=money", "a:money"},
    {"SuccessBeforeItsHoldIsApplied", {"result 2060 ok", "hold a 2060 100005"}, "a=ok", "a:ok"},
    // A refusal of one code touches no entry of another code, kept or held.
    {"RefusalOfOneCodeLeavesAnother",
     {"hold a 1066 100001", "hold b 2060 100001", "result 1066 money"}, "a=money b=held", "a:money"},
    {"KeptResultOfOneCodeLeavesAnother", {"result 2060 money", "hold a 1066 100001"}, "a=held", ""},
    // A lost link is no event here; a login of the same manager to the same server keeps the record.
    {"SameSessionKeepsTheRecord",
     {"session m1@s", "hold a 1066 100001", "session m1@s", "result 1066 ok"}, "a=ok", "a:ok"},
    {"OtherSessionStartsANewRecord",
     {"session m1@s", "hold a 1066 100001", "result 2060 money", "session m2@s", "hold b 2060 100002"},
     "a=abandoned b=held", "a:abandoned"},
};

INSTANTIATE_TEST_SUITE_P(Plays, HeldRequestsPlay, ::testing::ValuesIn(cPlays),
                         [](const ::testing::TestParamInfo<THeldPlay>& Info) { return std::string(Info.param.Name); });

// A sender looks before it sends: the same code for the same account (and what it fixed) is held.
TEST(HeldRequestsLook, HeldIsPerCodeAccountAndFixed) {
    auto& Record = THeldRequests::Instance();
    Record.Clear();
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
    Record.Clear();
}

} // namespace
