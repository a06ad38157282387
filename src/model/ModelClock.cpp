/*
 * Gives the model its current time from a replaceable function guarded by one mutex, with the
 * system clock used while none is set.
 */
#include "model/ModelClock.h"
#include "platform/NeverDestroyed.h"

#include <mutex>

namespace Structure {

namespace {
std::mutex ClockGuard;
// Shared by threads: never destroyed (see platform/NeverDestroyed.h).
TModelClock& ClockSlot() {
    static TModelClock& Clock = NeverDestroyed<TModelClock>();
    return Clock;
}
} // namespace

TDateTime SystemNow() {
    return DateTimeUnit::NowDateTime();
}

TDateTime ModelNow() {
    TModelClock Clock;
    {
        // Only the copy is made under the lock, so a clock that calls SetModelClock itself does
        // not deadlock.
        std::lock_guard<std::mutex> Guard(ClockGuard);
        Clock = ClockSlot();
    }
    return Clock ? Clock() : SystemNow();
}

void SetModelClock(TModelClock Clock) {
    std::lock_guard<std::mutex> Guard(ClockGuard);
    ClockSlot() = std::move(Clock);
}

} // namespace Structure
