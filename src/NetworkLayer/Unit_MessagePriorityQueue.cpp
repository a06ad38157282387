/*
 * Passes requests from the threads that queue them to the one that takes them, by priority and
 * then by age. Push owns a request until its level has it, and Pop hands that ownership to the
 * caller. Each level has its own lock, while a separate guard serves only waiting and waking.
 */
#include "NetworkLayer/Unit_MessagePriorityQueue.h"

#include "ClientLayer/LogUnit.h"

#include <memory>

void TMessageQueue::PushMess(TCallbackedMessage* Mess) {
    std::lock_guard<std::mutex> hold(CS);
    FItems.push_back(Mess);
}

TCallbackedMessage* TMessageQueue::PopMess() {
    std::lock_guard<std::mutex> hold(CS);
    if (FItems.empty())
        return nullptr;
    TCallbackedMessage* front = FItems.front();
    FItems.pop_front();
    return front;
}

int TMessageQueue::Size() const {
    std::lock_guard<std::mutex> hold(CS);
    return int(FItems.size());
}

bool TMessageQueue::IsEmpty() const {
    return Size() == 0;
}

void TMessageQueue::Clear() {
    std::deque<TCallbackedMessage*> taken;
    {
        std::lock_guard<std::mutex> hold(CS);
        taken.swap(FItems);
    }
    // Freed outside the hold: a request's destructor must not run under the level's lock.
    for (TCallbackedMessage* m : taken)
        delete m;
}

void TMessagePriorityQueue::Push(TCallbackedMessage* Mess) {
    if (!Mess)
        return;
    std::unique_ptr<TCallbackedMessage> owned(Mess);
    const int level = int(Mess->Priority);
    if (level < mptLow || level > mptHigh)
        return; // a corrupt level: freed rather than lost in no queue
    // Logged before queuing: once in its level, the request can be popped and freed by another
    // thread.
    LogServerMessage(Mess->Request() ? Mess->Request()->MessageCode : 0, QString(), true);
    Queues[level].PushMess(owned.release());
    Wake();
}

void TMessagePriorityQueue::WaitForRequest(std::chrono::milliseconds MaxWait, const std::atomic<bool>& Stop) {
    std::unique_lock<std::mutex> hold(FWaitGuard);
    // The test takes the level locks while FWaitGuard is held, so Wake must never be called with a
    // level's lock held.
    FWaiting.wait_for(hold, MaxWait, [&] { return Stop.load() || !IsEmpty(); });
}

void TMessagePriorityQueue::Wake() {
    {
        std::lock_guard<std::mutex> hold(FWaitGuard);
    }
    FWaiting.notify_all();
}

TCallbackedMessage* TMessagePriorityQueue::Pop() {
    // Starts again from the top on each call, so a low request waits as long as higher ones keep
    // coming.
    for (int level = mptHigh; level >= mptLow; --level)
        if (TCallbackedMessage* m = Queues[level].PopMess())
            return m;
    return nullptr;
}

bool TMessagePriorityQueue::IsEmpty() const {
    return Size() == 0;
}

int TMessagePriorityQueue::Size() const {
    int n = 0;
    // The levels are locked one after another, so the sum may be out of date when other threads
    // push or pop.
    for (const TMessageQueue& q : Queues)
        n += q.Size();
    return n;
}

void TMessagePriorityQueue::Clear() {
    for (TMessageQueue& q : Queues)
        q.Clear();
}
