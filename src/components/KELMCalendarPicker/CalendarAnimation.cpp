/*
 * Runs a timed animation and paints its frames into a picture the owner supplies. Starting stamps
 * the clock, lets the subclass compute its constants in Prepare, arms the timer and paints the
 * first frame at once. Later ticks turn elapsed time into frames through Animate, until Finish
 * paints the end state and disarms the timer. Destination, the rectangles and the pictures must be
 * set before the start.
 */
#include "components/KELMCalendarPicker/CalendarAnimation.h"

#include "platform/widgets/PlatformHooks.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TBaseCalendarAnimation::TBaseCalendarAnimation() : FTimer(std::make_unique<TTimer>()) {
    FTimer->SetEnabled(false);
}

// Defined here because the header only forward-declares TTimer, and unique_ptr needs the complete
// type to delete it.
TBaseCalendarAnimation::~TBaseCalendarAnimation() = default;

void TBaseCalendarAnimation::Start(unsigned Duration, unsigned Interval) {
    FDuration = Duration;
    FInterval = Interval;
    StartDefault();
}

void TBaseCalendarAnimation::StartDefault() {
    FWhenStarted = GetTickCount();
    Prepare();
    FTimer->OnTimer = [this] { Tick(); };
    FTimer->SetInterval(int(FInterval));
    FTimer->SetEnabled(true);
    FIsStarted = true;
    Tick();
    if (OnStarted)
        OnStarted();
}

void TBaseCalendarAnimation::Tick() {
    if (!FIsStarted)
        return;
    const std::uint64_t Now = GetTickCount();
    // Looks one interval ahead, so the end state doesn't come a tick late: with 250 and 10, 239 ms
    // elapsed still paints a frame (249 < 250), while 240 ms goes to Finish.
    if (Now + FInterval - FWhenStarted < FDuration) {
        Animate(unsigned(Now - FWhenStarted));
        if (OnFrame)
            OnFrame();
    } else {
        Finish();
    }
}

void TBaseCalendarAnimation::Finish() {
    if (!FIsStarted)
        return;
    Animate(FDuration);
    if (OnFrame)
        OnFrame();
    FTimer->SetEnabled(false);
    FTimer->OnTimer = nullptr;
    // Cleared before OnFinished, so the handler sees Started() as false and can start the
    // animation again.
    FIsStarted = false;
    if (OnFinished)
        OnFinished();
}

// Slide -------------------------------------------------------------------------------------------

void TSlideCalendarAnimation::Prepare() {
    Q_ASSERT_X(!FAnimateBitmap.isNull() || DestinationRect.isEmpty(), "TSlideCalendarAnimation",
               "no picture");
    // A 300 px picture in a 200 px window over 250 ms moves 100 px at 0.4 px per ms; a picture no
    // taller than the window stays still.
    FWholeMovement = std::max(FAnimateBitmap.height() - DestinationRect.height(), 0);
    FCoeff = Duration() ? double(FWholeMovement) / Duration() : 0.0;
}

void TSlideCalendarAnimation::Animate(unsigned Elapsed) {
    if (FAnimateBitmap.isNull() || !Destination)
        return;
    const int Dy = std::min(int(std::lround(Elapsed * FCoeff)), FWholeMovement);
    QRect Source(QPoint(0, 0), DestinationRect.size());
    // Up moves the window from the picture's top to its bottom, so the content rises; down runs
    // the same path backwards.
    Source.translate(0, Direction == sdUp ? Dy : FWholeMovement - Dy);
    QPainter Canvas(Destination);
    Canvas.drawImage(DestinationRect, FAnimateBitmap, Source);
}

// Zoom --------------------------------------------------------------------------------------------

void TZoomCalendarAnimation::Prepare() {
    Q_ASSERT_X(Destination, "TZoomCalendarAnimation", "no destination");
}

void TZoomCalendarAnimation::Animate(unsigned Elapsed) {
    if (!Destination || DestinationRect.isEmpty())
        return;
    QImage Work(DestinationRect.size(), QImage::Format_ARGB32_Premultiplied);
    Work.fill(ToQColor(BackColor));
    const double D = std::max(Duration(), 1u);
    const double T = Elapsed;
    const int WN = int(std::lround(DestinationRect.width() / D * T));
    const int HN = int(std::lround(DestinationRect.height() / D * T));
    const int WO = int(std::lround(SourceRect.width() / D * T));
    const int HO = int(std::lround(SourceRect.height() / D * T));
    const QPoint Origin = DestinationRect.topLeft();
    const QRect Dest = DestinationRect.translated(-Origin);
    const QRect Src = SourceRect.translated(-Origin);
    // A constant opacity over the whole picture, out of 255.
    const double NewOpacity = int(150 / D * T) / 255.0;
    // Halfway the new picture has 75/255 and the old one 40/255; at the end they have 150/255 and
    // 0.
    const double OldOpacity = (80 - int(80 / D * T)) / 255.0;
    QPainter Canvas(&Work);
    Canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    auto Blend = [&](const QImage& Image, const QRect& Into, double Opacity) {
        if (Image.isNull() || Into.isEmpty())
            return;
        Canvas.setOpacity(std::clamp(Opacity, 0.0, 1.0));
        Canvas.drawImage(Into, Image);
    };
    if (ZoomMode == zmOut) {
        // The new view grows from the centre while the old one swells to twice its size.
        const QRect Growing(Dest.center().x() - WN / 2, Dest.center().y() - HN / 2, WN, HN);
        Blend(FNewImage, Growing, NewOpacity);
        Blend(FPrevImage, Src.adjusted(-WO / 2, -HO / 2, WO / 2, HO / 2), OldOpacity);
    } else {
        Blend(FPrevImage, Src.adjusted(WO / 2, HO / 2, -WO / 2, -HO / 2), OldOpacity);
        // The new view shrinks from double size to its own: a width of 200 is drawn as 400 at the
        // start, 300 halfway and 200 at the end.
        const int DX = (Dest.width() - WN) / 2, DY = (Dest.height() - HN) / 2;
        Blend(FNewImage, Dest.adjusted(-DX, -DY, DX, DY), NewOpacity);
    }
    Canvas.end();
    QPainter Out(Destination);
    Out.drawImage(DestinationRect.topLeft(), Work);
}
