// The shell's parts made and handed what they reach of the window: the link's object with the
// window's reactions as its hooks, the status bar, the application menu, the openers of the
// administration's small windows (with the data-processing mode their dialog chose applied to the
// window's paging) and the paging.

#include "main/MainForm.h"
#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"
#include "main/parts/AdminActions.h"
#include "main/parts/MainAnalytics.h"
#include "main/parts/MainAutoTrading.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/MainUpdate.h"
#include "main/parts/SubPageBars.h"

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "admin/About.h"
#include "admin/EditorWait.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "grids/mrServerPagination.h"
#include "platform/grid/StringGrid.h"
#include "services/AutoUpdateClient.h"
#include "trading/windows/TradingDialogHooks.h"
#include "windows/RequestWait.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

// Wires the window's parts to one another: each maker fills a THooks, chiefly with lambdas that
// hold the window's pointer, moves it into the new part and keeps that part in a member. The
// lambdas look up Paging, StatusBar or Menus only when called, so two parts can reach each other
// whichever is made first. Links read on the spot need their source already made, so MakeMenus
// comes before MakeAdminActions and MakeStatusBar before CreatePaging. ApplyPaginationType runs
// later, called back through the administration's hook to switch the paging.
void TMainForm::MakeLinkState() {
    TMainConnection::THooks Hooks;
    Hooks.Closed = [this] { return FClosed; };
    // SetOfflineStatus uses Menus, StatusBar, Paging and Controls without a null check, so the
    // link may call this only once those parts are made.
    Hooks.SetOfflineStatus = [this] { SetOfflineStatus(); };
    Hooks.LoginStarting = [this] {
        Menus->FeedBackMI->setEnabled(false);
        AdminReferencePages->NewBrokerBtn->setEnabled(false);
        SetBrokerItemsEnabled(false);
        ServerPages->JournalsGrd()->setEnabled(false);
    };
    // What the link brings after the login is sorted without the busy indicator.
    Hooks.BeforeReconnect = [this] { Paging->UpdateAutomaticSort(true); };
    Hooks.ReconnectWaiting = [this] {
        // The indicator shows after 1000 ms; if the wait reaches 60000 ms, the timeout opens the
        // notification.
        StatusBar->ShowPreloader(60000, 1000, [this] { StatusBar->ShowNotification(); });
        Controls->IsAdminConnect = false;
    };
    // The ticks belong to the accounts of the manager who left; ADisconnectExecute clears the same
    // three sets on a sign-out.
    Hooks.ManagerChanged = [this] {
        AccountPages->StateCheckBoxTradeAccounts.clear();
        AccountPages->StateCheckBoxRegistrationAccounts.clear();
        AccountPages->StateCheckBoxOnlineAccounts.clear();
    };
    Hooks.LoginSent = [this] {
        TStringGrid* Journals = ServerPages->JournalsGrd();
        // After LoginStarting has disabled the grid, the result depends on the panel alone: hidden
        // enables the grid, visible leaves it disabled. A grid still enabled at this point is
        // turned off.
        Journals->setEnabled(!(Journals->isEnabled() || AdministratorPanel->isVisible()));
    };
    Hooks.LinkLost = [this] {
        // Every window waiting on the link that went is given back at once, its outcome unknown;
        // nothing is sent again.
        TRequestWait::LinkLost();
        TradingDialogHooks::TradeLinkLost();
        TEditorWait::LinkChanged(false);
        if (Session().AutoTradingEnabled)
            FAutoTrading->StopAutoTrading();
        // The quote count and the orders flag describe data received over the lost link, so both
        // start again with the next one.
        LastQuotesCount = 0;
        Session().OrdersLoaded = false;
        Update->SetUpdaterEnabled(false);
    };
    Hooks.ForgetLoads = [this] {
        IsReloadArchiveFromFile = false;
        Session().IsReportTradeLoaded = Session().IsAccountReportsLoaded = ReportsPage->IsGroupReportsLoaded =
            false;
        // A report shown under server paging counts nothing until it is asked for again.
        if (TServerPaginator* SP = Paging->ServerPaging();
            SP && !Session().LocalPagination && !SP->IsAutomaticallyLoadPage()) {
            // Both counts are reset for the current grid type only; the counts of other grid types
            // stay as they were.
            SP->SetRecordsCount(SP->CurrentGridType(), 0);
            SP->SetFullRecordsCount(SP->CurrentGridType(), 0);
        }
        ReportsPage->ForgetReportTrade();
    };
    // Panel 2 is state as well as display: the link's IsOnlineServerStatus compares its text with
    // the offline and connecting texts, so writing anything else there changes whether the window
    // counts as online.
    Hooks.LinkStatusText = [this] { return StatusBar->StatusPanelText(2); };
    Hooks.IsReloadingArchives = [this] { return IsReloadArchiveFromFile; };
    // The pointer is lent, as Update keeps ownership. It is fetched at each call, so the link
    // should not store it.
    Hooks.UpdateClient = [this]() -> IAutoUpdateClient* { return Update->AutoUpdateClient.get(); };
    Hooks.Note = [this](const QString& Line) { Note(Line); };
    LinkState = std::make_unique<TMainConnection>(Session(), *ServerMess, std::move(Hooks));
}

void TMainForm::MakeStatusBar() {
    TMainStatusBar::THooks Hooks;
    Hooks.Link = [this] { return LinkState->Link(); };
    // The clock runs on local time until the server's arrives, and near a month's end the two can
    // fall in different months. The periods on tabs 0 and 5 are therefore applied again; other
    // tabs are left alone.
    Hooks.FirstServerTime = [this] {
        if (ActiveTab() == 0)
            AccountPages->ReapplyMonthPeriods();
        else if (ActiveTab() == 5)
            RiskDeskPage->ReapplyMonthPeriod();
    };
    Hooks.Closed = [this] { return FClosed; };
    Hooks.ActiveGridWidget = [this] { return ActiveGridWidget(); };
    Hooks.PreloaderHidden = [this] {
        // The bar is made before the paging, so the indicator can be hidden while Paging or its
        // control is still null.
        if (Paging && Paging->PaginationControl)
            Paging->PaginationControl->ChangeNavigationEnableState();
    };
    // Copied now, unlike the lambdas around it: FOptions must be filled before this runs, and a
    // later change to it does not reach the bar.
    Hooks.AskRetry = FOptions.AskRetry;
    Hooks.ServerPaging = [this] { return Paging ? Paging->ServerPaging() : nullptr; };
    Hooks.ActiveTabGridType = [this] { return getGridTypeOnActiveTabIndex(ActiveTab()); };
    Hooks.Tabs = [this]() -> QWidget* { return BookmarksTabSet; };
    Hooks.ContentPanels = [this] {
        // Tab 2 yields two panels, its own content and the current positions; any other tab yields
        // one.
        QList<QWidget*> Panels{GetActiveContentPanel(ActiveTab())};
        if (ActiveTab() == 2)
            Panels << PositionsPane->CurrentPositionsPanel;
        return Panels;
    };
    Hooks.Note = [this](const QString& Line) { Note(Line); };
    StatusBar = std::make_unique<TMainStatusBar>(Session(), *this, std::move(Hooks));
}

void TMainForm::MakeMenus() {
    TMainMenus::THooks Hooks;
    // ADisconnectExecute ends with Menus->AuthorizationExecute(), so the menus are entered again
    // before this hook returns.
    Hooks.ADisconnectExecute = [this] { ADisconnectExecute(); };
    Hooks.FeedBackBtnClick = [this] { Analytics->FeedBackBtnClick(); };
    // May return null: ApplyPaginationType also tests the profile before saving to it.
    Hooks.Profile = [this] { return FProFile.get(); };
    Hooks.InitLang = [this] { Controls->InitLang(); };
    Hooks.ActiveTab = [this] { return ActiveTab(); };
    Hooks.ViewTab = [this](int Index, bool IsNeedSendMetric) { ViewTab(Index, IsNeedSendMetric); };
    Hooks.getGridTypeOnActiveTabIndex = [this](int Index) { return getGridTypeOnActiveTabIndex(Index); };
    Menus = std::make_unique<TMainMenus>(
        *this, TMainMenus::TLinks{LinkState, GridHeads, RiskDeskPage, AccountPages, Refresh},
        std::move(Hooks));
}

void TMainForm::MakeAdminActions() {
    TAdminActions::TLinks Links;
    Links.AClientInfo = Menus->AClientInfo;
    Links.NAbortSettings = Menus->NAbortSettings;
    Links.NEditPassword = Menus->NEditPassword;
    Links.NCommonSettins = Menus->NCommonSettins;
    Links.AAddQuote = Controls->ActionByName(QStringLiteral("AAddQuote"));
    Links.ANewSymbol = Controls->ActionByName(QStringLiteral("ANewSymbol"));
    Links.AEditSymbol = Menus->AEditSymbol;
    Links.AChangeSymbol = Menus->AChangeSymbol;
    Links.ANewSymbolGroup = Controls->ActionByName(QStringLiteral("ANewSymbolGroup"));
    Links.AModifySymbolGroup = Controls->ActionByName(QStringLiteral("AModifySymbolGroup"));
    Links.NewHolidayAct = Controls->ActionByName(QStringLiteral("NewHolidayAct"));
    Links.ModifyHolidayAct = Controls->ActionByName(QStringLiteral("ModifyHolidayAct"));
    Links.ANewGroup = Controls->ActionByName(QStringLiteral("ANewGroup"));
    Links.AEditGroup = Controls->ActionByName(QStringLiteral("AEditGroup"));
    Links.ANewBroker = Controls->ActionByName(QStringLiteral("ANewBroker"));
    Links.AEditBroker = Controls->ActionByName(QStringLiteral("AEditBroker"));
    Links.ModifyOptionSettingsAct = Controls->ActionByName(QStringLiteral("ModifyOptionSettingsAct"));
    // Several menus can carry an item of this name, so all of them are collected. The list is
    // fixed here; an item made later is not in it.
    Links.DelGroupBrokerAllGroupGridMenuItems =
        findChildren<QAction*>(QStringLiteral("DelGroupBrokerAllGroupGridMenuItem"));
    Links.TopBar = PanelTopFooter;
    Links.UpdateBtn = UpdateBtn;
    Links.AdminToolStrip = SubPageBars->StatusBrokersPanel;
    // The administrator symbols page's export and import buttons are made with the rights controls.
    Links.ExportToCSVButtons = {findChild<QPushButton*>(QStringLiteral("ExportToCSVBtn")),
                                SymbolsPage->ExportToCSVSymbolsBtn};
    // findChild gives null when no such button exists yet, and the lookup is not repeated here, so
    // the rights controls must be made before this method runs.
    Links.ImportFromCSVBtn = findChild<QPushButton*>(QStringLiteral("ImportFromCSVBtn"));
    // The address of the window's own flag, not a copy: ForgetLoads clears the same variable and
    // IsReloadingArchives reports it to the link.
    Links.IsReloadArchiveFromFile = &IsReloadArchiveFromFile;
    TAdminActions::THooks Hooks;
    Hooks.Version = [this] {
        return TAboutForm::TVersion{VersionInfo.Major, VersionInfo.Minor, VersionInfo.Release,
                                    VersionInfo.Build};
    };
    Hooks.ApplyPaginationType = [this](TPaginationType Mode) { ApplyPaginationType(Mode); };
    Hooks.ActiveTab = [this] { return ActiveTab(); };
    Hooks.SetMainEnabled = [this](bool Enabled) {
        // Enabling the central widget again does not enable children that were disabled on their
        // own.
        if (QWidget* Central = centralWidget())
            Central->setEnabled(Enabled);
        if (QMenuBar* Menu = menuBar())
            Menu->setEnabled(Enabled);
    };
    AdminActions = std::make_unique<TAdminActions>(*FPageContext, *AdminReferencePages, *ServerPages,
                                                   std::move(Links), std::move(Hooks));
    AdminActions->CreateAdminActions();
    // AdministratorPages must already hold at least eleven entries. The button is appended, so a
    // second run would add another one to the page.
    SubPageBars->AdministratorPages[10].ToolButtons << AdminActions->OptionsTypeNameBtn;
    AdminActions->CreateSymbolEditorActions();
    AdminActions->CreateSymbolListCsvActions();
}

// Switches the paging, then stores and shows the outcome. With ptLocal while online the call is
// ChangePagination(true, true); with ptAuto, AutoChangePagination decides.
void TMainForm::ApplyPaginationType(TPaginationType Mode) {
    Paging->UpdateAutomaticSort(true);
    // The automatic mode is decided by the accounts loaded; it needs the new mode in force first.
    Session().PaginationType = Mode;
    if (Mode == ptAuto)
        Paging->AutoChangePagination();
    else
        Paging->ChangePagination(Mode == ptLocal, LinkState->IsOnlineServerStatus());
    FProfileState.PaginationType = Mode;
    // Read from the session after the switch, because ptAuto alone does not tell whether paging
    // ended up local.
    FProfileState.UseLocalPagination = Session().LocalPagination;
    // Without a profile the choice lives only in FProfileState and nothing is written.
    if (FProFile)
        SavePaginationTypeSettings(*FProFile, FProfileState);
    // The button serves server paging only; SetOnlineStatus follows the same rule when it shows
    // it.
    UpdateBtn->setVisible(!Session().LocalPagination);
    if (!Session().LocalPagination)
        StatusBar->SignLoaderStartStop(false);
    Note(QStringLiteral("ApplyPaginationType %1").arg(int(Mode)));
}

void TMainForm::CreatePaging() {
    TMainPaging::THooks Hooks;
    Hooks.ActiveTab = [this] { return ActiveTab(); };
    Hooks.ChosenReportGridType = [this] {
        // Tab 3 holds the reports; with no page chosen there the grid type is sEmpty.
        const TSubPage* Page = SubPageBars->ChosenPageOfTab(3);
        return Page ? Page->GridType : sEmpty;
    };
    Hooks.ShowPreloader = [this](int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) {
        StatusBar->ShowPreloader(TimeoutMs, ShowAfterMs, std::move(OnTimeout));
    };
    Hooks.ShowNotification = [this] { StatusBar->ShowNotification(); };
    // Feeds a message through the ordinary handler with a null sender. The caller keeps ownership,
    // and without ServerMess the message is dropped.
    Hooks.ReplayMessage = [this](TBaseMessage& Mess) {
        if (ServerMess)
            ServerMess->OnServerMessage(nullptr, &Mess);
    };
    Hooks.PageTurned = [this] {
        // A page turned on an account tab is an analytics goal.
        static const char* const TabNames[] = {"Registrations", "Online", "Accounts"};
        const int Tab = ActiveTab();
        // The range test must come before TabNames is indexed: tab 1 reports "Online", while tab 3
        // lies outside the three names and sends nothing.
        if (Tab >= 0 && Tab < 3 && Analytics->IsCanSendYaMetric())
            Analytics->YaMetricRealize(Analytics->MetricTerminalName,
                                       TMainAnalytics::InitParamsVisit(QLatin1String(TabNames[Tab]), true,
                                                                       AccountPages->CountLinesLbl->text()),
                                       QStringLiteral("ClickBtnPagination"));
    };
    // The pages are dereferenced and SmallRoundProgress is read here, so the pages and the status
    // bar must exist by now.
    Paging = std::make_unique<TMainPaging>(*FPageContext, Session(),
                                           TMainPaging::TLinks{*AccountPages, *ReportsPage, *CoveragePage,
                                                               Filters, PaginatorPnl, AccountsCountLbl,
                                                               UpdateBtn, StatusBar->SmallRoundProgress},
                                           std::move(Hooks));
    // Refresh is made before the paging, so it receives this hook afterwards; while Paging is null
    // the answer is that no page is loading.
    Refresh->IsServerPageLoading = [this] { return Paging && Paging->IsServerPageLoading(); };
}
