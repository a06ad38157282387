// The background sort reads accounts under StructureLock; clearing the filters frees them under
// the same lock, so the two never overlap.

#include "model/Structure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Structure;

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

    std::atomic<bool> ReaderHoldsLock{false};
    std::atomic<bool> ClearStarted{false};
    double Sum = 0;
    std::thread Reader([&] {
        std::lock_guard<std::recursive_mutex> Guard(StructureLock);
        ReaderHoldsLock = true;
        // Keep reading until the clearing thread is on its way, then a full pass more.
        while (!ClearStarted) {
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
    std::thread Clearer([&] {
        ClearStarted = true;
        Filters.Clear();
    });
    Reader.join();
    Clearer.join();
    EXPECT_DOUBLE_EQ(Sum, 20 * 500.0 * 501 / 2);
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
        std::atomic<bool> ReaderHoldsLock{false};
        std::atomic<bool> FreeStarted{false};
        double Sum = 0;
        std::thread Reader([&] {
            std::lock_guard<std::recursive_mutex> Guard(StructureLock);
            ReaderHoldsLock = true;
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
            if (OneByOne) {
                for (int ID = 1; ID <= 500; ++ID) {
                    Main->Delete(ID);
                }
            } else {
                Main->Clear();
            }
        });
        Reader.join();
        Freer.join();
        EXPECT_DOUBLE_EQ(Sum, 20 * 500.0 * 501 / 2) << OneByOne;
        EXPECT_EQ(Main->Count(), 0) << OneByOne;
    }
}
