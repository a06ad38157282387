#pragma once

// The input checks of the new order window: price, volume, stop loss and take profit, each giving
// the reason it fails (the hint of the control in error) or an empty text when it passes. Plain
// functions over the values the window reads from its controls; the stops arithmetic is the stops
// calculator's. A check that cannot be computed (an unknown rate, a value that is not finite)
// refuses: nothing is sent on a guess.

#include "trading/rules/StopsCalculator.h"

#include <QString>

namespace NewOrderChecks {

// The largest volume in lots the window takes.
constexpr double cMaxLots = 999.99;
// The largest amount of money an order of an account trading in money takes.
constexpr double cMaxMoney = 10000000;

// The window's order types; the item index of its type combo.
enum TNewOrderType : std::uint8_t { otPosition = 0, otPendingOrder = 1, otPositionByPrice = 2 };

// One input as the checks see it.
struct TInput {
    bool Enabled = true;
    QString Text;
    double Value = 0;
    bool IsEmpty() const { return Text.trimmed().isEmpty(); }
};

// The order the stops are checked against.
struct TOrderContext {
    // Precision, Digits, Koef, Lots, Open (the price input for pending and own-price orders, else
    // the market's opening price), ProfitRate and Commission.
    StopsCalculator::TStopsCalculator Calc;
    TNewOrderType OrderType = otPosition;
    double Bid = 0;
    double Ask = 0;
    int StopLevel = 0; // the symbol's field; below 0 counts as 0
    StopsCalculator::TRestrictionsType Restrictions = StopsCalculator::rtNone;
    // The conversion rates of the order's side are known (a profit can be turned into a price).
    bool RatesKnown = true;
    // The price input: enabled, and its value (the profit checks pass at once on an empty price).
    bool PriceEnabled = false;
    double PriceValue = 0;
    // The money result a stop may reach either way.
    double MaxMoney = StopsCalculator::cMaxProfit;

    double Level() const; // max(0, StopLevel) / Precision
    // The market's closing price of the side: Bid for a buy, Ask for a sell.
    double Close() const { return Calc.Koef > 0 ? Bid : Ask; }
    // The reference of the stops: the open price of a pending order, else the closing price.
    double StopsReference() const { return OrderType == otPendingOrder ? Calc.Open : Close(); }
};

QString CheckPrice(const TOrderContext& Order, const TInput& Price);
QString CheckStopLoss(const TOrderContext& Order, const TInput& StopLoss);
QString CheckTakeProfit(const TOrderContext& Order, const TInput& TakeProfit);

struct TVolumeLimits {
    double MaxVolume = 0;     // the largest volume allowed now (FMaxVolume)
    double MinValidFloat = 0; // the step's value (lots) or 1 (money)
    double MaxValidFloat = 0; // the input's valid maximum
    bool IsTradingInMoney = false;
};
QString CheckVolume(const TVolumeLimits& Limits, const TInput& Volume);

// A pending order's kind from its side and price: above the market a buy stop (102) or a sell limit
// (101), otherwise a buy limit (100) or a sell stop (103).
std::uint8_t PendingKind(int Koef, double Price, double Bid, double Ask);

// The stop-level border of every order window: Price lies beyond Border in Direction (+1 above, -1
// below) by a part of a point at least. A price exactly at the border is refused, whatever binary
// noise the border's own arithmetic left in it.
bool IsBeyondBorder(double Price, double Border, int Direction, double Precision);

// The caption with each "%s" replaced by the next argument.
QString FormatS(QString Caption, std::initializer_list<QString> Args);

} // namespace NewOrderChecks
