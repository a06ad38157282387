// One margin for one position: for every symbol of the demo broker (each calculation type it has), in
// an account trading in US dollars and one in euros, on both sides, the margin the new order window
// works out for a volume equals the margin the server gave the open position of that volume.

#include "mainpositions/PositionsPane_fixture.h"

#include "model/Structure.h"
#include "trading/rules/TradeFunction.h"

#include <cmath>
#include <set>

namespace {

struct TOpened {
    int AccountID;
    int PositionID;
    QString Symbol;
    int Type;
    double Volume;
    double Margin;
    int CalculationType;
};

} // namespace

TEST_P(PositionsPaneTest, TheWindowsMarginOfAVolumeIsThePositionsMargin) {
    // Under server paging the console holds the positions of the accounts in view only.
    if (!LocalPaging())
        GTEST_SKIP() << "the positions of every account load under local paging";
    std::vector<TOpened> Opened;
    MoreData = [&Opened](TDemoDataSet& D) {
        for (const int GroupID : {1, 3}) {
            TDemoAccount* A = nullptr;
            for (TDemoAccount& Candidate : D.Accounts)
                if (Candidate.GroupID == GroupID && Candidate.ID != D.Accounts.front().ID) {
                    A = &Candidate;
                    break;
                }
            ASSERT_NE(A, nullptr) << GroupID;
            int Type = 105;
            for (const TDemoSymbol& S : D.Symbols) {
                TDemoPosition P;
                P.Symbol = S.Name;
                P.Type = Type;
                P.Volume = 0.1;
                P.OpenPrice = Type == 105 ? S.Ask : S.Bid;
                P.OpenDate = D.StartTime() - 1;
                P.OpenContractSize = S.ContractSize;
                const TDemoPosition& Made = D.AddPosition(*A, P);
                Opened.push_back({A->ID, Made.ID, S.Name, Type, 0.1, Made.Margin, S.CalculationType});
                Type = Type == 105 ? 104 : 105;
            }
        }
    };
    ASSERT_TRUE(LoginToDemo());
    ASSERT_FALSE(Opened.empty());
    std::set<int> Types;
    for (const TOpened& O : Opened) {
        SCOPED_TRACE(O.Symbol.toStdString() + " in account " + std::to_string(O.AccountID));
        Types.insert(O.CalculationType);
        const Structure::TTrader* T = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            T = Main->Session().Data->MainFilter()->GetTraderByID(O.AccountID);
            return T && T->Positions && T->Positions->ByID(O.PositionID);
        }));
        const Structure::TPosition* P = T->Positions->ByID(O.PositionID);
        EXPECT_NEAR(P->Margin, O.Margin, 1e-9);
        const Structure::TSymbol* S = P->Symbol.get();
        ASSERT_NE(S, nullptr);
        // The window converts at the prices of the moment: under load the first quotes of the
        // symbols it converts through may still be on their way.
        double Window = 0;
        PumpUntil([&] {
            T = Main->Session().Data->MainFilter()->GetTraderByID(O.AccountID);
            P = T && T->Positions ? T->Positions->ByID(O.PositionID) : nullptr;
            if (!P || !P->Symbol)
                return false;
            Window = TradeFunction::GetMargin(P->Symbol.get(), T, std::uint8_t(O.Type), O.Volume);
            return std::abs(Window - P->Margin) <= 0.01;
        });
        ASSERT_NE(P, nullptr);
        EXPECT_NEAR(Window, P->Margin, 0.01) << "calculation type " << O.CalculationType;
    }
    // Forex and metals, and CFDs.
    EXPECT_EQ(Types, (std::set<int>{0, 1}));
}
