/*
 * Drives a spinner window with three timers: one delays its appearance, one ends a wait that lasts
 * too long and one turns the segment. ShowPreloader creates the indicator held in BrandedPreloader
 * or prolongs the one already there, and OnTimerShow makes it visible and starts the other two
 * timers. HidePreloader and the time-out both end in close(), so closeEvent is the common place
 * where timers stop, the closing callback runs, the global pointer is cleared and deletion is
 * scheduled. Work on the indicator belongs on the main thread, which ShowPreloader and
 * HidePreloader switch to themselves.
 */
#include "connections/windows/BrandedPreloader.h"

#include "ClientLayer/LogUnit.h"
#include "connections/windows/SystemMessage.h"
#include "platform/MainThreadCall.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/NoticePlacement.h"
#include "platform/widgets/PlatformHooks.h"
#include "platform/widgets/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>

QPointer<TBrandedPreloader> BrandedPreloader;

namespace {

constexpr int ClientWidth = 99, ClientHeight = 100;
constexpr int SpinnerLeft = 20, SpinnerTop = 18, SpinnerSize = 57;
constexpr TColor cRingBack = 0xFAEBE3, cRingBorder = 0xC9CACD, cSegment = 0xDB7A40;
// The marquee turns by a step every frame.
constexpr int FrameMs = 40, StepDegrees = 9;

} // namespace

TBrandedPreloader::TBrandedPreloader(QWidget* Parent, QWidget* RelativeTo, int AShowSecond,
                                     int ADestroySecond, TProcOnDestroy ProcOnDestroyTimer,
                                     TProcOnShow ProcOnShow, TProcOnDestroy ProcOnDestroy)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      FParentWindow(Parent), FRelativeTo(RelativeTo), FProcOnShow(std::move(ProcOnShow)),
      FProcOnDestroy(std::move(ProcOnDestroy)), FProcOnDestroyTimer(std::move(ProcOnDestroyTimer)),
      FShowTimer(new TTimer(this)), FDestroyTimer(new TTimer(this)), FAnimationTimer(new TTimer(this)) {
    // Only the spinner is seen; the indicator never takes the focus or a taskbar button.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(ClientWidth, ClientHeight);
    if (IsMainWindowMinimized())
        setWindowState(Qt::WindowMinimized);
    FShowTimer->SetEnabled(false);
    FShowTimer->SetInterval(AShowSecond);
    FShowTimer->OnTimer = [this] { OnTimerShow(); };
    FDestroyTimer->SetEnabled(false);
    FDestroyTimer->SetInterval(ADestroySecond);
    FDestroyTimer->OnTimer = [this] { OnTimerDestroy(); };
    FAnimationTimer->SetEnabled(false);
    FAnimationTimer->SetInterval(FrameMs);
    FAnimationTimer->OnTimer = [this] {
        // A full turn takes 360 / 9 = 40 steps of 40 ms, which is 1.6 seconds; the angle stays
        // between 0 and 351.
        FPosition = (FPosition + StepDegrees) % 360;
        update();
    };
    SetCenterPositionRelativeTo();
    FShowTimer->SetEnabled(true);
    // Runs inside the constructor, before ShowPreloader has stored the new object, so the callback
    // does not yet find this indicator in BrandedPreloader.
    if (FProcOnShow)
        FProcOnShow();
}

// When the parent deletes the indicator without a close, closeEvent does not run, and neither the
// closing callback nor the time-out handler is called.
TBrandedPreloader::~TBrandedPreloader() {
    FShowTimer->SetEnabled(false);
    FDestroyTimer->SetEnabled(false);
    FAnimationTimer->SetEnabled(false);
}

bool TBrandedPreloader::IsMainWindowMinimized() const {
    return FParentWindow && FParentWindow->window()->isMinimized();
}

// Also starts the destroy timer of an indicator still waiting to be shown, so the time-out can run
// out before the spinner has been seen.
void TBrandedPreloader::ContinueLoad(int TimeOut, TProcOnDestroy OnTimeOut) {
    if (TimeOut > 0)
        FDestroyTimer->SetInterval(TimeOut);
    if (OnTimeOut)
        FProcOnDestroyTimer = std::move(OnTimeOut);
    FDestroyTimer->SetEnabled(false);
    FDestroyTimer->SetEnabled(true);
}

void TBrandedPreloader::RefreshLoad() {
    FShowTimer->SetEnabled(true);
}

void TBrandedPreloader::SetCenterPositionRelativeTo() {
    if (!FRelativeTo || !FParentWindow) {
        SetPositionCenter();
        return;
    }
    // Over the control it stands for, kept on the screen.
    const QRect Over(FRelativeTo->mapToGlobal(QPoint(0, 0)), FRelativeTo->size());
    // Sets the starting position that KeepClearOfWindows then reads from frameGeometry() and
    // shifts, so the two calls must keep this order.
    move(PlacedFrameAt(Over, frameGeometry().size(), AvailableArea(FParentWindow)));
    KeepClearOfWindows();
}

void TBrandedPreloader::SetPositionCenter() {
    if (!FParentWindow)
        return;
    PlaceWindow(this, FParentWindow);
    KeepClearOfWindows();
}

void TBrandedPreloader::KeepClearOfWindows() {
    // Placed as a notice is: a notice shown meanwhile stays readable, and the fields and buttons of
    // the windows shown (one held while the link is down among them) stay in view.
    move(WindowNoticeSpot(frameGeometry(), this));
}

void TBrandedPreloader::ResizeDrag() {
    SetPositionCenter();
}

// Acts once per start of the show timer, which it turns off first. The position is worked out
// again because windows may have moved during the delay.
void TBrandedPreloader::OnTimerShow() {
    try {
        FShowTimer->SetEnabled(false);
        // Without a parent the spinner is not shown, but the destroy timer still runs so that the
        // wait ends and its handler is called.
        if (!FParentWindow) {
            FDestroyTimer->SetEnabled(true);
            return;
        }
        SetCenterPositionRelativeTo();
        if (IsMainWindowMinimized()) {
            // Shown only once the main window is back: the show timer asks again.
            hide();
            // The destroy timer is not started on this path, so time spent minimised does not use
            // up the time-out unless ContinueLoad has started it.
            setWindowState(Qt::WindowMinimized);
            FShowTimer->SetEnabled(true);
            return;
        }
        setWindowState(Qt::WindowNoState);
        show();
        raise();
        FAnimationTimer->SetEnabled(true);
        // The events run here may close and free the indicator.
        const QPointer<TBrandedPreloader> Self(this);
        // Gets the spinner painted at once, even if the caller goes on to keep the main thread
        // busy. User input stays queued, so no click is handled in the middle of this method.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Self is null when the object is gone; FClosing covers one that is closed but awaits
        // deletion. Going on would touch freed memory or restart the timer that closeEvent has
        // stopped.
        if (!Self || FClosing)
            return;
        FDestroyTimer->SetEnabled(true);
    } catch (...) {
        // Qt does not support exceptions passing through its event loop, so they end here in the
        // log.
        LogMessage(QStringLiteral("error TimerShowTimer: ") + ExceptionText(std::current_exception()),
                   QStringLiteral("Info"), 0);
    }
}

void TBrandedPreloader::OnTimerDestroy() {
    FDestroyTimer->SetEnabled(false);
    // The handler outlives the indicator it belonged to.
    TProcOnDestroy OnTimeOut = FProcOnDestroyTimer;
    // closeEvent runs within this call: the closing callback comes first, then BrandedPreloader is
    // cleared. The time-out handler below may therefore start a new wait and gets a new indicator.
    close();
    if (OnTimeOut)
        OnTimeOut();
}

void TBrandedPreloader::closeEvent(QCloseEvent* Event) {
    if (FClosing) {
        Event->accept();
        return;
    }
    // Set before the callback, so that a second close event arriving from inside it is accepted
    // without repeating the steps below.
    FClosing = true;
    FShowTimer->SetEnabled(false);
    FDestroyTimer->SetEnabled(false);
    FAnimationTimer->SetEnabled(false);
    if (FProcOnDestroy)
        FProcOnDestroy();
    if (BrandedPreloader == this)
        BrandedPreloader = nullptr;
    Event->accept();
    // Deferred because the close may come from OnTimerDestroy, which is still running as a handler
    // of a timer this object owns.
    deleteLater();
}

void TBrandedPreloader::paintEvent(QPaintEvent*) {
    QPainter P(this);
    P.setRenderHint(QPainter::Antialiasing);
    const QRectF Ring(SpinnerLeft + 0.5, SpinnerTop + 0.5, SpinnerSize - 1, SpinnerSize - 1);
    // For a size of 57 the ring is 56 across and the band 5.7 wide. The track is inset by half of
    // that, 2.85, because a pen paints equally to both sides of its line.
    const qreal Width = SpinnerSize * 0.1; // the inner white circle takes 90 %
    const QRectF Track = Ring.adjusted(Width / 2, Width / 2, -Width / 2, -Width / 2);
    // Two pixels wider than the band drawn over it, which leaves a border one pixel wide on each
    // side. The white circle at the end covers the inner one.
    P.setPen(QPen(ToQColor(cRingBorder), Width + 2));
    P.drawEllipse(Track);
    P.setPen(QPen(ToQColor(cRingBack), Width));
    P.drawEllipse(Track);
    P.setPen(QPen(ToQColor(cSegment), Width, Qt::SolidLine, Qt::FlatCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Position 0 starts at twelve o'clock, position 90 at three, and the negative span draws a
    // quarter turn clockwise.
    P.drawArc(Track, (90 - FPosition) * 16, -90 * 16);
    P.setPen(Qt::NoPen);
    P.setBrush(Qt::white);
    P.drawEllipse(Track.adjusted(Width / 2, Width / 2, -Width / 2, -Width / 2));
}

void ShowPreloader(QWidget* Parent, QWidget* RelativeTo, int TimeOut, int ShowDelay, TProcOnDestroy OnTimeOut,
                   TProcOnShow ProcOnShow, TProcOnDestroy ProcOnDestroy) {
    // Made before the switch of threads, since either widget may be deleted while the call waits
    // for the main thread.
    QPointer<QWidget> SafeParent(Parent), SafeRelative(RelativeTo);
    RunOnMainThread([&] {
        if (BrandedPreloader) {
            // The delay, the position and the other two callbacks of this call are dropped; the
            // existing indicator keeps its own.
            BrandedPreloader->ContinueLoad(TimeOut, std::move(OnTimeOut));
            return;
        }
        if (Parent && !SafeParent)
            return; // the main window went away meanwhile
        BrandedPreloader =
            new TBrandedPreloader(SafeParent, SafeRelative, ShowDelay, TimeOut, std::move(OnTimeOut),
                                  std::move(ProcOnShow), std::move(ProcOnDestroy));
    });
}

void HidePreloader() {
    RunOnMainThread([] {
        if (BrandedPreloader)
            BrandedPreloader->close();
    });
}

// False during the show delay too, although a wait is already running then.
bool IsPreloaderShown() {
    return BrandedPreloader && BrandedPreloader->isVisible();
}
