#pragma once

// An administration window's wait for the verdict of its own request, on the window's TRequestWait
// (windows/RequestWait.h), with what every editor shares:
// - Begin locks the window's class in the locked-window registry (or calls OnLock for a part of the
//   main window) and returns the handler to send the request with;
// - a refusal returns the window to editing (its class unlocked, or OnRelease) and shows the reason:
//   the result's text when the result check shows no notice of its own (none when the answer
//   handler closed the window on that refusal: its notice is the handler's);
// - a success is the answer handler's: it closes the window, or leaves it open, and then OnSuccess
//   decides (none: the window waits on within the bound for the message that follows);
// - no verdict within the bound returns the window to editing with "no answer from the server".
// A verdict that is not the wait's own (it came after the bound, or the window that waited for it
// is gone) closes no window of the class while the answer handler runs: a late success of an
// earlier request never ends a window that is editing again.
// Main thread only.

#include "NetworkLayer/Unit_CallbackedMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class IMainForm;
class QWidget;
class TRequestWait;

class TEditorWait : public QObject {
    Q_OBJECT
public:
    // Window: the waiting window. WindowClass: its class in the locked-window registry; empty for a
    // part of the main window (Window is then the main window), which locks itself in OnLock and
    // OnRelease.
    TEditorWait(QWidget* Window, IMainForm& Main, const QString& WindowClass);
    ~TEditorWait() override;

    bool Waiting() const;
    // Starts waiting for the request of Code about to be sent; the handler to send it with. Inner
    // is the usual answer handler.
    TRequestAnswerHandler Begin(int Code, TRequestAnswerHandler Inner);
    // The window back to editing: the wait ends, the window is unlocked, Reason shown when not empty.
    void Release(const QString& Reason);

    // What the window asks ("the group"), named when the link ends the wait (RequestWait.h).
    void SetAsked(const QString& Asked);
    // The window's Cancel and own close box, disabled while it waits (RequestWait.h).
    void SetCloseControls(std::function<QList<QWidget*>()> Controls);

    std::function<void()> OnLock;
    std::function<void()> OnRelease;
    // The own request's success, after the answer handler's handling, when the window is still
    // open; it ends the wait (Release) or lets it go on. None: the wait goes on within the bound.
    std::function<void()> OnSuccess;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Keeps the windows of Class open while a verdict not theirs is handled.
    static void Shield(const QString& Class, bool On);

    QPointer<QWidget> FWindow;
    IMainForm& FMain;
    QString FWindowClass;
    TRequestWait* FWait;
    // The wait in progress (counted by Begin) and whether it ended without its verdict.
    quint64 FSerial = 0;
    bool FGaveUp = false;
    bool FShielded = false;
};
