// One conversion for every profit: over each pair of quote and deposit locations, on both sides, a
// window's point value and its stops' profit equal the model's profit of the same position moved by
// one point, with quote and deposit prices other than 1.

#include "Trading_fixture.h"

#include "trading/rules/StopsCalculator.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeMoney.h"

#include <gtest/gtest.h>

using namespace Structure;

namespace {

TEST(TradeMoneyTest, WindowsConvertProfitAsThePositionDoesForEveryLocationPair) {
    struct TCase {
        int QuoteLocation, DepositLocation;
        std::uint8_t Side;
    };
    const TCase Cases[] = {{1, 1, 105}, {1, 1, 104}, {1, 0, 105}, {1, 0, 104},
                           {0, 1, 105}, {0, 1, 104}, {0, 0, 105}, {0, 0, 104}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.QuoteLocation << C.DepositLocation << " side " << int(C.Side));
        TTradeModel M;
        TSymbol* Quote = M.AddSymbol("GBPUSD", ctForex, 100000, 100, 1.25, 1.2504);
        TSymbol* Deposit = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.08, 1.0802);
        TSymbol* Cross = M.AddSymbol("EURGBP", ctForex, 100000, 100, 0.86, 0.8602);
        Cross->QuoteSymbol = Quote;
        Cross->QuoteSymbolLocation = C.QuoteLocation;
        TGroup* G = M.AddGroup(1, "CHF", ps0_01, false, Deposit, C.DepositLocation);
        TTrader* T = M.AddTrader(1, G);
        TPosition* P = M.AddPosition(T, 1, Cross, C.Side, 0.3, 100);
        P->OpenContractSize = 100000;
        const double Point = 0.00001;
        // Opened one point on the winning side of the closing price.
        const int Koef = C.Side == 105 ? 1 : -1;
        P->OpenPrice = P->CurrentPrice() - Koef * Point;
        const double Moved = P->Profit();
        ASSERT_GT(Moved, 0);

        EXPECT_NEAR(TradeFunction::GetPointValue(Cross, T, C.Side, 0.3), Moved, 1e-9);

        const TradeMoney::TProfitRates Rates = TradeMoney::GetProfitRates(Cross, G, C.Side);
        ASSERT_TRUE(Rates.Known);
        StopsCalculator::TStopsCalculator Calc;
        Calc.Precision = 100000;
        Calc.Digits = 5;
        Calc.ContractSize = 100000;
        Calc.Koef = Koef;
        Calc.Lots = 0.3;
        Calc.Open = P->OpenPrice;
        Calc.ProfitRate = Rates.ProfitRate;
        // A stop one point away, and one at the closing price of a position 1001 points in profit.
        EXPECT_DOUBLE_EQ(Calc.Convert(StopsCalculator::ccPipsToProfit, 1, StopsCalculator::skTakeProfit),
                         StopsCalculator::RoundTo(Moved, 2));
        P->OpenPrice -= Koef * 1000 * Point;
        Calc.Open = P->OpenPrice;
        EXPECT_DOUBLE_EQ(
            Calc.Convert(StopsCalculator::ccPriceToProfit, P->CurrentPrice(), StopsCalculator::skTakeProfit),
            StopsCalculator::RoundTo(P->Profit(), 2));
    }
}

} // namespace
