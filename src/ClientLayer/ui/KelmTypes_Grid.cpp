/*
 * Keeps the sort state of a grid whose header is clicked repeatedly, and works out column widths.
 * The caller passes the click count; the state remembers the column sorted last to choose the
 * direction.
 */
#include "ClientLayer/ui/KelmTypes_Widgets.h"

#include "platform/grid/StringGrid.h"

#include <QFontMetrics>

void TSortStatusGrid::Init(TStringGrid* StringGrid, std::int32_t SortCount, std::int32_t IndexColumn,
                           bool ProfitIsInCurrency, TGridType Grid) {
    FieldNameSort.clear();
    InnerFieldNameSort.clear();
    SortsCount = SortCount;
    // For repeated clicks on one column, count 0 sorts descending, 1 ascending, and 2 drops the
    // sort and restores the row order.
    if (SortsCount >= 2) {
        ColNumberBefore = -1;
        SortsCount = 0;
        if (StringGrid) {
            StringGrid->SetSortIndicator(-1, StringGrid->SortSettings.Direction);
            StringGrid->InitSortXRef();
        }
        return;
    }
    const int ColumnID = StringGrid ? StringGrid->Objects(IndexColumn, 0).toInt() : 0;
    SortFieldsByColumnID(ColumnID, ProfitIsInCurrency, Grid, FieldNameSort, InnerFieldNameSort);
    // Compared before ColNumberBefore is updated below; a different column starts descending
    // again.
    const TGridSortDirection Direction =
        IndexColumn == ColNumberBefore && SortsCount > 0 ? sdAscending : sdDescending;
    if (StringGrid)
        StringGrid->SetSortIndicator(IndexColumn, Direction);
    ColNumberBefore = IndexColumn;
}

int GetColumnWidthForText(const TStringGrid* Grid, const QString& Text) {
    const int Width = Grid ? QFontMetrics(Grid->font()).horizontalAdvance(Text) : 0;
    // 20 pixels of padding and a floor of 75: a text 40 wide gives 75, one 100 wide gives 120.
    return std::max(Width + 20, 75);
}
