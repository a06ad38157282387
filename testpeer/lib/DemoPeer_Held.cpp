// The demo peer's plays of a request in the server's hands and of one carried out in part.
//
// "Query processing" (TDemoPlay::QueryProcessing, QueryProcessingCodes): the request gets result
// 176 and nothing else; its time later the peer carries it out (or refuses it: a refusal as told,
// or DeferredRefusal), pushes the other sessions their messages and the requester the deferred
// result 43 (value 0 the result byte, value 1 the request's code), then the requester's own
// messages DeferredListingGapMs after it, made anew from the account as it stands then.
// DeferredLastFirst tells two of one code last first, DeferredResultFirst sends the 43 ahead of its
// 176, DropAfterQueryProcessingMs drops the link after the 176, QueryProcessingLost drops it in place
// of the 176 (the 43 going to the manager's later sessions), DeferredTwice pushes every 43 twice,
// DeferredAgainAfterNextMs pushes it once more that long after the next 176 of its code,
// DeferredRefusedNth refuses one of them in its 43, ContraryDeferredResult makes the 43 tell the
// contrary of what was done, ClosedFirstByAnother has another party close a held close's position
// first, DeferredToManagerSessions pushes every 43 to the manager's sessions of the time; the link's
// plays (DemoPeer_Link.cpp) act on the deferred part as they act on a result.
// In part: a market order fills FillVolume of its volume, a close carries out PartClose of it, a new
// pending order half fills at once (HalfFillPending).

#include "DemoPeer_Context.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// A volume cut down to hundredths of a lot, the finest a fill gives.
double LotsDown(double Volume) {
    return Round(std::floor(Volume * 100 + 1e-6) / 100, 2);
}

// What a close carries out of Volume when the play closes only Share of it (outside (0, 1): all).
double PartOfClose(double Volume, double Share) {
    if (!(Share > 0 && Share < 1))
        return Volume;
    const double part = LotsDown(Volume * Share);
    return part > 0 ? part : Volume;
}

} // namespace

// What the peer holds of a request answered "Query processing".
struct TDemoPeer::TDeferred {
    TPeerSessionPtr Session;
    std::shared_ptr<const TBaseMessage> Request;
    std::optional<uint8_t> Refusal;
    int DelayMs = 0;
    // QueryProcessingLost, DeferredToManagerSessions: its 43 goes to the sessions of its manager
    // logged in when it is dealt with.
    bool ToManagerSessions = false;
    // DeferredLastFirst: the later request this one waits for, or the earlier one this one releases.
    std::shared_ptr<TDeferredPair> WaitFor, Release;
};

// Two requests of one code in the server's hands, the later one dealt with first (FLock).
struct TDemoPeer::TDeferredPair {
    bool PartnerCame = false;
    bool PartnerDone = false;
};

// A request in the server's hands once dealt with.
struct TDemoPeer::TDealt {
    uint8_t Result = cForbidden; // what was done: cSuccess, carried out
    uint8_t Told = cForbidden;   // what its 43 tells
    QByteArray Result43;
    TDemoMessage Message43;
    QList<QByteArray> Own; // the requester's messages, as made when the request was dealt with
    std::vector<std::pair<qsizetype, std::function<std::optional<TDemoMessage>(const TDemoDataSet&)>>>
        Remakes;
    bool DropAtResult = false, DropAfterResult = false;
};

std::optional<int> TDemoPeer::DeferredDelay(int Code) const {
    if (const auto it = FPlay.QueryProcessingCodes.find(Code); it != FPlay.QueryProcessingCodes.end())
        return it->second;
    if (FPlay.QueryProcessing && DeferredRequest(Code))
        return FPlay.QueryProcessingMs;
    return std::nullopt;
}

bool TDemoPeer::DeferredRequest(int Code) {
    switch (Code) {
    case 1066:
    case 1067:
    case 1039:
    case 1125:
    case 2008:
    case 2009:
    case 2060:
        return true;
    default:
        return false;
    }
}

int TDemoPeer::RequestAccount(const TBaseMessage& R) {
    switch (R.MessageCode) {
    case 1125: // the position first, then its account
        return I(R, 1);
    case 1044:
    case 1043: {
        const TDemoAccount* a = FData.AccountOfDeposit(I(R, 0));
        return a ? a->ID : 0;
    }
    case 1045:
    case 1042: {
        const TDemoAccount* a = FData.AccountOfDeal(I(R, 0));
        return a ? a->ID : 0;
    }
    default:
        return I(R, 0);
    }
}

TPeerReply TDemoPeer::HoldRequest(TContext& C, std::unique_lock<std::mutex>& Guard, int DeferredMs,
                                  int DelayMs, std::optional<uint8_t> Refusal) {
    // "Query processing": the request is in the server's hands, its result comes as message 43.
    auto job = std::make_shared<TDeferred>();
    job->Session = Shared(&C.Session);
    job->Request = C.R.CopyMessage();
    job->DelayMs = DeferredMs;
    const int account = RequestAccount(C.R);
    if (!Refusal && FPlay.DeferredRefusal != 0 &&
        (FPlay.DeferredRefusalAccount == 0 || FPlay.DeferredRefusalAccount == account))
        Refusal = FPlay.DeferredRefusal;
    if (++FHeldTaken == FPlay.DeferredRefusedNth && !Refusal)
        Refusal = FPlay.DeferredRefusedNthResult;
    job->Refusal = Refusal;
    job->ToManagerSessions = FPlay.DeferredToManagerSessions;
    if (FPlay.DeferredLastFirst && !FPlay.DeferredResultFirst) {
        // Paired in the order the requests came: the later one goes first.
        auto open = FOpenPairs.find(C.R.MessageCode);
        if (open == FOpenPairs.end()) {
            job->WaitFor = std::make_shared<TDeferredPair>();
            FOpenPairs[C.R.MessageCode] = job->WaitFor;
        } else {
            job->Release = open->second;
            job->Release->PartnerCame = true;
            FOpenPairs.erase(open);
            FWake.notify_all();
        }
    }
    if (FPlay.QueryProcessingLost && job->Session) {
        // Nothing reaches the requester: its link goes where the 176 would; the request is dealt with
        // at its time all the same.
        job->ToManagerSessions = true;
        C.State.Dropped = true;
        C.Reply.SendResult = false;
        C.Reply.CloseLink = true;
        Guard.unlock();
        C.Reply.Then = [this, job] { CarryOutLater(job); };
        LogLine(QString(), C.R, QStringLiteral("none"), QStringLiteral("(query processing lost with the link)"));
        return C.Reply;
    }
    const int dropMs = FPlay.DropAfterQueryProcessingMs;
    C.Reply.Result = 176;
    C.Reply.ResultDelayMs = std::max(DelayMs, FPlay.AnswerLateMs);
    const bool resultFirst = FPlay.DeferredResultFirst;
    const bool twice = FPlay.DeferredTwice;
    const int listingGapMs = FPlay.DeferredListingGapMs;
    Guard.unlock();
    if (resultFirst && job->Session) {
        // Dealt with at once: the 43 goes ahead of the 176, the requester's messages after it.
        const TDealt dealt = Deal(*job);
        C.Reply.Pushes = {dealt.Result43};
        if (twice)
            C.Reply.Pushes << dealt.Result43;
        C.Reply.PushesFirst = true;
        C.Reply.ResultDelayMs = std::max(C.Reply.ResultDelayMs, Play().ListingGapMs);
        C.Reply.Then = [this, job, dealt, listingGapMs] {
            PushAgainAfter176(job->Request->MessageCode);
            StartWorker([this, job, dealt, listingGapMs] {
                if (dealt.DropAtResult || !Sleep(listingGapMs))
                    return;
                if (dealt.DropAfterResult)
                    job->Session->Close();
                else
                    PushOwn(*job, dealt);
            });
        };
        Log(C.R, 176, "(query processing, its result sent first)");
        return C.Reply;
    }
    C.Reply.Then = [this, job, dropMs] {
        if (!job->Session)
            return;
        PushAgainAfter176(job->Request->MessageCode);
        CarryOutLater(job);
        if (dropMs > 0)
            StartWorker([this, job, dropMs] {
                if (!Sleep(dropMs))
                    return;
                {
                    std::lock_guard<std::mutex> lock(FLock);
                    FStates[job->Session.get()].Dropped = true;
                }
                job->Session->Close();
            });
    };
    Log(C.R, 176,
        dropMs > 0 ? QStringLiteral("(query processing, the link drops %1 ms after it)").arg(dropMs)
                   : QStringLiteral("(query processing)"));
    return C.Reply;
}

TDemoPeer::TDealt TDemoPeer::Deal(const TDeferred& Job) {
    std::unique_lock<std::mutex> guard(FLock);
    TSessionState& state = FStates[Job.Session.get()];
    TContext c(*this, *Job.Session, *Job.Request, state, FData.FindManager(state.ManagerID), FData);
    TDealt dealt;
    const TDemoPlay& play = FPlay;
    // What the 43 tells: what was done, unless the play tells the contrary.
    std::optional<uint8_t> told;
    TOutbox closedFirst;
    if (Job.Refusal) {
        dealt.Result = *Job.Refusal;
        c.LogNote = QStringLiteral("(refused as told)");
    } else if (play.ContraryDeferredResult == cSuccess) {
        told = cSuccess;
        c.LogNote = QStringLiteral("(not carried out, its 43 telling success as played)");
    } else if (c.Manager) {
        if (play.ClosedFirstByAnother)
            CloseFirstByAnother(*Job.Request, closedFirst);
        try {
            dealt.Result = Dispatch(c);
        } catch (const std::exception&) {
            dealt.Result = 160;
        }
        if (!closedFirst.empty())
            c.LogNote = QStringLiteral("(its position closed first by another party)");
        if (play.ContraryDeferredResult != 0 && dealt.Result == cSuccess) {
            told = play.ContraryDeferredResult;
            c.LogNote = QStringLiteral("(carried out, its 43 telling %1 as played)").arg(*told);
        }
    }
    if (dealt.Result != cSuccess) {
        c.Reply.Pushes.clear();
        c.OwnRemakes.clear();
        c.Outbox.clear();
    }
    // Where the 43 would go the link drops (the twin's play drops it in any case); or it drops
    // after the 43, in place of the requester's messages.
    dealt.DropAtResult = c.Reply.CloseLink || (dealt.Result == cSuccess && play.DropBeforeResult);
    dealt.DropAfterResult = !dealt.DropAtResult && dealt.Result == cSuccess && play.DropBeforeListing;
    if (dealt.DropAtResult || dealt.DropAfterResult)
        state.Dropped = true;
    TValueBlock deferred;
    dealt.Told = told.value_or(dealt.Result);
    deferred.Byte(dealt.Told);
    deferred.Int32(Job.Request->MessageCode);
    dealt.Message43 = MakeMessage(43, deferred);
    dealt.Result43 = Job.Session->BlockFrame(dealt.Message43.Code, dealt.Message43.Block);
    dealt.Own = c.Reply.Pushes;
    dealt.Remakes = std::move(c.OwnRemakes);
    guard.unlock();
    LogLine(QStringLiteral("deferred"), *Job.Request,
            c.NoResult ? QStringLiteral("none") : QString::number(told.value_or(dealt.Result)), c.LogNote);
    PushOutbox(closedFirst);
    for (auto& [session, frame] : c.Outbox)
        session->Push(frame);
    if (dealt.DropAtResult)
        Job.Session->Close();
    return dealt;
}

void TDemoPeer::PushOwn(const TDeferred& Job, const TDealt& Dealt) {
    QList<QByteArray> frames = Dealt.Own;
    {
        std::lock_guard<std::mutex> guard(FLock);
        for (const auto& [at, remake] : Dealt.Remakes)
            if (const std::optional<TDemoMessage> m = remake(FData))
                frames[at] = Job.Session->BlockFrame(m->Code, m->Block);
    }
    for (const QByteArray& frame : frames)
        Job.Session->Push(frame);
}

void TDemoPeer::PushResult43(const TDeferred& Job, const TDealt& Dealt) {
    QList<std::pair<TPeerSessionPtr, QByteArray>> To;
    bool Twice = false;
    {
        std::lock_guard<std::mutex> guard(FLock);
        Twice = FPlay.DeferredTwice;
        const bool again = FPlay.DeferredAgainAfterNextMs > 0;
        if (!Job.ToManagerSessions) {
            To.append({Job.Session, Dealt.Result43});
        } else {
            const int manager = FStates[Job.Session.get()].ManagerID;
            for (const TPeerSessionPtr& s : FServer.Sessions()) {
                const auto state = FStates.find(s.get());
                if (state != FStates.end() && manager != 0 && state->second.ManagerID == manager &&
                    !state->second.Dropped)
                    To.append({s, s->BlockFrame(Dealt.Message43.Code, Dealt.Message43.Block)});
            }
        }
        if (again)
            for (const auto& [Session, Frame] : To)
                FAgain43[Job.Request->MessageCode].push_back({Session, Frame, Job.Request, Dealt.Told});
    }
    for (const auto& [Session, Frame] : To) {
        Session->Push(Frame);
        if (Twice)
            Session->Push(Frame);
    }
}

void TDemoPeer::PushAgainAfter176(int Code) {
    std::vector<TAgain43> again;
    int ms = 0;
    {
        std::lock_guard<std::mutex> guard(FLock);
        ms = FPlay.DeferredAgainAfterNextMs;
        const auto it = FAgain43.find(Code);
        if (ms <= 0 || it == FAgain43.end())
            return;
        again = std::move(it->second);
        FAgain43.erase(it);
    }
    StartWorker([this, again = std::move(again), ms] {
        if (!Sleep(ms))
            return;
        for (const TAgain43& A : again) {
            if (A.Session->Push(A.Frame))
                LogLine(QStringLiteral("again"), *A.Request, QString::number(A.Told),
                        QStringLiteral("(its deferred result once more, %1 ms after the next 176 of its code)").arg(ms));
        }
    });
}

void TDemoPeer::CarryOutLater(std::shared_ptr<TDeferred> Job) {
    StartWorker([this, Job = std::move(Job)] {
        // The earlier request of a pair is released once its partner was told, or goes alone.
        struct TReleaseOnExit {
            TDemoPeer& Peer;
            std::shared_ptr<TDeferredPair> Pair;
            ~TReleaseOnExit() {
                if (!Pair)
                    return;
                {
                    std::lock_guard<std::mutex> guard(Peer.FLock);
                    Pair->PartnerDone = true;
                }
                Peer.FWake.notify_all();
            }
        } release{*this, Job->Release};
        if (Job->WaitFor) {
            std::unique_lock<std::mutex> lock(FLock);
            const bool came = FWake.wait_for(lock, std::chrono::milliseconds(cLoneDeferredMs),
                                             [&] { return FStopping || Job->WaitFor->PartnerCame; });
            if (FStopping)
                return;
            if (came) {
                FWake.wait(lock, [&] { return FStopping || Job->WaitFor->PartnerDone; });
                if (FStopping)
                    return;
            } else {
                const auto open = FOpenPairs.find(Job->Request->MessageCode);
                if (open != FOpenPairs.end() && open->second == Job->WaitFor)
                    FOpenPairs.erase(open);
            }
        }
        if (!Sleep(Job->DelayMs))
            return;
        const TDealt dealt = Deal(*Job);
        if (dealt.DropAtResult)
            return;
        const TDemoPlay play = Play();
        const bool listingFirst = play.Listing == TDemoPlay::lsFirst && !dealt.Own.isEmpty();
        if (listingFirst) {
            PushOwn(*Job, dealt);
            if (!Sleep(play.ListingGapMs))
                return;
        }
        PushResult43(*Job, dealt);
        if ((listingFirst && !dealt.DropAfterResult) || !Sleep(play.DeferredListingGapMs))
            return;
        if (dealt.DropAfterResult)
            Job->Session->Close();
        else
            PushOwn(*Job, dealt);
    });
}

void TDemoPeer::CloseFirstByAnother(const TBaseMessage& R, TOutbox& Out) {
    const bool closing = R.MessageCode == 1039 || (R.MessageCode == 1066 && B(R, 9) && I(R, 1) > 0);
    TDemoAccount* a = closing ? FData.FindAccount(I(R, 0)) : nullptr;
    if (!a)
        return;
    const auto it = std::find_if(a->Positions.begin(), a->Positions.end(),
                                 [&](const TDemoPosition& P) { return P.ID == I(R, 1); });
    if (it == a->Positions.end())
        return;
    // In full at the market, as another manager's close.
    const TDemoSymbol* s = FData.FindSymbol(it->Symbol);
    const double price = s ? (it->Type == 105 ? s->Bid : s->Ask) : it->OpenPrice;
    const int closedID = it->ID;
    FData.ClosePosition(*a, closedID, it->Volume, price);
    FClosedByAnother.push_back(closedID);
    QueueForGroup(a->GroupID, FData.AccountPositions(*a), FData.AccountOrders(*a), Out);
}

std::vector<int> TDemoPeer::ClosedByAnother() {
    std::lock_guard<std::mutex> guard(FLock);
    return FClosedByAnother;
}

QList<int> LoggedDeferredResults(const QString& LogFile, int Code) {
    QList<int> Found;
    QFile File(LogFile);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Found;
    const QString Head = QStringLiteral("deferred %1 [").arg(Code);
    for (const QString& Line : QString::fromUtf8(File.readAll()).split(QLatin1Char('\n')))
        if (Line.startsWith(Head)) {
            // What follows the values' closing bracket: " -> RESULT" and the note.
            const QString Outcome = Line.mid(Line.lastIndexOf(QStringLiteral("] -> ")) + 5);
            bool Number = false;
            const int Result = Outcome.section(QLatin1Char(' '), 0, 0).toInt(&Number);
            Found << (Number ? Result : -1);
        }
    return Found;
}

// ---------------------------------------------------------------------------------------------
// Carried out in part

double TDemoPeer::PlayedFillVolume(double Volume) const {
    if (FPlay.FillVolume > 0 && FPlay.FillVolume < 1) {
        // Part of the order fills, in hundredths of a lot; one too small to part fills whole.
        const double filled = LotsDown(Volume * FPlay.FillVolume);
        if (filled > 0)
            return filled;
    }
    return Volume;
}

double TDemoPeer::PlayedCloseVolume(double Volume) const {
    return PartOfClose(Volume, FPlay.PartClose);
}

void TDemoPeer::HalfFill(TContext& C, TDemoAccount& A, TDemoOrder& Placed, const TDemoSymbol& S,
                         bool InMoney) {
    // Half of it fills at once, as a fill does: a position carrying the order's ID.
    const double half = LotsDown(Placed.Volume / 2);
    const bool whole = !(half > 0);
    const TDemoPosition p = FillOf(Placed, S, whole ? Placed.Volume : half);
    if (whole) {
        C.Data.RemoveOrder(A, Placed.ID);
    } else {
        const double rest = Round(Placed.Volume - half, 2);
        if (InMoney)
            Placed.Amount = Round(Placed.Amount * rest / Placed.Volume, 2);
        Placed.Volume = rest;
    }
    C.Data.AddPosition(A, p);
    C.AccountChanged(A);
}
