#pragma once

#include "components/KELMTypesComponents/KELMTypesComponents.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QDropEvent;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QWheelEvent;
class QWidget;
class TAdvGlowButton;
class TAdvSmoothPanel;
class TKELMHint;

// The key events an input control raises for the keys of its inner edit, with the inner edit as
// Sender. Key and character come by reference: a handler refuses one by setting it to 0, or
// changes it.
using TKELMKeyDownEvent = std::function<void(QWidget* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
using TKELMKeyPressEvent = std::function<void(QWidget* Sender, QChar& Key)>;

// The character a key event types (its text's first character), or none.
QChar TypedChar(const QKeyEvent* Event);

// Text the middle button brings (the X selection) or a drop brings goes into Edit through Paste, as a
// paste where the text lands would, never past the field's rules. True when the event was taken here
// (a middle button's release where there is an X selection; any drop, taken or refused).
bool PasteOnMiddleButton(QLineEdit* Edit, QMouseEvent* Event,
                         const std::function<void(const QString&)>& Paste);
bool PasteOnDrop(QLineEdit* Edit, QDropEvent* Event, const std::function<void(const QString&)>& Paste,
                 bool TakeFocus = true);

// What the edit with button, the memo edit, the spin edit, the combo box and the calendar picker
// do alike: the look state chosen at each paint and its colours put on the panel and on the inner
// parts, the balloon with the control's hint text, and the pointer, focus and key events of the
// inner parts turned into the control's own. Each control owns one and keeps what is its own
// (which parts count as "inside", which flags make an error or the focus) in its own code.
class TKELMInputHelper : public QObject {
public:
    // The balloon is created here with Control as its owner.
    TKELMInputHelper(TAdvSmoothPanel* Control, const TKELMAppearance& Appearance);
    TKELMInputHelper(const TKELMInputHelper&) = delete;
    TKELMInputHelper& operator=(const TKELMInputHelper&) = delete;

    // The look. ChooseState stores the state of the flags (ChooseComponentState) and says whether
    // it changed; the control then puts that state's colours on. Controls choose before the panel
    // paints, so the frame painted is the frame of the state just chosen.
    TKELMComponentState ComponentState() const { return FComponentState; }
    bool ChooseState(bool Enabled, bool Error, bool Active, bool Hover);
    // Stores a state set outside the paint (the picker's closing drop-down); true when it changed.
    bool SetComponentState(TKELMComponentState Value);
    // Inner parts that take the field's background (and the font colour), so the field reads as
    // one flat surface, and inner buttons whose every fill colour becomes that background.
    void AddSurface(QWidget* Part);
    void AddButton(TAdvGlowButton* Button);
    // The border colour on the panel (when it differs), the background on the panel's fill, the
    // surfaces and the buttons that are not hidden; the surfaces' text in the font colour, or the
    // disabled one while the control is disabled.
    void ApplyColors(TColor Border, TColor Background);
    void ApplyStateColors();

    // The balloon.
    TKELMHint* Balloon() const { return FBalloon; }
    TKELMHintAppearance& SettingHint() { return FSettingHint; }
    // Copies the values, and hands Value to the balloon as its look.
    void SetSettingHint(const TKELMHintAppearance& Value);
    QString Hint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }
    bool UseKELMHint() const { return FIsUseKELMHint; }
    void SetUseKELMHint(bool Value) { FIsUseKELMHint = Value; }
    // Shows the hint text in the balloon, in the error look when IsError, when there is a text,
    // the balloon is in use and not showing yet. The control decides whether the pointer counts
    // as inside.
    void ShowBalloon(bool IsError);
    void HideBalloon();
    // The control's reason told as it comes while the manager works in the control (the focus is in
    // it or one of its parts), whatever brought the text: shown once the control is in error with a
    // hint, shown anew when the hint changes, and from then on beside the control until the control
    // takes its text, wherever the pointer and the focus go. A refusal never told (the control was
    // left before it came) shows while the pointer is over the control (Pointed). Call it after each
    // check, focus change and text change.
    void TellWhileWorking(bool IsError, bool Pointed);
    // The pointer left the control: the balloon it brought goes, a refusal being told stays.
    void PointerLeft();
    // The control is hidden: its balloon goes, and a refusal is told again only as it comes anew.
    void ControlHidden();

    // The inner parts: the pointer entering or leaving one calls OnPointerEnter or OnPointerLeave,
    // a focus change calls OnFocus (by default the control repaints), a key pressed or released
    // calls OnKeyPress (true drops the key) or OnKeyRelease, a wheel turn over it OnWheel (true
    // takes the turn).
    void Watch(QWidget* Part);
    std::function<void()> OnPointerEnter;
    std::function<void()> OnPointerLeave;
    std::function<void(QWidget* Part, bool In)> OnFocus;
    std::function<bool(QWidget* Part, QKeyEvent* Event)> OnKeyPress;
    std::function<void(QWidget* Part, QKeyEvent* Event)> OnKeyRelease;
    std::function<bool(QWidget* Part, QWheelEvent* Event)> OnWheel;

    // Raises the control's OnKeyDown, then OnKeyPress with Char (none for keys without a
    // character), for a key of the inner edit Sender. True when a handler refused the key; a
    // character a handler changed is typed into Sender in place of the original.
    bool RaiseKeyEvents(QWidget* Sender, QKeyEvent* Event, QChar Char, const TKELMKeyDownEvent& OnKeyDown,
                        const TKELMKeyPressEvent& OnKeyPress);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TAdvSmoothPanel* FControl;
    const TKELMAppearance& FAppearance;
    TKELMComponentState FComponentState = kcsDefault;
    QList<QWidget*> FSurfaces;
    QList<TAdvGlowButton*> FButtons;
    TKELMHintAppearance FSettingHint;
    TKELMHint* FBalloon;
    QString FHint;
    bool FIsUseKELMHint = true;
    bool FRetyping = false;
    bool FTelling = false; // a refusal shows until it is mended
};
