// The filter sums keep what they read of the accounts and each account's figure between passes.
// After every kind of change the model goes through, the kept sums must equal, bit for bit, the sums
// taken afresh from the objects: account by account in filter order, each from its own positions.

#include "model/Structure.h"
#include "model/nlSymbolsList.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cstring>
#include <functional>
#include <memory>

using namespace Structure;

namespace {

// Compares the stored bytes, which is stricter than ==: 0.0 and -0.0 differ here, and a sum off in
// its last bit fails.
bool SameBits(double A, double B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// Accounts in three groups (one converting through a deposit symbol, one without a group), random
// positions in symbols that convert through a quote symbol or not, names repeating but for case,
// one symbol the server list does not know, margins and prices with many decimals.
class FilterSums : public ::testing::Test {
public: // the cases of the table act on the fixture
    void SetUp() override {
        FList = std::make_shared<nlSymbolsList::TSymbolsList>();
        // The strategies go round as 0, 1, 2, 0, 1, so SYM1 and SYM4 start with the same one.
        for (int I = 0; I < 5; ++I) {
            nlSymbolsList::TSymbol* S = FList->AddSymbol(QStringLiteral("SYM%1").arg(I));
            S->ContractSize = 1000;
            S->CoverageMarginStrategy = Unit_QueryTypes::TSymbolCoverageMarginStrategy(I % 3);
        }
        nlSymbolsList::SetSymbolsList(FList);
        const QStringList Names = {QStringLiteral("SYM0"), QStringLiteral("SYM1"), QStringLiteral("sym1"),
                                   QStringLiteral("SYM2"), QStringLiteral("SYM3"), QStringLiteral("SYM4"),
                                   QStringLiteral("OTHER")};
        // The tests reach these symbols by index: 1 is SYM1, 2 is sym1, 5 is SYM4. Prices step
        // with the index, so symbol 2 has a bid of 1.126 and an ask of 1.1263.
        for (int I = 0; I < Names.size(); ++I) {
            auto* S = new TSymbol;
            S->SetSymbolName(Names[I]);
            S->SetDigits(5);
            S->SetBid(1.1 + I * 0.013);
            S->SetAsk(1.1003 + I * 0.013);
            Data.Symbols()->Add(S);
        }
        // SYM2 converts through SYM0, so a quote of SYM0 also bears on the profit of positions in
        // SYM2.
        Data.Symbols()->At(3)->QuoteSymbol = Data.Symbols()->At(0);
        Data.Symbols()->At(3)->QuoteSymbolLocation = 0;
        for (int G = 1; G <= 3; ++G) {
            TGroup* Group = Data.Groups()->Add(new TGroup(G));
            Group->DepositLocation = G % 2;
        }
        Data.Groups()->GetByID(2)->DepositSymbol = Data.Symbols()->At(1);
        // The fixed seed gives every test the same starting model. This local generator hides the
        // member of the same name, which is kept for the changes the tests make.
        QRandomGenerator Random(62);
        for (int A = 1; A <= 400; ++A) {
            TTrader* T = Data.MainFilter()->AddTrader(A);
            T->GroupID = int(Random.bounded(4)); // 0: no such group
            // From 0 to 5 positions, so some accounts are empty.
            const int Count = int(Random.bounded(6));
            for (int P = 0; P < Count; ++P) {
                T->Positions->IsPositionAdded(NewPosition(*T, Random));
            }
        }
        // The accounts carry only a group ID so far; this has to run after both the groups and the
        // accounts are in.
        Data.RelinkGroups();
        Data.MainFilter()->CreateFilters();
        // Accounts 1, 4, 7 up to 400 are in the sub-filter as well, 134 of them. The table of
        // changes relies on this: accounts 4, 7, 10, 13, 16 and 25 belong to both filters, while
        // 26 can still join.
        for (int A = 1; A <= 400; A += 3) {
            Data.MainFilter()->ClientTrade()->AddTrader(Data.MainFilter()->GetTraderByID(A));
        }
    }
    // The list is installed for the whole process, so it is taken out again before the next test.
    void TearDown() override { nlSymbolsList::SetSymbolsList(nullptr); }

    // Makes a position for account T without adding it: the caller hands it to a collection. The
    // ID is new each time, and a test that wants to replace a position overwrites it with SetID.
    TPosition* NewPosition(TTrader& T, QRandomGenerator& Random) {
        auto* Position = new TPosition(FNextID++);
        Position->Client = &T;
        // One more value than there are symbols: with seven, a draw of 7 gives a position without
        // a symbol.
        const int Pick = int(Random.bounded(Data.Symbols()->Count() + 1));
        Position->Symbol = Pick < Data.Symbols()->Count() ? Data.Symbols()->At(Pick) : nullptr;
        const uint8_t Sides[] = {104, 105, 105, 104, 100};
        Position->PositionType = Sides[Random.bounded(5)];
        Position->Margin = double(Random.bounded(10000000)) / 1000.0 + 0.005 * Random.bounded(3);
        Position->Volume = 0.01 * (1 + Random.bounded(300));
        Position->OpenPrice = 1.05 + Random.bounded(1000) * 0.0001;
        Position->Swap = -0.37 * Random.bounded(5);
        Position->Commission = 0.15 * Random.bounded(4);
        Position->OpenContractSize = Random.bounded(4) == 0 ? 0 : 100000; // 0: the server list's
        return Position;
    }

    // The fresh sum has to add in filter order. Floating-point addition depends on the order, so
    // the same figures added otherwise could differ in the last bits and fail SameBits.
    static double MarginFromObjects(const TFilter& F) {
        double Sum = 0;
        for (int I = 0; I < F.Count(); ++I) {
            Sum += F.GetTrader(I)->Positions->Margin();
        }
        return Sum;
    }
    static double ProfitFromObjects(const TFilter& F) {
        double Sum = 0;
        for (int I = 0; I < F.Count(); ++I) {
            Sum += F.GetTrader(I)->Positions->Profit();
        }
        return Sum;
    }
    // Checks the main filter and the sub-filter, which share account objects, so a change to one
    // account must reach the sums of both. A mismatch is reported without stopping, and the
    // remaining changes still run.
    void ExpectKeptEqualFresh() {
        const TFilter* Filters[] = {Data.MainFilter(), Data.MainFilter()->ClientTrade()};
        for (const TFilter* F : Filters) {
            const double Margin = F->Pladge();
            const double Profit = F->ProfitByPosition();
            EXPECT_TRUE(SameBits(Margin, MarginFromObjects(*F)))
                << F->Caption().toStdString() << " margin " << Margin << " against " << MarginFromObjects(*F);
            EXPECT_TRUE(SameBits(Profit, ProfitFromObjects(*F)))
                << F->Caption().toStdString() << " profit " << Profit << " against " << ProfitFromObjects(*F);
        }
    }

    TSymbol* Symbol(int I) { return Data.Symbols()->At(I); }
    TTrader* Account(int ID) { return Data.MainFilter()->GetTraderByID(ID); }

    TData Data;
    std::shared_ptr<nlSymbolsList::TSymbolsList> FList;
    // Seeded apart from the generator in SetUp, so what a test draws does not alter the model it
    // starts from.
    QRandomGenerator Random{7};
    int FNextID = 1;
};

} // namespace

TEST_F(FilterSums, KeptSumsEqualFreshSumsAfterEveryKindOfChange) {
    struct TCase {
        const char* Change;
        std::function<void(FilterSums&)> Apply;
    };
    // The cases run in this order on one model and each builds on those before: the two names can
    // become one again only after the split, and OTHER is added anew only after it was freed. The
    // first case changes nothing and sets the starting sums.
    const TCase Cases[] = {
        {"nothing", [](FilterSums&) {}},
        {"a new account with positions",
         [](FilterSums& F) {
             TTrader* T = F.Data.MainFilter()->AddTrader(1000);
             T->Group = F.Data.Groups()->GetByID(2);
             for (int P = 0; P < 4; ++P) {
                 T->Positions->IsPositionAdded(F.NewPosition(*T, F.Random));
             }
         }},
        {"a position replaced",
         [](FilterSums& F) {
             // An account may have drawn no positions, so one is added first to make sure
             // Pattern(0) exists. The new object then takes the ID of the deleted one: same key,
             // different position.
             TTrader* T = F.Account(4);
             T->Positions->IsPositionAdded(F.NewPosition(*T, F.Random));
             const int ID = T->Positions->Pattern(0)->ID();
             T->Positions->DeleteFromObjectListByID(QString::number(ID));
             TPosition* Again = F.NewPosition(*T, F.Random);
             Again->SetID(ID);
             T->Positions->IsPositionAdded(Again);
         }},
        {"a position updated under its key",
         [](FilterSums& F) {
             TTrader* T = F.Account(7);
             T->Positions->IsPositionAdded(F.NewPosition(*T, F.Random));
             TPosition* Update = F.NewPosition(*T, F.Random);
             const int ID = T->Positions->Pattern(0)->ID();
             // Takes the key of a position still held, so the change arrives with no deletion
             // before it.
             Update->SetID(ID);
             T->Positions->AddToObjectList(QString::number(ID), Update);
         }},
        {"a position removed",
         [](FilterSums& F) {
             TTrader* T = F.Account(10);
             T->Positions->IsPositionAdded(F.NewPosition(*T, F.Random));
             // Cannot fail on an empty account, as one was just added. The count ends where it
             // began, so a check of counts alone would miss this change.
             T->Positions->DeleteFromObjectList(0);
         }},
        {"every position of an account removed", [](FilterSums& F) { F.Account(13)->Positions->Clear(); }},
        {"a quote", [](FilterSums& F) { F.Symbol(2)->SetLastQuote(1.2345678, 1.2346789); }},
        {"a quote of a quote symbol", [](FilterSums& F) { F.Symbol(0)->SetBid(1.0987654); }},
        {"a quote of a deposit symbol", [](FilterSums& F) { F.Symbol(1)->SetAsk(1.3456789); }},
        {"an account moved to another group",
         [](FilterSums& F) { F.Account(16)->Group = F.Data.Groups()->GetByID(3); }},
        {"a group's deposit terms edited",
         [](FilterSums& F) { F.Data.Groups()->GetByID(1)->DepositLocation = 0; }},
        {"a coverage margin strategy changed",
         [](FilterSums& F) { F.FList->GetFI(QStringLiteral("SYM4"))->CoverageMarginStrategy = cmsMax; }},
        {"the strategy of a name whose sums it shares with another but for case",
         [](FilterSums& F) {
             F.FList->GetFI(QStringLiteral("SYM1"))->CoverageMarginStrategy = cms10PercentageOfMin;
         }},
        {"a symbol renamed to a name that sorts elsewhere",
         [](FilterSums& F) { F.Symbol(0)->SetSymbolName(QStringLiteral("ZED")); }},
        {"a name shared but for case split in two",
         [](FilterSums& F) { F.Symbol(2)->SetSymbolName(QStringLiteral("SYM7")); }},
        {"the two names one again", [](FilterSums& F) { F.Symbol(2)->SetSymbolName(QStringLiteral("sym1")); }},
        {"a symbol renamed into another's name but for case",
         [](FilterSums& F) { F.Symbol(5)->SetSymbolName(QStringLiteral("sym3")); }},
        {"a symbol freed",
         [](FilterSums& F) { F.Data.Symbols()->DeleteSymbolByName(QStringLiteral("OTHER")); }},
        {"the symbols relinked after a new symbol list",
         [](FilterSums& F) {
             auto* S = new TSymbol;
             S->SetSymbolName(QStringLiteral("OTHER"));
             S->SetBid(2.5);
             S->SetAsk(2.5004);
             F.Data.Symbols()->Add(S);
             // Comes after the new OTHER is in the list, so that there is an object of that name
             // to link to.
             F.Data.RelinkSymbols();
         }},
        {"a position whose account is another",
         [](FilterSums& F) {
             TPosition* P = F.NewPosition(*F.Account(20), F.Random);
             // Account 20 holds the position while its Client is account 21, so the holder and the
             // account it names differ.
             P->Client = F.Account(21);
             F.Account(20)->Positions->IsPositionAdded(P);
         }},
        {"an account deleted", [](FilterSums& F) { F.Data.Filters()->DeleteTrader(22); }},
        {"the filter sorted", [](FilterSums& F) { F.Data.MainFilter()->Sort(); }},
        {"an account of a sub-filter freed by its owner",
         [](FilterSums& F) { F.Data.Filters()->DeleteTrader(25); }},
        {"an account joins the sub-filter",
         [](FilterSums& F) { F.Data.MainFilter()->ClientTrade()->AddTrader(F.Account(26)); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Change);
        C.Apply(*this);
        ExpectKeptEqualFresh();
    }
}

// An account's names are netted in name order, and after a rename in the new order: a total of
// 1e20, -1e20 and 1 in extended precision depends on it.
TEST_F(FilterSums, ARenamedSymbolIsNettedInItsNewPlace) {
    TTrader* T = Data.MainFilter()->AddTrader(2000);
    const struct {
        const char* Name;
        double Margin;
    } Held[] = {{"BIGA", 1e20}, {"BIGB", -1e20}, {"ONE", 1}};
    for (const auto& H : Held) {
        const QString Name = QString::fromLatin1(H.Name);
        FList->AddSymbol(Name)->CoverageMarginStrategy = cmsOff;
        auto* S = new TSymbol;
        S->SetSymbolName(Name);
        Data.Symbols()->Add(S);
        auto* P = new TPosition(FNextID++);
        P->Client = T;
        P->Symbol = S;
        P->PositionType = 104;
        P->Margin = H.Margin;
        T->Positions->IsPositionAdded(P);
    }
    // Known to the list before the first check and with the strategy BIGB has, so the rename
    // changes nothing but the place in the order.
    FList->AddSymbol(QStringLiteral("ZBIG"))->CoverageMarginStrategy = cmsOff;
    ExpectKeptEqualFresh();
    EXPECT_EQ(T->Positions->Margin(), 1); // BIGA, BIGB, ONE
    // Before the rename 1e20 - 1e20 + 1 gives 1. Afterwards the 1 is added to 1e20 first and is
    // lost, since even extended precision steps by 8 at that size, and taking 1e20 away leaves 0.
    Data.Symbols()->GetSymbolByName(QStringLiteral("BIGB"))->SetSymbolName(QStringLiteral("ZBIG"));
    ExpectKeptEqualFresh();
    EXPECT_EQ(T->Positions->Margin(), 0); // BIGA, ONE, ZBIG
}

TEST_F(FilterSums, ManyChangesBetweenTwoPassesAreAllTakenIn) {
    // Sums are taken once first, so the changes below meet sums already kept.
    ExpectKeptEqualFresh();
    // More changes than the log keeps, then a few: both end in sums equal to fresh ones.
    for (int Round = 0; Round < 3; ++Round) {
        // Each turn adds one position and removes the first, so the accounts keep their counts.
        // That is 18000 changes with no pass between them, and each account is touched 22 or 23
        // times.
        for (int I = 0; I < 9000; ++I) {
            TTrader* T = Account(1 + I % 400);
            T->Positions->IsPositionAdded(NewPosition(*T, Random));
            T->Positions->DeleteFromObjectList(0);
        }
        ExpectKeptEqualFresh();
    }
    // A single change after the flood shows that small changes are still taken in once the log has
    // run over.
    Account(30)->Positions->IsPositionAdded(NewPosition(*Account(30), Random));
    ExpectKeptEqualFresh();
}

// More groups times symbols than the rates of a pass are kept for: each position's profit is then
// taken on its own, from what the rows keep of it.
TEST_F(FilterSums, FiltersOfMoreGroupsTimesSymbolsThanTheRatesHoldSumAsTheirAccounts) {
    // With the seven symbols and three groups of the fixture this makes 167 symbols and 153
    // groups, or 25551 pairs.
    for (int I = 0; I < 160; ++I) {
        const QString Name = QStringLiteral("MANY%1").arg(I);
        FList->AddSymbol(Name)->ContractSize = 1000;
        auto* S = new TSymbol;
        S->SetSymbolName(Name);
        S->SetBid(0.9 + I * 0.0071);
        S->SetAsk(0.9004 + I * 0.0071);
        Data.Symbols()->Add(S);
    }
    for (int G = 10; G < 160; ++G) {
        Data.Groups()->Add(new TGroup(G))->DepositLocation = G % 2;
    }
    for (int A = 5000; A < 5900; ++A) {
        TTrader* T = Data.MainFilter()->AddTrader(A);
        // Spreads 900 accounts over the groups 10 to 159, six to each. Account 5000 goes to group
        // 60, as 5000 % 150 is 50.
        T->GroupID = 10 + A % 150;
        for (int P = 0; P < 4; ++P) {
            T->Positions->IsPositionAdded(NewPosition(*T, Random));
        }
    }
    Data.RelinkGroups();
    ExpectKeptEqualFresh();
    // Every second symbol moves by a tenth of a percent, so the next pass has both changed and
    // unchanged prices to deal with. Symbol 0, a quote symbol, is among the changed ones.
    for (int I = 0; I < Data.Symbols()->Count(); I += 2) {
        Symbol(I)->SetLastQuote(Symbol(I)->Bid() * 1.001, Symbol(I)->Ask() * 1.001);
    }
    ExpectKeptEqualFresh();
}

// Accounts whose profit is only a charge (the position closes at its open price): on a half cent,
// a hair off one, beyond any plausible sum. Each sums as its objects do, halves away from zero.
TEST_F(FilterSums, ChargesOnAHalfCentOrHugeSumAsTheirAccounts) {
    struct TCase {
        const char* What;
        double Swap;
        double Commission;
        double Profit;
    };
    // Profit is the swap less the commission, rounded to cents: 0 - 0.375 gives -0.38. The stored
    // 1.255 lies slightly below its decimal value, so 2.5 - 1.255 comes out just above 1.245 and
    // rounds to 1.25. Near the huge figure doubles are 1/64 apart, too coarse for exact cents. It
    // stands last because it stays in the filter's total and would swamp the small ones.
    const TCase Cases[] = {
        {"a half cent up", 0.125, 0, 0.13},
        {"a half cent down", -0.125, 0, -0.13},
        {"a commission on a half cent", 0, 0.375, -0.38},
        {"a hair above a half cent", 2.5, 1.255, 1.25},
        {"huge", 123456789012345.67, 0, 123456789012345.67},
    };
    TGroup* Group = Data.Groups()->GetByID(1);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // FNextID moves on with each position, so each case gets an account of its own.
        TTrader* T = Data.MainFilter()->AddTrader(7000 + FNextID);
        T->Group = Group;
        auto* Position = new TPosition(FNextID++);
        Position->Client = T;
        Position->Symbol = Symbol(0);
        Position->PositionType = 105;
        Position->Volume = 1;
        Position->OpenContractSize = 1000;
        // This side closes at the bid, so opening there leaves no profit from the price.
        Position->OpenPrice = Symbol(0)->Bid();
        Position->Swap = C.Swap;
        Position->Commission = C.Commission;
        T->Positions->IsPositionAdded(Position);
        // Compared with a written figure, because the kept and the fresh sum would also agree if
        // both rounded the same wrong way.
        EXPECT_EQ(T->Positions->Profit(), C.Profit);
        ExpectKeptEqualFresh();
    }
}
