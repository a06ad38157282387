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
