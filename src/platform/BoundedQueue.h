#pragma once

// A bounded queue between threads. A push never waits: when the queue is full it either refuses the
// new item or drops the oldest one (the latest wins), and says so. A pop may wait, for a time, and
// every wait ends at once when the queue is cancelled, so a consumer can always be joined.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

enum class TQueueOverflow {
    qoRefuseNew,  // a full queue refuses the new item
    qoDropOldest, // a full queue drops its oldest item to take the new one
};

enum class TPushResult {
    prPushed,        // queued, nothing lost
    prDroppedOldest, // queued; the oldest item was dropped to make room
    prRefused,       // not queued: full (qoRefuseNew) or cancelled
};

template <typename T>
class TBoundedQueue {
public:
    explicit TBoundedQueue(std::size_t Capacity, TQueueOverflow Overflow = TQueueOverflow::qoRefuseNew)
        : FCapacity(Capacity > 0 ? Capacity : 1), FOverflow(Overflow) {}

    TBoundedQueue(const TBoundedQueue&) = delete;
    TBoundedQueue& operator=(const TBoundedQueue&) = delete;

    TPushResult Push(T Item) {
        TPushResult Result = TPushResult::prPushed;
        {
            std::lock_guard<std::mutex> Guard(FLock);
            if (FCancelled) {
                return TPushResult::prRefused;
            }
            if (FItems.size() >= FCapacity) {
                if (FOverflow == TQueueOverflow::qoRefuseNew) {
                    return TPushResult::prRefused;
                }
                FItems.pop_front();
                Result = TPushResult::prDroppedOldest;
            }
            FItems.push_back(std::move(Item));
        }
        FWake.notify_one();
        return Result;
    }

    // The oldest item; none when empty or cancelled.
    std::optional<T> TryPop() {
        std::lock_guard<std::mutex> Guard(FLock);
        return TakeFront();
    }

    // The oldest item, waiting up to Timeout for one; none on time-out or cancel.
    template <typename Rep, typename Period>
    std::optional<T> Pop(std::chrono::duration<Rep, Period> Timeout) {
        std::unique_lock<std::mutex> Guard(FLock);
        FWake.wait_for(Guard, Timeout, [this] { return FCancelled || !FItems.empty(); });
        return TakeFront();
    }

    // The newest item, dropping every older one; none when empty or cancelled.
    std::optional<T> TakeLatest() {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FCancelled || FItems.empty()) {
            return std::nullopt;
        }
        std::optional<T> Item(std::move(FItems.back()));
        FItems.clear();
        return Item;
    }

    // Wakes every waiting pop; later pushes are refused and pops find nothing.
    void Cancel() {
        {
            std::lock_guard<std::mutex> Guard(FLock);
            FCancelled = true;
            FItems.clear();
        }
        FWake.notify_all();
    }

    bool Cancelled() const {
        std::lock_guard<std::mutex> Guard(FLock);
        return FCancelled;
    }

    std::size_t Size() const {
        std::lock_guard<std::mutex> Guard(FLock);
        return FItems.size();
    }

    std::size_t Capacity() const { return FCapacity; }

private:
    std::optional<T> TakeFront() {
        if (FCancelled || FItems.empty()) {
            return std::nullopt;
        }
        std::optional<T> Item(std::move(FItems.front()));
        FItems.pop_front();
        return Item;
    }

    const std::size_t FCapacity;
    const TQueueOverflow FOverflow;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<T> FItems;
    bool FCancelled = false;
};
