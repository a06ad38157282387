#include "Controls_fixture.h"
#include "TextWaysIn.h"

#include "components/KELMHint/KELMHint.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {

// A dialog with a price field: the spin edit and a second field to move the focus to.
struct SpinDialog {
    SpinDialog() {
        Window.resize(240, 110);
        Spin = new TKELMSpinEdit(&Window);
        Spin->setGeometry(20, 20, 160, 40);
        Other = new QLineEdit(&Window);
        Other->setGeometry(20, 70, 160, 24);
        Up.Add(ControlsTest::Stroke(10, QColor(0x60, 0x6B, 0x75), 1.5, {{2, 7}, {5, 4}, {8, 7}}));
        Down.Add(ControlsTest::Stroke(10, QColor(0x60, 0x6B, 0x75), 1.5, {{2, 3}, {5, 6}, {8, 3}}));
        Spin->SetUpImages(&Up, &Up, &Up);
        Spin->SetDownImages(&Down, &Down, &Down);
        Spin->SetImageIndex(0);
        Window.show();
        QApplication::setActiveWindow(&Window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    void Type(const QString& Keys) { QTest::keyClicks(Spin->EditText(), Keys); }
    QWidget Window;
    TKELMSpinEdit* Spin;
    QLineEdit* Other;
    TImageList Up{10, 10}, Down{10, 10};
};

} // namespace

using SpinEditTest = ControlsTest;

TEST_F(SpinEditTest, KeepsItsHeightAndShowsButtonsOnlyForNumbers) {
    SpinDialog D;
    EXPECT_EQ(D.Spin->height(), 28);
    D.Spin->resize(160, 40);
    EXPECT_EQ(D.Spin->height(), 28);
    D.Spin->SetIsShowButtons(true);
    EXPECT_FALSE(D.Spin->ButtonsContainer()->isVisible()); // text kind
    D.Spin->SetSpinType(kstFloat);
    EXPECT_TRUE(D.Spin->ButtonsContainer()->isVisible());
    EXPECT_EQ(D.Spin->ButtonsContainer()->geometry(), QRect(136, 4, 20, 20));
    EXPECT_EQ(D.Spin->UpButton()->height(), 11);
}

TEST_F(SpinEditTest, TypingSteppingAndLeavingTheField) {
    SpinDialog D;
    D.Spin->SetSpinType(kstFloat);
    D.Spin->SetPrecision(2);
    D.Spin->ValueConstraints().SetMinFloat(0);
    D.Spin->ValueConstraints().SetMaxFloat(100);
    D.Spin->SetIsCheckMinValue(true);
    D.Spin->SetIsCheckMaxValue(true);
    int Changes = 0;
    D.Spin->OnChange = [&](TKELMSpinEdit*) { ++Changes; };
    D.Spin->SetFocus();
    const QString Sep = D.Spin->Rules().Locale.Decimal;
    D.Type(QStringLiteral("12,5x"));
    EXPECT_EQ(D.Spin->Text(), QStringLiteral("12") + Sep + QStringLiteral("5"));
    EXPECT_EQ(FBeeps, 1);
    EXPECT_EQ(Changes, 4);
    QTest::keyClick(D.Spin->EditText(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(D.Spin->FloatValue(), 12.6);
    SavePicture(&D.Window, QStringLiteral("spinedit_active"));
    D.Other->setFocus();
    EXPECT_EQ(D.Spin->Text(), QStringLiteral("12") + Sep + QStringLiteral("60"));
    Click(D.Spin->DownButton(), QPoint(5, 5));
    EXPECT_EQ(D.Spin->Text(), QStringLiteral("12") + Sep + QStringLiteral("50"));
    QWheelEvent Wheel(QPointF(5, 5), QPointF(D.Spin->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(D.Spin->EditText(), &Wheel);
    EXPECT_EQ(D.Spin->Text(), QStringLiteral("12") + Sep + QStringLiteral("40"));
}

TEST_F(SpinEditTest, PasteOutsideTheLimitsIsRefusedWhole) {
    SpinDialog D;
    D.Spin->SetSpinType(kstInteger);
    D.Spin->ValueConstraints().SetMaxInteger(10);
    D.Spin->SetIsCheckMaxValue(true);
    D.Spin->SetFocus();
    QString Shown;
    D.Spin->OnClipboardPaste = [&](QWidget*, const QString& Value, bool&) { Shown = Value; };
    QGuiApplication::clipboard()->setText(QStringLiteral("50"));
    QTest::keyClick(D.Spin->EditText(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Shown, QStringLiteral("50"));
    EXPECT_EQ(D.Spin->Text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("5\n77"));
    QTest::keyClick(D.Spin->EditText(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(D.Spin->Text(), QStringLiteral("5"));
}

// Text arriving whole, whatever brings it (Ctrl+V, Shift+Insert, the X selection, a drop), passes
// the paste rules or changes nothing; the field offers no menu that would go round them.
TEST_F(SpinEditTest, TextArrivingWholeFollowsThePasteRules) {
    struct TCase {
        const char* Brought;
        const char* Expected;
    };
    const TCase Cases[] = {{"42", "42"}, {"150", ""}, {"4a", ""}, {"05.11.2026", ""}, {"7\n99", "7"}};
    for (const TWayIn Way : {wiCtrlV, wiShiftInsert, wiMenuPaste, wiMiddle, wiDrop})
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(WayName(Way) + " <- " + Case.Brought);
            SpinDialog D;
            D.Spin->SetSpinType(kstInteger);
            D.Spin->ValueConstraints().SetMaxInteger(100);
            D.Spin->SetIsCheckMaxValue(true);
            const bool Brought = BringIn(D.Spin->EditText(), QString::fromLatin1(Case.Brought), Way);
            if (Way == wiMenuPaste)
                EXPECT_FALSE(Brought) << "a menu showed";
            else if (Way != wiMiddle || HasXSelection())
                EXPECT_EQ(D.Spin->Text(), QString::fromLatin1(Brought ? Case.Expected : ""));
            else
                EXPECT_EQ(D.Spin->Text(), QString()) << "no X selection, nothing pasted";
        }
}

TEST_F(SpinEditTest, ErrorLookAndHint) {
    SpinDialog D;
    D.Spin->SetSpinType(kstInteger);
    D.Spin->ValueConstraints().SetMinValidInteger(1);
    D.Spin->ValueConstraints().SetMaxValidInteger(10);
    D.Spin->SetIsCheckMaxValidValue(true);
    D.Spin->SetHint(QStringLiteral("Volume must be between 1 and 10"));
    D.Other->setFocus();
    D.Spin->SetIntValue(11);
    D.Spin->repaint();
    EXPECT_EQ(D.Spin->ComponentState(), kcsDefault);
    SavePicture(&D.Window, QStringLiteral("spinedit_default"));
    D.Spin->SetIntValue(12);
    D.Spin->repaint();
    EXPECT_EQ(D.Spin->ComponentState(), kcsError);
    EXPECT_EQ(D.Spin->Fill().BorderColor(), D.Spin->Appearance().ErrorBorderColor());
    D.Spin->SetIsHasError(true);
    TKELMHintAppearance Red; // the dialogs' error balloon: white text on the error colour
    Red.SetErrorBackgroundColor(0x463CDD);
    D.Spin->SetSettingHint(Red);
    MovePointer(D.Spin, QPoint(20, 10));
    ASSERT_TRUE(D.Spin->KELMHint()->isVisible());
    EXPECT_TRUE(D.Spin->KELMHint()->IsError());
    EXPECT_EQ(D.Spin->KELMHint()->HintText(), QStringLiteral("Volume must be between 1 and 10"));
    SavePicture(&D.Window, QStringLiteral("spinedit_error"));
    SavePicture(D.Spin->KELMHint(), QStringLiteral("spinedit_error_hint"));
    // Typing hides the balloon first; while the field still refuses, its reason comes back at once
    // for the manager typing in it, and goes once the field takes its text.
    D.Spin->SetFocus();
    D.Type(QStringLiteral("1"));
    EXPECT_TRUE(D.Spin->KELMHint()->isVisible());
    EXPECT_EQ(D.Spin->KELMHint()->HintText(), QStringLiteral("Volume must be between 1 and 10"));
    D.Spin->SetText(QStringLiteral("5"));
    D.Spin->SetIsHasError(false);
    EXPECT_FALSE(D.Spin->KELMHint()->isVisible());
    D.Spin->SetIsHasError(true);
    EXPECT_TRUE(D.Spin->KELMHint()->isVisible());
    // Told, it stays beside the field until the field takes its text, wherever the pointer and the
    // focus go, and follows the window.
    D.Other->setFocus();
    MovePointer(D.Other, QPoint(5, 5));
    PointerAway(D.Spin);
    EXPECT_TRUE(D.Spin->KELMHint()->isVisible()) << "the field left, its reason went before it was mended";
    // Beside the field: within a few pixels of it, wherever the window goes.
    const auto Beside = [&D] {
        const QRect Field(D.Spin->mapToGlobal(QPoint(0, 0)), D.Spin->size());
        return Field.adjusted(-12, -12, 12, 12).intersects(D.Spin->KELMHint()->geometry());
    };
    EXPECT_TRUE(Beside());
    D.Window.move(D.Window.pos() + QPoint(300, 200));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(D.Spin->KELMHint()->isVisible());
    EXPECT_TRUE(Beside()) << "the balloon stayed behind its window";
    D.Spin->SetIsHasError(false);
    EXPECT_FALSE(D.Spin->KELMHint()->isVisible()) << "mended, its reason goes";
    // A refusal never told (it came with the field left) shows only while pointed at.
    D.Spin->SetIsHasError(true);
    EXPECT_FALSE(D.Spin->KELMHint()->isVisible());
    MovePointer(D.Spin, QPoint(20, 10));
    EXPECT_TRUE(D.Spin->KELMHint()->isVisible());
    PointerAway(D.Spin);
    EXPECT_FALSE(D.Spin->KELMHint()->isVisible());
    D.Spin->setEnabled(false);
    D.Spin->repaint();
    EXPECT_EQ(D.Spin->ComponentState(), kcsDisabled);
    SavePicture(&D.Window, QStringLiteral("spinedit_disabled"));
}

// Ctrl+A selects the whole text even where a window's key filter drops every key it does not know
// (the editors' price filters), and what is typed next replaces it: in a float field, a signed one
// and one whose integer part is full.
TEST_F(SpinEditTest, CtrlAThenTypingReplacesTheWholeText) {
    struct TCase {
        const char* Start;
        bool Signed;
        const char* Typed;
        const char* After;
    };
    const TCase Cases[] = {
        {"125.50", false, "7", "7"},
        {"1234567.00", false, "8", "8"},
        {"-1.98", true, "-2.5", "-2.5"},
        {"3.25", true, "-", "-"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Start);
        SpinDialog D;
        D.Spin->SetSpinType(kstFloat);
        D.Spin->SetPrecision(2);
        D.Spin->SetSigned(Case.Signed);
        D.Spin->ValueConstraints().SetMinFloat(Case.Signed ? -10000000 : 0);
        D.Spin->ValueConstraints().SetMaxFloat(10000000);
        D.Spin->SetText(QLatin1String(Case.Start));
        D.Spin->OnKeyDown = [](QWidget*, int& Key, Qt::KeyboardModifiers) {
            if (!(Key >= Qt::Key_0 && Key <= Qt::Key_9) && Key != Qt::Key_Minus && Key != Qt::Key_Period)
                Key = 0;
        };
        D.Spin->EditText()->setFocus();
        D.Spin->EditText()->setCursorPosition(1);
        QTest::keyClick(D.Spin->EditText(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(D.Spin->EditText()->selectedText(), QLatin1String(Case.Start));
        D.Type(QLatin1String(Case.Typed));
        EXPECT_EQ(D.Spin->Text(), QLatin1String(Case.After));
    }
}

// A money field (a typed amount) keeps what is typed, group separators and all: the minus turns the
// sign wherever it is typed, Delete takes the character, a digit beyond the whole digits is refused,
// and a step counts from the amount the text reads, never from the field's lowest value; a text that
// reads as no amount stays as typed. "~" is the locale's decimal separator, "^" its group separator.
TEST_F(SpinEditTest, AMoneyFieldKeepsWhatIsTypedAndStepsFromWhatItReads) {
    struct TCase {
        const char* Start;
        int Caret;        // -1: at the end
        const char* Keys; // "<Up>", "<Del>", else typed
        const char* After;
    };
    const TCase Cases[] = {
        {"1^000~50", -1, "<Up>", "1000~51"}, {"", -1, "<Up>", "0~01"},
        {"1~0~0", -1, "<Up>", "1~0~0"},      {"1^000~50", 0, "<Del>", "^000~50"},
        {"12~50", -1, "-", "-12~50"},        {"-12~50", 2, "-", "12~50"},
        {"12345678", -1, "9", "12345678"},   {"1^234^567", -1, "8", "1^234^5678"},
    };
    const QLocale Locale;
    const QString Point = Locale.decimalPoint();
    const QString Group =
        Locale.groupSeparator().trimmed().isEmpty() ? QStringLiteral(" ") : Locale.groupSeparator();
    auto Text = [&](const char* Raw) {
        return QString::fromUtf8(Raw).replace(u'~', Point).replace(u'^', Group);
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Start) + " + " + Case.Keys);
        SpinDialog D;
        D.Spin->SetSpinType(kstFloat);
        D.Spin->SetPrecision(2);
        D.Spin->SetSigned(true);
        D.Spin->SetFloatIncrement(0.01);
        D.Spin->SetMaxDigitLength(8);
        D.Spin->ValueConstraints().SetMinFloat(-10000000);
        D.Spin->ValueConstraints().SetMaxFloat(10000000);
        D.Spin->SetIsCheckMinValue(true);
        D.Spin->SetIsCheckMaxValue(true);
        D.Spin->SetTypedAmount(2);
        D.Spin->SetText(Text(Case.Start));
        D.Spin->EditText()->setFocus();
        D.Spin->EditText()->setCursorPosition(Case.Caret < 0 ? int(D.Spin->Text().size()) : Case.Caret);
        const QString Keys = QString::fromLatin1(Case.Keys);
        if (Keys == QLatin1String("<Up>"))
            QTest::keyClick(D.Spin->EditText(), Qt::Key_Up);
        else if (Keys == QLatin1String("<Del>"))
            QTest::keyClick(D.Spin->EditText(), Qt::Key_Delete);
        else
            D.Type(Keys);
        EXPECT_EQ(D.Spin->Text(), Text(Case.After));
    }
}

// A money field takes a text whatever it holds, however it comes (typed, pasted, dropped, the middle
// button): it shows it as it came and says why it is no amount; nothing is dropped on the way.
TEST_F(SpinEditTest, AMoneyFieldTakesEveryTextAsItComesAndSaysWhyItIsNoAmount) {
    struct TCase {
        const char* Brought;
        bool Signed;
        const char* Reason; // none: an amount
    };
    const TCase Cases[] = {
        {"12a.5", false, "Not an amount"},
        {"-0", false, "No negative amounts"},
        {"-12.5", true, nullptr},
        {"12.5", false, nullptr},
    };
    for (const TWayIn Way : AllWaysIn())
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(WayName(Way) + " <- " + Case.Brought);
            SpinDialog D;
            D.Spin->SetSpinType(kstFloat);
            D.Spin->SetPrecision(2);
            D.Spin->SetSigned(Case.Signed);
            D.Spin->SetMaxDigitLength(8);
            D.Spin->SetTypedAmount(2);
            // The C locale's own separator: the texts read alike in every locale the test runs in.
            QString Text = QString::fromLatin1(Case.Brought);
            Text.replace(u'.', D.Spin->Rules().Locale.Decimal);
            const bool Brought = BringIn(D.Spin->EditText(), Text, Way);
            if (!Brought) {
                // No menu, or no X selection here: nothing came.
                EXPECT_TRUE(Way == wiMenuPaste || (Way == wiMiddle && !HasXSelection()));
                EXPECT_EQ(D.Spin->Text(), QString());
                continue;
            }
            EXPECT_EQ(D.Spin->Text(), Text);
            EXPECT_EQ(D.Spin->TypedAmountRefusal(),
                      Case.Reason ? QString::fromLatin1(Case.Reason) : QString());
            if (!Case.Reason) {
                EXPECT_EQ(D.Spin->FloatValue(), QString::fromLatin1(Case.Brought).toDouble());
            }
        }
}
