// The main window's pages made and linked to the shell: the hooks each page takes, wired here so
// that the constructor reads as the order of start-up.

#include "main/Main.h"
#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"

#include "admin/PeriodDate.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

// The reports page and what it asks of the shell.
void TMainForm::MakeReportsPage() {
    // Each hook below that captures the window looks up the other pages when it is called, not
    // now, so AccountPages may be used in them whatever the order the pages are made in. The
    // window must outlive the page that holds them.
    TReportsPage::TShell Shell;
    // Tab 3 is the reports tab, the same index AutoSizeActiveGrid uses for ReportPages.
    Shell.IsTabShown = [this] { return ActiveTab() == 3; };
    // The explicit int& matters: the page can write the button's Tag through it as well as read
    // it. Without it the lambda would return a copy.
    Shell.SubPageTag = [this](int Report) -> int& { return ReportPages[Report].Button->Tag; };
    Shell.ShowTab = [this] {
        ReportsPanel->show();
        HideUntaggedPanels(ReportContentPnl);
    };
    Shell.SwitchToSubPage = [this](int Report) {
        // The switch is begun with the button before the panel is shown; the page and its own tool
        // panel then go into the status panel of the reports tab.
        BeginSubPageSwitch(ReportPages[Report].Button);
        ShowSubPagePanel(ReportPages[Report].Page, ReportPages[Report].ToolPanel, ReportsStatusPnl);
    };
    Shell.SortManager = [this] { return SortManager(); };
    Shell.ServerPaging = [this] { return ServerPaging(); };
    Shell.Paginator = [this] { return Paginator(); };
    Shell.GridTypeInView = [this] { return getGridTypeOnActiveTabIndex(ActiveTab()); };
    Shell.UpdateAutomaticSort = [this](bool IsAutomatic) { UpdateAutomaticSort(IsAutomatic); };
    Shell.SetFilters = [this](TGridType GridType) { SetFilters(GridType); };
    Shell.ShowPaginatorOnGrid = [this](TStringGrid* Grid) {
        // A null grid means that there is nothing to page, so the paginator is hidden instead of
        // moved.
        if (Grid)
            ShowPaginatorOnGrid(Grid);
        else
            PaginatorPnl->hide();
    };
    Shell.ResetPageCount = [this] {
        // The control may not be made yet; then there is no page count to reset.
        if (PaginationControl)
            PaginationControl->SetPageCount(1);
    };
    Shell.SetAccountsCountText = [this](const QString& Text) { AccountsCountLbl->setText(Text); };
    Shell.EnterStopRefreshGrid = [this] { EnterStopRefreshGrid(); };
    Shell.ExitStopRefreshGrid = [this] { ExitStopRefreshGrid(); };
    Shell.ShowPreloader = [this](int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) {
        // OnTimeout is taken by value and moved on, so the callback is not copied a second time.
        ShowPreloader(TimeoutMs, ShowAfterMs, std::move(OnTimeout));
    };
    Shell.ShowNotification = [this] { ShowNotification(); };
    Shell.ShowSearchPlaceholder = [this](QLineEdit* Edit) { AccountPages->ShowSearchPlaceholder(Edit); };
    Shell.ClearSearchPlaceholder = [this](QLineEdit* Edit) { AccountPages->ClearSearchPlaceholder(Edit); };
    // A static function, so this hook needs no window and no AccountPages object.
    Shell.IsSearchPlaceholderShown = &TAccountPages::IsSearchPlaceholderShown;
    Shell.SelectCurrentUserInGrid = [this](TStringGrid* Grid, int ARow) {
        AccountPages->SelectCurrentUserInGrid(Grid, ARow);
    };
    // The page gets its filter and profit records from Filters and takes over the hooks; Shell is
    // spent after the move. The menus are not part of this step: LinkReportsPage passes them later
    // through Create.
    ReportsPage = std::make_unique<TReportsPage>(
        *FPageContext,
        TReportsPage::TRecords{Filters.FilterReportTrade, Filters.FilterReportAccount,
                               Filters.FilterReportGroup, Filters.ProfitReportTrade, Filters.SearchFields},
        std::move(Shell), this);
}

// The risk desk and what it asks of the shell.
void TMainForm::MakeRiskDeskPage() {
    TRiskDeskPage::THooks Hooks;
    // The risk desk's sub-pages are kept in the coverage tab's list from index 4 on: its sub-page
    // 0 is CoveragePages[4] and its sub-page 2 is CoveragePages[6]. The three hooks here must keep
    // the same offset, and a page inserted earlier in that list would shift them all.
    Hooks.IsSubPageChosen = [this](int SubPage) { return CoveragePages[4 + SubPage].Button->Tag == 1; };
    Hooks.BeginSubPageSwitch = [this](int SubPage) { BeginSubPageSwitch(CoveragePages[4 + SubPage].Button); };
    Hooks.ShowSubPagePanel = [this](int SubPage) {
        const TSubPage& S = CoveragePages[4 + SubPage];
        // The risk desk is part of the coverage tab, so its tool panels go into that tab's status
        // panel.
        ShowSubPagePanel(S.Page, S.ToolPanel, CoverageStatusPnl);
    };
    Hooks.UpdateAutomaticSort = [this](bool IsAutomatic) { UpdateAutomaticSort(IsAutomatic); };
    Hooks.EnterStopRefreshGrid = [this] { EnterStopRefreshGrid(); };
    Hooks.ExitStopRefreshGrid = [this] { ExitStopRefreshGrid(); };
    Hooks.RefreshOnMessage = [this](int Code) { RefreshOnMessage(Code); };
    Hooks.SetStatusPanelText = [this](int Panel, const QString& Text) { SetStatusPanelText(Panel, Text); };
    Hooks.ShowPreloader = [this](int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) {
        ShowPreloader(TimeoutMs, ShowAfterMs, std::move(OnTimeout));
    };
    Hooks.HidePreloader = [this] { HidePreloader(); };
    Hooks.IsSearchPlaceholderShown = [](const QLineEdit* Edit) {
        return TAccountPages::IsSearchPlaceholderShown(Edit);
    };
    Hooks.ShowSearchPlaceholder = [this](QLineEdit* Edit) { AccountPages->ShowSearchPlaceholder(Edit); };
    Hooks.ClearSearchPlaceholder = [this](QLineEdit* Edit) { AccountPages->ClearSearchPlaceholder(Edit); };
    // The chosen option comes from the positions pane, which therefore has to exist by the time
    // the risk desk asks.
    Hooks.SelectedOptionID = [this] { return PositionsPane->GetSelectedOptionID(); };
    RiskDeskPage = std::make_unique<TRiskDeskPage>(
        *FPageContext,
        TRiskDeskPage::TFilterRecords{Filters.FilterRiskDeskDeals, Filters.FilterRiskDeskAccounts,
                                      Filters.FilterRiskDeskSymbols, Filters.RiskDeskGroupByOrder,
                                      Filters.AdditionalParameters36},
        std::move(Hooks), this);
}

// The coverage pages and what they ask of the shell.
void TMainForm::MakeCoveragePage() {
    TCoveragePage::THooks Hooks;
    // Tab 5 holds both the coverage pages and the risk desk, so this is true while a risk desk
    // sub-page is in view too.
    Hooks.IsTabShown = [this] { return ActiveTab() == 5; };
    // No offset here, unlike the risk desk: the coverage page's sub-page number is the index in
    // CoveragePages itself.
    Hooks.BeginSubPageSwitch = [this](int SubPage) { BeginSubPageSwitch(CoveragePages[SubPage].Button); };
    Hooks.ShowSubPagePanel = [this](int SubPage) {
        const TSubPage& S = CoveragePages[SubPage];
        ShowSubPagePanel(S.Page, S.ToolPanel, CoverageStatusPnl);
    };
    Hooks.UpdateAutomaticSort = [this](bool IsAutomatic) { UpdateAutomaticSort(IsAutomatic); };
    Hooks.SortManager = [this] { return SortManager(); };
    Hooks.ServerPaging = [this] { return ServerPaging(); };
    Hooks.ShowPaginatorOnGrid = [this](TStringGrid* Grid) {
        // As on the reports page, a null grid hides the paginator.
        if (Grid)
            ShowPaginatorOnGrid(Grid);
        else
            PaginatorPnl->hide();
    };
    Hooks.SetFilters = [this](TGridType GridType) { SetFilters(GridType); };
    Hooks.HidePreloader = [this] { HidePreloader(); };
    Hooks.EnterStopRefreshGrid = [this] { EnterStopRefreshGrid(); };
    Hooks.ExitStopRefreshGrid = [this] { ExitStopRefreshGrid(); };
    Hooks.RefreshOnMessage = [this](int Code) { RefreshOnMessage(Code); };
    Hooks.SetStatusPanelText = [this](int Panel, const QString& Text) { SetStatusPanelText(Panel, Text); };
    // Sets the minimum height alone; the layout may still make the strip taller.
    Hooks.SetToolStripHeight = [this](int Height) { CoverageStatusPnl->setMinimumHeight(Height); };
    Hooks.ShowBottomBorder = [this](bool Visible) { BottomBorderPanel->setVisible(Visible); };
    Hooks.SetAccountsCountText = [this](const QString& Text) { AccountsCountLbl->setText(Text); };
    Hooks.SetHedgeSymbolsCountText = [this](const QString& Text) {
        // The label belongs to the symbols page and may not be made yet, in which case the count
        // is dropped.
        if (SymbolsPage->HedgeSymbolsCountLbl)
            SymbolsPage->HedgeSymbolsCountLbl->setText(Text);
    };
    Hooks.ShowRowsPerPage = [this](TGridType GridType) { AccountPages->ShowRowsPerPage(GridType); };
    Hooks.DowloadBtnClick = [this] { AccountPages->DowloadBtnClick(); };
    // Start and End are references, so the dialog's choice lands in the caller's own variables. A
    // dialog set on AccountPages takes precedence; otherwise the standard one opens, given the
    // server's time.
    Hooks.PeriodDialog = [this](TDateTime& Start, TDateTime& End) {
        if (AccountPages->PeriodDialog)
            return AccountPages->PeriodDialog(Start, End);
        return ShowPeriodDateDialog(this, RealServerTime, Start, End);
    };
    // Goes through the RiskDeskPage member at call time, so the risk desk must be made before the
    // coverage page first fills its filters.
    Hooks.FillRiskDeskFilterControls = [this](int Kind) { RiskDeskPage->FillFilterControls(Kind); };
    // Nearly all the records come from Filters; the hedge positions filter is named directly. The
    // order has to match the fields of TRecords, since the list is positional.
    CoveragePage = std::make_unique<TCoveragePage>(
        *FPageContext,
        TCoveragePage::TRecords{Filters.FilterHedge, Filters.FilterHedgeSymbols, FilterCoverageHedgePositions,
                                Filters.FilterCoveragePositions, Filters.ProfitHedge,
                                Filters.ProfitHedgeAssets, Filters.ProfitCoveragePositions,
                                Filters.ProfitPositions, Filters.CoverageOptionExpirationCloseDate,
                                Filters.CoverageOptionExpirationRemainedTime, Filters.AdditionalParameters35},
        std::move(Hooks), this);
}

// The administrator's reference pages and what they ask of the shell.
void TMainForm::MakeAdminReferencePages() {
    TAdminReferencePages::THooks Hooks;
    Hooks.IsAdminConnect = [this] { return IsAdminConnect; };
    Hooks.SelectSymbolRow = [this](TStringGrid* Grid, int Row) { SymbolsPage->SelectSymbolRow(Grid, Row); };
    Hooks.FocusActiveSearchEdit = [this] { AccountPages->FocusActiveSearchEdit(); };
    // One flag stands for the pair of calls: true enters the stop, false leaves it.
    Hooks.HoldRefresh = [this](bool Hold) { Hold ? EnterStopRefreshGrid() : ExitStopRefreshGrid(); };
    AdminReferencePages = std::make_unique<TAdminReferencePages>(*FPageContext, Filters.FilterRestoreAccounts,
                                                                 std::move(Hooks), this);
}

// The administrator's server pages and what they ask of the shell.
void TMainForm::MakeServerPages() {
    TAdminServerPages::THooks Hooks;
    Hooks.LeavePrototypeServersPage = [this] {
        const TSubPage* Page = FindSubPage(QStringLiteral("PrototypeServersButtonPnl"));
        const TSubPage* Restore = FindSubPage(QStringLiteral("RestoreAccountsButtonPnl"));
        // Moves to the restore accounts page just when the prototype servers page is the chosen
        // one. isHidden is asked rather than isVisible because it tells whether the button itself
        // was hidden, and stays false when merely its tab is out of view.
        if (Page && Page->Button->Tag == 1 && Restore && !Restore->Button->isHidden())
            SubPageButtonClick(Restore->Button);
    };
    // The sort column is kept on the reference pages object, the same one that does the sorting in
    // the next hook, so both must go to it.
    Hooks.RememberSortColumn = [this](int Column) { AdminReferencePages->FSortOptionSettingIndex = Column; };
    Hooks.SortByOptionSettingColumn = [this](TStringGrid* Grid) {
        AdminReferencePages->SortByOptionSettingColumn(Grid);
    };
    Hooks.ServerRestarting = [this] { AdminReferencePages->RestoreAccountsLoadBtn->setEnabled(false); };
    ServerPages = std::make_unique<TAdminServerPages>(*FPageContext, std::move(Hooks));
}

// The symbols page's controls, once the menus and sub-page bars exist.
void TMainForm::LinkSymbolsPage() {
    // Both sub-pages found by name are used at once, and so is CoveragePage, so the bars and the
    // coverage page must be complete before this runs.
    TSymbolsPage::TLinks Links;
    const TSubPage* AdminSymbols = FindSubPage(QStringLiteral("AdminSymbolsButtonPnl"));
    Links.AdminSymbolsPnl = AdminSymbols->Page;
    Links.AdminSymbolsGrid = AdminSymbols->Grid;
    Links.CoveragePnl = CoveragePnl;
    // Just the tool panel of the coverage symbols page is needed, while the administrator's
    // symbols page gives its panel and its grid.
    Links.CoverageSymbolsStatusPnl = FindSubPage(QStringLiteral("CoverageSymbolsButtonPnl"))->ToolPanel;
    Links.HedgeSymbolsGrid = CoveragePage->HedgeSymbolsGrid();
    // ActionByName gives null for a name that is not there, and that null is passed on as the
    // link.
    Links.AAddQuote = ActionByName(QStringLiteral("AAddQuote"));
    Links.AChangeSymbol = AChangeSymbol;
    Links.AEditHedgeSymbols = ActionByName(QStringLiteral("AEditHedgeSymbols"));
    SymbolsPage->CreateControls(Links);
}

// The reports page's filter bars and popups, once the menus exist.
void TMainForm::LinkReportsPage() {
    TReportsPage::TLinks Links;
    Links.ReportAccountPopup = MenuByName(QStringLiteral("ReportAccountPopup"));
    Links.ReportTradePopup = MenuByName(QStringLiteral("ReportTradePopup"));
    // The profit submenu is searched for under its own popup, not in the whole window; without the
    // popup the link keeps its initial value.
    if (Links.ReportTradePopup)
        Links.ProfitReportTradeMenuItem =
            Links.ReportTradePopup->findChild<QMenu*>(QStringLiteral("ProfitReportTradeMenuItem"));
    Links.ProfitinMoneyReportTradeMenuItem = ActionByName(QStringLiteral("ProfitinMoneyReportTradeMenuItem"));
    Links.ProfitInPipsReportTradeMenuItem = ActionByName(QStringLiteral("ProfitInPipsReportTradeMenuItem"));
    Links.AClientOperation = AClientOperation;
    Links.ARecoverToPosition = ActionByName(QStringLiteral("ARecoverToPosition"));
    Links.ARecoverAssets = ActionByName(QStringLiteral("ARecoverAssets"));
    Links.AReportModifyOperation = ActionByName(QStringLiteral("AReportModifyOperation"));
    // Shared with the account tabs, so AccountPages has to be made before this step.
    Links.SearchFilterFieldsPopup = AccountPages->SearchFilterFieldsPopup;
    // Create comes last because it gets the links as they stand at this moment.
    ReportsPage->Create(Links);
}

// The coverage pages' grid menus and the window's actions they run, once the menus exist.
void TMainForm::LinkCoveragePage() {
    TCoveragePage::TLinks Links;
    // The rows go into ProfitMenus by position, so their order is part of the contract. The names
    // are matched exactly, letter case included, and their uneven spelling must be kept.
    const struct {
        const char *Menu, *Money, *Points;
    } Profit[] = {
        {"ProfitHedgeGridMenuItem", "ProfitInMoneyHedgeGridMenuItem", "ProfitInPipsHedgeGridMenuItem"},
        {"ProfitHedgeAssetsGridMenuItem", "ProfitinMoneyHedgeAssetsGridMenuItem",
         "ProfitinPipsyHedgeAssetsGridMenuItem"},
        {"ProfitCoverageHedgePositionsMI", "ProfitMoneyCoverageHedgePositionsMI",
         "ProfitPipsCoverageHedgePositionsMI"},
        {"ProfitCoveragePositionsMI", "ProfitMoneyCoveragePositionsMI", "ProfitPipsCoveragePositionsMI"},
    };
    // The bound is the size of ProfitMenus, not of the table, so a longer ProfitMenus needs a row
    // more above. For I = 3 the entry gets ProfitCoveragePositionsMI with its money and pips
    // items.
    for (std::size_t I = 0; I < Links.ProfitMenus.size(); ++I)
        Links.ProfitMenus[I] = {findChild<QMenu*>(QLatin1String(Profit[I].Menu)),
                                findChild<QAction*>(QLatin1String(Profit[I].Money)),
                                findChild<QAction*>(QLatin1String(Profit[I].Points))};
    Links.CoveragePop = MenuByName(QStringLiteral("CoveragePop"));
    // This is the item in the popup; AChangeStrategy, linked below, is the window's action under a
    // different name.
    Links.ChangeStrategyMI = findChild<QAction*>(QStringLiteral("ChangeStrategyMI"));
    Links.AChangeClientGroup = ActionByName(QStringLiteral("AChangeClientGroup"));
    Links.AChangeStrategy = ActionByName(QStringLiteral("AChangeStrategy"));
    Links.CoveragePositionsPopup = MenuByName(QStringLiteral("CoveragePositionsPopup"));
    Links.AutoSizeCoveragePositionsMI = findChild<QAction*>(QStringLiteral("AutoSizeCoveragePositionsMI"));
    CoveragePage->Create(Links);
}
