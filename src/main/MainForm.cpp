// Creation, start-up and shut-down of the main window.

#include "main/MainForm.h"

#include "windows/HeldRequests.h"

#include "services/QBXConnection.h"

#include "main/parts/AdminActions.h"
#include "main/parts/MainAnalytics.h"
#include "main/parts/MainAutoTrading.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainDialogs.h"
#include "main/parts/MainGridHeads.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/MainUpdate.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/GridExports.h"
#include "main/pages/OperationActions.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"
#include "main/pages/TradeActions.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ColumnCaptions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/ThreadedTimer.h"
#include "NetworkLayer/Unit_LoginEnvironment.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/messages/JournalFiles.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "connections/Connections.h"
#include "connections/PasswordKey.h"
#include "connections/login/AuthorizationForm.h"
#include "connections/login/ConnectionThread.h"
#include "platform/Desktop.h"
#include "platform/DiskIdentity.h"
#include "platform/SingleInstance.h"
#include "platform/widgets/PlatformHooks.h"
#include "services/AutoUpdateClient.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>

#include <chrono>

namespace {
// The window constructed last. The destructor clears it only while it still points to the window
// being destroyed, so an older window going away does not unhook a newer one.
TMainForm* GMainForm = nullptr;
} // namespace

// Each line is kept in Trace and also passed to OnTrace when that is set, so the order of start-up
// and shut-down steps can be followed from outside.
void TMainForm::Note(const QString& Line) {
    Trace << Line;
    if (FOptions.OnTrace)
        FOptions.OnTrace(Line);
}

TMainForm* TMainForm::Instance() {
    return GMainForm;
}

// Builds the window in order of dependence: session and model, pages, menus and controls, then the
// links between them. Many parts are handed to others as they are made, so moving a line up can
// pass on something that does not exist yet. Loading the profile, showing the window and logging
// in are left to StartTimerTimer.
TMainForm::TMainForm(TMainFormOptions Options, QWidget* Parent)
    : QMainWindow(Parent), FSession(std::make_unique<TMainSession>(*this)), FOptions(std::move(Options)) {
    GMainForm = this;
    SetMainWindow(&Window());
    // The handler captures this, and so does the options notice handler below; the destructor
    // resets both so that neither is called on a freed window.
    Desktop::SetOpenFailed([this](const QString& Notice) { ShowNotice(Notice, 5000, false); });
    // A settings file that is not there: the message window, closing itself.
    SetOptionsNoticeHandler(
        [this](const QString& Text, int HideDelay) { ShowNotice(Text, HideDelay, false); });
    SetAuthorizationMainForm(&Session(), this);
    // Used only when no folder was given. The profile, the data folder and the record of held
    // requests all derive from this folder, so they move together.
    if (FOptions.HomeFolder.isEmpty())
        FOptions.HomeFolder = QDir::homePath();
    FData = std::make_unique<Structure::TData>();
    // The session only borrows the model, which FData owns; the destructor sets this pointer to
    // null before it frees the model.
    Session().Data = FData.get();
    Analytics = std::make_unique<TMainAnalytics>(Session(), Window(), TMainAnalytics::THooks{[this] {
                                                     return QStringLiteral("%1.%2.%3")
                                                         .arg(VersionInfo.Major)
                                                         .arg(VersionInfo.Minor)
                                                         .arg(VersionInfo.Release);
                                                 }});
    // One reading for both clocks, so they start exactly equal.
    Session().RealServerTime = Session().CorrectionalLocalTime = NowAsDateTime();
    ServerMess = std::make_unique<TServerMessages>(Session());
    MakeLinkState();
    FProFile = std::make_unique<TOptionsSection>();
    CommonSettings = std::make_unique<TOptionsSection>();
    CommonSettings->SetCaption(QStringLiteral("CommonSettings"));
    ServerConfig = std::make_unique<TOptionsSection>();
    SettingsFile = std::make_unique<TOptionsSection>();
    Session().Access = TAccess{};
    // The additional parameters shown until the profile says otherwise: of the current positions
    // and of the positions page every one but the volume and the commission (989), of the risk
    // desk's deals all three (7).
    Filters.AdditionalParameters0 = 989;
    // In binary 989 is 1111011101: of its ten bits those worth 2 and 32 are clear. The 7 below has
    // its three lowest bits set.
    Filters.AdditionalParameters35 = 989;
    Filters.AdditionalParameters36 = 7;
    FDialogs = std::make_unique<TMainDialogs>(*this);
    FPageContext = std::make_unique<TPageContext>(Session(), Window(), static_cast<IPageShell&>(*this));
    // Lists the owners before the pages below are made. The refresh and the controls objects get
    // this same list and reach the pages through it once they exist.
    const TMainPageOwners Pages{StatusBar,           SubPageBars, AccountPages, PositionsPane,
                                SymbolsPage,         ReportsPage, CoveragePage, RiskDeskPage,
                                AdminReferencePages, ServerPages, Paging};
    // Before the pages: they queue grids while they are made.
    Refresh = std::make_unique<TMainRefresh>(
        Session(), *this, TMainRefresh::TLinks{Pages, LastQuotesCount},
        TMainRefresh::THooks{[this] { return ActiveTab(); },
                             [this](const QString& Name) { return Controls->GridByName(Name); }});
    MakeAccountPages();
    PositionsPane = std::make_unique<TPositionsPane>(
        *FPageContext,
        TPositionsPane::TViewRecords{Filters.Profit, Filters.OptionExpirationCloseDate,
                                     Filters.OptionExpirationRemainedTime, Filters.AdditionalParameters0},
        this);
    SymbolsPage = std::make_unique<TSymbolsPage>(PageContext(), Filters.FilterHedgeSymbols, this);
    TradeActions = std::make_unique<TTradeActions>(*FPageContext, FOpenedWindows, this);
    MakeReportsPage();
    MakeCoveragePage();
    MakeRiskDeskPage();
    MakeAdminReferencePages();
    MakeServerPages();
    MakeStatusBar();
    MakeMenus();
    CreateControls();
    Menus->CreateMenus();
    // After the menus: the rights and captions take the window's controls and actions as they are now.
    Controls = std::make_unique<TMainControls>(
        Session(), *this,
        TMainControls::TLinks{Pages, Refresh, AdminActions, Filters},
        TMainControls::TControls{BookmarksTabSet, RegistrationPanel, TradePanel, CoveragePnl, AdvPnlUnhide,
                                 UpdateBtn, Menus->ListLanguageMI, Menus->ANewAccount,
                                 Menus->AInoutDeposit, Menus->AEditClient, Menus->AClientInfo,
                                 Menus->AEditSymbol, Menus->AChangeSymbol, Menus->BuyOptionAct,
                                 Menus->CloseOptionAct},
        TMainControls::THooks{[this] { return IsSuperManager(); }, [this] { return ActiveTab(); },
                              [this](int Index) { SetActiveTab(Index); },
                              [this](int Index, bool IsNeedSendMetric) { ViewTab(Index, IsNeedSendMetric); },
                              [this](int Index) { return GetGridOnActiveTabIndex(Index); },
                              [this](int Index) { return getGridTypeOnActiveTabIndex(Index); }});
    CreateGridMenus();
    Controls->CreateRightsControls();
    LinkAccountPages();
    LinkSymbolsPage();
    MakeAdminActions();
    LinkReportsPage();
    LinkCoveragePage();
    RiskDeskPage->Create({Controls->ActionByName(QStringLiteral("AutoSizeRiskDeskDealsMI")),
                          Controls->MenuByName(QStringLiteral("ColumnsRiskDeskSymbolsMI"))});
    // The option actions of the trade tab.
    connect(Menus->CloseOptionAct, &QAction::triggered, RiskDeskPage.get(),
            [this] { RiskDeskPage->CloseOptionActExecute(); });
    // Filled only when empty, so an opener that is already in place is kept.
    if (!PositionsPane->Openers.CloseOptionPosition)
        PositionsPane->Openers.CloseOptionPosition = [this](int TraderID, int OptionPositionID) {
            RiskDeskPage->CloseOptionPosition(TraderID, OptionPositionID);
        };
    ServerPages->Create(Controls->ActionByName(QStringLiteral("PluginAddAction")),
                        Controls->ActionByName(QStringLiteral("PluginEditAction")));
    CreateOperationActions();
    AdminReferencePages->Create({Menus->AEditSymbol, Menus->AChangeSymbol,
                                 Controls->ActionByName(QStringLiteral("ADeleteSymbol")),
                                 Controls->ActionByName(QStringLiteral("AEditGroup")),
                                 Controls->ActionByName(QStringLiteral("AEditBroker")),
                                 Controls->ActionByName(QStringLiteral("ModifyHolidayAct")),
                                 Controls->ActionByName(QStringLiteral("AModifySymbolGroup")),
                                 Controls->ActionByName(QStringLiteral("ModifyOptionSettingsAct"))});
    CreateGridExports();
    StatusBar->CreateRealServerTimeTmr();
    // Made stopped. FormCreate arms it when ArmStartTimer is set, and its first tick runs the
    // start-up steps; without that option they do not start by themselves.
    StartTimer = new TTimer(this);
    StartTimer->SetEnabled(false);
    StartTimer->SetInterval(100);
    StartTimer->OnTimer = [this] { StartTimerTimer(); };
    // Filled by position, so the order of the entries has to follow the members. The positions
    // hook spells out its reference return type, since a plain lambda would deduce a value and
    // copy the list.
    PositionsPane->Shell = {
        Controls->ActionByName(QStringLiteral("ANewMarketOrder")),
        Menus->BuyOptionAct,
        Menus->CloseOptionAct,
        [this](int Code) { Refresh->RefreshOnMessage(Code); },
        [this]() -> const std::vector<TPageItem>& { return Session().PaginationPositions; },
        [this](const Structure::TTrader* Account) { CoveragePage->ShowHedgeAssets(Account); }};
    Refresh->CreateRefreshEngine();
    CreateTradeActions();
    CreatePaging();
    Controls->ApplyRights();
    // Holds the default for now; the LoadProfile step assigns it again with the value from the
    // file.
    Session().LocalPagination = FProfileState.UseLocalPagination;
    // The login tells the server the primary screen's size.
    TLoginEnvironment Env = LoginEnvironment();
    // Stored as a function, so the size is read when it is asked for. The screen is queried on the
    // main thread, where Qt's screen objects belong. Text starts as the text for 0 by 0 and keeps
    // it when there is no primary screen.
    Env.ScreenSize = [] {
        QString Text = ScreenSizeText(0, 0);
        // The lambda writes into a local by reference, so this call has to be over before the
        // function returns.
        RunOnMainThread([&Text] {
            if (const QScreen* Screen = QGuiApplication::primaryScreen())
                Text = ScreenSizeText(Screen->size().width(), Screen->size().height());
        });
        return Text;
    };
    SetLoginEnvironment(Env);
    // Journals and the copy-trading folder live beside the profile.
    SetDataFolder(QFileInfo(ProfileWritePath()).absolutePath());
    // So does the record of what the server holds, which outlives the console's run; it asks and
    // tells through this window.
    THeldRequests::Instance().SetStoreFile(
        QDir(QFileInfo(ProfileWritePath()).absolutePath()).filePath(QStringLiteral("HeldRequests.json")));
    THeldRequests::Instance().SetManagerHooks(
        [this](const QString& Text, std::function<void(bool)> Answer) { return AskQuestion(Text, std::move(Answer)); },
        [this](const QString& Text) { ShowNotice(Text, 15000, false); });
    // The hooks fetch the current account, the quote count and the profile path at each call, so
    // later changes are seen without telling the object.
    FAutoTrading = std::make_unique<TMainAutoTrading>(
        Session(), FProfileState, this,
        TMainAutoTrading::THooks{[this] { return FPageContext->CurrentTraderID(); },
                                 [this] { return LastQuotesCount; }, [this] { return ProfileWritePath(); }});
    TMainUpdate::THooks UpdateHooks;
    UpdateHooks.IsClosed = [this] { return FClosed; };
    UpdateHooks.Progress = [this](qint64 Total, qint64 Counted) {
        // Progress is passed to the window's own message handler as WM_USER, the total as the
        // first parameter and the count so far as the second.
        WndProc(WM_USER, qintptr(Total), qintptr(Counted));
    };
    Update = std::make_unique<TMainUpdate>(*this, Session(), FOptions.HomeFolder, FOptions.UseUpdateClient,
                                           std::move(UpdateHooks));
    Update->CreateAutoUpdateClient();
    // Comes last, because it uses the link state, the status bar, the timer and the pages made
    // above.
    FormCreate();
}

// Puts the window into its first state: offline, first tab selected, progress and update button
// hidden. A standard exception is logged and skips the remaining lines, but does not leave the
// constructor.
void TMainForm::FormCreate() {
    try {
        SetOfflineStatus();
        LinkState->CreateReconnectTimer();
        Stopout = QStringLiteral("20");
        LinkState->CreatePasswordCypher();
        SetOfflineStatus();
        if (FOptions.ArmStartTimer)
            StartTimer->SetEnabled(true);
        SetActiveTab(0);
        ViewTab(0, false);
        StatusBar->SetStatusPanelText(3, QStringLiteral("0/0 Kb"));
        LoadLocalJournalFiles();
        StatusBar->SmallRoundProgress->hide();
        UpdateBtn->hide();
    } catch (const std::exception& E) {
        LogError(QStringLiteral("Error in TMainForm.FormCreate:") + QString::fromUtf8(E.what()));
    }
}

QString TMainForm::ProfileWritePath() const {
    return QDir(FOptions.HomeFolder).filePath(QStringLiteral("KELM Manager/Config/profile.ini"));
}

// Reading and writing have separate paths. The program's folder takes part in choosing this one,
// while FormCloseQuery saves to ProfileWritePath alone.
QString TMainForm::ProfileReadPath() const {
    return ProfileFileName(FOptions.HomeFolder, ProgramFolder());
}

void TMainForm::RunStartupStep(const QString& Name, const std::function<void()>& Step) {
    Note(Name);
    // A failing step is logged and the next one still runs: half a start-up is worse than a gap.
    try {
        // Called inside the try, so an exception from this hook is logged as well, and the step
        // itself is then skipped.
        if (FOptions.OnStartupStep)
            FOptions.OnStartupStep(Name);
        Step();
    } catch (const std::exception& E) {
        LogError(QStringLiteral("Error in StartTimerTimer: ") + Name + QStringLiteral(": ") +
                 QString::fromUtf8(E.what()));
    } catch (...) {
        LogError(QStringLiteral("Error in StartTimerTimer: ") + Name);
    }
}

// Names are matched to steps by position: the first Run in StartTimerTimer takes the first name,
// and so on. For example index 10 is "LoadProfile" and the eleventh Run loads the profile. A step
// added, removed or moved there needs the same change here, or the log names the wrong step.
QStringList TMainForm::StartupStepNames() const {
    return {QStringLiteral("SharedMemory"),
            QStringLiteral("LoadLanguage"),
            QStringLiteral("BuildLanguageMenu"),
            QStringLiteral("LanguageTick"),
            QStringLiteral("InitLang"),
            QStringLiteral("FillFilterCombos"),
            QStringLiteral("GridHead"),
            QStringLiteral("ResetProfile"),
            QStringLiteral("ResetAppMenuPictures"),
            QStringLiteral("CreateConnections"),
            QStringLiteral("LoadProfile"),
            QStringLiteral("ShowMainWindow"),
            QStringLiteral("AutoSizeGrids"),
            QStringLiteral("InitPasswordCipherKey"),
            QStringLiteral("ShowAuthorization"),
            QStringLiteral("VersionInfo"),
            QStringLiteral("StartThreads"),
            QStringLiteral("DisableClientInfo")};
}

// Runs the start-up steps in a fixed order on the main thread. The connection list exists before
// the profile is loaded, the profile is loaded before the window is shown, and the cipher key is
// set before the authorization step.
void TMainForm::StartTimerTimer() {
    // Off before anything runs: a failing step must not make start-up run again 100 ms later.
    StartTimer->SetEnabled(false);
    // After FormCloseQuery the connections are already freed, so a closed window must not start
    // up.
    if (FClosed)
        return;
    const QStringList Names = StartupStepNames();
    int Step = 0;
    // The index moves on as the name is taken, before the body runs, so a failing step does not
    // shift the names of those after it.
    auto Run = [&](const std::function<void()>& Body) { RunStartupStep(Names[Step++], Body); };
    Run([this] {
        // Created for the path of the program and given this process's id. It is kept until the
        // destructor, which frees it after the workers, the link and the model.
        FInstanceBlock = std::make_unique<TSingleInstanceBlock>(QCoreApplication::applicationFilePath());
        FInstanceBlock->Write(qint32(QCoreApplication::applicationPid()));
    });
    Run([] {
        // Caught here and not in RunStartupStep, so a language file that fails to load is not
        // logged as a start-up error.
        try {
            LoadLanguage(CurrLang);
        } catch (...) {
            // A broken language file leaves the English captions.
        }
    });
    Run([this] { Menus->BuildLanguageMenu(); });
    Run([this] { Menus->TickCurrentLanguage(); });
    Run([this] {
        FillDefaultColumnCoefficients();
        Controls->InitLang();
    });
    Run([this] {
        AccountPages->FillFilterCombos();
        ReportsPage->FillFilterCombos();
        CoveragePage->FillFilterCombos();
    });
    Run([this] { GridHeads->StartupGridHead(); });
    // Fresh sections, so that the LoadProfile step fills an empty FProFile.
    Run([this] {
        FProFile = std::make_unique<TOptionsSection>();
        SettingsFile = std::make_unique<TOptionsSection>();
        Session().LocalPagination = FProfileState.UseLocalPagination;
    });
    Run([this] { Menus->ResetAppMenuPictures(); });
    // Has to come before LoadProfile, which receives the list as part of FProfileState. The
    // pointer there is borrowed, and FormCloseQuery sets it to null on closing.
    Run([this] { FProfileState.Connections = LinkState->CreateConnections(); });
    Run([this] {
        LoadProfile(*FProFile, ProfileReadPath(), FProfileState);
        // The session keeps its own copies of these settings, so they are assigned after the load;
        // before it they would be the defaults.
        Session().LocalPagination = FProfileState.UseLocalPagination;
        // Copy trading switched on stays on across a restart: its readers start after login.
        Session().AutoTradingEnabled = FProfileState.UseAutoTrading;
        Session().PaginationType = FProfileState.PaginationType;
        Desktop::SetLastFolder(FProfileState.SaveDialogFolder);
        // The update client may be absent, and the loaded mode then stays in the profile state
        // only.
        if (Update->AutoUpdateClient)
            Update->AutoUpdateClient->SetUpdateMode(FProfileState.UpdateMode);
    });
    Run([this] {
        // The instruments head follows the grouping the profile brought, on the layout it brought.
        RiskDeskPage->MakeColumnHeadersRiskDeskSymbolsGrid();
        AccountPages->SetFilters();
        // Handles the events queued so far before the window appears. Handlers can therefore run
        // in the middle of this step.
        QCoreApplication::processEvents();
        show();
    });
    Run([this] {
        // A step after show(), when the window has its real size to fit the columns and the status
        // bar to.
        AutoSizeActiveGrid();
        StatusBar->ResizeStatusBar();
    });
    Run([this] {
        // The source is a local, so its address is good for this one call only.
        TSysfsDiskIdentitySource Source(PasswordKeyFolder(ProfileWritePath()));
        InitPasswordCipherKey(*LinkState->PasswordCypher(), &Source);
    });
    Run([this] {
        // Null when the CreateConnections step failed, as that does not stop this step. With
        // nothing saved, no authorization is shown from here.
        if (TConnections* Saved = LinkState->Connections())
            LinkState->ShowAuthorization(Saved->LastConnectionKey.ToString(), Saved->IsAllowAutoConnection);
    });
    Run([this] {
        const QStringList Parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
        VersionInfo = {};
        VersionInfo.Major = Parts.value(0).toInt();
        VersionInfo.Minor = Parts.value(1).toInt();
        VersionInfo.Release = Parts.value(2).toInt();
        VersionInfo.Build = Parts.size() > 3 ? Parts.value(3).toInt() : 0;
    });
    // Both threads start after the profile, the window and the authorization step, even if one of
    // those steps failed.
    Run([this] {
        LinkState->StartPingThread();
        Refresh->StartRefreshOnQuoteThread();
    });
    Run([this] { Menus->AClientInfo->setEnabled(false); });
}

bool TMainForm::StartTimerEnabled() const {
    return StartTimer->Enabled();
}

// Rebuilds the list of journal files from the folder, each entered as open, and then sorts it by
// date. When the folder does not exist it returns before the clear, so the list stays as it was.
void TMainForm::LoadLocalJournalFiles() {
    const QDir Folder(JournalFolder());
    if (!Folder.exists())
        return;
    Session().Data->JournalFilesInfo.clear();
    // The pattern needs a dot in the name: journal_1.log is taken, a file called just journal is
    // not.
    const QFileInfoList Files =
        Folder.entryInfoList({QStringLiteral("journal*.*")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& File : Files) {
        // Any name may lie there; an entry without a date sorts last and never stops start-up.
        try {
            AddToJournalFileList(File.fileName(), File.size(), Structure::jsOpen);
        } catch (const std::exception& E) {
            LogError(QStringLiteral("TMainForm.LoadLocalJournalFiles"), QString::fromUtf8(E.what()));
        }
    }
    SortJournalFilesByDate(Session().Data->JournalFilesInfo);
}

void TMainForm::AddToJournalFileList(const QString& FileName, qint64 FileSize,
                                     Structure::TJournalStatus Status) {
    Structure::TJournalFileInfo Info;
    Info.FileName = FileName;
    Info.FileSize = FileSize;
    Info.Status = Status;
    // A separate variable, copied to the entry only on success, so a failed parse cannot leave a
    // partial date there. The file is listed either way, and a missing date is only logged.
    TDateTime Date = 0;
    if (JournalFiles::FileDate(FileName, Date))
        Info.FileDate = Date;
    else
        LogInfo(QStringLiteral("The journal file ") + FileName + QStringLiteral(" has no date in its name"));
    Session().Data->JournalFilesInfo.push_back(Info);
}

// The close is always accepted, as FormCloseQuery returns nothing that could refuse it.
void TMainForm::closeEvent(QCloseEvent* Event) {
    FormCloseQuery();
    Event->accept();
}

// Does the closing work once, from the close event or from the destructor, whichever comes first.
// It hides the window, saves the profile, ends reconnecting and updates, and closes the link.
// Freeing the workers and the model is left to the destructor.
void TMainForm::FormCloseQuery() {
    if (FClosed)
        return;
    // Set before the steps below, so a second close during them returns at once and the update's
    // IsClosed hook already answers true.
    FClosed = true;
    Note(QStringLiteral("FormCloseQuery"));
    StartTimer->SetEnabled(false);
    Analytics->FormCloseQuery();
    ::CloseAuthorizationForm();
    if (QDialog* Notice = StatusBar->Notification())
        Notice->reject();
    StatusBar->HidePreloader();
    hide();
    try {
        // The save has to come before FreeConnections, because SaveProfile is given the list
        // through this pointer. A failed save is logged and the closing goes on.
        FProfileState.Connections = LinkState->Connections();
        FProfileState.SaveDialogFolder = Desktop::LastFolder();
        SaveProfile(*FProFile, ProfileWritePath(), FProfileState);
    } catch (const std::exception& E) {
        LogError(QStringLiteral("TMainForm.FormCloseQuery"), QString::fromUtf8(E.what()));
    }
    // Cleared also when saving failed, so the profile state does not keep a pointer to the list
    // freed on the next line.
    FProfileState.Connections = nullptr;
    LinkState->FreeConnections();
    // Reconnecting is switched off before the link is closed, so that the closing does not lead to
    // a new attempt.
    LinkState->StopReconnect();
    Session().Reconnect = false;
    // No update runs from here on; a critical question still open is answered "no".
    Update->SetUpdaterEnabled(false);
    Update->StopAutoUpdateClient();
    // The ping thread is told to end; the connection attempt, which may be calling into this
    // window, is served until it ends; the link closes.
    LinkState->CloseLink();
}

// Ends whatever can still call into the window, while the link, the dispatchers and the model all
// exist. The destructor frees those three only after this returns.
void TMainForm::StopWorkers() {
    // Timers first, then every worker, so nothing calls into what is freed next.
    StartTimer->SetEnabled(false);
    StatusBar->RealServerTimeTmr->SetEnabled(false);
    Refresh->CheckGridRefresh->SetEnabled(false);
    StatusBar->HidePreloader();
    Note(QStringLiteral("StopTimers"));
    LinkState->FreeReconnectTimer();
    LinkState->FreePingThread();
    // Its quotes go to the dispatcher and the quote refresh, which go after it.
    LinkState->StopQuoteProxyThread();
    // Copy trading reads the model and queues requests on the link: it ends before both.
    FAutoTrading->FreeThreads();
    Refresh->StopRefreshOnQuoteThread();
    // A sort in progress writes into the grids and reads the model: it ends before both go.
    if (Paging)
        Paging->StopSortThread();
    Refresh->IsServerPageLoading = nullptr;
    LinkState->FreeConnectionAttempt();
    // After the connection attempt, which uses it.
    Update->AutoUpdateClient.reset();
    Note(QStringLiteral("JoinWorkers"));
}

// Takes the window apart against the direction of use: close, stop the workers, free the link,
// then the dispatchers, then the model they read. A window that was never closed is closed here
// first, which also saves its profile.
TMainForm::~TMainForm() {
    FDestroying = true;
    FormCloseQuery();
    StopWorkers();
    // The link's own threads (listen, request, archive) end with it, before the dispatchers go.
    LinkState->FreeLink();
    Note(QStringLiteral("FreeLink"));
    ServerMess.reset();
    // Cleared before the model is freed, so the session holds null and not a pointer to freed
    // memory.
    Session().Data = nullptr;
    FData.reset();
    Note(QStringLiteral("FreeModel"));
    FInstanceBlock.reset();
    SetAuthorizationMainForm(nullptr, nullptr);
    // Withdrawn only if this window is still the registered one; another window that registered
    // later keeps its place.
    if (MainWindow() == &Window())
        SetMainWindow(nullptr);
    // These hooks capture this window, so they are emptied, but only while it is the current one;
    // otherwise the hooks of a newer window would be lost.
    if (GMainForm == this)
        THeldRequests::Instance().SetManagerHooks({}, {});
    if (GMainForm == this) {
        GMainForm = nullptr;
        Desktop::SetOpenFailed(nullptr);
        SetOptionsNoticeHandler(nullptr);
    }
}
