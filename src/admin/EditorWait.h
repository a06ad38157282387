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
//
// A request the server holds ("Query processing", 176; an editor that sends with Begin's account and
// what it fixed): the request goes into the console's record of held requests (windows/
// HeldRequests.h) and the window is held: nothing in it is live but its Cancel and close cross, its
// main button reads "In progress", and no general unlock, lost link, reload or going offline gives it
// back. It ends on the request's deferred result (success: OnHeldSuccess, the window's own success
// notice; refusal: the reason, back to editing) or on its outcome listed for its account (Listed,
// called by the window). Cancel closes it; the record keeps the request (and judges it by Orphan), and no window sends again
// what the record holds for the account (MaySend). A sign-out leaves it held for the next login of
// the same manager on the same server; a login of another ends the record, and the window closes
// telling that its outcome is not known.
// A changing request whose link went before its verdict, or whose deferred result was a refusal, may
// have been carried out all the same: the window is given back with the link's notice (the refusal)
// but watches on (Watching), so that its change listed after the reconnect (or listed at all) ends it
// as a success, and a send looks at the lists first (ListedNow).
// Main thread only.

#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "windows/HeldRequests.h"

class QTimer;

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <functional>
#include <utility>

class IMainForm;
class QWidget;
class TRequestWait;
class TWindowHold;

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
    // The same for a request the server may hold: TraderID its account, Fixed what it fixes
    // (HeldFixedText).
    TRequestAnswerHandler Begin(int Code, TRequestAnswerHandler Inner, int TraderID, const QString& Fixed);
    // Before a send: false when the request lost with the link is listed after all (nothing goes
    // again). A request of a kind the server holds waits at the gate of the record of held requests.
    bool MaySend();
    // The server holds the window's request.
    bool Held() const { return FHeldID != 0; }
    // Held, or its link went before the verdict: the window's change listed for its account is its
    // outcome (Listed).
    bool Watching() const { return FHeldID != 0 || FLostWatch; }
    // Whether the account lists the window's change now; looked at before a send while Watching.
    std::function<bool()> ListedNow;
    // Asks again for what lists the change, when a refusal leaves the window watching and the
    // lists do not show it (none: the lists the server pushes are enough).
    std::function<void()> Relist;
    // The window's outcome of the held (or lost) request is listed for its account: the hold ends as
    // on its deferred success. Nothing when not Watching.
    void Listed();
    // The button that reads "In progress" while held (the frame's default button, or the one that
    // sent).
    void SetMainButton(QPushButton* Button) { FMainButton = Button; }
    // The window back to editing: the wait ends, the window is unlocked, Reason shown when not empty.
    void Release(const QString& Reason);

    // What the window asks ("the group"), named when the link ends the wait (RequestWait.h).
    void SetAsked(const QString& Asked);
    // The window's Cancel and own close box, disabled while it waits (RequestWait.h).
    void SetCloseControls(std::function<QList<QWidget*>()> Controls);

    // The link went (Up false) or the reload after it is whole: a held window says so on its main
    // button, as every held window does.
    static void LinkChanged(bool Up);

    std::function<void()> OnLock;
    std::function<void()> OnRelease;
    // The own request's success, after the answer handler's handling, when the window is still
    // open; it ends the wait (Release) or lets it go on. None: the wait goes on within the bound.
    std::function<void()> OnSuccess;
    // The success of a held request, told when the window is still open (none: "The operation was
    // successful" and the window closes, as after its answer's success).
    std::function<void()> OnHeldSuccess;
    // The window's outcome as the model shows it, for the record to judge once the window is gone
    // while the server holds its request (THeldRequests::Watch): holds only IDs and values.
    std::function<THeldRequests::TListedCheck()> Orphan;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Keeps the windows of Class open while a verdict not theirs is handled.
    static void Shield(const QString& Class, bool On);
    // The 176 came: the request enters the record and the window is held.
    void HoldOnServer();
    // The window held or not; ends the hold's state (not the record's entry) when false.
    void SetHold(bool Held);
    // The held request's outcome: Result of its deferred result (rrSuccess also when listed).
    void Conclude(TRequestResult Result);
    // The record left the window's request (a login of another): the window closes telling that its
    // outcome is not known.
    void CloseHeld();

    QPointer<QWidget> FWindow;
    IMainForm& FMain;
    QString FWindowClass;
    TRequestWait* FWait;
    // The wait in progress (counted by Begin) and whether it ended without its verdict.
    quint64 FSerial = 0;
    bool FGaveUp = false;
    bool FShielded = false;
    // The request as the record knows it, from Begin; code 0: one the server does not hold.
    int FHeldCode = 0;
    int FHeldTrader = 0;
    QString FHeldFixed;
    // The record's entry while the window is held on it; 0: not held.
    quint64 FHeldID = 0;
    // The link went before the verdict of a changing request, or its deferred result was a refusal.
    bool FLostWatch = false;
    // Its success told by a deferred result alone: held until its listing shows it (the server's
    // word may have been another request's result); past FListingBound it says so, still held.
    bool FSuccessTold = false;
    QTimer* FListingBound = nullptr;
    std::function<QList<QWidget*>()> FCloseControls;
    QPointer<QPushButton> FMainButton;
    QString FMainButtonText;
    // Its place and widths before the hold.
    QRect FMainButtonRect;
    std::pair<int, int> FMainButtonWidths{0, QWIDGETSIZE_MAX};
    // The held status on the main button, whole.
    void ShowOnButton(const QString& Text);
    // What the hold keeps off while the server holds the request.
    TWindowHold* FHold;
};
