/*
 * Converts between Qt dates and day-count doubles, splitting a value into whole days and time of
 * day by truncation towards zero on both sides of day 0. WholeDays holds the range check that the
 * date functions rely on.
 */
#include "ClientLayer/DateTimeUnit.h"

#include <cmath>

namespace DateTimeUnit {

QDate DateTimeEpoch() {
    return QDate(1899, 12, 30);
}

std::optional<qint64> WholeDays(TDateTime Value) {
    // Checked before the conversion: a NaN or a value beyond qint64 has no defined cast.
    if (!std::isfinite(Value))
        return std::nullopt;
    const double Days = std::trunc(Value);
    if (Days < double(cMinDateTimeDays) || Days > double(cMaxDateTimeDays))
        return std::nullopt;
    return static_cast<qint64>(Days);
}

bool IsValidDateTime(TDateTime Value) {
    return WholeDays(Value).has_value();
}

QDate DateOfDateTime(TDateTime Value) {
    const std::optional<qint64> Days = WholeDays(Value);
    return Days ? DateTimeEpoch().addDays(*Days) : QDate();
}

double TimeOfDay(TDateTime Value) {
    return std::fabs(Value - std::trunc(Value));
}

qint64 MSecsOfDay(TDateTime Value) {
    if (!std::isfinite(Value))
        return -1;
    return std::llround(TimeOfDay(Value) * double(cMSecsPerDay));
}

TDateTime ToDateTime(const QDateTime& D) {
    const qint64 Days = DateTimeEpoch().daysTo(D.date());
    const double Frac = D.time().msecsSinceStartOfDay() / double(cMSecsPerDay);
    // The fraction is subtracted before day 0: 28 Dec 1899, 18:00 is day -2 with 0.75, giving
    // -2.75, from which TimeOfDay gets 0.75 back.
    return Days >= 0 ? double(Days) + Frac : double(Days) - Frac;
}

TDateTime NowDateTime() {
    return ToDateTime(QDateTime::currentDateTime());
}

} // namespace DateTimeUnit
