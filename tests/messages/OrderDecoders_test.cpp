/*
 * Checks what two pending-order messages do to the account model: code 32, which brings orders of
 * many accounts, and code 18, which brings the full set of one account. Populate seeds account 7
 * with order 700, Decode feeds a list of values to a decoder method, and the tests then read the
 * model through Trader and Main.OwnData. Effects on windows and page grids are read from what the
 * main form recorded in Calls and Requests, so that state has to be set before Decode runs.
 */
#include "messages/Decoders_fixture.h"

#include "ClientLayer/Captions.h"

#include <climits>

using namespace DecoderRecordsFixture;

namespace {

class OrderDecodersTest : public DecoderTest {
protected:
    // Dereferences the account without a check, so the account must already be held when this is
    // called.
    QList<int> OrderIDs(int TraderID) { return IDsOf(*Trader(TraderID)->PendingOrders); }
};

TEST_F(OrderDecodersTest, OrdersOfManyAccountsSkipAnOrderHeldAlready) {
    Populate();
    // The label marks the object itself. Had the decoder put a new order 700 built from the
    // message in its place, the label would be gone.
    Trader(7)->PendingOrders->ByID(700)->LabelField = "kept";
    Decode(&TServerMessages::MesPendingOrders, 32,
           QVariantList{0} + OrdersRecord(7, 701) + OrdersRecord(7, 700) + OrdersRecord(8, 800, 103) +
               OrdersRecord(9, 900));
    EXPECT_EQ(OrderIDs(7), (QList<int>{700, 701}));
    EXPECT_EQ(Trader(7)->PendingOrders->ByID(700)->LabelField, "kept");
    ASSERT_NE(Trader(8), nullptr); // the records after the repeated one are not lost
    const Structure::TPendingOrder* O = Trader(8)->PendingOrders->ByID(800);
    EXPECT_EQ(O->OrderKind(), 103);
    EXPECT_EQ(O->PositionType, 103);
    EXPECT_EQ(O->TrailingStop, -1);
    EXPECT_EQ(O->Client, Trader(8));
    EXPECT_EQ(O->Symbol->SymbolName(), "EURUSD");
    EXPECT_EQ(O->Amount, 150.0);
    EXPECT_EQ(OrderIDs(9), QList<int>{900});
    EXPECT_EQ(Main.OwnData.OrderByID(900), Trader(9)->PendingOrders->ByID(900)); // the ID index follows
}

TEST_F(OrderDecodersTest, OrdersOfManyAccountsRefreshTheChangeWindowThatLostItsOrder) {
    Main.ChangePendingOrderTraderID = 8;
    Main.TraderIDs[WindowClass::TChangePendingOrderForm] = 8;
    Main.RefreshedOnPendingOrders = false;
    // Account 8 is not held before this message, as Populate is not called. The change window
    // stands on that account and reports that it was not refreshed, so one request with code 2014
    // has to follow.
    Decode(&TServerMessages::MesPendingOrders, 32, QVariantList{0} + OrdersRecord(8, 800));
    EXPECT_EQ(Main.Requests.Codes(), QList<int>{2014});
}

TEST_F(OrderDecodersTest, OneAccountsOrdersReplaceItsSet) {
    Populate();
    // Order 700 is not in the message, so it must leave both the account's set and the ID index,
    // while 701 and 702 come in.
    Decode(&TServerMessages::MesPendingOrder, 18,
           QVariantList{7, 0} + OrderRecord(701) + OrderRecord(702, 104));
    EXPECT_EQ(OrderIDs(7), (QList<int>{701, 702}));
    EXPECT_EQ(Main.OwnData.OrderByID(700), nullptr);
    EXPECT_EQ(Trader(7)->PendingOrders->ByID(702)->OrderKind(), 104);
    EXPECT_EQ(Trader(7)->PendingOrders->ByID(701)->OpenPrice, 1.3);

    // A header without records is a complete message: it says that the account has no orders, and
    // the set is emptied.
    Decode(&TServerMessages::MesPendingOrder, 18, {7, 0});
    EXPECT_EQ(Trader(7)->PendingOrders->Count(), 0);

    // Account 55 was not held before; the message creates it even though it brings no order.
    Decode(&TServerMessages::MesPendingOrder, 18, {55, 0});
    ASSERT_NE(Trader(55), nullptr);
}

TEST_F(OrderDecodersTest, OneAccountsOrdersCutShortChangeNothing) {
    Populate();
    const QString Before = ModelPicture(Main);
    QVariantList V = QVariantList{7, 0} + OrderRecord(701) + OrderRecord(702);
    // Record 701 is still whole and only 702 lacks its last value. The unchanged picture shows
    // that 701 is not applied on its own either: the message counts as a whole or not at all.
    V.removeLast();
    Decode(&TServerMessages::MesPendingOrder, 18, V);
    EXPECT_EQ(ModelPicture(Main), Before); // order 700 is not deleted on a message that lost a record
}

TEST_F(OrderDecodersTest, ReplacedOrderKeepsItsPageEntryOnlyInAGroupTradingByVolume) {
    struct TCase {
        int GroupID; // 0: none
        bool Kept;
    };
    // Group 3 leaves TradingInMoney unset, so the order's entry stays. Group 4 trades in money and
    // the last case has no group, and in both the entry goes.
    for (const TCase& C : std::vector<TCase>{{3, true}, {4, false}, {0, false}}) {
        TRecordingMainForm Fresh;
        TServerMessages Decoders(Fresh);
        Fresh.LocalPagination = false;
        auto* Gold = Fresh.OwnData.Groups()->Add(new Structure::TGroup(3));
        auto* Cash = Fresh.OwnData.Groups()->Add(new Structure::TGroup(4));
        Cash->TradingInMoney = true;
        Structure::TTrader* T = Fresh.OwnData.MainFilter()->AddTrader(7);
        T->Group = C.GroupID == 3 ? Gold : C.GroupID == 4 ? Cash : nullptr;
        T->EditPendingOrders().IsPendingOrderAdded(new Structure::TPendingOrder(700));
        // Position 70 is listed here although the account holds no such position. Its entry
        // survives in all three cases because an order message touches only the entries of orders.
        Fresh.PaginationPositions = {{7, 70, TPageItem::pkPosition}, {7, 700, TPageItem::pkPendingOrder}};
        auto Mess = MakeMessage(18, QVariantList{7, 0} + OrderRecord(700));
        Decoders.MesPendingOrder(*Mess);
        const std::vector<TPageItem> Expected =
            C.Kept
                ? std::vector<TPageItem>{{7, 70, TPageItem::pkPosition}, {7, 700, TPageItem::pkPendingOrder}}
                : std::vector<TPageItem>{{7, 70, TPageItem::pkPosition}};
        EXPECT_EQ(Fresh.PaginationPositions, Expected) << C.GroupID;
        if (C.Kept) { // the entry finds the new object
            EXPECT_EQ(ResolvePageItem(Fresh.OwnData, Fresh.PaginationPositions[1]),
                      T->PendingOrders->ByID(700));
        }
    }
}

TEST_F(OrderDecodersTest, PageEntriesOfOrdersGoneAreDroppedAndAnEmptyPageReloads) {
    Populate();
    Main.LocalPagination = false;
    Main.PaginatorGrid = sCoveragePositions;
    // A stop-limit order (kind 104) shares its code with a sell position: the entry knows its kind.
    Trader(7)->PendingOrders->ByID(700)->PositionType = 104;
    Main.PaginationPositions = {{7, 700, TPageItem::pkPendingOrder}};
    // The sole entry of the page belongs to order 700, which this message removes. The page is
    // then empty, and the grid named in PaginatorGrid is loaded again.
    Decode(&TServerMessages::MesPendingOrder, 18, {7, 0});
    EXPECT_TRUE(Main.PaginationPositions.empty());
    EXPECT_EQ(Main.Calls, QStringList{"BeginPage sCoveragePositions"});
}

TEST_F(OrderDecodersTest, OneAccountsOrdersTellTheTradingWindows) {
    Populate();
    Main.ShowingWindows << WindowClass::TNewOrderForm << WindowClass::TDeleteOrderMessageForm;
    Main.TraderIDs[WindowClass::TNewOrderForm] = 7;
    Main.ButtonTexts[WindowClass::TDeleteOrderMessageForm] = cMOFExecution;
    Main.DeleteOrderFrmID = 700;
    Main.TraderIDs[WindowClass::TDeleteOrderMessageForm] = 7;
    Main.ChangePendingOrderTraderID = 7;
    Main.ChangePendingOrderOrderID = 700;
    Main.RefreshedOnPendingOrder = false;
    // Leaves order 700 out, so the delete window standing on it is told to close. The comparison
    // below fixes the order of the calls as well as their text.
    Decode(&TServerMessages::MesPendingOrder, 18, QVariantList{7, 0} + OrderRecord(701, 100, "GBPUSD"));
    EXPECT_EQ(Main.Calls, (QStringList{"NewOrderCheckNeedToCloseFormAndShowMessage 1 GBPUSD 0",
                                       "IsRefreshedOnPendingOrderServerMessage",
                                       "DeleteOrderNeedToCloseFormAndShowMessage"}));
    EXPECT_EQ(Main.Requests.Codes(), QList<int>{2014});
}

} // namespace
