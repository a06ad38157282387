#pragma once

// Sorting by a column head (a totals row stays last; dates sort as dates, numbers as numbers) and
// the small row routines the grid fill routines share.

#include "ClientLayer/KelmTypes.h"
#include "platform/grid/StringGrid.h"

#include <QLocale>
#include <QPoint>
#include <QString>

#include <functional>

// Image indexes of the action cells of position rows in the grids' image list.
inline constexpr int cImageModify = 119, cImageClose = 120, cImageModifyHot = 121, cImageCloseHot = 122,
                     cImageModifyDisabled = 123, cImageCloseDisabled = 124;
// Colour of a totals row (0x00BBGGRR).
inline constexpr quint32 cTotalsRowColor = 0x0069D6FF;

// Installs the sort handlers below on the grid and sorts again when it has a sort column.
void SetupGridSorting(TStringGrid* Grid);

// Class-level handlers shared by every grid that sorts this way; never instantiated.
class TGridForSortingEventsHandler {
public:
    TGridForSortingEventsHandler() = delete;
    static void CanSort(TStringGrid* Grid, int ACol, bool& DoSort);
    static void GetFormat(TStringGrid* Grid, int ACol, TSortStyle& AStyle);
    static void RawCompare(TStringGrid* Grid, int ACol, int FirstRow, int SecondRow, int& Res);
};

TSortStyle SortStyleByColumnID(int ColumnID);
// -1, 0 or 1 comparing two date-times as the grids write them (ReadGridDateTimeText); a text that
// does not convert counts as day 0.
int CompareDateTimeTexts(const QString& First, const QString& Second);
// -1, 0 or 1 comparing two cell texts as numbers; an empty text is 0 and text that is not a
// number comes before every number (texts among themselves compare ordinally).
int CompareNumericTexts(const QString& First, const QString& Second, const QLocale& Locale = QLocale());

// Turns the last row into a merged totals line holding the row's first text and image.
void MergeTotalsRow(TStringGrid* Grid);
// The first shown column at or right of the left-most scrolled column; AllColCount when none.
int FirstVisibleScrolledColumn(TStringGrid* Grid);
// Selects a valid data row after a refresh.
void SelectGridRow(TStringGrid* Grid, int Row, bool AfterDeletion);
void SetRowActionImages(TStringGrid* Grid, bool Enabled, int Row);
// Hover look of the action cells and the grid's hint; MouseCell is (column, row), (-1, -1) outside.
void UpdateGridHover(TStringGrid* Grid, QPoint MouseCell, QPoint& HotCell);
// The mouse at MouseCell of a grid of positions and orders whose rows are formatted as they are
// painted ((-1, -1): it left the grid). UpdateGridHover lights the cell and sets the hint; FormattedHot,
// the hot cell the rows are formatted with, follows HotCell, and the rows the light left and reached
// are formatted again. Over the "Close" cell of a row IsHeldPendingOrder takes for a pending order
// its account still holds, the hint is "Delete": that close deletes it.
void FollowPositionsGridMouse(TStringGrid* Grid, QPoint MouseCell, QPoint& HotCell, QPoint& FormattedHot,
                              int CloseColumn, const std::function<bool(int ARow)>& IsHeldPendingOrder);
// sTrade, sSymbols or sAdminSymbols by the grid's object name; sNoGridType for any other.
TGridType GridTypeByName(const TStringGrid* Grid);
// Index 0..10 of a symbol-grid column without meaning when only options are traded; -1 otherwise.
int OptionsOnlyColumnIndex(const QString& Caption);
