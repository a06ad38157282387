/*
 * Keeps images converted to one size and pixel format when they are added, so that drawing an
 * enabled one needs no further conversion.
 */
#include "platform/widgets/ImageList.h"

#include <QPainter>

int TImageList::Add(const QImage& Image) {
    QImage Stored = Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (Stored.size() != QSize(FWidth, FHeight))
        Stored = Stored.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    FImages.append(Stored);
    return Count() - 1;
}

void TImageList::Draw(QPainter& Painter, int X, int Y, int Index, bool Enabled) const {
    if (Index < 0 || Index >= Count())
        return;
    if (Enabled) {
        Painter.drawImage(X, Y, FImages.at(Index));
        return;
    }
    // Greyed: the image's own luminance at half opacity.
    QImage Grey = FImages.at(Index).convertToFormat(QImage::Format_ARGB32);
    for (int Row = 0; Row < Grey.height(); ++Row) {
        auto* Line = reinterpret_cast<QRgb*>(Grey.scanLine(Row));
        for (int Col = 0; Col < Grey.width(); ++Col) {
            const int Level = qGray(Line[Col]);
            // Grey has plain, not premultiplied, alpha, so halving it leaves the colour values
            // valid. Opaque red (255, 0, 0) becomes level 87 with alpha 127.
            Line[Col] = qRgba(Level, Level, Level, qAlpha(Line[Col]) / 2);
        }
    }
    Painter.drawImage(X, Y, Grey);
}
