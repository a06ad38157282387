// The copy-trading answer slot between the main thread that fills it and the command thread that
// polls it: the poller sees only the result of the request it waits for.

#include "trading/copytrading/AutoTradingAnswerSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(AnswerSlotTest, OnlyTheAwaitedTicketFills) {
    TAutoTradingAnswerSlot Slot;
    const quint64 First = Slot.Await();
    EXPECT_FALSE(Slot.Deliver(First + 1, rrSuccess));
    EXPECT_FALSE(Slot.Deliver(0, rrSuccess));
    EXPECT_FALSE(Slot.TradeOperationResultWasReceived());
    const quint64 Second = Slot.Await();
    EXPECT_FALSE(Slot.Deliver(First, rrMarginLevel)); // the earlier request's late answer
    EXPECT_TRUE(Slot.Deliver(Second, rrQuoteIsChanged));
    EXPECT_FALSE(Slot.Deliver(Second, rrSuccess)); // once
    EXPECT_TRUE(Slot.TradeOperationResultWasReceived());
    EXPECT_EQ(Slot.TradeOperationResult(), rrQuoteIsChanged);
    Slot.Clear();
    EXPECT_FALSE(Slot.TradeOperationResultWasReceived());
    EXPECT_EQ(Slot.AwaitedTicket(), 0u);
}

// Rounds of: the main thread awaits a ticket, answers of other requests arrive, then the request's
// own; the command thread polls and must read exactly the own result of its round.
TEST(AnswerSlotThreadsTest, ThePollerReadsOnlyItsOwnResult) {
    TAutoTradingAnswerSlot Slot;
    constexpr int Rounds = 2000;
    std::atomic<int> Round{-1};
    std::atomic<int> Seen{-1};
    std::atomic<int> Wrong{0};
    std::atomic<quint64> Current{0};

    std::thread Poller([&] {
        for (int R = 0; R < Rounds; ++R) {
            while (Round.load() < R) {
                std::this_thread::yield();
            }
            while (!Slot.TradeOperationResultWasReceived()) {
                std::this_thread::yield();
            }
            const TRequestResult Want = R % 2 ? rrSuccess : rrQuoteIsChanged;
            if (Slot.TradeOperationResult() != Want) {
                ++Wrong;
            }
            Seen.store(R);
        }
    });

    quint64 Previous = 0;
    for (int R = 0; R < Rounds; ++R) {
        const quint64 Ticket = Slot.Await();
        Current.store(Ticket);
        Round.store(R);
        // Answers of other requests of the account: the previous round's, and an unknown one.
        Slot.Deliver(Previous, rrMarginLevel);
        Slot.Deliver(Ticket + 1000, rrTooManyOrders);
        Slot.Deliver(Ticket, R % 2 ? rrSuccess : rrQuoteIsChanged);
        Slot.Deliver(Previous, rrNoConnection);
        while (Seen.load() < R) {
            std::this_thread::yield();
        }
        Previous = Ticket;
    }
    Poller.join();
    EXPECT_EQ(Wrong.load(), 0);
}

} // namespace
