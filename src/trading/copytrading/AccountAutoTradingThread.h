#pragma once

// The command thread of one copied account (TAccountAutoTradingThread): takes the latest snapshot of
// the wanted positions, merges it into its commands and executes them one at a time through the
// trade requests on the main thread, waiting for each answer in its answer slot.
//
// Money moves here, so: only the answer of the request the thread sent fills its slot; an open that
// got no answer is looked for among the account's positions (asked afresh) before it is sent again;
// a binding is removed only once its close succeeded; refusals are retried after a pause, never in
// a loop; the model is read only on the main thread, and no model pointer is kept. An open or close
// the server holds ("Query processing") goes into the console's record of held requests and is never
// sent again while it is held: its deferred result (the record's Resolved) or its outcome in the
// account's positions ends it, and a thread started anew takes up what the record holds for it (what
// it read back after a restart is decided by the account's lists). Only a position no one else can
// own is taken as an open's outcome.

#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "platform/BoundedQueue.h"
#include "platform/MainThreadCall.h"
#include "platform/StableFile.h"
#include "trading/copytrading/AutoTradingBindings.h"
#include "trading/copytrading/AutoTradingCommands.h"
#include "trading/copytrading/AutoTradingPositionsFile.h"

#include <QString>

#include <atomic>
#include <map>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TAutoTradingAnswerSlot;

namespace AutoTrading {

class IAutoTradingHost;
struct TAccountPosition;

inline constexpr int cPositionsQueueCapacity = 1000;

// Timings and places; tests shorten them.
struct TAutoTradingOptions {
    QString BindingsFolder;    // where "Autotrading_<account>.txt" lies
    int PassMs = 100;          // one pass of a loop
    int ReplyTimeoutMs = 30000; // the longest wait for an answer
    int ErrorPauseMs = 1000;   // after a command failed with an error
    int ResendMs = 2000;       // an unchanged positions file is read and sent again
    int SettleMs = cSettleMs;  // a positions file that only adds is acted on once its take held this long
    int StableMs = cStableFileMs; // ... one that would close a copy, or ends inside a line, this long
    int KeepsChangingMs = cKeepsChangingMs; // a file that does not come to rest is told after this
    // The thread's clock in milliseconds (steady); default: the steady clock.
    std::function<std::int64_t()> NowMs;
    // The local date and time decide the weekend pause; default: the local clock.
    std::function<QDateTime()> LocalNow;
};

// Terminate, sleep and the main-thread call of a worker, cancellable at once.
class TAutoTradingWorker {
public:
    virtual ~TAutoTradingWorker();
    void Start(const QString& Name);
    // Asks the loop to end; waits and main-thread calls give up. Never blocks.
    virtual void Terminate();
    // Terminate and join.
    void WaitFor();
    bool Terminated() const { return FTerminated.load(); }

protected:
    virtual void Execute() = 0;
    bool Sleep(int Ms); // false when asked to end
    bool Synchronize(const std::function<void()>& Call);

private:
    std::mutex FLock;
    std::condition_variable FWake;
    std::atomic<bool> FTerminated{false};
    TMainThreadCancelTokenPtr FToken = std::make_shared<TMainThreadCancelToken>();
    std::thread FThread;
};

class TAccountAutoTradingThread : public TAutoTradingWorker, public IAutoTradingThread {
public:
    // Main thread: loads the bindings and takes the account's open positions as its commands.
    TAccountAutoTradingThread(IAutoTradingHost& Host, int IDOfAccount, int VolumeCoefficient,
                              TAutoTradingOptions Options);
    ~TAccountAutoTradingThread() override;

    const int AccountID;
    // Any thread: the reader hands in a new coefficient.
    void SetCoefficient(int Value) { FCoefficient.store(Value); }
    int Coefficient() const { return FCoefficient.load(); }
    TBoundedQueue<TPositionsSnapshot>& PositionsQueue() { return FPositionsQueue; }
    // Any thread: whether acting on the snapshot would close a copy or drop an open of the commands
    // as they stand (see ReconcileUndoes), at the current coefficient.
    bool WouldUndo(const TPositionsSnapshot& Snapshot) const;
    void Terminate() override;

    // IAutoTradingThread (main thread).
    quint64 SystemID() const override;
    void SetNewPosition(Structure::TPosition* Value) override;
    std::shared_ptr<TAutoTradingAnswerSlot> AnswerSlot() override { return FSlot; }

    // Copies for tests and logs.
    TTradeCommands Commands() const;
    TAutotradingMTPositionsBindingArray Bindings() const;
    QString BindingFilePath() const { return FAutotradingBindingFilePath; }

protected:
    void Execute() override;

private:
    void TakeSnapshot();
    void ExecuteCommands();
    // Both leave Index at the last command they kept (one back when they removed theirs).
    void ClosePositionCommand(int& Index);
    void OpenNeededPosition(int& Index);
    // Sends on the main thread through Send and waits for the slot; the result, or none when no
    // answer came (Sent false: nothing was sent).
    std::optional<TRequestResult> SendAndWait(const std::function<void()>& Send, bool& Sent, bool& Immediate);
    // Main thread: binds the first position that matches the command and can be no one else's: not
    // there Before, not held by another outside position, not filled from a pending order, and not
    // what another open the record holds for the account (but OwnEntry) may have opened; true when
    // one was found.
    bool TakeNewPosition(const TTradeCommandData& Command, const QSet<int>& Before, bool& Failed,
                         quint64 OwnEntry = 0);
    // Main thread: whether an open the record holds for the account, other than OwnEntry, may have
    // opened the position (told once in the journal).
    bool MayBeAnothers(const TAccountPosition& Position, quint64 OwnEntry);
    // An open or close of this account's copy trading read back after a restart is decided by the
    // account's lists, asked whole once: carried out when its outcome, one that can be no one
    // else's, is listed, else not. What an open was sent beside is not known after the restart: a
    // position bound as a copy was there before. Several that could be its outcome leave it to its
    // bound. False while it waits for those lists: nothing is done meanwhile.
    bool DecideRestored();
    // Looks for the position an unanswered open may have opened; true when it was found and taken.
    bool FindUnconfirmedOpen(TTradeCommandData& Command, bool& Failed);
    // Asks the account's positions afresh; false when they did not come.
    bool RefreshAccountPositions();
    // A held command whose close went unanswered: kept when its position is still there, else
    // opened again.
    void CheckUnconfirmedClose(int& Index);
    // A command the server holds: false when it is still held (nothing is done for it); true when
    // its outcome ended the hold (the command changed accordingly, Index as above).
    bool FollowHeld(int& Index);
    // Main thread: the command a request answered "Query processing" is entered in the record.
    void EnterHeld(int Index, int RequestCode, const QString& Fixed, int PositionID);
    // Main thread: an entry of the record held for this account with Code and Fixed that no command
    // follows yet (one the server still holds from before this thread); 0 for none.
    quint64 UnfollowedHeld(int Code, const QString& Fixed) const;
    // A command of this thread follows a close (or an open) the server holds: the next one would wait
    // at the gate behind it, and the thread, waiting there, could not follow the one ahead.
    bool FollowsHeld(bool Close) const;
    // Takes up Entry for the command instead of sending (OpenedBefore: the positions now).
    void FollowEntry(int Index, quint64 Entry, int PositionID, const QSet<int>& OpenedBefore);
    // The close of the command's position PositionID was carried out: its binding goes.
    void Closed(const TTradeCommandData& Command, int PositionID);
    void SaveBindings();
    std::int64_t NowMs() const;
    void SetCommand(int Index, const std::function<void(TTradeCommandData&)>& Change);
    void RemoveCommand(int Index);

    IAutoTradingHost& FHost;
    const TAutoTradingOptions FOptions;
    std::atomic<int> FCoefficient;
    TBoundedQueue<TPositionsSnapshot> FPositionsQueue{cPositionsQueueCapacity, TQueueOverflow::qoDropOldest};
    std::shared_ptr<TAutoTradingAnswerSlot> FSlot;
    const QString FAutotradingBindingFilePath;
    mutable std::mutex FBindingsLock; // the binding map and its file
    TAutotradingMTPositionsBindingArray FMTPositionsBindingArray;
    mutable std::mutex FCommandsLock; // written only by the thread; locked for the copies
    TTradeCommands FCommands;
    QSet<int> FLockNoticeShown; // positions whose lock was told once
    QSet<int> FMayBeTold;       // positions told once as maybe another's outcome
    // The restored entries: the account's lists were asked whole (since this thread started, so
    // since the login); when to ask again after a failed listing; the entries left to their bound
    // (several positions could be their outcome).
    bool FListedWhole = false;
    std::int64_t FNextListingMs = 0;
    QSet<quint64> FRestoredLeft;
    bool FSnapshotTaken = false;
    std::atomic<quint64> FSystemID{0};
    // The deferred results (and abandoned entries: none) of the record's entries, as its signals
    // told them on the main thread; the thread takes each once.
    mutable std::mutex FResolvedLock;
    std::map<quint64, std::optional<TRequestResult>> FResolved;
    // Receives the record's signals on the main thread; goes before the rest (declared last).
    std::unique_ptr<QObject> FRecordWatch;
};

} // namespace AutoTrading
