#pragma once

// TWrapRowLayout: the row of a page's tool bar, which wraps its controls when they do not fit.
//
// While its controls fit the width it is an ordinary horizontal box (stretches and all); when they
// do not, it wraps them onto further rows at their natural widths, so that no control is pushed out
// of the window or squeezed until its text is cut. A control that itself wraps (a page's own tool
// panel inside the bar) gets a row of its own.

#include <QHBoxLayout>

class TWrapRowLayout : public QHBoxLayout {
public:
    using QHBoxLayout::QHBoxLayout;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;
    int minimumHeightForWidth(int Width) const override { return heightForWidth(Width); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& Rect) override;

    // True when the controls stand in one row at this width (the layout's own width included).
    bool FitsInOneRow(int Width) const;

private:
    // Places the controls in rows inside Rect (only measures unless Apply); the height they take.
    int Arrange(const QRect& Rect, bool Apply) const;
    int Gap() const;
};
