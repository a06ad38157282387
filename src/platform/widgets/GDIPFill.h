#pragma once

#include "platform/widgets/Graphics.h"

#include <QRect>

#include <functional>

class QPainter;

// The fill of a smooth panel or list: an upper part from Color to ColorTo, a lower (mirror) part
// from ColorMirror to ColorMirrorTo, a border, rounded corners, a drop shadow and an optional
// picture. Opacities are 0 (clear) to 255. Setters store only a changed value, then OnChange.
enum TFillPicturePosition { ppCustom, ppCenterCenter };

class TGDIPFill : public TChangeNotifier {
    KELM_PROPERTY(TColor, Color, clWhite)
    KELM_PROPERTY(TColor, ColorTo, clWhite)
    KELM_PROPERTY(TColor, ColorMirror, clNone)
    KELM_PROPERTY(TColor, ColorMirrorTo, clNone)
    KELM_PROPERTY(TColor, BorderColor, clGray)
    KELM_PROPERTY(int, BorderWidth, 1)
    KELM_PROPERTY(int, BorderOpacity, 255)
    KELM_PROPERTY(int, Opacity, 255)
    KELM_PROPERTY(int, OpacityTo, 255)
    KELM_PROPERTY(int, OpacityMirror, 255)
    KELM_PROPERTY(int, OpacityMirrorTo, 255)
    KELM_PROPERTY(int, Rounding, 0)
    KELM_PROPERTY(int, ShadowOffset, 0)
    KELM_PROPERTY(TColor, ShadowColor, 0xDBDBDB)
    KELM_PROPERTY(int, PictureLeft, 0)
    KELM_PROPERTY(int, PictureTop, 0)
    KELM_PROPERTY(TFillPicturePosition, PicturePosition, ppCustom)
    KELM_PROPERTY(bool, PictureAspectRatio, false)

public:
    TGDIPFill();
    TGDIPFill(const TGDIPFill&) = delete;
    TGDIPFill& operator=(const TGDIPFill&) = delete;

    TAdvGDIPPicture& Picture() { return FPicture; }
    const TAdvGDIPPicture& Picture() const { return FPicture; }

    // Color, ColorTo, ColorMirror and ColorMirrorTo at once (a plain fill).
    void SetColors(TColor Value);

    // Copies every value (the picture too) through the setters.
    void Assign(const TGDIPFill& Source);

    // Paints into Rect: shadow below and right of the body, body, border, picture.
    void Paint(QPainter& Painter, const QRect& Rect) const;

    TAdvGDIPPicture FPicture;
};
