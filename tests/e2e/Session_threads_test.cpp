// A whole console session against the demo peer, through the real link, its request queue, the
// dispatchers and the decoders: login, the initial load into the model, the subscription and the
// last quotes at its end, moving quotes, a market order, pings on the injected clock, the peer
// dropping the link and a reconnect.

#include "e2e/Session_fixture.h"

#include "NetworkLayer/EventPump.h"
#include "model/Quote.h"
#include "model/nlSymbolsList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// A fixed seed with 600 accounts; the other options keep their defaults.
TDemoOptions DemoBroker() {
    TDemoOptions o;
    o.Seed = 11;
    o.Accounts = 600;
    return o;
}

// Each test gets a session and a peer of its own, connected but not logged in, so that a test can
// choose its login, a wrong password included.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { Session.Connect(); }

    // The request codes the peer received from the console, in order.
    QList<int> PeerRequests() {
        // The codes are joined session by session, so after a reconnect those of one connection
        // stay together.
        QList<int> codes;
        for (const TPeerSessionPtr& s : Session.Peer.Server().Sessions())
            codes += s->RequestCodes();
        return codes;
    }
    Structure::TData& Model() { return *Session.Main.Data; }

    TConsoleSession Session{DemoBroker()};
};

// The model holds exactly what the peer holds: no record missing, none twice.
void ExpectSameContents(const TSessionContents& Model, const TSessionContents& Peer) {
    // The sizes are compared on their own so that a failure shows both counts; the lists go
    // through EXPECT_TRUE, which does not print thousands of IDs.
    EXPECT_EQ(Model.Accounts.size(), Peer.Accounts.size());
    EXPECT_TRUE(Model.Accounts == Peer.Accounts) << "the accounts differ";
    EXPECT_EQ(Model.Positions.size(), Peer.Positions.size());
    EXPECT_TRUE(Model.Positions == Peer.Positions) << "the open positions differ";
    EXPECT_EQ(Model.Orders.size(), Peer.Orders.size());
    EXPECT_TRUE(Model.Orders == Peer.Orders) << "the pending orders differ";
    EXPECT_EQ(Model.Symbols, Peer.Symbols);
}

TEST_F(SessionTest, LoginLoadsTheWholeBrokerAndSubscribesToEverySymbolAtTheEnd) {
    // On failure the recorded calls are printed, which shows how far the load came.
    ASSERT_TRUE(Session.LoginAndLoad()) << Session.Main.Calls.join('\n').toStdString();
    TSessionMainForm& main = Session.Main;
    EXPECT_EQ(main.Handled(2001), 1);
    EXPECT_EQ(main.Handled(2095), 1);
    EXPECT_EQ(main.Handled(147), 1) << "the answer of 2095 reaches the dispatcher";
    EXPECT_FALSE(main.IsGetAllDataForManager);
    EXPECT_EQ(main.ServerName, QStringLiteral("KELM Demo"));
    ExpectSameContents(ModelContents(Model()), PeerContents(Session.Peer));

    // The load ends once, with the online accounts: then 2077 with every symbol, then 2029.
    EXPECT_EQ(main.Subscriptions, 1);
    // Sorted in a copy, since the names were sent in the symbol list's order while the peer's
    // contents come sorted.
    QStringList subscribed = main.SubscribedNames;
    subscribed.sort();
    EXPECT_EQ(subscribed, PeerContents(Session.Peer).Symbols);
    // Positions in the call list stand for time: the subscription has to come after the last 44
    // and before the first 24. indexOf gives -1 for a call that never came, so a missing 24 fails
    // the second check.
    const qsizetype subscribe = main.Calls.indexOf(QStringLiteral("SubscribeToAllSymbols"));
    EXPECT_GT(subscribe, main.Calls.lastIndexOf(QStringLiteral("RefreshOnMessage 44")));
    EXPECT_LT(subscribe, main.Calls.indexOf(QStringLiteral("RefreshOnMessage 24")));
    const QList<int> sent = PeerRequests();
    EXPECT_EQ(sent.mid(0, 2), (QList<int>{2001, 2095}));
    EXPECT_LT(sent.indexOf(2077), sent.indexOf(2029));
    EXPECT_EQ(sent.count(2077), 1);
    // What the dispatchers schedule waits on the injected clock, which this test never moves, so a
    // request put off for sending again would still be counted here.
    EXPECT_EQ(Session.Clock.Pending(), 0) << "nothing failed and waits to be sent again";
}

TEST_F(SessionTest, QuotesMoveBidAndAskOfEverySymbolInTheSymbolList) {
    ASSERT_TRUE(Session.LoginAndLoad());
    const auto list = nlSymbolsList::SymbolsList();
    ASSERT_TRUE(list);
    // The quotes as they stand after the load are the baseline; they are copies, so later quotes
    // do not change them.
    std::map<QString, TKELMQuote> atLoad;
    for (const QString& name : Session.Main.SubscribedNames)
        atLoad.emplace(name, list->GetFI(name)->LastQuote());
    ASSERT_FALSE(atLoad.empty());
    const auto allMoved = [&] {
        for (const auto& [name, first] : atLoad) {
            const TKELMQuote now = list->GetFI(name)->LastQuote();
            // Both sides have to differ from the baseline in the same look. A price that happens
            // to be back at its first value only makes PumpUntil look again.
            if (now.FBid == first.FBid || now.FAsk == first.FAsk)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(PumpUntil(allMoved)) << "some symbol did not move";
    for (const auto& [name, first] : atLoad) {
        const TKELMQuote now = list->GetFI(name)->LastQuote();
        EXPECT_GT(now.FAsk, now.FBid) << name.toStdString();
    }
    EXPECT_FALSE(Session.Main.QuoteThread->Quotes().empty()) << "quotes reach the refresh too";
}

TEST_F(SessionTest, AMarketOrderIsAnsweredByMessage16ThatPutsThePositionIntoTheModel) {
    ASSERT_TRUE(Session.LoginAndLoad());
    // The ID is copied out of the callback, and the same account is then looked up in the model.
    const int account = Session.Peer.WithData([](TDemoDataSet& D) { return D.Accounts.front().ID; });
    Structure::TTrader* trader = Model().MainFilter()->GetTraderByID(account);
    ASSERT_TRUE(trader);
    // Taken before the order is sent, so the checks below see only what the order adds.
    const int held = trader->Positions->Count();
    const int before = Session.Main.Handled(16);

    const TSessionAnswer& opened = Session.Send([&](TServerInterAction& L, TRequestAnswerHandler H) {
        Unit_QueryTypes::TOpenPositionParams p;
        p.TraderID = account;
        p.SymbolName = QStringLiteral("EURUSD");
        p.Volume = 1.5;
        p.OperationType = 105;
        L.OpenPosition(p, H);
    });
    // The answer to the request and message 16 are separate events, so the wait covers both: Done
    // alone would not show that the position has reached the model.
    ASSERT_TRUE(PumpUntil([&] { return opened.Done && Session.Main.Handled(16) > before; }));
    EXPECT_EQ(opened.Result, rrSuccess);

    // The new position's ID is read from the peer, where it is expected at the end of the
    // account's list.
    const int positionID =
        Session.Peer.WithData([&](TDemoDataSet& D) { return D.FindAccount(account)->Positions.back().ID; });
    Structure::TPosition* position = Model().PositionByID(positionID);
    ASSERT_TRUE(position) << "position " << positionID << " is not in the model";
    EXPECT_EQ(position->TraderID(), account);
    // Exactly one more: a position entered twice, by the answer and by the message, would fail
    // here.
    EXPECT_EQ(trader->Positions->Count(), held + 1);
    ExpectSameContents(ModelContents(Model()), PeerContents(Session.Peer));
}

TEST_F(SessionTest, APingEvery15SecondsOfTheInjectedClockIsAnswered) {
    ASSERT_TRUE(Session.LoginAndLoad());
    Session.StartPings();
    // One millisecond short of the interval: the clock stands at 14999 and no ping may have been
    // sent.
    Session.Clock.Advance(TConsoleSession::cPingIntervalMs - 1);
    EXPECT_TRUE(Session.Pings.empty());
    for (size_t round = 1; round <= 4; ++round) {
        // The first round adds the missing millisecond and reaches 15000; the later ones add a
        // whole interval each, so pings go out at 15000, 30000, 45000 and 60000. Each is answered
        // before the clock moves on.
        Session.Clock.Advance(round == 1 ? 1 : TConsoleSession::cPingIntervalMs);
        ASSERT_EQ(Session.Pings.size(), round);
        ASSERT_TRUE(PumpUntil([&] { return Session.Pings.back()->Done; })) << "ping " << round;
        EXPECT_EQ(Session.Pings.back()->Result, rrSuccess) << "ping " << round;
    }
    // The peer's own record confirms that the four pings reached it, each as a request 2025.
    EXPECT_EQ(PeerRequests().count(2025), 4);
    EXPECT_TRUE(Session.Link->ConnectedState());
    EXPECT_FALSE(Session.Main.Called("DisconnectServer"));
}

TEST_F(SessionTest, ThePeerDroppingTheLinkReachesTheMainWindowAndAReconnectLoadsTheSameData) {
    ASSERT_TRUE(Session.LoginAndLoad());
    // A copy by value, so it still holds the first load after the model has been loaded again.
    const TSessionContents first = ModelContents(Model());

    Session.Peer.DropLinks();
    ASSERT_TRUE(PumpUntil([&] { return Session.Main.Disconnects > 0; })) << "the disconnect never arrived";
    // The condition is never true, so this pumps for the full 300 ms and its result is of no
    // interest.
    PumpUntil([] { return false; }, 300); // a second notice would arrive meanwhile
    EXPECT_EQ(Session.Main.Disconnects, 1);
    EXPECT_FALSE(Session.Link->ConnectedState());

    // The same link object connects again, and the model and the main window are kept. The second
    // load must therefore neither double nor lose records.
    Session.Connect();
    ASSERT_TRUE(Session.LoginAndLoad());
    const TSessionContents second = ModelContents(Model());
    ExpectSameContents(second, first);
    ExpectSameContents(second, PeerContents(Session.Peer));
    // The counter runs on over both loads, one subscription each.
    EXPECT_EQ(Session.Main.Subscriptions, 2);
    // The dropped session must no longer count as logged in, which leaves only the new one.
    EXPECT_EQ(Session.LoggedInSessions(), 1);
}

TEST_F(SessionTest, AWrongPasswordIsToldAndTheLinkClosedAfterTheAnswerHandler) {
    // SendLogin is used instead of LoginAndLoad because no load follows a refused login; the end
    // to wait for is the disconnect.
    Session.SendLogin(TDemoDataSet::cSuperManager, QStringLiteral("wrong"));
    ASSERT_TRUE(PumpUntil([&] { return Session.Main.Disconnects > 0; })) << "the link stayed open";
    const QStringList& calls = Session.Main.Calls;
    EXPECT_TRUE(Session.Main.Called(QStringLiteral("OnAuthorizationFailed %1").arg(int(cseWrongPassword))));
    // DisconnectServer is recorded when the dispatcher asks for it, LinkDisconnected only once the
    // posted disconnect has closed the link, so this order shows that the answer handler was not
    // cut off.
    EXPECT_LT(calls.indexOf(QStringLiteral("DisconnectServer")),
              calls.indexOf(QStringLiteral("LinkDisconnected")));
    EXPECT_FALSE(Session.Link->ConnectedState());
    // The load must not have begun: no 2095 was handled.
    EXPECT_EQ(Session.Main.Handled(2095), 0);
}

} // namespace
