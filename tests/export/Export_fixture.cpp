/*
 * Prepares what the export tests work on: one QApplication per process, a folder for the files
 * they write, and a filled sample grid. The grid is built in order: its size first, then texts,
 * alignments and icons, then the totals row in row 4 with its highlight and merge. The caller must
 * have an application before it makes the grid.
 */
#include "Export_fixture.h"
#include "TestPaths.h"

#include "export/GridExport.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QDir>

void EnsureApplication() {
    if (!QApplication::instance()) {
        // QApplication keeps references to these, so they are static and live as long as it does.
        static int Argc = 1;
        static char Name[] = "test_export";
        static char* Argv[] = {Name, nullptr};
        new QApplication(Argc, Argv);
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
}

QString ArtifactsFolder() {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/export");
    QDir().mkpath(Folder);
    return Folder;
}

void BuildSampleGrid(TStringGrid& Grid) {
    const char* const Head[] = {"Account", "Group", "Secret", "Balance", "Comment", "Profit"};
    const char* const Rows[][6] = {
        {"1001", "demo", "x", "12.50", "<script>alert(1)</script>", "-3"},
        {"1002", "real & co", "y", "007", "=1+2", "+7"},
        {"1003", "vip", "z", "-0.5", "@home", "-x"},
    };
    Grid.SetAllColCount(6);
    Grid.SetRowCount(5);
    for (int C = 0; C < 6; ++C) {
        Grid.SetCells(C, 0, QLatin1String(Head[C]));
        Grid.SetColWidths(C, 60 + 10 * C);
    }
    for (int R = 0; R < 3; ++R)
        for (int C = 0; C < 6; ++C) {
            Grid.SetCells(C, R + 1, QLatin1String(Rows[R][C]));
            if (C == 3 || C == 5)
                Grid.SetAlignments(C, R + 1, Qt::AlignRight);
        }
    Grid.AddImageIdx(1, 1, cTradeInLotsImage);
    Grid.AddImageIdx(1, 2, cTradeInMoneyImage);
    Grid.AddImageIdx(1, 3, cTradeInLotsImage);
    Grid.SetCells(0, 4, QStringLiteral("Total: 9.00 <b>"));
    THighlight Red;
    // "Total: " is seven characters, so 7 and 4 cover "9.00".
    Red.Start = 7;
    Red.Length = 4;
    Red.Color = QColor(0xC0, 0, 0);
    Red.Bold = false;
    Grid.AddHighlight(0, 4, Red);
    Grid.MergeCells(0, 4, 6, 1);
    Grid.SetRowColor(4, QColor(0xFD, 0xEB, 0x9F));
    Grid.HideColumn(2);
}
