#pragma once

// The stops calculator of the order windows (new order, change pending order, change position): a
// stop loss or take profit given as a price, as a distance in points from the open price, or as the
// money result of the volume at that level, converted between the three. Plain arithmetic over the
// values the window hands in; no model access, no state. A conversion that cannot be computed (zero
// volume, contract size or rate, a result that is not finite) gives 0, and so does an unknown code.

#include <QtGlobal>

#include <cstdint>

namespace StopsCalculator {

// How stop loss and take profit are entered.
enum TRestrictionsType : std::uint8_t { rtNone = 0, rtPrice = 1, rtPips = 2, rtProfit = 3 };

// The conversion codes: 0 price to pips, 1 price to profit, 2 pips to price, 3 pips to profit,
// 4 profit to price, 5 profit to pips.
enum TConversionCode : int {
    ccPriceToPips = 0,
    ccPriceToProfit = 1,
    ccPipsToPrice = 2,
    ccPipsToProfit = 3,
    ccProfitToPrice = 4,
    ccProfitToPips = 5,
    ccNone = -1,
};

// Which stop: the sign that turns a points distance into the right direction from the open price.
enum TStopKind : int { skStopLoss = -1, skTakeProfit = 1 };

// The largest money result the windows accept; a pending order's stops take the smaller one.
inline constexpr double cMaxProfit = 999999999.99;
inline constexpr double cMaxPendingProfit = 9999999.99;

// Halves to the even neighbour, at Decimals decimals (negative: tens, hundreds...).
double RoundTo(double Value, int Decimals);

struct TStopsCalculator {
    double Precision = 1;    // 10^Digits
    int Digits = 0;          // decimals of a price
    double ContractSize = 0; // units of one lot
    int Koef = 1;            // +1 buy, -1 sell
    double Lots = 0;         // the order's volume in lots
    double Open = 0;         // the price the distances count from
    double ProfitRate = 1;   // quote currency into the deposit currency
    double Commission = 0;   // money charged for the volume, in the deposit currency
    double Swap = 0;         // money credited (or charged when below 0), in the deposit currency
    // A price from money is rounded to the price's decimals (the new order window); the change
    // windows keep it unrounded.
    bool RoundProfitPrice = true;

    // Value converted by Code for the stop Kind; 0 when it cannot be computed.
    double Convert(int Code, double Value, TStopKind Kind) const;
    double ConvertStopLoss(int Code, double Value) const { return Convert(Code, Value, skStopLoss); }
    double ConvertTakeProfit(int Code, double Value) const { return Convert(Code, Value, skTakeProfit); }
};

// The code for a change of restriction type from Old to New; ccNone for any other pair.
int GetConversionCode(TRestrictionsType New, TRestrictionsType Old);

// The commission of Lots lots of a symbol whose commission per lot is PerLot, in the deposit currency:
// rounded to cents.
double CommissionFor(double PerLot, double Lots, double DepositRate);

} // namespace StopsCalculator
