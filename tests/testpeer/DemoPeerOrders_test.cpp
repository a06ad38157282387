// The demo peer's pending orders that the quotes reach: each kind fills on its own side of the
// market into a position that carries the order's ID, and an order the quotes have not reached stays.

#include "testpeer/lib/DemoPeer.h"

#include "model/Quote.h"

#include <gtest/gtest.h>

TEST(DemoPeerOrders, EachKindFillsWhenTheMarketReachesItsPrice) {
    TDemoOptions Options;
    Options.Accounts = 4;
    Options.PositionsPerAccount = 1;
    TDemoPeer Peer(Options);
    struct TCase {
        int Kind;
        double Offset; // the order's price from the market (the ask for buys, the bid for sells)
        bool Fills;
        int Side;
    };
    const TCase Cases[] = {
        {100, 0.001, true, 105},  {100, -0.001, false, 105}, {101, -0.001, true, 104},
        {101, 0.001, false, 104}, {102, -0.001, true, 105},  {102, 0.001, false, 105},
        {103, 0.001, true, 104},  {103, -0.001, false, 104},
    };
    for (const TCase& C : Cases) {
        const int OrderID = Peer.WithData([&](TDemoDataSet& D) {
            TDemoAccount& A = D.Accounts.front();
            A.Orders.clear();
            const TDemoSymbol& S = *D.FindSymbol(QStringLiteral("EURUSD"));
            TDemoOrder O;
            O.Symbol = S.Name;
            O.Kind = C.Kind;
            O.Volume = 0.4;
            O.Price = (C.Side == 105 ? S.Ask : S.Bid) + C.Offset;
            return D.AddOrder(A, O).ID;
        });
        Peer.FillCrossedOrders();
        Peer.WithData([&](TDemoDataSet& D) {
            const TDemoAccount& A = D.Accounts.front();
            const TDemoPosition* Filled = nullptr;
            for (const TDemoPosition& P : A.Positions)
                if (P.OrderID == OrderID)
                    Filled = &P;
            EXPECT_EQ(Filled != nullptr, C.Fills) << C.Kind << " " << C.Offset;
            EXPECT_EQ(A.Orders.empty(), C.Fills) << C.Kind << " " << C.Offset;
            if (Filled) {
                EXPECT_EQ(Filled->Type, C.Side) << C.Kind;
                EXPECT_DOUBLE_EQ(Filled->Volume, 0.4);
            }
            return 0;
        });
    }
}

// An option whose expiry has come is settled at the bid: it leaves the open option positions and the
// account's option result takes its payout less its sum (the sum and its percentage won, the sum
// back at the opening price of a high or low option, else the sum lost); one still running stays.
TEST(DemoPeerOrders, AnExpiredOptionIsSettledAtTheBidAndARunningOneStays) {
    TDemoOptions Options;
    Options.Accounts = 4;
    Options.PositionsPerAccount = 1;
    TDemoPeer Peer(Options);
    struct TCase {
        const char* Name;
        int Type, Direction;
        double Offset;    // the opening price from the bid
        double ExpiresIn; // days from now
        double Result;    // the change of the account's option result (sum 100, payout 80 %)
        bool Stays;
    };
    const TCase Cases[] = {
        {"express-high-won", 0, 0, -0.001, -0.0001, 80, false},
        {"express-high-lost", 0, 0, 0.001, -0.0001, -100, false},
        {"express-low-won", 0, 1, 0.001, -0.0001, 80, false},
        {"express-at-the-opening-price", 0, 0, 0, -0.0001, 0, false},
        {"one-touch-top-not-reached", 2, 4, -0.0001, -0.0001, -100, false},
        {"range-inside-won", 3, 7, 0.0001, -0.0001, 80, false},
        {"still-running", 0, 0, -0.001, 0.01, 0, true},
    };
    const double Now = NowAsDateTime();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const double Before = Peer.WithData([&](TDemoDataSet& D) {
            TDemoAccount& A = D.Accounts.front();
            A.OptionPositions.clear();
            const TDemoSymbol& S = *D.FindSymbol(QStringLiteral("EURUSD"));
            TDemoOptionPosition O;
            O.ID = D.NextID();
            O.AccountID = A.ID;
            O.OptionType = C.Type;
            O.Direction = C.Direction;
            O.Symbol = S.Name;
            O.OpenPrice = S.Bid + C.Offset;
            O.OpenDate = Now - 0.01;
            O.ExpiryDate = Now + C.ExpiresIn;
            O.InvestmentSum = 100;
            O.Payout = 80;
            O.Interval = 60;
            A.OptionPositions.push_back(O);
            A.SumOptionPositions = 100;
            return A.SumOptionDeals;
        });
        Peer.SettleExpiredOptions();
        Peer.WithData([&](TDemoDataSet& D) {
            const TDemoAccount& A = D.Accounts.front();
            EXPECT_EQ(A.OptionPositions.size(), C.Stays ? 1u : 0u);
            EXPECT_DOUBLE_EQ(A.SumOptionPositions, C.Stays ? 100 : 0);
            EXPECT_NEAR(A.SumOptionDeals - Before, C.Result, 1e-9);
            return 0;
        });
    }
}
