// The background sort reads accounts under StructureLock; clearing the filters frees them under
// the same lock, so the two never overlap.

#include "model/Structure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Structure;

namespace {

// A reader (the background sort) holds StructureLock and sums the accounts while another thread
// starts Free; returns the reader's sum, which is only right when Free waited for the lock.
template <class F> double SumWhileFreeing(const std::vector<TTrader*>& Snapshot, F Free) {
    std::atomic<bool> ReaderHoldsLock{false};
    std::atomic<bool> FreeStarted{false};
    double Sum = 0;
    std::thread Reader([&] {
        std::lock_guard<std::recursive_mutex> Guard(StructureLock);
        ReaderHoldsLock = true;
        // Keep reading until the freeing thread is on its way, then full passes more.
        while (!FreeStarted) {
            std::this_thread::yield();
        }
        for (int Pass = 0; Pass < 20; ++Pass) {
            for (const TTrader* T : Snapshot) {
                Sum += T->InputEquity();
            }
        }
    });
    while (!ReaderHoldsLock) {
        std::this_thread::yield();
    }
    std::thread Freer([&] {
        FreeStarted = true;
        Free();
    });
    Reader.join();
    Freer.join();
    return Sum;
}

constexpr double cExpectedSum = 20 * 500.0 * 501 / 2;

} // namespace

TEST(StructureLockThreads, ClearingTheFiltersWaitsForAReaderHoldingTheLock) {
    TFilters Filters;
    TMainFilter* Main = Filters.MainFilter();
    Main->CreateFilters();
    std::vector<TTrader*> Snapshot;
    for (int ID = 1; ID <= 500; ++ID) {
        TTrader* T = Main->AddTrader(ID);
        T->CurrentSums.SumInput = ID;
        Main->OnlineClients()->AddTrader(T);
        Snapshot.push_back(T);
    }
    EXPECT_DOUBLE_EQ(SumWhileFreeing(Snapshot, [&] { Filters.Clear(); }), cExpectedSum);
    EXPECT_EQ(Main->Count(), 0);
    EXPECT_EQ(Main->OnlineClients()->Count(), 0);
}

// The main filter frees the accounts it removes; the decoders remove them one by one (account
// deleted on the server) or all at once (account list reloaded), outside TFilters::Clear.
TEST(StructureLockThreads, FreeingAccountsOfTheMainFilterWaitsForAReaderHoldingTheLock) {
    for (const bool OneByOne : {true, false}) {
        TFilters Filters;
        TMainFilter* Main = Filters.MainFilter();
        std::vector<TTrader*> Snapshot;
        for (int ID = 1; ID <= 500; ++ID) {
            TTrader* T = Main->AddTrader(ID);
            T->CurrentSums.SumInput = ID;
            Snapshot.push_back(T);
        }
        const double Sum = SumWhileFreeing(Snapshot, [&] {
            if (OneByOne) {
                for (int ID = 1; ID <= 500; ++ID) {
                    Main->Delete(ID);
                }
            } else {
                Main->Clear();
            }
        });
        EXPECT_DOUBLE_EQ(Sum, cExpectedSum) << OneByOne;
        EXPECT_EQ(Main->Count(), 0) << OneByOne;
    }
}
