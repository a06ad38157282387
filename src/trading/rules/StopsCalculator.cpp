/*
 * Converts a stop between price, points and money, using the open price as the common base. Points
 * are signed by the stop's kind times the order's side, and money includes commission and swap.
 * The way back from money solves the same profit formula for the price.
 */
#include "trading/rules/StopsCalculator.h"

#include <cmath>

namespace StopsCalculator {

double RoundTo(double Value, int Decimals) {
    if (!std::isfinite(Value))
        return Value;
    const double Scale = std::pow(10.0, Decimals);
    double Scaled = Value * Scale;
    // The decimal value the binary one stands for: 2.675 is meant as 2.675, not 2.67499999...
    if (std::fabs(Scaled) < 1e9)
        Scaled = std::round(Scaled * 1e6) / 1e6;
    // At two decimals 2.675 is scaled to 267.5 and goes to the even 268, giving 2.68, while 2.665
    // goes to 266, giving 2.66.
    const double Rounded = std::nearbyint(Scaled); // the default rounding mode rounds halves to even
    return Rounded / Scale;
}

namespace {

double Finite(double Value) {
    return std::isfinite(Value) ? Value : 0;
}

} // namespace

double TStopsCalculator::Convert(int Code, double Value, TStopKind Kind) const {
    const double S = Kind;
    const double K = Koef;
    auto Profit = [&](double Price) {
        // A buy of 0.5 lots of 100000 units from 1.100 to 1.101 at rate 1 earns 50; a commission
        // of 3 leaves 47.
        return RoundTo((Price - Open) * (Lots * ContractSize) * ProfitRate * K - Commission + Swap, 2);
    };
    auto PriceOfProfit = [&](double Money) {
        const double Divisor = ContractSize * Lots * ProfitRate * K;
        // Without volume, contract size or rate no price yields the amount. The 0 returned here is
        // tested again by the profit to pips case.
        if (Divisor == 0 || !std::isfinite(Divisor))
            return 0.0;
        const double Price = Open + (Money + Commission - Swap) / Divisor;
        return RoundProfitPrice ? RoundTo(Price, Digits) : Price;
    };
    switch (Code) {
    case ccPriceToPips:
        return Finite(RoundTo((Value - Open) * Precision * S * K, 0));
    case ccPriceToProfit:
        return Finite(Profit(Value));
    case ccPipsToPrice:
        return Precision == 0 ? 0 : Finite(Open + Value / Precision * S * K);
    case ccPipsToProfit:
        return Precision == 0 ? 0 : Finite(Profit(Open + Value / Precision * S * K));
    case ccProfitToPrice:
        return Finite(PriceOfProfit(Value));
    case ccProfitToPips: {
        const double Price = PriceOfProfit(Value);
        return Price == 0 ? 0 : Finite(RoundTo((Price - Open) * Precision * S * K, 0));
    }
    default:
        return 0;
    }
}

int GetConversionCode(TRestrictionsType New, TRestrictionsType Old) {
    switch (Old) {
    case rtPrice:
        return New == rtPips ? ccPriceToPips : New == rtProfit ? ccPriceToProfit : ccNone;
    case rtPips:
        return New == rtPrice ? ccPipsToPrice : New == rtProfit ? ccPipsToProfit : ccNone;
    case rtProfit:
        return New == rtPrice ? ccProfitToPrice : New == rtPips ? ccProfitToPips : ccNone;
    default:
        return ccNone;
    }
}

double CommissionFor(double PerLot, double Lots, double DepositRate) {
    return Finite(RoundTo(PerLot * Lots * DepositRate, 2));
}

} // namespace StopsCalculator
