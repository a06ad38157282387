#pragma once

#include "platform/widgets/AdvOfficeStatusBar.h"

// The main window's status bar: with the office-2013 white style its outer border is painted
// away, and with any style the separators between its panels.
class TAdvStatusBarWithoutBorder : public TAdvOfficeStatusBar {
    Q_OBJECT
public:
    using TAdvOfficeStatusBar::TAdvOfficeStatusBar;

    // The main window's style: office 2013 white, one flat surface. Shared, lives as long as the
    // program.
    static TAdvOfficeStatusBarOfficeStyler* Office2013WhiteStyler();

protected:
    void Paint(QPainter& Canvas) override;
    void DrawPanel(QPainter& Canvas, int Index, const QRect& Rect) override;
};
