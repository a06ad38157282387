#pragma once

#include "platform/widgets/Graphics.h"

#include <QList>
#include <QWidget>

// The office status bar: a row of text panels with separators and an outer border, coloured by a
// styler. Painting goes through two virtual steps so that a derived bar can paint over them.

enum TOfficeStatusBarStyle { psOffice2003Blue, psOffice2007Luna, psOffice2013White };

struct TPanelAppearance {
    TColor Color = 0xF0F0F0;
};

class TAdvOfficeStatusBarOfficeStyler {
public:
    TOfficeStatusBarStyle Style = psOffice2003Blue;
    TPanelAppearance PanelAppearanceLight;
    TColor BorderColor = 0xA0A0A0;
    TColor TextColor = 0x1A1A1A;
};

struct TAdvOfficeStatusPanel {
    QString Text;
    int Width = 100;
};

class TAdvOfficeStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TAdvOfficeStatusBar(QWidget* Parent = nullptr);

    QList<TAdvOfficeStatusPanel>& Panels() { return FPanels; }
    TAdvOfficeStatusBarOfficeStyler* Styler() const { return FStyler; }
    void SetStyler(TAdvOfficeStatusBarOfficeStyler* Styler);
    // The rectangle of panel Index (the last panel takes the rest of the bar).
    QRect PanelRect(int Index) const;

protected:
    // The whole bar: background, every panel (through DrawPanel), outer border.
    virtual void Paint(QPainter& Canvas);
    // One panel: its text and the separator at its left edge.
    virtual void DrawPanel(QPainter& Canvas, int Index, const QRect& Rect);
    void paintEvent(QPaintEvent* Event) override;

private:
    QList<TAdvOfficeStatusPanel> FPanels;
    TAdvOfficeStatusBarOfficeStyler* FStyler = nullptr;
};
