#include "ClientLayer/LogUnit.h"

#include <mutex>

namespace {

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}
TLogSink& LogSink() {
    static TLogSink sink;
    return sink;
}
TServerTraceSink& TraceSink() {
    static TServerTraceSink sink;
    return sink;
}

} // namespace

void LogMessage(const QString& Text, const QString& Caption, int Kind, int Code) {
    std::lock_guard<std::mutex> guard(SinkLock());
    if (!LogSink())
        return;
    try {
        LogSink()(Text, Caption, Kind, Code);
    } catch (...) {
    }
}

void LogServerMessage(int MessageCode, const QString& Text, bool Flag) {
    std::lock_guard<std::mutex> guard(SinkLock());
    if (!TraceSink())
        return;
    try {
        TraceSink()(MessageCode, Text, Flag);
    } catch (...) {
    }
}

void SetLogSink(TLogSink Sink) {
    std::lock_guard<std::mutex> guard(SinkLock());
    LogSink() = std::move(Sink);
}

void SetServerTraceSink(TServerTraceSink Sink) {
    std::lock_guard<std::mutex> guard(SinkLock());
    TraceSink() = std::move(Sink);
}
