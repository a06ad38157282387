/*
 * Stores the look of a panel background and paints it in layers: shadow, body, border, then
 * picture. Property setters and the picture both report through Changed, so the owner needs a
 * single OnChange. Paint works out the body rectangle first, and the later layers build on it;
 * FillPart draws one vertical gradient, and is called twice when a mirror colour is set.
 */
#include "platform/widgets/GDIPFill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

TGDIPFill::TGDIPFill() {
    FPicture.OnChange = [this] { Changed(); };
}

void TGDIPFill::SetColors(TColor Value) {
    // Each setter that changes a value notifies separately, so one call can raise OnChange up to
    // four times.
    SetColor(Value);
    SetColorTo(Value);
    SetColorMirror(Value);
    SetColorMirrorTo(Value);
}

void TGDIPFill::Assign(const TGDIPFill& Source) {
    if (&Source == this)
        return;
    SetColor(Source.Color());
    SetColorTo(Source.ColorTo());
    SetColorMirror(Source.ColorMirror());
    SetColorMirrorTo(Source.ColorMirrorTo());
    SetBorderColor(Source.BorderColor());
    SetBorderWidth(Source.BorderWidth());
    SetBorderOpacity(Source.BorderOpacity());
    SetOpacity(Source.Opacity());
    SetOpacityTo(Source.OpacityTo());
    SetOpacityMirror(Source.OpacityMirror());
    SetOpacityMirrorTo(Source.OpacityMirrorTo());
    SetRounding(Source.Rounding());
    SetShadowOffset(Source.ShadowOffset());
    SetShadowColor(Source.ShadowColor());
    SetPictureLeft(Source.PictureLeft());
    SetPictureTop(Source.PictureTop());
    SetPicturePosition(Source.PicturePosition());
    SetPictureAspectRatio(Source.PictureAspectRatio());
    FPicture.Assign(Source.FPicture);
}

namespace {

QPainterPath RoundedPath(const QRectF& Rect, int Rounding) {
    QPainterPath Path;
    if (Rounding > 0)
        Path.addRoundedRect(Rect, Rounding, Rounding);
    else
        Path.addRect(Rect);
    return Path;
}

void FillPart(QPainter& Painter, const QPainterPath& Clip, const QRectF& Part, TColor From, TColor To,
              int OpacityFrom, int OpacityTo) {
    // A part with no colours paints nothing; with one colour missing it borrows the other, though
    // the two opacities may still make it fade.
    if (From == clNone && To == clNone)
        return;
    if (From == clNone)
        From = To;
    if (To == clNone)
        To = From;
    QLinearGradient Gradient(Part.topLeft(), Part.bottomLeft());
    Gradient.setColorAt(0, ToQColor(From, OpacityFrom));
    Gradient.setColorAt(1, ToQColor(To, OpacityTo));
    Painter.save();
    // The clip cuts the rectangular part to the rounded body and keeps any clip already set; save
    // and restore stop it from reaching the next part.
    Painter.setClipPath(Clip, Qt::IntersectClip);
    Painter.fillRect(Part, Gradient);
    Painter.restore();
}

} // namespace

void TGDIPFill::Paint(QPainter& Painter, const QRect& Rect) const {
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, true);
    const int Shadow = std::max(FShadowOffset, 0);
    // A pen is centred on its path, so the body is inset by half the border width to keep the
    // whole border inside Rect. For a Rect 100 wide with border 1 and shadow 4, the body spans 0.5
    // to 95.5 and the border ends at 96.
    const qreal Half = FBorderWidth > 0 ? FBorderWidth / 2.0 : 0;
    QRectF Body = QRectF(Rect).adjusted(Half, Half, -Half - Shadow, -Half - Shadow);
    if (Shadow > 0 && FShadowColor != clNone) {
        // A soft edge: a few widening outlines fading out.
        for (int Step = Shadow; Step >= 1; --Step) {
            // The farthest outline is drawn first and is the faintest: a shadow of 4 gives alphas
            // 51, 102, 153 and 204 from the outside in.
            QColor Shade = ToQColor(FShadowColor, 255 * (Shadow - Step + 1) / (Shadow + 1));
            Painter.setPen(Qt::NoPen);
            Painter.setBrush(Shade);
            Painter.drawPath(RoundedPath(Body.translated(Step, Step), FRounding));
        }
    }
    const QPainterPath Path = RoundedPath(Body, FRounding);
    if (FColorMirror == clNone && FColorMirrorTo == clNone) {
        FillPart(Painter, Path, Body, FColor, FColorTo, FOpacity, FOpacityTo);
    } else {
        // The two halves meet at Mid, each with its own full gradient.
        const qreal Mid = Body.top() + Body.height() / 2;
        FillPart(Painter, Path, QRectF(Body.left(), Body.top(), Body.width(), Mid - Body.top()), FColor,
                 FColorTo, FOpacity, FOpacityTo);
        FillPart(Painter, Path, QRectF(Body.left(), Mid, Body.width(), Body.bottom() - Mid), FColorMirror,
                 FColorMirrorTo, FOpacityMirror, FOpacityMirrorTo);
    }
    if (FBorderWidth > 0 && FBorderColor != clNone) {
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(ToQColor(FBorderColor, FBorderOpacity), FBorderWidth));
        Painter.drawPath(Path);
    }
    if (!FPicture.Empty()) {
        QImage Image = FPicture.Image();
        QPoint At(Rect.left() + FPictureLeft, Rect.top() + FPictureTop);
        if (FPicturePosition == ppCenterCenter) {
            // Only shrinks, never enlarges: a 200 by 100 image in a 100 by 100 body becomes 100 by
            // 50. Image is a local copy, so the stored picture keeps its size.
            if (FPictureAspectRatio && (Image.width() > Body.width() || Image.height() > Body.height()))
                Image = Image.scaled(Body.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // When centred, PictureLeft and PictureTop shift the image from the centre.
            At = QPoint(int(Body.left() + (Body.width() - Image.width()) / 2) + FPictureLeft,
                        int(Body.top() + (Body.height() - Image.height()) / 2) + FPictureTop);
        }
        Painter.drawImage(At, Image);
    }
    Painter.restore();
}
