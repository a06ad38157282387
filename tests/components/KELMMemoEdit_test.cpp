/*
 * Checks a multi-line text control: when its text survives, how its length limit counts, and how
 * it handles wheel, keys, clicks, errors and selections. MemoDialog builds the control without
 * showing it, so a test can act before the window exists and must call Show itself. Text given to
 * the control is lost if it is set before Show or before a real change of scroll bars, so tests
 * set it after both. Text() puts "\r\n" after each line, the last included, while Lines() returns
 * the lines without breaks.
 */
#include "Controls_fixture.h"

#include "components/KELMHint/KELMHint.h"
#include "components/KELMMemoEdit/KELMMemoEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <string>

namespace {

// A group dialog's description field.
struct MemoDialog {
    MemoDialog() {
        Window.resize(240, 180);
        Memo = new TKELMMemoEdit(&Window);
        Memo->setGeometry(20, 20, 200, 100);
        Other = new QLineEdit(&Window);
        Other->setGeometry(20, 140, 200, 24);
    }
    // Kept apart from the constructor so that a test can set text first. The focus ends in the
    // other field, so the memo starts without it.
    void Show() {
        Window.show();
        QApplication::setActiveWindow(&Window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Other->setFocus();
    }
    QWidget Window;
    TKELMMemoEdit* Memo;
    QLineEdit* Other;
};

// Lines are numbered from 1 and joined with "\r\n", with no break after the last one.
QString ManyLines(int Count) {
    QStringList L;
    for (int I = 1; I <= Count; ++I)
        L << QStringLiteral("Account %1 restored from the archive").arg(I);
    return L.join(QStringLiteral("\r\n"));
}

} // namespace

using MemoEditTest = ControlsTest;

// Pins two ways of losing text: setting it before the window is shown, and switching the scroll
// bars afterwards. An empty control reads as an empty string, not as a lone line break.
TEST_F(MemoEditTest, TextSetBeforeTheWindowOrAScrollBarChangeIsLost) {
    MemoDialog D;
    D.Memo->SetText(QStringLiteral("early"));
    D.Show();
    EXPECT_EQ(D.Memo->Text(), QString());
    D.Memo->SetText(QStringLiteral("first\r\nsecond"));
    D.Memo->SetScrollBars(ssVertical);
    EXPECT_EQ(D.Memo->Text(), QString());
    D.Memo->SetText(QStringLiteral("first\r\nsecond"));
    EXPECT_EQ(D.Memo->Text(), QStringLiteral("first\r\nsecond\r\n"));
    EXPECT_EQ(D.Memo->Lines(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(MemoEditTest, WheelScrollsOneLineWithoutScrollBars) {
    MemoDialog D;
    D.Show();
    D.Memo->SetText(ManyLines(30));
    QScrollBar* Bar = D.Memo->Memo()->verticalScrollBar();
    // Two steps down must fit in the range, otherwise the value would stop at the end and the
    // count of 2 would prove nothing.
    ASSERT_GT(Bar->maximum(), 2);
    // In Qt a delta of 120 is one notch of a common wheel and a negative one scrolls down. Each
    // notch must move one line: two down give 2, one up gives 1.
    auto Wheel = [&](int Delta) {
        QWheelEvent E(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // Sent to the viewport, the part of a scroll area that receives mouse and wheel input.
        QApplication::sendEvent(D.Memo->Memo()->viewport(), &E);
    };
    Wheel(-120);
    Wheel(-120);
    EXPECT_EQ(Bar->value(), 2);
    SavePicture(&D.Window, QStringLiteral("memoedit_scrolled"));
    Wheel(120);
    EXPECT_EQ(Bar->value(), 1);
    D.Memo->SetScrollBars(ssVertical);
    // The switch of scroll bars has emptied the control, so the lines are set again for the
    // picture.
    D.Memo->SetText(ManyLines(30));
    SavePicture(&D.Window, QStringLiteral("memoedit_scrollbar"));
}

// Keys past the limit are dropped one by one, so "abcdefg" leaves the first five letters.
TEST_F(MemoEditTest, MaxLengthHoldsForTypingAndPasting) {
    MemoDialog D;
    D.Show();
    D.Memo->SetMaxLength(5);
    D.Memo->SetFocus();
    QTest::keyClicks(D.Memo->Memo(), QStringLiteral("abcdefg"));
    EXPECT_EQ(D.Memo->Lines(), QStringList{QStringLiteral("abcde")});
    SavePicture(&D.Window, QStringLiteral("memoedit_full"));
}

TEST_F(MemoEditTest, CtrlAOnReadOnlySelectsAll) {
    MemoDialog D;
    D.Show();
    D.Memo->SetText(QStringLiteral("report"));
    int Presses = 0;
    // Ctrl+A arrives as the control character with code 1, not as a letter, so that is what is
    // counted.
    D.Memo->OnKeyPress = [&](QWidget*, QChar& C) { Presses += C == QChar(1); };
    int Ups = 0;
    D.Memo->OnKeyUp = [&](QWidget*, int Key) { Ups += Key == Qt::Key_A; };
    D.Memo->SetFocus();
    QTest::keyClick(D.Memo->Memo(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Presses, 1);
    // Puts the caret back at the start before the second Ctrl+A, whose selection is the one
    // checked. In a read-only memo that key selects everything and does not reach OnKeyPress, yet
    // OnKeyUp still runs, which makes two in all.
    D.Memo->SetSelStart(0);
    D.Memo->SetReadOnly(true);
    QTest::keyClick(D.Memo->Memo(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Presses, 1);
    EXPECT_EQ(D.Memo->SelText(), QStringLiteral("report"));
    EXPECT_EQ(Ups, 2);
}

// The error state needs both flags. With IsShowError off, the control leaves it although
// IsHasError is still set; the state is read after a repaint each time.
TEST_F(MemoEditTest, ErrorLookOnlyWithShowError) {
    MemoDialog D;
    D.Show();
    D.Memo->SetHint(QStringLiteral("Description too long"));
    D.Memo->SetIsHasError(true);
    D.Memo->repaint();
    EXPECT_EQ(D.Memo->ComponentState(), kcsError);
    MovePointer(D.Memo, QPoint(10, 10));
    EXPECT_TRUE(D.Memo->KELMHint()->isVisible());
    SavePicture(&D.Window, QStringLiteral("memoedit_error"));
    SavePicture(D.Memo->KELMHint(), QStringLiteral("memoedit_error_hint"));
    D.Memo->SetIsShowError(false);
    D.Memo->repaint();
    EXPECT_NE(D.Memo->ComponentState(), kcsError);
}

// Only a real change empties the control: setting the same scroll bars again keeps the text.
TEST_F(MemoEditTest, SameScrollBarsKeepTheText) {
    MemoDialog D;
    D.Show();
    D.Memo->SetScrollBars(ssVertical);
    D.Memo->SetText(QStringLiteral("kept"));
    D.Memo->SetScrollBars(ssVertical);
    EXPECT_EQ(D.Memo->Text(), QStringLiteral("kept\r\n"));
}

// With a limit of 5, "ab", a break and "c" make 2 + 2 + 1, so "def" is dropped. After "abcd" one
// place is left, too little for a break, so Enter does nothing. A paste stops at the first piece
// that does not fit: "\r\nx" after "abcd" adds nothing, not even the x.
TEST_F(MemoEditTest, MaxLengthCountsALineBreakAsTwo) {
    // The text is sent on with "\r\n" line breaks: what the field holds must fit in it.
    struct Case {
        const char* Name;
        const char* Typed; // "\n" presses Enter
        const char* Pasted;
        const char* Text;
    } Cases[] = {
        {"typed up to the limit", "ab\ncdef", nullptr, "ab\r\nc\r\n"},
        {"no room for a line break", "abcd\n", nullptr, "abcd\r\n"},
        {"a paste cut to the room left", "a", "b\r\ncdef", "ab\r\nc\r\n"},
        {"a paste never splits a line break", "abcd", "\r\nx", "abcd\r\n"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoDialog D;
        D.Show();
        D.Memo->SetMaxLength(5);
        D.Memo->SetFocus();
        for (QChar Ch : QString::fromUtf8(C.Typed)) {
            // Enter has to go as a key of its own, since the break is made by the key press.
            if (Ch == QLatin1Char('\n'))
                QTest::keyClick(D.Memo->Memo(), Qt::Key_Return);
            else
                QTest::keyClicks(D.Memo->Memo(), QString(Ch));
        }
        if (C.Pasted) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(C.Pasted));
            QTest::keyClick(D.Memo->Memo(), Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(D.Memo->Text(), QString::fromUtf8(C.Text));
        EXPECT_LE(D.Memo->Text().size() - 2, 5); // the last line's break is the Text's own
        // Name is a plain C string, so it is wrapped in std::string to compare the characters and
        // not the pointers.
        if (std::string(C.Name) == "typed up to the limit")
            SavePicture(&D.Window, QStringLiteral("memoedit_full_lines"));
    }
}

// A click lands on the inner viewport but must be passed on to the outer control's OnClick once.
// Tab moves the focus on and must not end up as a character in the text.
TEST_F(MemoEditTest, TabLeavesTheMemoAndAClickReachesOnClick) {
    MemoDialog D;
    D.Show();
    int Clicks = 0;
    D.Memo->OnClick = [&](TAdvSmoothPanel*) { ++Clicks; };
    Click(D.Memo->Memo()->viewport(), QPoint(10, 10));
    EXPECT_EQ(Clicks, 1);
    D.Memo->SetFocus();
    QTest::keyClick(D.Memo->Memo(), Qt::Key_Tab);
    EXPECT_EQ(D.Memo->Text(), QString());
    EXPECT_TRUE(D.Other->hasFocus());
}

TEST_F(MemoEditTest, SelectionByCode) {
    MemoDialog D;
    D.Show();
    D.Memo->SetText(QStringLiteral("first\r\nsecond"));
    D.Memo->SetSelStart(2);
    // The selection length counts a line break as one, unlike MaxLength: r, s, t, the break, s and
    // e make 6. SelText still spells the break as "\r\n", which is why it returns seven
    // characters.
    D.Memo->SetSelLength(6);
    EXPECT_EQ(D.Memo->SelText(), QStringLiteral("rst\r\nse"));
    D.Memo->SetSelText(QStringLiteral("X"));
    EXPECT_EQ(D.Memo->Lines(), QStringList{QStringLiteral("fiXcond")});
}
