#pragma once

// The server's holidays and the global holiday table.

#include "ClientLayer/all_codes_Unit.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class THoliday {
public:
    // PServerDateTime: the console's current server date-time; kept for the record, not read here.
    explicit THoliday(const TDateTime* PServerDateTime = nullptr) : FServerDateTime(PServerDateTime) {}

    std::int32_t ID() const { return FID; }
    void SetID(std::int32_t Value) { FID = Value; }
    QString Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    // First and last moment (inclusive) of the holiday.
    TDateTime StartDate() const { return FStartDate; }
    void SetStartDate(TDateTime Value) { FStartDate = Value; }
    TDateTime EndDate() const { return FEndDate; }
    void SetEndDate(TDateTime Value) { FEndDate = Value; }

private:
    std::int32_t FID = 0;
    QString FName;
    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
    const TDateTime* FServerDateTime = nullptr;
};

// The table of holidays by ID. Holidays are shared: a symbol group that still refers to a holiday
// keeps it alive after the table has been rebuilt.
class THolidaysDictionary {
public:
    // Adds the holiday, or replaces the one with the same ID.
    void Add(std::shared_ptr<THoliday> Holiday);
    // The holiday of that ID, or nothing.
    std::shared_ptr<THoliday> TryGetValue(std::int32_t ID) const;
    bool ContainsKey(std::int32_t ID) const;
    int Count() const;
    // Every holiday, in no particular order.
    QList<std::shared_ptr<THoliday>> Values() const;
    void Clear();

    // The table's own monitor, for a caller that adds or reads several holidays as one step.
    void Lock() const { FLock.lock(); }
    void UnLock() const { FLock.unlock(); }

private:
    mutable std::recursive_mutex FLock;
    QHash<std::int32_t, std::shared_ptr<THoliday>> FItems;
};

namespace nlHolidaysList {

// The global table; nothing until the first holidays message.
std::shared_ptr<THolidaysDictionary> HolidaysDictionary();
void SetHolidaysDictionary(std::shared_ptr<THolidaysDictionary> Table);

} // namespace nlHolidaysList

// Empties and drops the global table. Groups keep the holidays they refer to.
void FreeHolidays();
