// Tabs, sub-page bars, and which grid type and grid the page in view shows.

#include "main/Main.h"
#include "main/MainAnalytics.h"
#include "main/MainPaging.h"
#include "main/MainStatusBar.h"
#include "main/SubPageIndexes.h"

#include "main/pages/AccountPages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/Captions.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "platform/grid/StringGrid.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>

#include <array>

namespace {
// These values index AdministratorPages directly, from 0 for apMonitor to 13 for
// apPrototypeServers, so their order has to match the order of that list. A value put in the
// middle shifts all the later ones.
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

// A page button keeps its tag in a C++ field, while other widgets keep it in the dynamic property
// "Tag". A widget without that property gives 0, so it counts as untagged.
int PanelTag(const QWidget* W) {
    if (const auto* B = qobject_cast<const TPageButton*>(W))
        return B->Tag;
    return W->property("Tag").toInt();
}
} // namespace

int TMainForm::ActiveTab() const {
    return BookmarksTabSet->currentIndex();
}

// Signals of the tab bar are blocked until the method returns, so handlers of its change signal do
// not run. A caller that also wants the page switched has to call ViewTab itself.
void TMainForm::SetActiveTab(int Index) {
    const QSignalBlocker Block(BookmarksTabSet);
    BookmarksTabSet->setCurrentIndex(Index);
}

// The result points into one of the three lists, so it stays valid only as long as that list is
// not changed. An unknown name gives nullptr.
TMainForm::TSubPage* TMainForm::FindSubPage(const QString& ButtonName) {
    for (QList<TSubPage>* Pages : {&ReportPages, &CoveragePages, &AdministratorPages})
        for (TSubPage& S : *Pages)
            if (S.Button->objectName() == ButtonName)
                return &S;
    return nullptr;
}

// Every index other than 3 is answered from the coverage pages, which is why the callers check for
// 3 or 5 first. The symbols and risk desk pages are not among those tested, so with only one of
// them chosen the result is nullptr.
const TMainForm::TSubPage* TMainForm::ChosenPageOfTab(int TabIndex) const {
    // The pages tested in this order; the first chosen one is the tab's.
    const std::pair<const QList<TSubPage>*, std::array<int, 3>> Order =
        TabIndex == 3
            ? std::pair{&ReportPages, std::array<int, 3>{rpGroup, rpTrade, rpAccount}}
            : std::pair{&CoveragePages, std::array<int, 3>{cpHedgePositions, cpPositions, cpAccounts}};
    for (int Index : Order.second)
        if ((*Order.first)[Index].Button->Tag == 1)
            return &(*Order.first)[Index];
    return nullptr;
}

// Gives sEmpty for a tab without a fixed type or a matching chosen page. For example, 4 gives
// sSymbols, while 6 and -1 (no current tab) give sEmpty. The sEmpty at position 3 of the table
// only keeps the positions aligned, since tab 3 is answered from its chosen page.
TGridType TMainForm::getGridTypeOnActiveTabIndex(int ActiveTabIndex) const {
    static const TGridType Fixed[] = {sRegistration, sOnline, sTrade, sEmpty, sSymbols};
    if (ActiveTabIndex == 3 || ActiveTabIndex == 5) {
        const TSubPage* Page = ChosenPageOfTab(ActiveTabIndex);
        return Page ? Page->GridType : sEmpty;
    }
    return ActiveTabIndex >= 0 && ActiveTabIndex < 5 ? Fixed[ActiveTabIndex] : sEmpty;
}

// Callers must expect nullptr. The table is built on each call, so AccountPages and SymbolsPage
// have to exist whatever tab is asked for.
TStringGrid* TMainForm::GetGridOnActiveTabIndex(int ActiveTabIndex) const {
    TStringGrid* const Fixed[] = {AccountPages->RegistrationGrid, AccountPages->OnlineGrid,
                                  AccountPages->TradeGrid, nullptr, SymbolsPage->SymbolsGrid()};
    switch (ActiveTabIndex) {
    case 3:
    case 5: {
        const TSubPage* Page = ChosenPageOfTab(ActiveTabIndex);
        return Page ? Page->Grid : nullptr;
    }
    // On the administrator tab only the journals page supplies a grid here.
    case 6:
        return AdministratorPages[apJournals].Button->Tag == 1 ? ServerPages->JournalsGrd() : nullptr;
    default:
        return ActiveTabIndex >= 0 && ActiveTabIndex < 5 ? Fixed[ActiveTabIndex] : nullptr;
    }
}

// Covers more pages than getGridTypeOnActiveTabIndex: with only the coverage symbols page chosen
// this gives sHedgeSymbols where the other gives sEmpty, and the administrator pages have types
// here too. The risk desk pages still give sEmpty.
TGridType TMainForm::GetAutoSizeGridType(int TabIndex) const {
    auto Chosen = [](const QList<TSubPage>& Pages, int Index) { return Pages[Index].Button->Tag == 1; };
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
        TGridType Result = sEmpty;
        // There is no break, because the last match has to stay. If apMonitor and apOptions both
        // had Tag 1, the options page's type would be returned.
        for (int Index : Order)
            if (Chosen(AdministratorPages, Index))
                Result = AdministratorPages[Index].GridType;
        return Result;
    }
    default:
        return sEmpty;
    }
}

// Works like a radio group over the page buttons that share a direct parent; buttons in another
// bar keep their state. It only changes Tag and look: the page itself is shown later by code that
// reads the Tag.
void TMainForm::SelectSubPageButton(TPageButton* Button) {
    if (!Button)
        return;
    if (QWidget* Bar = Button->parentWidget())
        for (TPageButton* Other : Bar->findChildren<TPageButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (Other != Button) {
                Other->Tag = 0;
                Other->SetLook(0);
            }
    Button->Tag = 1;
    Button->SetLook(1);
}

// A child with a nonzero tag is left as it is, so tagging is how a widget stays visible across
// page switches. Only direct children are touched, and nothing is shown here.
void TMainForm::HideUntaggedPanels(QWidget* Container) {
    if (!Container)
        return;
    for (QWidget* Child : Container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (PanelTag(Child) == 0)
            Child->hide();
}

// Leaves one docked panel visible in the holder. If either argument is null nothing changes, so a
// page without a tool panel leaves the previous one in place.
void TMainForm::DockToolPanel(QWidget* ToolPanel, QWidget* Holder) {
    if (!ToolPanel || !Holder)
        return;
    // Only widgets marked by an earlier call are hidden; other contents of the holder stay
    // visible.
    for (QWidget* Child : Holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (Child != ToolPanel && Child->property("ToolPanel").toBool())
            Child->hide();
    // The mark lets a later call with another panel find this one and hide it.
    ToolPanel->setProperty("ToolPanel", true);
    // The panel is moved on its first use in this holder and afterwards only shown again. The
    // holder must already have a layout.
    if (ToolPanel->parentWidget() != Holder) {
        ToolPanel->setParent(Holder);
        Holder->layout()->addWidget(ToolPanel);
    }
    // Qt hides a widget when its parent changes, so the panel has to be shown after the move.
    ToolPanel->show();
}

// The siblings are hidden first, because the page is normally an untagged child of the same parent
// and would otherwise be hidden again at once.
void TMainForm::ShowSubPagePanel(QWidget* Page, QWidget* ToolPanel, QWidget* Holder) {
    HideUntaggedPanels(Page->parentWidget());
    Page->show();
    DockToolPanel(ToolPanel, Holder);
}

// The test reads the Tags of the page being left, so it has to come before SelectSubPageButton
// changes them. When that page is a report trade or group page, or one of the two coverage
// position pages, the text of status panel 0 is kept.
void TMainForm::BeginSubPageSwitch(TPageButton* Button) {
    const bool TotalsTaken =
        (ActiveTab() == 3 &&
         (ReportPages[rpTrade].Button->Tag == 1 || ReportPages[rpGroup].Button->Tag == 1)) ||
        (ActiveTab() == 5 &&
         (CoveragePages[cpHedgePositions].Button->Tag == 1 || CoveragePages[cpPositions].Button->Tag == 1));
    if (!TotalsTaken)
        StatusBar->SetStatusPanelText(0, QString());
    SelectSubPageButton(Button);
    HideUntaggedPanels(AdministratorContentPnl);
    HideAdministratorToolButtons();
}

// Hides the buttons of every administrator page at once; ViewAdministratorTab then shows those of
// the chosen page.
void TMainForm::HideAdministratorToolButtons() {
    for (QWidget* Child : StatusBrokersPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        Child->hide();
}

// Does nothing while the main content is locked. On tab 5 a button with its own handler is passed
// to it and the method ends there; any other click takes the common path through the Tags and
// ViewTab.
void TMainForm::SubPageButtonClick(TPageButton* Button) {
    if (StatusBar->LockMainContent())
        return;
    // The coverage pages' own handlers.
    const std::pair<TPageButton*, void (TCoveragePage::*)()> Coverage[] = {
        {CoveragePages[cpAccounts].Button, &TCoveragePage::CoverageAccountsButtonPnlClick},
        {CoveragePages[cpSymbols].Button, &TCoveragePage::CoverageSymbolsButtonPnlClick},
        {CoveragePages[cpHedgePositions].Button, &TCoveragePage::CoverageHedgePositionsButtonPnlClick},
        {CoveragePages[cpPositions].Button, &TCoveragePage::CoveragePositionsButtonPnlClick},
        {AdminCoveragePositionsButtonPnl, &TCoveragePage::CoveragePositionsButtonPnlClick}};
    for (const auto& [Page, Handler] : Coverage)
        if (Button == Page && ActiveTab() == 5) {
            (CoveragePage.get()->*Handler)();
            // This button shares its handler with the cpPositions button, so it is marked as
            // chosen separately.
            if (Button == AdminCoveragePositionsButtonPnl)
                SelectSubPageButton(AdminCoveragePositionsButtonPnl);
            return;
        }
    const std::pair<TPageButton*, void (TRiskDeskPage::*)()> RiskDesk[] = {
        {CoveragePages[cpRiskDeskDeals].Button, &TRiskDeskPage::RiskDeskDealsButtonPnlClick},
        {CoveragePages[cpRiskDeskAccounts].Button, &TRiskDeskPage::RiskDeskAccountsButtonPanelClick},
        {CoveragePages[cpRiskDeskSymbols].Button, &TRiskDeskPage::RiskDeskSymbolsButtonPanelClick}};
    for (const auto& [Page, Handler] : RiskDesk)
        if (Button == Page && ActiveTab() == 5) {
            (RiskDeskPage.get()->*Handler)();
            return;
        }
    // The Tags must be set before ViewTab, which picks the page from them. ViewTab gets false
    // because changing a sub-page is not counted as choosing a tab.
    BeginSubPageSwitch(Button);
    if (Button == AdminCoveragePositionsButtonPnl)
        SelectSubPageButton(CoveragePages[cpPositions].Button);
    // The other pages' own handlers (loads, filters) come with their issues; the page is shown from
    // its Tag.
    ViewTab(ActiveTab(), false);
    ServerPages->PageShown(Button->objectName());
}

// Goes in list order and stops at the first page with Tag 1. Selecting its button also clears its
// siblings, so a second choice in the same bar is dropped. With no page chosen nothing is shown or
// queued.
void TMainForm::ShowFirstChosenPage(QList<TSubPage>& Pages, QWidget* Holder) {
    for (TSubPage& S : Pages) {
        if (S.Button->Tag != 1)
            continue;
        SelectSubPageButton(S.Button);
        ShowSubPagePanel(S.Page, S.ToolPanel, Holder);
        // One page may need several grids refreshed.
        for (TGridType T : S.Queued)
            RefreshOrAddQueueGrid(T);
        return;
    }
}

// Hides the panels of all tabs first, so each case only shows what it needs, and an index outside
// 0 to 6 leaves them hidden. It does not move the tab bar.
void TMainForm::ViewTab(int Index, bool IsNeedSendMetric) {
    for (QWidget* Tab :
         {RegistrationPanel, OnlinePanel, TradePanel, ReportsPanel, SymbolsPage->SymbolsPanel, CoveragePnl,
          AdministratorPanel, PositionsPane->CurrentPositionsPanel, AdvPnlUnhide, PaginatorPnl})
        Tab->hide();
    // Starts again from one page, so the count of the tab left behind is not carried over.
    if (Paging->PaginationControl)
        Paging->PaginationControl->SetPageCount(1);
    MainFormBottomPnl->show();
    BottomBorderPanel->hide();
    // The accounts counter of an account tab: the records of its local pages, or the total the
    // server reported for its pages.
    auto ShowAccountsCount = [this](TGridType GridType) {
        // Stays 0 when there is no paginator or no entry for this grid type, so the label still
        // gets a number.
        int Count = 0;
        if (LocalPagination) {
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
        RefreshOrAddQueueGrid(Index == 0 ? sRegistration : sOnline);
        break;
    }
    case 2: {
        if (TServerPaginator* SP = Paging->ServerPaging())
            SP->ChanceGrid(sTrade);
        StatusBar->SetStatusPanelText(0, QString());
        TradePanel->show();
        Paging->ShowPaginatorOnGrid(AccountPages->TradeGrid);
        // The Tag of AdvPnlUnhide remembers whether the positions pane is folded. Nonzero hides
        // the pane and its border and shows AdvPnlUnhide instead; an unset Tag reads as 0, which
        // means open.
        const bool Folded = AdvPnlUnhide->property("Tag").toInt() != 0;
        PositionsPane->CurrentPositionsPanel->setVisible(!Folded);
        BottomBorderPanel->setVisible(!Folded);
        AdvPnlUnhide->setVisible(Folded);
        ShowAccountsCount(sTrade);
        RefreshOrAddQueueGrid(sTrade);
        // This tab holds two grids, so positions are queued beside the trades, even while their
        // pane is folded.
        RefreshOrAddQueueGrid(sPositions);
        break;
    }
    case 3:
        ReportsPage->ViewReportsTab();
        break;
    case 4:
        StatusBar->SetStatusPanelText(0, QString());
        SymbolsPage->SymbolsCountLbl->setText(cMFTotal +
                                              QStringLiteral(": %1").arg(Data->Symbols()->Count()));
        SymbolsPage->SymbolsPanel->show();
        RefreshOrAddQueueGrid(sSymbols);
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
    // Has to follow the switch, because a case may first choose a default page. With the full
    // coverage bar and nothing chosen, for example, ViewCoverageTab sets a Tag that this lookup
    // then reads.
    AccountPages->ShowRowsPerPage(getGridTypeOnActiveTabIndex(Index));
}

// Right 206 decides between the full bar with all coverage pages and a reduced bar that leads to
// the positions page only.
void TMainForm::ViewCoverageTab() {
    HideUntaggedPanels(CoverageContentPnl);
    const bool FullBar = Access.IsInRights(206);
    CoverageTabsPnl->setVisible(FullBar);
    AdminCoverageTabsPnl->setVisible(!FullBar);
    TServerPaginator* SP = Paging->ServerPaging();
    if (FullBar) {
        bool AnyChosen = false;
        for (const TSubPage& S : CoveragePages)
            AnyChosen = AnyChosen || S.Button->Tag != 0;
        // Only the Tag is set here; ShowFirstChosenPage later gives the button its selected look.
        if (!AnyChosen)
            CoveragePages[UseOnlyOptions ? cpPositions : cpAccounts].Button->Tag = 1;
        // The coverage pages' filter controls, page bar and server page before they are queued.
        CoveragePage->FillCoverageFilterControls(-1);
        for (int Kind : {cpAccounts, cpSymbols, cpHedgePositions, cpPositions, cpRiskDeskDeals,
                         cpRiskDeskAccounts, cpRiskDeskSymbols}) {
            if (CoveragePages[Kind].Button->Tag != 1)
                continue;
            CoveragePage->FillCoverageFilterControls(Kind);
            // These pages get filter controls but no page bar or server page. The comparison
            // relies on the risk desk indexes standing after those of the other coverage pages.
            if (Kind == cpSymbols || Kind >= cpRiskDeskDeals)
                break;
            const TGridType GridType = CoveragePages[Kind].GridType;
            if (SP)
                SP->ChanceGrid(GridType);
            Paging->ShowPaginatorOnGrid(CoveragePages[Kind].Grid);
            // With server paging the summary line is filled from the stored totals, for the two
            // position pages only.
            if (Kind != cpAccounts && !LocalPagination)
                FillSummaryLinePositionsInfo(PaginationPositionsTotalProfit, PaginationPositionsTotalVolume);
            break;
        }
        ShowFirstChosenPage(CoveragePages, CoverageStatusPnl);
        // ViewTab has hidden the border, so it is brought back here if the assets panel is open.
        // isHidden reports the panel's own state, even when a parent is not on screen yet.
        if (CoveragePages[cpAccounts].Button->Tag == 1)
            BottomBorderPanel->setVisible(!CoveragePage->HedgeAssetsPanel()->isHidden());
        return;
    }
    // Both buttons are marked: the one in the reduced bar for the user, and the cpPositions one
    // because ChosenPageOfTab looks for the chosen page there.
    SelectSubPageButton(AdminCoveragePositionsButtonPnl);
    TSubPage& Positions = CoveragePages[cpPositions];
    SelectSubPageButton(Positions.Button);
    ShowSubPagePanel(Positions.Page, Positions.ToolPanel, CoverageStatusPnl);
    CoveragePage->FillCoverageFilterControls(cpPositions);
    // The filters are set first, since ChanceGrid is the step that asks for the server page.
    if (!LocalPagination && SP) {
        Paging->SetFilters(sCoveragePositions);
        SP->ChanceGrid(sCoveragePositions);
    }
    Paging->ShowPaginatorOnGrid(CoveragePage->CoveragePositionsGrd());
    RefreshOrAddQueueGrid(sCoveragePositions);
}

// Shows one administrator page, the first in Order with Tag 1, and falls back to the monitor page
// when no button is tagged.
void TMainForm::ViewAdministratorTab() {
    HideUntaggedPanels(AdministratorContentPnl);
    HideAdministratorToolButtons();
    AdministratorPages[apOptions].Button->setVisible(UseOptions);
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
        // A button without the SuperManagerOnly property reads as false and is shown to everyone;
        // a marked one appears only for a super manager.
        for (QWidget* B : S.ToolButtons)
            B->setVisible(IsSuperManager() || !B->property("SuperManagerOnly").toBool());
        SelectSubPageButton(S.Button);
        RefreshOrAddQueueGrid(S.GridType);
        return;
    }
}

TGridType TMainForm::GetActivePaginationGridType() {
    return getGridTypeOnActiveTabIndex(ActiveTab());
}

// Falls back to the central widget, so callers get a widget to work with on tabs that have no
// grid.
QWidget* TMainForm::ActiveGridWidget() {
    if (TStringGrid* Grid = GetGridOnActiveTabIndex(ActiveTab()))
        return Grid;
    return centralWidget();
}

void TMainForm::SetGridEnabled(TStringGrid* Grid, bool Enabled) {
    Grid->setEnabled(Enabled);
}

bool TMainForm::GridEnabled(TStringGrid* Grid) {
    return Grid->isEnabled();
}

// Returns the label as it was last written, without counting again.
QString TMainForm::AccountsCountText() const {
    return AccountsCountLbl->text();
}
