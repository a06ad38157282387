/*
 * Keeps an input control's panel, inner widgets and hint balloon in step with its state.
 * ChooseState only records the state; the colours change when ApplyStateColors then looks them up
 * in the appearance record and passes them to ApplyColors. Events of the parts given to Watch
 * reach eventFilter, which hands them to the callbacks the control has set, and a key callback can
 * pass its key on to RaiseKeyEvents. FTelling ties the balloon methods together: while it is set,
 * the balloon outlasts the pointer and the focus.
 */
#include "components/KELMTypesComponents/KELMInputHelper.h"

#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

QChar TypedChar(const QKeyEvent* Event) {
    // Arrows and other keys without text give a null QChar, which RaiseKeyEvents takes as "no
    // character to raise".
    return Event->text().isEmpty() ? QChar() : Event->text().at(0);
}

bool PasteOnMiddleButton(QLineEdit* Edit, QMouseEvent* Event,
                         const std::function<void(const QString&)>& Paste) {
    // Where the platform has no X selection, the middle button is left to the caller.
    if (Event->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
        return false;
    if (!Edit->isReadOnly() && Edit->rect().contains(Event->position().toPoint())) {
        // The caret stays where it is; clearing the selection leaves Paste nothing to replace.
        Edit->deselect();
        Paste(QGuiApplication::clipboard()->text(QClipboard::Selection));
    }
    Event->accept();
    return true;
}

bool PasteOnDrop(QLineEdit* Edit, QDropEvent* Event, const std::function<void(const QString&)>& Paste,
                 bool TakeFocus) {
    // A drop is a paste at the drop point, copied, never moved.
    if (Edit->isReadOnly() || !Event->mimeData() || !Event->mimeData()->hasText()) {
        // The drag source learns that nothing was taken, while true still tells the caller that
        // the event is dealt with.
        Event->ignore();
        return true;
    }
    Edit->deselect();
    Edit->setCursorPosition(Edit->cursorPositionAt(Event->position().toPoint()));
    Paste(Event->mimeData()->text());
    // Accepting a move would let the source delete its text, so the action is forced to copy
    // before the event is accepted.
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
    if (TakeFocus)
        Edit->setFocus(Qt::OtherFocusReason);
    return true;
}

// Appearance is kept by reference, so it must outlive the helper; later changes to it show at the
// next ApplyStateColors.
TKELMInputHelper::TKELMInputHelper(TAdvSmoothPanel* Control, const TKELMAppearance& Appearance)
    : FControl(Control), FAppearance(Appearance), FBalloon(new TKELMHint(Control)) {
    FBalloon->SetHintAppearance(FSettingHint);
}

bool TKELMInputHelper::ChooseState(bool Enabled, bool Error, bool Active, bool Hover) {
    return SetComponentState(ChooseComponentState(Enabled, Error, Active, Hover));
}

bool TKELMInputHelper::SetComponentState(TKELMComponentState Value) {
    if (Value == FComponentState)
        return false;
    FComponentState = Value;
    return true;
}

void TKELMInputHelper::AddSurface(QWidget* Part) {
    // Parts are kept as plain pointers and never taken off the list, so they must live as long as
    // colours are applied.
    FSurfaces.append(Part);
}

void TKELMInputHelper::AddButton(TAdvGlowButton* Button) {
    FButtons.append(Button);
}

void TKELMInputHelper::ApplyColors(TColor Border, TColor Background) {
    if (FControl->Fill().BorderColor() != Border)
        FControl->Fill().SetBorderColor(Border);
    SetFillColors(*FControl, Background);
    const QColor Back = ToQColor(Background);
    const QColor Text =
        ToQColor(FControl->isEnabled() ? FAppearance.FontColor() : FAppearance.FontDisableColor());
    for (QWidget* Part : FSurfaces) {
        QPalette P = Part->palette();
        // Setting a palette makes Qt repaint the widget, so a part that already has these colours
        // is skipped; otherwise applying colours around each paint would keep asking for another.
        if (P.color(QPalette::Base) == Back && P.color(QPalette::Window) == Back &&
            P.color(QPalette::Text) == Text && P.color(QPalette::WindowText) == Text)
            continue;
        P.setColor(QPalette::Base, Back);
        P.setColor(QPalette::Window, Back);
        P.setColor(QPalette::Text, Text);
        P.setColor(QPalette::WindowText, Text);
        Part->setPalette(P);
    }
    // isHidden is true only for a button hidden explicitly, so buttons in a window not shown yet
    // are coloured too. A hidden one gets its colours at the first call after it is shown.
    for (TAdvGlowButton* Button : FButtons)
        if (!Button->isHidden())
            Button->Appearance().SetAll({Background, Background, Background, Background, Background});
}

void TKELMInputHelper::ApplyStateColors() {
    ApplyColors(FAppearance.BorderColorOf(FComponentState), FAppearance.BackgroundColorOf(FComponentState));
}

void TKELMInputHelper::SetSettingHint(const TKELMHintAppearance& Value) {
    FSettingHint.Assign(Value);
    FBalloon->SetHintAppearance(Value);
}

void TKELMInputHelper::ShowBalloon(bool IsError) {
    if (FHint.isEmpty() || !FIsUseKELMHint || FBalloon->isVisible())
        return;
    // SettingHint() lets callers edit the record in place, so the look is handed over again before
    // each showing.
    FBalloon->SetHintAppearance(FSettingHint);
    FBalloon->SetHintText(FHint);
    FBalloon->SetIsError(IsError);
    FBalloon->ShowHint();
}

// Decides from the error, the focus and the pointer whether the balloon shows. For example, an
// error with the focus inside shows it and sets FTelling; when the focus moves away, FTelling
// alone keeps it up; once the error is gone, the first branch clears the flag and hides it.
void TKELMInputHelper::TellWhileWorking(bool IsError, bool Pointed) {
    if (!IsError || FHint.isEmpty() || !FIsUseKELMHint) {
        FTelling = false;
        // An error told goes with the error; a hint the pointer brought stays while it points.
        if (FBalloon->isVisible() && (!Pointed || (FBalloon->IsError() && !IsError)))
            FBalloon->hide();
        return;
    }
    // The focus is usually in an inner edit, not on the panel itself, so descendants count as
    // well. There may be no focus widget at all.
    const QWidget* Focus = QApplication::focusWidget();
    const bool Working = Focus && (Focus == FControl || FControl->isAncestorOf(Focus));
    // Once told, a refusal stays beside the control until it is mended, wherever the pointer and
    // the focus go; one never told shows while the manager works in the control or points at it.
    if (!Working && !FTelling) {
        if (FBalloon->isVisible() && !Pointed)
            FBalloon->hide();
        return;
    }
    // ShowBalloon does nothing while the balloon is visible, so one with an old text or the plain
    // look must go first.
    if (FBalloon->isVisible() && (FBalloon->HintText() != FHint || !FBalloon->IsError()))
        FBalloon->hide();
    if (!FControl->isVisible())
        return;
    ShowBalloon(true);
    // Read back from the balloon, so a refusal counts as told only if it really came up.
    FTelling = FBalloon->isVisible();
}

void TKELMInputHelper::HideBalloon() {
    if (FBalloon->isVisible())
        FBalloon->hide();
}

void TKELMInputHelper::PointerLeft() {
    if (!FTelling)
        HideBalloon();
}

void TKELMInputHelper::ControlHidden() {
    FTelling = false;
    HideBalloon();
}

void TKELMInputHelper::Watch(QWidget* Part) {
    Part->installEventFilter(this);
}

bool TKELMInputHelper::RaiseKeyEvents(QWidget* Sender, QKeyEvent* Event, QChar Char,
                                      const TKELMKeyDownEvent& OnKeyDown,
                                      const TKELMKeyPressEvent& OnKeyPress) {
    int Key = Event->key();
    if (OnKeyDown)
        OnKeyDown(Sender, Key, Event->modifiers());
    if (Key == 0)
        return true;
    if (!OnKeyPress || Char.isNull())
        return false;
    QChar Typed = Char;
    OnKeyPress(Sender, Typed);
    if (Typed.isNull())
        return true;
    if (Typed == Char)
        return false;
    // The edit types the handler's character, with its own rules (read-only, length, input rule).
    QKeyEvent Retyped(QEvent::KeyPress, 0, Event->modifiers(), QString(Typed));
    // sendEvent runs the event through eventFilter before it returns. Without the flag the retyped
    // character would raise the handlers again, and a handler that swaps "." and "," would never
    // finish.
    FRetyping = true;
    QCoreApplication::sendEvent(Sender, &Retyped);
    FRetyping = false;
    return true;
}

bool TKELMInputHelper::eventFilter(QObject* Watched, QEvent* Event) {
    auto* Part = qobject_cast<QWidget*>(Watched);
    // The retyped key passes straight through to the edit.
    if (!Part || FRetyping)
        return false;
    switch (Event->type()) {
    case QEvent::Enter:
        if (OnPointerEnter)
            OnPointerEnter();
        break;
    case QEvent::Leave:
        if (OnPointerLeave)
            OnPointerLeave();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Focus is one of the inputs of the look state, so without a callback the control at least
        // repaints.
        if (OnFocus)
            OnFocus(Part, Event->type() == QEvent::FocusIn);
        else
            FControl->update();
        break;
    case QEvent::KeyPress:
        return OnKeyPress && OnKeyPress(Part, static_cast<QKeyEvent*>(Event));
    case QEvent::KeyRelease:
        if (OnKeyRelease)
            OnKeyRelease(Part, static_cast<QKeyEvent*>(Event));
        break;
    case QEvent::Wheel:
        return OnWheel && OnWheel(Part, static_cast<QWheelEvent*>(Event));
    default:
        break;
    }
    return false;
}
