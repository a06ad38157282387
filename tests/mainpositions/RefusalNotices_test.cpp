// A refused trade tells the manager once, in the words the result check gives each verdict: the order
// windows add no second notice of their own (two notices stacked on one another read as one garbled
// line), and the window is back to editing.

#include "mainpositions/PositionsPane_fixture.h"

#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "connections/windows/SystemMessage.h"
#include "grids/PositionGridFill.h"
#include "main/parts/MainControls.h"
#include "main/pages/PositionsPane.h"
#include "main/parts/MainMenus.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "trading/windows/NewOrder.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/NewPendingOrder.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

// Checks that a refused request yields exactly one notice and leaves its order window open and
// usable. The demo peer is told which result to give a request code, a window is opened and its
// button clicked, and the main window's trace is then read for notices. Each check notes the
// trace's length just before the click, so only later lines count. The closing timer has to run
// before the first refusal, because a modal notice would otherwise stay in front of the window.
class RefusalNoticesTest : public PositionsPaneTest {
protected:
    // The notices shown since From, in order.
    QStringList NoticesSince(qsizetype From) const {
        QStringList Shown;
        // From is a trace size taken earlier, so it is the index of the first new line. The prefix
        // is eight characters long: "Notice: Price changed" gives "Price changed".
        for (qsizetype I = From; I < Main->Trace.size(); ++I)
            if (Main->Trace[I].startsWith(QStringLiteral("Notice: ")))
                Shown << Main->Trace[I].mid(8);
        return Shown;
    }
    // A modal notice closes at once: the fixture's clock holds its own timer.
    void CloseModalNotices() {
        // Main owns the timer, so polling goes on through the whole test and ends with the main
        // window.
        auto* Poll = new QTimer(Main.get());
        QObject::connect(Poll, &QTimer::timeout, [] {
            // The cast gives null when no modal widget is active or when it is of another type, so
            // other dialogs are left alone.
            if (auto* Notice = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget()))
                Notice->close();
        });
        Poll->start(20);
    }
};

} // namespace

TEST_P(RefusalNoticesTest, EachRefusalOfAnOrderShowsItsOwnTextOnce) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    CloseModalNotices();
    const struct {
        uint8_t Result;
        const char* Notice;
    } Cases[] = {
        {160, "The order has not been executed. Try again."},
        {163, "Price changed"},
        {164, "Market is closed"},
        {166, "Not enough money"},
        {169, "The operation forbidden"},
        {171, "Stop level error"},
        {173, "Exceeded the number of orders"},
        {202, "Not enough money"},
    };
    for (const auto& C : Cases) {
        // Without the cast, uint8_t would be printed as a character rather than as a number such
        // as 160.
        SCOPED_TRACE(int(C.Result));
        Peer->RefuseRequests(1066, C.Result, 1);
        Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
        Pump();
        TNewOrderForm* F = NewOrder::Instance();
        ASSERT_NE(F, nullptr);
        F->VolumeOrder->SetText(QStringLiteral("0.10"));
        Pump();
        ASSERT_TRUE(F->OpenOrderBtn->isEnabled()) << F->VolumeOrder->Hint().toStdString();
        // Taken anew on each pass, so notices of earlier refusals are not counted again.
        const qsizetype From = Main->Trace.size();
        QTest::mouseClick(F->OpenOrderBtn, Qt::LeftButton, {}, F->OpenOrderBtn->rect().center());
        // The notice alone is not enough: the button must also be enabled again, which shows the
        // window is back to editing.
        ASSERT_TRUE(PumpUntil([&] { return !NoticesSince(From).isEmpty() && F->OpenOrderBtn->isEnabled(); }));
        // Leaves time for a second notice to arrive; comparing at once could miss it.
        Pump(200);
        // Comparing whole lists checks the text and the count together: a repeated notice makes
        // two entries and fails.
        EXPECT_EQ(NoticesSince(From), QStringList{QLatin1String(C.Notice)});
        ASSERT_EQ(NewOrder::Instance(), F) << "the refused window stays open";
        F->close();
        // The next pass must start from a new window, so this one has to be gone first.
        ASSERT_TRUE(PumpUntil([] { return !NewOrder::Instance(); }));
    }

    // The pending order window: a stop-level refusal reads as the documents spell it, once.
    Peer->RefuseRequests(1067, 171, 1);
    Main->Menus->ANewPendingOrder->trigger();
    ASSERT_FALSE(NewPendingOrderForm.isNull());
    TNewPendingOrderForm* W = NewPendingOrderForm;
    W->TypeTab->setCurrentIndex(3);
    ASSERT_TRUE(PumpUntil([&] { return W->SetButton->isEnabled(); }));
    const qsizetype From = Main->Trace.size();
    QTest::mouseClick(W->SetButton, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !NoticesSince(From).isEmpty() && W->SetButton->isEnabled(); }));
    Pump(200);
    EXPECT_EQ(NoticesSince(From), QStringList{QStringLiteral("Stop level error")});
    W->close();
    // Asks the global pointer, since W may dangle once the window has closed.
    ASSERT_TRUE(PumpUntil([] { return NewPendingOrderForm.isNull(); }));
}

TEST_P(RefusalNoticesTest, AClosedMarketRefusesACloseWithOneNotice) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    CloseModalNotices();
    const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    ASSERT_GT(T->Positions->Count(), 0);
    const int PositionID = T->Positions->Pattern(0)->ID();
    Peer->RefuseRequests(1039, 164, 1);
    // The row is looked up by ID after the rebuild, as a position's row is known only once the
    // grid is filled.
    ASSERT_TRUE(Rebuild([&] { return Fill().RowOf(prPosition, PositionID) > 0; }));
    const int Row = Fill().RowOf(prPosition, PositionID);
    // Grid rows count one ahead of the model's: grid row 1 is model row 0. Scrolling comes first
    // so that the clicked cell lies inside the viewport.
    Grid()->scrollTo(Grid()->model()->index(Row - 1, 0));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(Grid(), Fill().Indexes().Close, Row));
    ASSERT_FALSE(ClosePositionFrm.isNull());
    TClosePositionFrm* W = ClosePositionFrm;
    const qsizetype From = Main->Trace.size();
    QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !NoticesSince(From).isEmpty() && W->ClosePositionBtn->isEnabled(); }));
    Pump(200);
    EXPECT_EQ(NoticesSince(From), QStringList{QStringLiteral("Market is closed")});
    W->close();
    ASSERT_TRUE(PumpUntil([] { return ClosePositionFrm.isNull(); }));
}

// Every test runs twice, with the parameter true (named Local) and false (named Server).
INSTANTIATE_TEST_SUITE_P(Paging, RefusalNoticesTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "Local" : "Server");
                         });
