// Tabs: the tab in view, the content panel, grid type and grid of the page in view (from the chosen
// pages of the sub-page bars), and the grid in view fitted to the window's width.

#include "main/MainForm.h"
#include "main/parts/MainAnalytics.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "main/parts/SubPageIndexes.h"

#include "main/pages/AccountPages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "platform/grid/StringGrid.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>

namespace {
// These values index AdministratorPages directly, so their order must match the order in which
// that list is filled, from apMonitor at 0 to apPrototypeServers at 13. Lookups by these values
// have no bounds check, so the list must hold all of these pages before a tab is shown.
enum : int {
    apMonitor,
    apMainSettings,
    apDataFeeds,
    apIPAccess,
    apSymbols,
    apSymbolGroups,
    apHolidays,
    apGroups,
    apManagers,
    apPlugins,
    apOptions,
    apJournals,
    apRestoreAccounts,
    apPrototypeServers
};
} // namespace

int TMainForm::ActiveTab() const {
    return BookmarksTabSet->currentIndex();
}

// Moves the tab bar without emitting its change signal, so nothing connected to it runs; a caller
// that wants the page changed as well has to call ViewTab. The blocker puts the earlier signal
// state back when it leaves scope.
void TMainForm::SetActiveTab(int Index) {
    const QSignalBlocker Block(BookmarksTabSet);
    BookmarksTabSet->setCurrentIndex(Index);
}

// Tabs 3 and 5 hold several pages, so their type comes from the chosen sub-page; the others read
// it from the table. Tab 6 falls outside both and gives sEmpty, unlike in GetAutoSizeGridType,
// which looks through the administrator pages.
TGridType TMainForm::getGridTypeOnActiveTabIndex(int ActiveTabIndex) const {
    static const TGridType Fixed[] = {sRegistration, sOnline, sTrade, sEmpty, sSymbols};
    if (ActiveTabIndex == 3 || ActiveTabIndex == 5) {
        const TSubPage* Page = SubPageBars->ChosenPageOfTab(ActiveTabIndex);
        return Page ? Page->GridType : sEmpty;
    }
    return ActiveTabIndex >= 0 && ActiveTabIndex < 5 ? Fixed[ActiveTabIndex] : sEmpty;
}

// The grid counterpart of getGridTypeOnActiveTabIndex; callers must expect nullptr for a tab
// without a grid or chosen page. AccountPages and SymbolsPage are read on every call, whatever the
// tab, so both must exist before the first one.
TStringGrid* TMainForm::GetGridOnActiveTabIndex(int ActiveTabIndex) const {
    TStringGrid* const Fixed[] = {AccountPages->RegistrationGrid, AccountPages->OnlineGrid,
                                  AccountPages->TradeGrid, nullptr, SymbolsPage->SymbolsGrid()};
    switch (ActiveTabIndex) {
    case 3:
    case 5: {
        const TSubPage* Page = SubPageBars->ChosenPageOfTab(ActiveTabIndex);
        return Page ? Page->Grid : nullptr;
    }
    case 6:
        return SubPageBars->AdministratorPages[apJournals].Button->Tag == 1 ? ServerPages->JournalsGrd()
                                                                            : nullptr;
    default:
        return ActiveTabIndex >= 0 && ActiveTabIndex < 5 ? Fixed[ActiveTabIndex] : nullptr;
    }
}

// Reads the type from the Tag of the sub-page buttons, where 1 marks the chosen page. For reports
// and coverage the first match in the chain wins; a chosen risk desk page matches none and gives
// sEmpty.
TGridType TMainForm::GetAutoSizeGridType(int TabIndex) const {
    auto Chosen = [](const QList<TSubPage>& Pages, int Index) { return Pages[Index].Button->Tag == 1; };
    const QList<TSubPage>& ReportPages = SubPageBars->ReportPages;
    const QList<TSubPage>& CoveragePages = SubPageBars->CoveragePages;
    const QList<TSubPage>& AdministratorPages = SubPageBars->AdministratorPages;
    switch (TabIndex) {
    case 0:
        return sRegistration;
    case 1:
        return sOnline;
    case 2:
        return sTrade;
    case 3:
        return Chosen(ReportPages, rpGroup)     ? sReportGroup
               : Chosen(ReportPages, rpTrade)   ? sReportTrade
               : Chosen(ReportPages, rpAccount) ? sReportAccount
                                                : sEmpty;
    case 4:
        return sSymbols;
    case 5:
        return Chosen(CoveragePages, cpSymbols)          ? sHedgeSymbols
               : Chosen(CoveragePages, cpHedgePositions) ? sCoverageHedgePositions
               : Chosen(CoveragePages, cpPositions)      ? sCoveragePositions
               : Chosen(CoveragePages, cpAccounts)       ? sHedgeAssets
                                                         : sEmpty;
    case 6: {
        // Later entries win, in the order the window tests them.
        static const int Order[] = {apIPAccess,     apDataFeeds, apMainSettings,     apMonitor,
                                    apManagers,     apGroups,    apSymbols,          apHolidays,
                                    apSymbolGroups, apJournals,  apPrototypeServers, apRestoreAccounts,
                                    apPlugins,      apOptions};
        // With apMonitor and apJournals both tagged, the monitor's type is stored first and then
        // replaced by the journals' type, which comes later in the order; with none tagged sEmpty
        // stays. The loop must therefore run to its end.
        TGridType Result = sEmpty;
        for (int Index : Order)
            if (Chosen(AdministratorPages, Index))
                Result = AdministratorPages[Index].GridType;
        return Result;
    }
    default:
        return sEmpty;
    }
}

// Starts from a blank window: panels, page bar and fold controls are hidden first, then the case
// for the tab shows what it needs. A new tab's panel has to join the hide list, or it stays
// visible beside the next tab.
void TMainForm::ViewTab(int Index, bool IsNeedSendMetric) {
    for (QWidget* Tab :
         {RegistrationPanel, OnlinePanel, TradePanel, ReportsPanel, SymbolsPage->SymbolsPanel, CoveragePnl,
          AdministratorPanel, PositionsPane->CurrentPositionsPanel, AdvPnlUnhide, PaginatorPnl})
        Tab->hide();
    if (Paging->PaginationControl)
        Paging->PaginationControl->SetPageCount(1);
    MainFormBottomPnl->show();
    BottomBorderPanel->hide();
    // The accounts counter of an account tab: the records of its local pages, or the total the
    // server reported for its pages.
    auto ShowAccountsCount = [this](TGridType GridType) {
        // Stays 0 when the paginator or its entry for this grid is missing, so the label still
        // gets a number: 250 records read as the caption followed by ": 250".
        int Count = 0;
        if (Session().LocalPagination) {
            const TPagination* Page =
                Paging->Paginator() ? Paging->Paginator()->Pagination(GridType) : nullptr;
            Count = Page ? Page->RecordCount : 0;
        } else if (const TPaginationSortSave* Entry =
                       Paging->ServerPaging() ? Paging->ServerPaging()->Entry(GridType) : nullptr) {
            Count = Entry->FullRecordsCount;
        }
        AccountsCountLbl->setText(cSPAccounts + QStringLiteral(": %1").arg(Count));
    };
    switch (Index) {
    case 0:
    case 1: {
        // Each account tab keeps its own server page; switching asks for the page of this one.
        if (TServerPaginator* SP = Paging->ServerPaging())
            SP->ChanceGrid(Index == 0 ? sRegistration : sOnline);
        ShowAccountsCount(Index == 0 ? sRegistration : sOnline);
        StatusBar->SetStatusPanelText(0, QString());
        (Index == 0 ? RegistrationPanel : OnlinePanel)->show();
        Paging->ShowPaginatorOnGrid(Index == 0 ? AccountPages->RegistrationGrid : AccountPages->OnlineGrid);
        Refresh->RefreshOrAddQueueGrid(Index == 0 ? sRegistration : sOnline);
        break;
    }
    case 2: {
        if (TServerPaginator* SP = Paging->ServerPaging())
            SP->ChanceGrid(sTrade);
        StatusBar->SetStatusPanelText(0, QString());
        TradePanel->show();
        Paging->ShowPaginatorOnGrid(AccountPages->TradeGrid);
        // The fold state lives in the dynamic property Tag of AdvPnlUnhide; if it was never set,
        // it reads as 0, unfolded. The positions pane and its border are shown only when unfolded,
        // and AdvPnlUnhide only when folded.
        const bool Folded = AdvPnlUnhide->property("Tag").toInt() != 0;
        PositionsPane->CurrentPositionsPanel->setVisible(!Folded);
        BottomBorderPanel->setVisible(!Folded);
        AdvPnlUnhide->setVisible(Folded);
        ShowAccountsCount(sTrade);
        Refresh->RefreshOrAddQueueGrid(sTrade);
        Refresh->RefreshOrAddQueueGrid(sPositions);
        break;
    }
    case 3:
        ReportsPage->ViewReportsTab();
        break;
    case 4:
        StatusBar->SetStatusPanelText(0, QString());
        SymbolsPage->SymbolsCountLbl->setText(cMFTotal +
                                              QStringLiteral(": %1").arg(Session().Data->Symbols()->Count()));
        SymbolsPage->SymbolsPanel->show();
        Refresh->RefreshOrAddQueueGrid(sSymbols);
        break;
    case 5:
        StatusBar->SetStatusPanelText(0, QString());
        CoveragePnl->show();
        ViewCoverageTab();
        break;
    case 6:
        StatusBar->SetStatusPanelText(0, QString());
        AdministratorPanel->show();
        ViewAdministratorTab();
        break;
    default:
        break;
    }
    AccountPages->UpdateSelectedAccountsLabel();
    // A tab the user chose is a page view of the analytics client (the report tab whatever report).
    if (IsNeedSendMetric && Analytics->IsCanSendYaMetric())
        if (const QString Event = TMainAnalytics::TabUsageEvent(Index); !Event.isEmpty())
            Analytics->YaMetricRealize(QStringLiteral("localhost"), QString(), Event);
    // Runs after the switch because ViewCoverageTab may tag a default page on the first visit;
    // asked earlier, the grid type could be that of no page, sEmpty.
    AccountPages->ShowRowsPerPage(getGridTypeOnActiveTabIndex(Index));
}

// Right 206 decides between two layouts. With it, the full button bar is shown and the tagged page
// opens; without it, the user gets the smaller bar and the coverage positions page alone, whatever
// was tagged before.
void TMainForm::ViewCoverageTab() {
    TSubPageBars& Bars = *SubPageBars;
    QList<TSubPage>& CoveragePages = Bars.CoveragePages;
    Bars.HideUntaggedPanels(Bars.CoverageContentPnl);
    const bool FullBar = Session().Access.IsInRights(206);
    Bars.CoverageTabsPnl->setVisible(FullBar);
    Bars.AdminCoverageTabsPnl->setVisible(!FullBar);
    TServerPaginator* SP = Paging->ServerPaging();
    if (FullBar) {
        bool AnyChosen = false;
        for (const TSubPage& S : CoveragePages)
            AnyChosen = AnyChosen || S.Button->Tag != 0;
        if (!AnyChosen)
            CoveragePages[Session().UseOnlyOptions ? cpPositions : cpAccounts].Button->Tag = 1;
        // The coverage pages' filter controls, page bar and server page before they are queued.
        CoveragePage->FillCoverageFilterControls(-1);
        for (int Kind : {cpAccounts, cpSymbols, cpHedgePositions, cpPositions, cpRiskDeskDeals,
                         cpRiskDeskAccounts, cpRiskDeskSymbols}) {
            if (CoveragePages[Kind].Button->Tag != 1)
                continue;
            CoveragePage->FillCoverageFilterControls(Kind);
            // Symbols and the risk desk pages need only their filter controls, so neither the
            // server page nor the page bar is touched for them. The comparison relies on the risk
            // desk kinds being numbered from cpRiskDeskDeals upwards, with the other kinds below
            // it.
            if (Kind == cpSymbols || Kind >= cpRiskDeskDeals)
                break;
            const TGridType GridType = CoveragePages[Kind].GridType;
            if (SP)
                SP->ChanceGrid(GridType);
            Paging->ShowPaginatorOnGrid(CoveragePages[Kind].Grid);
            // With the symbols gone at the break above, this leaves the two positions pages. Under
            // server paging their totals come from the values stored in the session.
            if (Kind != cpAccounts && !Session().LocalPagination)
                Refresh->FillSummaryLinePositionsInfo(Session().PaginationPositionsTotalProfit,
                                                      Session().PaginationPositionsTotalVolume);
            break;
        }
        Bars.ShowFirstChosenPage(CoveragePages, Bars.CoverageStatusPnl);
        for (int Kind : {cpRiskDeskDeals, cpRiskDeskAccounts, cpRiskDeskSymbols}) {
            if (CoveragePages[Kind].Button->Tag != 1)
                continue;
            RiskDeskPage->ShowAsFirstChosen(CoveragePages[Kind].GridType);
            // The deals' totals row stands in the status bar while the page is in view.
            if (Kind == cpRiskDeskDeals)
                StatusBar->ShowLastRowInStatusBar(RiskDeskPage->RiskDeskDealsGrd());
            break;
        }
        // The border follows the hedge assets panel. isHidden looks at the panel's own flag, while
        // isVisible would also be false whenever a parent is not on screen.
        if (CoveragePages[cpAccounts].Button->Tag == 1)
            BottomBorderPanel->setVisible(!CoveragePage->HedgeAssetsPanel()->isHidden());
        return;
    }
    // The button of the smaller bar and the page's own button in CoveragePages are both selected,
    // since the other methods here look for the chosen page through CoveragePages.
    Bars.SelectSubPageButton(Bars.AdminCoveragePositionsButtonPnl);
    TSubPage& Positions = CoveragePages[cpPositions];
    Bars.SelectSubPageButton(Positions.Button);
    Bars.ShowSubPagePanel(Positions.Page, Positions.ToolPanel, Bars.CoverageStatusPnl);
    CoveragePage->FillCoverageFilterControls(cpPositions);
    // Only server paging needs this. The filters are set before ChanceGrid so that they are in
    // place when it switches the server page to these positions.
    if (!Session().LocalPagination && SP) {
        Paging->SetFilters(sCoveragePositions);
        SP->ChanceGrid(sCoveragePositions);
    }
    Paging->ShowPaginatorOnGrid(CoveragePage->CoveragePositionsGrd());
    Refresh->RefreshOrAddQueueGrid(sCoveragePositions);
}

// Shows one page, the first tagged in the order below, and then returns. GetAutoSizeGridType and
// GetActiveContentPanel take the last tagged one in their own orders, so the three are sure to
// agree only while a single button is tagged.
void TMainForm::ViewAdministratorTab() {
    TSubPageBars& Bars = *SubPageBars;
    QList<TSubPage>& AdministratorPages = Bars.AdministratorPages;
    Bars.HideUntaggedPanels(Bars.AdministratorContentPnl);
    Bars.HideAdministratorToolButtons();
    AdministratorPages[apOptions].Button->setVisible(Session().UseOptions);
    bool AnyChosen = false;
    for (const TSubPage& S : AdministratorPages)
        AnyChosen = AnyChosen || S.Button->Tag != 0;
    if (!AnyChosen)
        AdministratorPages[apMonitor].Button->Tag = 1;
    static const int Order[] = {apMonitor, apMainSettings, apDataFeeds,       apIPAccess,        apSymbols,
                                apGroups,  apManagers,     apJournals,        apSymbolGroups,    apHolidays,
                                apOptions, apPlugins,      apRestoreAccounts, apPrototypeServers};
    for (int Index : Order) {
        TSubPage& S = AdministratorPages[Index];
        if (S.Button->Tag != 1)
            continue;
        S.Page->show();
        // A tool button without the SuperManagerOnly property reads as false and is shown to
        // everyone; one with it set to true appears just for super managers.
        for (QWidget* B : S.ToolButtons)
            B->setVisible(IsSuperManager() || !B->property("SuperManagerOnly").toBool());
        Bars.SelectSubPageButton(S.Button);
        Refresh->RefreshOrAddQueueGrid(S.GridType);
        return;
    }
}

// Falls back to the central widget when the tab gives no grid, as on tab 6 with a page other than
// the journals chosen.
QWidget* TMainForm::ActiveGridWidget() {
    if (TStringGrid* Grid = GetGridOnActiveTabIndex(ActiveTab()))
        return Grid;
    return centralWidget();
}

QString TMainForm::AccountsCountText() const {
    return AccountsCountLbl->text();
}

bool TMainForm::IsGridInView(TGridType GridType) const {
    return Refresh->IsGridInView(GridType);
}

QWidget* TMainForm::GetActiveContentPanel(int Tab) const {
    switch (Tab) {
    case 0:
        return RegistrationPanel;
    case 1:
        return OnlinePanel;
    case 2:
        return TradePanel;
    case 3:
        return ReportsPanel;
    case 4:
        return SymbolsPage->SymbolsPanel;
    case 5:
        return CoveragePnl;
    case 6: {
        // Stays the whole panel when no button is tagged. The loop has no break, so with several
        // tagged the last in list order wins.
        QWidget* Found = AdministratorPanel;
        for (const TSubPage& S : SubPageBars->AdministratorPages)
            if (S.Button->Tag == 1)
                Found = S.Page;
        return Found;
    }
    default:
        return nullptr;
    }
}

void TMainForm::AutoSizeActiveGrid() {
    // The grid in view takes the window's new width (the positions pane's too, folded or not).
    auto Fit = [](TStringGrid* Grid, TGridType GridType) {
        if (Grid)
            AutoSizeGridColumns(Grid, GridType);
    };
    const int Tab = ActiveTab();
    switch (Tab) {
    case 0:
        Fit(AccountPages->RegistrationGrid, sRegistration);
        break;
    case 1:
        Fit(AccountPages->OnlineGrid, sOnline);
        break;
    case 2:
        Fit(PositionsPane->Grid(), sPositions);
        Fit(AccountPages->TradeGrid, sTrade);
        break;
    case 4:
        Fit(SymbolsPage->SymbolsGrid(), sSymbols);
        break;
    case 3:
    case 5:
    case 6: {
        const QList<TSubPage>& Pages = Tab == 3   ? SubPageBars->ReportPages
                                       : Tab == 5 ? SubPageBars->CoveragePages
                                                  : SubPageBars->AdministratorPages;
        for (const TSubPage& S : Pages) {
            // Skips to the first tagged page; the break after the switch then ends the loop. The
            // breaks inside the switch leave only the switch.
            if (S.Button->Tag != 1)
                continue;
            switch (S.GridType) {
            // The risk desk fits itself at each rebuild; the option and plug-in lists keep theirs.
            case sRiskDeskDeals:
            case sRiskDeskAccounts:
            case sRiskDeskSymbols:
            case sOptionsSettings:
            case sPluginsSettings:
                break;
            // This page carries two grids, its own and the hedge assets grid, each fitted under
            // its own type.
            case sCoverage:
                Fit(S.Grid, sCoverage);
                Fit(CoveragePage->HedgeAssetsGrid(), sHedgeAssets);
                break;
            default:
                Fit(S.Grid, S.GridType);
                break;
            }
            break;
        }
        break;
    }
    default:
        break;
    }
}
