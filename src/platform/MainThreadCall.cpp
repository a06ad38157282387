#include "platform/MainThreadCall.h"
#include "platform/NeverDestroyed.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

// Never destroyed: a worker may still wait on them while exit() runs the static destructors.
std::mutex& Lock() {
    static std::mutex& lock = NeverDestroyed<std::mutex>();
    return lock;
}
std::condition_variable& Changed() {
    static std::condition_variable& cv = NeverDestroyed<std::condition_variable>();
    return cv;
}
bool GlobalCancelled = false; // guarded by Lock()

bool IsCancelledLocked(const TMainThreadCancelTokenPtr& Token) {
    return GlobalCancelled || (Token && Token->IsCancelled());
}

std::mutex& PostLock() {
    static std::mutex& lock = NeverDestroyed<std::mutex>();
    return lock;
}

} // namespace

struct TMainThreadCallState {
    bool Running = false;
    bool Done = false;
    bool Skipped = false;
};

void TMainThreadCancelToken::Cancel() {
    {
        std::lock_guard<std::mutex> guard(Lock());
        FCancelled = true;
    }
    Changed().notify_all();
}

bool TMainThreadCancelToken::IsCancelled() const {
    return FCancelled.load();
}

bool IsMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void PostToContext(QObject* Context, std::function<void()> Call) {
    std::lock_guard<std::mutex> hold(PostLock());
    QMetaObject::invokeMethod(
        Context,
        [Call = std::move(Call)] {
            { std::lock_guard<std::mutex> posted(PostLock()); }
            Call();
        },
        Qt::QueuedConnection);
}

bool RunOnMainThread(const std::function<void()>& Call, const TMainThreadCancelTokenPtr& Token) {
    return TMainThreadCall::Post(Call, Token).Wait();
}

TMainThreadCall TMainThreadCall::Post(std::function<void()> Call, const TMainThreadCancelTokenPtr& Token) {
    TMainThreadCall handle;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return handle;
    if (QThread::currentThread() == app->thread()) {
        {
            std::lock_guard<std::mutex> guard(Lock());
            if (IsCancelledLocked(Token))
                return handle;
        }
        try {
            Call();
        } catch (...) {
        }
        handle.FRan = true;
        return handle;
    }
    auto state = std::make_shared<TMainThreadCallState>();
    // Posted under the lock, and the functor takes the lock before anything else: so the posting
    // visibly happens before the run, also to a race detector that cannot see into the event queue.
    std::lock_guard<std::mutex> guard(Lock());
    if (IsCancelledLocked(Token))
        return handle;
    // The functor holds the state and token by value: it may run after the poster gave up.
    QMetaObject::invokeMethod(
        app,
        [state, Token, call = std::move(Call)]() {
            {
                std::lock_guard<std::mutex> guard(Lock());
                if (state->Skipped || IsCancelledLocked(Token)) {
                    state->Skipped = true;
                    Changed().notify_all();
                    return;
                }
                state->Running = true;
            }
            try {
                call();
            } catch (...) {
            }
            {
                std::lock_guard<std::mutex> guard(Lock());
                state->Running = false;
                state->Done = true;
            }
            Changed().notify_all();
        },
        Qt::QueuedConnection);
    handle.FState = std::move(state);
    handle.FToken = Token;
    return handle;
}

bool TMainThreadCall::Wait() {
    if (!FState)
        return FRan;
    std::unique_lock<std::mutex> guard(Lock());
    TMainThreadCallState& state = *FState;
    Changed().wait(guard, [&] {
        return state.Done || state.Skipped || (IsCancelledLocked(FToken) && !state.Running);
    });
    // Given up: the call uses what its poster owns, so it must never run later (after a resume).
    if (!state.Done)
        state.Skipped = true;
    FRan = state.Done;
    guard.unlock();
    FState.reset();
    FToken.reset();
    return FRan;
}

TMainThreadCall& TMainThreadCall::operator=(TMainThreadCall&& Other) noexcept {
    if (this != &Other) {
        Wait();
        FState = std::move(Other.FState);
        FToken = std::move(Other.FToken);
        FRan = Other.FRan;
    }
    return *this;
}

TMainThreadCall::~TMainThreadCall() {
    Wait();
}

void CancelMainThreadCalls() {
    {
        std::lock_guard<std::mutex> guard(Lock());
        GlobalCancelled = true;
    }
    Changed().notify_all();
}

void ResumeMainThreadCalls() {
    std::lock_guard<std::mutex> guard(Lock());
    GlobalCancelled = false;
}

namespace {

// Destroyed when its thread ends, and when that thread calls exit() before every static object.
struct TCancelAtExit {
    ~TCancelAtExit() { CancelMainThreadCalls(); }
};

} // namespace

void CancelMainThreadCallsAtExit() {
    thread_local TCancelAtExit Watch;
    (void)Watch;
    static const bool Registered = [] {
        // exit() from another thread: the earliest this file can act.
        std::atexit(CancelMainThreadCalls);
        return true;
    }();
    (void)Registered;
}
