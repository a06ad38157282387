// Option positions are read off the main thread (the background sort reads the accounts' equity and
// margin) while the main thread may make an account's list for its first option position: the
// reader sees no list or the whole made one, never a list half made.

#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Structure;

TEST(LazyListThreads, AReaderSeesAnOptionListEitherMissingOrWhole) {
    TFilters Filters;
    std::vector<TTrader*> Accounts;
    for (int ID = 1; ID <= 300; ++ID)
        Accounts.push_back(Filters.MainFilter()->AddTrader(ID));
    std::atomic<bool> Done{false};
    std::atomic<int> Wrong{0};
    std::thread Reader([&] {
        while (!Done.load()) {
            for (const TTrader* T : Accounts) {
                const int Length = T->OptionPositions->Length();
                const double Margin = T->Margin();
                if (Length > 1 || (Length == 1 && Margin < 10) || Margin < 0)
                    ++Wrong;
            }
        }
    });
    for (TTrader* T : Accounts) {
        TOptionPosition O;
        O.ID = T->ID();
        O.InvestmentSum = 10;
        T->EditOptionPositions().IsOptionPositionAdded(O);
    }
    Done = true;
    Reader.join();
    EXPECT_EQ(Wrong.load(), 0);
    for (const TTrader* T : Accounts)
        EXPECT_DOUBLE_EQ(T->Margin(), 10);
}
