// The change windows the positions pane's "Modify" opens, end to end against the demo broker: a
// position's volume and stop loss changed (the account's positions close the window), a refused
// change back to editing, a pending order's price and take profit changed (the account's
// orders close the window), and a stop-limit order's change refused before anything is sent.

#include "mainpositions/PositionsPane_fixture.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "main/pages/PositionsPane.h"
#include "model/Structure.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windowparts/ChangeStops.h"

#include <QLocale>
#include <QPointer>

namespace {

QString Num(double Value, int Decimals) {
    return QLocale().toString(Value, 'f', Decimals);
}

} // namespace

TEST_P(PositionsPaneTest, APositionsVolumeAndStopsChangeAndARefusalReturnsToEditing) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    int PositionID = -1;
    for (int I = 0; I < T->Positions->Count() && PositionID < 0; ++I)
        if (T->Positions->Pattern(I)->SymbolName() == QLatin1String("EURUSD"))
            PositionID = T->Positions->Pattern(I)->ID();
    ASSERT_GE(PositionID, 0);
    ASSERT_TRUE(Pane().Openers.ChangePositionOrOrder);
    Pane().Openers.ChangePositionOrOrder(AccountID, PositionID, false);
    ASSERT_FALSE(NewChangePositionForm.isNull());
    QPointer<TNewChangePositionForm> W = NewChangePositionForm;
    EXPECT_EQ(W->PositionID(), PositionID);
    const double Volume = T->Positions->ByID(PositionID)->Volume;
    W->VolumeCmbBox->SetText(Num(Volume + 0.5, 2));
    W->Stops->SetTakeProfitOn(false);
    W->Stops->SetStopLossOn(true);
    ASSERT_TRUE(PumpUntil([&] { return W->ChangePositionBtn->isEnabled(); }));

    // Refused once: back to editing, the window open and nothing changed.
    Peer->RefuseRequests(1125, ResultCodeToWire(rrTradeForbidden), 1);
    W->ChangePositionBtnClick();
    EXPECT_EQ(W->MainButtonText(), cMOFExecution);
    ASSERT_TRUE(PumpUntil([&] { return !W || W->MainButtonText() == cMCPModify; }));
    ASSERT_TRUE(W) << Main->Trace.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(NewChangePositionForm.isNull());
    SaveShot(W, QStringLiteral("change-position-refused"));
    EXPECT_DOUBLE_EQ(
        Main->Session().Data->MainFilter()->GetTraderByID(AccountID)->Positions->ByID(PositionID)->Volume,
        Volume);

    // Sent again: the positions message carrying the change closes the window.
    ASSERT_TRUE(PumpUntil([&] { return W->ChangePositionBtn->isEnabled(); }));
    const double StopLoss = W->Stops->StopLossPrice();
    W->ChangePositionBtnClick();
    ASSERT_TRUE(PumpUntil([] { return NewChangePositionForm.isNull(); })) << "the window stayed open";
    const Structure::TPosition* P =
        Main->Session().Data->MainFilter()->GetTraderByID(AccountID)->Positions->ByID(PositionID);
    ASSERT_NE(P, nullptr);
    EXPECT_NEAR(P->Volume, Volume + 0.5, 1e-9);
    EXPECT_NEAR(P->SL, StopLoss, 1e-9);
    EXPECT_EQ(P->TP, 0);
    EXPECT_TRUE(Main->Trace.contains(QStringLiteral("Notice: ") + cMCPPositionChangedSuccsess));
}

TEST_P(PositionsPaneTest, APendingOrdersPriceAndStopsChange) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    int OrderID = -1;
    // Under server paging the account's orders follow its page: they may still be on their way.
    PumpUntil([&] {
        for (int I = 0; I < T->PendingOrders->Count() && OrderID < 0; ++I)
            if (T->PendingOrders->Pattern(I)->SymbolName() == QLatin1String("EURUSD"))
                OrderID = T->PendingOrders->Pattern(I)->ID();
        return OrderID >= 0;
    });
    ASSERT_GE(OrderID, 0);
    const Structure::TPendingOrder* O = T->PendingOrders->ByID(OrderID);
    const std::uint8_t Kind = O->OrderKind();
    const double Price = O->OpenPrice;
    const int Digits = O->Symbol.get() ? O->Symbol->Digits() : 5;
    Pane().Openers.ChangePositionOrOrder(AccountID, OrderID, true);
    ASSERT_FALSE(ChangePendingOrderForm.isNull());
    QPointer<TChangePendingOrderForm> W = ChangePendingOrderForm;
    // Ten points farther from the market, on the order's own side.
    const bool Below = Kind == 100 || Kind == 103;
    const double NewPrice = Price + (Below ? -10 : 10) / std::pow(10.0, Digits);
    W->PriceOrder->SetText(Num(NewPrice, Digits));
    if (!W->Stops->TPCheck->Checked())
        W->Stops->SetTakeProfitOn(true);
    ASSERT_TRUE(PumpUntil([&] { return W->ChangeOrderBtn->isEnabled(); }))
        << W->PriceOrder->Hint().toStdString();
    const double TakeProfit = W->Stops->TakeProfitPrice();
    SaveShot(W, QStringLiteral("change-order"));
    W->ChangeOrderBtnClick();
    ASSERT_TRUE(PumpUntil([] { return ChangePendingOrderForm.isNull(); })) << "the window stayed open";
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TChangePendingOrderForm));
    O = Main->Session().Data->MainFilter()->GetTraderByID(AccountID)->PendingOrders->ByID(OrderID);
    ASSERT_NE(O, nullptr);
    EXPECT_NEAR(O->OpenPrice, NewPrice, 1e-9);
    EXPECT_NEAR(O->TP, TakeProfit, 1e-9);
    EXPECT_TRUE(Main->Trace.contains(QStringLiteral("Notice: ") + cMPFOrderChangedSuccessfully));
}

TEST_P(PositionsPaneTest, AStopLimitOrdersChangeIsNeverSent) {
    ASSERT_TRUE(LoginToDemo());
    // A buy stop limit of the account, placed at the server by some other way.
    const auto [OrderID, Price] = Peer->WithData([&](TDemoDataSet& D) {
        TDemoAccount& A = *D.FindAccount(AccountID);
        const TDemoSymbol& Euro = *D.FindSymbol(QStringLiteral("EURUSD"));
        TDemoOrder O;
        O.Symbol = Euro.Name;
        O.Kind = 104;
        O.Volume = 0.1;
        O.Price = Euro.Ask + 0.0200;
        O.OpenDate = D.StartTime() - 0.5;
        const TDemoOrder& Added = D.AddOrder(A, O);
        return std::pair{Added.ID, Added.Price};
    });
    PushOrders(AccountID);
    ASSERT_TRUE(PickAccount(AccountID));
    const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    ASSERT_TRUE(PumpUntil([&] { return T->PendingOrders->ByID(OrderID) != nullptr; }));
    Pane().Openers.ChangePositionOrOrder(AccountID, OrderID, true);
    ASSERT_FALSE(ChangePendingOrderForm.isNull());
    QPointer<TChangePendingOrderForm> W = ChangePendingOrderForm;
    const int Digits = T->PendingOrders->ByID(OrderID)->Symbol->Digits();
    W->PriceOrder->SetText(Num(Price + 0.0010, Digits));
    PumpUntil([&] { return W->ChangeOrderBtn->isEnabled(); });
    W->ChangeOrderBtnClick();
    SaveShot(W, QStringLiteral("change-stop-limit-order"));
    ASSERT_TRUE(W) << "refused before sending: the window stays";
    EXPECT_FALSE(W->IsExecuting());
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TChangePendingOrderForm));
    // Nothing was queued, so nothing can reach the server: its order keeps its price.
    EXPECT_DOUBLE_EQ(Peer->WithData([&](TDemoDataSet& D) {
        for (const TDemoOrder& O : D.FindAccount(AccountID)->Orders)
            if (O.ID == OrderID)
                return O.Price;
        return 0.0;
    }),
                     Price);
    W->close();
}
