#pragma once

#include "NetworkLayer/Unit_Receiver.h"
#include "platform/MainThreadCall.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TBaseMessage;
class TKELMQuote;

// Reads the receive socket frame by frame: messages and journal files go to the main thread, quotes
// to the quote handler on this thread. Hand-overs keep the frames' order. Up to cHandOverBound
// messages are on the main thread at once: the next one waits in its queue while it handles one, so
// that it goes on without waiting for this thread to wake up. The frame after is read and decoded
// once it handles the last one handed over, so that no more decoded messages are held than when
// each hand-over waited for the one before. A quote or journal file waits until every message
// before it was handled.
class TListenThread {
public:
    // The owner must outlive the thread: it ends the thread (StopListenThread) before it goes.
    TListenThread(IReceiver* AOwnerReceiver, const QString& LoadingArchiveSymbolName, const QString& Name);
    ~TListenThread();
    TListenThread(const TListenThread&) = delete;
    TListenThread& operator=(const TListenThread&) = delete;

    void Start();
    // Runs the loop on the calling thread instead, until it ends (the frame fuzzer).
    void RunHere() { Execute(); }
    // Asks the thread to end: wakes its waits and gives up a pending main-thread hand-over.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    bool IsCurrentThread() const { return FThread.get_id() == std::this_thread::get_id(); }
    void WaitFor();
    // Messages handed over to the main thread and not yet handled, at most.
    static constexpr size_t cHandOverBound = 2;
    // Body bytes of the frame whose handler runs (0 when none or taken already): its handler takes
    // them to count them once.
    int64_t TakeReceivedBytes() { return FHandOverBytes.exchange(0); }
    // Body bytes of the frames handed over and not yet counted by their handlers.
    int64_t UncountedBytes() const { return FHandOverBytes.load() + FQueuedBytes.load(); }

    // The journal file name a received name is stored under: no directory part, no "..", and
    // everything after the last "." replaced by "txt".
    static QString JournalStoreName(const QString& ReceivedName);

private:
    void Execute();
    bool LockReceiver();
    void ReadFrame(TTCPClient* Socket);
    void ProcessMessageCommand(TTCPClient* Socket);
    std::unique_ptr<TBaseMessage> UssualMessageProcessing(TTCPClient* Socket, int Command);
    void ProcessKELMQuote(TTCPClient* Socket);
    void ProcessGetJournalFile(TTCPClient* Socket);
    void HandOver();
    // Waits until every message handed over has been handled (or given up).
    void FinishHandOver();
    // Waits until fewer than cHandOverBound messages are on the main thread (before the next frame
    // is read, so that a decoded message never waits here for its turn).
    void MakeRoomForHandOver();
    // Frees the messages at the front that the main thread has handled, without waiting.
    void ReleaseHandled();
    // Waits for the oldest hand-over to end and frees its message, keeping its values' storage.
    void ReleaseFront();
    bool CheckStopThread();
    void HandleFailure(const std::exception& E, bool IsNetwork, bool IsTimeout);
    void DisconnectOwnerReceiver();
    // Waits up to Ms, or until Terminate(); returns false when terminated.
    bool Pause(int Ms);
    QString IdText() const;

    IReceiver* OwnerReceiver;
    const QString FLoadingArchiveSymbolName;
    const QString FName;
    std::unique_ptr<TKELMQuote> KELMQuote;
    std::unique_ptr<TBaseMessage> Mess;
    TJournalFileData JournalFileData;
    bool NeedToWait = false;
    bool NeedStartOnKELMQuote = false;
    bool NeedStartOnMessage = false;
    bool NeedUpdateOnJournalFile = false;
    // The stream is out of step (bad code or length, a frame cut short): disconnect after hand-over.
    bool FOutOfStep = false;
    int Command = -1;
    std::atomic<int64_t> LTReceivedBytes{0}; // of the frame being read
    std::atomic<int64_t> FHandOverBytes{0};  // of the frame being handled
    std::atomic<int64_t> FQueuedBytes{0};    // of the messages waiting for the main thread
    std::atomic<long> FThreadId{0};

    std::atomic<bool> FTerminated{false};
    std::mutex FWaitLock;
    std::condition_variable FWake;
    TMainThreadCancelTokenPtr FHandOverToken = std::make_shared<TMainThreadCancelToken>();
    // The messages on the main thread while the next frames are read, oldest first; each is freed
    // here once its hand-over was waited for.
    struct THandedOver {
        std::unique_ptr<TBaseMessage> Message;
        TMainThreadCall Call;
        std::atomic<bool> Handled{false};
    };
    std::deque<THandedOver> FHandedOver;
    std::thread FThread;
};
