#pragma once

// Sorting by a column head (a totals row stays last; dates sort as dates, numbers as numbers) and
// the small row routines the grid fill routines share.

#include "ClientLayer/KelmTypes.h"
#include "platform/grid/StringGrid.h"

#include <QLocale>
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

// Image indexes of the action cells of position rows in the grids' image list.
inline constexpr int cImageModify = 119, cImageClose = 120, cImageModifyHot = 121, cImageCloseHot = 122,
                     cImageModifyDisabled = 123, cImageCloseDisabled = 124;
// Colour of a totals row (0x00BBGGRR).
inline constexpr quint32 cTotalsRowColor = 0x0069D6FF;

// Installs the sort hooks below on the grid and sorts again when it has a sort column.
void SetupGridSorting(TStringGrid* Grid);

// Class-level handlers shared by every grid that sorts this way; never instantiated.
class TGridForSortingEventsHandler {
public:
    TGridForSortingEventsHandler() = delete;
    static void GetFormat(TStringGrid* Grid, int ACol, TSortStyle& AStyle);
    // A column of SortStyleByColumnID's ssRaw by its date-times, any other by its numbers.
    static void SortKeys(TStringGrid* Grid, int ACol, std::vector<TGridSortKey>& Keys);
};

TSortStyle SortStyleByColumnID(int ColumnID);

// Reads cells into sort keys in one locale, what it needs of the locale taken once. The texts the
// grids write (their own date-time form, amounts as MoneyFormat writes them) are read by a path of
// their own; any other text by the general readers.
class TGridSortKeyReader {
public:
    explicit TGridSortKeyReader(const QLocale& Locale = QLocale());
    // A date-time as the grids write it (ReadGridDateTimeText) or in the locale's short date and
    // long time, as days since 30 December 1899; day 0 for a text that is neither.
    TGridSortKey DateTime(const QString& Text) const;
    // An amount in the locale's form, with its group separators, its minus sign and a currency
    // after it ("\u22121 027,68 EUR" under fi_FI), or a number in the C form; an empty text is 0, and
    // a text that is no number keeps its text.
    TGridSortKey Number(const QString& Text) const;

private:
    bool ReadAmount(QStringView Text, double& Value) const;
    QLocale FLocale;
    QString FMinusSign;
    QChar FPoint, FGroup, FMinus, FTimeSeparator;
    bool FBlankGroup = false;
};

// Value rounded to the cent: a pair column's figures sort by the cents they show.
double CentsKey(double Value);
// Keys[Row] = Read(text of the cell) for every data row of column ACol.
void ReadSortKeys(const TStringGrid* Grid, int ACol, std::vector<TGridSortKey>& Keys,
                  const std::function<TGridSortKey(const QString& Text)>& Read);
// The same with the date-times of TGridSortKeyReader in the current locale.
void ReadDateTimeSortKeys(const TStringGrid* Grid, int ACol, std::vector<TGridSortKey>& Keys);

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
