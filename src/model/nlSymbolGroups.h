#pragma once

// Symbol groups: the weekly trading sessions and the holidays of their symbols.

#include "ClientLayer/all_codes_Unit.h"
#include "model/nlHolidaysList.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

// One session: times of day (fractions of a day), end inclusive.
struct TTradeTime {
    double StartTime = 0;
    double EndTime = 0;
    bool operator==(const TTradeTime&) const = default;
};

// The session of each weekday, 1 = Sunday ... 7 = Saturday. A day outside 1..7 raises
// std::out_of_range.
class TTradeMode {
public:
    TTradeTime& operator[](int Day) { return FDays.at(Index(Day)); }
    const TTradeTime& operator[](int Day) const { return FDays.at(Index(Day)); }
    bool operator==(const TTradeMode&) const = default;

private:
    static size_t Index(int Day) { return Day >= 1 && Day <= 7 ? static_cast<size_t>(Day - 1) : 7; }
    std::array<TTradeTime, 7> FDays{};
};

class TSymbolGroup {
public:
    TSymbolGroup() = default;

    std::int32_t ID = 0;
    QString Name;
    QString Description;
    TTradeMode TradeMode;
    // Shared with the holiday table and with copies of this group.
    QList<std::shared_ptr<THoliday>> Holidays;

    // A copy with the same ID, name, description and sessions, sharing the holiday objects.
    TSymbolGroup Copy() const { return *this; }

    // Reads "day;start hour;start minute;end hour;end minute;" groups into TradeMode. A session
    // ends at the last millisecond of its end minute unless start and end are equal. Days not named
    // keep their sessions; a group that is short, not numeric, out of range or names a day outside
    // 1..7 is skipped and logged.
    void ParseTradeMode(const QString& StringTradeMode);
    // The same text for days 1 to 7, hours and minutes only, every number followed by ";".
    QString TradeModeToString() const;

private:
    void ClearTradeMode() { TradeMode = TTradeMode(); }
};

// The symbol groups the server sent. Lookups hold the list's lock for their own duration; a
// reader that goes on to read a group's sessions or holidays holds Lock around the whole read.
// Groups are shared, so a group a caller holds stays valid after the list has been replaced.
class TSymbolGroups {
public:
    TSymbolGroups() = default;
    TSymbolGroups(const TSymbolGroups&) = delete;
    TSymbolGroups& operator=(const TSymbolGroups&) = delete;

    void Add(std::shared_ptr<TSymbolGroup> Group);
    int Count() const;
    // The group at that position, nothing outside the list.
    std::shared_ptr<TSymbolGroup> GetItem(int Index) const;
    // Every group in list order.
    QList<std::shared_ptr<TSymbolGroup>> Items() const;

    // The first group with that ID, or nothing.
    std::shared_ptr<TSymbolGroup> GetSymbolGroup(std::int32_t GroupID) const;
    // The first group of that name ignoring case, or nothing.
    std::shared_ptr<TSymbolGroup> GetSymbolGroup(const QString& GroupName) const;
    // ID of the first group of that name ignoring case, -1 when none.
    std::int32_t GetSymbolGroupID(const QString& GroupName) const;
    bool IsContains(std::int32_t GroupID) const;
    bool IsContains(const QString& GroupName) const;

    void Lock() const { FAccessCS.lock(); }
    void UnLock() const { FAccessCS.unlock(); }

private:
    mutable std::recursive_mutex FAccessCS;
    std::vector<std::shared_ptr<TSymbolGroup>> FItems;
};

namespace nlSymbolGroups {

// The global list; nothing until the first symbol-groups message.
std::shared_ptr<TSymbolGroups> SymbolGroups();
void SetSymbolGroups(std::shared_ptr<TSymbolGroups> Groups);

// Date-time routines of the trading-time tests (TDateTime: days since 30 Dec 1899).
// Day of the week, 1 = Sunday ... 7 = Saturday; 0 for a value that is no date.
int DayOfWeek(TDateTime Value);
// The time of day as a fraction of a day, and the date without it.
double TimeOf(TDateTime Value);
TDateTime DateOf(TDateTime Value);
// A time of day from its parts; false for parts out of range.
bool TryEncodeTime(int Hour, int Minute, int Second, int MilliSecond, double& Time);
// Hours and minutes of a time of day (rounded to the millisecond).
void DecodeHourMinute(double Time, int& Hour, int& Minute);
// 0 for a value that is no date.
int YearOf(TDateTime Value);
// Moves a date-time by whole calendar months, keeping the time of day; a day past the end of the
// target month becomes its last day. A value that is no date comes back unchanged.
TDateTime IncMonth(TDateTime Value, int Months);

} // namespace nlSymbolGroups
