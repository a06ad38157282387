#pragma once

// TDateTime: days since 30 December 1899, the time of day as the fraction. Before that day the
// fraction counts away from zero (-1.25 is 29 Dec 1899, 06:00).

#include <QDate>
#include <QDateTime>

#include <optional>

using TDateTime = double;

namespace DateTimeUnit {

inline constexpr qint64 cMSecsPerDay = 86400000;
// One second as a TDateTime span.
inline constexpr double cOneSecond = 1.0 / 86400.0;
// Day numbers of 1 Jan 0001 and 31 Dec 9999, the dates a TDateTime holds.
inline constexpr qint64 cMinDateTimeDays = -693593;
inline constexpr qint64 cMaxDateTimeDays = 2958465;

// Day 0.
QDate DateTimeEpoch();

// The whole days of Value (towards zero); none when Value is not finite or lies outside the
// dates a TDateTime holds.
std::optional<qint64> WholeDays(TDateTime Value);
bool IsValidDateTime(TDateTime Value);
// The calendar date of Value; an invalid QDate where WholeDays has none.
QDate DateOfDateTime(TDateTime Value);

// The time of day as a non-negative fraction of a day (not finite for a value that is not).
double TimeOfDay(TDateTime Value);
// The time of day in whole milliseconds, 0..cMSecsPerDay (the last millisecond of a day may round
// up to a full day); -1 for a value that is not finite.
qint64 MSecsOfDay(TDateTime Value);

// Date and time of day of D, the time zone ignored.
TDateTime ToDateTime(const QDateTime& D);
// Local wall-clock time.
TDateTime NowDateTime();

} // namespace DateTimeUnit
