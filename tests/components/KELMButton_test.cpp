/*
 * Drives a real button in a shown, active window and checks its size, current look and click
 * count. The tests share one pattern: each builds its own form, changes settings or sends pointer,
 * key and focus events, then reads back the fill and caption the button currently shows. Looks
 * depend on pointer, focus and enabled state together, so the order of events within a test
 * matters.
 */
#include "Controls_fixture.h"

#include "components/KELMButton/KELMButton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

namespace {

QImage Arrow(QColor Color) {
    return ControlsTest::Stroke(12, Color, 2, QPolygonF({QPointF(3, 2), QPointF(8, 6), QPointF(3, 10)}));
}

// The window owns the button as its child. The click handler captures this form's address, so the
// form must stay where it was built. A failed wait for activation is recorded, but the test still
// runs on.
struct ButtonForm {
    ButtonForm() {
        Window.resize(240, 60);
        Button = new TKELMButton(&Window);
        Button->move(20, 16);
        Button->OnClick = [this](TAdvSmoothPanel*) { ++Clicks; };
        Window.show();
        Window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    }
    QWidget Window;
    TKELMButton* Button;
    int Clicks = 0;
};

} // namespace

using ButtonTest = ControlsTest;

TEST_F(ButtonTest, SizesItselfFromCaption) {
    ButtonForm F;
    EXPECT_EQ(F.Button->width(), 85); // no caption yet
    EXPECT_EQ(F.Button->height(), 28);
    F.Button->SetText(QStringLiteral("Log in"));
    // Measured with the caption's own font, so the expected sizes hold whichever font the platform
    // supplies.
    const int Text = QFontMetrics(F.Button->Caption().Font()).horizontalAdvance(QStringLiteral("Log in"));
    EXPECT_EQ(F.Button->width(), Text + 2 * 24 + 2);
    // The width is Text + 50 here, so the caption starts at (50 - 3) / 2 = 23 whatever the text's
    // length.
    EXPECT_EQ(F.Button->Caption().Left(), (F.Button->width() - Text - 3) / 2);
    EXPECT_EQ(F.Button->ButtonSettings().TextIndent(), F.Button->Caption().Left());
    EXPECT_EQ(F.Button->Caption().Top(), 5);
    SavePicture(F.Button, QStringLiteral("button_default"));

    F.Button->ButtonSettings().SetTextTop(7);
    // The height follows the text top: 32 for a top of 7, while the earlier top of 5 gives (1 + 5)
    // * 2 + 16 = 28.
    EXPECT_EQ(F.Button->height(), (1 + 7) * 2 + 16);
}

TEST_F(ButtonTest, LooksFollowPointerPressAndFocus) {
    ButtonForm F;
    F.Button->SetText(QStringLiteral("Close position"));
    MovePointer(F.Button, QPoint(10, 10));
    EXPECT_EQ(F.Button->Fill().Color(), 0xF1F3F5u);
    EXPECT_EQ(F.Button->Fill().BorderColor(), 0xAEBAC4u);
    SavePicture(F.Button, QStringLiteral("button_hover"));

    QTest::mousePress(F.Button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(F.Button->Fill().Color(), 0xF9FAFBu);
    EXPECT_EQ(F.Button->Caption().ColorStart(), 0x737373u);
    SavePicture(F.Button, QStringLiteral("button_pressed"));
    QTest::mouseRelease(F.Button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(F.Clicks, 1);
    EXPECT_EQ(F.Button->Fill().Color(), 0xF1F3F5u);

    // With the keyboard focus the hover look survives the pointer leaving.
    F.Button->setFocus();
    PointerAway(F.Button);
    EXPECT_EQ(F.Button->Fill().Color(), 0xF1F3F5u);
    // The pointer has already left, so losing the focus removes the last thing holding the hover
    // look.
    F.Window.setFocus();
    EXPECT_EQ(F.Button->Fill().Color(), 0xFFFFFFu);
    EXPECT_EQ(F.Button->Fill().BorderColor(), 0xB5C0C9u);
}

TEST_F(ButtonTest, DisabledIgnoresClicksAndEnterAndComesBackHovered) {
    ButtonForm F;
    F.Button->SetText(QStringLiteral("Buy"));
    QImage Disabled = Arrow(QColor(0xA3, 0xA3, 0xA3));
    F.Button->ButtonSettings().Pictures().DisabledPicture().SetImage(Disabled);
    F.Button->ButtonSettings().Pictures().StaticPicture().SetImage(Arrow(QColor(0x26, 0x8E, 0xD9)));
    F.Button->ButtonSettings().Pictures().SetPictureLeft(6);
    F.Button->ButtonSettings().Pictures().SetPictureTop(8);
    // With the focus left here, the hover look expected after enabling could come from it instead
    // of the pointer.
    F.Window.setFocus(); // the window gave the button the focus when it was activated
    MovePointer(F.Button, QPoint(5, 5));
    F.Button->setEnabled(false);
    EXPECT_EQ(F.Button->Fill().BorderColor(), 0xC4CDD4u);
    EXPECT_EQ(F.Button->Caption().ColorStart(), 0xA3A3A3u);
    EXPECT_EQ(F.Button->Fill().Picture().Image(), Disabled);
    SavePicture(F.Button, QStringLiteral("button_disabled"));
    F.Button->Click();
    QTest::keyClick(F.Button, Qt::Key_Return);
    EXPECT_EQ(F.Clicks, 0);

    F.Button->setEnabled(true);
    EXPECT_EQ(F.Button->Fill().Color(), 0xF1F3F5u); // hovered when it was disabled
    EXPECT_EQ(F.Button->Fill().PictureLeft(), 6);
    SavePicture(F.Button, QStringLiteral("button_glyph_hover"));
    F.Button->setFocus();
    QTest::keyClick(F.Button, Qt::Key_Return);
    EXPECT_EQ(F.Clicks, 1);
}

TEST_F(ButtonTest, OnlyTheDefaultLookShowsAFillChangeAtOnce) {
    ButtonForm F;
    MovePointer(F.Button, QPoint(5, 5));
    F.Button->ButtonSettings().FillHover().SetColor(0x00FF00);
    EXPECT_EQ(F.Button->Fill().Color(), 0xF1F3F5u);
    // A changed hover fill is picked up only when the look is entered again, hence the leave and
    // return.
    PointerAway(F.Button);
    MovePointer(F.Button, QPoint(6, 6));
    EXPECT_EQ(F.Button->Fill().Color(), 0x00FF00u);
    // The pointer is still over the button, yet a change to the default fill reaches the shown
    // fill immediately.
    F.Button->ButtonSettings().FillDefault().SetBorderColor(0x0000FF);
    EXPECT_EQ(F.Button->Fill().BorderColor(), 0x0000FFu);
}
