#pragma once

#include <atomic>
#include <functional>
#include <memory>

class QObject;

// "Run this on the main thread and wait." Runs Call inline on the main thread; from any other
// thread posts it to the application's event loop and waits until it has run. Returns true when
// Call ran (an exception leaving Call counts as run and is swallowed), false when the call was
// cancelled before it started: by CancelMainThreadCalls() at shut-down, or by the caller's token.
// Without an application object there is no main thread to run on and the result is false.

class TMainThreadCancelToken {
public:
    // Makes every wait under this token give up (a call already running on the main thread is
    // still waited for, since it may use what the waiting thread owns).
    void Cancel();
    bool IsCancelled() const;

private:
    std::atomic<bool> FCancelled{false};
};

using TMainThreadCancelTokenPtr = std::shared_ptr<TMainThreadCancelToken>;

bool RunOnMainThread(const std::function<void()>& Call, const TMainThreadCancelTokenPtr& Token = nullptr);

struct TMainThreadCallState;

// RunOnMainThread in two steps, so the poster can go on with its own work meanwhile: Post puts the
// call on the main thread's queue (runs it inline on the main thread), Wait waits for it as
// RunOnMainThread does. The handle's end (and a handle moved onto it) waits too, so a call never
// outlives what its poster owns.
class TMainThreadCall {
public:
    TMainThreadCall() = default;
    TMainThreadCall(TMainThreadCall&&) noexcept = default;
    TMainThreadCall& operator=(TMainThreadCall&& Other) noexcept;
    TMainThreadCall(const TMainThreadCall&) = delete;
    TMainThreadCall& operator=(const TMainThreadCall&) = delete;
    ~TMainThreadCall();

    static TMainThreadCall Post(std::function<void()> Call, const TMainThreadCancelTokenPtr& Token = nullptr);
    // True when the call ran; false when it was cancelled before it started (it never runs then) or
    // nothing was posted. Only the first Wait waits; later ones give the same answer.
    bool Wait();
    // Posted and not yet waited for.
    bool Pending() const { return FState != nullptr; }

private:
    std::shared_ptr<TMainThreadCallState> FState;
    TMainThreadCancelTokenPtr FToken;
    bool FRan = false;
};

bool IsMainThread();

// "Run this later on Context's thread, do not wait." Dropped when Context is gone before it runs.
// Posted under a lock the call takes first, so the posting visibly happens before the run and the
// call is freed after it, also to a race detector that cannot see into Qt's event queue.
void PostToContext(QObject* Context, std::function<void()> Call);

// Shut-down: every waiting and every future call returns false at once (calls posted but not yet
// started are skipped), so no thread can keep the exit waiting.
void CancelMainThreadCalls();
// Undo CancelMainThreadCalls (tests that run several lifetimes in one process).
void ResumeMainThreadCalls();
// Called on the main thread once: exit() outside the program's own end (Qt's X plugin calls it when
// the display goes) cancels every call as shut-down does, before the static objects are destroyed,
// so no worker waiting for the main thread, which no longer serves them, holds up the exit.
void CancelMainThreadCallsAtExit();
