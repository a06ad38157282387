#pragma once

#include <QImage>
#include <QList>

class QPainter;

// A list of same-sized images addressed by index (the controls' glyphs).
class TImageList {
public:
    TImageList(int Width, int Height) : FWidth(Width), FHeight(Height) {}

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FImages.size()); }
    // Scaled to the list's size when it differs. Returns the new index.
    int Add(const QImage& Image);
    const QImage& Image(int Index) const { return FImages.at(Index); }
    // Draws image Index at (X, Y); greyed when not Enabled. An index out of range draws nothing.
    void Draw(QPainter& Painter, int X, int Y, int Index, bool Enabled = true) const;

private:
    int FWidth;
    int FHeight;
    QList<QImage> FImages;
};
