#pragma once

#include "platform/Colors.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

// Colours and pictures as the controls store them, in the stored colour order of Colors.h.

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clGray = 0x808080;

constexpr int GetRValue(TColor Color) {
    return int(Color & 0xFF);
}
constexpr int GetGValue(TColor Color) {
    return int((Color >> 8) & 0xFF);
}
constexpr int GetBValue(TColor Color) {
    return int((Color >> 16) & 0xFF);
}
constexpr TColor RGBToColor(int R, int G, int B) {
    return TColor(R & 0xFF) | (TColor(G & 0xFF) << 8) | (TColor(B & 0xFF) << 16);
}

// clNone becomes a fully transparent colour; Alpha is 0..255.
QColor ToQColor(TColor Color, int Alpha = 255);
TColor FromQColor(const QColor& Color);

// A stored picture (PNG or any image Qt reads). Copying a picture copies its image.
class TAdvGDIPPicture {
public:
    bool Empty() const { return FImage.isNull(); }
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& Image);
    bool LoadFromFile(const QString& FileName);
    void Clear() { SetImage(QImage()); }
    void Assign(const TAdvGDIPPicture& Source) { SetImage(Source.FImage); }
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }

    std::function<void()> OnChange;

private:
    QImage FImage;
};

// Base of the look records: OnChange runs after a setter stored a changed value.
class TChangeNotifier {
public:
    std::function<void()> OnChange;

protected:
    void Changed() {
        if (OnChange)
            OnChange();
    }
};

// Declares a stored property with a setter that stores only a changed value and then notifies.
// The class provides a member `void Changed()`.
#define KELM_PROPERTY(Type, Name, Initial)                                                                   \
public:                                                                                                      \
    Type Name() const {                                                                                      \
        return F##Name;                                                                                      \
    }                                                                                                        \
    void Set##Name(Type Value) {                                                                             \
        if (F##Name == Value)                                                                                \
            return;                                                                                          \
        F##Name = Value;                                                                                     \
        Changed();                                                                                           \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    Type F##Name = Initial;
