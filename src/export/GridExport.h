#pragma once

// A grid as the manager sees it, ready to be written as an HTML page or an XLSX sheet: the shown
// columns in display order, the shown rows, merged cells as spans over the exported columns, and
// each cell's look. Both writers work from this copy, so an export never changes the grid on
// screen. Main thread only (it reads the grid widget).

#include "ClientLayer/all_codes_Unit.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QVector>

#include "platform/grid/StringGrid.h"

struct TExportCell {
    QString Text;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QColor Fill;          // the brush the cell is painted with
    quint8 FontStyle = 0; // TFontStyle bits
    QVector<THighlight> Highlights;
    int Span = 1;         // exported columns the cell covers (1: not merged)
    bool Merged = false;  // the base cell of a merge
    bool Covered = false; // under a merged cell to its left: not written
};

struct TExportRow {
    QVector<TExportCell> Cells; // one per exported column
    QString HtmlClass;          // empty: the odd/even rule of the writers
    int GridRow = 0;            // the grid row it was copied from
};

struct TExportTable {
    QVector<int> Widths;      // pixels, per exported column
    QVector<TExportRow> Rows; // row 0 is the header
    QFont Font, FixedFont;
    int RowHeight = 20;

    int ColumnCount() const { return int(Widths.size()); }
};

// The shown columns at or right of real column FirstCol and the shown rows of the grid. A merged
// cell spans the shown columns of its merge; a merge whose base column is not exported starts at
// its first exported column.
TExportTable TableFromGrid(const TStringGrid& Grid, int FirstCol = 0);

// The number of shown columns of a merge that starts at (ACol, ARow): 0 (MergedCount 0) when the
// cell is not the base of a merge or lies outside the grid; otherwise MergedCount is the width of
// the merge in real columns (hidden ones included).
int GetMergedColSpan(const TStringGrid& Grid, int ACol, int ARow, int& MergedCount);

// The grid's "Group" column shows the group's trade mode as an icon: the export spells it out in a
// "Trading type" column right of it (and leaves out a check-box column 0). False when the grid has
// no such column and the table stays as it was. GroupImages: the icons of trading in lots and in
// money.
inline constexpr int cTradeInLotsImage = 148, cTradeInMoneyImage = 149;
bool AddTradingTypeColumn(const TStringGrid& Grid, TExportTable& Table, int FirstCol = 0);

// The period texts of the titles. ServerTime gives "today".
QString FormatReportPeriodText(const TDateFilter& Filter, TDateTime ServerTime);
QString FormatMonthPeriodText(const TDateFilter& Filter);
// The account report's period: the report combo's item (today, ..., all, a range).
QString ReportPeriodText(int ComboIndex, TDateTime StartDate, TDateTime EndDate, TDateTime ServerTime);
// A date as dd-mm-yyyy.
QString DashDate(TDateTime Value);
// A name the save dialog can offer: characters a file name cannot hold become "-".
QString SafeFileName(const QString& Name);
