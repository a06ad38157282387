/*
 * Puts a plain-text memo inside a panel that draws the frame, picks colours by state and shows the
 * balloon. The memo holds the text and guards its length: typing is checked key by key, pasted
 * text and SetSelText are cut to fit, while SetText and SetLines are not limited. The memo's
 * pointer, key and click events are passed to the panel, which raises its own from them. A line
 * break is one character inside the memo but two in Text, SelText and the length count. The first
 * show runs CreateWnd, which empties the memo.
 */
#include "components/KELMMemoEdit/KELMMemoEdit.h"

#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/PlatformHooks.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

TKELMMemo::TKELMMemo(QWidget* Parent) : QPlainTextEdit(Parent) {
    setFrameShape(QFrame::NoFrame);
    // Tab leaves the memo, as in the other inputs of a dialog.
    setTabChangesFocus(true);
}

// Counts a line break as two characters, so "ab", a break and "cd" make 6. Both forms are needed:
// toPlainText gives line feeds, selectedText gives paragraph separators.
int TKELMMemo::TextLength(const QString& Text) {
    int Length = int(Text.size());
    for (QChar C : Text)
        if (C == QLatin1Char('\n') || C == QChar::ParagraphSeparator)
            ++Length;
    return Length;
}

// The selection is taken off because the new text replaces it: with MaxLength 10, 8 characters and
// 3 of them selected, 10 - (8 - 3) = 5 are free. It can be negative after SetText put in a longer
// text, and means nothing while MaxLength is 0.
int TKELMMemo::Room() const {
    return MaxLength - (TextLength(toPlainText()) - TextLength(textCursor().selectedText()));
}

bool TKELMMemo::HasScrollBars() const {
    return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
           verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void TKELMMemo::wheelEvent(QWheelEvent* Event) {
    if (HasScrollBars())
        return QPlainTextEdit::wheelEvent(Event);
    QScrollBar* Bar = verticalScrollBar(); // hidden, but it still scrolls the text
    // The bar counts in lines, so each wheel event moves the text by one line however large its
    // delta.
    Bar->setValue(Bar->value() + (Event->angleDelta().y() <= 0 ? 1 : -1));
    Event->accept();
}

void TKELMMemo::keyPressEvent(QKeyEvent* Event) {
    // The maximum length holds for typing as for pasting; a new line takes two characters.
    if (MaxLength > 0 && !isReadOnly()) {
        const bool NewLine = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
        // Keys whose text does not print, such as Backspace, pass even when the memo is full, so
        // it can still be shortened.
        const bool Typed = !Event->text().isEmpty() && Event->text().at(0).isPrint();
        if ((NewLine && Room() < 2) || (Typed && Room() < int(Event->text().size())))
            return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

// Shared by paste and SetSelText. It edits through the cursor, which a read-only memo does not
// stop.
void TKELMMemo::InsertText(const QString& Value) {
    QString Text = Value;
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    int Take = int(Text.size());
    if (MaxLength > 0) {
        // What fits, without splitting a line break.
        int Left = Room();
        // With room for 4, "ab", a break and "cd" leave 3, 2, 0, then -1 at "c", so Take is 3 and
        // the break goes in whole. With room for 3 the break itself gives -1 and only "ab" is
        // taken.
        for (Take = 0; Take < Text.size(); ++Take) {
            Left -= Text.at(Take) == QLatin1Char('\n') ? 2 : 1;
            if (Left < 0)
                break;
        }
    }
    QTextCursor C = textCursor();
    C.insertText(Text.left(Take));
    setTextCursor(C);
}

void TKELMMemo::insertFromMimeData(const QMimeData* Source) {
    if (!Source->hasText())
        return QPlainTextEdit::insertFromMimeData(Source);
    InsertText(Source->text());
}

void TKELMMemo::mouseReleaseEvent(QMouseEvent* Event) {
    QPlainTextEdit::mouseReleaseEvent(Event);
    if (Event->button() == Qt::LeftButton && viewport()->rect().contains(Event->position().toPoint()) &&
        OnClick)
        OnClick();
}

TKELMMemoEdit::TKELMMemoEdit(QWidget* Parent) : TAdvSmoothPanel(Parent), FMemo(new TKELMMemo(this)) {
    FMemo->setFocusPolicy(Qt::StrongFocus);
    FLook.AddSurface(FMemo);
    FLook.Watch(FMemo);
    // The viewport covers the memo and gets the pointer events over the text, so it is watched
    // beside the memo itself.
    FLook.Watch(FMemo->viewport());
    FLook.OnPointerEnter = [this] { MouseEnter(); };
    FLook.OnPointerLeave = [this] { MouseLeave(); };
    FLook.OnKeyPress = [this](QWidget* Part, QKeyEvent* Event) { return Part == FMemo && KeyPressed(Event); };
    FLook.OnKeyRelease = [this](QWidget* Part, QKeyEvent* Event) {
        if (Part == FMemo && OnKeyUp)
            OnKeyUp(FMemo, Event->key());
    };
    // Text set by code raises OnChange too, since setPlainText also emits textChanged.
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
    // The panel's click event, raised for a click on the memo as well.
    FMemo->OnClick = [this] {
        if (OnClick)
            OnClick(this);
    };
    FAppearance.OnChange = [this] {
        FLook.ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
    };
    Caption().SetLine(false);
    Caption().SetText(QString());
    Fill().SetRounding(3);
    resize(160, 160);
    setFocusPolicy(Qt::NoFocus);
    FLook.ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
    ApplyScrollBars();
}

TKELMMemoEdit::~TKELMMemoEdit() = default;

bool TKELMMemoEdit::KeyPressed(QKeyEvent* Event) {
    // Ctrl+A is passed on as character 1, which the handler below looks for, rather than left to
    // what TypedChar makes of the event.
    const bool CtrlA = Event->key() == Qt::Key_A && (Event->modifiers() & Qt::ControlModifier);
    // Ctrl+A selects the whole text of a read-only memo instead of reaching the key-press event.
    const TKELMKeyPressEvent Press = [this](QWidget* Sender, QChar& Key) {
        if (Key == QChar(1) && FMemo->isReadOnly()) {
            FMemo->selectAll();
            Key = QChar();
        } else if (OnKeyPress) {
            OnKeyPress(Sender, Key);
        }
    };
    return FLook.RaiseKeyEvents(FMemo, Event, CtrlA ? QChar(1) : TypedChar(Event), OnKeyDown, Press);
}

QStringList TKELMMemoEdit::Lines() const {
    const QString T = FMemo->toPlainText();
    // Splitting an empty text would give one empty line, so an empty memo is answered with no
    // lines at all.
    return T.isEmpty() ? QStringList() : T.split(QLatin1Char('\n'));
}

// Before the first show the lines are only stored, and CreateWnd then clears them. FLines holds
// what code set last, not what was typed since; Lines reads the memo.
void TKELMMemoEdit::SetLines(const QStringList& Value) {
    FLines = Value;
    if (FWindowCreated)
        FMemo->setPlainText(FLines.join(QLatin1Char('\n')));
}

// The last line ends with a break too: lines "a" and "b" give "a\r\nb\r\n". SetText drops one
// closing break, so a text read here and set again gains no empty line.
QString TKELMMemoEdit::Text() const {
    QString T;
    for (const QString& Line : Lines())
        T += Line + QStringLiteral("\r\n");
    return T;
}

void TKELMMemoEdit::SetText(const QString& Value) {
    QString Plain = Value;
    Plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (Plain.endsWith(QLatin1Char('\n')))
        Plain.chop(1);
    const QStringList New = Plain.isEmpty() ? QStringList() : Plain.split(QLatin1Char('\n'));
    if (New != FLines)
        FLines = New;
    // Set even when the lines equal FLines, as the memo may hold typed text that FLines does not
    // know of.
    FMemo->setPlainText(FLines.join(QLatin1Char('\n')));
}

// After the first show a new style goes through CreateWnd and so empties the memo; keep the text
// beforehand if it is still wanted. The same style returns early and leaves it alone.
void TKELMMemoEdit::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value)
        return;
    FScrollBars = Value;
    ApplyScrollBars();
    if (FWindowCreated)
        CreateWnd();
}

void TKELMMemoEdit::ApplyScrollBars() {
    const TScrollStyle Value = FScrollBars;
    const bool H = Value == ssHorizontal || Value == ssBoth, V = Value == ssVertical || Value == ssBoth;
    FMemo->setHorizontalScrollBarPolicy(H ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    FMemo->setVerticalScrollBarPolicy(V ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Lines run on only where a horizontal bar can reach their ends; otherwise they wrap at the
    // memo's width.
    FMemo->setLineWrapMode(H ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void TKELMMemoEdit::CreateWnd() {
    // A new window starts empty, as the desktop's re-created memo did.
    FWindowCreated = true;
    Fill().SetShadowOffset(0);
    Fill().SetRounding(3);
    SetText(QString());
    FLook.ApplyColors(Fill().BorderColor(), FAppearance.BackgroundColor());
}

void TKELMMemoEdit::showEvent(QShowEvent* Event) {
    TAdvSmoothPanel::showEvent(Event);
    if (!FWindowCreated)
        CreateWnd();
}

void TKELMMemoEdit::SetFont(const QFont& Value) {
    if (IsFontInstalled(Value))
        FMemo->setFont(Value);
}

void TKELMMemoEdit::SetIsHasError(bool Value) {
    if (FIsHasError == Value)
        return;
    // Only noted here; the next paint picks the matching colours, and only while FIsShowError is
    // set.
    FIsHasError = Value;
    update();
}

int TKELMMemoEdit::SelStart() const {
    return FMemo->textCursor().selectionStart();
}

// Drops any selection. Positions count a break as one character: in lines "a" and "b" the "b" is
// at 2, though at index 3 in Text.
void TKELMMemoEdit::SetSelStart(int Value) {
    QTextCursor C = FMemo->textCursor();
    C.setPosition(Value);
    FMemo->setTextCursor(C);
}

int TKELMMemoEdit::SelLength() const {
    const QTextCursor C = FMemo->textCursor();
    return C.selectionEnd() - C.selectionStart();
}

void TKELMMemoEdit::SetSelLength(int Value) {
    QTextCursor C = FMemo->textCursor();
    const int Start = C.selectionStart();
    C.setPosition(Start);
    // characterCount includes the closing paragraph mark, so the last position is one less. In
    // "hello" (count 6), start 3 and length 10 give 13, held to 5, and "lo" is selected.
    C.setPosition(std::clamp(Start + Value, 0, FMemo->document()->characterCount() - 1),
                  QTextCursor::KeepAnchor);
    FMemo->setTextCursor(C);
}

void TKELMMemoEdit::SetSelText(const QString& Value) {
    FMemo->InsertText(Value);
}

QString TKELMMemoEdit::SelText() const {
    return FMemo->textCursor().selectedText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}

void TKELMMemoEdit::SetFocus() {
    FMemo->moveCursor(QTextCursor::End);
    FMemo->setFocus();
}

bool TKELMMemoEdit::IsOver() const {
    const QWidget* W = WindowUnderCursor();
    return W && (W == this || W == FMemo || W == FMemo->viewport());
}

void TKELMMemoEdit::ReDraw() {
    FLook.ApplyStateColors();
}

void TKELMMemoEdit::paintEvent(QPaintEvent* Event) {
    // The state is chosen at paint time, so changes of focus, pointer or error need only an
    // update(). The colours must be set before the base class paints the frame with them.
    if (FLook.ChooseState(isEnabled(), FIsShowError && FIsHasError, FIsShowFocus && FMemo->hasFocus(),
                          FIsShowFocus && IsOver()))
        ReDraw();
    TAdvSmoothPanel::paintEvent(Event);
}

void TKELMMemoEdit::resizeEvent(QResizeEvent* Event) {
    TAdvSmoothPanel::resizeEvent(Event);
    // Leaves 5 left, 7 right, 7 above and 4 below for the frame: a panel of 160 by 160 gives a
    // memo of 148 by 149. A panel smaller than its margins gives size 0, not a negative one.
    FMemo->setGeometry(5, 7, std::max(0, width() - 5 - 7), std::max(0, height() - 7 - 4));
}

void TKELMMemoEdit::MouseEnter() {
    TAdvSmoothPanel::MouseEnter();
    if (IsOver() || FMemo->hasFocus())
        FLook.ShowBalloon(FIsHasError);
    update();
}

void TKELMMemoEdit::MouseLeave() {
    // Without the focus, crossing from the frame into the text keeps the balloon, as IsOver counts
    // panel, memo and viewport as one.
    if (FMemo->hasFocus() || !IsOver())
        FLook.HideBalloon();
    update();
    TAdvSmoothPanel::MouseLeave();
}

void TKELMMemoEdit::EnabledChanged() {
    FMemo->setEnabled(isEnabled());
    if (isEnabled()) {
        FLook.ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
        FMemo->moveCursor(QTextCursor::End);
    } else {
        FLook.ApplyColors(FAppearance.DisabledBorderColor(), FAppearance.DisableBackgroundColor());
    }
}
