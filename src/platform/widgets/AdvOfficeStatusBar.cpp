/*
 * Draws a row of text panels whose positions are summed from the panel widths at each paint.
 * paintEvent calls Paint, which calls DrawPanel for each panel; fixed colours stand in while no
 * styler is set.
 */
#include "platform/widgets/AdvOfficeStatusBar.h"

#include <QPainter>

#include <algorithm>

TAdvOfficeStatusBar::TAdvOfficeStatusBar(QWidget* Parent) : QWidget(Parent) {
    setFixedHeight(22);
}

void TAdvOfficeStatusBar::SetStyler(TAdvOfficeStatusBarOfficeStyler* Styler) {
    // Only the pointer is kept, and later changes to the styler's fields trigger no repaint by
    // themselves.
    FStyler = Styler;
    update();
}

QRect TAdvOfficeStatusBar::PanelRect(int Index) const {
    int Left = 0;
    for (int I = 0; I < Index && I < FPanels.size(); ++I)
        Left += FPanels.at(I).Width;
    // Index must name an existing panel. With three panels of 100, a bar 250 wide gives the last
    // one 50; a bar 150 wide gives it 0, not -50.
    const int Width = Index == FPanels.size() - 1 ? std::max(width() - Left, 0) : FPanels.at(Index).Width;
    return QRect(Left, 0, Width, height());
}

void TAdvOfficeStatusBar::Paint(QPainter& Canvas) {
    const TColor Light = FStyler ? FStyler->PanelAppearanceLight.Color : 0xF0F0F0;
    Canvas.fillRect(rect(), ToQColor(Light));
    for (int I = 0; I < FPanels.size(); ++I)
        DrawPanel(Canvas, I, PanelRect(I));
    Canvas.setPen(ToQColor(FStyler ? FStyler->BorderColor : 0xA0A0A0));
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TAdvOfficeStatusBar::DrawPanel(QPainter& Canvas, int Index, const QRect& Rect) {
    const TColor Border = FStyler ? FStyler->BorderColor : 0xA0A0A0;
    Canvas.fillRect(QRect(Rect.left(), Rect.top() + 3, 2, Rect.height() - 6), ToQColor(Border));
    Canvas.setPen(ToQColor(FStyler ? FStyler->TextColor : 0x1A1A1A));
    Canvas.drawText(Rect.adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, FPanels.at(Index).Text);
}

void TAdvOfficeStatusBar::paintEvent(QPaintEvent*) {
    QPainter Canvas(this);
    Paint(Canvas);
}
