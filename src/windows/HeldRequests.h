#pragma once

// The console's one record of the requests the server holds.
//
// A request answered "Query processing" (176) is in the server's hands: the server carries it out or
// refuses it later and tells only the result and the request's code (the deferred result, 43). The
// knowledge belongs to the console, not to the window that sent: it outlives that window, a lost link
// and a sign-out, and every sender (the trading windows, the money windows and record editors, the
// copy trading) enters its request here and looks here before it sends the same again.
//
// A deferred result names no account, so it is attributed only where it can be one entry's alone:
// - the open entries of its code (held, or listed but not yet given their own result) and the results
//   received and not yet attributed leave one reading. A listed entry was carried out, so its own
//   result can only be a success; a refusal is always a held entry's;
// - in practice: one entry of the code held (the others listed or ended) takes a refusal at once and a
//   success that is more than the listed entries still wait for; several held entries are ended
//   together only by as many equal results as there are of them;
// - a result that comes while no entry of its code is held (it came before its 176, on another
//   connection) is kept and applied when that code's 176 comes.
// A result of one code never touches an entry of another.
//
// Main thread only (the copy trading reaches it through the main-thread call helper).

#include "NetworkLayer/Unit_CallbackedMessage.h"

#include <QList>
#include <QObject>
#include <QString>

#include <initializer_list>
#include <utility>

struct THeldRequest {
    enum TState { hsHeld, hsSucceeded, hsRefused, hsListed, hsAbandoned };

    quint64 ID = 0;      // the record's own, in the order the server answered 176
    int RequestCode = 0; // e.g. 1066, 1063, 2060
    int TraderID = 0;    // the account (0 where a request has none)
    QString Fixed;       // what the request fixed, as a canonical text (HeldFixedText)
    TState State = hsHeld;
    TRequestResult Result = rrQueryProcessing; // the deferred result once attributed
    // A listed entry still waits for its own (successful) deferred result: until it comes, a success
    // of its code may be that entry's.
    bool AwaitsResult = true;

    bool IsHeld() const { return State == hsHeld; }
};

// The canonical text of what a request fixed: "Key=Value" pairs joined by "; ", in the order given.
QString HeldFixedText(std::initializer_list<std::pair<QString, QString>> Fields);

class QWidget;

// A window held while the server holds its request (or while it waits to learn that request's
// outcome): going offline leaves it open.
void SetWindowHeld(QWidget* Window, bool Held);
bool IsWindowHeld(const QObject* Window);

class THeldRequests : public QObject {
    Q_OBJECT
public:
    static THeldRequests& Instance();

    // A request answered 176: entered (held). Any result of its code kept before it is applied now,
    // so the entry may already be ended when this returns (Resolved has then been emitted).
    quint64 Hold(int RequestCode, int TraderID, const QString& Fixed);
    // A deferred result (43) of RequestCode; see the header's rules.
    void DeferredResult(int RequestCode, TRequestResult Result);
    // The sender saw the entry's outcome listed for its account: the entry ends (carried out). Its
    // own deferred result is still to come.
    void Listed(quint64 ID);

    // Whether an entry of this code and account (and Fixed, when given) is still held: a sender asks
    // this before it sends, and sends nothing while it is.
    bool IsHeld(int RequestCode, int TraderID, const QString& Fixed = QString()) const;
    // The earliest such entry, none when there is none.
    const THeldRequest* FindHeld(int RequestCode, int TraderID, const QString& Fixed = QString()) const;
    const THeldRequest* Find(quint64 ID) const;
    // Every entry still held, in the server's order.
    QList<THeldRequest> HeldEntries() const;

    // A login: one of another manager or server (Session differs from the last one's) starts a new
    // record: every held entry is abandoned (Abandoned) and the kept results are dropped. The same
    // manager on the same server keeps the record (the server still holds what it held).
    void SessionStarted(const QString& Session);
    // Empties the record (tests).
    void Clear();

Q_SIGNALS:
    // An entry was ended by a deferred result attributed to it (rrSuccess, or a refusal).
    void Resolved(quint64 ID, TRequestResult Result);
    // An entry was left by a new login's record: its outcome will not be told here.
    void Abandoned(quint64 ID);

private:
    THeldRequests() = default;
    THeldRequest* Entry(quint64 ID);
    // Attributes what the results of RequestCode received so far allow.
    void Attribute(int RequestCode);
    void End(THeldRequest& Entry, TRequestResult Result);

    struct TKeptResult {
        int RequestCode;
        TRequestResult Result;
    };
    QList<THeldRequest> FEntries;
    QList<TKeptResult> FKept;
    quint64 FNextID = 1;
    QString FSession;
    bool FHasSession = false;
};
