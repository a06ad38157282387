// Freeing accounts while filters still refer to them. Run under AddressSanitizer: a filter that
// hands out a freed account shows up as a use after free here.

#include "model/Structure.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Structure;

namespace {

// A model with accounts in the main filter, both sub-filters and a user filter.
struct TPopulatedFilters {
    TFilters Filters;
    TFilter* User = nullptr;

    TPopulatedFilters() {
        TMainFilter* Main = Filters.MainFilter();
        Main->CreateFilters();
        User = Filters.Add(QStringLiteral("User"), new TFilter(false));
        User->SetCaption(QStringLiteral("User"));
        for (int ID = 1; ID <= 200; ++ID) {
            TTrader* T = Main->AddTrader(ID);
            T->Name = QStringLiteral("Account %1").arg(ID);
            T->Positions->IsPositionAdded(new TPosition(ID));
            if (ID % 2 == 0) {
                Main->ClientTrade()->AddTrader(T);
            }
            if (ID % 3 == 0) {
                Main->OnlineClients()->AddTrader(T);
            }
            User->AddTrader(T);
        }
    }
};

// Reads every account a filter hands out, as the grids do.
int WalkFilter(const TFilter* F) {
    int Seen = 0;
    for (int I = 0; I < F->Count(); ++I) {
        if (const TTrader* T = F->GetTrader(I)) {
            // Touch the account and what it owns.
            Seen += (T->Name.size() >= 0 && T->Positions->Count() >= 0) ? 1 : 0;
        }
    }
    return Seen;
}

} // namespace

TEST(FiltersFreeing, ClearEmptiesTheSubFiltersInTheSameStep) {
    TPopulatedFilters M;
    TMainFilter* Main = M.Filters.MainFilter();
    ASSERT_EQ(WalkFilter(Main->ClientTrade()), 100);
    ASSERT_EQ(WalkFilter(Main->OnlineClients()), 66);

    M.Filters.Clear();

    EXPECT_EQ(M.Filters.Count(), 1) << "every filter but the main one is gone";
    EXPECT_EQ(Main->Count(), 0);
    EXPECT_EQ(Main->ClientTrade()->Count(), 0);
    EXPECT_EQ(Main->OnlineClients()->Count(), 0);
    EXPECT_EQ(WalkFilter(Main->ClientTrade()), 0);
    EXPECT_EQ(WalkFilter(Main->OnlineClients()), 0);
    EXPECT_EQ(Main->ClientTrade()->TraderByID(2), nullptr);
    EXPECT_FALSE(Main->OnlineClients()->IsTraderInFilter(3));
    EXPECT_FALSE(Main->ClientTrade()->HasPosition(QStringLiteral("EURUSD")));
    EXPECT_EQ(Main->ClientTrade()->Pladge(), 0);

    // The main filter stays usable and the sub-filters take new accounts.
    TTrader* Again = Main->AddTrader(2);
    Main->ClientTrade()->AddTrader(Again);
    EXPECT_EQ(Main->ClientTrade()->TraderByID(2), Again);
    EXPECT_EQ(WalkFilter(Main->ClientTrade()), 1);
}

TEST(FiltersFreeing, DeletingAnAccountNeverLeavesItInAFilter) {
    TPopulatedFilters M;
    TMainFilter* Main = M.Filters.MainFilter();

    // Deleting from the main filter alone: its sub-filters drop the account at once, and the user
    // filter, which nobody told, answers none for it.
    Main->Delete(6);
    EXPECT_EQ(Main->TraderByID(6), nullptr);
    EXPECT_FALSE(Main->ClientTrade()->IsTraderInFilter(6));
    EXPECT_FALSE(Main->OnlineClients()->IsTraderInFilter(6));
    EXPECT_EQ(M.User->TraderByID(6), nullptr);
    EXPECT_EQ(WalkFilter(M.User), 199);
    EXPECT_EQ(M.User->Pladge(), 0);

    // The account comes back: the user filter takes it again in place of the dead entry.
    TTrader* Back = Main->AddTrader(6);
    M.User->AddTrader(Back);
    EXPECT_EQ(M.User->TraderByID(6), Back);

    // Deleting through the filter list removes it everywhere.
    M.Filters.DeleteTrader(6);
    EXPECT_EQ(M.User->TraderByID(6), nullptr);
    EXPECT_EQ(Main->TraderByID(6), nullptr);
    EXPECT_EQ(WalkFilter(M.User), 199);
}

// A filter counts only the accounts it hands out, however the others were freed: the grids page
// through 0..Count-1.
TEST(FiltersFreeing, CountAgreesWithTheAccountsHandedOut) {
    const struct {
        const char* How;
        void (*Free)(TPopulatedFilters&);
        int Left;
    } Cases[] = {
        {"one deleted from the main filter", [](TPopulatedFilters& M) { M.Filters.MainFilter()->Delete(6); },
         199},
        {"three deleted, one of them twice",
         [](TPopulatedFilters& M) {
             for (int ID : {1, 200, 100, 100}) {
                 M.Filters.MainFilter()->Delete(ID);
             }
         },
         197},
        {"the main filter cleared", [](TPopulatedFilters& M) { M.Filters.MainFilter()->Clear(); }, 0},
    };
    for (const auto& Case : Cases) {
        TPopulatedFilters M;
        ASSERT_EQ(M.User->Count(), 200);
        Case.Free(M);
        EXPECT_EQ(M.User->Count(), Case.Left) << Case.How;
        EXPECT_EQ(WalkFilter(M.User), Case.Left) << Case.How;
        for (int I = 0; I < M.User->Count(); ++I) {
            EXPECT_NE(M.User->GetTrader(I), nullptr) << Case.How << " at " << I;
        }
        EXPECT_EQ(M.User->GetTrader(M.User->Count()), nullptr) << Case.How;
    }
}

// An account a filter made itself is freed by that filter; another filter that refers to it stops
// counting it.
TEST(FiltersFreeing, CountLeavesOutAnAccountFreedByTheFilterThatMadeIt) {
    TFilter Maker(false);
    TFilter Viewer(false);
    Viewer.AddTrader(Maker.AddTrader(7));
    Viewer.AddTrader(Maker.AddTrader(8));
    ASSERT_EQ(Viewer.Count(), 2);
    Maker.Delete(7);
    EXPECT_EQ(Viewer.Count(), 1);
    EXPECT_EQ(Viewer.GetTrader(0), Maker.TraderByID(8));
}

TEST(FiltersFreeing, DestroyingTheModelWithFilledSubFilters) {
    auto Data = std::make_unique<TData>();
    TMainFilter* Main = Data->MainFilter();
    Main->CreateFilters();
    for (int ID = 1; ID <= 50; ++ID) {
        Main->ClientTrade()->AddTrader(Main->AddTrader(ID));
        Main->OnlineClients()->AddTrader(Main->TraderByID(ID));
    }
    auto* Deal = Data->Deals()->Add(new TDeal(1));
    Deal->TraderID = 1;
    Data->RelinkClients();
    Data.reset();
    SUCCEED();
}

// Each filter finds every account it holds under the account's own ID, and nothing under an ID it
// no longer holds, whatever moved its other entries.
TEST(FiltersFreeing, EachIDFindsItsOwnAccountAfterEntriesMove) {
    const struct {
        const char* How;
        void (*Change)(TPopulatedFilters&);
    } Cases[] = {
        {"deleted from the middle of the main filter",
         [](TPopulatedFilters& M) { M.Filters.MainFilter()->Delete(50); }},
        {"deleted from the user filter alone",
         [](TPopulatedFilters& M) {
             M.User->Delete(1);
             M.User->Delete(120);
         }},
        {"deleted through the filter list", [](TPopulatedFilters& M) { M.Filters.DeleteTrader(77); }},
        {"freed by the main filter, then counted by the user filter",
         [](TPopulatedFilters& M) {
             M.Filters.MainFilter()->Delete(3);
             M.Filters.MainFilter()->Delete(150);
             M.User->Count();
         }},
        {"sorted",
         [](TPopulatedFilters& M) {
             M.Filters.MainFilter()->Sort();
             M.User->Sort();
             M.Filters.MainFilter()->ClientTrade()->Sort();
         }},
        {"freed, made again and sorted",
         [](TPopulatedFilters& M) {
             M.Filters.MainFilter()->Delete(12);
             M.User->AddTrader(M.Filters.MainFilter()->AddTrader(12));
             M.User->Sort();
             M.Filters.MainFilter()->Delete(100);
         }},
    };
    for (const auto& Case : Cases) {
        TPopulatedFilters M;
        Case.Change(M);
        TMainFilter* Main = M.Filters.MainFilter();
        for (const TFilter* F :
             std::vector<const TFilter*>{Main, Main->ClientTrade(), Main->OnlineClients(), M.User}) {
            QSet<int> Held;
            for (int I = 0; I < F->Count(); ++I) {
                Held.insert(F->GetTrader(I)->ID());
            }
            for (int ID = 0; ID <= 201; ++ID) {
                const TTrader* T = F->TraderByID(ID);
                EXPECT_EQ(T != nullptr, Held.contains(ID))
                    << Case.How << ", " << F->Caption().toStdString() << " " << ID;
                if (T) {
                    EXPECT_EQ(T->ID(), ID) << Case.How << ", " << F->Caption().toStdString();
                }
            }
        }
    }
}
