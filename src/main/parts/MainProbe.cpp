/*
 * Waits for the main window to be online with its accounts loaded, then brings up tab 2, saves a
 * picture and a key=value text file, and closes the window. A 200 ms timer drives Poll, which
 * passes the work once to Report through a single-shot timer; Report re-arms itself the same way
 * while the trade grid has no account row. All waiting is done with timers on the window's event
 * loop, so the window keeps loading and drawing meanwhile.
 */
#include "main/parts/MainProbe.h"

#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "main/MainForm.h"
#include "main/parts/MainStatusBar.h"

#include "main/parts/MainPaging.h"
#include "main/pages/AccountPages.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>

// The probe is a child of the window and the timer a child of the probe, so Qt deletes both along
// with the window.
TMainProbe::TMainProbe(TMainForm& Main, QString ReportFolder)
    : QObject(&Main), FMain(Main), FFolder(std::move(ReportFolder)) {
    auto* Timer = new QTimer(this);
    connect(Timer, &QTimer::timeout, this, &TMainProbe::Poll);
    Timer->start(200);
}

void TMainProbe::Poll() {
    if (FDone || !FMain.Session().IsOnlineServerStatus() || FMain.Session().IsGetAllDataForManager ||
        FMain.Session().Data->MainFilter()->Count() == 0)
        return;
    // The timer is not stopped and keeps ticking; this flag turns away the later ticks, so the
    // report is scheduled once.
    FDone = true;
    FMain.SetActiveTab(2);
    FMain.ViewTab(2, true);
    // Let a few quote batches pass so the status bar shows the server's time.
    QTimer::singleShot(1500, this, &TMainProbe::Report);
}

void TMainProbe::Report() {
    // The refresh timer fills the accounts grid within a second or two; wait for it, not forever.
    if (FMain.AccountPages->TradeGrid->RowCount() < 2 && ++FWaits < 50) {
        // Row 0 is the heading, so fewer than two rows means no account yet. FWaits reaches 50
        // after 49 retries of 200 ms, about 9.8 seconds, and the report is then written with
        // whatever the grid holds.
        QTimer::singleShot(200, this, &TMainProbe::Report);
        return;
    }
    QDir().mkpath(FFolder);
    FMain.grab().save(QDir(FFolder).filePath(QStringLiteral("main-window.png")));
    QFile File(QDir(FFolder).filePath(QStringLiteral("state.txt")));
    if (File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream Out(&File);
        Out << "online=" << int(FMain.Session().IsOnlineServerStatus()) << '\n';
        Out << "server=" << FMain.StatusBar->StatusPanelText(1) << '\n';
        Out << "status=" << FMain.StatusBar->StatusPanelText(2) << '\n';
        Out << "accounts=" << FMain.Session().Data->MainFilter()->Count() << '\n';
        Out << "symbols=" << FMain.Session().Data->Symbols()->Count() << '\n';
        Out << "tab=" << FMain.ActiveTab() << '\n';
        Out << "counter=" << FMain.AccountsCountText() << '\n';
        // The first account row as the grid shows it.
        const TStringGrid* Grid = FMain.AccountPages->TradeGrid;
        Out << "rows=" << Grid->RowCount() - 1 << '\n';
        Out << "pages="
            << (FMain.Paging->PaginationControl ? FMain.Paging->PaginationControl->PageCount() : 0) << '\n';
        QStringList First;
        // The row count is part of the loop condition, so row 1 is not read when there is only the
        // heading; the line then ends after "row1=".
        for (int Col = 0; Grid->RowCount() > 1 && Col < Grid->ColCount(); ++Col)
            First << Grid->Cells(Col, 1);
        Out << "row1=" << First.join(QLatin1Char('|')) << '\n';
    }
    // Out has left its scope by now and flushed its text into the file, so closing here loses
    // nothing.
    File.close();
    FMain.close();
}
