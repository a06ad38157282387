/*
 * Answers the controls' questions about pointer, widget, beep and time from a hook or manual clock
 * if one is set, else from Qt or the steady clock. Timers follow the same switch: Restart arms
 * either a Qt timer or a due time on the manual clock. Every TTimer registers itself in one shared
 * list, which Advance searches for due timers. Both ways end in Fire, which calls the handler.
 */
#include "platform/widgets/PlatformHooks.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

std::function<QPoint()>& CursorHook() {
    static std::function<QPoint()> Hook;
    return Hook;
}
std::function<QWidget*(const QPoint&)>& WindowHook() {
    static std::function<QWidget*(const QPoint&)> Hook;
    return Hook;
}
std::function<void()>& BeepHook() {
    static std::function<void()> Hook;
    return Hook;
}

TManualClock* ActiveClock = nullptr;
std::vector<TTimer*>& AllTimers() {
    static std::vector<TTimer*> Timers;
    return Timers;
}

} // namespace

QPoint GetCursorPos() {
    if (CursorHook())
        return CursorHook()();
    return QCursor::pos();
}

QWidget* WindowFromPoint(const QPoint& ScreenPos) {
    if (WindowHook())
        return WindowHook()(ScreenPos);
    return QApplication::widgetAt(ScreenPos);
}

void MessageBeep() {
    if (BeepHook())
        BeepHook()();
    else
        QApplication::beep();
}

std::uint64_t GetTickCount() {
    if (ActiveClock)
        return ActiveClock->Now();
    // Counted from the clock's own origin (the system's start), not from the first call, so that a
    // "last time" of 0 lies far enough back.
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

void SetCursorPosHook(std::function<QPoint()> Hook) {
    CursorHook() = std::move(Hook);
}
void SetWindowFromPointHook(std::function<QWidget*(const QPoint&)> Hook) {
    WindowHook() = std::move(Hook);
}
void SetBeepHook(std::function<void()> Hook) {
    BeepHook() = std::move(Hook);
}

TTimer::TTimer(QObject* Owner) : QObject(Owner) {
    AllTimers().push_back(this);
    // Timers start enabled with an interval of 1000 ms, so a new one is already running here.
    Restart();
}

TTimer::~TTimer() {
    auto& Timers = AllTimers();
    // Advance walks this list, so a destroyed timer must not stay in it.
    Timers.erase(std::remove(Timers.begin(), Timers.end(), this), Timers.end());
}

void TTimer::SetInterval(int Milliseconds) {
    // Setting the same interval again does not restart the count.
    if (FInterval == Milliseconds)
        return;
    FInterval = Milliseconds;
    Restart();
}

void TTimer::SetEnabled(bool Value) {
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Restart();
}

void TTimer::Restart() {
    // Stopped first, even when the manual clock takes over below, or the timer would go on firing
    // in real time as well.
    if (FQtTimer)
        FQtTimer->stop();
    if (!FEnabled || FInterval <= 0)
        return;
    if (ActiveClock) {
        FDue = ActiveClock->Now() + std::uint64_t(FInterval);
        return;
    }
    if (!FQtTimer) {
        FQtTimer = new QTimer(this);
        connect(FQtTimer, &QTimer::timeout, this, [this] { Fire(); });
    }
    FQtTimer->start(FInterval);
}

void TTimer::Fire() {
    if (FEnabled && OnTimer)
        OnTimer();
}

TManualClock::TManualClock() {
    Q_ASSERT(!ActiveClock);
    ActiveClock = this;
}

TManualClock::~TManualClock() {
    ActiveClock = nullptr;
}

TManualClock* TManualClock::Current() {
    return ActiveClock;
}

// Time jumps from one due timer to the next, so a handler reads its own due moment from
// GetTickCount. A 1000 ms timer armed at 1000 fires at 2000, 3000 and 4000 during Advance(3000).
// Timers due together fire in order of creation, and a negative step counts as 0.
void TManualClock::Advance(int Milliseconds) {
    const std::uint64_t Target = FNow + std::uint64_t(std::max(Milliseconds, 0));
    for (;;) {
        // A handler may free timers, so look the next one up afresh every time.
        TTimer* Next = nullptr;
        for (TTimer* Timer : AllTimers())
            if (Timer->FEnabled && Timer->FInterval > 0 && Timer->FDue > 0 && Timer->FDue <= Target &&
                (!Next || Timer->FDue < Next->FDue))
                Next = Timer;
        if (!Next)
            break;
        FNow = std::max(FNow, Next->FDue);
        // Rearmed before the handler runs, so a new interval set in the handler wins over this due
        // time.
        Next->FDue = FNow + std::uint64_t(Next->FInterval);
        QPointer<TTimer> Guard(Next);
        Next->Fire();
    }
    FNow = Target;
}
