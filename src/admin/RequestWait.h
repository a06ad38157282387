#pragma once

// A window's wait for the verdict of its own request.
//
// The window gives its request the handler Begin returns (the usual answer handler wrapped). Only
// the verdict of that very request ends the wait: a refusal, with or without a notice of its own,
// returns the window to editing and shows the reason; a success is left to the answer handler,
// which closes the window or lets it wait on for a message (OnSuccess may end it instead). No
// verdict within the time-out returns the window to editing with "no answer from the server".
// Nothing is ever sent again by itself.
//
// While a window waits its class stays in the locked-window registry: a general unlock (another
// request's refusal) reaches its UnLockForm, which asks Hold first and stays locked. A verdict that
// does not belong to the wait in progress (it came after the wait ended, or it is another window's
// of the class) closes no window of the class while the answer handler runs.
// Main thread only.

#include "NetworkLayer/Unit_CallbackedMessage.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class IMainForm;
class QWidget;
class TTimer;

class TRequestWait : public QObject {
    Q_OBJECT
public:
    static constexpr int cTimeoutMs = 60000;

    // Window: the waiting window (the wait's owner). WindowClass: its class in the locked-window
    // registry; empty for a part of the main window, which locks itself in OnLock / OnRelease.
    TRequestWait(QWidget* Window, IMainForm& Main, const QString& WindowClass, int TimeoutMs = cTimeoutMs);
    ~TRequestWait() override;

    bool Waiting() const { return FWaiting; }
    // Starts a wait: the window is locked (its class in the registry, or OnLock) and the time-out
    // runs. The handler to give the request; Inner is the usual answer handler.
    TRequestAnswerHandler Begin(TRequestAnswerHandler Inner);
    // For UnLockForm: true while the window waits, and its class stays registered as locked.
    bool Hold();
    // The window back to editing: the wait ends, the window is unlocked, Reason shown when not empty.
    void Release(const QString& Reason);
    // The wait ends without a verdict (the window closes, or its work is done).
    void End();

    // Locks and unlocks a part of the main window (a wait without a window class).
    std::function<void()> OnLock;
    std::function<void()> OnRelease;
    // The window's own success handling, after the answer handler's, while the wait still runs
    // (it ends it with Release or End); none: a window the handler left open waits on (for a
    // message) within the same time-out.
    std::function<void()> OnSuccess;

    // The reason a refusal is shown with: none when the result check shows a notice of its own.
    static QString RefusalReason(TRequestResult Result);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Verdict(quint64 Token, TRequestResult Result);
    void TimedOut();
    // Keeps the windows of Class open while a verdict not theirs is handled.
    static void Shield(const QString& Class, const TRequestWait* Except, bool On);

    QPointer<QWidget> FWindow;
    IMainForm& FMain;
    QString FWindowClass;
    TTimer* FTimer;
    bool FWaiting = false;
    bool FShielded = false;
    quint64 FToken = 0;
};
