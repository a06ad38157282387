#pragma once

#include "platform/widgets/Graphics.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>

class TTimer;

// The calendar's two animations, a quarter of a second each on a 10 ms timer: the slide of the
// cell area when it scrolls and the zoom between views. They paint frames into the control's
// frame picture (Destination), which the control shows while an animation runs; the timer and
// the clock are the platform's (TTimer, GetTickCount), so a test's TManualClock steps them.
class TBaseCalendarAnimation {
public:
    TBaseCalendarAnimation();
    virtual ~TBaseCalendarAnimation();
    TBaseCalendarAnimation(const TBaseCalendarAnimation&) = delete;
    TBaseCalendarAnimation& operator=(const TBaseCalendarAnimation&) = delete;

    unsigned Duration() const { return FDuration; }
    void SetDuration(unsigned Value) { FDuration = Value; }
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned Value) { FInterval = Value; }
    bool Started() const { return FIsStarted; }
    std::uint64_t WhenStarted() const { return FWhenStarted; }

    void Start(unsigned Duration, unsigned Interval);
    void StartDefault();
    // The last frame, then no more ticks; raises OnFinished.
    void Finish();

    std::function<void()> OnStarted;
    std::function<void()> OnFinished;
    // After every frame: the control shows it.
    std::function<void()> OnFrame;

protected:
    virtual void Animate(unsigned Elapsed) = 0;
    virtual void Prepare() {}

private:
    void Tick();

    unsigned FDuration = 0;
    unsigned FInterval = 0;
    bool FIsStarted = false;
    std::uint64_t FWhenStarted = 0;
    std::unique_ptr<TTimer> FTimer;
};

enum TSlideDirection { sdUp, sdDown };

class TSlideCalendarAnimation : public TBaseCalendarAnimation {
public:
    const QImage& AnimateBitmap() const { return FAnimateBitmap; }
    void SetAnimateBitmap(const QImage& Value) { FAnimateBitmap = Value.copy(); }
    QImage* Destination = nullptr;
    QRect DestinationRect;
    TSlideDirection Direction = sdUp;
    int WholeMovement() const { return FWholeMovement; }

protected:
    void Prepare() override;
    void Animate(unsigned Elapsed) override;

private:
    QImage FAnimateBitmap;
    double FCoeff = 0;
    int FWholeMovement = 0;
};

enum TZoomMode { zmOut, zmIn };

class TZoomCalendarAnimation : public TBaseCalendarAnimation {
public:
    TColor BackColor = clWhite;
    QImage* Destination = nullptr;
    // The new view's body and the old one's.
    QRect DestinationRect;
    QRect SourceRect;
    const QImage& NewImage() const { return FNewImage; }
    void SetNewImage(const QImage& Value) { FNewImage = Value.copy(); }
    const QImage& PrevImage() const { return FPrevImage; }
    void SetPrevImage(const QImage& Value) { FPrevImage = Value.copy(); }
    TZoomMode ZoomMode = zmOut;

protected:
    void Prepare() override;
    void Animate(unsigned Elapsed) override;

private:
    QImage FNewImage;
    QImage FPrevImage;
};
