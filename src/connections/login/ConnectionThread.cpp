/*
 * Runs a connection attempt to a trade server on a worker thread and keeps the quote proxy's
 * settings that several threads share. Execute takes the old link away from the main window,
 * RebuildLink frees it and hands over a new one, TryAddresses connects, and then the after-connect
 * callback runs on the main thread. FLock guards FServer and FConnecting, so Terminate can abort a
 * connect from another thread. Main-window steps go through RunOnMainThread with a token that the
 * destructor cancels before it joins. RequestProxyMode fills the shared settings over HTTP, and
 * TProxyModeRequest runs it on its own worker.
 */
#include "connections/login/ConnectionThread.h"
#include "platform/MainThreadCall.h"
#include "platform/NeverDestroyed.h"

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/messages/ServerMessages.h"
#include "connections/Connections.h"
#include "platform/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <stdexcept>

// --- The quote proxy's shared settings ---

namespace {

// Shared by threads: never destroyed (see platform/NeverDestroyed.h).
std::mutex& QBXLock() {
    static std::mutex& Lock = NeverDestroyed<std::mutex>();
    return Lock;
}
// Takes no lock itself: a caller must hold QBXLock for as long as it uses the reference.
TQBXSettings& QBXValues() {
    static TQBXSettings& Values = NeverDestroyed<TQBXSettings>();
    return Values;
}

QString What(const std::exception& E) {
    return QString::fromUtf8(E.what());
}

} // namespace

// The copy is made before the lock is released, so host, ports and flags belong to the same state.
TQBXSettings QBXSettings() {
    std::lock_guard<std::mutex> hold(QBXLock());
    return QBXValues();
}

void SetQBXSettings(const TQBXSettings& Value) {
    std::lock_guard<std::mutex> hold(QBXLock());
    QBXValues() = Value;
}

// Change runs while the lock is held. It must not call QBXSettings, SetQBXSettings or this
// function, because the mutex is not recursive and the thread would block on itself.
void UpdateQBXSettings(const std::function<void(TQBXSettings&)>& Change) {
    std::lock_guard<std::mutex> hold(QBXLock());
    Change(QBXValues());
}

// --- The profile's proxy ---

std::optional<TProxySettings> ProxySettingsFromProfile(const TOptionsSection* ProxySection) {
    if (!ProxySection || ProxySection->ChildCount() < 2)
        return std::nullopt;
    const TOption* use = ProxySection->FindOption(QStringLiteral("Use"));
    // A missing "Use", or a value that does not read as a boolean, counts as proxy off.
    if (!use || !BooleanFromVariant(use->Value()).value_or(false))
        return std::nullopt;
    const auto text = [ProxySection](const char* Caption) {
        const TOption* o = ProxySection->FindOption(QString::fromLatin1(Caption));
        return o ? o->Value().toString() : QString();
    };
    TProxySettings proxy;
    const QString address = text("Address");
    // Splits at the first colon: "proxy:1080" gives host "proxy" and port 1080. Without a colon
    // the whole text is the host and the port is 0; a port that is not a number also becomes 0.
    const int colon = address.indexOf(QLatin1Char(':'));
    proxy.Host = colon < 0 ? address : address.left(colon);
    proxy.Port = colon < 0 ? 0 : address.mid(colon + 1).toInt();
    const TOption* type = ProxySection->FindOption(QStringLiteral("Type"));
    // A missing type reads as 0, and numbers outside 1 to 3 land in the default too, so both give
    // SOCKS5.
    switch (type ? type->Value().toInt() : 0) {
    case 1:
        proxy.Kind = pkSocks4A;
        break;
    case 2:
        proxy.Kind = pkSocks4;
        break;
    case 3:
        proxy.Kind = pkHttpConnect;
        break;
    default:
        proxy.Kind = pkSocks5;
        break;
    }
    if (proxy.Kind != pkSocks4) {
        proxy.UserName = text("Username");
        proxy.Password = text("Password");
    }
    return proxy;
}

// --- The connection thread ---

TConnectionThread::TConnectionThread(IMainForm& Main, TServerMessages& Messages, TOnConnect OnConnect,
                                     IAutoUpdateClient* Updater)
    : FMain(Main), FMessages(Messages), FOnConnect(std::move(OnConnect)), FUpdater(Updater) {
    // Started in the body, when the other members are already initialised, because Execute uses
    // them at once.
    FThread = std::thread([this] { Execute(); });
}

TConnectionThread::~TConnectionThread() {
    // The main thread may be the one destroying us: its hand-overs must not wait for it.
    FToken->Cancel();
    // Comes before the join so that a connect under way is aborted and the join need not sit out
    // its time-out.
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void TConnectionThread::Terminate() {
    // Setting the flag and reading FConnecting under one lock pairs with Connect: either Connect
    // sees FTerminated and returns, or this call sees FConnecting and shuts the socket down.
    std::lock_guard<std::mutex> hold(FLock);
    FTerminated = true;
    // Only a connect under way is aborted; a link that is up already stays as it is.
    if (FConnecting && FServer)
        FServer->IdTCPClientQuery.Shutdown();
}

void TConnectionThread::Execute() {
    // An exception leaving a thread's function would end the whole program, so both handlers stop
    // it here and only log it.
    try {
        QStringList addresses;
        std::shared_ptr<TServerInterAction> old;
        // The main window lets go of the old object here, so nothing on the main thread reaches it
        // while it is stopped below. The main window ends an attempt on the main thread, so an
        // attempt ended before this step leaves the main window (and a newer attempt's link) alone.
        bool ran = false;
        // The lambda writes to locals by reference, which relies on the call waiting for it. When
        // the attempt was ended first, ran stays false and the old link is left untouched.
        RunOnMainThread(
            [&] {
                if (Terminated())
                    return;
                ran = true;
                FMain.SetConnectingStatus();
                addresses = FMain.ServerAddressList;
                old = FMain.Connection();
                FMain.SetConnection(nullptr);
                FMain.StopQuoteProxyThread();
            },
            FToken);
        if (ran) {
            RebuildLink(std::move(old));
            TryAddresses(addresses);
            if (FOnConnect && !Terminated())
                RunOnMainThread(
                    [this] {
                        // Asked again here: the main window ends an attempt on this thread, and
                        // may have done so since the check above.
                        if (!Terminated() && FMain.IsMainFormVisible())
                            FOnConnect();
                    },
                    FToken);
        }
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("TConnectionThread.Execute exception: ") + What(e));
    } catch (...) {
        LogInfo(QStringLiteral("TConnectionThread.Execute exception: unknown"));
    }
    {
        // Freed on this thread when the main window never took it (shut-down) or let it go.
        std::shared_ptr<TServerInterAction> last;
        {
            // Only the pointer is moved out under the lock. The object itself may be destroyed
            // when last goes out of scope, after FLock is released, so Terminate is not held up by
            // that.
            std::lock_guard<std::mutex> hold(FLock);
            last = std::move(FServer);
        }
    }
    // Set last, so Finished() turns true only after this thread has dropped its hold on the link.
    FFinished = true;
}

// Each clean-up step has its own handler, so a failure while stopping or freeing the old link is
// logged and the new one is still built.
void TConnectionThread::RebuildLink(std::shared_ptr<TServerInterAction> Old) {
    try {
        try {
            if (Old && Old->ConnectedState())
                Old->Disconnect();
        } catch (const std::exception& e) {
            LogInfo(QStringLiteral("TConnectionThread.ServerDisconnect 1 exception: ") + What(e));
        }
        try {
            // Freed here unless an earlier attempt still holds it; then that one frees it.
            Old.reset();
        } catch (const std::exception& e) {
            LogInfo(QStringLiteral("TConnectionThread.ServerDisconnect 2 exception: ") + What(e));
        }
        // The host and port given here are not the ones connected to: TryAddresses sets both for
        // each address before it calls Connect.
        auto server = std::make_shared<TServerInterAction>(QStringLiteral("127.0.0.1"), 1, true, true, false);
        // The handlers capture the main window and not this object, because the main window shares
        // the link and may keep it after the attempt is destroyed.
        IMainForm& main = FMain;
        server->InitEventHandlers([&main](TReceiver* Sender) { main.OnServerConnect(Sender); },
                                  [&main](TReceiver* Sender) { main.OnServerDisconnect(Sender); },
                                  FMessages.QuoteHandler(), FMessages.MessageHandler(),
                                  FMessages.JournalFileHandler());
        server->bReConnectwWhenPingFails = false;
        {
            // Stored before the main window gets it, so Terminate and the later steps find the new
            // link even if the hand-over is skipped.
            std::lock_guard<std::mutex> hold(FLock);
            FServer = server;
        }
        // Termination is asked on the main thread, where attempts are ended, so an ended attempt
        // cannot replace a newer one's link. The call waits, so SetProxy has run before
        // TryAddresses begins.
        RunOnMainThread(
            [&] {
                if (Terminated())
                    return;
                FMain.SetConnection(server);
                FMain.SetProxy();
            },
            FToken);
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("TConnectionThread.ServerDisconnect 3 exception: ") + What(e));
    }
}

// Gives false only when the attempt was ended before the connect began; a failed connect raises
// instead. FServer must be set, which TryAddresses checks before its loop.
bool TConnectionThread::Connect() {
    std::shared_ptr<TServerInterAction> server;
    {
        std::lock_guard<std::mutex> hold(FLock);
        if (FTerminated)
            return false;
        FConnecting = true;
        server = FServer;
    }
    // Clears FConnecting on return and also when the connect raises. Left set, it would let a
    // later Terminate shut down a link that is already up.
    struct TDone {
        TConnectionThread* Self;
        ~TDone() {
            std::lock_guard<std::mutex> hold(Self->FLock);
            Self->FConnecting = false;
        }
    } done{this};
    // Called without FLock; holding it here would keep Terminate waiting until the connect ended
    // by itself.
    server->Connect(cConnectTimeout);
    return true;
}

// Tries the addresses in list order until one connects or the attempt is ended. With three
// addresses where the first fails and the second connects, the third is not tried. A standard
// exception costs only its own address.
void TConnectionThread::TryAddresses(const QStringList& Addresses) {
    std::shared_ptr<TServerInterAction> server;
    {
        std::lock_guard<std::mutex> hold(FLock);
        server = FServer;
    }
    if (!server)
        return;
    for (int index = 0; !Terminated() && index < Addresses.size() && !server->Connected(); ++index) {
        // Holds the update client's own mode while umPrompt is in force for the check. It has a
        // value exactly when the handler below must put that mode back.
        std::optional<TUpdateMode> savedMode;
        try {
            QString host, portText, serverID;
            SplitServerAddress(Addresses[index], host, portText, serverID);
            bool ok = false;
            const int port = portText.toInt(&ok);
            if (!ok)
                throw std::invalid_argument(
                    QStringLiteral("'%1' is not a valid integer value").arg(portText).toStdString());
            server->SetHost(host);
            server->SetPort(port);
            server->SetQBXKELMServerID(serverID);
            if (FUpdater) {
                FUpdater->SetAddress(host);
                // Each address decides afresh: an earlier one's trade port does not stay.
                if (!serverID.isEmpty())
                    FUpdater->SetPort(server->GetPort());
                else
                    FUpdater->ResetPort();
                savedMode = FUpdater->UpdateMode();
                FUpdater->SetUpdateMode(umPrompt);
                FUpdater->SetEnabled(true);
                // Blocks until the check ends. On a critical update the mode is restored,
                // reconnecting is switched off on the main thread and the loop is left without
                // connecting.
                if (FUpdater->CheckCriticalVersion()) {
                    FUpdater->SetUpdateMode(*savedMode);
                    RunOnMainThread(
                        [this] {
                            FMain.Reconnect = false;
                            FMain.StopReconnect();
                        },
                        FToken);
                    break;
                }
                FUpdater->StartUpdateWaitThread();
                FUpdater->SetUpdateMode(*savedMode);
                // Emptied once the mode is back, so a connect that fails below does not set it a
                // second time.
                savedMode.reset();
            }
            // The result can be ignored: false means the attempt was ended, and the loop condition
            // asks that next.
            Connect();
        } catch (const std::exception& e) {
            LogInfo(QStringLiteral("TConnectionThread.ServerConnect exception: ") + What(e));
            // Stays set for the rest of the attempt, even when a later address connects.
            if (dynamic_cast<const ETCPProxyAuthRefused*>(&e))
                FProxyRefusedCredentials = true;
            if (FUpdater && savedMode)
                FUpdater->SetUpdateMode(*savedMode);
            // Closes what the failed try left open before the next address. Errors from this are
            // swallowed, since the failure itself is already logged and the loop must go on.
            try {
                server->Disconnect();
            } catch (...) {
            }
        }
    }
}

// --- The proxy-mode ask ---

const QString RESTUserAgent =
    QStringLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                   "Chrome/59.0.3071.115 Safari/537.36");

namespace {

// A member of the JSON answer as text; raises when the member is missing.
QString MemberText(const QJsonObject& Answer, const QString& Name) {
    const QJsonValue v = Answer.value(Name);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers go through qint64 because the default format keeps six digits: 1234567
        // would become "1.23457e+06", which toInt refuses. A fraction such as 2053.5 stays
        // "2053.5" and is refused by the caller.
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    default:
        throw std::runtime_error(QStringLiteral("no member \"%1\" in the answer").arg(Name).toStdString());
    }
}

} // namespace

bool RequestProxyMode(const std::shared_ptr<std::atomic<bool>>& Cancel) {
    TQBXSettings settings;
    // Switches proxy mode off and copies the settings in one locked step. The flag therefore stays
    // off during the request and after a failure, and the lock is not held while the network is
    // used.
    UpdateQBXSettings([&](TQBXSettings& S) {
        S.IsProxyMode = false;
        settings = S;
    });
    try {
        const QString url = (settings.IsQBXSSL ? QStringLiteral("https://") : QStringLiteral("http://")) +
                            settings.QBXHost + QLatin1Char(':') +
                            QString::number(settings.QBXRESTAPIWebServerPort) +
                            QStringLiteral("/v3/isProxyMode");
        THttpOptions options;
        options.ConnectTimeoutMs = 15000;
        options.ReadTimeoutMs = 30000;
        options.UserAgent = RESTUserAgent;
        options.Cancel = Cancel;
        const THttpResponse response = THttpClient(options).Get(url);
        if (response.Status != 200)
            throw std::runtime_error(QStringLiteral("HTTP status %1").arg(response.Status).toStdString());
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(response.Body, &error);
        if (!doc.isObject())
            throw std::runtime_error("the answer is not a JSON object");
        const QJsonObject answer = doc.object();
        const QString result = MemberText(answer, QStringLiteral("result"));
        if (result != QLatin1String("OK"))
            throw std::runtime_error((QStringLiteral("result = ") + result).toStdString());
        // MemberText turns a JSON boolean into text first, so true and "true" are read alike.
        const std::optional<bool> proxy = BooleanFromVariant(MemberText(answer, QStringLiteral("proxy")));
        if (!proxy)
            throw std::runtime_error("\"proxy\" is not a boolean value");
        bool ok = false;
        const QString portText = MemberText(answer, QStringLiteral("qbxTCPServerPort"));
        const int port = portText.toInt(&ok);
        if (!ok)
            throw std::runtime_error(
                QStringLiteral("'%1' is not a valid integer value").arg(portText).toStdString());
        // Checked even when "proxy" is false. A port of 0 or 70000 raises, leaving the stored port
        // as it was and proxy mode off.
        if (port < 1 || port > 65535)
            throw std::runtime_error(QStringLiteral("%1 is not a TCP port").arg(port).toStdString());
        // Both together and only now: symbols go to the proxy alone while proxy mode is on, so a
        // flag without a usable port would stop the quotes.
        UpdateQBXSettings([&](TQBXSettings& S) {
            S.IsProxyMode = *proxy;
            S.QBXTCPServerPort = port;
        });
        return true;
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("/v3/isProxyMode request failed: ") + What(e));
        return false;
    }
}

// The context object belongs to the thread that constructs it, and posted calls run there; that is
// why this must be built on the main thread.
TProxyModeRequest::TProxyModeRequest(std::function<void(bool Result)> Done)
    : FContext(std::make_unique<QObject>()) {
    // The worker is joined before the context goes, so it may post to it.
    QObject* context = FContext.get();
    auto cancel = FCancel;
    FThread = std::thread([this, context, cancel, Done = std::move(Done)] {
        const bool result = RequestProxyMode(cancel);
        // A cancelled request posts nothing, whatever its result.
        if (cancel->load())
            return;
        // Queued to the context: dropped when the object is gone before it runs.
        PostToContext(context, [this, Done, result] {
            // Set before the callback, so Delivered() is already true inside Done.
            FDelivered = true;
            if (Done)
                Done(result);
        });
    });
}

// The flag is set first to cut the request short, so the join is brief. A result already posted
// but not yet run goes with the context, and Done is not called for it.
TProxyModeRequest::~TProxyModeRequest() {
    FCancel->store(true);
    if (FThread.joinable())
        FThread.join();
    FContext.reset();
}
