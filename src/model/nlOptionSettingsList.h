#pragma once

// The server's option settings: per symbol and option type a list of period rows.

#include "ClientLayer/LogUnit.h"
#include "ClientLayer/all_codes_Unit.h"
#include "model/Quote.h"
#include "model/nlThreadSafeObjectArray.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

struct TOptionPosition;

// One period row of an option setting.
struct TOptionSettingParams {
    std::int32_t ID = 0;
    std::int32_t Period = 0;           // seconds; expiry = opening time + Period
    std::int32_t StopLine = 0;         // seconds before expiry after which early closing is refused
    std::int32_t PayoutPercentage = 0; // percent of the investment
    std::int32_t EarlyClosing = 0;     // fee, percent of the investment
    std::int32_t Interval = 0;         // border distance in points (One Touch, Range)
    bool operator==(const TOptionSettingParams&) const = default;
};

struct TOptionSettings {
    std::int64_t ID = 0; // -1 in a "not found" result
    QString Name;
    QString SymbolName;
    TOptionType OptionType = otExpress;
    bool IsUseSetting = false;
    bool IsShowOption = false;
    std::int32_t LastSelectedParamID = 0;
    QList<TOptionSettingParams> OptionSettingsParams;
    bool operator==(const TOptionSettings&) const = default;

    // The "not found" record: ID -1, everything else empty.
    static TOptionSettings NotFound() {
        TOptionSettings Result;
        Result.ID = -1;
        return Result;
    }
};

// Every operation holds FAccessCS for its whole run and takes the base array's lock inside it
// (order: FAccessCS first). Lookups return copies; "not found" is a record with ID -1. Names and
// symbols compare exactly.
class TOptionsSettingsList : public TThreadSafeObjectArray<TOptionSettings> {
public:
    using TOptionSettingsArray = QList<TOptionSettings>;

    TOptionSettings ByID(std::int64_t OptionSettingsID);
    TOptionSettings ByName(const QString& Name, TOptionType OptionType);
    TOptionSettings BySymbolName(const QString& SymbolName, TOptionType OptionType,
                                 const QString& SettingName);
    // Any name matches when SettingName is empty.
    TOptionSettings BySymbolName(const QString& SymbolName, const QString& SettingName);
    // The record holding a period row with that ID (the last one when several do).
    TOptionSettings GetOptionSettingByParamsID(std::int32_t OptionSettingParamsID);
    // The period row of the setting ByName(SettingName, OptionType); ID -1 when none.
    TOptionSettingParams GetOptionSettingParamsByID(const QString& SettingName,
                                                    std::int32_t OptionSettingParamsID,
                                                    TOptionType OptionType);
    // The first used record and its type; "not found" and otExpress when none.
    TOptionSettings GetOneUsedOptionSettings(TOptionType& OptionType);
    // The used record with the ID of AOptionSettings and its type; "not found" (type untouched) when none.
    TOptionSettings GetOptionSettingsFromUsed(const TOptionSettings& AOptionSettings,
                                              TOptionType& OptionType);
    // Copies every field of the record with that ID into OptionSettings, the period rows into an
    // array of its own; an unknown ID leaves OptionSettings as it was. False only when the copy failed
    // (logged; OptionSettings is then untouched too).
    bool CopyByID(std::int64_t OptionSettingsID, TOptionSettings& OptionSettings);

    bool IsContains(std::int64_t OptionSettingsID);
    bool IsContains(const QString& Name, TOptionType OptionType);
    // Whether a record with another ID has that name and type (duplicate check before saving).
    bool IsContains(std::int64_t OptionSettingsID, const QString& Name, TOptionType OptionType);
    bool IsContains(const QString& SymbolName);
    bool IsUsedExists();
    bool IsUsedByOptionTypeExists(TOptionType OptionType);
    bool IsUsedByOptionTypeNameExists(TOptionType OptionType);
    bool IsUsedTraderOptionTypeExists(TOptionType OptionType);

    TOptionSettingsArray GetAllOptionsSettings(bool Sorting);
    TOptionSettingsArray GetAllUsedOptionsSettings(bool Sorting);
    TOptionSettingsArray GetUsedOptionsSettingsByOptionType(TOptionType OptionType, bool Sorting);
    TOptionSettingsArray GetUsedOptionsSettingsByOptionTypeName(TOptionType OptionType, bool Sorting);
    TOptionSettingsArray GetUsedTraderOptionsSettingsByOptionType(TOptionType OptionType, bool Sorting);
    // By name ascending, comparing ASCII-upper-cased names ordinally.
    static void SortOptionSettingsArray(TOptionSettingsArray& OptionSettingsArray);

    // Removes the first record with that ID; later ones move down one place.
    void DeleteOptionSettings(std::int64_t OptionSettingsID);
    void DeleteOptionSettingsTheSymbol(const QString& SymbolName);
    // Set a field of the first record with that ID (an unknown ID is logged); the result is always
    // a record with ID -1 and nothing else.
    TOptionSettings ChangeShowOptionSetting(std::int64_t OptionSettingsID, bool Value);
    TOptionSettings ChangeLastSelectedParamID(std::int64_t OptionSettingsID, std::int32_t Value);
    // Prepares a new option position from the setting and its period row with those IDs: type,
    // setting name and symbol from the setting; stop line, payout, early closing, interval and period
    // from the row; opened now (the model clock), expiring Period seconds later, not closed early,
    // expiry price -1. ID, account, direction, price and sum stay the caller's. False, and the
    // position untouched, without the setting or the row.
    bool FillOptionPosition(std::int32_t OptionSettingID, std::int32_t OptionSettingParamsID,
                            TOptionPosition& OptionPosition);

    // This class's own lock, held across several calls.
    void Lock() { FAccessCS.lock(); }
    void UnLock() { FAccessCS.unlock(); }

private:
    // Runs Body(record, index) for every record under both locks, stopping when it returns true.
    template <typename F> void Scan(F&& Body);
    template <typename P> std::optional<TOptionSettings> FirstWhere(P&& Predicate);
    template <typename P> TOptionSettingsArray AllWhere(P&& Predicate, bool Sorting);
    template <typename F>
    TOptionSettings ChangeFirst(std::int64_t OptionSettingsID, const char* Where, F&& Change);
    bool IsDuplicateAt(const QString& Name, TOptionType OptionType, int ItemIndex,
                       std::int64_t OptionSettingsID);

    std::recursive_mutex FAccessCS;
};

namespace nlOptionSettingsList {

// The global list; nothing until the first option-settings message.
std::shared_ptr<TOptionsSettingsList> OptionsSettingsList();
void SetOptionsSettingsList(std::shared_ptr<TOptionsSettingsList> List);

// Option type names (OptionTypeNames, OptionTypeKeys of the shared codes).
bool IsOptionTypeName(const QString& Text);
// The type whose display name equals Text; otExpress and a log line when none does.
TOptionType OptionTypeByName(const QString& Text);
// The type whose key equals Text; otExpress and a log line when none does.
TOptionType OptionTypeByKey(const QString& Text);

} // namespace nlOptionSettingsList
