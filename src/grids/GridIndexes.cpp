/*
 * Fills the column-index records, one Init per kind of grid. Each Init asks the grid for a column
 * by caption and stores the position in the field that stands for it, so code working on a row can
 * use plain integers instead of searching captions for every cell. The lookups don't depend on one
 * another, so their order is free. Each Init assigns every field of its record, so a repeated call
 * leaves no index from an earlier layout. The captions come from shared constants, and a lookup
 * matches only while the grid's column goes by the same one.
 */
#include "grids/GridIndexes.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"

namespace {
// Short name for the caption lookup that nearly all the fields use. The unnamed namespace keeps it
// local to this source, so it can't clash with another Find at link time.
int Find(TStringGrid* Grid, const QString& Caption) {
    return GetColumnIndexByCaption(Grid, Caption);
}
} // namespace

// Example: if the city column moves from position 3 to 1, the next call stores 1 in CityIndex; if
// it is removed, the call stores -1 over the old 3. Until that call the record still holds 3.
void TRegistrationGridIndexes::Init(TStringGrid* Grid) {
    NumberIndex = Find(Grid, cWCTOperationNumberOperation);
    GroupIndex = Find(Grid, cMGroup);
    NameIndex = Find(Grid, cWCTAccountListFormFIO);
    CityIndex = Find(Grid, cWCTAccountListFormCity);
    RegistrationDateIndex = Find(Grid, cCIFDateRegistration);
    EMailIndex = Find(Grid, cWCTAccountListFormEmail);
    AddressIndex = Find(Grid, cWCTAccountListFormAddress);
    CommentIndex = Find(Grid, cWCTOperationDepositComment);
}

// Shares the number, group, name, address, e-mail and registration date captions with the
// registration record, so changing one of those constants affects both.
void TOnlineGridIndexes::Init(TStringGrid* Grid) {
    GroupIndex = Find(Grid, cMGroup);
    NumberIndex = Find(Grid, cWCTOperationNumberOperation);
    NameIndex = Find(Grid, cWCTAccountListFormFIO);
    AddressIndex = Find(Grid, cWCTAccountListFormAddress);
    EMailIndex = Find(Grid, cWCTAccountListFormEmail);
    RegistrationDateIndex = Find(Grid, cCIFDateRegistration);
    RegistrationIpIndex = Find(Grid, cWCTAccountListFormIPReg);
    CurrentIpIndex = Find(Grid, cWCTAccountListFormCurrentIP);
    AuthorizationDateIndex = Find(Grid, cWCTTraderAuthorizationDate);
    OnlineStatusIndex = Find(Grid, cWCTTraderOnlineStatus);
    LogoutDateIndex = Find(Grid, cWCTTraderLogoutDate);
}

// The widest record, and the only one filled by two kinds of lookup: Find for most fields,
// ColumnByHeader for the last three.
void TTradeGridIndexes::Init(TStringGrid* Grid) {
    NumberIndex = Find(Grid, cWCTOperationNumberOperation);
    NameIndex = Find(Grid, cWCTAccountListFormFIO);
    GroupIndex = Find(Grid, cMGroup);
    DepositIndex = Find(Grid, cWCTOperationDepositInputMoney);
    WithdrawIndex = Find(Grid, cWCTOperationDepositOutputMoney);
    BonusIndex = Find(Grid, cWCTBonusInOut);
    SpendBonusIndex = Find(Grid, cWCTSpentBonus);
    InOutIndex = Find(Grid, cNTCInOut);
    DealsIndex = Find(Grid, cWCTDeals);
    MarginLevelIndex = Find(Grid, cNTCMarginLevel);
    ProfitIndex = Find(Grid, cWCTTradePositionsFormProfitByPosition);
    MarginIndex = Find(Grid, cWCTSummMargin);
    FreeIndex = Find(Grid, cLRFree);
    EquityIndex = Find(Grid, cWCTAccountListFormEquity);
    LeverageIndex = Find(Grid, cWCTAccountListFormLeverage);
    // These three are known by their header text only.
    OptionDealsIndex = ColumnByHeader(Grid, cWCTOptionDeals);
    PersonalEquityIndex = ColumnByHeader(Grid, cWCTPersonalEquity);
    // Holds a column position like the other fields, not an amount, though its name lacks the
    // Index ending.
    Balance = ColumnByHeader(Grid, cWCTBalance);
}

// All captions but the last are also used by the trade record, yet the positions may differ
// because each grid is searched separately. Indexes from one record must not be applied to the
// other's grid.
void TReportAccountGridIndexes::Init(TStringGrid* Grid) {
    GroupIndex = Find(Grid, cMGroup);
    NumberIndex = Find(Grid, cWCTOperationNumberOperation);
    NameIndex = Find(Grid, cWCTAccountListFormFIO);
    DepositIndex = Find(Grid, cWCTOperationDepositInputMoney);
    WithdrawIndex = Find(Grid, cWCTOperationDepositOutputMoney);
    BonusIndex = Find(Grid, cWCTBonusInOut);
    SpendBonusIndex = Find(Grid, cWCTSpentBonus);
    InOutIndex = Find(Grid, cNTCInOut);
    DealsIndex = Find(Grid, cWCTDeals);
    VolumeOfTransactionsIndex = Find(Grid, cMVolumeOfTransactions);
}

// Has no name column, unlike the account records above; a row is identified here by number and
// group.
void THedgeGridIndexes::Init(TStringGrid* Grid) {
    NumberIndex = Find(Grid, cWCTOperationNumberOperation);
    GroupIndex = Find(Grid, cMGroup);
    StatusIndex = Find(Grid, cWCTQuoteStatus);
    DelayIndex = Find(Grid, cWCTAccountListFormDelay);
    StrategyIndex = Find(Grid, cWCTStrategy);
    RiskIndex = Find(Grid, cWCTRisk);
    ScalpIndex = Find(Grid, cWCTScalp);
    DepositIndex = Find(Grid, cWCTOperationDepositInputMoney);
    WithdrawIndex = Find(Grid, cWCTOperationDepositOutputMoney);
    DealsIndex = Find(Grid, cWCTDeals);
    ProfitIndex = Find(Grid, cWCTTradePositionsFormProfitByPosition);
    FreeIndex = Find(Grid, cLRFree);
    EquityIndex = Find(Grid, cWCTAccountListFormEquity);
    // The coverage deals and profit have captions of their own, so they stay distinct from
    // DealsIndex and ProfitIndex.
    CoverageDealsIndex = Find(Grid, cWCTHadgeDeals);
    CoverageProfitIndex = Find(Grid, cWCTHadgeProfit);
    ResultIndex = Find(Grid, cWCTTradePositionsFormResult);
}

// The caption that fills NameIndex in the account records fills FIOIndex here. AccountIndex and
// NumberIndex are separate columns.
void TReportTradeGridIndexes::Init(TStringGrid* Grid) {
    GroupIndex = Find(Grid, cMGroup);
    AccountIndex = Find(Grid, cWCTTradePositionsFormAccountNumber);
    FIOIndex = Find(Grid, cWCTAccountListFormFIO);
    NumberIndex = Find(Grid, cWCTOperationNumberOperation);
    SymbolIndex = Find(Grid, cWCTClientsPositionsSymbol);
    OpenDateIndex = Find(Grid, cWCTOperationOpenDate);
    OpenPriceIndex = Find(Grid, cWCTOperationOpenPrice);
    CloseDateIndex = Find(Grid, cWCTOperationCloseDate);
    ClosePriceIndex = Find(Grid, cWCTOperationClosePrice);
    VolumeIndex = Find(Grid, cWCTTradePositionsFormVolume);
    MarginIndex = Find(Grid, cWCTSummMargin);
    TypeIndex = Find(Grid, cWCTOperationOperationType);
    // One of three type columns: TypeIndex is the operation's type, this one how the position was
    // opened, and TypeOfClosureIndex how it was closed. This too is a column position.
    OpeningType = Find(Grid, cHOGPositionOpeningType);
    TypeOfClosureIndex = Find(Grid, cWCTOperationCloseType);
    SwapIndex = Find(Grid, cWCTTradePositionsFormSwap);
    CommissionIndex = Find(Grid, cWCTTradePositionsFormCommission);
    ProfitIndex = Find(Grid, cWCTTradePositionsFormProfitByPosition);
}

// Shares its opening columns with the trade report but has the current price in place of the
// closing date and price.
void TPositionsGridIndexes::Init(TStringGrid* Grid) {
    GroupIndex = Find(Grid, cMGroup);
    AccountIndex = Find(Grid, cWCTTradePositionsFormAccountNumber);
    FIOIndex = Find(Grid, cWCTAccountListFormFIO);
    NumberIndex = Find(Grid, cWCTOperationNumberOperation);
    SymbolIndex = Find(Grid, cWCTClientsPositionsSymbol);
    TypeIndex = Find(Grid, cWCTOperationOperationType);
    VolumeIndex = Find(Grid, cWCTTradePositionsFormVolume);
    OpenDateIndex = Find(Grid, cWCTOperationOpenDate);
    OpenPriceIndex = Find(Grid, cWCTOperationOpenPrice);
    AdditionalParameters = Find(Grid, cWCTTradePositionsAdditionalParameters);
    CurrentPriceIndex = Find(Grid, cWCTTradePositionsFormCurrentPrice);
    ProfitIndex = Find(Grid, cWCTTradePositionsFormProfitByPosition);
    StrategyIndex = Find(Grid, cWCTStrategy);
    // The change and close columns have captions of their own; CloseIndex is unrelated to the
    // report's CloseDateIndex and ClosePriceIndex.
    ModifyIndex = Find(Grid, cWCTTradePositionsFormChange);
    CloseIndex = Find(Grid, cWCTTradePositionsFormClose);
}

// Keeps two numbers per row: NumberIndex under the usual operation number caption, and
// CoverageNumberIndex under the position ID caption.
void TCoverageHedgePositionsGridIndexes::Init(TStringGrid* Grid) {
    SymbolIndex = Find(Grid, cWCTClientsPositionsSymbol);
    GroupIndex = Find(Grid, cMGroup);
    AccountIndex = Find(Grid, cWCTTradePositionsFormAccountNumber);
    NumberIndex = Find(Grid, cWCTOperationNumberOperation);
    CoverageNumberIndex = Find(Grid, cHSTPositionIDInMT);
    TypeIndex = Find(Grid, cWCTOperationOperationType);
    VolumeIndex = Find(Grid, cWCTTradePositionsFormVolume);
    // Uses a different caption from the OpenDateIndex of the two records above, so a change to
    // theirs doesn't reach this column.
    DateIndex = Find(Grid, cEDDate);
    OpenPriceIndex = Find(Grid, cWCTOperationOpenPrice);
    CurrentPriceIndex = Find(Grid, cWCTTradePositionsFormCurrentPrice);
    ProfitIndex = Find(Grid, cWCTTradePositionsFormProfitByPosition);
}
