/*
 * Searches, edits and sorts the list of option settings, publishes one shared list, and turns
 * option type texts into enum values. Nearly all searching runs through Scan, which holds both
 * locks and visits records until its callback returns true; FirstWhere, AllWhere and ChangeFirst
 * are built on it. Queries return copies, so results can be used after the locks are gone but do
 * not follow later changes. Most single-record lookups report a miss with
 * TOptionSettings::NotFound(), and FillOptionPosition turns a setting plus one of its rows into
 * the start of a position.
 */
#include "model/nlOptionSettingsList.h"

#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/SharedGlobal.h"
#include "model/ModelClock.h"
#include "model/Unit_QueryTypes_Options.h"

#include <algorithm>
#include <exception>

namespace {

using TGuard = std::lock_guard<std::recursive_mutex>;

void LogNotFound(const char* Where, std::int64_t ID) {
    LogMessage(QStringLiteral("%1: option settings %2 not found").arg(QLatin1String(Where)).arg(ID),
               QStringLiteral("Info"), 0);
}

// constinit guarantees initialisation without start-up code, so the holder is ready before any
// dynamically initialised global could use it.
constinit TSharedGlobal<TOptionsSettingsList> GList;

} // namespace

// Body gets the live record and its index, and returns true to stop. It runs under both locks and
// must not keep the reference afterwards. Empty slots are skipped.
template <typename F> void TOptionsSettingsList::Scan(F&& Body) {
    // FAccessCS is taken before FCriticalSection here and in the delete methods; keep that order
    // wherever both are needed, or two threads could block each other. Both are recursive, so a
    // method that already holds them can call Scan.
    TGuard Own(FAccessCS);
    TGuard Items(FCriticalSection);
    // The length is read once, so Body must not add or remove records.
    const int Count = Length();
    for (int I = 0; I < Count; ++I)
        if (TOptionSettings* Item = GetItem(I); Item && Body(*Item, I))
            return;
}

template <typename P> std::optional<TOptionSettings> TOptionsSettingsList::FirstWhere(P&& Predicate) {
    std::optional<TOptionSettings> Result;
    Scan([&](const TOptionSettings& Item, int) {
        if (!Predicate(Item))
            return false;
        // The copy is made while the locks are held; the caller never sees a pointer into the
        // list.
        Result = Item;
        return true;
    });
    return Result;
}

template <typename P>
TOptionsSettingsList::TOptionSettingsArray TOptionsSettingsList::AllWhere(P&& Predicate, bool Sorting) {
    TOptionSettingsArray Result;
    Scan([&](const TOptionSettings& Item, int) {
        if (Predicate(Item))
            Result << Item;
        // Returning false each time makes the scan cover the whole list.
        return false;
    });
    // Sorting works on the private copy after Scan has released its locks, and leaves the list's
    // own order alone.
    if (Sorting)
        SortOptionSettingsArray(Result);
    return Result;
}

// Edits the first record with the ID in place, under Scan's locks. An unknown ID only produces a
// log entry, and since NotFound() is returned either way, the result can't tell success from
// failure.
template <typename F>
TOptionSettings TOptionsSettingsList::ChangeFirst(std::int64_t OptionSettingsID, const char* Where,
                                                  F&& Change) {
    bool Found = false;
    Scan([&](TOptionSettings& Item, int) {
        if (Item.ID != OptionSettingsID)
            return false;
        Change(Item);
        Found = true;
        return true;
    });
    if (!Found)
        LogNotFound(Where, OptionSettingsID);
    // Callers read the change back from the list; the result never carries the record.
    return TOptionSettings::NotFound();
}

TOptionSettings TOptionsSettingsList::ByID(std::int64_t OptionSettingsID) {
    return FirstWhere([&](const TOptionSettings& S) { return S.ID == OptionSettingsID; })
        .value_or(TOptionSettings::NotFound());
}

// Name and type are matched together, so the same name under another type is not found. The
// comparison is case-sensitive, unlike the sort order.
TOptionSettings TOptionsSettingsList::ByName(const QString& Name, TOptionType OptionType) {
    return FirstWhere([&](const TOptionSettings& S) { return S.Name == Name && S.OptionType == OptionType; })
        .value_or(TOptionSettings::NotFound());
}

TOptionSettings TOptionsSettingsList::BySymbolName(const QString& SymbolName, TOptionType OptionType,
                                                   const QString& SettingName) {
    return FirstWhere([&](const TOptionSettings& S) {
               return S.SymbolName == SymbolName && S.OptionType == OptionType && S.Name == SettingName;
           })
        .value_or(TOptionSettings::NotFound());
}

// An empty SettingName matches any name, giving the symbol's first record of whatever type. In the
// overload above, an empty name matches only a record whose name is empty.
TOptionSettings TOptionsSettingsList::BySymbolName(const QString& SymbolName, const QString& SettingName) {
    return FirstWhere([&](const TOptionSettings& S) {
               return S.SymbolName == SymbolName && (SettingName.isEmpty() || S.Name == SettingName);
           })
        .value_or(TOptionSettings::NotFound());
}

// Looks for the row ID across all settings, where GetOptionSettingParamsByID first narrows to one
// setting. The scan never stops early: with matches in records 2 and 5, record 5 is returned.
TOptionSettings TOptionsSettingsList::GetOptionSettingByParamsID(std::int32_t OptionSettingParamsID) {
    TOptionSettings Result = TOptionSettings::NotFound();
    Scan([&](const TOptionSettings& S, int) {
        for (const TOptionSettingParams& P : S.OptionSettingsParams)
            if (P.ID == OptionSettingParamsID)
                Result = S; // the last record with such a row wins
        return false;
    });
    return Result;
}

TOptionSettingParams TOptionsSettingsList::GetOptionSettingParamsByID(const QString& SettingName,
                                                                      std::int32_t OptionSettingParamsID,
                                                                      TOptionType OptionType) {
    // ByName returns a copy, so the rows are walked without holding the list's locks.
    const TOptionSettings Setting = ByName(SettingName, OptionType);
    for (const TOptionSettingParams& P : Setting.OptionSettingsParams)
        if (P.ID == OptionSettingParamsID)
            return P;
    TOptionSettingParams NotFound;
    NotFound.ID = -1;
    return NotFound;
}

// OptionType is written in both cases and falls back to otExpress, so a miss shows only in the
// returned record.
TOptionSettings TOptionsSettingsList::GetOneUsedOptionSettings(TOptionType& OptionType) {
    const auto Found = FirstWhere([](const TOptionSettings& S) { return S.IsUseSetting; });
    OptionType = Found ? Found->OptionType : otExpress;
    return Found.value_or(TOptionSettings::NotFound());
}

// Only the ID of AOptionSettings is used. On a miss OptionType keeps the caller's value, unlike in
// GetOneUsedOptionSettings.
TOptionSettings TOptionsSettingsList::GetOptionSettingsFromUsed(const TOptionSettings& AOptionSettings,
                                                                TOptionType& OptionType) {
    bool Found = false;
    TOptionSettings Result = TOptionSettings::NotFound();
    Scan([&](const TOptionSettings& S, int) {
        if (!S.IsUseSetting || S.ID != AOptionSettings.ID)
            return false;
        Result = S;
        Found = true;
        return true;
    });
    if (Found)
        OptionType = Result.OptionType;
    return Result;
}

// True means that no exception occurred, not that the ID exists: for an unknown ID it also returns
// true and leaves OptionSettings as it was. Use IsContains to test for presence.
bool TOptionsSettingsList::CopyByID(std::int64_t OptionSettingsID, TOptionSettings& OptionSettings) {
    TGuard Own(FAccessCS);
    try {
        // Copied aside first, so that a copy that fails leaves the argument whole.
        const std::optional<TOptionSettings> Found =
            FirstWhere([&](const TOptionSettings& S) { return S.ID == OptionSettingsID; });
        if (Found) {
            TOptionSettings Copy = *Found;
            // The rows are the copy's own, not shared with the list's record.
            Copy.OptionSettingsParams.detach();
            OptionSettings = std::move(Copy);
        }
        return true;
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("Error in TOptionsSettingsList.CopyByID: ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Error"), 1);
        return false;
    }
}

bool TOptionsSettingsList::IsContains(std::int64_t OptionSettingsID) {
    bool Found = false;
    // The assignment both records the result and tells Scan whether to stop, so Found ends up true
    // on the first hit and false after a full pass. The other existence tests use the same form.
    Scan([&](const TOptionSettings& S, int) { return Found = S.ID == OptionSettingsID; });
    return Found;
}

bool TOptionsSettingsList::IsContains(const QString& Name, TOptionType OptionType) {
    bool Found = false;
    Scan([&](const TOptionSettings& S, int) { return Found = S.Name == Name && S.OptionType == OptionType; });
    return Found;
}

// Skips the record with the given ID, so a setting being edited does not clash with itself. If
// record 7 already has the name and type, a check for ID 7 gives false and one for ID 9 gives
// true.
bool TOptionsSettingsList::IsDuplicateAt(const QString& Name, TOptionType OptionType, int ItemIndex,
                                         std::int64_t OptionSettingsID) {
    const TOptionSettings* S = GetItem(ItemIndex);
    return S && S->ID != OptionSettingsID && S->Name == Name && S->OptionType == OptionType;
}

bool TOptionsSettingsList::IsContains(std::int64_t OptionSettingsID, const QString& Name,
                                      TOptionType OptionType) {
    bool Found = false;
    Scan([&](const TOptionSettings&, int I) {
        return Found = IsDuplicateAt(Name, OptionType, I, OptionSettingsID);
    });
    return Found;
}

// This overload compares the symbol, not the setting's name.
bool TOptionsSettingsList::IsContains(const QString& SymbolName) {
    bool Found = false;
    Scan([&](const TOptionSettings& S, int) { return Found = S.SymbolName == SymbolName; });
    return Found;
}

bool TOptionsSettingsList::IsUsedExists() {
    bool Found = false;
    Scan([&](const TOptionSettings& S, int) { return Found = S.IsUseSetting; });
    return Found;
}

bool TOptionsSettingsList::IsUsedByOptionTypeExists(TOptionType OptionType) {
    bool Found = false;
    Scan([&](const TOptionSettings& S, int) { return Found = S.IsUseSetting && S.OptionType == OptionType; });
    return Found;
}

// Gives the same answer as IsUsedByOptionTypeExists; the enum value is the only criterion.
bool TOptionsSettingsList::IsUsedByOptionTypeNameExists(TOptionType OptionType) {
    return IsUsedByOptionTypeExists(OptionType);
}

bool TOptionsSettingsList::IsUsedTraderOptionTypeExists(TOptionType OptionType) {
    bool Found = false;
    Scan([&](const TOptionSettings& S, int) {
        // The trader variants ask for IsShowOption on top of IsUseSetting, so a setting in use but
        // hidden is left out.
        return Found = S.IsUseSetting && S.IsShowOption && S.OptionType == OptionType;
    });
    return Found;
}

TOptionsSettingsList::TOptionSettingsArray TOptionsSettingsList::GetAllOptionsSettings(bool Sorting) {
    return AllWhere([](const TOptionSettings&) { return true; }, Sorting);
}

TOptionsSettingsList::TOptionSettingsArray TOptionsSettingsList::GetAllUsedOptionsSettings(bool Sorting) {
    return AllWhere([](const TOptionSettings& S) { return S.IsUseSetting; }, Sorting);
}

TOptionsSettingsList::TOptionSettingsArray
TOptionsSettingsList::GetUsedOptionsSettingsByOptionType(TOptionType OptionType, bool Sorting) {
    return AllWhere([&](const TOptionSettings& S) { return S.IsUseSetting && S.OptionType == OptionType; },
                    Sorting);
}

TOptionsSettingsList::TOptionSettingsArray
TOptionsSettingsList::GetUsedOptionsSettingsByOptionTypeName(TOptionType OptionType, bool Sorting) {
    return GetUsedOptionsSettingsByOptionType(OptionType, Sorting);
}

TOptionsSettingsList::TOptionSettingsArray
TOptionsSettingsList::GetUsedTraderOptionsSettingsByOptionType(TOptionType OptionType, bool Sorting) {
    return AllWhere(
        [&](const TOptionSettings& S) {
            return S.IsUseSetting && S.IsShowOption && S.OptionType == OptionType;
        },
        Sorting);
}

void TOptionsSettingsList::SortOptionSettingsArray(TOptionSettingsArray& OptionSettingsArray) {
    std::sort(OptionSettingsArray.begin(), OptionSettingsArray.end(),
              [](const TOptionSettings& A, const TOptionSettings& B) {
                  // Names are compared after AsciiUpper, so ones that differ only in ASCII case
                  // count as equal. std::sort is not stable, and the order among equal names is
                  // unspecified.
                  return AsciiUpper(A.Name).compare(AsciiUpper(B.Name)) < 0;
              });
}

void TOptionsSettingsList::DeleteOptionSettings(std::int64_t OptionSettingsID) {
    // Both locks stay held from the search to the final SetLength, so Index can't go stale in
    // between.
    TGuard Own(FAccessCS);
    TGuard Items(FCriticalSection);
    int Index = -1;
    Scan([&](const TOptionSettings& S, int I) {
        if (S.ID != OptionSettingsID)
            return false;
        Index = I;
        return true;
    });
    if (Index < 0)
        return;
    // Each later record moves down one place and the last slot is cut off, which keeps the order
    // of the rest. When the last record is the one deleted, the loop does nothing.
    const int Last = High();
    for (int I = Index; I < Last; ++I)
        SetItem(I, GetItem(I + 1));
    SetLength(Last);
}

void TOptionsSettingsList::DeleteOptionSettingsTheSymbol(const QString& SymbolName) {
    TGuard Own(FAccessCS);
    TGuard Items(FCriticalSection);
    // Walking from the end means that a deletion shifts only records already checked. With matches
    // at 1 and 3 of four records, 3 goes first and index 1 is still right when the loop gets
    // there.
    for (int I = High(); I >= 0; --I) {
        const TOptionSettings* S = GetItem(I);
        if (S && S->SymbolName == SymbolName) {
            const std::int64_t ID = S->ID;
            // S must not be used after this call, because its slot has been overwritten or cut
            // off.
            DeleteOptionSettings(ID);
        }
    }
}

TOptionSettings TOptionsSettingsList::ChangeShowOptionSetting(std::int64_t OptionSettingsID, bool Value) {
    return ChangeFirst(OptionSettingsID, "TOptionsSettingsList.ChangeShowOptionSetting",
                       [&](TOptionSettings& S) { S.IsShowOption = Value; });
}

TOptionSettings TOptionsSettingsList::ChangeLastSelectedParamID(std::int64_t OptionSettingsID,
                                                                std::int32_t Value) {
    return ChangeFirst(OptionSettingsID, "TOptionsSettingsList.ChangeLastSelectedParamID",
                       [&](TOptionSettings& S) { S.LastSelectedParamID = Value; });
}

// Starts a position from a setting and one of its rows. The caller still has to supply ID,
// TraderID, Direction, OpenPrice, InvestmentSum and OptionEqualityPrices, which are not touched
// here.
bool TOptionsSettingsList::FillOptionPosition(std::int32_t OptionSettingID,
                                              std::int32_t OptionSettingParamsID,
                                              TOptionPosition& OptionPosition) {
    TGuard Own(FAccessCS);
    std::optional<TOptionSettings> Setting;
    std::optional<TOptionSettingParams> Row;
    Scan([&](const TOptionSettings& S, int) {
        if (S.ID != std::int64_t(OptionSettingID))
            return false;
        // Setting and row are copied in the same scan, so they come from one state of the record.
        // The scan ends at this setting even when the row is missing.
        Setting = S;
        for (const TOptionSettingParams& P : S.OptionSettingsParams)
            if (P.ID == OptionSettingParamsID) {
                Row = P;
                break;
            }
        return true;
    });
    // Nothing has been written to OptionPosition yet, so a failed call leaves it unchanged.
    if (!Setting || !Row)
        return false;
    OptionPosition.OptionType = Setting->OptionType;
    OptionPosition.SettingName = Setting->Name;
    OptionPosition.SymbolName = Setting->SymbolName;
    OptionPosition.StopLine = Row->StopLine;
    OptionPosition.PayoutPercentage = Row->PayoutPercentage;
    OptionPosition.EarlyClosing = Row->EarlyClosing;
    OptionPosition.Interval = Row->Interval;
    OptionPosition.Period = Row->Period;
    OptionPosition.OpenDate = Structure::ModelNow();
    // Period is in seconds and is turned into a fraction of a day: 300 gives 300000 / 86400000,
    // about 0.00347. Multiplying in double avoids the overflow that a 32-bit product would reach
    // above 2147483 seconds.
    OptionPosition.ExpiryDate =
        OptionPosition.OpenDate + double(Row->Period) * 1000.0 / double(DateTimeUnit::cMSecsPerDay);
    OptionPosition.IsEarlyClosing = false;
    // Replaces the struct's default of 0. Passed on to IsWin or Payout, -1 would select the
    // symbol's last bid.
    OptionPosition.ExpiryPrice = -1;
    return true;
}

namespace nlOptionSettingsList {

// The caller shares ownership, so its list stays alive even if SetOptionsSettingsList installs
// another one meanwhile.
std::shared_ptr<TOptionsSettingsList> OptionsSettingsList() {
    return GList.Get();
}

void SetOptionsSettingsList(std::shared_ptr<TOptionsSettingsList> List) {
    GList.Set(std::move(List));
}

// Exact, case-sensitive match. It lets a caller check a text before OptionTypeByName, whose
// otExpress result may also mean that nothing matched.
bool IsOptionTypeName(const QString& Text) {
    return std::find(OptionTypeNames.begin(), OptionTypeNames.end(), Text) != OptionTypeNames.end();
}

namespace {
TOptionType FindIn(const std::array<QString, 4>& Table, const QString& Text, const char* Where) {
    const auto It = std::find(Table.begin(), Table.end(), Text);
    if (It != Table.end())
        return static_cast<TOptionType>(It - Table.begin());
    LogMessage(QStringLiteral("%1: no option type \"%2\"").arg(QLatin1String(Where), Text),
               QStringLiteral("Info"), 0);
    return otExpress;
}
} // namespace

TOptionType OptionTypeByName(const QString& Text) {
    return FindIn(OptionTypeNames, Text, "OptionTypeByName");
}

TOptionType OptionTypeByKey(const QString& Text) {
    return FindIn(OptionTypeKeys, Text, "OptionTypeByKey");
}

} // namespace nlOptionSettingsList
