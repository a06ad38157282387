#include "HeldRequests.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "platform/PlatformTexts.h"
#include "windows/RequestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {
const char* const cHeldProperty = "kelmHeldByServer";

// The requests that change something, with the value that carries the account (-1: none). A 176 to
// any other request (a listing, a page) holds nothing: the request is asked again.
struct TChangingRequest {
    int Code;
    int AccountValue;
};
constexpr TChangingRequest cChangingRequests[] = {
    {1000, -1}, {1001, -1}, {1002, -1}, {1031, -1}, {1032, -1}, {1033, -1}, {1034, -1}, {1035, -1},
    {1036, -1}, {1039, 0},  {1040, -1}, {1041, -1}, {1042, -1}, {1043, -1}, {1044, 1},  {1045, -1},
    {1046, -1}, {1047, -1}, {1049, -1}, {1050, -1}, {1051, -1}, {1053, -1}, {1054, -1}, {1055, -1},
    {1056, -1}, {1057, -1}, {1058, -1}, {1062, 0},  {1063, 0},  {1066, 0},  {1067, 0},  {1070, -1},
    {1075, 0},  {1078, -1}, {1082, -1}, {1083, -1}, {1084, -1}, {1085, -1}, {1086, -1}, {1089, -1},
    {1090, 0},  {1091, -1}, {1099, -1}, {1106, -1}, {1109, -1}, {1110, -1}, {1113, -1}, {1114, -1},
    {1115, -1}, {1116, -1}, {1117, -1}, {1118, -1}, {1119, 0},  {1125, 1},  {1145, -1}, {1147, -1},
    {1149, -1}, {1162, -1}, {1164, -1}, {2003, -1}, {2008, 0},  {2009, 0},  {2027, 1},  {2060, 0},
    {2066, 0},  {2068, -1}, {2078, 0},  {2090, -1}, {2091, -1}, {2092, -1},
};

const TChangingRequest* ChangingRequest(int Code) {
    for (const TChangingRequest& R : cChangingRequests)
        if (R.Code == Code)
            return &R;
    return nullptr;
}

// At most this many results of one code wait to be attributed; more are a server repeating itself.
constexpr qsizetype cMaxKept = 8;
// The ways of giving the results to their candidates looked at before the record gives up deciding.
constexpr int cMaxAssignments = 20000;
// Ended entries kept for their repeats and followers beyond this count are forgotten.
constexpr qsizetype cMaxEntries = 400;

qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

void SetWindowHeld(QWidget* Window, bool Held) {
    if (Window)
        Window->setProperty(cHeldProperty, Held);
}

bool IsWindowHeld(const QObject* Window) {
    return Window && Window->property(cHeldProperty).toBool();
}

QString HeldFixedText(std::initializer_list<std::pair<QString, QString>> Fields) {
    QStringList Parts;
    for (const auto& Field : Fields)
        Parts << Field.first + QLatin1Char('=') + Field.second;
    return Parts.join(QStringLiteral("; "));
}

THeldRequests& THeldRequests::Instance() {
    static THeldRequests Record;
    return Record;
}

THeldRequests::THeldRequests() {
    SetVerdictHook([](quint64 Serial, const TBaseMessage* Request, TRequestResult Result, bool Handled) {
        // The record is the main thread's: a verdict delivered elsewhere (a link without its main
        // thread, in tests) is nobody's.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            Instance().Verdict(Serial, Request, Result, Handled);
    });
}

bool THeldRequests::IsChangingRequest(int RequestCode) {
    return ChangingRequest(RequestCode) != nullptr;
}

int THeldRequests::AccountValueOf(int RequestCode) {
    const TChangingRequest* R = ChangingRequest(RequestCode);
    return R ? R->AccountValue : -1;
}

QString THeldRequests::AskedOf(int RequestCode) {
    switch (RequestCode) {
    case 1066:
    case 1067:
        return cRWAskedOrder;
    case 1039:
        return cRWAskedClose;
    case 2008:
    case 2027:
    case 1125:
        return cRWAskedChange;
    case 2009:
    case 2078:
    case 1042:
    case 1043:
    case 1075:
    case 1109:
    case 1164:
        return cRWAskedDeletion;
    case 1063:
    case 1044:
    case 1045:
    case 1118:
        return cRWAskedDeposit;
    case 2060:
        return cRWAskedOption;
    default:
        return PlatformTexts::FillS(cRWAskedRequestCode, {QString::number(RequestCode)});
    }
}

void THeldRequests::SetStoreFile(const QString& Path) {
    FStoreFile = Path;
}

void THeldRequests::SetManagerHooks(std::function<void(const QString&, std::function<void(bool)>)> Ask,
                                    std::function<void(const QString&)> Tell) {
    FAsk = std::move(Ask);
    FTell = std::move(Tell);
}

void THeldRequests::Verdict(quint64 Serial, const TBaseMessage* Request, TRequestResult Result, bool Handled) {
    const int Code = Request ? Request->MessageCode : 0;
    if (Handled) {
        if (!FDelivering.isEmpty())
            FDelivering.removeLast();
        // Its sender follows it now: a result that came before its 176 is told to the sender.
        if (Code != 0 && std::any_of(FKept.begin(), FKept.end(), [Code](const TKeptResult& K) { return K.RequestCode == Code; }))
            Attribute(Code);
        return;
    }
    quint64 Entered = 0;
    if (Code != 0 && Result == rrQueryProcessing && IsChangingRequest(Code)) {
        int TraderID = 0;
        const int Value = AccountValueOf(Code);
        if (Value >= 0 && Value < Request->ListParameters.size())
            TraderID = Request->ListParameters[Value].Value.toInt();
        Entered = Enter(Serial, Code, TraderID, QString(), false);
    }
    FDelivering << Entered;
}

quint64 THeldRequests::Hold(int RequestCode, int TraderID, const QString& Fixed) {
    return Enter(0, RequestCode, TraderID, Fixed, true);
}

quint64 THeldRequests::Delivering() const {
    return FDelivering.isEmpty() ? 0 : FDelivering.last();
}

quint64 THeldRequests::Enter(quint64 Serial, int RequestCode, int TraderID, const QString& Fixed, bool Attributed) {
    // Ended entries nobody follows are kept a while for their repeats; not for ever.
    while (FEntries.size() >= cMaxEntries) {
        const auto Old = std::find_if(FEntries.begin(), FEntries.end(),
                                      [](const THeldRequest& E) { return !E.IsHeld() && E.Followers == 0; });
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
    FEntries << Entry;
    Save();
    if (Attributed)
        Attribute(RequestCode);
    return Entry.ID;
}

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

void THeldRequests::Follow(quint64 ID) {
    if (THeldRequest* E = Entry(ID))
        ++E->Followers;
}

void THeldRequests::Unfollow(quint64 ID) {
    THeldRequest* E = Entry(ID);
    if (E && E->Followers > 0)
        --E->Followers;
}

void THeldRequests::DeferredResult(int RequestCode, TRequestResult Result) {
    // "Still in the server's hands" tells nothing new.
    if (Result == rrQueryProcessing)
        return;
    TKeptResult Kept{RequestCode, Result, {}, TRequestsInFlight::Instance().OfCode(RequestCode)};
    const qint64 Now = NowMs();
    const qint64 Bound = TRequestWait::DefaultTimeoutMs();
    for (const THeldRequest& E : FEntries) {
        if (E.RequestCode != RequestCode || E.State == THeldRequest::hsAbandoned)
            continue;
        // Held; or ended: listed and waiting for its success, or a result that may be repeated.
        if (E.IsHeld() || Listening(E, Now, Bound) || Repeatable(E))
            Kept.Entries << E.ID;
    }
    if (Kept.Entries.isEmpty() && Kept.Serials.empty()) {
        LogInfo(QStringLiteral("THeldRequests: a deferred result %1 of request %2 can be for no request held or "
                               "sent: dropped")
                    .arg(int(Result))
                    .arg(RequestCode));
        return;
    }
    FKept << Kept;
    Attribute(RequestCode);
}

void THeldRequests::Listed(quint64 ID, const QString& Shown) {
    THeldRequest* Held = Entry(ID);
    if (!Held || !Held->IsHeld())
        return;
    Held->State = THeldRequest::hsListed;
    Held->Result = rrSuccess;
    Held->EndedAtMs = NowMs();
    Held->LastSentAtEnd = TRequestsInFlight::Instance().LastSent(Held->RequestCode);
    Save();
    if (Held->Followers == 0 && !Shown.isEmpty() && FTell && Held->Sender != THeldRequest::hsCopyTrading)
        FTell(PlatformTexts::FillS(cHRListed, {Named(*Held), Shown}));
    else if (Held->Followers == 0)
        TellEnded(*Held);
    // One held entry fewer may leave the results received one reading.
    Attribute(Held->RequestCode);
}

void THeldRequests::Watch(quint64 ID, TListedCheck Check, bool Whole) {
    const THeldRequest* E = Entry(ID);
    if (E && E->IsHeld() && Check)
        FWatched.push_back({ID, std::move(Check), Whole});
}

void THeldRequests::Judge(const Structure::TData* Data, int WholeTraderID, bool AllWhole) {
    std::erase_if(FWatched, [this](const TWatched& W) {
        const THeldRequest* E = Entry(W.ID);
        return !E || !E->IsHeld();
    });
    for (TWatched& W : FWatched)
        if (const THeldRequest* E = Entry(W.ID); AllWhole || (WholeTraderID != -1 && E->TraderID == WholeTraderID))
            W.Whole = true;
    if (!Data)
        return;
    std::vector<std::pair<quint64, QString>> Shown;
    for (const TWatched& W : FWatched)
        if (QString Notice = W.Check(*Data, W.Whole); !Notice.isEmpty())
            Shown.emplace_back(W.ID, std::move(Notice));
    for (const auto& [ID, Notice] : Shown) {
        std::erase_if(FWatched, [ID = ID](const TWatched& W) { return W.ID == ID; });
        Listed(ID, Notice);
    }
}

void THeldRequests::ListsBroken() {
    for (TWatched& W : FWatched)
        W.Whole = false;
}

void THeldRequests::Attribute(int RequestCode) {
    QList<std::pair<quint64, TRequestResult>> Ended;
    const qint64 Bound = TRequestWait::DefaultTimeoutMs();
    for (;;) {
        const qint64 Now = NowMs();
        QList<qsizetype> Ks;
        for (qsizetype I = 0; I < FKept.size(); ++I)
            if (FKept[I].RequestCode == RequestCode)
                Ks << I;
        if (Ks.isEmpty())
            break;
        if (Ks.size() > cMaxKept) {
            LogInfo(QStringLiteral("THeldRequests: too many deferred results of request %1: the oldest dropped")
                        .arg(RequestCode));
            FKept.removeAt(Ks.first());
            continue;
        }
        // The candidates: entries (held; listed, for a success; ended, for a repeat of its result)
        // and requests still out without a verdict.
        enum TKind { ckHeld, ckListed, ckRepeat, ckOut };
        struct TCandidate {
            TKind Kind;
            quint64 ID;     // entry or serial
            TRequestResult Result; // of a repeat
        };
        QList<TCandidate> Candidates;
        for (const THeldRequest& E : FEntries) {
            if (E.RequestCode != RequestCode || E.State == THeldRequest::hsAbandoned)
                continue;
            if (E.IsHeld())
                Candidates << TCandidate{ckHeld, E.ID, rrSuccess};
            else if (Listening(E, Now, Bound))
                Candidates << TCandidate{ckListed, E.ID, rrSuccess};
            else if (Repeatable(E))
                Candidates << TCandidate{ckRepeat, E.ID, E.Result};
        }
        QSet<quint64> Out;
        for (const qsizetype K : Ks)
            for (const quint64 Serial : FKept[K].Serials)
                if (TRequestsInFlight::Instance().Contains(Serial) && !Out.contains(Serial)) {
                    Out.insert(Serial);
                    Candidates << TCandidate{ckOut, Serial, rrSuccess};
                }
        auto Allowed = [&](const TKeptResult& K, const TCandidate& C) {
            if (C.Kind == ckOut)
                return std::find(K.Serials.begin(), K.Serials.end(), C.ID) != K.Serials.end();
            const THeldRequest* E = Find(C.ID);
            const bool Its = K.Entries.contains(C.ID) ||
                             (E->Serial != 0 && std::find(K.Serials.begin(), K.Serials.end(), E->Serial) != K.Serials.end());
            if (!Its)
                return false;
            switch (C.Kind) {
            case ckHeld: return true;
            case ckListed: return K.Result == rrSuccess;
            case ckRepeat: return K.Result == C.Result;
            default: return false;
            }
        };
        // A result that can be for nothing any more (its requests got other verdicts) is dropped.
        bool Dropped = false;
        for (const qsizetype K : Ks) {
            if (std::none_of(Candidates.begin(), Candidates.end(), [&](const TCandidate& C) { return Allowed(FKept[K], C); })) {
                LogInfo(QStringLiteral("THeldRequests: a deferred result %1 of request %2 is for no request any more: "
                                       "dropped")
                            .arg(int(FKept[K].Result))
                            .arg(RequestCode));
                FKept.removeAt(K);
                Dropped = true;
                break;
            }
        }
        if (Dropped)
            continue;
        // Every way of giving each result a candidate of its own: what holds in all of them is known.
        const qsizetype N = Ks.size();
        QList<qsizetype> Pick(N, -1);
        QList<bool> Used(Candidates.size(), false);
        // Per candidate: how often it was given a result, and whether always the same one.
        QList<int> Given(Candidates.size(), 0);
        QList<int> FirstResult(Candidates.size(), -1);
        QList<bool> Same(Candidates.size(), true);
        // Per result: the candidate it always went to (-1 before the first way, -2 when it varied).
        QList<qsizetype> Always(N, -1);
        int Ways = 0;
        bool GaveUp = false;
        std::function<void(qsizetype)> Walk = [&](qsizetype At) {
            if (GaveUp)
                return;
            if (At == N) {
                if (++Ways > cMaxAssignments) {
                    GaveUp = true;
                    return;
                }
                for (qsizetype R = 0; R < N; ++R) {
                    const qsizetype C = Pick[R];
                    ++Given[C];
                    const int Value = int(FKept[Ks[R]].Result);
                    if (FirstResult[C] == -1)
                        FirstResult[C] = Value;
                    else if (FirstResult[C] != Value)
                        Same[C] = false;
                    Always[R] = Always[R] == -1 ? C : (Always[R] == C ? C : -2);
                }
                return;
            }
            for (qsizetype C = 0; C < Candidates.size(); ++C) {
                if (Used[C] || !Allowed(FKept[Ks[At]], Candidates[C]))
                    continue;
                Used[C] = true;
                Pick[At] = C;
                Walk(At + 1);
                Used[C] = false;
            }
        };
        Walk(0);
        if (GaveUp)
            break;
        if (Ways == 0) {
            // No reading gives every result a request: the oldest is not believed.
            LogInfo(QStringLiteral("THeldRequests: the deferred results of request %1 fit no requests: the oldest "
                                   "dropped")
                        .arg(RequestCode));
            FKept.removeAt(Ks.first());
            continue;
        }
        // Entries given the same result in every way end with it; each takes one such result.
        QList<qsizetype> Taken;
        bool Progress = false;
        for (qsizetype C = 0; C < Candidates.size(); ++C) {
            if (Candidates[C].Kind == ckOut || Given[C] != Ways || !Same[C])
                continue;
            const TRequestResult Value = TRequestResult(FirstResult[C]);
            qsizetype Result = -1;
            for (qsizetype R = 0; R < N; ++R)
                if (!Taken.contains(Ks[R]) && FKept[Ks[R]].Result == Value && Allowed(FKept[Ks[R]], Candidates[C])) {
                    Result = Ks[R];
                    break;
                }
            if (Result < 0)
                continue;
            Taken << Result;
            Progress = true;
            THeldRequest* E = Entry(Candidates[C].ID);
            if (Candidates[C].Kind == ckHeld) {
                End(*E, Value);
                Ended << std::pair{E->ID, Value};
            } else if (Candidates[C].Kind == ckListed) {
                E->AwaitsResult = false;
                E->LastSentAtEnd = TRequestsInFlight::Instance().LastSent(E->RequestCode);
            } else {
                // The same result told again: it ends nothing.
                E->RepeatTaken = true;
                LogInfo(QStringLiteral("THeldRequests: the deferred result %1 of request %2 repeated: dropped")
                            .arg(int(Value))
                            .arg(RequestCode));
            }
        }
        std::sort(Taken.begin(), Taken.end(), std::greater<>());
        for (const qsizetype K : Taken)
            FKept.removeAt(K);
        if (!Progress)
            break;
    }
    if (!Ended.isEmpty())
        Save();
    // Told once the record is consistent: a receiver may look at it or hold a new request. Those no
    // window follows (as they ended) are told to the manager.
    QList<quint64> Unfollowed;
    for (const auto& [ID, Result] : Ended)
        if (const THeldRequest* E = Find(ID); E && E->Followers == 0)
            Unfollowed << ID;
    for (const auto& [ID, Result] : Ended)
        Q_EMIT Resolved(ID, Result);
    for (const quint64 ID : Unfollowed)
        if (const THeldRequest* E = Find(ID))
            TellEnded(*E);
}

void THeldRequests::End(THeldRequest& Held, TRequestResult Result) {
    Held.State = Result == rrSuccess ? THeldRequest::hsSucceeded : THeldRequest::hsRefused;
    Held.Result = Result;
    Held.AwaitsResult = false;
    Held.EndedAtMs = NowMs();
    Held.LastSentAtEnd = TRequestsInFlight::Instance().LastSent(Held.RequestCode);
}

bool THeldRequests::Listening(const THeldRequest& E, qint64 Now, qint64 Bound) {
    return E.State == THeldRequest::hsListed && E.AwaitsResult && E.EndedAtMs != 0 && Now - E.EndedAtMs <= Bound;
}

bool THeldRequests::Repeatable(const THeldRequest& E) {
    // A server repeats a result it pushed before anything else of its code could be answered: once a
    // request of the code went out after it, a result of the code is that request's.
    const bool Told = E.State == THeldRequest::hsSucceeded || E.State == THeldRequest::hsRefused ||
                      (E.State == THeldRequest::hsListed && !E.AwaitsResult);
    return Told && E.EndedAtMs != 0 && !E.RepeatTaken &&
           TRequestsInFlight::Instance().LastSent(E.RequestCode) == E.LastSentAtEnd;
}

void THeldRequests::TellEnded(const THeldRequest& Entry) {
    // The copy trading tells its own in its journal.
    if (!FTell || Entry.Sender == THeldRequest::hsCopyTrading)
        return;
    if (Entry.State == THeldRequest::hsRefused)
        FTell(PlatformTexts::FillS(cHRRefused, {Named(Entry), DeferredRefusalReason(Entry.Result)}));
    else
        FTell(PlatformTexts::FillS(cHRCarriedOut, {Named(Entry)}));
}

QString THeldRequests::Named(const THeldRequest& Entry) const {
    QString Text = Entry.Asked.isEmpty() ? AskedOf(Entry.RequestCode) : Entry.Asked;
    if (Entry.TraderID != 0)
        Text += QLatin1Char(' ') + PlatformTexts::FillS(cHRForAccount, {QString::number(Entry.TraderID)});
    Text += QLatin1Char(' ') +
            PlatformTexts::FillS(cHRSentAt, {QLocale().toString(Entry.SentAt, QLocale::ShortFormat)});
    return Text;
}

bool THeldRequests::MaySend(int RequestCode, int TraderID, std::function<void()> Send) {
    QList<quint64> Open;
    for (const THeldRequest& E : FEntries)
        if (E.IsHeld() && !E.Acknowledged && E.RequestCode == RequestCode && E.TraderID == TraderID)
            Open << E.ID;
    if (Open.isEmpty())
        return true;
    // One question at a time: a second press while it is open asks nothing more.
    const QPair<int, int> Key{RequestCode, TraderID};
    if (FAsking.contains(Key))
        return false;
    if (!FAsk) {
        LogInfo(QStringLiteral("THeldRequests: the server still holds request %1 for %2: nothing sent")
                    .arg(RequestCode)
                    .arg(TraderID));
        return false;
    }
    FAsking.insert(Key);
    const QString Question = PlatformTexts::FillS(cHRAskSendAgain, {Named(*Find(Open.first()))});
    FAsk(Question, [this, Open, Key, Send = std::move(Send)](bool Yes) {
        FAsking.remove(Key);
        if (!Yes)
            return;
        // Asked once: its outcome still ends it, but it is not asked about again.
        for (const quint64 ID : Open)
            if (THeldRequest* E = Entry(ID))
                E->Acknowledged = true;
        Save();
        if (Send)
            Send();
    });
    return false;
}

bool THeldRequests::IsHeld(int RequestCode, int TraderID, const QString& Fixed) const {
    return FindHeld(RequestCode, TraderID, Fixed) != nullptr;
}

const THeldRequest* THeldRequests::FindHeld(int RequestCode, int TraderID, const QString& Fixed) const {
    for (const auto& E : FEntries) {
        if (E.IsHeld() && E.RequestCode == RequestCode && E.TraderID == TraderID &&
            (Fixed.isEmpty() || E.Fixed == Fixed))
            return &E;
    }
    return nullptr;
}

const THeldRequest* THeldRequests::Find(quint64 ID) const {
    for (const auto& E : FEntries) {
        if (E.ID == ID)
            return &E;
    }
    return nullptr;
}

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

void THeldRequests::SessionTried(const QString& Session) {
    FTriedSession = Session;
}

void THeldRequests::LoginSucceeded() {
    const QString Session = FTriedSession;
    if (!FHasSession) {
        FHasSession = true;
        FSession = Session;
        LoadFor(Session);
        return;
    }
    if (Session == FSession)
        return;
    FSession = Session;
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
        E.EndedAtMs = 0;
    }
    FKept.clear();
    Save();
    for (const quint64 ID : Left)
        Q_EMIT Abandoned(ID);
    if (!Unknown.isEmpty() && FTell)
        FTell(PlatformTexts::FillS(cHRLeftUnknown, {Unknown.join(QStringLiteral("; "))}));
}

void THeldRequests::SessionStarted(const QString& Session) {
    SessionTried(Session);
    LoginSucceeded();
}

void THeldRequests::Save() const {
    if (FStoreFile.isEmpty() || !FHasSession)
        return;
    QJsonArray Entries;
    for (const THeldRequest& E : FEntries) {
        if (!E.IsHeld())
            continue;
        Entries.append(QJsonObject{{QStringLiteral("code"), E.RequestCode},
                                   {QStringLiteral("account"), E.TraderID},
                                   {QStringLiteral("fixed"), E.Fixed},
                                   {QStringLiteral("asked"), E.Asked},
                                   {QStringLiteral("sent"), E.SentAt.toString(Qt::ISODate)},
                                   {QStringLiteral("copytrading"), E.Sender == THeldRequest::hsCopyTrading},
                                   {QStringLiteral("acknowledged"), E.Acknowledged}});
    }
    QDir().mkpath(QFileInfo(FStoreFile).absolutePath());
    QSaveFile File(FStoreFile);
    if (!File.open(QIODevice::WriteOnly) ||
        File.write(QJsonDocument(QJsonObject{{QStringLiteral("session"), FSession},
                                             {QStringLiteral("entries"), Entries}})
                       .toJson()) < 0 ||
        !File.commit())
        LogError(QStringLiteral("THeldRequests: the held requests could not be kept in ") + FStoreFile + QStringLiteral(": ") +
                 File.errorString());
}

void THeldRequests::LoadFor(const QString& Session) {
    if (FStoreFile.isEmpty())
        return;
    QFile File(FStoreFile);
    // Bounded: the record holds at most a few hundred entries.
    if (!File.open(QIODevice::ReadOnly) || File.size() > 4 * 1024 * 1024)
        return;
    const QJsonObject Stored = QJsonDocument::fromJson(File.readAll()).object();
    File.close();
    const QJsonArray Entries = Stored.value(QStringLiteral("entries")).toArray();
    QStringList Named;
    const bool Same = Stored.value(QStringLiteral("session")).toString() == Session;
    for (const QJsonValue& V : Entries) {
        const QJsonObject O = V.toObject();
        THeldRequest E;
        E.RequestCode = O.value(QStringLiteral("code")).toInt();
        if (!IsChangingRequest(E.RequestCode))
            continue;
        E.ID = FNextID++;
        E.TraderID = O.value(QStringLiteral("account")).toInt();
        E.Fixed = O.value(QStringLiteral("fixed")).toString();
        E.Asked = O.value(QStringLiteral("asked")).toString();
        E.SentAt = QDateTime::fromString(O.value(QStringLiteral("sent")).toString(), Qt::ISODate);
        E.Sender = O.value(QStringLiteral("copytrading")).toBool() ? THeldRequest::hsCopyTrading : THeldRequest::hsConsole;
        E.Acknowledged = O.value(QStringLiteral("acknowledged")).toBool();
        E.Restored = true;
        if (!Same) {
            Named << this->Named(E);
            continue;
        }
        if (E.Sender == THeldRequest::hsConsole)
            Named << this->Named(E);
        FEntries << E;
    }
    if (!Same)
        Save();
    if (!Named.isEmpty() && FTell)
        FTell(PlatformTexts::FillS(Same ? cHRRestored : cHRLeftUnknown, {Named.join(QStringLiteral("; "))}));
}

void THeldRequests::Clear() {
    FEntries.clear();
    FKept.clear();
    FWatched.clear();
    FSession.clear();
    FTriedSession.clear();
    FHasSession = false;
    FDelivering.clear();
    FAsking.clear();
}
