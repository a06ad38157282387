#pragma once

// TMainForm: the console's one top-level window. It owns the model, the session, the pages and the
// shell's parts (each a class of its own), composes and wires them, and keeps the start-up and
// shut-down order. What the decoders, dispatchers, dialogs and pages ask of the main window
// (ServerMessagesLink.h) is the session's (parts/MainSession.h): Session() and Window(). Main thread only,
// except where a method says otherwise. The private steps are grouped by the file that holds them.

#include "NetworkLayer/messages/ServerMessages.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "connections/ConnectionRecords.h"
#include "connections/ProfileFilters.h"
#include "connections/UserProfile.h"
#include "main/MainFormOptions.h"
#include "main/parts/MainSession.h"
#include "main/parts/MainThreads.h"
#include "main/pages/PageContext.h"
#include "windows/WindowClasses.h"
#include "windows/WindowRegistries.h"

#include <QMainWindow>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;
class TOptionsSection;
class TSingleInstanceBlock;
class TStringGrid;
class TMainPaging;
class TTimer;
class TMainUpdate;
class TMainAnalytics;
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
class TSubPageBars;
class TAdminActions;
class TMainDialogs;
class TMainStatusBar;
class TMainGridHeads;
class TMainAutoTrading;
class TMainRefresh;
class TMainConnection;
class TMainControls;
class TMainMenus;

class TMainForm : public QMainWindow, private IPageShell {
    Q_OBJECT
    friend class TMainSession;
    // First, so that it goes last: everything else the window owns may call into the session.
    std::unique_ptr<TMainSession> FSession;

public:
    // The application menu and its actions, then the rights, captions and named controls: freed just
    // before the session, which hands calls to them to the end.
    std::unique_ptr<TMainMenus> Menus;
    std::unique_ptr<TMainControls> Controls;

    explicit TMainForm(TMainFormOptions Options = {}, QWidget* Parent = nullptr);
    ~TMainForm() override;

    static TMainForm* Instance();
    // The session as the decoders and dispatchers see it, and the window as the windows see it.
    IMainForm& Session() { return *FSession; }
    IMainWindow& Window() { return *FSession; }

    // --- Start-up and shut-down ---
    void StartTimerTimer();
    // The named steps of start-up in order; each runs guarded.
    QStringList StartupStepNames() const;

    // --- Connection state ---
    // The link and its upkeep: connecting, reconnecting, the ping, the quote proxy, the logins.
    std::unique_ptr<TMainConnection> LinkState;
    void SetOfflineStatus();
    // The broker list's edit and delete items: off while offline or logging in.
    void SetBrokerItemsEnabled(bool Enabled);
    void ADisconnectExecute();
    bool IsSuperManager() const { return FSession->UserID == SuperManagerID; }
    bool StartTimerEnabled() const;

    // --- Status bar and busy indicators ---
    std::unique_ptr<TMainStatusBar> StatusBar;
    QString AccountsCountText() const;
    QWidget* GetActiveContentPanel(int Tab) const;

    // --- Tabs ---
    void ViewTab(int Index, bool IsNeedSendMetric);
    int ActiveTab() const;
    void SetActiveTab(int Index);
    TGridType getGridTypeOnActiveTabIndex(int ActiveTabIndex) const;
    TStringGrid* GetGridOnActiveTabIndex(int ActiveTabIndex) const;
    // The grid in view (and the positions pane's) takes the window's width.
    void AutoSizeActiveGrid();

    // --- Refresh engine (parts/MainRefresh.cpp) ---
    // The refresh queue, the grids in view and the quote refresh; made before the pages.
    std::unique_ptr<TMainRefresh> Refresh;

    // --- Window hooks: every window message passes WndProc, which says whether a hook handled it ---
    bool WndProc(unsigned Msg, qintptr WParam, qintptr LParam);
    // The id that restores the window and brings it to the front; 0: none is registered.
    static std::atomic<unsigned> BringToFrontMessage;
    int BringToFrontCount = 0;

    // --- Update client (parts/MainUpdate.cpp) ---
    std::unique_ptr<TMainUpdate> Update;

    // --- Controls the tests and the pages reach ---
    QTabBar* BookmarksTabSet = nullptr;
    QWidget *RegistrationPanel = nullptr, *OnlinePanel = nullptr, *TradePanel = nullptr,
            *ReportsPanel = nullptr, *CoveragePnl = nullptr,
            *AdministratorPanel = nullptr;
    QWidget *AdvPnlUnhide = nullptr, *PaginatorPnl = nullptr;
    QLabel* AccountsCountLbl = nullptr;
    QPushButton* UpdateBtn = nullptr;
    // The sub-page bars of the reports, coverage and administrator tabs.
    std::unique_ptr<TSubPageBars> SubPageBars;

    // --- Filter records of the pages: read from the profile at start, written at close ---
    TProfileFilters Filters;

    // --- Fields of the main window ---
    std::unique_ptr<TServerMessages> ServerMess;
    int LastQuotesCount = 0;
    bool IsReloadArchiveFromFile = false;
    TUserProfileState FProfileState;
    // The profile file read at start and the one written at close.
    QString ProfileReadPath() const;
    QString ProfileWritePath() const;

    TOpenedWindows& OpenedWindows() { return FOpenedWindows; }
    // The copy trading's part (tests shorten its threads' waits before the first start).
    TMainAutoTrading& AutoTradingPart() { return *FAutoTrading; }

    // --- Grid heads and column menus ---
    // Every grid's head, the grids' popup menus and the profile's layouts over the heads.
    std::unique_ptr<TMainGridHeads> GridHeads;

    // --- Analytics and feedback (parts/MainAnalytics.cpp) ---
    std::unique_ptr<TMainAnalytics> Analytics;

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
    // The openers of the administration's small windows and the actions wired to them; after the
    // pages they use, so that they are freed first.
    std::unique_ptr<TAdminActions> AdminActions;

    // What start-up, the connection state and shut-down did, in order (tests read it).
    QStringList Trace;
    void Note(const QString& Line) override;

    // --- Local and server paging, background sort ---
    // Made with the window; its sort thread ends in StopWorkers, before the link and the model.
    std::unique_ptr<TMainPaging> Paging;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    // --- Start-up and shut-down (MainForm.cpp) ---
    void FormCreate();
    void FormCloseQuery();
    void RunStartupStep(const QString& Name, const std::function<void()>& Step);
    void StopWorkers();
    void LoadLocalJournalFiles();
    void AddToJournalFileList(const QString& FileName, qint64 FileSize, Structure::TJournalStatus Status);

    // --- Controls, window hooks and resizing (MainFormLayout.cpp) ---
    void CreateControls();
    // An account tab's panel and its tool strip, which the account pages fill.
    QWidget* CreateAccountTab(const QString& Name, QWidget*& Tools);
    void WMActivate();
    void WMUpdateProgress(qintptr WParam, qintptr LParam);
    // The terminal panel and the window's size.
    void JvImgBtnHideTerminalClick();
    void JvImgBtnUnHideTerminalClick();
    void FormResize();

    // --- The pages made and wired, and the actions they run (MainFormPages.cpp) ---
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
    void CreateGridMenus();
    void CreateTradeActions();
    void CreateOperationActions();
    void CreateGridExports();

    // --- The shell's parts made and wired (MainFormParts.cpp) ---
    // The link's object, with the window's reactions as its hooks.
    void MakeLinkState();
    void MakeStatusBar();
    // The application menu's object, with the window's reactions as its hooks.
    void MakeMenus();
    // The administration windows' openers, handed the window's actions and controls.
    void MakeAdminActions();
    // The data-processing mode chosen in its dialog, applied and saved.
    void ApplyPaginationType(TPaginationType Mode);
    void CreatePaging();

    // --- The window's own steps: the link going up or down, sign-out, retries, notices and
    // questions (MainFormSessionSteps.cpp) ---
    void SetConnectingStatus();
    void SetOnlineStatus();
    void SetEnableButtons();
    // Sign-out: the reports' and the risk desk's loaded data go with the login.
    void ClearSignedOutReports();
    // The symbol-group and holiday items a pending edit disabled take input again.
    void EnabledRecovery();
    void RetryRequest();
    void ShowNotice(const QString& Text, int HideDelayMs, bool Modal);
    // Gives back what withdraws the question: it closes unanswered (or is never shown).
    std::function<void()> AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer);

    // --- Tabs (MainFormTabs.cpp) ---
    TGridType GetAutoSizeGridType(int TabIndex) const;
    void ViewCoverageTab();
    void ViewAdministratorTab();
    // The grid of the page in view as a widget, or the window's content.
    QWidget* ActiveGridWidget();
    // The pages ask it of the shell; the refresh engine knows.
    bool IsGridInView(TGridType GridType) const override;

    // --- Controls ---
    QWidget *MainFormBottomPnl = nullptr, *BottomBorderPanel = nullptr, *PanelTopFooter = nullptr;
    QSplitter* TradePanelSplitter = nullptr;

    // --- State: freed in the reverse of this order, which shut-down relies on ---
    TFilterCoverageHedgePositions FilterCoverageHedgePositions;
    std::unique_ptr<TOptionsSection> SettingsFile;
    std::unique_ptr<TOptionsSection> CommonSettings;
    std::unique_ptr<TOptionsSection> ServerConfig;
    QString Stopout = QStringLiteral("20");
    QString CaptionMain;
    struct TVersionInfo {
        int Major = 0, Minor = 0, Release = 0, Build = 0;
        QString Comment;
    } VersionInfo;
    TMainFormOptions FOptions;
    std::unique_ptr<Structure::TData> FData;
    std::unique_ptr<TPageContext> FPageContext;
    // The trade, account history and export actions wired to the menus and pages (MainFormPages.cpp).
    std::unique_ptr<TOperationActions> FOperationActions;
    std::unique_ptr<TGridExports> FGridExports;
    std::unique_ptr<TSingleInstanceBlock> FInstanceBlock;
    TTimer* StartTimer = nullptr;
    bool FClosed = false;
    bool FDestroying = false;
    std::unique_ptr<TOptionsSection> FProFile;
    std::unique_ptr<TMainDialogs> FDialogs;
    // Automatic copy trading (parts/MainAutoTrading.cpp).
    std::unique_ptr<TMainAutoTrading> FAutoTrading;
    TLockedWindows FLockedWindows{this};
    TOpenedWindows FOpenedWindows{this};
};
