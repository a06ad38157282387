/*
 * Runs the state, input and animation of a control that acts as a radio button or a check box,
 * depending on Style. A press or release changes FIsDownChecked; UpdateCheckState then copies it
 * to FIsChecked, picks FImageIndex and, for a checked radio button, unchecks the rest of its
 * group. SetChecked works from the other end: it sets both flags and raises FIsSetChecked, which
 * makes the hover and mouse handlers skip UpdateCheckState until the next Paint lowers it. One
 * timer moves FStepHover and FStepPush, from which Paint blends its colours.
 */
#include "components/KELMRadioButton/KELMRadioButton.h"

#include "platform/widgets/ImageList.h"

#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int GlowInterval = 20; // ms between animation steps
// A full fade between 0 and 100 takes five ticks, about 100 ms at GlowInterval.
constexpr int AnimationStep = 20;
} // namespace

TKELMRadioButtonImageIndexes TKELMRadioButtonImageIndexes::CheckBoxLayout() {
    // The values follow the field order of the class, selected pictures first, so moving a field
    // there would shift both layouts.
    return {4, 5, 6, 7, 0, 1, 2, 3};
}

TKELMRadioButtonImageIndexes TKELMRadioButtonImageIndexes::RadioLayout() {
    return {0, 1, 2, 3, 4, 5, 6, 7};
}

TKELMCustomRadioButton::TKELMCustomRadioButton(QWidget* Parent) : TAdvCustomGlowButton(Parent) {
    SetGroupIndex(1);
    SetSpacing(8);
    SetRounded(false);
    SetBorderStyle(bsNone);
    SetFocusType(ftNone);
    resize(150, 25);
    // Never a tab stop: the keyboard reaches it only when focused by code.
    setFocusPolicy(Qt::NoFocus);
    // Moves must arrive without a held button too, because MouseMove also checks whether the
    // pointer has entered or left.
    setMouseTracking(true);
    // What the window's creation reset.
    FIsActive = Default();
    SetState(absUp);
    UpdateCheckState();
}

TKELMCustomRadioButton::~TKELMCustomRadioButton() = default;

// Takes direct children of the same parent, whatever their Style or GroupIndex; the callers filter
// those. Buttons in different panels therefore never exclude each other, even with equal
// GroupIndex. Empty without a parent.
QList<TKELMCustomRadioButton*> TKELMCustomRadioButton::Siblings() const {
    QList<TKELMCustomRadioButton*> Result;
    if (!parentWidget())
        return Result;
    for (QObject* Child : parentWidget()->children())
        if (auto* Button = qobject_cast<TKELMCustomRadioButton*>(Child); Button && Button != this)
            Result.append(Button);
    return Result;
}

// Stores the numbers and leaves FImageIndex alone; the new picture appears after the next
// UpdateCheckState.
void TKELMCustomRadioButton::SetImageIndexes(const TKELMRadioButtonImageIndexes& Value) {
    FImageIndexes.Assign(Value);
}

void TKELMCustomRadioButton::SetNotes(const QStringList& Value) {
    if (FNotes == Value)
        return;
    FNotes = Value;
    if (AutoSize())
        MeasureAndResize();
    update();
}

void TKELMCustomRadioButton::SetTextTopIndent(int Value) {
    if (FTextTopIndent == Value)
        return;
    FTextTopIndent = Value;
    update();
}

void TKELMCustomRadioButton::SetPosition(TButtonPosition Value) {
    if (FPosition == Value)
        return;
    FPosition = Value;
    update();
}

void TKELMCustomRadioButton::SetCaption(const QString& Value) {
    if (Caption() == Value)
        return;
    TAdvCustomGlowButton::SetCaption(Value);
    // An "&" marks the accelerator reached with Alt.
    if (FShortcutId)
        releaseShortcut(FShortcutId);
    // An id of 0 means that no shortcut is held, as for a caption without a mnemonic. The old one
    // is released above, or its letter would go on firing.
    FShortcutId = 0;
    const QKeySequence Mnemonic = QKeySequence::mnemonic(Value);
    if (!Mnemonic.isEmpty())
        FShortcutId = grabShortcut(Mnemonic, Qt::WindowShortcut);
    if (AutoSize())
        MeasureAndResize();
}

void TKELMCustomRadioButton::Assign(const TKELMCustomRadioButton& Source) {
    SetChecked(Source.Checked());
    SetImageIndexes(Source.ImageIndexes());
}

// ---- the checked state

void TKELMCustomRadioButton::ApplyChecked() {
    SetState(absExclusive);
    FIsChecked = true;
    FIsDownChecked = true;
}

void TKELMCustomRadioButton::ApplyUnchecked() {
    SetState(absUp);
    FIsChecked = false;
    FIsDownChecked = false;
}

// Starts from the current picture, so a mix of flags that no rule matches changes nothing, and a
// later match overrides an earlier one. The pressed pictures of a check box look swapped because
// MouseDown toggles it before the picture is chosen: with CheckBoxLayout, pressing an unchecked
// box arrives here with Selected true and shows 2, the unselected pressed picture, then 5 after a
// release under the pointer. A radio button changes on release, so it uses the pressed picture of
// its own state.
int TKELMCustomRadioButton::ChooseImage(bool Selected) const {
    const auto& I = FImageIndexes;
    const bool H = Hot(), E = FIsMouseEnter, D = FIsMouseDown;
    const bool Radio = Style() == bsButton;
    int Index = FImageIndex;
    if (Selected) {
        if (H && E)
            Index = I.ImageIndexSelectedHover;
        if (H && D)
            Index = Radio ? I.ImageIndexSelectedPressed : I.ImageIndexUnselectedPressed;
        if (!H && !E && !D)
            Index = I.ImageIndexSelectedDefault;
    } else {
        if (!H && !E && !D)
            Index = I.ImageIndexUnselectedDefault;
        if (H && !D)
            Index = I.ImageIndexUnselectedHover;
        if (H && D)
            Index = Radio ? I.ImageIndexUnselectedPressed : I.ImageIndexSelectedPressed;
    }
    return Index;
}

// Brings FIsChecked, FIsDownChecked, State and FImageIndex into line. With FIsSetChecked raised
// the value given by code in FIsChecked leads, otherwise FIsDownChecked, the user's side, does. An
// enabled check box leaves State to the mouse handlers and Paint. A radio button without a parent
// has no group and is left as it is.
void TKELMCustomRadioButton::UpdateCheckState() {
    const bool Enabled = isEnabled();
    if (Style() == bsCheck) {
        if (!Enabled) {
            FImageIndex = FIsChecked ? FImageIndexes.ImageIndexSelectedDisabled
                                     : FImageIndexes.ImageIndexUnselectedDisabled;
            FIsChecked ? ApplyChecked() : ApplyUnchecked();
            return;
        }
        if (!FIsSetChecked)
            FIsChecked = FIsDownChecked;
        FImageIndex = ChooseImage(FIsChecked);
        return;
    }
    if (!parentWidget())
        return;
    if (FIsSetChecked) {
        for (TKELMCustomRadioButton* Other : Siblings()) {
            if (Other->Style() != bsButton || Other->GroupIndex() != GroupIndex())
                continue;
            // Writes the neighbour's flags directly instead of calling its SetChecked, which would
            // run this group pass again from the neighbour.
            Other->ApplyUnchecked();
            Other->FImageIndex = Other->FImageIndexes.ImageIndexUnselectedDefault;
            Other->update();
        }
        if (FIsChecked) {
            FImageIndex = Enabled ? ChooseImage(true) : FImageIndexes.ImageIndexSelectedDisabled;
            ApplyChecked();
        } else {
            FImageIndex = Enabled ? ChooseImage(false) : FImageIndexes.ImageIndexUnselectedDisabled;
            ApplyUnchecked();
        }
        return;
    }
    // Being disabled keeps the mark and changes the picture; the group is not touched.
    if (!Enabled) {
        FImageIndex = FIsDownChecked ? FImageIndexes.ImageIndexSelectedDisabled
                                     : FImageIndexes.ImageIndexUnselectedDisabled;
        FIsDownChecked ? ApplyChecked() : ApplyUnchecked();
        return;
    }
    if (FIsDownChecked) {
        for (TKELMCustomRadioButton* Other : Siblings()) {
            if (Other->Style() != bsButton || Other->GroupIndex() != GroupIndex())
                continue;
            Other->ApplyUnchecked();
            Other->FImageIndex = Other->FImageIndexes.ImageIndexUnselectedDefault;
        }
        FImageIndex = ChooseImage(true);
        ApplyChecked();
    } else {
        FImageIndex = ChooseImage(false);
        ApplyUnchecked();
    }
}

// Sets both flags together so that neither side is stale when FIsSetChecked is lowered again. An
// equal value does nothing, and OnClick is not raised for a change made by code.
void TKELMCustomRadioButton::SetChecked(bool Value) {
    if (FIsChecked == Value)
        return;
    FIsChecked = Value;
    FIsDownChecked = Value;
    FIsSetChecked = true;
    UpdateCheckState();
    update();
}

void TKELMCustomRadioButton::SetDownChecked(bool Value) {
    if (Style() == bsButton && GroupIndex() == 0)
        Value = false; // a lone radio button cannot stay down
    // A check box has no group rules: it takes the value and is done.
    if (Style() == bsCheck) {
        FIsDownChecked = Value;
        SetState(Value ? absDown : absUp);
        update();
        return;
    }
    // A checked radio button refuses to be unchecked by a second click unless AllowAllUp is set.
    // MouseUp relies on this when it passes the inverted flag.
    if (Value == FIsDownChecked || (FIsDownChecked && !AllowAllUp()))
        return;
    FIsDownChecked = Value;
    if (Value) {
        if (State() == absUp)
            update();
        SetState(absExclusive);
        SendGroupNotice();
    } else {
        SetState(absUp);
        update();
    }
}

void TKELMCustomRadioButton::SendGroupNotice() {
    if (GroupIndex() == 0 || !parentWidget())
        return;
    for (TKELMCustomRadioButton* Other : Siblings())
        Other->ButtonPressed(GroupIndex(), this);
}

// The receiving end of SendGroupNotice. The button gives way just when the sender is really down;
// its FIsChecked and picture follow when the sender runs UpdateCheckState.
void TKELMCustomRadioButton::ButtonPressed(int Group, TKELMCustomRadioButton* Sender) {
    if (Style() != bsButton || Group != GroupIndex() || Sender == this)
        return;
    if (FIsDownChecked && Sender->FIsDownChecked) {
        FIsDownChecked = false;
        SetState(absUp);
        update();
    }
}

void TKELMCustomRadioButton::Click() {
    // Comes first so that OnClick already reads the new Checked value and finds the group settled.
    UpdateCheckState();
    if (ModalResult() != 0)
        if (auto* Dialog = qobject_cast<QDialog*>(window()))
            Dialog->done(ModalResult());
    if (OnClick)
        OnClick(this);
}

// ---- pointer and focus

void TKELMCustomRadioButton::HoverEntry() {
    if (OnMouseEnter)
        OnMouseEnter(this);
    // Focus, enter events and CheckPointer can all lead here; past this point the work runs once
    // per entry, so the fade is not restarted.
    if (FIsMouseEnter)
        return;
    // No button of the form keeps a stale hover look, whatever panel holds it.
    for (TKELMCustomRadioButton* Other : window()->findChildren<TKELMCustomRadioButton*>())
        if (Other != this && Other->FIsMouseEnter) {
            // Cleared by hand rather than through HoverExit, so the other button loses its look at
            // once, without a fade or OnMouseLeave.
            Other->FIsMouseEnter = false;
            Other->FHot = false;
            Other->FIsLeftDown = false;
            Other->update();
        }
    FHot = true;
    // HoverExit set FIsLeftDown if the pointer was dragged out during a press; coming back resumes
    // the pressed look.
    if (FIsLeftDown)
        FIsDown = true;
    // A running press fade keeps the timer. Starting the hover phase now would switch
    // AnimationTick to FStepHover and leave FStepPush halfway.
    if (!FIsDown && !(FTimer && FPressPhase))
        StartAnimation(false, AnimationStep);
    update();
    FIsMouseInControl = true;
    FIsMouseEnter = true;
    if (!FIsSetChecked)
        UpdateCheckState();
}

void TKELMCustomRadioButton::HoverExit() {
    if (OnMouseLeave)
        OnMouseLeave(this);
    if (!FIsMouseEnter)
        return;
    FIsMouseEnter = false;
    FIsMouseInControl = false;
    FHot = false;
    // Provisional: UpdateCheckState below gives a checked radio button absExclusive again, and
    // Paint gives a checked box absDown.
    SetState(absUp);
    // A press in progress is remembered for HoverEntry. Without one the fade-out starts from the
    // full hover colour, even if the fade-in had not finished.
    if (FIsDown)
        FIsLeftDown = true;
    else
        FStepHover = 100;
    FIsDown = false;
    StartAnimation(false, -AnimationStep);
    update();
    // A check box leaving after a release keeps the state the click gave it.
    if (!FIsSetChecked)
        UpdateCheckState();
}

// A held button grabs the mouse, so crossing the edge during a drag is noticed here by comparing
// the window under the cursor with the last known side. Nothing happens while both agree.
void TKELMCustomRadioButton::CheckPointer() {
    if (!isEnabled())
        return;
    const bool Inside = WindowUnderCursor() == this;
    if (Inside == FIsMouseInControl)
        return;
    FIsMouseInControl = Inside;
    Inside ? HoverEntry() : HoverExit();
}

void TKELMCustomRadioButton::enterEvent(QEnterEvent*) {
    HoverEntry();
}
void TKELMCustomRadioButton::leaveEvent(QEvent*) {
    HoverExit();
}

void TKELMCustomRadioButton::focusInEvent(QFocusEvent* Event) {
    TAdvCustomGlowButton::focusInEvent(Event);
    FIsHasFocus = true;
    // While set, keyPressEvent swallows Enter. Focus also brings the hover look, with no pointer
    // over the button.
    FIsActive = true;
    HoverEntry();
}

void TKELMCustomRadioButton::focusOutEvent(QFocusEvent* Event) {
    TAdvCustomGlowButton::focusOutEvent(Event);
    FIsHasFocus = false;
    FIsActive = Default();
    HoverExit();
    update();
}

// ---- mouse

void TKELMCustomRadioButton::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton) {
        // Arms the click: MouseUp calls Click only after a left press that arrived through this
        // event.
        FIsGotButtonClick = true;
        if (!FIsSetChecked)
            UpdateCheckState();
    }
    MouseDown(Event->button(), Event->position().toPoint());
}

void TKELMCustomRadioButton::MouseDown(Qt::MouseButton Button, const QPoint&) {
    if (Button != Qt::LeftButton)
        return;
    if (FRepeatClick) {
        if (!FRepeatTimer) {
            FRepeatTimer = new TTimer(this);
            FRepeatTimer->OnTimer = [this] { RepeatTimerTick(); };
        }
        // The first wait is longer than the later ones, which RepeatTimerTick sets. With the
        // defaults, holding the button clicks after 400 ms, then at 500, 600 and so on.
        FRepeatTimer->SetInterval(FInitRepeatPause);
        FRepeatTimer->SetEnabled(true);
    }
    FIsDown = true;
    FIsMouseDown = true;
    StartAnimation(true, AnimationStep);
    // A check box toggles on the press, a radio button on the release.
    if (Style() == bsCheck)
        SetDownChecked(!FIsDownChecked);
    // A checked radio button keeps absExclusive while pressed, so its checked look stays.
    if (Style() == bsCheck || !FIsDownChecked)
        SetState(absDown);
    FIsDragging = true;
    if (!FIsSetChecked)
        UpdateCheckState();
    update();
}

void TKELMCustomRadioButton::mouseMoveEvent(QMouseEvent* Event) {
    MouseMove(Event->position().toPoint());
}

void TKELMCustomRadioButton::MouseMove(const QPoint& Pos) {
    if (FIsDragging) {
        const bool Inside = Pos.x() >= 0 && Pos.x() < width() && Pos.y() >= 0 && Pos.y() <= height();
        TAdvButtonState New;
        if (Style() == bsCheck && FIsDownChecked)
            New = absDown;
        else if (Style() == bsButton && FIsDownChecked)
            New = absExclusive;
        else
            New = Inside ? absDown : absUp;
        // Repaints just when the look changes, not for each pixel of movement.
        if (New != State()) {
            SetState(New);
            update();
        }
    }
    FIsLastChecked = false;
    CheckPointer();
}

void TKELMCustomRadioButton::mouseReleaseEvent(QMouseEvent* Event) {
    MouseUp(Event->button(), Event->position().toPoint());
}

void TKELMCustomRadioButton::MouseUp(Qt::MouseButton Button, const QPoint& Pos) {
    if (Button != Qt::LeftButton)
        return;
    StartAnimation(true, -AnimationStep);
    FIsMouseDown = false;
    FIsLeftDown = false;
    const bool Inside = rect().contains(Pos);
    if (FIsDragging) {
        FIsDragging = false;
        // In a group, a radio button released outside keeps the mark it had; a release inside asks
        // for the opposite, which SetDownChecked may refuse.
        if (GroupIndex() != 0) {
            if (Style() == bsButton) {
                if (Inside) {
                    SetDownChecked(!FIsDownChecked);
                } else {
                    if (FIsDownChecked)
                        SetState(absExclusive);
                    update();
                }
            }
        } else {
            SetState(absUp);
            if (Style() == bsCheck) {
                if (!Inside && FIsDownChecked)
                    SetDownChecked(false);
            } else {
                SetDownChecked(!FIsDownChecked);
            }
        }
    }
    FIsLastChecked = true;
    CheckPointer();
    // Taken before the flag is cleared, so one press gives at most one click here. OnClick must
    // not delete the button outright, as members are still used after Click returns.
    const bool Clicked = FIsGotButtonClick && Inside && isEnabled();
    FIsGotButtonClick = false;
    if (Clicked)
        Click();
    StopRepeat();
    if (!FIsSetChecked)
        UpdateCheckState();
    update();
}

// Pauses the timer without deleting it; the next press uses it again.
void TKELMCustomRadioButton::StopRepeat() {
    if (FRepeatTimer)
        FRepeatTimer->SetEnabled(false);
}

void TKELMCustomRadioButton::RepeatTimerTick() {
    FRepeatTimer->SetInterval(FRepeatPause);
    // Covers a release that has not reached StopRepeat yet, for instance when OnClick runs its own
    // event loop, and a button disabled or hidden by its own click.
    if (!FIsMouseDown || !isEnabled() || !isVisible()) {
        StopRepeat();
        return;
    }
    // Without stopping first, a click that fails would fail again at each tick while the button is
    // held.
    try {
        Click();
    } catch (...) {
        StopRepeat();
        throw;
    }
}

// ---- keyboard

void TKELMCustomRadioButton::keyPressEvent(QKeyEvent* Event) {
    const int Key = Event->key();
    const bool NoShift = !(Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (Key == Qt::Key_Space) {
        // Space toggles a check box but can only check a radio button. It goes through SetChecked,
        // so OnClick and the modal result stay out of it.
        if (Style() == bsCheck)
            SetChecked(!Checked());
        else if (!Checked())
            SetChecked(true);
        Event->accept();
        return;
    }
    // The dialog's Enter (or Escape with Cancel) is taken here and does nothing.
    if (NoShift && (((Key == Qt::Key_Return || Key == Qt::Key_Enter) && FIsActive) ||
                    (Key == Qt::Key_Escape && Cancel()))) {
        Event->accept();
        return;
    }
    TAdvCustomGlowButton::keyPressEvent(Event);
}

bool TKELMCustomRadioButton::event(QEvent* Event) {
    // Sent for the mnemonic grabbed in SetCaption. The button holds one shortcut at most, so the
    // id needs no comparison.
    if (Event->type() == QEvent::Shortcut) {
        Click();
        return true;
    }
    return TAdvCustomGlowButton::event(Event);
}

void TKELMCustomRadioButton::changeEvent(QEvent* Event) {
    TAdvCustomGlowButton::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange) {
        // Switches to or from the disabled picture, which is chosen here and not while painting.
        UpdateCheckState();
        update();
    }
}

// ---- animation

void TKELMCustomRadioButton::StartAnimation(bool Press, int Increment) {
    // Both phases share one timer. If it is running, only phase and direction change and the step
    // goes on from where it stands, so a reversed fade does not jump.
    FPressPhase = Press;
    FTimeInc = Increment;
    if (FTimer)
        return;
    FTimer = new TTimer(this);
    FTimer->SetInterval(GlowInterval);
    FTimer->OnTimer = [this] { AnimationTick(); };
}

void TKELMCustomRadioButton::AnimationTick() {
    int& Step = FPressPhase ? FStepPush : FStepHover;
    Step += FTimeInc;
    bool Ended = false;
    if (FTimeInc > 0 && Step >= 100) {
        Step = 100;
        Ended = true;
    } else if (FTimeInc < 0 && Step <= 0) {
        Step = 0;
        Ended = true;
    }
    if (Ended) {
        // FIsDown outlives the release on purpose of the colours: Paint blends Down into Hot while
        // it is set, so it falls when the press fade has reached 0.
        if (FPressPhase && FTimeInc < 0) {
            FIsDown = false;
            FIsLeftDown = false;
        }
        FTimer->SetEnabled(false);
        // The timer is still inside its own OnTimer call, so it cannot be deleted directly. The
        // null pointer tells Paint that no animation runs and lets StartAnimation create a new
        // one.
        FTimer->deleteLater();
        FTimer = nullptr;
    }
    update();
}
