#pragma once

// TMainConnection: the main window's link to the trade server and its upkeep.
//
// The connection attempt, the 5 s reconnect timer, the ping thread, the quote-proxy client, the
// saved connections with the cipher of their passwords, and the login dialog's calls. What the
// window does when the link goes up or down (controls, pages, status bar) stays the shell's: it
// wires that as hooks. Main thread only, except where a method says otherwise.

#include "connections/ConnectionRecords.h"

#include <QString>

#include <functional>
#include <memory>

class IAutoUpdateClient;
class IMainForm;
class QObject;
class TConnectionThread;
class TConnections;
class TKelmRijndael;
class TPingThread;
class TProxyModeRequest;
class TQBXConnectionThread;
class TReceiver;
class TServerInterAction;
class TServerMessages;
class TServerRequests;
class TThreadedTimer;

class TMainConnection {
public:
    // What the link asks of the window; every one set.
    struct THooks {
        // The window has begun to close: no attempt starts and no report of the link counts.
        std::function<bool()> Closed;
        // The window's offline switch.
        std::function<void()> SetOfflineStatus;
        // A login starts: what needs a logged-in server goes off until it is back.
        std::function<void()> LoginStarting;
        // Before the reconnect timer is set: what the link brings after the login is sorted without
        // the busy indicator.
        std::function<void()> BeforeReconnect;
        // The reconnect timer runs: the busy indicator waits for it.
        std::function<void()> ReconnectWaiting;
        // The login is for another manager than the last one: the last one's ticks go.
        std::function<void()> ManagerChanged;
        // The login went to the server.
        std::function<void()> LoginSent;
        // The link went (before the offline switch): copy trading stops, the counts start again.
        std::function<void()> LinkLost;
        // After it: what was loaded over the lost link counts no more.
        std::function<void()> ForgetLoads;
        // Panel 2 of the status bar: the link's state, or the server's clock while online.
        std::function<QString()> LinkStatusText;
        // The server reloads the archives of an import: no ping meanwhile.
        std::function<bool()> IsReloadingArchives;
        // The update client a connection attempt is given; none.
        std::function<IAutoUpdateClient*()> UpdateClient;
        std::function<void(const QString& Line)> Note;
    };

    // Session: the window as the decoders see it; the connection attempts report to it.
    TMainConnection(IMainForm& Session, TServerMessages& Messages, THooks Hooks);
    ~TMainConnection();
    TMainConnection(const TMainConnection&) = delete;
    TMainConnection& operator=(const TMainConnection&) = delete;

    // --- Made and freed at the shell's steps ---
    void CreateReconnectTimer();
    void CreatePasswordCypher();
    // The saved connections; made once (a login before start-up may have made them).
    TConnections* CreateConnections();
    void StartPingThread();
    void FreeConnections();
    void FreeReconnectTimer();
    void FreePingThread();
    // The attempt under way ends and is freed (it uses the update client).
    void FreeConnectionAttempt();
    // The link's own threads (listen, request, archive) end with it.
    void FreeLink();
    // At close: the ping thread is told to end, the attempt under way is served until it ends (at
    // most for its connect time-out) and the link closes.
    void CloseLink();

    // --- The link ---
    TServerInterAction* Link() const;
    std::shared_ptr<TServerInterAction> Connection() const { return FServer; }
    // The connection thread holds the old object and frees it on its own thread.
    void SetConnection(std::shared_ptr<TServerInterAction> Value);
    TServerRequests* Server();
    bool IsServerConnected() const;
    bool IsOnlineServerStatus() const;
    // Any thread: closes the link after the current handler (the request thread that called it
    // waits for it to return).
    void DisconnectServer();
    // The link part of a sign-out: the attempt under way ends (waited for), the login dialog takes
    // input again, no reconnect follows and the link closes.
    void SignOut();
    void SetProxy();
    void SubscribeToAllSymbols();
    int GetMinGroupID() const;
    void SendQuery();

    // --- Connecting and reconnecting ---
    void ConnectToServerAndAuthorize(const TConnectingSettings& ConnectingSettings);
    void StartReconnect(bool ReconnectNow, std::function<void()> OnConnect);
    void StopReconnect();
    void ReconnectTimerTimer();
    void OnConnectToServer();
    void OnReconnect();
    // Any thread: the offline switch runs on the main thread; a report of an older link is ignored.
    void OnServerDisconnect(TReceiver* Sender);
    bool ConnectionRunning() const;
    bool ReconnectTimerEnabled() const;
    // The ping thread's question (on the main thread).
    bool CanSendPing();

    // --- The login dialog and the saved connections ---
    // The saved connections and logins; none before they were made.
    TConnections* Connections() const { return FConnections.get(); }
    TKelmRijndael* PasswordCypher() const { return FPasswordCypher.get(); }
    // The login with saved settings or the login dialog.
    void ShowAuthorization(const QString& ConnectionKeyText, bool AutoConnect);
    void OnAuthorizationFailed(TConnectingSettingsError ErrorCode);
    void CloseAuthorizationForm();
    void AfterReceivingServerName(const QString& ServerName);
    void UpdateConnectionQBXPort(int RESTPort, const QString& ServerName);

    // --- The quote proxy ---
    // Asks the quote proxy off the main thread whether proxy mode is on; then
    // StartReceiveQuotesFromQBX on the main thread.
    void RequestProxyModeAndStartQuotes();
    void StartReceiveQuotesFromQBX();
    // Ends the proxy-mode ask and the quote-proxy client (within a second).
    void StopQuoteProxyThread();
    // The quote-proxy client while quotes come from the quote proxy; none otherwise.
    std::unique_ptr<TQBXConnectionThread> QBXConnectionThread;

private:
    // Ends the attempt under way, waiting a bounded time for it while serving its hand-overs.
    void EndConnectionAttempt();
    // The link held went: windows given back, offline, and the reconnect armed. InAttempt: the link
    // was the attempt's own, lost before the attempt ended; nothing is done unless the attempt had
    // logged in (its reconnect stopped).
    void LinkDown(bool InAttempt);

    IMainForm& FSession;
    TServerMessages& FMessages;
    THooks FHooks;
    std::shared_ptr<TServerInterAction> FServer;
    std::unique_ptr<TConnectionThread> FConnection;
    std::unique_ptr<TProxyModeRequest> FProxyModeRequest;
    std::function<void()> FOnReconnect;
    std::unique_ptr<TThreadedTimer> FReconnectTimer;
    // The attempt under way ran its after-connect step (it logged in, or saw the link down); its
    // link went before that step ran.
    bool FAfterConnectRan = false;
    bool FLinkLostInAttempt = false;
    std::unique_ptr<TPingThread> FPingThread;
    std::unique_ptr<TConnections> FConnections;
    std::unique_ptr<TKelmRijndael> FPasswordCypher;
    // Where the link's reports run on the main thread; what is posted to it goes with it.
    std::unique_ptr<QObject> FDisconnectContext;
};
