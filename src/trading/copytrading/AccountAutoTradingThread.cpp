/*
 * Turns the latest snapshot of wanted positions of one account into open and close requests, and
 * keeps each unfinished command until its outcome is known. A pass of Execute takes the snapshot,
 * reconciles it with FCommands and walks the commands one by one; the host and the record of held
 * requests are used in main-thread steps through Synchronize, with the waiting done on this
 * thread. A command whose answer is lost is marked unconfirmed and compared with the account's
 * positions before it is sent again, and one the server holds is followed by its entry's ID.
 * FBindingsLock guards which position copies which outside one, FCommandsLock the commands; where
 * one is taken inside the other, FBindingsLock comes first.
 */
#include "trading/copytrading/AccountAutoTradingThread.h"

#include "ClientLayer/LogUnit.h"
#include "model/Structure.h"
#include "trading/copytrading/AutoTradingAnswerSlot.h"
#include "trading/copytrading/AutoTradingHost.h"
#include "windows/HeldRequests.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

namespace AutoTrading {

// --- TAutoTradingWorker ---

TAutoTradingWorker::~TAutoTradingWorker() {
    // By now the derived part of the object is gone, so a derived class has to end the thread in
    // its own destructor, while the members its Execute uses still exist. This join then finds
    // nothing left to do.
    WaitFor();
}

void TAutoTradingWorker::Start(const QString& Name) {
    if (FThread.joinable()) {
        return;
    }
    FThread = std::thread([this, Name] {
        QThread::currentThread()->setObjectName(Name);
        Execute();
    });
}

void TAutoTradingWorker::Terminate() {
    {
        // The flag changes under the lock Sleep waits with. Otherwise it could be set between
        // Sleep's test and its wait, and the wake-up would be lost until the full pause had
        // passed.
        std::lock_guard<std::mutex> Guard(FLock);
        FTerminated.store(true);
    }
    FToken->Cancel();
    FWake.notify_all();
}

void TAutoTradingWorker::WaitFor() {
    // Terminate is virtual, so a derived class also cancels what its own loop depends on. A second
    // call is harmless since the thread is no longer joinable, but the worker must not call this
    // itself: it would join its own thread.
    Terminate();
    if (FThread.joinable()) {
        FThread.join();
    }
}

bool TAutoTradingWorker::Sleep(int Ms) {
    std::unique_lock<std::mutex> Guard(FLock);
    // True when the whole pause passed, false as soon as the worker is terminated, which is why
    // callers leave their loops on false.
    return !FWake.wait_for(Guard, std::chrono::milliseconds(Ms), [this] { return FTerminated.load(); });
}

bool TAutoTradingWorker::Synchronize(const std::function<void()>& Call) {
    // After termination Call is not run. Callers therefore give their result variables a starting
    // value that means "not known" and read them without relying on Call.
    return !Terminated() && RunOnMainThread(Call, FToken);
}

// --- TAccountAutoTradingThread ---

namespace {

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* ActionName(TTradeOperation Action) {
    switch (Action) {
    case tpOpen:
        return "tpOpen";
    case tpClose:
        return "tpClose";
    default:
        return "tpNoAction";
    }
}

// A binding whose copy was closed outside copy trading (by hand, a stop-out, the server) waits for a
// copy again: the outside position's next copy binds to it.
bool IsBoundToOpen(const TKelmPositionData& Binding, const std::vector<TAccountPosition>& Open) {
    return Binding.PositionID > 0 && std::any_of(Open.begin(), Open.end(), [&](const TAccountPosition& P) {
               return P.ID == Binding.PositionID;
           });
}

bool IsPositionOfCommand(const TAccountPosition& Position, std::int64_t MTID, const TTradeCommandData& Command) {
    // Volumes are whole units, so equality is exact: 0.1 lot is 100 units. A position bound to
    // nothing has the outside ID -1 and so matches a command that carries -1 as well.
    return MTID == Command.MTPositionID && Position.Symbol == Command.Symbol &&
           Position.OperationType == Command.OperationType && Position.VolumeUnits == Command.VolumeUnits;
}

constexpr int cOpenRequest = 1066;
constexpr int cCloseRequest = 1039;

// What an open or a close fixed, as the record of held requests compares it.
QString OpenFixed(const TTradeCommandData& Command) {
    // HeldOpenMayOwn reads these keys back by name, and UnfollowedHeld compares the whole text. A
    // changed key, order or number format would stop entries recorded earlier from being
    // recognised.
    return HeldFixedText({{QStringLiteral("symbol"), Command.Symbol},
                          {QStringLiteral("side"), Command.OperationType},
                          {QStringLiteral("units"), QString::number(Command.VolumeUnits)}});
}

QString CloseFixed(int PositionID) {
    return HeldFixedText({{QStringLiteral("position"), QString::number(PositionID)}});
}

QString PositionOpenFixed(const TAccountPosition& P) {
    return HeldFixedText({{QStringLiteral("symbol"), P.Symbol},
                          {QStringLiteral("side"), P.OperationType},
                          {QStringLiteral("units"), QString::number(P.VolumeUnits)}});
}

// Whether an open entry of the record may have opened the position: of its account, and nothing it
// fixed differs. What fixed nothing known (its answer lost) may have opened any. A window's order
// names its side by number and its volume in lots, which the server may fill otherwise: not compared.
bool HeldOpenMayOwn(const THeldRequest& Entry, int AccountID, const TAccountPosition& P) {
    // An entry with TraderID 0 does not say whose it is, so it counts as a possible owner for this
    // account too.
    if (Entry.RequestCode != cOpenRequest || (Entry.TraderID != 0 && Entry.TraderID != AccountID)) {
        return false;
    }
    // Example: "symbol=EURUSD; side=Sell; units=100" against a Buy of 100 units of EURUSD fails at
    // the side and gives false. An empty text has no parts, skips the loop and gives true.
    for (const QString& Part : Entry.Fixed.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QString Key = Part.section(QLatin1Char('='), 0, 0);
        const QString Value = Part.section(QLatin1Char('='), 1);
        const bool Buy = P.OperationType == QLatin1String("Buy");
        if ((Key == QLatin1String("symbol") && Value != P.Symbol) ||
            (Key == QLatin1String("units") && Value != QString::number(P.VolumeUnits)) ||
            (Key == QLatin1String("side") &&
             (((Value == QLatin1String("Buy") || Value == QLatin1String("105")) && !Buy) ||
              ((Value == QLatin1String("Sell") || Value == QLatin1String("104")) && Buy)))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Runs before the worker is started, so bindings and commands are filled without their locks. A
// bindings file that does not load is logged and the thread still goes to work with what it has.
TAccountAutoTradingThread::TAccountAutoTradingThread(IAutoTradingHost& Host, int IDOfAccount, int VolumeCoefficient,
                                                     TAutoTradingOptions Options)
    : AccountID(IDOfAccount), FHost(Host), FOptions(std::move(Options)), FCoefficient(VolumeCoefficient),
      FSlot(std::make_shared<TAutoTradingAnswerSlot>()),
      FAutotradingBindingFilePath(AutoTrading::BindingFilePath(FOptions.BindingsFolder, IDOfAccount)) {
    QStringList Refused;
    QString Error;
    if (!LoadBindingsFile(FAutotradingBindingFilePath, FMTPositionsBindingArray, Refused, Error)) {
        LogError(QStringLiteral("TAccountAutoTradingThread.LoadBindings"), Error);
    }
    for (const QString& Line : Refused) {
        LogInfo(QStringLiteral("TAccountAutoTradingThread.LoadBindings: %1 %2").arg(FAutotradingBindingFilePath, Line));
    }
    // Positions already open become commands with nothing to do. The first reconciliation then has
    // something to compare the file with; otherwise a wanted position that is already there would
    // look missing.
    if (const std::optional<std::vector<TAccountPosition>> Positions = FHost.AccountPositions(AccountID)) {
        for (const TAccountPosition& Position : *Positions) {
            TTradeCommandData Command;
            Command.Symbol = Position.Symbol;
            Command.VolumeUnits = Position.VolumeUnits;
            Command.OperationType = Position.OperationType;
            Command.MTPositionID = FMTPositionsBindingArray.GetMTIDByKelmID(Position.ID);
            Command.Action = tpNoAction;
            FCommands.push_back(Command);
        }
    }
    // The record's verdicts on the entries this thread follows, kept for the thread to take.
    FRecordWatch = std::make_unique<QObject>();
    // The search for a follower and the note in FResolved happen under both locks, so a command
    // cannot change its HeldID in between. A verdict on an entry that no command follows yet is
    // not kept; FollowHeld then asks the record itself.
    const auto Keep = [this](quint64 ID, std::optional<TRequestResult> Result) {
        std::scoped_lock Guard(FCommandsLock, FResolvedLock);
        if (std::any_of(FCommands.begin(), FCommands.end(), [ID](const TTradeCommandData& C) { return C.HeldID == ID; }))
            FResolved[ID] = Result;
    };
    // FRecordWatch is the context object of both connections: they end when it is destroyed, which
    // matters because Keep holds a bare this.
    QObject::connect(&THeldRequests::Instance(), &THeldRequests::Resolved, FRecordWatch.get(),
                     [Keep](quint64 ID, TRequestResult Result) { Keep(ID, Result); });
    QObject::connect(&THeldRequests::Instance(), &THeldRequests::Abandoned, FRecordWatch.get(),
                     [Keep](quint64 ID) { Keep(ID, std::nullopt); });
}

TAccountAutoTradingThread::~TAccountAutoTradingThread() {
    WaitFor();
}

void TAccountAutoTradingThread::Terminate() {
    FPositionsQueue.Cancel();
    TAutoTradingWorker::Terminate();
}

quint64 TAccountAutoTradingThread::SystemID() const {
    return FSystemID.load();
}

std::int64_t TAccountAutoTradingThread::NowMs() const {
    // Never 0: a LastSendedTime of 0 means "not sent".
    return std::max<std::int64_t>(1, FOptions.NowMs ? FOptions.NowMs() : SteadyMs());
}

TTradeCommands TAccountAutoTradingThread::Commands() const {
    std::lock_guard<std::mutex> Guard(FCommandsLock);
    return FCommands;
}

TAutotradingMTPositionsBindingArray TAccountAutoTradingThread::Bindings() const {
    std::lock_guard<std::mutex> Guard(FBindingsLock);
    return FMTPositionsBindingArray;
}

// Change runs with FCommandsLock held, so it must not call anything that takes this non-recursive
// lock again. An index outside the list is ignored.
void TAccountAutoTradingThread::SetCommand(int Index, const std::function<void(TTradeCommandData&)>& Change) {
    std::lock_guard<std::mutex> Guard(FCommandsLock);
    if (Index >= 0 && Index < int(FCommands.size())) {
        Change(FCommands[size_t(Index)]);
    }
}

// The commands behind the removed one move down by one. Callers in the walk step Index back: after
// removing 2, --Index gives 1 and the loop's ++ returns to 2, which is the former 3.
void TAccountAutoTradingThread::RemoveCommand(int Index) {
    std::lock_guard<std::mutex> Guard(FCommandsLock);
    if (Index >= 0 && Index < int(FCommands.size())) {
        FCommands.erase(FCommands.begin() + Index);
    }
}

void TAccountAutoTradingThread::SaveBindings() {
    // Called with FBindingsLock held.
    QString Error;
    // A failed write is logged and nothing is rolled back: the bindings in memory stay in force,
    // and the next save writes the whole array again.
    if (!SaveBindingsFile(FAutotradingBindingFilePath, FMTPositionsBindingArray, Error)) {
        LogError(QStringLiteral("TAccountAutoTradingThread.SaveBindings"), Error);
    }
}

// Gives a newly reported position to the first binding that waits for a copy of the same symbol,
// side and volume. Example: outside position 501 waits with 0.1 lot Buy of EURUSD, position 7001
// arrives with the same values, and 501 is then bound to 7001. Without a matching binding nothing
// changes.
void TAccountAutoTradingThread::SetNewPosition(Structure::TPosition* Value) {
    if (!Value || !Value->Symbol.get()) {
        return;
    }
    const QString Symbol = Value->Symbol->SymbolName();
    const QString Type = OperationTypeText(Value->PositionType == 105);
    // The sign of the volume is dropped, as the side comes from PositionType: -0.1 and 0.1 both
    // give 100 units.
    const std::int64_t Units = LotsToUnits(std::fabs(Value->Volume));
    // The host is asked before FBindingsLock is taken, which keeps that call out of the locked
    // part.
    const std::vector<TAccountPosition> Open =
        FHost.AccountPositions(AccountID).value_or(std::vector<TAccountPosition>());
    std::lock_guard<std::mutex> Guard(FBindingsLock);
    if (FMTPositionsBindingArray.GetMTIDByKelmID(Value->ID()) != -1) {
        return; // already the copy of an outside position
    }
    for (const auto& [Key, Data] : FMTPositionsBindingArray.Items()) {
        if (!IsBoundToOpen(Data, Open) && Data.VolumeUnits == Units && Data.Symbol == Symbol &&
            Data.OperationType.compare(Type, Qt::CaseInsensitive) == 0) {
            TKelmPositionData Bound = Data;
            Bound.PositionID = Value->ID();
            FMTPositionsBindingArray.Set(Key, Bound);
            SaveBindings();
            return;
        }
    }
}

void TAccountAutoTradingThread::Execute() {
    FSystemID.store(quint64(reinterpret_cast<quintptr>(QThread::currentThreadId())));
    LogInfo(QStringLiteral("TAccountAutoTradingThread.Create: %1 %2").arg(FSystemID.load()).arg(AccountID));
    while (!Terminated()) {
        try {
            // The snapshot is taken even while the account is not loaded, since reconciling needs
            // nothing from the host; just the sending waits for Loaded.
            TakeSnapshot();
            bool Loaded = false;
            Synchronize([&] { Loaded = FHost.IsAccountLoaded(AccountID); });
            if (Loaded) {
                ExecuteCommands();
            }
        } catch (const std::exception& E) {
            LogError(QStringLiteral("Error while execute AccountAutoTradingThread: ") + QString::fromUtf8(E.what()));
        }
        if (!Sleep(FOptions.PassMs)) {
            return;
        }
    }
}

void TAccountAutoTradingThread::TakeSnapshot() {
    // Only the latest state counts: older snapshots were overtaken by the file.
    std::optional<TPositionsSnapshot> Snapshot = FPositionsQueue.TakeLatest();
    if (!Snapshot) {
        return;
    }
    // The coefficient is read here, so a new one takes effect with the next snapshot and not on
    // commands already made.
    TTradeCommands New = ParseSnapshot(Snapshot->Positions, FCoefficient.load());
    // Wanted positions of held symbols are taken out. ReconcileCommands is given the same set
    // below, because in New a held symbol looks just like one the file no longer wants.
    New.erase(std::remove_if(New.begin(), New.end(),
                             [&](const TTradeCommandData& C) { return Snapshot->HeldSymbols.contains(C.Symbol); }),
              New.end());
    {
        std::lock_guard<std::mutex> Guard(FBindingsLock);
        for (const TTradeCommandData& Command : New) {
            // An existing binding is left alone, since setting it anew would forget which position
            // is its copy. A new one starts with -1, meaning it waits for a copy, and exists
            // before the open for it can be sent.
            if (!FMTPositionsBindingArray.Find(Command.MTPositionID)) {
                FMTPositionsBindingArray.Set(Command.MTPositionID,
                                             {Command.Symbol, Command.VolumeUnits, Command.OperationType, -1});
            }
        }
        SaveBindings();
    }
    std::lock_guard<std::mutex> Guard(FCommandsLock);
    ReconcileCommands(FCommands, std::move(New), Snapshot->HeldSymbols);
    // Lets DecideRestored go ahead, which needs to know what the file wants.
    FSnapshotTaken = true;
}

// A trial run of the reconciliation: it works on a parsed list of its own and a constant view of
// FCommands, so neither commands nor bindings change.
bool TAccountAutoTradingThread::WouldUndo(const TPositionsSnapshot& Snapshot) const {
    const TTradeCommands New = ParseSnapshot(Snapshot.Positions, FCoefficient.load());
    std::lock_guard<std::mutex> Guard(FCommandsLock);
    return ReconcileUndoes(FCommands, New, Snapshot.HeldSymbols);
}

void TAccountAutoTradingThread::ExecuteCommands() {
    // While entries from before a restart are undecided the whole walk is put off: an open sent
    // now could duplicate one that the server has already carried out.
    if (!DecideRestored()) {
        return;
    }
    for (int Index = 0; !Terminated(); ++Index) {
        TTradeOperation Action;
        {
            std::lock_guard<std::mutex> Guard(FCommandsLock);
            // The size is tested on each turn because handlers remove commands. They take Index by
            // reference and step it back when the same place has to be visited again.
            if (Index >= int(FCommands.size())) {
                return;
            }
            Action = FCommands[size_t(Index)].Action;
        }
        try {
            bool CheckClose = false;
            bool Held = false;
            {
                std::lock_guard<std::mutex> Guard(FCommandsLock);
                CheckClose = FCommands[size_t(Index)].CloseUnconfirmed;
                Held = FCommands[size_t(Index)].HeldID != 0;
            }
            if (Held) {
                // Nothing is sent for it while the server holds its request.
                FollowHeld(Index);
                continue;
            }
            if (Action == tpClose) {
                ClosePositionCommand(Index);
            } else if (Action == tpOpen) {
                OpenNeededPosition(Index);
            } else if (CheckClose) {
                // Reached when a close went unanswered and the command no longer asks for a close.
                // It remains to be learned whether the copy is still there or has to be opened
                // anew.
                CheckUnconfirmedClose(Index);
            }
        } catch (const std::exception& E) {
            LogError(QStringLiteral("Error while doing command in AutoTrading: ") + QString::fromUtf8(E.what()));
            // A pause instead of an immediate retry of the same command.
            if (!Sleep(FOptions.ErrorPauseMs)) {
                return;
            }
            // Undoes the loop's ++, so after the pause the walk takes up the same place again and
            // does not pass over the failed command.
            --Index;
        }
    }
}

// Sends one request and waits for its answer. No result with Sent false means nothing was queued;
// no result with Sent true means the request went out of sight and may have been carried out.
// Immediate tells that the result was there as soon as Send returned, so it is a refusal on this
// side and not the server's answer.
std::optional<TRequestResult> TAccountAutoTradingThread::SendAndWait(const std::function<void()>& Send, bool& Sent,
                                                                     bool& Immediate) {
    Sent = false;
    Immediate = false;
    // The request's progress: while it waits at the gate of held requests behind another of its
    // code, the reply's bound does not run; given up, it never goes.
    const TRequestProgressMark Mark = std::make_shared<std::atomic<int>>(rpTaken);
    // Clearing the slot, marking the request and sending are one main-thread step. An answer left
    // from an earlier request is gone before Send, and the mark can attach to no request but one
    // made by this Send.
    bool Called = Synchronize([&] {
        FSlot->Clear();
        TrackNextRequest(Mark);
        Send();
        ForgetTrackedRequest(Mark);
        // A refusal before sending fills the slot at once; a queued request leaves its ticket.
        Immediate = FSlot->TradeOperationResultWasReceived();
        Sent = Immediate || FSlot->AwaitedTicket() != 0;
    });
    if (!Called || !Sent) {
        return std::nullopt;
    }
    std::int64_t Start = NowMs();
    while (!FSlot->TradeOperationResultWasReceived()) {
        if (Mark->load() == rpGated) {
            // The time limit starts over as long as the request is gated. With a limit of 30000
            // and 20000 spent at the gate, the wait ends about 50000 after the start.
            Start = NowMs();
        }
        // Termination also leads here. Synchronize then does not run its call, TimedOut stays true
        // and the caller gets no result.
        if (NowMs() - Start >= FOptions.ReplyTimeoutMs || !Sleep(FOptions.PassMs)) {
            // Too late: an answer arriving from now on belongs to no one, and one still queued or at
            // the gate never goes.
            bool TimedOut = true;
            Synchronize([&] {
                // Tested again on the main thread, because the answer may have come after the
                // loop's test. In that case it is used and nothing is withdrawn.
                TimedOut = !FSlot->TradeOperationResultWasReceived();
                if (TimedOut) {
                    WithdrawTrackedRequest(Mark);
                    FSlot->Clear();
                }
            });
            if (TimedOut) {
                return std::nullopt;
            }
            break;
        }
    }
    return FSlot->TradeOperationResult();
}

// Closes the position that belongs to the command, or finds out why nothing can be sent. State
// carries the finding out of the main-thread step; Index is stepped back when the command is
// removed.
void TAccountAutoTradingThread::ClosePositionCommand(int& Index) {
    TTradeCommandData Command;
    {
        std::lock_guard<std::mutex> Guard(FCommandsLock);
        Command = FCommands[size_t(Index)];
    }
    // A LastSendedTime of 0 goes ahead at once. Otherwise the last status decides, through
    // IsRetryDue, how long the command rests.
    if (Command.LastSendedTime != 0 && !IsRetryDue(Command.Status, NowMs() - Command.LastSendedTime)) {
        return;
    }
    // Sent on a later pass, once its own held close ended.
    if (FollowsHeld(true)) {
        return;
    }
    // csNotLoaded is the starting value, so it also stands when the main-thread step did not run;
    // the command then stays as it is.
    enum { csGone, csLocked, csReady, csNotLoaded, csHeld } State = csNotLoaded;
    int PositionID = 0;
    quint64 Adopted = 0;
    bool BoundStillOpen = false;
    bool Sent = false, Immediate = false;
    // Finding the position, testing its lock and sending the close are one main-thread step: the
    // position closed is the one found.
    const std::optional<TRequestResult> Result = SendAndWait(
        [&] {
            const std::optional<std::vector<TAccountPosition>> Positions = FHost.AccountPositions(AccountID);
            if (!Positions) {
                return;
            }
            State = csGone;
            const TAccountPosition* Found = nullptr;
            {
                std::lock_guard<std::mutex> Guard(FBindingsLock);
                for (const TAccountPosition& P : *Positions) {
                    if (IsPositionOfCommand(P, FMTPositionsBindingArray.GetMTIDByKelmID(P.ID), Command)) {
                        Found = &P;
                        break;
                    }
                }
            }
            if (!Found) {
                std::lock_guard<std::mutex> Guard(FBindingsLock);
                if (const TKelmPositionData* B = FMTPositionsBindingArray.Find(Command.MTPositionID)) {
                    for (const TAccountPosition& P : *Positions) {
                        // The bound position can be open and still not match the command, for
                        // example when its volume is 200 units and the command says 100. Its
                        // binding must then survive the command.
                        BoundStillOpen = BoundStillOpen || (B->PositionID > 0 && P.ID == B->PositionID);
                    }
                }
                return;
            }
            PositionID = Found->ID;
            // The server holds a close of it already (sent before this thread): followed, not sent.
            if ((Adopted = UnfollowedHeld(cCloseRequest, CloseFixed(PositionID))) != 0) {
                State = csHeld;
                return;
            }
            // The manager is told once that the position waits for the market to move away.
            const bool Tell = !FLockNoticeShown.contains(Found->ID);
            if (FHost.IsPositionLocked(AccountID, Found->Index, Tell)) {
                // The ID is kept until Closed removes it, so later passes over the same locked
                // position ask with Tell false.
                FLockNoticeShown.insert(Found->ID);
                State = csLocked;
                return;
            }
            State = csReady;
            // The slot must know what it waits for before the request is made, since a refusal can
            // fill it while SendClosePosition is still running.
            FSlot->Expect(cCloseRequest, AccountID, CloseFixed(PositionID));
            FHost.SendClosePosition(AccountID, Found->ID);
        },
        Sent, Immediate);
    // State is judged before Sent: a step that returned early leaves Sent false too, and would
    // otherwise be taken for a missing connection.
    if (State == csGone) {
        // Closed already (by an earlier close whose answer was lost, or by hand). Its binding is of
        // no use now; a binding whose position is still open stays.
        if (Command.MTPositionID > 0 && !BoundStillOpen) {
            std::lock_guard<std::mutex> Guard(FBindingsLock);
            if (FMTPositionsBindingArray.Remove(Command.MTPositionID)) {
                SaveBindings();
            }
        }
        RemoveCommand(Index);
        --Index;
        return;
    }
    if (State == csHeld) {
        FollowEntry(Index, Adopted, PositionID, {});
        return;
    }
    if (State != csReady) {
        return; // not loaded, or locked: tried again on a later pass
    }
    if (!Sent) {
        SetCommand(Index, [&](TTradeCommandData& C) {
            C.Status = rrNoConnection;
            C.LastSendedTime = NowMs();
        });
        return;
    }
    // An immediate refusal proves that nothing was sent and is handled further down like other
    // refusals. The same status arriving later, or "processing" without an entry to follow, leaves
    // the outcome open.
    if (!Result || (!Immediate && (*Result == rrNoConnection || (*Result == rrQueryProcessing && FSlot->HeldID() == 0)))) {
        // No answer: the next try first looks whether the position is still there.
        SetCommand(Index, [&](TTradeCommandData& C) {
            C.Status = rrNoConnection;
            C.LastSendedTime = NowMs();
            C.CloseUnconfirmed = true;
        });
        return;
    }
    if (*Result == rrQueryProcessing && FSlot->HeldID() != 0) {
        // The server holds the close: nothing is sent again until its outcome is known.
        SetCommand(Index, [&](TTradeCommandData& C) {
            C.HeldID = FSlot->HeldID();
            C.HeldPositionID = PositionID;
            C.Status = rrQueryProcessing;
            C.LastSendedTime = NowMs();
        });
        return;
    }
    if (*Result == rrSuccess) {
        Closed(Command, PositionID);
        RemoveCommand(Index);
        --Index;
        return;
    }
    // A plain refusal leaves the action at tpClose, so the close is sent again once IsRetryDue
    // allows it for this status.
    SetCommand(Index, [&](TTradeCommandData& C) {
        C.Status = *Result;
        C.LastSendedTime = NowMs();
    });
}

void TAccountAutoTradingThread::Closed(const TTradeCommandData& Command, int PositionID) {
    FLockNoticeShown.remove(PositionID);
    std::lock_guard<std::mutex> Guard(FBindingsLock);
    const TKelmPositionData* B = FMTPositionsBindingArray.Find(Command.MTPositionID);
    // The binding goes if it names the closed position. If it has moved on meanwhile, say from
    // 7001 to 7002, closing 7001 leaves it in place. A command without an outside ID has no such
    // position to compare.
    if (B && (B->PositionID == PositionID || Command.MTPositionID <= 0)) {
        FMTPositionsBindingArray.Remove(Command.MTPositionID);
        SaveBindings();
    }
}

// Finds a request the server holds that equals the one about to be sent, or 0. An entry that a
// command already follows is passed over, so two equal commands never share one outcome. Called
// inside main-thread steps, because it reads the record.
quint64 TAccountAutoTradingThread::UnfollowedHeld(int Code, const QString& Fixed) const {
    std::lock_guard<std::mutex> Guard(FCommandsLock);
    for (const THeldRequest& Entry : THeldRequests::Instance().HeldEntries()) {
        // Only its own: what a manager's window sent is the manager's to decide.
        if (Entry.Sender == THeldRequest::hsCopyTrading && Entry.RequestCode == Code &&
            Entry.TraderID == AccountID && Entry.Fixed == Fixed &&
            std::none_of(FCommands.begin(), FCommands.end(),
                         [&](const TTradeCommandData& C) { return C.HeldID == Entry.ID; })) {
            return Entry.ID;
        }
    }
    return 0;
}

bool TAccountAutoTradingThread::FollowsHeld(bool Close) const {
    std::lock_guard<std::mutex> Guard(FCommandsLock);
    return std::any_of(FCommands.begin(), FCommands.end(), [Close](const TTradeCommandData& C) {
        // HeldPositionID tells the kinds apart: it is set for a close and 0 for an open. A held
        // open thus delays other opens of the account but not its closes, and the other way round.
        return C.HeldID != 0 && (C.HeldPositionID != 0) == Close;
    });
}

// Settles entries read back after a restart by comparing them with a fresh list of positions.
// False tells ExecuteCommands to send nothing in this pass; true means there is nothing to wait
// for.
bool TAccountAutoTradingThread::DecideRestored() {
    // Its own entries read back after a restart that no command follows, but those left to their bound.
    QList<THeldRequest> Restored;
    const auto Collect = [&] {
        // Collect runs twice, before and after the listing, and must not gather the same entry
        // again.
        Restored.clear();
        std::lock_guard<std::mutex> Guard(FCommandsLock);
        for (const THeldRequest& E : THeldRequests::Instance().HeldEntries()) {
            if (E.Restored && E.Sender == THeldRequest::hsCopyTrading && E.TraderID == AccountID &&
                (E.RequestCode == cOpenRequest || E.RequestCode == cCloseRequest) && !FRestoredLeft.contains(E.ID) &&
                std::none_of(FCommands.begin(), FCommands.end(),
                             [&](const TTradeCommandData& C) { return C.HeldID == E.ID; })) {
                Restored << E;
            }
        }
    };
    Synchronize(Collect);
    if (Restored.isEmpty()) {
        return true;
    }
    // Decided against the file as it is now: an open it still wants takes the position as its copy.
    if (!FSnapshotTaken) {
        return false;
    }
    // One successful listing serves for the life of the thread. After a failed one, passes within
    // the next 5000 ms return here without asking.
    if (!FListedWhole) {
        if (NowMs() < FNextListingMs) {
            return false;
        }
        if (!RefreshAccountPositions()) {
            // As after a refusal for no connection: asked again after a while.
            FNextListingMs = NowMs() + 5000;
            return false;
        }
        FListedWhole = true;
    }
    Synchronize([&] {
        Collect(); // its 43 may have ended one meanwhile
        const std::optional<std::vector<TAccountPosition>> Positions = FHost.AccountPositions(AccountID);
        if (!Positions) {
            return;
        }
        THeldRequests& Record = THeldRequests::Instance();
        for (const THeldRequest& E : Restored) {
            const QString Named = Record.Named(E);
            if (E.RequestCode == cCloseRequest) {
                // The entry keeps its position as text, so each listed ID is put into the same
                // text form for the comparison.
                const bool Gone = std::none_of(Positions->begin(), Positions->end(),
                                               [&](const TAccountPosition& P) { return CloseFixed(P.ID) == E.Fixed; });
                LogInfo(QStringLiteral("TAccountAutoTradingThread.DecideRestored: %1 %2 %3 (%4), held before the "
                                       "restart, %5")
                            .arg(FSystemID.load())
                            .arg(AccountID)
                            .arg(Named, E.Fixed,
                                 Gone ? QStringLiteral("was carried out: its position is gone")
                                      : QStringLiteral("was not carried out: its position is still listed")));
                Gone ? Record.Listed(E.ID) : Record.NotListed(E.ID);
                continue;
            }
            std::vector<TAccountPosition> Own;
            {
                std::lock_guard<std::mutex> Guard(FBindingsLock);
                for (const TAccountPosition& P : *Positions) {
                    // A candidate must equal the entry in symbol, side and units, must not come
                    // from a pending order, must not be bound yet and must not be a possible
                    // outcome of another held open.
                    if (PositionOpenFixed(P) == E.Fixed && P.OrderID <= 0 &&
                        FMTPositionsBindingArray.GetMTIDByKelmID(P.ID) == -1 && !MayBeAnothers(P, E.ID)) {
                        Own.push_back(P);
                    }
                }
            }
            if (Own.size() > 1) {
                // Any of them may be its outcome or another's: none is proof. Left to its bound.
                LogInfo(QStringLiteral("TAccountAutoTradingThread.DecideRestored: %1 %2 %3 (%4), held before the "
                                       "restart, may have opened any of %5 positions listed: waited for until its "
                                       "bound")
                            .arg(FSystemID.load())
                            .arg(AccountID)
                            .arg(Named, E.Fixed)
                            .arg(Own.size()));
                // Collect skips the IDs in this set, so an entry that cannot be decided no longer
                // holds back the other commands.
                FRestoredLeft.insert(E.ID);
                continue;
            }
            LogInfo(QStringLiteral("TAccountAutoTradingThread.DecideRestored: %1 %2 %3 (%4), held before the restart, "
                                   "%5")
                        .arg(FSystemID.load())
                        .arg(AccountID)
                        .arg(Named, E.Fixed,
                             Own.empty() ? QStringLiteral("was not carried out: copied again")
                                         : QStringLiteral("was carried out: position %1").arg(Own.front().ID)));
            if (Own.empty()) {
                // The entry is ended without touching a command. If the file still wants the
                // position, its tpOpen command is sent in the walk that follows.
                Record.NotListed(E.ID);
                continue;
            }
            const TAccountPosition& P = Own.front();
            // Called before the two locks are taken: a Resolved signal raised from here would
            // enter Keep, which takes FCommandsLock itself.
            Record.Listed(E.ID);
            std::scoped_lock Guard(FBindingsLock, FCommandsLock);
            // The first open that wants just this position gives up its request and takes the
            // position as its copy. The break keeps a second equal command open, since one
            // position can satisfy one command.
            for (TTradeCommandData& C : FCommands) {
                if (C.Action == tpOpen && C.HeldID == 0 && !C.OpenUnconfirmed && C.Symbol == P.Symbol &&
                    C.OperationType == P.OperationType && C.VolumeUnits == P.VolumeUnits) {
                    if (C.MTPositionID > 0) {
                        FMTPositionsBindingArray.Set(C.MTPositionID, {C.Symbol, C.VolumeUnits, C.OperationType, P.ID});
                        SaveBindings();
                    }
                    C.Action = tpNoAction;
                    C.Status = rrSuccess;
                    C.LastSendedTime = 0;
                    break;
                }
            }
        }
    });
    return true;
}

// Looks for the end of the held request from three sides: a verdict kept by the signals, the
// entry's state in the record, and the account's positions. Returns false while it is still held,
// and the command then stays untouched.
bool TAccountAutoTradingThread::FollowHeld(int& Index) {
    TTradeCommandData Command;
    {
        std::lock_guard<std::mutex> Guard(FCommandsLock);
        Command = FCommands[size_t(Index)];
    }
    // Known: the entry ended; Result none: it was abandoned (a login of another manager or server).
    bool Known = false;
    std::optional<TRequestResult> Result;
    {
        std::lock_guard<std::mutex> Guard(FResolvedLock);
        if (auto It = FResolved.find(Command.HeldID); It != FResolved.end()) {
            Known = true;
            Result = It->second;
            // A verdict is used once; afterwards the command no longer carries this ID.
            FResolved.erase(It);
        }
    }
    const bool Open = Command.HeldPositionID == 0;
    bool Listed = false;
    Synchronize([&] {
        THeldRequests& Record = THeldRequests::Instance();
        const THeldRequest* Entry = Record.Find(Command.HeldID);
        if (!Known && (!Entry || !Entry->IsHeld())) {
            // Ended before the thread followed it (its result came before its 176, or its bound
            // passed while the thread was taking it up): a lapsed entry told nothing.
            Known = true;
            // States other than these leave Result empty, which is treated below as an outcome
            // nobody will tell.
            if (Entry && Entry->State == THeldRequest::hsRefused) {
                Result = Entry->Result;
            } else if (Entry && (Entry->State == THeldRequest::hsSucceeded || Entry->State == THeldRequest::hsListed)) {
                Result = rrSuccess;
            }
        }
        if (Known) {
            return;
        }
        const std::optional<std::vector<TAccountPosition>> Positions = FHost.AccountPositions(AccountID);
        if (!Positions) {
            return;
        }
        if (Open) {
            bool Failed = false;
            // The position list can show the outcome before the deferred result comes. An open
            // counts when a matching new position can be taken, a close when its position has left
            // the list.
            Listed = TakeNewPosition(Command, Command.OpenedBefore, Failed, Command.HeldID);
        } else {
            Listed = std::none_of(Positions->begin(), Positions->end(),
                                  [&](const TAccountPosition& P) { return P.ID == Command.HeldPositionID; });
        }
        if (Listed) {
            Record.Listed(Command.HeldID);
        }
    });
    if (!Known && !Listed) {
        return false;
    }
    if (Known && !Result) {
        // Its outcome will not be told: looked for as after an unanswered request.
        SetCommand(Index, [&](TTradeCommandData& C) {
            C.HeldID = 0;
            C.Status = rrNoConnection;
            C.LastSendedTime = NowMs();
            (Open ? C.OpenUnconfirmed : C.CloseUnconfirmed) = true;
        });
        return true;
    }
    if (!Listed && *Result != rrSuccess) {
        LogInfo(QStringLiteral("TAccountAutoTradingThread.FollowHeld: %1 %2 the held %3 of %4 %5 %6 was refused: %7")
                    .arg(FSystemID.load())
                    .arg(AccountID)
                    .arg(Open ? QStringLiteral("open") : QStringLiteral("close"), Command.Symbol, Command.OperationType)
                    .arg(UnitsToLots(Command.VolumeUnits))
                    .arg(int(*Result)));
        // Nothing was done; tried again after the pause of a refusal.
        SetCommand(Index, [&](TTradeCommandData& C) {
            C.HeldID = 0;
            C.Status = *Result;
            C.LastSendedTime = NowMs();
        });
        return true;
    }
    if (Open) {
        // The list's OpenedBefore is cleared here, but the copy in Command still holds it for the
        // search below.
        SetCommand(Index, [](TTradeCommandData& C) {
            C.HeldID = 0;
            C.Action = tpNoAction;
            C.Status = rrSuccess;
            C.LastSendedTime = 0;
            C.OpenUnconfirmed = false;
            C.OpenedBefore.clear();
        });
        if (!Listed) {
            // Bound now when the position is already known; else when its message comes.
            bool Failed = false;
            Synchronize([&] { TakeNewPosition(Command, Command.OpenedBefore, Failed); });
        }
        return true;
    }
    Closed(Command, Command.HeldPositionID);
    // The file can change its mind while the server holds the close. If the action is still
    // tpClose the command is finished; otherwise the position is wanted again.
    if (Command.Action == tpClose) {
        RemoveCommand(Index);
        --Index;
        return true;
    }
    // Wanted again while its close was held: opened anew in this same walk.
    SetCommand(Index, [](TTradeCommandData& C) {
        C.HeldID = 0;
        C.HeldPositionID = 0;
        C.Action = tpOpen;
        C.Status = rrSuccess;
        C.LastSendedTime = 0;
    });
    --Index;
    return true;
}

// Makes a command follow an entry that existed before it. PositionID 0 stands for an open. Both
// unconfirmed marks are dropped, because the entry's outcome now answers the question they stood
// for.
void TAccountAutoTradingThread::FollowEntry(int Index, quint64 Entry, int PositionID, const QSet<int>& OpenedBefore) {
    LogInfo(QStringLiteral("TAccountAutoTradingThread.FollowEntry: %1 %2 the server holds this %3 already")
                .arg(FSystemID.load())
                .arg(AccountID)
                .arg(PositionID == 0 ? QStringLiteral("open") : QStringLiteral("close")));
    SetCommand(Index, [&](TTradeCommandData& C) {
        C.HeldID = Entry;
        C.HeldPositionID = PositionID;
        C.OpenedBefore = OpenedBefore;
        C.OpenUnconfirmed = false;
        C.CloseUnconfirmed = false;
        C.Status = rrQueryProcessing;
        C.LastSendedTime = NowMs();
    });
}

bool TAccountAutoTradingThread::MayBeAnothers(const TAccountPosition& Position, quint64 OwnEntry) {
    const QList<THeldRequest> Held = THeldRequests::Instance().HeldEntries();
    const auto Other = std::find_if(Held.begin(), Held.end(), [&](const THeldRequest& E) {
        // The entry being decided is left out by OwnEntry; otherwise it would count as a rival for
        // its own position. Callers hold FBindingsLock here, so this method must not take it.
        return E.ID != OwnEntry && HeldOpenMayOwn(E, AccountID, Position);
    });
    if (Other == Held.end()) {
        return false;
    }
    // The doubt comes up again on later passes, so it is logged once for each position.
    if (!FMayBeTold.contains(Position.ID)) {
        FMayBeTold.insert(Position.ID);
        LogInfo(QStringLiteral("TAccountAutoTradingThread.TakeNewPosition: %1 %2 position %3 (%4 %5 %6) may be the "
                               "outcome of the copy trading's open or of %7: not taken as either's")
                    .arg(FSystemID.load())
                    .arg(AccountID)
                    .arg(Position.ID)
                    .arg(Position.Symbol, Position.OperationType)
                    .arg(UnitsToLots(Position.VolumeUnits))
                    .arg(THeldRequests::Instance().Named(*Other)));
    }
    return true;
}

// Looks for the position that the command's open produced and binds it. Example: Before holds 7001
// and 7002, the list now has 7003 too with the same symbol, side and units, so 7003 is taken.
// Failed is set when there is no list and is not reset here, so callers start it at false.
bool TAccountAutoTradingThread::TakeNewPosition(const TTradeCommandData& Command, const QSet<int>& Before,
                                                bool& Failed, quint64 OwnEntry) {
    const std::optional<std::vector<TAccountPosition>> Positions = FHost.AccountPositions(AccountID);
    if (!Positions) {
        Failed = true;
        return false;
    }
    std::lock_guard<std::mutex> Guard(FBindingsLock);
    for (const TAccountPosition& P : *Positions) {
        const std::int64_t Bound = FMTPositionsBindingArray.GetMTIDByKelmID(P.ID);
        if (Before.contains(P.ID) || (Bound != -1 && Bound != Command.MTPositionID) || P.Symbol != Command.Symbol ||
            P.OperationType != Command.OperationType || P.VolumeUnits != Command.VolumeUnits) {
            continue;
        }
        // Bound to this command already (the server marked it the copy trading's): its own. Else a
        // fill of a pending order, or what another open may have opened, is no proof.
        const bool Marked = Bound != -1 && Command.MTPositionID > 0;
        if (!Marked && (P.OrderID > 0 || MayBeAnothers(P, OwnEntry))) {
            continue;
        }
        if (Command.MTPositionID > 0) {
            const TKelmPositionData* B = FMTPositionsBindingArray.Find(Command.MTPositionID);
            // Binds when the outside position has no binding, waits with -1, or names a position
            // that is gone. A binding to a copy that is still open is kept.
            if (!B || !IsBoundToOpen(*B, *Positions)) {
                FMTPositionsBindingArray.Set(
                    Command.MTPositionID, {Command.Symbol, Command.VolumeUnits, Command.OperationType, P.ID});
                SaveBindings();
            }
        }
        // No other open may take the same position.
        std::lock_guard<std::mutex> CommandsGuard(FCommandsLock);
        // A position without an outside ID stays unbound, so its binding cannot protect it. Adding
        // it to the "before" sets of the unconfirmed opens keeps two equal commands from claiming
        // it.
        for (TTradeCommandData& Other : FCommands) {
            if (Other.OpenUnconfirmed) {
                Other.OpenedBefore.insert(P.ID);
            }
        }
        return true;
    }
    return false;
}

bool TAccountAutoTradingThread::RefreshAccountPositions() {
    // Shared with the callback, which may still come after this method gave up waiting. -1 means
    // no answer yet, 0 a failure and 1 a fresh list.
    auto Answered = std::make_shared<std::atomic<int>>(-1);
    bool Requested = false;
    Synchronize([&] {
        Requested = FHost.RequestAccountPositions(AccountID, [Answered](bool Ok) { Answered->store(Ok ? 1 : 0); });
    });
    const std::int64_t Start = NowMs();
    while (Requested && Answered->load() < 0 && NowMs() - Start < FOptions.ReplyTimeoutMs) {
        if (!Sleep(FOptions.PassMs)) {
            return false;
        }
    }
    return Requested && Answered->load() == 1;
}

// Decides a close without an answer for a position that is wanted again. The fresh list either
// shows the copy, and nothing remains to be done, or it does not, and the command becomes an open.
void TAccountAutoTradingThread::CheckUnconfirmedClose(int& Index) {
    TTradeCommandData Command;
    {
        std::lock_guard<std::mutex> Guard(FCommandsLock);
        Command = FCommands[size_t(Index)];
    }
    if (Command.LastSendedTime != 0 && !IsRetryDue(Command.Status, NowMs() - Command.LastSendedTime)) {
        return;
    }
    if (!RefreshAccountPositions()) {
        // A refresh cut short by termination says nothing about the connection, so the command is
        // not marked for it.
        if (!Terminated()) {
            SetCommand(Index, [&](TTradeCommandData& C) {
                C.Status = rrNoConnection;
                C.LastSendedTime = NowMs();
            });
        }
        return;
    }
    bool Known = false;
    bool Held = false;
    Synchronize([&] {
        const std::optional<std::vector<TAccountPosition>> Positions = FHost.AccountPositions(AccountID);
        if (!Positions) {
            return;
        }
        Known = true;
        std::lock_guard<std::mutex> Guard(FBindingsLock);
        for (const TAccountPosition& P : *Positions) {
            // Held means here that the copy is still listed; it has nothing to do with requests
            // held by the server.
            Held = Held || IsPositionOfCommand(P, FMTPositionsBindingArray.GetMTIDByKelmID(P.ID), Command);
        }
        if (!Held && Command.MTPositionID > 0) {
            // The binding names the closed position: the new copy is bound when it comes.
            if (const TKelmPositionData* B = FMTPositionsBindingArray.Find(Command.MTPositionID);
                B && B->PositionID > 0) {
                // Back to -1, the mark of a binding without a copy. If 501 named the closed 7001,
                // it now waits, and SetNewPosition can bind the next matching position to it.
                FMTPositionsBindingArray.Set(
                    Command.MTPositionID, {Command.Symbol, Command.VolumeUnits, Command.OperationType, -1});
                SaveBindings();
            }
        }
    });
    // Without a list CloseUnconfirmed stays set and a later pass asks again.
    if (!Known) {
        return;
    }
    if (!Held) {
        LogInfo(QStringLiteral(
                    "TAccountAutoTradingThread.CheckUnconfirmedClose: %1 %2 the unanswered close of %3 %4 %5 "
                    "was carried out; the position is wanted again and opened anew")
                    .arg(FSystemID.load())
                    .arg(AccountID)
                    .arg(Command.Symbol, Command.OperationType)
                    .arg(UnitsToLots(Command.VolumeUnits)));
    }
    SetCommand(Index, [&](TTradeCommandData& C) {
        C.CloseUnconfirmed = false;
        C.Status = rrSuccess;
        C.LastSendedTime = 0;
        if (!Held) {
            C.Action = tpOpen;
        }
    });
    if (!Held) {
        --Index; // executed as an open in this same walk
    }
}

// Has three outcomes: true, the position was found and taken; false with Failed, nothing can be
// said; false without Failed, the fresh list holds no position that can be taken for it, so the
// open may be sent again.
bool TAccountAutoTradingThread::FindUnconfirmedOpen(TTradeCommandData& Command, bool& Failed) {
    Failed = false;
    if (!RefreshAccountPositions()) {
        Failed = true;
        return false;
    }
    bool Taken = false;
    Synchronize([&] { Taken = TakeNewPosition(Command, Command.OpenedBefore, Failed); });
    return Taken;
}

// Opens the wanted position unless an earlier request for it may already have done so. In this
// order it adopts an equal held request, looks for the result of an unanswered one, and then
// sends.
void TAccountAutoTradingThread::OpenNeededPosition(int& Index) {
    TTradeCommandData Command;
    {
        std::lock_guard<std::mutex> Guard(FCommandsLock);
        Command = FCommands[size_t(Index)];
    }
    if (Command.LastSendedTime != 0 && !IsRetryDue(Command.Status, NowMs() - Command.LastSendedTime)) {
        return;
    }
    {
        // The server holds such an open already (sent before this thread): followed, not sent.
        quint64 Adopted = 0;
        QSet<int> Now;
        bool Loaded = false;
        Synchronize([&] {
            Adopted = UnfollowedHeld(cOpenRequest, OpenFixed(Command));
            if (const std::optional<std::vector<TAccountPosition>> Positions = FHost.AccountPositions(AccountID)) {
                Loaded = true;
                for (const TAccountPosition& P : *Positions) {
                    Now.insert(P.ID);
                }
            }
        });
        // Following an open needs the set of positions from before it, so without a loaded list
        // the entry is not adopted in this pass.
        if (Adopted != 0 && Loaded) {
            // An unconfirmed open keeps the set from the time it was sent. The current list could
            // already contain its position, which would then be taken for an old one.
            FollowEntry(Index, Adopted, 0, Command.OpenUnconfirmed ? Command.OpenedBefore : Now);
            return;
        }
    }
    if (Command.OpenUnconfirmed) {
        bool Failed = false;
        const bool Taken = FindUnconfirmedOpen(Command, Failed);
        // Tested before Failed, because termination also ends the refresh with a failure.
        if (Terminated()) {
            return;
        }
        if (Taken) {
            LogInfo(QStringLiteral("TAccountAutoTradingThread.OpenNeededPosition: %1 %2 the unanswered open of %3 %4 "
                                   "%5 was found among the positions")
                        .arg(FSystemID.load())
                        .arg(AccountID)
                        .arg(Command.Symbol, Command.OperationType)
                        .arg(UnitsToLots(Command.VolumeUnits)));
            SetCommand(Index, [](TTradeCommandData& C) {
                C.Action = tpNoAction;
                C.OpenUnconfirmed = false;
                C.OpenedBefore.clear();
            });
            return;
        }
        if (Failed) {
            // Without the account's positions the open cannot be told from a duplicate: wait.
            SetCommand(Index, [&](TTradeCommandData& C) {
                C.Status = rrNoConnection;
                C.LastSendedTime = NowMs();
            });
            return;
        }
    }
    // Sent on a later pass, once its own held open ended.
    if (FollowsHeld(false)) {
        return;
    }
    LogInfo(QStringLiteral("TAccountAutoTradingThread.OpenNeededPosition before TryOpenPosition: %1 %2 %3 %4 %5 %6 %7 "
                           "%8 %9")
                .arg(FSystemID.load())
                .arg(AccountID)
                .arg(Command.Symbol)
                .arg(UnitsToLots(Command.VolumeUnits))
                .arg(Command.OperationType)
                .arg(Command.LastSendedTime)
                .arg(int(Command.Status))
                .arg(Command.Found ? QStringLiteral("True") : QStringLiteral("False"))
                .arg(QString::fromLatin1(ActionName(Command.Action))));
    // Filled in the same main-thread step that sends the open, so no position can slip in between
    // the list and the request and be mistaken for an old one.
    QSet<int> Before;
    bool Loaded = false;
    bool Sent = false, Immediate = false;
    const std::optional<TRequestResult> Result = SendAndWait(
        [&] {
            const std::optional<std::vector<TAccountPosition>> Positions = FHost.AccountPositions(AccountID);
            if (!Positions) {
                return;
            }
            Loaded = true;
            for (const TAccountPosition& P : *Positions) {
                Before.insert(P.ID);
            }
            FSlot->Expect(cOpenRequest, AccountID, OpenFixed(Command));
            FHost.OpenMarketPosition(AccountID, Command.Symbol, Command.OperationType == QLatin1String("Buy"),
                                     UnitsToLots(Command.VolumeUnits));
        },
        Sent, Immediate);
    LogInfo(QStringLiteral("TAccountAutoTradingThread.OpenNeededPosition after TryOpenPosition and while loop: %1 %2 "
                           "%3 %4")
                .arg(FSystemID.load())
                .arg(AccountID)
                .arg(Result ? QStringLiteral("True") : QStringLiteral("False"))
                .arg(Result ? int(*Result) : -1));
    // No list means the step returned before sending; the command keeps its state and is tried on
    // a later pass.
    if (!Loaded) {
        return;
    }
    if (!Sent) {
        SetCommand(Index, [&](TTradeCommandData& C) {
            C.Status = rrNoConnection;
            C.LastSendedTime = NowMs();
        });
        return;
    }
    if (!Result || (!Immediate && (*Result == rrNoConnection || (*Result == rrQueryProcessing && FSlot->HeldID() == 0)))) {
        // Queued but unanswered (or held where the record could not follow it): it may have
        // opened the position. Before it is sent again the
        // account's positions are asked and looked through.
        SetCommand(Index, [&](TTradeCommandData& C) {
            C.OpenUnconfirmed = true;
            // The list from just before sending: a matching position missing from it is what
            // FindUnconfirmedOpen looks for on the next try.
            C.OpenedBefore = Before;
            C.Status = rrNoConnection;
            C.LastSendedTime = NowMs();
        });
        return;
    }
    if (*Result == rrQueryProcessing && FSlot->HeldID() != 0) {
        // The server holds the open: it waits for its deferred result or its position, never
        // sent again meanwhile.
        SetCommand(Index, [&](TTradeCommandData& C) {
            C.HeldID = FSlot->HeldID();
            C.HeldPositionID = 0;
            // FollowHeld needs this set to recognise the position if it appears before the
            // deferred result.
            C.OpenedBefore = Before;
            C.OpenUnconfirmed = false;
            C.Status = rrQueryProcessing;
            C.LastSendedTime = NowMs();
        });
        return;
    }
    if (*Result == rrSuccess) {
        // The action is cleared before the position is looked for. The open has succeeded, so it
        // must not be sent again even if the position is not listed yet.
        SetCommand(Index, [](TTradeCommandData& C) {
            C.Action = tpNoAction;
            C.OpenUnconfirmed = false;
            C.OpenedBefore.clear();
        });
        // Bound now when the position is already known; else when its message comes
        // (SetNewPosition).
        bool Failed = false;
        Synchronize([&] { TakeNewPosition(Command, Before, Failed); });
        return;
    }
    // A refusal leaves the action at tpOpen, and the status and time noted here set when
    // IsRetryDue lets it go again.
    SetCommand(Index, [&](TTradeCommandData& C) {
        C.Status = *Result;
        C.LastSendedTime = NowMs();
    });
}

} // namespace AutoTrading
