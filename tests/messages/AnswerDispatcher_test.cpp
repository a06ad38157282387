/*
 * Drives the handler of server answers with made-up requests, results and answer messages, and
 * checks what it does in which order. Answer passes a request and its result to the handler, the
 * decoders leave a "Decode" entry in Main.Calls, and the windows, notices and refreshes are
 * recorded there too. Failed loads are re-issued through Clock, which holds the delayed actions
 * until RunAll runs them and returns their delays. The state shared by the answers of one test is
 * therefore Main, Clock and the handler's own failure counts, so many tests clear Main.Calls or
 * the pushed requests between steps.
 */
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_MessagePriorityQueue.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a notice the way the fixture records it: N(1000, "x", true) gives "Notice 1000 modal: x".
// The last two parts go in with a single arg call, so a place marker inside Text would stay as it
// is.
QString N(int Ms, const QString& Text, bool Modal = false) {
    return QStringLiteral("Notice %1%2: %3").arg(Ms).arg(Modal ? " modal" : "", Text);
}

// The values a pushed request was built with.
QVariantList ValuesOf(TCallbackedMessage* Request) {
    // Fills the parameter list; until then the values are not there to be read.
    Request->Request()->AddParametersInList();
    QVariantList Values;
    for (const TParameter& P : Request->Request()->ListParameters) {
        Values << P.Value;
    }
    return Values;
}

// Combines the test base with the dispatcher fixture shared by the message tests.
class AnswerDispatcherTest : public ::testing::Test, public TDispatcherFixture {};

TEST_F(AnswerDispatcherTest, EveryAnsweredRequestReachesItsReaderThenTheRefresh) {
    int Count = 0;
    const TRequestAnswerEntry* Table = RequestAnswerTable(Count);
    for (int I = 0; I < Count; ++I) {
        const TRequestAnswerEntry& Row = Table[I];
        if (Row.RequestCode == 2029) {
            continue; // only re-issued
        }
        Main.Calls.clear();
        // The same values serve each row. A row without an answer code still gets an answer
        // message, under code 1, because a success without data may be treated as a failure.
        Answer(Row.RequestCode, {qint32(5), qint32(1), 1.0}, rrSuccess, Row.AnswerCode ? Row.AnswerCode : 1,
               {QStringLiteral("Srv"), qint32(0), false, false, qint32(0), false});
        const QString Refresh = "RefreshOnMessage " + QString::number(Row.RequestCode);
        ASSERT_FALSE(Main.Calls.isEmpty()) << Row.RequestCode;
        // The refresh under the request's own code comes last, after whatever read the answer.
        EXPECT_EQ(Main.Calls.last(), Refresh) << Row.RequestCode;
        QString Reader;
        // Where the reader shows up depends on the route: a row decoded directly names its
        // decoder, a dispatched one is seen by the refresh under the answer's code, and the
        // remaining route ends in ProcessServerInformation.
        if (Row.Route == arDecode) {
            Reader = QStringLiteral("Decode ") + Row.DecoderName;
        } else if (Row.Route == arDispatch) {
            Reader = "RefreshOnMessage " + QString::number(Row.AnswerCode); // the dispatcher's own refresh
        } else {
            Reader = "Decode ProcessServerInformation";
        }
        // indexOf gives -1 when the reader was never called, which the first check catches; the
        // second would pass with -1.
        const qsizetype At = Main.Calls.indexOf(Reader);
        EXPECT_GE(At, 0) << Row.RequestCode << " " << Reader.toStdString();
        EXPECT_LT(At, Main.Calls.indexOf(Refresh)) << Row.RequestCode;
        if (Row.Route == arDispatch) {
            // An answer code may have no decoder of its own, and then there is nothing more to
            // look for.
            if (const TMessageDecoderEntry* Decoder = FindMessageDecoder(Row.AnswerCode)) {
                EXPECT_TRUE(Main.Called(QStringLiteral("Decode ") + Decoder->Name)) << Row.RequestCode;
            }
        }
    }
}

TEST_F(AnswerDispatcherTest, AnswersReadBeforeTheyAreHandedOn) {
    // Decoded directly, then dispatched: the answer code has no decoder of its own.
    for (int Code : {1111, 1120, 1121, 1122}) {
        Main.Calls.clear();
        const TRequestAnswerEntry* Row = FindRequestAnswer(Code);
        Answer(Code, {}, rrSuccess, Row->AnswerCode);
        // The complete list of decoder calls is compared, so reading the answer a second time
        // during dispatch would fail here.
        EXPECT_EQ(Main.CallsOf("Decode"), QStringList{QStringLiteral("Decode ") + Row->DecoderName}) << Code;
        EXPECT_TRUE(Main.Called("RefreshOnMessage " + QString::number(Row->AnswerCode))) << Code;
    }
}

TEST_F(AnswerDispatcherTest, CodeWithoutHandlingIsOnlyRefreshed) {
    // With no answer message and no entry for the code, the refresh is all that happens: nothing
    // is decoded, told or sent again.
    Answer(1100, {}, rrSuccess, 0);
    EXPECT_EQ(Main.Calls, QStringList{"RefreshOnMessage 1100"});
    EXPECT_TRUE(Main.Requests.Pushed.empty());
}

TEST_F(AnswerDispatcherTest, DeferredResultWithoutRequestOnlyChecksTheVerdict) {
    // With neither request nor answer, the result is all there is to act on. A success leaves no
    // trace, not even a refresh, since there is no code to refresh by.
    Messages.OnServerAnswer(nullptr, nullptr, rrSuccess);
    EXPECT_TRUE(Main.Calls.isEmpty());
    Messages.OnServerAnswer(nullptr, nullptr, rrQuoteIsChanged);
    // A refusal still has to release the waiting windows and tell the manager, although no request
    // says which window asked.
    EXPECT_EQ(Main.Calls, QStringList({"UnlockAll", N(1000, cSMSQuoteIsChanged)}));
}

TEST_F(AnswerDispatcherTest, RefusedIpRangeChangeEnablesItsGrid) {
    Answer(1050, {}, rrOperationForbidden);
    EXPECT_TRUE(Main.Called("Enable IPAccessGrid"));
    // This refusal ends the handling early, so the grid has to be enabled on that path and not by
    // the refresh.
    EXPECT_FALSE(Main.Called("RefreshOnMessage 1050"));
}

TEST_F(AnswerDispatcherTest, OptionTypeNamesWindowClosesOnSuccessAndIsReleasedOnARefusal) {
    Answer(2068, {}, rrSuccess);
    EXPECT_TRUE(Main.Called("CloseOwnForm TOptionSettingAliasNameFrm"));
    EXPECT_FALSE(Main.Called("Unlock TOptionSettingAliasNameFrm"));
    // Without clearing, the close recorded for the success would make the last check below fail.
    Main.Calls.clear();
    Answer(2068, {}, rrOperationForbidden);
    EXPECT_TRUE(Main.Called("Unlock TOptionSettingAliasNameFrm"));
    EXPECT_FALSE(Main.Called("CloseOwnForm TOptionSettingAliasNameFrm"));
}

// The protocol trace sees each request as it is queued, each answer with its result's English
// text (a refusal and a result without a request too), each message the dispatcher is handed, and
// the login between its two markers.
TEST_F(AnswerDispatcherTest, TheProtocolTraceNamesEveryRequestAnswerAndMessage) {
    QStringList Trace;
    SetServerTraceSink([&Trace](int Code, const QString& Text, bool Outgoing) {
        // One line per trace call: code, quoted text, and " out" for a request being sent.
        Trace << QStringLiteral("%1 '%2'%3").arg(Code).arg(Text, Outgoing ? " out" : "");
    });
    // The sink refers to a local list, so it must be removed on every way out of the test,
    // including a failed assertion.
    const auto Detach = qScopeGuard([] { SetServerTraceSink({}); });
    struct TCase {
        const char* Name;
        std::function<void()> Run;
        QStringList Traced;
    };
    // Each case lists its complete trace in order. An outgoing request has an empty text, and a
    // result without a request is traced under code 0.
    const TCase Cases[] = {
        {"a request queued",
         [] {
             TMessagePriorityQueue Queue;
             // Pushing is enough for the trace; the request does not have to be sent.
             Queue.Push(new TCallbackedMessage(MakeMessage(2064, {}), {}, mptHigh, 1, 11));
         },
         {"2064 '' out"}},
        {"an answer", [this] { Answer(1100, {}, rrSuccess); }, {"1100 'Success'"}},
        {"a refused answer",
         [this] { Answer(1050, {}, rrOperationForbidden); },
         {"1050 'Operation forbidden'"}},
        {"a result without its request",
         [this] { Messages.OnServerAnswer(nullptr, nullptr, rrQuoteIsChanged); },
         {"0 'Quote is changed'"}},
        {"a login",
         [this] { Answer(2001, {}, rrSuccess); },
         {"2001 'Success'", "2001 'Start Authorization'", "2001 'End Authorization'"}},
        {"a refused login",
         [this] { Answer(2001, {}, rrWrongPassword); },
         {"2001 'Wrong password'", "2001 'Start Authorization'", "2001 'End Authorization'"}},
        {"a server message", [this] { Message(11, {1.5}); }, {"11 'stNotify'"}},
        // An answer handed to the dispatcher is traced as the answer, then as its message.
        {"an answer dispatched",
         [this] { Answer(1088, {}, rrSuccess, 46, {}); },
         {"1088 'Success'", "46 'stNotify'"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The sink appends, so each case starts with an empty list.
        Trace.clear();
        C.Run();
        EXPECT_EQ(Trace, C.Traced);
    }
}

// --- Login ---

TEST_F(AnswerDispatcherTest, LoginClearsTheAccountsAndAsksForAllData) {
    AddTrader(1);
    AddTrader(2);
    // A second filter beside the main one, to show that a login removes it.
    Main.OwnData.Filters()->Add(QStringLiteral("Mine"), new Structure::TFilter());
    // The paging mode held by the form travels as the one value of request 2095, checked further
    // down.
    Main.PaginationType = ptServer;
    // State of an earlier session: the saved time and both position lists below have to be emptied
    // by the login.
    Main.SavedServerTime = 45000;
    Main.PaginationPositions.push_back({1, 10, TPageItem::pkPosition});
    Main.PaginationHedgePositions.push_back({2, 11, TPageItem::pkCoveragePosition});
    Answer(2001, {}, rrSuccess);

    EXPECT_EQ(Main.OwnData.MainFilter()->Count(), 0);
    EXPECT_EQ(Main.OwnData.Filters()->Count(), 1); // only the main filter stays
    EXPECT_EQ(Main.Calls, QStringList({"UnlockAll", "CloseAuthorizationForm", "SetOnlineStatus",
                                       "RefreshOnMessage 2001"}));
    EXPECT_EQ(Main.SavedServerTime, 0);
    EXPECT_TRUE(Main.PaginationPositions.empty());
    EXPECT_TRUE(Main.PaginationHedgePositions.empty());
    // Marks the initial load as running. A list of account IDs arriving while this is set sends no
    // block requests.
    EXPECT_TRUE(Main.IsGetAllDataForManager);
    // A login sends one request for all data instead of one per kind of data.
    ASSERT_EQ(Main.Requests.Codes(), QList<int>{2095});
    EXPECT_EQ(ValuesOf(Main.Requests.Pushed[0].get()), QVariantList{quint8(ptServer)});
    EXPECT_EQ(Main.Requests.Pushed[0]->Priority, mptHigh);
    EXPECT_EQ(Main.Requests.Pushed[0]->RepeatCount(), 1);
}

TEST_F(AnswerDispatcherTest, RefusedLoginStopsReconnectingAndDisconnects) {
    struct TCase {
        TRequestResult Result;
        QStringList Calls;
    };
    // The number after OnAuthorizationFailed tells the refusals apart. For rrIpForbidden the
    // windows are released first and the closing refresh is missing, as the handling stops early;
    // the others run through to the refresh.
    for (const TCase& Case : std::vector<TCase>{
             {rrWrongPassword, {"OnAuthorizationFailed 6", "DisconnectServer", "RefreshOnMessage 2001"}},
             {rrIpForbidden, {"UnlockAll", "OnAuthorizationFailed 8", "DisconnectServer"}},
             // Told in the login dialog's words, not the result check's order texts, and no window
             // waiting on its own request is given back.
             {rrOperationForbidden, {"OnAuthorizationFailed 7", "DisconnectServer", "RefreshOnMessage 2001"}},
             {rrErrorOnServer, {"OnAuthorizationFailed 10", "DisconnectServer", "RefreshOnMessage 2001"}},
         }) {
        Main.Calls.clear();
        Main.Reconnect = true;
        Answer(2001, {}, Case.Result);
        EXPECT_EQ(Main.Calls, Case.Calls) << int(Case.Result);
        // A refused login has to clear the flag, or the client would go on logging in with the
        // same refused data.
        EXPECT_FALSE(Main.Reconnect);
        EXPECT_FALSE(Main.IsGetAllDataForManager);
        // The request for all data must not follow a refusal.
        EXPECT_TRUE(Main.Requests.Pushed.empty());
    }
    // The link's own end is no refusal: the reconnect goes on.
    Main.Calls.clear();
    Main.Reconnect = true;
    Answer(2001, {}, rrNoConnection);
    EXPECT_TRUE(Main.Reconnect);
    EXPECT_FALSE(Main.Called("OnAuthorizationFailed 10"));
    // "Already authorized" while reconnecting: the server still holds the earlier link, so this one
    // is closed and the reconnect goes on; a first login is refused in the server's words.
    Main.Calls.clear();
    // Reconnect is still true from the step before, which is what makes this the reconnecting
    // case.
    Answer(2001, {}, rrAlreadyAuthorized);
    EXPECT_EQ(Main.Calls, (QStringList{"DisconnectServer", "RefreshOnMessage 2001"}));
    EXPECT_TRUE(Main.Reconnect);
    Main.Calls.clear();
    // The same result with the flag off is a first login, and takes the path of a refusal.
    Main.Reconnect = false;
    Answer(2001, {}, rrAlreadyAuthorized);
    EXPECT_EQ(Main.Calls, (QStringList{"OnAuthorizationFailed 12", "DisconnectServer", "RefreshOnMessage 2001"}));
    EXPECT_FALSE(Main.Reconnect);
}

TEST_F(AnswerDispatcherTest, OwnPasswordChangeIsRemembered) {
    Main.UserID = 7;
    auto* Broker = Main.OwnData.Brokers()->Add(new Structure::TBroker(7));
    // The request carries the manager's ID, the old password, the new one and a flag. The new
    // password is taken from the request, since the answer does not repeat it.
    Answer(2003, {qint32(7), QStringLiteral("old"), QStringLiteral("new"), false}, rrSuccess);
    // Two copies are kept, one for the session and one on the manager's own record, and both have
    // to change.
    EXPECT_EQ(Main.UserPassword, "new");
    EXPECT_EQ(Broker->Password, "new");
    EXPECT_TRUE(Main.Called(N(1000, cSMSSuccess)));

    Main.Calls.clear();
    // Manager 8 is not the one logged in. Storing "other" here would leave the session with a
    // password that is not its own.
    Answer(2003, {qint32(8), QStringLiteral("old"), QStringLiteral("other"), false}, rrSuccess);
    EXPECT_EQ(Main.UserPassword, "new"); // another manager's password
    Answer(2003, {qint32(7)}, rrInvalidNewPassword);
    EXPECT_TRUE(Main.Called(N(3000, cSMTWrongPassword)));
    // The window stays open after a refusal, so it has to be unlocked for another try.
    EXPECT_TRUE(Main.Called("Unlock TChangePasswordForm"));
}

// --- Re-issues ---

TEST_F(AnswerDispatcherTest, EveryFailedLoadIsSentAgainWithItsPolicy) {
    // Differs from the manager ID 1 used in a request further down, so the two can be told apart.
    Main.UserID = 31;
    int Count = 0;
    const TRequestAnswerEntry* Table = RequestAnswerTable(Count);
    int Reissued = 0;
    for (int I = 0; I < Count; ++I) {
        const TRequestAnswerEntry& Row = Table[I];
        // A repeat count below 1 means the load has no policy and is not sent again.
        if (Row.ReissueRepeatCount < 1) {
            continue;
        }
        Main.Requests.Pushed.clear();
        // These three are sent again when the server answers with a success but no data.
        const bool EmptySuccess =
            Row.RequestCode == 2095 || Row.RequestCode == 2097 || Row.RequestCode == 2012;
        // The result is a failure that has no text of its own, except for the three codes above,
        // where a success without an answer counts as the failure.
        Answer(Row.RequestCode, {quint8(ptLocal)}, EmptySuccess ? rrSuccess : rrSymbolNotFound);
        // One action with the first delay: failures are counted per request code, so the earlier
        // rows do not lengthen this row's pause.
        ASSERT_EQ(Clock.RunAll(), QList<int>{TServerMessages::cFirstReissueDelayMs}) << Row.RequestCode;
        ASSERT_EQ(Main.Requests.Codes(), QList<int>{Row.RequestCode}) << Row.RequestCode;
        TCallbackedMessage* Sent = Main.Requests.Pushed[0].get();
        EXPECT_EQ(Sent->Priority, Row.ReissuePriority) << Row.RequestCode;
        EXPECT_EQ(Sent->RepeatCount(), Row.ReissueRepeatCount) << Row.RequestCode;
        ++Reissued;
    }
    // Pins the number of rows with a policy. A row that lost its policy would otherwise just be
    // skipped by the loop.
    EXPECT_EQ(Reissued, 21);

    // The same account, the logged-in manager, the same paging mode, and no quotes pushed.
    const struct {
        // Code 2022 is the telling case: it was requested with manager 1 and goes out with 31, so
        // the ID comes from the session and not from the failed request.
        int Code;
        QVariantList Request, Sent;
    } Arguments[] = {
        {2014, {qint32(12)}, {qint32(12)}},
        {2015, {qint32(13)}, {qint32(13)}},
        {2022, {qint32(1)}, {qint32(31)}},
        {2029, {true}, {true}},
    };
    for (const auto& A : Arguments) {
        Main.Requests.Pushed.clear();
        Answer(A.Code, A.Request, rrSymbolNotFound);
        Clock.RunAll();
        ASSERT_EQ(Main.Requests.Pushed.size(), 1u) << A.Code;
        // Just the leading values are compared, as many as the case lists; a request may carry
        // more.
        EXPECT_EQ(ValuesOf(Main.Requests.Pushed[0].get()).mid(0, A.Sent.size()), A.Sent) << A.Code;
    }
    Main.Requests.Pushed.clear();
    // The earlier 2095 was sent with ptLocal. Here ptServer has to come back, so the mode is
    // copied from the request and is not fixed.
    Answer(2095, {quint8(ptServer)}, rrSuccess);
    Clock.RunAll();
    EXPECT_EQ(ValuesOf(Main.Requests.Pushed[0].get()), QVariantList{quint8(ptServer)});
}

TEST_F(AnswerDispatcherTest, LoadsWithoutPolicyAreNotSentAgain) {
    // These loads fail in the same way but must not leave an action waiting.
    for (int Code : {1151, 1152, 1155, 1104, 1076}) {
        Answer(Code, {qint32(1)}, rrSymbolNotFound);
    }
    EXPECT_TRUE(Clock.Pending.empty());
}

TEST_F(AnswerDispatcherTest, ReissuesAreBoundedWithGrowingPauses) {
    QList<int> Delays;
    // Each round fails once and then runs the re-issue, so no more than one action is waiting at a
    // time.
    for (int I = 0; I < TServerMessages::cMaxReissues; ++I) {
        Answer(1073, {}, rrSymbolNotFound);
        Delays << Clock.RunAll();
    }
    // The pause doubles from one failure to the next: 500, 1000, 2000, 4000, 8000. The five
    // entries also fix the limit at five re-issues.
    EXPECT_EQ(Delays, QList<int>({500, 1000, 2000, 4000, 8000}));
    EXPECT_EQ(Main.Requests.Codes(), QList<int>(TServerMessages::cMaxReissues, 1073));

    // One failure too many: the manager is told, nothing is sent.
    Answer(1073, {}, rrSymbolNotFound);
    EXPECT_TRUE(Clock.Pending.empty());
    EXPECT_TRUE(Main.Called(N(3000, cSMTServerError)));

    // The count starts again afterwards.
    Answer(1073, {}, rrSymbolNotFound);
    EXPECT_EQ(Clock.RunAll(), QList<int>{500});
}

TEST_F(AnswerDispatcherTest, APageRequestThatGetsNoPageEndsTheLoad) {
    const struct {
        int Code;
        // A failure may be caught by the common handling or pass through to the code's own
        // handling, and the load has to end on both paths.
        TRequestResult Result;
        bool WithAnswer;
        bool Ends;
    } Cases[] = {
        {1155, rrSymbolNotFound, false, true},     // past the common handling, no page
        {1156, rrOperationForbidden, false, true}, // stopped by the common handling
        {1159, rrNotEnaughRigths, false, true},
        {1160, rrSymbolNotFound, false, true},
        {1160, rrSuccess, false, true}, // accepted, but the answer did not come
        {1150, rrOperationForbidden, false, true},
        {1155, rrSuccess, true, false},
        {1073, rrOperationForbidden, false, false}, // not a page request
    };
    for (const auto& C : Cases) {
        Main.Calls.clear();
        // Answer code 0 means no answer message. With 142 the page did come, and the load is ended
        // by its decoder and not refused.
        Answer(C.Code, {qint32(1)}, C.Result, C.WithAnswer ? 142 : 0);
        EXPECT_EQ(Main.Called(QStringLiteral("RefuseLoad")), C.Ends) << C.Code << " " << int(C.Result);
    }

    // A refused page of accounts is asked for again, sorted by ID, and given up only at the end.
    Main.Calls.clear();
    // Uses up the re-issues. While one is still to come the load must stay open, since the page
    // may yet arrive.
    for (int I = 0; I < TServerMessages::cMaxReissues; ++I) {
        Answer(1150, {}, rrSymbolNotFound);
        Clock.RunAll();
    }
    // The re-issued request no longer uses the sort that was refused; the sort by ID is stored for
    // it.
    EXPECT_EQ(Main.PaginationSortSave.SortParam, pspID);
    EXPECT_FALSE(Main.Called(QStringLiteral("RefuseLoad")));
    // The failure after the last re-issue, where the load is finally given up.
    Answer(1150, {}, rrSymbolNotFound);
    EXPECT_TRUE(Main.Called(QStringLiteral("RefuseLoad")));
}

// A page asked for since supersedes the load an answer belongs to: that answer (or refusal) fills
// no grid, ends nothing and asks for nothing again; the running load's own answer ends it.
TEST_F(AnswerDispatcherTest, AnAnswerOfASupersededPageLoadChangesNothing) {
    constexpr int cSuperseded = 7, cRunning = 8;
    // Load 7 is reported as superseded; load 8, not being in the list, counts as the running one.
    Main.OtherLoads = {cSuperseded};
    const struct {
        int Code;
        TRequestResult Result;
        int AnswerCode;
        QVariantList AnswerValues;
        TGridType Grid;
    } Cases[] = {
        {1155, rrSuccess, 142, {qint32(3), 0.0, 0.0, qint32(2)}, sCoveragePositions},
        {1156, rrSuccess, 143, {qint32(3), 0.0, 0.0, qint32(2)}, sCoverageHedgePositions},
        {1159, rrSuccess, 145, {qint32(0), qint32(3), 0.0, 0.0, qint32(2)}, sReportTrade},
        {1160, rrSuccess, 146, {qint32(0), qint32(3), qint32(2)}, sReportAccount},
        {1155, rrSymbolNotFound, 0, {}, sCoveragePositions},
        {1150, rrOperationForbidden, 0, {}, sRegistration},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Code);
        // The same answer is handled twice, first under the superseded load and then under the
        // running one, so the load number is what makes the difference.
        for (int Load : {cSuperseded, cRunning}) {
            AddTrader(3);
            Main.Calls.clear();
            Main.EndedLoads.clear();
            Main.CancelledLoads.clear();
            Main.Requests.Pushed.clear();
            auto Request = MakeMessage(C.Code, {});
            auto Reply = C.AnswerCode ? MakeMessage(C.AnswerCode, C.AnswerValues) : nullptr;
            // Request and answer both carry the load's number, because the handler and the page
            // decoders each look at it.
            Request->PageLoad = Load;
            if (Reply)
                Reply->PageLoad = Load;
            Messages.OnServerAnswer(Request.get(), Reply.get(), C.Result);
            if (Load == cSuperseded) {
                EXPECT_TRUE(Main.EndedLoads.isEmpty());
                EXPECT_TRUE(Main.CancelledLoads.isEmpty());
                EXPECT_TRUE(Main.CallsOf("SetCurrentPage").isEmpty());
                EXPECT_TRUE(Main.CallsOf("RefreshOrAddQueueGrid").isEmpty());
                EXPECT_TRUE(Main.Requests.Pushed.empty());
                // The refused page of accounts would normally be sent again. Under a superseded
                // load even that must not be scheduled.
                EXPECT_TRUE(Clock.Pending.empty()) << "not asked for again";
                EXPECT_NE(Main.OwnData.MainFilter()->GetTraderByID(3), nullptr) << "the accounts stay";
            } else if (C.Result == rrSuccess) {
                EXPECT_EQ(Main.EndedLoads, QList<int>{cRunning});
                // The closing 2 is the page number, the last value of each answer above.
                EXPECT_TRUE(Main.Called("SetCurrentPage " + GridTypeName(C.Grid) + " 2"));
            } else if (C.Code != 1150) {
                // A refused page of accounts is left out, as it is sent again before the load is
                // given up.
                EXPECT_EQ(Main.CancelledLoads, QList<int>{cRunning});
            }
            // Runs whatever the round left waiting, so the check for an empty clock in the next
            // round sees just its own actions.
            Clock.RunAll();
        }
    }

    // An account page comes apart from its request: the paginator tells which load it answers.
    Main.Calls.clear();
    Main.EndedLoads.clear();
    AddTrader(3);
    // The load that the form will name when it is told of an account page.
    Main.NextAccountPageLoad = cSuperseded;
    // With a sort running, a page that was still wanted would be parked. Checking the load first
    // keeps a superseded page from being parked and applied later.
    Main.SortFinished = false;
    auto Page = MakeMessage(140, {qint32(0), qint32(1), qint32(2)});
    Messages.OnServerMessage(nullptr, Page.get());
    EXPECT_EQ(Main.AccountPageKinds, QList<int>{0});
    EXPECT_FALSE(Main.Called("Parked 140")) << "dropped, not kept for after the sort";
    EXPECT_TRUE(Main.EndedLoads.isEmpty());
    EXPECT_NE(Main.OwnData.MainFilter()->GetTraderByID(3), nullptr);
    // The running load's page waits for the sort with its load, and is not told again when it
    // comes back.
    Main.NextAccountPageLoad = cRunning;
    auto Running = MakeMessage(140, {qint32(0), qint32(1), qint32(2)});
    Messages.OnServerMessage(nullptr, Running.get());
    EXPECT_TRUE(Main.Called("Parked 140"));
    // The number is written onto the message itself, so it survives the wait.
    EXPECT_EQ(Running->PageLoad, cRunning);
    Main.SortFinished = true;
    // A trap: if the replayed page were looked up again, it would be taken for a superseded one
    // and dropped.
    Main.NextAccountPageLoad = cSuperseded;
    Messages.OnServerMessage(nullptr, Running.get());
    // Two pages have been told: the dropped one and the running one. The replay adds no third
    // entry.
    EXPECT_EQ(Main.AccountPageKinds.size(), 2);
    EXPECT_EQ(Main.EndedLoads, QList<int>{cRunning});
    // The page holds a header and no records, so applying it removes account 3.
    EXPECT_EQ(Main.OwnData.MainFilter()->GetTraderByID(3), nullptr) << "the page replaced the accounts";
}

TEST_F(AnswerDispatcherTest, SuccessOrLoginResetsTheReissueCount) {
    // After three failures the next pause would be 4000; the 500 seen below shows that the success
    // cleared the count.
    for (int I = 0; I < 3; ++I) {
        Answer(2064, {}, rrSymbolNotFound);
        Clock.RunAll();
    }
    Answer(2064, {}, rrSuccess, 11);
    Answer(2064, {}, rrSymbolNotFound);
    EXPECT_EQ(Clock.RunAll(), QList<int>{500});

    Answer(1074, {}, rrSymbolNotFound);
    Answer(1074, {}, rrSymbolNotFound);
    // Both failures came before the clock ran, so two actions wait, with pauses of 500 and 1000.
    EXPECT_EQ(Clock.RunAll(), QList<int>({500, 1000}));
    // A login resets the count of a request that has nothing to do with the login itself.
    Answer(2001, {}, rrSuccess);
    Answer(1074, {}, rrSymbolNotFound);
    EXPECT_EQ(Clock.RunAll(), QList<int>{500});
}

TEST_F(AnswerDispatcherTest, ReissueAfterTheLinkIsGoneSendsNothing) {
    Answer(2036, {}, rrSymbolNotFound);
    // The link goes down after the re-issue was scheduled, so it has to be checked when the action
    // runs and not when it is planned.
    Main.HasServer = false;
    Clock.RunAll();
    EXPECT_TRUE(Main.Requests.Pushed.empty());
}

// --- Failures inside the handler ---

TEST_F(AnswerDispatcherTest, DecoderFailureIsLoggedAndTheNextAnswerIsHandled) {
    TLogCapture Log;
    // Makes the named decoder fail once: the second answer below decodes normally without the name
    // being cleared.
    FailingDecoder = "MesAllTraderTradePositions";
    FailureText = "value 3 is not a number";
    Answer(1073, {}, rrSuccess, 31);
    EXPECT_TRUE(Log.Lines.contains("Error: Error in on server answer: value 3 is not a number"));
    // The failure skips the rest of the handling, so neither the refresh nor the flag for received
    // positions may appear.
    EXPECT_FALSE(Main.Called("RefreshOnMessage 1073"));
    EXPECT_FALSE(Main.TradePaginationDataReady.IsPositionsReceived);

    // The same answer again has to go through, which shows that the failure left nothing blocked.
    Answer(1073, {}, rrSuccess, 31);
    EXPECT_TRUE(Main.TradePaginationDataReady.IsPositionsReceived);
    EXPECT_TRUE(Main.Called("RefreshOnMessage 1073"));
}

TEST_F(AnswerDispatcherTest, AllPositionsAnswerEmptiesTheAccountsListsFirst) {
    Structure::TTrader* Trader = AddTrader(3);
    // Despite its name, this call adds the position to the account.
    Trader->Positions->IsPositionAdded(new Structure::TPosition(70));
    Answer(1151, {qint32(3)}, rrSuccess, 44);
    EXPECT_EQ(Trader->Positions->Count(), 0);
    // The position has to be gone from the lookup by ID too, not just from the account's own list.
    EXPECT_EQ(Main.OwnData.PositionByID(70), nullptr);
}

// --- Account loading ---

TEST_F(AnswerDispatcherTest, AccountBlocksUnderLocalPaging) {
    Main.LocalPagination = true;
    // Two IDs are still to be asked for, so this is not the last block: the grids are refreshed
    // but the report buttons stay off.
    Main.TradersIDs = {9, 10};
    Answer(1104, {}, rrSuccess, 44);
    EXPECT_EQ(Main.CallsOf("RefreshOrAddQueueGrid"),
              QStringList({"RefreshOrAddQueueGrid sRegistration", "RefreshOrAddQueueGrid sTrade",
                           "RefreshOrAddQueueGrid sCoverage", "RefreshOrAddQueueGrid sOnline",
                           "RefreshOrAddQueueGrid sReportAccount"}));
    EXPECT_FALSE(Main.Called("Enable ReportTradeDownloadButton"));

    // The last block: the IDs follow the main filter and the report buttons come alive.
    Main.Calls.clear();
    // An empty list marks the next answer as the last block.
    Main.TradersIDs.clear();
    AddTrader(4);
    AddTrader(2);
    Main.ShowingWindows = {WindowClass::TNewOrderForm};
    Main.PreloaderShown = true;
    Main.ActiveTab = sTrade;
    Answer(1104, {}, rrSuccess, 44);
    // The order is that in which the accounts were added, 4 before 2, and not sorted by ID.
    EXPECT_EQ(Main.TradersIDs, std::vector<int>({4, 2}));
    EXPECT_TRUE(Main.Called("EndLoad"));
    // The first page is opened on the tab that is active at that moment.
    EXPECT_TRUE(Main.Called("GoToPage sTrade 1"));
    EXPECT_EQ(Main.CallsOf("ChangeStateComponent").size(), 6);
    EXPECT_TRUE(Main.Called("NewOrderRefreshTrader"));
    EXPECT_TRUE(Main.IsPaginationLoaded);
}

// --- Trading and administration ---

TEST_F(AnswerDispatcherTest, OptionPurchaseRefusals) {
    Answer(2060, {}, rrMarketIsClosed);
    // A closed market gives one modal notice and no general server error after it.
    EXPECT_EQ(Main.CallsOf("Notice"), QStringList{N(1000, cSMSMarketIsClosed, true)});

    Main.Calls.clear();
    Answer(2060, {}, rrQuoteIsChanged);
    // A changed quote gives two notices: one from the common check of the result, and one from the
    // purchase's own handling, which also unlocks its window.
    EXPECT_EQ(Main.CallsOf("Notice"), QStringList({N(1000, cSMSQuoteIsChanged), N(2000, cSMTServerError)}));
    EXPECT_TRUE(Main.Called("Unlock TBuyOptionFrm"));
}

// Each trading window learns its own request's verdict from its own handler: the success of another
// window's or the copy trading's request neither locks a window nor changes its status.
TEST_F(AnswerDispatcherTest, AnotherRequestsSuccessActsOnNoTradingWindow) {
    // The windows are both open and showing, so nothing but the request itself can keep them from
    // being touched.
    Main.OpenWindows = {WindowClass::TNewOrderForm, WindowClass::TClosePositionFrm,
                        WindowClass::TBuyOptionFrm};
    Main.ShowingWindows = {WindowClass::TNewOrderForm, WindowClass::TClosePositionFrm,
                           WindowClass::TBuyOptionFrm};
    // The closing window belongs to position 71. The first 1039 request below names 72 and must
    // leave it alone.
    Main.ClosePositionFrmID = 71;
    Answer(1066, {qint32(5)}, rrSuccess);
    Answer(1067, {qint32(5)}, rrSuccess);
    Answer(1039, {qint32(5), qint32(72)}, rrSuccess);
    Answer(2060, {}, rrSuccess);
    EXPECT_TRUE(Main.CallsOf("Lock").isEmpty());
    EXPECT_TRUE(Main.CallsOf("SetStatus").isEmpty());
    EXPECT_TRUE(Main.Locked.isEmpty());
    // The close of the window's own position shows it executing.
    Answer(1039, {qint32(5), qint32(71)}, rrSuccess);
    // The last request names 71, and the status is shown in capitals.
    EXPECT_EQ(Main.CallsOf("SetStatus"),
              QStringList{"SetStatus TClosePositionFrm: " + cMOFExecution.toUpper()});
}

TEST_F(AnswerDispatcherTest, PositionChangeTakesTheEnteredLevels) {
    Structure::TTrader* Trader = AddTrader(3);
    auto* Position = new Structure::TPosition(71);
    Trader->Positions->IsPositionAdded(Position);
    Main.OpenWindows = {WindowClass::TNewChangePositionForm};
    Main.ChangePositionID = 71;
    // The levels are held by the window. The request below carries no values, so they can come
    // from nowhere else.
    Main.ChangePositionTP = 1.5;
    Main.ChangePositionSL = 0.5;
    Answer(2027, {}, rrSuccess);
    EXPECT_EQ(Position->TP, 1.5);
    EXPECT_EQ(Position->SL, 0.5);
    EXPECT_TRUE(Main.Called("CloseOwnForm TNewChangePositionForm"));
    // The change is made locally, so the position views are refreshed under code 18 as well.
    EXPECT_TRUE(Main.Called("RefreshOnMessage 18"));
}

TEST_F(AnswerDispatcherTest, CoveredAccountOrGroupCannotBeDeleted) {
    Main.OpenWindows = {WindowClass::TDeleteAccountMessageForm};
    Answer(1075, {qint32(1234)}, rrAccountCoveredPositionExist);
    // A copy, because replace changes the text in place. The account's ID takes the place of "%s".
    QString Text = cSMTAccountCoveredPositionExist;
    EXPECT_TRUE(Main.Called(N(5000, Text.replace("%s", "1234"))));
    EXPECT_TRUE(Main.Called("CloseOwnForm TDeleteAccountMessageForm"));

    auto* Group = new Structure::TGroup(8);
    Group->Name = "Gold";
    Main.OwnData.Groups()->Add(Group);
    // Group 8 is known and shown by its name; group 9 is not, so its ID is shown instead.
    for (const auto& [ID, Shown] : {std::pair{8, "Gold"}, std::pair{9, "9"}}) {
        Main.Calls.clear();
        Answer(1083, {qint32(ID)}, rrGroupCoveredPositionExist);
        QString GroupText = cSMTGroupCoveredPositionExist;
        // The window is unlocked before the notice, and the refresh still follows the refusal.
        EXPECT_EQ(Main.Calls, QStringList({"Unlock TNewGroupForm", N(5000, GroupText.replace("%s", Shown)),
                                           "RefreshOnMessage 1083"}));
    }
}

TEST_F(AnswerDispatcherTest, DepositQuestionOnAnAccountThatMayNotTrade) {
    // The question needs a positive amount, a known account and no trade permission. The request
    // that grants the permission needs a yes on top.
    struct TCase {
        double Amount;
        bool MayTrade;
        bool Known;
        bool Yes;
        bool Asked;
        bool Sent;
    };
    // The first two cases differ in the reply alone: 100 on a blocked account is asked both times,
    // but 1062 goes out just for the yes. Amounts 0 and -5 are not asked about, nor is an account
    // that may trade or is unknown.
    const TCase Cases[] = {
        {100, false, true, true, true, true},  {100, false, true, false, true, false},
        {0, false, true, true, false, false},  {-5, false, true, true, false, false},
        {100, true, true, true, false, false}, {100, false, false, true, false, false},
    };
    for (const TCase& Case : Cases) {
        // Removes account 21 of the case before, or the case with an unknown account would still
        // find it.
        Main.OwnData.Filters()->Clear();
        Main.Calls.clear();
        Main.Requests.Pushed.clear();
        if (Case.Known) {
            Structure::TTrader* Trader = AddTrader(21);
            Trader->TradePermission = Case.MayTrade;
            Trader->Name = "Ann";
            Trader->Email = QStringLiteral("Not allowed");
            Trader->GroupID = 4;
            Trader->ShowBonuses = true;
        }
        Main.QuestionAnswer = Case.Yes;
        Answer(1063, {qint32(21), DateTimeVariant(46000), Case.Amount, QStringLiteral("c"), quint8(0)},
               rrSuccess);
        EXPECT_EQ(Main.Called("Question: " + cSMAllowTrade), Case.Asked) << Case.Amount;
        // The deposit itself succeeded in each case, so the notice and the unlocking do not depend
        // on the question.
        EXPECT_TRUE(Main.Called(N(1000, cSMSSuccess, true)));
        EXPECT_TRUE(Main.Called("Unlock TDepositOperationsForm"));
        ASSERT_EQ(Main.Requests.Codes(), Case.Sent ? QList<int>{1062} : QList<int>{}) << Case.Amount;
        if (Case.Sent) {
            // The request carries the account's data and not just the permission, so the fields
            // that are not meant to change have to go out with their present values.
            const QVariantList Sent = ValuesOf(Main.Requests.Pushed[0].get());
            EXPECT_EQ(Sent[0], qint32(21));
            EXPECT_EQ(Sent[1], QVariant(QStringLiteral("Ann")));
            EXPECT_EQ(Sent[9], QVariant(QStringLiteral("Not allowed"))) << "the masked address as it came";
            EXPECT_EQ(Sent[10], true); // trade permission
            EXPECT_EQ(Sent[21], qint32(0)) << "group 0: the account stays where it is";
            EXPECT_EQ(Sent[22], true);
        }
    }
}

TEST_F(AnswerDispatcherTest, DepositQuestionAnsweredLater) {
    // The request thread is not kept waiting for the manager.
    AddTrader(21);
    AddTrader(22);
    // The form keeps the callback in PendingAnswer instead of answering at once.
    Main.DeferQuestion = true;
    Answer(1063, {qint32(21), DateTimeVariant(46000), 50.0, QStringLiteral("c"), quint8(0)}, rrSuccess);
    Answer(1063, {qint32(22), DateTimeVariant(46000), 50.0, QStringLiteral("c"), quint8(0)}, rrSuccess);
    // The second question replaced the first here, so the stored callback is the one for account
    // 22.
    ASSERT_TRUE(Main.PendingAnswer);
    // The handling of the answer has finished although the question is still open.
    EXPECT_TRUE(Main.Called("RefreshOnMessage 1063"));
    EXPECT_TRUE(Main.Requests.Pushed.empty());

    // The account went away before the answer: nothing is sent for it.
    Main.OwnData.Filters()->DeleteTrader(22);
    Main.PendingAnswer(true);
    EXPECT_TRUE(Main.Requests.Pushed.empty());
}

} // namespace
