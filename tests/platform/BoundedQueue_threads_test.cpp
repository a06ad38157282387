// The bounded queue between threads: a full queue refuses or drops the oldest and says which, a
// push never waits, and a cancel ends every wait at once.

#include "platform/BoundedQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono;

TEST(BoundedQueueTest, AFullQueueRefusesOrDropsTheOldestAndSaysSo) {
    TBoundedQueue<int> Refusing(2);
    EXPECT_EQ(Refusing.Push(1), TPushResult::prPushed);
    EXPECT_EQ(Refusing.Push(2), TPushResult::prPushed);
    EXPECT_EQ(Refusing.Push(3), TPushResult::prRefused);
    EXPECT_EQ(Refusing.TryPop(), 1);
    EXPECT_EQ(Refusing.TryPop(), 2);
    EXPECT_EQ(Refusing.TryPop(), std::nullopt);

    TBoundedQueue<int> Latest(2, TQueueOverflow::qoDropOldest);
    for (int I = 1; I <= 5; ++I) {
        EXPECT_EQ(Latest.Push(I), I <= 2 ? TPushResult::prPushed : TPushResult::prDroppedOldest);
    }
    EXPECT_EQ(Latest.Size(), 2u);
    EXPECT_EQ(Latest.TakeLatest(), 5);
    EXPECT_EQ(Latest.Size(), 0u);
    EXPECT_EQ(Latest.TakeLatest(), std::nullopt);

    Latest.Push(7);
    Latest.Cancel();
    EXPECT_TRUE(Latest.Cancelled());
    EXPECT_EQ(Latest.TryPop(), std::nullopt);
    EXPECT_EQ(Latest.Push(8), TPushResult::prRefused);
}

TEST(BoundedQueueThreadsTest, ProducersNeverWaitAndTheConsumerSeesTheirOrder) {
    TBoundedQueue<int> Queue(16, TQueueOverflow::qoDropOldest);
    constexpr int N = 20000;
    std::atomic<int> Dropped{0};
    std::thread Producer([&] {
        for (int I = 0; I < N; ++I) {
            if (Queue.Push(I) == TPushResult::prDroppedOldest) {
                ++Dropped;
            }
        }
    });
    int Last = -1, Taken = 0;
    bool InOrder = true;
    while (Last < N - 1) {
        if (const std::optional<int> Item = Queue.Pop(milliseconds(100))) {
            InOrder = InOrder && *Item > Last;
            Last = *Item;
            ++Taken;
        }
    }
    Producer.join();
    EXPECT_TRUE(InOrder);
    EXPECT_EQ(Taken + Dropped.load(), N);
}

TEST(BoundedQueueThreadsTest, ACancelEndsAWaitingPopAtOnce) {
    TBoundedQueue<int> Queue(4);
    std::optional<int> Got = 0;
    auto Started = steady_clock::now();
    std::thread Consumer([&] { Got = Queue.Pop(seconds(30)); });
    std::this_thread::sleep_for(milliseconds(50));
    Queue.Cancel();
    Consumer.join();
    EXPECT_EQ(Got, std::nullopt);
    EXPECT_LT(steady_clock::now() - Started, seconds(5));
}

} // namespace
