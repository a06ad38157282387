/*
 * Opens the archive connection on demand and feeds requests into its exchange queue. Each request
 * gets its own TQueuePusher thread, which takes the requester's lock, renews an idle connection,
 * connects if needed and queues the request; if that fails, it delivers "no connection" on the
 * main thread. The pushers share a cancel token, and FPushersGuard protects both the token and the
 * list. Pushers are joined outside that guard and after their token is cancelled.
 */
#include "NetworkLayer/Unit_ArchiveRequester.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/unit_Messaging.h"
#include "platform/MainThreadCall.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

int64_t TArchiveRequester::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TArchiveRequester::TArchiveRequester(const QString& IP, int Port, bool UseCrypting, bool UseQuoteTime)
    : TServerRequester(IP, Port, UseCrypting, UseQuoteTime), FExchange(*this) {
    // Each exchange that ends with a result other than "no connection" restarts the idle time that
    // TQueuePusher::Execute measures.
    FExchange.OnExchangeEnded = [this](uint8_t Result) {
        if (Result != WireOf(rrNoConnection))
            dtLastTimeArchiveCame = NowMs();
    };
}

TArchiveRequester::~TArchiveRequester() {
    // The threads use this object's members, so they must be joined before anything is torn down.
    StopWorkers();
    if (bConnected)
        Disconnect();
}

// Unlike CancelPushers, this leaves the cancelled token in place, so a pusher started afterwards
// gives up too.
void TArchiveRequester::StopWorkers() {
    std::list<std::unique_ptr<TQueuePusher>> pushers;
    {
        std::lock_guard<std::mutex> hold(FPushersGuard);
        FPusherToken->Cancel(); // for good: the connection is going
        pushers.swap(FPushers);
    }
    IdTCPClientQuery.Shutdown(); // a pusher still connecting gives up at once
    pushers.clear();             // each waits for its thread
    FExchange.StopRequestThread();
    FExchange.JoinStoppedThreads();
    StopListenThread();
}

bool TArchiveRequester::CancelPushers() {
    std::list<std::unique_ptr<TQueuePusher>> pushers;
    TMainThreadCancelTokenPtr token;
    {
        std::lock_guard<std::mutex> hold(FPushersGuard);
        pushers.swap(FPushers);
        if (FPusherToken->IsCancelled())
            return false; // stopped for good
        // The old token goes to the pushers being ended, while later requests get a fresh one and
        // are unaffected.
        token = std::exchange(FPusherToken, std::make_shared<TMainThreadCancelToken>());
    }
    bool running = false;
    for (const auto& pusher : pushers)
        running = running || !pusher->Finished();
    // Cancel before the shut-down: a pusher that still saw the token whole connects after this
    // shut-down, which then stands.
    token->Cancel();
    if (running) {
        // A pusher may wait for the lock an exchange holds: that exchange fails at once, and its
        // thread gives up any wait on the main thread, which may be the one joining here.
        FExchange.StopRequestThread();
        IdTCPClientQuery.Shutdown();
    }
    pushers.clear();
    return running;
}

void TArchiveRequester::SetPort(int Value) {
    IdTCPClientQuery.Port = Value;
}

void TArchiveRequester::Connect(int AtimeOut) {
    TServerRequester::Connect(AtimeOut);
    // A new connection counts as already idle for 15 seconds, so without any result it reaches the
    // 100000 ms limit after 85000 ms.
    dtLastTimeArchiveCame = NowMs() - 15000;
    if (LoadingArchiveSymbolName.isEmpty())
        StartListenThread();
    // Set last, so an exception from the steps above does not mark the connection as open.
    bConnected = true;
}

void TArchiveRequester::Disconnect() {
    try {
        TServerRequester::Disconnect();
    } catch (...) {
        // Cleared even when the base class throws; otherwise the next pusher would take the
        // connection for open and skip Connect.
        bConnected = false;
        throw;
    }
    bConnected = false;
}

void TArchiveRequester::GetQuoteArchive(const QString& SymbolName, TPeriodCode Period, TDateTime StartDate,
                                        TDateTime FinishDate, TRequestAnswerHandler OnAnswer,
                                        TMessagePriorityTypes Priority, int RepeatCount, bool IsBacktesting) {
    // The values go in this order, with the period as one unsigned byte. IsBacktesting changes
    // only the message code.
    const QVariantList values{QVariant(SymbolName), QVariant::fromValue(quint8(Period)),
                              DateTimeVariant(StartDate), DateTimeVariant(FinishDate)};
    PushArchiveRequest(
        new TCallbackedMessage(std::make_unique<TBaseMessage>(IsBacktesting ? 2094 : 2017, values),
                               std::move(OnAnswer), Priority, RepeatCount, 0));
}

void TArchiveRequester::GetQuoteArchiveLast(const QString& SymbolName, TPeriodCode Period, int CandleCount,
                                            TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                            int RepeatCount) {
    // Here a signed 32-bit candle count takes the place of the two dates.
    const QVariantList values{QVariant(SymbolName), QVariant::fromValue(quint8(Period)),
                              QVariant(qint32(CandleCount))};
    PushArchiveRequest(new TCallbackedMessage(std::make_unique<TBaseMessage>(2018, values),
                                              std::move(OnAnswer), Priority, RepeatCount, 0));
}

void TArchiveRequester::PushArchiveRequest(TCallbackedMessage* Request) {
    ForgetFinishedPushers();
    // Covers both reading the token and adding the pusher, so CancelPushers cannot replace the
    // token in between and miss this pusher.
    std::lock_guard<std::mutex> hold(FPushersGuard);
    FPushers.push_back(std::make_unique<TQueuePusher>(this, Request, FPusherToken));
}

void TArchiveRequester::ForgetFinishedPushers() {
    // Finished pushers are moved here and joined after the guard is released. The join is short,
    // as FFinished is the last thing their thread sets.
    std::list<std::unique_ptr<TQueuePusher>> done;
    {
        std::lock_guard<std::mutex> hold(FPushersGuard);
        for (auto it = FPushers.begin(); it != FPushers.end();)
            if ((*it)->Finished())
                done.push_back(std::move(*it)), it = FPushers.erase(it);
            else
                ++it;
    }
}

TQueuePusher::TQueuePusher(TArchiveRequester* ArchiveRequester, TCallbackedMessage* Request,
                           TMainThreadCancelTokenPtr Token)
    : FArchiveRequester(ArchiveRequester), FRequest(Request), FToken(std::move(Token)) {
    // Started in the body, when all the members that Execute uses are initialised.
    FThread = std::thread([this] {
        Execute();
        FFinished = true;
    });
}

TQueuePusher::~TQueuePusher() {
    if (FThread.joinable())
        FThread.join();
}

void TQueuePusher::Execute() {
    TArchiveRequester& archive = *FArchiveRequester;
    // Held over the check, the connect and the push, so pushers arriving together do not each open
    // a connection.
    archive.Lock();
    try {
        if (archive.LoadingArchiveSymbolName.isEmpty()) {
            // If the last result came at 20000, a request at 120000 still uses the connection,
            // while one at 120001 reconnects.
            if (TArchiveRequester::NowMs() - archive.dtLastTimeArchiveCame > TArchiveRequester::cIdleLimitMs)
                archive.Disconnect();
            // Checked after the idle disconnect, which clears a shut-down of the socket.
            if (FToken->IsCancelled())
                throw std::runtime_error("cancelled");
            if (!archive.Connected())
                archive.Connect(TArchiveRequester::cConnectTimeout);
        }
        // Checked again because the connect may have taken long enough for a cancel to arrive.
        if (FToken->IsCancelled())
            throw std::runtime_error("cancelled");
        // Hands over ownership. The empty FRequest then tells the code below that no failure
        // answer is due.
        archive.RequestsQueue().Push(FRequest.release());
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("can't conect to archive server ") + QString::fromUtf8(e.what()),
                   QStringLiteral("Info"), 0, -1);
    } catch (...) {
        LogInfo(QStringLiteral("can't conect to archive server "));
    }
    // Released before waiting for the main thread, which might itself be waiting for this lock.
    archive.UnLock();
    if (FRequest) {
        // Not queued: the caller still gets its one answer, and the request is freed here.
        TCallbackedMessage* request = FRequest.get();
        if (request->OnAnswer())
            RunOnMainThread(
                [request] {
                    try {
                        request->Deliver(WireOf(rrNoConnection));
                    } catch (const std::exception& e) {
                        LogMessage(QStringLiteral("FireOnAnswer exception: ") + QString::fromUtf8(e.what()),
                                   QStringLiteral("Error"), 1, -1);
                    }
                },
                FToken);
        FRequest.reset();
    }
}
