#pragma once

#include "platform/widgets/AdvGlowButton.h"

class TTimer;

// The plain glow button the input controls put inside their frame: a fill in the colours of its
// look (normal, hot, down, disabled), one image of its image lists centred on it (the hot list
// while the pointer is over it, the disabled list when disabled), its caption centred in its font
// (the text colour of the hot and down looks while hot or down), a click on release inside, and
// an optional auto-repeat while held down.
class TAdvGlowButton : public TAdvCustomGlowButton {
    Q_OBJECT
public:
    explicit TAdvGlowButton(QWidget* Parent = nullptr);

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    bool AutoRepeat() const { return FAutoRepeat; }
    void SetAutoRepeat(bool Value) { FAutoRepeat = Value; }
    bool Down() const { return FDown; }

    std::function<void(QWidget*)> OnMouseDown;

    // Auto-repeat: first repeat after the delay, then every interval (milliseconds).
    static constexpr int RepeatDelay = 400;
    static constexpr int RepeatInterval = 100;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void Repeat();

    int FImageIndex = -1;
    bool FAutoRepeat = false;
    bool FDown = false;
    bool FRepeated = false;
    TTimer* FRepeatTimer;
};
