// Deposit, balance-operation and closed-operation requests.

#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/Unit_ServerRequests_Values.h"

using namespace ServerRequestValues;
using namespace Unit_QueryTypes;

namespace {

// Values 2 to 16 of a closed operation, the same for add and change.
void AppendOperationBody(QVariantList& Values, const TOperation& O) {
    // The order here is the layout itself: the list carries no field names, so a value is known
    // only by its position. These 15 values land in places 2 to 16 because both callers put
    // exactly one ID in first. Adding, dropping or moving a field shifts Margin and SpendBonus,
    // which the callers append afterwards, in both requests at once.
    Values << String(O.SymbolName) << Double(O.Volume) << DateTime(O.OpenDate) << DateTime(O.CloseDate)
           << Double(O.OpenPrice) << Double(O.ClosePrice) << Double(O.TakeProfit) << Double(O.StopLoss)
           << Double(O.Swap) << Int32(O.TypeOfClosure) << String(O.OperationType) << Double(O.Profit)
           << Double(O.Commission) << Double(O.QuoteClosePrice) << Double(O.DepositClosePrice);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Deposits and closed operations

void TServerRequests::Broker_ClientMoneyInOut(int ClientID, TDateTime DateOfAction, double Money,
                                              const QString& Comment, quint8 StatusID,
                                              TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                              int RepeatCount) {
    // StatusID already arrives as a quint8, so it needs no enum cast, unlike the status in
    // Broker_ChangeDeposit. The handler is taken by value and moved into Queue, so OnAnswer must
    // not be used after this call; the same holds for the other requests here.
    Queue(1063, 0, {Int32(ClientID), DateTime(DateOfAction), Double(Money), String(Comment), Byte(StatusID)},
          std::move(OnAnswer), Priority, RepeatCount);
}

// Sends the whole deposit record rather than only the changed fields, so the caller must fill all
// six, including the ones that stay as they were. DepositID goes before ClientId; both are Int32,
// so swapping them would still compile.
void TServerRequests::Broker_ChangeDeposit(const TDeposit& Deposit, TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1044, 0,
          {Int32(Deposit.DepositID), Int32(Deposit.ClientId), Double(Deposit.Equity),
           Byte(quint8(Deposit.Status)), DateTime(Deposit.OperationDate), String(Deposit.Comment)},
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_DeleteDeposit(int DepositID, TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1043, 0, {Int32(DepositID)}, std::move(OnAnswer), Priority, RepeatCount);
}

// Builds 18 values: TraderID, the 15 from AppendOperationBody, then Margin and SpendBonus.
// Operation.OperationID is not sent, so whatever the caller left in it has no effect.
void TServerRequests::Broker_AddOperation(const TOperation& Operation, int TraderID,
                                          TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                          int RepeatCount) {
    QVariantList Values{Int32(TraderID)};
    AppendOperationBody(Values, Operation);
    // Margin 17th here, the spent bonus 17th in the change.
    Values << Double(Operation.Margin) << Double(Operation.SpendBonus);
    Queue(1118, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

// Also builds 18 values, but the first is the ID of the operation to change, and no trader ID is
// sent.
void TServerRequests::Broker_ChangeOperation(const TOperation& Operation, TRequestAnswerHandler OnAnswer,
                                             TMessagePriorityTypes Priority, int RepeatCount) {
    QVariantList Values{Int32(Operation.OperationID)};
    AppendOperationBody(Values, Operation);
    // With Margin 100 and SpendBonus 5, this request ends in 5, 100 while Broker_AddOperation ends
    // in 100, 5. Both are Double, so moving this line into the shared helper would swap the two
    // amounts without a type error.
    Values << Double(Operation.SpendBonus) << Double(Operation.Margin);
    Queue(1045, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_DeleteOperation(int OperationID, TRequestAnswerHandler OnAnswer,
                                             TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1042, 0, {Int32(OperationID)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetClientDepositOperations(int ClientID, TRequestAnswerHandler OnAnswer,
                                                 TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2016, 20, {Int32(ClientID)}, std::move(OnAnswer), Priority, RepeatCount);
}

// Sends the client and the period, and for a trader request one Boolean more. The two flags come
// after RepeatCount in the parameter list, so a caller that sets them has to pass the priority and
// repeat count too.
void TServerRequests::GetOperationHistory(int ClientID, TDateTime StartDate, TDateTime FinishDate,
                                          TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                          int RepeatCount, bool IsTraderRequest, bool IsAlgoRequest) {
    QVariantList Values{Int32(ClientID), DateTime(StartDate), DateTime(FinishDate)};
    // The length of the list depends on this flag: three values without it, four with it.
    // IsAlgoRequest is ignored when IsTraderRequest is false, and IsTraderRequest itself is never
    // sent.
    if (IsTraderRequest)
        Values << Boolean(IsAlgoRequest);
    Queue(2011, 21, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetClientExecutedOrders(int ClientID, TRequestAnswerHandler OnAnswer,
                                              TMessagePriorityTypes Priority, int RepeatCount,
                                              bool IsTraderRequest, bool IsAlgoRequest) {
    QVariantList Values{Int32(ClientID)};
    // Same rule as in GetOperationHistory: one value for a non-trader request, two for a trader
    // request, even when IsAlgoRequest is false.
    if (IsTraderRequest)
        Values << Boolean(IsAlgoRequest);
    Queue(2024, 37, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetAllOperations(int BrokerId, TRequestAnswerHandler OnAnswer,
                                              TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1079, 39, {Int32(BrokerId)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetAllDeposits(int BrokerId, TRequestAnswerHandler OnAnswer,
                                            TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1080, 40, {Int32(BrokerId)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetAllExecutedLimitOrders(int BrokerId, TRequestAnswerHandler OnAnswer,
                                                       TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1081, 41, {Int32(BrokerId)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetAllHedgeOperations(TRequestAnswerHandler OnAnswer,
                                                   TMessagePriorityTypes Priority, int RepeatCount) {
    // There is no ID to pass, so cMaxIntFiller takes the single Int32 place.
    // Broker_HedgeOperations sends a client ID in that place, under a different request number.
    Queue(1096, 52, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_HedgeOperations(int ClientID, TRequestAnswerHandler OnAnswer,
                                             TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1098, 51, {Int32(ClientID)}, std::move(OnAnswer), Priority, RepeatCount);
}
