// The request catalogue through the real connection object to the scripted test peer: a few
// requests of every family arrive with the values the server expects, and their outcome (with
// the answer message where one follows) reaches the caller's handler on the main thread.

#include "Link_fixture.h"
#include "ServerRequests_fixture.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/unit_Messaging.h"
#include "platform/MainThreadCall.h"
#include "testpeer/lib/KelmTestServer.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace RequestCatalogue;

// The connection object with the test's clock.
class TLiveServer : public TServerInterAction, public TTestClock {
public:
    using TServerInterAction::TServerInterAction;
    // Once this body ends, virtual calls reach the base class instead of the overrides here, so
    // the worker threads have to be finished by then.
    ~TLiveServer() override { StopWorkers(); }

protected:
    // With the test supplying the time, requests that carry the current moment can be compared
    // with values known beforehand.
    TDateTime CurrentDateTime() const override { return Now; }
};

// A request as the peer received it, copied so that it can be checked after the peer is done with
// the message.
struct TArrived {
    int Code = 0;
    QList<TParameter> Values;
};

struct TDelivered {
    int RequestCode = 0;
    int AnswerCode = 0; // 0: no answer message
    TRequestResult Result = rrErrorOnServer;
    bool OnMainThread = false;
};

// The parameter is the name of a catalogue case. Two records are kept: FArrived is filled by the
// peer's scripts and guarded by FLock, while Delivered is filled by the answer handlers and has no
// lock, so it relies on delivery happening on the main thread.
class ServerRequestsLive : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        TestApp();
        ResumeMainThreadCalls();
        // The peer must be listening first, because the link is built with the port it returns.
        Port = Peer.Start();
        Server = std::make_unique<TLiveServer>("127.0.0.1", Port, true, true, true);
        Server->Connect(5000);
        Session = Peer.WaitForSession();
        ASSERT_TRUE(Session);
    }
    void TearDown() override {
        // Stop the link's threads while the whole object still stands: they call its virtuals.
        if (Server) Server->Disconnect();
        // The link goes before the peer, so it never sees the peer vanish under it. Stopping the
        // peer here also comes before FLock and FArrived, which its scripts use, are destroyed.
        Server.reset();
        Peer.Stop();
    }

    // The peer records the request and answers success, followed by an answer message when the
    // request expects one.
    void Expect(const TCase& Case) {
        // The script runs later, so it captures the plain number and does not depend on Case.
        const int AnswerCode = Case.AnswerCode;
        Peer.SetScript(Case.Code, [this, AnswerCode](TPeerSession& S, const TBaseMessage& Request) {
            {
                std::lock_guard<std::mutex> Hold(FLock);
                FArrived.push_back({Request.MessageCode, Request.ListParameters});
            }
            TPeerReply Reply;
            // The session builds the frame; its single value 1 is a filler, as the tests look only
            // at the answer's code.
            if (AnswerCode != 0)
                Reply.Answers = {S.MessageFrame(AnswerCode, {QVariant(qint32(1))})};
            return Reply;
        });
    }
    // A missing request or answer is recorded as code 0, which matches the AnswerCode of a case
    // that expects no answer.
    TRequestAnswerHandler Recorder() {
        return [this](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
            Delivered.push_back({Request ? Request->MessageCode : 0, Answer ? Answer->MessageCode : 0, Result,
                                 QThread::currentThread() == QCoreApplication::instance()->thread()});
        };
    }
    // Returns a copy made under the lock, so the caller can walk through it while the peer may
    // still be adding requests.
    std::vector<TArrived> Arrived() {
        std::lock_guard<std::mutex> Hold(FLock);
        return FArrived;
    }

    TKelmTestServer Peer{true};
    int Port = 0;
    std::unique_ptr<TLiveServer> Server;
    TPeerSessionPtr Session;
    std::vector<TDelivered> Delivered; // main thread only

private:
    std::mutex FLock;
    std::vector<TArrived> FArrived;
};

TEST_P(ServerRequestsLive, ArrivesAsTheServerExpectsAndIsAnswered) {
    const TCase& Case = CaseNamed(GetParam());
    Expect(Case);
    Case.Call(*Server, Recorder());

    // Pumping events is what lets the handler run on this thread; a plain sleep would never see a
    // delivery.
    ASSERT_TRUE(PumpUntil([&] { return !Delivered.empty(); }));
    EXPECT_EQ(Delivered[0].RequestCode, Case.Code);
    EXPECT_EQ(Delivered[0].Result, rrSuccess);
    EXPECT_EQ(Delivered[0].AnswerCode, Case.AnswerCode);
    EXPECT_TRUE(Delivered[0].OnMainThread);

    const auto Got = Arrived();
    // Exactly one arrival also proves that the request was not sent twice.
    ASSERT_EQ(Got.size(), 1u);
    EXPECT_EQ(Got[0].Code, Case.Code);
    // This has to end the test on a mismatch, because the loop below indexes both lists with the
    // same count.
    ASSERT_EQ(size_t(Got[0].Values.size()), Case.Values.size());
    for (size_t N = 0; N < Case.Values.size(); ++N)
        EXPECT_TRUE(SameValue(Got[0].Values[qsizetype(N)], Case.Values[N])) << "value #" << N + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Families, ServerRequestsLive,
    ::testing::Values(
        "GetAllDataForManager ptAuto", "Ping", "GetHolidays", "OpenPosition 14 values",
        "OpenPosition 16 values, algorithmic", "Broker_ChangePosition", "Broker_MoveAccountsToGroup sorts",
        "ChangePassword", "GetClientAssets", "Broker_CreateBroker two groups", "Broker_GetGroupInfo",
        "Broker_UpdateSymbolsList two blocks of 27", "Broker_AddHoliday no groups",
        "Manager_ChangeOptionAliasName", "Manager_DeleteOptionSettings", "Manager_ChangeOptionDeal",
        "Broker_ClientMoneyInOut", "GetOperationHistory trader request",
        "Broker_GetPaginationOfOperationsByGroupAndDate today ends now",
        "Broker_GetPaginationOfPositionsData only swap", "Broker_GetPartOfOperationsByGroupAndDate none held",
        "Broker_ApplyMainSettings 100 values", "Manager_AddPrototypeServer answered by 2090",
        "Manager_UpdateArchiveFromFile one candle: high, low, close", "Manager_StopUpdateOrClearArchive"),
    [](const ::testing::TestParamInfo<const char*>& Info) {
        // Test names may hold only letters, digits and underscores, so "OpenPosition 14 values"
        // becomes "OpenPosition_14_values". Two case names that differ only in punctuation would
        // collide.
        std::string Name = Info.param;
        for (char& Ch : Name)
            if (!isalnum(static_cast<unsigned char>(Ch)))
                Ch = '_';
        return Name;
    });

// The archive import thread queues its uploads itself; the uploads travel while the main thread
// sends requests of its own.
TEST_F(ServerRequestsLive, ImportThreadQueuesAlongsideTheMainThread) {
    // A plain TEST_F has no parameter, so the cases are looked up by name here and GetParam must
    // not be called.
    const TCase& Upload = CaseNamed("Manager_UpdateArchiveFromFile one candle: high, low, close");
    const TCase& Ping = CaseNamed("Ping");
    Expect(Upload);
    Expect(Ping);
    const int Uploads = 20, Pings = 20;
    // Recorder only builds the handler on this thread; the write to Delivered happens later, when
    // the result is delivered.
    std::thread Import([&] {
        for (int N = 0; N < Uploads; ++N)
            Upload.Call(*Server, Recorder());
    });
    for (int N = 0; N < Pings; ++N)
        Ping.Call(*Server, Recorder());
    // The main thread pumps no events during the join, so this works only as long as queuing a
    // request does not wait for the main thread.
    Import.join();
    ASSERT_TRUE(PumpUntil([&] { return Delivered.size() == size_t(Uploads + Pings); }, 30000ms));
    for (const auto& D : Delivered) {
        EXPECT_EQ(D.Result, rrSuccess);
        EXPECT_TRUE(D.OnMainThread);
    }
    // Of the 40 requests, exactly 20 must be uploads, so none was lost or sent twice while two
    // threads were queuing.
    const auto Got = Arrived();
    EXPECT_EQ(std::count_if(Got.begin(), Got.end(), [](const TArrived& A) { return A.Code == 1114; }),
              Uploads);
}

// Passwords and keys travel in the request and appear in no log line and no protocol-trace line,
// from queuing to delivery.
TEST_F(ServerRequestsLive, SecretsStayOutOfLogAndTraceAllTheWay) {
    // The sinks can be called from the link's threads as well as this one, so the shared list
    // needs a lock.
    std::mutex LogLock;
    QStringList Logged;
    SetLogSink([&](const QString& Text, const QString& Caption, int, int) {
        std::lock_guard<std::mutex> Hold(LogLock);
        Logged << Caption + Text;
    });
    SetServerTraceSink([&](int Code, const QString& Text, bool) {
        std::lock_guard<std::mutex> Hold(LogLock);
        Logged << QString::number(Code) + Text;
    });
    const char* Names[] = {"Broker_OpenCountAndAddToGroups", "Broker_CreateBroker two groups",
                           "Broker_ChangeBrokerData", "ChangePassword",
                           "Broker_ApplyMainSettings 100 values"};
    for (const char* Name : Names) {
        // The script is set before the call, since the request may reach the peer at once.
        Expect(CaseNamed(Name));
        CaseNamed(Name).Call(*Server, Recorder());
    }
    // The outcome is kept in a variable because a failing ASSERT returns at once, and the sinks,
    // which refer to locals of this test, have to be removed before that.
    const bool AllDelivered = PumpUntil([&] { return Delivered.size() == std::size(Names); });
    SetLogSink({});
    SetServerTraceSink({});
    ASSERT_TRUE(AllDelivered);
    EXPECT_EQ(Arrived().size(), std::size(Names));

    const QStringList Secrets = SecretTexts();
    std::lock_guard<std::mutex> Hold(LogLock);
    // With nothing logged, the loops below would pass without checking anything.
    EXPECT_FALSE(Logged.isEmpty()); // the queue traces every request by its code
    for (const QString& Line : Logged)
        for (const QString& Secret : Secrets)
            EXPECT_FALSE(Line.contains(Secret)) << Line.toStdString();
}

} // namespace
