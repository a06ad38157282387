// The trade calculations over a small model: rates, margins, volumes, coverage, money checks, maxima
// and volume steps, with the zero and unquoted cases that must give 0 and never inf or NaN.

#include "Trading_fixture.h"

#include "trading/rules/TradeFunction.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Structure;
using namespace TradeFunction;
using namespace Unit_QueryTypes;

namespace {

// Runs each calculation on its own small TTradeModel and compares the result with numbers that can
// be worked out by hand. A test adds symbols first, then a group holding the deposit symbol, then
// an account in that group and its positions, because each step takes pointers from the one
// before. Many deposit symbols are quoted at 1, so the conversion rate drops out of the expected
// margins and volumes. Table tests read their row through GetParam and often take their name from
// it. The last test needs no model and checks what is saved into the user's profile state.
constexpr std::uint8_t Buy = cSideBuy;
constexpr std::uint8_t Sell = cSideSell;

// --- Conversion rate ---

struct TRateCase {
    // Becomes part of the gtest name, so it must be unique in its table and made of letters and
    // digits.
    const char* Name;
    bool WithMarginSymbol;
    // Has no effect when WithMarginSymbol is false, because the symbol then keeps its own
    // location.
    int MarginLocation;
    int DepositLocation;
    std::uint8_t Side;
    double Want;
};

class ConversionRateTest : public ::testing::TestWithParam<TRateCase> {};

TEST_P(ConversionRateTest, ConvertsAtTheOpeningSide) {
    const TRateCase& C = GetParam();
    TTradeModel M;
    TSymbol* Margin = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.25, 1.3);
    TSymbol* Deposit = M.AddSymbol("USDCHF", ctForex, 100000, 100, 0.8, 0.9);
    TSymbol* S = M.AddSymbol("EURGBP", ctForex, 100000, 100, 0.85, 0.86);
    if (C.WithMarginSymbol) {
        S->MarginSymbol = Margin;
        S->MarginSymbolLocation = C.MarginLocation;
    }
    EXPECT_NEAR(GetConversionRate(S, Deposit, C.DepositLocation, C.Side), C.Want, 1e-12);
}

// A buy takes the Ask and a sell the Bid of both symbols. Margin location 1 multiplies by the
// margin symbol's price and 0 divides by it; deposit location 1 divides by the deposit symbol's
// price and 0 multiplies. So Buy01 is 1 / 1.3 / 0.9 and Sell00 is 1 / 1.25 * 0.8.
INSTANTIATE_TEST_SUITE_P(
    Locations, ConversionRateTest,
    ::testing::Values(TRateCase{"Sell11", true, 1, 1, Sell, 1.25 / 0.8}, TRateCase{"Buy11", true, 1, 1, Buy, 1.3 / 0.9},
                      TRateCase{"Sell10", true, 1, 0, Sell, 1.25 * 0.8},
                      TRateCase{"Buy01", true, 0, 1, Buy, 1 / (1.3 * 0.9)},
                      TRateCase{"Sell00", true, 0, 0, Sell, 0.8 / 1.25},
                      // Without a margin symbol its location is 1 and its price 1.
                      TRateCase{"NoMarginSymbolDeposit1", false, 0, 1, Sell, 1 / 0.8},
                      TRateCase{"NoMarginSymbolDeposit0", false, 0, 0, Buy, 0.9},
                      // A location outside 0 and 1, or a side that is no side: 0.
                      TRateCase{"BadLocation", true, 2, 0, Buy, 0}, TRateCase{"BadDepositLocation", true, 1, 5, Buy, 0},
                      TRateCase{"NoSide", true, 1, 1, 100, 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ConversionRateFaultTest, ZeroAndUnquotedPricesGiveZeroNotInfinity) {
    TTradeModel M;
    TSymbol* Margin = M.AddSymbol("EURUSD", ctForex, 100000, 100, 0, 0);
    TSymbol* Deposit = M.AddSymbol("USDCHF", ctForex, 100000, 100, 0, 0);
    TSymbol* S = M.AddSymbol("EURGBP", ctForex, 100000, 100, 0.85, 0.86);
    S->MarginSymbol = Margin;
    // The four pairs of locations put each zero price both in a product and under a division, so a
    // guard missing on either one shows up as inf or NaN.
    for (int ML : {0, 1}) {
        for (int DL : {0, 1}) {
            S->MarginSymbolLocation = ML;
            const double R = GetConversionRate(S, Deposit, DL, Buy);
            EXPECT_TRUE(std::isfinite(R)) << ML << DL;
            EXPECT_EQ(R, 0) << ML << DL;
        }
    }
    // An unquoted margin symbol counts as price 1; an unquoted deposit symbol (bid 0) makes the rate 0.
    Margin->SetTime(0);
    S->MarginSymbolLocation = 1;
    Deposit->SetBid(0);
    EXPECT_EQ(GetConversionRate(S, Deposit, 1, Sell), 0);
    EXPECT_EQ(GetConversionRate(nullptr, Deposit, 1, Sell), 0);
}

// --- Margin and volume of a margin, over the five calculation types ---

struct TMarginCase {
    const char* Name;
    TCalculationType Type;
    std::uint8_t Side;
    // In lots; the margin formulas multiply it by the contract size.
    double Volume;
    double Want;
};

class MarginTest : public ::testing::TestWithParam<TMarginCase> {};

TEST_P(MarginTest, FollowsTheCalculationType) {
    const TMarginCase& C = GetParam();
    TTradeModel M;
    // Deposit symbol with Ask 1 and Bid 1, location 0: rate 1.
    TSymbol* Deposit = M.AddSymbol("USDUSD", ctForex, 1, 100, 1, 1);
    // The percentage of 50 halves each margin, and the Bid of 40 and Ask of 50 differ so that a
    // case using the wrong side's price fails.
    TSymbol* S = M.AddSymbol("XYZ", C.Type, 100000, 50, 40, 50);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD", ps0_01, false, Deposit, 0), 100);
    EXPECT_DOUBLE_EQ(GetMargin(S, T, C.Side, C.Volume), C.Want);
    // The margin back into units of the base asset: volume times contract size.
    const double Units = GetVolumeByMargin(S, T, C.Side, C.Want);
    if (C.Want != 0) {
        EXPECT_NEAR(Units, C.Volume * 100000, 1e-6);
    } else {
        // Types without a margin cannot be turned back: a margin of 0 gives 0 units and not the
        // original volume.
        EXPECT_EQ(Units, 0);
    }
}

// Forex divides by the leverage of 100 and leaves the price out, CFD multiplies by the price and
// ignores the leverage, and NonLeverage uses neither: 100000 * 2 * 0.5 = 100000.
INSTANTIATE_TEST_SUITE_P(
    Types, MarginTest,
    ::testing::Values(
        // 100000 * 2 / 100 * 1 * 50 / 100
        TMarginCase{"Forex", ctForex, Buy, 2, 1000},
        // 100000 * 2 * Ask 50 * 0.5 for a buy, Bid 40 for a sell
        TMarginCase{"CFDBuy", ctCFD, Buy, 2, 5000000}, TMarginCase{"CFDSell", ctCFD, Sell, 2, 4000000},
        TMarginCase{"NonLeverage", ctForexNonLeverage, Sell, 2, 100000},
        TMarginCase{"NotTradable", ctNotTradable, Buy, 2, 0}, TMarginCase{"Stock", ctStock, Buy, 2, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MarginExampleTest, OneLotAtLeverage100) {
    TTradeModel M;
    TSymbol* Deposit = M.AddSymbol("USDUSD", ctForex, 1, 100, 1, 1);
    TSymbol* Forex = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    TSymbol* CFD = M.AddSymbol("GOLD", ctCFD, 100000, 100, 49, 50);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD", ps0_01, false, Deposit, 0), 100);
    EXPECT_DOUBLE_EQ(GetMargin(Forex, T, Buy, 1), 1000);
    // 100000 * Ask 50 in full: the account's leverage of 100 does not reduce a CFD's margin.
    EXPECT_DOUBLE_EQ(GetMargin(CFD, T, Buy, 1), 5000000);
    EXPECT_DOUBLE_EQ(GetMargin(CFD, T, Sell, 1), 4900000);
    // The result is in units and not in lots: 2 lots need 2000, and 2000 * 100 gives back 200000.
    EXPECT_DOUBLE_EQ(GetVolumeByMargin(Forex, T, Buy, GetMargin(Forex, T, Buy, 2)), 200000);
}

TEST(MarginFaultTest, ZeroLeverageContractSizePriceAndRateGiveZero) {
    TTradeModel M;
    TSymbol* Deposit = M.AddSymbol("USDUSD", ctForex, 1, 100, 1, 1);
    // Location 1 makes the rate a division by the deposit symbol's price, which the quotes of 0
    // set further down then put to the test.
    TGroup* G = M.AddGroup(1, "USD", ps0_01, false, Deposit, 1);
    TTrader* T = M.AddTrader(1, G, 0);
    TSymbol* Forex = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    TSymbol* CFD = M.AddSymbol("GOLD", ctCFD, 0, 100, 0, 0);
    TSymbol* NoPct = M.AddSymbol("OIL", ctForexNonLeverage, 1000, 0, 60, 61);
    auto Finite0 = [](double V) { return std::isfinite(V) && V == 0; };
    // Leverage 0.
    EXPECT_TRUE(Finite0(GetMargin(Forex, T, Buy, 1)));
    EXPECT_TRUE(Finite0(GetVolumeByMargin(Forex, T, Buy, 1000)));
    // Contract size 0 and price 0.
    EXPECT_TRUE(Finite0(GetMargin(CFD, T, Buy, 1)));
    EXPECT_TRUE(Finite0(GetVolumeByMargin(CFD, T, Buy, 1000)));
    // Percentage 0.
    EXPECT_TRUE(Finite0(GetVolumeByMargin(NoPct, T, Buy, 1000)));
    // An unquoted deposit symbol: rate 0, so no margin and no volume.
    Deposit->SetBid(0);
    Deposit->SetAsk(0);
    // The leverage is made valid again so that the zeros below can come only from the rate.
    T->Leverage = 100;
    EXPECT_TRUE(Finite0(GetMargin(Forex, T, Buy, 1)));
    EXPECT_TRUE(Finite0(GetVolumeByMargin(Forex, T, Buy, 1000)));
    // Nothing to compute with.
    EXPECT_EQ(GetMargin(Forex, nullptr, Buy, 1), 0);
    EXPECT_EQ(GetMargin(nullptr, T, Buy, 1), 0);
    // The deposit symbol is reached through the group, so an account without one has nothing to
    // convert with and gets 0.
    T->Group = nullptr;
    EXPECT_EQ(GetMargin(Forex, T, Buy, 1), 0);
}

TEST(PointValueTest, OnePointOfTheVolumeInTheDepositCurrency) {
    TTradeModel M;
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2, 5);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD", ps0_01, false, nullptr, 0), 100);
    // No quote symbol and no deposit symbol: rate 1; 0.00001 * 100000 * 2.
    EXPECT_NEAR(GetPointValue(S, T, Buy, 2), 2, 1e-9);
    // The last argument replaces the symbol's contract size: 0.00001 * 1000 * 2 = 0.02.
    EXPECT_NEAR(GetPointValue(S, T, Buy, 2, 1000), 0.02, 1e-12);
    // A time of 0 marks the symbol as unquoted, and that alone gives 0 although its Bid and Ask
    // still hold prices.
    S->SetTime(0);
    EXPECT_EQ(GetPointValue(S, T, Buy, 2), 0);
    EXPECT_EQ(GetPointValue(S, nullptr, Buy, 2), 0);
}

// --- Amounts of money-mode positions ---

TEST(AmountTest, VolumeAndAmountFollowThePriceWhenTheMarginDoes) {
    TTradeModel M;
    TSymbol* Pair = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    Pair->MarginCurrency = "EUR";
    TSymbol* Cross = M.AddSymbol("GBPJPY", ctForex, 100000, 100, 150, 151);
    Cross->MarginCurrency = "GBP";
    TGroup* G = M.AddGroup(1, "USD");
    TTrader* T = M.AddTrader(1, G);
    TPosition* P = M.AddPosition(T, 1, Pair, Buy, 2, 1000);
    // An open price of 1.0 makes the price ratio equal to the new price. For 500 out of a margin
    // of 1000 on 2 lots the volume is 2 * 500 / 1000 = 1, times 1.1 where the price counts.
    P->OpenPrice = 1.0;
    TPosition* Q = M.AddPosition(T, 2, Cross, Buy, 2, 1000);
    Q->OpenPrice = 1.0;
    // EURUSD: margin in EUR, deposit USD: the amount moves with the price.
    EXPECT_DOUBLE_EQ(GetPositionVolumeByAmount(P, G, 500, 1.1), 1.1);
    // The inverse: 1 of 2 lots is 500 of the 1000 margin, times 1.1 / 1.0 gives 550.
    EXPECT_DOUBLE_EQ(GetPositionAmountByVolume(P, G, 1, 1.1), 550);
    // Margin in GBP and a deposit in USD do not make up GBPJPY, so the price is left out and the
    // plain share of 1 lot remains.
    EXPECT_DOUBLE_EQ(GetPositionVolumeByAmount(Q, G, 500, 1.1), 1);
    EXPECT_DOUBLE_EQ(GetVolumeByAmount(Pair, G, "EURUSD", 2, 1000, 500, 1.0, 1.1), 1.1);
    // A zero margin, volume or old price gives 0.
    P->Margin = 0;
    EXPECT_EQ(GetPositionVolumeByAmount(P, G, 500, 1.1), 0);
    P->Volume = 0;
    EXPECT_EQ(GetPositionAmountByVolume(P, G, 1, 1.1), 0);
    EXPECT_EQ(GetVolumeByAmount(Pair, G, "EURUSD", 2, 0, 500, 1.0, 1.1), 0);
    EXPECT_EQ(GetVolumeByAmount(Pair, G, "EURUSD", 2, 1000, 500, 0, 1.1), 0);
}

TEST(MarginDependsOnPriceTest, PairsOfMarginAndDepositCurrency) {
    TTradeModel M;
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    S->MarginCurrency = "EUR";
    TGroup* G = M.AddGroup(1, "USD");
    // The name has to be exactly the margin currency followed by the deposit currency, here "EUR"
    // + "USD".
    EXPECT_TRUE(IsMarginToDepositPair("EURUSD", G, S));
    EXPECT_FALSE(IsMarginToDepositPair("EURUSDm", G, S)); // a suffix makes it no pair
    EXPECT_FALSE(IsMarginToDepositPair("eurusd", G, S));  // case counts
    EXPECT_FALSE(IsMarginToDepositPair("EURUSD", nullptr, S));
    EXPECT_TRUE(IsMarginDependsOnPrice("EURUSD", G, S));
    S->CalculationTypeID = ctNotTradable;
    // The calculation type is decisive here: a symbol that cannot be traded gives false even for a
    // matching pair, and a CFD below gives true for a name that is no pair.
    EXPECT_FALSE(IsMarginDependsOnPrice("EURUSD", G, S));
    S->CalculationTypeID = ctCFD;
    EXPECT_TRUE(IsMarginDependsOnPrice("XAU", G, S));
}

// --- Account margin with an order, and the money check ---

struct TCoverageCase {
    TSymbolCoverageMarginStrategy Strategy;
    double Want;
};

class CoverageTest : public ::testing::TestWithParam<TCoverageCase> {};

TEST_P(CoverageTest, CombinesBuyAndSellOfASymbol) {
    TTradeModel M;
    TSymbol* Deposit = M.AddSymbol("USDUSD", ctForex, 1, 100, 1, 1);
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2, 5, GetParam().Strategy);
    // The order goes to a second symbol, so its margin is simply added and never set off against
    // the EURUSD positions.
    TSymbol* Other = M.AddSymbol("GBPUSD", ctForex, 100000, 100, 1.3, 1.4);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD", ps0_01, false, Deposit, 0), 100);
    M.AddPosition(T, 1, S, Buy, 1, 300);
    M.AddPosition(T, 2, S, Sell, 1, 200);
    // An order volume of 0 leaves just the margin of the open positions, 300 bought and 200 sold.
    EXPECT_DOUBLE_EQ(GetAccountMarginWithOrder(Other, "GBPUSD", Buy, T, 0, M.ServerSymbols.get()), GetParam().Want);
    // The order itself counts on its side: 1 lot of GBPUSD is 1000 more.
    EXPECT_DOUBLE_EQ(GetAccountMarginWithOrder(Other, "GBPUSD", Buy, T, 1, M.ServerSymbols.get()),
                     GetParam().Want + 1000);
}

// The smaller side is charged at a tenth, left out or charged in full: 300 + 200 less 90% of 200
// is 320 and so 300 + 20 less the 200 already covered gives 120; the larger side alone is 300;
// without coverage the sum is 500.
INSTANTIATE_TEST_SUITE_P(Strategies, CoverageTest,
                         ::testing::Values(TCoverageCase{cms10PercentageOfMin, 300 - 0.9 * 200},
                                           TCoverageCase{cmsMax, 300}, TCoverageCase{cmsOff, 500}));

TEST(AccountMarginTest, SymbolsOutsideTheServerListDoNotCount) {
    TTradeModel M;
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD"));
    M.AddPosition(T, 1, S, Buy, 1, 300);
    // Makes sure the position is really in the account, so the 0 after the deletion can only come
    // from the server list.
    ASSERT_EQ(T->Positions->Count(), 1);
    EXPECT_EQ(T->Positions->At(0)->SymbolName(), "EURUSD");
    EXPECT_EQ(M.ServerSymbols->Count(), 1);
    EXPECT_DOUBLE_EQ(GetAccountMarginWithOrder(S, "EURUSD", Buy, T, 0, M.ServerSymbols.get()), 300);
    // The position itself stays in the account; its margin stops counting because the symbol can
    // no longer be found in the list.
    M.ServerSymbols->Delete("EURUSD");
    EXPECT_EQ(GetAccountMarginWithOrder(S, "EURUSD", Buy, T, 0, M.ServerSymbols.get()), 0);
    EXPECT_EQ(GetAccountMarginWithOrder(S, "EURUSD", Buy, T, 0, nullptr), 0);
}

struct TMoneyCase {
    const char* Name;
    int MinDeposit;
    bool SpendBonuses;
    // The part of the equity that came as a bonus; it matters when SpendBonuses is false.
    double Bonus; // input bonus
    double Equity;
    double Margin;
    bool Refused;
};

class MoneyCheckTest : public ::testing::TestWithParam<TMoneyCase> {};

TEST_P(MoneyCheckTest, RefusesWithoutMoney) {
    const TMoneyCase& C = GetParam();
    TTradeModel M;
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD"));
    T->MinDeposit = C.MinDeposit;
    T->SpendBonuses = C.SpendBonuses;
    T->CurrentSums.SumInputBonus = C.Bonus;
    EXPECT_EQ(IsNotEnoughMoney(T, C.Equity, C.Margin), C.Refused);
}

// Refusal needs equity strictly below the margin, so 1000 against 1000 passes. In NegativeEquity
// the minimum deposit of -100 lies under the equity of -50, so that limit cannot be what refuses
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyCheckTest,
    ::testing::Values(TMoneyCase{"Enough", 0, false, 0, 1000, 500, false},
                      TMoneyCase{"EquityBelowMargin", 0, false, 0, 1000, 1001, true},
                      TMoneyCase{"EquityEqualsMargin", 0, false, 0, 1000, 1000, false},
                      TMoneyCase{"BelowMinimumDeposit", 2000, false, 0, 1000, 10, true},
                      // Equity made of bonuses only: refused unless bonuses may be spent.
                      TMoneyCase{"OnlyBonusNotSpendable", 0, false, 1000, 1000, 10, true},
                      TMoneyCase{"OnlyBonusSpendable", 0, true, 1000, 1000, 10, false},
                      TMoneyCase{"OnlyBonusSpendableMarginTooHigh", 0, true, 1000, 1000, 2000, true},
                      // Nothing at all with bonuses spendable: 0 / 0 must not pass.
                      TMoneyCase{"ZeroEquityZeroMargin", 0, true, 0, 0, 0, true},
                      TMoneyCase{"NegativeEquity", -100, true, 0, -50, 0, true},
                      TMoneyCase{"ZeroMarginPositiveEquity", 0, true, 0, 100, 0, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- Largest volumes ---

TEST(MaxVolumeTest, ForexCFDAndNonLeverageMaxima) {
    TTradeModel M;
    TSymbol* Deposit = M.AddSymbol("USDUSD", ctForex, 1, 100, 1, 1);
    TSymbol* Forex = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    TSymbol* CFD = M.AddSymbol("GOLD", ctCFD, 100, 100, 40, 50);
    TSymbol* Plain = M.AddSymbol("BTCUSD", ctForexNonLeverage, 1, 100, 300, 310);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD", ps0_01, false, Deposit, 0), 100, 10000);
    // Free equity 10000: 10000 * 100 / 100000 lots.
    EXPECT_DOUBLE_EQ(GetForexMaxVolumeBuy(T, Forex, Buy), 10);
    EXPECT_DOUBLE_EQ(MaxVolumeOnType(T, Forex, Buy), 10);
    // CFD: 10000 / (100 * Ask 50) = 2 for a buy, / (100 * Bid 40) = 2.5 for a sell.
    EXPECT_DOUBLE_EQ(MaxVolumeOnType(T, CFD, Buy), 2);
    EXPECT_DOUBLE_EQ(MaxVolumeOnType(T, CFD, Sell), 2.5);
    // Takes the larger of the two sides, here the sell's 2.5 and not the buy's 2.
    EXPECT_DOUBLE_EQ(GetMaxTradeVolume(T, CFD), 2.5);
    // Non-leverage: 10000 / 1 per unit, truncated to two decimals.
    EXPECT_DOUBLE_EQ(MaxVolumeOnType(T, Plain, Buy), 10000);
    // Other types and sides: none.
    Plain->CalculationTypeID = ctStock;
    EXPECT_EQ(MaxVolumeOnType(T, Plain, Buy), 0);
    // A side that is neither Buy nor Sell gives 0 even on a symbol that can be traded.
    EXPECT_EQ(MaxVolumeOnType(T, Forex, 100), 0);
    // No quote yet.
    Forex->SetTime(0);
    EXPECT_EQ(MaxVolumeOnType(T, Forex, Buy), 0);
}

TEST(MaxVolumeTest, CoveredSideGainsTheRoomOfTheOtherSide) {
    TTradeModel M;
    TSymbol* Deposit = M.AddSymbol("USDUSD", ctForex, 1, 100, 1, 1);
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2, 5, cmsMax);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD", ps0_01, false, Deposit, 0), 100, 10000);
    M.AddPosition(T, 1, S, Sell, 5, 5000);
    // Free equity 5000; room 5000 on the buy side: 100 * (5000 + 5000) / 1000.
    EXPECT_DOUBLE_EQ(GetForexMaxVolumeBuy(T, S, Buy), 10);
    // Selling more is covered by nothing, so only the free 5000 counts: 5000 * 100 / 100000 = 5.
    EXPECT_DOUBLE_EQ(GetForexMaxVolumeSell(T, S, Sell), 5);
    S->CoverageMarginStrategy = cms10PercentageOfMin;
    // A buy margin B over 5000 brings the total to B - 0.9 * 5000, which may reach 10000, so B is
    // 14500. That is 5000 + 1.9 * 5000, or 14.5 lots.
    EXPECT_DOUBLE_EQ(GetForexMaxVolumeBuy(T, S, Buy), 100 * (5000 + 1.9 * 5000) / 100000);
}

TEST(MaxVolumeTest, ZeroFactorsGiveZero) {
    TTradeModel M;
    TSymbol* Deposit = M.AddSymbol("USDUSD", ctForex, 1, 100, 0, 0); // unquoted: rate 0
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    // This symbol has its own zeros, contract size and price, besides the deposit rate of 0 that
    // it shares with EURUSD.
    TSymbol* CFD = M.AddSymbol("GOLD", ctCFD, 0, 100, 0, 0);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD", ps0_01, false, Deposit, 1), 100);
    for (auto* Sym : {S, CFD}) {
        for (std::uint8_t Side : {Buy, Sell}) {
            const double V = MaxVolumeOnType(T, Sym, Side);
            EXPECT_TRUE(std::isfinite(V));
            EXPECT_EQ(V, 0);
        }
    }
}

TEST(MaxVolumeTest, MoneyModeNeverInventsAVolume) {
    TTradeModel M;
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD", ps0_01, true), 100, 0);
    // Nothing can be opened: 0, not the smallest amount.
    EXPECT_EQ(MaxVolumeOnType(T, S, Buy), 0);
    // Lot mode: a maximum below the step is 0 too.
    TTrader* L = M.AddTrader(2, M.AddGroup(2, "USD", ps0_1), 100, 50);
    // 50 * 100 / 100000 is 0.05 lots, under the group's step of 0.1, and it must not be raised to
    // the step.
    EXPECT_EQ(MaxVolumeOnType(L, S, Buy), 0);
    // Money mode truncates to two decimals.
    T->CurrentSums.SumInput = 1234.5678;
    // 1234.5678 * 100 / 100000 = 1.2345678, cut to 1.23.
    EXPECT_DOUBLE_EQ(MaxVolumeOnType(T, S, Buy), 1.23);
}

TEST(MaxVolumeTest, ACalculationLeavesTheModelAlone) {
    TTradeModel M;
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD"));
    // This copy is not added to the model and shares only the ID, group and leverage, so a
    // calculation that tied the account's position list to the object passed in would show below.
    TTrader Copy(1); // another object of the same account
    Copy.Group = T->Group.get();
    Copy.Leverage = 100;
    TPositions* Before = T->Positions.get();
    TTrader* ClientBefore = T->Positions->Client;
    // The result is not used; the call is made for the side effects it must not have.
    MaxVolumeOnType(&Copy, S, Buy);
    EXPECT_EQ(T->Positions.get(), Before);
    EXPECT_EQ(T->Positions->Client, ClientBefore);
}

// --- Truncation and steps ---

struct TRoundCase {
    TPositionStep Step;
    bool InMoney;
    double Value;
    double Want;
};

class RoundVolumeTest : public ::testing::TestWithParam<TRoundCase> {};

TEST_P(RoundVolumeTest, TruncatesNeverRoundsUp) {
    const TRoundCase& C = GetParam();
    EXPECT_DOUBLE_EQ(RoundVolumeToStep(C.Step, C.InMoney, C.Value), C.Want);
}

// In lot mode the value is cut down to a multiple of the step, 1.99 to 1.9 at a step of 0.1. In
// money mode the step is ignored and two decimals are kept, so 12.349 gives 12.34 even with a step
// of 1.
INSTANTIATE_TEST_SUITE_P(Cases, RoundVolumeTest,
                         ::testing::Values(TRoundCase{ps0_01, false, 0.159, 0.15}, TRoundCase{ps1, false, 2.7, 2},
                                           TRoundCase{ps0_1, false, 1.99, 1.9}, TRoundCase{ps0_01, false, 0.3, 0.3},
                                           TRoundCase{ps0_001, false, 0.0059, 0.005},
                                           // Below the smallest volume: 0, never the minimum.
                                           TRoundCase{ps0_001, false, 0.0005, 0}, TRoundCase{ps0_1, false, 0.05, 0},
                                           TRoundCase{ps1, false, 0.9, 0}, TRoundCase{ps0_1, true, 0.005, 0},
                                           TRoundCase{ps1, true, 12.349, 12.34}));

TEST(TruncationTest, TextAndVolumeTruncation) {
    const QLocale Comma(QLocale::German);
    EXPECT_EQ(TruncateToDecimalsText(2, 12.3456789, QLocale::c()), "12.34");
    EXPECT_EQ(TruncateToDecimalsText(2, 12.3456789, Comma), "12,34");
    // Ten significant digits first: 0.29999999999 reads as 0.3.
    EXPECT_EQ(TruncateToDecimalsText(2, 0.29999999999, QLocale::c()), "0.30");
    // Cutting goes towards zero, so a negative value gets smaller in size; rounding down would
    // give -1.24.
    EXPECT_EQ(TruncateToDecimalsText(2, -1.239, QLocale::c()), "-1.23");
    EXPECT_DOUBLE_EQ(TruncateVolumeDecimals(2, 1.999), 1.99);
    EXPECT_DOUBLE_EQ(TruncateVolumeDecimals(0, 7.9), 7);
    // 0.1 + 0.2 is slightly more than 0.3 in doubles; the noise must not survive the cut.
    EXPECT_DOUBLE_EQ(TruncateVolumeDecimals(2, 0.1 + 0.2), 0.3);
    EXPECT_EQ(TruncateVolumeDecimals(2, std::nan("")), 0);
    double V = 0.005;
    // The volume is passed by reference: below the step the function returns false and also sets
    // it to 0, so a caller cannot go on using the old value.
    EXPECT_FALSE(CheckMinimumVolume(V, ps0_01));
    EXPECT_EQ(V, 0);
    V = 0.01;
    EXPECT_TRUE(CheckMinimumVolume(V, ps0_01));
}

TEST(PositionStepTest, StepsOfAccountsSymbolsAndVolumes) {
    TTradeModel M;
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD", ps0_1));
    S->MinimumLot = ps0_01;
    // The coarser of the group's step and the symbol's minimum lot applies: 0.1 against 0.01 gives
    // 0.1, and against 1 gives 1.
    EXPECT_EQ(GetTradePositionStep(T, S), ps0_1);
    S->MinimumLot = ps1;
    EXPECT_EQ(GetTradePositionStep(T, S), ps1);
    EXPECT_EQ(GetTradePositionStep(nullptr, nullptr), ps0_01);
    S->MinimumLot = ps0_001;
    // A volume's own step is the coarsest one that still holds all its decimals, whatever its
    // sign: 2.5 needs 0.1 and 2.55 needs 0.01.
    EXPECT_EQ(GetVolumeOwnStep(2), ps1);
    EXPECT_EQ(GetVolumeOwnStep(2.5), ps0_1);
    EXPECT_EQ(GetVolumeOwnStep(2.55), ps0_01);
    EXPECT_EQ(GetVolumeOwnStep(-0.25), ps0_01);
    // Here the finer step applies: 0.25 needs 0.01 although the account trades in 0.1, while 3
    // would fit whole lots but keeps the account's 0.1.
    EXPECT_EQ(GetVolumePositionStep(T, S, 0.25), ps0_01);
    EXPECT_EQ(GetVolumePositionStep(T, S, 3), ps0_1);
    S->StopLevel = 0;
    // A symbol's stop level is never reported below 1 point, even when it is set to 0 or a
    // negative number; 0 is the answer for no symbol.
    EXPECT_EQ(GetStopLevel(S), 1);
    S->StopLevel = -4;
    EXPECT_EQ(GetStopLevel(S), 1);
    S->StopLevel = 7;
    EXPECT_EQ(GetStopLevel(S), 7);
    EXPECT_EQ(GetStopLevel(nullptr), 0);
    EXPECT_EQ(PriceToPoints(S, 1.123456), 112346); // Digits 5: the nearest point
    S->SetDigits(2);
    EXPECT_EQ(PriceToPoints(S, 0.125), 12); // a half goes to the even neighbour
    EXPECT_EQ(PriceToPoints(S, 0.375), 38);
}

TEST(PositionLookupTest, LastPositionAndSignedVolumes) {
    TTradeModel M;
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    TSymbol* O = M.AddSymbol("GBPUSD", ctForex, 100000, 100, 1.3, 1.4);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD"));
    M.AddPosition(T, 1, S, Buy, 1, 10);
    TPosition* Last = M.AddPosition(T, 2, S, Sell, -2, 10);
    M.AddPosition(T, 3, O, Buy, 1, 10);
    // Position 3 was added later but is on another symbol, so the search has to pass over it.
    EXPECT_EQ(FindLastSymbolPosition(T, S), Last);
    EXPECT_EQ(FindLastSymbolPosition(nullptr, S), nullptr);
    EXPECT_DOUBLE_EQ(GetOppositeSignedVolume(Last, 3), 3);
    EXPECT_DOUBLE_EQ(GetOppositeSignedVolume(nullptr, -3), -3);
    EXPECT_FALSE(IsTraderTradingInMoney(T));
    EXPECT_FALSE(IsTraderTradingInMoney(nullptr));
}

TEST(MarginLevelTest, PendingOrderAgainstTheAccountsMargin) {
    TTradeModel M;
    TSymbol* Deposit = M.AddSymbol("USDUSD", ctForex, 1, 100, 1, 1);
    TSymbol* S = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    TTrader* T = M.AddTrader(1, M.AddGroup(1, "USD", ps0_01, false, Deposit, 0), 100, 5000);
    // These 2 lots are part of the new total and not extra to it: growing by 3 means 5 lots and
    // 5000 of margin. Adding the held 2000 once more would refuse a change that has to pass.
    TPosition* P = M.AddPosition(T, 1, S, Buy, 2, 2000);
    // Reducing the position always passes.
    EXPECT_TRUE(IsMarginLevelSufficient(T, S, P, -1));
    // Growing to 5 lots needs 5000 of margin: equity 5000 is enough, 6 lots is not.
    EXPECT_TRUE(IsMarginLevelSufficient(T, S, P, 3));
    EXPECT_FALSE(IsMarginLevelSufficient(T, S, P, 4));
    // Closing it to 0 passes.
    EXPECT_TRUE(IsMarginLevelSufficient(T, S, P, -2));
    // Without an account the answer is no, so a failed lookup cannot let an order through.
    EXPECT_FALSE(IsMarginLevelSufficient(nullptr, S, P, 1));
}

// --- Ready-made volumes ---

struct TVolumeListCase {
    const char* Name;
    TPositionStep Step;
    double Max;
    // True writes as many decimals as the step has, "0.1" for a step of 0.1; false writes two,
    // "0.10".
    bool UseStepDecimals;
    QStringList Want;
};

class VolumeListTest : public ::testing::TestWithParam<TVolumeListCase> {};

TEST_P(VolumeListTest, StepsUpToTheMaximum) {
    const TVolumeListCase& C = GetParam();
    TTradeModel M;
    M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    // The list is asked for by account ID, so the 1 here has to match the 1 in the call below.
    M.AddTrader(1, M.AddGroup(1, "USD", C.Step));
    EXPECT_EQ(FillVolumeList(M.Data, "EURUSD", 1, C.Max, C.UseStepDecimals, QLocale::c()), C.Want);
}

// Fractional steps give up to five multiples of the step and then whole lots from 1 to 5. If the
// maximum falls between entries it closes the list, as 3.70 after 3.00 or 25 after 20. If the
// entries run out first it is not added: with a maximum of 10 the list ends at 5.000.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeListTest,
    ::testing::Values(TVolumeListCase{"Small", ps0_01, 0.03, true, {"0.01", "0.02", "0.03"}},
                      TVolumeListCase{"Lots",
                                      ps0_01,
                                      3.7,
                                      true,
                                      {"0.01", "0.02", "0.03", "0.04", "0.05", "1.00", "2.00", "3.00", "3.70"}},
                      TVolumeListCase{"Tenths", ps0_1, 0.3, true, {"0.1", "0.2", "0.3"}},
                      TVolumeListCase{"TenthsTwoDecimals", ps0_1, 0.2, false, {"0.10", "0.20"}},
                      TVolumeListCase{"Whole", ps1, 2, true, {"1", "2"}},
                      TVolumeListCase{"Tens", ps10, 25, true, {"10", "20", "25"}},
                      TVolumeListCase{"Thousandths", ps0_001, 10, true,
                                      {"0.001", "0.002", "0.003", "0.004", "0.005", "1.000", "2.000", "3.000",
                                       "4.000", "5.000"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(VolumeListTest, WithoutAccountOrSymbolOneZero) {
    TTradeModel M;
    M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2);
    // Account 9 does not exist. The list still gets one entry, a zero written in the locale given,
    // so it is never empty.
    EXPECT_EQ(FillVolumeList(M.Data, "EURUSD", 9, 1, true, QLocale::c()), QStringList{"0.00"});
    EXPECT_EQ(FillVolumeList(M.Data, "NOPE", 9, 1, true, QLocale(QLocale::German)), QStringList{"0,00"});
    // Maximum 0 asks for the account's own, which is 0 without money.
    M.AddTrader(1, M.AddGroup(1, "USD"), 100, 0);
    EXPECT_EQ(FillVolumeList(M.Data, "EURUSD", 1, 0, true, QLocale::c()), QStringList{"0.00"});
}

} // namespace

// --- The last volume and symbol ---

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "connections/UserProfile.h"
#include "trading/rules/LastOrderParams.h"

namespace {

TEST(LastOrderParamsTest, KeepsOneVolumeAndOneSymbol) {
    TUserProfileState State;
    TradeFunction::SaveLastVolumeAndSymbol(State, nullptr, "0.25", "GBPUSD");
    // The second save has to replace the first: the two options stay two, where appending would
    // make four.
    TradeFunction::SaveLastVolumeAndSymbol(State, nullptr, "1.50", "EURUSD");
    // An assertion that ends the test, because the lines below dereference the settings that the
    // first save had to create.
    ASSERT_TRUE(State.CommonSettings);
    EXPECT_EQ(State.CommonSettings->Caption(), "CommonSettings");
    EXPECT_EQ(State.CommonSettings->ChildCount(), 2);
    // The volume is kept as text, so the trailing zero of "1.50" survives.
    EXPECT_EQ(State.CommonSettings->FindOption("setlastvolume")->Value().toString(), "1.50");
    EXPECT_EQ(State.CommonSettings->FindOption("setLasttoolsval")->Value().toString(), "EURUSD");
}

} // namespace
