#pragma once

#include "NetworkLayer/ThreadedTimer.h"
#include "NetworkLayer/Unit_MessagePriorityQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

// What the request thread needs of its connection: one exchange per attempt. Neither operation
// raises in normal use; a failure that escapes still costs no try (it counts as "no connection").
class IRequestServer {
public:
    virtual ~IRequestServer() = default;
    // Sends one request and returns its result byte.
    virtual uint8_t InteractWithServer(TBaseMessage* Mess) = 0;
    // The same, then on success the next frame on the query socket as the answer.
    virtual uint8_t InteractAndReadMessage(TBaseMessage* messOut, int iMessageCode,
                                           std::unique_ptr<TBaseMessage>& messIn) = 0;
    // True once after an exchange that found the link broken or the query stream out of step.
    // The request is then delivered at once (a retry on that link cannot succeed), and
    // DisconnectBrokenLink is called after the delivery.
    virtual bool TakeBrokenLink() { return false; }
    virtual void DisconnectBrokenLink() {}
};

// The request thread of a connection: takes requests by priority, runs one exchange per attempt,
// re-queues a request whose result is not final while it has tries left, and delivers each
// request's outcome once on the main thread.
class TProccessMessageQueueThread {
public:
    // Synchronize runs a call on the main thread and waits for it (it may give up at shut-down).
    TProccessMessageQueueThread(TMessagePriorityQueue* MeesageQueue, IRequestServer* Server,
                                TMainThreadCaller Synchronize, bool CreateSuspended = false);
    // Asks the loop to end and waits for it (unless called on the thread itself).
    ~TProccessMessageQueueThread();
    TProccessMessageQueueThread(const TProccessMessageQueueThread&) = delete;
    TProccessMessageQueueThread& operator=(const TProccessMessageQueueThread&) = delete;

    void Start();
    // Asks the loop to end after the attempt under way; does not wait.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    void WaitFor();
    // True once the loop has returned: joining is then immediate.
    bool Ended() const { return FEnded; }
    bool IsCurrentThread() const { return std::this_thread::get_id() == FThread.get_id(); }

    // One attempt and the decision; true when the request is finished and is to be freed.
    bool ProccessMessage(TCallbackedMessage* CbMess);

    std::atomic<int> LastResult{0};
    std::atomic<TCallbackedMessage*> LastMessage{nullptr};

private:
    void Execute();
    void FireOnAnswer(TCallbackedMessage* CbMess);

    TMessagePriorityQueue* FQueue;
    IRequestServer* Server;
    TMainThreadCaller FSynchronize;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FEnded{false};
    std::thread FThread;
};

// The results after which a request is delivered at once and never repeated.
bool IsFinalRequestResult(int WireByte);
