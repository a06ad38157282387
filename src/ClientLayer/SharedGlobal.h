#pragma once

// A process-wide object that threads share: a reader takes its own reference under a short lock,
// and the object a Set replaces is released outside the lock (unless a reader still holds it).
// What is set last is never released (see platform/NeverDestroyed.h): readers may run until the exit.

#include "platform/NeverDestroyed.h"

#include <memory>
#include <mutex>
#include <utility>

template <class T> class TSharedGlobal {
public:
    constexpr TSharedGlobal() = default;
    TSharedGlobal(const TSharedGlobal&) = delete;
    TSharedGlobal& operator=(const TSharedGlobal&) = delete;

    std::shared_ptr<T> Get() const {
        std::lock_guard<std::mutex> Guard(FLock);
        return *FValue;
    }
    void Set(std::shared_ptr<T> Value) {
        std::shared_ptr<T> Old;
        {
            std::lock_guard<std::mutex> Guard(FLock);
            Old = std::exchange(*FValue, std::move(Value));
        }
    }

private:
    mutable std::mutex FLock;
    TNeverDestroyedValue<std::shared_ptr<T>> FValue;
};
