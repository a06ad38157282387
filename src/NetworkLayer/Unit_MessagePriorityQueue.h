#pragma once

#include "NetworkLayer/Unit_CallbackedMessage.h"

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

    TMessageQueue Queues[3]; // indexed by TMessagePriorityTypes
};
