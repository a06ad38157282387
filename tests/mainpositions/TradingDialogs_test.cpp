// The trading dialogs the main window opens, end to end against the demo broker: an option bought
// from the positions menu (the account's option positions close the window), a pending order placed
// (the account's new order releases and closes the window), a recovery of positions sent once (its
// success closes the window).

#include "mainpositions/PositionsPane_fixture.h"

#include "main/pages/PositionsPane.h"
#include "main/pages/TradeActions.h"
#include "main/parts/MainMenus.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "model/nlSymbolGroups.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/RecoverPositions.h"
#include "trading/windows/clBuyOption.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The console's sessions trade around the clock, so the test does not depend on the weekday.
void TradeAroundTheClock() {
    const auto Groups = nlSymbolGroups::SymbolGroups();
    ASSERT_TRUE(Groups);
    for (int I = 0; I < Groups->Count(); ++I)
        Groups->GetItem(I)->ParseTradeMode(QStringLiteral(
            "1;0;0;23;59;2;0;0;23;59;3;0;0;23;59;4;0;0;23;59;5;0;0;23;59;6;0;0;23;59;7;0;0;23;59;"));
}

} // namespace

TEST_P(PositionsPaneTest, AnOptionBoughtFromThePositionsMenuClosesItsWindowOnTheAccountsOptions) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    TradeAroundTheClock();
    const int Before =
        Main->Session().Data->MainFilter()->GetTraderByID(AccountID)->OptionPositions->Length();
    Pane().BuyOptionItem->trigger();
    ASSERT_FALSE(BuyOptionFrm.isNull());
    TBuyOptionFrm* W = BuyOptionFrm;
    EXPECT_EQ(W->TraderID(), AccountID);
    ASSERT_TRUE(PumpUntil([&] { return W->HighBtn->isEnabled(); }))
        << W->OptionNameCmb->currentText().toStdString();
    SaveShot(W, QStringLiteral("buy-option"));
    QTest::mouseClick(W->HighBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([] { return BuyOptionFrm.isNull(); }));
    // (Under server paging the account's earlier options may arrive with the new one.)
    EXPECT_GT(Main->Session().Data->MainFilter()->GetTraderByID(AccountID)->OptionPositions->Length(),
              Before);
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TBuyOptionFrm));
}

TEST_P(PositionsPaneTest, APendingOrderPlacedFromThePositionsMenuReleasesAndClosesItsWindow) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const Structure::TTrader* Trader = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    const int Before = Trader->PendingOrders->Count();
    Main->Menus->ANewPendingOrder->trigger();
    ASSERT_FALSE(NewPendingOrderForm.isNull());
    TNewPendingOrderForm* W = NewPendingOrderForm;
    EXPECT_EQ(W->ClientID(), AccountID);
    W->TypeTab->setCurrentIndex(3);
    ASSERT_TRUE(PumpUntil([&] { return W->SetButton->isEnabled(); }));
    SaveShot(W, QStringLiteral("pending-order"));
    const QString Symbol = W->SymbolName();
    QTest::mouseClick(W->SetButton, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([] { return NewPendingOrderForm.isNull(); }));
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TNewPendingOrderForm));
    Trader = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    ASSERT_EQ(Trader->PendingOrders->Count(), Before + 1);
    bool Found = false;
    for (int I = 0; I < Trader->PendingOrders->Count(); ++I) {
        const Structure::TPendingOrder* O = Trader->PendingOrders->Pattern(I);
        Found = Found || (O->OrderKind() == 103 && O->Symbol.get() && O->Symbol->SymbolName() == Symbol);
    }
    EXPECT_TRUE(Found);
}

// A group that trades in money places a pending order for an amount: the request carries the amount
// typed, and the server's order keeps it.
TEST_P(PositionsPaneTest, APendingOrderOfAGroupTradingInMoneyCarriesTheAmount) {
    QTemporaryDir Folder;
    MoneyGroup = true;
    PeerLog = Folder.filePath(QStringLiteral("peer.log"));
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    Main->Menus->ANewPendingOrder->trigger();
    ASSERT_FALSE(NewPendingOrderForm.isNull());
    TNewPendingOrderForm* W = NewPendingOrderForm;
    EXPECT_EQ(W->VolumeLbl->text(), QStringLiteral("Amount (USD):"));
    W->TypeTab->setCurrentIndex(3);
    // A lot figure is no amount; a whole amount of 1,000 or more is.
    W->VolumeCmb->setEditText(QLocale().toString(0.5, 'f', 2));
    EXPECT_FALSE(W->SetButton->isEnabled());
    W->VolumeCmb->lineEdit()->clear();
    W->VolumeCmb->lineEdit()->setFocus();
    QTest::keyClicks(W->VolumeCmb->lineEdit(), QStringLiteral("012500"));
    EXPECT_EQ(W->VolumeCmb->currentText(), QStringLiteral("12500"));
    ASSERT_TRUE(PumpUntil([&] { return W->SetButton->isEnabled(); }));
    SaveShot(W, QStringLiteral("pending-order-money"));
    QTest::mouseClick(W->SetButton, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([] { return NewPendingOrderForm.isNull(); }));
    QStringList Sent;
    ASSERT_TRUE(PumpUntil([&] {
        QFile File(PeerLog);
        if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        for (const QString& Line : QString::fromUtf8(File.readAll()).split(QLatin1Char('\n')))
            if (Line.startsWith(QStringLiteral("1067 [")))
                Sent = Line.mid(6, Line.indexOf(QLatin1Char(']')) - 6).split(QStringLiteral(", "));
        return !Sent.isEmpty();
    }));
    EXPECT_EQ(Sent.value(0).toInt(), AccountID);
    EXPECT_DOUBLE_EQ(Sent.value(3).toDouble(), 12500);
    const double Kept = Peer->WithData([this](TDemoDataSet& D) {
        const TDemoAccount* A = D.FindAccount(AccountID);
        return A && !A->Orders.empty() ? A->Orders.back().Amount : 0.0;
    });
    EXPECT_DOUBLE_EQ(Kept, 12500);
}

TEST_P(PositionsPaneTest, ARecoverySentOnceClosesItsWindowOnSuccess) {
    ASSERT_TRUE(LoginToDemo());
    Main->TradeActions->ARecoverAssetsExecute();
    ASSERT_FALSE(RecoverPositionsForm.isNull());
    TRecoverPositionsForm* W = RecoverPositionsForm;
    W->StartDateDtp->setDate(W->StartDateDtp->date().addYears(-5));
    SaveShot(W, QStringLiteral("recover-positions"));
    QTest::mouseClick(W->RecoverBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([] { return RecoverPositionsForm.isNull(); }));
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TRecoverPositionsForm));
}
