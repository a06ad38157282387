/*
 * Turns a grid into a TExportTable and builds the period texts and file names that go with it.
 * TableFromGrid copies the shown cells; AddTradingTypeColumn then edits that table in place and
 * needs the same grid, FirstCol and hidden columns, because it works out positions from them
 * again. In a row, a merge is one cell with a Span followed by Covered cells, so Cells keeps one
 * entry per width.
 */
#include "export/GridExport.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"

#include <QLocale>

namespace {

// The cell's own colour wins, then the header or band colour, then white. Bands go by grid row,
// hidden rows included: with row 2 hidden, rows 1 and 3 both get PrimaryColor.
QColor CellFill(const TStringGrid& Grid, const TGridCell& Cell, int ARow) {
    if (ARow == 0)
        return Cell.Color.isValid() ? Cell.Color : Grid.FixedColor;
    if (Cell.Color.isValid())
        return Cell.Color;
    const TGridBands& Bands = const_cast<TStringGrid&>(Grid).Bands();
    if (Bands.Active) {
        const QColor Band = ARow % 2 ? Bands.PrimaryColor : Bands.SecondaryColor;
        if (Band.isValid())
            return Band;
    }
    return QColor(Qt::white);
}

} // namespace

// Returns the shown columns of a merge, while MergedCount also counts the hidden ones: a base in
// column 2 reaching to column 5, with column 4 hidden, gives 3 and MergedCount 4. Both are 0 for a
// cell that is not the base of a merge.
int GetMergedColSpan(const TStringGrid& Grid, int ACol, int ARow, int& MergedCount) {
    MergedCount = 0;
    if (ACol < 0 || ACol >= Grid.AllColCount() || ARow < 0 || ARow >= Grid.RowCount() ||
        !Grid.IsMergedCell(ACol, ARow) || !Grid.IsBaseCell(ACol, ARow))
        return 0;
    const QRect Full = Grid.FullCell(ACol, ARow);
    const int Last = std::min(Full.right(), Grid.AllColCount() - 1);
    MergedCount = Last - ACol + 1;
    int Shown = 0;
    for (int C = ACol; C <= Last; ++C)
        if (!Grid.IsHiddenColumn(C))
            ++Shown;
    return Shown;
}

TExportTable TableFromGrid(const TStringGrid& Grid, int FirstCol) {
    TExportTable T;
    T.Font = Grid.font();
    T.FixedFont = Grid.FixedFont();
    T.RowHeight = Grid.DefaultRowHeight();
    QVector<int> Cols;
    for (int C = std::max(0, FirstCol); C < Grid.AllColCount(); ++C)
        if (!Grid.IsHiddenColumn(C)) {
            Cols << C;
            // C counts hidden columns too, so it is converted to the displayed index before the
            // width is read.
            T.Widths << Grid.ColWidths(Grid.DisplColIndex(C));
        }
    for (int R = 0; R < Grid.RowCount(); ++R) {
        // The header row is exported even when it is hidden.
        if (R > 0 && Grid.IsHiddenRow(R))
            continue;
        TExportRow Row;
        Row.GridRow = R;
        Row.Cells.resize(Cols.size());
        for (int I = 0; I < Cols.size(); ++I) {
            TExportCell& E = Row.Cells[I];
            if (E.Covered)
                continue;
            const int C = Cols[I];
            const TGridCell Cell = Grid.Cell(C, R);
            E.Text = Cell.Text;
            E.Alignment = Cell.Alignment;
            E.Fill = CellFill(Grid, Cell, R);
            E.FontStyle = Cell.FontStyle;
            E.Highlights = Cell.Highlights;
            // Only the top row of a merge gets a Span; in its lower rows the cells are exported
            // one by one.
            const QRect Full = Grid.FullCell(C, R);
            // A merge counts from its first exported column (its base may be hidden or scrolled off);
            // the columns after it are covered before they are reached.
            if (Full.width() > 1 && Full.top() == R) {
                if (Full.left() != C) {
                    const TGridCell Base = Grid.Cell(Full.left(), R);
                    E.Text = Base.Text;
                    E.Alignment = Base.Alignment;
                    E.Fill = CellFill(Grid, Base, R);
                    E.FontStyle = Base.FontStyle;
                    E.Highlights = Base.Highlights;
                }
                // Cols ascends, so the count stops at the first column past the merge: columns 2
                // to 5 with 4 hidden are 2, 3, 5 in Cols and give Span 3.
                int Span = 1;
                while (I + Span < Cols.size() && Cols[I + Span] <= Full.right())
                    Row.Cells[I + Span++].Covered = true;
                E.Span = Span;
                E.Merged = true;
            }
        }
        T.Rows << Row;
    }
    return T;
}

// Each return of false comes before the first change, so the table is then still as TableFromGrid
// left it.
bool AddTradingTypeColumn(const TStringGrid& Grid, TExportTable& Table, int FirstCol) {
    if (Grid.RowCount() <= 1)
        return false;
    int GroupCol = -1;
    for (int C = 0; C < Grid.AllColCount() && GroupCol < 0; ++C)
        if (!Grid.IsHiddenColumn(C) && Grid.Cells(C, 0) == cMGroup)
            GroupCol = C;
    // A missing "Group" column leaves GroupCol at -1, which the first test catches before the
    // image is asked for. An image in row 1 decides for the whole grid.
    int Image = -1;
    if (GroupCol < std::max(0, FirstCol) || !Grid.GetImageIdx(GroupCol, 1, Image))
        return false;
    int At = 0; // the exported column of "Group"
    for (int C = std::max(0, FirstCol); C < GroupCol; ++C)
        if (!Grid.IsHiddenColumn(C))
            ++At;
    if (At >= Table.ColumnCount())
        return false;
    Table.Widths.insert(At + 1, Table.Widths[At]);
    for (TExportRow& Row : Table.Rows) {
        TExportCell New;
        New.Alignment = Qt::AlignLeft;
        New.Fill = Row.Cells[At].Fill;
        // Inside a merge that goes on past "Group" the new column is covered too.
        int Base = At;
        // With a base at 1, Span 3 and At 2, the merge ends at 3, so it grows to 4 and the new
        // cell is covered. With At 3 it ends there, and the new cell stands alone.
        while (Base > 0 && Row.Cells[Base].Covered)
            --Base;
        if (Base + Row.Cells[Base].Span - 1 > At) {
            ++Row.Cells[Base].Span;
            New.Covered = true;
        } else if (Row.GridRow == 0) {
            New.Text = cNGTradeType;
        } else if (int I = -1; Grid.GetImageIdx(GroupCol, Row.GridRow, I)) {
            if (I == cTradeInLotsImage)
                New.Text = cNGTradingInLots;
            else if (I == cTradeInMoneyImage)
                New.Text = cNGTradingInMoney;
        }
        Row.Cells.insert(At + 1, New);
    }
    // The check boxes of the account grids say nothing on paper.
    if (Grid.HasCheckBox(0, 0) && FirstCol <= 0 && !Grid.IsHiddenColumn(0) && Table.ColumnCount() > 1) {
        Table.Widths.removeFirst();
        for (TExportRow& Row : Table.Rows) {
            // A merge starting in the dropped column moves to the next cell, which would otherwise
            // stay covered without a base. Span 3 becomes 2; Span 2 becomes 1 and is no longer
            // merged.
            TExportCell First = Row.Cells.takeFirst();
            if (First.Span > 1) {
                TExportCell& Next = Row.Cells.first();
                Next = First;
                --Next.Span;
                Next.Merged = Next.Span > 1;
            }
        }
    }
    return true;
}

QString DashDate(TDateTime Value) {
    return DateTimeUnit::DateOfDateTime(Value).toString(QStringLiteral("dd-MM-yyyy"));
}

// Today's text takes its date from ServerTime and ignores the filter's own dates; an index other
// than today or all prints both of them.
QString FormatReportPeriodText(const TDateFilter& Filter, TDateTime ServerTime) {
    switch (Filter.DateComboIndex) {
    case cPeriodToday:
        return cRTFor + QLatin1Char(' ') + DashDate(ServerTime);
    case cPeriodAll:
        return cRTForAllPeriod;
    default:
        return QStringList{cRTForPeriod, cCPSFrom, DashDate(Filter.StartDate), cCPSTo,
                           DashDate(Filter.EndDate)}
            .join(QLatin1Char(' '));
    }
}

// A single month is read from EndDate alone. In Chinese the order turns round, with cRTFor after
// the month, and a chosen range leaves out cCPSFrom.
QString FormatMonthPeriodText(const TDateFilter& Filter) {
    const bool Chinese = CurrLang == QLatin1String("cn") || CurrLang == QLatin1String("tw");
    if (Filter.DateComboIndex == cMonthAll)
        return cRTForAllPeriod;
    if (Filter.DateComboIndex == cMonthChoose) {
        const QLocale Locale;
        QStringList Parts{cRTForPeriod};
        if (!Chinese)
            Parts << cCPSFrom;
        Parts << Locale.toString(DateTimeUnit::DateOfDateTime(Filter.StartDate), QLocale::ShortFormat)
              << cCPSTo
              << Locale.toString(DateTimeUnit::DateOfDateTime(Filter.EndDate), QLocale::ShortFormat);
        return Parts.join(QLatin1Char(' '));
    }
    const QDate End = DateTimeUnit::DateOfDateTime(Filter.EndDate);
    const QString Month = MonthPeriodText(End.month(), End.year()).toLower();
    return Chinese ? Month + QLatin1Char(' ') + cRTFor : cRTFor + QLatin1Char(' ') + Month;
}

// Packs loose values into a filter so that both entry points give the same wording.
QString ReportPeriodText(int ComboIndex, TDateTime StartDate, TDateTime EndDate, TDateTime ServerTime) {
    TDateFilter F;
    F.DateComboIndex = ComboIndex;
    F.StartDate = StartDate;
    F.EndDate = EndDate;
    return FormatReportPeriodText(F, ServerTime);
}

// "a/b: c" becomes "a-b- c". Trimming comes after the replacement, so a tab at the end is already
// a dash and stays, while spaces go.
QString SafeFileName(const QString& Name) {
    QString S = Name;
    for (QChar& C : S)
        if (C.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(C))
            C = QLatin1Char('-');
    return S.trimmed();
}
