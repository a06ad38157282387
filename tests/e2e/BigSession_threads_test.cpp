// The session at the scale of a large broker: 100,000 accounts with 300,000 open positions
// arrive whole in the model (a fifth of that under ThreadSanitizer, which runs it far slower).

#include "e2e/Session_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

#ifdef __SANITIZE_THREAD__
constexpr int cAccounts = 20000;
#else
constexpr int cAccounts = 100000;
#endif

TEST(BigSessionTest, EveryAccountAndPositionOfALargeBrokerArrives) {
    TDemoOptions o;
    o.Seed = 5;
    o.Accounts = cAccounts;
    o.PositionsPerAccount = 3;
    TConsoleSession session(o, 250);
    session.Connect();
    ASSERT_TRUE(session.LoginAndLoad(TDemoDataSet::cSuperManager, std::chrono::minutes(4)))
        << "the initial load did not end";
    const TSessionContents model = ModelContents(*session.Main.Data);
    const TSessionContents peer = PeerContents(session.Peer);
    ASSERT_EQ(peer.Accounts.size(), size_t(cAccounts));
    ASSERT_EQ(peer.Positions.size(), size_t(cAccounts) * 3);
    EXPECT_EQ(model.Accounts.size(), peer.Accounts.size());
    EXPECT_TRUE(model.Accounts == peer.Accounts) << "the accounts differ";
    EXPECT_EQ(model.Positions.size(), peer.Positions.size());
    EXPECT_TRUE(model.Positions == peer.Positions) << "the open positions differ";
    EXPECT_TRUE(model.Orders == peer.Orders) << "the pending orders differ";
    EXPECT_EQ(session.Main.Subscriptions, 1);
}

} // namespace
