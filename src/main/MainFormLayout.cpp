// The main window's controls: the top bar with the application menu and the tab set, the seven tab
// panels with their tool panels, sub-page bars and grids, and the status bar; the hook every window
// message passes, and the layout routines run on resize.

#include "main/MainForm.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "main/parts/SubPageIndexes.h"
#include "main/parts/WrapRowLayout.h"
#include "main/parts/MainUpdate.h"

#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PageWidgets.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"

#include "platform/grid/StringGrid.h"
#include "platform/widgets/PlatformHooks.h"
#include "connections/windows/BrandedPreloader.h"
#include "connections/windows/KelmFunctions_Windows.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QEvent>

namespace {

using PageWidgets::NamedWidget;
using PageWidgets::ToolStrip;

// The console's colours (the tool strips' with PageWidgets).
const QColor cTopBar(0x24, 0x33, 0x44);
// The same shade stands as the literal #E6E6E6 in the update button's style sheet, which can't
// read this constant, so change the two together.
const QColor cBarText(0xE6, 0xE6, 0xE6);

} // namespace

// --- The window's controls ---

QWidget* TMainForm::CreateAccountTab(const QString& Name, QWidget*& Tools) {
    // The main window is only a first parent here: CreateControls later moves the panel under the
    // pages' container with the other tabs. The name is built from the tab's: "Online" gives
    // OnlinePanel, and its strip becomes StatusOnlinePanel.
    auto* Panel = NamedWidget(Name + QStringLiteral("Panel"), this);
    auto* L = new QVBoxLayout(Panel);
    L->setContentsMargins(0, 0, 0, 0);
    L->setSpacing(0);
    // Handed back through the reference, so the caller can pass a slot of the holders' array and
    // have it filled directly.
    Tools = ToolStrip(QStringLiteral("Status") + Name + QStringLiteral("Panel"), Panel);
    L->addWidget(Tools);
    return Panel;
}

// Builds the whole widget tree once. The menus, the status bar part and the page objects must
// exist by now, because they are asked for their controls straight away; SubPageBars is the one
// part made here. Parts used only inside the click and hook lambdas are looked up when those run.
// Pages get their holders first and are asked for their grids only afterwards.
void TMainForm::CreateControls() {
    setObjectName(QStringLiteral("MainForm"));
    resize(1280, 800);
    auto* Central = new QWidget(this);
    setCentralWidget(Central);
    auto* Column = new QVBoxLayout(Central);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);

    // Top bar: the application menu button and the tab set.
    PanelTopFooter = NamedWidget(QStringLiteral("PanelTopFooter"), Central);
    // A plain child widget doesn't paint its palette's background by itself; without this the
    // bar's dark colour would not show and the light text would sit on the window's own
    // background.
    PanelTopFooter->setAutoFillBackground(true);
    QPalette Top = PanelTopFooter->palette();
    Top.setColor(QPalette::Window, cTopBar);
    Top.setColor(QPalette::WindowText, cBarText);
    Top.setColor(QPalette::ButtonText, cBarText);
    PanelTopFooter->setPalette(Top);
    PanelTopFooter->setFixedHeight(44);
    auto* TopRow = new QHBoxLayout(PanelTopFooter);
    TopRow->setContentsMargins(8, 0, 8, 0);
    TopRow->setSpacing(12);
    TopRow->addWidget(Menus->CreateAppMenuButton(PanelTopFooter));
    BookmarksTabSet = new QTabBar(PanelTopFooter);
    BookmarksTabSet->setObjectName(QStringLiteral("BookmarksTabSet"));
    BookmarksTabSet->setDrawBase(false);
    // Tabs keep the width of their captions instead of spreading over the stretch the bar gets in
    // the row.
    BookmarksTabSet->setExpanding(false);
    BookmarksTabSet->setStyleSheet(
        QStringLiteral("QTabBar::tab{color:#C9D3DE;background:transparent;padding:12px 16px;border:none;}"
                       "QTabBar::tab:selected{color:white;border-bottom:3px solid #4E9BE8;}"
                       "QTabBar::tab:hover{color:white;}"
                       "QTabBar::tab:disabled{color:#6F7D8C;}"));
    // Only the count and order matter here; the captions are left empty. Adding the first tab
    // already makes it current and emits currentChanged, which is harmless because the handler is
    // connected further down, after the panels exist.
    for (int I = 0; I < 7; ++I)
        BookmarksTabSet->addTab(QString());
    // The tab set takes the spare width, which pushes the round progress and the update button to
    // the right edge.
    TopRow->addWidget(BookmarksTabSet, 1);
    TopRow->addWidget(StatusBar->CreateSmallRoundProgress(PanelTopFooter));
    UpdateBtn = new QPushButton(PanelTopFooter);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    UpdateBtn->setCursor(Qt::PointingHandCursor);
    // Light on the dark top bar, as the bar's other controls.
    UpdateBtn->setStyleSheet(
        QStringLiteral("QPushButton{color:#E6E6E6;background:#34485E;border:1px solid #4E6A86;"
                       "border-radius:3px;padding:4px 12px;}"
                       "QPushButton:hover{background:#3E5670;}"
                       "QPushButton:disabled{color:#8A97A6;}"));
    // Paging is read at the click, not captured, so it need not exist while the controls are being
    // built.
    connect(UpdateBtn, &QPushButton::clicked, this, [this] { Paging->UpdateBtnClick(); });
    TopRow->addWidget(UpdateBtn);
    Column->addWidget(PanelTopFooter);

    // The tab panels.
    auto* Pages = new QWidget(Central);
    auto* PagesLayout = new QVBoxLayout(Pages);
    PagesLayout->setContentsMargins(0, 0, 0, 0);
    PagesLayout->setSpacing(0);
    // The account tabs: the page builds its grids and tool strips' controls into them.
    TAccountPages::THolders AccountHolders;
    // Slots 0, 1 and 2 of both holder arrays stand for registration, online and trade. All six
    // must be filled before AccountPages->CreateControls gets them.
    RegistrationPanel = CreateAccountTab(QStringLiteral("Registration"), AccountHolders.ToolStrips[0]);
    OnlinePanel = CreateAccountTab(QStringLiteral("Online"), AccountHolders.ToolStrips[1]);
    AccountHolders.GridHolders[0] = RegistrationPanel;
    AccountHolders.GridHolders[1] = OnlinePanel;

    // Accounts tab: the accounts grid over the current account's positions.
    TradePanel = NamedWidget(QStringLiteral("TradePanel"), Pages);
    {
        auto* L = new QVBoxLayout(TradePanel);
        L->setContentsMargins(0, 0, 0, 0);
        L->setSpacing(0);
        AccountHolders.ToolStrips[2] = ToolStrip(QStringLiteral("StatusTradePanel"), TradePanel);
        L->addWidget(AccountHolders.ToolStrips[2]);
        TradePanelSplitter = new QSplitter(Qt::Vertical, TradePanel);
        TradePanelSplitter->setObjectName(QStringLiteral("TradePanelSplitter"));
        // The trade grid's holder is the splitter, not the tab's panel as for the other two, so
        // that the grid can share the height with the positions pane.
        AccountHolders.GridHolders[2] = TradePanelSplitter;
        // Must run before the next line, which reads the TradeGrid this call creates, and after
        // the third strip and the splitter are in the holders.
        AccountPages->CreateControls(AccountHolders);
        TradePanelSplitter->addWidget(AccountPages->TradeGrid);
        // The order of these two addWidget calls fixes the splitter's indexes: 0 is the accounts
        // grid, 1 the positions pane. The stretch factors below go by those indexes.
        TradePanelSplitter->addWidget(PositionsPane->CreateControls(TradePanelSplitter));
        connect(PositionsPane->JvImgBtnHideTerminal, &QPushButton::clicked, this,
                [this] { JvImgBtnHideTerminalClick(); });
        // Both parts grow with the window, weighted 3 to 2 in favour of the accounts grid.
        TradePanelSplitter->setStretchFactor(0, 3);
        TradePanelSplitter->setStretchFactor(1, 2);
        L->addWidget(TradePanelSplitter, 1);
        AdvPnlUnhide = new QPushButton(TradePanel);
        AdvPnlUnhide->setObjectName(QStringLiteral("AdvPnlUnhide"));
        // The member is declared as a plain QWidget, so the button's own calls need the cast; it
        // holds because the object is created as a QPushButton just above.
        static_cast<QPushButton*>(AdvPnlUnhide)->setFlat(true);
        AdvPnlUnhide->setStyleSheet(QStringLiteral("text-align:left;padding:4px 8px;background:#E4E8EE;"));
        connect(static_cast<QPushButton*>(AdvPnlUnhide), &QPushButton::clicked, this,
                [this] { JvImgBtnUnHideTerminalClick(); });
        // The strip and the positions pane take turns: it appears when the pane is hidden and goes
        // when the pane is back.
        AdvPnlUnhide->hide();
        L->addWidget(AdvPnlUnhide);
        BottomBorderPanel = NamedWidget(QStringLiteral("BottomBorderPanel"), TradePanel);
        BottomBorderPanel->setFixedHeight(1);
        L->addWidget(BottomBorderPanel);
    }

    // The sub-page bars and their holders, which the pages fill.
    TSubPageBars::THooks BarHooks;
    // The hooks capture only the window and reach its parts at the time of the call.
    BarHooks.ActiveTab = [this] { return ActiveTab(); };
    BarHooks.IsContentLocked = [this] { return StatusBar->LockMainContent(); };
    BarHooks.SetStatusPanelText = [this](int Panel, const QString& Text) {
        StatusBar->SetStatusPanelText(Panel, Text);
    };
    BarHooks.RefreshOrAddQueueGrid = [this](TGridType GridType) { Refresh->RefreshOrAddQueueGrid(GridType); };
    BarHooks.CoverageButtonClick = [this](int SubPage) {
        switch (SubPage) {
        case cpAccounts:
            return CoveragePage->CoverageAccountsButtonPnlClick();
        case cpSymbols:
            return CoveragePage->CoverageSymbolsButtonPnlClick();
        case cpHedgePositions:
            return CoveragePage->CoverageHedgePositionsButtonPnlClick();
        // Any index other than the three named ones opens the coverage positions page.
        default:
            return CoveragePage->CoveragePositionsButtonPnlClick();
        }
    };
    // SubPage counts within the risk desk: 0 is deals, 1 accounts, anything else symbols. The same
    // pages sit at 4, 5 and 6 in CoveragePages.
    BarHooks.RiskDeskButtonClick = [this](int SubPage) {
        switch (SubPage) {
        case 0:
            return RiskDeskPage->RiskDeskDealsButtonPnlClick();
        case 1:
            return RiskDeskPage->RiskDeskAccountsButtonPanelClick();
        default:
            return RiskDeskPage->RiskDeskSymbolsButtonPanelClick();
        }
    };
    BarHooks.SubPageChosen = [this](TPageButton* Button) {
        // Shows the current tab again with its new sub-page. The false keeps this from counting as
        // a tab change for the metrics, unlike a click on the tab set, which passes true.
        ViewTab(ActiveTab(), false);
        ServerPages->PageShown(Button->objectName());
        // The page is recognised by its button's object name, so renaming that button would
        // silently stop the symbols count from being updated.
        if (Button->objectName() == QLatin1String("AdminSymbolsButtonPnl"))
            AdminReferencePages->UpdateAdminSymbolsCount();
    };
    // The hooks are moved in, so BarHooks must not be used after this line. The page lists below
    // belong to this object, so it has to exist before they are bound.
    SubPageBars = std::make_unique<TSubPageBars>(std::move(BarHooks), this);
    // Bound by reference: the grids stored below land in the bars' own entries, not in a copy.
    QList<TSubPage>& ReportPages = SubPageBars->ReportPages;
    ReportsPanel = SubPageBars->CreateReportTab();
    // The reports page builds its grids and download buttons into the tab.
    ReportsPage->CreateControls(
        {{ReportPages[0].Page, ReportPages[1].Page, ReportPages[2].Page},
         {ReportPages[0].ToolPanel, ReportPages[1].ToolPanel, ReportPages[2].ToolPanel},
         SubPageBars->ReportsStatusPnl});
    // The first pair spells out its type so that the list's element type can be deduced; the bare
    // braces after it convert to that type.
    for (const auto& [Page, Grid] : {std::pair{0, ReportsPage->ReportTradeGrid()},
                                     {1, ReportsPage->ReportAccountGrid()},
                                     {2, ReportsPage->ReportGroupGrid()}})
        ReportPages[Page].Grid = Grid;

    // SymbolsPage->SymbolsPanel is read in the loop that stacks the tabs, so the panel has to be
    // made before it.
    SymbolsPage->CreatePanel(Pages);

    QList<TSubPage>& CoveragePages = SubPageBars->CoveragePages;
    CoveragePnl = SubPageBars->CreateCoverageTab();
    // The coverage page builds its grids, its pane of coverage positions and its filter bars into
    // the first four sub-pages.
    {
        TCoveragePage::THolders Holders;
        // Sub-pages 0 to 3 are the coverage page's; 4 to 6 go to the risk desk in the next block.
        // The grids are stored in the entries once CreateControls has returned.
        for (int I = 0; I < 4; ++I)
            Holders.SubPages[std::size_t(I)] = {CoveragePages[I].Page, CoveragePages[I].ToolPanel};
        CoveragePage->CreateControls(Holders);
        CoveragePages[0].Grid = CoveragePage->CoverageGrd();
        CoveragePages[1].Grid = CoveragePage->HedgeSymbolsGrid();
        CoveragePages[2].Grid = CoveragePage->CoverageHedgePositionsGrd();
        CoveragePages[3].Grid = CoveragePage->CoveragePositionsGrd();
    }
    // The risk desk builds its pages, bars and caption (over its buttons) into the coverage tab.
    {
        TRiskDeskPage::THolders Holders;
        for (int I = 0; I < 3; ++I) {
            // The desk's own index is shifted past the four coverage pages: I = 2 takes
            // CoveragePages[6], the symbols page.
            const TSubPage& S = CoveragePages[4 + I];
            Holders.SubPages[std::size_t(I)] = {S.Button, S.Page, S.ToolPanel};
        }
        Holders.LabelBar = SubPageBars->CoverageTabsPnl;
        // The same offset as in the loop above: the desk's first button follows the four coverage
        // ones. Adding a coverage page before it means moving both.
        Holders.LabelAt = 4;
        RiskDeskPage->CreateControls(Holders);
        CoveragePages[4].Grid = RiskDeskPage->RiskDeskDealsGrd();
        CoveragePages[5].Grid = RiskDeskPage->RiskDeskAccountsGrid();
        CoveragePages[6].Grid = RiskDeskPage->RiskDeskSymbolsGrid();
    }
    SubPageBars->CreateAdminCoverageBar(CoveragePnl);

    AdministratorPanel = SubPageBars->CreateAdministratorTab();
    // The reference pages and the server pages build their grids and tool-bar buttons into the tab.
    QList<TSubPage>& AP = SubPageBars->AdministratorPages;
    QWidget* StatusBrokersPanel = SubPageBars->StatusBrokersPanel;
    // The holders are filled by position, so the order counts. These seven pages and the seven
    // given to ServerPages below cover indexes 0 to 13 once each; the grid lists after each call
    // must use the same indexes.
    AdminReferencePages->CreateControls({AP[4].Page, AP[5].Page, AP[6].Page, AP[7].Page, AP[8].Page,
                                         AP[10].Page, AP[12].Page, StatusBrokersPanel});
    for (const auto& [Page, Grid] : {std::pair{4, AdminReferencePages->AdminSymbolsGrid()},
                                     {5, AdminReferencePages->SymbolGroupsGrid()},
                                     {6, AdminReferencePages->HolidaysGrid()},
                                     {7, AdminReferencePages->GroupsGrid()},
                                     {8, AdminReferencePages->BrokersGrid()},
                                     {10, AdminReferencePages->OptionsSettingsGrid()},
                                     {12, AdminReferencePages->RestoreAccountsGrid()}}) {
        AP[Page].Grid = Grid;
        // The buttons are looked up by the entry's grid type, so they follow the page's type and
        // not its index.
        AP[Page].ToolButtons << AdminReferencePages->ToolButtons(AP[Page].GridType);
    }
    ServerPages->CreateControls({AP[0].Page, AP[1].Page, AP[2].Page, AP[3].Page, AP[9].Page, AP[11].Page,
                                 AP[13].Page, StatusBrokersPanel});
    for (const auto& [Page, Grid] : {std::pair{0, ServerPages->MonitorGrid()},
                                     {1, ServerPages->MainSettingsGrid()},
                                     {2, ServerPages->DataFeedsGrid()},
                                     {3, ServerPages->IPAccessGrid()},
                                     {9, ServerPages->PluginsSettingsGrid()},
                                     {11, ServerPages->JournalsGrd()},
                                     {13, ServerPages->PrototypeServersGrid()}})
        AP[Page].Grid = Grid;
    AP[9].ToolButtons << ServerPages->PluginToolButtons();
    AP[13].ToolButtons << ServerPages->PrototypeServersGrid();
    // Added after both page objects have been given the strip, so the spare width falls to the
    // right of their buttons. The cast relies on the strip's layout being horizontal.
    static_cast<QHBoxLayout*>(StatusBrokersPanel->layout())->addStretch(1);

    // Listed in the order of the tab set, one panel for each of its seven tabs.
    for (QWidget* Tab : {RegistrationPanel, OnlinePanel, TradePanel, ReportsPanel, SymbolsPage->SymbolsPanel,
                         CoveragePnl, AdministratorPanel}) {
        Tab->setParent(Pages);
        PagesLayout->addWidget(Tab);
        // The explicit hide matters: a child that was never hidden by a call would appear together
        // with the window, and all seven panels would share the space.
        Tab->hide();
    }
    // The pages take all the height left between the fixed 44-pixel top bar and the bottom area.
    Column->addWidget(Pages, 1);

    // The page bar of the paged grids and the bottom area.
    PaginatorPnl = NamedWidget(QStringLiteral("PaginatorPnl"), Central);
    // Hidden and placed in no layout here; the account pages receive it below together with its
    // counter label.
    PaginatorPnl->hide();
    // The paged grids' counter sits at the left of their page bar.
    AccountsCountLbl = new QLabel(PaginatorPnl);
    AccountsCountLbl->setObjectName(QStringLiteral("AccountsCountLbl"));
    MainFormBottomPnl = NamedWidget(QStringLiteral("MainFormBottomPnl"), Central);
    MainFormBottomPnl->setFixedHeight(1);
    Column->addWidget(MainFormBottomPnl);

    StatusBar->CreateStatusBar(Central);
    AccountPages->CreateAccountTabControls(PaginatorPnl, AccountsCountLbl);

    // Connected this late so that no tab change reaches ViewTab while panels and grids are still
    // missing.
    connect(BookmarksTabSet, &QTabBar::currentChanged, this, [this](int Index) {
        // The tab bar reports -1 when it has no current tab, which is no page to show. The flag
        // keeps changes during destruction away from pages that may already be gone.
        if (Index >= 0 && !FDestroying)
            ViewTab(Index, true);
    });
    AccountPages->CreateFilterControls();
}

// --- Window hooks and resizing ---

std::atomic<unsigned> TMainForm::BringToFrontMessage{0};

// Returns true when one of the window's reactions ran and false for messages it has no interest
// in. The Qt event handlers below call it too, with the matching message id and zero parameters,
// since the reactions to those ids don't read them.
bool TMainForm::WndProc(unsigned Msg, qintptr WParam, qintptr LParam) {
    // Zero is no message at all, whatever the bring-to-front id holds.
    if (Msg == 0)
        return false;
    // This id is set at run time, so it can't be a case label and is compared before the switch.
    if (Msg == BringToFrontMessage.load()) {
        // A window minimised from maximised comes back maximised.
        if (isMinimized())
            RestoreWindow(this, true);
        // Runs after the restore, so that the window is no longer minimised when it is brought
        // forward.
        ForceForegroundWindow(this);
        ++BringToFrontCount;
        return true;
    }
    switch (Msg) {
    case WM_ACTIVATE:
        WMActivate();
        return true;
    case WM_MOVE:
    case WM_SIZE:
        StatusBar->CenterPreloader();
        return true;
    case WM_USER:
        WMUpdateProgress(WParam, LParam);
        return true;
    default:
        return false;
    }
}

void TMainForm::WMActivate() {
    // The two tests look at opposite states: the preloader concerns a minimised window, the kept
    // notice one that is not. The pointer is checked before its visibility because there may be no
    // preloader.
    if (isMinimized() && BrandedPreloader && !BrandedPreloader->isVisible())
        StatusBar->ShowPreloader(60000, 1000, nullptr);
    // The retry notice kept while the window was minimised.
    if (StatusBar->NotificationHidden() && !isMinimized())
        StatusBar->ShowNotification();
}

void TMainForm::WMUpdateProgress(qintptr WParam, qintptr LParam) {
    // During a critical update the bar is the critical update window's.
    if (Update->ShowCriticalProgress(WParam, LParam))
        return;
    StatusBar->ShowUpdateProgress(WParam, LParam);
}

void TMainForm::changeEvent(QEvent* Event) {
    QMainWindow::changeEvent(Event);
    // Qt sends this event on losing activation as well as on gaining it; the second test lets only
    // the gain through.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        WndProc(WM_ACTIVATE, 0, 0);
}

void TMainForm::moveEvent(QMoveEvent* Event) {
    QMainWindow::moveEvent(Event);
    WndProc(WM_MOVE, 0, 0);
}

void TMainForm::resizeEvent(QResizeEvent* Event) {
    QMainWindow::resizeEvent(Event);
    WndProc(WM_SIZE, 0, 0);
    // The hook only centres the preloader, so the layout itself has to be run here.
    FormResize();
}

// Folds the positions pane away and shows the strip that brings it back. Tag 1 marks the folded
// state and Tag 0 the open one. The grid is fitted last, when the visibility of all three widgets
// is settled.
void TMainForm::JvImgBtnHideTerminalClick() {
    PositionsPane->CurrentPositionsPanel->hide();
    BottomBorderPanel->hide();
    AdvPnlUnhide->setProperty("Tag", 1);
    AdvPnlUnhide->show();
    AutoSizeActiveGrid();
}

// The exact reverse of hiding: every widget changed there is changed back here, so a widget added
// to one belongs in the other.
void TMainForm::JvImgBtnUnHideTerminalClick() {
    AdvPnlUnhide->setProperty("Tag", 0);
    AdvPnlUnhide->hide();
    PositionsPane->CurrentPositionsPanel->show();
    BottomBorderPanel->show();
    AutoSizeActiveGrid();
}

void TMainForm::FormResize() {
    // StatusBar is the part and MainStatusBar its widget, which comes later; until both exist no
    // layout step below runs.
    if (!StatusBar || !StatusBar->MainStatusBar)
        return;
    StatusBar->ResizeStatusBar();
    AutoSizeActiveGrid();
    AccountPages->CloseCountLinesDropDown();
    // On a resize the WM_SIZE hook has centred it once already; this repeats it after the status
    // bar and the grids have been laid out.
    StatusBar->CenterPreloader();
}
