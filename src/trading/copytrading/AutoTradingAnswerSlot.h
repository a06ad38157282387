#pragma once

// The answer slot of one account's copy-trading command thread: where the trade requests report the
// outcome of the one open or close request the thread waits for. The slot carries a ticket of that
// request; only the refusal or the answer of the request holding the current ticket fills it, so
// neither a manager's own trade on the account nor the late answer of an earlier request does.
//
// Writers run on the main thread; the command thread polls WasReceived and then reads the result.
// The result is always stored before the flag.
//
// "Query processing" (176) to a request the thread named with Expect enters that request in the
// console's record of held requests, even when the thread no longer waits for it (the server holds
// it all the same); HeldID then tells the entry.

#include "NetworkLayer/Unit_CallbackedMessage.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <mutex>

class TAutoTradingAnswerSlot {
public:
    // A new ticket for the request about to be queued; the slot forgets any earlier one and clears
    // its flag.
    quint64 Await();
    // Fills the slot when Ticket is the one it waits for and it has not been filled for it yet;
    // true when it did.
    bool Deliver(quint64 Ticket, TRequestResult Result);
    // Forgets the awaited request and clears the flag.
    void Clear();
    // Main thread: what the next request (the one Await is called for next) fixes: its code, its
    // account and its HeldFixedText.
    void Expect(int RequestCode, int TraderID, const QString& Fixed);
    // The record's entry of the last request answered "Query processing"; 0 for none.
    quint64 HeldID() const { return FHeldID.load(std::memory_order_acquire); }

    bool TradeOperationResultWasReceived() const { return FReceived.load(std::memory_order_acquire); }
    TRequestResult TradeOperationResult() const { return FResult.load(std::memory_order_acquire); }
    // The ticket waited for; 0 for none.
    quint64 AwaitedTicket() const { return FAwaited.load(std::memory_order_acquire); }

private:
    std::mutex FWriteLock; // Await and Deliver are one step each
    std::atomic<quint64> FNextTicket{0};
    std::atomic<quint64> FAwaited{0};
    std::atomic<TRequestResult> FResult{rrSuccess};
    std::atomic<bool> FReceived{false};
    std::atomic<quint64> FHeldID{0};
    // Main thread only: what the next and the awaited request fix.
    struct TExpected {
        int RequestCode = 0;
        int TraderID = 0;
        QString Fixed;
    };
    TExpected FNext;
    TExpected FExpected;
    quint64 FExpectedTicket = 0;
};
