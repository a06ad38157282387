#pragma once

// Statics that other threads use are never destroyed. exit() outside the program's own end (Qt's X
// plugin calls it when the display goes) runs the static destructors while workers still run: a
// condition variable destroyed under its waiter blocks the exit for good, and data freed under a
// reader crashes it. The memory stays reachable, so the leak checker does not count it.
//
//     static std::condition_variable& Changed = NeverDestroyed<std::condition_variable>();

#include <mutex>
#include <type_traits>
#include <utility>

template <class T, class... TArgs> T& NeverDestroyed(TArgs&&... Args) {
    return *new T(std::forward<TArgs>(Args)...);
}

// A mutex at namespace scope is constant-initialised and, having no destructor to run, never
// destroyed either; it may stay a plain object.
static_assert(std::is_trivially_destructible_v<std::mutex> &&
              std::is_trivially_destructible_v<std::recursive_mutex>);

// The value of a constant-initialised global (constinit) that is never destroyed.
template <class T> class TNeverDestroyedValue {
public:
    constexpr TNeverDestroyedValue() : FValue() {}
    TNeverDestroyedValue(const TNeverDestroyedValue&) = delete;
    TNeverDestroyedValue& operator=(const TNeverDestroyedValue&) = delete;
    // Leaves the value alone on purpose (see above).
    ~TNeverDestroyedValue() {}

    T& operator*() { return FValue; }
    const T& operator*() const { return FValue; }

private:
    union {
        T FValue;
    };
};
