#pragma once

// The filter and display choices of the main window's pages in the user profile (section
// "ConfigureTypes"): which group, period and account types each page shows, money or pips, the
// expiry columns, the extra-parameter columns, the account search fields.

#include "ClientLayer/KelmTypes.h"

#include <array>
#include <cstdint>

class TOptionsSection;

// The main window's records behind the choices, as the profile stores them.
struct TProfileFilters {
    TProfit Profit;
    bool OptionExpirationCloseDate = true;
    bool OptionExpirationRemainedTime = false;
    TProfit ProfitReportTrade, ProfitHedgeAssets, ProfitHedge, ProfitCoveragePositions, ProfitPositions;
    TFilterRegistration FilterRegistration;
    TFilterTrade FilterTrade;
    TFilterHedge FilterHedge;
    TFilterReportTrade FilterReportTrade;
    TFilterReportAccount FilterReportAccount;
    TDateFilter FilterRecoverAssets;
    TFilterReportGroup FilterReportGroup;
    TFilterHedgeSymbols FilterHedgeSymbols;
    // The coverage positions page keeps its group and period here ...
    TFilterCoveragePositions FilterCoveragePositions;
    // ... the positions page its group, symbol, order type and group type ("TFilterPositions").
    TFilterCoveragePositions FilterPositions;
    TFilterOnline FilterOnline;
    bool CoverageOptionExpirationCloseDate = true;
    bool CoverageOptionExpirationRemainedTime = false;
    // Shown extra-parameter columns of the grids numbered 0, 35 and 36: bit i for column i.
    std::uint16_t AdditionalParameters0 = 0;
    std::uint16_t AdditionalParameters35 = 0;
    std::uint16_t AdditionalParameters36 = 0;
    TFilterRiskDeskAccounts FilterRiskDeskAccounts;
    // The three grouping levels of the risk-desk symbols report.
    std::array<std::int32_t, 3> RiskDeskGroupByOrder{0, 1, 2};
    TFilterRiskDeskSymbols FilterRiskDeskSymbols;
    TFilterRiskDeskDeals FilterRiskDeskDeals;
    TFilterSearchFields SearchFields{true, true, true, true, true, false};
    TFilterRestoreAccounts FilterRestoreAccounts{QString(), true, true, true, true};

    bool operator==(const TProfileFilters&) const = default;
};

// Replaces "ConfigureTypes" under the profile root by the current choices.
void SaveFilters(TOptionsSection& Profile, const TProfileFilters& Filters);
// Reads "ConfigureTypes" back. Each section is read on its own: a missing or malformed key is
// logged and keeps its current value, and the other keys and sections are still read.
void LoadFilters(const TOptionsSection& Profile, TProfileFilters& Filters);
