#pragma once

#include "platform/MainThreadCall.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// A timer independent of the main thread's message loop: its own worker thread fires the handler,
// on the worker or (Synchronized) on the main thread while the worker waits.

class TTimerThread;

// Milliseconds on a monotonic scale; tests inject their own.
using TTimerClock = std::function<int64_t()>;
// Sender is the worker thread object.
using TTimerEvent = std::function<void(TTimerThread* Sender)>;
// Runs a call on the main thread and waits for it.
using TMainThreadCaller = std::function<void(const std::function<void()>&)>;

TTimerClock SteadyTimerClock();

class TTimerThread {
public:
    TTimerThread(TTimerClock Clock, std::atomic<int64_t>* EnabledDateTime);
    ~TTimerThread(); // asks the loop to end and waits for it

    void Start();
    bool Started() const { return FThread.joinable(); }
    void Terminate();

    std::atomic<uint32_t> FInterval{1000};
    std::atomic<bool> FSynchronized{false};
    std::atomic<bool> FEnabled{false};
    std::atomic<int64_t> FPreviousOperationDateTime{0};
    // Reference point of the next firing: the timer's enabling time or this thread's last firing.
    std::atomic<std::atomic<int64_t>*> FPPreviousOperationDateTime;

    void SetOnTimer(TTimerEvent Handler);
    void SetMainThreadCaller(TMainThreadCaller Caller);
    void SetName(const QString& Name);
    QString Name() const;

private:
    void Execute();
    bool WaitTick(); // false when asked to end

    TTimerClock FClock;
    mutable std::mutex FGuard;
    std::condition_variable FWake;
    bool FTerminated = false;
    TTimerEvent FOnTimer;
    TMainThreadCaller FMainThreadCaller;
    // Cancelled by Terminate: a firing waiting for the main thread gives up, so the main thread
    // that destroys the timer never joins a worker that waits for it.
    TMainThreadCancelTokenPtr FCallToken = std::make_shared<TMainThreadCancelToken>();
    QString FName;
    std::thread FThread;
};

class TThreadedTimer {
public:
    explicit TThreadedTimer(TTimerClock Clock = {});
    ~TThreadedTimer();
    TThreadedTimer(const TThreadedTimer&) = delete;
    TThreadedTimer& operator=(const TThreadedTimer&) = delete;

    bool Enabled() const { return FEnabled; }
    // Enabling with interval 0 is refused unless AllowZero: a zero interval is a busy loop.
    void SetEnabled(bool Value);
    bool AllowZero() const { return FAllowZero; }
    void SetAllowZero(bool Value) { FAllowZero = Value; }
    uint32_t Interval() const { return FTimerThread.FInterval; }
    void SetInterval(uint32_t Ms);
    bool Synchronized() const { return FTimerThread.FSynchronized; }
    void SetSynchronized(bool Value) { FTimerThread.FSynchronized = Value; }
    void SetOnTimer(TTimerEvent Handler) { FTimerThread.SetOnTimer(std::move(Handler)); }
    // How Synchronized firings reach the main thread (default: the platform's main-thread call).
    void SetMainThreadCaller(TMainThreadCaller Caller) {
        FTimerThread.SetMainThreadCaller(std::move(Caller));
    }
    void NameThreadForDebugging(const QString& ThreadName) { FTimerThread.SetName(ThreadName); }
    bool WorkerStarted() const { return FTimerThread.Started(); }

private:
    TTimerClock FClock;
    std::atomic<int64_t> FEnabledDateTime{0};
    TTimerThread FTimerThread; // after FEnabledDateTime, which it refers to
    bool FEnabled = false;
    bool FAllowZero = false;
};
