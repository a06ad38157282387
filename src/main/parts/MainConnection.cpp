// The main window's link and its upkeep.

#include "main/parts/MainConnection.h"

#include "main/parts/MainStatusBar.h"
#include "main/parts/MainThreads.h"
#include "platform/MainThreadCall.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/ThreadedSymbolsList.h"
#include "NetworkLayer/ThreadedTimer.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/messages/ServerMessages.h"
#include "connections/Connections.h"
#include "connections/login/AuthorizationForm.h"
#include "connections/login/ConnectionThread.h"
#include "model/Structure.h"
#include "model/nlSymbolsList.h"
#include "services/QBXConnection.h"
#include "windows/HeldRequests.h"
#include "windows/WindowClasses.h"

#include <QCoreApplication>
#include <QObject>

#include <chrono>
#include <utility>

namespace {
// Longest wait for a connection attempt to end at sign-out or close: its connect gives up after 5 s.
constexpr int cEndAttemptWaitMs = 8000;
} // namespace

TMainConnection::TMainConnection(IMainForm& Session, TServerMessages& Messages, THooks Hooks)
    : FSession(Session), FMessages(Messages), FHooks(std::move(Hooks)),
      FDisconnectContext(std::make_unique<QObject>()) {}

TMainConnection::~TMainConnection() {
    // The shell has freed these at its steps already; the same order if it has not.
    FreeReconnectTimer();
    FreePingThread();
    StopQuoteProxyThread();
    FreeConnectionAttempt();
    FreeLink();
}

// --- Made and freed at the shell's steps ---

void TMainConnection::CreateReconnectTimer() {
    FReconnectTimer = std::make_unique<TThreadedTimer>();
    FReconnectTimer->NameThreadForDebugging(QStringLiteral("MainReconnectTimer"));
    FReconnectTimer->SetInterval(5000);
    FReconnectTimer->SetOnTimer([this](TTimerThread*) { ReconnectTimerTimer(); });
}

void TMainConnection::CreatePasswordCypher() {
    FPasswordCypher = std::make_unique<TKelmRijndael>();
    FPasswordCypher->SetKeySize(ks256);
}

TConnections* TMainConnection::CreateConnections() {
    if (!FConnections)
        FConnections = std::make_unique<TConnections>(FPasswordCypher.get());
    return FConnections.get();
}

void TMainConnection::StartPingThread() {
    FPingThread = std::make_unique<TPingThread>([this] { return CanSendPing(); },
                                                [this] {
                                                    if (FServer)
                                                        FServer->Ping(FMessages.AnswerHandler());
                                                });
    FPingThread->Start(QStringLiteral("PingThread"));
}

void TMainConnection::FreeConnections() {
    FConnections.reset();
}

void TMainConnection::FreeReconnectTimer() {
    if (FReconnectTimer) {
        FReconnectTimer->SetEnabled(false);
        FReconnectTimer.reset();
    }
}

void TMainConnection::FreePingThread() {
    FPingThread.reset();
}

void TMainConnection::FreeConnectionAttempt() {
    FConnection.reset();
}

void TMainConnection::FreeLink() {
    FServer.reset();
}

void TMainConnection::CloseLink() {
    if (FPingThread)
        FPingThread->Terminate();
    EndConnectionAttempt();
    if (FServer && FServer->Connected())
        FServer->Disconnect();
}

// --- The link ---

TServerInterAction* TMainConnection::Link() const {
    return FServer.get();
}

void TMainConnection::SetConnection(std::shared_ptr<TServerInterAction> Value) {
    FServer = std::move(Value);
}

TServerRequests* TMainConnection::Server() {
    return FServer.get();
}

bool TMainConnection::IsServerConnected() const {
    return FServer && FServer->Connected();
}

bool TMainConnection::IsOnlineServerStatus() const {
    const QString Text = FHooks.LinkStatusText();
    return Text != TMainStatusBar::sOffline && Text != TMainStatusBar::sConnecting && FServer &&
           FServer->Connected() && FSession.IsPushSymbolsParamsToServer;
}

void TMainConnection::DisconnectServer() {
    PostToContext(FDisconnectContext.get(), [this] {
        if (FServer)
            FServer->Disconnect();
    });
}

void TMainConnection::EndConnectionAttempt() {
    if (!FConnection)
        return;
    // The attempt may be calling into the window: serve it until it ends, but not for ever; what it
    // still hands over after that is dropped when it is freed.
    FConnection->Terminate();
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(cEndAttemptWaitMs);
    while (FConnection && !FConnection->Finished() && std::chrono::steady_clock::now() < Until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    FConnection.reset();
}

void TMainConnection::SignOut() {
    EndConnectionAttempt();
    FLinkLostInAttempt = false;
    if (AuthorizationForm())
        FSession.LockedWindows().Unlock(WindowClass::TAuthorizationForm);
    FSession.Reconnect = false;
    if (FServer && FServer->Connected())
        FServer->Disconnect();
}

void TMainConnection::SetProxy() {
    if (!FServer)
        return;
    if (const auto Proxy =
            ProxySettingsFromProfile(FSession.ProFile()->FindOptionsSection(QStringLiteral("ProxySettings"))))
        FServer->SetProxy(*Proxy);
}

void TMainConnection::SubscribeToAllSymbols() {
    QStringList All;
    if (const auto List = nlSymbolsList::SymbolsList())
        All = List->GetSymbolsNamesList();
    if (QBXSettings().IsProxyMode && QBXConnectionThread) {
        QBXConnectionThread->UpdateSymbols(All);
        return;
    }
    if (!FServer)
        return;
    TThreadedSymbolsList Names;
    for (const QString& Name : All)
        Names.Add(Name);
    FServer->SubscriptionToSymbols(Names, FMessages.AnswerHandler(), mptHigh, 1);
}

int TMainConnection::GetMinGroupID() const {
    int Min = 0;
    bool Any = false;
    const Structure::TGroups* Groups = FSession.Data->Groups();
    for (int I = 0; I < Groups->Count(); ++I) {
        const int ID = Groups->At(I)->ID;
        if (!Any || ID < Min)
            Min = ID;
        Any = true;
    }
    return Min;
}

void TMainConnection::SendQuery() {
    if (!FServer || !FServer->Connected())
        return;
    FServer->GetClientAssets(FSession.UserID, FMessages.AnswerHandler(), mptHigh, 3);
    FServer->GetClientLimitOrders(FSession.UserID, FMessages.AnswerHandler(), mptHigh, 3);
}

// --- Connecting and reconnecting ---

void TMainConnection::ConnectToServerAndAuthorize(const TConnectingSettings& ConnectingSettings) {
    FHooks.LoginStarting();
    try {
        if (FConnection)
            FConnection->Terminate();
        FSession.ServerAddressList = QStringList{ConnectingSettings.Server.GetServerAddressText()};
        UpdateQBXSettings([&](TQBXSettings& Q) {
            const TSettingsConnection& S = ConnectingSettings.Server;
            Q.QBXTCPServerPort = S.QBXTCPServerPort;
            Q.QBXHost = S.QBXServerID.isEmpty() ? S.QBXHost : S.ServerHost;
            Q.QBXRESTAPIWebServerPort = S.QBXRESTAPIWebServerPort;
            Q.IsQBXSSL = S.IsQBXSSL;
        });
        CreateConnections();
        FConnections->CurrentConnectingSettings = ConnectingSettings;
        FConnections->IsAllowAutoConnection = false;
        FSession.Reconnect = true;
        StartReconnect(true, [this] { OnConnectToServer(); });
    } catch (const std::exception& E) {
        LogError(QStringLiteral("TMainForm.ConnectToServerAndAuthorize"), QString::fromUtf8(E.what()));
        ::OnConnectionFailed(cseIncorrectSocketInfo);
    }
}

void TMainConnection::StartReconnect(bool ReconnectNow, std::function<void()> OnConnect) {
    FHooks.BeforeReconnect();
    FOnReconnect = std::move(OnConnect);
    if (!FReconnectTimer)
        return;
    FReconnectTimer->SetEnabled(false);
    if (ReconnectNow)
        ReconnectTimerTimer();
    // The handler runs on the main thread while the timer's thread waits: it starts a connection
    // attempt and reads what only the main thread writes.
    FReconnectTimer->SetSynchronized(true);
    FReconnectTimer->SetEnabled(true);
    FHooks.ReconnectWaiting();
}

void TMainConnection::StopReconnect() {
    if (FReconnectTimer)
        FReconnectTimer->SetEnabled(false);
}

void TMainConnection::ReconnectTimerTimer() {
    if (FHooks.Closed())
        return;
    if (FServer && FServer->Connected() && FReconnectTimer && FReconnectTimer->Enabled())
        return;
    if (FConnection && !FConnection->Finished())
        return;
    FConnection.reset();
    if (FSession.ServerAddressList.isEmpty())
        return;
    FAfterConnectRan = false;
    FLinkLostInAttempt = false;
    auto AfterConnect = [this, OnConnect = FOnReconnect] {
        // From here on the attempt touches the link no more: a loss is the window's to handle.
        FAfterConnectRan = true;
        if (OnConnect)
            OnConnect();
        if (std::exchange(FLinkLostInAttempt, false))
            LinkDown(true);
    };
    FConnection = std::make_unique<TConnectionThread>(FSession, FMessages, std::move(AfterConnect),
                                                      FHooks.UpdateClient());
}

void TMainConnection::OnConnectToServer() {
    if (!FServer || !FServer->Connected()) {
        FHooks.SetOfflineStatus();
        // A proxy that wants other credentials is named, not taken for a silent server.
        ::OnConnectionFailed(FConnection && FConnection->ProxyRefusedCredentials()
                                 ? cseProxyRefusedCredentials
                                 : cseNoResponseFromServer);
        return;
    }
    const TConnectingSettings& Settings = FConnections->CurrentConnectingSettings;
    if (FSession.UserID != Settings.ManagerID)
        FHooks.ManagerChanged();
    FSession.UserID = Settings.ManagerID;
    FSession.UserPassword = Settings.Password;
    // What the server holds stays held for the same manager on the same server (a reconnect, a
    // sign-in again); another login, once it succeeds, starts a new record.
    THeldRequests::Instance().SessionTried(QString::number(Settings.ManagerID) + QLatin1Char('@') +
                                             Settings.Server.ServerHost + QLatin1Char(':') +
                                             Settings.Server.ServerPort);
    FServer->Authorize(FSession.UserID, FSession.UserPassword, FMessages.AnswerHandler(), mptHigh, 1,
                       CurrLang);
    StopReconnect();
    FHooks.LoginSent();
}

void TMainConnection::OnReconnect() {
    if (FServer && FServer->Connected()) {
        const QString Password =
            FConnections ? FConnections->CurrentConnectingSettings.Password : FSession.UserPassword;
        FServer->Authorize(FSession.UserID, Password, FMessages.AnswerHandler(), mptHigh, 1, CurrLang);
        StopReconnect();
    } else {
        FHooks.SetOfflineStatus();
    }
    FSession.LockedWindows().Unlock(WindowClass::TNewAccountForm);
}

void TMainConnection::OnServerDisconnect(TReceiver* Sender) {
    // Any thread: the offline switch runs on the main thread, without making the caller wait for it.
    PostToContext(FDisconnectContext.get(), [this, Sender] {
        // A report of a connection object no longer held changes nothing.
        if (FHooks.Closed() || !FServer || static_cast<TReceiver*>(FServer.get()) != Sender)
            return;
        FHooks.LinkLost();
        if (!FConnection || FConnection->Finished())
            LinkDown(false);
        else if (FAfterConnectRan)
            // The attempt that made the link has logged in and is ending: nothing else would arm the
            // reconnect, and its tick waits for the attempt to end before it starts the next.
            LinkDown(true);
        else
            // The attempt's after-connect step sees the link down and handles it then.
            FLinkLostInAttempt = true;
        FHooks.ForgetLoads();
        StopQuoteProxyThread();
    });
}

void TMainConnection::LinkDown(bool InAttempt) {
    // An attempt that did not log in has handled the link it saw down (its reconnect is armed still,
    // or its failure told): it is left as it is.
    if (InAttempt && ReconnectTimerEnabled())
        return;
    FSession.LockedWindows().UnlockAll();
    FHooks.SetOfflineStatus();
    if (FSession.UserID > 0 && !FSession.UserPassword.isEmpty() && FSession.Reconnect)
        StartReconnect(false, [this] { OnReconnect(); });
}

bool TMainConnection::ConnectionRunning() const {
    return FConnection && !FConnection->Finished();
}

bool TMainConnection::ReconnectTimerEnabled() const {
    return FReconnectTimer && FReconnectTimer->Enabled();
}

bool TMainConnection::CanSendPing() {
    if (!FServer || !FServer->Connected())
        return false;
    ILockedWindows& Locked = FSession.LockedWindows();
    return !Locked.IsLocked(WindowClass::TNewOrderForm) && !Locked.IsLocked(WindowClass::TClosePositionFrm) &&
           !Locked.IsLocked(WindowClass::TBuyOptionFrm) &&
           // The server is busy with the files of an import until it has reloaded their archives.
           !FHooks.IsReloadingArchives();
}

// --- The login dialog and the saved connections ---

void TMainConnection::ShowAuthorization(const QString& ConnectionKeyText, bool AutoConnect) {
    FHooks.Note(QStringLiteral("ShowAuthorization"));
    ::ShowAuthorization(ConnectionKeyText, AutoConnect);
}

void TMainConnection::OnAuthorizationFailed(TConnectingSettingsError ErrorCode) {
    FHooks.Note(QStringLiteral("LoginFailed %1").arg(int(ErrorCode)));
    ::OnAuthorizationFailed(ErrorCode);
}

void TMainConnection::CloseAuthorizationForm() {
    ::CloseAuthorizationForm();
}

void TMainConnection::AfterReceivingServerName(const QString& Name) {
    if (FConnections)
        FConnections->AfterReceivingServerName(Name);
    FSession.SetStatusPanelText(1, Name);
    FSession.ResizeStatusBar();
}

void TMainConnection::UpdateConnectionQBXPort(int RESTPort, const QString& Name) {
    // The proxy-mode ask that follows goes to this port.
    UpdateQBXSettings([RESTPort](TQBXSettings& Q) { Q.QBXRESTAPIWebServerPort = RESTPort; });
    if (!FConnections)
        return;
    FConnections->CurrentConnectingSettings.Server.QBXRESTAPIWebServerPort = RESTPort;
    TSettingsConnection Server = FConnections->ListSettingsConnection.GetSettings(Name);
    if (!Server.ServerName.isEmpty()) {
        Server.QBXRESTAPIWebServerPort = RESTPort;
        FConnections->ListSettingsConnection.Update(Server);
    }
}

// --- The quote proxy ---

void TMainConnection::RequestProxyModeAndStartQuotes() {
    StopQuoteProxyThread();
    // The finished ask is kept until the next one or the disconnect (its worker has ended by then).
    FProxyModeRequest = std::make_unique<TProxyModeRequest>([this](bool) { StartReceiveQuotesFromQBX(); });
}

void TMainConnection::StartReceiveQuotesFromQBX() {
    const TQBXSettings Q = QBXSettings();
    if (!Q.IsProxyMode || !FServer)
        return;
    TQBXConnectionCreateParameters P;
    P.QBXTCPHost = FServer->GetHost();
    P.QBXHTTPHost = Q.QBXHost;
    P.QBXTCPServerPort = Q.QBXTCPServerPort;
    P.QBXRESTAPIWebServerPort = Q.QBXRESTAPIWebServerPort;
    P.QBXKELMServerID = FServer->QBXKELMServerID();
    P.ClientID = FSession.UserID;
    QBXConnectionThread = std::make_unique<TQBXConnectionThread>(P, false, FMessages.QuoteHandler());
    FHooks.Note(QStringLiteral("QuoteProxy"));
    // The ask ends off the main thread, maybe after the symbols were subscribed at the trade server:
    // the proxy gets the list the console has now.
    if (const auto List = nlSymbolsList::SymbolsList(); List && List->Count() > 0)
        QBXConnectionThread->UpdateSymbols(List->GetSymbolsNamesList());
}

void TMainConnection::StopQuoteProxyThread() {
    FProxyModeRequest.reset();
    QBXConnectionThread.reset();
}
