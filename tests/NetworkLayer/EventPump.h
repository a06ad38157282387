#pragma once

// The main thread's side of the link's hand-overs, for tests and benchmarks: the application
// object and the event pump. No GoogleTest here, so the benchmarks can use it too.

#include <QCoreApplication>

#include <chrono>
#include <thread>

// The application object of the whole test program (created on first use).
inline QCoreApplication& TestApp() {
    static int argc = 1;
    static char name[] = "link-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole test program
    return *QCoreApplication::instance();
}

// Runs the main thread's event loop, so hand-overs to it run, until Done() or the time is up;
// returns Done().
template <class F>
bool PumpUntil(F Done, std::chrono::milliseconds Limit = std::chrono::milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    while (!Done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Done();
}
template <class F> bool PumpUntil(F Done, int Ms) {
    return PumpUntil(std::move(Done), std::chrono::milliseconds(Ms));
}
// Waits off the event loop (nothing is handed to the main thread) until Done() or the time is up.
template <class F> bool WaitFor(F Done, std::chrono::milliseconds Limit = std::chrono::milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    while (!Done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return Done();
}
