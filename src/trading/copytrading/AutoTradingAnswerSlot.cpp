/*
 * Pairs a trade request with its one answer by ticket. Expect sets down what the coming request
 * fixes, Await ties that to a new ticket, and Deliver fills the slot for the current ticket only,
 * after entering a held request in the record. Writers take the lock, while readers poll the
 * atomics without it.
 */
#include "trading/copytrading/AutoTradingAnswerSlot.h"

#include "windows/HeldRequests.h"

#include <optional>
#include <utility>

quint64 TAutoTradingAnswerSlot::Await() {
    std::lock_guard<std::mutex> Guard(FWriteLock);
    const quint64 Ticket = FNextTicket.fetch_add(1) + 1;
    // An expectation serves one request: without a new Expect the code is 0 and the ticket cannot
    // enter anything in the record.
    FExpected = std::exchange(FNext, {});
    FExpectedTicket = FExpected.RequestCode != 0 ? Ticket : 0;
    FHeldID.store(0, std::memory_order_release);
    FAwaited.store(Ticket, std::memory_order_release);
    FReceived.store(false, std::memory_order_release);
    return Ticket;
}

void TAutoTradingAnswerSlot::Expect(int RequestCode, int TraderID, const QString& Fixed) {
    std::lock_guard<std::mutex> Guard(FWriteLock);
    FNext = {RequestCode, TraderID, Fixed};
}

bool TAutoTradingAnswerSlot::Deliver(quint64 Ticket, TRequestResult Result) {
    std::optional<TExpected> Holds;
    {
        std::lock_guard<std::mutex> Guard(FWriteLock);
        // FExpectedTicket is compared, not FAwaited: Clear leaves it alone, so a 176 that arrives
        // after Clear is still entered. Zeroing it keeps a second delivery from entering the
        // request twice.
        if (Result == rrQueryProcessing && Ticket != 0 && Ticket == FExpectedTicket) {
            FExpectedTicket = 0;
            Holds = FExpected;
        }
    }
    // In the server's hands, whether or not the thread still waits: entered once. Not under the
    // lock: the record tells its followers at once.
    quint64 Held = 0;
    if (Holds) {
        // Entered where the 176 was read; the copy trading's own from now on.
        THeldRequests& Record = THeldRequests::Instance();
        Held = Record.Delivering();
        if (Held == 0)
            Held = Record.Hold(Holds->RequestCode, Holds->TraderID, Holds->Fixed);
        Record.Describe(Held, Holds->TraderID, Holds->Fixed, QString(), THeldRequest::hsCopyTrading);
    }
    // The lock was released meanwhile, so Clear or Await may have changed the awaited ticket; it
    // is checked only now.
    std::lock_guard<std::mutex> Guard(FWriteLock);
    if (Ticket == 0 || FAwaited.load(std::memory_order_acquire) != Ticket) {
        return false;
    }
    FAwaited.store(0, std::memory_order_release);
    FHeldID.store(Held, std::memory_order_release);
    FResult.store(Result, std::memory_order_release);
    FReceived.store(true, std::memory_order_release);
    return true;
}

void TAutoTradingAnswerSlot::Clear() {
    std::lock_guard<std::mutex> Guard(FWriteLock);
    FAwaited.store(0, std::memory_order_release);
    FReceived.store(false, std::memory_order_release);
}
