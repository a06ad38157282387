#pragma once

// The sub-pages of the reports and coverage bars by their place in the bar.
enum TReportSubPage : int { rpTrade, rpAccount, rpGroup };
enum TCoverageSubPage : int {
    cpAccounts,
    cpSymbols,
    cpHedgePositions,
    cpPositions,
    cpRiskDeskDeals,
    cpRiskDeskAccounts,
    cpRiskDeskSymbols
};
