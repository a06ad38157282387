/*
 * Keeps a second state-changing request of the same kind waiting while one is under way, unless
 * the manager agrees to send both, and follows requests left without an outcome. Gate sends or
 * keeps a request; Verdict enters it as open when the answer is 176 or was lost; DeferredResult,
 * Listed or BoundPassed ends it, and SyncGate then lets the next kept one go. The gate's
 * collections are shared between threads under FGateLock, while entries, questions and watches
 * belong to the main thread. Open entries are stored under the session and read back at the first
 * login.
 */
#include "HeldRequests.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "platform/PlatformTexts.h"
#include "windows/RequestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <set>

namespace {
// The dynamic property that carries the mark: SetWindowHeld writes it and IsWindowHeld reads it,
// so a window needs no member of its own for it.
const char* const cHeldProperty = "kelmHeldByServer";

// The requests that change something, with the value that carries the account (-1: none). A 176 to
// any other request (a listing, a page) holds nothing: the request is asked again.
struct TChangingRequest {
    int Code;
    // Zero-based index into the request's ListParameters: 1039 has 0, so its account is the first
    // parameter; 1044 has 1, so it is the second.
    int AccountValue;
    const char* Asked; // what it asks, named by what it is; %s: what it asks it of
};
// A row here is what puts a code under the gate, has its verdicts entered and lets it be read back
// from the store. A code must stand here once only, since the first match is taken. A text with %s
// gets its object from ObjectOf, so a new row of that form may need a case there too.
constexpr TChangingRequest cChangingRequests[] = {
    {1000, -1, "the deletion of option settings"},
    {1001, -1, "the change of option settings"},
    {1002, -1, "the new option settings"},
    {1031, -1, "the deletion of a holiday"},
    {1032, -1, "the change of a holiday"},
    {1033, -1, "the new holiday"},
    {1034, -1, "the new symbol group"},
    {1035, -1, "the change of a symbol group"},
    {1036, -1, "the deletion of a symbol group"},
    {1039, 0, "the close of %s"},
    {1040, -1, "the deletion of a symbol"},
    {1041, -1, "the new symbol"},
    {1042, -1, "the deletion of %s"},
    {1043, -1, "the deletion of a deposit"},
    {1044, 1, "the change of a deposit"},
    {1045, -1, "the change of %s"},
    {1046, -1, "the recovery of assets"},
    {1047, -1, "the new quote"},
    {1049, -1, "the new allowed IP address"},
    {1050, -1, "the change of an allowed IP address"},
    {1051, -1, "the deletion of an allowed IP address"},
    {1053, -1, "the new data feed"},
    {1054, -1, "the change of a data feed"},
    {1055, -1, "the deletion of a data feed"},
    {1056, -1, "the change of the main settings"},
    {1057, -1, "the server restart"},
    {1058, -1, "the recovery of a position"},
    {1062, 0, "the change"},
    {1063, 0, "the deposit"},
    {1066, 0, "the order"},
    {1067, 0, "the pending order"},
    {1070, -1, "the change of a symbol"},
    {1075, 0, "the deletion"},
    {1078, -1, "the new accounts"},
    {1082, -1, "the new group"},
    {1083, -1, "the deletion of a group"},
    {1084, -1, "the new manager"},
    {1085, -1, "the deletion of a manager"},
    {1086, -1, "the change of a manager"},
    {1089, -1, "the move of a manager between groups"},
    {1090, 0, "the move to a group"},
    {1091, -1, "the change of a group"},
    {1099, -1, "the change of a symbol's coverage settings"},
    {1106, -1, "the reload of the quote archive"},
    {1109, -1, "the deletion of an option deal"},
    {1110, -1, "the change of an option deal"},
    {1113, -1, "the reload of the archive of symbols"},
    {1114, -1, "the archive update from a file"},
    {1115, -1, "the clearing of the archive"},
    {1116, -1, "the archive update from a server"},
    {1117, -1, "the stop of the archive update"},
    {1118, -1, "the new operation"},
    {1119, 0, "the new option deal"},
    {1125, 1, "the change of %s"},
    {1145, -1, "the restore of accounts"},
    {1147, -1, "the symbol list import"},
    {1149, -1, "the restore of groups"},
    {1162, -1, "the move of accounts to a group"},
    {1164, -1, "the deletion of accounts"},
    {2003, -1, "the password change"},
    {2008, 0, "the change of %s"},
    {2009, 0, "the deletion of %s"},
    {2027, 1, "the change of %s"},
    {2060, 0, "the option"},
    {2066, 0, "the close of an option"},
    {2068, -1, "the change of the option type names"},
    {2078, 0, "the deletion of an option"},
    {2090, -1, "the new prototype server"},
    {2091, -1, "the change of a prototype server"},
    {2092, -1, "the deletion of a prototype server"},
};

// Gives a pointer into the constant table, good for the whole run, or null for a code that is not
// in it. Code 0, which callers pass when there is no message, finds nothing.
const TChangingRequest* ChangingRequest(int Code) {
    for (const TChangingRequest& R : cChangingRequests)
        if (R.Code == Code)
            return &R;
    return nullptr;
}

// Ended entries kept for their followers beyond this count are forgotten.
constexpr qsizetype cMaxEntries = 400;
// How long an entry waits for a word of the server.
constexpr qint64 cHeldBoundMs = 10 * 60 * 1000;
// The bound in force, which SetBoundMs can change. It also decides how long a refusal makes the
// next request of its kind ask first.
qint64 GBoundMs = cHeldBoundMs;
// At most this many requests are named in one notice; the rest are counted.
constexpr qsizetype cMaxNamed = 6;

// Wall-clock time rather than a running timer, so that it can be compared with the sending times
// read back from the store after a restart.
qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Also false while there is no application object, so a verdict that arrives then is not recorded.
bool OnMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The account a request is for, or 0 when unknown. A null request becomes code 0, whose index is
// -1, so the test ends before Request is used; an index past the end of the list gives 0 as well.
int AccountOf(const TBaseMessage* Request) {
    const int Value = THeldRequests::AccountValueOf(Request ? Request->MessageCode : 0);
    return Value >= 0 && Value < Request->ListParameters.size() ? Request->ListParameters[Value].Value.toInt() : 0;
}

// One line per request named, a few at most: the notice fits the screen.
QString NamedLines(const QStringList& Named) {
    // With eight names the first six are listed and the last line counts the other 8 - 6 = 2.
    QStringList Lines = Named.mid(0, cMaxNamed);
    if (Named.size() > cMaxNamed)
        Lines << PlatformTexts::FillS(cHRMore, {QString::number(Named.size() - cMaxNamed)});
    return Lines.join(QLatin1Char('\n'));
}

// What a request of Code asked it of: "position #28" where what it fixed names it, else the kind of
// record ("a position").
QString ObjectOf(int Code, const QString& Fixed) {
    // Reads the form HeldFixedText writes. With "position=0; order=31" the first part is passed
    // over because 0 names no record, and the second gives "order #31". Everything after the first
    // equals sign counts as the value.
    for (const QString& Part : Fixed.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QString Key = Part.section(QLatin1Char('='), 0, 0);
        const QString Value = Part.section(QLatin1Char('='), 1);
        if (Value.isEmpty() || Value == QStringLiteral("0"))
            continue;
        // Only these three keys name a record; other fields, such as a price, are passed over.
        if (Key == QStringLiteral("position") || Key == QStringLiteral("order") || Key == QStringLiteral("operation"))
            return Key + QStringLiteral(" #") + Value;
    }
    // No number was found, so the code alone tells the kind. 1042 and 1045 also have a %s in their
    // text and take the default.
    switch (Code) {
    case 1039:
    case 1125:
    case 2027: return QStringLiteral("a position");
    case 2008:
    case 2009: return QStringLiteral("an order");
    default: return QStringLiteral("an operation");
    }
}

} // namespace

void SetWindowHeld(QWidget* Window, bool Held) {
    if (Window)
        Window->setProperty(cHeldProperty, Held);
}

bool IsWindowHeld(const QObject* Window) {
    return Window && Window->property(cHeldProperty).toBool();
}

// Builds "name=value; name=value" in the order given. ObjectOf splits it at these same separators
// and IsHeld compares the whole text, so the names, their order and the number format must be the
// same when a request is described and when it is looked for.
QString HeldFixedText(std::initializer_list<std::pair<QString, QString>> Fields) {
    QStringList Parts;
    for (const auto& Field : Fields)
        Parts << Field.first + QLatin1Char('=') + Field.second;
    return Parts.join(QStringLiteral("; "));
}

// Built at the first call, which also installs the hooks, so nothing is gated before that. The
// timer and the queued calls run in the thread that makes this first call, which therefore has to
// be the main thread.
THeldRequests& THeldRequests::Instance() {
    static THeldRequests Record;
    return Record;
}

THeldRequests::THeldRequests() : FBound(new QTimer(this)) {
    FBound->setSingleShot(true);
    connect(FBound, &QTimer::timeout, this, &THeldRequests::BoundPassed);
    SetVerdictHook([](quint64 Serial, const TBaseMessage* Request, TRequestResult Result, bool Handled) {
        // The record is the main thread's: a verdict delivered elsewhere (a link without its main
        // thread, in tests) is nobody's.
        if (OnMainThread())
            Instance().Verdict(Serial, Request, Result, Handled);
    });
    // Runs in whatever thread sends the request; Gate therefore does its deciding under the lock
    // and leaves the telling to the main thread.
    SetSendGate([](std::unique_ptr<TCallbackedMessage>& Request, const TSendPush& Push) {
        return Instance().Gate(Request, Push);
    });
    // Runs when a request object is freed, whether it was sent or not. It ends in RequestFreed,
    // which takes FGateLock, so a gated request must never be destroyed while that lock is held.
    SetRequestEndHook([](quint64 Serial, int Code, bool Taken, bool Delivered) {
        if (IsChangingRequest(Code))
            Instance().RequestFreed(Serial, Code, Taken, Delivered);
    });
}

bool THeldRequests::IsChangingRequest(int RequestCode) {
    return ChangingRequest(RequestCode) != nullptr;
}

int THeldRequests::AccountValueOf(int RequestCode) {
    const TChangingRequest* R = ChangingRequest(RequestCode);
    return R ? R->AccountValue : -1;
}

// Names the kind without a number, since no fixed fields are at hand: 2008 gives "the change of an
// order". A code outside the table gets the general wording.
QString THeldRequests::AskedOf(int RequestCode) {
    const TChangingRequest* R = ChangingRequest(RequestCode);
    return R ? QString::fromLatin1(R->Asked).replace(QStringLiteral("%s"), ObjectOf(RequestCode, QString())) : cRWAskedRequest;
}

qint64 THeldRequests::BoundMs() {
    return GBoundMs;
}

// Zero or a negative value brings back the ten minutes. The timer is set anew because entries
// already waiting fall under the new bound at once.
void THeldRequests::SetBoundMs(qint64 Ms) {
    GBoundMs = Ms > 0 ? Ms : cHeldBoundMs;
    Instance().ArmBound();
}

void THeldRequests::SetStoreFile(const QString& Path) {
    FStore.SetPath(Path);
}

// Either hook may be empty: without Tell the notices are left out, and without Ask a kept request
// waits for its turn, or goes at once if it was kept only because of a refusal.
void THeldRequests::SetManagerHooks(TAsk Ask, std::function<void(const QString&)> Tell) {
    FAsk = std::move(Ask);
    FTell = std::move(Tell);
}

// ---------------------------------------------------------------------------------------------
// The gate

bool THeldRequests::Gate(std::unique_ptr<TCallbackedMessage>& Request, const TSendPush& Push) {
    // True tells the caller to send the request itself. False means the gate has taken it over
    // together with Push, which sends it later, and Request is then empty.
    const TBaseMessage* Message = Request->Request();
    const int Code = Message ? Message->MessageCode : 0;
    if (!IsChangingRequest(Code))
        return true;
    // Account and serial are read here because the request may be moved into FKept below and can
    // no longer be asked afterwards.
    const int TraderID = AccountOf(Message);
    const quint64 Serial = Request->Serial();
    const QDateTime Now = QDateTime::currentDateTime();
    {
        // The test and the entry into FOut or FKept happen under one lock; otherwise two threads
        // sending the same code could both find it free.
        std::lock_guard<std::mutex> Guard(FGateLock);
        // Busy goes by code alone, whatever the account, because a deferred result carries just a
        // code. An open entry, a request out without its verdict, or one already kept each closes
        // the gate; counting the kept ones stops a newcomer from overtaking them.
        const bool Busy = FOpenCodes[Code] > 0 ||
                          std::any_of(FOut.begin(), FOut.end(), [Code](const auto& O) { return O.second.Code == Code; }) ||
                          std::any_of(FKept.begin(), FKept.end(), [Code](const TKept& K) { return K.Code == Code; });
        // After a refusal only a deferred result told, the same kind for the same account asks first.
        const bool AfterRefusal =
            !Busy && std::any_of(FRefusals.begin(), FRefusals.end(), [&](const TRefusal& R) {
                // Here the account counts too. With the ten-minute bound a refusal nine minutes
                // old still makes the next request ask, and one exactly ten minutes old does not.
                return R.Code == Code && R.TraderID == TraderID && NowMs() - R.AtMs < GBoundMs;
            });
        if (!Busy && !AfterRefusal) {
            // Noted before the caller sends, so the next request of this code finds it busy from
            // this moment.
            FOut[Serial] = TOut{Code, TraderID, Now};
            return true;
        }
        // Marked while the lock is still held: once it is left, the main thread may take the
        // request out of FKept and clear the mark again.
        Request->MarkGated(true);
        FKept.push_back(TKept{std::move(Request), Push, Code, TraderID, Now, AfterRefusal});
    }
    // TellGated reads the entries and asks the manager, which is the main thread's business. Just
    // the serial is passed on, because the request may be gone by the time a queued call runs.
    if (OnMainThread())
        TellGated(Serial);
    else
        QMetaObject::invokeMethod(this, [this, Serial] { TellGated(Serial); }, Qt::QueuedConnection);
    return false;
}

// Tells why a kept request waits and puts the question whether to send it all the same. It looks
// the request up by serial each time, so it can be called again when the one ahead has changed.
void THeldRequests::TellGated(quint64 Serial) {
    const void* Mark = nullptr;
    int Code = 0;
    int TraderID = 0;
    bool AsksOnly = false;
    QDateTime Since;
    {
        // What is needed is copied out under the lock, because the element may be taken out of
        // FKept by another call as soon as the lock is left.
        std::lock_guard<std::mutex> Guard(FGateLock);
        const auto It = std::find_if(FKept.begin(), FKept.end(), [Serial](const TKept& K) { return K.Request->Serial() == Serial; });
        if (It == FKept.end())
            return;
        Mark = It->Request->Progress().get();
        Code = It->Code;
        TraderID = It->TraderID;
        AsksOnly = It->AsksOnly;
        Since = It->Since;
    }
    QString This = NamedRequest(Code, TraderID, QString(), QString(), Since);
    // It begins a sentence in both texts.
    if (!This.isEmpty())
        This[0] = This[0].toUpper();
    QString Text;
    QString Question;
    quint64 AheadEntry = 0;
    quint64 AheadSerial = 0;
    if (AsksOnly) {
        const auto R = std::find_if(FRefusals.begin(), FRefusals.end(),
                                    [&](const TRefusal& F) { return F.Code == Code && F.TraderID == TraderID; });
        if (R == FRefusals.end()) {
            Release(Code);
            return;
        }
        Text = PlatformTexts::FillS(cHRWaitsBehind, {This, R->Named});
        Question = PlatformTexts::FillS(cHRAskAfterRefusal, {R->Named, DeferredRefusalReason(R->Result), This});
    } else {
        // What it waits behind: the open entry of its code, else the request of its code still out.
        QString Ahead;
        // The first open entry of the code is named. Its ID is kept in AheadEntry so that
        // WithdrawUntrueQuestions can later tell whether the question still holds.
        for (const THeldRequest& E : FEntries)
            if (E.IsHeld() && E.RequestCode == Code) {
                Ahead = Named(E);
                AheadEntry = E.ID;
                break;
            }
        if (Ahead.isEmpty()) {
            // No entry is open, so a request sent but not answered yet is looked for; it has no
            // entry ID and is remembered by its serial.
            std::lock_guard<std::mutex> Guard(FGateLock);
            for (const auto& [OutSerial, O] : FOut)
                if (O.Code == Code) {
                    Ahead = PlatformTexts::FillS(cHROutWithoutVerdict,
                                                 {NamedRequest(O.Code, O.TraderID, QString(), QString(), O.Since)});
                    AheadSerial = OutSerial;
                    break;
                }
            // Nothing is out either, so it waits behind another kept request of its code. If none
            // is found, both Ahead values stay 0 and the question is not withdrawn for being
            // untrue.
            if (Ahead.isEmpty())
                for (const TKept& K : FKept)
                    if (K.Code == Code && K.Request->Serial() != Serial) {
                        Ahead = NamedRequest(K.Code, K.TraderID, QString(), QString(), K.Since);
                        AheadSerial = K.Request->Serial();
                        break;
                    }
        }
        Text = PlatformTexts::FillS(cHRWaitsBehind, {This, Ahead});
        Question = PlatformTexts::FillS(cHRAskSendAgain, {Ahead, This});
    }
    TRequestWait::GateChanged(Mark, true, Text);
    // Kept after a refusal, the question alone tells it.
    if (FTell && !AsksOnly)
        FTell(Text);
    if (!FAsk) {
        // Nobody to ask: one kept after a refusal goes (as before the rule), the rest wait their turn.
        if (AsksOnly)
            Force(Serial);
        return;
    }
    // A question about the one ahead is withdrawn once its text is untrue; one after a refusal stays.
    auto Open = std::make_shared<bool>(true);
    // Registered before FAsk is called, so that an answer given inside that call finds its element
    // and removes it.
    if (!AsksOnly)
        FAsked.push_back(TAsked{Serial, AheadEntry, AheadSerial, Open, {}});
    // "Yes" sends the request at once. "No" leaves an ordinary one in its queue, but drops one
    // that was kept because of a refusal.
    TWithdraw Withdraw = FAsk(Question, [this, Serial, AsksOnly, Open](bool Yes) {
        // Only the first answer counts: Open is shared with the FAsked element, and a question
        // already withdrawn or cleared has set it to false.
        if (!std::exchange(*Open, false))
            return;
        std::erase_if(FAsked, [&Open](const TAsked& A) { return A.Open == Open; });
        if (Yes) {
            Force(Serial);
            return;
        }
        if (!AsksOnly)
            return;
        // "No": nothing is sent.
        std::unique_ptr<TCallbackedMessage> Dropped;
        {
            std::lock_guard<std::mutex> Guard(FGateLock);
            const auto It = std::find_if(FKept.begin(), FKept.end(), [Serial](const TKept& K) { return K.Request->Serial() == Serial; });
            if (It == FKept.end())
                return;
            Dropped = std::move(It->Request);
            FKept.erase(It);
        }
        // The mark is read before the request is freed. The freeing itself stands outside the
        // locked block because it runs the end hook.
        const void* Mark = Dropped->Progress().get();
        Dropped.reset();
        TRequestWait::GateChanged(Mark, false, QString());
    });
    // The element is searched for again, because FAsk may have been answered already and the
    // element erased; Withdraw is then simply let go.
    for (TAsked& A : FAsked)
        if (A.Open == Open)
            A.Withdraw = std::move(Withdraw);
}

// Works in three steps: under the lock it picks out the questions whose text is no longer true,
// then it withdraws them, then it asks again for requests still kept. The last two run without the
// lock because TellGated takes it itself and a withdrawal is the asker's own code.
void THeldRequests::WithdrawUntrueQuestions() {
    std::vector<TWithdraw> Withdrawn;
    std::vector<quint64> Again;
    {
        std::lock_guard<std::mutex> Guard(FGateLock);
        // Serial 0 stands for no request and never counts as kept.
        const auto Kept = [this](quint64 Serial) {
            return Serial != 0 && std::any_of(FKept.begin(), FKept.end(),
                                              [Serial](const TKept& K) { return K.Request->Serial() == Serial; });
        };
        const auto StillAhead = [&](const TAsked& A) {
            if (!Kept(A.Serial))
                return false;
            // The question named an entry, so it stays true just as long as that entry is open.
            if (A.AheadEntry != 0) {
                const THeldRequest* E = Find(A.AheadEntry);
                return E && E->IsHeld();
            }
            // It named nothing: no text of it can turn untrue.
            if (A.AheadSerial == 0)
                return true;
            // Out without its verdict, it may be entered on its 176 (or its lost answer) meanwhile.
            return FOut.count(A.AheadSerial) > 0 || Kept(A.AheadSerial) ||
                   std::any_of(FEntries.begin(), FEntries.end(),
                               [&](const THeldRequest& E) { return E.Serial == A.AheadSerial && E.IsHeld(); });
        };
        // Open is set to false before Withdraw is called, so an answer set off by closing the
        // question has no effect.
        for (auto It = FAsked.begin(); It != FAsked.end();) {
            if (StillAhead(*It)) {
                ++It;
                continue;
            }
            *It->Open = false;
            if (It->Withdraw)
                Withdrawn.push_back(std::move(It->Withdraw));
            Again.push_back(It->Serial);
            It = FAsked.erase(It);
        }
    }
    for (const TWithdraw& W : Withdrawn)
        W();
    // Still kept (another of its code is ahead now): told what it waits behind, and asked again.
    for (const quint64 Serial : Again)
        TellGated(Serial);
}

// Sends a kept request even though its code may be busy. This is how two requests of one code can
// be out together, the case in which DeferredResult finds more than one candidate.
void THeldRequests::Force(quint64 Serial) {
    std::unique_ptr<TCallbackedMessage> Going;
    TSendPush Push;
    {
        std::lock_guard<std::mutex> Guard(FGateLock);
        const auto It = std::find_if(FKept.begin(), FKept.end(), [Serial](const TKept& K) { return K.Request->Serial() == Serial; });
        if (It == FKept.end())
            return;
        Going = std::move(It->Request);
        Push = std::move(It->Push);
        // Entered in FOut under the same lock that takes it out of FKept, so no other thread sees
        // the code as free in between. The time is now, when it really goes, not when it was first
        // kept.
        FOut[Serial] = TOut{It->Code, It->TraderID, QDateTime::currentDateTime()};
        FKept.erase(It);
    }
    // Read before the release below, which leaves Going empty.
    const void* Mark = Going->Progress().get();
    if (!Going->MarkGated(false)) {
        // Its waiter withdrew it meanwhile.
        Going.reset();
        return;
    }
    TRequestWait::GateChanged(Mark, false, QString());
    // Push becomes the owner. It is called without the lock, since sending may free the request
    // and so lead back to the gate.
    Push(Going.release());
}

// The queue moves first and the questions are judged after it, so a question about a request that
// has just gone is withdrawn and not left on the screen.
void THeldRequests::Release(int Code) {
    ReleaseKept(Code);
    WithdrawUntrueQuestions();
}

// Lets at most one live request of the code go and clears withdrawn ones on the way. With nothing
// under way and A (withdrawn), B and C kept, A is freed, B is sent, and C stays because B now
// makes the code busy.
void THeldRequests::ReleaseKept(int Code) {
    for (;;) {
        std::unique_ptr<TCallbackedMessage> Going;
        TSendPush Push;
        {
            std::lock_guard<std::mutex> Guard(FGateLock);
            const auto It = std::find_if(FKept.begin(), FKept.end(), [Code](const TKept& K) { return K.Code == Code; });
            if (It == FKept.end())
                return;
            // A withdrawn request is taken out even while the code is busy or a question is open,
            // since it will not be sent.
            const bool Withdrawn = It->Request->Progress() && It->Request->Progress()->load() == rpWithdrawn;
            const bool Busy = FOpenCodes[Code] > 0 ||
                              std::any_of(FOut.begin(), FOut.end(), [Code](const auto& O) { return O.second.Code == Code; });
            // One kept after a refusal leaves only by the manager's answer, and while it is the
            // first of its code those behind it wait too.
            if (!Withdrawn && (Busy || It->AsksOnly))
                return;
            Going = std::move(It->Request);
            Push = std::move(It->Push);
            // A withdrawn request is not entered, or the code would seem busy for something that
            // never went out.
            if (!Withdrawn)
                FOut[Going->Serial()] = TOut{It->Code, It->TraderID, QDateTime::currentDateTime()};
            FKept.erase(It);
        }
        const void* Mark = Going->Progress().get();
        if (!Going->MarkGated(false)) {
            // Cancelled while it waited: freed unsent (outside the lock: its end is told to the gate).
            Going.reset();
            continue;
        }
        TRequestWait::GateChanged(Mark, false, QString());
        Push(Going.release());
        return;
    }
}

// Called from whichever thread frees the request. The part under the lock settles the gate's
// record at once; entering and releasing are queued to the main thread.
void THeldRequests::RequestFreed(quint64 Serial, int Code, bool Taken, bool Delivered) {
    {
        std::lock_guard<std::mutex> Guard(FGateLock);
        const auto It = FOut.find(Serial);
        // Its verdict has already taken it out, or it was never let through. Nothing is released
        // here, so whoever frees a kept request has to call Release itself, as Withdrawn does.
        if (It == FOut.end())
            return;
        if (Taken && !Delivered) {
            // Sent, and its answer lost with the link: still in the server's hands as far as anyone knows.
            It->second.Lost = true;
        } else {
            // Never taken for sending, or answered: nothing of it is left at the server without an
            // outcome.
            FOut.erase(It);
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, Serial, Code] {
            bool Lost = false;
            TOut Out{};
            {
                std::lock_guard<std::mutex> Guard(FGateLock);
                // Looked up again because the verdict may have come between the two parts, in
                // which case the row is gone and there is nothing to enter.
                if (const auto It = FOut.find(Serial); It != FOut.end() && It->second.Lost) {
                    Lost = true;
                    Out = It->second;
                }
            }
            if (Lost) {
                // Entered before the FOut row is erased: the code stays busy first by the row and
                // then by the entry, with no gap in which a kept request could slip out.
                const quint64 ID = Enter(Serial, Code, Out.TraderID, QString(), THeldRequest::hsOut);
                if (THeldRequest* E = Entry(ID))
                    E->SentAt = Out.Since;
                std::lock_guard<std::mutex> Guard(FGateLock);
                FOut.erase(Serial);
            }
            // A deferred result parked for this serial has no verdict to wait for any more.
            FPending.erase(Serial);
            Release(Code);
        },
        Qt::QueuedConnection);
}

// Counts the open entries anew from the list, so it must be called after a state has changed. If
// 1039 had one open entry and now has none, the first kept 1039 request is let go.
void THeldRequests::SyncGate() {
    std::map<int, int> Open;
    for (const THeldRequest& E : FEntries)
        if (E.IsHeld())
            ++Open[E.RequestCode];
    std::set<int> Codes;
    {
        std::lock_guard<std::mutex> Guard(FGateLock);
        // A code that was open and is open no more. The lookup may add codes with a count of 0 to
        // Open, which the gate reads as free.
        for (const auto& [Code, Count] : FOpenCodes)
            if (Count > 0 && Open[Code] == 0)
                Codes.insert(Code);
        // The new counts must be in place before ReleaseKept runs, since it tests them and would
        // otherwise still find the code busy.
        FOpenCodes = std::move(Open);
    }
    for (const int Code : Codes)
        ReleaseKept(Code);
    // An entry that ended may be the one a question names, whether or not its code's gate opened.
    WithdrawUntrueQuestions();
}

// Called when a waiter has given up its request: frees the withdrawn ones of this code and lets
// the next one move up.
void THeldRequests::Withdrawn(int RequestCode) {
    std::list<TKept> Freed;
    {
        std::lock_guard<std::mutex> Guard(FGateLock);
        for (auto It = FKept.begin(); It != FKept.end();) {
            const auto& Progress = It->Request->Progress();
            // Taken before the splice, after which the element belongs to Freed and its successor
            // is no longer one of FKept.
            const auto Next = std::next(It);
            if (It->Code == RequestCode && Progress && Progress->load() == rpWithdrawn)
                Freed.splice(Freed.end(), FKept, It);
            It = Next;
        }
    }
    // Outside the lock: their end is told to the gate.
    Freed.clear();
    // Freeing a kept request does not open the gate by itself, because RequestFreed finds no FOut
    // row for it.
    Release(RequestCode);
}

int THeldRequests::GatedCount() const {
    std::lock_guard<std::mutex> Guard(FGateLock);
    return int(FKept.size());
}

// ---------------------------------------------------------------------------------------------
// The entries

void THeldRequests::Verdict(quint64 Serial, const TBaseMessage* Request, TRequestResult Result, bool Handled) {
    // Runs twice for each verdict: with Handled false before the sender gets it, when an entry is
    // made if needed, and with Handled true afterwards. In between, Delivering gives the sender
    // the entry's ID.
    const int Code = Request ? Request->MessageCode : 0;
    if (Handled) {
        // Ended by a result that came before its 176, and no sender took it up: the manager is told.
        if (const quint64 Early = std::exchange(FEndedEarly, 0); Early != 0 && Early == Delivering())
            if (const THeldRequest* E = Find(Early))
                TellEnded(*E);
        if (!FDelivering.isEmpty())
            FDelivering.removeLast();
        // The sender has dealt with this verdict, so the next kept request may go; if an entry is
        // still open for the code, ReleaseKept finds it busy and sends nothing.
        if (IsChangingRequest(Code))
            Release(Code);
        return;
    }
    quint64 Entered = 0;
    if (IsChangingRequest(Code)) {
        QDateTime Since = QDateTime::currentDateTime();
        bool Seen = false;
        {
            std::lock_guard<std::mutex> Guard(FGateLock);
            if (const auto It = FOut.find(Serial); It != FOut.end()) {
                Since = It->second.Since;
                FOut.erase(It);
            }
            // Erased as it is read: the sighting excuses just this one verdict.
            Seen = FSeenListed.erase(Serial) > 0;
        }
        // A lost answer of a request whose outcome its sender saw listed meanwhile leaves nothing out.
        // (Its request may have left the gate's list before this verdict is read: that is no sign.)
        if (Result == rrQueryProcessing || (Result == rrNoConnection && !Seen)) {
            // In the server's hands (176), or its answer lost half way: either way out without its outcome.
            // The link's end may have entered it already.
            const auto Known = std::find_if(FEntries.begin(), FEntries.end(),
                                            [Serial](const THeldRequest& E) { return E.Serial == Serial && E.IsHeld(); });
            // RequestFreed may have entered this serial first; a second entry would make two
            // candidates of one request, and its deferred result could no longer be placed.
            if (Known != FEntries.end()) {
                Entered = Known->ID;
            } else {
                // The state keeps the difference: hsHeld when the server said it has the request,
                // hsOut when only the link was lost. SeenListed ends just the second kind.
                Entered = Enter(Serial, Code, AccountOf(Request), QString(),
                                Result == rrQueryProcessing ? THeldRequest::hsHeld : THeldRequest::hsOut);
                if (THeldRequest* E = Entry(Entered))
                    E->SentAt = Since;
            }
        }
        // DeferredResult parked a result for this serial because the verdict was still to come.
        if (const auto P = FPending.find(Serial); P != FPending.end()) {
            const TRequestResult Pending = P->second;
            FPending.erase(P);
            if (THeldRequest* E = Entry(Entered)) {
                // Its deferred result came before its 176: it ends now; its sender reads it there.
                End(*E, Pending == rrSuccess ? THeldRequest::hsSucceeded : THeldRequest::hsRefused, Pending);
                // Remembered until the sender has had the verdict. Follow clears it when the
                // sender takes the entry up; otherwise the second call tells the manager.
                FEndedEarly = E->ID;
            } else {
                // The verdict was final, so no entry was made and the parked result cannot have
                // been this request's.
                LogInfo(QStringLiteral("THeldRequests: a deferred result %1 of request %2 came before a verdict %3: "
                                       "it was another request's")
                            .arg(int(Pending))
                            .arg(Code)
                            .arg(int(Result)));
                if (FTell)
                    FTell(PlatformTexts::FillS(cHRUnplaced, {ResultCodeText(Pending), AskedOf(Code)}));
            }
        }
    }
    // Put on the list even when it is 0, because the second call always removes one. It is a
    // stack, so a verdict delivered inside another finds its own entry.
    FDelivering << Entered;
}

// Enters a request directly as held. Its serial is 0, so no later verdict can be matched to it.
quint64 THeldRequests::Hold(int RequestCode, int TraderID, const QString& Fixed) {
    return Enter(0, RequestCode, TraderID, Fixed, THeldRequest::hsHeld);
}

quint64 THeldRequests::Delivering() const {
    return FDelivering.isEmpty() ? 0 : FDelivering.last();
}

quint64 THeldRequests::Enter(quint64 Serial, int RequestCode, int TraderID, const QString& Fixed, THeldRequest::TState State) {
    // At 400 entries the oldest one that is ended, awaits nothing and has no follower is dropped.
    // When there is none the list grows beyond the limit, since an entry still in use must not be
    // lost.
    while (FEntries.size() >= cMaxEntries) {
        const auto Old = std::find_if(FEntries.begin(), FEntries.end(),
                                      [](const THeldRequest& E) {
                                          return !E.IsHeld() && !E.AwaitsResult && !E.AwaitsListing && E.Followers == 0;
                                      });
        if (Old == FEntries.end())
            break;
        FEntries.erase(Old);
    }
    THeldRequest Entry;
    Entry.ID = FNextID++;
    Entry.Serial = Serial;
    Entry.RequestCode = RequestCode;
    Entry.TraderID = TraderID;
    Entry.Fixed = Fixed;
    Entry.SentAt = QDateTime::currentDateTime();
    Entry.State = State;
    FEntries << Entry;
    // Called once the entry is in the list, so its code counts as open. The ID is returned from
    // the local copy, as the list may have changed during these calls.
    SyncGate();
    Save();
    ArmBound();
    return Entry.ID;
}

// The sender adds what the bare request does not tell. It is saved again so that the entry can be
// named just as well after a restart.
void THeldRequests::Describe(quint64 ID, int TraderID, const QString& Fixed, const QString& Asked,
                             THeldRequest::TSender Sender) {
    THeldRequest* E = Entry(ID);
    if (!E)
        return;
    E->TraderID = TraderID;
    E->Fixed = Fixed;
    E->Asked = Asked;
    E->Sender = Sender;
    Save();
}

// A follower tells the outcome itself, so the general notices are held back while there is one.
// Each Follow needs its Unfollow, or the entry is never dropped from the list.
void THeldRequests::Follow(quint64 ID) {
    if (ID == FEndedEarly)
        FEndedEarly = 0;
    if (THeldRequest* E = Entry(ID))
        ++E->Followers;
}

void THeldRequests::Unfollow(quint64 ID) {
    THeldRequest* E = Entry(ID);
    if (E && E->Followers > 0)
        --E->Followers;
    // Nobody looks for its listing any more.
    if (E && E->Followers == 0 && std::exchange(E->AwaitsListing, false))
        ArmBound();
}

// After a success the entry stays a candidate for results of its code until its listing comes or
// the bound passes. Without a follower nobody would report the listing, so the call then does
// nothing.
void THeldRequests::AwaitListing(quint64 ID) {
    THeldRequest* E = Entry(ID);
    if (!E || E->State != THeldRequest::hsSucceeded || E->Followers == 0)
        return;
    E->AwaitsListing = true;
    ArmBound();
}

void THeldRequests::End(THeldRequest& Held, THeldRequest::TState State, TRequestResult Result) {
    // The state is set before SyncGate, which counts the entries still open. Both waits are
    // cleared here; a caller that still expects the request's own result has to set AwaitsResult
    // again afterwards.
    Held.State = State;
    Held.Result = Result;
    Held.AwaitsResult = false;
    Held.AwaitsListing = false;
    SyncGate();
    Save();
    ArmBound();
}

// The result names just a code, not a request, so it is placed by counting who could own it: none,
// and the manager is told; more than one, and nothing is ended; exactly one, and it is that one's.
void THeldRequests::DeferredResult(int RequestCode, TRequestResult Result) {
    // "Still in the server's hands" tells nothing new.
    if (Result == rrQueryProcessing)
        return;
    const qint64 Now = NowMs();
    QList<quint64> Entries;
    for (const THeldRequest& E : FEntries) {
        // Besides the open entries, those shown in a list but without their own result, and those
        // told as done but not listed yet, can still be the owner.
        if (E.RequestCode != RequestCode || !(E.IsHeld() || E.AwaitsResult || E.AwaitsListing))
            continue;
        // One read back after a restart is a candidate only within its bound.
        if (E.Restored && E.SentAt.toMSecsSinceEpoch() + GBoundMs < Now)
            continue;
        Entries << E.ID;
    }
    std::vector<quint64> Out;
    {
        std::lock_guard<std::mutex> Guard(FGateLock);
        // Lost rows are left out: the queued part of RequestFreed is about to turn them into
        // entries.
        for (const auto& [Serial, O] : FOut)
            if (O.Code == RequestCode && !O.Lost)
                Out.push_back(Serial);
    }
    // One open entry and one request still out make two, so the result is told as possibly
    // either's and both stay as they are.
    const qsizetype Candidates = Entries.size() + qsizetype(Out.size());
    if (Candidates == 0) {
        LogInfo(QStringLiteral("THeldRequests: a deferred result %1 of request %2 for no request this console holds")
                    .arg(int(Result))
                    .arg(RequestCode));
        if (FTell)
            FTell(PlatformTexts::FillS(cHRUnplaced, {ResultCodeText(Result), AskedOf(RequestCode)}));
        return;
    }
    if (Candidates > 1) {
        // Sent beside another after the manager's "Yes": whose it is cannot be told.
        QStringList Named;
        for (const quint64 ID : Entries)
            Named << this->Named(*Find(ID));
        if (!Out.empty())
            Named << PlatformTexts::FillS(cHROutWithoutVerdict, {AskedOf(RequestCode)});
        LogInfo(QStringLiteral("THeldRequests: a deferred result %1 of request %2 may be any of %3 requests' : it ends none")
                    .arg(int(Result))
                    .arg(RequestCode)
                    .arg(Candidates));
        if (FTell)
            FTell(PlatformTexts::FillS(cHRMayBeEither, {ResultCodeText(Result), NamedLines(Named)}));
        for (const quint64 ID : Entries)
            Q_EMIT MayBeResolved(ID, Result);
        return;
    }
    // The single candidate is a request still waiting for its verdict. The result is parked under
    // its serial, and Verdict picks it up.
    if (!Out.empty()) {
        // Its 176 may still come: it is told to that request then.
        FPending[Out.front()] = Result;
        return;
    }
    THeldRequest* E = Entry(Entries.first());
    if (E->AwaitsListing) {
        // Told carried out by a deferred result alone, its listing not come: one of the two results
        // may have been another request's. Told so; a refusal ends its wait, and the next of its
        // kind for the account asks first.
        LogInfo(QStringLiteral("THeldRequests: a deferred result %1 of request %2 after its success was told, "
                               "its listing not come")
                    .arg(int(Result))
                    .arg(RequestCode));
        // A second success changes nothing: the entry goes on waiting for its listing.
        if (Result == rrSuccess)
            return;
        // Set directly rather than through End, because the entry is no longer open and the gate's
        // counts do not change.
        E->AwaitsListing = false;
        E->State = THeldRequest::hsRefused;
        E->Result = Result;
        ArmBound();
        {
            std::lock_guard<std::mutex> Guard(FGateLock);
            FRefusals.removeIf([&](const TRefusal& R) { return Now - R.AtMs >= GBoundMs; });
            FRefusals << TRefusal{E->RequestCode, E->TraderID, Named(*E), Result, Now};
        }
        // Copied first, since a slot called by the signal may change the list and leave E pointing
        // at nothing.
        const quint64 ID = E->ID;
        if (FTell && E->Followers == 0 && E->Sender != THeldRequest::hsCopyTrading)
            FTell(PlatformTexts::FillS(cHRRefusedAfterSuccess, {Named(*E), DeferredRefusalReason(Result)}));
        Q_EMIT Resolved(ID, Result);
        return;
    }
    if (E->State == THeldRequest::hsListed) {
        // Listed already: its own result only adds what the server said.
        E->AwaitsResult = false;
        E->Result = Result;
        if (Result != rrSuccess && FTell && E->Sender != THeldRequest::hsCopyTrading)
            FTell(PlatformTexts::FillS(cHRRefused, {Named(*E), DeferredRefusalReason(Result)}));
        Save();
        return;
    }
    End(*E, Result == rrSuccess ? THeldRequest::hsSucceeded : THeldRequest::hsRefused, Result);
    // The next request of this code for this account that finds the code free is kept by Gate and
    // asked about. Refusals older than the bound are dropped on the way.
    if (Result != rrSuccess) {
        std::lock_guard<std::mutex> Guard(FGateLock);
        FRefusals.removeIf([&](const TRefusal& R) { return Now - R.AtMs >= GBoundMs; });
        FRefusals << TRefusal{E->RequestCode, E->TraderID, Named(*E), Result, Now};
    }
    const quint64 ID = E->ID;
    // Read before the signal, because a slot may unfollow the entry while it handles the result;
    // the manager would then be told a second time.
    const bool Unfollowed = E->Followers == 0;
    Q_EMIT Resolved(ID, Result);
    if (const THeldRequest* Ended = Find(ID); Ended && Unfollowed)
        TellEnded(*Ended);
}

// The request's effect was seen in a list, and Shown is the notice text for it. An entry that had
// its success is closed quietly; an open one ends here without the server's word.
void THeldRequests::Listed(quint64 ID, const QString& Shown) {
    THeldRequest* Held = Entry(ID);
    if (Held && Held->AwaitsListing) {
        // Its success shown: no result is its own any more.
        Held->AwaitsListing = false;
        Held->State = THeldRequest::hsListed;
        ArmBound();
        return;
    }
    if (!Held || !Held->IsHeld())
        return;
    Held->AwaitsResult = true;
    End(*Held, THeldRequest::hsListed, rrSuccess);
    // Looked up again, as End may let a kept request go and the old pointer need not hold after
    // that.
    Held = Entry(ID);
    // End has cleared this. Set again, it keeps the entry as the owner of its own deferred result,
    // which would otherwise be reported as belonging to no request.
    Held->AwaitsResult = true;
    if (Held->Followers == 0 && !Shown.isEmpty() && FTell && Held->Sender != THeldRequest::hsCopyTrading)
        FTell(PlatformTexts::FillS(cHRListed, {Named(*Held), Shown}));
    else if (Held->Followers == 0)
        TellEnded(*Held);
}

// Ends an open entry with no known outcome: rrQueryProcessing stays as its result, and neither a
// signal nor a notice is sent.
void THeldRequests::NotListed(quint64 ID) {
    THeldRequest* Held = Entry(ID);
    if (Held && Held->IsHeld())
        End(*Held, THeldRequest::hsAbandoned, rrQueryProcessing);
}

// An account of 0 on either side matches any account. One sighting ends one request: an open hsOut
// entry if there is one, else one still out in the gate.
void THeldRequests::SeenListed(int Code, int TraderID) {
    // Its sender told the outcome: it ends quietly, still the candidate for its own result.
    for (THeldRequest& E : FEntries)
        if (E.State == THeldRequest::hsOut && E.RequestCode == Code && (TraderID == 0 || E.TraderID == 0 || E.TraderID == TraderID)) {
            const quint64 ID = E.ID;
            End(E, THeldRequest::hsListed, rrSuccess);
            Entry(ID)->AwaitsResult = true;
            return;
        }
    {
        std::lock_guard<std::mutex> Guard(FGateLock);
        for (auto It = FOut.begin(); It != FOut.end(); ++It)
            if (It->second.Code == Code && (TraderID == 0 || It->second.TraderID == 0 || It->second.TraderID == TraderID)) {
                // Remembered by serial, so that a lost answer read later does not enter the
                // request although its outcome is known.
                FSeenListed.insert(It->first);
                FOut.erase(It);
                break;
            }
    }
    Release(Code);
}

// Check is given the data after each list and returns a notice once it finds the request's effect
// there. Whole tells it whether the account's lists are complete, without which something missing
// proves nothing.
void THeldRequests::Watch(quint64 ID, TListedCheck Check, bool Whole) {
    const THeldRequest* E = Entry(ID);
    if (E && E->IsHeld() && Check)
        FWatched.push_back({ID, std::move(Check), Whole});
}

void THeldRequests::Judge(const Structure::TData* Data, int ListedTraderID, TTradeList Listed) {
    if (ListedTraderID == -1 || Listed == TTradeList::Any) {
        Judge(Data);
        return;
    }
    // Collects which lists an account has sent since ListsBroken. After the positions alone its
    // watches stay incomplete; when the orders follow, in either order, they become whole.
    std::set<TTradeList>& Lists = FListedSince[ListedTraderID];
    Lists.insert(Listed);
    const bool Whole = Lists.contains(TTradeList::Positions) && Lists.contains(TTradeList::Orders);
    for (TWatched& W : FWatched)
        if (const THeldRequest* E = Entry(W.ID); Whole && E && E->TraderID == ListedTraderID)
            W.Whole = true;
    Judge(Data);
}

void THeldRequests::Judge(const Structure::TData* Data, bool AllWhole) {
    std::erase_if(FWatched, [this](const TWatched& W) {
        const THeldRequest* E = Entry(W.ID);
        return !E || !E->IsHeld();
    });
    // Stays set for later calls as well, and is done even when there is no data to check now.
    if (AllWhole)
        for (TWatched& W : FWatched)
            W.Whole = true;
    if (!Data)
        return;
    // Notices are gathered first and acted on afterwards, because Listed can send requests and
    // call hooks that may add watches while the loop is still running.
    std::vector<std::pair<quint64, QString>> Shown;
    for (const TWatched& W : FWatched)
        if (QString Notice = W.Check(*Data, W.Whole); !Notice.isEmpty())
            Shown.emplace_back(W.ID, std::move(Notice));
    for (const auto& [ID, Notice] : Shown) {
        std::erase_if(FWatched, [ID = ID](const TWatched& W) { return W.ID == ID; });
        Listed(ID, Notice);
    }
}

// The accounts with an open watch whose lists are not complete yet. Account 0 is left out, since
// it names none.
std::set<int> THeldRequests::WatchedAccounts() const {
    std::set<int> Accounts;
    for (const TWatched& W : FWatched)
        if (const THeldRequest* E = Find(W.ID); E && E->IsHeld() && E->TraderID != 0 && !W.Whole)
            Accounts.insert(E->TraderID);
    return Accounts;
}

// Both are set back together: the lists must arrive again before anything missing from them means
// something.
void THeldRequests::ListsBroken() {
    FListedSince.clear();
    for (TWatched& W : FWatched)
        W.Whole = false;
}

// Sets the single timer for the earliest end. With entries sent at 12:00 and 12:03, a ten-minute
// bound and the time 12:04, it fires after six minutes, at 12:10.
void THeldRequests::ArmBound() {
    qint64 Next = -1;
    for (const THeldRequest& E : FEntries)
        if (E.IsHeld() || E.AwaitsResult || E.AwaitsListing) {
            const qint64 At = E.SentAt.toMSecsSinceEpoch() + GBoundMs;
            Next = Next < 0 ? At : std::min(Next, At);
        }
    if (Next < 0) {
        FBound->stop();
        return;
    }
    // A moment already past becomes 0, so the timer fires as soon as the event loop runs; the
    // upper limit keeps the value within an int.
    FBound->start(int(std::clamp<qint64>(Next - NowMs(), 0, std::numeric_limits<int>::max())));
}

void THeldRequests::BoundPassed() {
    const qint64 Now = NowMs();
    QList<quint64> Lapsed;
    for (THeldRequest& E : FEntries) {
        if (E.SentAt.toMSecsSinceEpoch() + GBoundMs > Now)
            continue;
        // Listed, or told carried out: its own result, or its listing, is not waited for any more.
        E.AwaitsResult = false;
        E.AwaitsListing = false;
        if (E.IsHeld()) {
            // Set here and not through End, so that the gate is counted and the store written once
            // for all lapsed entries.
            E.State = THeldRequest::hsLapsed;
            Lapsed << E.ID;
        }
    }
    SyncGate();
    Save();
    for (const quint64 ID : Lapsed) {
        // Found again by ID, since the notices and signals of the round before may have changed
        // the list.
        const THeldRequest* E = Find(ID);
        if (!E)
            continue;
        // The bound is told in minutes: 600000 / 60000 gives "10", and a bound of 90000 would give
        // "1.5".
        if (FTell && E->Sender != THeldRequest::hsCopyTrading)
            FTell(PlatformTexts::FillS(cHRNoWord, {Named(*E), QString::number(GBoundMs / 60000.0, 'g', 3)}));
        Q_EMIT Abandoned(ID);
    }
    // The timer is single-shot and has just fired; entries sent later still need it.
    ArmBound();
}

// For ended entries only: every state other than hsRefused is told as carried out.
void THeldRequests::TellEnded(const THeldRequest& Entry) {
    // The copy trading tells its own in its journal.
    if (!FTell || Entry.Sender == THeldRequest::hsCopyTrading)
        return;
    if (Entry.State == THeldRequest::hsRefused)
        FTell(PlatformTexts::FillS(cHRRefused, {Named(Entry), DeferredRefusalReason(Entry.Result)}));
    else
        FTell(PlatformTexts::FillS(cHRCarriedOut, {Named(Entry)}));
}

QString THeldRequests::NamedRequest(int Code, int TraderID, const QString& Fixed, const QString& Asked,
                                    const QDateTime& SentAt) const {
    // Named by its code where the code says what it is; a window's own words otherwise.
    const TChangingRequest* Kind = ChangingRequest(Code);
    // Code 2008 with "order=31" gives "the change of order #31"; the account, when known, and the
    // sending time follow. The window's own words serve only for a code outside the table.
    QString Text = Kind ? QString::fromLatin1(Kind->Asked) : Asked.isEmpty() ? cRWAskedRequest : Asked;
    if (Text.contains(QStringLiteral("%s")))
        Text = PlatformTexts::FillS(Text, {ObjectOf(Code, Fixed)});
    if (TraderID != 0)
        Text += QLatin1Char(' ') + PlatformTexts::FillS(cHRForAccount, {QString::number(TraderID)});
    Text += QLatin1Char(' ') + PlatformTexts::FillS(cHRSentAt, {QLocale().toString(SentAt, QLocale::ShortFormat)});
    return Text;
}

QString THeldRequests::Named(const THeldRequest& Entry) const {
    return NamedRequest(Entry.RequestCode, Entry.TraderID, Entry.Fixed, Entry.Asked, Entry.SentAt);
}

// An empty Fixed asks for any open request of this code and account; otherwise the text must be
// equal to the letter.
bool THeldRequests::IsHeld(int RequestCode, int TraderID, const QString& Fixed) const {
    return std::any_of(FEntries.begin(), FEntries.end(), [&](const THeldRequest& E) {
        return E.IsHeld() && E.RequestCode == RequestCode && E.TraderID == TraderID && (Fixed.isEmpty() || E.Fixed == Fixed);
    });
}

const THeldRequest* THeldRequests::Find(quint64 ID) const {
    for (const auto& E : FEntries) {
        if (E.ID == ID)
            return &E;
    }
    return nullptr;
}

// The pointer holds just until the list changes. Code that sends, tells or emits in between has to
// look the entry up again by its ID.
THeldRequest* THeldRequests::Entry(quint64 ID) {
    for (auto& E : FEntries) {
        if (E.ID == ID)
            return &E;
    }
    return nullptr;
}

QList<THeldRequest> THeldRequests::HeldEntries() const {
    QList<THeldRequest> Held;
    for (const auto& E : FEntries) {
        if (E.IsHeld())
            Held << E;
    }
    return Held;
}

// Only remembered here: a login that fails leaves the entries of the present session untouched.
void THeldRequests::SessionTried(const QString& Session) {
    FTriedSession = Session;
}

void THeldRequests::LoginSucceeded() {
    const QString Session = FTriedSession;
    // The login's lists come now: a position or order not listed yet is not gone.
    ListsBroken();
    // The first login of this run: no session came before it, so what the store kept for this one
    // is read back.
    if (!FHasSession) {
        FHasSession = true;
        FSession = Session;
        LoadFor(Session);
        return;
    }
    // The same session again, as after a lost link: its open requests go on waiting.
    if (Session == FSession)
        return;
    // Another session: its results and lists say nothing about the old one's requests, so the open
    // ones are given up and all waits end.
    QList<quint64> Left;
    QStringList Unknown;
    for (auto& E : FEntries) {
        if (E.IsHeld()) {
            E.State = THeldRequest::hsAbandoned;
            Left << E.ID;
            // A window that followed it tells its own.
            if (E.Followers == 0 && E.Sender == THeldRequest::hsConsole)
                Unknown << Named(E);
        }
        E.AwaitsResult = false;
        E.AwaitsListing = false;
    }
    FPending.clear();
    {
        std::lock_guard<std::mutex> Guard(FGateLock);
        FRefusals.clear();
    }
    SyncGate();
    // Written off under the session that held them: told unknown now, they do not come back at its
    // next start.
    Save();
    FSession = Session;
    ArmBound();
    // Sent last, when the gate, the store and the session are already settled, so a slot finds the
    // new state.
    for (const quint64 ID : Left)
        Q_EMIT Abandoned(ID);
    if (!Unknown.isEmpty() && FTell)
        FTell(PlatformTexts::FillS(cHRLeftUnknown, {NamedLines(Unknown)}));
}

void THeldRequests::SessionStarted(const QString& Session) {
    SessionTried(Session);
    LoginSucceeded();
}

void THeldRequests::Save() const {
    // Before the first login there is no session to write the entries under.
    if (FStore.Path().isEmpty() || !FHasSession)
        return;
    // The full set of open entries is written each time, so one that has ended disappears from the
    // store by being left out.
    QList<THeldStoredEntry> Entries;
    for (const THeldRequest& E : FEntries)
        if (E.IsHeld())
            Entries << THeldStoredEntry{E.RequestCode, E.TraderID, E.Fixed, E.Asked, E.SentAt,
                                        E.Sender == THeldRequest::hsCopyTrading};
    // Told once: the store says nothing again while the same trouble lasts.
    if (const QString Problem = FStore.Save(FSession, Entries); !Problem.isEmpty()) {
        LogError(QStringLiteral("THeldRequests: ") + Problem);
        if (FTell)
            FTell(Problem);
    }
}

void THeldRequests::LoadFor(const QString& Session) {
    if (FStore.Path().isEmpty())
        return;
    // Only this manager's entries on this server, left by consoles that no longer run: another
    // manager's stay in the file for him, a console still running keeps its own.
    const THeldRequestsStore::TLoaded Loaded = FStore.Load(Session);
    if (!Loaded.Problem.isEmpty()) {
        LogError(QStringLiteral("THeldRequests: ") + Loaded.Problem);
        if (FTell)
            FTell(Loaded.Problem);
    }
    QStringList Restored;
    QStringList Unknown;
    const qint64 Now = NowMs();
    for (const THeldStoredEntry& S : Loaded.Entries) {
        // A code the table does not have cannot be gated or named, so its entry is dropped.
        if (!IsChangingRequest(S.RequestCode))
            continue;
        THeldRequest E;
        // A new ID of this run. The serial stays unset, so such an entry ends by a deferred
        // result, a listing or the bound, not by a verdict.
        E.ID = FNextID++;
        E.RequestCode = S.RequestCode;
        E.TraderID = S.TraderID;
        E.Fixed = S.Fixed;
        E.Asked = S.Asked;
        E.SentAt = S.SentAt;
        E.Sender = S.CopyTrading ? THeldRequest::hsCopyTrading : THeldRequest::hsConsole;
        E.Restored = true;
        // Counts as open, so a new request of the same code waits behind it until its outcome is
        // known or its bound passes.
        E.State = THeldRequest::hsOut;
        // Past its bound (or of no known time) it is waited for no more: its outcome is in the lists.
        if (!E.SentAt.isValid() || E.SentAt.toMSecsSinceEpoch() + GBoundMs <= Now) {
            if (E.Sender == THeldRequest::hsConsole)
                Unknown << Named(E);
            continue;
        }
        if (E.Sender == THeldRequest::hsConsole)
            Restored << Named(E);
        FEntries << E;
    }
    // Called after all entries are in, so the gate closes for their codes in one step.
    SyncGate();
    // Told once: what is kept now is only what still waits.
    Save();
    ArmBound();
    if (!FTell)
        return;
    if (!Restored.isEmpty())
        FTell(PlatformTexts::FillS(cHRRestored, {NamedLines(Restored)}));
    if (!Unknown.isEmpty())
        FTell(PlatformTexts::FillS(cHRLeftUnknown, {NamedLines(Unknown)}));
}

void THeldRequests::Clear() {
    std::list<TKept> Kept;
    {
        // Moved out under the lock and freed after it, because each freed request calls back into
        // RequestFreed, which takes the lock. FOut is empty by then, so nothing is entered for
        // them.
        std::lock_guard<std::mutex> Guard(FGateLock);
        Kept = std::move(FKept);
        FKept.clear();
        FOut.clear();
        FSeenListed.clear();
        FOpenCodes.clear();
        FRefusals.clear();
    }
    Kept.clear();
    // A question may still be on the screen; with Open false a later answer does nothing.
    for (const TAsked& A : FAsked)
        *A.Open = false;
    FAsked.clear();
    // FNextID is not set back, so an ID someone still holds from before cannot match a new entry.
    FEntries.clear();
    FWatched.clear();
    FListedSince.clear();
    FPending.clear();
    FSession.clear();
    FTriedSession.clear();
    FHasSession = false;
    FDelivering.clear();
    FEndedEarly = 0;
    FBound->stop();
    FStore.Restart();
}
