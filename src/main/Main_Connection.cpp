// The connection state as the main window shows and drives it; the status bar and the busy
// indicators are TMainStatusBar's (MainStatusBar.cpp).

#include "main/Main.h"
#include "main/SubPageBars.h"
#include "platform/MainThreadCall.h"

#include "main/MainDialogs.h"
#include "main/MainPaging.h"
#include "main/MainRefresh.h"
#include "main/MainStatusBar.h"
#include "main/MainUpdate.h"
#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/ThreadedSymbolsList.h"
#include "NetworkLayer/ThreadedTimer.h"
#include "NetworkLayer/Unit_Server.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "connections/Connections.h"
#include "connections/login/AuthorizationForm.h"
#include "connections/login/ConnectionThread.h"
#include "grids/AccountGridFill.h"
#include "grids/SortThread.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "model/Quote.h"
#include "model/Structure.h"
#include "model/nlSymbolsList.h"
#include "services/AutoUpdateClient.h"
#include "services/FeedbackInformationForm.h"
#include "services/QBXConnection.h"

#include "platform/widgets/PlatformHooks.h"
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// The two fixed texts of panel 2; IsOnlineServerStatus compares against them.
const QString& sOffline = TMainStatusBar::sOffline;
// Bound as a reference and not copied, so it does not depend on which file's static strings are
// built first.
const QString& sConnecting = TMainStatusBar::sConnecting;
} // namespace

// --- Connecting ---

void TMainForm::ConnectToServerAndAuthorize(const TConnectingSettings& ConnectingSettings) {
    FeedBackMI->setEnabled(false);
    AdminReferencePages->NewBrokerBtn->setEnabled(false);
    SetGridEnabled(ServerPages->JournalsGrd(), false);
    try {
        // This only asks the old attempt to end. If it has not finished when StartReconnect tries
        // at once, that try is skipped and a later timer tick starts the new connection.
        if (FConnection)
            FConnection->Terminate();
        // ReconnectTimerTimer starts nothing while this list is empty, so it is filled before
        // StartReconnect.
        ServerAddressList = QStringList{ConnectingSettings.Server.GetServerAddressText()};
        UpdateQBXSettings([&](TQBXSettings& Q) {
            const TSettingsConnection& S = ConnectingSettings.Server;
            Q.QBXTCPServerPort = S.QBXTCPServerPort;
            // A filled QBXServerID makes the trade server's own host the quote host; the separate
            // QBXHost counts only when the ID is empty.
            Q.QBXHost = S.QBXServerID.isEmpty() ? S.QBXHost : S.ServerHost;
            Q.QBXRESTAPIWebServerPort = S.QBXRESTAPIWebServerPort;
            Q.IsQBXSSL = S.IsQBXSSL;
        });
        if (!FConnections)
            FConnections = std::make_unique<TConnections>(FPasswordCypher.get());
        // OnConnectToServer takes the manager ID and password from here once the link is up, so
        // the settings must be stored before the attempt starts.
        FConnections->CurrentConnectingSettings = ConnectingSettings;
        FConnections->IsAllowAutoConnection = false;
        // Lets OnServerDisconnect retry after a lost link. ADisconnectExecute clears it again, so
        // signing out does not lead to a reconnect.
        Reconnect = true;
        StartReconnect(true, [this] { OnConnectToServer(); });
    } catch (const std::exception& E) {
        // Whatever was thrown, the login is told that the socket data are wrong; the real text
        // goes only to the log.
        LogError(QStringLiteral("TMainForm.ConnectToServerAndAuthorize"), QString::fromUtf8(E.what()));
        ::OnConnectionFailed(cseIncorrectSocketInfo);
    }
}

// Keeps trying to connect through a repeating timer until StopReconnect is called. A new login
// asks for a first attempt at once, while a lost link waits for the first tick.
void TMainForm::StartReconnect(bool ReconnectNow, std::function<void()> OnConnect) {
    // What the link brings after the login is sorted without the busy indicator.
    Paging->UpdateAutomaticSort(true);
    // Stored before any attempt, because ReconnectTimerTimer hands it to the connection thread.
    // Later ticks use the same callback until another StartReconnect replaces it.
    FOnReconnect = std::move(OnConnect);
    if (!FReconnectTimer)
        return;
    // The timer must be off for the immediate attempt. ReconnectTimerTimer gives up when the link
    // is up and the timer is enabled, so with the timer on, a login to another server could not
    // start while the old link still stands.
    FReconnectTimer->SetEnabled(false);
    if (ReconnectNow)
        ReconnectTimerTimer();
    // The handler runs on the main thread while the timer's thread waits: it starts a connection
    // attempt and reads what only the main thread writes.
    FReconnectTimer->SetSynchronized(true);
    FReconnectTimer->SetEnabled(true);
    StatusBar->ShowPreloader(60000, 1000, [this] { StatusBar->ShowNotification(); });
    IsAdminConnect = false;
}

void TMainForm::StopReconnect() {
    if (FReconnectTimer)
        FReconnectTimer->SetEnabled(false);
}

void TMainForm::ReconnectTimerTimer() {
    if (FClosed)
        return;
    // A tick has nothing to do once the link is up. The check on the timer lets the direct call
    // from StartReconnect pass, since the timer is off then.
    if (FServer && FServer->Connected() && FReconnectTimer && FReconnectTimer->Enabled())
        return;
    // One attempt at a time: ticks that come while a thread is still connecting are dropped.
    if (FConnection && !FConnection->Finished())
        return;
    // The finished thread is released before the address check, so it goes even when there is no
    // address to try.
    FConnection.reset();
    if (ServerAddressList.isEmpty())
        return;
    FConnection = std::make_unique<TConnectionThread>(Session(), *ServerMess, FOnReconnect,
                                                      Update->AutoUpdateClient.get());
}

void TMainForm::SetConnection(std::shared_ptr<TServerInterAction> Value) {
    // The connection thread holds the old object and frees it on its own thread.
    FServer = std::move(Value);
}

void TMainForm::SetProxy() {
    if (!FServer)
        return;
    // Works on the connection held now, so it has to follow SetConnection. When the profile yields
    // no proxy settings, the connection keeps what it has.
    if (const auto Proxy =
            ProxySettingsFromProfile(FProFile->FindOptionsSection(QStringLiteral("ProxySettings"))))
        FServer->SetProxy(*Proxy);
}

// Called for a new login when the connection attempt has ended, successfully or not. A failure
// returns before StopReconnect, so the timer goes on trying.
void TMainForm::OnConnectToServer() {
    if (!FServer || !FServer->Connected()) {
        SetOfflineStatus();
        ::OnConnectionFailed(cseNoResponseFromServer);
        return;
    }
    const TConnectingSettings& Settings = FConnections->CurrentConnectingSettings;
    // The ticked accounts belong to one manager: another ID drops them, the same ID keeps them.
    // The comparison has to come before UserID is overwritten below.
    if (UserID != Settings.ManagerID) {
        AccountPages->StateCheckBoxTradeAccounts.clear();
        AccountPages->StateCheckBoxRegistrationAccounts.clear();
        AccountPages->StateCheckBoxOnlineAccounts.clear();
    }
    UserID = Settings.ManagerID;
    UserPassword = Settings.Password;
    // This only sends the login. Its result arrives through the answer handler, so the window is
    // not online yet when this method ends.
    FServer->Authorize(UserID, UserPassword, ServerMess->AnswerHandler(), mptHigh, 1, CurrLang);
    StopReconnect();
    TStringGrid* Journals = ServerPages->JournalsGrd();
    SetGridEnabled(Journals, !(GridEnabled(Journals) || AdministratorPanel->isVisible()));
}

// Logs the same manager in again after a lost link, without touching the ticked accounts. If the
// link is still down the timer is left running for the next try.
void TMainForm::OnReconnect() {
    if (FServer && FServer->Connected()) {
        // The connection settings hold the password of the latest login; the copy in the form
        // serves only when there are no connection settings.
        const QString Password =
            FConnections ? FConnections->CurrentConnectingSettings.Password : UserPassword;
        FServer->Authorize(UserID, Password, ServerMess->AnswerHandler(), mptHigh, 1, CurrLang);
        StopReconnect();
    } else {
        SetOfflineStatus();
    }
    FLockedWindows.Unlock(WindowClass::TNewAccountForm);
}

void TMainForm::OnServerDisconnect(TReceiver* Sender) {
    // Any thread: the offline switch runs on the main thread, without making the caller wait for it.
    PostToContext(FDisconnectContext, [this, Sender] {
        // A report of a connection object the window no longer holds changes nothing.
        if (FClosed || !FServer || static_cast<TReceiver*>(FServer.get()) != Sender)
            return;
        if (AutoTradingEnabled)
            StopAutoTrading();
        // Together with the next line this makes IsAutoTradingReady false until the new link has
        // brought orders and quotes again.
        LastQuotesCount = 0;
        OrdersLoaded = false;
        Update->SetUpdaterEnabled(false);
        // A thread that is still running means a new connection is already being made. Then the
        // window is not switched offline and no second retry is started; only the data flags below
        // are reset.
        if (!FConnection || FConnection->Finished()) {
            FLockedWindows.UnlockAll();
            SetOfflineStatus();
            // A retry needs a manager ID and password to log in with, and a link that was not
            // given up on purpose.
            if (UserID > 0 && !UserPassword.isEmpty() && Reconnect)
                StartReconnect(false, [this] { OnReconnect(); });
        }
        // CanSendPing refuses while this is set, so an import cut off by the lost link would
        // otherwise hold back the pings of the next one.
        IsReloadArchiveFromFile = false;
        IsReportTradeLoaded = IsAccountReportsLoaded = ReportsPage->IsGroupReportsLoaded = false;
        // A report shown under server paging counts nothing until it is asked for again.
        if (TServerPaginator* SP = Paging->ServerPaging();
            SP && !LocalPagination && !SP->IsAutomaticallyLoadPage()) {
            SP->SetRecordsCount(SP->CurrentGridType(), 0);
            SP->SetFullRecordsCount(SP->CurrentGridType(), 0);
        }
        StopQuoteProxyThread();
    });
}

void TMainForm::SetConnectingStatus() {
    Update->SetUpdaterEnabled(false);
    // This text is also state: while it stands in panel 2, IsOnlineServerStatus answers false even
    // if the socket is connected.
    StatusBar->SetStatusPanelText(2, sConnecting);
    StatusBar->ResetTrafficCounter();
    StatusBar->ResizeStatusBar();
    ReportsPage->ReportTradeDownloadButton->setEnabled(false);
    ReportsPage->ReportAccountDownloadButton->setEnabled(false);
    ANewAccount->setEnabled(false);
    AdminReferencePages->RestoreAccountsLoadBtn->setEnabled(false);
    for (QAction* A : {AEditSymbol, AInoutDeposit, AEditClient, AClientOperation, AChangeSymbol})
        A->setVisible(false);
    Note(QStringLiteral("Connecting"));
}

// Reached from failed connects, lost links and signing out, so it can run when the window is
// offline already. It changes only what is shown and allowed; the loaded data stay until
// ADisconnectExecute clears them.
void TMainForm::SetOfflineStatus() {
    Update->SetUpdaterEnabled(false);
    ADisconnect->setEnabled(false);
    ANewPendingOrder->setVisible(false);
    for (QAction* A : {AInoutDeposit, AEditSymbol, AChangeSymbol, AEditClient, AClientOperation, BuyOptionAct,
                       CloseOptionAct})
        A->setVisible(false);
    ANewAccount->setEnabled(false);
    StatusBar->SetStatusPanelText(2, sOffline);
    AdminReferencePages->RestoreAccountsLoadBtn->setEnabled(false);
    AdminReferencePages->NewBrokerBtn->setEnabled(false);
    StatusBar->ResizeStatusBar();
    AClientInfo->setEnabled(false);
    FDialogs->BuyOptionSetTerminalOffline(true);
    // The Request buttons ask the server for a page: none while offline. A page on its way will
    // not come over the link that went.
    if (TServerPaginator* SP = Paging->ServerPaging()) {
        SP->ChangeVisibleStatus(false);
        SP->LinkLost();
    }
    IsAdminConnect = false;
    // (The offline view of the account figures comes here.)
    // The dialogs that need the server close; the manager is told why.
    if (FOpenedWindows.IsCloseAllWindows())
        ShowNotice(cSMSNoConnections, 3000, false);
    if (TAuthorizationForm* Login = AuthorizationForm(); Login && Login->isVisible())
        Login->ColorCurrentConnection();
    StatusBar->HidePreloader();
    FPageContext->OnlineStateChanged(false);
    Note(QStringLiteral("Offline"));
}

void TMainForm::SetOnlineStatus() {
    StatusBar->SetLockMainContent(false);
    SetEnableButtons();
    StatusBar->HidePreloader();
    // A notice still open from the wait for the server is closed, since the wait is over.
    if (QDialog* Notice = StatusBar->Notification())
        Notice->reject();
    // The local journals are loaded only when the server differs from the one named in ServerName,
    // so a reconnect to the same server skips this.
    if (FConnections && ServerName != FConnections->CurrentConnectingSettings.Server.ServerName)
        LoadLocalJournalFiles();
    TServerPaginator* SP = Paging->ServerPaging();
    if (SP)
        SP->ChangeVisibleStatus(true);
    // The paged grid in view waits for its data; the reports and symbols only briefly.
    const int Tab = ActiveTab();
    if (Paging->Paginator() && Paging->Paginator()->Pagination(getGridTypeOnActiveTabIndex(Tab))) {
        if (Tab == 3 || Tab == 4)
            StatusBar->ShowPreloader(3000, 1000, [this] { StatusBar->HidePreloader(); });
        else
            StatusBar->ShowPreloader(60000, 1000, [this] { StatusBar->ShowNotification(); });
    }
    // The archived accounts are asked for when their page is chosen and none is loaded.
    if (SubPageBars->SubPageButton(QStringLiteral("RestoreAccountsButtonPnl"))->Tag == 1 &&
        ArchivedTraders.Count() == 0)
        AdminReferencePages->RestoreAccountsLoadActionExecute();
    if (!LocalPagination)
        UpdateBtn->show();
    if (TAuthorizationForm* Login = AuthorizationForm(); Login && Login->isVisible())
        Login->ColorCurrentConnection();
    // The server clock starts from the local one until the server's time arrives.
    StatusBar->RealServerTimeTmr->SetEnabled(true);
    FPageContext->OnlineStateChanged(true);
    Note(QStringLiteral("Online"));
}

void TMainForm::SetEnableButtons() {
    ADisconnect->setEnabled(true);
    AdminReferencePages->RestoreAccountsLoadBtn->setEnabled(true);
    StatusBar->ResizeStatusBar();
    // Brings back the actions that the connecting and offline states hide.
    for (QAction* A : {AInoutDeposit, AEditSymbol, AEditClient, AClientOperation})
        A->setVisible(true);
    SetOptionsVisible();
    EnabledRecovery();
    SetGridEnabled(ServerPages->IPAccessGrid(), true);
    AdminReferencePages->NewBrokerBtn->setEnabled(true);
}

void TMainForm::EnabledRecovery() {
    // An edit sent before the link went disabled these until its answer, which will not come now.
    for (const TMainControl Control :
         {mcDeleteSymbolGroupMI, mcDeleteHolidayMI, mcAModifySymbolGroup, mcModifyHolidayAct})
        SetControlEnabled(Control, true);
}

// Signs out in a fixed order: stop the connecting thread, drop the link, show offline, clear
// everything this login loaded, then offer a new login. Data that refer to accounts are cleared
// before the accounts themselves.
void TMainForm::ADisconnectExecute() {
    // The wait below handles events, so the user could click meanwhile. The login action stays off
    // until the old link is gone.
    Authorization->setEnabled(false);
    ADisconnect->setEnabled(false);
    FeedBackMI->setEnabled(false);
    AdminReferencePages->NewBrokerBtn->setEnabled(false);
    if (FeedbackInformationForm)
        FeedbackInformationForm->close();
    if (FConnection) {
        FConnection->Terminate();
        // Events are handled while waiting, in slices of at most 10 ms. The thread may itself be
        // waiting for a call on the main thread, and a plain wait would then never end.
        while (!FConnection->Finished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        FConnection.reset();
    }
    if (AuthorizationForm())
        FLockedWindows.Unlock(WindowClass::TAuthorizationForm);
    // Must be cleared before the link is dropped, as the disconnect report checks it before it
    // starts a retry.
    Reconnect = false;
    if (FServer && FServer->Connected())
        FServer->Disconnect();
    SetOfflineStatus();
    Authorization->setEnabled(true);
    if (FConnections)
        FConnections->AfterSignOut(ServerName);
    AccountPages->StateCheckBoxTradeAccounts.clear();
    AccountPages->StateCheckBoxRegistrationAccounts.clear();
    AccountPages->StateCheckBoxOnlineAccounts.clear();
    // Painting stays off until all is cleared, so no grid draws a row whose account or symbol has
    // just been freed.
    setUpdatesEnabled(false);
    // The rights go back to those of an empty record, and ApplyRights brings the controls in line
    // with it.
    Access = TAccess{};
    ApplyRights();
    // Nothing of this login stays for the next one: no waiting sort names an account freed here,
    // and no grid, count or page shows what it loaded.
    if (TSortManager* Sort = Paging->SortManager())
        Sort->Clear();
    ClearSignedOutReports();
    Data->Filters()->Clear();
    Data->Symbols()->Clear();
    // The chosen account has just been freed, so the pages must not go on using its ID.
    FPageContext->SetCurrentTraderID(-1);
    if (TServerPaginator* SP = Paging->ServerPaging(); SP && !LocalPagination)
        SP->ResetPaginationData();
    if (TPaginator* P = Paging->Paginator())
        P->ResetPages();
    Refresh->ClearPaginationGrids();
    for (TStringGrid* Grid : {CoveragePage->CoverageGrd(), CoveragePage->HedgeAssetsGrid(),
                              CoveragePage->HedgeSymbolsGrid(), CoveragePage->CoverageHedgePositionsGrd(),
                              CoveragePage->CoveragePositionsGrd(), RiskDeskPage->RiskDeskDealsGrd(),
                              RiskDeskPage->RiskDeskAccountsGrid(), RiskDeskPage->RiskDeskSymbolsGrid()})
        ClearPaginationGrid(Grid);
    StatusBar->ResetTrafficCounter();
    // The sets of ticked accounts were emptied above; the header boxes have to follow, or they
    // would still show a tick.
    for (const TGridType GridType : {sRegistration, sOnline, sTrade})
        AccountPages->UncheckGridHeaderCheckBox(GridType);
    AccountPages->UpdateSelectedAccountsLabel();
    StatusBar->SetStatusPanelText(0, QString());
    AccountsCountLbl->setText(ServerPageTotalCaption(getGridTypeOnActiveTabIndex(ActiveTab())) +
                              QStringLiteral(": 0"));
    SymbolsPage->SymbolsCountLbl->setText(cMFTotal + QStringLiteral(": 0"));
    Paging->PaginationControl->SetPageCount(1);
    Paging->PaginationControl->SetCurrentPage(1);
    setUpdatesEnabled(true);
    // Comes last, because a new login may load data at once and the clearing above would wipe
    // them.
    AuthorizationExecute();
}

void TMainForm::ClearSignedOutReports() {
    // The reports and the risk desk of one login are never shown to the next: what they loaded goes
    // with the accounts, before the accounts the deals name are freed.
    Data->DeleteAllNotOptionsRiskDeskOperations();
    Data->DeleteAllOptionsOperations();
    Structure::TDeals* Deals = Data->Deals();
    Deals->Clear();
    // The two totals are kept beside the list of deals and are zeroed by hand, so the next login
    // does not add to old sums.
    Deals->SumProfitDeals = 0;
    Deals->SumVolumeDeals = 0;
    Data->ClearAccountsReports();
    Data->RiskDeskAccounts.clear();
    Data->RiskDeskSymbols.clear();
    PaginationPositions.clear();
    PaginationHedgePositions.clear();
    AccountsReportCount = 0;
    IsReportTradeLoaded = IsAccountReportsLoaded = ReportsPage->IsGroupReportsLoaded = false;
}

// A connected socket is not enough: panel 2 must show neither fixed text and the symbol parameters
// must have been sent. After the socket connects but before the login is answered, the panel can
// still read as connecting and the answer is false.
bool TMainForm::IsOnlineServerStatus() {
    const QString Text = StatusBar->StatusPanelText(2);
    return Text != sOffline && Text != sConnecting && FServer && FServer->Connected() &&
           IsPushSymbolsParamsToServer;
}

int TMainForm::GetMinGroupID() const {
    int Min = 0;
    bool Any = false;
    const Structure::TGroups* Groups = Data->Groups();
    for (int I = 0; I < Groups->Count(); ++I) {
        const int ID = Groups->At(I)->ID;
        // Any makes the first ID count whatever its value. For the IDs 7 and 3, Min becomes 7 and
        // then 3; compared with the starting 0 alone, neither would be taken. Without groups the
        // result is 0.
        if (!Any || ID < Min)
            Min = ID;
        Any = true;
    }
    return Min;
}

// Asks for the manager's assets and limit orders in two separate requests. Without a link it does
// nothing and reports nothing.
void TMainForm::SendQuery() {
    if (!FServer || !FServer->Connected())
        return;
    FServer->GetClientAssets(UserID, ServerMess->AnswerHandler(), mptHigh, 3);
    FServer->GetClientLimitOrders(UserID, ServerMess->AnswerHandler(), mptHigh, 3);
}

bool TMainForm::CanSendPing() {
    if (!FServer || !FServer->Connected())
        return false;
    // The ping is held back while an order, close or option window is locked. One lock is enough
    // to stop it.
    return !FLockedWindows.IsLocked(WindowClass::TNewOrderForm) &&
           !FLockedWindows.IsLocked(WindowClass::TClosePositionFrm) &&
           !FLockedWindows.IsLocked(WindowClass::TBuyOptionFrm) &&
           // The server is busy with the files of an import until it has reloaded their archives.
           !IsReloadArchiveFromFile;
}

// The leading colons in the call below matter: without them the method would call itself instead
// of the free function. The same goes for the two methods that follow.
void TMainForm::ShowAuthorization(const QString& ConnectionKeyText, bool AutoConnect) {
    Note(QStringLiteral("ShowAuthorization"));
    ::ShowAuthorization(ConnectionKeyText, AutoConnect);
}

void TMainForm::OnAuthorizationFailed(TConnectingSettingsError ErrorCode) {
    Note(QStringLiteral("LoginFailed %1").arg(int(ErrorCode)));
    ::OnAuthorizationFailed(ErrorCode);
}

void TMainForm::CloseAuthorizationForm() {
    ::CloseAuthorizationForm();
}

void TMainForm::AfterReceivingServerName(const QString& Name) {
    if (FConnections)
        FConnections->AfterReceivingServerName(Name);
    StatusBar->SetStatusPanelText(1, Name);
    StatusBar->ResizeStatusBar();
}

void TMainForm::UpdateConnectionQBXPort(int RESTPort, const QString& Name) {
    // The proxy-mode ask that follows goes to this port.
    UpdateQBXSettings([RESTPort](TQBXSettings& Q) { Q.QBXRESTAPIWebServerPort = RESTPort; });
    if (!FConnections)
        return;
    // The port is changed in two places: the settings of the current connection and, if the name
    // is known, the saved list of servers.
    FConnections->CurrentConnectingSettings.Server.QBXRESTAPIWebServerPort = RESTPort;
    // This is a copy, so the new port reaches the list only through Update. An empty ServerName
    // means that no entry was found, and nothing is written.
    TSettingsConnection Server = FConnections->ListSettingsConnection.GetSettings(Name);
    if (!Server.ServerName.isEmpty()) {
        Server.QBXRESTAPIWebServerPort = RESTPort;
        FConnections->ListSettingsConnection.Update(Server);
    }
}

void TMainForm::SubscribeToAllSymbols() {
    QStringList All;
    if (const auto List = nlSymbolsList::SymbolsList())
        All = List->GetSymbolsNamesList();
    // The list goes to the proxy only when its thread exists. Until then the trade server gets it,
    // even in proxy mode, and StartReceiveQuotesFromQBX passes the list on when the thread starts.
    if (QBXSettings().IsProxyMode && QBXConnectionThread) {
        QBXConnectionThread->UpdateSymbols(All);
        return;
    }
    if (!FServer)
        return;
    TThreadedSymbolsList Names;
    // Without a symbol list there is nothing to add, and an empty list is sent.
    for (const QString& Name : All)
        Names.Add(Name);
    FServer->SubscriptionToSymbols(Names, ServerMess->AnswerHandler(), mptHigh, 1);
}

// Asks again for the proxy mode, after ending an earlier ask and its quote thread. The callback
// ignores the result it is given, because StartReceiveQuotesFromQBX reads the mode from the
// settings.
void TMainForm::RequestProxyModeAndStartQuotes() {
    StopQuoteProxyThread();
    // The finished ask is kept until the next one or the disconnect (its worker has ended by then).
    FProxyModeRequest = std::make_unique<TProxyModeRequest>([this](bool) { StartReceiveQuotesFromQBX(); });
}

void TMainForm::StartReceiveQuotesFromQBX() {
    // One copy serves the whole method, so the mode check and the ports below come from the same
    // reading of the settings.
    const TQBXSettings Q = QBXSettings();
    if (!Q.IsProxyMode || !FServer)
        return;
    TQBXConnectionCreateParameters P;
    // Two hosts are in play: the TCP connection goes to the host of the trade server, the HTTP
    // requests to the one from the settings.
    P.QBXTCPHost = FServer->GetHost();
    P.QBXHTTPHost = Q.QBXHost;
    P.QBXTCPServerPort = Q.QBXTCPServerPort;
    P.QBXRESTAPIWebServerPort = Q.QBXRESTAPIWebServerPort;
    P.QBXKELMServerID = FServer->QBXKELMServerID();
    P.ClientID = UserID;
    QBXConnectionThread = std::make_unique<TQBXConnectionThread>(P, false, ServerMess->QuoteHandler());
    Note(QStringLiteral("QuoteProxy"));
    // The ask ends off the main thread, maybe after the symbols were subscribed at the trade server:
    // the proxy gets the list the console has now.
    if (const auto List = nlSymbolsList::SymbolsList(); List && List->Count() > 0)
        QBXConnectionThread->UpdateSymbols(List->GetSymbolsNamesList());
}

void TMainForm::StopQuoteProxyThread() {
    // The ask goes first because its callback creates the quote thread. In the other order, an ask
    // ending in between could leave a new thread behind.
    FProxyModeRequest.reset();
    QBXConnectionThread.reset();
}

// The pointer is borrowed and may be null before the first connection. SetConnection can replace
// the object, so callers should ask again instead of keeping it.
TServerRequests* TMainForm::Server() {
    return FServer.get();
}

void TMainForm::DisconnectServer() {
    // After the current handler: the request thread that called it waits for it to return.
    PostToContext(FDisconnectContext, [this] {
        // Checked when the posted code runs, so it acts on the connection held at that moment.
        if (FServer)
            FServer->Disconnect();
    });
}

// --- Status bar and busy indicators ---

void TMainForm::MakeStatusBar() {
    TMainStatusBar::THooks Hooks;
    Hooks.Link = [this] { return Link(); };
    // The month periods were worked out from the local clock until now. Only the tab in view is
    // done again with the server's time.
    Hooks.FirstServerTime = [this] {
        if (ActiveTab() == 0)
            AccountPages->ReapplyMonthPeriods();
        else if (ActiveTab() == 5)
            RiskDeskPage->ReapplyMonthPeriod();
    };
    Hooks.Closed = [this] { return FClosed; };
    Hooks.ActiveGridWidget = [this] { return ActiveGridWidget(); };
    Hooks.PreloaderHidden = [this] {
        // The status bar may call this before the paging exists, hence both checks.
        if (Paging && Paging->PaginationControl)
            Paging->PaginationControl->ChangeNavigationEnableState();
    };
    Hooks.AskRetry = FOptions.AskRetry;
    Hooks.ServerPaging = [this] { return Paging ? Paging->ServerPaging() : nullptr; };
    Hooks.ActiveTabGridType = [this] { return getGridTypeOnActiveTabIndex(ActiveTab()); };
    Hooks.Tabs = [this]() -> QWidget* { return BookmarksTabSet; };
    Hooks.ContentPanels = [this] {
        // Most tabs have one content panel, but tab 2 also shows the open positions below, so both
        // are listed.
        QList<QWidget*> Panels{GetActiveContentPanel(ActiveTab())};
        if (ActiveTab() == 2)
            Panels << PositionsPane->CurrentPositionsPanel;
        return Panels;
    };
    Hooks.Note = [this](const QString& Line) { Note(Line); };
    StatusBar = std::make_unique<TMainStatusBar>(Session(), *this, std::move(Hooks));
}

void TMainForm::SetStatusPanelText(int Panel, const QString& Text) {
    StatusBar->SetStatusPanelText(Panel, Text);
}

void TMainForm::ResizeStatusBar() {
    StatusBar->ResizeStatusBar();
}

void TMainForm::UpdateStatusBarServerTime() {
    StatusBar->UpdateStatusBarServerTime();
}

void TMainForm::HidePreloader() {
    StatusBar->HidePreloader();
}

bool TMainForm::IsPreloaderShown() {
    return StatusBar->IsPreloaderShown();
}

void TMainForm::SignLoaderStartStop(bool IsStart) {
    StatusBar->SignLoaderStartStop(IsStart);
}

void TMainForm::SetLockMainContent(bool Value) {
    StatusBar->SetLockMainContent(Value);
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
        // The page whose button has Tag 1 is the chosen one. With none chosen, the whole
        // administrator panel is returned.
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

// Repeats the load of the active tab by clicking its own button, so it takes the same path as the
// user. A disabled button ignores the click, so no request is sent that the window does not allow.
void TMainForm::RetryRequest() {
    StatusBar->HidePreloader();
    switch (ActiveTab()) {
    case 0:
        AccountPages->RegistrationDowloadBtn->click();
        break;
    case 1:
        AccountPages->OnlineDowloadBtn->click();
        break;
    case 2:
        AccountPages->TradeDowloadBtn->click();
        break;
    case 3: {
        // The order must match the report pages in SubPageBars: trade, account, group. The index
        // of the chosen page picks the button.
        QPushButton* Buttons[] = {ReportsPage->ReportTradeDownloadButton,
                                  ReportsPage->ReportAccountDownloadButton,
                                  ReportsPage->ReportGroupDownloadButton};
        for (int I = 0; I < 3; ++I)
            if (SubPageBars->ReportPages[I].Button->Tag == 1)
                Buttons[I]->click();
        break;
    }
    default:
        break;
    }
}

// Makes loading possible again on the active tab. The reports tab enables all three buttons,
// whichever report is shown, where RetryRequest clicks only the chosen one.
void TMainForm::UpdateLoadButton() {
    switch (ActiveTab()) {
    case 0:
        AccountPages->RegistrationDowloadBtn->setEnabled(true);
        break;
    case 1:
        AccountPages->OnlineDowloadBtn->setEnabled(true);
        break;
    case 2:
        AccountPages->TradeDowloadBtn->setEnabled(true);
        break;
    case 3:
        for (QPushButton* B :
             {ReportsPage->ReportTradeDownloadButton, ReportsPage->ReportAccountDownloadButton,
              ReportsPage->ReportGroupDownloadButton})
            B->setEnabled(true);
        break;
    default:
        break;
    }
}

// A finished thread object is kept until the next attempt or the sign-out, so a non-null
// FConnection alone does not mean that a connection is being made.
bool TMainForm::ConnectionRunning() const {
    return FConnection && !FConnection->Finished();
}
