// The demo peer's accounts as it ships them. Accounts 100001 and 100005 hold CFD positions whose
// margin (a CFD's price times its units, no leverage) is far beyond their equity: New order refuses
// every volume for them and Buy option its two directions, and each says why, on the field that
// refuses and on the send buttons it holds off, the reason shown once beside the field. An account
// whose positions hold little margin (100004) may trade: the refusal is the account's, not the
// window's.

#include "typedinput/TypedInput_fixture.h"

#include "ClientLayer/Captions.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMHint/FieldReason.h"
#include "main/pages/PositionsPane.h"
#include "main/parts/MainControls.h"
#include "trading/windows/NewOrder.h"
#include "trading/windows/clBuyOption.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

class DemoRefusalsTest : public TypedInputTest {
protected:
    // The pointer moved onto Control through its window, the focus taken off every field.
    void PointAt(QWidget* Control) {
        QWidget* W = Control->window();
        W->setFocus();
        // From a corner of the window: a move to where the pointer already is moves nothing.
        QTest::mouseMove(W->windowHandle(), QPoint(2, 2));
        QTest::mouseMove(W->windowHandle(), Control->mapTo(W, Control->rect().center()));
        Pump();
    }
    // Reason shows once about the window W: at Field when given (beside it), else at the control
    // pointed at.
    void ExpectShownOnce(QWidget* W, const QString& Reason, QWidget* Field) {
        const QList<QRect> Shown = ShownReasons(W, Reason);
        ASSERT_EQ(Shown.size(), 1) << Reason.toStdString() << (Field ? " at the field: " : " at the button: ") << Hints(W);
        if (Field)
            ExpectBeside(W, Field, Shown.front());
    }
};

TEST_P(DemoRefusalsTest, AnAccountBeyondItsMarginIsRefusedWithTheReasonOnTheFieldAndItsButtons) {
    DemoOptions = TDemoOptions{};
    ASSERT_TRUE(LoginToDemo());
    Main->Session().UseOptions = true;
    const QString Funds = cMOFNotEnoughFreeFunds;
    for (const int ID : {100001, 100005, 100004}) {
        SCOPED_TRACE(ID);
        const bool Refused = ID != 100004;
        ASSERT_TRUE(PickAccount(ID));

        Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
        ASSERT_TRUE(PumpUntil([] { return NewOrder::Instance() && NewOrder::Instance()->isVisible(); }));
        TNewOrderForm* Order = NewOrder::Instance();
        Order->activateWindow();
        QApplication::setActiveWindow(Order);
        EXPECT_EQ(SaidOn(Order->VolumeOrder), Refused ? Funds : QString());
        EXPECT_EQ(Order->OpenOrderBtn->isEnabled(), !Refused);
        EXPECT_EQ(ToldReason(Order->OpenOrderBtn), Refused ? Funds : QString());
        if (Refused) {
            // The held-off button pointed at says why; a volume typed is refused for the same reason,
            // told at the field, not again at the button.
            PointAt(Order->OpenOrderBtn);
            ExpectShownOnce(Order, Funds, nullptr);
            SaveWithNotices(Order, QStringLiteral("demo-refused-new-order-button-%1").arg(ID));
            TypeOver(Order->VolumeOrder->Edit(), QStringLiteral("1"));
            Pump();
            ExpectShownOnce(Order, Funds, Order->VolumeOrder->Edit());
            SaveWithNotices(Order, QStringLiteral("demo-refused-new-order-volume-%1").arg(ID));
        }
        Order->close();
        ASSERT_TRUE(PumpUntil([] { return !NewOrder::Instance(); }));

        Pane().BuyOptionItem->trigger();
        ASSERT_TRUE(PumpUntil([] { return BuyOptionFrm && BuyOptionFrm->isVisible(); }));
        TBuyOptionFrm* Option = BuyOptionFrm;
        Option->activateWindow();
        QApplication::setActiveWindow(Option);
        for (QPushButton* B : {Option->LowBtn, Option->HighBtn}) {
            EXPECT_EQ(B->isEnabled(), !Refused) << B->objectName().toStdString();
            EXPECT_EQ(ToldReason(B), Refused ? Funds : QString()) << B->objectName().toStdString();
        }
        EXPECT_EQ(ToldReason(Option->SumCmb), Refused ? Funds : QString());
        if (Refused) {
            PointAt(Option->HighBtn);
            ExpectShownOnce(Option, Funds, nullptr);
            SaveWithNotices(Option, QStringLiteral("demo-refused-buy-option-button-%1").arg(ID));
            TypeOver(Option->SumCmb->lineEdit(), QStringLiteral("10"));
            Pump();
            ExpectShownOnce(Option, Funds, Option->SumCmb->lineEdit());
            SaveWithNotices(Option, QStringLiteral("demo-refused-buy-option-sum-%1").arg(ID));
        }
        Option->close();
        ASSERT_TRUE(PumpUntil([] { return BuyOptionFrm.isNull(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Paging, DemoRefusalsTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Local"); });

} // namespace
