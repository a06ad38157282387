/*
 * Turns one grid of the account report window into an HTML page or an XLSX workbook.
 * ExportAccountReport works out which tab the grid belongs to, proposes a file name and hands
 * RunExport a job whose callbacks produce the output. The tab code goes into both the file name
 * and the workbook, so the two agree. Both outputs read the grid's cells as drawn, not the model,
 * so the tab has to be filled before an export. The callbacks hold the window and the grid through
 * guarded pointers and the main form by plain reference, so the main form must outlive the job.
 */
#include "admin/OperationsExport.h"

#include "admin/Operations.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "export/ExportFlow.h"
#include "export/GridExport.h"
#include "export/HtmlReport.h"
#include "export/XlsxReport.h"
#include "platform/grid/StringGrid.h"

#include <QComboBox>
#include <QPointer>
#include <QTabBar>

namespace {

// The array follows the TTab order, so the index of the matching pointer is the tab number. A grid
// that is none of the five counts as the active tab's.
int TabOfGrid(const TOperationsForm& Form, const TStringGrid* Grid) {
    const TStringGrid* Grids[] = {Form.GeneralReportGrd, Form.HistoryOperationGrd, Form.OptionDealsGrd,
                                  Form.DepositsGrd, Form.ExecutedOrdersGrd};
    for (int Tab = 0; Tab < 5; ++Tab)
        if (Grids[Tab] == Grid)
            return Tab;
    return Form.ActiveTab();
}

QString TabCaption(const TOperationsForm& Form, int Tab) {
    return Form.ReportTab ? Form.ReportTab->tabText(Tab) : QString();
}

QString AccountLine(const TOperationsForm& Form, const IMainForm& Main) {
    return QString::number(Form.TraderID()) + QStringLiteral(" - ") + Main.ServerName + QStringLiteral(". ");
}

} // namespace

QString AccountReportTabCode(int Tab) {
    static const char* const Codes[] = {"GO", "TO", "OO", "DO", "EO"};
    // A tab outside 0 to 4 gives an empty code, so the table is never read past its end.
    return Tab >= 0 && Tab < 5 ? QLatin1String(Codes[Tab]) : QString();
}

QString AccountReportPeriod(const TOperationsForm& Form, const IMainForm& Main) {
    const int Period = Form.CmbBxperiod ? Form.CmbBxperiod->currentIndex() : cPeriodAll;
    return ReportPeriodText(Period, Form.StartDate, Form.EndDate, Main.RealServerTime);
}

QString AccountReportFileName(const TOperationsForm& Form, const IMainForm& Main, int Tab) {
    return QStringLiteral("#") + QString::number(Form.TraderID()) + QLatin1Char('_') +
           AccountReportTabCode(Tab) + QLatin1Char(' ') + DashDate(Main.RealServerTime) + QLatin1Char(' ') +
           AccountReportPeriod(Form, Main);
}

QByteArray AccountReportHtml(const TOperationsForm& Form, const IMainForm& Main, TStringGrid* Grid) {
    const int Tab = TabOfGrid(Form, Grid);
    const QString Caption = TabCaption(Form, Tab);
    TExportTable Table = TableFromGrid(*Grid);
    // The totals row: one cell over every column (the executed orders have none).
    if (Tab != TOperationsForm::tExecuted && Table.Rows.size() > 1 && Table.ColumnCount() > 0) {
        TExportRow& Last = Table.Rows.last();
        TExportCell Total = Last.Cells.first();
        // The totals text sits in the first merged cell, which need not be column 0 when the
        // leading columns are hidden. Without a merged cell, the row's first cell is used.
        for (const TExportCell& Cell : Last.Cells)
            if (Cell.Merged) {
                Total = Cell;
                break;
            }
        Total.Span = Table.ColumnCount();
        Total.Merged = Total.Span > 1;
        Total.Covered = false;
        // Total is a copy taken before this wipe. The text then goes back into the first cell,
        // spanning the whole width, and the others are marked as covered by it.
        Last.Cells.fill(TExportCell{});
        for (TExportCell& Cell : Last.Cells)
            Cell.Covered = true;
        Last.Cells.first() = Total;
        Last.HtmlClass = QStringLiteral("profit");
    }
    THtmlPage Page;
    Page.Title = AccountLine(Form, Main) + Caption;
    Page.Heading = Caption;
    Page.Account = AccountLine(Form, Main);
    // The server's date and time in the user's short date and long time.
    Page.Right = ShortDateLongTimeText(Main.RealServerTime);
    Page.Table = HtmlTableLines(Table);
    return HtmlDocument(Page);
}

void ExportAccountReport(TOperationsForm& Form, IMainForm& Main, TStringGrid* Grid, bool Xlsx) {
    if (!Grid)
        return;
    const int Tab = TabOfGrid(Form, Grid);
    // The window or the grid may be gone by the time a callback runs; these pointers turn null
    // then, and the callback gives an empty page or an error instead.
    QPointer<TStringGrid> Source(Grid);
    TExportJob Job;
    Job.Kind = Xlsx ? ekXlsx : ekHtml;
    Job.Parent = Xlsx ? nullptr : &Form;
    Job.ProposedName = AccountReportFileName(Form, Main, Tab);
    Job.Notify = [&Main](const QString& Text) { Main.ShowNotice(Text, 4000, true); };
    QPointer<TOperationsForm> Window(&Form);
    Job.Html = [Window, &Main, Source] {
        return Window && Source ? AccountReportHtml(*Window, Main, Source) : QByteArray();
    };
    Job.Xlsx = [Window, &Main, Source, Tab](const QString& FileName, QString& Error) {
        if (!Window || !Source) {
            Error = cFixError;
            return false;
        }
        // The sheet starts at the first visible column, while the HTML page is built from the grid
        // without such a start.
        const TExportTable Table = TableFromGrid(*Source, FirstVisibleScrolledColumn(Source));
        // The date line is the server's date and time, as the page's.
        const TSheetTitle Title{TabCaption(*Window, Tab),
                                cOSAccount + QStringLiteral(": ") + AccountLine(*Window, Main),
                                ShortDateLongTimeText(Main.RealServerTime)};
        return SaveXlsxWorkbook(FileName,
                                QString::number(Main.UserID) + QLatin1Char('_') + AccountReportTabCode(Tab),
                                Table, Title, Error);
    };
    RunExport(Job);
}
