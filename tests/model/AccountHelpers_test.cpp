/*
 * Checks two questions the model answers about an account: whether it may open one more order, and
 * whether its group trades in money. Both are put to real account objects built in the test and to
 * a null account, for which the answer must be false.
 */
#include "model/CommonFunctions_Model.h"
#include "model/KelmFunctions_Model.h"
#include "model/Structure.h"

#include "ClientLayer/Captions.h"

#include <gtest/gtest.h>

using namespace Structure;

TEST(AccountHelpers, CanOpenOrderReportsTheFirstReason) {
    struct TCase {
        bool Permission;
        double Balance;
        int MinDeposit;
        int OrderLevel;
        int Positions;
        QString Reason;
    };
    // A balance of 100 against a minimum deposit of 100 passes, as only less is refused.
    const TCase Cases[] = {
        {false, 10, 100, 5, 0, QStringLiteral("Trading on account 12 is forbidden")}, // also low equity
        {true, 10, 100, 5, 0, QStringLiteral("Equity in account 12 is less than minimum deposit")},
        {true, 100, 100, 2, 2, QStringLiteral("Maximum number of orders on account 12 has been reached")},
        {true, 100, 100, 3, 1, QString()},
    };
    for (const TCase& C : Cases) {
        TTrader T(12);
        T.TradePermission = C.Permission;
        T.CurrentSums.SumInput = C.Balance;
        T.MinDeposit = C.MinDeposit;
        T.OrderLevel = C.OrderLevel;
        // The last one counted is a pending order: 2 makes one position and one pending order,
        // which together reach the level of 2.
        for (int I = 0; I < C.Positions - 1; ++I) {
            T.Positions->IsPositionAdded(new TPosition(I));
        }
        if (C.Positions > 0) {
            T.EditPendingOrders().IsPendingOrderAdded(new TPendingOrder(100));
        }
        // The preset text shows that success empties Reason.
        QString Reason = QStringLiteral("stale");
        EXPECT_EQ(CanOpenOrder(&T, Reason), C.Reason.isEmpty());
        EXPECT_EQ(Reason, C.Reason);
    }
    QString Reason;
    EXPECT_FALSE(CanOpenOrder(nullptr, Reason));
}

TEST(AccountHelpers, TradingInMoney) {
    TTrader T(1);
    EXPECT_FALSE(IsTradingInMoney(&T));
    EXPECT_FALSE(IsTradingInMoney(nullptr));
    TGroups Groups;
    TGroup* G = Groups.Add(new TGroup(1));
    G->TradingInMoney = true;
    T.Group = G;
    EXPECT_TRUE(IsTradingInMoney(&T));
}
