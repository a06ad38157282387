#include "model/ModelClock.h"

#include <QDate>
#include <QDateTime>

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
    const QDateTime Now = QDateTime::currentDateTime();
    static const QDate Epoch(1899, 12, 30);
    const double Days = double(Epoch.daysTo(Now.date()));
    const double Ms = double(Now.time().msecsSinceStartOfDay());
    return Days + Ms / 86400000.0;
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
