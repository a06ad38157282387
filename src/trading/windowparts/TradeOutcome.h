#pragma once

// What a trading window does once its wait ended without telling its outcome: the link went, the
// bound passed, or the server carried the request out and its listing did not come in time. The
// outcome may still be listed: the window looks for it in every change of its account's lists
// (pushed, answered, reloaded after a reconnect) and is not live to send again while it may come.
//
// - The link went: the window is held (not live) until the reload after the reconnect is whole
//   (under server paging, until the account's own listing that follows it is in); then it closes
//   with its outcome, or says that the account's lists do not hold it and is live again.
// - The server's success came, but no listing within the bound: the window says that the request
//   was carried out and its listing has not come, and stays held until the listing comes.
// - No answer within the bound while the link stands: the window is live again, but a listing of
//   its outcome still closes it, and it looks at the account's lists before it sends again.
// - "Query processing" (176): the server holds the request and tells its outcome later. The request
//   goes into the console's record of held requests (THeldRequests) and the window is held until
//   that record gives it its deferred result (a success is then told with its listing, a refusal
//   gives the window back with its reason, still watching as after no answer: a listing of its
//   outcome closes it) or its outcome is listed for its account. Until its own
//   success, only a listed record with everything the request fixed is its outcome; one that differs
//   is named as what may be it, and the window stays held. A lost link, the reload after it, the
//   bound and another account's result never make it live. A sign-out leaves it held: it concludes
//   after the next login of the same manager on the same server as after a reconnect, and closes
//   saying that its outcome is not known at a login of another (the record abandons its entry).
//   Before any send the window looks at the record and sends nothing the server holds already for
//   its account (same code and what it fixed).
// A window's own outcome is only what first appeared in its account's lists after its first send:
// what the account held before that is never its own, and what appears later never becomes "held
// before". The manager's Cancel closes a held window at any time; nothing is sent by this part.
// Closing the window or signing out ends it. A window cancelled or closed while the server holds
// its request leaves the record a check of its outcome taken by value (Orphan): every later change
// of the account's lists is judged by it, and the record tells the manager once they show the
// outcome. Main thread only.

#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "windows/HeldRequests.h"

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class ITradeHost;
class QTimer;
class QWidget;
class TAccountListing;
class TWindowHold;

class TTradeOutcome : public QObject {
    Q_OBJECT
public:
    TTradeOutcome(QWidget* Window, ITradeHost& Host, int TraderID);
    ~TTradeOutcome() override;

    // The window's own outcome in its account's lists as they stand: its notice, or empty when the
    // lists do not show it. Whole: the lists are the account's whole (no reload under way), so that
    // a position or order gone from them is gone at the server.
    std::function<QString(bool Whole)> Find;
    // The window closes with Notice.
    std::function<void(const QString& Notice)> Close;
    // Held: the window is not live and shows Status on its main button; false: live again.
    std::function<void(bool Held, const QString& Status)> Hold;
    // The account's lists changed while the window has not sent yet: what they hold is not its own.
    std::function<void()> Observe;
    // Whether the account's lists that hold the outcome are in after a reload (none: they are once
    // the reload, or the account's own listing, is): a list that comes later is waited for, within
    // the wait bound, before the window says they do not hold its outcome.
    std::function<bool()> Ready;
    // The request the window would send now: its code and what it fixes (HeldFixedText). Set, the
    // record of held requests is looked at before the window sends, and told what it fixed.
    std::function<std::pair<int, QString>()> Request;
    // While the server holds the request: a notice naming the listed records that may be its outcome
    // but differ from what it fixed; empty for none.
    std::function<QString()> MayBe;
    // The window's outcome as the account's lists show it, for once the window is gone and the server
    // still holds its request: the check holds no window and no model object (only IDs and values),
    // and gives the outcome's notice or empty, as Find does.
    using TListedCheck = THeldRequests::TListedCheck;
    std::function<TListedCheck()> Orphan;

    // The window sends a request (its wait starts); Answered: its success came.
    void Sent();
    void Answered() { FAnswered = true; }
    // Whether the server told the request's success (its answer, or its deferred result). Until
    // then a listed record that could be its outcome may as well be another party's.
    bool IsAnswered() const { return FAnswered; }
    // The server holds the request (176) and has not told its success.
    bool IsHeldOnServer() const { return FDeferred && !FAnswered; }
    // The window's wait ended without its outcome (the bound or the link; WasAccepted: the success
    // had come). True when this part took the window over (it closed or holds it with its notice);
    // false: the window goes back to editing as after any unknown outcome.
    bool WaitEnded(const QString& Reason, bool WasAccepted);
    // Before the window sends again: false when its earlier request's outcome is listed now (the
    // window closed on it) or still to come (the window is held). A request of a kind the server
    // holds waits at the record's gate.
    bool MaySend();
    // Whether the window looks for an earlier request's outcome (it has sent, and its wait ended
    // without one), and whether that keeps it from sending.
    bool IsWatching() const { return FState != osNone; }
    bool IsHeld() const { return FState == osAwaitLink || FState == osAwaitListing || FState == osAwaitDeferred; }
    // A refusal, or the window closes: nothing is looked for any more.
    void Forget();
    // The window's request, out without its verdict, ends as seen listed (IfFound: only where its
    // outcome is listed now).
    void RequestSeenListed(bool IfFound);
    // The window told its outcome from a message of its own (a close result, the order gone): the
    // record's entry of its request ends as carried out, and nothing is looked for any more.
    void Concluded();

    // Called by the dispatchers' hooks: the account's lists were listed whole (16, 18, 112 and the
    // listing answers); the link went; the reload after a login is whole.
    // Data: the model, where the requests of windows gone are judged (none: they are not).
    static void ListsChanged(int TraderID, TTradeList Listed = TTradeList::Any, const Structure::TData* Data = nullptr);
    static void LinkLost();
    static void Reloaded(const Structure::TData* Data = nullptr, bool LocalPaging = true);
    // The manager signed out: no window looks for an outcome of that login any more, but those the
    // server holds, which wait for the next login.
    static void SignedOut();

    // What a window tells when the link went while it waited for Asked ("the order"): that the
    // link went and that its outcome is told once the link is back (Answered: that the server
    // carried it out). What it tells after the reload when its outcome is not there.
    static QString LinkLostNotice(const QString& Asked, bool Answered);
    static QString NotHeldNotice(const QString& Asked);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    enum TState { osNone, osWatching, osAwaitListing, osAwaitLink, osAwaitDeferred };

    // Looks for the outcome; closes the window when found.
    bool Check();
    void AfterReload();
    // After the reconnect: follows the record's entry of a request whose answer the link lost.
    void FollowLost();
    void Conclude();
    void ConcludeNow();
    void SetState(TState State, const QString& Status = QString());
    // The deferred result of this window's request came.
    void Deferred(TRequestResult Result);
    // What the window tells once its hold has lasted the wait bound.
    void BoundPassed();
    // Held on the server again (after a reload that did not list the outcome).
    void HoldOnServer();
    // Whether the record still holds this window's request.
    bool RecordHolds() const;
    void TellMayBe();

    QWidget* FWindow;
    ITradeHost& FHost;
    int FTraderID;
    TAccountListing* FListing;
    TState FState = osNone;
    bool FAnswered = false;
    // The account's lists hold all there is: false from a lost link until the reload is whole.
    bool FWhole = true;
    // After the reload, waiting for the lists Ready names.
    bool FConcluding = false;
    // The server holds the request (176): its entry in the record of held requests, and what it
    // fixed (taken when it was sent).
    bool FDeferred = false;
    quint64 FHeldID = 0;
    // The code of a request whose answer the link lost before the record entered it as out.
    int FLostCode = 0;
    QString FSentFixed;
    QString FMayBeShown;
    // Sending again: the entry left behind is not judged by the new request's check.
    bool FSending = false;
    // The bound of a hold on the server (its deferred result, or the listing of a success).
    QTimer* FBound;
    // The window's controls, off while it is held.
    TWindowHold* FControls;
};
