#pragma once

// The main window's long-lived workers: the ping thread and the quote-refresh thread.
//
// Beside them, the store of enabled states the content lock keeps. Workers wait on condition
// variables with a stop flag and reach the main thread only through the cancellable main-thread
// call, so the main thread can join them at any time.

#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "platform/MainThreadCall.h"

#include <QHash>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Enabled states of the controls the content lock disabled, by control name.
class TComponentStateDictionary {
public:
    // Stores the state until the next restore; a name stored already keeps its first state, and an
    // empty name is ignored.
    void Add(const QString& ComponentName, bool IsEnabled);
    // Overwrites only a name already stored.
    void ChangeStateComponent(const QString& ComponentName, bool IsEnabled);
    bool Contains(const QString& ComponentName) const {
        return FComponentsDictionary.contains(ComponentName);
    }
    bool IsEmpty() const { return FComponentsDictionary.isEmpty(); }
    // Hands every stored pair to Restore, then forgets them.
    void RestoreState(const std::function<void(const QString& Name, bool IsEnabled)>& Restore);

private:
    QHash<QString, bool> FComponentsDictionary;
};

// A worker that sleeps in whole steps and ends at once when asked.
class TStoppableThread {
public:
    virtual ~TStoppableThread();
    void Start(const QString& Name);
    // Asks the loop to end; a main-thread call it waits for gives up.
    void Terminate();
    // Terminate and join (a no-op when never started).
    void WaitFor();
    bool Terminated() const;
    bool Running() const { return FThread.joinable(); }

protected:
    virtual void Execute() = 0;
    // False when asked to end during the wait.
    bool Sleep(int Ms);
    // Runs Call on the main thread and waits; false when shut-down cancelled it.
    bool Synchronize(const std::function<void()>& Call);

private:
    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FTerminated = false;
    TMainThreadCancelTokenPtr FToken = std::make_shared<TMainThreadCancelToken>();
    std::thread FThread;
};

// Keeps the link alive: a ping every 15 s while CanSendPing allows it.
class TPingThread : public TStoppableThread {
public:
    static constexpr int cIntervalSeconds = 15;
    // CanSendPing and SendPing run on the main thread.
    TPingThread(std::function<bool()> CanSendPing, std::function<void()> SendPing)
        : FCanSendPing(std::move(CanSendPing)), FSendPing(std::move(SendPing)) {}
    ~TPingThread() override { WaitFor(); }

protected:
    void Execute() override;

private:
    std::function<bool()> FCanSendPing;
    std::function<void()> FSendPing;
};

// Coalesces quotes per symbol and hands them to the main thread in one batch every 500 ms.
class TRefreshOnQuoteThread : public TStoppableThread, public IRefreshOnQuoteThread {
public:
    static constexpr int cBatchIntervalMs = 500;
    struct TRefreshQuoteRecord {
        double Bid = 0;
        double Ask = 0;
        TDateTime Time = 0;
        bool NeedToRefreshGrids = false;
    };
    // QuoteRefresh runs on the main thread for every batch.
    explicit TRefreshOnQuoteThread(std::function<void()> QuoteRefresh)
        : FQuoteRefresh(std::move(QuoteRefresh)) {}
    ~TRefreshOnQuoteThread() override { WaitFor(); }

    // Any thread.
    void ProcessQuote(const QString& SymbolName, double QuoteBid, double QuoteAsk,
                      TDateTime QuoteDateTime) override;
    void HandQuote(const QString& SymbolName, double QuoteBid, double QuoteAsk, TDateTime QuoteDateTime) override;
    // The time of the latest quote; 0 before the first.
    TDateTime LastQuoteTime() const;
    // True once (and cleared) when a quote arrived since the last call.
    bool TakeNeedToRefresh();
    // The pending quote of that symbol, cleared; false when none is pending.
    bool TakeQuote(const QString& SymbolName, TRefreshQuoteRecord& Record);

protected:
    void Execute() override;

private:
    void Keep(const QString& SymbolName, double QuoteBid, double QuoteAsk, TDateTime QuoteDateTime,
              bool IsHandedBack);
    std::function<void()> FQuoteRefresh;
    mutable std::mutex FProcessQuoteCriticalSection;
    QHash<QString, TRefreshQuoteRecord> FRefreshQuoteDictionary;
    bool IsNeedToRefreshGrids = false;
    TDateTime FLastQuoteTime = 0;
};
