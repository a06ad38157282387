// The hedge symbols' sums kept per symbol by the main filter, checked against the plain walk the
// coverage symbols grid describes (every account of the main filter, its group against the filter,
// the money test, every position in the symbol object), through a long run of random changes of
// the kinds the decoders make: positions added, replaced in place and deleted, coverage positions,
// accounts added, deleted and moved between groups, groups edited in place or rebuilt, quotes.

#include "model/Structure.h"
#include "model/nlSymbolsList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace Structure;

namespace {

// The reference the kept sums are measured against: it keeps nothing between calls and walks all
// accounts each time. An empty GroupName takes in every group, and a name borne by several groups
// means the first of them.
THedgeSymbolTotals PlainTotals(const TData& Data, const TSymbol* Symbol, const QString& GroupName) {
    const TGroup* Wanted = nullptr;
    for (int I = 0; I < Data.Groups()->Count(); ++I)
        if (Data.Groups()->At(I)->Name == GroupName) {
            Wanted = Data.Groups()->At(I);
            break;
        }
    THedgeSymbolTotals R;
    const TMainFilter* Main = Data.MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        const TTrader* T = Main->GetTrader(I);
        if (!T)
            continue;
        const TGroup* G = T->Group.get();
        // The test for a missing group is needed: with an unknown name Wanted is null, and
        // accounts without a group would otherwise match it.
        if (!GroupName.isEmpty() && (!Wanted || G != Wanted))
            continue;
        // Groups that trade in money are left out even when asked for by name. An account without
        // a group passes here and counts under the empty filter.
        if (G && G->TradingInMoney)
            continue;
        // Type 105 goes to the buy side and every other type to the sell side, including the 0
        // that NewPosition sometimes draws. The coverage positions below are split the same way.
        T->Positions->ForEach([&](const TPosition* P) {
            if (P->Symbol.get() != Symbol)
                return;
            (P->PositionType == 105 ? R.BuyVolume : R.SellVolume) += P->Volume;
            R.Profit += P->Profit();
        });
        T->HedgePositions->ForEach([&](const TCoveragePosition* P) {
            if (P->Symbol.get() != Symbol)
                return;
            (P->PositionType == 105 ? R.CoveredBuyVolume : R.CoveredSellVolume) += P->Volume;
            R.CoveredProfit += P->Profit();
        });
    }
    return R;
}

::testing::AssertionResult SameTotals(const THedgeSymbolTotals& Kept, const THedgeSymbolTotals& Plain) {
    const std::pair<double, double> Pairs[] = {{Kept.BuyVolume, Plain.BuyVolume},
                                               {Kept.SellVolume, Plain.SellVolume},
                                               {Kept.Profit, Plain.Profit},
                                               {Kept.CoveredBuyVolume, Plain.CoveredBuyVolume},
                                               {Kept.CoveredSellVolume, Plain.CoveredSellVolume},
                                               {Kept.CoveredProfit, Plain.CoveredProfit}};
    const char* Names[] = {"buy", "sell", "profit", "covered buy", "covered sell", "covered profit"};
    // The margin grows with the figure: about 1e-7 near zero and 0.002 at 20000. Exact equality
    // would ask too much, since sums built up in another order may differ in their last digits.
    // The names follow the order of Pairs.
    for (int I = 0; I < 6; ++I)
        if (std::fabs(Pairs[I].first - Pairs[I].second) > 1e-7 * (1 + std::fabs(Pairs[I].second)))
            return ::testing::AssertionFailure()
                   << Names[I] << ": kept " << Pairs[I].first << ", plain " << Pairs[I].second;
    return ::testing::AssertionSuccess();
}

// A broker with four groups (US dollars, euros with a deposit symbol, yen the other way round,
// money trading), forex symbols with a cross whose quote currency converts, and the server list
// that gives a contract size to positions that carry none.
class HedgeSymbolSumsTest : public ::testing::Test {
protected:
    // Sets up the server list, then the symbols with their quotes, and the groups last, because
    // BuildGroups takes its deposit symbols from Symbols.
    HedgeSymbolSumsTest() {
        auto List = std::make_shared<nlSymbolsList::TSymbolsList>();
        for (const char* Name : {"EURUSD", "USDJPY", "EURJPY", "XAUUSD"})
            List->AddSymbol(QLatin1String(Name))->ContractSize = Name[0] == 'X' ? 100 : 100000;
        nlSymbolsList::SetSymbolsList(List);
        for (const char* Name : {"EURUSD", "USDJPY", "EURJPY", "XAUUSD"}) {
            auto* S = Data.Symbols()->Add(new TSymbol);
            S->SetSymbolName(QLatin1String(Name));
            Symbols.push_back(S);
        }
        Symbols[0]->SetLastQuote(1.085, 1.0852);
        Symbols[1]->SetLastQuote(149.8, 149.82);
        Symbols[2]->SetLastQuote(162.5, 162.53);
        Symbols[3]->SetLastQuote(2035.4, 2035.8);
        // EURJPY's profit is in yen: the dollar price of the yen comes from USDJPY.
        Symbols[2]->QuoteSymbol = Symbols[1];
        Symbols[2]->QuoteSymbolLocation = 0;
        // USDJPY is itself quoted in yen, so it converts through its own price. EURUSD and XAUUSD
        // are quoted in dollars and get no quote symbol.
        Symbols[1]->QuoteSymbol = Symbols[1];
        Symbols[1]->QuoteSymbolLocation = 0;
        BuildGroups();
    }
    // Takes the list out of its process-wide place, so that later tests do not see it.
    ~HedgeSymbolSumsTest() override { nlSymbolsList::SetSymbolsList(nullptr); }

    // Also called in the middle of the long run, after the groups were cleared. The IDs stay 1 to
    // 4 each time, which lets RelinkGroups find the new group for an account by its old ID.
    void BuildGroups() {
        auto Group = [&](int ID, const char* Name, TSymbol* Deposit, int Location, bool Money) {
            auto* G = new TGroup(ID);
            G->Name = QLatin1String(Name);
            G->DepositSymbol = Deposit;
            G->DepositLocation = Location;
            G->TradingInMoney = Money;
            Data.Groups()->Add(G);
        };
        Group(1, "Real USD", nullptr, 1, false);
        Group(2, "Real EUR", Symbols[0], 1, false);
        Group(3, "Real JPY", Symbols[1], 0, false);
        Group(4, "Money USD", nullptr, 1, true);
    }

    TGroup* AnyGroup() { return Data.Groups()->At(int(Random() % unsigned(Data.Groups()->Count()))); }
    // As the decoders move an account: its group and the ID a rebuild of the groups relinks by.
    static void SetGroup(TTrader* T, TGroup* G) {
        // Both have to be set: the sums go by Group now, while a later RelinkGroups goes by
        // GroupID. An account without a group gets -1, which no group here has.
        T->Group = G;
        T->GroupID = G ? G->ID : -1;
    }
    // Gives null when the run has deleted every account, so callers test the result before using
    // it.
    TTrader* AnyAccount() {
        const TMainFilter* Main = Data.MainFilter();
        return Main->Count() ? Main->GetTrader(int(Random() % unsigned(Main->Count()))) : nullptr;
    }
    double Real(double Low, double High) { return std::uniform_real_distribution<double>(Low, High)(Random); }

    // Serves both position types. The ID is passed in, so a caller can take a new one from NextID
    // or reuse that of a position it replaces.
    template <class T> T* NewPosition(TTrader* Owner, int ID) {
        auto* P = new T(ID);
        P->Client = Owner;
        TSymbol* S = Symbols[Random() % Symbols.size()];
        P->Symbol = S;
        const unsigned Side = Random() % 20;
        // Of the 20 draws one gives type 0, nine give 105 and ten give 104.
        P->PositionType = Side == 0 ? 0 : Side < 10 ? 105 : 104;
        P->Volume = double(1 + Random() % 50) / 10.0;
        P->OpenPrice = S->Bid() * Real(0.99, 1.01);
        // About one position in four carries no contract size; the others carry the one the server
        // list gives for their symbol.
        P->OpenContractSize = Random() % 4 == 0 ? 0 : (S == Symbols[3] ? 100 : 100000);
        P->Swap = Real(-5, 1);
        P->Commission = Random() % 3 == 0 ? Real(0, 3) : 0;
        return P;
    }

    // Compares every symbol under six filters, among them no group at all and a name no group has,
    // which makes 24 comparisons. A failed ASSERT leaves only this function, so the test goes on
    // to its next step.
    void Check(const char* Step) {
        const THedgeSymbolSums& Sums = Data.MainFilter()->HedgeSymbolSums();
        for (const QString& Name : {QString(), QStringLiteral("Real USD"), QStringLiteral("Real EUR"),
                                    QStringLiteral("Real JPY"), QStringLiteral("Money USD"),
                                    QStringLiteral("No such group")})
            for (TSymbol* S : Symbols)
                ASSERT_TRUE(SameTotals(Sums.Totals(*S, THedgeSymbolFilter::ByName(*Data.Groups(), Name)),
                                       PlainTotals(Data, S, Name)))
                    << "after " << Step << ", group '" << Name.toStdString() << "', "
                    << S->SymbolName().toStdString();
    }

    TData Data;
    std::vector<TSymbol*> Symbols;
    // The fixed seed repeats the same raw draws everywhere, but the fractions made by Real may
    // differ between standard libraries.
    std::mt19937 Random{20240611};
    int NextID = 1;
};

TEST_F(HedgeSymbolSumsTest, SumsEqualThePlainWalkThroughEveryKindOfChange) {
    for (int ID = 1; ID <= 60; ++ID) {
        TTrader* T = Data.MainFilter()->AddTrader(ID);
        // Accounts 11, 22, 33, 44 and 55 start without a group.
        SetGroup(T, ID % 11 == 0 ? nullptr : AnyGroup());
        for (int K = 0; K < 3; ++K)
            T->Positions->IsPositionAdded(NewPosition<TPosition>(T, NextID++));
    }
    // A check before the run, so that the changes below meet sums already in use.
    Check("the load");
    for (int Step = 0; Step < 1500; ++Step) {
        // Additions and quotes have two of the fourteen numbers each and so come up twice as often
        // as the other kinds.
        const unsigned Kind = Random() % 14;
        TTrader* T = AnyAccount();
        const char* What = "";
        switch (Kind) {
        case 0:
        case 1:
            What = "a position added";
            if (T)
                T->Positions->IsPositionAdded(NewPosition<TPosition>(T, NextID++));
            break;
        case 2:
            What = "a position deleted";
            // The count is tested first because the random index is taken modulo it.
            if (T && T->Positions->Count())
                T->Positions->DeleteFromObjectList(int(Random() % unsigned(T->Positions->Count())));
            break;
        case 3:
            What = "a position replaced in place";
            if (T && T->Positions->Count()) {
                // The new object takes over the key but may have another symbol, side and volume,
                // so the old amounts have to leave the sums of one symbol while the new ones enter
                // those of another.
                const int ID = T->Positions->At(int(Random() % unsigned(T->Positions->Count())))->ID();
                T->Positions->AddToObjectList(QString::number(ID), NewPosition<TPosition>(T, ID));
            }
            break;
        case 4:
            What = "a coverage position added";
            if (T)
                T->EditHedgePositions().IsCoveragePositionAdded(NewPosition<TCoveragePosition>(T, NextID++));
            break;
        case 5:
            What = "a coverage position deleted";
            if (T && T->HedgePositions->Count())
                T->EditHedgePositions().DeleteFromObjectList(
                    int(Random() % unsigned(T->HedgePositions->Count())));
            break;
        case 6:
            What = "an account moved to another group";
            if (T)
                SetGroup(T, Random() % 8 == 0 ? nullptr : AnyGroup());
            break;
        case 7:
            What = "an account deleted";
            // T is gone after this and must not be used in the rest of the step.
            if (T)
                Data.Filters()->DeleteTrader(T->ID());
            break;
        case 8: {
            What = "an account added with positions";
            TTrader* N = Data.MainFilter()->AddTrader(1000 + NextID);
            SetGroup(N, AnyGroup());
            N->Positions->IsPositionAdded(NewPosition<TPosition>(N, NextID++));
            break;
        }
        case 9: {
            What = "an account filled in before it joins";
            // Here the positions exist before the filter has seen the account, so joining has to
            // count what the account already holds. In the case above they come after it joined.
            // The filter takes over the object through release().
            auto Loose = std::make_unique<TTrader>(2000 + NextID);
            SetGroup(Loose.get(), AnyGroup());
            Loose->Positions->IsPositionAdded(NewPosition<TPosition>(Loose.get(), NextID++));
            Loose->EditHedgePositions().IsCoveragePositionAdded(
                NewPosition<TCoveragePosition>(Loose.get(), NextID++));
            Data.MainFilter()->AddTrader(Loose.release());
            break;
        }
        case 10: {
            What = "a group edited in place";
            // No account is touched, yet one flag can bring in or drop a whole group. Once Real
            // EUR is renamed, the filter of that name finds no group until the groups are rebuilt.
            // For any other group the name is assigned to itself, an edit that changes nothing.
            TGroup* G = AnyGroup();
            if (Random() % 2)
                G->TradingInMoney = !G->TradingInMoney;
            else
                G->Name = G->Name == QLatin1String("Real EUR") ? QStringLiteral("Real EUR 2") : G->Name;
            break;
        }
        case 11:
            What = "the groups rebuilt";
            // The accounts can be relinked only when the new groups are in. The rebuild also
            // undoes earlier renames and changes of the money flag.
            Data.Groups()->Clear();
            BuildGroups();
            Data.RelinkGroups();
            break;
        case 12:
        case 13: {
            What = "a quote";
            // A quote of USDJPY reaches beyond its own positions: EURJPY and the accounts of the
            // yen group convert through it.
            TSymbol* S = Symbols[Random() % Symbols.size()];
            const double Bid = S->Bid() * Real(0.995, 1.005);
            S->SetLastQuote(Bid, Bid * 1.0002);
            break;
        }
        default:
            break;
        }
        // Between checks up to 25 changes pile up, so they are also tested in combination. A
        // rebuild of the groups is checked at once.
        if (Step % 25 == 0 || Kind == 11)
            Check(What);
    }
    Check("the run");
    // Freeing every account leaves nothing counted.
    Data.Filters()->Clear();
    EXPECT_EQ(Data.MainFilter()->HedgeSymbolSums().WatchedAccounts(), 0);
    // The plain walk finds no accounts now and gives zeros, so anything left behind in the kept
    // sums shows up here.
    Check("the accounts freed");
}

TEST_F(HedgeSymbolSumsTest, GroupFilterAndMoneyTradingDecideWhichAccountsCount) {
    struct TCase {
        const char* Group;
        const char* Filter;
        bool Counts;
    } const Cases[] = {
        {"Real USD", "", true},          {"Real USD", "Real USD", true}, {"Real USD", "Real EUR", false},
        {"Real EUR", "No such", false},  {"Money USD", "", false},       {"Money USD", "Money USD", false},
        {nullptr, "", true},             {nullptr, "Real USD", false},
    };
    for (const TCase& C : Cases) {
        // Each case has a model of its own with a single account and position, so the result
        // depends on nothing but the group and the filter.
        TData Local;
        for (int I = 0; I < Data.Groups()->Count(); ++I) {
            // The groups are copied without their deposit symbols and with one location for all,
            // so no conversion enters the profit.
            auto* G = new TGroup(Data.Groups()->At(I)->ID);
            G->Name = Data.Groups()->At(I)->Name;
            G->TradingInMoney = Data.Groups()->At(I)->TradingInMoney;
            G->DepositLocation = 1;
            Local.Groups()->Add(G);
        }
        auto* S = Local.Symbols()->Add(new TSymbol);
        S->SetSymbolName(QStringLiteral("EURUSD"));
        S->SetLastQuote(1.1, 1.1002);
        TTrader* T = Local.MainFilter()->AddTrader(7);
        T->Group = C.Group ? Local.Groups()->GetByName(QLatin1String(C.Group)) : nullptr;
        auto* P = new TPosition(1);
        P->Client = T;
        P->Symbol = S;
        P->PositionType = 105;
        P->Volume = 2;
        P->OpenPrice = 1.0;
        P->OpenContractSize = 100000;
        T->Positions->IsPositionAdded(P);
        // The position gains 1.1 - 1.0 on 2 lots of 100000, which is the 20000 expected below.
        const THedgeSymbolTotals R = Local.MainFilter()->HedgeSymbolSums().Totals(
            *S, THedgeSymbolFilter::ByName(*Local.Groups(), QLatin1String(C.Filter)));
        EXPECT_EQ(R.BuyVolume, C.Counts ? 2.0 : 0.0) << C.Group << " / " << C.Filter;
        // An account without a group shows its volume but no profit, as its position does.
        EXPECT_NEAR(R.Profit, C.Counts && C.Group ? 20000.0 : 0.0, 1e-6) << C.Group << " / " << C.Filter;
    }
}

} // namespace

TEST_F(HedgeSymbolSumsTest, CountingEveryAccountAgainKeepsTheSums) {
    // Accounts in every group and none, some moved between groups and some deleted before the
    // count: each is counted again under the group it is in now.
    for (int ID = 1; ID <= 40; ++ID) {
        TTrader* T = Data.MainFilter()->AddTrader(ID);
        SetGroup(T, ID % 9 == 0 ? nullptr : AnyGroup());
        T->Positions->IsPositionAdded(NewPosition<TPosition>(T, NextID++));
        T->EditHedgePositions().IsCoveragePositionAdded(NewPosition<TCoveragePosition>(T, NextID++));
    }
    // Moves accounts 1, 4, 7 up to 40: the odd ones lose their group and the even ones draw one.
    // This has to come before the deletions, since account 40 is in both lists and SetGroup needs
    // it to exist.
    for (int ID = 1; ID <= 40; ID += 3)
        SetGroup(Data.MainFilter()->TraderByID(ID), ID % 2 ? nullptr : AnyGroup());
    for (int ID : {5, 20, 40})
        Data.Filters()->DeleteTrader(ID);
    // Checked before the recount as well, so an error from the changes is not taken for one from
    // counting again.
    Check("the changes");
    Data.MainFilter()->HedgeSymbolSums().Recount();
    Check("the count");
    // 40 accounts less the 3 deleted: counting again must not watch an account twice.
    EXPECT_EQ(Data.MainFilter()->HedgeSymbolSums().WatchedAccounts(), 37);
}
