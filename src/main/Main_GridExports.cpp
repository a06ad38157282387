// The grid exports' one lookup: the grid of a type, the filter record its period is in, and the
// popup items that export it.

#include "main/Main.h"

#include "main/pages/GridExports.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QTabBar>

// Gives the export object the means to find, for a grid type, the grid itself, the period it is
// filtered by and the menu items that export it. The Source hook walks a fixed table and resolves
// the names by object name at each call, so a renamed widget or action simply stops being found.
// FPageContext is dereferenced here and must be set before. Create runs last, once FGridExports
// holds the object.
void TMainForm::CreateGridExports() {
    TGridExports::THooks Hooks;
    Hooks.Source = [this](TGridType GridType) {
        struct TEntry {
            TGridType Type;
            const char *Grid, *HtmlItem, *XlsxItem;
            const TDateFilter* Period;
        };
        // Period is the address of the live date filter, so later changes of the filter are seen
        // through it. Groups have no period, hence the nullptr.
        const TEntry Entries[] = {
            {sRiskDeskDeals, "RiskDeskDealsGrd", "ExportToHTMLRiskDeskDealsMI", "ExportToXLSXRiskDeskDealsMI",
             &FilterRiskDeskDeals.DateFilter},
            {sRiskDeskAccounts, "RiskDeskAccountsGrid", "ExportToHTMLRiskDeskAccountsMI",
             "ExportToXLSXRiskDeskAccountsMI", &FilterRiskDeskAccounts.SavedDateFilter},
            {sRiskDeskSymbols, "RiskDeskSymbolsGrid", "ExportToHTMLRiskDeskSymbolsMI",
             "ExportToXLSXRiskDeskSymbolsMI", &FilterRiskDeskSymbols.SavedDateFilter},
            {sCoveragePositions, "CoveragePositionsGrd", "ExportToHTMLCoveragePositionsMI",
             "ExportToXLSXCoveragePositionsMI", &FilterCoveragePositions.DateFilter},
            {sRegistration, "RegistrationGrid", "ExportToHtmlRegistrationMI", "ExportToXLSXRegistrationMI",
             &FilterRegistration.DateFilter},
            {sTrade, "TradeGrid", "ExportToHTMLTradeMI", "ExportToXLSXTradeMI", &FilterTrade.DateFilter},
            {sReportAccount, "ReportAccountGrid", "ReportHTMLReportAccountMenuItem",
             "ReportXLSXReportAccountMenuItem", &FilterReportAccount.DateFilter},
            {sReportGroup, "ReportGroupGrid", "ReportHTMLReportGroupMenuItem",
             "ReportXLSXReportGroupMenuItem", &Filters.FilterReportGroup.DateFilter},
            {sReportTrade, "ReportTradeGrid", "ReportHTMLReportTradeMenuItem",
             "ReportXLSXReportTradeMenuItem", &FilterReportTrade.DateFilter},
            {sGroups, "BrokerAllGroupGrid", "ExportToHTMLBrokerAllGroupsMI", "ExportToXLSXBrokerAllGroupsMI",
             nullptr},
        };
        // A type that is not in the table gets this default-made source back.
        TGridExports::TSource Source;
        for (const TEntry& E : Entries)
            if (E.Type == GridType) {
                Source.Grid = findChild<TStringGrid*>(QLatin1String(E.Grid));
                Source.Period = E.Period;
                // findChildren, not findChild: an item name that occurs several times in the
                // window yields all its actions.
                Source.HtmlItems = findChildren<QAction*>(QLatin1String(E.HtmlItem));
                Source.XlsxItems = findChildren<QAction*>(QLatin1String(E.XlsxItem));
            }
        return Source;
    };
    Hooks.ActiveTabCaption = [this] {
        // Before the tab bar exists the caption is an empty string.
        return BookmarksTabSet ? BookmarksTabSet->tabText(BookmarksTabSet->currentIndex()) : QString();
    };
    FGridExports = std::make_unique<TGridExports>(*FPageContext, std::move(Hooks), this);
    FGridExports->Create();
}
