// The main window's pages made and linked to the shell: the hooks each page takes, wired here so
// that the constructor reads as the order of start-up. Then the trade, account history and export
// actions: the application menu's actions handed over typed, the openers of the pages that run
// them, and the grid exports' one lookup (the grid of a type, the filter record its period is in,
// the popup items that export it).

#include "main/MainForm.h"
#include "main/parts/MainAnalytics.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainGridHeads.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"
#include "main/pages/GridExports.h"
#include "main/pages/OperationActions.h"
#include "main/pages/TradeActions.h"

#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "ClientLayer/ui/GridLayouts.h"
#include "admin/PeriodDate.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "main/parts/FilterComboBox.h"
#include "model/Quote.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>

// The account tabs and what they ask of the shell.
void TMainForm::MakeAccountPages() {
    // The hooks capture the window and look up Paging, Refresh and the other pages each time they
    // run, not when they are assigned. A page named in a hook may therefore be made after this
    // method, but it has to exist before that hook is first called.
    TAccountPages::TShell Shell;
    Shell.ActiveTab = [this] { return ActiveTab(); };
    // Paging may still be missing when the account pages ask. They then get a null pointer and
    // have to test it, here and in the two hooks below.
    Shell.SortManager = [this] { return Paging ? Paging->SortManager() : nullptr; };
    Shell.ServerPaging = [this] { return Paging ? Paging->ServerPaging() : nullptr; };
    Shell.Paginator = [this] { return Paging ? Paging->Paginator() : nullptr; };
    // Without Paging the request is dropped, not kept for later, so the caller cannot count on the
    // sort mode having changed.
    Shell.UpdateAutomaticSort = [this](bool IsAutomatic) {
        if (Paging)
            Paging->UpdateAutomaticSort(IsAutomatic);
    };
    Shell.SetAllFilters = [this] {
        if (Paging)
            Paging->SetAllFilters();
    };
    // Refresh is used without a null test, unlike Paging, so it must exist before any page holds
    // or releases the grid refresh. The two hooks belong together: each enter needs its exit, on
    // early returns too.
    Shell.EnterStopRefreshGrid = [this] { Refresh->EnterStopRefreshGrid(); };
    Shell.ExitStopRefreshGrid = [this] { Refresh->ExitStopRefreshGrid(); };
    Shell.RefreshOnMessage = [this](int Code) { Refresh->RefreshOnMessage(Code); };
    // OnTimeout arrives by value, so moving it on spares a copy and takes nothing from the hook
    // itself, which can be called again with another handler.
    Shell.ShowPreloader = [this](int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) {
        StatusBar->ShowPreloader(TimeoutMs, ShowAfterMs, std::move(OnTimeout));
    };
    Shell.HidePreloader = [this] { StatusBar->HidePreloader(); };
    Shell.ShowNotification = [this] { StatusBar->ShowNotification(); };
    Shell.CanSendMetric = [this] { return Analytics->IsCanSendYaMetric(); };
    // The page supplies just the goal; the first argument is fixed here and the second stays
    // empty. When YaMetricRealize is not set, the goal is dropped silently.
    Shell.SendMetric = [this](const QString& Goal) {
        if (Analytics->YaMetricRealize)
            Analytics->YaMetricRealize(QStringLiteral("localhost"), QString(), Goal);
    };
    // Both branches pass the same two column numbers in opposite order, so choosing an account of
    // the other kind reverses the exchange in the positions grid. A column number changed in one
    // branch has to change in the other, or the switch back would no longer find its column.
    Shell.TradeAccountChosen = [this](bool TradingInMoney) {
        if (TradingInMoney)
            ReplaceGridColumn(PositionsPane->Grid(), 33, 288);
        else
            ReplaceGridColumn(PositionsPane->Grid(), 288, 33);
    };
    // With Any false the test below is skipped and both buttons go off. With Any true and, say,
    // the trade button on but the account button off, the hook returns and leaves that difference
    // alone; with both off, it turns both on.
    Shell.ReportDownloadsEnabled = [this](bool Any) {
        QPushButton* Trade = ReportsPage->ReportTradeDownloadButton;
        QPushButton* Account = ReportsPage->ReportAccountDownloadButton;
        // Accounts listed again turn the downloads on only when both were off.
        if (Any && (Trade->isEnabled() || Account->isEnabled()))
            return;
        Trade->setEnabled(Any);
        Account->setEnabled(Any);
    };
    // The list is built on each call, so it holds the combos as they are at that moment. The group
    // names go in as addresses within the window's filter records, not as copies, which lets the
    // account pages work with the current value. The records must stay in place while the list is
    // in use.
    Shell.OtherGroupCombos = [this] {
        return QList<TAccountPages::TGroupCombo>{
            {ReportsPage->ReportTradeGroupsCmb, &Filters.FilterReportTrade.GroupName, true, false},
            {ReportsPage->ReportAccountGroupsCmb, &Filters.FilterReportAccount.GroupName, true, false},
            {RiskDeskPage->RiskDeskAccountsGroupComboBox, &Filters.FilterRiskDeskAccounts.GroupName, false,
             false},
            {CoveragePage->CoveragePositionsGroupCmbx, &Filters.FilterCoveragePositions.GroupName, false,
             false},
            {CoveragePage->CoverageGroupsCmb, &Filters.FilterHedge.GroupName, false, false},
            {CoveragePage->CoverageHedgePositionsGroupCmbx, &FilterCoverageHedgePositions.GroupName, false,
             false},
            {RiskDeskPage->RiskDeskDealsGroupCmbx, &Filters.FilterRiskDeskDeals.GroupName, false, false},
            {CoveragePage->HedgeSymbolsGroupCmbx, &Filters.FilterHedgeSymbols.GroupName, false, false},
            {AdminReferencePages->RestoreAccountsFilterGroup, &Filters.FilterRestoreAccounts.GroupName, true,
             true}};
    };
    Shell.ShowOtherFilters = [this] { ShowOtherPagesFilters(); };
    // The return type is written out because the branches return a QLineEdit pointer and a plain
    // nullptr, from which a lambda cannot deduce one type. On tab 6 the edit counts only while the
    // restore-accounts button has Tag 1; on the tab's other sub-pages the caller gets null.
    Shell.OtherSearchEdit = [this]() -> QLineEdit* {
        const int Tab = ActiveTab();
        if (Tab == 5)
            return RiskDeskPage->SearchInRiskDeskAccountsEdit;
        if (Tab == 6 && SubPageBars->SubPageButton(QStringLiteral("RestoreAccountsButtonPnl"))->Tag == 1)
            return AdminReferencePages->RestoreAccountsSearchEdit;
        return nullptr;
    };
    // Shell is moved into the page, so a hook has to be set above this statement; one assigned
    // afterwards would never reach the page.
    AccountPages = std::make_unique<TAccountPages>(
        *FPageContext,
        TAccountPages::TRecords{Filters.FilterRegistration, Filters.FilterOnline, Filters.FilterTrade,
                                Filters.SearchFields, Filters.FilterReportAccount},
        std::move(Shell), this);
}

// The other pages' filter lists shown from their records, as the account tabs show theirs.
void TMainForm::ShowOtherPagesFilters() {
    // The groups are read by reference through two pointers that are not tested, so the session
    // must already have its data and group list when this runs.
    const Structure::TGroups& Groups = *Session().Data->Groups();
    // A stored index is forced into the list's range: with three items, 7 selects item 2 and -1
    // selects item 0. An empty list takes -1, meaning no selection, and needs its own branch
    // because std::clamp with an upper bound of -1 below the lower bound of 0 is undefined. A
    // missing combo is skipped.
    auto Index = [](QComboBox* Combo, int Value) {
        if (Combo)
            Combo->setCurrentIndex(Combo->count() > 0 ? std::clamp(Value, 0, Combo->count() - 1) : -1);
    };
    // This list is separate from the one in OtherGroupCombos, which also holds the two report
    // combos and the risk-desk accounts combo. A new group combo added to one of them does not
    // appear in the other.
    const std::pair<QComboBox*, const QString*> GroupCombos[] = {
        {CoveragePage->CoverageGroupsCmb, &Filters.FilterHedge.GroupName},
        {CoveragePage->HedgeSymbolsGroupCmbx, &Filters.FilterHedgeSymbols.GroupName},
        {CoveragePage->CoverageHedgePositionsGroupCmbx, &FilterCoverageHedgePositions.GroupName},
        {CoveragePage->CoveragePositionsGroupCmbx, &Filters.FilterCoveragePositions.GroupName},
        {RiskDeskPage->RiskDeskDealsGroupCmbx, &Filters.FilterRiskDeskDeals.GroupName},
        {AdminReferencePages->RestoreAccountsFilterGroup, &Filters.FilterRestoreAccounts.GroupName}};
    // The names are read through their pointers here, so the combos show what the records hold
    // now. Combos that have not been created are passed over, which allows the method to run
    // before all pages have their controls.
    for (const auto& [Combo, Name] : GroupCombos)
        if (Combo)
            ShowGroupInCombo(Combo, Groups, *Name);
    // The fill has to come before the selection: refilling replaces the items, so a choice made
    // earlier would be lost or would point at another month.
    if (QComboBox* Combo = RiskDeskPage->RiskDeskDealsDataCmbx) {
        // Refilled: the month names follow the language.
        FillMonthPeriodCombo(Combo, Session().ServerTime > 0 ? Session().ServerTime : NowAsDateTime());
        SetDateFilterCombo(Combo, Filters.FilterRiskDeskDeals.DateFilter);
    }
    if (QComboBox* Combo = CoveragePage->CoveragePositionsDataCmb)
        SetPeriodCombo(Combo, Filters.FilterCoveragePositions.DateFilter);
    const std::pair<QComboBox*, int> DemoLive[] = {
        {CoveragePage->CoverageGroupTypeCmb, Filters.FilterHedge.GroupTypeIndex},
        {CoveragePage->CoveragePositionsGroupTypeCmb, Filters.FilterCoveragePositions.GroupTypeIndex}};
    // Fill and selection happen in one call here, with the record's index handed over by value.
    for (const auto& [Combo, Value] : DemoLive)
        if (Combo)
            FillDemoLiveCombo(Combo, Value);
    // These four indexes come from the filter record, which a profile can load, and go through the
    // clamp above. A value too large for the present list selects its last item, where
    // setCurrentIndex alone would leave nothing selected.
    Index(CoveragePage->CoverageDepositCmb, Filters.FilterHedge.Balance);
    Index(CoveragePage->CoverageCoveredCmb, Filters.FilterHedge.Hedged);
    Index(CoveragePage->CoverageMoneyOutedCmb, Filters.FilterHedge.MoneyOuted);
    Index(CoveragePage->CoverageProfitableCmb, Filters.FilterHedge.Profitable);
    // The symbol, order-type and option-type lists of the positions and risk-desk pages.
    if (QComboBox* Combo = CoveragePage->CoveragePositionsSymbolCmbx)
        SelectSymbolFilter(Combo, *Session().Data, Filters.FilterCoveragePositions.SymbolName);
    if (QComboBox* Combo = RiskDeskPage->RiskDeskDealsSymbolCmbx)
        SelectSymbolFilter(Combo, *Session().Data, Filters.FilterRiskDeskDeals.SymbolName);
    if (QComboBox* Combo = CoveragePage->CoveragePositionsTypeCmbx)
        FillOrderTypeFilterComboAt(Combo, *Session().Data, Filters.FilterCoveragePositions.OrderTypeIndex);
    if (QComboBox* Combo = RiskDeskPage->RiskDeskDealsTypeCle)
        FillOptionTypeCheckListChecked(Combo, Filters.FilterRiskDeskDeals.TypeIndex);
    // The risk-desk bars show their records too: the profile's, not what the bars were built with.
    if (RiskDeskPage->RiskDeskDealsGroupCmbx)
        for (const int Kind : {4, 5, 6})
            RiskDeskPage->FillFilterControls(Kind);
}

// The window's actions and the popups' submenus the account tabs use, once the menus exist.
void TMainForm::LinkAccountPages() {
    // Unlike the hooks, these links are pointers read once, at this moment. The menus and
    // AccountPages must exist before the call, and a menu rebuilt later would need linking again.
    TAccountPages::TLinks Links;
    Links.AEditClient = Menus->AEditClient;
    Links.AInoutDeposit = Menus->AInoutDeposit;
    Links.AClientOperation = Menus->AClientOperation;
    // These submenus are found by object name at run time. Renaming one where it is built compiles
    // without complaint but breaks the lookup here.
    Links.ChangeGroupRegMenuItem = Controls->MenuByName(QStringLiteral("ChangeGroupRegMenuItem"));
    Links.OnlineMoveToGroupMI = Controls->MenuByName(QStringLiteral("OnlineMoveToGroupMI"));
    Links.ChangeGroupTradeMenuItem = Controls->MenuByName(QStringLiteral("ChangeGroupTradeMenuItem"));
    Links.MoveAccountsToGroupMenuItem = Controls->MenuByName(QStringLiteral("MoveAccountsToGroupMenuItem"));
    // The text has to match the menu's object name letter for letter, this spelling included, so
    // it can change only together with the name of the menu.
    Links.ChangeGroupHadgeMenuItem = Controls->MenuByName(QStringLiteral("ChangeGroupHadgeMenuItem"));
    AccountPages->Link(Links);
}

// The reports page and what it asks of the shell.
void TMainForm::MakeReportsPage() {
    TReportsPage::TShell Shell;
    // The tab numbers are plain positions: 3 for reports here, 5 and 6 in the account pages'
    // search hook, 5 again for coverage. Moving a tab means changing all of them.
    Shell.IsTabShown = [this] { return ActiveTab() == 3; };
    // The hook returns a reference to the button's Tag, so the page can set the chosen sub-page as
    // well as read it. The written return type matters: without it the lambda would return a copy
    // and writes would be lost. Report must be a valid index into ReportPages.
    Shell.SubPageTag = [this](int Report) -> int& { return SubPageBars->ReportPages[Report].Button->Tag; };
    Shell.ShowTab = [this] {
        ReportsPanel->show();
        SubPageBars->HideUntaggedPanels(SubPageBars->ReportContentPnl);
    };
    // Both halves of a switch run in one hook here: first the change is begun with the target's
    // button, then its page and tool panel are shown. The risk desk and coverage pages get the
    // halves as two hooks and must call them in this order themselves.
    Shell.SwitchToSubPage = [this](int Report) {
        TSubPageBars& Bars = *SubPageBars;
        Bars.BeginSubPageSwitch(Bars.ReportPages[Report].Button);
        Bars.ShowSubPagePanel(Bars.ReportPages[Report].Page, Bars.ReportPages[Report].ToolPanel,
                              Bars.ReportsStatusPnl);
    };
    Shell.SortManager = [this] { return Paging ? Paging->SortManager() : nullptr; };
    Shell.ServerPaging = [this] { return Paging ? Paging->ServerPaging() : nullptr; };
    Shell.Paginator = [this] { return Paging ? Paging->Paginator() : nullptr; };
    Shell.GridTypeInView = [this] { return getGridTypeOnActiveTabIndex(ActiveTab()); };
    Shell.UpdateAutomaticSort = [this](bool IsAutomatic) {
        if (Paging)
            Paging->UpdateAutomaticSort(IsAutomatic);
    };
    Shell.SetFilters = [this](TGridType GridType) {
        if (Paging)
            Paging->SetFilters(GridType);
    };
    // A null grid stands for a view without paging and just hides the paginator panel. That branch
    // works without Paging, while the branch with a grid uses it untested and so needs it to
    // exist.
    Shell.ShowPaginatorOnGrid = [this](TStringGrid* Grid) {
        if (Grid)
            Paging->ShowPaginatorOnGrid(Grid);
        else
            PaginatorPnl->hide();
    };
    // Two things may be missing, Paging and the control within it, and the reset is skipped in
    // either case.
    Shell.ResetPageCount = [this] {
        if (Paging && Paging->PaginationControl)
            Paging->PaginationControl->SetPageCount(1);
    };
    Shell.SetAccountsCountText = [this](const QString& Text) { AccountsCountLbl->setText(Text); };
    Shell.EnterStopRefreshGrid = [this] { Refresh->EnterStopRefreshGrid(); };
    Shell.ExitStopRefreshGrid = [this] { Refresh->ExitStopRefreshGrid(); };
    Shell.ShowPreloader = [this](int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) {
        StatusBar->ShowPreloader(TimeoutMs, ShowAfterMs, std::move(OnTimeout));
    };
    Shell.ShowNotification = [this] { StatusBar->ShowNotification(); };
    // The placeholder is handled by the account pages for this page's search edits too, so that
    // one class both shows it and recognises it. AccountPages must exist before these hooks run.
    Shell.ShowSearchPlaceholder = [this](QLineEdit* Edit) { AccountPages->ShowSearchPlaceholder(Edit); };
    Shell.ClearSearchPlaceholder = [this](QLineEdit* Edit) { AccountPages->ClearSearchPlaceholder(Edit); };
    // The function is called without an object, so its address is enough, and this test works even
    // before AccountPages exists.
    Shell.IsSearchPlaceholderShown = &TAccountPages::IsSearchPlaceholderShown;
    Shell.SelectCurrentUserInGrid = [this](TStringGrid* Grid, int ARow) {
        AccountPages->SelectCurrentUserInGrid(Grid, ARow);
    };
    ReportsPage = std::make_unique<TReportsPage>(
        *FPageContext,
        TReportsPage::TRecords{Filters.FilterReportTrade, Filters.FilterReportAccount,
                               Filters.FilterReportGroup, Filters.ProfitReportTrade, Filters.SearchFields},
        std::move(Shell), this);
}

// The risk desk and what it asks of the shell.
void TMainForm::MakeRiskDeskPage() {
    TRiskDeskPage::THooks Hooks;
    // The risk desk's sub-pages share the CoveragePages array with the coverage pages and begin at
    // index 4: its sub-page 0 is entry 4, and sub-page 2 is entry 6. Inserting a coverage sub-page
    // before them shifts this offset in all three hooks that use it.
    Hooks.IsSubPageChosen = [this](int SubPage) {
        return SubPageBars->CoveragePages[4 + SubPage].Button->Tag == 1;
    };
    Hooks.BeginSubPageSwitch = [this](int SubPage) {
        SubPageBars->BeginSubPageSwitch(SubPageBars->CoveragePages[4 + SubPage].Button);
    };
    // The tool panel is shown within CoverageStatusPnl, the same strip the coverage pages use.
    Hooks.ShowSubPagePanel = [this](int SubPage) {
        const TSubPage& S = SubPageBars->CoveragePages[4 + SubPage];
        SubPageBars->ShowSubPagePanel(S.Page, S.ToolPanel, SubPageBars->CoverageStatusPnl);
    };
    Hooks.UpdateAutomaticSort = [this](bool IsAutomatic) {
        if (Paging)
            Paging->UpdateAutomaticSort(IsAutomatic);
    };
    Hooks.EnterStopRefreshGrid = [this] { Refresh->EnterStopRefreshGrid(); };
    Hooks.ExitStopRefreshGrid = [this] { Refresh->ExitStopRefreshGrid(); };
    Hooks.RefreshOnMessage = [this](int Code) { Refresh->RefreshOnMessage(Code); };
    Hooks.SetStatusPanelText = [this](int Panel, const QString& Text) {
        StatusBar->SetStatusPanelText(Panel, Text);
    };
    Hooks.ShowPreloader = [this](int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) {
        StatusBar->ShowPreloader(TimeoutMs, ShowAfterMs, std::move(OnTimeout));
    };
    Hooks.HidePreloader = [this] { StatusBar->HidePreloader(); };
    Hooks.IsSearchPlaceholderShown = [](const QLineEdit* Edit) {
        return TAccountPages::IsSearchPlaceholderShown(Edit);
    };
    Hooks.ShowSearchPlaceholder = [this](QLineEdit* Edit) { AccountPages->ShowSearchPlaceholder(Edit); };
    Hooks.ClearSearchPlaceholder = [this](QLineEdit* Edit) { AccountPages->ClearSearchPlaceholder(Edit); };
    // The selection is asked of the positions pane at each call, so the risk desk sees the option
    // chosen now and keeps no copy that could go stale.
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
    // Coverage and the risk desk share tab 5, so this being true does not tell which of the two is
    // in view; the Tag of the sub-page buttons does.
    Hooks.IsTabShown = [this] { return ActiveTab() == 5; };
    // SubPage is the index into CoveragePages as it stands, without the offset of 4 that the risk
    // desk's hooks add.
    Hooks.BeginSubPageSwitch = [this](int SubPage) {
        SubPageBars->BeginSubPageSwitch(SubPageBars->CoveragePages[SubPage].Button);
    };
    Hooks.ShowSubPagePanel = [this](int SubPage) {
        const TSubPage& S = SubPageBars->CoveragePages[SubPage];
        SubPageBars->ShowSubPagePanel(S.Page, S.ToolPanel, SubPageBars->CoverageStatusPnl);
    };
    Hooks.UpdateAutomaticSort = [this](bool IsAutomatic) {
        if (Paging)
            Paging->UpdateAutomaticSort(IsAutomatic);
    };
    Hooks.SortManager = [this] { return Paging ? Paging->SortManager() : nullptr; };
    Hooks.ServerPaging = [this] { return Paging ? Paging->ServerPaging() : nullptr; };
    Hooks.ShowPaginatorOnGrid = [this](TStringGrid* Grid) {
        if (Grid)
            Paging->ShowPaginatorOnGrid(Grid);
        else
            PaginatorPnl->hide();
    };
    Hooks.SetFilters = [this](TGridType GridType) {
        if (Paging)
            Paging->SetFilters(GridType);
    };
    Hooks.HidePreloader = [this] { StatusBar->HidePreloader(); };
    Hooks.EnterStopRefreshGrid = [this] { Refresh->EnterStopRefreshGrid(); };
    Hooks.ExitStopRefreshGrid = [this] { Refresh->ExitStopRefreshGrid(); };
    Hooks.RefreshOnMessage = [this](int Code) { Refresh->RefreshOnMessage(Code); };
    Hooks.SetStatusPanelText = [this](int Panel, const QString& Text) {
        StatusBar->SetStatusPanelText(Panel, Text);
    };
    // Setting the minimum leaves the layout free to make the strip taller. The risk desk shows its
    // tools in the same strip, so the height set here applies there as well until it is set again.
    Hooks.SetToolStripHeight = [this](int Height) {
        SubPageBars->CoverageStatusPnl->setMinimumHeight(Height);
    };
    Hooks.ShowBottomBorder = [this](bool Visible) { BottomBorderPanel->setVisible(Visible); };
    // The reports page writes to this label too, so it shows whatever was written last, and a page
    // has to set it again when it comes into view.
    Hooks.SetAccountsCountText = [this](const QString& Text) { AccountsCountLbl->setText(Text); };
    // The label belongs to the symbols page and may not have been created yet, in which case the
    // count is dropped.
    Hooks.SetHedgeSymbolsCountText = [this](const QString& Text) {
        if (SymbolsPage->HedgeSymbolsCountLbl)
            SymbolsPage->HedgeSymbolsCountLbl->setText(Text);
    };
    Hooks.ShowRowsPerPage = [this](TGridType GridType) { AccountPages->ShowRowsPerPage(GridType); };
    Hooks.DowloadBtnClick = [this] { AccountPages->DowloadBtnClick(); };
    // A dialog set on the account pages takes precedence here as well, so replacing it once covers
    // both users. It is looked up at each call, which lets it be replaced after the coverage page
    // is made. Start and End are passed by reference and carry the chosen period back.
    Hooks.PeriodDialog = [this](TDateTime& Start, TDateTime& End) {
        if (AccountPages->PeriodDialog)
            return AccountPages->PeriodDialog(Start, End);
        return ShowPeriodDateDialog(this, Session().RealServerTime, Start, End);
    };
    Hooks.FillRiskDeskFilterControls = [this](int Kind) { RiskDeskPage->FillFilterControls(Kind); };
    // FilterCoverageHedgePositions is a member of the window itself, while the other records given
    // here belong to Filters.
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
    Hooks.IsAdminConnect = [this] { return Controls->IsAdminConnect; };
    Hooks.SelectSymbolRow = [this](TStringGrid* Grid, int Row) { SymbolsPage->SelectSymbolRow(Grid, Row); };
    Hooks.FocusActiveSearchEdit = [this] { AccountPages->FocusActiveSearchEdit(); };
    // One hook serves both directions: true enters the hold and false leaves it. A caller that
    // passes true must pass false later, also when its work fails.
    Hooks.HoldRefresh = [this](bool Hold) {
        Hold ? Refresh->EnterStopRefreshGrid() : Refresh->ExitStopRefreshGrid();
    };
    AdminReferencePages = std::make_unique<TAdminReferencePages>(*FPageContext, Filters.FilterRestoreAccounts,
                                                                 std::move(Hooks), this);
}

// The administrator's server pages and what they ask of the shell.
void TMainForm::MakeServerPages() {
    TAdminServerPages::THooks Hooks;
    // The move happens only while the prototype-servers page is the chosen one and the
    // restore-accounts button is there to go to. isHidden asks whether that button itself was
    // hidden; isVisible would also be false when merely a parent is not shown. Going through the
    // click handler runs the same switch as a user's click.
    Hooks.LeavePrototypeServersPage = [this] {
        const TSubPage* Page = SubPageBars->FindSubPage(QStringLiteral("PrototypeServersButtonPnl"));
        const TSubPage* Restore = SubPageBars->FindSubPage(QStringLiteral("RestoreAccountsButtonPnl"));
        if (Page && Page->Button->Tag == 1 && Restore && !Restore->Button->isHidden())
            SubPageBars->SubPageButtonClick(Restore->Button);
    };
    // The sort column is kept on the reference pages, since the sort below is carried out there
    // and receives just the grid.
    Hooks.RememberSortColumn = [this](int Column) { AdminReferencePages->FSortOptionSettingIndex = Column; };
    Hooks.SortByOptionSettingColumn = [this](TStringGrid* Grid) {
        AdminReferencePages->SortByOptionSettingColumn(Grid);
    };
    Hooks.ServerRestarting = [this] { AdminReferencePages->RestoreAccountsLoadBtn->setEnabled(false); };
    // This page is made without the window as an argument, unlike the others, and is held by the
    // unique_ptr.
    ServerPages = std::make_unique<TAdminServerPages>(*FPageContext, std::move(Hooks));
}

// The symbols page's controls, once the menus and sub-page bars exist.
void TMainForm::LinkSymbolsPage() {
    TSymbolsPage::TLinks Links;
    // The result is used without a null test, as is the lookup of the coverage symbols below, so
    // the sub-page bars must already contain both entries under exactly these names.
    const TSubPage* AdminSymbols = SubPageBars->FindSubPage(QStringLiteral("AdminSymbolsButtonPnl"));
    Links.AdminSymbolsPnl = AdminSymbols->Page;
    Links.AdminSymbolsGrid = AdminSymbols->Grid;
    Links.CoveragePnl = CoveragePnl;
    Links.CoverageSymbolsStatusPnl =
        SubPageBars->FindSubPage(QStringLiteral("CoverageSymbolsButtonPnl"))->ToolPanel;
    // The pointer is taken now and not asked for again, so the coverage page must have its grid
    // before this method runs.
    Links.HedgeSymbolsGrid = CoveragePage->HedgeSymbolsGrid();
    Links.AAddQuote = Controls->ActionByName(QStringLiteral("AAddQuote"));
    Links.AChangeSymbol = Menus->AChangeSymbol;
    Links.AEditHedgeSymbols = Controls->ActionByName(QStringLiteral("AEditHedgeSymbols"));
    SymbolsPage->CreateControls(Links);
}

// The reports page's filter bars and popups, once the menus exist.
void TMainForm::LinkReportsPage() {
    TReportsPage::TLinks Links;
    Links.ReportAccountPopup = Controls->MenuByName(QStringLiteral("ReportAccountPopup"));
    Links.ReportTradePopup = Controls->MenuByName(QStringLiteral("ReportTradePopup"));
    // The submenu is looked for inside its own popup, which needs the popup to exist. Without the
    // popup the link keeps its initial value.
    if (Links.ReportTradePopup)
        Links.ProfitReportTradeMenuItem =
            Links.ReportTradePopup->findChild<QMenu*>(QStringLiteral("ProfitReportTradeMenuItem"));
    Links.ProfitinMoneyReportTradeMenuItem =
        Controls->ActionByName(QStringLiteral("ProfitinMoneyReportTradeMenuItem"));
    Links.ProfitInPipsReportTradeMenuItem =
        Controls->ActionByName(QStringLiteral("ProfitInPipsReportTradeMenuItem"));
    Links.AClientOperation = Menus->AClientOperation;
    Links.ARecoverToPosition = Controls->ActionByName(QStringLiteral("ARecoverToPosition"));
    Links.ARecoverAssets = Controls->ActionByName(QStringLiteral("ARecoverAssets"));
    Links.AReportModifyOperation = Controls->ActionByName(QStringLiteral("AReportModifyOperation"));
    // The account tabs' popup is shared rather than duplicated, so the search fields chosen there
    // and here come from one menu. It must have been created before this method is called.
    Links.SearchFilterFieldsPopup = AccountPages->SearchFilterFieldsPopup;
    ReportsPage->Create(Links);
}

// The coverage pages' grid menus and the window's actions they run, once the menus exist.
void TMainForm::LinkCoveragePage() {
    TCoveragePage::TLinks Links;
    // Rows are matched to ProfitMenus by position, so their order is significant and a new menu
    // needs a row at its own index. Within a row all three are plain strings, and a swapped pair
    // would compile. The uneven spellings are lookup keys and must equal the objects' names.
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
    // The loop runs to the size of the target array, so the table needs at least that many rows.
    // findChild searches the whole window and returns null for a name it does not find.
    for (std::size_t I = 0; I < Links.ProfitMenus.size(); ++I)
        Links.ProfitMenus[I] = {findChild<QMenu*>(QLatin1String(Profit[I].Menu)),
                                findChild<QAction*>(QLatin1String(Profit[I].Money)),
                                findChild<QAction*>(QLatin1String(Profit[I].Points))};
    Links.CoveragePop = Controls->MenuByName(QStringLiteral("CoveragePop"));
    Links.ChangeStrategyMI = findChild<QAction*>(QStringLiteral("ChangeStrategyMI"));
    Links.AChangeClientGroup = Controls->ActionByName(QStringLiteral("AChangeClientGroup"));
    Links.AChangeStrategy = Controls->ActionByName(QStringLiteral("AChangeStrategy"));
    Links.CoveragePositionsPopup = Controls->MenuByName(QStringLiteral("CoveragePositionsPopup"));
    Links.AutoSizeCoveragePositionsMI = findChild<QAction*>(QStringLiteral("AutoSizeCoveragePositionsMI"));
    CoveragePage->Create(Links);
}

// The grid heads and their popups, once the menus exist, and the profile's hooks of layouts and filters.
void TMainForm::CreateGridMenus() {
    // The three pages are dereferenced here and not inside a hook, so they must be made before
    // this call. The hooks are filled by position, and the last two both take and return nothing:
    // swapping them would compile and apply the wrong column rights.
    GridHeads = std::make_unique<TMainGridHeads>(
        *FPageContext, *this, TMainGridHeads::TPages{*ReportsPage, *PositionsPane, *RiskDeskPage},
        TMainGridHeads::THooks{[this](const QString& Name) { return Controls->GridByName(Name); },
                               [this](const QString& Name) { return Controls->MenuByName(Name); },
                               [this] { return FProFile.get(); },
                               [this] { Controls->ApplyRowButtonColumnRights(); },
                               [this] { Controls->ApplyCheckBoxColumnRights(); }});
    GridHeads->CreateGridMenus();
    // Grid layouts are applied first, then the splitters. findChildren also returns splitters
    // within dialogs that have this window as parent, and the window() test leaves those out, so a
    // main-window layout is not applied to them.
    FProfileState.LoadGridLayouts = [this](const TOptionsSection& Root) {
        GridHeads->ApplyGridLayouts(&Root);
        // The accounts over their positions, the coverage accounts over theirs: split as left.
        for (QSplitter* Splitter : findChildren<QSplitter*>())
            if (Splitter->window() == this)
                RestoreSplitterFromGridLayouts(Splitter, &Root);
    };
    FProfileState.SaveGridLayouts = [this](TOptionsSection& Root) { GridHeads->SaveGridLayouts(Root); };
    // Loading changes just the records. The other pages' lists follow when ShowOtherPagesFilters
    // runs, and FilterCoverageHedgePositions is not among the records loaded or saved here. The
    // leading :: selects the free functions.
    FProfileState.LoadFilters = [this](const TOptionsSection& Root) { ::LoadFilters(Root, Filters); };
    FProfileState.SaveFilters = [this](TOptionsSection& Root) { ::SaveFilters(Root, Filters); };
    // The panel is resized after its text is set, so that the resizing works with the new server
    // name rather than the previous one.
    FProfileState.ShowLastServer = [this](const QString& ServerName) {
        StatusBar->SetStatusPanelText(1, ServerName);
        StatusBar->ResizeStatusBar();
    };
}

// --- The trade, account history and export actions ---

void TMainForm::CreateTradeActions() {
    // TradeActions has to exist already, since this method only hands it its actions. Several of
    // them, such as ARecoverToPosition, are also given to other pages, so they are not private to
    // the trade code.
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
    // The order of the two steps matters: the index is read after ClickedRowSymbol has run, so
    // that it goes with the row just looked up. The symbol is returned and the index travels back
    // through the reference, which saves the trade code from knowing the positions pane.
    TradeActions->Create(A, [this](const Structure::TTrader& Trader, int& OrderIndex) {
        Structure::TSymbol* Symbol = PositionsPane->ClickedRowSymbol(Trader);
        OrderIndex = PositionsPane->FCurrentOrderIndex;
        return Symbol;
    });
    // The positions pane and the coverage page open the trading dialogs through the actions.
    TTradeActions* Trade = TradeActions.get();
    // The openers hold the plain pointer, not the window, so this TradeActions object must live as
    // long as they can be called. Replacing it would mean running this method again. The opener's
    // number is not needed and is ignored.
    PositionsPane->Openers.NewMarketOrder = [Trade](int) { Trade->ShowNewMarketOrderForm(); };
    auto Modify = [Trade](int TraderID, int OrderID, bool IsPendingOrder) {
        Trade->ChangePositionOrOrder(TraderID, OrderID, IsPendingOrder);
    };
    auto Close = [Trade](int TraderID, int OrderID, bool IsPendingOrder) {
        Trade->CloseOrder(TraderID, OrderID, IsPendingOrder);
    };
    // The same two handlers are copied into both pages, so a position is changed or closed in one
    // way wherever it is opened. IsPendingOrder goes along because the order number alone does not
    // say which kind is meant.
    PositionsPane->Openers.ChangePositionOrOrder = Modify;
    PositionsPane->Openers.CloseOrder = Close;
    // The coverage page may be absent here, and then just the positions pane is linked. If it is
    // made later, this method does not reach it, so it should be made first.
    if (CoveragePage) {
        CoveragePage->Openers.ChangePositionOrOrder = Modify;
        CoveragePage->Openers.ClosePositionOrDeletePendingOrder = Close;
    }
}

// Makes the operation editor's actions, links them to the menus, then lets the trade report open
// the same editor. Menus, Controls and ReportsPage must exist. Running it again replaces the
// object and, at the end, also the pointer held by the report's hook.
void TMainForm::CreateOperationActions() {
    FOperationActions = std::make_unique<TOperationActions>(*FPageContext, this);
    TOperationActions::TActions A;
    A.AClientOperation = Menus->AClientOperation;
    A.ANewOperation = Controls->ActionByName(QStringLiteral("ANewOperation"));
    A.ModifyOperationAct = Controls->ActionByName(QStringLiteral("ModifyOperationAct"));
    A.DeleteOperationAct = Controls->ActionByName(QStringLiteral("DeleteOperationAct"));
    A.ARecoverToPosition = Controls->ActionByName(QStringLiteral("ARecoverToPosition"));
    FOperationActions->Create(A);
    // The trade report's change of a closed trade opens the same editor.
    TOperationActions* Operations = FOperationActions.get();
    ReportsPage->ShowChangeOperation = [Operations](const TDealParams& Params) {
        Operations->ShowChangeOperation(Params);
    };
}

// Gives the exports a lookup from a grid type to its grid, period and menu items, so that a new
// exportable grid needs just one more row in the table.
void TMainForm::CreateGridExports() {
    TGridExports::THooks Hooks;
    Hooks.Source = [this](TGridType GridType) {
        struct TEntry {
            TGridType Type;
            TStringGrid* Grid;
            const char *HtmlItem, *XlsxItem;
            const TDateFilter* Period;
        };
        // The table is built on each call because its grids are read from the pages at that
        // moment; made static, it would keep the first pointers. The HTML name comes before the
        // XLSX name, and a swapped pair would compile but exchange the formats. The groups grid
        // has no period, so its null pointer must be allowed for.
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
        // A type without a row gets this source back as it was created, so the caller has to
        // expect one with no menu items.
        TGridExports::TSource Source;
        for (const TEntry& E : Entries)
            if (E.Type == GridType) {
                Source.Grid = E.Grid;
                // The period is a pointer into the filter record, not a copy, so an export sees
                // the dates as they stand when it reads them.
                Source.Period = E.Period;
                // All actions with the name are collected, not just the first, so each of several
                // menu items with that name is served. No match gives an empty list.
                Source.HtmlItems = findChildren<QAction*>(QLatin1String(E.HtmlItem));
                Source.XlsxItems = findChildren<QAction*>(QLatin1String(E.XlsxItem));
            }
        return Source;
    };
    // Without a tab bar the caption is empty. With a bar that has no tabs, currentIndex is -1 and
    // tabText returns an empty string for it, so that case needs no test.
    Hooks.ActiveTabCaption = [this] {
        return BookmarksTabSet ? BookmarksTabSet->tabText(BookmarksTabSet->currentIndex()) : QString();
    };
    FGridExports = std::make_unique<TGridExports>(*FPageContext, std::move(Hooks), this);
    // Create follows once the hooks are in place. The source hook dereferences the risk desk,
    // coverage, account and reports pages, so all four must exist before the first lookup.
    FGridExports->Create();
}
