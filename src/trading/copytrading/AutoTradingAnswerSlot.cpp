#include "trading/copytrading/AutoTradingAnswerSlot.h"

quint64 TAutoTradingAnswerSlot::Await() {
    std::lock_guard<std::mutex> Guard(FWriteLock);
    const quint64 Ticket = FNextTicket.fetch_add(1) + 1;
    FAwaited.store(Ticket, std::memory_order_release);
    FReceived.store(false, std::memory_order_release);
    return Ticket;
}

bool TAutoTradingAnswerSlot::Deliver(quint64 Ticket, TRequestResult Result) {
    std::lock_guard<std::mutex> Guard(FWriteLock);
    if (Ticket == 0 || FAwaited.load(std::memory_order_acquire) != Ticket) {
        return false;
    }
    FAwaited.store(0, std::memory_order_release);
    FResult.store(Result, std::memory_order_release);
    FReceived.store(true, std::memory_order_release);
    return true;
}

void TAutoTradingAnswerSlot::Clear() {
    std::lock_guard<std::mutex> Guard(FWriteLock);
    FAwaited.store(0, std::memory_order_release);
    FReceived.store(false, std::memory_order_release);
}
