#pragma once

#include "NetworkLayer/threadMessageQueueProccess.h"
#include "platform/MainThreadCall.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TServerRequester;
class TTCPClient;

// The request side of a connection: its request queue, its request thread and the exchange on the
// query socket (send a request, read frames until its result, read its answer). The connection
// classes hold one and forward the queue hooks of TServerRequester to it.
class TRequestExchange : public IRequestServer {
public:
    // Frames met while waiting for a result: at most this many, each body at most cMaxWaitingBody.
    static constexpr int cMaxWrongMessages = 1000;
    static constexpr int cMaxWaitingBody = 100000;
    static constexpr int cQueryReadTimeout = 20000;
    static constexpr int cIdleReadTimeout = 500;
    // The longest read of a request's result or answer: cQueryReadTimeout unless a test shortens it.
    static int QueryReadTimeoutMs();
    static void SetQueryReadTimeoutMs(int Ms);

    explicit TRequestExchange(TServerRequester& Server);
    // Ends and joins every request thread; the queued requests are freed unanswered.
    ~TRequestExchange() override;
    TRequestExchange(const TRequestExchange&) = delete;
    TRequestExchange& operator=(const TRequestExchange&) = delete;

    TMessagePriorityQueue RequestsQueue;

    // The hooks of TServerRequester.
    void ClearRequestQueue() { RequestsQueue.Clear(); }
    void StartRequestThread();
    // Asks the thread to end without waiting for it (it may be the caller), and makes any wait of
    // it for the main thread give up, so that a disconnect never waits on the window loop.
    void StopRequestThread();
    // Joins the threads that were asked to end (never the calling thread).
    void JoinStoppedThreads();

    uint8_t InteractWithServer(TBaseMessage* Mess) override;
    uint8_t InteractAndReadMessage(TBaseMessage* messOut, int iMessageCode,
                                   std::unique_ptr<TBaseMessage>& messIn) override;
    bool TakeBrokenLink() override { return FLinkBroken.exchange(false); }
    void DisconnectBrokenLink() override;
    uint8_t ReadErrorMessage(int iMessageCode);
    static int16_t ReadCommandForError(TTCPClient& Connection);
    void UssualMessageProccesing(int iCommand, TTCPClient& Connection);

    // Called after every exchange with its result byte (the archive connection keeps its time).
    std::function<void(uint8_t Result)> OnExchangeEnded;

private:
    // Joins only the stopped threads that have already ended, so it never waits: Connect calls it
    // holding the connection's lock, which a stopped thread may still be waiting for.
    void JoinEndedThreads();
    // True on a request thread that was asked to end (a later connect may already own the link).
    bool OnStoppedThread();
    bool RunOnMain(const std::function<void()>& Call);

    TServerRequester& FServer;
    std::atomic<bool> FLinkBroken{false};
    std::mutex FThreadGuard; // the members below
    std::unique_ptr<TProccessMessageQueueThread> FThread;
    std::vector<std::unique_ptr<TProccessMessageQueueThread>> FStopped;
    TMainThreadCancelTokenPtr FToken;
};
