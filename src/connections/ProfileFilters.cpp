/*
 * Maps the filter record to and from the sections under "ConfigureTypes" through tables of
 * bindings, each a key with a typed pointer into the record, so saving and loading share one list
 * of keys. FilterSections and RiskDeskAndSearchSections build the tables for a given record,
 * WriteSection and ReadSection walk them, and WriteValue and ReadValue convert by the pointer's
 * type. The bit sets go between the two groups and have a table of their own. LoadFilters changes
 * the caller's record in place, gives some fields fixed values before reading and repairs a few
 * combinations afterwards.
 */
#include "connections/ProfileFilters.h"

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "connections/Connections.h"

#include <climits>
#include <cmath>
#include <variant>

namespace {

const QString sConfigureTypes = QStringLiteral("ConfigureTypes");

// Longest text and period list taken from the profile.
constexpr int MaxFilterTextLength = 4096;
constexpr int MaxPeriods = 256;

// A type of its own because the variant picks the conversion by type; the whole list is stored as
// one comma-separated text.
struct TPeriodField {
    QStringList* List;
};

// Integers kept as 1 or 0 in the profile.
struct TBitField {
    // Wrapped so that the variant can tell it from a plain bool*, which is written as a boolean
    // and read through BooleanFromVariant.
    bool* Flag;
};

using TField = std::variant<QString*, std::int32_t*, bool*, TDateTime*, TClientType*, TOnlineStatuses*,
                            TPeriodField, TBitField>;

// Field points into a record the caller owns, so a binding is usable only while that record stays
// alive at the same address.
struct TBinding {
    const char* Key;
    TField Field;
};

// The stored form follows from the pointer type alone: a list of "a" and "b" becomes "a,b", a set
// check-box flag becomes 1, an enumeration becomes its integer, and the remaining types are stored
// as they are.
QVariant WriteValue(const TField& Field) {
    return std::visit(
        [](const auto& F) -> QVariant {
            using T = std::decay_t<decltype(F)>;
            // The branches must be "if constexpr": F.List and F.Flag exist only in their own
            // wrapper types, and the other branches would not compile for them.
            if constexpr (std::is_same_v<T, TPeriodField>)
                return F.List->join(u',');
            else if constexpr (std::is_same_v<T, TBitField>)
                return *F.Flag ? 1 : 0;
            else if constexpr (std::is_same_v<T, TClientType*> || std::is_same_v<T, TOnlineStatuses*>)
                return int(*F);
            else
                return QVariant::fromValue(*F);
        },
        Field);
}

// Goes through text, so a stored number and a stored string parse alike: " 7 " gives 7, while
// "1.5", "true" and an empty text give nothing.
std::optional<qlonglong> IntegerValue(const QVariant& V) {
    bool Ok = false;
    const qlonglong N = V.toString().trimmed().toLongLong(&Ok);
    return Ok ? std::optional(N) : std::nullopt;
}

// False when the value is malformed; the field then keeps its value.
bool ReadValue(const QVariant& V, const TField& Field) {
    return std::visit(
        [&V](const auto& F) -> bool {
            using T = std::decay_t<decltype(F)>;
            if constexpr (std::is_same_v<T, QString*>) {
                *F = V.toString().left(MaxFilterTextLength);
                // A text field accepts whatever is stored, cut to the longest length allowed, so
                // only a missing key is reported for it.
                return true;
            } else if constexpr (std::is_same_v<T, std::int32_t*>) {
                const std::optional<qlonglong> N = IntegerValue(V);
                // The range is checked in 64 bits before the narrowing cast: 3000000000 parses but
                // does not fit, and is refused instead of turning into another number.
                if (!N || *N < INT_MIN || *N > INT_MAX)
                    return false;
                *F = std::int32_t(*N);
                return true;
            } else if constexpr (std::is_same_v<T, bool*>) {
                const std::optional<bool> B = BooleanFromVariant(V);
                if (B)
                    *F = *B;
                return B.has_value();
            } else if constexpr (std::is_same_v<T, TDateTime*>) {
                bool Ok = false;
                const double D = V.toString().trimmed().toDouble(&Ok);
                if (!Ok || !std::isfinite(D))
                    return false;
                *F = D;
                return true;
            } else if constexpr (std::is_same_v<T, TClientType*>) {
                const std::optional<qlonglong> N = IntegerValue(V);
                // The range check comes before the cast, so a number outside ctAll to
                // ctIsNotClient never reaches the field.
                if (!N || *N < ctAll || *N > ctIsNotClient)
                    return false;
                *F = TClientType(*N);
                return true;
            } else if constexpr (std::is_same_v<T, TOnlineStatuses*>) {
                const std::optional<qlonglong> N = IntegerValue(V);
                if (!N || *N < osAll || *N > osOffline)
                    return false;
                *F = TOnlineStatuses(*N);
                return true;
            } else if constexpr (std::is_same_v<T, TPeriodField>) {
                const QString Text = V.toString().left(MaxFilterTextLength);
                // Splitting an empty text would give one empty period, so an empty value adds
                // none. The periods are appended to the list, which is why LoadFilters has to
                // empty it first.
                if (!Text.isEmpty())
                    *F.List += Text.split(u',').mid(0, MaxPeriods);
                return true;
            } else {
                // 1 sets the flag; anything else clears it.
                *F.Flag = IntegerValue(V) == 1;
                // This kind is never reported as malformed: text that is no number clears the flag
                // just as 0 does.
                return true;
            }
        },
        Field);
}

// Appends to a list already begun, so the caller decides where the three date keys fall among the
// section's own keys.
void AddDateFilter(QList<TBinding>& Bindings, TDateFilter& D) {
    Bindings << TBinding{"StartDate", &D.StartDate} << TBinding{"EndDate", &D.EndDate}
             << TBinding{"DateComboIndex", &D.DateComboIndex};
}

// Binds the five flags as check boxes, so each is stored as 1 or 0 and one that is missing from a
// section reads as cleared.
void AddTypeIndex(QList<TBinding>& Bindings, TRiskDeskTypeIndex& TypeIndex) {
    static const char* const Keys[] = {"TypeIndex0", "TypeIndex1", "TypeIndex2", "TypeIndex3", "TypeIndex4"};
    for (int I = 0; I < 5; ++I)
        Bindings << TBinding{Keys[I], TBitField{&TypeIndex[size_t(I)]}};
}

// One subsection with its keys; the options are added in the order of Bindings.
struct TFilterSection {
    const char* Caption;
    QList<TBinding> Bindings;
};

// The six profit sections use the same two keys and differ only in their caption and in the record
// they point to.
QList<TBinding> ProfitBindings(TProfit& P) {
    return {{"Currency", &P.Currency}, {"Pips", &P.Pips}};
}

// The sections of records in the order they are written (the bit sets are written apart).
QList<TFilterSection> FilterSections(TProfileFilters& F) {
    // The record is taken by non-const reference because the same table serves reading, which
    // writes through the pointers. A field bound here is both saved and loaded, with no second
    // list to keep in step, and its C++ type picks the conversion.
    QList<TFilterSection> S;
    S << TFilterSection{"TProfit", ProfitBindings(F.Profit)};
    // LoadFilters looks up this caption and "CoverageOptionExpiration" again by their text, so a
    // changed caption has to change there too.
    S << TFilterSection{
        "OptionExpiration",
        {{"CloseDate", &F.OptionExpirationCloseDate}, {"RemainedTime", &F.OptionExpirationRemainedTime}}};
    S << TFilterSection{"ProfitReportTrade", ProfitBindings(F.ProfitReportTrade)};
    S << TFilterSection{"ProfitHedgeAssets", ProfitBindings(F.ProfitHedgeAssets)};
    S << TFilterSection{"ProfitHedge", ProfitBindings(F.ProfitHedge)};
    S << TFilterSection{"ProfitCoveragePositions", ProfitBindings(F.ProfitCoveragePositions)};
    S << TFilterSection{"ProfitPositions", ProfitBindings(F.ProfitPositions)};

    // Built in steps because the date keys stand between the section's own: GroupName, ClientType,
    // StartDate, EndDate, DateComboIndex, GroupTypeIndex.
    TFilterSection Registration{
        "TFilterRegistration",
        {{"GroupName", &F.FilterRegistration.GroupName}, {"ClientType", &F.FilterRegistration.ClientType}}};
    AddDateFilter(Registration.Bindings, F.FilterRegistration.DateFilter);
    Registration.Bindings << TBinding{"GroupTypeIndex", &F.FilterRegistration.GroupTypeIndex};
    S << Registration;

    TFilterSection Trade{"TFilterTrade",
                         {{"GroupName", &F.FilterTrade.GroupName},
                          {"Balance", &F.FilterTrade.Balance},
                          {"MoneyOuted", &F.FilterTrade.MoneyOuted},
                          {"Profitable", &F.FilterTrade.Profitable},
                          {"GroupTypeIndex", &F.FilterTrade.GroupTypeIndex}}};
    AddDateFilter(Trade.Bindings, F.FilterTrade.DateFilter);
    S << Trade;

    S << TFilterSection{"TFilterHedge",
                        {{"GroupName", &F.FilterHedge.GroupName},
                         {"Balance", &F.FilterHedge.Balance},
                         {"Hedged", &F.FilterHedge.Hedged},
                         {"MoneyOuted", &F.FilterHedge.MoneyOuted},
                         {"Profitable", &F.FilterHedge.Profitable},
                         {"GroupTypeIndex", &F.FilterHedge.GroupTypeIndex}}};

    TFilterSection ReportTrade{"TFilterReportTrade",
                               {{"GroupName", &F.FilterReportTrade.GroupName},
                                {"GroupIndex", &F.FilterReportTrade.GroupIndex},
                                {"PipsConditions", &F.FilterReportTrade.PipsConditions}}};
    AddDateFilter(ReportTrade.Bindings, F.FilterReportTrade.DateFilter);
    ReportTrade.Bindings << TBinding{"GroupTypeIndex", &F.FilterReportTrade.GroupTypeIndex};
    S << ReportTrade;

    TFilterSection ReportAccount{"TFilterReportAccount", {{"GroupName", &F.FilterReportAccount.GroupName}}};
    AddDateFilter(ReportAccount.Bindings, F.FilterReportAccount.DateFilter);
    ReportAccount.Bindings << TBinding{"GroupTypeIndex", &F.FilterReportAccount.GroupTypeIndex}
                           << TBinding{"GroupTradeTypeIndex", &F.FilterReportAccount.GroupTradeTypeIndex};
    S << ReportAccount;

    // This record is itself a date filter, so the section starts without keys of its own.
    TFilterSection RecoverAssets{"TFilterRecoverAssets", {}};
    AddDateFilter(RecoverAssets.Bindings, F.FilterRecoverAssets);
    S << RecoverAssets;

    TFilterSection ReportGroup{"TFilterReportGroup", {}};
    AddDateFilter(ReportGroup.Bindings, F.FilterReportGroup.DateFilter);
    ReportGroup.Bindings << TBinding{"GroupTypeIndex", &F.FilterReportGroup.GroupTypeIndex};
    S << ReportGroup;

    S << TFilterSection{"TFilterHedgeSymbols", {{"GroupName", &F.FilterHedgeSymbols.GroupName}}};

    TFilterSection Coverage{"TFilterCoveragePositions",
                            {{"GroupName", &F.FilterCoveragePositions.GroupName}}};
    AddDateFilter(Coverage.Bindings, F.FilterCoveragePositions.DateFilter);
    S << Coverage;

    // The same record type as for the coverage positions, but with other keys: the dates of
    // FilterPositions are not bound, so a load leaves them as they were.
    S << TFilterSection{"TFilterPositions",
                        {{"GroupName", &F.FilterPositions.GroupName},
                         {"SymbolName", &F.FilterPositions.SymbolName},
                         {"OrderTypeIndex", &F.FilterPositions.OrderTypeIndex},
                         {"GroupTypeIndex", &F.FilterPositions.GroupTypeIndex}}};
    S << TFilterSection{"TFilterOnline",
                        {{"GroupName", &F.FilterOnline.GroupName},
                         {"OnlineStatus", &F.FilterOnline.OnlineStatus},
                         {"GroupTypeIndex", &F.FilterOnline.GroupTypeIndex}}};
    S << TFilterSection{"CoverageOptionExpiration",
                        {{"CloseDate", &F.CoverageOptionExpirationCloseDate},
                         {"RemainedTime", &F.CoverageOptionExpirationRemainedTime}}};
    return S;
}

// The sections written after the bit sets.
QList<TFilterSection> RiskDeskAndSearchSections(TProfileFilters& F) {
    QList<TFilterSection> S;
    TFilterSection Accounts{"TFilterRiskDeskAccounts", {{"GroupName", &F.FilterRiskDeskAccounts.GroupName}}};
    AddDateFilter(Accounts.Bindings, F.FilterRiskDeskAccounts.DateFilter);
    S << Accounts;

    // The three grouping levels are kept in this section although they live in the main record and
    // not in FilterRiskDeskSymbols.
    TFilterSection Symbols{"TFilterRiskDeskSymbols",
                           {{"GroupByOrder0", &F.RiskDeskGroupByOrder[0]},
                            {"GroupByOrder1", &F.RiskDeskGroupByOrder[1]},
                            {"GroupByOrder2", &F.RiskDeskGroupByOrder[2]}}};
    AddDateFilter(Symbols.Bindings, F.FilterRiskDeskSymbols.DateFilter);
    AddTypeIndex(Symbols.Bindings, F.FilterRiskDeskSymbols.TypeIndex);
    // The periods share a single key, unlike the type flags, which have one key each.
    Symbols.Bindings << TBinding{"SymbolName", &F.FilterRiskDeskSymbols.SymbolName}
                     << TBinding{"Period", TPeriodField{&F.FilterRiskDeskSymbols.Period}};
    S << Symbols;

    TFilterSection Deals{
        "TFilterRiskDeskDeals",
        {{"GroupName", &F.FilterRiskDeskDeals.GroupName}, {"TraderID", &F.FilterRiskDeskDeals.TraderID}}};
    AddDateFilter(Deals.Bindings, F.FilterRiskDeskDeals.DateFilter);
    AddTypeIndex(Deals.Bindings, F.FilterRiskDeskDeals.TypeIndex);
    Deals.Bindings << TBinding{"SymbolName", &F.FilterRiskDeskDeals.SymbolName}
                   << TBinding{"Period", TPeriodField{&F.FilterRiskDeskDeals.Period}};
    S << Deals;

    S << TFilterSection{"TSearchFieldsFilter",
                        {{"AccountNumber", &F.SearchFields.IsOnAccountNumber},
                         {"FullName", &F.SearchFields.IsOnFullName},
                         {"Email", &F.SearchFields.IsOnEmail},
                         {"Address", &F.SearchFields.IsOnAddress},
                         {"Comment", &F.SearchFields.IsOnComment},
                         {"ExactMatch", &F.SearchFields.IsExactMatch}}};
    S << TFilterSection{"TFilterRestoreAccounts",
                        {{"GroupName", &F.FilterRestoreAccounts.GroupName},
                         {"AccountNumber", &F.FilterRestoreAccounts.AccountNumber},
                         {"FullName", &F.FilterRestoreAccounts.FullName},
                         {"Email", &F.FilterRestoreAccounts.Email},
                         {"Currency", &F.FilterRestoreAccounts.Currency}}};
    return S;
}

// Describes one 16-bit field whose low bits are stored as options named "0", "1" and so on. Bits
// is a pointer to member, so the table can be constant and still serve whichever record is at
// hand.
struct TBitSet {
    const char* Caption;
    std::uint16_t TProfileFilters::*Bits;
    // At most 16, the width of the field. Bits from Count upward are not written, and a load of
    // the set leaves them cleared.
    int Count;
};

const TBitSet BitSets[] = {{"AdditionalParameters0", &TProfileFilters::AdditionalParameters0, 10},
                           {"AdditionalParameters35", &TProfileFilters::AdditionalParameters35, 10},
                           {"AdditionalParameters36", &TProfileFilters::AdditionalParameters36, 3}};

// Adds the section without looking for an older one, which is enough because SaveFilters begins
// with a replaced root.
void WriteSection(TOptionsSection& Root, const TFilterSection& S) {
    TOptionsSection* Section = Root.AddOptionsSection(QLatin1String(S.Caption));
    for (const TBinding& B : S.Bindings)
        Section->AddOption(QLatin1String(B.Key), WriteValue(B.Field));
}

// A section that is absent leaves its fields alone and logs nothing. In one that is present, the
// faulty keys are gathered into a single log line and do not stop the others from being read.
void ReadSection(const TOptionsSection& Root, const TFilterSection& S) {
    const TOptionsSection* Section = Root.FindOptionsSection(QLatin1String(S.Caption));
    if (!Section)
        return;
    QStringList Bad;
    for (const TBinding& B : S.Bindings) {
        const TOption* O = Section->FindOption(QLatin1String(B.Key));
        // A missing flag of a check-box list reads as cleared.
        if (!O && std::holds_alternative<TBitField>(B.Field)) {
            *std::get<TBitField>(B.Field).Flag = false;
            // Also keeps the key out of the report below, since a cleared check box is an ordinary
            // value here.
            continue;
        }
        if (!O || !ReadValue(O->Value(), B.Field))
            Bad << QLatin1String(B.Key);
    }
    if (!Bad.isEmpty())
        LogError(QStringLiteral("Profile: %1 lacks or has malformed %2; kept as it was")
                     .arg(QLatin1String(S.Caption), Bad.join(QStringLiteral(", "))));
}

// With both expiry columns off the close date comes back.
void KeepOneExpiryColumn(bool& CloseDate, bool RemainedTime) {
    if (!CloseDate && !RemainedTime)
        CloseDate = true;
}

// With flags 1 to 4 all cleared, flag 0 is set whatever was read for it, so at least one of the
// five is on. With one of flags 1 to 4 set, flag 0 keeps the value read.
void KeepOneType(TRiskDeskTypeIndex& TypeIndex) {
    if (!(TypeIndex[1] || TypeIndex[2] || TypeIndex[3] || TypeIndex[4]))
        TypeIndex[0] = true;
}

} // namespace

void SaveFilters(TOptionsSection& Profile, const TProfileFilters& Filters) {
    TProfileFilters F = Filters; // the bindings point into a record they may write
    // Replacing the root section first keeps keys that are no longer written from lingering in the
    // profile.
    TOptionsSection* Root = ReplaceSection(Profile, sConfigureTypes);
    for (const TFilterSection& S : FilterSections(F))
        WriteSection(*Root, S);
    for (const TBitSet& Set : BitSets) {
        TOptionsSection* Section = Root->AddOptionsSection(QLatin1String(Set.Caption));
        for (int I = 0; I < Set.Count; ++I)
            Section->AddOption(QString::number(I), (F.*Set.Bits >> I) & 1 ? 1 : 0);
    }
    for (const TFilterSection& S : RiskDeskAndSearchSections(F))
        WriteSection(*Root, S);
}

// Once the root section is found, what a missing key leaves behind depends on the field: the bit
// sets and the search and restore choices fall back to fixed values, while the ordinary text,
// number and date filters keep what the record held.
void LoadFilters(const TOptionsSection& Profile, TProfileFilters& F) {
    // These resets stand before the check for the root section, so even a profile without one ends
    // with no periods and the grouping order 0, 1, 2.
    F.FilterRiskDeskSymbols.Period.clear();
    F.FilterRiskDeskDeals.Period.clear();
    F.RiskDeskGroupByOrder = {0, 1, 2};
    const TOptionsSection* Root = Profile.FindOptionsSection(sConfigureTypes);
    if (!Root)
        return;

    for (const TFilterSection& S : FilterSections(F))
        ReadSection(*Root, S);
    // The rule for the two columns is applied to stored choices only. Without the section the
    // close date is switched on and the remaining time keeps its current value.
    if (Root->FindOptionsSection(QStringLiteral("OptionExpiration")))
        KeepOneExpiryColumn(F.OptionExpirationCloseDate, F.OptionExpirationRemainedTime);
    else
        F.OptionExpirationCloseDate = true;
    if (Root->FindOptionsSection(QStringLiteral("CoverageOptionExpiration")))
        KeepOneExpiryColumn(F.CoverageOptionExpirationCloseDate, F.CoverageOptionExpirationRemainedTime);
    else
        F.CoverageOptionExpirationCloseDate = true;

    for (const TBitSet& Set : BitSets) {
        const TOptionsSection* Section = Root->FindOptionsSection(QLatin1String(Set.Caption));
        // The set is built from zero and not merged into the old value, so a missing section or
        // option clears the bit. Options 0 and 2 stored as 1 give 1 + 4 = 5.
        std::uint16_t Bits = 0;
        for (int I = 0; Section && I < Set.Count; ++I)
            if (const TOption* O = Section->FindOption(QString::number(I));
                O && IntegerValue(O->Value()) == 1)
                Bits |= std::uint16_t(1u << I);
        F.*Set.Bits = Bits;
    }

    // These defaults are set only after the root section was found, so a profile without it leaves
    // both records untouched. They have to come before the read, which overwrites just the keys it
    // finds well formed.
    F.SearchFields = TFilterSearchFields{true, true, true, true, true, false};
    F.FilterRestoreAccounts = TFilterRestoreAccounts{QString(), true, true, true, true};
    for (const TFilterSection& S : RiskDeskAndSearchSections(F))
        ReadSection(*Root, S);
    // A section that is absent did not touch its type flags, so the rule is applied only to flags
    // that were just read.
    if (Root->FindOptionsSection(QStringLiteral("TFilterRiskDeskSymbols")))
        KeepOneType(F.FilterRiskDeskSymbols.TypeIndex);
    if (Root->FindOptionsSection(QStringLiteral("TFilterRiskDeskDeals")))
        KeepOneType(F.FilterRiskDeskDeals.TypeIndex);
}
