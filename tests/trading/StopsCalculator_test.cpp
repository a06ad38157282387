// The stops calculator's conversions and the new order window's input checks.

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/StopsCalculator.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace StopsCalculator;
using namespace NewOrderChecks;

namespace {

// A buy of 1 lot of a 5-digit symbol, contract 100,000, opening at 1.10000, rate 1.
TStopsCalculator Buy5Digits(double Lots = 1, double Open = 1.1) {
    TStopsCalculator C;
    C.Precision = 100000;
    C.Digits = 5;
    // Contract 100,000 over Precision 100,000 makes one point of one lot worth 1.00, so distances
    // in points and amounts of money come out as the same number, apart from the sign.
    C.ContractSize = 100000;
    // Koef is the direction: 1 for a buy, -1 for a sell.
    C.Koef = 1;
    C.Lots = Lots;
    C.Open = Open;
    return C;
}

class StopsCalculatorTest : public ::testing::Test {
protected:
    // The expected hints hold numbers with a dot, such as "1.0999", so the default locale is
    // pinned to C. The setting is process-wide and stays in force after the test.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// Points are a positive distance on the losing side for a stop loss and on the gaining side for a
// take profit, while money carries its sign. A sell's stop loss at 1.101 is (1.101 - 1.1) * 100000
// = 100 points, and a buy's stop loss of 100 points is -100 of money.
TEST_F(StopsCalculatorTest, ConvertsEachCodeForBothStopsAndSides) {
    struct Case {
        const char* Name;
        int Koef;
        int Code;
        TStopKind Kind;
        double Value;
        double Expected;
    };
    // Open 1.10000, 1 lot of 100,000: one point is 1.00 of money.
    const Case Cases[] = {
        {"buy stop loss price to pips", 1, ccPriceToPips, skStopLoss, 1.099, 100},
        {"buy take profit price to pips", 1, ccPriceToPips, skTakeProfit, 1.101, 100},
        {"sell stop loss price to pips", -1, ccPriceToPips, skStopLoss, 1.101, 100},
        {"buy price to profit (loss)", 1, ccPriceToProfit, skStopLoss, 1.099, -100},
        {"sell price to profit (gain)", -1, ccPriceToProfit, skTakeProfit, 1.099, 100},
        {"buy stop loss pips to price", 1, ccPipsToPrice, skStopLoss, 100, 1.099},
        {"sell take profit pips to price", -1, ccPipsToPrice, skTakeProfit, 100, 1.099},
        {"buy stop loss pips to profit", 1, ccPipsToProfit, skStopLoss, 100, -100},
        {"buy take profit pips to profit", 1, ccPipsToProfit, skTakeProfit, 50, 50},
        {"buy profit to price", 1, ccProfitToPrice, skTakeProfit, 100, 1.101},
        {"sell profit to price", -1, ccProfitToPrice, skStopLoss, -100, 1.101},
        {"buy stop loss profit to pips", 1, ccProfitToPips, skStopLoss, -100, 100},
        {"buy take profit profit to pips", 1, ccProfitToPips, skTakeProfit, 100, 100},
        {"unknown code", 1, 6, skTakeProfit, 1.2, 0},
    };
    for (const Case& T : Cases) {
        TStopsCalculator C = Buy5Digits();
        C.Koef = T.Koef;
        // Prices such as 1.101 have no exact binary form, so the differences carry a tiny error
        // and need a tolerance.
        EXPECT_NEAR(C.Convert(T.Code, T.Value, T.Kind), T.Expected, 1e-9) << T.Name;
    }
}

TEST_F(StopsCalculatorTest, CommissionAndSwapMoveTheMoneyAndItsPrice) {
    TStopsCalculator C = Buy5Digits();
    C.Commission = 7;
    C.Swap = 2;
    // The move earns 0.001 * 100000 = 100; the commission of 7 is taken off and the swap of 2
    // added, which leaves 95.
    EXPECT_DOUBLE_EQ(C.ConvertTakeProfit(ccPriceToProfit, 1.101), 95);
    // The price at which the money result is 95 is the same level back.
    EXPECT_DOUBLE_EQ(C.ConvertTakeProfit(ccProfitToPrice, 95), 1.101);
    EXPECT_DOUBLE_EQ(CommissionFor(3.5, 2, 1), 7);
    // The commission is the product of its three factors rounded to cents: 1 * 1 * 1/3 gives 0.33.
    EXPECT_DOUBLE_EQ(CommissionFor(1, 1, 1.0 / 3), 0.33);
}

TEST_F(StopsCalculatorTest, WhatCannotBeComputedGivesZero) {
    TStopsCalculator NoVolume = Buy5Digits(0);
    TStopsCalculator NoRate = Buy5Digits();
    NoRate.ProfitRate = 0;
    TStopsCalculator NoPrecision = Buy5Digits();
    NoPrecision.Precision = 0;
    // With no volume or a rate of 0 a point is worth no money, so turning money into a distance
    // would divide by zero; both conversions from money must answer 0 instead.
    for (const TStopsCalculator* C : {&NoVolume, &NoRate}) {
        EXPECT_EQ(C->ConvertStopLoss(ccProfitToPrice, -100), 0);
        EXPECT_EQ(C->ConvertStopLoss(ccProfitToPips, -100), 0);
    }
    // A point is 1 / Precision, so with Precision 0 there is no point size and conversions from
    // points give 0.
    EXPECT_EQ(NoPrecision.ConvertStopLoss(ccPipsToPrice, 100), 0);
    EXPECT_EQ(NoPrecision.ConvertStopLoss(ccPipsToProfit, 100), 0);
}

TEST_F(StopsCalculatorTest, SwitchingRestrictionTypesConvertsBackAndForth) {
    // The first argument is the type being switched to and the second the type the value is in
    // now. Swapping them picks the inverse conversion.
    EXPECT_EQ(GetConversionCode(rtPips, rtPrice), ccPriceToPips);
    EXPECT_EQ(GetConversionCode(rtProfit, rtPrice), ccPriceToProfit);
    EXPECT_EQ(GetConversionCode(rtPrice, rtPips), ccPipsToPrice);
    EXPECT_EQ(GetConversionCode(rtProfit, rtPips), ccPipsToProfit);
    EXPECT_EQ(GetConversionCode(rtPrice, rtProfit), ccProfitToPrice);
    EXPECT_EQ(GetConversionCode(rtPips, rtProfit), ccProfitToPips);
    // Nothing is converted when there was no restriction before or when the type does not change.
    EXPECT_EQ(GetConversionCode(rtPrice, rtNone), ccNone);
    EXPECT_EQ(GetConversionCode(rtPrice, rtPrice), ccNone);
    // A buy's stop loss at 1.09900 under an open of 1.10000 is 100 points, and back.
    const TStopsCalculator C = Buy5Digits();
    const double Pips = C.ConvertStopLoss(GetConversionCode(rtPips, rtPrice), 1.099);
    // Compared exactly, so a conversion that left binary noise in the points would fail here.
    EXPECT_EQ(Pips, 100);
    EXPECT_DOUBLE_EQ(RoundTo(C.ConvertStopLoss(GetConversionCode(rtPrice, rtPips), Pips), 5), 1.099);
}

TEST_F(StopsCalculatorTest, RoundsHalvesToEven) {
    // 0.125 is exact in binary and so a true half: it goes to the even 0.12, where rounding halves
    // up would give 0.13.
    EXPECT_EQ(RoundTo(0.125, 2), 0.12);
    EXPECT_EQ(RoundTo(0.135, 2), 0.14);
    EXPECT_EQ(RoundTo(2.5, 0), 2);
    EXPECT_EQ(RoundTo(-2.5, 0), -2);
    // In cents this is 99999999999, more than 32 bits hold, so rounding through a 32-bit integer
    // would break it.
    EXPECT_EQ(RoundTo(999999999.99, 2), 999999999.99);
}

namespace {

// A market buy at Bid 1.10000 / Ask 1.10010 with stop level 10, stops by price.
TOrderContext MarketBuy() {
    TOrderContext O;
    // A buy opens at the Ask, 1.1001, but closes at the Bid, so its open price and the price its
    // stops are measured from differ by the 10 points of spread.
    O.Calc = Buy5Digits(1, 1.1001);
    O.Bid = 1.1;
    O.Ask = 1.1001;
    // The stop level is in points: 10 / 100000 = 0.0001, which puts the stop loss limit at 1.0999
    // and the take profit limit at 1.1001.
    O.StopLevel = 10;
    O.Restrictions = rtPrice;
    return O;
}

TInput In(double Value, const QString& Text = QString()) {
    TInput I;
    I.Value = Value;
    // A null text, the default, is filled from the value with 15 significant digits, enough for
    // 1.0999 to read "1.0999" without binary noise. A text that is passed in is kept even when it
    // disagrees with the value.
    I.Text = Text.isNull() ? QString::number(Value, 'g', 15) : Text;
    return I;
}

} // namespace

TEST_F(StopsCalculatorTest, StopLossAndTakeProfitChecks) {
    struct Case {
        const char* Name;
        TOrderContext Order;
        bool StopLoss;
        TInput Value;
        QString Hint; // empty: passes
    };
    TOrderContext SellPending = MarketBuy();
    SellPending.Calc.Koef = -1;
    SellPending.OrderType = otPendingOrder;
    // A pending order's stops are measured from its own open price and not from the quotes. With a
    // stop level of 0 the limit is 1.2 itself, which is refused, while 1.19999 passes.
    SellPending.Calc.Open = 1.2;
    SellPending.StopLevel = 0;
    SellPending.Bid = 1.1;
    TOrderContext ByPips = MarketBuy();
    ByPips.Restrictions = rtPips;
    TOrderContext ByProfit = MarketBuy();
    ByProfit.Restrictions = rtProfit;
    TOrderContext ByProfitNoVolume = ByProfit;
    // Without a volume a sum of money cannot be turned into a distance, and the check then lets
    // any amount through. Unknown rates, set up next, lead to a refusal instead.
    ByProfitNoVolume.Calc.Lots = 0;
    TOrderContext ByProfitNoRates = ByProfit;
    ByProfitNoRates.RatesKnown = false;
    TOrderContext NoStops = MarketBuy();
    NoStops.Restrictions = rtNone;
    TOrderContext LowPrice = MarketBuy();
    // The limit would be 0.00005 - 0.0001, below zero, so no stop loss price is left to type and
    // the hint says so instead of naming a limit.
    LowPrice.Bid = 0.00005;
    TInput Disabled = In(0);
    Disabled.Enabled = false;
    const QString Below1_0999 = FormatS(cMOFValuesBelowAvailable, {QStringLiteral("1.0999")});
    const Case Cases[] = {
        {"buy stop loss inside the stop level", MarketBuy(), true, In(1.09995), Below1_0999},
        {"buy stop loss beyond the stop level", MarketBuy(), true, In(1.09985), {}},
        {"buy stop loss at the limit itself", MarketBuy(), true, In(1.0999), Below1_0999},
        {"stop loss by price left empty", MarketBuy(), true, In(0, QStringLiteral("")), cMOFSpecifyStopLoss},
        {"take profit by price of 0", MarketBuy(), false, In(0), cMOFSpecifyTakeProfit},
        {"buy take profit beyond the stop level", MarketBuy(), false, In(1.1002), {}},
        {"buy take profit inside", MarketBuy(), false, In(1.10005),
         FormatS(cMOFValuesAboveAvailable, {QStringLiteral("1.1001")})},
        {"sell pending take profit at its open", SellPending, false, In(1.2),
         FormatS(cMOFValuesBelowAvailable, {QStringLiteral("1.2")})},
        {"sell pending take profit a point below", SellPending, false, In(1.19999), {}},
        // The limit lies 20 points under the open price (10 of spread, 10 of stop level).
        {"buy stop loss 5 points away by pips", ByPips, true, In(5),
         FormatS(cMOFValuesAboveAvailable, {QStringLiteral("20")})},
        {"buy stop loss at the limit by pips", ByPips, true, In(20),
         FormatS(cMOFValuesAboveAvailable, {QStringLiteral("20")})},
        {"buy stop loss 25 points away by pips", ByPips, true, In(25), {}},
        {"stop loss by pips below the first point", ByPips, true, In(200000), cMOFInvalidValue},
        {"buy stop loss of -30 money", ByProfit, true, In(-30), {}},
        // Half a point beyond the limit: 20.5 points of 1.00.
        {"buy stop loss of -5 money is inside", ByProfit, true, In(-5),
         FormatS(cMOFValuesBelowAvailable, {QStringLiteral("-20.5")})},
        {"by profit with no volume passes", ByProfitNoVolume, true, In(1e6), {}},
        {"by profit take profit with no volume passes", ByProfitNoVolume, false, In(-1e6), {}},
        {"by profit without rates refuses", ByProfitNoRates, false, In(20), cMOFInvalidValue},
        {"no stops pass", NoStops, true, In(5), {}},
        {"a disabled input passes", MarketBuy(), true, Disabled, {}},
        {"a value that is not a number refuses", MarketBuy(), false, In(std::nan("")), cMOFInvalidValue},
        {"no room under a buy's close", LowPrice, true, In(0.00001), cMOFStopLossNotAvailableMarketPrice},
    };
    for (const Case& T : Cases) {
        const QString Hint = T.StopLoss ? CheckStopLoss(T.Order, T.Value) : CheckTakeProfit(T.Order, T.Value);
        EXPECT_EQ(Hint, T.Hint) << T.Name;
    }
}

TEST_F(StopsCalculatorTest, PriceChecks) {
    // The closed band of a pending order is the Ask plus and minus the stop level: 1.1001 - 0.0001
    // = 1.1 up to 1.1001 + 0.0001 = 1.1002, both ends refused.
    TOrderContext Pending = MarketBuy();
    Pending.OrderType = otPendingOrder;
    TOrderContext OwnPrice = MarketBuy();
    OwnPrice.OrderType = otPositionByPrice;
    TOrderContext NoRoom = Pending;
    NoRoom.Ask = 9999.99999;
    // These points equal the whole Ask, 9999.99999, so the lower border falls to 0 and the upper
    // one rises to 19999.99998; the check treats both sides as closed.
    NoRoom.StopLevel = 999999999;
    TOrderContext OnlyAbove = Pending;
    OnlyAbove.Ask = 0.00002;
    // 0.00002 - 0.00005 is negative, so only prices above 0.00007 remain and the hint names that
    // one border.
    OnlyAbove.StopLevel = 5;
    struct Case {
        const char* Name;
        TOrderContext Order;
        TInput Price;
        QString Hint;
    };
    const Case Cases[] = {
        {"market needs no price", MarketBuy(), In(0), {}},
        {"own price of 0", OwnPrice, In(0), cMOFSpecifyPrice},
        {"own price given", OwnPrice, In(1.1), {}},
        {"pending inside the band", Pending, In(1.1002),
         FormatS(cMOFPricesBelowAbove, {QStringLiteral("1.1"), QStringLiteral("1.1002")})},
        {"pending buy stop above", Pending, In(1.1003), {}},
        {"pending buy limit below", Pending, In(1.0999), {}},
        {"pending empty", Pending, In(0, QStringLiteral("")), cMOFSpecifyPrice},
        {"pending without room", NoRoom, In(1), cMOFPendingOrderNotAvailableMarketPrice},
        {"only above the market", OnlyAbove, In(0.00005),
         FormatS(cMOFPricesAbove, {FormatGeneral(0.00002 + 0.00005)})},
    };
    for (const Case& T : Cases)
        EXPECT_EQ(CheckPrice(T.Order, T.Price), T.Hint) << T.Name;
    // The kind follows from the side and from where the price lies against the quotes. For a buy,
    // above the market is a stop (102) and below it a limit (100); for a sell, above is a limit
    // (101) and below a stop (103).
    EXPECT_EQ(PendingKind(1, 1.2, 1.1, 1.1001), 102);
    EXPECT_EQ(PendingKind(1, 1.0, 1.1, 1.1001), 100);
    EXPECT_EQ(PendingKind(-1, 1.2, 1.1, 1.1001), 101);
    EXPECT_EQ(PendingKind(-1, 1.0, 1.1, 1.1001), 103);
}

TEST_F(StopsCalculatorTest, VolumeChecks) {
    // The fields are the most the account can open, the minimum, the valid maximum and whether the
    // volume is money. A volume of 60 is within 999.99 but over the valid 50, so the hint offers
    // 50.
    const TVolumeLimits Lots{999.99, 0.01, 50, false};
    const TVolumeLimits Money{10000, 1, 10000, true};
    // A first field of 0 is answered with the lack of funds, although the volume of 1 would fit
    // the other limits.
    const TVolumeLimits Broke{0, 0.01, 999.99, false};
    struct Case {
        const char* Name;
        TVolumeLimits Limits;
        TInput Volume;
        QString Hint;
    };
    const Case Cases[] = {
        {"nothing can be opened", Broke, In(1), cMOFNotEnoughFreeFunds},
        {"empty volume", Lots, In(0, QStringLiteral("")), cMOFSpecifyVolume},
        {"empty amount", Money, In(0, QStringLiteral("")), cMOFSpecifyAmount},
        {"amount below the minimum", Money, In(0.5), FormatS(cMOFMinimumAmount, {QStringLiteral("1")})},
        {"volume above the valid maximum", Lots, In(60), cMOFAvailableVolume + QStringLiteral(" 50")},
        {"amount above the maximum", Money, In(20000), cMOFAvailableAmount + QStringLiteral(" 10000")},
        {"volume within", Lots, In(50), {}},
    };
    for (const Case& T : Cases)
        EXPECT_EQ(CheckVolume(T.Limits, T.Volume), T.Hint) << T.Name;
}
