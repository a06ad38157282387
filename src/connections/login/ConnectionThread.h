#pragma once

// One connection attempt to a trade server on its own thread (TConnectionThread), the quote
// proxy's shared settings, and the ask whether quotes come from the quote proxy (RequestProxyMode).

#include "connections/UserProfile.h" // TUpdateMode
#include "platform/MainThreadCall.h"
#include "platform/TCPClient.h" // TProxySettings

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class IMainForm;
class TServerInterAction;
class TServerMessages;
class TOptionsSection;

// The update client (an outside service) as a connection attempt uses it. Called on the
// connection thread.
class IAutoUpdateClient {
public:
    virtual ~IAutoUpdateClient() = default;
    virtual void SetAddress(const QString& Value) = 0;
    virtual void SetPort(int Value) = 0;
    // Back to the client's own port (an address without a quote-proxy id).
    virtual void ResetPort() = 0;
    virtual TUpdateMode UpdateMode() const = 0;
    virtual void SetUpdateMode(TUpdateMode Value) = 0;
    virtual void SetEnabled(bool Value) = 0;
    // Runs one update check against Address:Port and blocks until it ends; true when a critical
    // update was found and is being installed.
    virtual bool CheckCriticalVersion() = 0;
    // Starts the wait (CheckInterval) after which the next regular update check runs.
    virtual void StartUpdateWaitThread() = 0;
};

// The quote proxy's settings, one set for the whole program. The main window sets them when a
// login starts, the server's information message and RequestProxyMode update them, the quote-proxy
// client reads them. Any thread: each call takes or gives a consistent copy.
struct TQBXSettings {
    QString QBXHost;
    std::int32_t QBXRESTAPIWebServerPort = 2053;
    std::int32_t QBXTCPServerPort = 25565;
    bool IsQBXSSL = true;
    bool IsProxyMode = false;
};
TQBXSettings QBXSettings();
void SetQBXSettings(const TQBXSettings& Value);
// Changes some of the values under the settings' lock.
void UpdateQBXSettings(const std::function<void(TQBXSettings&)>& Change);

// The profile's "ProxySettings" as the connection object takes them: none unless "Use" is true
// and the section holds at least one more option; Address is host ":" port; Type 0 SOCKS5,
// 1 SOCKS4A, 2 SOCKS4, 3 HTTP; the user name and password go with every kind but SOCKS4.
std::optional<TProxySettings> ProxySettingsFromProfile(const TOptionsSection* ProxySection);

// One connection attempt: builds a fresh connection object wired to the dispatchers, asks the
// update client (when there is one) whether a critical update is due, connects to the first
// address of the main window's list that answers, and then runs the after-connect step on the main
// thread. The main-window work is done on the main thread, each step waiting for it; the old
// connection object is taken from the main window there and freed here once nobody holds it.
class TConnectionThread {
public:
    using TOnConnect = std::function<void()>;
    static constexpr int cConnectTimeout = 15000;

    // Starts at once. OnConnect (may be empty) and Updater (may be null) as the main window gives
    // them; Updater must outlive the thread.
    TConnectionThread(IMainForm& Main, TServerMessages& Messages, TOnConnect OnConnect,
                      IAutoUpdateClient* Updater = nullptr);
    // Asks the thread to end, gives up its waits for the main thread, and joins it.
    ~TConnectionThread();
    TConnectionThread(const TConnectionThread&) = delete;
    TConnectionThread& operator=(const TConnectionThread&) = delete;

    // No further address is tried, a connect under way is aborted, and the after-connect step is
    // skipped (it would log in with settings that are no longer this attempt's). Any thread.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // The thread body has ended (the main window may start the next attempt).
    bool Finished() const { return FFinished.load(); }
    // An address failed because the proxy asked for credentials or refused the ones given.
    bool ProxyRefusedCredentials() const { return FProxyRefusedCredentials.load(); }

private:
    void Execute();
    void RebuildLink(std::shared_ptr<TServerInterAction> Old);
    void TryAddresses(const QStringList& Addresses);
    bool Connect();

    IMainForm& FMain;
    TServerMessages& FMessages;
    TOnConnect FOnConnect;
    IAutoUpdateClient* FUpdater;
    TMainThreadCancelTokenPtr FToken = std::make_shared<TMainThreadCancelToken>();
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FProxyRefusedCredentials{false};
    std::mutex FLock; // FServer and FConnecting
    std::shared_ptr<TServerInterAction> FServer;
    bool FConnecting = false;
    std::thread FThread;
};

// The quote proxy's answer to GET "/v3/isProxyMode" (members "result", "proxy", "qbxTCPServerPort")
// into IsProxyMode and QBXTCPServerPort. True when "result" is "OK" and both other members were
// read. Never raises: failures are logged and give false. Blocks for up to 15 s connect and 30 s
// read time-out, so it refuses to run on the main thread (TProxyModeRequest runs it off it).
// Cancel, when set from another thread, ends a request under way within a second.
bool RequestProxyMode(const std::shared_ptr<std::atomic<bool>>& Cancel = nullptr);

// The user agent the console's REST requests send.
extern const QString RESTUserAgent;

// RequestProxyMode on a worker thread; its result is handed to the main thread. Destroying the
// object (at shut-down) cancels the request and waits at most about a second; a result that has
// not been delivered yet is dropped.
class TProxyModeRequest {
public:
    // Main thread. Done runs on the main thread with RequestProxyMode's result.
    explicit TProxyModeRequest(std::function<void(bool Result)> Done);
    ~TProxyModeRequest();
    TProxyModeRequest(const TProxyModeRequest&) = delete;
    TProxyModeRequest& operator=(const TProxyModeRequest&) = delete;
    // The result was handed over (Done ran).
    bool Delivered() const { return FDelivered; }

private:
    std::unique_ptr<QObject> FContext; // posted results die with it
    std::shared_ptr<std::atomic<bool>> FCancel = std::make_shared<std::atomic<bool>>(false);
    bool FDelivered = false;
    std::thread FThread;
};
