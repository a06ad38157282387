// The change position window: when "Modify" is live, the stops by price, pips and profit, the one
// request it sends, and how its own account's refusal and positions message end the wait while
// other accounts' answers and messages do not.

#include "trading/dialogs/TradingDialogs_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "NetworkLayer/messages/MessageValues.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windowparts/ChangeStops.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <functional>

using namespace Structure;
using namespace StopsCalculator;

namespace {

constexpr int cPosition = 700;

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString Num(double Value, int Decimals) {
    return QLocale().toString(Value, 'f', Decimals);
}

// One record of message 16 (an account's open positions) for a buy of EURUSD.
QVariantList PositionRecord(int ID, double Volume, double Open, double TP, double SL, double Swap,
                            double Commission, double OpenDate) {
    return {ID,         QStringLiteral("EURUSD"),
            Volume,     Open,
            Swap,       OpenDate,
            TP,         SL,
            1200.0,     105,
            Commission, 100000,
            QString(),  0,
            0};
}

QVariantList Header(int TraderID) {
    return {TraderID, 5000.0, 0.0, 0.0, 0.0, 0.0, 0.0, QString(), 0};
}

class ChangePositionTest : public TradingDialogsTest {
protected:
    ChangePositionTest() {
        OpenDate = DateTimeUnit::ToDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 30, 0)));
        auto* P = new TPosition(cPosition);
        P->Client = Trader;
        P->Symbol = Euro;
        P->Volume = 1;
        P->OpenPrice = 1.195;
        P->OpenDate = OpenDate;
        P->Swap = -0.5;
        P->Commission = 3;
        P->Margin = 1200;
        P->PositionType = 105;
        P->OpenContractSize = 100000;
        Trader->Positions->IsPositionAdded(P);
    }
    TNewChangePositionForm* Open(int PositionID = cPosition) {
        return ShowChangePositionForm(&Main.Owner, Main, Host(), cAccount, PositionID);
    }
    void Close(TNewChangePositionForm* W) {
        W->close();
        Settle();
        ASSERT_TRUE(NewChangePositionForm.isNull());
    }
    bool Live(TNewChangePositionForm* W) const { return W->ChangePositionBtn->isEnabled(); }
    double OpenDate = 0;
};

} // namespace

TEST_F(ChangePositionTest, ModifyIsLiveExactlyWhileSomethingDiffersAndEveryInputPasses) {
    TNewChangePositionForm* W = Open();
    ASSERT_NE(W, nullptr);
    EXPECT_FALSE(Live(W));
    EXPECT_EQ(W->VolumeCmbBox->Text(), Num(1, 2));
    EXPECT_EQ(W->OpenPriceSpinEdit->Text(), Num(1.195, 5));
    EXPECT_EQ(W->OpenDatePicker->date(), QDate(2024, 3, 1));
    EXPECT_EQ(W->OpenTimeSpinEdit->time(), QTime(10, 30, 0));
    EXPECT_EQ(W->CurrentPriceLbl->text(), Num(1.2, 5));
    SavePicture(W, QStringLiteral("change-position"));

    // Each input alone: changed, it makes the window modified; back to the position's, not.
    struct TCase {
        const char* Name;
        std::function<void(bool Change)> Set;
    };
    const TCase Cases[] = {
        {"volume", [W](bool C) { W->VolumeCmbBox->SetText(Num(C ? 2 : 1, 2)); }},
        {"open price", [W](bool C) { W->OpenPriceSpinEdit->SetText(Num(C ? 1.196 : 1.195, 5)); }},
        {"date", [W](bool C) { W->OpenDatePicker->setDate(QDate(2024, 3, C ? 2 : 1)); }},
        {"time", [W](bool C) { W->OpenTimeSpinEdit->setTime(QTime(10, 30, C ? 1 : 0)); }},
        {"swap", [W](bool C) { W->SwapSpinEdit->SetText(Num(C ? -0.75 : -0.5, 2)); }},
        {"commission", [W](bool C) { W->CommissionSpinEdit->SetText(Num(C ? 4 : 3, 2)); }},
        {"take profit", [W](bool C) { W->Stops->SetTakeProfitOn(C); }},
        {"stop loss", [W](bool C) { W->Stops->SetStopLossOn(C); }},
    };
    for (const TCase& C : Cases) {
        C.Set(true);
        EXPECT_TRUE(Live(W)) << C.Name;
        C.Set(false);
        EXPECT_FALSE(Live(W)) << C.Name;
    }

    // An input in error keeps it off whatever else differs.
    W->VolumeCmbBox->SetText(Num(2, 2));
    W->CommissionSpinEdit->SetText(QString());
    EXPECT_FALSE(Live(W));
    EXPECT_EQ(W->CommissionSpinEdit->Hint(), cMCPSpecifyCommission);
    W->CommissionSpinEdit->SetText(Num(3, 2));
    W->VolumeCmbBox->SetText(QString());
    EXPECT_EQ(W->VolumeCmbBox->Hint(), cMOFSpecifyVolume);
    EXPECT_FALSE(Live(W));
    W->VolumeCmbBox->SetText(Num(1, 2));

    // The server's day and time are the latest an opening may have; its own moment passes.
    W->OpenDatePicker->setDate(QDate(2024, 3, 5));
    EXPECT_FALSE(W->DateHint().isEmpty());
    EXPECT_FALSE(Live(W));
    W->OpenDatePicker->setDate(QDate(2024, 3, 4));
    W->OpenTimeSpinEdit->setTime(QTime(12, 0, 0));
    EXPECT_TRUE(W->TimeHint().isEmpty());
    EXPECT_TRUE(Live(W));
    W->OpenTimeSpinEdit->setTime(QTime(12, 0, 1));
    EXPECT_EQ(W->TimeHint(), cMCPTimeAvailableUpTo + QStringLiteral(" 12:00:00"));
    EXPECT_FALSE(Live(W));
    // Told as every field tells it: beside the field and on the button held off.
    EXPECT_EQ(ToldReason(W->OpenTimeSpinEdit), W->TimeHint());
    EXPECT_EQ(ToldReason(W->ChangePositionBtn), W->TimeHint());
    // The time rule holds only on the server's day.
    W->OpenDatePicker->setDate(QDate(2024, 3, 3));
    EXPECT_TRUE(W->TimeHint().isEmpty());
    EXPECT_EQ(ToldReason(W->OpenTimeSpinEdit), QString());
    EXPECT_TRUE(Live(W));
    Close(W);
}

TEST_F(ChangePositionTest, StopsConvertBetweenPricePipsAndProfitAndKeepTheStopLevel) {
    TNewChangePositionForm* W = Open();
    TChangeStops& S = *W->Stops;
    EXPECT_EQ(S.RestrictionsType(), rtPrice);
    EXPECT_FALSE(S.RestrictionsBtn->isEnabled());

    // The open price 50 points from the market: a new take profit counts 3 x 3 x 10 points from Bid.
    S.SetTakeProfitOn(true);
    EXPECT_TRUE(S.RestrictionsBtn->isEnabled());
    EXPECT_EQ(S.TakeProfitEdit->Text(), Num(1.2009, 5));
    // Near the market the default counts from the open price: a stop loss 30 points below it.
    W->OpenPriceSpinEdit->SetText(Num(1.1999, 5));
    S.SetStopLossOn(true);
    EXPECT_EQ(S.StopLossEdit->Text(), Num(1.1996, 5));

    // A take profit 25 points above the open price reads 25 in pips, a profit in money, and the
    // same price again.
    S.TakeProfitEdit->SetText(Num(1.20015, 5));
    S.SetRestrictionsType(rtPips);
    EXPECT_EQ(S.TakeProfitEdit->Text(), QStringLiteral("25"));
    EXPECT_EQ(S.StopLossEdit->Text(), QStringLiteral("30"));
    EXPECT_EQ(S.TPCheck->Caption(),
              cWCTTradePositionsFormTP + QStringLiteral(" (") + cMCPPips + QLatin1Char(')'));
    SavePicture(W, QStringLiteral("change-position-pips"));
    S.SetRestrictionsType(rtProfit);
    // 25 points of 1 lot (100000 units) less the commission 3 plus the swap -0.5.
    EXPECT_EQ(S.TakeProfitEdit->Text(), Num(25 - 3 - 0.5, 2));
    EXPECT_EQ(S.TPCheck->Caption(), cWCTTradePositionsFormTP + QStringLiteral(" (USD)"));
    SavePicture(W, QStringLiteral("change-position-profit"));
    S.SetRestrictionsType(rtPrice);
    EXPECT_EQ(S.TakeProfitEdit->Text(), Num(1.20015, 5));
    EXPECT_NEAR(S.TakeProfitPrice(), 1.20015, 1e-9);

    // The limits count from the market (Bid 1.20000, stop level 10 points), not the open price.
    struct TCase {
        double TakeProfit, StopLoss;
        bool Valid;
    };
    const TCase Cases[] = {
        {1.2001, 1.1996, false}, {1.20011, 1.1996, true}, {1.20015, 1.1999, false}, {1.20015, 1.19989, true}};
    for (const TCase& C : Cases) {
        S.TakeProfitEdit->SetText(Num(C.TakeProfit, 5));
        S.StopLossEdit->SetText(Num(C.StopLoss, 5));
        EXPECT_EQ(S.Check(), C.Valid) << C.TakeProfit << " " << C.StopLoss;
    }
    S.TakeProfitEdit->SetText(Num(1.2001, 5));
    S.CheckStop(false);
    EXPECT_EQ(S.TakeProfitEdit->Hint(),
              QStringLiteral("Values above %1 are available").arg(FormatGeneral(1.2001)));
    SavePicture(W, QStringLiteral("change-position-price"));

    // Unticking a box that held the position's level makes the window modified.
    Close(W);
    Trader->Positions->ByID(cPosition)->TP = 1.21;
    W = Open();
    EXPECT_TRUE(W->Stops->TPCheck->Checked());
    EXPECT_FALSE(Live(W));
    W->Stops->SetTakeProfitOn(false);
    EXPECT_TRUE(Live(W));
    Close(W);
}

TEST_F(ChangePositionTest, WithoutStopLevelTheDefaultComesFromTheMarket) {
    Euro->StopLevel = 0;
    TNewChangePositionForm* W = Open();
    W->Stops->SetTakeProfitOn(true);
    EXPECT_EQ(W->Stops->TakeProfitEdit->Text(), Num(1.20009, 5)); // Bid + 3 x 3 points
    W->Stops->SetRestrictionsType(rtPips);
    W->Stops->SetTakeProfitOn(false);
    W->Stops->SetTakeProfitOn(true);
    EXPECT_EQ(W->Stops->TakeProfitEdit->Text(), QStringLiteral("3"));
    Close(W);
}

TEST_F(ChangePositionTest, SendsOnceAndOnlyItsOwnRefusalOrPositionsMessageEndsTheWait) {
    TNewChangePositionForm* W = Open();
    W->VolumeCmbBox->SetText(Num(1.5, 2));
    W->Stops->SetStopLossOn(true);
    ASSERT_TRUE(Live(W));
    W->ChangePositionBtnClick();
    ASSERT_EQ(Codes(), QList<int>{1125});
    const TBaseMessage& R = *Last()->Request();
    EXPECT_EQ(MessageValues::AsDouble(R, 0), cPosition);
    EXPECT_EQ(MessageValues::AsDouble(R, 1), cAccount);
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(R, 2), 0);
    EXPECT_NEAR(MessageValues::AsDouble(R, 3), 1.1991,
                1e-9); // Bid 1.2 less 3 x 30 points: far from the market
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(R, 4), 1.5);
    EXPECT_NEAR(MessageValues::AsDouble(R, 5), 1.195, 1e-12);
    EXPECT_NEAR(MessageValues::AsDouble(R, 6), OpenDate, 1e-9);
    EXPECT_EQ(MessageValues::AsBoolean(R, 9), false);
    // Sent once: a refused change is not tried again behind the window's back.
    EXPECT_EQ(Last()->RepeatCount(), 1);
    EXPECT_EQ(W->MainButtonText(), cMOFExecution);
    EXPECT_FALSE(Live(W));
    SavePicture(W, QStringLiteral("change-position-executing"));

    // A quote does not re-enable it; a second press sends nothing.
    W->RefreshOnQuote(QStringLiteral("EURUSD"));
    EXPECT_FALSE(Live(W));
    W->ChangePositionBtnClick();
    EXPECT_EQ(Codes().size(), 1);

    // Another account's refusal leaves it waiting; its own (any result) returns it to editing.
    auto Other = MakeMessage(
        1125, {double(cPosition), double(cAccount + 1), 0.0, 0.0, 1.0, 1.2, 45000.0, 0.0, 0.0, false});
    Main.Messages.OnServerAnswer(Other.get(), nullptr, rrQuoteIsChanged);
    EXPECT_EQ(W->MainButtonText(), cMOFExecution);
    Main.Answer(*Last(), rrStopLevelError);
    EXPECT_EQ(W->MainButtonText(), cMCPModify);
    EXPECT_TRUE(Live(W));
    // A refusal the result check ends early returns it as well.
    W->ChangePositionBtnClick();
    ASSERT_EQ(Codes().size(), 2);
    Main.Answer(*Last(), rrTradeForbidden);
    EXPECT_EQ(W->MainButtonText(), cMCPModify);

    // Success: another account's positions leave it, its own listing without the change too;
    // the position carrying what was sent closes it.
    W->ChangePositionBtnClick();
    ASSERT_EQ(Codes().size(), 3);
    const double SL = MessageValues::AsDouble(*Last()->Request(), 3);
    Main.Answer(*Last(), rrSuccess);
    Main.Push(16, Header(cAccount + 1) + PositionRecord(cPosition, 1.5, 1.195, 0, SL, -0.5, 3, OpenDate));
    Main.Push(16, Header(cAccount) + PositionRecord(cPosition, 1, 1.195, 0, 0, -0.5, 3, OpenDate));
    Settle();
    ASSERT_FALSE(NewChangePositionForm.isNull());
    EXPECT_EQ(W->MainButtonText(), cMOFExecution);
    Main.Push(16, Header(cAccount) + PositionRecord(cPosition, 1.5, 1.195, 0, SL, -0.5, 3, OpenDate));
    Settle();
    EXPECT_TRUE(NewChangePositionForm.isNull());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cMCPPositionChangedSuccsess));
}

// A change of the open time alone is done only once a listing carries that time: the position
// listed again as it was is no success.
TEST_F(ChangePositionTest, AChangedOpenTimeIsToldDoneOnlyFromAListingThatCarriesIt) {
    TNewChangePositionForm* W = Open();
    W->OpenTimeSpinEdit->setTime(QTime(10, 45, 0));
    ASSERT_TRUE(Live(W));
    W->ChangePositionBtnClick();
    ASSERT_EQ(Codes(), QList<int>{1125});
    const double Sent = MessageValues::AsDouble(*Last()->Request(), 6);
    EXPECT_NEAR(Sent, OpenDate + 15.0 / 1440, 1e-9);
    Main.Answer(*Last(), rrSuccess);
    Main.Push(16, Header(cAccount) + PositionRecord(cPosition, 1, 1.195, 0, 0, -0.5, 3, OpenDate));
    Settle();
    ASSERT_FALSE(NewChangePositionForm.isNull()) << "told done from a listing without the new time";
    Main.Push(16, Header(cAccount) + PositionRecord(cPosition, 1, 1.195, 0, 0, -0.5, 3, Sent));
    Settle();
    EXPECT_TRUE(NewChangePositionForm.isNull());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cMCPPositionChangedSuccsess));
}

TEST_F(ChangePositionTest, AVanishedPositionClosesTheWindowAndNothingOpensWithoutOne) {
    EXPECT_EQ(Open(cPosition + 1), nullptr);
    EXPECT_TRUE(NewChangePositionForm.isNull());

    TNewChangePositionForm* W = Open();
    Main.Push(16, Header(cAccount) + PositionRecord(cPosition + 5, 1, 1.195, 0, 0, 0, 0, OpenDate));
    Settle();
    EXPECT_TRUE(NewChangePositionForm.isNull());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") +
                            QStringLiteral("Position %1 not found").arg(cPosition)));
    EXPECT_TRUE(Codes().isEmpty());
    (void)W;
}

TEST_F(ChangePositionTest, AVolumeOutsideTheAccountsStepIsRefused) {
    Group->PositionStep = ps0_1;
    TNewChangePositionForm* W = Open();
    W->VolumeCmbBox->SetText(QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("15"));
    if (Live(W))
        W->ChangePositionBtnClick();
    EXPECT_TRUE(Codes().isEmpty());
    W->VolumeCmbBox->SetText(Num(1.2, 1));
    ASSERT_TRUE(Live(W));
    W->ChangePositionBtnClick();
    EXPECT_EQ(Codes(), QList<int>{1125});
    Close(W);
}

TEST_F(ChangePositionTest, MoneyAccountsEditTheAmount) {
    Group->TradingInMoney = true;
    TNewChangePositionForm* W = Open();
    EXPECT_EQ(W->VolumeCmbBox->Text(), QStringLiteral("1200"));
    EXPECT_FALSE(W->MarginCheck->isVisible());
    EXPECT_TRUE(W->CalcVolumeLbl->isVisible());
    EXPECT_EQ(W->VolumeLbl->text(), QStringLiteral("Amount (USD)"));
    SavePicture(W, QStringLiteral("change-position-money"));
    Close(W);
}

// A manager's keys, as typed, into a stop box of a five-digit symbol that was never switched between
// modes: the decimal point is taken and the request carries the level typed.
TEST_F(ChangePositionTest, AStopTypedIntoAFreshWindowKeepsItsDecimalPoint) {
    TSymbol* Aussie = AddSymbol(QStringLiteral("AUDUSD"), 0.65, 0.6502, 5, 10);
    struct TCase {
        int PositionType;
        bool StopLoss;
    };
    // A buy's take profit and a sell's stop loss lie above the market.
    const TCase Cases[] = {{105, false}, {104, true}};
    int ID = cPosition + 10;
    for (const TCase& C : Cases) {
        auto* P = new TPosition(++ID);
        P->Client = Trader;
        P->Symbol = Aussie;
        P->Volume = 0.1;
        P->OpenPrice = 0.66;
        P->OpenDate = OpenDate;
        P->Margin = 65.2;
        P->PositionType = C.PositionType;
        P->OpenContractSize = 100000;
        Trader->Positions->IsPositionAdded(P);
        const qsizetype Sent = Codes().size();

        TNewChangePositionForm* W = Open(ID);
        ASSERT_NE(W, nullptr);
        W->show();
        TChangeStops& S = *W->Stops;
        TKELMSpinEdit* Edit = C.StopLoss ? S.StopLossEdit : S.TakeProfitEdit;
        C.StopLoss ? S.SetStopLossOn(true) : S.SetTakeProfitOn(true);
        QLineEdit* Line = Edit->EditText();
        Line->setFocus();
        Line->selectAll();
        QTest::keyClick(Line, Qt::Key_Delete);
        QTest::keyClicks(Line, QStringLiteral("0.70000"));
        EXPECT_EQ(Edit->Text(), Num(0.7, 5)) << C.PositionType;
        EXPECT_DOUBLE_EQ(Edit->FloatValue(), 0.7);
        SavePicture(W, QStringLiteral("change-position-typed-stop-%1").arg(C.PositionType));
        ASSERT_TRUE(Live(W)) << C.PositionType;
        W->ChangePositionBtnClick();
        ASSERT_EQ(Codes().size(), Sent + 1);
        ASSERT_EQ(Codes().back(), 1125);
        const TBaseMessage& R = *Last()->Request();
        EXPECT_NEAR(MessageValues::AsDouble(R, C.StopLoss ? 3 : 2), 0.7, 1e-12);
        EXPECT_DOUBLE_EQ(MessageValues::AsDouble(R, C.StopLoss ? 2 : 3), 0);
        Main.Answer(*Last(), rrTradeForbidden);
        Close(W);
    }
}

// On a cross whose profit converts through another symbol's price, the stops' profit is the
// position's own profit at that level: the window and the grids convert the same way.
TEST_F(ChangePositionTest, AStopsProfitOnACrossIsThePositionsProfitAtThatLevel) {
    TSymbol* Pound = AddSymbol(QStringLiteral("GBPUSD"), 1.25, 1.2502, 5, 10);
    TSymbol* Cross = AddSymbol(QStringLiteral("EURGBP"), 0.86, 0.8602, 5, 10);
    Cross->QuoteSymbol = Pound;
    Cross->QuoteSymbolLocation = 1;
    auto* P = new TPosition(cPosition + 20);
    P->Client = Trader;
    P->Symbol = Cross;
    P->Volume = 1;
    P->OpenPrice = 0.855;
    P->OpenDate = OpenDate;
    P->Margin = 1000;
    P->PositionType = 105;
    P->OpenContractSize = 100000;
    Trader->Positions->IsPositionAdded(P);
    // 500 points of 100000 units, in pounds, at 1.25 dollars a pound.
    ASSERT_NEAR(P->Profit(), 625, 1e-6);

    TNewChangePositionForm* W = Open(cPosition + 20);
    ASSERT_NE(W, nullptr);
    EXPECT_TRUE(W->ProfitLbl->text().contains(Num(625, 2)));
    TChangeStops& S = *W->Stops;
    S.SetTakeProfitOn(true);
    S.TakeProfitEdit->SetText(Num(0.86, 5));
    EXPECT_TRUE(S.TPProfitLbl->text().contains(Num(625, 2))) << S.TPProfitLbl->text().toStdString();
    S.SetRestrictionsType(rtProfit);
    EXPECT_EQ(S.TakeProfitEdit->Text(), Num(625, 2));
    // And back: 625 by profit is the level 0.86 again.
    S.SetRestrictionsType(rtPrice);
    EXPECT_EQ(S.TakeProfitEdit->Text(), Num(0.86, 5));
    SavePicture(W, QStringLiteral("change-position-cross"));
    Close(W);
}
