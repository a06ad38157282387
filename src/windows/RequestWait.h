#pragma once

// A window's wait for the answer to a request of its own.
//
// A window that sends a request makes one TRequestWait (a child of the window) and sends the request
// with the handler Await gives it. From then on the window waits for that very request:
// - its answer handler runs the dispatcher's handling (Inner) first, then the wait's verdict; the
//   answer of any other request (another window's, the copy trading's, an earlier one of this
//   window) is not this window's and changes nothing in it. While the dispatcher handles the
//   window's own answer the window does not count as waiting, so that answer's unlock or close
//   reaches it;
// - a success calls OnAccepted (unless the dispatcher closed the window); the wait goes on (for the
//   message confirming it: a new position, order or record of the window's account) until the
//   window calls Finish, or the bound passes;
// - a refusal ends the wait and calls OnReleased with the verdict's text (WaitRefusalReason: none
//   when the result check shows the verdict's own notice, so the manager reads it once); the link's
//   own "no connection" is no refusal: the outcome is unknown (TimedOut set, the reason
//   cLinkLostDuringWait, or cNoAnswerFromServer while the link still stands);
// - no answer (or no confirming message) within the bound ends the wait and calls OnReleased with
//   cNoAnswerFromServer and TimedOut set; a request still queued then is withdrawn (the request
//   thread drops it) and told as not sent. Nothing is ever sent again by the wait.
// While a dialog waits, Enter pressed in it reaches nothing (a second Enter of the one that sent).
// The later presses of the click sequence that sent (a double or triple click: the same button, each
// press within the double-click interval and distance of the one before, however the window system
// delivers them) never reach the window, whenever they come (after a fast refusal the button is
// usable again), nor anything beneath it once the window has closed on its answer.
// While a window waits, the locked-window registry's Unlock and UnlockAll leave it locked (and its
// class listed): a general unlock after someone else's refusal never gives its button back.
//
// The bound is the window's own (SetTimeoutMs) where it has one, else DefaultTimeoutMs (60 s; tests
// shorten it). Main thread only.
//
// A window that is hidden (closed) waits for nothing any more.
//
// The answer owner: while the dispatcher handles a verdict sent through a window's wait (Await) or
// through OwnedBy, AnswerOwner is that window; for any other verdict (a request sent with the plain
// handler, a late answer the wait no longer expects) it is none. The answer handlers close a window
// "by class" on success only when it is the answer owner: someone else's success never ends a window
// that waits on its own request or sits idle.
//
// While a window waits, the manager cannot close it: Esc reaches nothing in it, a close from the
// window system (its close box, Alt+F4) is refused, and the controls it names as its close controls
// (CloseControls: its Cancel and its own close box) are disabled until the wait ends. The program may still
// close it (its answer's message, going offline). While its request waits at the send gate nothing of
// it is out: its close controls are live (whatever the window's lock turned off, the rest staying so),
// its close is not refused, and closing it frees the request unsent; once the request goes they are
// held off again.
//
// However the window goes (closed, hidden by the program or by its answer), its class leaves the
// locked-window registry, so that the same window opens again at once.
//
// A lost link ends every wait at once (LinkLost): each waiting window is given back through
// OnReleased with cLinkLostDuringWait and TimedOut set; nothing is sent again. A request the link
// freed from its queue before sending it (it waited behind another) was never sent: its window is
// given back with cRWRequestNotSent and TimedOut clear, as after a refusal; so it is when the bound
// passes after such a loss. So does the link's own
// give-up on the result (rrNoConnection): the answer handler drops the link after it. The verdict
// the link gives such a request (rrNoConnection, whenever it comes) tells the manager nothing of its
// own (IsLinkEndVerdict): the window's notice that the outcome is unknown is the only one.
//
// SwallowClicks: a window that closes from its button calls it, so that the rest of that click
// sequence (its later presses, double click and releases) reaches nothing under the window.

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;
class QWidget;
class TWindowHold;

// The one notice of a wait that ended on the link: that the link went, and that the outcome of what
// the window asked (Asked, "the deposit"; none: "the request") is unknown.
QString LinkLostWaitNotice(const QString& Asked = QString());
// Whether Text is such a notice: it tells of a request, not of the field that has the focus.
bool IsLinkLostWaitNotice(const QString& Text);

// What a trading window tells the manager when its wait ends: the reason, and after the bound (or a
// lost link) that the outcome is unknown.
inline QString TradeWaitNotice(const QString& Reason, bool TimedOut, const QString& Asked = QString()) {
    if (TimedOut && Reason == cLinkLostDuringWait)
        return LinkLostWaitNotice(Asked);
    return TimedOut ? Reason + QStringLiteral(". ") + cTradeOutcomeUnknown : Reason;
}
// How long that notice stays: one about an unknown outcome stays until it can have been read.
inline int TradeWaitNoticeMs(bool TimedOut) {
    return TimedOut ? 15000 : 4000;
}

// The reason a window shows after a refusal of its request: none when the result check shows a
// notice of its own, else the result's text (the server's error text when it has none).
QString WaitRefusalReason(TRequestResult Result);
// The reason a sender tells for a deferred refusal (43): the result check does not see those, so it
// is the notice the result check would show for the verdict, else the verdict's text.
QString DeferredRefusalReason(TRequestResult Result);

class TRequestWait : public QObject {
    Q_OBJECT
public:
    // Window: the window that waits (the wait's parent).
    explicit TRequestWait(QWidget* Window);
    ~TRequestWait() override;

    // The bound of a wait without one of its own, in milliseconds (60000 unless a test sets it).
    static int DefaultTimeoutMs();
    static void SetDefaultTimeoutMs(int Ms);
    // This window's own bound; 0 or less: the default.
    void SetTimeoutMs(int Ms) { FTimeoutMs = Ms; }
    int TimeoutMs() const;

    // Starts waiting for the request about to be sent (an earlier one is forgotten: its answer will
    // change nothing) and returns the handler to send it with.
    TRequestAnswerHandler Await(int RequestCode, TRequestAnswerHandler Inner);
    // The request was not sent after all (a client-side check refused it): the wait ends silently.
    void Cancel();
    // The window got what it waited for (or closes): the wait ends.
    void Finish() { Cancel(); }

    bool IsWaiting() const { return FToken != 0; }
    // Its request waits at the send gate behind another of its code (the record of held requests).
    bool IsGated() const;
    // The gate kept (Gated) or let go the request of Mark: its wait neither runs out nor holds Cancel
    // meanwhile, and OnGated tells the window (Text: what it waits behind, and since when).
    static void GateChanged(const void* Mark, bool Gated, const QString& Text);
    std::function<void(bool Gated, const QString& Text)> OnGated;
    // The server accepted the request; the window waits for the message that confirms it.
    bool IsAccepted() const { return FAccepted; }
    int RequestCode() const { return FRequestCode; }
    // The reason of the last refusal or time-out (empty before).
    const QString& LastReason() const { return FLastReason; }
    // The verdict of the last refusal (rrSuccess before, and after a time-out).
    TRequestResult LastResult() const { return FLastResult; }

    // A success of the awaited request. Runs after the dispatcher's handling.
    std::function<void(TBaseMessage* Request, TBaseMessage* Answer)> OnAccepted;
    // The wait ended by a refusal (TimedOut false, Reason the server's text of the verdict) or by the
    // bound (TimedOut true, Reason cNoAnswerFromServer; WasAccepted: the server had accepted the
    // request, only its confirming message did not come). The window returns to editing here.
    std::function<void(const QString& Reason, bool TimedOut, bool WasAccepted)> OnReleased;

    // The window's Cancel and own close box: disabled while it waits (so is the close cross of the
    // frame it got from WindowFrame.h).
    std::function<QList<QWidget*>()> CloseControls;

    // A wait that a lost link is part of (a server restart it asked for) goes on when the link goes.
    void SetOutlivesLostLink(bool Value) { FOutlivesLostLink = Value; }
    // "Query processing" (176) to this window's request means the server holds it and tells its
    // outcome later: the wait ends through OnReleased with cSMTQueryProcessing and TimedOut set (its
    // outcome is not known yet), LastResult rrQueryProcessing. Otherwise it is a refusal.
    void SetDeferrable(bool Value) { FDeferrable = Value; }
    bool IsDeferred() const { return FLastResult == rrQueryProcessing; }

    // What the window asks ("the deposit"), set once by the window: its notice names it when the
    // outcome is unknown.
    void SetAsked(const QString& Asked) { FAsked = Asked; }
    const QString& Asked() const { return FAsked; }
    // The window was given back by the link's end (lost, or its read of the result given up) and
    // has not sent since: going offline leaves it open with what the manager typed.
    bool GivenBackByLink() const { return FGivenBackByLink; }
    static bool IsGivenBackByLink(const QObject* Window);

    // The link went: every wait ends now (OnReleased with cLinkLostDuringWait, TimedOut set). The
    // number of waits ended.
    static int LinkLost();
    // Whether the dispatcher is handling the verdict of a waited request that the link ended (its
    // exchange broke, or its read of the result was given up): the window that waited tells its one
    // notice itself (the outcome is unknown), so whatever the handling would tell (a refusal, "retry")
    // is not shown.
    static bool IsLinkEndVerdict();

    // The wait of Window (a direct child), none when it has none; whether it waits.
    static TRequestWait* Of(const QObject* Window);
    static bool IsWaitingWindow(const QObject* Window);

    // The window whose own request's verdict the dispatcher is handling; none outside such a verdict.
    static QWidget* AnswerOwner();
    // The handler of a request Window sends without waiting on it: its verdict is Window's own.
    static TRequestAnswerHandler OwnedBy(QWidget* Window, TRequestAnswerHandler Inner);

    // Swallows the later presses of the current click sequence, wherever they land.
    static void SwallowClicks();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Released(const QString& Reason, bool TimedOut, bool WasAccepted);
    // The wait ended without its answer (the bound or the link): told as not sent when the link
    // freed the request unsent, else with Reason and the outcome unknown.
    void ReleasedUnanswered(const QString& Reason, bool WasAccepted, bool LinkGone = false);
    // LinkGone: the link went, so a request still queued will never go out.
    bool NeverSent(bool LinkGone) const;
    void TimedOut();
    void StartTimer();
    void HoldCloseControls(bool Hold);
    // At the gate: the window stays as its lock left it, but for its close controls, live.
    void HoldAtGate();
    void WindowGone();

    QTimer* FTimer;
    QObject* FEnterGuard;
    TWindowHold* FGateHold;
    quint64 FToken = 0;
    quint64 FLastToken = 0;
    int FRequestCode = 0;
    int FTimeoutMs = 0;
    bool FOutlivesLostLink = false;
    bool FDeferrable = false;
    bool FAccepted = false;
    QString FLastReason;
    QString FAsked;
    bool FGivenBackByLink = false;
    TRequestResult FLastResult = rrSuccess;
    // How far the link got with the awaited request.
    TRequestProgressMark FProgress;
    // The close controls the wait disabled (and gives back when it ends).
    QList<QPointer<QWidget>> FHeldControls;
};
