/*
 * Runs two background loops, a ping and a batched quote refresh, and remembers the enabled states
 * of controls while the window's content is locked. Each loop runs on its own std::thread, pauses
 * in Sleep and passes its work to the main thread through Synchronize. Terminate ends a pause
 * early, so stopping does not wait out an interval. Quotes gather under one lock, one entry per
 * symbol, and each is handed out once by TakeQuote.
 */
#include "main/parts/MainThreads.h"

#include "ClientLayer/LogUnit.h"

#include <QThread>

#include <chrono>

// --- TComponentStateDictionary ---

void TComponentStateDictionary::Add(const QString& ComponentName, bool IsEnabled) {
    // The first state counts: a panel locked again inside another one is already disabled.
    if (!ComponentName.isEmpty() && !FComponentsDictionary.contains(ComponentName))
        FComponentsDictionary.insert(ComponentName, IsEnabled);
}

// Changes only a name already recorded, so a call while nothing is locked leaves no entry for a
// later RestoreState.
void TComponentStateDictionary::ChangeStateComponent(const QString& ComponentName, bool IsEnabled) {
    const auto It = FComponentsDictionary.find(ComponentName);
    if (It != FComponentsDictionary.end())
        It.value() = IsEnabled;
}

void TComponentStateDictionary::RestoreState(const std::function<void(const QString&, bool)>& Restore) {
    // Emptied before the callbacks run, so a state that Restore adds belongs to the next lock and
    // cannot disturb this loop.
    const QHash<QString, bool> States = std::exchange(FComponentsDictionary, {});
    for (auto It = States.cbegin(); It != States.cend(); ++It)
        Restore(It.key(), It.value());
}

// --- TStoppableThread ---

TStoppableThread::~TStoppableThread() {
    // A derived class joins in its own destructor; this is the last safety net.
    WaitFor();
}

void TStoppableThread::Start(const QString& Name) {
    // A thread stays joinable after Execute returns, until WaitFor joins it.
    if (FThread.joinable())
        return;
    FThread = std::thread([this, Name] {
        QThread::currentThread()->setObjectName(Name);
        Execute();
    });
}

void TStoppableThread::Terminate() {
    {
        // Set under the lock Sleep waits with; otherwise a stop could fall between Sleep's check
        // and its wait, and the wake-up would be lost.
        std::lock_guard Guard(FLock);
        FTerminated = true;
    }
    // Synchronize reads the flag just once, before its call; the token also reaches a call already
    // handed over.
    FToken->Cancel();
    FWake.notify_all();
}

void TStoppableThread::WaitFor() {
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

bool TStoppableThread::Terminated() const {
    std::lock_guard Guard(FLock);
    return FTerminated;
}

bool TStoppableThread::Sleep(int Ms) {
    std::unique_lock Guard(FLock);
    // True means the whole pause passed, false that a stop was asked, even before the pause began.
    return !FWake.wait_for(Guard, std::chrono::milliseconds(Ms), [this] { return FTerminated; });
}

bool TStoppableThread::Synchronize(const std::function<void()>& Call) {
    return !Terminated() && RunOnMainThread(Call, FToken);
}

// --- TPingThread ---

void TPingThread::Execute() {
    while (!Terminated()) {
        // The pause comes first, so no ping goes out right at the start.
        for (int I = 0; I < cIntervalSeconds; ++I)
            if (!Sleep(1000))
                return;
        Synchronize([this] {
            try {
                if (FCanSendPing())
                    FSendPing();
            } catch (const std::exception& E) {
                LogError(QStringLiteral("TPingThread.Execute"), QString::fromUtf8(E.what()));
            }
        });
    }
}

// --- TRefreshOnQuoteThread ---

void TRefreshOnQuoteThread::ProcessQuote(const QString& SymbolName, double QuoteBid, double QuoteAsk,
                                         TDateTime QuoteDateTime) {
    Keep(SymbolName, QuoteBid, QuoteAsk, QuoteDateTime, false);
}

void TRefreshOnQuoteThread::HandQuote(const QString& SymbolName, double QuoteBid, double QuoteAsk,
                                      TDateTime QuoteDateTime) {
    Keep(SymbolName, QuoteBid, QuoteAsk, QuoteDateTime, true);
}

void TRefreshOnQuoteThread::Keep(const QString& SymbolName, double QuoteBid, double QuoteAsk,
                                 TDateTime QuoteDateTime, bool IsHandedBack) {
    // A quote without a time is no quote: it changes nothing.
    if (Terminated() || QuoteDateTime == 0)
        return;
    std::lock_guard Guard(FProcessQuoteCriticalSection);
    // The model's own quote is older than one that waits for the next batch (times of the server
    // and of a quote proxy do not compare, so the waiting one wins whatever its time).
    if (IsHandedBack) {
        const auto Waiting = FRefreshQuoteDictionary.constFind(SymbolName);
        // A waiting quote of 1.10 stays when 1.09 is handed back; once TakeQuote has taken it,
        // 1.09 is accepted.
        if (Waiting != FRefreshQuoteDictionary.cend() && Waiting->NeedToRefreshGrids)
            return;
    }
    FLastQuoteTime = QuoteDateTime;
    // Three quotes for one symbol before a batch leave one entry, with the third's prices.
    FRefreshQuoteDictionary.insert(SymbolName, {QuoteBid, QuoteAsk, QuoteDateTime, true});
    IsNeedToRefreshGrids = true;
}

TDateTime TRefreshOnQuoteThread::LastQuoteTime() const {
    std::lock_guard Guard(FProcessQuoteCriticalSection);
    return FLastQuoteTime;
}

bool TRefreshOnQuoteThread::TakeNeedToRefresh() {
    std::lock_guard Guard(FProcessQuoteCriticalSection);
    // Read and cleared in one locked step, so a quote arriving just after sets it again for the
    // next batch.
    return std::exchange(IsNeedToRefreshGrids, false);
}

bool TRefreshOnQuoteThread::TakeQuote(const QString& SymbolName, TRefreshQuoteRecord& Record) {
    std::lock_guard Guard(FProcessQuoteCriticalSection);
    const auto It = FRefreshQuoteDictionary.find(SymbolName);
    if (It == FRefreshQuoteDictionary.end() || !It->NeedToRefreshGrids)
        return false;
    Record = *It;
    // The entry stays with its mark cleared: a second take returns false and leaves Record
    // untouched until a new quote comes.
    It->NeedToRefreshGrids = false;
    return true;
}

void TRefreshOnQuoteThread::Execute() {
    while (!Terminated()) {
        Synchronize([this] {
            try {
                FQuoteRefresh();
            } catch (const std::exception& E) {
                LogInfo(QStringLiteral("TRefreshOnQuoteThread.Execute exception: ") +
                        QString::fromUtf8(E.what()));
            }
        });
        // The pause starts after Synchronize returns, so time spent there adds to the interval.
        if (!Sleep(cBatchIntervalMs))
            return;
    }
}
