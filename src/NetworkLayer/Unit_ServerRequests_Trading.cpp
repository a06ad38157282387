// Trading requests: positions, pending orders, option positions, position recovery.

#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/Unit_ServerRequests_Values.h"

using namespace ServerRequestValues;
using namespace Unit_QueryTypes;

namespace {

// The receiver tells the optional trailing values apart by kind and count: first the
// manager-price flag (where the request has one), then the algorithm identifier.
void AppendManagerPrice(QVariantList& Values, bool IsUseManagerPrice) {
    // A false flag adds nothing, not a false Boolean, so the length of the list is part of the
    // message: OpenPosition sends 14 values with neither optional one, 15 with one of them and 16
    // with both.
    if (IsUseManagerPrice)
        Values << Boolean(true);
}

// Call this last, after AppendManagerPrice where a request has both: the identifier closes the
// list.
void AppendAlgoSyncFuncGUID(QVariantList& Values, const QString& AlgoSyncFuncGUID, bool IsAlgoRequest) {
    // An algorithm request sends its identifier even when it is empty, so its value count does not
    // vary; an ordinary request with an empty identifier leaves it out.
    if (!AlgoSyncFuncGUID.isEmpty() || IsAlgoRequest)
        Values << String(AlgoSyncFuncGUID);
}

} // namespace

// Gathers 14 fixed values, adds the optional tail and queues request 1066. The list carries no
// field names, so order and kinds must stay as they are. LabelField goes out even when empty;
// without it, an identifier would move into its place.
void TServerRequests::OpenPosition(const TOpenPositionParams& Active, TRequestAnswerHandler OnAnswer,
                                   TMessagePriorityTypes Priority, int RepeatCount, bool IsAutotrading,
                                   const QString& AlgoSyncFuncGUID, bool IsAlgoRequest,
                                   bool IsUseManagerPrice) {
    // The record's own IsUseManagerPrice is not what counts: the argument is.
    QVariantList Values{
        Int32(Active.TraderID),         Int32(Active.PositionID),           String(Active.SymbolName),
        Double(Active.Volume),          Byte(quint8(Active.OperationType)), Double(Active.Price),
        Int32(Active.MaxDeviation),     Double(Active.TakeProfit),          Double(Active.StopLoss),
        Boolean(Active.IsClosingOrder), Int32(Active.TakeProfitByPips),     Int32(Active.StopLossByPips),
        Boolean(IsAutotrading),         String(Active.LabelField)};
    // A single optional value is the 15th whichever it is; only its kind, Boolean or String, tells
    // the two apart.
    AppendManagerPrice(Values, IsUseManagerPrice);
    AppendAlgoSyncFuncGUID(Values, AlgoSyncFuncGUID, IsAlgoRequest);
    // OnAnswer is given up here with std::move, so nothing after this call may use it.
    // IsAlgoRequest is passed on as well as steering the identifier above.
    Queue(1066, 0, Values, std::move(OnAnswer), Priority, RepeatCount, IsAlgoRequest);
}

// Request 1039 has ten fixed values, and Volume comes before SymbolName here, the reverse of
// OpenPosition, so the two lists are not interchangeable.
void TServerRequests::ClosePosition(int ClientID, int PositionID, double Volume, const QString& SymbolName,
                                    quint8 PositionType, double ClosePrice, int MaxDeviation,
                                    double TakeProfit, double StopLoss, TRequestAnswerHandler OnAnswer,
                                    TMessagePriorityTypes Priority, int RepeatCount, bool IsAutotrading,
                                    const QString& AlgoSyncFuncGUID, bool IsAlgoRequest,
                                    bool IsUseManagerPrice) {
    QVariantList Values{Int32(ClientID),    Int32(PositionID),     Double(Volume),      String(SymbolName),
                        Byte(PositionType), Double(ClosePrice),    Int32(MaxDeviation), Double(TakeProfit),
                        Double(StopLoss),   Boolean(IsAutotrading)};
    // The tenth fixed value, IsAutotrading, is a Boolean too and is sent whether true or false.
    // That keeps the manager-price flag in eleventh place, where the two cannot be confused.
    AppendManagerPrice(Values, IsUseManagerPrice);
    AppendAlgoSyncFuncGUID(Values, AlgoSyncFuncGUID, IsAlgoRequest);
    Queue(1039, 0, Values, std::move(OnAnswer), Priority, RepeatCount, IsAlgoRequest);
}

// Request 1067 has eight fixed values and no manager-price flag, so a ninth value can only be the
// identifier. LabelField is also a String and must therefore be sent even when empty.
void TServerRequests::OpenPendingOrder(const TPendingOrderParams& LimitOrder, TRequestAnswerHandler OnAnswer,
                                       TMessagePriorityTypes Priority, int RepeatCount,
                                       const QString& AlgoSyncFuncGUID, bool IsAlgoRequest) {
    // The order type carries the side: OperationType is not sent.
    QVariantList Values{Int32(LimitOrder.TraderID),    Byte(quint8(LimitOrder.OrderType)),
                        String(LimitOrder.SymbolName), Double(LimitOrder.Volume),
                        Double(LimitOrder.Price),      Double(LimitOrder.TakeProfit),
                        Double(LimitOrder.StopLoss),   String(LimitOrder.LabelField)};
    AppendAlgoSyncFuncGUID(Values, AlgoSyncFuncGUID, IsAlgoRequest);
    Queue(1067, 0, Values, std::move(OnAnswer), Priority, RepeatCount, IsAlgoRequest);
}

// The order is named by the separate OrderNumber argument. Unlike OpenPendingOrder, request 2008
// carries OperationType beside OrderType and leaves LabelField out, so a new label in the record
// has no effect here.
void TServerRequests::ChangePendingOrder(int OrderNumber, const TPendingOrderParams& LimitOrder,
                                         TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                         int RepeatCount, const QString& AlgoSyncFuncGUID,
                                         bool IsAlgoRequest) {
    // The quint8 casts keep only the low eight bits, so order and operation types must stay within
    // 0 to 255.
    QVariantList Values{Int32(LimitOrder.TraderID),         Int32(OrderNumber),
                        Byte(quint8(LimitOrder.OrderType)), String(LimitOrder.SymbolName),
                        Double(LimitOrder.Volume),          Byte(quint8(LimitOrder.OperationType)),
                        Double(LimitOrder.Price),           Double(LimitOrder.TakeProfit),
                        Double(LimitOrder.StopLoss)};
    AppendAlgoSyncFuncGUID(Values, AlgoSyncFuncGUID, IsAlgoRequest);
    Queue(2008, 0, Values, std::move(OnAnswer), Priority, RepeatCount, IsAlgoRequest);
}

void TServerRequests::DeleteDelayedOrder(int ClientID, int OrderNumber, TRequestAnswerHandler OnAnswer,
                                         TMessagePriorityTypes Priority, int RepeatCount,
                                         const QString& AlgoSyncFuncGUID, bool IsAlgoRequest) {
    QVariantList Values{Int32(ClientID), Int32(OrderNumber)};
    AppendAlgoSyncFuncGUID(Values, AlgoSyncFuncGUID, IsAlgoRequest);
    Queue(2009, 0, Values, std::move(OnAnswer), Priority, RepeatCount, IsAlgoRequest);
}

// Both IDs travel as Double, unlike the Int32 IDs of the open and close requests; a double holds
// whole numbers exactly up to 2^53. All ten values are sent on each call, with no optional tail.
void TServerRequests::Broker_ChangePosition(double PositionID, double TargetClientID, double TakeProfit,
                                            double StopLoss, TRequestAnswerHandler OnAnswer,
                                            TMessagePriorityTypes Priority, int RepeatCount, double Volume,
                                            double OpenPrice, TDateTime OpenDate, double Commisson,
                                            double Swap, bool IsAdjustMargin) {
    Queue(1125, 0,
          {Double(PositionID), Double(TargetClientID), Double(TakeProfit), Double(StopLoss), Double(Volume),
           Double(OpenPrice), DateTime(OpenDate), Double(Commisson), Double(Swap), Boolean(IsAdjustMargin)},
          std::move(OnAnswer), Priority, RepeatCount);
}

// Sends the same first four values as Broker_ChangePosition, but under request 2027 and with the
// identifier tail in place of the other six.
void TServerRequests::Client_ChangePosition(double PositionID, double TargetClientID, double TakeProfit,
                                            double StopLoss, TRequestAnswerHandler OnAnswer,
                                            TMessagePriorityTypes Priority, int RepeatCount,
                                            const QString& AlgoSyncFuncGUID, bool IsAlgoRequest) {
    QVariantList Values{Double(PositionID), Double(TargetClientID), Double(TakeProfit), Double(StopLoss)};
    AppendAlgoSyncFuncGUID(Values, AlgoSyncFuncGUID, IsAlgoRequest);
    Queue(2027, 0, Values, std::move(OnAnswer), Priority, RepeatCount, IsAlgoRequest);
}

void TServerRequests::CloseOptionPosition(int ClientID, int PositionID, TRequestAnswerHandler OnAnswer,
                                          TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2066, 0, {Int32(ClientID), Int32(PositionID)}, std::move(OnAnswer), Priority, RepeatCount);
}

// The values are identical to those of CloseOptionPosition, so the request code alone, 2078
// against 2066, tells the two operations apart.
void TServerRequests::DeleteOptionPosition(int ClientID, int PositionID, TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2078, 0, {Int32(ClientID), Int32(PositionID)}, std::move(OnAnswer), Priority, RepeatCount);
}

// The start date goes first. Both values have the same kind, so swapped dates could not be noticed
// by kind or count.
void TServerRequests::Broker_RecoverAssets(TDateTime StartDate, TDateTime FinishDate,
                                           TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                           int RepeatCount) {
    Queue(1046, 0, {DateTime(StartDate), DateTime(FinishDate)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_RecoverToPosition(int OperationID, TRequestAnswerHandler OnAnswer,
                                               TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1058, 0, {Int32(OperationID)}, std::move(OnAnswer), Priority, RepeatCount);
}
