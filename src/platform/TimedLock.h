#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A re-entrant lock with a timed try, built on a mutex and a condition variable (the timed lock of
// the standard library waits in a call that race detectors do not follow). Meets Lockable, so
// std::lock_guard and std::unique_lock work with it.
class TRecursiveTimedLock {
public:
    void lock() {
        std::unique_lock<std::mutex> guard(FMutex);
        const auto self = std::this_thread::get_id();
        FFree.wait(guard, [&] { return FDepth == 0 || FOwner == self; });
        FOwner = self;
        ++FDepth;
    }
    bool try_lock() { return try_lock_for(std::chrono::milliseconds(0)); }
    template <class Rep, class Period> bool try_lock_for(std::chrono::duration<Rep, Period> Timeout) {
        std::unique_lock<std::mutex> guard(FMutex);
        const auto self = std::this_thread::get_id();
        if (!FFree.wait_for(guard, Timeout, [&] { return FDepth == 0 || FOwner == self; }))
            return false;
        FOwner = self;
        ++FDepth;
        return true;
    }
    void unlock() {
        {
            std::lock_guard<std::mutex> guard(FMutex);
            if (FDepth == 0 || FOwner != std::this_thread::get_id())
                return; // not ours: a programming error, never a second owner
            if (--FDepth == 0)
                FOwner = std::thread::id();
        }
        FFree.notify_one();
    }

private:
    std::mutex FMutex;
    std::condition_variable FFree;
    std::thread::id FOwner;
    int FDepth = 0;
};
