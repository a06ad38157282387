#pragma once

#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/Unit_RequestExchange.h"
#include "NetworkLayer/Unit_ServerRequester.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class TArchiveRequester;

// A short-lived thread that opens the archive connection when needed and queues one request.
// Requests that cannot be queued because the connect failed are answered "no connection".
class TQueuePusher {
public:
    // Starts at once; a cancelled Token makes it give up without connecting.
    TQueuePusher(TArchiveRequester* ArchiveRequester, TCallbackedMessage* Request,
                 TMainThreadCancelTokenPtr Token);
    ~TQueuePusher(); // waits for the thread
    bool Finished() const { return FFinished; }

private:
    void Execute();

    TArchiveRequester* FArchiveRequester;
    std::unique_ptr<TCallbackedMessage> FRequest;
    const TMainThreadCancelTokenPtr FToken;
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

// The separate connection for quote-archive requests: one socket for everything, no key exchange,
// opened on demand by a TQueuePusher.
class TArchiveRequester : public TServerRequester {
public:
    static constexpr int cConnectTimeout = 5000;
    static constexpr int64_t cIdleLimitMs = 100000;

    TArchiveRequester(const QString& IP, int Port, bool UseCrypting, bool UseQuoteTime);
    ~TArchiveRequester() override;

    QString ClassName() const override { return QStringLiteral("TArchiveRequester"); }

    void SetPort(int Value) override; // the query socket only
    void Connect(int AtimeOut) override;
    void Disconnect() override;
    bool Connected() override { return bConnected; }
    void TryToReconnect() {} // the link check is off for this connection

    void GetQuoteArchive(const QString& SymbolName, TPeriodCode Period, TDateTime StartDate,
                         TDateTime FinishDate, TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                         int RepeatCount, bool IsBacktesting);
    void GetQuoteArchiveLast(const QString& SymbolName, TPeriodCode Period, int CandleCount,
                             TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority, int RepeatCount);
    // Joins the pushers, the request thread and the listen thread; the socket is shut.
    void StopWorkers();
    // Ends the pushers under way (a connect one is making fails at once) and waits for them, taking
    // no lock; their requests are dropped like queued ones at a disconnect. Later requests start
    // new pushers. True when one had not finished: the request thread was stopped and the socket
    // shut, so Disconnect() is due.
    bool CancelPushers();
    // Starts a pusher for a ready pending request (takes ownership).
    void PushArchiveRequest(TCallbackedMessage* Request);

    TRequestExchange& Exchange() { return FExchange; }
    TMessagePriorityQueue& RequestsQueue() { return FExchange.RequestsQueue; }
    // Milliseconds on the steady clock of the last exchange that ended with a result but 165.
    std::atomic<int64_t> dtLastTimeArchiveCame{0};
    std::atomic<bool> bConnected{false};

    static int64_t NowMs();

protected:
    void ClearRequestQueue() override { FExchange.ClearRequestQueue(); }
    void StartRequestThread() override { FExchange.StartRequestThread(); }
    void StopRequestThread() override { FExchange.StopRequestThread(); }

private:
    friend class TQueuePusher;
    void ForgetFinishedPushers();

    TRequestExchange FExchange;
    // The pushers' token, under FPushersGuard. Cancelled before they are joined, so a pusher never
    // waits on the main thread that is joining it.
    TMainThreadCancelTokenPtr FPusherToken = std::make_shared<TMainThreadCancelToken>();
    std::mutex FPushersGuard;
    std::list<std::unique_ptr<TQueuePusher>> FPushers;
};
