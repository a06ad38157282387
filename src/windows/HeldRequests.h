#pragma once

// The console's one record of the requests the server holds, and the gate every changing request
// passes on its way to the wire.
//
// A request answered "Query processing" (176) is in the server's hands: the server carries it out or
// refuses it later and tells only the result and the request's code (the deferred result, 43). So the
// console keeps at most one request of a code in the server's hands at a time (held, or out without
// its verdict: answered nothing yet, or its answer lost with the link). The gate (SetSendGate) keeps
// the next request of that code until the one ahead ends, tells its sender what it waits behind and
// since when, and asks the manager whether to send it at once; "Yes" sends it beside the other, "No"
// leaves it waiting. A request kept at the gate is not on its way: its wait does not run out, and its
// Cancel frees it unsent.
//
// A deferred result is then the result of its code's one candidate (an entry held, or a request out
// without a verdict, or one listed whose own result has not come). With none it is told to the
// manager as a result this console does not hold; with several (only after a "Yes") it ends none and
// is told to each as a result that may be its own. A success told by a deferred result alone is the
// server's word, not proof: while its window waits for the listing the entry is still a candidate,
// and a refusal that comes then is told beside that success. Every entry ends: by its result, by its outcome
// listed, by the manager's Cancel (it stays a candidate without a window), by the bound (no word
// within BoundMs, the manager is told once), or by a login to another manager or server.
//
// The entries are kept in a file beside the profile and read back after a login of the same manager
// on the same server: told once, and candidates only within their bound counted from when sent.
// Main thread only, but the gate, which any thread passes.

#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/messages/TradeLists.h"
#include "windows/HeldRequestsStore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class QTimer;

struct THeldRequest {
    // hsHeld: answered 176; hsOut: sent, its answer lost with the link. Both are still in the server's
    // hands. hsLapsed: no word within the bound.
    enum TState { hsHeld, hsOut, hsSucceeded, hsRefused, hsListed, hsAbandoned, hsLapsed };
    // Who sent it: the copy trading follows only its own entries.
    enum TSender { hsConsole, hsCopyTrading };

    quint64 ID = 0;      // the record's own
    quint64 Serial = 0;  // the request's (TCallbackedMessage::Serial); 0: entered by a sender alone
    int RequestCode = 0; // e.g. 1066, 1063, 2060
    int TraderID = 0;    // the account (0 where a request has none)
    QString Fixed;       // what the request fixed, as a canonical text (HeldFixedText)
    QString Asked;       // what it asked, for the manager ("the order"); empty: named by its code
    QDateTime SentAt;
    TSender Sender = hsConsole;
    TState State = hsHeld;
    TRequestResult Result = rrQueryProcessing; // its deferred result once known
    // Listed before its own deferred result came: still its code's candidate for that result.
    bool AwaitsResult = false;
    // Its success told by a deferred result alone, its window waiting for the listing: still its
    // code's candidate until the listing shows it (that success may have been another request's).
    bool AwaitsListing = false;
    // Read back after the console started again.
    bool Restored = false;
    // A window follows it and tells its outcome.
    int Followers = 0;

    bool IsHeld() const { return State == hsHeld || State == hsOut; }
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

    // Whether a request of this code changes something (the gate keeps one in the server's hands);
    // the value that carries its account (-1: none).
    static bool IsChangingRequest(int RequestCode);
    static int AccountValueOf(int RequestCode);
    // What a request of the code asks, for the manager ("the deletion of the operation").
    static QString AskedOf(int RequestCode);

    // How long an entry waits for a word of the server before it ends (ten minutes; tests shorten it).
    static qint64 BoundMs();
    static void SetBoundMs(qint64 Ms);

    // Where the record is kept between runs (beside the profile); empty: nowhere (tests).
    void SetStoreFile(const QString& Path);
    // How the record asks the manager and tells him (the main window's question and notice); unset:
    // a request kept at the gate waits there until the one ahead ends. Ask gives back what withdraws
    // the question unanswered (empty: it cannot be withdrawn); a question withdrawn is not answered.
    using TWithdraw = std::function<void()>;
    using TAsk = std::function<TWithdraw(const QString& Text, std::function<void(bool Yes)> Answer)>;
    void SetManagerHooks(TAsk Ask, std::function<void(const QString& Text)> Tell);

    // The link's verdict on a request (SetVerdictHook): a 176 to a changing request is entered, and so
    // is one whose answer the link lost (rrNoConnection).
    void Verdict(quint64 Serial, const TBaseMessage* Request, TRequestResult Result, bool Handled);
    // The entry entered for the verdict whose handler runs now (0: none): its sender follows it.
    quint64 Delivering() const;

    // A request answered 176 that its sender enters itself (no verdict entered it).
    quint64 Hold(int RequestCode, int TraderID, const QString& Fixed);
    // The sender's own account of what its entry holds.
    void Describe(quint64 ID, int TraderID, const QString& Fixed, const QString& Asked,
                  THeldRequest::TSender Sender = THeldRequest::hsConsole);
    // A window follows the entry (and tells its outcome), or no longer does (it was cancelled or closed:
    // the record tells the outcome once it is known).
    void Follow(quint64 ID);
    void Unfollow(quint64 ID);
    // The window following an entry its deferred result ended as carried out waits for the listing
    // of its outcome (Listed ends the wait; so do the bound and the window's going).
    void AwaitListing(quint64 ID);
    // A deferred result (43) of RequestCode: see the header's rule.
    void DeferredResult(int RequestCode, TRequestResult Result);
    // The entry's outcome was seen listed for its account, or told by its own message: it ends
    // (carried out), still its code's candidate for its own deferred result. Shown: what the lists
    // show, told to the manager where no window follows the entry.
    void Listed(quint64 ID, const QString& Shown = QString());
    // The account's lists, whole after the link came back, do not hold the entry's outcome: the
    // server did not carry it out.
    void NotListed(quint64 ID);
    // A sender saw the outcome of its request of Code for TraderID listed while it followed no entry
    // (its answer did not come): that request, out without its verdict, ends as listed (TraderID 0:
    // whatever its account).
    void SeenListed(int Code, int TraderID);

    // An entry no window follows any more is judged by its account's lists: Check, holding only IDs
    // and values, gives the notice of its outcome once the model shows it (Whole: the account's lists
    // hold all there is), else empty; the entry then ends as listed and the manager is told.
    using TListedCheck = std::function<QString(const Structure::TData& Data, bool Whole)>;
    void Watch(quint64 ID, TListedCheck Check, bool Whole);
    // The model changed: the watched entries are judged. ListedTraderID's Listed list was listed whole
    // (-1: records of any accounts): its lists are whole once its positions and its orders both were,
    // since the link came back. AllWhole: every account's lists are (a reload).
    void Judge(const Structure::TData* Data, int ListedTraderID, TTradeList Listed);
    void Judge(const Structure::TData* Data, bool AllWhole = false);
    // The accounts of the watched entries whose lists are not whole yet: under server paging nothing
    // lists them unless asked.
    std::set<int> WatchedAccounts() const;
    // The link went (or a login starts): no account's lists are whole until listed again.
    void ListsBroken();

    // Whether an entry of this code and account (and Fixed, when given) is still open.
    bool IsHeld(int RequestCode, int TraderID, const QString& Fixed = QString()) const;
    const THeldRequest* Find(quint64 ID) const;
    // Every entry still open, in the server's order.
    QList<THeldRequest> HeldEntries() const;
    // The text naming an entry to the manager: what it asked of what, and when it was sent.
    QString Named(const THeldRequest& Entry) const;
    // Requests kept at the gate now (tests, the copy trading's status).
    int GatedCount() const;
    // A request of the code kept at the gate was withdrawn by its sender (its window's Cancel): it
    // is freed unsent now, not when the one ahead ends.
    void Withdrawn(int RequestCode);

    // A connection attempt to Session (manager and server): a login that succeeds there calls
    // LoginSucceeded. A tried login that never succeeds changes nothing.
    void SessionTried(const QString& Session);
    // The login of the session last tried succeeded. The same manager on the same server keeps the
    // record (the entries kept from an earlier run come back, told once); another's starts a new one:
    // every open entry is abandoned (Abandoned) and the manager told once which outcomes will not be
    // known.
    void LoginSucceeded();
    // The same in one step (tests).
    void SessionStarted(const QString& Session);
    // Empties the record, and its file's run ends as at the console's end: the next login is that of
    // a console started again (tests).
    void Clear();

Q_SIGNALS:
    // An entry was ended by its deferred result (rrSuccess, or a refusal).
    void Resolved(quint64 ID, TRequestResult Result);
    // A deferred result that may be this entry's or another's: it ends nothing.
    void MayBeResolved(quint64 ID, TRequestResult Result);
    // An entry was left by a new login's record, or its bound passed: its outcome will not be told.
    void Abandoned(quint64 ID);

private:
    THeldRequests();
    THeldRequest* Entry(quint64 ID);
    quint64 Enter(quint64 Serial, int RequestCode, int TraderID, const QString& Fixed, THeldRequest::TState State);
    // Ends an open entry; the gate lets the next of its code go.
    void End(THeldRequest& Entry, THeldRequest::TState State, TRequestResult Result);
    // An entry nobody follows ended: the manager is told.
    void TellEnded(const THeldRequest& Entry);
    void Save() const;
    void LoadFor(const QString& Session);

    // The gate (any thread).
    bool Gate(std::unique_ptr<TCallbackedMessage>& Request, const TSendPush& Push);
    void RequestFreed(quint64 Serial, int Code, bool Taken, bool Delivered);
    // Main thread: tells the sender of a kept request and asks the manager; lets go what may go now.
    void TellGated(quint64 Serial);
    void Release(int Code);
    void ReleaseKept(int Code);
    void Force(quint64 Serial);
    // A question open about a request kept at the gate whose text is no longer true (the one it
    // names ended, or the request left the gate) is withdrawn: its "Yes" sends nothing, and one still
    // kept is told what it waits behind now and asked again.
    void WithdrawUntrueQuestions();
    // The open entries' codes, for the gate.
    void SyncGate();
    void ArmBound();
    void BoundPassed();
    QString NamedRequest(int Code, int TraderID, const QString& Fixed, const QString& Asked,
                         const QDateTime& SentAt) const;

    struct TWatched {
        quint64 ID;
        TListedCheck Check;
        bool Whole;
    };
    QList<THeldRequest> FEntries;
    std::vector<TWatched> FWatched;
    // The lists each account had listed whole since the link came back.
    std::map<int, std::set<TTradeList>> FListedSince;
    quint64 FNextID = 1;
    // The entries entered for the verdicts whose handlers run now (0: none), innermost last.
    QList<quint64> FDelivering;
    // A deferred result whose one candidate was a request out without a verdict yet, by its serial.
    std::map<quint64, TRequestResult> FPending;
    // Ended by its pending result as its 176 was read: told to the manager unless its sender follows it.
    quint64 FEndedEarly = 0;
    // Refusals told by a deferred result alone: a request of the same kind and account asks first.
    struct TRefusal {
        int Code;
        int TraderID;
        QString Named;
        TRequestResult Result;
        qint64 AtMs;
    };
    QList<TRefusal> FRefusals;
    QString FSession;
    QString FTriedSession;
    bool FHasSession = false;
    // The file beside the profile; Save is const to its callers, the file is not the record.
    mutable THeldRequestsStore FStore;
    TAsk FAsk;
    // The questions open about requests kept at the gate, with what each names as ahead.
    struct TAsked {
        quint64 Serial;      // the request kept
        quint64 AheadEntry;  // the open entry it names (0: none)
        quint64 AheadSerial; // else the request out without its verdict, or kept, it names
        std::shared_ptr<bool> Open; // false once answered or withdrawn
        TWithdraw Withdraw;
    };
    std::vector<TAsked> FAsked;
    std::function<void(const QString&)> FTell;
    QTimer* FBound;

    // The gate's state, shared with the queuing threads.
    struct TOut {
        int Code;
        int TraderID;
        QDateTime Since;
        bool Lost = false; // freed unanswered after it was taken: entered as out without a verdict
    };
    struct TKept {
        std::unique_ptr<TCallbackedMessage> Request;
        TSendPush Push;
        int Code;
        int TraderID;
        QDateTime Since;
        // Kept after a refusal a deferred result alone told: it waits for the manager's word only.
        bool AsksOnly = false;
    };
    mutable std::mutex FGateLock;
    std::map<quint64, TOut> FOut;
    // Requests out whose outcome their sender saw listed before their verdict came.
    std::set<quint64> FSeenListed;
    std::list<TKept> FKept;
    std::map<int, int> FOpenCodes;
};
