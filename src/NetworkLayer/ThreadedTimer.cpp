/*
 * Fires a handler periodically from a worker thread that polls a clock instead of sleeping for the
 * whole interval. TThreadedTimer holds the settings and the enabling time; TTimerThread compares
 * the clock with a reference point, which is that enabling time at first and the end of the last
 * firing later. Disabling leaves the worker running but idle, and destruction ends it. Handler,
 * caller, name and the end flag are guarded by FGuard, while the values polled in the loop are
 * atomics.
 */
#include "NetworkLayer/ThreadedTimer.h"

#include "ClientLayer/LogUnit.h"
#include "platform/MainThreadCall.h"

#include <chrono>
#include <exception>
#include <stdexcept>

#include <pthread.h>

namespace {
// The polling step: a firing can come about this much after it is due.
constexpr auto cTick = std::chrono::milliseconds(10);

} // namespace

TTimerClock SteadyTimerClock() {
    return [] {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
}

TTimerThread::TTimerThread(TTimerClock Clock, std::atomic<int64_t>* EnabledDateTime)
    : FPPreviousOperationDateTime(EnabledDateTime), FClock(std::move(Clock)) {}

TTimerThread::~TTimerThread() {
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

// Later calls do nothing, since the thread stays joinable until it is joined. FTerminated is not
// reset, so a terminated worker cannot be started again.
void TTimerThread::Start() {
    if (!FThread.joinable())
        FThread = std::thread([this] { Execute(); });
}

void TTimerThread::Terminate() {
    std::lock_guard<std::mutex> hold(FGuard);
    // Set under the guard, so the worker cannot miss the wake-up between testing the flag and
    // going to sleep.
    FTerminated = true;
    FCallToken->Cancel();
    FWake.notify_all();
}

void TTimerThread::SetOnTimer(TTimerEvent Handler) {
    std::lock_guard<std::mutex> hold(FGuard);
    FOnTimer = std::move(Handler);
}

void TTimerThread::SetMainThreadCaller(TMainThreadCaller Caller) {
    std::lock_guard<std::mutex> hold(FGuard);
    FMainThreadCaller = std::move(Caller);
}

void TTimerThread::SetName(const QString& Name) {
    std::lock_guard<std::mutex> hold(FGuard);
    FName = Name;
    // Linux limits a thread name to 15 bytes plus the terminator. Before the start the name is
    // only stored, and Execute applies it.
    if (FThread.joinable())
        pthread_setname_np(FThread.native_handle(), Name.left(15).toUtf8().constData());
}

QString TTimerThread::Name() const {
    std::lock_guard<std::mutex> hold(FGuard);
    return FName;
}

bool TTimerThread::WaitTick() {
    std::unique_lock<std::mutex> hold(FGuard);
    FWake.wait_for(hold, cTick, [this] { return FTerminated; });
    return !FTerminated;
}

void TTimerThread::Execute() {
    {
        std::lock_guard<std::mutex> hold(FGuard);
        if (!FName.isEmpty())
            pthread_setname_np(pthread_self(), FName.left(15).toUtf8().constData());
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(FGuard);
            if (FTerminated)
                return;
        }
        bool fired = false;
        try {
            if (FEnabled) {
                const int64_t now = FClock();
                // With interval 1000 and enabling at 5000, the first firing is due at 6000. If its
                // handler ends at 6300, the next is due at 7300.
                if (now - FPPreviousOperationDateTime.load()->load() >= int64_t(FInterval.load())) {
                    TTimerEvent handler;
                    TMainThreadCaller caller;
                    {
                        // Copied under the guard but called outside it, so a handler may itself
                        // call SetOnTimer or SetName without deadlocking.
                        std::lock_guard<std::mutex> hold(FGuard);
                        handler = FOnTimer;
                        caller = FMainThreadCaller;
                    }
                    if (handler) {
                        if (FSynchronized && caller)
                            caller([&] { handler(this); });
                        else if (FSynchronized)
                            RunOnMainThread([&] { handler(this); }, FCallToken);
                        else
                            handler(this);
                    }
                    FPreviousOperationDateTime = FClock();
                    FPPreviousOperationDateTime = &FPreviousOperationDateTime;
                    fired = true;
                }
            }
        } catch (...) {
            // A failed firing still counts as one, so a failing handler cannot spin; it ended now,
            // not after the log line.
            FPreviousOperationDateTime = FClock();
            FPPreviousOperationDateTime = &FPreviousOperationDateTime;
            LogMessage(QStringLiteral("Exception in TTimerThread.Execute: ") +
                           ExceptionText(std::current_exception()),
                       QStringLiteral("Error"), 1, -1);
        }
        // After a firing the loop goes round without a pause and checks for termination at its
        // top. This is what lets interval 0 fire back to back.
        if (!fired && !WaitTick())
            return;
    }
}

TThreadedTimer::TThreadedTimer(TTimerClock Clock)
    : FClock(Clock ? std::move(Clock) : SteadyTimerClock()), FTimerThread(FClock, &FEnabledDateTime) {}

TThreadedTimer::~TThreadedTimer() {
    SetEnabled(false);
    // FTimerThread's destructor ends and joins the worker before the members it reads go.
}

void TThreadedTimer::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    if (Value) {
        try {
            if (FTimerThread.FInterval == 0 && !FAllowZero)
                throw std::invalid_argument("interval 0 is not allowed");
            // The reference point is renewed before the worker sees FEnabled, so time spent
            // disabled does not count towards the first firing.
            FEnabledDateTime = FClock();
            FTimerThread.FPPreviousOperationDateTime = &FEnabledDateTime;
            FTimerThread.Start();
        } catch (const std::exception& e) {
            LogMessage(QStringLiteral("Exception in TThreadedTimer.SetEnabled: ") +
                           QString::fromUtf8(e.what()),
                       QStringLiteral("Error"), 1, -1);
            // FEnabled is still false here, so a refused or failed enabling leaves the timer off.
            return;
        }
    }
    FEnabled = Value;
    FTimerThread.FEnabled = Value;
}

// Switching off and on restarts the count from now. Changing a running timer to 0 without
// AllowZero leaves it disabled, because the second SetEnabled refuses.
void TThreadedTimer::SetInterval(uint32_t Ms) {
    if (Ms == FTimerThread.FInterval)
        return;
    const bool was = FEnabled;
    SetEnabled(false);
    FTimerThread.FInterval = Ms;
    SetEnabled(was);
}
