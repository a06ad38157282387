#pragma once

// Small shared types of the main window, the grid services and the dialogs.

#include <cstdint>

// The kinds of grids and data views: the key of grid refresh, paging, sorting and the per-grid
// column weights. The names are also written as text (column-weight lists): never rename or reorder.
enum TGridType : std::int8_t {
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
    sReportTrade,
    sSymbols,
    sBrokers,
    sGroups,
    sBrokerCurrentGroups,
    sQuotes,
    sHedgeAssets,
    sHedgeSymbols,
    sOnline,
    sMonitor,
    sMainSettings,
    sDataFeeds,
    sIPAccess,
    sAdminSymbols,
    sMarketDepth,
    sJournal,
    sSymbolGroups,
    sHolidays,
    sGeneralReport,
    sCoverageHedgePositions,
    sAccountDeposits,
    sOptionsSettings,
    sOptionPositions,
    sOptionDeals,
    sAutoTradingData,
    sCoveragePositions,
    sRiskDeskDeals,
    sRiskDeskAccounts,
    sRiskDeskSymbols,
    sPluginsSettings,
    sRestoreAccounts,
    sPrototypeServers,
    sBTTradesGrid,
    sEmpty
};

// "No grid type" where a lookup finds none (the original's -1).
inline constexpr TGridType sNoGridType = TGridType(-1);

constexpr int GridTypeCount = int(sEmpty) + 1;
