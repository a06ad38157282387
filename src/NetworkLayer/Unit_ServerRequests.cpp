/*
 * Turns each call into a numbered message and hands it to the connection's queue without waiting
 * for the server. The request methods differ in their message code, the expected answer code and
 * the values sent; Queue does the rest. It wraps these with the handler, priority and repeat
 * count, asks the send gate, and passes the result to PushRequest, which the connection object
 * implements. OnAnswer runs later, after the method has returned, so whatever it captures must
 * live that long.
 */
#include "NetworkLayer/Unit_ServerRequests.h"

#include "NetworkLayer/ThreadedSymbolsList.h"
#include "NetworkLayer/Unit_ServerRequests_Values.h"

#include "model/Quote.h"

#include <QRandomGenerator>

#include <cmath>
#include <memory>

using namespace ServerRequestValues;
using namespace Unit_QueryTypes;

// ---------------------------------------------------------------------------------------------
// Shared steps

void TServerRequests::Queue(int Code, int AnswerCode, const QVariantList& Values,
                            TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority, int RepeatCount,
                            bool IsAlgoRequest) {
    std::unique_ptr<TBaseMessage> Message;
    // An algo request takes the longer constructor even with no values, since the short one has no
    // place for its flag.
    if (Values.isEmpty() && !IsAlgoRequest)
        Message = std::make_unique<TBaseMessage>(Code);
    else
        Message = std::make_unique<TBaseMessage>(Code, Values, IsAlgoRequest);
    // The request owns the message and this pointer owns the request, so an exception before the
    // push frees both.
    auto Request =
        std::make_unique<TCallbackedMessage>(std::move(Message), std::move(OnAnswer), Priority, RepeatCount, AnswerCode);
    // Kept at the gate, it goes later through this link while the link lives; a link gone frees it unsent.
    const TSendPush Push = [this, Alive = std::weak_ptr<int>(FAlive)](TCallbackedMessage* Later) {
        if (Alive.lock())
            PushRequest(Later);
        else
            delete Later;
    };
    // PushRequest takes ownership, hence release(). When the gate answers false nothing is pushed
    // here, and a request still held by this pointer is freed on return.
    if (PassSendGate(Request, Push))
        PushRequest(Request.release());
}

TDateTime TServerRequests::CurrentDateTime() const {
    return NowAsDateTime();
}

// The global generator may be used from several threads at once, so request methods need no lock
// for it.
qint32 TServerRequests::RandomFiller() {
    // bounded() excludes its limit: 0 .. 2147483646.
    return qint32(QRandomGenerator::global()->bounded(cMaxIntFiller));
}

// Takes the value as it stands, with no time-zone shift: 25570.5 gives 1.5 * 86400 = 129600, and
// 25568.5, before 1970, gives -43200. Rounding matters because most seconds have no exact binary
// day fraction; cutting off could land one second early.
qint64 TServerRequests::DateTimeToUnixSeconds(TDateTime Value) {
    // 25569 = day count of 1 January 1970.
    return std::llround((Value - 25569.0) * 86400.0);
}

// ---------------------------------------------------------------------------------------------
// Initial data, reference lists and link upkeep

void TServerRequests::GetAllDataForManager(TPaginationType PaginationType, TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority, int RepeatCount) {
    // The type travels as one byte, so its enum values must stay within 0..255; 256 would go out
    // as 0.
    Queue(2095, 147, {Byte(quint8(PaginationType))}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetAllDataForLocalPagination(TRequestAnswerHandler OnAnswer,
                                                   TMessagePriorityTypes Priority, int RepeatCount) {
    // Sends the fixed limit 2147483647, a value RandomFiller cannot produce, so this request has
    // the same body each time.
    Queue(2097, 150, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetServerName(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                    int RepeatCount) {
    Queue(2012, 28, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetServerTime(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                    int RepeatCount) {
    // With an empty list Queue builds a message from the code alone, without a value body.
    Queue(2064, 11, {}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Ping(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority, int RepeatCount) {
    // Answer code 0 is what the login passes as well: the result alone answers the request, with
    // no separate answer message to wait for.
    Queue(2025, 0, {Int32(RandomFiller())}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetTradeRules(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                    int RepeatCount) {
    // The value is a fresh random number on each call and carries nothing from the caller.
    Queue(2023, 17, {Int32(RandomFiller())}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetSymbolGroups(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                      int RepeatCount) {
    Queue(2036, 73, {Int32(RandomFiller())}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetHolidays(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                  int RepeatCount) {
    Queue(2038, 74, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetOptionsSettings(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                         int RepeatCount) {
    Queue(2061, 110, {}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetOptionsAliasTypeName(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                              int RepeatCount) {
    Queue(2067, 119, {}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetAllOptionPositions(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                            int RepeatCount) {
    Queue(1112, 115, {}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetLastQuotes(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                    int RepeatCount, bool NotSendQuotes) {
    // The flag goes out as given, with no inversion: true asks for quotes not to be sent.
    Queue(2029, 63, {Boolean(NotSendQuotes)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::SubscriptionToSymbols(const TThreadedSymbolsList& SymbolsList,
                                            TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                            int RepeatCount) {
    // One snapshot sizes and fills the list, so a name added meanwhile cannot leave a gap.
    QVariantList Values;
    AppendStrings(Values, SymbolsList.AsArray());
    // The names are fixed at this point. A symbol added to the list while the request is queued
    // needs another call.
    Queue(2077, 129, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetMarketState(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                     int RepeatCount) {
    // Built like Ping, with a random filler and answer code 0; the message code is what tells the
    // two apart.
    Queue(2026, 0, {Int32(RandomFiller())}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetMarketDepth(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                     int RepeatCount) {
    // The zero byte keeps the list from being empty, so the message carries a one-byte value
    // instead of the code alone.
    Queue(2033, 0, {Byte(0)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetPrototypeServers(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                          int RepeatCount) {
    Queue(2093, 148, {}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::BeginCollectStatistic(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                            int RepeatCount) {
    // Answer code 0 again, so OnAnswer gets only the result of this command; GetStatistic below
    // names an answer message of its own, 125.
    Queue(2073, 0, {}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetStatistic(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                   int RepeatCount) {
    Queue(2074, 125, {}, std::move(OnAnswer), Priority, RepeatCount);
}
