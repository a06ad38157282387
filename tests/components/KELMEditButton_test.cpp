/*
 * Drives an edit control with a built-in button through Qt key, mouse and clipboard events and
 * checks the text, geometry, icon index and callbacks that result. Each test builds its own
 * EditDialog, so field kind, limits and handlers never carry over from one test to the next. The
 * dialog leaves the focus in its second field, so a test that depends on focus must call SetFocus
 * on the control first. Keys go to the inner line edit returned by EditText(), while settings and
 * the resulting text go through the outer control.
 */
#include "Controls_fixture.h"

#include "components/KELMEditButton/KELMEditButton.h"
#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include <vector>

namespace {

// A login-like dialog: a password field with its eye button, and a second field.
struct EditDialog {
    // With the default of 8 images the list holds two groups of four, the second group drawn with
    // I >= 4 true. With 4 images only the first group exists, which moves the icon indexes a
    // password field uses.
    explicit EditDialog(int Images = 8) : List(14, 14) {
        Window.resize(240, 110);
        Edit = new TKELMEditButton(&Window);
        Edit->setGeometry(20, 20, 180, 40);
        Other = new QLineEdit(&Window);
        Other->setGeometry(20, 70, 180, 24);
        for (int I = 0; I < Images; ++I)
            List.Add(ControlsTest::Glyph(I % 2, I >= 4, I % 4));
        Edit->SetIconImages(&List);
        Window.show();
        QApplication::setActiveWindow(&Window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Other->setFocus();
    }
    QWidget Window;
    // Edit and Other are children of Window, which deletes them.
    TKELMEditButton* Edit;
    QLineEdit* Other;
    TImageList List;
};

// Types Text key by key; a character without a key of its own comes as the text of a key event.
void Type(QWidget* Edit, const QString& Text) {
    for (QChar C : Text) {
        if (C.unicode() < 128) {
            QTest::keyClicks(Edit, QString(C));
            continue;
        }
        // A character from 128 up, such as U+0663, goes as a press with key code 0 and the
        // character as the event's text. No release follows.
        QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(C));
        QApplication::sendEvent(Edit, &Press);
    }
}

} // namespace

using EditButtonTest = ControlsTest;

// The dialog asks for a height of 40, yet the control must hold 28. That leaves 28 - 4 - 4 = 20
// for the button, whose left edge is at 180 - 4 - 20 = 156.
TEST_F(EditButtonTest, FixedHeightButtonBesideTheText) {
    EditDialog D;
    EXPECT_EQ(D.Edit->height(), 28);
    EXPECT_EQ(D.Edit->Button()->geometry(), QRect(180 - 4 - 20, 4, 20, 20));
    EXPECT_LE(D.Edit->EditText()->geometry().right(), D.Edit->Button()->x());
    D.Edit->SetEmptyText(QStringLiteral("Manager ID"));
    D.Edit->SetEmptyTextColor(0xA0A0A0);
    SavePicture(&D.Window, QStringLiteral("editbutton_placeholder"));
    // Turning ShowButton off is expected to leave the button visible.
    D.Edit->SetShowButton(false);
    EXPECT_TRUE(D.Edit->Button()->isVisible());
}

// With eight images the password icons start at index 4: 4 at rest, 5 under the pointer and 7 when
// disabled.
TEST_F(EditButtonTest, PasswordImagesAndMargins) {
    EditDialog D;
    // Noted before any password setting, to compare with the text area after the return to
    // kstString.
    const QRect Plain = D.Edit->EditText()->geometry();
    D.Edit->SetEditType(kstPassword);
    EXPECT_EQ(D.Edit->Button()->ImageIndex(), 4);
    EXPECT_EQ(D.Edit->EditText()->echoMode(), QLineEdit::Password);
    D.Edit->SetEditType(kstFloat); // leaves the field masked
    EXPECT_EQ(D.Edit->EditText()->echoMode(), QLineEdit::Password);
    D.Edit->SetEditType(kstString);
    EXPECT_EQ(D.Edit->EditText()->geometry(), Plain);
    D.Edit->SetEditType(kstPassword);
    D.Edit->SetText(QStringLiteral("secret"));
    MovePointer(D.Edit->Button(), QPoint(5, 5));
    EXPECT_EQ(D.Edit->Button()->ImageIndex(), 5);
    SavePicture(&D.Window, QStringLiteral("editbutton_password_hover"));
    int Clicks = 0;
    D.Edit->OnButtonClick = [&](QWidget*) { ++Clicks; };
    Click(D.Edit->Button(), QPoint(5, 5));
    EXPECT_EQ(Clicks, 1);
    // The click is still sent, but the handler must not run, so the count stays at 1.
    D.Edit->SetCanClickButton(false);
    Click(D.Edit->Button(), QPoint(5, 5));
    EXPECT_EQ(Clicks, 1);
    D.Edit->setEnabled(false);
    EXPECT_EQ(D.Edit->Button()->ImageIndex(), 7);
    D.Edit->repaint();
    SavePicture(&D.Window, QStringLiteral("editbutton_disabled"));
}

// With only four images the password icons start at 0 instead of 4, so rest is 0 and disabled is
// 3. The offsets inside the group are the same as with eight images.
TEST_F(EditButtonTest, FourImagesOnlyForAPasswordField) {
    EditDialog D(4);
    D.Edit->SetEditType(kstPassword);
    EXPECT_EQ(D.Edit->Button()->ImageIndex(), 0);
    D.Edit->setEnabled(false);
    EXPECT_EQ(D.Edit->Button()->ImageIndex(), 3);
}

// Focus and error are set together, and the state read after a repaint must be the error one.
TEST_F(EditButtonTest, ErrorWinsOverFocusAndShowsTheReason) {
    EditDialog D;
    D.Edit->SetHint(QStringLiteral("Invalid manager ID"));
    D.Edit->SetIsHasError(true);
    D.Edit->SetFocus();
    D.Edit->repaint();
    EXPECT_EQ(D.Edit->ComponentState(), kcsError);
    // Moving the pointer away first makes the next move an entry into the control, which is what
    // brings up the balloon.
    PointerAway(D.Edit);
    MovePointer(D.Edit, QPoint(10, 10));
    ASSERT_TRUE(D.Edit->KELMHint()->isVisible());
    EXPECT_TRUE(D.Edit->KELMHint()->IsError());
    SavePicture(&D.Window, QStringLiteral("editbutton_error"));
    bool HiddenBeforeChange = false;
    // Visibility is read inside the handler, so the test proves that the balloon goes before
    // OnChange runs and not just by the end of the key press.
    D.Edit->OnChange = [&](TKELMEditButton*) { HiddenBeforeChange = !D.Edit->KELMHint()->isVisible(); };
    QTest::keyClicks(D.Edit->EditText(), QStringLiteral("7"));
    EXPECT_TRUE(HiddenBeforeChange);
    // With an empty hint there is nothing to tell, so no balloon may appear although the error
    // flag is still set.
    D.Edit->SetHint(QString());
    PointerAway(D.Edit);
    MovePointer(D.Edit, QPoint(10, 10));
    EXPECT_FALSE(D.Edit->KELMHint()->isVisible());
}

// A paste that breaks the limit is refused whole, not cut: "12345" against a limit of 4 leaves the
// field empty, and OnClipboardPaste is not even asked. "1234" fits exactly and is asked about
// once.
TEST_F(EditButtonTest, PasteGuardHoldsMaxLength) {
    EditDialog D;
    D.Edit->SetMaxLength(4);
    D.Edit->SetFocus();
    int Asked = 0;
    D.Edit->OnClipboardPaste = [&](QWidget*, const QString&, bool&) { ++Asked; };
    QGuiApplication::clipboard()->setText(QStringLiteral("12345"));
    QTest::keyClick(D.Edit->EditText(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(D.Edit->Text(), QString());
    EXPECT_EQ(Asked, 0);
    QGuiApplication::clipboard()->setText(QStringLiteral("1234"));
    QTest::keyClick(D.Edit->EditText(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(D.Edit->Text(), QStringLiteral("1234"));
    EXPECT_EQ(Asked, 1);
}

// Typing is filtered character by character, so "1a-2.3,4 " becomes "1234", while a paste is taken
// whole or not at all, so "12" stays "12" when "3x5" is pasted. Switching from kstInteger to
// kstFloat or kstTime keeps the digit rule, whereas kstString and kstPassword lift it. Text set by
// code is not filtered.
TEST_F(EditButtonTest, IntegerFieldTakesDigitsOnly) {
    struct Case {
        const char* Name;
        std::vector<TKELMType> Types; // set in this order
        const char* Before;           // the field's text, the caret at its end
        const char* Typed;
        const char* Pasted; // nullptr: nothing pasted
        const char* After;
    } Cases[] = {
        {"digits typed", {kstInteger}, "", "1234", nullptr, "1234"},
        {"letters, sign and separators dropped", {kstInteger}, "", "1a-2.3,4 ", nullptr, "1234"},
        {"digits of another script dropped", {kstInteger}, "", "1\u0663", nullptr, "1"},
        {"digits pasted", {kstInteger}, "12", "", "345", "12345"},
        {"a paste with a letter refused whole", {kstInteger}, "12", "", "3x5", "12"},
        {"a negative paste refused", {kstInteger}, "", "", "-5", ""},
        {"a paste of two lines refused", {kstInteger}, "", "", "5\n6", ""},
        {"the float kind keeps the rule", {kstInteger, kstFloat}, "", "1.5x", nullptr, "15"},
        {"the time kind keeps the rule", {kstInteger, kstTime}, "", "12:30", nullptr, "1230"},
        {"text set by code stands", {kstInteger}, "ab", "", nullptr, "ab"},
        {"the text kind takes anything", {kstInteger, kstString}, "", "1a-", "x y", "1a-x y"},
        {"a password is not a number", {kstInteger, kstPassword}, "", "a1", nullptr, "a1"},
    };
    // The outcome depends on the order of kinds set before, so each case needs a fresh control.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EditDialog D;
        for (TKELMType T : C.Types)
            D.Edit->SetEditType(T);
        D.Edit->SetText(QString::fromUtf8(C.Before));
        D.Edit->SetFocus();
        Type(D.Edit->EditText(), QString::fromUtf8(C.Typed));
        // The clipboard outlives a case, so a case without Pasted must not send Ctrl+V or it would
        // insert an earlier case's text.
        if (C.Pasted) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(C.Pasted));
            QTest::keyClick(D.Edit->EditText(), Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(D.Edit->Text(), QString::fromUtf8(C.After));
    }
}

// The digit rule comes before the handler: "12a" is refused without a call, and only "12" is
// reported.
TEST_F(EditButtonTest, RefusedPasteIsNotReported) {
    EditDialog D;
    D.Edit->SetEditType(kstInteger);
    D.Edit->SetFocus();
    int Asked = 0;
    D.Edit->OnClipboardPaste = [&](QWidget*, const QString&, bool&) { ++Asked; };
    QGuiApplication::clipboard()->setText(QStringLiteral("12a"));
    QTest::keyClick(D.Edit->EditText(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Asked, 0);
    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    QTest::keyClick(D.Edit->EditText(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Asked, 1);
}

// Both handlers get the key by reference: 0 or a null QChar drops it and another value replaces
// it. So "1q,x5" gives 1, nothing for q, a point for the comma, nothing for x, then 5.
TEST_F(EditButtonTest, KeyHandlersRefuseOrChangeTheKey) {
    EditDialog D;
    D.Edit->SetFocus();
    D.Edit->OnKeyDown = [](QWidget*, int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Q)
            Key = 0;
    };
    QWidget* Sender = nullptr;
    D.Edit->OnKeyPress = [&](QWidget* S, QChar& Key) {
        Sender = S;
        if (Key == QLatin1Char(','))
            Key = QLatin1Char('.');
        else if (Key == QLatin1Char('x'))
            Key = QChar();
    };
    QTest::keyClicks(D.Edit->EditText(), QStringLiteral("1q,x5"));
    EXPECT_EQ(D.Edit->Text(), QStringLiteral("1.5"));
    // The sender is the inner line edit, not the outer control.
    EXPECT_EQ(Sender, D.Edit->EditText());
    // The changed character still passes the field's own rule.
    D.Edit->SetText(QString());
    D.Edit->SetEditType(kstInteger);
    // The 1 of "212" turns into a letter, which the integer field then refuses, leaving "22".
    D.Edit->OnKeyPress = [](QWidget*, QChar& Key) { Key = Key == QLatin1Char('1') ? QLatin1Char('a') : Key; };
    QTest::keyClicks(D.Edit->EditText(), QStringLiteral("212"));
    EXPECT_EQ(D.Edit->Text(), QStringLiteral("22"));
}

TEST_F(EditButtonTest, ButtonMarginsAndSide) {
    EditDialog D;
    // QMargins takes left, top, right, bottom. The button lands at 180 - 8 - 20 = 152 and is 28 -
    // 6 - 6 = 16 high, with the left margin of 2 kept free towards the text.
    D.Edit->SetButtonMargins(QMargins(2, 6, 8, 6));
    EXPECT_EQ(D.Edit->Button()->geometry(), QRect(180 - 8 - 20, 6, 20, 16));
    EXPECT_LE(D.Edit->EditText()->geometry().right(), D.Edit->Button()->x() - 2);
    // The margins are not mirrored on the left side: 2 is now the outer gap and 8 separates button
    // and text, so the text starts at 30 or later.
    D.Edit->SetButtonAlign(alLeft);
    EXPECT_EQ(D.Edit->Button()->geometry(), QRect(2, 6, 20, 16));
    EXPECT_GE(D.Edit->EditText()->x(), 2 + 20 + 8);
    D.Edit->SetEmptyText(QStringLiteral("Search"));
    SavePicture(&D.Window, QStringLiteral("editbutton_button_left"));
}

// The handler itself looks at the balloon, so it must already be showing when OnMouseEnter is
// called. No error is set here, so a plain hint is enough to show one.
TEST_F(EditButtonTest, MouseEnterEventFollowsTheBalloon) {
    EditDialog D;
    D.Edit->SetHint(QStringLiteral("Manager ID: digits only"));
    bool BalloonFirst = false;
    D.Edit->OnMouseEnter = [&](TAdvSmoothPanel*) { BalloonFirst = D.Edit->KELMHint()->isVisible(); };
    MovePointer(D.Edit, QPoint(10, 10));
    EXPECT_TRUE(BalloonFirst);
    SavePicture(D.Edit->KELMHint(), QStringLiteral("editbutton_hint"));
}
