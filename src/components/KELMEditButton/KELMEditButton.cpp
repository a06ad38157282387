/*
 * Joins a frameless line edit and a button into one panel of fixed height that looks like a single
 * field. Setters and pointer events mostly just ask for a repaint; paintEvent then lets FLook
 * choose the state from enabled, error, focus and pointer, and recolours the parts before the
 * panel is drawn. The edit type decides the input rule, the masking, the text margins and which
 * set of button images is used. A paste by keyboard is checked in the edit first and then offered
 * to the owner's OnClipboardPaste.
 */
#include "components/KELMEditButton/KELMEditButton.h"

#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/PlatformHooks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

TKELMEdit::TKELMEdit(QWidget* Parent) : QLineEdit(Parent) {
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu); // pastes go through the guard
}

void TKELMEdit::SetEditType(TAdvEditType Value) {
    if (FEditType == Value)
        return;
    FEditType = Value;
    setEchoMode(Value == etPassword ? QLineEdit::Password : QLineEdit::Normal);
    // The validator refuses a typed key, a paste or a drop that would leave anything but digits.
    delete validator();
    // Deleting the old validator also clears it from the line edit, so the other types accept any
    // text. The pattern matches the empty string, which keeps a numeric field erasable.
    if (Value == etNumeric)
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

bool TKELMEdit::IsAcceptable(const QString& Text) const {
    if (!validator())
        return true;
    // validate may alter its arguments, so it gets copies. Intermediate input passes; only Invalid
    // is refused.
    QString T = Text;
    int Pos = 0;
    return validator()->validate(T, Pos) != QValidator::Invalid;
}

void TKELMEdit::SetEmptyTextColor(TColor Value) {
    if (FEmptyTextColor == Value)
        return;
    FEmptyTextColor = Value;
    update();
}

void TKELMEdit::SetDisableBorderColor(TColor Value) {
    if (FDisableBorderColor == Value)
        return;
    FDisableBorderColor = Value;
    update();
}

void TKELMEdit::keyPressEvent(QKeyEvent* Event) {
    if (Event->matches(QKeySequence::Paste)) {
        if (isReadOnly())
            return;
        const QString Clip = QGuiApplication::clipboard()->text();
        // Compares the clipboard alone, not the resulting text: with a limit of 10, a clip of 11
        // characters is refused whole instead of being cut. A limit of 0 turns the check off.
        if (PasteLimit > 0 && Clip.size() > PasteLimit)
            return;
        // Builds the text the paste would leave, with the selection replaced: "1234" with "23"
        // selected and "9x" on the clipboard gives "19x4", which a numeric edit refuses before the
        // owner is asked.
        QString Would = text();
        if (hasSelectedText())
            Would.remove(selectionStart(), selectedText().size());
        Would.insert(hasSelectedText() ? selectionStart() : cursorPosition(), Clip);
        if (!IsAcceptable(Would))
            return;
        // Without a handler the paste goes ahead.
        bool Allow = true;
        if (OnClipboardPaste)
            OnClipboardPaste(this, Clip, Allow);
        if (Allow)
            paste();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TKELMEdit::paintEvent(QPaintEvent* Event) {
    QLineEdit::paintEvent(Event);
    QPainter P(this);
    // The hint text is painted over the empty edit and never becomes part of text().
    if (text().isEmpty() && !hasFocus() && !FEmptyText.isEmpty()) {
        P.setPen(ToQColor(FEmptyTextColor));
        const QRect R = rect().adjusted(3, 0, 0, 0);
        P.drawText(R, Qt::AlignVCenter | Qt::AlignLeft, FEmptyText + QLatin1Char(' '));
    }
    // The disabled colour comes before the focus colour. A focus colour of clNone falls back to
    // the normal border, and a resulting clNone draws no frame.
    TColor Frame = FBorderColor;
    if (!isEnabled() && FDisabledBorder)
        Frame = FDisableBorderColor;
    else if (hasFocus() && FFocusBorderColor != clNone)
        Frame = FFocusBorderColor;
    if (Frame != clNone) {
        P.setPen(ToQColor(Frame));
        // drawRect with a one-pixel pen covers one pixel more than the given size, so the
        // rectangle is shrunk to keep the right and bottom lines inside.
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

TKELMEditButton::TKELMEditButton(QWidget* Parent)
    : TAdvSmoothPanel(Parent), FEdit(new TKELMEdit(this)), FButton(new TAdvGlowButton(this)) {
    FAppearance.OnChange = [this] {
        FEdit->update();
        ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
    };
    Caption().SetLine(false);
    Caption().SetText(QString());
    Fill().SetRounding(3);
    Fill().SetShadowOffset(0);
    resize(160, FixedHeight);
    setFocusPolicy(Qt::StrongFocus);

    FEdit->SetFocusBorderColor(FAppearance.BackgroundColor());
    FEdit->SetBorderColor(FAppearance.BackgroundColor());
    FLook.AddSurface(FEdit);
    FLook.Watch(FEdit);
    FLook.OnKeyPress = [this](QWidget* Part, QKeyEvent* Event) {
        return Part == FEdit && FLook.RaiseKeyEvents(FEdit, Event, TypedChar(Event), OnKeyDown, OnKeyPress);
    };
    // textChanged also fires for text set by the program, so OnChange is raised for SetText as
    // well as for typing.
    connect(FEdit, &QLineEdit::textChanged, this, [this] {
        FLook.HideBalloon();
        if (OnChange)
            OnChange(this);
        update();
    });
    // Looks up the panel's handler at each paste, so it may be assigned or replaced after
    // construction.
    FEdit->OnClipboardPaste = [this](QWidget* Sender, const QString& Text, bool& Allow) {
        if (OnClipboardPaste)
            OnClipboardPaste(Sender, Text, Allow);
    };
    FTextMargins = QMargins(2, 4, 4, 4);

    FButton->SetBorderStyle(bsNone);
    FButton->SetRounded(false);
    FLook.AddButton(FButton);
    FLook.Watch(FButton);
    FLook.OnPointerEnter = [this] { MouseEnter(); };
    FLook.OnPointerLeave = [this] { MouseLeave(); };
    FButton->OnClick = [this](QWidget* Sender) {
        if (FIsCanClickButton && OnButtonClick)
            OnButtonClick(Sender);
    };
    // Images 0 to 3 are normal, hovered, pressed and disabled; 4 to 7 are the same four for a
    // password field. A button that cannot be clicked does not react to the pointer.
    FButton->OnMouseEnter = [this](QWidget*) {
        if (FIsCanClickButton)
            FButton->SetImageIndex(IsPassword() ? 5 : 1);
    };
    FButton->OnMouseLeave = [this](QWidget*) {
        if (FIsCanClickButton)
            FButton->SetImageIndex(IsPassword() ? 4 : 0);
    };
    FButton->OnMouseDown = [this](QWidget*) {
        if (FIsCanClickButton)
            FButton->SetImageIndex(IsPassword() ? 6 : 2);
    };

    ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
    ChooseButtonImage();
    // A widget that has not been shown gets no resizeEvent for the resize above, so the parts are
    // placed here explicitly.
    Layout();
}

TKELMEditButton::~TKELMEditButton() = default;

void TKELMEditButton::SetEditType(TKELMType Value) {
    if (FKELMType == Value)
        return;
    FKELMType = Value;
    // The float and time kinds have no rule of their own: the edit keeps the one it has.
    TAdvEditType Inner = FEdit->EditType();
    if (Value == kstString)
        Inner = etString;
    else if (Value == kstInteger)
        Inner = etNumeric;
    else if (Value == kstPassword)
        Inner = etPassword;
    const bool WasPassword = FEdit->EditType() == etPassword;
    if (Inner != FEdit->EditType()) {
        FEdit->SetEditType(Inner);
        if (WasPassword != (Inner == etPassword)) {
            // The masked text sits one pixel higher and four further right.
            const int Sign = WasPassword ? -1 : 1;
            // The margins 2, 4 at left and top become 6, 3 for a password and return to 2, 4 when
            // the type changes back.
            FTextMargins = QMargins(FTextMargins.left() + 4 * Sign, FTextMargins.top() - Sign,
                                    FTextMargins.right(), FTextMargins.bottom());
            Layout();
        }
    }
    ChooseButtonImage();
    update();
}

void TKELMEditButton::SetMaxLength(int Value) {
    // The paste check reads 0 or less as no limit, but setMaxLength would take it literally, so
    // the edit gets 32767, QLineEdit's own default.
    FEdit->PasteLimit = Value;
    FEdit->setMaxLength(Value > 0 ? Value : 32767);
}

void TKELMEditButton::SetText(const QString& Value) {
    // setText moves the cursor to the end and drops the selection and the undo history, so an
    // equal text is left alone.
    if (FEdit->text() != Value)
        FEdit->setText(Value);
}

void TKELMEditButton::SetCanClickButton(bool Value) {
    FIsCanClickButton = Value;
    ChooseButtonImage();
    update();
}

void TKELMEditButton::SetIconImages(TImageList* Value) {
    FImages = Value;
    FButton->SetImages(Value);
    ChooseButtonImage();
    update();
}

void TKELMEditButton::SetButtonImageIndex(int Value) {
    FImageIndex = Value;
    FButton->SetImageIndex(Value);
}

void TKELMEditButton::SetButtonAlign(TAlign Value) {
    if (FButtonAlign == Value)
        return;
    FButtonAlign = Value;
    FTextMargins.setLeft(Value == alLeft ? 1 : 3);
    Layout();
}

void TKELMEditButton::SetButtonMargins(const QMargins& Value) {
    FButtonMargins = Value;
    Layout();
    FButton->update();
}

void TKELMEditButton::SetFont(const QFont& Value) {
    if (IsFontInstalled(Value))
        FEdit->setFont(Value);
}

void TKELMEditButton::SetIsHasError(bool Value) {
    if (FIsHasError == Value)
        return;
    FIsHasError = Value;
    update();
}

void TKELMEditButton::SetSelStart(int Value) {
    if (FEdit->cursorPosition() != Value)
        FEdit->setCursorPosition(Value);
}

void TKELMEditButton::SetFocus() {
    setFocus();
    FEdit->setFocus();
}

int TKELMEditButton::ImageCount() const {
    return FImages ? FImages->Count() : 0;
}

// Falls back when the list is too short for the wanted image. A disabled password field wants 7;
// with only 5 images it takes 3, and with 2 images it takes 0. The enabled state is read from the
// button, not from the panel.
void TKELMEditButton::ChooseButtonImage() {
    const bool Enabled = FButton->isEnabled();
    if (!FIsCanClickButton && !IsPassword() && Enabled) {
        FButton->SetImageIndex(0);
        return;
    }
    if (!FImages)
        return;
    int Index = IsPassword() && ImageCount() > 4 ? 4 : 0;
    if (!Enabled)
        Index = IsPassword() && ImageCount() > 7 ? 7 : ImageCount() > 3 ? 3 : 0;
    FButton->SetImageIndex(Index);
}

// An edit with the focus counts as inside wherever the pointer is, so a focused field keeps its
// look after the pointer has left.
bool TKELMEditButton::IsInside() const {
    const QWidget* W = WindowUnderCursor();
    return (W && (W == this || W == FEdit || W == FButton)) || FEdit->hasFocus();
}

void TKELMEditButton::ApplyColors(TColor Border, TColor Background) {
    FLook.ApplyColors(Border, Background);
    // The edit's own frame in the background colour, so that it does not show.
    FEdit->SetBorderColor(Background);
    FEdit->SetFocusBorderColor(Background);
    FEdit->SetDisableBorderColor(Background);
}

void TKELMEditButton::ReDraw() {
    ApplyColors(FAppearance.BorderColorOf(ComponentState()), FAppearance.BackgroundColorOf(ComponentState()));
}

void TKELMEditButton::paintEvent(QPaintEvent* Event) {
    // The colours are applied before the panel paints itself, so this same pass already shows the
    // new state. The image is reset only for the disabled and default states; in the others the
    // button's pointer handlers choose it.
    if (FLook.ChooseState(isEnabled(), FIsHasError, FEdit->hasFocus(), IsInside())) {
        ReDraw();
        if (ComponentState() == kcsDisabled || ComponentState() == kcsDefault)
            ChooseButtonImage();
    }
    TAdvSmoothPanel::paintEvent(Event);
}

// The margin on the button's inner side separates it from the text. At width 160, with a 20-wide
// button on the right, button margins of 2 and a left text margin of 2, the button starts at 138
// and the edit runs from 2 to 136. Sizes are held at 0 or more when the panel is too small.
void TKELMEditButton::Layout() {
    const QMargins& B = FButtonMargins;
    const int ButtonX = FButtonAlign == alLeft ? B.left() : width() - B.right() - FButtonWidth;
    FButton->setGeometry(ButtonX, B.top(), FButtonWidth, std::max(0, height() - B.top() - B.bottom()));
    int Left = FTextMargins.left(), Right = width() - FTextMargins.right();
    if (FButtonAlign == alLeft)
        Left += ButtonX + FButtonWidth + B.right();
    else
        Right = ButtonX - B.left();
    FEdit->setGeometry(Left, FTextMargins.top(), std::max(0, Right - Left),
                       std::max(0, height() - FTextMargins.top() - FTextMargins.bottom()));
}

void TKELMEditButton::resizeEvent(QResizeEvent* Event) {
    TAdvSmoothPanel::resizeEvent(Event);
    // The nested resize brings a second resizeEvent in which the height already fits, so this ends
    // after one round.
    if (height() != FixedHeight)
        resize(width(), FixedHeight);
    Layout();
}

void TKELMEditButton::MouseEnter() {
    if (IsInside())
        FLook.ShowBalloon(FIsHasError);
    update();
    TAdvSmoothPanel::MouseEnter();
}

void TKELMEditButton::MouseLeave() {
    // The panel is also left when the pointer moves onto one of its parts; IsInside is then still
    // true and the balloon stays. With the focus in the edit IsInside is always true, so that case
    // needs its own test to hide it.
    if (FEdit->hasFocus() || !IsInside())
        FLook.HideBalloon();
    update();
    TAdvSmoothPanel::MouseLeave();
}

void TKELMEditButton::EnabledChanged() {
    // The button comes first because ChooseButtonImage below reads its enabled state.
    FButton->setEnabled(isEnabled());
    FEdit->setEnabled(isEnabled());
    if (isEnabled()) {
        ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
        FEdit->setCursorPosition(int(FEdit->text().size()));
    } else {
        ApplyColors(FAppearance.DisabledBorderColor(), FAppearance.DisableBackgroundColor());
    }
    ChooseButtonImage();
}

void TKELMEditButton::focusInEvent(QFocusEvent* Event) {
    TAdvSmoothPanel::focusInEvent(Event);
    // The panel is the one that takes the focus by Tab or click and hands it on, with the cursor
    // after the last character.
    FEdit->setFocus();
    FEdit->setCursorPosition(int(FEdit->text().size()));
    update();
}
