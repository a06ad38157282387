// An account's pending orders, coverage positions and option positions are made when the first one
// arrives. Reads must never make them (the sums and grids read every account), and a list made late
// must be attached as one made with the account: its owner, the main filter's ID index, the hedge
// sums' watch and the sums' change log.

#include "model/FilterSums.h"
#include "model/LazyList.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Structure;

namespace {

// Asks the holders themselves, with the dot, whether a list exists. The arrow would read through
// to a list, and an unmade holder answers such reads as an empty one, so it could not tell the two
// apart.
bool MadeAny(const TTrader& T) {
    return T.PendingOrders.IsMade() || T.HedgePositions.IsMade() || T.OptionPositions.IsMade();
}

// A main filter with one account in a group, next to a symbol the account may trade.
struct TOneAccount {
    // Symbol and Account point to what was registered with Data and are never deleted here. They
    // are usable only as long as Data lives.
    TData Data;
    TSymbol* Symbol = nullptr;
    TTrader* Account = nullptr;

    // The order matters: Position() copies Symbol and Account into what it builds, so both must be
    // set before the last line adds position 70. That one ordinary position leaves the three lazy
    // lists unmade, which is the state both tests start from.
    TOneAccount() {
        Symbol = Data.Symbols()->Add(new TSymbol);
        Symbol->SetSymbolName(QStringLiteral("EURUSD"));
        Symbol->SetLastQuote(1.085, 1.0852);
        auto* G = new TGroup(1);
        G->Name = QStringLiteral("Real USD");
        Data.Groups()->Add(G);
        Account = Data.MainFilter()->AddTrader(7);
        Account->Group = G;
        Account->GroupID = 1;
        Account->Positions->IsPositionAdded(Position<TPosition>(70));
    }
    // Builds an unattached order of the given type for this account and symbol; the caller hands
    // it to a list. Volume 2 is the figure the coverage case later looks for in the hedge sums.
    template <class T> T* Position(int ID) {
        auto* P = new T(ID);
        P->Client = Account;
        P->Symbol = Symbol;
        P->PositionType = 105;
        P->Volume = 2;
        P->OpenPrice = 1.08;
        // Compiled only for types that have this field, so one helper serves ordinary, pending and
        // coverage orders alike.
        if constexpr (requires { P->OpenContractSize; })
            P->OpenContractSize = 100000;
        return P;
    }
};

TEST(LazyLists, AnAccountThatNeverHeldOneReadsEmptyListsAndMakesNone) {
    TOneAccount M;
    // Through a const reference only const members can be called, so every read below goes the way
    // a mere reader's does.
    const TTrader& T = *M.Account;
    ASSERT_FALSE(MadeAny(T));
    // What the grids, sums and windows read of every account.
    EXPECT_EQ(T.PendingOrders->Count(), 0);
    EXPECT_EQ(T.PendingOrders->ByID(1), nullptr);
    EXPECT_EQ(T.HedgePositions->Count(), 0);
    EXPECT_EQ(T.HedgePositions->GetPositionByIDInKelm(1), nullptr);
    EXPECT_EQ(T.OptionPositions->Length(), 0);
    // The option list reports a missing ID by an element whose ID is -1, not by a null pointer.
    EXPECT_EQ(T.OptionPositions->ByID(1).ID, -1);
    EXPECT_DOUBLE_EQ(T.HedgeProfit(), 0);
    EXPECT_DOUBLE_EQ(T.Margin(), T.Positions->Margin());
    EXPECT_DOUBLE_EQ(T.Equity(), T.Positions->Equity());
    EXPECT_FALSE(T.HasPendingOrder(QStringLiteral("EURUSD")));
    EXPECT_FALSE(T.HasOptionPositon(QStringLiteral("EURUSD")));
    EXPECT_EQ(T.HasHedgePositionAndResultID(QStringLiteral("EURUSD")), -1);
    EXPECT_EQ(T.GetHedgePositionIndexByIDInMT(QStringLiteral("1")), -1);
    // True because of position 70 in EURUSD, with all three lazy lists empty.
    EXPECT_TRUE(T.IsMovedByQuotes({QStringLiteral("EURUSD")}));
    EXPECT_EQ(M.Data.OrderByID(1), nullptr);
    (void)M.Data.MainFilter()->Pladge();
    (void)M.Data.MainFilter()->ProfitByPosition();
    (void)M.Data.MainFilter()->HedgeSymbolSums().Totals(*M.Symbol, THedgeSymbolFilter());
    // Clearing is a write, yet with nothing to clear it must make no list either. The check below
    // covers it together with the sums above, whose results are dropped because only their side
    // effects matter.
    M.Data.MainFilter()->ClearAllPendingOrders();
    EXPECT_FALSE(MadeAny(T));
}

// Each case runs on a fresh account: nothing made or found, then added and found, emptied and not
// found, added again and found at the same address.
TEST(LazyLists, TheFirstOneMakesTheListAttachedAsIfMadeWithTheAccount) {
    struct TCase {
        const char* Name;
        std::function<void(TOneAccount&)> Add; // of ID 80
        std::function<void(TTrader&)> Empty;
        std::function<const void*(const TTrader&)> List; // the made list, none before
        std::function<bool(TOneAccount&)> Found;         // by what the main filter attached
        bool Noted;                                      // in the sums' change log
    };
    const TCase Cases[] = {
        {"pending order",
         [](TOneAccount& M) {
             M.Account->EditPendingOrders().IsPendingOrderAdded(M.Position<TPendingOrder>(80));
         },
         [](TTrader& T) { T.EditPendingOrders().Clear(); },
         [](const TTrader& T) -> const void* {
             return T.PendingOrders.IsMade() ? T.PendingOrders.get() : nullptr;
         },
         [](TOneAccount& M) {
             const TPendingOrder* O = M.Account->PendingOrders->ByID(80);
             // The same pointer must come from the account's own list and from the lookup by ID
             // across the data, which shows that the late list feeds the shared index.
             return O && M.Data.OrderByID(80) == O;
         },
         true},
        {"coverage position",
         [](TOneAccount& M) {
             M.Account->EditHedgePositions().IsCoveragePositionAdded(M.Position<TCoveragePosition>(80));
         },
         [](TTrader& T) { T.EditHedgePositions().Clear(); },
         [](const TTrader& T) -> const void* {
             return T.HedgePositions.IsMade() ? T.HedgePositions.get() : nullptr;
         },
         [](TOneAccount& M) {
             const THedgeSymbolSums& Sums = M.Data.MainFilter()->HedgeSymbolSums();
             // The 2 is the Volume given by Position(), so the sum matches only while order 80 is
             // in the list.
             return Sums.Totals(*M.Symbol, THedgeSymbolFilter()).CoveredBuyVolume == 2;
         },
         true},
        {"option position",
         [](TOneAccount& M) {
             TOptionPosition O;
             O.ID = 80;
             O.SymbolName = QStringLiteral("EURUSD");
             O.InvestmentSum = 50;
             M.Account->EditOptionPositions().IsOptionPositionAdded(O);
         },
         [](TTrader& T) { T.EditOptionPositions().Clear(); },
         [](const TTrader& T) -> const void* {
             return T.OptionPositions.IsMade() ? T.OptionPositions.get() : nullptr;
         },
         [](TOneAccount& M) {
             // The account's margin must exceed that of its ordinary positions by exactly the
             // InvestmentSum of 50.
             return M.Account->HasOptionPositon(QStringLiteral("EURUSD")) &&
                    M.Account->Margin() == M.Account->Positions->Margin() + 50;
         },
         false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TOneAccount M;
        ASSERT_EQ(C.List(*M.Account), nullptr);
        EXPECT_FALSE(C.Found(M));
        // Created between the set-up and the add, so that what is read back concerns the add.
        TAccountSumsNotes Notes;
        C.Add(M);
        const void* Made = C.List(*M.Account);
        EXPECT_NE(Made, nullptr);
        EXPECT_TRUE(C.Found(M));
        std::vector<int> Noted;
        ASSERT_TRUE(Notes.Read(Noted));
        // 7 is the account's ID. Being noted more than once is accepted, but for options it must
        // not appear at all.
        EXPECT_EQ(std::count(Noted.begin(), Noted.end(), 7) > 0, C.Noted);
        // Emptied, the list stays made and attached: a reader's pointer stays good.
        C.Empty(*M.Account);
        EXPECT_FALSE(C.Found(M));
        EXPECT_EQ(C.List(*M.Account), Made);
        // ID 80 is free again after the emptying. Finding it once more shows that emptying did not
        // detach the list.
        C.Add(M);
        EXPECT_TRUE(C.Found(M));
        EXPECT_EQ(C.List(*M.Account), Made);
    }
}

// The holder keeps what it is attached to until the list is made, whatever came and went before.
class TOrderRecorder : public TOrderListWatcher<TPendingOrder> {
public:
    // Keeps the ID rather than the order's pointer, so the record stays readable after the order
    // is gone.
    void OrderAdded(TTrader* Owner, TPendingOrder* Order) override { Added.push_back({Owner, Order->ID()}); }
    void OrderRemoving(TTrader*, TPendingOrder*) override {}
    std::vector<std::pair<TTrader*, int>> Added;
};

// Each case attaches and drops in its own sequence before the list exists; only the state left at
// the end may count once it is made.
TEST(LazyLists, WhatIsKeptBeforeTheListIsMadeIsHandedOverWhenItIs) {
    struct TCase {
        const char* Name;
        std::function<void(TLazyList<TPendingOrders>&, TOrderIDIndex<TPendingOrder>*, TOrderRecorder*)>
            Attach;
        bool Indexed;
        bool Watched;
    };
    const TCase Cases[] = {
        {"nothing", [](auto&, auto*, auto*) {}, false, false},
        {"the index", [](auto& L, auto* I, auto*) { L.AttachIndex(I); }, true, false},
        {"a watcher", [](auto& L, auto*, auto* W) { L.SetWatcher(W, nullptr); }, false, true},
        {"both", [](auto& L, auto* I, auto* W) { L.SetWatcher(W, nullptr), L.AttachIndex(I); }, true, true},
        {"both, then the index dropped",
         [](auto& L, auto* I, auto* W) {
             L.AttachIndex(I), L.SetWatcher(W, nullptr), L.AttachIndex(nullptr);
         },
         false, true},
        {"both, then the watcher dropped",
         [](auto& L, auto* I, auto* W) {
             L.AttachIndex(I), L.SetWatcher(W, nullptr), L.SetWatcher(nullptr, nullptr);
         },
         true, false},
        {"both dropped, then the index again",
         [](auto& L, auto* I, auto* W) {
             // The commas run these calls left to right. The index is attached, dropped and
             // attached again while the watcher stays dropped, so the order must reach the index
             // only.
             L.AttachIndex(I), L.SetWatcher(W, nullptr), L.AttachIndex(nullptr),
                 L.SetWatcher(nullptr, nullptr);
             L.AttachIndex(I);
         },
         true, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTrader Owner(5);
        TOrderIDIndex<TPendingOrder> Index;
        TOrderRecorder Watcher;
        // Declared last and so destroyed first, while the owner, index and watcher it may refer to
        // still exist.
        TLazyList<TPendingOrders> List;
        C.Attach(List, &Index, &Watcher);
        // Attaching alone must not make the list.
        EXPECT_FALSE(List.IsMade());
        EXPECT_EQ(List->Count(), 0);
        TPendingOrders& Made = List.Make(&Owner);
        EXPECT_EQ(Made.Client, &Owner);
        EXPECT_EQ(List.get(), &Made);
        Made.IsPendingOrderAdded(new TPendingOrder(9));
        // Order 9 was added after the making, so it is in the index only if the attachment was
        // handed over.
        EXPECT_EQ(Index.Candidates(9).size(), C.Indexed ? 1u : 0u);
        EXPECT_EQ(Watcher.Added.size(), C.Watched ? 1u : 0u);
        if (C.Watched) {
            EXPECT_EQ(Watcher.Added.front(), std::make_pair(&Owner, 9));
        }
        // A second call must return the existing list; a new one would lose order 9 and leave
        // earlier references dangling or stale.
        EXPECT_EQ(&List.Make(&Owner), &Made); // made once
        Made.Clear();
    }
}

} // namespace
