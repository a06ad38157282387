// The account tabs against the demo peer.

#include "mainaccounts/MainAccounts_fixture.h"

#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

TEST_F(MainAccountsTest, Spike) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(2));
    SaveShot(Main.get(), QStringLiteral("spike"));
    EXPECT_GT(Main->TradeGrid->RowCount(), 2);
}
