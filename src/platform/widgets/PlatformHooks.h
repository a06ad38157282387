#pragma once

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>

class QTimer;
class QWidget;

// The desktop services the controls ask about the world: where the pointer is, which control is
// under it, the system beep and the clock. Each is a hook so that tests can drive it; an empty
// function restores the real service.

QPoint GetCursorPos();
// The control under the screen point: the deepest visible widget there, or nullptr.
QWidget* WindowFromPoint(const QPoint& ScreenPos);
inline QWidget* WindowUnderCursor() {
    return WindowFromPoint(GetCursorPos());
}
void MessageBeep();
// Milliseconds of a monotonic clock (the manual clock's time while one is installed).
std::uint64_t GetTickCount();

void SetCursorPosHook(std::function<QPoint()> Hook);
void SetWindowFromPointHook(std::function<QWidget*(const QPoint&)> Hook);
void SetBeepHook(std::function<void()> Hook);

// A timer like the desktop's: an interval in milliseconds, an enabled switch and one handler.
// While a TManualClock exists, timers run on its time instead of the event loop's, so a test can
// let three seconds pass at once.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* Owner = nullptr);
    ~TTimer() override;

    int Interval() const { return FInterval; }
    void SetInterval(int Milliseconds);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    std::function<void()> OnTimer;

private:
    friend class TManualClock;
    void Restart();
    void Fire();

    int FInterval = 1000;
    bool FEnabled = true;
    QTimer* FQtTimer = nullptr;
    std::uint64_t FDue = 0;
};

// Test clock: at most one at a time; timers enabled while it exists wait for Advance.
class TManualClock {
public:
    TManualClock();
    ~TManualClock();
    TManualClock(const TManualClock&) = delete;
    TManualClock& operator=(const TManualClock&) = delete;

    std::uint64_t Now() const { return FNow; }
    // Moves time forward, firing every due timer in time order (a timer may fire several times).
    void Advance(int Milliseconds);

    static TManualClock* Current();

private:
    std::uint64_t FNow = 1000;
};
