/*
 * Converts between stored colours and QColor, and replaces pictures with notification.
 */
#include "platform/widgets/Graphics.h"

QColor ToQColor(TColor Color, int Alpha) {
    if (Color == clNone)
        return QColor(0, 0, 0, 0);
    return QColor(GetRValue(Color), GetGValue(Color), GetBValue(Color), Alpha);
}

TColor FromQColor(const QColor& Color) {
    // Partial alpha is dropped; only full transparency maps to clNone.
    if (!Color.isValid() || Color.alpha() == 0)
        return clNone;
    return RGBToColor(Color.red(), Color.green(), Color.blue());
}

void TAdvGDIPPicture::SetImage(const QImage& Image) {
    if (FImage.isNull() && Image.isNull())
        return;
    FImage = Image;
    if (OnChange)
        OnChange();
}

bool TAdvGDIPPicture::LoadFromFile(const QString& FileName) {
    // Loading into a local keeps the current picture when the file cannot be read.
    QImage Loaded;
    if (!Loaded.load(FileName))
        return false;
    SetImage(Loaded);
    return true;
}
