/*
 * A single-line entry field that holds plain text, a whole number, a decimal number or a time,
 * with optional up and down buttons. The inner line edit catches keys, pastes and drops, hands its
 * text and selection to the spin rules and puts their answer in with Apply. Amount fields take
 * another path: their text stays as typed and MoneyFormat::ReadTyped judges it. A change of text,
 * typed or set by code, comes back through textChanged to EditChange, which calls the owner's
 * handler and normalizes the text. Leaving the field ends in EditExit, which clamps and rewrites
 * the value. Limits live in FValueConstraints and reach the rules through Rules().
 */
#include "components/KELMSpinEdit/KELMSpinEdit.h"

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/PlatformHooks.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

KELMSpinEdit::TKELMMaskEdit::TKELMMaskEdit(TKELMSpinEdit* SpinEdit)
    : QLineEdit(SpinEdit), FKELMSpinEdit(SpinEdit) {
    setFrame(false);
    // Click focus keeps the line edit out of the Tab order: the panel is the one Tab stop and
    // passes focus on in focusInEvent.
    setFocusPolicy(Qt::ClickFocus);
    // Every change must pass the rules: no menu or undo that would go round them; the X selection
    // and drops go in as pastes.
    setContextMenuPolicy(Qt::NoContextMenu);
}

// Caret means the start of the selection when there is one, not the cursor. With "34" selected in
// "12345" the result is {"12345", 2, 2}; with nothing selected the length is 0.
TSpinText KELMSpinEdit::TKELMMaskEdit::State() const {
    if (hasSelectedText())
        return {text(), selectionStart(), int(selectedText().size())};
    return {text(), cursorPosition(), 0};
}

// A text longer than FMaxLength is refused whole, where QLineEdit would cut it short. The caret is
// set last because setText moves it to the end; setText also runs EditChange before it returns, so
// the caret is placed in the text as normalized.
void KELMSpinEdit::TKELMMaskEdit::Apply(const TSpinText& After) {
    if (FKELMSpinEdit->FMaxLength > 0 && After.Text.size() > FKELMSpinEdit->FMaxLength)
        return;
    if (After.Text != text())
        setText(After.Text);
    if (After.SelLength > 0)
        setSelection(After.Caret, After.SelLength);
    else
        setCursorPosition(After.Caret);
}

void KELMSpinEdit::TKELMMaskEdit::Paste() {
    PasteText(QGuiApplication::clipboard()->text());
}

// QLineEdit pastes the X selection by itself on a middle-button release, so it gets the event only
// when the hook has not taken it.
void KELMSpinEdit::TKELMMaskEdit::mouseReleaseEvent(QMouseEvent* Event) {
    if (!PasteOnMiddleButton(this, Event, [this](const QString& Text) { PasteText(Text); }))
        QLineEdit::mouseReleaseEvent(Event);
}

void KELMSpinEdit::TKELMMaskEdit::dropEvent(QDropEvent* Event) {
    PasteOnDrop(this, Event, [this](const QString& Text) { PasteText(Text); });
}

// Clipboard, middle button and drops all meet here. OnClipboardPaste runs before any check and can
// stop the paste through Allow. State() is read again afterwards, so a change the handler made to
// the text is taken into account.
void KELMSpinEdit::TKELMMaskEdit::PasteText(const QString& Clip) {
    if (isReadOnly())
        return;
    if (Clip.isEmpty())
        return;
    bool Allow = true;
    if (FKELMSpinEdit->OnClipboardPaste)
        FKELMSpinEdit->OnClipboardPaste(this, TKELMSpinRules::PastedText(State(), Clip), Allow);
    if (!Allow)
        return;
    if (FKELMSpinEdit->IsTypedAmount()) {
        // An amount goes in as it came, letters and minus signs too: ReadTyped tells what is wrong
        // with it, where a text refused here would be lost without a word.
        if (!WholeDigitsFit(State(), Clip))
            return;
        // insert replaces the selection and, at the maximum length, takes as much of the clip as
        // still fits.
        insert(Clip);
        return;
    }
    if (const std::optional<TSpinText> After = FKELMSpinEdit->Rules().Paste(State(), Clip))
        Apply(*After);
}

void KELMSpinEdit::TKELMMaskEdit::Cut() {
    if (isReadOnly() || !hasSelectedText())
        return;
    // The clipboard is filled before the text is touched, while the selection still exists.
    QGuiApplication::clipboard()->setText(selectedText());
    // An amount loses what was cut, as typed: ReadTyped tells what is wrong with the rest.
    if (FKELMSpinEdit->IsTypedAmount())
        Apply(FKELMSpinEdit->Rules().Delete(State(), false));
    else if (const std::optional<TSpinText> After = FKELMSpinEdit->Rules().Cut(State()))
        Apply(*After);
}

void KELMSpinEdit::TKELMMaskEdit::Clear() {
    if (isReadOnly())
        return;
    if (FKELMSpinEdit->IsTypedAmount())
        Apply(FKELMSpinEdit->Rules().Delete(State(), false));
    else if (const std::optional<TSpinText> After = FKELMSpinEdit->Rules().Clear(State()))
        Apply(*After);
}

// Judges the text as it would stand after the input, so digits typed over a selection replace the
// old ones in the count. Only digits before the decimal separator count; group separators, signs
// and letters do not. With a limit of 3 and "." as separator, typing 3 after the 2 of "12.50"
// gives "123.50", whose whole part has 3 digits and fits; a fourth would not. A limit of 0 or less
// means no limit.
bool KELMSpinEdit::TKELMMaskEdit::WholeDigitsFit(const TSpinText& Before, const QString& Typed) const {
    const int Most = FKELMSpinEdit->Rules().MaxDigitLength;
    if (Most <= 0)
        return true;
    QString After = Before.Text;
    After.replace(Before.Caret, Before.SelLength, Typed);
    const qsizetype Point = After.indexOf(FKELMSpinEdit->Rules().Locale.Decimal);
    const QString Whole = Point < 0 ? After : After.left(Point);
    return std::count_if(Whole.cbegin(), Whole.cend(), IsDecimalDigit) <= Most;
}

void KELMSpinEdit::TKELMMaskEdit::keyPressEvent(QKeyEvent* Event) {
    TKELMSpinEdit& S = *FKELMSpinEdit;
    // Read-only still lets QLineEdit handle caret movement, selection and copying.
    if (isReadOnly()) {
        if (!Event->matches(QKeySequence::Cut) && !Event->matches(QKeySequence::Paste))
            QLineEdit::keyPressEvent(Event);
        return;
    }
    if (Event->matches(QKeySequence::Paste))
        return Paste();
    if (Event->matches(QKeySequence::Cut))
        return Cut();
    if (Event->matches(QKeySequence::Undo) || Event->matches(QKeySequence::Redo))
        return;
    int Key = Event->key();
    // Taken before the handlers run, so the rules below judge the key against the text as it stood
    // when the key was pressed.
    const TSpinText Before = State();
    if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
        S.Spin(Key == Qt::Key_Up);
        Key = 0;
    } else if (Key == Qt::Key_PageUp || Key == Qt::Key_PageDown) {
        // The page keys do nothing in this field and are not passed on to QLineEdit.
        Key = 0;
    } else if (Key == Qt::Key_Delete && S.SpinType() != kstTime) {
        // The rules judge a Delete only in a text they read: an amount typed with its group
        // separators loses the character as any text does.
        if (S.Rules().IsDeleteAllowed(Before, false) ||
            (S.IsTypedAmount() && !S.Rules().ParseFloat(Before.Text)))
            Apply(S.Rules().Delete(Before, false));
        Key = 0;
    }
    // A Key of 0 marks a key already dealt with. OnKeyDown is still called for it, and the check
    // for 0 further down then stops it from being typed.
    if (S.OnKeyDown)
        S.OnKeyDown(this, Key, Event->modifiers());
    // Ctrl+A selects the whole text whatever a window's key filter says: what is typed next
    // replaces it.
    if (Event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (Key == 0)
        return;
    QChar Char;
    if (Key == Qt::Key_Backspace)
        Char = QLatin1Char('\b');
    else if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        Char = QLatin1Char('\r');
    else if (!Event->text().isEmpty() && Event->text().at(0).isPrint() &&
             !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        Char = Event->text().at(0);
    // Char stays null for Ctrl and Alt combinations and for keys without a printable character.
    // Delete in a time field also comes this way, since the branch above leaves it alone.
    if (Char.isNull()) {
        QLineEdit::keyPressEvent(Event); // caret movement, selection, copy
        return;
    }
    // The handler may put another character in Char or null it to drop the key. Backspace reaches
    // it as '\b'; Enter is kept from it.
    if (S.OnKeyPress && Char != QLatin1Char('\r')) {
        S.OnKeyPress(this, Char);
        if (Char.isNull())
            return;
    }
    // In a signed field a minus goes through TypeSign rather than in at the caret. In an unsigned
    // one it is inserted like any other character and left for ReadTyped to judge.
    if (S.IsTypedAmount()) {
        // Typed as it comes, any key: ReadTyped tells what is wrong with the text. Only a digit past
        // the field's whole digits is kept out.
        if (Char == QLatin1Char('\r'))
            Event->ignore();
        else if (Char == QLatin1Char('-') && S.Rules().Signed)
            Apply(S.Rules().TypeSign(Before));
        else if (!IsDecimalDigit(Char) || WholeDigitsFit(Before, QString(Char)))
            QLineEdit::keyPressEvent(Event);
        else
            MessageBeep();
        return;
    }
    // Beep and Accepted are looked at separately; a key that is not accepted leaves text and caret
    // as they were.
    const TSpinKeyResult R = S.Rules().TypeChar(Before, Char);
    if (R.Beep)
        MessageBeep();
    if (R.Accepted)
        Apply(R.After);
    else if (Char == QLatin1Char('\r'))
        Event->ignore(); // Enter still reaches the dialog
}

TKELMSpinEdit::TKELMSpinEdit(QWidget* Parent)
    : TAdvSmoothPanel(Parent), FMaskEdit(new KELMSpinEdit::TKELMMaskEdit(this)),
      FButtonsContainer(new QWidget(this)), FUpButton(new TAdvGlowButton(FButtonsContainer)),
      FDownButton(new TAdvGlowButton(FButtonsContainer)) {
    FRules.Locale = TSpinLocale::FromSystem();
    FAppearance.OnChange = [this] {
        FMaskEdit->update();
        ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
    };
    // A repaint is enough here: the new limits are fetched at the next call of Rules(), and
    // painting makes one through IsOutOfValidRange.
    FValueConstraints.OnChange = [this] { update(); };
    Caption().SetLine(false);
    Caption().SetText(QString());
    Fill().SetRounding(3);
    Fill().SetShadowOffset(0);
    resize(160, FixedHeight);
    setFocusPolicy(Qt::StrongFocus);
    FLook.AddSurface(FMaskEdit);
    FLook.AddSurface(FButtonsContainer);
    FLook.AddButton(FUpButton);
    FLook.AddButton(FDownButton);
    for (QWidget* Part : {static_cast<QWidget*>(FMaskEdit), FButtonsContainer,
                          static_cast<QWidget*>(FUpButton), static_cast<QWidget*>(FDownButton)})
        FLook.Watch(Part);
    FLook.OnPointerEnter = [this] { MouseEnter(); };
    FLook.OnPointerLeave = [this] { MouseLeave(); };
    FLook.OnWheel = [this](QWidget* Part, QWheelEvent* Event) {
        if (Part != FMaskEdit)
            return false;
        wheelEvent(Event);
        return true;
    };
    FLook.OnFocus = [this](QWidget* Part, bool In) {
        if (Part != FMaskEdit)
            return;
        if (In)
            EditEnter();
        else
            EditExit();
    };
    // textChanged, unlike textEdited, also fires for setText, so values set by code pass through
    // EditChange and reach OnChange as well.
    connect(FMaskEdit, &QLineEdit::textChanged, this, [this] { EditChange(); });

    FButtonsContainer->setVisible(false);
    FButtonsContainer->setAutoFillBackground(true);
    for (TAdvGlowButton* B : {FUpButton, FDownButton}) {
        B->SetBorderStyle(bsNone);
        B->SetRounded(false);
        B->SetAutoRepeat(true);
    }
    FUpButton->OnClick = [this](QWidget*) { UpClick(); };
    FDownButton->OnClick = [this](QWidget*) { DownClick(); };

    ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
    if (FIsRememberLastValue)
        FLastValue = Text();
    Layout();
}

TKELMSpinEdit::~TKELMSpinEdit() = default;

// Copies the limits on each call, even from const readers. FRules used directly holds the limits
// of the last such call, so code that depends on them must go through Rules().
TKELMSpinRules& TKELMSpinEdit::SyncedRules() const {
    FRules.TakeLimits(FValueConstraints);
    return FRules;
}

const TKELMSpinRules& TKELMSpinEdit::Rules() const {
    return SyncedRules();
}

// The kind is set first because SetIsShowButtons looks at it. This also shows the buttons again
// for a kind other than kstString, so a caller that wants them hidden must call
// SetIsShowButtons(false) afterwards.
void TKELMSpinEdit::SetSpinType(TKELMSpinType Value) {
    FRules.Kind = Value;
    SetIsShowButtons(Value != kstString);
}

void TKELMSpinEdit::SetShowSeconds(bool Value) {
    if (FRules.ShowSeconds == Value)
        return;
    // The time is read while the rules still have the format the text was written in, then written
    // back in the new one. For other kinds SetTimeValue returns without touching the text.
    const double Time = TimeValue();
    FRules.ShowSeconds = Value;
    SetTimeValue(Time);
}

// Zero or less means no limit: QLineEdit goes back to its default of 32767 and Apply skips its own
// check.
void TKELMSpinEdit::SetMaxLength(int Value) {
    FMaxLength = Value;
    FMaskEdit->setMaxLength(Value > 0 ? Value : 32767);
}

void TKELMSpinEdit::SetIsShowButtons(bool Value) {
    FIsShowButtons = Value && FRules.Kind != kstString;
    FButtonsContainer->setVisible(FIsShowButtons);
    Layout();
}

void TKELMSpinEdit::SetTextTopIndent(int Value) {
    FTextTopIndent = Value;
    Layout();
}

void TKELMSpinEdit::SetFont(const QFont& Value) {
    if (IsFontInstalled(Value))
        FMaskEdit->setFont(Value);
}

void TKELMSpinEdit::SetImageIndex(int Value) {
    FUpButton->SetImageIndex(Value);
    FDownButton->SetImageIndex(Value);
}

void TKELMSpinEdit::SetUpImages(TImageList* Normal, TImageList* Hot, TImageList* Disabled) {
    FUpButton->SetImages(Normal), FUpButton->SetHotImages(Hot), FUpButton->SetDisabledImages(Disabled);
}

void TKELMSpinEdit::SetDownImages(TImageList* Normal, TImageList* Hot, TImageList* Disabled) {
    FDownButton->SetImages(Normal), FDownButton->SetHotImages(Hot), FDownButton->SetDisabledImages(Disabled);
}

// New text puts the caret at the end. A time field then moves it to one past where it stood
// before, even when the text was already the same.
void TKELMSpinEdit::SetText(const QString& Value) {
    const int Before = FMaskEdit->cursorPosition();
    if (Value != FMaskEdit->text()) {
        FMaskEdit->setText(Value);
        FMaskEdit->setCursorPosition(int(Value.size()));
    }
    if (FRules.Kind == kstTime)
        FMaskEdit->setCursorPosition(Before + 1);
}

// An amount is rounded to the nearest whole number, halves away from zero, and held to the range
// of int before the cast: 2.5 gives 3, and 3000000000 gives 2147483647.
int TKELMSpinEdit::IntValue() const {
    // A whole amount reads as every amount does: "1,000" is a thousand, never 1.
    if (IsTypedAmount())
        return int(std::clamp<long long>(std::llround(FloatValue()), INT_MIN, INT_MAX));
    return Rules().IntValue(Text());
}

// WriteInt is given the present text too and may return nothing, in which case the text stays as
// it is.
void TKELMSpinEdit::SetIntValue(int Value) {
    if (const std::optional<QString> T = Rules().WriteInt(Text(), Value))
        SetText(*T);
    update();
}

double TKELMSpinEdit::FloatValue() const {
    if (IsTypedAmount())
        return MoneyFormat::ReadTyped(Text(), FTypedAmountDecimals, FRules.Signed).Value;
    return Rules().FloatValue(Text());
}

// Use this rather than FloatValue where a text that does not read must be told apart from a
// number: FloatValue returns the Value of an amount without looking at Ok.
std::optional<double> TKELMSpinEdit::ReadFloat() const {
    if (IsTypedAmount()) {
        const MoneyFormat::TTypedAmount Typed =
            MoneyFormat::ReadTyped(Text(), FTypedAmountDecimals, FRules.Signed);
        return Typed.Ok ? std::optional<double>(Typed.Value) : std::nullopt;
    }
    return Rules().ParseFloat(Text());
}

QString TKELMSpinEdit::TypedAmountRefusal() const {
    return IsTypedAmount() ? MoneyFormat::ReadTyped(Text(), FTypedAmountDecimals, FRules.Signed).Reason : QString();
}

void TKELMSpinEdit::SetFloatValue(double Value) {
    if (const std::optional<QString> T = Rules().WriteFloat(Text(), Value))
        SetText(*T);
    update();
}

double TKELMSpinEdit::TimeValue() const {
    return Rules().TimeValue(Text(), FTimeValue);
}

void TKELMSpinEdit::SetTimeValue(double Value) {
    if (FRules.Kind != kstTime)
        return;
    // Stored before the text is written, because setText runs EditChange and an OnChange handler
    // may ask for TimeValue at once. The caret is saved and restored since setText would leave it
    // at the end.
    FTimeValue = Rules().ClampTime(Value);
    const int Caret = FMaskEdit->cursorPosition();
    FMaskEdit->setText(FRules.FormatTime(FTimeValue));
    FMaskEdit->setCursorPosition(Caret);
}

void TKELMSpinEdit::SetSelStart(int Value) {
    if (FMaskEdit->cursorPosition() != Value)
        FMaskEdit->setCursorPosition(Value);
}

bool TKELMSpinEdit::IsOutOfValidRange() const {
    return Rules().IsOutOfValidRange(Text());
}

// False cannot clear the error while the text is out of its valid range: the range check is joined
// to the caller's value before the two are compared.
void TKELMSpinEdit::SetIsHasError(bool Value) {
    const bool New = Value || IsOutOfValidRange();
    if (FIsHasError == New)
        return;
    FIsHasError = New;
    TellWhileWorking();
    update();
}

void TKELMSpinEdit::SetHint(const QString& Value) {
    if (Value == FLook.Hint())
        return;
    FLook.SetHint(Value);
    TellWhileWorking();
}

void TKELMSpinEdit::TellWhileWorking() {
    // Inside a change the text's own check tells once it has run.
    if (!FInEditChange)
        FLook.TellWhileWorking(FIsHasError, IsMouseOverControl());
}

// With the pointer over the control the caret stays where it is. Focus goes straight to the line
// edit, because going through the panel's focusInEvent would move the caret to the end.
void TKELMSpinEdit::SetFocus() {
    if (!IsMouseOverControl())
        FMaskEdit->setCursorPosition(int(Text().size()));
    FMaskEdit->setFocus();
}

void TKELMSpinEdit::Spin(bool Up) {
    if (ReadOnly())
        return;
    if (!FMaskEdit->hasFocus())
        FMaskEdit->setFocus();
    TSpinText Before = FMaskEdit->State();
    // An amount steps from what it reads (an empty one from 0), written plain; a text that reads not
    // stays as typed.
    const std::optional<double> Amount =
        !IsTypedAmount() ? std::nullopt : Text().trimmed().isEmpty() ? 0.0 : ReadFloat();
    // The step starts from a plain rewrite of the amount, with the caret at its end and nothing
    // selected. In a whole-number field "1,000" reads as 1000 and is stepped from that number, not
    // from the text with its separator.
    if (Amount) {
        const QString Plain =
            FRules.Kind == kstInteger
                ? FRules.FormatInt(int(std::clamp<long long>(std::llround(*Amount), INT_MIN, INT_MAX)))
                : FRules.FormatFloat(*Amount);
        Before = {Plain, int(Plain.size()), 0};
    }
    // Fields that are not amounts step without this reading. The click handlers below run after
    // the step, and also when an unreadable amount was left alone.
    if (!IsTypedAmount() || Amount)
        FMaskEdit->Apply(Rules().Step(Before, Up));
    if (Up && OnUpClick)
        OnUpClick(this);
    if (!Up && OnDownClick)
        OnDownClick(this);
}

void TKELMSpinEdit::EditChange() {
    FLook.HideBalloon();
    // While this is set, SetIsHasError and SetHint called from OnChange change their state without
    // telling the user; the TellWhileWorking at the end then reports the final state.
    FInEditChange = true;
    if (OnChange)
        OnChange(this);
    const QString Normal = IsTypedAmount() ? Text() : FRules.Normalize(Text());
    FInEditChange = false;
    // SetText fires textChanged, so this method runs again inside itself and OnChange is called a
    // second time with the normalized text. That ends once Normalize gives back the text it was
    // given, which any change to Normalize must preserve.
    if (Normal != Text())
        SetText(Normal);
    TellWhileWorking();
    update();
}

// The text at entry is what EditExit puts back if the user leaves the field empty.
void TKELMSpinEdit::EditEnter() {
    if (FIsRememberLastValue)
        FLastValue = Text();
    TellWhileWorking();
    update();
}

void TKELMSpinEdit::EditExit() {
    if (FIsRememberLastValue && Text().isEmpty())
        SetText(FLastValue);
    // A minus with no digits yet is no value at all: it is never read as the lowest one. An amount
    // stays as typed: its field tells what is wrong with it.
    const bool OnlySign = Text() == QLatin1String("-");
    // kstString stands here for "rewrite nothing". An empty number stays empty unless
    // EmptyValueAsZero is set.
    switch (OnlySign || IsTypedAmount() ? kstString : FRules.Kind) {
    case kstInteger:
        if (!Text().isEmpty() || FRules.EmptyValueAsZero)
            SetIntValue(Rules().ClampInt(IntValue()));
        break;
    case kstFloat:
        if (!Text().isEmpty() || FRules.EmptyValueAsZero)
            SetFloatValue(Rules().ClampFloat(FloatValue()));
        break;
    case kstTime:
        SetTimeValue(TimeValue());
        break;
    default:
        break;
    }
    // Called after the value has been clamped and rewritten, so the handler reads the settled one.
    if (OnExit)
        OnExit(this);
    TellWhileWorking();
    update();
}

// Moving from the panel to its text or buttons leaves one widget but not the control, so the
// children count as part of it.
bool TKELMSpinEdit::IsMouseOverControl() const {
    const QWidget* W = WindowUnderCursor();
    return W && (W == this || W == FMaskEdit || W == FButtonsContainer || W == FUpButton || W == FDownButton);
}

void TKELMSpinEdit::ApplyColors(TColor Border, TColor Background) {
    FLook.ApplyColors(Border, Background);
}

void TKELMSpinEdit::ReDraw() {
    FLook.ApplyStateColors();
}

// The look is chosen at paint time, which is why other methods just call update() after a change
// of focus, pointer or error. The range is checked again here because new limits can put an
// unchanged text out of range.
void TKELMSpinEdit::paintEvent(QPaintEvent* Event) {
    const bool Error = FIsShowError && (FIsHasError || IsOutOfValidRange());
    if (FLook.ChooseState(isEnabled(), Error, FIsShowFocus && FMaskEdit->hasFocus(),
                          FIsShowFocus && IsMouseOverControl()))
        ReDraw();
    TAdvSmoothPanel::paintEvent(Event);
}

// At a width of 160 with buttons, Right is 26, the text is 130 wide and ends at 134, and the
// buttons start at 136. Without buttons the text is 152 wide. The max calls keep a very small
// panel from giving a negative size.
void TKELMSpinEdit::Layout() {
    const int Right = FIsShowButtons ? 4 + 20 + 2 : 4;
    FMaskEdit->setGeometry(4, 7 + FTextTopIndent, std::max(0, width() - 4 - Right),
                           std::max(0, height() - 7 - FTextTopIndent - 4));
    FButtonsContainer->setGeometry(width() - 4 - 20, 4, 20, 20);
    // Half is 11 of the 20 pixels, so the down button starts at 9 and the two overlap by 2 pixels,
    // leaving no gap.
    const int Half = FButtonsContainer->height() / 2 + 1;
    FUpButton->setGeometry(0, 0, 20, Half);
    FDownButton->setGeometry(0, FButtonsContainer->height() - Half, 20, Half);
}

void TKELMSpinEdit::resizeEvent(QResizeEvent* Event) {
    TAdvSmoothPanel::resizeEvent(Event);
    // The height is fixed. This resize brings a further resize event, which finds the height right
    // and goes no deeper.
    if (height() != FixedHeight)
        resize(width(), FixedHeight);
    Layout();
}

void TKELMSpinEdit::wheelEvent(QWheelEvent* Event) {
    const bool Down = Event->angleDelta().y() < 0;
    // Accepted even when nothing steps, so that a scrolling parent does not move under the
    // pointer. A handler that sets Handled takes the place of the step.
    Event->accept();
    if (Down && ReadOnly())
        return;
    bool Handled = false;
    if (Down && OnMouseWheelDown)
        OnMouseWheelDown(this, Handled);
    if (!Down && OnMouseWheelUp)
        OnMouseWheelUp(this, Handled);
    if (!Handled)
        Spin(!Down);
}

void TKELMSpinEdit::MouseEnter() {
    TAdvSmoothPanel::MouseEnter();
    if (IsMouseOverControl())
        FLook.ShowBalloon(FIsHasError);
    update();
}

void TKELMSpinEdit::MouseLeave() {
    TAdvSmoothPanel::MouseLeave();
    // A leave event also comes when the pointer moves onto a child, so FLook is told only once the
    // pointer is off the whole control.
    if (!IsMouseOverControl())
        FLook.PointerLeft();
    update();
}

void TKELMSpinEdit::hideEvent(QHideEvent* Event) {
    FLook.ControlHidden();
    TAdvSmoothPanel::hideEvent(Event);
}

void TKELMSpinEdit::EnabledChanged() {
    const bool On = isEnabled();
    // Qt keeps a child that was disabled by its own setEnabled(false) disabled when its parent is
    // enabled again, so the three must be switched back here.
    FUpButton->setEnabled(On);
    FDownButton->setEnabled(On);
    FMaskEdit->setEnabled(On);
    if (On) {
        ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
        FMaskEdit->setCursorPosition(int(Text().size()));
    } else {
        ApplyColors(FAppearance.DisabledBorderColor(), FAppearance.DisableBackgroundColor());
    }
}

// Focus that lands on the panel, as by Tab, moves to the text with the caret at the end.
void TKELMSpinEdit::focusInEvent(QFocusEvent* Event) {
    TAdvSmoothPanel::focusInEvent(Event);
    FMaskEdit->setFocus();
    FMaskEdit->setCursorPosition(int(Text().size()));
    update();
}
