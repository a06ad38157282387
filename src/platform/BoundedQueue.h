#pragma once

// A bounded first-in-first-out queue between threads. Pushing never blocks: an item that does not
// fit is refused and the caller decides (logs the drop). Popping waits for an item until a time-out
// or until the queue is cancelled, which wakes every waiter at once.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

template <class T> class TBoundedQueue {
public:
    explicit TBoundedQueue(std::size_t Capacity) : FCapacity(Capacity) {}

    // False when the queue is full or cancelled; the item is then dropped.
    bool TryPush(T Item) {
        {
            std::lock_guard<std::mutex> hold(FLock);
            if (FCancelled || FItems.size() >= FCapacity)
                return false;
            FItems.push_back(std::move(Item));
        }
        FReady.notify_one();
        return true;
    }

    // The oldest item; nothing after Timeout or once cancelled.
    template <class Rep, class Period> std::optional<T> Pop(std::chrono::duration<Rep, Period> Timeout) {
        std::unique_lock<std::mutex> hold(FLock);
        if (!FReady.wait_for(hold, Timeout, [this] { return FCancelled || !FItems.empty(); }) || FCancelled)
            return std::nullopt;
        T item = std::move(FItems.front());
        FItems.pop_front();
        return item;
    }

    // Every waiting and later Pop returns nothing; later pushes are refused.
    void Cancel() {
        {
            std::lock_guard<std::mutex> hold(FLock);
            FCancelled = true;
        }
        FReady.notify_all();
    }

    std::size_t Count() const {
        std::lock_guard<std::mutex> hold(FLock);
        return FItems.size();
    }
    std::size_t Capacity() const { return FCapacity; }

private:
    const std::size_t FCapacity;
    mutable std::mutex FLock;
    std::condition_variable FReady;
    std::deque<T> FItems;
    bool FCancelled = false;
};
