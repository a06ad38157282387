// Writes the sample grid as a workbook (the file named by the first argument) for the read-back
// check of readback.py, the way the main window's export prepares a grid. A second argument names
// the console's locale: the grid's numbers then carry its decimal separator, as the grids write them.
// A third argument "money" writes a grid of dates, large amounts and a totals row instead, "prices"
// a grid of prices and rates whose shortest binary neighbours print with more digits.

#include "Export_fixture.h"

#include "export/GridExport.h"
#include "export/XlsxReport.h"
#include "platform/grid/StringGrid.h"

#include <QByteArray>
#include <QColor>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <cstdio>

namespace {

// Dates in the grids' forms, amounts of any size and a totals row of sums under their columns.
void BuildMoneyGrid(TStringGrid& Grid) {
    const char* const Rows[][4] = {
        {"Open time", "Close date", "Profit", "Volume"},
        {"05.03.2025 12:34:56", "05.03.2025 12:34", "123456789.99", "1000.00"},
        {"31.12.2024 23:59:59", "01.01.2025", "10000000000.01", "999.99"},
        {"32.13.2024 10:00:00", "05.03.25 09:05", "-0.01", "0.10"},
        {"Total", "", "10123456789.99", "2000.09"},
    };
    Grid.SetAllColCount(4);
    Grid.SetRowCount(5);
    for (int R = 0; R < 5; ++R)
        for (int C = 0; C < 4; ++C) {
            Grid.SetCells(C, R, QLatin1String(Rows[R][C]));
            Grid.SetColWidths(C, 120);
        }
    Grid.SetRowColor(4, QColor(0xFD, 0xEB, 0x9F));
}

// Prices as the grids show them, to the symbols' digits: each needs 17 significant digits to be
// told from its binary neighbours, and a writer that spells 16 turns 0.88699 into 0.8869899999999999.
void BuildPriceGrid(TStringGrid& Grid) {
    const char* const Rows[][4] = {
        {"Symbol", "Bid", "Ask", "Rate"},
        {"EURGBP", "0.88699", "0.88712", "1.10050"},
        {"USDJPY", "151.123", "-0.30000", "0.1"},
        {"BTCUSD", "99999.99999", "1234567.12345", "0.00001"},
    };
    Grid.SetAllColCount(4);
    Grid.SetRowCount(4);
    for (int R = 0; R < 4; ++R)
        for (int C = 0; C < 4; ++C) {
            Grid.SetCells(C, R, QLatin1String(Rows[R][C]));
            Grid.SetColWidths(C, 120);
        }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    EnsureApplication();
    if (argc > 2)
        QLocale::setDefault(QLocale(QString::fromLatin1(argv[2])));
    TStringGrid Grid;
    const bool Money = argc > 3 && QByteArray(argv[3]) == "money";
    const bool Prices = argc > 3 && QByteArray(argv[3]) == "prices";
    if (Money)
        BuildMoneyGrid(Grid);
    else if (Prices)
        BuildPriceGrid(Grid);
    else
        BuildSampleGrid(Grid);
    static const QRegularExpression Decimal(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
    for (int R = 1; R < Grid.RowCount(); ++R)
        for (int C = 0; C < Grid.AllColCount(); ++C)
            if (Decimal.match(Grid.Cells(C, R)).hasMatch())
                Grid.SetCells(C, R, Grid.Cells(C, R).replace(QLatin1Char('.'), QLocale().decimalPoint()));
    TExportTable Table = TableFromGrid(Grid);
    AddTradingTypeColumn(Grid, Table);
    QString Error;
    const TSheetTitle Title{QStringLiteral("Trade report"), QStringLiteral("Account: 7 - Demo. "),
                            QStringLiteral("Trade report for march 2024")};
    if (!SaveXlsxWorkbook(QString::fromLocal8Bit(argv[1]), QStringLiteral("Trade report"), Table, Title,
                          Error)) {
        std::fprintf(stderr, "%s\n", qPrintable(Error));
        return 1;
    }
    return 0;
}
