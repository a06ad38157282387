// The shell's wiring of the trade, account history and export actions: the application menu's
// actions handed over typed, the openers of the pages that run them, and the grid exports' one
// lookup (the grid of a type, the filter record its period is in, the popup items that export it).

#include "main/MainForm.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"

#include "main/pages/AccountPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/GridExports.h"
#include "main/pages/OperationActions.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/TradeActions.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QTabBar>

// Connects the shell's menu actions, pages and grids to the objects that run trades, account
// operations and grid exports. The trade and operation setups each fill a struct of actions, some
// found by name and some taken from the menus, and pass it to Create. They then give pages
// callbacks into the same object, so a page and a menu lead to the same dialogs. The export setup
// passes hooks instead, which look up the grid, its period and its popup items only when asked.
// The page callbacks hold plain pointers, so the action objects must live as long as the pages can
// call them.
void TMainForm::CreateTradeActions() {
    TTradeActions::TActions A;
    A.ANewMarketOrder = Controls->ActionByName(QStringLiteral("ANewMarketOrder"));
    A.ANewPendingOrder = Menus->ANewPendingOrder;
    A.BuyOptionAct = Menus->BuyOptionAct;
    A.ARecoverAssets = Controls->ActionByName(QStringLiteral("ARecoverAssets"));
    A.ARecoverToPosition = Controls->ActionByName(QStringLiteral("ARecoverToPosition"));
    A.ANewAccount = Menus->ANewAccount;
    A.AEditClient = Menus->AEditClient;
    A.AInoutDeposit = Menus->AInoutDeposit;
    A.ChangeDepositAct = Controls->ActionByName(QStringLiteral("ChangeDepositAct"));
    A.DeleteDepositAct = Controls->ActionByName(QStringLiteral("DeleteDepositAct"));
    A.AChangeStrategy = Controls->ActionByName(QStringLiteral("AChangeStrategy"));
    A.AEditHedgeSymbols = Controls->ActionByName(QStringLiteral("AEditHedgeSymbols"));
    // The callback gives back two things: the symbol as its result and the order index through the
    // reference. Both are read from the positions pane when the callback is called, not while the
    // actions are being created.
    TradeActions->Create(A, [this](const Structure::TTrader& Trader, int& OrderIndex) {
        Structure::TSymbol* Symbol = PositionsPane->ClickedRowSymbol(Trader);
        OrderIndex = PositionsPane->FCurrentOrderIndex;
        return Symbol;
    });
    // The positions pane and the coverage page open the trading dialogs through the actions.
    TTradeActions* Trade = TradeActions.get();
    // The pane passes a number with the request, but the new order dialog is opened without it.
    PositionsPane->Openers.NewMarketOrder = [Trade](int) { Trade->ShowNewMarketOrderForm(); };
    // One lambda serves both the positions pane and the coverage page, and it carries the three
    // arguments through unchanged. It captures the object behind TradeActions, so replacing that
    // object later would also mean setting these openers again.
    auto Modify = [Trade](int TraderID, int OrderID, bool IsPendingOrder) {
        Trade->ChangePositionOrOrder(TraderID, OrderID, IsPendingOrder);
    };
    auto Close = [Trade](int TraderID, int OrderID, bool IsPendingOrder) {
        Trade->CloseOrder(TraderID, OrderID, IsPendingOrder);
    };
    PositionsPane->Openers.ChangePositionOrOrder = Modify;
    PositionsPane->Openers.CloseOrder = Close;
    // The coverage page may be absent at this point and is then left out. The positions pane has
    // no such check, so it must exist before this method runs.
    if (CoveragePage) {
        CoveragePage->Openers.ChangePositionOrOrder = Modify;
        CoveragePage->Openers.ClosePositionOrDeletePendingOrder = Close;
    }
}

// The page context and the reports page must exist before this call, as both are used without a
// check. The operations object is created first because the report page's callback at the end
// needs its address.
void TMainForm::CreateOperationActions() {
    FOperationActions = std::make_unique<TOperationActions>(*FPageContext, this);
    TOperationActions::TActions A;
    A.AClientOperation = Menus->AClientOperation;
    A.ANewOperation = Controls->ActionByName(QStringLiteral("ANewOperation"));
    A.ModifyOperationAct = Controls->ActionByName(QStringLiteral("ModifyOperationAct"));
    A.DeleteOperationAct = Controls->ActionByName(QStringLiteral("DeleteOperationAct"));
    // The same action is also handed to the trade actions, so two objects hold it.
    A.ARecoverToPosition = Controls->ActionByName(QStringLiteral("ARecoverToPosition"));
    FOperationActions->Create(A);
    // The trade report's change of a closed trade opens the same editor.
    TOperationActions* Operations = FOperationActions.get();
    ReportsPage->ShowChangeOperation = [Operations](const TDealParams& Params) {
        Operations->ShowChangeOperation(Params);
    };
}

void TMainForm::CreateGridExports() {
    TGridExports::THooks Hooks;
    Hooks.Source = [this](TGridType GridType) {
        struct TEntry {
            TGridType Type;
            TStringGrid* Grid;
            const char *HtmlItem, *XlsxItem;
            const TDateFilter* Period;
        };
        // The table is built anew on each call, so its grid pointers are as fresh as the question.
        // The periods point into the form's own filters and are not copies. Risk desk accounts and
        // symbols use SavedDateFilter, the other dated grids DateFilter, and the groups grid has
        // no period at all.
        const TEntry Entries[] = {
            {sRiskDeskDeals, RiskDeskPage->RiskDeskDealsGrd(), "ExportToHTMLRiskDeskDealsMI",
             "ExportToXLSXRiskDeskDealsMI", &Filters.FilterRiskDeskDeals.DateFilter},
            {sRiskDeskAccounts, RiskDeskPage->RiskDeskAccountsGrid(), "ExportToHTMLRiskDeskAccountsMI",
             "ExportToXLSXRiskDeskAccountsMI", &Filters.FilterRiskDeskAccounts.SavedDateFilter},
            {sRiskDeskSymbols, RiskDeskPage->RiskDeskSymbolsGrid(), "ExportToHTMLRiskDeskSymbolsMI",
             "ExportToXLSXRiskDeskSymbolsMI", &Filters.FilterRiskDeskSymbols.SavedDateFilter},
            {sCoveragePositions, CoveragePage->CoveragePositionsGrd(), "ExportToHTMLCoveragePositionsMI",
             "ExportToXLSXCoveragePositionsMI", &Filters.FilterCoveragePositions.DateFilter},
            {sRegistration, AccountPages->RegistrationGrid, "ExportToHtmlRegistrationMI",
             "ExportToXLSXRegistrationMI", &Filters.FilterRegistration.DateFilter},
            {sTrade, AccountPages->TradeGrid, "ExportToHTMLTradeMI", "ExportToXLSXTradeMI",
             &Filters.FilterTrade.DateFilter},
            {sReportAccount, ReportsPage->ReportAccountGrid(), "ReportHTMLReportAccountMenuItem",
             "ReportXLSXReportAccountMenuItem", &Filters.FilterReportAccount.DateFilter},
            {sReportGroup, ReportsPage->ReportGroupGrid(), "ReportHTMLReportGroupMenuItem",
             "ReportXLSXReportGroupMenuItem", &Filters.FilterReportGroup.DateFilter},
            {sReportTrade, ReportsPage->ReportTradeGrid(), "ReportHTMLReportTradeMenuItem",
             "ReportXLSXReportTradeMenuItem", &Filters.FilterReportTrade.DateFilter},
            {sGroups, findChild<TStringGrid*>(QStringLiteral("BrokerAllGroupGrid")),
             "ExportToHTMLBrokerAllGroupsMI", "ExportToXLSXBrokerAllGroupsMI", nullptr},
        };
        // A type without a row returns this source as it was constructed: sOnline, for instance,
        // is not in the table.
        TGridExports::TSource Source;
        for (const TEntry& E : Entries)
            if (E.Type == GridType) {
                Source.Grid = E.Grid;
                Source.Period = E.Period;
                // All actions with the row's name are collected, since several popup items may
                // share one. A name that matches nothing gives an empty list.
                Source.HtmlItems = findChildren<QAction*>(QLatin1String(E.HtmlItem));
                Source.XlsxItems = findChildren<QAction*>(QLatin1String(E.XlsxItem));
            }
        return Source;
    };
    Hooks.ActiveTabCaption = [this] {
        // Without a tab bar the caption is empty, and the same holds when no tab is current,
        // because tabText returns an empty string for an index out of range.
        return BookmarksTabSet ? BookmarksTabSet->tabText(BookmarksTabSet->currentIndex()) : QString();
    };
    // The hooks are moved away here, so both must be set before this line.
    FGridExports = std::make_unique<TGridExports>(*FPageContext, std::move(Hooks), this);
    FGridExports->Create();
}
