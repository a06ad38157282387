/*
 * Drives radio buttons and check boxes by mouse, keyboard, clock and code, then checks their
 * checked state, glyph index, click count and painted colours. The tests with widgets build a
 * RadioForm, add buttons to it, show it and only then send input, because focus and hover need a
 * live window. Add gives each button its style, group and image list, and the clicks of a form's
 * buttons land in one shared counter. The pointer, the beeps of time and the saved pictures come
 * from the fixture and a manual clock, so results do not hang on real time. Two tests call the
 * colour and drawing functions directly.
 */
#include "Controls_fixture.h"

#include "components/KELMRadioButton/KELMRadioButton.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

namespace {

// A dialog with radio pairs and check boxes set up as the program's dialogs set them: white
// fills, glyphs from an image list, the caption beside them.
class RadioForm {
public:
    // The two lists are filled in opposite order: Radios takes its four `true` glyphs before the
    // `false` ones, Checks the `false` ones first. Add pairs each list with its own index layout,
    // so swapping two of these loops would make the buttons show the wrong glyph while index
    // comparisons still passed.
    RadioForm() : Radios(14, 14), Checks(14, 14) {
        for (int Look = 0; Look < 4; ++Look)
            Radios.Add(ControlsTest::Glyph(1, true, Look));
        for (int Look = 0; Look < 4; ++Look)
            Radios.Add(ControlsTest::Glyph(1, false, Look));
        for (int Look = 0; Look < 4; ++Look)
            Checks.Add(ControlsTest::Glyph(0, false, Look));
        for (int Look = 0; Look < 4; ++Look)
            Checks.Add(ControlsTest::Glyph(0, true, Look));
        Window.resize(360, 200);
        QPalette White = Window.palette();
        // The form has to be truly painted white, hence the auto fill below: transparent buttons
        // let it show through, and DrawEventAndCornerCut compares cut corner pixels with
        // Qt::white.
        White.setColor(QPalette::Window, Qt::white);
        Window.setPalette(White);
        Window.setAutoFillBackground(true);
    }

    // Without a Parent the button goes on Window. The parent matters twice: it owns the button, so
    // tests never delete one, and together with Group it decides which radio buttons exclude each
    // other.
    TKELMRadioButton* Add(const QString& Caption, TAdvButtonStyle Style, int Group, QPoint At,
                          QWidget* Parent = nullptr) {
        auto* B = new TKELMRadioButton(Parent ? Parent : &Window);
        B->SetStyle(Style);
        B->SetGroupIndex(Group);
        B->SetImages(Style == bsCheck ? &Checks : &Radios);
        B->SetImageIndexes(Style == bsCheck ? TKELMRadioButtonImageIndexes::CheckBoxLayout()
                                            : TKELMRadioButtonImageIndexes::RadioLayout());
        B->Appearance().SetAll({clWhite, clWhite, clWhite, clWhite, clWhite});
        B->SetTransparent(true);
        B->SetLayout(blGlyphLeftAdjusted);
        B->SetCaption(Caption);
        B->move(At);
        // The handler holds a pointer to this form, so the form must stay where it was built while
        // its buttons live. A test that adds several buttons reads the sum of their clicks.
        B->OnClick = [this](QWidget*) { ++Clicks; };
        return B;
    }

    // Call it after adding the buttons: a child made once its parent is visible stays hidden until
    // shown itself. Waiting for activation matters to the keyboard tests, as setFocus gives real
    // focus only in an active window.
    void Show() {
        Window.show();
        Window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    }

    QWidget Window;
    TImageList Radios;
    TImageList Checks;
    int Clicks = 0;
};

} // namespace

using RadioButtonTest = ControlsTest;

// Live, Demo and Elsewhere share group index 1, but Elsewhere sits on another parent; Lots and
// Money share Live's parent but have index 2. A click on Demo must therefore uncheck Live alone.
TEST_F(RadioButtonTest, GroupIsExclusiveByParentAndGroupIndex) {
    RadioForm F;
    auto* Live = F.Add(QStringLiteral("Live"), bsButton, 1, QPoint(10, 10));
    auto* Demo = F.Add(QStringLiteral("Demo"), bsButton, 1, QPoint(10, 40));
    auto* Lots = F.Add(QStringLiteral("Lots"), bsButton, 2, QPoint(180, 10));
    auto* Money = F.Add(QStringLiteral("Money"), bsButton, 2, QPoint(180, 40));
    // Being on the stack and declared after F, this panel is destroyed first and takes itself off
    // the window's child list. Declared before F, it would be deleted by the window as well.
    QWidget Other(&F.Window);
    Other.setGeometry(0, 100, 360, 60);
    auto* Elsewhere = F.Add(QStringLiteral("Other panel"), bsButton, 1, QPoint(10, 10), &Other);
    F.Show();
    Live->SetChecked(true);
    Lots->SetChecked(true);
    Elsewhere->SetChecked(true);

    Click(Demo, QPoint(5, 12));
    EXPECT_TRUE(Demo->Checked());
    EXPECT_FALSE(Live->Checked());
    EXPECT_TRUE(Lots->Checked());
    EXPECT_TRUE(Elsewhere->Checked());
    // One click, although three buttons were checked by code before it: SetChecked does not call
    // OnClick.
    EXPECT_EQ(F.Clicks, 1);
    EXPECT_EQ(Demo->State(), absExclusive);
    EXPECT_EQ(Live->State(), absUp);

    // The checked one stays checked when clicked again.
    Click(Demo, QPoint(5, 12));
    EXPECT_TRUE(Demo->Checked());
    // The click is reported even though it changed no state.
    EXPECT_EQ(F.Clicks, 2);

    Click(Money, QPoint(5, 12));
    EXPECT_TRUE(Money->Checked());
    EXPECT_FALSE(Lots->Checked());
    EXPECT_TRUE(Demo->Checked());
    // Taking the pointer off both clicked buttons keeps a hover look out of the picture and lets
    // the glyph checks below expect the default images.
    PointerAway(Money);
    PointerAway(Demo);
    SavePicture(&F.Window, QStringLiteral("radio_groups"));

    // Checking by code unchecks the rest of the group at once.
    Live->SetChecked(true);
    EXPECT_FALSE(Demo->Checked());
    EXPECT_EQ(Demo->ImageIndex(), Demo->ImageIndexes().ImageIndexUnselectedDefault);
    EXPECT_EQ(Live->ImageIndex(), Live->ImageIndexes().ImageIndexSelectedDefault);
}

// A group of one with AllowAllUp set: the second click unchecks the button, where the previous
// test's Demo stayed checked.
TEST_F(RadioButtonTest, AllowAllUpLetsTheCheckedOneGo) {
    RadioForm F;
    auto* Only = F.Add(QStringLiteral("Optional"), bsButton, 1, QPoint(10, 10));
    Only->SetAllowAllUp(true);
    F.Show();
    Click(Only, QPoint(5, 12));
    EXPECT_TRUE(Only->Checked());
    Click(Only, QPoint(5, 12));
    EXPECT_FALSE(Only->Checked());
}

// Covers a press on the box with the release elsewhere. The press has already toggled it, so the
// question is whether that toggle survives: with group 1 it stays, with group 0 it is taken back.
// In neither case does a click count.
TEST_F(RadioButtonTest, CheckBoxReleasedOutsideDependsOnGroupIndex) {
    struct Case {
        int Group;
        bool Expected;
    } Cases[] = {{1, true}, {0, false}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Group);
        RadioForm F;
        auto* Box = F.Add(QStringLiteral("Stop loss"), bsCheck, C.Group, QPoint(10, 10));
        F.Show();
        // FCursor is kept in step with the synthetic events, first on the box and later far away,
        // so that position and event agree about where the pointer is.
        FCursor = Box->mapToGlobal(QPoint(5, 5));
        QTest::mousePress(Box, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(Box->Checked()); // a check box toggles on the press
        FCursor = QPoint(-1000, -1000);
        // The x of 400 is in the box's own coordinates; with the box at 10 that is 410 in a window
        // 360 wide, clearly outside.
        QTest::mouseMove(Box, QPoint(400, 5));
        QTest::mouseRelease(Box, Qt::LeftButton, {}, QPoint(400, 5));
        EXPECT_EQ(Box->Checked(), C.Expected);
        EXPECT_EQ(F.Clicks, 0);
    }
}

TEST_F(RadioButtonTest, PicturesFollowHoverPressAndDisabling) {
    RadioForm F;
    auto* Box = F.Add(QStringLiteral("Take profit"), bsCheck, 1, QPoint(10, 10));
    auto* Radio = F.Add(QStringLiteral("Partial close"), bsButton, 1, QPoint(10, 40));
    F.Show();
    const auto& I = Box->ImageIndexes();
    EXPECT_EQ(Box->ImageIndex(), I.ImageIndexUnselectedDefault);
    SavePicture(Box, QStringLiteral("check_unchecked"));

    MovePointer(Box, QPoint(5, 12));
    EXPECT_EQ(Box->ImageIndex(), I.ImageIndexUnselectedHover);
    SavePicture(Box, QStringLiteral("check_unchecked_hover"));

    // Pressed, a check box previews the state it toggles to.
    QTest::mousePress(Box, Qt::LeftButton, {}, QPoint(5, 12));
    EXPECT_EQ(Box->ImageIndex(), I.ImageIndexUnselectedPressed);
    QTest::mouseRelease(Box, Qt::LeftButton, {}, QPoint(5, 12));
    EXPECT_TRUE(Box->Checked());
    // The pointer is still over the box after the release, so the hover glyph of the new state is
    // due, not the default one.
    EXPECT_EQ(Box->ImageIndex(), I.ImageIndexSelectedHover);
    SavePicture(Box, QStringLiteral("check_checked_hover"));
    PointerAway(Box);
    EXPECT_EQ(Box->ImageIndex(), I.ImageIndexSelectedDefault);
    EXPECT_TRUE(Box->Checked()); // leaving after the click keeps its state
    SavePicture(Box, QStringLiteral("check_checked"));

    Box->setEnabled(false);
    EXPECT_EQ(Box->ImageIndex(), I.ImageIndexSelectedDisabled);
    SavePicture(Box, QStringLiteral("check_checked_disabled"));
    // Disabling stops input, not code: SetChecked still changes the state, and the glyph moves to
    // the other disabled image.
    Box->SetChecked(false);
    EXPECT_EQ(Box->ImageIndex(), I.ImageIndexUnselectedDisabled);
    SavePicture(Box, QStringLiteral("check_unchecked_disabled"));

    Radio->SetChecked(true);
    SavePicture(Radio, QStringLiteral("radio_checked"));
    Radio->setEnabled(false);
    EXPECT_EQ(Radio->ImageIndex(), Radio->ImageIndexes().ImageIndexSelectedDisabled);
    SavePicture(Radio, QStringLiteral("radio_checked_disabled"));
}

TEST_F(RadioButtonTest, KeyboardSpaceAndEnter) {
    RadioForm F;
    auto* Box = F.Add(QStringLiteral("Save password"), bsCheck, 1, QPoint(10, 10));
    auto* Full = F.Add(QStringLiteral("Full close"), bsButton, 1, QPoint(10, 40));
    auto* Part = F.Add(QStringLiteral("Partial close"), bsButton, 1, QPoint(10, 70));
    F.Show();
    EXPECT_EQ(Box->focusPolicy(), Qt::NoFocus); // never a tab stop
    // Qt's NoFocus policy only bars focus by Tab and click; a direct setFocus still works, which
    // is how the test gets keys to the button.
    Box->setFocus();
    QTest::keyClick(Box, Qt::Key_Space);
    EXPECT_TRUE(Box->Checked());
    QTest::keyClick(Box, Qt::Key_Space);
    EXPECT_FALSE(Box->Checked());

    Full->SetChecked(true);
    Full->setFocus();
    QTest::keyClick(Full, Qt::Key_Space);
    EXPECT_TRUE(Full->Checked()); // Space on a checked radio button changes nothing
    Part->setFocus();
    QTest::keyClick(Part, Qt::Key_Space);
    EXPECT_TRUE(Part->Checked());
    EXPECT_FALSE(Full->Checked());

    // Enter on the active radio button is taken and does nothing.
    EXPECT_TRUE(Part->IsActive());
    // Sent by hand rather than with keyClick, so the test can read afterwards whether the event
    // was accepted. An ignored key press would travel on to the parent widget.
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Part, &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    EXPECT_TRUE(Part->Checked());
    // None of the Space presses above counted as a click, even where they changed the checked
    // state.
    EXPECT_EQ(F.Clicks, 0);
}

// The hover step moves by one per millisecond between 0 and 100. Entering for 40 ms gives 40, and
// 200 ms more stops at 100; leaving for 60 ms gives 100 - 60 = 40, and the next 200 ms stop at 0.
TEST_F(RadioButtonTest, AnimationRunsOnTheClockAndEnds) {
    TManualClock Clock;
    RadioForm F;
    auto* Box = F.Add(QStringLiteral("Margin"), bsCheck, 1, QPoint(10, 10));
    F.Show();
    MovePointer(Box, QPoint(5, 12));
    Clock.Advance(40);
    EXPECT_EQ(Box->StepHover(), 40);
    Clock.Advance(200);
    EXPECT_EQ(Box->StepHover(), 100);
    PointerAway(Box);
    Clock.Advance(60);
    EXPECT_EQ(Box->StepHover(), 40);
    Clock.Advance(200);
    EXPECT_EQ(Box->StepHover(), 0);
}

TEST_F(RadioButtonTest, AutoSizeFromImageAndCaption) {
    RadioForm F;
    auto* Box = F.Add(QStringLiteral("Robot trading"), bsCheck, 1, QPoint(10, 10));
    Box->SetLayout(blGlyphLeft);
    Box->SetAutoSize(true);
    F.Show();
    // Measured with the box's own font, since caption widths differ between machines. The rest of
    // the width is a fixed 30 pixels, 14 of them the image; the height is that of the image alone.
    const int Text = QFontMetrics(Box->font()).horizontalAdvance(QStringLiteral("Robot trading"));
    EXPECT_EQ(Box->width(), Text + 14 + 8 + 3 + 3 + 2);
    EXPECT_EQ(Box->height(), 14);
    SavePicture(Box, QStringLiteral("check_autosize"));
}

// Step is the share of the first colour in percent, held to 100 at most, and clNone on one side
// yields the other colour whole. In the last row 0x64 is 100 and 0xC8 is 200, so half of each
// gives 150, or 0x96.
TEST(RadioButtonColours, MixAndShade) {
    struct Case {
        TColor A, B;
        int Step;
        TColor Expected;
    } Mix[] = {
        {0x0000FF, 0xFF0000, 100, 0x0000FF}, {0x0000FF, 0xFF0000, 0, 0xFF0000},
        {0x0000FF, 0xFF0000, 150, 0x0000FF}, {clNone, 0xFF0000, 50, 0xFF0000},
        {0x0000FF, clNone, 50, 0x0000FF},    {0x000064, 0x0000C8, 50, 0x000096},
    };
    for (const Case& C : Mix)
        EXPECT_EQ(MixColors(C.A, C.B, C.Step), C.Expected) << C.Step;
    // The shade is added to each channel: 100 - 10 = 90, or 0x5A. Black cannot go below 0, and the
    // last line expects this grey to stay as it is for a step of 20.
    EXPECT_EQ(ShadeColor(0x646464, -10), 0x5A5A5Au);
    EXPECT_EQ(ShadeColor(0x000000, 5), 0x050505u);
    EXPECT_EQ(ShadeColor(0x000000, -5), 0x000000u);
    EXPECT_EQ(ShadeColor(0x646464, 20), 0x646464u);
}

// The first repeat comes after 400 ms and the next ones 100 ms apart. So 399 ms give none, 400
// give one, and 650 give three, at 400, 500 and 600. The release adds its own click in each case.
TEST_F(RadioButtonTest, RepeatClickWhileHeld) {
    struct Case {
        bool RepeatClick;
        int HeldMs;
        int ClicksWhileHeld;
    } Cases[] = {{false, 650, 0}, {true, 399, 0}, {true, 400, 1}, {true, 650, 3}};
    for (const Case& C : Cases) {
        TManualClock Clock;
        RadioForm F;
        auto* Radio = F.Add(QStringLiteral("Lots"), bsButton, 1, QPoint(10, 10));
        Radio->SetRepeatClick(C.RepeatClick);
        EXPECT_EQ(Radio->InitRepeatPause(), 400);
        EXPECT_EQ(Radio->RepeatPause(), 100);
        F.Show();
        QTest::mousePress(Radio, Qt::LeftButton, {}, QPoint(5, 12));
        Clock.Advance(C.HeldMs);
        EXPECT_EQ(F.Clicks, C.ClicksWhileHeld) << C.RepeatClick << " " << C.HeldMs;
        QTest::mouseRelease(Radio, Qt::LeftButton, {}, QPoint(5, 12));
        EXPECT_EQ(F.Clicks, C.ClicksWhileHeld + 1) << "the release clicks as always";
        Clock.Advance(1000);
        EXPECT_EQ(F.Clicks, C.ClicksWhileHeld + 1) << "the release stops the repeat";
    }
}

TEST_F(RadioButtonTest, HoverLeavesNoStaleLookAnywhereInTheWindow) {
    RadioForm F;
    auto* Panel = new QWidget(&F.Window);
    // Lots gets a different parent from Live on purpose: the stale hover must go even when the two
    // buttons are not siblings.
    Panel->setGeometry(0, 100, 360, 100);
    auto* Live = F.Add(QStringLiteral("Live"), bsButton, 1, QPoint(10, 10));
    auto* Lots = F.Add(QStringLiteral("Lots"), bsButton, 1, QPoint(10, 10), Panel);
    F.Show();
    // The desktop's leave for the first button never came.
    MovePointer(Live, QPoint(5, 12));
    ASSERT_TRUE(Live->IsMouseEnter());
    // Forgetting the widget under the pointer keeps the next move from telling Live that it was
    // left, so only the entry into Lots can clear Live's hover.
    FUnderPointer = nullptr;
    MovePointer(Lots, QPoint(5, 12));
    EXPECT_TRUE(Lots->IsMouseEnter());
    EXPECT_FALSE(Live->IsMouseEnter());
    EXPECT_FALSE(Live->Hot());
}

TEST_F(RadioButtonTest, PressingACheckedButtonBlendsCheckedTowardsDown) {
    TManualClock Clock;
    RadioForm F;
    auto* Radio = F.Add(QStringLiteral("Demo"), bsButton, 1, QPoint(10, 10));
    // Add makes buttons transparent; the fill has to be on for the blended colours to be painted.
    Radio->SetTransparent(false);
    Radio->Appearance().SetChecked({0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, clGray});
    Radio->Appearance().SetDown({0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, clGray});
    Radio->SetChecked(true);
    F.Show();
    MovePointer(Radio, QPoint(5, 12));
    QTest::mousePress(Radio, Qt::LeftButton, {}, QPoint(5, 12));
    Clock.Advance(40);
    ASSERT_EQ(Radio->StepPush(), 40);
    // PaintedColors reports what the last painting used, so the button is painted by grab before
    // each look at it.
    Radio->grab();
    EXPECT_EQ(Radio->State(), absExclusive);
    // MixColors weighs its first colour by the step, so 40 means 40 parts of the Checked colour to
    // 60 of the Down colour.
    EXPECT_EQ(Radio->PaintedColors().Color, MixColors(0x0000FF, 0xFF0000, 40));
    EXPECT_EQ(Radio->PaintedColors().ColorMirrorTo, MixColors(0x0000FF, 0xFF0000, 40));
    SavePicture(Radio, QStringLiteral("radio_checked_pressed_blend"));
    QTest::mouseRelease(Radio, Qt::LeftButton, {}, QPoint(5, 12));
    Clock.Advance(200);
    Radio->grab();
    EXPECT_EQ(Radio->PaintedColors().Color, 0x0000FFu) << "the animation over, Checked again";
}

// Runs one rounded button through the four segment positions: a standalone one loses all four
// corner pixels, a left or right one those on its outer side, a middle one none. The same button
// is reused, so each position must fully replace the one before.
TEST_F(RadioButtonTest, DrawEventAndCornerCut) {
    RadioForm F;
    struct Case {
        TButtonPosition Position;
        QList<QPoint> Cut;
    };
    // Last column and last row of the button, which is 150 by 25 pixels.
    const int R = 149, B = 24;
    const Case Cases[] = {{bpStandalone, {{0, 0}, {0, B}, {R, 0}, {R, B}}},
                          {bpLeft, {{0, 0}, {0, B}}},
                          {bpMiddle, {}},
                          {bpRight, {{R, 0}, {R, B}}}};
    auto* Button = F.Add(QStringLiteral("Money"), bsButton, 1, QPoint(10, 10));
    Button->SetTransparent(false);
    Button->SetLayout(blGlyphLeft);
    Button->SetRounded(true);
    // One colour for the whole set, and not white, so a corner pixel tells plainly whether the
    // form or the button was painted there.
    Button->Appearance().SetAll({0xD98E26, 0xD98E26, 0xD98E26, 0xD98E26, 0xD98E26});
    QList<int> States;
    Button->OnDrawButton = [&](QWidget* Sender, QPainter&, int State, const QRect& Rect) {
        EXPECT_EQ(Sender, Button);
        EXPECT_EQ(Rect, Button->rect());
        States << State;
    };
    F.Show();
    for (const Case& C : Cases) {
        Button->SetPosition(C.Position);
        // The form's picture of the button's place: the parent under it, the button on top.
        const QImage Image = F.Window.grab(Button->geometry()).toImage();
        // The list is filled by painting, so it is read after the grab. The pixel check below
        // needs just two opposite corners, as they stand for one side each.
        EXPECT_EQ(Button->CutCorners(), C.Cut) << C.Position;
        // The cut pixels show the white form, the others the button.
        for (const QPoint& P : {QPoint(0, 0), QPoint(R, B)})
            EXPECT_EQ(Image.pixelColor(P) == QColor(Qt::white), C.Cut.contains(P)) << C.Position;
    }
    SavePicture(Button, QStringLiteral("radio_rounded_right_segment"));
    // An assertion that stops the test, because calling last on an empty list is not allowed.
    ASSERT_FALSE(States.isEmpty());
    EXPECT_EQ(States.last(), 0);
    MovePointer(Button, QPoint(5, 12));
    Button->grab();
    EXPECT_EQ(States.last(), 1) << "pointer entered";

    // A square or transparent, idle button cuts nothing.
    Button->SetRounded(false);
    Button->grab();
    EXPECT_TRUE(Button->CutCorners().isEmpty());
}

// A wrapped caption moves by the whole indent, a single line by half of it, since it is centred in
// what is left: 4 moves it 2 down, -2 moves it 1 up. Comparing two drawings keeps the font's own
// metrics out of the result.
TEST_F(RadioButtonTest, TextTopIndentMovesWrappedCaptionAndCentresSingleLine) {
    QImage Image(150, 25, QImage::Format_ARGB32_Premultiplied);
    struct Case {
        bool WordWrap;
        int Indent;
        int Shift; // of the caption's top against indent 0
    } Cases[] = {{true, -1, -1}, {true, 4, 4}, {false, -2, -1}, {false, 4, 2}, {false, 0, 0}};
    for (const Case& C : Cases) {
        QRect Base, Moved;
        TRadioButtonDrawParams P;
        P.Caption = QStringLiteral("Partial close");
        P.Layout = blGlyphLeftAdjusted;
        P.WordWrap = C.WordWrap;
        // Made anew in each pass and ended with it, as Qt allows only one active painter on an
        // image.
        QPainter Canvas(&Image);
        P.CaptionRectOut = &Base;
        DrawRadioButton(&Canvas, Image.rect(), P);
        P.TextTopIndent = C.Indent;
        // Redirects the second drawing's result; left on Base, it would overwrite the rectangle to
        // compare with.
        P.CaptionRectOut = &Moved;
        DrawRadioButton(&Canvas, Image.rect(), P);
        EXPECT_EQ(Moved.top() - Base.top(), C.Shift) << C.WordWrap << " " << C.Indent;
        EXPECT_EQ(Moved.height(), Base.height());
    }
}

TEST_F(RadioButtonTest, RadioPicturesInEveryState) {
    RadioForm F;
    auto* Live = F.Add(QStringLiteral("Live"), bsButton, 1, QPoint(10, 10));
    auto* Demo = F.Add(QStringLiteral("Demo"), bsButton, 1, QPoint(10, 40));
    F.Show();
    const auto& I = Demo->ImageIndexes();
    const QPoint At(5, 12);
    // The steps form one script, not separate cases: each starts from the state the last one left,
    // so their order cannot be changed. The expected indexes are read while the table is built,
    // before the first step runs.
    struct Step {
        std::function<void()> Act;
        int Expected;
        const char* Name;
    } Steps[] = {
        {[] {}, I.ImageIndexUnselectedDefault, "radio_unchecked"},
        {[&] { MovePointer(Demo, At); }, I.ImageIndexUnselectedHover, "radio_unchecked_hover"},
        {[&] { QTest::mousePress(Demo, Qt::LeftButton, {}, At); }, I.ImageIndexUnselectedPressed,
         "radio_unchecked_pressed"},
        {[&] { QTest::mouseRelease(Demo, Qt::LeftButton, {}, At); }, I.ImageIndexSelectedHover,
         "radio_checked_hover"},
        {[&] { QTest::mousePress(Demo, Qt::LeftButton, {}, At); }, I.ImageIndexSelectedPressed,
         "radio_checked_pressed"},
        {[&] {
             // Release and departure are one step, so that the glyph is checked with the pointer
             // gone; after the release alone it would be the hover one.
             QTest::mouseRelease(Demo, Qt::LeftButton, {}, At);
             PointerAway(Demo);
         },
         I.ImageIndexSelectedDefault, "radio_checked_default"},
        {[&] { Live->setEnabled(false); }, -1, nullptr},
    };
    for (const Step& S : Steps) {
        S.Act();
        // The last step acts on Live, not Demo, so it carries no name and its -1 is not compared;
        // Live is checked after the loop.
        if (!S.Name)
            continue;
        EXPECT_EQ(Demo->ImageIndex(), S.Expected) << S.Name;
        SavePicture(Demo, QString::fromLatin1(S.Name));
    }
    EXPECT_TRUE(Demo->Checked());
    EXPECT_EQ(Live->ImageIndex(), Live->ImageIndexes().ImageIndexUnselectedDisabled);
    SavePicture(Live, QStringLiteral("radio_unchecked_disabled"));
    SavePicture(&F.Window, QStringLiteral("radio_pair_states"));
}
