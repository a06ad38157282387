// The new order window end to end against the demo peer: opened by the trade tab's action for the
// chosen account, a market order and a pending order each close the window with their notice and
// show up in the current positions pane; a refused order leaves the window open with the server's
// reason.

#include "mainpositions/PositionsPane_fixture.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "grids/PositionGridFill.h"
#include "main/parts/MainControls.h"
#include "main/pages/PositionsPane.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "trading/windows/NewOrder.h"

#include <QAction>
#include <QTest>

namespace {

QSet<int> PositionIDs(const Structure::TTrader* T) {
    QSet<int> IDs;
    for (int I = 0; T && I < T->Positions->Count(); ++I)
        IDs.insert(T->Positions->Pattern(I)->ID());
    return IDs;
}

QSet<int> OrderIDs(const Structure::TTrader* T) {
    QSet<int> IDs;
    for (int I = 0; T && I < T->PendingOrders->Count(); ++I)
        IDs.insert(T->PendingOrders->Pattern(I)->ID());
    return IDs;
}

} // namespace

TEST_P(PositionsPaneTest, NewOrdersFromTheTradeTabReachTheServerAndThePane) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    ASSERT_NE(T, nullptr);
    auto OpenWindow = [&]() -> TNewOrderForm* {
        Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
        Pump();
        return NewOrder::Instance();
    };
    auto Send = [&](TNewOrderForm* F) {
        QTest::mouseClick(F->OpenOrderBtn, Qt::LeftButton, {}, F->OpenOrderBtn->rect().center());
    };
    auto Noticed = [&](const QString& Text) { return Main->Trace.contains(QStringLiteral("Notice: ") + Text); };

    // A market buy.
    TNewOrderForm* F = OpenWindow();
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->TraderID(), AccountID);
    F->VolumeOrder->SetText(QStringLiteral("0.10"));
    Pump();
    ASSERT_TRUE(F->OpenOrderBtn->isEnabled()) << F->VolumeOrder->Hint().toStdString();
    const QSet<int> PositionsBefore = PositionIDs(T);
    Send(F);
    SaveShot(F, QStringLiteral("new-order-executing"));
    ASSERT_TRUE(PumpUntil([] { return !NewOrder::Instance(); })) << "the market order's window stayed open";
    T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    const QSet<int> NewPositions = PositionIDs(T) - PositionsBefore;
    ASSERT_EQ(NewPositions.size(), 1);
    const Structure::TPosition* Opened = T->Positions->ByID(*NewPositions.begin());
    EXPECT_EQ(Opened->PositionType, 105);
    EXPECT_DOUBLE_EQ(Opened->Volume, 0.1);
    EXPECT_TRUE(Noticed(NewOrderChecks::FormatS(cMOFPositionOpenedByPrice, {FormatGeneral(Opened->OpenPrice)})));
    const int PositionID = Opened->ID();
    EXPECT_TRUE(Rebuild([&] { return Pane().GetRowPosition(PositionID) > 0; })) << "the pane shows no new position";

    // A pending sell at its default price, three stop levels above the Bid.
    F = OpenWindow();
    ASSERT_NE(F, nullptr);
    F->SetOperationTrade(otSell);
    F->SetOrderType(NewOrderChecks::otPendingOrder);
    Pump();
    ASSERT_TRUE(F->OpenOrderBtn->isEnabled()) << F->PriceOrder->Hint().toStdString();
    const QSet<int> OrdersBefore = OrderIDs(T);
    Send(F);
    ASSERT_TRUE(PumpUntil([] { return !NewOrder::Instance(); })) << "the pending order's window stayed open";
    EXPECT_TRUE(Noticed(cMOFOrderPlacedSuccessfully));
    T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    const QSet<int> NewOrders = OrderIDs(T) - OrdersBefore;
    ASSERT_EQ(NewOrders.size(), 1);
    const int OrderID = *NewOrders.begin();
    EXPECT_EQ(T->PendingOrders->ByID(OrderID)->OrderKind(), 101);
    EXPECT_TRUE(Rebuild([&] { return Pane().GetRowPendingOrder(OrderID) > 0; })) << "the pane shows no new order";

    // The server refuses the next market order for lack of money: the window stays with the reason.
    Peer->RefuseRequests(1066, ResultCodeToWire(rrMarginLevel), 1);
    F = OpenWindow();
    ASSERT_NE(F, nullptr);
    const QSet<int> Held = PositionIDs(Main->Session().Data->MainFilter()->GetTraderByID(AccountID));
    Send(F);
    ASSERT_TRUE(PumpUntil([&] { return F->Status() == cMOFDoBuy.toUpper(); })) << F->Status().toStdString();
    EXPECT_TRUE(NewOrder::Instance());
    EXPECT_TRUE(Noticed(QStringLiteral("Not enough money")));
    EXPECT_TRUE(F->OpenOrderBtn->isEnabled());
    EXPECT_EQ(PositionIDs(Main->Session().Data->MainFilter()->GetTraderByID(AccountID)), Held);
    SaveShot(F, QStringLiteral("new-order-refused"));
    F->close();
    Pump();
    EXPECT_FALSE(NewOrder::Instance());
}
