#pragma once

// The console's one record of the requests the server holds.
//
// A request answered "Query processing" (176) is in the server's hands: the server carries it out or
// refuses it later and tells only the result and the request's code (the deferred result, 43). The
// knowledge belongs to the console, not to the window that sent: it outlives that window, a lost link,
// a sign-out and the console's own end (the entries are kept in a file beside the profile).
//
// Entered where the answer is read: the link tells the record every verdict (SetVerdictHook), and a
// 176 to any request that changes something is entered there, whatever sent it; a window that waits
// on it follows the entry (Follow) and tells its outcome itself. An entry no window follows (its
// window was cancelled or closed, or it was sent from a menu) is still judged by its deferred result
// and its account's listings, and the manager is told once when it was carried out or refused.
//
// A deferred result names no account, so it is applied only where it can be one entry's alone:
// - it can be for an entry of its code held when it came, or for a request of its code out on the
//   wire then without a verdict yet (whose 176 may still come), or be a repeat of a result just told
//   (once, while no request of its code went out since); a result that can be for none is logged and
//   dropped, and one waiting for requests that all got other verdicts is dropped then;
// - a listed entry was carried out, so its own result can only be a success (looked for within the
//   wait bound after its listing);
// - an entry ends only when every way of giving the results received to their candidates gives it the
//   same result; otherwise the entries stay held until their listings or further results decide.
// A result of one code never touches an entry of another.
//
// Before a request goes, the sender asks MaySend: while an entry of its code for its account is still
// open, the manager is asked first (naming the held request and when it was sent); "No" sends
// nothing. Main thread only (the copy trading reaches it through the main-thread call helper).

#include "NetworkLayer/Unit_CallbackedMessage.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

struct THeldRequest {
    enum TState { hsHeld, hsSucceeded, hsRefused, hsListed, hsAbandoned };
    // Who sent it: the copy trading follows only its own entries.
    enum TSender { hsConsole, hsCopyTrading };

    quint64 ID = 0;      // the record's own, in the order the server answered 176
    quint64 Serial = 0;  // the request's (TCallbackedMessage::Serial); 0: entered by a sender alone
    int RequestCode = 0; // e.g. 1066, 1063, 2060
    int TraderID = 0;    // the account (0 where a request has none)
    QString Fixed;       // what the request fixed, as a canonical text (HeldFixedText)
    QString Asked;       // what it asked, for the manager ("the order"); empty: named by its code
    QDateTime SentAt;    // when its 176 was read
    TSender Sender = hsConsole;
    TState State = hsHeld;
    TRequestResult Result = rrQueryProcessing; // the deferred result once attributed
    // A listed entry still waits for its own (successful) deferred result: until it comes, a success
    // of its code may be that entry's.
    bool AwaitsResult = true;
    // Read back after the console started again: the server may still hold it.
    bool Restored = false;
    // A window follows it and tells its outcome.
    int Followers = 0;
    // The manager was asked about it and sent anyway: not asked about again.
    bool Acknowledged = false;
    // Ended (listed, or by a deferred result): when (ms since the epoch), the last request of its
    // code out then, and whether a repeat of its result was taken already.
    qint64 EndedAtMs = 0;
    quint64 LastSentAtEnd = 0;
    bool RepeatTaken = false;

    bool IsHeld() const { return State == hsHeld; }
};

// The canonical text of what a request fixed: "Key=Value" pairs joined by "; ", in the order given.
QString HeldFixedText(std::initializer_list<std::pair<QString, QString>> Fields);

class QWidget;

namespace Structure {
class TData;
}

// A window held while the server holds its request (or while it waits to learn that request's
// outcome): going offline leaves it open.
void SetWindowHeld(QWidget* Window, bool Held);
bool IsWindowHeld(const QObject* Window);

class THeldRequests : public QObject {
    Q_OBJECT
public:
    static THeldRequests& Instance();

    // Whether a 176 to a request of this code means the server holds a change (a listing or a page is
    // only asked again); the value that carries its account (-1: none).
    static bool IsChangingRequest(int RequestCode);
    static int AccountValueOf(int RequestCode);
    // What a request of the code asked, for the manager ("the deletion of the operation").
    static QString AskedOf(int RequestCode);

    // Where the record is kept between runs (beside the profile); empty: nowhere (tests).
    void SetStoreFile(const QString& Path);
    // How the record asks the manager and tells him (the main window's question and notice); unset:
    // nothing that needs the manager's word is sent.
    void SetManagerHooks(std::function<void(const QString& Text, std::function<void(bool Yes)> Answer)> Ask,
                         std::function<void(const QString& Text)> Tell);

    // The link's verdict on a request (SetVerdictHook): a 176 to a changing request is entered.
    void Verdict(quint64 Serial, const TBaseMessage* Request, TRequestResult Result, bool Handled);
    // The entry entered for the verdict whose handler runs now (0: none): its sender follows it.
    quint64 Delivering() const;

    // A request answered 176 that its sender enters itself (no verdict entered it). A result kept for
    // it may end it at once (Resolved has then been emitted).
    quint64 Hold(int RequestCode, int TraderID, const QString& Fixed);
    // The sender's own account of what its entry holds.
    void Describe(quint64 ID, int TraderID, const QString& Fixed, const QString& Asked,
                  THeldRequest::TSender Sender = THeldRequest::hsConsole);
    // A window follows the entry (and tells its outcome), or no longer does (it was cancelled or closed:
    // the record tells the outcome once it is known).
    void Follow(quint64 ID);
    void Unfollow(quint64 ID);
    // A deferred result (43) of RequestCode; see the header's rules.
    void DeferredResult(int RequestCode, TRequestResult Result);
    // The entry's outcome was seen listed for its account, or told by its own message (a close result,
    // a deletion): it ends (carried out). Its own deferred result is still to come. Shown: what the
    // account's lists show, told to the manager where no window follows the entry.
    void Listed(quint64 ID, const QString& Shown = QString());

    // An entry no window follows any more (its window was cancelled or closed) is judged by its
    // account's lists: Check, holding only IDs and values, gives the notice of its outcome once the
    // model shows it (Whole: the account's lists hold all there is, so a record gone from them is gone
    // at the server), else empty; the entry then ends as listed and the manager is told. Whole: the
    // lists are whole now.
    using TListedCheck = std::function<QString(const Structure::TData& Data, bool Whole)>;
    void Watch(quint64 ID, TListedCheck Check, bool Whole);
    // The model changed: the watched entries are judged. WholeTraderID: an account whose lists were
    // listed whole (-1: none); AllWhole: every account's were (a reload).
    void Judge(const Structure::TData* Data, int WholeTraderID = -1, bool AllWhole = false);
    // The link went: no account's lists are whole until listed again.
    void ListsBroken();

    // Before a request of RequestCode for TraderID goes: true when nothing of its kind is open for
    // the account (or the manager was asked already). Otherwise false: the manager is asked, and
    // Send runs on "Yes" (the caller's step that sends, run again).
    bool MaySend(int RequestCode, int TraderID, std::function<void()> Send);
    // Whether an entry of this code and account (and Fixed, when given) is still open.
    bool IsHeld(int RequestCode, int TraderID, const QString& Fixed = QString()) const;
    // The earliest such entry, none when there is none.
    const THeldRequest* FindHeld(int RequestCode, int TraderID, const QString& Fixed = QString()) const;
    const THeldRequest* Find(quint64 ID) const;
    // Every entry still held, in the server's order.
    QList<THeldRequest> HeldEntries() const;
    // The text naming an entry to the manager: what it asked, its account and when it was sent.
    QString Named(const THeldRequest& Entry) const;

    // A connection attempt to Session (manager and server): a login that succeeds there calls
    // LoginSucceeded. A tried login that never succeeds changes nothing.
    void SessionTried(const QString& Session);
    // The login of the session last tried succeeded. The same manager on the same server keeps the
    // record (the entries kept from an earlier run come back, told once); another's starts a new one:
    // every held entry is abandoned (Abandoned) and the manager told once which outcomes will not be
    // known.
    void LoginSucceeded();
    // The same in one step (tests).
    void SessionStarted(const QString& Session);
    // Empties the record (tests).
    void Clear();

Q_SIGNALS:
    // An entry was ended by a deferred result attributed to it (rrSuccess, or a refusal).
    void Resolved(quint64 ID, TRequestResult Result);
    // An entry was left by a new login's record: its outcome will not be told here.
    void Abandoned(quint64 ID);

private:
    THeldRequests();
    THeldRequest* Entry(quint64 ID);
    // Attributed: the results kept for its code are looked at now (else once its sender follows it).
    quint64 Enter(quint64 Serial, int RequestCode, int TraderID, const QString& Fixed, bool Attributed);
    // Attributes what the results of RequestCode received so far allow.
    void Attribute(int RequestCode);
    void End(THeldRequest& Entry, TRequestResult Result);
    // A listed entry whose own success may still come; an ended one whose result may be repeated.
    static bool Listening(const THeldRequest& Entry, qint64 Now, qint64 Bound);
    static bool Repeatable(const THeldRequest& Entry);
    // An entry nobody follows ended: the manager is told.
    void TellEnded(const THeldRequest& Entry);
    void Save() const;
    void LoadFor(const QString& Session);

    struct TKeptResult {
        int RequestCode;
        TRequestResult Result;
        // When it came: the entries it may be for, and the requests out without a verdict.
        QList<quint64> Entries;
        std::vector<quint64> Serials;
    };
    struct TWatched {
        quint64 ID;
        TListedCheck Check;
        bool Whole;
    };
    QList<THeldRequest> FEntries;
    QList<TKeptResult> FKept;
    std::vector<TWatched> FWatched;
    quint64 FNextID = 1;
    // The entries entered for the verdicts whose handlers run now (0: none), innermost last.
    QList<quint64> FDelivering;
    QSet<QPair<int, int>> FAsking;
    QString FSession;
    QString FTriedSession;
    bool FHasSession = false;
    QString FStoreFile;
    std::function<void(const QString&, std::function<void(bool)>)> FAsk;
    std::function<void(const QString&)> FTell;
};
