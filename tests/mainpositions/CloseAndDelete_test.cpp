// Closing positions and deleting pending orders from the current positions pane, end to end
// against the demo broker: a partial and a full close (the close result's notice, the position
// reduced or gone), a refusal that leaves the window usable, an order deleted, and an order filled
// while its deletion window is open.

#include "mainpositions/PositionsPane_fixture.h"

#include "ClientLayer/Captions.h"
#include "grids/PositionGridFill.h"
#include "main/pages/PositionsPane.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/DeleteOrderMessage.h"
#include "trading/windows/DialogTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The largest position of that symbol and side: the fixture's own, not the account's random one.
const Structure::TPosition* PositionOf(const Structure::TTrader* T, const QString& Symbol,
                                       std::uint8_t Type) {
    // Positions without a symbol are skipped. The comparison is strict, so among equal volumes the
    // first one stays: 0.1, 1.0, 1.0 gives the second position. With no match the result is null.
    const Structure::TPosition* Found = nullptr;
    for (int I = 0; I < T->Positions->Count(); ++I) {
        const Structure::TPosition* P = T->Positions->Pattern(I);
        if (P->PositionType == Type && P->Symbol.get() && P->Symbol->SymbolName() == Symbol &&
            (!Found || P->Volume > Found->Volume))
            Found = P;
    }
    return Found;
}

} // namespace

class CloseAndDeleteTest : public PositionsPaneTest {
protected:
    // Looks the account up again at each call, so a check made after a server update reads the
    // data as it stands then, not through a pointer taken earlier.
    const Structure::TTrader* Account() {
        return Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    }
    // Only the beginning of the notice is compared. A caption that ends in "%s" can therefore be
    // passed with the placeholder removed, whatever value was filled in.
    bool Noticed(const QString& Prefix) {
        for (const QString& Line : Main->Trace)
            if (Line.startsWith(QStringLiteral("Notice: ") + Prefix))
                return true;
        return false;
    }
    // A click on the row's "Close" cell once the pane shows it live.
    // A trading window that closed from its button eats the rest of that click sequence, so the
    // click is a new sequence: after the double-click interval.
    void ClickClose(TPositionRowKind Kind, int ID) {
        // With an interval of 400 ms the wait is 450 ms, just long enough for the next press not
        // to count as part of a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const int Close = Fill().Indexes().Close;
        // Row 0 is the heading, so the row counts as present only when RowOf gives more than 0.
        ASSERT_TRUE(Rebuild([&] { return Fill().RowOf(Kind, ID) > 0; }));
        const int Row = Fill().RowOf(Kind, ID);
        // Grid rows include the heading and model rows do not: grid row 3 is model row 2. The row
        // is scrolled into view first because the click goes to a point of the viewport.
        Grid()->scrollTo(Grid()->model()->index(Row - 1, 0));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(Grid(), Close, Row));
    }
};

TEST_P(CloseAndDeleteTest, APartialAndAFullCloseFromThePane) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const Structure::TPosition* Pound = PositionOf(Account(), QStringLiteral("GBPUSD"), 104);
    // The id and the volume are copied now, because the close changes the position they come from.
    const int PoundID = Pound->ID();
    const double Held = Pound->Volume;
    // Half a lot is closed below, so more than that must be held or the close would not be
    // partial.
    ASSERT_GT(Held, 0.5);
    ClickClose(prPosition, PoundID);
    ASSERT_FALSE(ClosePositionFrm.isNull());
    TClosePositionFrm* W = ClosePositionFrm;
    EXPECT_EQ(W->PositionID(), PoundID);
    QTest::mouseClick(W->PartCloseRb, Qt::LeftButton);
    // Written in the default locale, so 0.5 is entered as "0.50" or "0,50" according to its
    // decimal separator.
    W->VolumeOrder->setEditText(QLocale().toString(0.5, 'f', 2));
    ASSERT_TRUE(W->ClosePositionBtn->isEnabled()) << W->VolumeHint().toStdString();
    SaveShot(W, QStringLiteral("close-position-partial"));
    QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
    // W is a plain pointer and is not cleared when the window goes, so it must not be used after
    // this wait.
    ASSERT_TRUE(PumpUntil([] { return ClosePositionFrm.isNull(); }));
    EXPECT_TRUE(Noticed(QString(cMCPartClosePositionMessage).remove(QStringLiteral("%s"))));
    const Structure::TPosition* Reduced = nullptr;
    // The reduced volume may arrive later than the window closes, so the position is looked up
    // anew at each try. With 1.5 held, 1.0 has to remain.
    EXPECT_TRUE(PumpUntil([&] {
        Reduced = Account()->Positions->ByID(PoundID);
        return Reduced && std::abs(Reduced->Volume - (Held - 0.5)) < 1e-9;
    })) << (Reduced ? Reduced->Volume : -1);

    const int EuroID = PositionOf(Account(), QStringLiteral("EURUSD"), 104)->ID();
    ClickClose(prPosition, EuroID);
    ASSERT_FALSE(ClosePositionFrm.isNull());
    // No volume is entered and the partial choice is left alone, so the whole position is closed.
    QTest::mouseClick(ClosePositionFrm->ClosePositionBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([] { return ClosePositionFrm.isNull(); }));
    EXPECT_TRUE(Noticed(QString(cMCFullClosePositionMessage).remove(QStringLiteral("%s"))));
    ASSERT_TRUE(PumpUntil([&] { return !Account()->Positions->ByID(EuroID); }));
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TClosePositionFrm));
}

// A group that trades in money closes by amount: a part of the position's margin, then the whole.
TEST_P(CloseAndDeleteTest, AGroupTradingInMoneyClosesByAmount) {
    // The peer's log lies in this folder, so the folder has to last until the final read of the
    // log. Both fixture fields are set before the login, ahead of the steps that depend on them.
    QTemporaryDir Folder;
    MoneyGroup = true;
    PeerLog = Folder.filePath(QStringLiteral("peer.log"));
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const Structure::TPosition* Pound = PositionOf(Account(), QStringLiteral("GBPUSD"), 104);
    ASSERT_NE(Pound, nullptr);
    const int PoundID = Pound->ID();
    const double Held = Pound->Volume, Margin = Pound->Margin;
    ASSERT_GT(Margin, 1000); // an amount with a group separator in view
    // Rounded down to a whole amount, so that entering it without decimals loses nothing and the
    // exact comparison with the sent value can hold: a margin of 5000.50 gives 1250.
    const double Amount = std::floor(Margin / 4);
    ClickClose(prPosition, PoundID);
    ASSERT_FALSE(ClosePositionFrm.isNull());
    TClosePositionFrm* W = ClosePositionFrm;
    EXPECT_TRUE(W->VolumeLbl->text().startsWith(cWCTAmount)) << W->VolumeLbl->text().toStdString();
    QTest::mouseClick(W->PartCloseRb, Qt::LeftButton);
    // The locale may add a group separator, so 1250 can be entered as "1,250" and the window has
    // to read it back correctly.
    W->VolumeOrder->setEditText(QLocale().toString(Amount, 'f', 0));
    ASSERT_TRUE(W->ClosePositionBtn->isEnabled()) << W->VolumeHint().toStdString();
    SaveShot(W, QStringLiteral("close-position-money"));
    QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([] { return ClosePositionFrm.isNull(); }));
    // The lots closed are the amount's share of the margin, and the rest is rounded to two
    // decimals. With 0.5 lots held on a margin of 1300, an amount of 325 closes 0.125 and leaves
    // 0.375, rounded to 0.38.
    const double Left = std::round((Held - Held * Amount / Margin) * 100) / 100;
    const Structure::TPosition* Reduced = nullptr;
    EXPECT_TRUE(PumpUntil([&] {
        Reduced = Account()->Positions->ByID(PoundID);
        return Reduced && std::abs(Reduced->Volume - Left) < 1e-9;
    })) << (Reduced ? Reduced->Volume : -1)
        << " of " << Held;
    QList<QStringList> Sent;
    // The log is read again until it holds exactly one request, and Sent keeps the last reading
    // for the checks below. Value 1 of a request is compared with the position's id, value 2 with
    // the amount.
    ASSERT_TRUE(PumpUntil([&] { return (Sent = LoggedRequests(PeerLog, 1039)).size() == 1; }));
    EXPECT_EQ(Sent[0].value(1).toInt(), PoundID);
    EXPECT_DOUBLE_EQ(Sent[0].value(2).toDouble(), Amount);

    // The whole position: its margin as it stands, not its lots.
    const double Rest = Account()->Positions->ByID(PoundID)->Margin;
    ClickClose(prPosition, PoundID);
    ASSERT_FALSE(ClosePositionFrm.isNull());
    QTest::mouseClick(ClosePositionFrm->ClosePositionBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([] { return ClosePositionFrm.isNull(); }));
    ASSERT_TRUE(PumpUntil([&] { return !Account()->Positions->ByID(PoundID); }));
    // Two requests in all: each of the two closes was sent once.
    ASSERT_TRUE(PumpUntil([&] { return (Sent = LoggedRequests(PeerLog, 1039)).size() == 2; }));
    EXPECT_NEAR(Sent[1].value(2).toDouble(), Rest, 1e-9);
}

TEST_P(CloseAndDeleteTest, ARefusedCloseLeavesTheWindowUsable) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    // Armed before the click and for one request only. Its number is the one the money test reads
    // from the peer's log as the close request.
    Peer->RefuseRequests(1039, TDemoPeer::cForbidden, 1);
    const int PoundID = PositionOf(Account(), QStringLiteral("GBPUSD"), 104)->ID();
    ClickClose(prPosition, PoundID);
    ASSERT_FALSE(ClosePositionFrm.isNull());
    TClosePositionFrm* W = ClosePositionFrm;
    QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
    // After a refusal the window stays open, so there is no closing to wait for. The release of
    // its lock is what tells that the attempt is over.
    ASSERT_TRUE(
        PumpUntil([&] { return !Main->Session().LockedWindows().IsLocked(WindowClass::TClosePositionFrm); }));
    ASSERT_FALSE(ClosePositionFrm.isNull());
    EXPECT_TRUE(W->ClosePositionBtn->isEnabled());
    EXPECT_EQ(W->ClosePositionBtn->text(), cClPFClose);
    EXPECT_TRUE(Account()->Positions->ByID(PoundID));
    QTest::mouseClick(W->CancelFormBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([] { return ClosePositionFrm.isNull(); }));
}

TEST_P(CloseAndDeleteTest, AnOrderDeletedAndAnOrderFilledWhileItsDeletionWindowIsOpen) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const Structure::TTrader* T = Account();
    // The loop below files any order that is not of kind 100 as the yen order, so it relies on
    // there being exactly these two.
    ASSERT_EQ(T->PendingOrders->Count(), 2);
    int EuroOrder = -1, YenOrder = -1;
    for (int I = 0; I < T->PendingOrders->Count(); ++I) {
        const Structure::TPendingOrder* O = T->PendingOrders->Pattern(I);
        (O->OrderKind() == 100 ? EuroOrder : YenOrder) = O->ID();
    }
    // The same cell is clicked as for a position, but on an order's row it opens the deletion
    // window.
    ClickClose(prPendingOrder, EuroOrder);
    ASSERT_FALSE(DeleteOrderMessageForm.isNull());
    EXPECT_EQ(DeleteOrderMessageForm->OrderID(), EuroOrder);
    SaveShot(DeleteOrderMessageForm, QStringLiteral("delete-order"));
    QTest::mouseClick(DeleteOrderMessageForm->DeleteOrderBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([] { return DeleteOrderMessageForm.isNull(); }));
    EXPECT_TRUE(Noticed(cFixOrderDeleted));
    EXPECT_FALSE(Account()->PendingOrders->ByID(EuroOrder));

    // The sell stop's deletion window is open when the bid falls through its price.
    ClickClose(prPendingOrder, YenOrder);
    ASSERT_FALSE(DeleteOrderMessageForm.isNull());
    Peer->WithData([](TDemoDataSet& D) {
        TDemoSymbol* Yen = D.FindSymbol(QStringLiteral("USDJPY"));
        // Bid and ask move by the same 3, so the spread stays as it was: 150.00/150.02 becomes
        // 147.00/147.02.
        Yen->Bid -= 3;
        Yen->Ask -= 3;
        return 0;
    });
    // The fill is triggered by hand, so it happens while the window is open. Nobody clicks in the
    // window this time; it has to close because its order is gone.
    Peer->FillCrossedOrders();
    ASSERT_TRUE(PumpUntil([] { return DeleteOrderMessageForm.isNull(); }));
    const Structure::TPosition* Filled = nullptr;
    // The new position's id is not known beforehand, so it is found by the order it came from.
    ASSERT_TRUE(PumpUntil([&] {
        for (int I = 0; I < Account()->Positions->Count(); ++I)
            if (Account()->Positions->Pattern(I)->OrderID == YenOrder)
                Filled = Account()->Positions->Pattern(I);
        return Filled != nullptr;
    }));
    // The caption has two placeholders. The first "%s", two characters long, is replaced by its
    // place in the text, because a plain replace would put the position's id into both; the second
    // then takes the order's id. "%s from %s" with position 7 and order 12 would give "7 from 12".
    EXPECT_TRUE(Noticed(
        QString(cMPFOrderPosition)
            .replace(cMPFOrderPosition.indexOf(QStringLiteral("%s")), 2, QString::number(Filled->ID()))
            .replace(QStringLiteral("%s"), QString::number(YenOrder))));
    // The lock must also be released when the window was closed by the fill and not by its own
    // button.
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TDeleteOrderMessageForm));
}

// A derived fixture is a suite of its own and has to be instantiated itself. Each test runs once
// with true and once with false.
INSTANTIATE_TEST_SUITE_P(Paging, CloseAndDeleteTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             // Turns the parameter into a readable ending for the test's name, so
                             // a failure shows the paging mode at once instead of an index such as
                             // /0.
                             return Info.param ? "LocalPaging" : "ServerPaging";
                         });
