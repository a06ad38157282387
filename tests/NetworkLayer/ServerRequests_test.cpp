// The request catalogue against the request layouts the server expects: code, answer code, priority and
// tries as the console sends them, and the value list with its wire tags.

#include "ServerRequests_fixture.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/ThreadedSymbolsList.h"
#include "model/Unit_QueryTypes_Options.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

using namespace Unit_QueryTypes;

namespace {

using namespace RequestCatalogue;

class ServerRequestCatalogue : public ::testing::TestWithParam<TCase> {};

// Runs once for each catalogue row, with a recorder of its own, so what one row queues cannot show
// up in another.
TEST_P(ServerRequestCatalogue, BuildsTheServersLayout) {
    const TCase& Case = GetParam();
    TRecordingRequests Requests;
    int Answered = 0;
    Case.Call(Requests, [&Answered](TBaseMessage*, TBaseMessage*, TRequestResult) { ++Answered; });

    // Stops the test here if nothing was queued, because Last() takes the back of the vector and
    // that is undefined on an empty one.
    ASSERT_EQ(Requests.Pushed.size(), 1u);
    TCallbackedMessage& Pending = Requests.Last();
    TBaseMessage* Message = Pending.Request();
    ASSERT_NE(Message, nullptr);
    EXPECT_EQ(Message->MessageCode, Case.Code);
    EXPECT_FALSE(Message->IsWrong());
    EXPECT_EQ(Message->IsAlgoRequest(), Case.IsAlgoRequest);
    EXPECT_EQ(Pending.AnswerCode(), Case.AnswerCode);
    EXPECT_EQ(Pending.Priority, Case.Priority);
    EXPECT_EQ(Pending.RepeatCount(), Case.RepeatCount);

    // The handler is the caller's: calling it reaches the caller.
    ASSERT_TRUE(bool(Pending.OnAnswer()));
    // A null answer is fine here: the counting lambda ignores its arguments, and only the fact
    // that it ran matters.
    Pending.OnAnswer()(Message, nullptr, TRequestResult::rrSuccess);
    EXPECT_EQ(Answered, 1);

    const auto& Got = Message->ListParameters;
    // The sizes must agree before the loop starts, since it indexes Got by the length of the
    // expected list and a shorter message would be read past its end.
    ASSERT_EQ(size_t(Got.size()), Case.Values.size());
    for (size_t N = 0; N < Case.Values.size(); ++N)
        EXPECT_TRUE(SameValue(Got[qsizetype(N)], Case.Values[N])) << "value #" << N + 1;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name and needs each name
// to be unique. Other characters become underscores and the index keeps repeated requests apart:
// code 5, name "A-b" at index 3 gives "5_A_b_3".
std::string CaseName(const ::testing::TestParamInfo<TCase>& Info) {
    std::string Name = std::to_string(Info.param.Code) + "_" + Info.param.Name;
    for (char& Ch : Name)
        if (!isalnum(static_cast<unsigned char>(Ch)))
            Ch = '_';
    return Name + "_" + std::to_string(Info.index);
}

INSTANTIATE_TEST_SUITE_P(AllRequests, ServerRequestCatalogue, ::testing::ValuesIn(Cases()), CaseName);

// ---------------------------------------------------------------------------------------------

TEST(ServerRequests, MovingAndDeletingAccountsSortTheCallersIDs) {
    TRecordingRequests Requests;
    // A named list, not a temporary, because the sort happens in the caller's own list and is
    // checked there afterwards.
    QList<int> Move{7, 3, 5};
    Requests.Broker_MoveAccountsToGroup(Move, 44, {});
    EXPECT_EQ(Move, (QList<int>{3, 5, 7}));

    // The negative ID and the repeated 4 must survive: the list is put in order, but nothing is
    // filtered or merged.
    QList<int> Delete{9, -1, 4, 4};
    Requests.Broker_DeleteMultipleAccounts(Delete, {});
    EXPECT_EQ(Delete, (QList<int>{-1, 4, 4, 9}));

    // Restoring keeps the caller's order.
    const QList<int> Restore{9, 2, 5};
    // Value 1 holds the first ID of the list. It would be 2 instead of 9 if this call sorted as
    // the two above do.
    Requests.Broker_RestoreAccounts(Restore, {});
    EXPECT_EQ(Requests.Last().Request()->ListParameters[1].Value.toInt(), 9);
}

TEST(ServerRequests, FillersAreDrawnAnewAtEachCall) {
    TRecordingRequests Requests;
    for (int N = 0; N < 4; ++N)
        Requests.Ping({});
    QSet<int> Seen;
    for (auto& Pending : Requests.Pushed)
        Seen.insert(Pending->Request()->ListParameters[0].Value.toInt());
    // Four equal draws out of 2^31 values would be a broken generator.
    EXPECT_GT(Seen.size(), 1);
}

TEST(ServerRequests, BackupTimeTravelsAsUnixSeconds) {
    // A TDateTime counts days from 30 December 1899, and 25569 of them lead to 1970, so the
    // seconds are (Value - 25569) * 86400. For 45292.75 that is 19723.75 * 86400 = 1704132000. One
    // second is not an exact fraction of a day in a double, so the product can land just under 1
    // and has to be rounded.
    struct {
        TDateTime Value;
        qint64 Seconds;
    } const Cases[] = {
        {0.5, -2209118400LL},       // 12:00 without a date
        {25569.0, 0},               // 1 January 1970
        {25569.0 + 1.0 / 86400, 1}, // one second later, not truncated to 0
        {45292.75, 1704132000LL},   // 1 January 2024 18:00, no time-zone shift
        {0.0, -2209161600LL},       // 30 December 1899
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(TServerRequests::DateTimeToUnixSeconds(Case.Value), Case.Seconds);
}

TEST(ServerRequests, QuoteArchiveRequestsGoToTheArchiveConnection) {
    TRecordingRequests Requests;
    Requests.GetQuoteArchive(
        "EURUSD", TPeriodCode(52), 45000.0, 45001.0, [](auto, auto, auto) {}, mptMiddle, 2, true);
    // Priority and tries are left out here, so the checks on the second call pin the defaults,
    // mptHigh and one try.
    Requests.GetQuoteArchive("XAUUSD", TPeriodCode(53), 300, [](auto, auto, auto) {});
    EXPECT_TRUE(Requests.Pushed.empty());
    ASSERT_EQ(Requests.ArchiveCalls.size(), 2u);
    const auto& Range = Requests.ArchiveCalls[0];
    EXPECT_FALSE(Range.Last);
    EXPECT_EQ(Range.SymbolName, "EURUSD");
    EXPECT_EQ(int(Range.Period), 52);
    EXPECT_EQ(Range.StartDate, 45000.0);
    EXPECT_EQ(Range.FinishDate, 45001.0);
    EXPECT_EQ(Range.Priority, mptMiddle);
    EXPECT_EQ(Range.RepeatCount, 2);
    EXPECT_TRUE(Range.IsBacktesting);
    EXPECT_TRUE(Range.HasHandler);
    const auto& Last = Requests.ArchiveCalls[1];
    EXPECT_TRUE(Last.Last);
    EXPECT_EQ(Last.SymbolName, "XAUUSD");
    EXPECT_EQ(int(Last.Period), 53);
    EXPECT_EQ(Last.CandleCount, 300);
    EXPECT_EQ(Last.Priority, mptHigh);
    EXPECT_EQ(Last.RepeatCount, 1);
}

// Requests that carry passwords and keys put them into the message and nowhere else.
TEST(ServerRequests, SecretsReachNeitherTheLogNorTheProtocolTrace) {
    QStringList Logged;
    // Both sinks hold a reference to Logged, so they are installed before the first request is
    // built and removed again before the list goes out of scope.
    SetLogSink(
        [&Logged](const QString& Text, const QString& Caption, int, int) { Logged << Caption + Text; });
    SetServerTraceSink(
        [&Logged](int Code, const QString& Text, bool) { Logged << QString::number(Code) + Text; });

    TRecordingRequests Requests;
    Requests.Broker_OpenCountAndAddToGroups(ClientParams(), {});
    Requests.Broker_CreateBroker(BrokerParams(), {1}, {});
    Requests.Broker_ChangeBrokerData(5, BrokerParams(), {});
    Requests.ChangePassword(17, "old-secret", "new-secret", false, {});
    Requests.Broker_ApplyMainSettings(MainSettings(), {});

    SetLogSink({});
    SetServerTraceSink({});

    const QStringList Secrets = SecretTexts();
    // The secrets are in the requests ...
    QStringList Carried;
    // Without this half the test would also pass if the requests had dropped the secrets. Here a
    // whole value must equal the secret, while the log check below looks for it anywhere within a
    // line.
    for (auto& Pending : Requests.Pushed)
        for (const auto& Parameter : Pending->Request()->ListParameters)
            Carried << Parameter.Value.toString();
    for (const QString& Secret : Secrets)
        EXPECT_TRUE(Carried.contains(Secret)) << Secret.toStdString();
    // ... and in nothing that was logged.
    for (const QString& Line : Logged)
        for (const QString& Secret : Secrets)
            EXPECT_FALSE(Line.contains(Secret)) << Line.toStdString();
}

// Fewer than one try is the caller's mistake: it fails at once and queues nothing.
TEST(ServerRequests, NoTryAtAllIsRefusedBeforeQueuing) {
    TRecordingRequests Requests;
    // Zero and a negative count cover both sides of the refusal; one try is the least accepted.
    EXPECT_THROW(Requests.Broker_DeleteClient(17, {}, mptMiddle, 0), std::invalid_argument);
    EXPECT_THROW(Requests.GetServerTime({}, mptHigh, -1), std::invalid_argument);
    // Also catches a request that was queued first and refused afterwards, as it would still be in
    // the list.
    EXPECT_TRUE(Requests.Pushed.empty());
}

} // namespace
