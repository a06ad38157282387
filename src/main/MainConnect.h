#pragma once

// One connection attempt of the main window on its own thread: it announces the connecting state,
// builds a new connection object for the address in the main window's IPs, connects, hands the
// object to the main window and calls the window's procedure for a link that is up. Every step
// that touches the window runs on the main thread through the cancellable main-thread call.

#include "platform/MainThreadCall.h"

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

class TMainForm;

class TMainConnectAttempt {
public:
    static constexpr int cConnectTimeoutMs = 5000;

    // Starts at once. OnConnect runs on the main thread after the attempt, link up or not.
    TMainConnectAttempt(TMainForm& Main, QString Address, std::function<void()> OnConnect);
    // Terminates and joins.
    ~TMainConnectAttempt();
    void Terminate();
    bool Finished() const { return FFinished; }

private:
    void Execute();

    TMainForm& FMain;
    QString FAddress;
    std::function<void()> FOnConnect;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    TMainThreadCancelTokenPtr FToken = std::make_shared<TMainThreadCancelToken>();
    std::thread FThread;
};
