/*
 * Lays items out as a plain horizontal box while its size hint fits the width, and otherwise
 * breaks them into rows. The height query and the placing share one fit test and one Arrange pass,
 * so the height reported matches the rows later set. Arrange assigns rows and left edges first,
 * since vertical positions need the finished row heights.
 */
#include "main/parts/WrapRowLayout.h"

#include <QLabel>
#include <QList>
#include <QWidget>

#include <algorithm>

int TWrapRowLayout::Gap() const {
    const int S = spacing();
    // spacing() is negative when the style gives no single value; used as it is, it would make
    // neighbours overlap.
    return S >= 0 ? S : 6;
}

bool TWrapRowLayout::FitsInOneRow(int Width) const {
    return QHBoxLayout::sizeHint().width() <= Width;
}

int TWrapRowLayout::heightForWidth(int Width) const {
    if (FitsInOneRow(Width)) {
        int H = QHBoxLayout::sizeHint().height();
        if (QHBoxLayout::hasHeightForWidth())
            H = std::max(H, QHBoxLayout::heightForWidth(Width));
        return H;
    }
    return Arrange(QRect(0, 0, Width, 0), false);
}

QSize TWrapRowLayout::minimumSize() const {
    const QMargins M = contentsMargins();
    int Width = 0;
    for (int I = 0; I < count(); ++I) {
        QLayoutItem* Item = itemAt(I);
        // Wrapping can leave one item to a row, so the widest item sets the minimum, not the sum.
        if (Item && !Item->isEmpty() && !Item->spacerItem())
            Width = std::max(Width, Item->minimumSize().width());
    }
    return QSize(Width + M.left() + M.right(), QHBoxLayout::minimumSize().height());
}

void TWrapRowLayout::setGeometry(const QRect& Rect) {
    if (FitsInOneRow(Rect.width())) {
        QHBoxLayout::setGeometry(Rect);
        return;
    }
    // Only records the rectangle; the box's own version would spread the items along one row
    // again.
    QLayout::setGeometry(Rect);
    Arrange(Rect, true);
}

int TWrapRowLayout::Arrange(const QRect& Rect, bool Apply) const {
    const QRect Area = Rect.marginsRemoved(contentsMargins());
    const int AreaWidth = std::max(Area.width(), 1);
    struct TPlace {
        QLayoutItem* Item;
        QRect Box;
        int Row;
    };
    // Stretches keep their meaning only in one row; hidden controls take no room.
    QList<QLayoutItem*> Items;
    for (int I = 0; I < count(); ++I)
        if (QLayoutItem* Item = itemAt(I); Item && !Item->isEmpty() && !Item->spacerItem())
            Items << Item;
    auto WidthOf = [AreaWidth](QLayoutItem* Item) {
        return Item->hasHeightForWidth() ? AreaWidth : std::min(Item->sizeHint().width(), AreaWidth);
    };
    QList<TPlace> Places;
    QList<int> RowHeights;
    int X = Area.left();
    auto NewRow = [&] {
        if (X == Area.left())
            return;
        X = Area.left();
        RowHeights << 0;
    };
    RowHeights << 0;
    for (int I = 0; I < Items.size(); ++I) {
        QLayoutItem* Item = Items[I];
        const bool Wraps = Item->hasHeightForWidth();
        const int Width = WidthOf(Item);
        // A label goes to the next row with the control it names rather than stay behind alone.
        int Needed = Width;
        if (qobject_cast<QLabel*>(Item->widget()) && I + 1 < Items.size() &&
            !Items[I + 1]->hasHeightForWidth())
            Needed += Gap() + WidthOf(Items[I + 1]);
        // X already includes the gap: in an area 200 wide from 0 with gap 6, a 120 item leaves X
        // at 126, and a 90 one would end at 216, so it moves down.
        if (Wraps || (X > Area.left() && X + Needed > Area.left() + AreaWidth))
            NewRow();
        const int Height = Wraps ? Item->heightForWidth(Width) : Item->sizeHint().height();
        Places.append({Item, QRect(X, 0, Width, Height), int(RowHeights.size()) - 1});
        RowHeights.last() = std::max(RowHeights.last(), Height);
        X += Width + Gap();
        if (Wraps)
            NewRow();
    }
    // A wrapping item at the end has opened a row that nothing entered; kept, it would add a stray
    // gap.
    if (RowHeights.size() > 1 && RowHeights.last() == 0)
        RowHeights.removeLast();
    // Each control in the middle of its row's height.
    QList<int> RowTops;
    int Y = Area.top();
    for (const int H : RowHeights) {
        RowTops << Y;
        Y += H + Gap();
    }
    if (Apply)
        for (const TPlace& P : Places)
            P.Item->setGeometry(
                P.Box.translated(0, RowTops[P.Row] + (RowHeights[P.Row] - P.Box.height()) / 2));
    // Y ends one gap too far: rows of 20 and 30 with gap 6 advance it by 62, so 56 are used.
    const int Used = Y - Gap() - Area.top();
    return std::max(Used, 0) + contentsMargins().top() + contentsMargins().bottom();
}
