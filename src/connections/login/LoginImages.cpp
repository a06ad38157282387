/*
 * Draws the dialogs' small pictures in code and serves them as shared image lists. Each public
 * function builds its list on the first call through MakeList, which asks a drawing function for
 * the picture of each index, and returns the same list afterwards. A picture's index carries its
 * meaning: in the check-box and eye lists, index % 4 is the look and indexes from 4 up are the
 * second state. Changing the order or count therefore changes what controls show.
 */
#include "connections/login/LoginImages.h"

#include "platform/widgets/ImageList.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor cAccent(0x4C, 0x84, 0xE1);
const QColor cGrey(0x8C, 0x8C, 0x8C);
const QColor cPale(0xC4, 0xCD, 0xD4);
const QColor cRed(0xDD, 0x3C, 0x46);

// Look 0 falls to the default and is grey, as is a number outside 1 to 3.
QColor LookColor(int Look) {
    switch (Look) {
    case 1:
        return cAccent;
    case 2:
        return cAccent.darker(125);
    case 3:
        return cPale;
    default:
        return cGrey;
    }
}

QImage Blank(int Size) {
    QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before drawing with transparency.
    Image.fill(Qt::transparent);
    return Image;
}

// A checked box uses Fill for border and inside, so Edge matters only when unchecked. Looks 0 and
// 1 share the same checked picture and differ only in the unchecked border.
QImage CheckGlyph(bool Checked, int Look) {
    QImage Image = Blank(14);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    const QColor Fill = Look == 3 ? cPale : Look == 2 ? cAccent.darker(125) : cAccent;
    const QColor Edge = Look == 1 ? cAccent : Look == 3 ? QColor(0xE1, 0xE6, 0xEA) : QColor(0xB5, 0xC0, 0xC9);
    P.setPen(QPen(Checked ? Fill : Edge, 1.2));
    P.setBrush(Checked ? Fill : (Look == 2 ? QColor(0xF1, 0xF3, 0xF5) : QColor(Qt::white)));
    P.drawRoundedRect(QRectF(1, 1, 12, 12), 2, 2);
    if (Checked) {
        P.setPen(QPen(Qt::white, 1.8));
        P.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(6, 9.5), QPointF(10.5, 4.5)}));
    }
    return Image;
}

QImage Eye(bool Crossed, int Look) {
    QImage Image = Blank(16);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    const QColor C = LookColor(Look);
    P.setPen(QPen(C, 1.4));
    QPainterPath Lid;
    Lid.moveTo(1.5, 8);
    // The curves reach halfway to their control points: with controls at y 1 and 15 around y 8,
    // the lid spans 4.5 to 11.5.
    Lid.quadTo(8, 1, 14.5, 8);
    Lid.quadTo(8, 15, 1.5, 8);
    P.drawPath(Lid);
    P.setBrush(C);
    P.drawEllipse(QPointF(8, 8), 2.2, 2.2);
    if (Crossed)
        P.drawLine(QPointF(3, 13.5), QPointF(13, 2.5));
    return Image;
}

QImage Glass(int Look) {
    QImage Image = Blank(16);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(Look == 3 ? cPale : QColor(0xA3, 0xA3, 0xA3), 1.6));
    P.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    P.drawLine(QPointF(10, 10), QPointF(14, 14));
    return Image;
}

// Index is the picture's place in ConnectionMenuImages; 1 and 2 are the same bin in red and in
// grey.
QImage MenuIcon(int Index) {
    QImage Image = Blank(16);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    switch (Index) {
    case 0: // add
        P.setPen(QPen(cAccent, 1.8));
        P.drawLine(QPointF(8, 3), QPointF(8, 13));
        P.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case 1: // delete
    case 2:
        P.setPen(QPen(Index == 1 ? cRed : QColor(0xA3, 0xA3, 0xA3), 1.6));
        P.drawRect(QRectF(4.5, 5, 7, 9));
        P.drawLine(QPointF(3, 4), QPointF(13, 4));
        P.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
        break;
    default: { // sort: a bar chart growing up (ascending) or down, by date (3, 4) or name (5, 6)
        // The direction does not alternate: 3 is descending and 4 ascending by date, but 5 is
        // ascending and 6 descending by name.
        const bool Ascending = Index == 4 || Index == 5;
        P.setPen(Qt::NoPen);
        P.setBrush(cGrey);
        for (int I = 0; I < 3; ++I) {
            // Ascending gives heights 4, 8, 12 and descending 12, 8, 4. Subtracting the height
            // from 14 below stands the bars on one base line.
            const int Height = Ascending ? 4 + 4 * I : 12 - 4 * I;
            P.drawRect(QRectF(2 + 4.5 * I, 14 - Height, 3, Height));
        }
        if (Index >= 5) { // names: a small "A"
            P.setPen(QPen(cAccent, 1.2));
            P.drawLine(QPointF(13, 7), QPointF(14.5, 2));
            P.drawLine(QPointF(14.5, 2), QPointF(16, 7));
        }
        break;
    }
    }
    return Image;
}

QImage StateIcon(bool Accepted) {
    QImage Image = Blank(16);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Qt::NoPen);
    P.setBrush(Accepted ? QColor(0x3C, 0xA5, 0x5C) : cRed);
    P.drawEllipse(QRectF(1, 1, 14, 14));
    P.setPen(QPen(Qt::white, 1.8));
    if (Accepted) {
        P.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
    } else {
        P.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        P.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
    return Image;
}

} // namespace

namespace {

// A list of Count pictures of Size, made once on first use.
TImageList* MakeList(int Size, int Count, const std::function<QImage(int)>& Picture) {
    auto* List = new TImageList(Size, Size);
    for (int I = 0; I < Count; ++I)
        List->Add(Picture(I));
    return List;
}

} // namespace

// Indexes 0 to 3 are unchecked and 4 to 7 checked; 6, for instance, is checked with look 2.
// MakeCheckBox pairs this list with CheckBoxLayout, so the two must agree. The list is not
// deleted, and references to it stay valid until the program ends.
TImageList& CheckBoxImages() {
    static TImageList* List = MakeList(14, 8, [](int I) { return CheckGlyph(I >= 4, I % 4); });
    return *List;
}

// Indexes 0 to 3 are the open eye and 4 to 7 the crossed one, each in looks 0 to 3.
TImageList& PasswordEyeImages() {
    static TImageList* List = MakeList(16, 8, [](int I) { return Eye(I >= 4, I % 4); });
    return *List;
}

// The index is the look itself; only 3 differs, drawn paler than the others.
TImageList& SearchImages() {
    static TImageList* List = MakeList(16, 4, [](int I) { return Glass(I); });
    return *List;
}

// The count of 7 must match the indexes MenuIcon tells apart, 0 to 6.
TImageList& ConnectionMenuImages() {
    static TImageList* List = MakeList(16, 7, [](int I) { return MenuIcon(I); });
    return *List;
}

// Index 0 is the red cross and 1 the green tick.
TImageList& PasswordStateImages() {
    static TImageList* List = MakeList(16, 2, [](int I) { return StateIcon(I == 1); });
    return *List;
}
