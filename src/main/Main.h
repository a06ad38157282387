#pragma once

// TMainForm: the console's one top-level window and the owner of its objects: the model, the
// connection object, the dispatchers, the window registries, the worker threads and the timers.
// It implements what the decoders and dispatchers ask of the main window (ServerMessagesLink.h).
// Main thread only, except where a method says otherwise.
//
// The code is split by concern: Main.cpp creation, start-up and shut-down; Main_Layout.cpp the
// controls; Main_Connection.cpp the connection state, status bar and busy indicators; Main_Tabs.cpp
// tabs, pages and grid types; Main_Refresh.cpp the refresh queue and the quote refresh;
// Main_Paging.cpp the paginators, the sort manager and the paging mode; Main_Menus.cpp menus,
// language switch and window hooks; Main_Link.cpp the rest of the dispatchers' interface. The pages
// are classes of their own (pages/); the window forwards to them what they own.

#include "NetworkLayer/messages/ServerMessages.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "connections/ConnectionRecords.h"
#include "connections/ProfileFilters.h"
#include "connections/UserProfile.h"
#include "main/MainThreads.h"
#include "main/pages/PageContext.h"
#include "windows/WindowClasses.h"
#include "windows/WindowRegistries.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class ITradeHost;
class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabBar;
class QToolButton;
class QProgressBar;
class TAdvOfficeStatusBar;
class TKelmRijndael;
class TOptionsSection;
class TServerInterAction;
class TSingleInstanceBlock;
class TStringGrid;
class TThreadedTimer;
class TConnections;
class TKELMNavigation;
class TPaginator;
class TServerPaginator;
class TSortManager;
struct TMainPaging;
class TTimer;
class TConnectionThread;
class TAutoUpdateClient;
class TProxyModeRequest;
class TYaMetric;
struct TBrokerSettings;
class TQBXConnectionThread;
class TAccountPages;
class TPositionsPane;
class TSymbolsPage;
class TTradeActions;
class TOperationActions;
class TGridExports;
class TReportsPage;
class TCoveragePage;
class TRiskDeskPage;
class TAdminReferencePages;
class TAdminServerPages;
class TMainDialogs;
class TMainGridHeads;
class ITradeHost;
namespace AutoTrading {
class IAutoTradingHost;
class TAutoTrading;
struct TAutoTradingOptions;
} // namespace AutoTrading

// Window messages the main window's hook handles (the desktop's numbers).
enum TWindowMessage : unsigned {
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_LBUTTONUP = 0x0202,
    WM_USER = 0x0400,
};

// A button of a sub-page bar: Tag 1 marks the chosen sub-page of its bar.
class TPageButton : public QWidget {
    Q_OBJECT
public:
    TPageButton(const QString& Name, QWidget* Parent);
    int Tag = 0;
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Caption);
    // The look: 0 custom, 1 active (chosen), 2 hot (mouse over).
    int Look() const { return FLook; }
    void SetLook(int Look);
Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    QSize sizeHint() const override;

private:
    QString FCaption;
    int FLook = 0;
};

// What the entry point chooses and what tests replace.
struct TMainFormOptions {
    // The folder under which "KELM Manager/Config/profile.ini" lies ($HOME by default).
    QString HomeFolder;
    // FormCreate arms the start timer (tests run the steps themselves).
    bool ArmStartTimer = true;
    // The modal retry notice; true when the manager chose OK. Default: a message box.
    std::function<bool(const QString& Text)> AskRetry;
    // Runs before each start-up step (tests record or fail steps).
    std::function<void(const QString& Step)> OnStartupStep;
    // Sees every line of Trace, also those written while the window is destroyed.
    std::function<void(const QString& Line)> OnTrace;
    // The update client asks the update service before each connection attempt.
    bool UseUpdateClient = true;
};

class TMainForm : public QMainWindow, public IMainForm, public IMainWindow, private IPageShell {
    Q_OBJECT
public:
    explicit TMainForm(TMainFormOptions Options = {}, QWidget* Parent = nullptr);
    ~TMainForm() override;

    static TMainForm* Instance();

    // --- Start-up and shut-down ---
    void StartTimerTimer();
    // The named steps of start-up in order; each runs guarded.
    QStringList StartupStepNames() const;
    void ResetAppMenuPictures();

    // --- Connection state ---
    void ConnectToServerAndAuthorize(const TConnectingSettings& ConnectingSettings) override;
    void StopReconnect() override;
    void ReconnectTimerTimer();
    void OnConnectToServer();
    void OnReconnect();
    // Any thread: the link's reports; a report of an older link is ignored.
    void OnServerDisconnect(TReceiver* Sender) override;
    void OnServerConnect(TReceiver*) override {}
    void SetConnectingStatus() override;
    void SetOfflineStatus();
    void ADisconnectExecute();
    bool IsOnlineServerStatus() override;
    bool IsSuperManager() const { return UserID == SuperManagerID; }
    // The connection object and the login module's view of the window.
    std::shared_ptr<TServerInterAction> Connection() override { return FServer; }
    void SetConnection(std::shared_ptr<TServerInterAction> Value) override;
    // Ends the proxy-mode ask and the quote-proxy client (within a second).
    void StopQuoteProxyThread() override;
    void SetProxy() override;
    bool IsMainFormVisible() override { return isVisible(); }
    TConnections* Connections() override { return FConnections.get(); }
    TKelmRijndael* PasswordCypher() override { return FPasswordCypher.get(); }
    TServerInterAction* Link() const { return FServer.get(); }
    bool ConnectionRunning() const;
    bool StartTimerEnabled() const;
    bool ReconnectTimerEnabled() const;

    // --- Status bar ---
    QString StatusPanelText(int Panel) const;
    QString AccountsCountText() const;
    int StatusPanelWidth(int Panel) const;
    void UpdateStatusBarTraffic();
    // The quote-refresh batch (main thread).
    void QuoteRefresh();

    // --- Busy indicators ---
    // Any thread.
    void ShowPreloader(int PreloaderTimeout, int ShowSecond, std::function<void()> OnTimeoutProcedure);
    void ShowNotification();
    void ShowNotification(const QString& NotificationMessage, bool AutoHide);
    bool LockMainContent() const { return FIsLockMainContent; }
    QWidget* GetActiveContentPanel(int Tab) const;

    // --- Tabs and pages ---
    void ViewTab(int Index, bool IsNeedSendMetric);
    int ActiveTab() const;
    void SetActiveTab(int Index);
    TGridType getGridTypeOnActiveTabIndex(int ActiveTabIndex) const;
    TStringGrid* GetGridOnActiveTabIndex(int ActiveTabIndex) const;
    void ShowSubPagePanel(QWidget* Page, QWidget* ToolPanel, QWidget* Holder);
    void BeginSubPageSwitch(TPageButton* Button);
    // A sub-page button was clicked (the pages' own handlers run from here).
    void SubPageButtonClick(TPageButton* Button);
    // Grid types queued for a rebuild, in order (the refresh engine takes them).
    const QList<TGridType>& QueuedGrids() const { return QueueGrid; }
    void ClearQueuedGrids() { QueueGrid.clear(); }

    // --- Refresh engine (Main_Refresh.cpp) ---
    static constexpr int cCheckGridRefreshMs = 1000;
    void EnterStopRefreshGrid() { FStopRefreshGrid = true; }
    void ExitStopRefreshGrid() { FStopRefreshGrid = false; }
    // The queue waits while a filter list is dropped down or a server page loads.
    bool IsRefreshHeld() const;
    // The grid of that type is on the tab and sub-page in view (report grids always are).
    bool IsGridInView(TGridType GridType) const override;
    void RefreshOnQuote(const QString& SymbolName);
    // True while the server paginator loads a page; none: never.
    std::function<bool()> IsServerPageLoading;
    // How often each grid type was rebuilt (drawn, not only consumed from the queue).
    QHash<TGridType, int> RebuildCounts;
    bool FStopRefreshGrid = false;

    // --- Menus, language and window hooks ---
    void InitLang();
    // Every window message passes here; returns true when a hook handled it.
    bool WndProc(unsigned Msg, qintptr WParam, qintptr LParam);

    // --- Update client (Main_Update.cpp) ---
    // Given to every connection attempt; none when the options leave it out.
    std::unique_ptr<TAutoUpdateClient> AutoUpdateClient;
    void AutoSizeActiveGrid();
    // The id that restores the window and brings it to the front; 0: none is registered.
    static std::atomic<unsigned> BringToFrontMessage;
    int BringToFrontCount = 0;

    // --- Controls the tests and the pages reach ---
    QTabBar* BookmarksTabSet = nullptr;
    QWidget *RegistrationPanel = nullptr, *OnlinePanel = nullptr, *TradePanel = nullptr,
            *ReportsPanel = nullptr, *CoveragePnl = nullptr,
            *AdministratorPanel = nullptr;
    QWidget *AdvPnlUnhide = nullptr, *PaginatorPnl = nullptr;
    QLabel* AccountsCountLbl = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QProgressBar* AdvPrgrssBrUpdate = nullptr;
    QToolButton* AdvAppMenu = nullptr;
    // The branding file's menu-button pictures; none when they were not all there.
    QIcon AppMenuPicture;
    QMenu* PPSettings = nullptr;
    QMenu* ListLanguageMI = nullptr;
    QAction *ADisconnect = nullptr, *AClientInfo = nullptr, *ANewAccount = nullptr, *AInoutDeposit = nullptr,
            *AEditClient = nullptr, *AClientOperation = nullptr, *ANewPendingOrder = nullptr,
            *CloseOptionAct = nullptr, *NEditPassword = nullptr, *NCommonSettins = nullptr,
            *NAbortSettings = nullptr, *EnglishLangMI = nullptr;
    // Sub-page bars and their buttons.
    QWidget *CoverageTabsPnl = nullptr, *AdminCoverageTabsPnl = nullptr, *StatusBrokersPanel = nullptr;
    // A sub-page: its button, page panel, tool panel and grid types queued when it is shown.
    struct TSubPage {
        TPageButton* Button = nullptr;
        QWidget* Page = nullptr;
        QWidget* ToolPanel = nullptr;
        TStringGrid* Grid = nullptr;
        TGridType GridType = sEmpty;
        QList<TGridType> Queued;
        QList<QWidget*> ToolButtons; // administrator pages: tool-bar buttons made visible
    };
    QList<TSubPage> ReportPages, CoveragePages;
    TPageButton* AdminCoveragePositionsButtonPnl = nullptr;
    // The chosen page of the report (3) or coverage (5) tab that decides its grid; none when none is.
    const TSubPage* ChosenPageOfTab(int TabIndex) const;
    TPageButton* SubPageButton(const QString& ButtonName) { return FindSubPage(ButtonName)->Button; }

    // --- Filter records of the pages: read from the profile at start, written at close ---
    TProfileFilters Filters;
    TFilterRegistration& FilterRegistration = Filters.FilterRegistration;
    TFilterOnline& FilterOnline = Filters.FilterOnline;
    TFilterTrade& FilterTrade = Filters.FilterTrade;
    TFilterHedge& FilterHedge = Filters.FilterHedge;
    TFilterHedgeSymbols& FilterHedgeSymbols = Filters.FilterHedgeSymbols;
    TFilterCoveragePositions& FilterCoveragePositions = Filters.FilterCoveragePositions;
    TFilterSearchFields& FilterSearchFields = Filters.SearchFields;

    // --- Fields of the main window ---
    std::unique_ptr<TServerMessages> ServerMess;
    bool IsAdminConnect = false;
    int LastQuotesCount = 0;
    bool IsReloadArchiveFromFile = false;
    TUserProfileState FProfileState;
    // The profile file read at start and the one written at close.
    QString ProfileReadPath() const;
    QString ProfileWritePath() const;

    // --- IMainForm ---
    TServerRequests* Server() override;
    void DisconnectServer() override;
    ILockedWindows& LockedWindows() override { return FLockedWindows; }
    IDialogs& Dialogs() override;
    IServerPaginator* ServerPaginator() override;
    IAutoTradingThread* FindAccountThread(int TraderID) override;
    std::vector<IServerMessageWindow*> ServerMessageWindows() override {
        return ServerMessageWindowsOf(this);
    }
    std::shared_ptr<IRefreshOnQuoteThread> RefreshOnQuoteThread() override;
    void StartAutoTrading() override;
    // The settings dialogs' view of the window.
    TRequestAnswerHandler AnswerHandler() override { return ServerMess->AnswerHandler(); }
    TUserProfileState* ProfileState() override { return &FProfileState; }
    void RefreshAutoTrading() override;
    void StopAutoTrading() override;
    void EditAutoTradingAccounts(TAccountsAutoTradingSettings& Accounts) override;
    void ChangePagination(bool Local, bool IsOnline) override;
    void ShowNotice(const QString& Text, int HideDelayMs, bool Modal) override;
    void AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) override;
    void OnAuthorizationFailed(TConnectingSettingsError ErrorCode) override;
    void CloseAuthorizationForm() override;
    void AfterReceivingServerName(const QString& ServerName) override;
    void UpdateConnectionQBXPort(int RESTPort, const QString& ServerName) override;
    // Asks the quote proxy off the main thread whether proxy mode is on; then
    // StartReceiveQuotesFromQBX on the main thread.
    void RequestProxyModeAndStartQuotes() override;
    // The quote-proxy client while quotes come from the quote proxy; none otherwise.
    std::unique_ptr<TQBXConnectionThread> QBXConnectionThread;
    void RefreshOnMessage(int Code) override;
    void RefreshOrAddQueueGrid(TGridType GridType) override;
    void RefreshGrid(TGridType GridType) override;
    bool IsSortFinished() override;
    bool IsSortFinished(const TBaseMessage& Mess) override;
    TGridType GetActivePaginationGridType() override;
    void GoToPage(TGridType GridType, int Page) override;
    TGridType ActiveTabGridType() override { return getGridTypeOnActiveTabIndex(ActiveTab()); }
    void AllLinkTraderGroup(bool IsRelink) override;
    void AllLinkTraderDeals() override;
    void CheckPaginationMode() override;
    // Account upkeep belongs to the account tabs.
    void DeleteTrader(int TraderID) override;
    void DeleteTraderServerPagination(int TraderID, int OldGroupID) override;
    void DeleteAllPaginationPositionsForTrader(Structure::TTrader* Trader) override;
    void SubscribeToAllSymbols() override;
    void AddToJournalFileList(const QString& FileName, qint64 FileSize,
                              Structure::TJournalStatus Status) override;
    void OpenJournalFile(int FileIndex) override;
    void SetOnlineStatus() override;
    void ApplyRights() override;
    void SetControlEnabled(TMainControl Control, bool Enabled) override;
    void ChangeStateComponent(TMainControl Control) override;
    void SetFeedBackMIEnabled(bool Enabled) override;
    void SetUpdateArchiveBtnEnabled(bool Enabled) override;
    void EnableRestoreAccountsLoadBtn() override;
    void SetStatusPanelText(int Panel, const QString& Text) override;
    void ResizeStatusBar() override;
    void UpdateStatusBarServerTime() override;
    void SetReportTradeButtonText(const QString&) override {}
    int IsClientCmbItemIndex() override;
    QString ReportTradeGroupsCmbText() override;
    QString SelectedSymbol() override;
    bool IsStatusSymbolsPanelVisible() override;
    Structure::TAdditionalParametersSet AdditionalParametersSet() override { return Filters.AdditionalParameters0; }
    void SetOptionsVisible() override;
    void UseNewOptions() override;
    void SetOnlyOptionsVisible(bool OldUseOnlyOptions) override;
    void RememberHiddenSymbolColumns() override {}
    void SaveGridLayouts(bool WasOnlyOptions) override;
    void RefreshMainSettingsGridHead() override;
    void RedrawPrototypeServerGrid() override;
    void RedrawReportAccountGridHead() override;
    void RedrawReportGroupGridHead() override;
    void DrawTradeGridHead() override;
    void RedrawCurrentPositionsGridHead() override;
    void UncheckGridHeaderCheckBox(TGridType GridType) override;
    void SetReportTypeTradeVisible(TReportPage, bool) override {}
    void ResizeMenuButton(TReportPage, int, int, int) override {}
    void FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume) override;
    void UpdateGroupNameCmb(const QString& GroupName, const QString& OldGroupName) override;
    void ResetGroupNameFilterCmb() override;
    void ResetDeletedGroupInFilters(const QString& GroupIDText) override;
    void HidePreloader() override;
    bool IsPreloaderShown() override;
    void SignLoaderStartStop(bool IsStart) override;
    void SetLockMainContent(bool Value) override;

    // --- IMainWindow ---
    QWidget* MainWindowWidget() override { return this; }
    TOptionsSection* ProFile() override { return FProFile.get(); }
    bool IsServerConnected() override;
    TOpenedWindows& OpenedWindows() { return FOpenedWindows; }

    // --- Grid heads and column menus ---
    // Every grid's head, the grids' popup menus and the profile's layouts over the heads.
    std::unique_ptr<TMainGridHeads> GridHeads;
    TStringGrid* GridByName(const QString& Name) const;
    QMenu* MenuByName(const QString& Name) const;
    QAction* ActionByName(const QString& Name) const;

    // --- Analytics hooks ---
    // Web analytics: queues one hit (referrer page, visit parameters, goal). None until an analytics
    // client exists, and then nothing is sent.
    std::function<void(const QString& RefererPage, const QString& ParamsJsonVisit, const QString& GoalName)>
        YaMetricRealize;
    // Start-up: the analytics client when the branding file enables it with a numeric counter key;
    // it queues the first page view. Freed when the window closes.
    void IsNeedCreateYaMetric(const TBrokerSettings& Settings);
    std::unique_ptr<TYaMetric> YaMetric;
    bool IsCanSendYaMetric();
    // The branding's terminal name: the referrer of the analytics goals.
    QString MetricTerminalName;
    // The visit parameters of an analytics hit, as nested JSON objects; empty when a text is missing.
    static QString InitParamsVisit(const QString& BrokerName, const QString& ErrorName,
                                   const QString& ErrorDescription);
    static QString InitParamsVisit(const QString& TabName, bool IsNext, const QString& CountAccountInPage);

    // --- Pages ---
    // What the pages share: the session, the refresh queue, the current account, the paging mode.
    TPageContext& PageContext() const { return *FPageContext; }
    // The registration, online and trade tabs.
    std::unique_ptr<TAccountPages> AccountPages;
    // The current positions pane of the trade tab.
    std::unique_ptr<TPositionsPane> PositionsPane;
    // The symbols tab, and the symbol search it shares with the administrator and coverage pages.
    std::unique_ptr<TSymbolsPage> SymbolsPage;
    // The trade actions: new orders and position recovery, and the pane's order openers.
    std::unique_ptr<TTradeActions> TradeActions;

    // --- Administration's small windows (Main_Admin.cpp) ---
    QPushButton* DataProcessingSettingsBtn = nullptr;
    // The reports tab.
    std::unique_ptr<TReportsPage> ReportsPage;
    // The coverage pages of the risk-management tab.
    std::unique_ptr<TCoveragePage> CoveragePage;
    // The options risk desk of the risk-management tab and the option actions.
    std::unique_ptr<TRiskDeskPage> RiskDeskPage;
    // The administrator's reference-data pages and its archived accounts page.
    std::unique_ptr<TAdminReferencePages> AdminReferencePages;
    // The administrator's server pages: monitor, main settings, journals, plug-ins, server lists.
    std::unique_ptr<TAdminServerPages> ServerPages;

    // What start-up, the connection state and shut-down did, in order (tests read it).
    QStringList Trace;
    void Note(const QString& Line) override;

    // --- Local and server paging, background sort ---
    TPaginator* Paginator() const;
    TSortManager* SortManager() const;
    TServerPaginator* ServerPaging() const;
    // The Request buttons of the server-paged account and coverage pages.
    QList<QPushButton*> PagedDownloadButtons() const;
    TKELMNavigation* PaginationControl = nullptr;
    // The page bar above that grid.
    void ShowPaginatorOnGrid(TStringGrid* Grid);
    // The sort the next refresh causes shows the busy indicator (a user's click or filter).
    void UpdateAutomaticSort(bool IsAutomatic);
    // The filter controls of the pages into the server paginator's entries.
    void SetAllFilters();
    void SetFilters(TGridType GridType);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    // --- Start-up and shut-down ---
    void FormCreate();
    void FormCloseQuery();
    void LoadLocalJournalFiles();

    // --- Connection state ---
    void StartReconnect(bool ReconnectNow, std::function<void()> OnConnect);
    void SetEnableButtons();
    int GetMinGroupID() const;
    void SendQuery();
    bool CanSendPing();
    // The login with saved settings or the login dialog.
    void ShowAuthorization(const QString& ConnectionKeyText, bool AutoConnect);

    // --- Status bar ---
    void RealServerTimeTmrTimer();

    // --- Busy indicators ---
    void LockContent();
    void UnLockContent();
    void SetControlTreeEnabled(QWidget* Control, bool Enabled);
    void RetryRequest();
    void UpdateLoadButton();

    // --- Tabs and pages ---
    TGridType GetAutoSizeGridType(int TabIndex) const;
    void SelectSubPageButton(TPageButton* Button);
    void HideUntaggedPanels(QWidget* Container);
    void DockToolPanel(QWidget* ToolPanel, QWidget* Holder);
    void HideAdministratorToolButtons();

    // --- Refresh engine (Main_Refresh.cpp) ---
    // A grid is rebuilt at most once in this many milliseconds.
    static constexpr std::uint64_t cMinRefreshGapMs = 1001;
    void CheckGridRefreshTimer() { RefreshFromQueueGrid(); }
    void RefreshFromQueueGrid();
    bool CanClearSummaryPanel() const;
    // Status-bar panel 0 shows the grid's last row (a totals line).
    void ShowLastRowInStatusBar(TStringGrid* Grid);
    // The paged grids back to their header and one empty row (after a disconnect).
    void ClearPaginationGrids();
    // Sign-out: the reports' and the risk desk's loaded data go with the login.
    void ClearSignedOutReports();
    // Panel 3 and its figures start again for a new link.
    void ResetTrafficCounter();
    // The symbol-group and holiday items a pending edit disabled take input again.
    void EnabledRecovery();
    void RefreshQuotesDependingWindows(const QString& SymbolName);
    TTimer* CheckGridRefresh = nullptr;
    std::uint64_t LastRefreshTime = 0; // GetTickCount of the last queue run

    // --- Menus, language and window hooks ---
    void BuildLanguageMenu();
    void SetLang(QAction* Item);
    void AuthorizationExecute();
    void AHelpExecute();
    void AdvAppMenuClick();
    QString HelpFileName() const;
    void WMActivate();
    void WMUpdateProgress(qintptr WParam, qintptr LParam);

    // --- Update client (Main_Update.cpp) ---
    void CreateAutoUpdateClient();
    void SetUpdaterEnabled(bool Value);
    void StopAutoUpdateClient();
    void JvImgBtnHideTerminalClick();
    void JvImgBtnUnHideTerminalClick();
    void FormResize();
    void CenterPreloader();

    // --- Controls ---
    QWidget *MainFormBottomPnl = nullptr, *BottomBorderPanel = nullptr, *PanelTopFooter = nullptr;
    QSplitter* TradePanelSplitter = nullptr;
    QLabel* SmallRoundProgress = nullptr;
    TAdvOfficeStatusBar* MainStatusBar = nullptr;
    QMenu* NChangeAccount = nullptr;
    QAction *Authorization = nullptr, *AEditSymbol = nullptr, *AChangeSymbol = nullptr,
            *BuyOptionAct = nullptr, *AHelp = nullptr, *FeedBackMI = nullptr;
    // Sub-page bars.
    QWidget *ReportTabsPnl = nullptr, *ReportContentPnl = nullptr, *ReportsStatusPnl = nullptr;
    QWidget *CoverageContentPnl = nullptr, *CoverageStatusPnl = nullptr;
    QWidget *AdministratorTabsPnl = nullptr, *AdministratorContentPnl = nullptr;
    QList<TSubPage> AdministratorPages;
    TSubPage* FindSubPage(const QString& ButtonName);

    // --- Filter records of the pages ---
    TFilterCoverageHedgePositions FilterCoverageHedgePositions;
    TFilterRestoreAccounts& FilterRestoreAccounts = Filters.FilterRestoreAccounts;

    // --- Fields of the main window ---
    std::unique_ptr<TConnections> FConnections;
    std::unique_ptr<TOptionsSection> SettingsFile;
    std::unique_ptr<TOptionsSection> CommonSettings;
    std::unique_ptr<TOptionsSection> ServerConfig;
    std::unique_ptr<TKelmRijndael> FPasswordCypher;
    TComponentStateDictionary ComponentsStateDictionary;
    QStringList ListLanguages;
    QString Stopout = QStringLiteral("20");
    QString CaptionMain;
    qint64 TrafficSended = 0;
    qint64 TrafficReceived = 0;
    bool TrafficDisplay = true;
    QList<TGridType> QueueGrid;
    struct TVersionInfo {
        int Major = 0, Minor = 0, Release = 0, Build = 0;
        QString Comment;
    } VersionInfo;

    // --- Automatic copy trading (Main_AutoTrading.cpp) ---
    // Tests shorten the threads' waits.
    std::function<void(AutoTrading::TAutoTradingOptions&)> AdjustAutoTradingOptions;
    // The reader threads wait until the online accounts are known and a quote per symbol came in.
    bool IsAutoTradingReady() const;
    // The running copy trading; none before it was first started.
    AutoTrading::TAutoTrading* AutoTradingThreads() const { return FAutoTrading.get(); }
    // Where the binding files lie (the profile's folder).
    QString AutoTradingBindingsFolder() const;
    void NEditPasswordClick();
    void NCommonSettinsClick();
    void StartReceiveQuotesFromQBX();

    // Options switched off (Main_TradingDialogs.cpp): the buy option window closes.
    void HideOptions();
    // A language change: the open trading dialogs take the new captions.
    void TradingDialogsInitLang();

    // --- Analytics hooks ---
    // The feedback menu item: the feedback window, created once, shown without blocking.
    void FeedBackBtnClick();
    // The usage event of a tab a user chose ("ClickTab..."), empty for none.
    static QString TabUsageEvent(int Index);

    // --- Administration's small windows (Main_Admin.cpp) ---
    void CreateAdminActions();
    // The symbol, symbol group and holiday editors and the quote history import (Main_SymbolEditors.cpp).
    void CreateSymbolEditorActions();
    void CreateSymbolGroupEditorActions();
    // The symbol list as a CSV file (Main_SymbolListCsv.cpp).
    void CreateSymbolListCsvActions();
    void ExportToCSVBtnClick();
    void ImportFromCSVBtnClick();
    // The symbols any account of the main filter holds a position or pending order in.
    QSet<QString> HeldSymbolNames() const;
    void AClientInfoExecute();
    void NAbortSettingsClick();
    // Forgets every saved login (the About window's hidden button).
    void ClearSavedLogins();
    void AAddQuoteExecute();
    void DataProcessingSettingsBtnClick();
    // The data-processing mode chosen in its dialog, applied and saved.
    void ApplyPaginationType(TPaginationType Mode);
    void OptionsTypeNameBtnClick();
    // "Choose" of a risk-desk page's period menu: the period list for the page in view.
    void PluginAddActionExecute();
    void PluginEditActionExecute();
    // The group, manager and option settings editors' actions and buttons.
    void CreateAdminEditorActions();
    void ANewGroupExecute();
    void AEditGroupExecute();
    void ANewBrokerExecute();
    void AEditBrokerExecute();
    void ModifyOptionSettingsActExecute();
    void DelGroupBrokerAllGroupGridMenuItemClick();

    // --- Rights (Main_Rights.cpp) ---
    void ApplyCheckBoxColumnRights();
    void ApplyRowButtonColumnRights();

    // --- Local and server paging, background sort ---
    // Created with the window; the sort thread ends in StopWorkers, before the link and the model.
    void CreatePaging();
    void StopSortThread();
    QWidget* PageBarHolder = nullptr; // the page bar centres itself in it
    // The data-processing mode "automatic": the paging follows the number of accounts.
    void AutoChangePagination();
    // The server's page of the grid in view again (the refresh button of the top bar).
    void UpdateBtnClick();

    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void CreateRefreshEngine();
    // The positions page's filter controls into the current entry of the server paginator.
    void SetCoveragePositionsFilters();
    void FlushQuoteRefresh();
    QSet<QString> FQuotedSymbols; // symbols of the quote batch under way
    bool FInQuoteBatch = false;
    void CreateControls();
    void CreateMenus();
    void CreateStatusBar(QWidget* Central);
    void CreateGridMenus();
    void CreateRightsControls();
    // An account tab's panel and its tool strip, which the account pages fill.
    QWidget* CreateAccountTab(const QString& Name, QWidget*& Tools);
    void SetActionRight(const QString& Name, bool Enabled, bool Visible, bool Recorded);
    void SetNamedVisible(const QString& Name, bool Visible);
    // The grid of the page in view as a widget, or the window's content.
    QWidget* ActiveGridWidget();
    static void SetGridEnabled(TStringGrid* Grid, bool Enabled);
    static bool GridEnabled(TStringGrid* Grid);
    // OwnGrids: the sub-pages whose page builds its grid into the page panel.
    QWidget* CreateSubPageTab(const QString& Name, QList<TSubPage>& Pages, const QStringList& Buttons,
                              const QStringList& PageNames, const QList<QList<TGridType>>& Queued,
                              QWidget*& Bar, QWidget*& Content, QWidget*& ToolHolder,
                              const QList<int>& OwnGrids = {});
    void ShowFirstChosenPage(QList<TSubPage>& Pages, QWidget* Holder);
    void ViewCoverageTab();
    void ViewAdministratorTab();
    void OnHidePreloader();
    void OnShowPreloader();
    bool FNotificationHidden = false;
    void RunStartupStep(const QString& Name, const std::function<void()>& Step);
    void StopWorkers();
    QAction* LanguageItemByName(const QString& Name) const;
    QList<QAction*> LanguageItems() const;
    QWidget* MainControlWidget(TMainControl Control, QAction** Action);

    TMainFormOptions FOptions;
    std::unique_ptr<Structure::TData> FData;
    std::unique_ptr<TPageContext> FPageContext;
    // The trade, account history and export actions wired to the menus and pages (Main_Actions.cpp).
    std::unique_ptr<TOperationActions> FOperationActions;
    std::unique_ptr<TGridExports> FGridExports;
    void MakeAccountPages();
    void LinkAccountPages();
    void ShowOtherPagesFilters();
    void MakeReportsPage();
    void MakeRiskDeskPage();
    void MakeCoveragePage();
    void MakeAdminReferencePages();
    void MakeServerPages();
    void LinkSymbolsPage();
    void LinkReportsPage();
    void LinkCoveragePage();
    void CreateTradeActions();
    void CreateOperationActions();
    void CreateGridExports();
    std::shared_ptr<TServerInterAction> FServer;
    std::unique_ptr<TConnectionThread> FConnection;
    std::unique_ptr<TProxyModeRequest> FProxyModeRequest;
    std::function<void()> FOnReconnect;
    std::unique_ptr<TThreadedTimer> FReconnectTimer;
    std::unique_ptr<TPingThread> FPingThread;
    std::shared_ptr<TRefreshOnQuoteThread> FRefreshOnQuoteThread;
    std::mutex FQuoteThreadLock;
    std::unique_ptr<TSingleInstanceBlock> FInstanceBlock;
    TTimer* StartTimer = nullptr;
    TTimer* RealServerTimeTmr = nullptr;
    bool FIsLockMainContent = false;
    bool FNotificationShowing = false;
    QPointer<QDialog> FNotification;
    QPointer<QDialog> FCommonSettingsForm;
    struct TMainPagingDeleter {
        void operator()(TMainPaging* Paging) const;
    };
    std::unique_ptr<TMainPaging, TMainPagingDeleter> FPaging;
    bool AskNotification(const QString& Text, bool AutoHide);
    bool FClosed = false;
    bool FDestroying = false;
    std::unique_ptr<TOptionsSection> FProFile;
    std::unique_ptr<TMainDialogs> FDialogs;
    std::unique_ptr<ITradeHost> FAutoTradingTradeHost;
    std::unique_ptr<AutoTrading::IAutoTradingHost> FAutoTradingHost;
    std::unique_ptr<AutoTrading::TAutoTrading> FAutoTrading;
    TLockedWindows FLockedWindows{this};
    TOpenedWindows FOpenedWindows{this};
    QObject* FDisconnectContext = nullptr;
};
