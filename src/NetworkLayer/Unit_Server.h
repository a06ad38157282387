#pragma once

#include "NetworkLayer/ThreadedTimer.h"
#include "NetworkLayer/Unit_ArchiveRequester.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/Unit_LoginEnvironment.h"
#include "NetworkLayer/Unit_RequestExchange.h"
#include "NetworkLayer/Unit_ServerRequester.h"
#include "NetworkLayer/Unit_ServerRequests.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// The console's one connection to the trade server and its request interface. Request methods
// only build the request and queue it; they never wait and never touch a socket.
class TServerInterAction : public TServerRequester, public TServerRequests {
public:
    static constexpr int cLinkCheckInterval = 2000;

    // IsServerGuard: use the loopback address instead of looking up the public one.
    TServerInterAction(const QString& IP, int Port, bool UseCrypting, bool UseQuoteTime, bool IsServerGuard);
    ~TServerInterAction() override;

    QString ClassName() const override { return QStringLiteral("TServerInterAction"); }

    void SetHost(const QString& Value) override;
    void SetPort(int Value) override;
    void SetProxy(const TProxySettings& Value) override;
    void SetQBXKELMServerID(const QString& Value) override;

    void InitEventHandlers(TReceiverNotifyEvent OnConnect, TReceiverNotifyEvent OnDisconnect,
                           TOnKELMQuoteEvent OnKELMQuote, TOnMessageEvent OnMessage,
                           TOnGetJournalFileEvent OnJournalFile) override;
    void InitUnknownMessageHandler(TOnUnknownMessageEvent OnUnknownMessage) override;

    // Raises what the handshake raises; the connected state is then unchanged. The first that
    // returns normally starts the link-check timer; a subclass does not call it while being built.
    void Connect(int AtimeOut) override;
    // Aborts the exchange under way instead of waiting for it, then closes both connections.
    // Never pumps window events; Connected() is false afterwards even when closing failed.
    void Disconnect() override;
    // True after Connect returned normally, until the next Disconnect.
    bool ConnectedState() const { return FConnected; }

    void StopRecievingArchive();
    // Stops the link-check timer and joins the request and listen threads (the archive
    // connection's too); the sockets are shut. The destructor does it first thing; a subclass
    // calls it in its own destructor, so no worker calls into a half-destroyed object.
    void StopWorkers();
    int64_t GetSendByte();
    int64_t GetReceivedBytes();

    // Login, code 2001, answered by its result alone. The password travels only in the message.
    void Authorize(int iLogin, const QString& sPassword, TRequestAnswerHandler OnAnswer,
                   TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1,
                   const QString& CurrentLanguage = QString());

    // Queues a pending request (takes ownership); callable from any thread.
    void PushRequest(TCallbackedMessage* Request) override;

    // The link check: restarts a missing listen thread of a connected connection after 2 s
    // without traffic. Skips the round while an exchange holds the lock.
    void TryToReconnect();

    TMessagePriorityQueue& RequestsQueue() { return FExchange.RequestsQueue; }
    TRequestExchange& Exchange() { return FExchange; }

    std::unique_ptr<TArchiveRequester> ArchiveReciever;
    QString RealIP;

protected:
    void ArchiveGetQuoteArchive(const QString& SymbolName, TPeriodCode Period, TDateTime StartDate,
                                TDateTime FinishDate, TRequestAnswerHandler OnAnswer,
                                TMessagePriorityTypes Priority, int RepeatCount, bool IsBacktesting) override;
    void ArchiveGetQuoteArchiveLast(const QString& SymbolName, TPeriodCode Period, int CandleCount,
                                    TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                    int RepeatCount) override;
    void ClearRequestQueue() override { FExchange.ClearRequestQueue(); }
    void StartRequestThread() override { FExchange.StartRequestThread(); }
    void StopRequestThread() override { FExchange.StopRequestThread(); }
    // Test seam: runs just before Connect (Value true) or Disconnect (false) stores the state.
    virtual void BeforeConnectedStateStored(bool /*Value*/) {}

private:
    void OnTimerCheckConnectTimer();
    void StartLinkCheck();

    std::atomic<bool> FConnected{false};
    TRequestExchange FExchange;
    std::mutex FLinkCheckGuard; // TimerTryReconnect: enabled by Connect, taken by StopWorkers
    std::unique_ptr<TThreadedTimer> TimerTryReconnect;
};
