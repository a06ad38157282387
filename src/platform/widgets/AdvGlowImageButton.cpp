/*
 * Paints a push button and turns mouse events into clicks. The event handlers keep the hot, down
 * and repeated flags, and paintEvent derives fill, image and text colour from them. A left press
 * may arm the timer, whose ticks go through Repeat; that raises OnClick and marks the press as
 * repeated, so the release raises no further click.
 */
#include "platform/widgets/AdvGlowImageButton.h"

#include "platform/widgets/ImageList.h"
#include "platform/widgets/PlatformHooks.h"

#include <QMouseEvent>
#include <QPainter>

TAdvGlowButton::TAdvGlowButton(QWidget* Parent)
    : TAdvCustomGlowButton(Parent), FRepeatTimer(new TTimer(this)) {
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->OnTimer = [this] { Repeat(); };
}

void TAdvGlowButton::SetImageIndex(int Value) {
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    update();
}

void TAdvGlowButton::paintEvent(QPaintEvent*) {
    QPainter P(this);
    // Disabled wins over down, and down wins over hot, so a pressed button under the pointer shows
    // the down look.
    const TGlowColorSet& Set = !isEnabled() ? Appearance().Disabled()
                               : FDown      ? Appearance().Down()
                               : FHot       ? Appearance().Hot()
                                            : Appearance().Normal();
    if (!Transparent()) {
        // The lower band takes the odd pixel: a height of 25 gives 12 rows above and 13 below,
        // leaving no row unpainted.
        const int Half = height() / 2;
        P.fillRect(QRect(0, 0, width(), Half), ToQColor(Set.Color));
        P.fillRect(QRect(0, Half, width(), height() - Half), ToQColor(Set.ColorMirror));
    }
    if (BorderStyle() == bsSingle) {
        P.setPen(ToQColor(Set.BorderColor));
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    TImageList* List = Images();
    if (!isEnabled() && DisabledImages())
        List = DisabledImages();
    else if (FHot && HotImages())
        List = HotImages();
    // The index is checked against the list chosen above, as the lists may differ in length; the
    // initial -1 draws no image.
    if (List && FImageIndex >= 0 && FImageIndex < List->Count())
        List->Draw(P, (width() - List->Width()) / 2, (height() - List->Height()) / 2, FImageIndex,
                   isEnabled() || List == DisabledImages());
    if (ShowCaption() && !Caption().isEmpty()) {
        const QColor Text = !isEnabled() ? palette().color(QPalette::Disabled, QPalette::ButtonText)
                            : FDown      ? ToQColor(Appearance().TextColorDown())
                            : FHot       ? ToQColor(Appearance().TextColorHot())
                                         : palette().color(QPalette::ButtonText);
        P.setPen(Text);
        P.setFont(font());
        P.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, Caption());
    }
}

void TAdvGlowButton::enterEvent(QEnterEvent* Event) {
    TAdvCustomGlowButton::enterEvent(Event);
    FHot = true;
    update();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TAdvGlowButton::leaveEvent(QEvent* Event) {
    TAdvCustomGlowButton::leaveEvent(Event);
    FHot = false;
    update();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TAdvGlowButton::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton || !isEnabled())
        return;
    FDown = true;
    FRepeated = false;
    update();
    if (OnMouseDown)
        OnMouseDown(this);
    if (FAutoRepeat) {
        // With the two constants, a held button clicks after about 400 ms, then at 500, 600 and so
        // on, because Repeat shortens the interval.
        FRepeatTimer->SetInterval(RepeatDelay);
        FRepeatTimer->SetEnabled(true);
    }
}

void TAdvGlowButton::mouseReleaseEvent(QMouseEvent* Event) {
    if (!FDown)
        return;
    FDown = false;
    FRepeatTimer->SetEnabled(false);
    update();
    // A held button has clicked already while it repeated.
    if (rect().contains(Event->position().toPoint()) && !FRepeated && isEnabled() && OnClick)
        OnClick(this);
}

void TAdvGlowButton::changeEvent(QEvent* Event) {
    TAdvCustomGlowButton::changeEvent(Event);
    // Disabling in mid-press ends the press, so a later release finds FDown false and raises no
    // click.
    if (Event->type() == QEvent::EnabledChange && !isEnabled()) {
        FDown = false;
        FRepeatTimer->SetEnabled(false);
    }
}

void TAdvGlowButton::Repeat() {
    if (!FDown || !isEnabled()) {
        FRepeatTimer->SetEnabled(false);
        return;
    }
    // Set before OnClick runs, so a release that follows even one repeat stays silent.
    FRepeated = true;
    FRepeatTimer->SetInterval(RepeatInterval);
    if (OnClick)
        OnClick(this);
}
