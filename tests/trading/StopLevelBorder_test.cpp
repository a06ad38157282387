// The stop-level border of the order windows is one rule, the same for every quote: a stop exactly at
// the border is refused and one point beyond it passes, whatever binary noise the border's own
// arithmetic (quote, stop level and spread added up in doubles) leaves in it.

#include "trading/rules/NewOrderChecks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NewOrderChecks;

namespace {

// A price of Points points at five digits, as an input holding it reads it.
double Price(long long Points) {
    return double(Points) / 100000;
}

TEST(StopLevelBorderTest, AStopAtTheBorderIsRefusedAndOnePointBeyondPassesForEveryQuote) {
    const double P = 100000;
    int Refused = 0, Passed = 0;
    // Every quote from 1.09000 to 1.11000 with a stop level of 10 points and a spread of 14: a buy's
    // stop loss must lie below Bid - 10 points, its take profit above Bid + 10 points (24 points
    // from the Ask).
    for (long long Bid = 109000; Bid <= 111000; ++Bid) {
        TOrderContext O;
        O.Calc.Precision = P;
        O.Calc.Digits = 5;
        O.Calc.Koef = 1;
        O.Calc.Lots = 1;
        O.Calc.ContractSize = 100000;
        O.Calc.Open = Price(Bid + 14);
        O.Bid = Price(Bid);
        O.Ask = Price(Bid + 14);
        O.StopLevel = 10;
        O.Restrictions = StopsCalculator::rtPrice;
        auto Stop = [&](long long Points, bool Loss) {
            TInput In;
            In.Value = Price(Points);
            In.Text = QString::number(In.Value, 'f', 5);
            return Loss ? CheckStopLoss(O, In) : CheckTakeProfit(O, In);
        };
        const bool AtBorder = !Stop(Bid - 10, true).isEmpty() && !Stop(Bid + 10, false).isEmpty();
        const bool Beyond = Stop(Bid - 11, true).isEmpty() && Stop(Bid + 11, false).isEmpty();
        Refused += AtBorder ? 1 : 0;
        Passed += Beyond ? 1 : 0;
        // The rule itself, either way round.
        EXPECT_FALSE(IsBeyondBorder(O.Bid + 10 / P, Price(Bid + 10), 1, P));
        EXPECT_FALSE(IsBeyondBorder(O.Ask - 24 / P, Price(Bid - 10), -1, P));
    }
    EXPECT_EQ(Refused, 2001);
    EXPECT_EQ(Passed, 2001);
    EXPECT_FALSE(IsBeyondBorder(std::nan(""), 1, 1, P));
}

} // namespace
