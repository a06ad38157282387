#include "main/pages/GridExports.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "export/ExportFlow.h"
#include "export/GridExport.h"
#include "export/HtmlReport.h"
#include "export/XlsxReport.h"
#include "main/Main.h"
#include "main/pages/AccountPages.h"
#include "main/pages/ReportsPage.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QPointer>
#include <QTabBar>

namespace {

// What a grid's export needs first and which period it shows.
enum TFirstStep { fsNone, fsRefreshPositions, fsQueue };

struct TGridExportItem {
    const char* HtmlItem;
    const char* XlsxItem;
    const char* Grid;
    TFirstStep First;
    TGridType Queued;
    // The period text of the export.
    QString (*Period)(const TMainForm& MF);
    const QString* Title; // nullptr: the caption of the active tab
};

QString Month(const TDateFilter& F) {
    return FormatMonthPeriodText(F);
}

const TGridExportItem cItems[] = {
    {"ExportToHTMLRiskDeskDealsMI", "ExportToXLSXRiskDeskDealsMI", "RiskDeskDealsGrd", fsRefreshPositions,
     sEmpty, [](const TMainForm& MF) { return Month(MF.Filters.FilterRiskDeskDeals.DateFilter); }, nullptr},
    {"ExportToHTMLRiskDeskAccountsMI", "ExportToXLSXRiskDeskAccountsMI", "RiskDeskAccountsGrid", fsQueue,
     sRiskDeskAccounts,
     [](const TMainForm& MF) { return Month(MF.Filters.FilterRiskDeskAccounts.SavedDateFilter); }, nullptr},
    {"ExportToHTMLRiskDeskSymbolsMI", "ExportToXLSXRiskDeskSymbolsMI", "RiskDeskSymbolsGrid", fsQueue,
     sRiskDeskSymbols,
     [](const TMainForm& MF) { return Month(MF.Filters.FilterRiskDeskSymbols.SavedDateFilter); }, nullptr},
    {"ExportToHTMLCoveragePositionsMI", "ExportToXLSXCoveragePositionsMI", "CoveragePositionsGrd",
     fsRefreshPositions, sEmpty,
     [](const TMainForm& MF) {
         return FormatReportPeriodText(MF.FilterCoveragePositions.DateFilter, MF.RealServerTime);
     },
     nullptr},
    {"ExportToHtmlRegistrationMI", "ExportToXLSXRegistrationMI", "RegistrationGrid", fsNone, sEmpty,
     [](const TMainForm& MF) { return Month(MF.FilterRegistration.DateFilter); }, nullptr},
    {"ExportToHTMLTradeMI", "ExportToXLSXTradeMI", "TradeGrid", fsNone, sEmpty,
     [](const TMainForm& MF) { return Month(MF.FilterTrade.DateFilter); }, nullptr},
    {"ReportHTMLReportAccountMenuItem", "ReportXLSXReportAccountMenuItem", "ReportAccountGrid", fsNone,
     sEmpty, [](const TMainForm& MF) { return Month(MF.ReportsPage->FilterReportAccount.DateFilter); },
     &cRTReportAccount},
    {"ReportHTMLReportGroupMenuItem", "ReportXLSXReportGroupMenuItem", "ReportGroupGrid", fsNone, sEmpty,
     [](const TMainForm& MF) { return Month(MF.Filters.FilterReportGroup.DateFilter); }, &cRTReportGroup},
    {"ReportHTMLReportTradeMenuItem", "ReportXLSXReportTradeMenuItem", "ReportTradeGrid", fsNone, sEmpty,
     [](const TMainForm& MF) { return Month(MF.ReportsPage->FilterReportTrade.DateFilter); },
     &cRTReportTrade},
    // The administrator's groups have no period of their own.
    {"ExportToHTMLBrokerAllGroupsMI", "ExportToXLSXBrokerAllGroupsMI", "BrokerAllGroupGrid", fsNone, sEmpty,
     [](const TMainForm&) { return Month(TDateFilter{}); }, &cGGGroups},
};

TGridExportTitle TitleOf(const TMainForm& MF, const TGridExportItem& Item) {
    TGridExportTitle T;
    if (Item.Title)
        T.Title = *Item.Title;
    else if (MF.BookmarksTabSet)
        T.Title = MF.BookmarksTabSet->tabText(MF.BookmarksTabSet->currentIndex());
    T.Period = Item.Period(MF);
    return T;
}

QString AccountLine(const TMainForm& MF) {
    return QString::number(MF.UserID) + QStringLiteral(" - ") + MF.ServerName + QStringLiteral(". ");
}

// The grid as exported: its "Group" column's trade-mode icons spelled out.
TExportTable PreparedTable(const TStringGrid& Grid, int FirstCol) {
    TExportTable Table = TableFromGrid(Grid, FirstCol);
    AddTradingTypeColumn(Grid, Table, FirstCol);
    return Table;
}

void RunFirstStep(TMainForm& MF, const TGridExportItem& Item) {
    if (Item.First == fsRefreshPositions)
        MF.RefreshOnMessage(32);
    else if (Item.First == fsQueue)
        MF.RefreshOrAddQueueGrid(Item.Queued);
}

} // namespace

QString GridExportFileName(const TMainForm& MF, const TGridExportTitle& Title) {
    QString Name = Title.Title + QLatin1Char(' ') + DashDate(MF.RealServerTime);
    if (Title.Title != cGGGroups)
        Name += QLatin1Char(' ') + Title.Period;
    return Name;
}

QByteArray GridHtmlPage(const TMainForm& MF, const TStringGrid& Grid, const TGridExportTitle& Title) {
    THtmlPage Page;
    Page.Heading = Title.Title;
    Page.Account = AccountLine(MF);
    Page.Right = Title.Title + QLatin1Char(' ') + Title.Period;
    Page.Table = HtmlTableLines(PreparedTable(Grid, 0));
    return HtmlDocument(Page);
}

void ExportGridToHTML(TMainForm& MF, TStringGrid* Grid, const TGridExportTitle& Title) {
    if (!Grid)
        return;
    QPointer<TStringGrid> Source(Grid);
    TExportJob Job;
    Job.Kind = ekHtml;
    Job.Parent = &MF;
    Job.ProposedName = GridExportFileName(MF, Title);
    Job.Notify = [&MF](const QString& Text) { MF.ShowNotice(Text, 4000, true); };
    Job.Html = [&MF, Source, Title] { return Source ? GridHtmlPage(MF, *Source, Title) : QByteArray(); };
    RunExport(Job);
}

void ReportXLSX(TMainForm& MF, TStringGrid* Grid, const TGridExportTitle& Title) {
    if (!Grid)
        return;
    QPointer<TStringGrid> Source(Grid);
    TExportJob Job;
    Job.Kind = ekXlsx;
    Job.ProposedName = GridExportFileName(MF, Title);
    Job.Notify = [&MF](const QString& Text) { MF.ShowNotice(Text, 4000, true); };
    Job.Xlsx = [&MF, Source, Title](const QString& FileName, QString& Error) {
        if (!Source) {
            Error = cFixError;
            return false;
        }
        // A grid scrolled to the right is exported from its first shown column.
        const TExportTable Table = PreparedTable(*Source, FirstVisibleScrolledColumn(Source));
        const TSheetTitle Sheet{Title.Title, cOSAccount + QStringLiteral(": ") + AccountLine(MF),
                                Title.Title + QLatin1Char(' ') + Title.Period};
        return SaveXlsxWorkbook(FileName, Title.Title, Table, Sheet, Error);
    };
    RunExport(Job);
}

void CreateGridExports(TMainForm& MF) {
    for (const TGridExportItem& Item : cItems)
        for (const bool Xlsx : {false, true})
            for (QAction* A : MF.findChildren<QAction*>(QLatin1String(Xlsx ? Item.XlsxItem : Item.HtmlItem)))
                QObject::connect(A, &QAction::triggered, &MF, [&MF, &Item, Xlsx] {
                    RunFirstStep(MF, Item);
                    TStringGrid* Grid = MF.findChild<TStringGrid*>(QLatin1String(Item.Grid));
                    const TGridExportTitle Title = TitleOf(MF, Item);
                    if (Xlsx)
                        ReportXLSX(MF, Grid, Title);
                    else
                        ExportGridToHTML(MF, Grid, Title);
                });
}
