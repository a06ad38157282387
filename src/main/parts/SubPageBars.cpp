// The sub-page bars: their building, the chosen button of each and the switch between pages.

#include "main/parts/SubPageBars.h"
#include "main/parts/SubPageIndexes.h"
#include "main/parts/WrapRowLayout.h"
#include "main/pages/PageWidgets.h"

#include "platform/grid/StringGrid.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

using PageWidgets::NamedGrid;
using PageWidgets::NamedWidget;
using PageWidgets::ToolStrip;

// A button keeps its tag in a C++ member, other widgets in a dynamic property. A widget without
// that property yields an invalid variant, which reads as 0, so it counts as untagged.
int PanelTag(const QWidget* W) {
    if (const auto* B = qobject_cast<const TPageButton*>(W))
        return B->Tag;
    return W->property("Tag").toInt();
}

} // namespace

// Builds no widgets: the panel pointers stay null and the page lists empty until the Create
// methods run. The hooks are called without a test for an empty function, so each one must be set.
TSubPageBars::TSubPageBars(THooks Hooks, QWidget* Window) : FHooks(std::move(Hooks)), FWindow(Window) {}

// --- building ---

QWidget* TSubPageBars::CreateSubPageTab(const QString& Name, QList<TSubPage>& Pages,
                                        const QStringList& Buttons, const QStringList& PageNames,
                                        const QList<QList<TGridType>>& Queued, QWidget*& Bar,
                                        QWidget*& Content, QWidget*& ToolHolder, const QList<int>& OwnGrids) {
    // Name is the prefix of the parts' object names: "Report" gives "ReportTabsPnl",
    // "ReportStatusPnl" and "ReportContentPnl". Bar, Content and ToolHolder are references to the
    // caller's members and are filled in here.
    auto* Panel = NamedWidget(Name, FWindow);
    auto* Row = new QHBoxLayout(Panel);
    Row->setContentsMargins(0, 0, 0, 0);
    Row->setSpacing(0);
    Bar = NamedWidget(Name + QStringLiteral("TabsPnl"), Panel);
    Bar->setFixedWidth(170);
    // Without this a child widget would not paint its palette's Window colour, and the bar would
    // not match its buttons.
    Bar->setAutoFillBackground(true);
    QPalette Pal = Bar->palette();
    Pal.setColor(QPalette::Window, TPageButton::BarColor());
    Bar->setPalette(Pal);
    auto* BarLayout = new QVBoxLayout(Bar);
    BarLayout->setContentsMargins(0, 0, 0, 0);
    BarLayout->setSpacing(1);
    auto* Right = new QWidget(Panel);
    auto* Column = new QVBoxLayout(Right);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);
    ToolHolder = ToolStrip(Name + QStringLiteral("StatusPnl"), Right);
    Column->addWidget(ToolHolder);
    Content = NamedWidget(Name + QStringLiteral("ContentPnl"), Right);
    auto* ContentLayout = new QVBoxLayout(Content);
    ContentLayout->setContentsMargins(0, 0, 0, 0);
    Column->addWidget(Content, 1);
    Row->addWidget(Bar);
    Row->addWidget(Right, 1);
    // One index ties a button to its page name and queued grids, and its position in Pages becomes
    // the sub-page index used elsewhere. PageNames must be at least as long as Buttons; Queued may
    // be shorter, since value() then gives an empty list.
    for (int I = 0; I < Buttons.size(); ++I) {
        TSubPage S;
        S.Button = new TPageButton(Buttons[I], Bar);
        BarLayout->addWidget(S.Button);
        S.Page = NamedWidget(PageNames[I], Content);
        auto* PageLayout = new QVBoxLayout(S.Page);
        PageLayout->setContentsMargins(0, 0, 0, 0);
        // The page's grid is made here unless its index is in OwnGrids; then Grid stays null, as
        // it does for every page of the three tabs built below. The name is copied before
        // replace() because that edits in place: "ReportTradePnl" would give "ReportTradeGrid".
        if (!OwnGrids.contains(I)) {
            S.Grid = NamedGrid(QString(PageNames[I]).replace(QStringLiteral("Pnl"), QStringLiteral("Grid")),
                               S.Page);
            PageLayout->addWidget(S.Grid);
        }
        ContentLayout->addWidget(S.Page);
        // Pages and tool panels start hidden; ShowSubPagePanel brings up the pair that belongs
        // together.
        S.Page->hide();
        S.ToolPanel = NamedWidget(
            QString(PageNames[I]).replace(QStringLiteral("Pnl"), QStringLiteral("StatusPnl")), ToolHolder);
        auto* ToolLayout = new TWrapRowLayout(S.ToolPanel);
        ToolLayout->setContentsMargins(0, 0, 0, 0);
        ToolLayout->setSpacing(8);
        // DockToolPanel recognises the panels it may hide by this mark.
        S.ToolPanel->setProperty("ToolPanel", true);
        ToolHolder->layout()->addWidget(S.ToolPanel);
        S.ToolPanel->hide();
        S.Queued = Queued.value(I);
        // The first queued type is taken as the page's grid type, or sEmpty when nothing is
        // queued.
        S.GridType = S.Queued.value(0, sEmpty);
        TPageButton* Button = S.Button;
        // The lambda holds the button's pointer and not the record, because S is a local that is
        // copied into Pages and ends with this pass of the loop.
        connect(Button, &TPageButton::Clicked, this, [this, Button] { SubPageButtonClick(Button); });
        Pages.append(S);
    }
    BarLayout->addStretch(1);
    return Panel;
}

QWidget* TSubPageBars::CreateReportTab() {
    QWidget* Panel =
        CreateSubPageTab(QStringLiteral("Report"), ReportPages,
                         {QStringLiteral("ReportTradeButtonPnl"), QStringLiteral("ReportAccountButtonPnl"),
                          QStringLiteral("ReportGroupButtonPnl")},
                         {QStringLiteral("ReportTradePnl"), QStringLiteral("ReportAccountPnl"),
                          QStringLiteral("ReportGroupPnl")},
                         {{sReportTrade}, {sReportAccount}, {sReportGroup}}, ReportTabsPnl, ReportContentPnl,
                         ReportsStatusPnl, {0, 1, 2});
    // The panel is renamed after building, so its parts keep the "Report" prefix while the panel
    // itself does not.
    Panel->setObjectName(QStringLiteral("ReportsPanel"));
    // Replaces the derived tool panel names, such as "ReportTradeStatusPnl" for page 0.
    for (const auto& [Page, Name] : {std::pair{0, "StatusReportTradePanel"},
                                     {1, "StatusReportAccountPanel"},
                                     {2, "StatusReportGroupPanel"}})
        ReportPages[Page].ToolPanel->setObjectName(QLatin1String(Name));
    return Panel;
}

QWidget* TSubPageBars::CreateCoverageTab() {
    QWidget* Panel = CreateSubPageTab(
        QStringLiteral("Coverage"), CoveragePages,
        {QStringLiteral("CoverageAccountsButtonPnl"), QStringLiteral("CoverageSymbolsButtonPnl"),
         QStringLiteral("CoverageHedgePositionsButtonPnl"), QStringLiteral("CoveragePositionsButtonPnl"),
         QStringLiteral("RiskDeskDealsButtonPnl"), QStringLiteral("RiskDeskAccountsButtonPanel"),
         QStringLiteral("RiskDeskSymbolsButtonPanel")},
        {QStringLiteral("CoverageAccountsPnl"), QStringLiteral("CoverageSymbolsPnl"),
         QStringLiteral("CoverageHedgePositionsPnl"), QStringLiteral("CoveragePositionsPnl"),
         QStringLiteral("RiskDeskDealsPnl"), QStringLiteral("RiskDeskAccountsPnl"),
         QStringLiteral("RiskDeskSymbolsPnl")},
        {{sHedgeAssets, sCoverage},
         {sHedgeSymbols},
         {sCoverageHedgePositions},
         {sCoveragePositions, sHedgeAssets},
         {sRiskDeskDeals},
         {sRiskDeskAccounts},
         {sRiskDeskSymbols}},
        CoverageTabsPnl, CoverageContentPnl, CoverageStatusPnl, {0, 1, 2, 3, 4, 5, 6});
    Panel->setObjectName(QStringLiteral("CoveragePnl"));
    // The accounts page queues sHedgeAssets first, so the type derived from the queue would be
    // that one; its grid type is set to sCoverage instead.
    CoveragePages[0].GridType = sCoverage;
    return Panel;
}

// Needs the panel made by CreateCoverageTab, whose layout is the horizontal row cast to below. The
// button here is in none of the page lists, so FindSubPage does not find it, and it has a bar of
// its own, so choosing it leaves the tags of the main coverage bar alone.
void TSubPageBars::CreateAdminCoverageBar(QWidget* CoverageTab) {
    AdminCoverageTabsPnl = NamedWidget(QStringLiteral("AdminCoverageTabsPnl"), CoverageTab);
    AdminCoverageTabsPnl->setFixedWidth(170);
    {
        auto* L = new QVBoxLayout(AdminCoverageTabsPnl);
        L->setContentsMargins(0, 0, 0, 0);
        AdminCoveragePositionsButtonPnl =
            new TPageButton(QStringLiteral("AdminCoveragePositionsButtonPnl"), AdminCoverageTabsPnl);
        L->addWidget(AdminCoveragePositionsButtonPnl);
        L->addStretch(1);
        connect(AdminCoveragePositionsButtonPnl, &TPageButton::Clicked, this,
                [this] { SubPageButtonClick(AdminCoveragePositionsButtonPnl); });
    }
    // Place 1 lies between the main bar at 0 and the column with the tool strip and content.
    static_cast<QHBoxLayout*>(CoverageTab->layout())->insertWidget(1, AdminCoverageTabsPnl);
    AdminCoverageTabsPnl->hide();
}

QWidget* TSubPageBars::CreateAdministratorTab() {
    QWidget* Panel = CreateSubPageTab(
        QStringLiteral("Administrator"), AdministratorPages,
        {QStringLiteral("MonitorButtonPnl"), QStringLiteral("MainSettingsButtonPnl"),
         QStringLiteral("DataFeedsButtonPnl"), QStringLiteral("IPAccessButtonPnl"),
         QStringLiteral("AdminSymbolsButtonPnl"), QStringLiteral("SymbolGroupsButtonPnl"),
         QStringLiteral("HolidaysButtonPnl"), QStringLiteral("GroupsButtonPnl"),
         QStringLiteral("ManagersButtonPnl"), QStringLiteral("PluginsSettingsButtonPnl"),
         QStringLiteral("OptionsSettingsButtonPnl"), QStringLiteral("JournalsButtonPnl"),
         QStringLiteral("RestoreAccountsButtonPnl"), QStringLiteral("PrototypeServersButtonPnl")},
        {QStringLiteral("MonitorPnl"), QStringLiteral("MainSettingsPnl"), QStringLiteral("DataFeedsPnl"),
         QStringLiteral("IPAccessPnl"), QStringLiteral("AdminSymbolsPnl"), QStringLiteral("SymbolGroupsPnl"),
         QStringLiteral("HolidaysPnl"), QStringLiteral("GroupsPnl"), QStringLiteral("ManagersPnl"),
         QStringLiteral("PluginsSettingsPnl"), QStringLiteral("OptionsSettingsPnl"),
         QStringLiteral("JournalsPnl"), QStringLiteral("RestoreAccountsPnl"),
         QStringLiteral("PrototypeServersPnl")},
        {{sMonitor},
         {sMainSettings},
         {sDataFeeds},
         {sIPAccess},
         {sAdminSymbols},
         {sSymbolGroups},
         {sHolidays},
         {sGroups},
         {sBrokers},
         {sPluginsSettings},
         {sOptionsSettings},
         {sJournal},
         {sRestoreAccounts},
         {sPrototypeServers}},
        AdministratorTabsPnl, AdministratorContentPnl, StatusBrokersPanel,
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    Panel->setObjectName(QStringLiteral("AdministratorPanel"));
    // The strip was made as "AdministratorStatusPnl" and takes its final name here.
    StatusBrokersPanel->setObjectName(QStringLiteral("StatusBrokersPanel"));
    // The plug-ins button is not part of the window's layout.
    AdministratorPages[9].Button->hide();
    return Panel;
}

// --- the chosen pages ---

TSubPage* TSubPageBars::FindSubPage(const QString& ButtonName) {
    // The result points into one of the lists, so it holds only while that list is not added to.
    for (QList<TSubPage>* Pages : {&ReportPages, &CoveragePages, &AdministratorPages})
        for (TSubPage& S : *Pages)
            if (S.Button->objectName() == ButtonName)
                return &S;
    return nullptr;
}

// Any index other than 3 is read as the coverage tab, and the lists must be built, since their
// indexes are not checked here. A chosen page outside the three tested, such as cpSymbols, gives
// null.
const TSubPage* TSubPageBars::ChosenPageOfTab(int TabIndex) const {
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

// An index past the end gives false, so this can be asked before the tab is built.
bool TSubPageBars::IsChosen(const QList<TSubPage>& Pages, int Index) {
    return Index < Pages.size() && Pages[Index].Button->Tag == 1;
}

// --- switching ---

void TSubPageBars::SelectSubPageButton(TPageButton* Button) {
    if (!Button)
        return;
    // The choice is exclusive among the direct children of one parent, so buttons in other bars
    // keep their tags. Only tags and looks change here; showing the page is left to the caller.
    if (QWidget* Bar = Button->parentWidget())
        for (TPageButton* Other : Bar->findChildren<TPageButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (Other != Button) {
                Other->Tag = 0;
                Other->SetLook(0);
            }
    Button->Tag = 1;
    Button->SetLook(1);
}

void TSubPageBars::HideUntaggedPanels(QWidget* Container) {
    if (!Container)
        return;
    // A child with a tag other than 0 stays visible.
    for (QWidget* Child : Container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (PanelTag(Child) == 0)
            Child->hide();
}

void TSubPageBars::DockToolPanel(QWidget* ToolPanel, QWidget* Holder) {
    if (!ToolPanel || !Holder)
        return;
    // Children of the holder without the mark are left as they are, so other widgets on the strip
    // stay in view.
    for (QWidget* Child : Holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (Child != ToolPanel && Child->property("ToolPanel").toBool())
            Child->hide();
    ToolPanel->setProperty("ToolPanel", true);
    // A panel built by CreateSubPageTab already lies in its holder and skips this. Qt hides a
    // widget when its parent changes, so show() has to come after.
    if (ToolPanel->parentWidget() != Holder) {
        ToolPanel->setParent(Holder);
        Holder->layout()->addWidget(ToolPanel);
    }
    ToolPanel->show();
}

void TSubPageBars::ShowSubPagePanel(QWidget* Page, QWidget* ToolPanel, QWidget* Holder) {
    // The page itself is hidden here too when untagged, so it must be shown afterwards.
    HideUntaggedPanels(Page->parentWidget());
    Page->show();
    DockToolPanel(ToolPanel, Holder);
}

void TSubPageBars::BeginSubPageSwitch(TPageButton* Button) {
    const int Tab = FHooks.ActiveTab();
    // Read before SelectSubPageButton moves the tags, so it describes the page being left. Leaving
    // the trade or group report keeps the text of status panel 0; leaving the account report
    // clears it. The tab test comes first, so a page list is read only for its own tab.
    const bool TotalsTaken =
        (Tab == 3 && (ReportPages[rpTrade].Button->Tag == 1 || ReportPages[rpGroup].Button->Tag == 1)) ||
        (Tab == 5 &&
         (CoveragePages[cpHedgePositions].Button->Tag == 1 || CoveragePages[cpPositions].Button->Tag == 1));
    if (!TotalsTaken)
        FHooks.SetStatusPanelText(0, QString());
    SelectSubPageButton(Button);
    // Runs on every switch, whichever tab is active, and the call after it reads
    // StatusBrokersPanel, so the administrator tab must be built before a switch.
    HideUntaggedPanels(AdministratorContentPnl);
    HideAdministratorToolButtons();
}

void TSubPageBars::HideAdministratorToolButtons() {
    // Hides every direct child, marked as a tool panel or not; DockToolPanel shows the wanted
    // panel again later.
    for (QWidget* Child : StatusBrokersPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        Child->hide();
}

void TSubPageBars::SubPageButtonClick(TPageButton* Button) {
    // A click during the lock leaves tags, looks and pages as they were.
    if (FHooks.IsContentLocked())
        return;
    if (FHooks.ActiveTab() == 5) {
        // The coverage pages' own handlers.
        const std::pair<TPageButton*, int> Coverage[] = {
            {CoveragePages[cpAccounts].Button, cpAccounts},
            {CoveragePages[cpSymbols].Button, cpSymbols},
            {CoveragePages[cpHedgePositions].Button, cpHedgePositions},
            {CoveragePages[cpPositions].Button, cpPositions},
            {AdminCoveragePositionsButtonPnl, cpPositions}};
        // Both positions buttons pass cpPositions to the hook, so the separate bar leads to the
        // same page as the main one.
        for (const auto& [Page, SubPage] : Coverage)
            if (Button == Page) {
                FHooks.CoverageButtonClick(SubPage);
                // Done after the hook, so this button ends up chosen in its own bar whatever the
                // hook did to the tags.
                if (Button == AdminCoveragePositionsButtonPnl)
                    SelectSubPageButton(AdminCoveragePositionsButtonPnl);
                return;
            }
        // Relies on the three risk desk indexes following one another: cpRiskDeskDeals is 4, so
        // buttons 4, 5 and 6 reach the hook as 0, 1 and 2.
        for (int SubPage = 0; SubPage < 3; ++SubPage)
            if (Button == CoveragePages[cpRiskDeskDeals + SubPage].Button) {
                FHooks.RiskDeskButtonClick(SubPage);
                return;
            }
    }
    BeginSubPageSwitch(Button);
    // ChosenPageOfTab looks only in CoveragePages, so the choice is copied to the matching button
    // there.
    if (Button == AdminCoveragePositionsButtonPnl)
        SelectSubPageButton(CoveragePages[cpPositions].Button);
    // The other pages' own handlers (loads, filters) come with their issues; the page is shown from
    // its Tag.
    FHooks.SubPageChosen(Button);
}

// Shows the first page in list order whose button has Tag 1, then stops; with none chosen nothing
// changes.
void TSubPageBars::ShowFirstChosenPage(QList<TSubPage>& Pages, QWidget* Holder) {
    for (TSubPage& S : Pages) {
        if (S.Button->Tag != 1)
            continue;
        // Selecting it again clears the other buttons of the bar and sets the look, which a tag
        // set directly would not have done.
        SelectSubPageButton(S.Button);
        ShowSubPagePanel(S.Page, S.ToolPanel, Holder);
        // Asked for in list order once the page is visible: the coverage accounts page asks for
        // sHedgeAssets, then sCoverage.
        for (TGridType T : S.Queued)
            FHooks.RefreshOrAddQueueGrid(T);
        return;
    }
}
