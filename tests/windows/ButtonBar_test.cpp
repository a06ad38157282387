// The button-bar layout.

#include "KelmTypes_fixture.h"

#include "ClientLayer/ui/KelmTypes_Widgets.h"
#include "platform/widgets/AdvGlowImageButton.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The application object before any member widget.
struct TWithApplication : ::testing::Test {
    // A base constructor runs before the members of the derived class are built, and Qt aborts
    // when a QWidget is made without a QApplication.
    TWithApplication() { EnsureKelmTypesApplication(); }
};

class ButtonBar : public TWithApplication {
protected:
    ButtonBar() {
        Bar.resize(600, 40);
        Bar.setFrameShape(QFrame::StyledPanel);
    }
    // Bar is the parent and deletes the button. The starting width of 10 is below the floor of 75,
    // so a fitted width can only come from the layout.
    TAdvGlowButton* Button(const QString& Caption, int Tag) {
        auto* B = new TAdvGlowButton(&Bar);
        B->SetCaption(Caption);
        B->setGeometry(0, 8, 10, 24);
        SetControlTag(B, Tag);
        return B;
    }
    // A caption whose text is at least Pixels wide in the button's font.
    static QString CaptionOfWidth(const QWidget* W, int Pixels) {
        // Measured letter by letter, so the caption is wide enough whichever font the machine has.
        QString Text;
        while (QFontMetrics(W->font()).horizontalAdvance(Text) < Pixels)
            Text += u'm';
        return Text;
    }
    static int FittedWidth(const TAdvGlowButton* B) {
        // The text plus 20 pixels, but at least 75: a text of 60 gives 80, a text of 40 gives 75.
        return std::max(QFontMetrics(B->font()).horizontalAdvance(B->Caption()) + 20, 75);
    }
    QFrame Bar;
};

} // namespace

TEST_F(ButtonBar, LeftAlignedByTagWithTrailingControls) {
    // Made out of Tag order, so that placing by order of creation would fail the checks.
    TAdvGlowButton* Third = Button({}, 2);
    TAdvGlowButton* First = Button(QStringLiteral("OK"), 0);
    TAdvGlowButton* Second = Button({}, 1);
    // A text of at least 60 needs at least 80 pixels, which lifts the width above the floor of 75.
    Second->SetCaption(CaptionOfWidth(Second, 60));
    Third->SetCaption(CaptionOfWidth(Third, 80));
    auto* Status = new QLabel(QStringLiteral("1/3"), &Bar); // neither a button nor a panel
    Status->setGeometry(0, 8, 30, 24);
    SetControlTag(Status, -1);
    auto* Frame = new QFrame(&Bar); // a panel: gap 6
    Frame->setGeometry(0, 8, 40, 24);
    SetControlTag(Frame, -2);

    ResizeMenuButton(&Bar, false, false, 75);

    EXPECT_EQ(First->x(), 5);
    EXPECT_EQ(First->width(), 75);
    EXPECT_EQ(Second->x(), 5 + 75 + 5);
    EXPECT_EQ(Second->width(), FittedWidth(Second));
    EXPECT_EQ(Third->x(), Second->x() + Second->width() + 5);
    EXPECT_EQ(Third->width(), FittedWidth(Third));
    // Tag < 0 from the right edge, the most negative rightmost.
    EXPECT_EQ(Frame->x(), 600 - 40 - 6);
    // The panel stands at 600 - 40 - 6 = 554 and the label at 554 - 30 - 3 = 521.
    EXPECT_EQ(Status->x(), Frame->x() - 30 - 3);
    EXPECT_EQ(Status->width(), 30);
    SaveKelmTypesPng(&Bar, QStringLiteral("button_bar_left"));
}

TEST_F(ButtonBar, RightAlignedHiddenSameTagAndBlankButtons) {
    TAdvGlowButton* Ok = Button(QStringLiteral("OK"), 0);
    TAdvGlowButton* Cancel = Button(QStringLiteral("Cancel"), 1);
    TAdvGlowButton* Hidden = Button(QStringLiteral("Hidden"), 2);
    Hidden->hide();
    TAdvGlowButton* Replaced = Button(QStringLiteral("Earlier"), 3);
    // A position the layout would not give, so an unchanged x shows that the button was passed
    // over.
    Replaced->move(123, 8);
    TAdvGlowButton* Later = Button(QStringLiteral("Later"), 3);
    TAdvGlowButton* Blank = Button({}, 4);
    Blank->move(321, 8);
    auto* Other = new QLabel(QStringLiteral("x"), &Bar);
    Other->setGeometry(222, 8, 20, 24);
    SetControlTag(Other, 5);

    ResizeMenuButton(&Bar, true, true, 75);

    // From the right edge leftwards, in Tag order.
    EXPECT_EQ(Ok->x(), 600 - 75 - 5);
    EXPECT_EQ(Cancel->x(), Ok->x() - 75 - 5);
    // The three stand at 520, 440 and 360. The hidden button of Tag 2 takes no room, or this one
    // would be at 280.
    EXPECT_EQ(Later->x(), Cancel->x() - 75 - 5);
    EXPECT_EQ(Replaced->x(), 123); // only the later control of a Tag is placed
    EXPECT_TRUE(Hidden->isHidden());
    EXPECT_EQ(Blank->x(), 321); // OnlyGlowButtons: a blank button stays
    EXPECT_EQ(Other->x(), 222); // and so does any other control
    SaveKelmTypesPng(&Bar, QStringLiteral("button_bar_right"));
}

TEST_F(ButtonBar, ImagesAndMarginsWidenOrNarrowTheGap) {
    TAdvGlowButton* WithImage = Button(QString(), 0);
    WithImage->SetCaption(CaptionOfWidth(WithImage, 70));
    WithImage->SetImageIndex(3);
    // FitButtonWidth sets this through a reference: it goes in as 0 and comes back as 5.
    int Gap = 0;
    FitButtonWidth(WithImage, Gap, 75);
    EXPECT_EQ(Gap, 5);
    // An image raises the extra width from 20 to 32, so a text of 70 gives 102.
    EXPECT_EQ(WithImage->width(),
              QFontMetrics(WithImage->font()).horizontalAdvance(WithImage->Caption()) + 32);

    TAdvGlowButton* Blank = Button({}, 1);
    Blank->resize(33, 24);
    FitButtonWidth(Blank, Gap, 75);
    EXPECT_EQ(Blank->width(), 33); // nothing to measure

    TAdvGlowButton* Close = Button(QStringLiteral("Close"), -1);
    Close->SetAlignWithMargins(true);
    Close->SetAlignMargins(QMargins(2, 3, 3, 3));
    ResizeMenuButton(&Bar, false, false, 75);
    // The left margin of 2 comes off the gap of 5: 600 - 75 - 3 = 522, where a button without
    // margins would stand at 520.
    EXPECT_EQ(Close->x(), 600 - 75 - (5 - 2));
}
