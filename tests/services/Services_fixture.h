#pragma once

#include "ClientLayer/LogUnit.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

// Every log line ("Caption: Text") while it lives; any thread.
class TLogLines {
public:
    TLogLines() {
        SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
            std::lock_guard<std::mutex> hold(FLock);
            FLines << Caption + QStringLiteral(": ") + Text;
        });
    }
    ~TLogLines() { SetLogSink({}); }
    QStringList Lines() {
        std::lock_guard<std::mutex> hold(FLock);
        return FLines;
    }
    int Count(const QString& Part) {
        int n = 0;
        for (const QString& l : Lines())
            n += l.contains(Part) ? 1 : 0;
        return n;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(FLock);
        FLines.clear();
    }

private:
    std::mutex FLock;
    QStringList FLines;
};

// Runs F on a thread of its own and waits for it (the HTTP wrapper refuses the main thread).
template <class F> auto OnWorker(F Function) {
    return std::async(std::launch::async, std::move(Function)).get();
}

// Polls Done every 5 ms for up to Ms.
inline bool WaitFor(const std::function<bool()>& Done, int Ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
