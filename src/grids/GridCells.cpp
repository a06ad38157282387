/*
 * Turns column indices and values into filled cells for one grid row. The writers reach a cell
 * through CellAt, either directly or by way of Put, and decorate it only when a cell came back, so
 * a missing column costs nothing but the call. They change cells in place and do not resize the
 * row, which the caller must have sized beforehand.
 */
#include "grids/GridCells.h"

#include "grids/AccountGridFill.h"
#include "grids/PositionGridFill.h"

#include <QDateTime>

namespace GridCells {

// The pointer refers into the vector's own storage, so use it before the row is resized or copied.
TGridCell* CellAt(QVector<TGridCell>& Cells, int Index) {
    return Index >= 0 && Index < Cells.size() ? &Cells[Index] : nullptr;
}

TGridCell* Put(QVector<TGridCell>& Cells, int Index, const QString& Text, Qt::Alignment Alignment) {
    TGridCell* Cell = CellAt(Cells, Index);
    if (Cell) {
        Cell->Text = Text;
        // The grid centres every cell vertically.
        Cell->Alignment = Alignment | Qt::AlignVCenter;
    }
    return Cell;
}

TGridCell* PutWithImage(QVector<TGridCell>& Cells, int Index, const QString& Caption, int Image) {
    TGridCell* Cell = Put(Cells, Index, Caption);
    if (Cell) {
        Cell->ImageIndex = Image;
        Cell->ImageHAlign = haBeforeText;
    }
    return Cell;
}

void PutProfit(QVector<TGridCell>& Cells, int Index, const QString& Text, double Value, bool ColourBySign) {
    if (TGridCell* Cell = Put(Cells, Index, Text, Qt::AlignRight))
        Cell->FontColor = ColourBySign ? ProfitFontColor(Value) : QColor(Qt::black);
}

// The highlight is computed from the same Text that was written to the cell, so its marks fit what
// is shown.
void PutSearched(QVector<TGridCell>& Cells, int Index, const QString& Text, const TAccountRowContext& Context,
                 bool Switch, bool AlwaysByWords, bool WholeWord) {
    TGridCell* Cell = Put(Cells, Index, Text);
    if (Cell && Switch && !Context.SearchText.isEmpty())
        Cell->Highlights = AddSearchHighlight(Context.SearchText, Text, Context.SearchFields.IsExactMatch,
                                              AlwaysByWords, WholeWord);
}

// The default -1 equals no column index, so without action columns the whole row is coloured.
void ColourRow(QVector<TGridCell>& Cells, const QColor& Color, int Modify, int Close) {
    for (int C = 0; C < Cells.size(); ++C)
        if (C != Modify && C != Close)
            Cells[C].Color = Color;
}

QString DateTimeWithSeconds(TDateTime Value) {
    return GridDateTimeText(Value, false, true);
}

int OptionDirectionImage(TOptionDirection Direction) {
    switch (Direction) {
    case odHighExpress:
    case odHighClassic:
        return cImageOptionHigh;
    case odLowExpress:
    case odLowClassic:
        return cImageOptionLow;
    case odTop:
        return cImageOptionTop;
    case odBottom:
        return cImageOptionBottom;
    case odOutside:
        return cImageOptionOutside;
    case odInside:
        return cImageOptionInside;
    }
    // PutWithImage takes the same -1 as no image.
    return -1;
}

} // namespace GridCells
