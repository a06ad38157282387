/*
 * Paints away lines of the base status bar by letting the base paint first and then going over its
 * frame and the panel separators in the styler's panel colour.
 */
#include "components/KELMMemoMessage/AdvStatusBarWithoutBorder.h"

#include <QPainter>

TAdvOfficeStatusBarOfficeStyler* TAdvStatusBarWithoutBorder::Office2013WhiteStyler() {
    static TAdvOfficeStatusBarOfficeStyler Styler = [] {
        TAdvOfficeStatusBarOfficeStyler S;
        S.Style = psOffice2013White;
        S.PanelAppearanceLight.Color = clWhite;
        S.BorderColor = 0xC4CDD4;
        return S;
    }();
    return &Styler;
}

void TAdvStatusBarWithoutBorder::Paint(QPainter& Canvas) {
    TAdvOfficeStatusBar::Paint(Canvas);
    if (!Styler() || Styler()->Style != psOffice2013White)
        return;
    Canvas.save();
    Canvas.setPen(QPen(ToQColor(Styler()->PanelAppearanceLight.Color), 1));
    Canvas.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's size, hence the
    // width and height less one.
    Canvas.drawRect(QRect(0, 0, width() - 1, height() - 1));
    Canvas.restore();
}

void TAdvStatusBarWithoutBorder::DrawPanel(QPainter& Canvas, int Index, const QRect& Rect) {
    TAdvOfficeStatusBar::DrawPanel(Canvas, Index, Rect);
    // The first panel has no neighbour on its left, so there is no separator to cover.
    if (!Styler() || Index == 0)
        return;
    const QBrush Saved = Canvas.brush();
    Canvas.fillRect(QRect(Rect.left(), Rect.top(), 2, Rect.height()),
                    ToQColor(Styler()->PanelAppearanceLight.Color));
    Canvas.setBrush(Saved);
}
