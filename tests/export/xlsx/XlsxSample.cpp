// Writes the sample grid as a workbook (the file named by the first argument) for the read-back
// check of readback.py, the way the main window's export prepares a grid.

#include "Export_fixture.h"

#include "export/GridExport.h"
#include "export/XlsxReport.h"
#include "platform/grid/StringGrid.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    EnsureApplication();
    TStringGrid Grid;
    BuildSampleGrid(Grid);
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
