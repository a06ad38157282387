// Writes the sample grid as a workbook (the file named by the first argument) for the read-back
// check of readback.py, the way the main window's export prepares a grid. A second argument names
// the console's locale: the grid's numbers then carry its decimal separator, as the grids write them.

#include "Export_fixture.h"

#include "export/GridExport.h"
#include "export/XlsxReport.h"
#include "platform/grid/StringGrid.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    EnsureApplication();
    if (argc > 2)
        QLocale::setDefault(QLocale(QString::fromLatin1(argv[2])));
    TStringGrid Grid;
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
