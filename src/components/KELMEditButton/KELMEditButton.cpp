#include "components/KELMEditButton/KELMEditButton.h"

#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/PlatformHooks.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

TKELMEdit::TKELMEdit(QWidget* Parent) : QLineEdit(Parent) {
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu); // pastes go through the guard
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
        if (PasteLimit > 0 && Clip.size() > PasteLimit)
            return;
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
    if (text().isEmpty() && !hasFocus() && !FEmptyText.isEmpty()) {
        P.setPen(ToQColor(FEmptyTextColor));
        const QRect R = rect().adjusted(3, 0, 0, 0);
        P.drawText(R, Qt::AlignVCenter | Qt::AlignLeft, FEmptyText + QLatin1Char(' '));
    }
    TColor Frame = FBorderColor;
    if (!isEnabled() && FDisabledBorder)
        Frame = FDisableBorderColor;
    else if (hasFocus() && FFocusBorderColor != clNone)
        Frame = FFocusBorderColor;
    if (Frame != clNone) {
        P.setPen(ToQColor(Frame));
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

TKELMEditButton::TKELMEditButton(QWidget* Parent)
    : TAdvSmoothPanel(Parent), FEdit(new TKELMEdit(this)), FButton(new TAdvGlowButton(this)),
      FKELMHint(new TKELMHint(this)) {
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
    FEdit->installEventFilter(this);
    connect(FEdit, &QLineEdit::textChanged, this, [this] {
        if (FKELMHint->isVisible())
            FKELMHint->hide();
        if (OnChange)
            OnChange(this);
        update();
    });
    FEdit->OnClipboardPaste = [this](QWidget* Sender, const QString& Text, bool& Allow) {
        if (OnClipboardPaste)
            OnClipboardPaste(Sender, Text, Allow);
    };
    FTextMargins = QMargins(2, 4, 4, 4);

    FButton->SetBorderStyle(bsNone);
    FButton->SetRounded(false);
    FButton->installEventFilter(this);
    FButton->OnClick = [this](QWidget* Sender) {
        if (FIsCanClickButton && OnButtonClick)
            OnButtonClick(Sender);
    };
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

    FKELMHint->SetHintAppearance(FSettingHint);
    ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
    ChooseButtonImage();
    Layout();
}

TKELMEditButton::~TKELMEditButton() = default;

void TKELMEditButton::SetSettingHint(const TKELMHintAppearance& Value) {
    FSettingHint.Assign(Value);
    FKELMHint->SetHintAppearance(Value);
}

void TKELMEditButton::SetEditType(TKELMType Value) {
    if (FKELMType == Value)
        return;
    const bool WasPassword = FEdit->echoMode() == QLineEdit::Password;
    FKELMType = Value;
    bool Password = WasPassword;
    if (Value == kstString || Value == kstInteger)
        Password = false;
    else if (Value == kstPassword)
        Password = true;
    FEdit->setValidator(nullptr);
    if (Password != WasPassword) {
        FEdit->setEchoMode(Password ? QLineEdit::Password : QLineEdit::Normal);
        // The masked text sits one pixel higher and four further right.
        const int Sign = Password ? 1 : -1;
        FTextMargins = QMargins(FTextMargins.left() + 4 * Sign, FTextMargins.top() - Sign,
                                FTextMargins.right(), FTextMargins.bottom());
        Layout();
    }
    ChooseButtonImage();
    update();
}

void TKELMEditButton::SetMaxLength(int Value) {
    FEdit->PasteLimit = Value;
    FEdit->setMaxLength(Value > 0 ? Value : 32767);
}

void TKELMEditButton::SetText(const QString& Value) {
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

void TKELMEditButton::SetFont(const QFont& Value) {
    if (QFontDatabase::families().contains(Value.family()))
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

bool TKELMEditButton::IsInside() const {
    const QWidget* W = WindowUnderCursor();
    return (W && (W == this || W == FEdit || W == FButton)) || FEdit->hasFocus();
}

void TKELMEditButton::ApplyColors(TColor Border, TColor Background) {
    Fill().SetBorderColor(Border);
    SetFillColors(*this, Background);
    FEdit->SetBorderColor(Background);
    FEdit->SetFocusBorderColor(Background);
    FEdit->SetDisableBorderColor(Background);
    QPalette P = FEdit->palette();
    P.setColor(QPalette::Base, ToQColor(Background));
    P.setColor(QPalette::Text,
               ToQColor(isEnabled() ? FAppearance.FontColor() : FAppearance.FontDisableColor()));
    FEdit->setPalette(P);
    if (FButton->isVisible())
        FButton->Appearance().SetAll({Background, Background, Background, Background, Background});
}

void TKELMEditButton::ReDraw() {
    ApplyColors(FAppearance.BorderColorOf(FComponentState), FAppearance.BackgroundColorOf(FComponentState));
}

void TKELMEditButton::paintEvent(QPaintEvent* Event) {
    TAdvSmoothPanel::paintEvent(Event);
    const TKELMComponentState State =
        ChooseComponentState(isEnabled(), FIsHasError, FEdit->hasFocus(), IsInside());
    if (State != FComponentState) {
        FComponentState = State;
        ReDraw();
        if (State == kcsDisabled || State == kcsDefault)
            ChooseButtonImage();
    }
}

void TKELMEditButton::Layout() {
    const QMargins B(3, 4, 4, 4);
    const int ButtonX = FButtonAlign == alLeft ? B.right() : width() - B.right() - FButtonWidth;
    FButton->setGeometry(ButtonX, B.top(), FButtonWidth, 20);
    int Left = FTextMargins.left(), Right = width() - FTextMargins.right();
    if (FButtonAlign == alLeft)
        Left += ButtonX + FButtonWidth + B.left();
    else
        Right = ButtonX - B.left();
    FEdit->setGeometry(Left, FTextMargins.top(), std::max(0, Right - Left),
                       std::max(0, height() - FTextMargins.top() - FTextMargins.bottom()));
}

void TKELMEditButton::resizeEvent(QResizeEvent* Event) {
    TAdvSmoothPanel::resizeEvent(Event);
    if (height() != FixedHeight)
        resize(width(), FixedHeight);
    Layout();
}

void TKELMEditButton::MouseEnter() {
    TAdvSmoothPanel::MouseEnter();
    if (IsInside() && !FHint.isEmpty() && FIsUseKELMHint && !FKELMHint->isVisible()) {
        FKELMHint->SetHintAppearance(FSettingHint);
        FKELMHint->SetHintText(FHint);
        FKELMHint->SetIsError(FIsHasError);
        FKELMHint->ShowHint();
    }
    update();
}

void TKELMEditButton::MouseLeave() {
    if (FEdit->hasFocus() || (!IsInside() && FKELMHint->isVisible()))
        FKELMHint->hide();
    update();
    TAdvSmoothPanel::MouseLeave();
}

void TKELMEditButton::EnabledChanged() {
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
    FEdit->setFocus();
    FEdit->setCursorPosition(int(FEdit->text().size()));
    update();
}

bool TKELMEditButton::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
    case QEvent::Enter:
        MouseEnter();
        break;
    case QEvent::Leave:
        MouseLeave();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        update();
        break;
    case QEvent::KeyPress:
        if (Watched == FEdit) {
            auto* K = static_cast<QKeyEvent*>(Event);
            int Key = K->key();
            if (OnKeyDown)
                OnKeyDown(FEdit, Key, K->modifiers());
            if (Key == 0)
                return true;
            if (OnKeyPress && !K->text().isEmpty()) {
                QChar C = K->text().at(0);
                OnKeyPress(FEdit, C);
                if (C.isNull())
                    return true;
            }
        }
        break;
    default:
        break;
    }
    return TAdvSmoothPanel::eventFilter(Watched, Event);
}
