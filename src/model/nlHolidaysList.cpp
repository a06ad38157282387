/*
 * Keeps holidays by ID behind a recursive lock and publishes one shared table for the program.
 * Each table method locks for itself, while a caller that needs several steps as one can hold Lock
 * around them. Lookups hand out shared pointers, so a holiday outlives its removal from the table.
 */
#include "model/nlHolidaysList.h"

#include "ClientLayer/SharedGlobal.h"

void THolidaysDictionary::Add(std::shared_ptr<THoliday> Holiday) {
    if (!Holiday)
        return;
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    // The key is read once, here; a later SetID on the holiday does not move it to another key.
    FItems.insert(Holiday->ID(), std::move(Holiday));
}

std::shared_ptr<THoliday> THolidaysDictionary::TryGetValue(std::int32_t ID) const {
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    return FItems.value(ID);
}

bool THolidaysDictionary::ContainsKey(std::int32_t ID) const {
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    return FItems.contains(ID);
}

int THolidaysDictionary::Count() const {
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    return static_cast<int>(FItems.size());
}

QList<std::shared_ptr<THoliday>> THolidaysDictionary::Values() const {
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    return FItems.values();
}

void THolidaysDictionary::Clear() {
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    FItems.clear();
}

namespace {
constinit TSharedGlobal<THolidaysDictionary> GTable;
} // namespace

namespace nlHolidaysList {

std::shared_ptr<THolidaysDictionary> HolidaysDictionary() {
    return GTable.Get();
}

void SetHolidaysDictionary(std::shared_ptr<THolidaysDictionary> Table) {
    GTable.Set(std::move(Table));
}

} // namespace nlHolidaysList

void FreeHolidays() {
    // Emptying comes first, so code that still holds the old table sees no holidays either.
    if (auto Table = nlHolidaysList::HolidaysDictionary())
        Table->Clear();
    nlHolidaysList::SetHolidaysDictionary(nullptr);
}
