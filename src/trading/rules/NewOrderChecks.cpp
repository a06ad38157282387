/*
 * Turns the inputs of an order form into an empty text or the reason for refusing them. The two
 * stop checks share one routine: it places a limit at the stop level from the reference price,
 * converts entered points or money to a price through the stops calculator and compares that price
 * with the limit. The price check first works out on which sides of the market a pending price
 * fits, then looks at the entered one. Nothing is kept between calls.
 */
#include "trading/rules/NewOrderChecks.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "platform/PlatformTexts.h"
#include "trading/rules/TradeFunction.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace StopsCalculator;

namespace NewOrderChecks {

namespace {

// Divided by the precision this is the highest price accepted: 9999.99999 for a precision of
// 100000.
constexpr double cMaxPoints = 999999999;

bool IsMoneyInRange(double Profit, double Max) {
    return std::isfinite(Profit) && Profit >= -Max && Profit <= Max;
}

QString General(double Value) {
    return FormatGeneral(Value);
}

// Every input of a stops check must be a number: a NaN compares false and would pass.
bool IsComputable(const TOrderContext& O, double Value) {
    const TStopsCalculator& C = O.Calc;
    // The precision must be above 0 because CheckStop divides by it, and Koef must be a plain sign
    // because it turns the limit to one side of the reference.
    return std::isfinite(Value) && std::isfinite(C.Open) && std::isfinite(C.Lots) && std::isfinite(O.Bid) &&
           std::isfinite(O.Ask) && C.Precision > 0 && (C.Koef == 1 || C.Koef == -1);
}

// The stops check of both stops; Kind picks the side of the limit and the texts.
QString CheckStop(const TOrderContext& O, const TInput& In, TStopKind Kind) {
    if (!In.Enabled)
        return QString();
    const TStopsCalculator& C = O.Calc;
    const bool IsStopLoss = Kind == skStopLoss;
    const int K = C.Koef;
    const bool Pending = O.OrderType == otPendingOrder;
    if (!IsComputable(O, In.Value))
        return cMOFInvalidValue;
    const double P = C.Precision;
    const double L = std::max(0, O.StopLevel);
    const double R = O.StopsReference();
    const double Top = cMaxPoints / P;
    const double One = 1 / P;
    // The stop must lie beyond this price, away from the market in its own direction.
    const double Limit = R + double(Kind) * L / P * K;
    // For a buy with reference 1.10000, level 50 and precision 100000 the stop loss limit is
    // 1.09950 and the take profit limit 1.10050. There is no room once the limit reaches the end
    // of the price range that the stop has to move towards.
    const bool NoRoom = IsStopLoss ? ((K < 0 && Limit >= Top) || (K > 0 && Limit <= One))
                                   : ((K < 0 && Limit <= One) || (K > 0 && Limit >= Top));
    if (NoRoom) {
        if (IsStopLoss)
            return Pending ? cMOFStopLossNotAvailableOpeningPrice : cMOFStopLossNotAvailableMarketPrice;
        return Pending ? cMOFTakeProfitNotAvailableOpeningPrice : cMOFTakeProfitNotAvailableMarketPrice;
    }
    // (Price - Limit) beyond the limit in the stop's direction.
    auto Beyond = [&](double Price) { return IsBeyondBorder(Price, Limit, int(Kind) * K, P); };
    // "Values below" for a buy's stop loss and a sell's take profit.
    const bool Below = (IsStopLoss && K > 0) || (!IsStopLoss && K < 0);
    switch (O.Restrictions) {
    case rtPrice: {
        // A price of 0 counts as not entered. In points or money 0 is an ordinary amount and goes
        // on to the conversion.
        if (In.IsEmpty() || In.Value == 0)
            return IsStopLoss ? cMOFSpecifyStopLoss : cMOFSpecifyTakeProfit;
        if (!Beyond(In.Value))
            return FormatS(Below ? cMOFValuesBelowAvailable : cMOFValuesAboveAvailable, {General(Limit)});
        if (!IsMoneyInRange(C.Convert(ccPriceToProfit, In.Value, Kind), O.MaxMoney))
            return cMOFInvalidValue;
        return QString();
    }
    case rtPips: {
        const double Price = C.Convert(ccPipsToPrice, In.Value, Kind);
        const double Profit = C.Convert(ccPipsToProfit, In.Value, Kind);
        // Points count from the open price, the limit from the reference. With Open 1.10020 and
        // the limits 1.09950 and 1.10050 of a buy, the texts name 70 points for the stop loss and
        // 30 for the take profit.
        if (!Beyond(Price))
            return FormatS(cMOFValuesAboveAvailable, {General(C.Convert(ccPriceToPips, Limit, Kind))});
        if (Price < One || Price > Top || !IsMoneyInRange(Profit, O.MaxMoney))
            return cMOFInvalidValue;
        return QString();
    }
    case rtProfit: {
        // With no volume or an enabled price of 0 there is nothing to convert, so the check
        // passes; CheckVolume asks for the missing volume itself.
        if (C.Lots == 0 || (O.PriceEnabled && O.PriceValue == 0))
            return QString();
        // Without the rates a money amount has no price.
        if (!O.RatesKnown)
            return cMOFInvalidValue;
        const double Price = C.Convert(ccProfitToPrice, In.Value, Kind);
        // The conversion reports failure as 0. Such a price skips the limit text, which would
        // mislead, and is refused below as less than one point.
        if (Price != 0 && !Beyond(Price)) {
            // Half a point beyond the limit: the first amount that passes.
            const double Edge = R + double(Kind) * (L + 0.5) / P * K;
            // A stop loss further away means a smaller money result for buys and sells alike, so
            // Koef plays no part in the text. The kind passed here has no effect, as price to
            // profit does not use it.
            return FormatS(IsStopLoss ? cMOFValuesBelowAvailable : cMOFValuesAboveAvailable,
                           {General(C.Convert(ccPriceToProfit, Edge, skTakeProfit))});
        }
        if (Price < One || Price > Top)
            return cMOFInvalidValue;
        return QString();
    }
    case rtNone:
        return QString();
    }
    // Reached by a value outside the enumeration, which is refused.
    return cMOFInvalidValue;
}

} // namespace

bool IsBeyondBorder(double Price, double Border, int Direction, double Precision) {
    // Prices lie on whole points; a millionth of a point is far above the noise and far below a point.
    constexpr double cNoisePoints = 1e-6;
    // The difference becomes points, positive on the wanted side. With border 1.0995, direction -1
    // and precision 100000, a price of 1.0994 gives 10 and passes, while 1.0995 gives 0 and does
    // not.
    const double Points = (Price - Border) * Precision * Direction;
    return std::isfinite(Points) && Points > cNoisePoints;
}

QString FormatS(QString Caption, std::initializer_list<QString> Args) {
    return PlatformTexts::FillS(std::move(Caption), Args);
}

double TOrderContext::Level() const {
    return Calc.Precision > 0 ? std::max(0, StopLevel) / Calc.Precision : 0;
}

QString CheckPrice(const TOrderContext& O, const TInput& Price) {
    switch (O.OrderType) {
    case otPositionByPrice:
        // An own-price order needs a finite price other than 0; its distance from the market is
        // not compared.
        if (!Price.Enabled || (Price.Value != 0 && !Price.IsEmpty() && std::isfinite(Price.Value)))
            return QString();
        return cMOFSpecifyPrice;
    case otPosition:
        return QString();
    case otPendingOrder:
        break;
    }
    if (!Price.Enabled)
        return QString();
    const double P = O.Calc.Precision;
    if (!(P > 0))
        return cMOFInvalidValue;
    // Both borders count from the same quote, Ask for a buy and Bid for a sell, so the spread does
    // not widen the gap between them.
    const double Ref = O.Calc.Koef > 0 ? O.Ask : O.Bid;
    const double Up = Ref + O.Level();
    const double Down = Ref - O.Level();
    const double Top = cMaxPoints / P;
    const double One = 1 / P;
    const bool HasUpper = Up < Top;
    const bool HasLower = Down > One;
    if (!HasUpper && !HasLower)
        return cMOFPendingOrderNotAvailableMarketPrice;
    if (Price.IsEmpty() || !(Price.Value > 0) || !std::isfinite(Price.Value))
        return cMOFSpecifyPrice;
    if (HasUpper && !HasLower)
        return Price.Value > Up ? QString() : FormatS(cMOFPricesAbove, {General(Up)});
    if (!HasUpper && HasLower)
        return Price.Value < Down ? QString() : FormatS(cMOFPricesBelow, {General(Down)});
    // A price exactly on a border is refused, even with a stop level of 0.
    return Price.Value > Up || Price.Value < Down ? QString()
                                                  : FormatS(cMOFPricesBelowAbove, {General(Down), General(Up)});
}

QString CheckStopLoss(const TOrderContext& Order, const TInput& StopLoss) {
    return CheckStop(Order, StopLoss, skStopLoss);
}

QString CheckTakeProfit(const TOrderContext& Order, const TInput& TakeProfit) {
    return CheckStop(Order, TakeProfit, skTakeProfit);
}

QString CheckVolume(const TVolumeLimits& Limits, const TInput& Volume) {
    // Tested before the input, so that lack of funds is reported even while the volume is still
    // empty.
    if (Limits.MaxVolume < Limits.MinValidFloat && !TradeFunction::IsSameValue(Limits.MaxVolume, Limits.MinValidFloat))
        return cMOFNotEnoughFreeFunds;
    if (Volume.IsEmpty() || Volume.Value == 0 || !std::isfinite(Volume.Value))
        return Limits.IsTradingInMoney ? cMOFSpecifyAmount : cMOFSpecifyVolume;
    if (Limits.IsTradingInMoney && Volume.Value < Limits.MinValidFloat)
        return FormatS(cMOFMinimumAmount, {General(Limits.MinValidFloat)});
    // The tolerance lets the maximum itself pass when binary noise lifts it, as with
    // 0.30000000000000004 against 0.3.
    auto Above = [](double V, double Max) { return V > Max && !TradeFunction::IsSameValue(V, Max); };
    if (Above(Volume.Value, Limits.MaxVolume) || Above(Volume.Value, Limits.MaxValidFloat))
        return (Limits.IsTradingInMoney ? cMOFAvailableAmount : cMOFAvailableVolume) + QLatin1Char(' ') +
               General(Limits.MaxValidFloat);
    return QString();
}

std::uint8_t PendingKind(int Koef, double Price, double Bid, double Ask) {
    // A price equal to the market falls to the lower side: 103 for a sell, 100 for a buy.
    if (Koef < 0)
        return Price > Bid ? 101 : 103;
    return Price > Ask ? 102 : 100;
}

} // namespace NewOrderChecks
