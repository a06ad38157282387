// An account's life token is made on its first watch. Threads that watch a fresh account at the
// same moment must all watch the one token the account marks when it is freed.

#include "model/Structure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Structure;

TEST(LazyLifeToken, ThreadsWatchingAFreshAccountAtOnceAllSeeItFreed) {
    constexpr int cThreads = 4;
    for (int Round = 0; Round < 200; ++Round) {
        auto Account = std::make_unique<TTrader>(Round);
        std::vector<TLink<TTrader>> Links(cThreads);
        std::atomic<int> Ready{0};
        std::vector<std::thread> Threads;
        for (int I = 0; I < cThreads; ++I) {
            Threads.emplace_back([&, I] {
                ++Ready;
                while (Ready < cThreads) {
                    std::this_thread::yield();
                }
                Links[size_t(I)] = Account.get();
            });
        }
        for (std::thread& T : Threads) {
            T.join();
        }
        for (const TLink<TTrader>& L : Links) {
            ASSERT_EQ(L.get(), Account.get()) << Round;
        }
        Account.reset();
        for (const TLink<TTrader>& L : Links) {
            EXPECT_EQ(L.get(), nullptr) << Round;
            EXPECT_TRUE(L.IsDangling()) << Round;
            EXPECT_EQ(L.LinkKey(), Round) << Round;
        }
    }
}
