#include "ClientLayer/LogUnit.h"
#include "platform/NeverDestroyed.h"

#include <mutex>

namespace {

// Shared by threads: never destroyed (see platform/NeverDestroyed.h).
std::mutex& SinkLock() {
    static std::mutex& lock = NeverDestroyed<std::mutex>();
    return lock;
}
TLogSink& LogSink() {
    static TLogSink& sink = NeverDestroyed<TLogSink>();
    return sink;
}
TServerTraceSink& TraceSink() {
    static TServerTraceSink& sink = NeverDestroyed<TServerTraceSink>();
    return sink;
}

// Set while this thread runs a sink. A sink that logs (a failing file write, say) would otherwise
// wait for the lock it already holds; its own messages are dropped instead.
thread_local bool InSink = false;

struct TInSinkScope {
    TInSinkScope() { InSink = true; }
    ~TInSinkScope() { InSink = false; }
};

// Runs Sink under the sinks' lock; a sink that throws loses that message only.
template <class TSink, class... TArgs> void CallSink(TSink& (*Sink)(), const TArgs&... Args) {
    if (InSink)
        return;
    std::lock_guard<std::mutex> guard(SinkLock());
    if (!Sink())
        return;
    TInSinkScope scope;
    try {
        Sink()(Args...);
    } catch (...) {
    }
}

} // namespace

void LogMessage(const QString& Text, const QString& Caption, int Kind, int Code) {
    CallSink(&LogSink, Text, Caption, Kind, Code);
}

void LogServerMessage(int MessageCode, const QString& Text, bool Flag) {
    CallSink(&TraceSink, MessageCode, Text, Flag);
}

void SetLogSink(TLogSink Sink) {
    std::lock_guard<std::mutex> guard(SinkLock());
    LogSink() = std::move(Sink);
}

void SetServerTraceSink(TServerTraceSink Sink) {
    std::lock_guard<std::mutex> guard(SinkLock());
    TraceSink() = std::move(Sink);
}

QString ExceptionText(const std::exception_ptr& Failure) {
    try {
        std::rethrow_exception(Failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}
