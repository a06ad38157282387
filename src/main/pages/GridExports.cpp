/*
 * Connects the export actions of the grids to HTML and XLSX output. Create goes through a table
 * that says, for each grid, what to refresh first, which period text to use and where the title
 * comes from. A triggered action does that first step, asks the Source hook again for the grid and
 * period, and builds a title. It then hands a job to RunExport, whose callbacks read the grid's
 * content when they are called.
 */
#include "main/pages/GridExports.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "export/ExportFlow.h"
#include "export/GridExport.h"
#include "export/HtmlReport.h"
#include "export/XlsxReport.h"
#include "main/pages/PageContext.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QPointer>

namespace {

// What a grid's export needs first and which period it shows.
enum TFirstStep { fsNone, fsRefreshPositions, fsQueue };
// Selects the formatter in Create: ptReport also uses the server time, ptMonth the period alone.
enum TPeriodText { ptMonth, ptReport };

struct TGridExportItem {
    TGridType Grid;
    TFirstStep First; // fsQueue queues the grid itself
    TPeriodText Period;
    // A pointer lets the constant table refer to a caption whose text is read only at the click.
    const QString* Title; // nullptr: the caption of the active tab
};

const TGridExportItem cItems[] = {
    {sRiskDeskDeals, fsRefreshPositions, ptMonth, nullptr},
    {sRiskDeskAccounts, fsQueue, ptMonth, nullptr},
    {sRiskDeskSymbols, fsQueue, ptMonth, nullptr},
    {sCoveragePositions, fsRefreshPositions, ptReport, nullptr},
    {sRegistration, fsNone, ptMonth, nullptr},
    {sTrade, fsNone, ptMonth, nullptr},
    {sReportAccount, fsNone, ptMonth, &cRTReportAccount},
    {sReportGroup, fsNone, ptMonth, &cRTReportGroup},
    {sReportTrade, fsNone, ptMonth, &cRTReportTrade},
    // The administrator's groups have no period of their own.
    {sGroups, fsNone, ptMonth, &cGGGroups},
};

// The grid as exported: its "Group" column's trade-mode icons spelled out.
TExportTable PreparedTable(const TStringGrid& Grid, int FirstCol) {
    // The same FirstCol must go to both calls, so that the added trading type column matches the
    // table's own columns.
    TExportTable Table = TableFromGrid(Grid, FirstCol);
    AddTradingTypeColumn(Grid, Table, FirstCol);
    return Table;
}

} // namespace

TGridExports::TGridExports(TPageContext& Context, THooks Hooks, QObject* Parent)
    : QObject(Parent), Ctx(Context), FHooks(std::move(Hooks)) {}

QString TGridExports::AccountLine() const {
    return QString::number(Ctx.Session().UserID) + QStringLiteral(" - ") + Ctx.Session().ServerName +
           QStringLiteral(". ");
}

QString TGridExports::GridExportFileName(const TGridExportTitle& Title) const {
    QString Name = Title.Title + QLatin1Char(' ') + DashDate(Ctx.Session().RealServerTime);
    // The groups page is told by its title text. Its file name ends with the date, while all
    // others have the period after it.
    if (Title.Title != cGGGroups)
        Name += QLatin1Char(' ') + Title.Period;
    return Name;
}

QByteArray TGridExports::GridHtmlPage(const TStringGrid& Grid, const TGridExportTitle& Title) const {
    THtmlPage Page;
    Page.Heading = Title.Title;
    Page.Account = AccountLine();
    Page.Right = Title.Title + QLatin1Char(' ') + Title.Period;
    // HTML takes the grid from column 0 however far it is scrolled, unlike the workbook below.
    Page.Table = HtmlTableLines(PreparedTable(Grid, 0));
    return HtmlDocument(Page);
}

void TGridExports::ExportGridToHTML(TStringGrid* Grid, const TGridExportTitle& Title) {
    if (!Grid)
        return;
    // The job's callback holds a guarded pointer, because the grid could be destroyed before the
    // page is built. In that case the page is an empty byte array.
    QPointer<TStringGrid> Source(Grid);
    TExportJob Job;
    Job.Kind = ekHtml;
    Job.Parent = Ctx.Window();
    Job.ProposedName = GridExportFileName(Title);
    Job.Notify = [this](const QString& Text) { Ctx.ShowNotice(Text, 4000, true); };
    Job.Html = [this, Source, Title] { return Source ? GridHtmlPage(*Source, Title) : QByteArray(); };
    RunExport(Job);
}

void TGridExports::ReportXLSX(TStringGrid* Grid, const TGridExportTitle& Title) {
    if (!Grid)
        return;
    QPointer<TStringGrid> Source(Grid);
    TExportJob Job;
    Job.Kind = ekXlsx;
    Job.ProposedName = GridExportFileName(Title);
    Job.Notify = [this](const QString& Text) { Ctx.ShowNotice(Text, 4000, true); };
    Job.Xlsx = [this, Source, Title](const QString& FileName, QString& Error) {
        // Here a vanished grid is reported as a failure with an error text, where the HTML job
        // returns empty content.
        if (!Source) {
            Error = cFixError;
            return false;
        }
        // A grid scrolled to the right is exported from its first shown column.
        const TExportTable Table = PreparedTable(*Source, FirstVisibleScrolledColumn(Source));
        const TSheetTitle Sheet{Title.Title, cOSAccount + QStringLiteral(": ") + AccountLine(),
                                Title.Title + QLatin1Char(' ') + Title.Period};
        return SaveXlsxWorkbook(FileName, Title.Title, Table, Sheet, Error);
    };
    RunExport(Job);
}

// Source must be set and must already deliver the actions when this runs, since only those present
// now are connected. A second call would connect them again and export twice per click.
void TGridExports::Create() {
    if (!FHooks.Source)
        return;
    for (const TGridExportItem& Item : cItems) {
        const TSource Source = FHooks.Source(Item.Grid);
        for (const bool Xlsx : {false, true})
            for (QAction* A : Xlsx ? Source.XlsxItems : Source.HtmlItems)
                connect(A, &QAction::triggered, this, [this, &Item, Xlsx] {
                    if (Item.First == fsRefreshPositions)
                        Ctx.Session().RefreshOnMessage(32);
                    else if (Item.First == fsQueue)
                        Ctx.RefreshOrAddQueueGrid(Item.Grid);
                    // The grid and its period as they are now.
                    const TSource Now = FHooks.Source(Item.Grid);
                    TGridExportTitle Title;
                    if (Item.Title)
                        Title.Title = *Item.Title;
                    else if (FHooks.ActiveTabCaption)
                        Title.Title = FHooks.ActiveTabCaption();
                    // A grid without a period gets a default TDateFilter, so the formatters always
                    // have a value to work on.
                    const TDateFilter Period = Now.Period ? *Now.Period : TDateFilter{};
                    Title.Period = Item.Period == ptReport
                                       ? FormatReportPeriodText(Period, Ctx.Session().RealServerTime)
                                       : FormatMonthPeriodText(Period);
                    // The grid may be null at this point; both export methods then return without
                    // starting a job.
                    if (Xlsx)
                        ReportXLSX(Now.Grid, Title);
                    else
                        ExportGridToHTML(Now.Grid, Title);
                });
    }
}
