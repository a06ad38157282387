// The demo peer's pending orders that the quotes reach: each kind fills on its own side of the
// market into a position that carries the order's ID, and an order the quotes have not reached stays.

#include "testpeer/lib/DemoPeer.h"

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
