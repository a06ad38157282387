#include "model/ModelClock.h"

#include <mutex>

namespace Structure {

namespace {
std::mutex ClockGuard;
TModelClock& ClockSlot() {
    static TModelClock Clock;
    return Clock;
}
} // namespace

TDateTime SystemNow() {
    return DateTimeUnit::NowDateTime();
}

TDateTime ModelNow() {
    TModelClock Clock;
    {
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
