// The trade requests through the real connection object to the scripted test peer: the values that
// arrive there, and the copy-trading slot filled by its own request's answer only, delivered by the
// link's threads through the main thread.

#include "Trading_fixture.h"

#include "NetworkLayer/EventPump.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/unit_Messaging.h"
#include "platform/MainThreadCall.h"
#include "testpeer/lib/KelmTestServer.h"
#include "trading/rules/TradeRequests.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace Structure;
using RequestCatalogue::SameValue;

namespace {

class TLiveServer : public TServerInterAction, public TTestClock {
public:
    using TServerInterAction::TServerInterAction;
    ~TLiveServer() override { StopWorkers(); }

protected:
    TDateTime CurrentDateTime() const override { return Now; }
};

class TLiveTradeHost : public TRecordingTradeHost {
public:
    using TRecordingTradeHost::TRecordingTradeHost;
    TServerRequests* Server() override { return Live; }
    bool IsServerConnected() override { return Live && Live->ConnectedState(); }
    TLiveServer* Live = nullptr;
};

class TradeRequestsLive : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ResumeMainThreadCalls();
        Symbol = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2, 5);
        Symbol->StopLevel = 10;
        Trader = M.AddTrader(7, M.AddGroup(1, "USD", ps0_01, false, M.AddSymbol("USDUSD", ctForex, 1, 100, 1, 1), 0));
        M.AddPosition(Trader, 12, Symbol, 105, 1, 1000);
        Port = Peer.Start();
        Server = std::make_unique<TLiveServer>("127.0.0.1", Port, true, true, true);
        Server->Connect(5000);
        ASSERT_TRUE(Peer.WaitForSession());
        Host.Live = Server.get();
        // 1066 is refused for lack of margin (166), 1039 succeeds; both are recorded.
        for (int Code : {1066, 1039}) {
            Peer.SetScript(Code, [this, Code](TPeerSession&, const TBaseMessage& Request) {
                {
                    std::lock_guard<std::mutex> Hold(FLock);
                    FArrived.push_back(Request.ListParameters);
                }
                TPeerReply Reply;
                Reply.Result = Code == 1066 ? 166 : 162;
                return Reply;
            });
        }
    }
    void TearDown() override {
        if (Server) {
            Server->Disconnect();
        }
        Server.reset();
        Peer.Stop();
    }
    std::vector<QList<TParameter>> Arrived() {
        std::lock_guard<std::mutex> Hold(FLock);
        return FArrived;
    }

    TTradeModel M;
    TLiveTradeHost Host{M};
    TSymbol* Symbol = nullptr;
    TTrader* Trader = nullptr;
    TKelmTestServer Peer{true};
    int Port = 0;
    std::unique_ptr<TLiveServer> Server;

private:
    std::mutex FLock;
    std::vector<QList<TParameter>> FArrived;
};

TEST_F(TradeRequestsLive, TheSlotTakesOnlyItsOwnRequestsAnswer) {
    auto Slot = std::make_shared<TAutoTradingAnswerSlot>();
    Host.Slots.insert(7, Slot);

    // The copy trading's open, then the manager's own close of the same account.
    ASSERT_TRUE(TradeRequests::OpenMarketPosition(Host, 7, "EURUSD", 105, Trader->Equity(), 0.5, 0, 0, 0, 0, false,
                                                  true));
    ASSERT_TRUE(TradeRequests::SendClosePosition(Host, 7, 12, false, 1));
    ASSERT_TRUE(PumpUntil([&] { return Host.Answers.size() == 2; }));

    EXPECT_TRUE(Slot->TradeOperationResultWasReceived());
    EXPECT_EQ(Slot->TradeOperationResult(), rrMarginLevel);
    EXPECT_TRUE(Host.Answers.contains(int(rrMarginLevel)));
    EXPECT_TRUE(Host.Answers.contains(int(rrSuccess)));

    const auto Got = Arrived();
    ASSERT_EQ(Got.size(), 2u);
    const std::vector<TWireValue> Open{I(7), I(0), S("EURUSD"), D(0.5), B(105), D(1.2), I(10), D(0), D(0),
                                       L(false), I(0), I(0), L(true), S("")};
    const std::vector<TWireValue> Close{I(7), I(12), D(1), S("EURUSD"), B(105), D(1.1), I(10), D(0), D(0), L(false)};
    for (const auto& Values : Got) {
        const auto& Want = Values.size() == qsizetype(Open.size()) ? Open : Close;
        ASSERT_EQ(size_t(Values.size()), Want.size());
        for (size_t N = 0; N < Want.size(); ++N) {
            EXPECT_TRUE(SameValue(Values[qsizetype(N)], Want[N])) << "value #" << N + 1;
        }
    }
}

} // namespace
