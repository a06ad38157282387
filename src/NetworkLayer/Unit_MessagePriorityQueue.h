#pragma once

#include "NetworkLayer/Unit_CallbackedMessage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

// The request queue of a connection: three first-in-first-out levels, each guarding itself.
// The queue owns the requests it holds.

class TMessageQueue {
public:
    TMessageQueue() = default;
    ~TMessageQueue() { Clear(); }
    TMessageQueue(const TMessageQueue&) = delete;
    TMessageQueue& operator=(const TMessageQueue&) = delete;

    void PushMess(TCallbackedMessage* Mess);
    // The front request, or null when the level is empty (tested and taken under one hold).
    TCallbackedMessage* PopMess();
    int Size() const;
    bool IsEmpty() const;
    // Takes and frees every pending request with its messages.
    void Clear();

private:
    mutable std::mutex CS;
    std::deque<TCallbackedMessage*> FItems;
};

class TMessagePriorityQueue {
public:
    TMessagePriorityQueue() = default;
    TMessagePriorityQueue(const TMessagePriorityQueue&) = delete;
    TMessagePriorityQueue& operator=(const TMessagePriorityQueue&) = delete;

    // Reports the request's code to the protocol trace, then appends it to its level. Takes ownership.
    void Push(TCallbackedMessage* Mess);
    // The front request of the highest non-empty level; null when all are empty.
    TCallbackedMessage* Pop();
    bool IsEmpty() const;
    int Size() const;
    void Clear();
    // Waits until a request is queued through Push, Wake is called or Stop is set, at most MaxWait;
    // returns at once when a request is waiting or Stop is set.
    void WaitForRequest(std::chrono::milliseconds MaxWait, const std::atomic<bool>& Stop);
    // Ends every wait under way (a waiter whose stop flag was set then sees it).
    void Wake();

    TMessageQueue Queues[3]; // indexed by TMessagePriorityTypes

private:
    // Held while a waiter tests for work and by every signal, so that no signal falls between the
    // test and the wait.
    std::mutex FWaitGuard;
    std::condition_variable FWaiting;
};
