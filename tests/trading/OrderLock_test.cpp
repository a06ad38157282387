// The stop-level lock of positions and pending orders, with its notices.

#include "Trading_fixture.h"

#include "ClientLayer/Captions.h"
#include "trading/rules/OrderLock.h"

#include <gtest/gtest.h>

using namespace Structure;
using OrderLock::IsOrderLocked;

namespace {

// Checks when IsOrderLocked holds back a position or pending order and which notice the host
// records. The constructor gives each test a new model with account 7, a buy position 31 and a
// pending order 41 on one symbol. A test then adds a mark to Host.Marks, moves the quotes or
// levels, and compares the returned flag and Host.Events with what it expects. A mark is the
// order's ID and side code joined by an underscore, so "31_105" matches only if both agree with
// the AddPosition call.
class OrderLockTest : public ::testing::Test {
protected:
    OrderLockTest() {
        Symbol = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.205, 1.206, 4);
        Trader = M.AddTrader(7, M.AddGroup(1, "USD"));
        Position = M.AddPosition(Trader, 31, Symbol, 105, 1, 100);
        Position->TP = 1.21;
        Position->SL = 1.19;
        Order = M.AddPendingOrder(Trader, 41, Symbol, 102, 1, 1.25);
        Host.SelectedTraderID = 7;
    }
    QString Notice(const QString& Text) { return QStringLiteral("Notice 3000 ") + Text; }

    // Host is built from M and members are initialised in order of declaration, so M has to stay
    // above it.
    TTradeModel M;
    TRecordingTradeHost Host{M};
    TSymbol* Symbol = nullptr;
    TTrader* Trader = nullptr;
    TPosition* Position = nullptr;
    TPendingOrder* Order = nullptr;
};

TEST_F(OrderLockTest, AnUnmarkedOrderIsFree) {
    EXPECT_FALSE(IsOrderLocked(Host, 0, 0, true, 7));
    EXPECT_FALSE(IsOrderLocked(Host, 0, 1, true, -1));
    EXPECT_TRUE(Host.Events.isEmpty());
}

TEST_F(OrderLockTest, AMarkedPositionNamesTheNearerLevel) {
    Host.Marks << "31_105";
    struct TCase {
        double TP, SL, Bid;
        QString Want;
    };
    // At Bid 1.205 the take profit is 0.005 away and the stop loss 0.015, so the take profit is
    // named; at 1.195 it is the reverse. A level of 0 counts as not set and leaves the other one,
    // and with both at 0 the position stays locked without a notice.
    for (const TCase& C : {TCase{1.21, 1.19, 1.205, cMFStopLevelTP}, TCase{1.21, 1.19, 1.195, cMFStopLevelSL},
                           TCase{1.21, 0, 1.195, cMFStopLevelTP}, TCase{0, 1.19, 1.209, cMFStopLevelSL},
                           TCase{0, 0, 1.2, QString()}}) {
        Position->TP = C.TP;
        Position->SL = C.SL;
        Symbol->SetBid(C.Bid);
        // Events pile up in the host, so without this each case would also see the notices of the
        // cases before it.
        Host.Events.clear();
        // Shown even when no message is asked for.
        EXPECT_TRUE(IsOrderLocked(Host, 0, 0, false, 7));
        EXPECT_EQ(Host.Events, C.Want.isEmpty() ? QStringList() : QStringList{Notice(C.Want)});
    }
}

TEST_F(OrderLockTest, AMarkedSellComparesWithTheAsk) {
    TPosition* Sell = M.AddPosition(Trader, 32, Symbol, 104, 1, 100);
    Sell->TP = 1.19;
    Sell->SL = 1.21;
    Host.Marks << "32_104";
    Symbol->SetAsk(1.195); // SL - Ask 0.015 > Ask - TP 0.005: the take profit is nearer
    EXPECT_TRUE(IsOrderLocked(Host, 1, 0, true, 7));
    EXPECT_EQ(Host.Events, QStringList{Notice(cMFStopLevelTP)});
}

TEST_F(OrderLockTest, AMarkedPendingOrder) {
    Host.Marks << "41_102";
    // Kind 1 looks among the pending orders, and the account argument -1 stands for
    // Host.SelectedTraderID, which the constructor set to 7.
    EXPECT_TRUE(IsOrderLocked(Host, 0, 1, true, -1));
    EXPECT_EQ(Host.Events, QStringList{Notice(cMFStopLevelOrderPrice)});
}

TEST_F(OrderLockTest, WhatCannotBeFoundIsLocked) {
    EXPECT_TRUE(IsOrderLocked(Host, 0, 0, true, 99)); // no account
    Host.SelectedTraderID = -1;
    EXPECT_TRUE(IsOrderLocked(Host, 0, 0, true, -1)); // no account selected
    EXPECT_TRUE(IsOrderLocked(Host, 5, 0, true, 7));  // no position at that index
    EXPECT_TRUE(IsOrderLocked(Host, 0, 2, true, 7));  // no such kind of order
    // A failed lookup locks silently: none of the four refusals above leaves a notice.
    EXPECT_TRUE(Host.Events.isEmpty());
}

TEST_F(OrderLockTest, ServerPagingFindsTheOrderThroughThePage) {
    Host.IsLocalPagination = false;
    // Each page entry carries its own account and order ID, which is why the call below finds
    // position 31 although its account argument 99 matches no account.
    Host.Page = {TPageItem{7, 41, TPageItem::pkPendingOrder}, TPageItem{7, 31, TPageItem::pkPosition}};
    Host.Marks << "31_105";
    // Index 1 of the page is the position; the account's own list has nothing at index 1.
    EXPECT_TRUE(IsOrderLocked(Host, 1, 0, true, 99));
    EXPECT_EQ(Host.Events, QStringList{Notice(cMFStopLevelTP)});
}

} // namespace
