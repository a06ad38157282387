#pragma once

// The busy indicator: a borderless spinner that never takes the focus, shown over the grid of the
// active tab (clear of the notices and of the other windows' fields and buttons) only when a wait
// lasts longer than its show delay, and closed by its owner when the data arrives or by itself
// after a time-out. Its owner keeps one at a time in BrandedPreloader through ShowPreloader and
// HidePreloader, which any thread may call.

#include <QPointer>
#include <QWidget>

#include <functional>

class TTimer;

using TProcOnShow = std::function<void()>;
using TProcOnDestroy = std::function<void()>;

class TBrandedPreloader : public QWidget {
    Q_OBJECT
public:
    // Created hidden; the show timer (AShowSecond ms) runs, the destroy timer (ADestroySecond ms)
    // starts when the indicator shows. ProcOnShow runs at once, ProcOnDestroy when it closes,
    // ProcOnDestroyTimer after a time-out closed it. Parent: the main window.
    TBrandedPreloader(QWidget* Parent, QWidget* RelativeTo, int AShowSecond, int ADestroySecond,
                      TProcOnDestroy ProcOnDestroyTimer, TProcOnShow ProcOnShow,
                      TProcOnDestroy ProcOnDestroy);
    ~TBrandedPreloader() override;

    // The time-out counts again from now, whether the indicator shows yet or not. A later wait that
    // brings its own time-out (above 0) and handler puts them in place of the earlier ones: the
    // indicator now stands for that wait, which must learn when it runs out.
    void ContinueLoad(int TimeOut = 0, TProcOnDestroy OnTimeOut = nullptr);
    // The show delay starts again.
    void RefreshLoad();
    // Centred on RelativeTo when given, else on the parent window.
    void SetCenterPositionRelativeTo();
    void SetPositionCenter();
    // Centred in the parent, relative to its origin.
    void ResizeDrag();

    TTimer* ShowTimer() const { return FShowTimer; }
    TTimer* DestroyTimer() const { return FDestroyTimer; }
    // The angle of the moving segment, in degrees.
    int Position() const { return FPosition; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void OnTimerShow();
    void OnTimerDestroy();
    bool IsMainWindowMinimized() const;
    void KeepClearOfWindows();

    QPointer<QWidget> FParentWindow;
    QPointer<QWidget> FRelativeTo;
    TProcOnShow FProcOnShow;
    TProcOnDestroy FProcOnDestroy;
    TProcOnDestroy FProcOnDestroyTimer;
    TTimer* FShowTimer;
    TTimer* FDestroyTimer;
    TTimer* FAnimationTimer;
    int FPosition = 0;
    bool FClosing = false;
};

// The indicator of the main window; none while no wait runs.
extern QPointer<TBrandedPreloader> BrandedPreloader;

// Any thread (the call runs on the main thread and waits): starts a wait. When an indicator
// exists its time-out restarts (with TimeOut and OnTimeOut when given, see ContinueLoad); otherwise
// a new one is created over RelativeTo (or Parent).
void ShowPreloader(QWidget* Parent, QWidget* RelativeTo, int TimeOut, int ShowDelay,
                   TProcOnDestroy OnTimeOut = nullptr, TProcOnShow ProcOnShow = nullptr,
                   TProcOnDestroy ProcOnDestroy = nullptr);
// Any thread: ends the wait; the time-out handler is not called.
void HidePreloader();
// Main thread: an indicator exists and is visible.
bool IsPreloaderShown();
