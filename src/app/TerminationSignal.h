#pragma once

// SIGTERM (a logout, a shutdown of the desktop) taken as a request to close: the signal only
// writes to a pipe, and the main thread runs OnSignal when it reads it, so the program saves its
// profile and frees what it holds as when its main window is closed.

#include <QObject>

#include <functional>

class QSocketNotifier;

class TTerminationSignal : public QObject {
public:
    explicit TTerminationSignal(std::function<void()> OnSignal, QObject* Parent = nullptr);
    ~TTerminationSignal() override;
    TTerminationSignal(const TTerminationSignal&) = delete;
    TTerminationSignal& operator=(const TTerminationSignal&) = delete;

private:
    std::function<void()> FOnSignal;
    QSocketNotifier* FNotifier = nullptr;
};
