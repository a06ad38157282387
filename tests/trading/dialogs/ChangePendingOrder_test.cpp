// The change pending order window: the open price bounds, the volume in the account's step, the
// stops by price, points and money, the one change it sends with the order's number, and how its
// own account's messages end the wait while other accounts' do not.

#include "trading/dialogs/TradingDialogs_fixture.h"
#include "windows/RequestWait.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/MessageValues.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windowparts/ChangeStops.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace Structure;
using namespace StopsCalculator;

namespace {

constexpr int cOrder = 900;

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString Num(double Value, int Decimals) {
    return QLocale().toString(Value, 'f', Decimals);
}

// One record of message 18 (an account's pending orders).
QVariantList OrderRecord(int ID, int Kind, double Volume, double Price, double TP = 0, double SL = 0) {
    return {ID, Kind, QStringLiteral("EURUSD"), Volume, QString(), Price, 45000.0, TP, SL, QString(), 0.0};
}

QVariantList PositionsHeader(int TraderID) {
    return {TraderID, 5000.0, 0.0, 0.0, 0.0, 0.0, 0.0, QString(), 0};
}

QVariantList PositionRecord(int ID, int OrderID) {
    return {ID,        QStringLiteral("EURUSD"),
            1.0,       1.19,
            0.0,       45000.0,
            0.0,       0.0,
            1200.0,    105,
            0.0,       100000,
            QString(), 0,
            OrderID};
}

class ChangePendingOrderTest : public TradingDialogsTest {
protected:
    TPendingOrder* AddOrder(int Kind, double Price, double TP = 0, double SL = 0) {
        auto* O = new TPendingOrder(cOrder);
        O->Client = Trader;
        O->Symbol = Euro;
        O->SetOrderKind(std::uint8_t(Kind));
        O->PositionType = std::uint8_t(Kind);
        O->Volume = 1;
        O->OpenPrice = Price;
        O->TP = TP;
        O->SL = SL;
        Trader->EditPendingOrders().IsPendingOrderAdded(O);
        return O;
    }
    TChangePendingOrderForm* Open(int OrderID = cOrder) {
        return ShowChangePendingOrderForm(&Main.Owner, Main, Host(), cAccount, OrderID);
    }
    void Close(TChangePendingOrderForm* W) {
        // The test ends the window's wait as a lost link would.
        if (TRequestWait* Wait = TRequestWait::Of(W))
            Wait->Cancel();
        Main.Registry.UnlockAll();
        W->close();
        Settle();
        ASSERT_TRUE(ChangePendingOrderForm.isNull());
    }
    bool Live(TChangePendingOrderForm* W) const { return W->ChangeOrderBtn->isEnabled(); }
};

} // namespace

TEST_F(ChangePendingOrderTest, ThePriceKeepsItsBoundAndTheVolumeItsStep) {
    AddOrder(100, 1.19);
    TChangePendingOrderForm* W = Open();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->FormCaption->text(), cPPCEditOrder + QStringLiteral(" #900"));
    EXPECT_EQ(W->TypeOrderLbl->text(), cMOFBuyLimit);
    EXPECT_EQ(W->PriceOrder->Text(), Num(1.19, 5));
    EXPECT_FALSE(Live(W));
    SavePicture(W, QStringLiteral("change-order"));

    // A buy limit below Ask - 10 points; the same price typed again changes nothing.
    struct TCase {
        QString Volume;
        double Price;
        bool Live;
    };
    const TCase Cases[] = {
        {Num(1, 2), 1.19, false}, {Num(1, 2), 1.2001, false},    {Num(1, 2), 1.20009, true},
        {Num(2, 2), 1.19, true},  {Num(999.99, 2), 1.19, false}, {QStringLiteral("0"), 1.19, false},
    };
    for (const TCase& C : Cases) {
        W->VolumeOrder->SetText(C.Volume);
        W->PriceOrder->SetText(Num(C.Price, 5));
        EXPECT_EQ(Live(W), C.Live) << C.Volume.toStdString() << " " << C.Price;
    }
    W->VolumeOrder->SetText(Num(999.99, 2));
    EXPECT_EQ(W->VolumeOrder->Hint(), cMOFAvailableVolume + QLatin1Char(' ') + FormatGeneral(999.98));
    W->VolumeOrder->SetText(Num(1, 2));
    W->PriceOrder->SetText(Num(1.2001, 5));
    EXPECT_EQ(W->PriceOrder->Hint(), QStringLiteral("Prices below %1 are available").arg(Num(1.2001, 5)));
    Close(W);

    // A negative stop level counts as none; an Ask within one point leaves no price for a buy limit.
    Euro->StopLevel = -5;
    W = Open();
    W->PriceOrder->SetText(Num(1.20019, 5));
    EXPECT_TRUE(Live(W));
    W->PriceOrder->SetText(Num(1.2002, 5));
    EXPECT_FALSE(Live(W));
    Euro->SetAsk(0.00001);
    W->PriceOrder->SetText(Num(0.00001, 5));
    EXPECT_EQ(W->PriceOrder->Hint(), cMPFNoPricesAvailable);
    Close(W);

    // The account's step: 0.15 lots is no volume of a 0.1 step.
    Euro->StopLevel = 10;
    Euro->SetAsk(1.2002);
    Group->PositionStep = ps0_1;
    W = Open();
    W->VolumeOrder->SetText(QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("15"));
    EXPECT_FALSE(Live(W));
    W->VolumeOrder->SetText(Num(1.2, 1));
    EXPECT_TRUE(Live(W));
    Close(W);
}

TEST_F(ChangePendingOrderTest, StopsTakeTheirDefaultsAndConvertBetweenUnits) {
    AddOrder(100, 1.19);
    TChangePendingOrderForm* W = Open();
    TChangeStops& S = *W->Stops;
    EXPECT_EQ(S.RestrictionsType(), StopsCalculator::rtNone);
    EXPECT_FALSE(S.RestrictionsBtn->isEnabled());
    // Ticking take profit: by price, 3 stop levels (30 points) above the open price of a buy.
    S.SetTakeProfitOn(true);
    EXPECT_EQ(S.RestrictionsType(), rtPrice);
    EXPECT_EQ(S.TakeProfitEdit->Text(), Num(1.1903, 5));
    EXPECT_TRUE(Live(W));
    // 20 points above reads 20 in points and comes back as the same price.
    S.TakeProfitEdit->SetText(Num(1.1902, 5));
    S.SetRestrictionsType(rtPips);
    EXPECT_EQ(S.TakeProfitEdit->Text(), QStringLiteral("20"));
    EXPECT_NEAR(S.TakeProfitPrice(), 1.1902, 1e-9);
    SavePicture(W, QStringLiteral("change-order-points"));
    S.SetRestrictionsType(rtPrice);
    EXPECT_EQ(S.TakeProfitEdit->Text(), Num(1.1902, 5));

    // The limit itself is refused, one point beyond it passes.
    S.TakeProfitEdit->SetText(Num(1.1901, 5));
    EXPECT_FALSE(S.CheckStop(false));
    S.TakeProfitEdit->SetText(Num(1.19011, 5));
    EXPECT_TRUE(S.CheckStop(false));
    SavePicture(W, QStringLiteral("change-order-price"));

    // By profit: a stop loss is a loss, the commission taken from it.
    Euro->Commission = 7;
    S.SetStopLossOn(true);
    S.SetRestrictionsType(rtProfit);
    EXPECT_EQ(S.StopLossEdit->Text(), Num(-30 - 7, 2)); // 30 points of 100000 units, less 7
    SavePicture(W, QStringLiteral("change-order-profit"));

    // Both boxes clear: no stops, the mode button off.
    S.SetTakeProfitOn(false);
    S.SetStopLossOn(false);
    EXPECT_EQ(S.RestrictionsType(), StopsCalculator::rtNone);
    EXPECT_FALSE(S.RestrictionsBtn->isEnabled());
    EXPECT_FALSE(S.TakeProfitEdit->isEnabled());
    EXPECT_FALSE(Live(W));
    Close(W);

    // A sell limit's default take profit lies below its price.
    Trader->EditPendingOrders().DeleteByID(cOrder);
    AddOrder(101, 1.21);
    W = Open();
    W->Stops->SetTakeProfitOn(true);
    EXPECT_EQ(W->Stops->TakeProfitEdit->Text(), Num(1.2097, 5));
    Close(W);
}

TEST_F(ChangePendingOrderTest, AStopsMoneyResultStaysWithinTheOrdersRange) {
    // One lot of 100000 units at 1.19: a point is one dollar, a price unit 100000.
    AddOrder(100, 1.19);
    TChangePendingOrderForm* W = Open();
    TChangeStops& S = *W->Stops;
    S.SetTakeProfitOn(true);
    struct TCase {
        TRestrictionsType Mode;
        QString Text;
        bool Passes;
    };
    const TCase Cases[] = {
        {rtPrice, Num(1.19 + 99.99999, 5), true},   // 9,999,999.00
        {rtPrice, Num(1.19 + 100.00001, 5), false}, // 10,000,001.00
        {rtPips, QStringLiteral("9999999"), true},
        {rtPips, QStringLiteral("10000000"), false},
    };
    for (const TCase& C : Cases) {
        S.SetRestrictionsType(C.Mode);
        S.TakeProfitEdit->SetText(C.Text);
        EXPECT_EQ(S.CheckStop(false), C.Passes) << C.Text.toStdString();
        EXPECT_EQ(S.TakeProfitEdit->Hint(), C.Passes ? QString() : cMOFInvalidValue) << C.Text.toStdString();
        EXPECT_EQ(Live(W), C.Passes) << C.Text.toStdString();
    }
    // Money typed by profit goes no further than the range.
    S.SetRestrictionsType(rtProfit);
    S.TakeProfitEdit->SetText(QString());
    QTest::keyClicks(S.TakeProfitEdit->EditText(), QStringLiteral("123456789"));
    EXPECT_EQ(S.TakeProfitEdit->FloatValue(), 1234567);
    Close(W);
}

TEST_F(ChangePendingOrderTest, SendsTheChangeOnceAndOnlyItsOwnOrderListingEndsTheWait) {
    AddOrder(100, 1.19);
    TChangePendingOrderForm* W = Open();
    W->PriceOrder->SetText(Num(1.185, 5));
    W->Stops->SetStopLossOn(true);
    ASSERT_TRUE(Live(W));
    W->ChangeOrderBtnClick();
    ASSERT_EQ(Codes(), QList<int>{2008});
    const TBaseMessage& R = *Last()->Request();
    EXPECT_EQ(MessageValues::AsInteger(R, 0), cAccount);
    EXPECT_EQ(MessageValues::AsInteger(R, 1), cOrder);
    EXPECT_EQ(MessageValues::AsByte(R, 2), 100);
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(R, 4), 1.0);
    EXPECT_NEAR(MessageValues::AsDouble(R, 6), 1.185, 1e-12);
    EXPECT_NEAR(MessageValues::AsDouble(R, 8), 1.1847, 1e-9);
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TChangePendingOrderForm));
    EXPECT_EQ(W->MainButtonText(), cMOFExecution);
    EXPECT_FALSE(Live(W));
    SavePicture(W, QStringLiteral("change-order-executing"));
    W->close();
    EXPECT_TRUE(W->isVisible());
    W->ChangeOrderBtnClick();
    EXPECT_EQ(Codes().size(), 1);

    // Another account's refusal leaves it waiting; its own releases it and asks the orders again.
    const TCallbackedMessage& Own = *Last();
    auto Other =
        MakeMessage(2008, {cAccount + 1, cOrder, 100, QStringLiteral("EURUSD"), 1.0, 105, 1.185, 0.0, 0.0});
    Main.Messages.OnServerAnswer(Other.get(), nullptr, rrInvalidPrice);
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TChangePendingOrderForm));
    Main.Answer(Own, rrInvalidPrice);
    EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TChangePendingOrderForm));
    EXPECT_EQ(W->MainButtonText(), cMCPModify);
    EXPECT_EQ(Codes(), (QList<int>{2008, 2015, 2015}));
    EXPECT_TRUE(Live(W));

    // Accepted: another account's orders and its own unchanged order leave it waiting.
    W->ChangeOrderBtnClick();
    ASSERT_EQ(Codes().size(), 4);
    Main.Answer(*Last(), rrSuccess);
    Main.Push(18, QVariantList{cAccount + 1, 0} + OrderRecord(cOrder, 100, 1, 1.185, 0, 1.1847));
    Main.Push(18, QVariantList{cAccount, 0} + OrderRecord(cOrder, 100, 1, 1.19));
    Settle();
    ASSERT_FALSE(ChangePendingOrderForm.isNull());
    EXPECT_TRUE(W->IsExecuting());
    Main.Push(18, QVariantList{cAccount, 0} + OrderRecord(cOrder, 100, 1, 1.185, 0, 1.1847));
    Settle();
    EXPECT_TRUE(ChangePendingOrderForm.isNull());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cMPFOrderChangedSuccessfully));
}

TEST_F(ChangePendingOrderTest, TheOrderVanishingOrFilledClosesTheWindow) {
    // Nothing opens without the order, so no change can go out without its number.
    EXPECT_EQ(Open(), nullptr);
    EXPECT_TRUE(Codes().isEmpty());

    // Filled: the positions message names the position opened for the order.
    AddOrder(100, 1.19);
    TChangePendingOrderForm* W = Open();
    Main.Push(16, PositionsHeader(cAccount + 1) + PositionRecord(701, cOrder));
    Settle();
    ASSERT_FALSE(ChangePendingOrderForm.isNull());
    Main.Push(16, PositionsHeader(cAccount) + PositionRecord(701, cOrder));
    Settle();
    EXPECT_TRUE(ChangePendingOrderForm.isNull());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: Position #701 has been opened for order #900")));

    // Deleted: the account's orders without it lock the window and ask for the positions, which
    // close it.
    W = Open();
    ASSERT_NE(W, nullptr);
    Main.Push(18, QVariantList{cAccount, 0} + OrderRecord(cOrder + 1, 100, 1, 1.19));
    EXPECT_TRUE(W->IsWaitingForClose());
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TChangePendingOrderForm));
    EXPECT_TRUE(Codes().contains(2014));
    Main.Push(16, PositionsHeader(cAccount));
    Settle();
    EXPECT_TRUE(ChangePendingOrderForm.isNull());
    EXPECT_TRUE(
        Main.Called(QStringLiteral("Notice 3000: Order #900 has been deleted by a trader or manager")));
}

TEST_F(ChangePendingOrderTest, TheAccountListClearedLocksItUntilTheOrderIsFoundAgain) {
    AddOrder(100, 1.19);
    TChangePendingOrderForm* W = Open();
    Main.ChangePendingOrderRefreshOnLostPendingOrderReference();
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TChangePendingOrderForm));
    EXPECT_FALSE(W->PriceOrder->isEnabled());
    // All accounts' orders: found again, released.
    Main.Push(32, QVariantList{1, cAccount, cOrder, 100, QStringLiteral("EURUSD"), 1.0, 1.19, 45000.0, 0.0,
                               0.0, QString(), 0.0});
    EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TChangePendingOrderForm));
    EXPECT_TRUE(W->PriceOrder->isEnabled());
    Close(W);
}

TEST_F(ChangePendingOrderTest, MoneyAccountsChangeTheAmount) {
    Group->TradingInMoney = true;
    AddOrder(101, 1.21)->Amount = 1200;
    TChangePendingOrderForm* W = Open();
    EXPECT_EQ(W->VolumeOrder->Text(), QStringLiteral("1200"));
    EXPECT_EQ(W->VolumeLbl->text(), QStringLiteral("Amount (USD)"));
    EXPECT_FALSE(Live(W));
    W->VolumeOrder->SetText(QStringLiteral("1500"));
    EXPECT_TRUE(Live(W));
    SavePicture(W, QStringLiteral("change-order-money"));
    W->ChangeOrderBtnClick();
    ASSERT_EQ(Codes(), QList<int>{2008});
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(*Last()->Request(), 4), 1500);
    Main.Registry.UnlockAll();
    Close(W);
}
