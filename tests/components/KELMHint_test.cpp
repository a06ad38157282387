/*
 * Checks the balloon that explains a field: its place and size, its error colours, that showing it
 * takes no focus, and how long a told reason stays. HintDialog supplies a window with one field
 * and a hint attached to it; a test places the window with ShowAt, sets the text, then calls
 * ShowHint and reads the geometry. The test of told reasons uses TellReason and HoldOffButton
 * instead and looks for whichever balloon is visible on a control.
 */
#include "Controls_fixture.h"

#include "components/KELMHint/FieldReason.h"
#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// A dialog with a field the hint explains.
struct HintDialog {
    HintDialog() {
        Window.resize(260, 80);
        Field = new QLineEdit(&Window);
        Field->setGeometry(20, 20, 200, 28);
        Hint = new TKELMHint(Field);
    }
    // Must run before ShowHint, as the expected positions are taken from the field's place on the
    // screen. The focus is set after the wait, because a widget only holds the focus once its
    // window is active.
    void ShowAt(QPoint ScreenPos) {
        Window.move(ScreenPos);
        Window.show();
        Window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        Field->setFocus();
    }
    QWidget Window;
    QLineEdit* Field;
    TKELMHint* Hint;
};

} // namespace

using HintTest = ControlsTest;

// The balloon starts 4 pixels under the 28 pixel high field. Its width is 203 with a label of 184,
// and its height is the label's plus 8 + 3.
TEST_F(HintTest, SitsUnderItsControlSizedByShadowAndText) {
    HintDialog D;
    D.ShowAt(QPoint(100, 100));
    D.Hint->SetHintText(QStringLiteral("Volume too small"));
    D.Hint->ShowHint();
    const QPoint Field = D.Field->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(D.Hint->geometry().topLeft(), QPoint(Field.x(), Field.y() + 28 + 4));
    EXPECT_EQ(D.Hint->width(), 203);
    EXPECT_EQ(D.Hint->Label()->width(), 184);
    // Taken from the label's own font, so the expected height follows whatever font the machine
    // supplies.
    const int Line = QFontMetrics(D.Hint->Label()->font()).height();
    EXPECT_EQ(D.Hint->Label()->height(), Line);
    EXPECT_EQ(D.Hint->height(), Line + 8 + 3);
    EXPECT_EQ(D.Hint->Container()->height(), D.Hint->height());
    SavePicture(D.Hint, QStringLiteral("hint_normal"));

    // A longer reason wraps onto more lines and the balloon grows with it.
    D.Hint->SetHintText(
        QStringLiteral("Stop loss must be at least 15 points below the current bid price of the symbol"));
    D.Hint->ShowHint();
    EXPECT_GT(D.Hint->Label()->height(), Line);
    EXPECT_EQ(D.Hint->height(), D.Hint->Label()->height() + 8 + 3);
    SavePicture(D.Hint, QStringLiteral("hint_wrapped"));
}

// Setting the flag to the value it already has must not touch the fill, which the change counter
// shows by staying at 0.
TEST_F(HintTest, ErrorFlagSwitchesColoursOnlyOnChange) {
    HintDialog D;
    D.ShowAt(QPoint(100, 100));
    D.Hint->SetHintText(QStringLiteral("Invalid price"));
    int Changes = 0;
    D.Hint->Container()->Fill().OnChange = [&] { ++Changes; };
    D.Hint->SetIsError(false);
    EXPECT_EQ(Changes, 0);
    TKELMHintAppearance Red;
    Red.SetErrorBackgroundColor(0x463CDD);
    // The new look is given while the hint is not in error; setting the flag afterwards must pick
    // up its colours. Only the error background was changed, so the white text comes from the
    // default look.
    D.Hint->SetHintAppearance(Red);
    D.Hint->SetIsError(true);
    D.Hint->ShowHint();
    EXPECT_EQ(D.Hint->Container()->Fill().BorderColor(), 0x463CDDu);
    EXPECT_EQ(D.Hint->Container()->Fill().Color(), 0x463CDDu);
    EXPECT_EQ(D.Hint->Label()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(D.Hint->Label()->text(), QStringLiteral("Invalid price"));
    SavePicture(D.Hint, QStringLiteral("hint_error"));
}

TEST_F(HintTest, ShowingLeavesFocusAndActiveWindowAlone) {
    HintDialog D;
    D.ShowAt(QPoint(100, 100));
    QTest::keyClicks(D.Field, QStringLiteral("12"));
    D.Hint->SetHintText(QStringLiteral("Typing continues"));
    D.Hint->ShowHint();
    // Lets pending activation and focus events run first, so that a late loss of focus would be
    // seen by the checks below.
    QApplication::processEvents();
    EXPECT_TRUE(D.Hint->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), D.Field);
    EXPECT_EQ(QApplication::activeWindow(), &D.Window);
    QTest::keyClicks(D.Field, QStringLiteral("3"));
    EXPECT_EQ(D.Field->text(), QStringLiteral("123"));
}

// Near the right edge the 260 wide window sticks out, and a 203 wide balloon starting at the field
// would cross the edge, so it has to shift left. Near the bottom there is no room under the field,
// so it has to go above.
TEST_F(HintTest, StaysOnScreenAtEveryEdge) {
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* Name;
        QPoint WindowPos;
    } Cases[] = {
        {"hint_edge_top_left", Area.topLeft()},
        {"hint_edge_top_right", QPoint(Area.right() - 150, Area.top())},
        {"hint_edge_bottom_left", QPoint(Area.left(), Area.bottom() - 60)},
        {"hint_edge_bottom_right", QPoint(Area.right() - 150, Area.bottom() - 60)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        HintDialog D;
        D.ShowAt(C.WindowPos);
        D.Hint->SetHintText(QStringLiteral("Price out of range"));
        D.Hint->ShowHint();
        const QRect Hint = D.Hint->geometry();
        // Read back from the shown window, so the expected side follows where the field really is
        // and not where it was asked to be.
        const QRect Field(D.Field->mapToGlobal(QPoint(0, 0)), D.Field->size());
        EXPECT_TRUE(Area.contains(Hint)) << Hint.x() << "," << Hint.y();
        EXPECT_FALSE(Hint.intersects(Field));
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1 in the checks
        // below. A balloon placed under the field would end on row Field.bottom() + 4 + height,
        // which is what is compared with the last free row.
        if (Field.bottom() + 4 + Hint.height() <= Area.bottom())
            EXPECT_EQ(Hint.top(), Field.bottom() + 1 + 4); // under the field
        else
            EXPECT_EQ(Hint.bottom(), Field.top() - 1 - 4); // above it
        SavePicture(D.Hint, QString::fromLatin1(C.Name));
    }
}

// An error balloon of the default look must show its reason: text and background differ.
// A plain field's reason, once told while the manager works in it, stays beside it until it is
// mended, wherever the pointer and the focus go; a held-off button tells its own while pointed at.
TEST_F(HintTest, AFieldsReasonStaysUntilMendedAButtonsGoesWithThePointer) {
    HintDialog D;
    auto* Button = new QPushButton(QStringLiteral("Send"), &D.Window);
    Button->setGeometry(20, 50, 80, 24);
    D.ShowAt(QPoint(100, 100));
    const QString Why = QStringLiteral("Empty field");
    TellReason(D.Field, Why);
    HoldOffButton(Button, false, QStringLiteral("Something else"));
    // HintDialog has already attached a hint to the field, so the search goes by visibility and
    // not by mere existence. Only direct children count, and null means that no balloon is
    // showing.
    const auto Balloon = [](QWidget* Control) -> TKELMHint* {
        for (TKELMHint* H : Control->findChildren<TKELMHint*>(Qt::FindDirectChildrenOnly))
            if (H->isVisible())
                return H;
        return nullptr;
    };
    ASSERT_TRUE(Balloon(D.Field)) << "told while the manager works in the field";
    EXPECT_EQ(Balloon(D.Field)->HintText(), Why);
    EXPECT_FALSE(Balloon(Button));
    // Takes away both focus and pointer, the two things that could otherwise be what keeps the
    // field's balloon open.
    D.Field->clearFocus();
    MovePointer(Button, QPoint(5, 5));
    EXPECT_TRUE(Balloon(D.Field)) << "the field left, its reason went before it was mended";
    EXPECT_TRUE(Balloon(Button)) << "a button held off says why while pointed at";
    PointerAway(Button);
    EXPECT_FALSE(Balloon(Button));
    EXPECT_TRUE(Balloon(D.Field));
    // An empty reason is the sign that the field is mended; it hides the balloon and clears what
    // ToldReason returns.
    TellReason(D.Field, QString());
    EXPECT_FALSE(Balloon(D.Field)) << "mended, its reason goes";
    EXPECT_EQ(ToldReason(D.Field), QString());
}

// Needs no window, as it only compares the default colours in pairs. Equal colours would make the
// text invisible; how strong the contrast is remains untested.
TEST(HintAppearanceTest, DefaultErrorLookIsReadable) {
    TKELMHintAppearance Look;
    EXPECT_NE(Look.ErrorTextColor(), Look.ErrorBackgroundColor());
    EXPECT_NE(Look.TextColor(), Look.BackgroundColor());
}
