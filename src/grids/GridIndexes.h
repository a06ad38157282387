/*
 * Plain records of integers with no link back to the grid they were filled from. A record is
 * created with every index at -1, Init fills it from one grid, and the code that handles rows then
 * reads the fields. Nothing refreshes a record by itself, so Init has to run again after the
 * columns change. As -1 is not a valid column, a reader must test for it before addressing a cell.
 */
#pragma once

// The column-index records of the main window's sortable grids: one column per field, found by
// the column's caption (or its column id) each time a fill starts, so that a column the manager
// moved or removed is followed; -1 where the grid has no such column. Main thread only.

class TStringGrid;

struct TRegistrationGridIndexes {
    // The -1 defaults make a record that was never filled look like a grid with none of these
    // columns, rather than pointing every field at column 0.
    int NumberIndex = -1, GroupIndex = -1, NameIndex = -1, CityIndex = -1, RegistrationDateIndex = -1,
        EMailIndex = -1, AddressIndex = -1, CommentIndex = -1;
    void Init(TStringGrid* Grid);
};

struct TOnlineGridIndexes {
    int GroupIndex = -1, NumberIndex = -1, NameIndex = -1, AddressIndex = -1, EMailIndex = -1,
        RegistrationDateIndex = -1, RegistrationIpIndex = -1, CurrentIpIndex = -1,
        AuthorizationDateIndex = -1, OnlineStatusIndex = -1, LogoutDateIndex = -1;
    // A new field needs a lookup in Init as well; without one it stays at -1 and its column counts
    // as absent.
    void Init(TStringGrid* Grid);
};

struct TTradeGridIndexes {
    // The order of fields says nothing about the order of columns on screen.
    int NumberIndex = -1, NameIndex = -1, GroupIndex = -1, DepositIndex = -1, WithdrawIndex = -1,
        BonusIndex = -1, SpendBonusIndex = -1, InOutIndex = -1, DealsIndex = -1, MarginLevelIndex = -1,
        ProfitIndex = -1, MarginIndex = -1, FreeIndex = -1, EquityIndex = -1, LeverageIndex = -1,
        OptionDealsIndex = -1, PersonalEquityIndex = -1, Balance = -1;
    void Init(TStringGrid* Grid);
};

struct TReportAccountGridIndexes {
    int GroupIndex = -1, NumberIndex = -1, NameIndex = -1, DepositIndex = -1, WithdrawIndex = -1,
        BonusIndex = -1, SpendBonusIndex = -1, InOutIndex = -1, DealsIndex = -1,
        VolumeOfTransactionsIndex = -1;
    void Init(TStringGrid* Grid);
};

struct THedgeGridIndexes {
    int NumberIndex = -1, GroupIndex = -1, StatusIndex = -1, DelayIndex = -1, StrategyIndex = -1,
        RiskIndex = -1, ScalpIndex = -1, DepositIndex = -1, WithdrawIndex = -1, DealsIndex = -1,
        ProfitIndex = -1, FreeIndex = -1, EquityIndex = -1, CoverageDealsIndex = -1, CoverageProfitIndex = -1,
        ResultIndex = -1;
    void Init(TStringGrid* Grid);
};

struct TReportTradeGridIndexes {
    int GroupIndex = -1, AccountIndex = -1, FIOIndex = -1, NumberIndex = -1, SymbolIndex = -1,
        OpenDateIndex = -1, OpenPriceIndex = -1, CloseDateIndex = -1, ClosePriceIndex = -1, VolumeIndex = -1,
        MarginIndex = -1, TypeIndex = -1, OpeningType = -1, TypeOfClosureIndex = -1, SwapIndex = -1,
        CommissionIndex = -1, ProfitIndex = -1;
    void Init(TStringGrid* Grid);
};

// The coverage positions grid.
struct TPositionsGridIndexes {
    // AdditionalParameters is a column index too, in spite of its name.
    int GroupIndex = -1, AccountIndex = -1, FIOIndex = -1, NumberIndex = -1, SymbolIndex = -1, TypeIndex = -1,
        VolumeIndex = -1, OpenDateIndex = -1, OpenPriceIndex = -1, AdditionalParameters = -1,
        CurrentPriceIndex = -1, ProfitIndex = -1, StrategyIndex = -1, ModifyIndex = -1, CloseIndex = -1;
    void Init(TStringGrid* Grid);
};

struct TCoverageHedgePositionsGridIndexes {
    // NumberIndex and CoverageNumberIndex are different columns and must not be swapped when a row
    // is filled.
    int SymbolIndex = -1, GroupIndex = -1, AccountIndex = -1, NumberIndex = -1, CoverageNumberIndex = -1,
        TypeIndex = -1, VolumeIndex = -1, DateIndex = -1, OpenPriceIndex = -1, CurrentPriceIndex = -1,
        ProfitIndex = -1;
    void Init(TStringGrid* Grid);
};
