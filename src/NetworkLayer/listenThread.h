#pragma once

#include "NetworkLayer/Unit_Receiver.h"
#include "platform/MainThreadCall.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TBaseMessage;
class TKELMQuote;

// Reads the receive socket frame by frame: messages and journal files go to the main thread, quotes
// to the quote handler on this thread. Hand-overs keep the frames' order and each waits for the one
// before; while the main thread handles a message, this thread reads and decodes the next frame.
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
    // Body bytes of the frame being handed over (0 when none).
    int64_t ReceivedBytes() const { return FHandOverBytes.load(); }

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
    // Waits until the message handed over last has been handled (or given up).
    void FinishHandOver();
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
    std::atomic<int64_t> FHandOverBytes{0};  // of the frame being handed over
    std::atomic<long> FThreadId{0};

    std::atomic<bool> FTerminated{false};
    std::mutex FWaitLock;
    std::condition_variable FWake;
    TMainThreadCancelTokenPtr FHandOverToken = std::make_shared<TMainThreadCancelToken>();
    // The message on the main thread while the next frame is read, and its hand-over.
    std::unique_ptr<TBaseMessage> FHandedOverMessage;
    TMainThreadCall FMessageHandOver;
    std::thread FThread;
};
