#pragma once

#include <cstdint>

// The kinds of grids and data views of the console: the key of grid refresh, paging, sorting and
// the per-grid column-width coefficients. The value names are also used as text (they head the
// per-grid blocks of the coefficient lists), so they are spelled exactly as here.
enum TGridType : std::uint8_t {
    sPositions,
    sPendingOrders,
    sHistoryOperations,
    sDeposits,
    sExecutedOrders,
    sRegistration,
    sTrade,
    sCoverage,
    sReportGroup,
    sReportAccount,
    sReportTrade, // 10
    sSymbols,
    sBrokers,
    sGroups,
    sBrokerCurrentGroups,
    sQuotes,
    sHedgeAssets,
    sHedgeSymbols,
    sOnline,
    sMonitor,
    sMainSettings, // 20
    sDataFeeds,
    sIPAccess,
    sAdminSymbols,
    sMarketDepth,
    sJournal,
    sSymbolGroups,
    sHolidays,
    sGeneralReport,
    sCoverageHedgePositions,
    sAccountDeposits, // 30
    sOptionsSettings,
    sOptionPositions,
    sOptionDeals,
    sAutoTradingData,
    sCoveragePositions,
    sRiskDeskDeals,
    sRiskDeskAccounts,
    sRiskDeskSymbols,
    sPluginsSettings,
    sRestoreAccounts, // 40
    sPrototypeServers,
    sBTTradesGrid,
    sEmpty, // no grid
};

constexpr int GridTypeCount = int(sEmpty) + 1;
