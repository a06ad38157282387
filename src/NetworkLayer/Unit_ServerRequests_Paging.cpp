// Server paging and bulk-load requests.

#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/Unit_ServerRequests_Values.h"

using namespace ServerRequestValues;
using namespace Unit_QueryTypes;

namespace {

// Every page request starts with these four; the sort column and direction travel as Int32
// ordinals, not as Bytes.
QVariantList PageHead(const TPaginationSortSave& P) {
    // Callers append their own filters after these four values, so the first filter is always the
    // fifth value. Adding a value here would shift every page request built on it.
    return {Int32(P.RowCount), Int32(P.CurrentPage), Int32(qint32(P.SortParam)),
            Int32(qint32(P.SortDirection))};
}

// Appends six Booleans in a fixed order, set or not, so the values after them keep their places.
// Both callers put SearchLine directly before this call; the flags do not include the search text.
void AppendSearchFlags(QVariantList& Values, const TSearcFilterServerPagination& S) {
    Values << Boolean(S.ExactMatch) << Boolean(S.IDFilter) << Boolean(S.FullNameFilter)
           << Boolean(S.AddressFilter) << Boolean(S.CommentFilter) << Boolean(S.EmailFilter);
}

// AppendCountedIDs writes into an existing list. This wrapper gives it an empty one, so requests
// whose whole content is a set of IDs can be built inside the Queue call.
QVariantList CountedIDs(const QList<int>& IDs) {
    QVariantList Values;
    AppendCountedIDs(Values, IDs);
    return Values;
}

} // namespace

// Sends 23 values: the page head, 12 filters, the search text and the six search flags. The full
// set goes out even when a filter is not in use, so the caller must leave each unused field at a
// value that means no filtering.
void TServerRequests::Broker_GetPaginationOfTradersData(const TPaginationSortSave& PaginationSort,
                                                        TTableName TableName, TRequestAnswerHandler OnAnswer,
                                                        TMessagePriorityTypes Priority, int RepeatCount) {
    const TFilterServerPagination& F = PaginationSort.FiltrType;
    QVariantList Values = PageHead(PaginationSort);
    Values << Int32(qint32(TableName)) << String(F.GroupName) << Byte(quint8(F.ClientType))
           << DateTime(F.DateFilter.StartDate) << DateTime(F.DateFilter.EndDate)
           << Int32(F.DateFilter.DateComboIndex) << Int32(F.GroupTypeIndex) << Byte(quint8(F.OnlineStatus))
           << Int32(F.Balance) << Int32(F.MoneyOuted) << Int32(F.Profitable) << Int32(F.CoverageCovered)
           << String(PaginationSort.SearcFiltrType.SearchLine);
    AppendSearchFlags(Values, PaginationSort.SearcFiltrType);
    Queue(1150, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

// Sends 16 values: the page head, seven filters and five Booleans for the additional parameters.
// Unlike the traders page, it sends neither a table name nor the search text and flags, so a
// search held in PaginationSort has no effect here.
void TServerRequests::Broker_GetPaginationOfPositionsData(
    const TPaginationSortSave& PaginationSort, TPaginationAdditionalParametersSet AdditionalParameters,
    TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority, int RepeatCount) {
    const TFilterServerPagination& F = PaginationSort.FiltrType;
    QVariantList Values = PageHead(PaginationSort);
    Values << String(F.GroupName) << DateTime(F.DateFilter.StartDate) << DateTime(F.DateFilter.EndDate)
           << Int32(F.DateFilter.DateComboIndex) << Int32(F.GroupTypeIndex) << String(F.SymbolName)
           << Int32(F.OperationTypeCode);
    // Turns the set into five Booleans in this fixed order, one for each parameter whether present
    // or not. A set holding only papSwap gives false, false, false, true, false. Reordering the
    // list would change what each Boolean means without changing the length of the request.
    for (auto Parameter : {papMargin, papTakeProfit, papStopLoss, papSwap, papCommission})
        Values << Boolean(AdditionalParameters.Contains(Parameter));
    Queue(1155, 142, Values, std::move(OnAnswer), Priority, RepeatCount);
}

// Uses only GroupName from the filters, so dates, symbol and search settings in PaginationSort are
// ignored. IsInCurrency closes the list as the sixth value.
void TServerRequests::Broker_GetPaginationOfHedgePositionsData(const TPaginationSortSave& PaginationSort,
                                                               bool IsInCurrency,
                                                               TRequestAnswerHandler OnAnswer,
                                                               TMessagePriorityTypes Priority,
                                                               int RepeatCount) {
    QVariantList Values = PageHead(PaginationSort);
    Values << String(PaginationSort.FiltrType.GroupName) << Boolean(IsInCurrency);
    Queue(1156, 143, Values, std::move(OnAnswer), Priority, RepeatCount);
}

// Sends 11 values. DateComboIndex is used here to choose the end date but is not sent, so the
// server gets just the two dates.
void TServerRequests::Broker_GetPaginationOfOperationsByGroupAndDate(
    const TPaginationSortSave& PaginationSort, TTableName TableName, TRequestAnswerHandler OnAnswer,
    TMessagePriorityTypes Priority, int RepeatCount) {
    const TFilterServerPagination& F = PaginationSort.FiltrType;
    // The first period choice runs up to now: the stored end date is stale by then.
    const TDateTime EndDate = F.DateFilter.DateComboIndex == 0 ? CurrentDateTime() : F.DateFilter.EndDate;
    // EndDate is settled before the list is built, so for period choice 0 the request holds the
    // time of this call, not the time when it is sent or answered. PaginationSort is const and
    // keeps its stored end date.
    QVariantList Values = PageHead(PaginationSort);
    Values << Int32(qint32(TableName)) << String(F.GroupName) << DateTime(F.DateFilter.StartDate)
           << DateTime(EndDate) << Int32(F.GroupTypeIndex) << Int32(F.Pips) << Int32(F.GroupTradeTypeIndex);
    Queue(1159, 145, Values, std::move(OnAnswer), Priority, RepeatCount);
}

// Resembles the traders page, but the layouts are not interchangeable: here DateComboIndex goes
// before the two dates, there it follows them. The end date is sent as stored, together with the
// index, with no replacement by the current time.
void TServerRequests::Broker_GetPaginationAccountsSums(const TPaginationSortSave& PaginationSort,
                                                       TTableName TableName, TRequestAnswerHandler OnAnswer,
                                                       TMessagePriorityTypes Priority, int RepeatCount) {
    const TFilterServerPagination& F = PaginationSort.FiltrType;
    QVariantList Values = PageHead(PaginationSort);
    Values << Int32(qint32(TableName)) << String(F.GroupName) << Int32(F.DateFilter.DateComboIndex)
           << DateTime(F.DateFilter.StartDate) << DateTime(F.DateFilter.EndDate) << Int32(F.GroupTypeIndex)
           << String(PaginationSort.SearcFiltrType.SearchLine);
    AppendSearchFlags(Values, PaginationSort.SearcFiltrType);
    // Has to stay after the search flags: it is the 18th and last value, behind the page head,
    // seven filters and texts, and six Booleans.
    Values << Int32(F.GroupTradeTypeIndex);
    Queue(1160, 146, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetPositionsForIDTraders(const QList<int>& TradersIDs,
                                                      TRequestAnswerHandler OnAnswer,
                                                      TMessagePriorityTypes Priority, int RepeatCount) {
    // The second argument, 44, is the same one Broker_GetPartOfTradersData passes, though the
    // request numbers and the way the lists are built differ.
    Queue(1151, 44, CountedIDs(TradersIDs), std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetOrdersForIDTraders(const QList<int>& TradersIDs,
                                                   TRequestAnswerHandler OnAnswer,
                                                   TMessagePriorityTypes Priority, int RepeatCount) {
    // Shares its second argument, 32, with Broker_GetAllOrders; this request names the traders,
    // that one does not.
    Queue(1152, 32, CountedIDs(TradersIDs), std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetOnlineForIDTraders(const QList<int>& TradersIDs,
                                                   TRequestAnswerHandler OnAnswer,
                                                   TMessagePriorityTypes Priority, int RepeatCount) {
    // Shares its second argument, 24, with Broker_GetOnlineClients, which sends a filler instead
    // of IDs.
    Queue(1153, 24, CountedIDs(TradersIDs), std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetHedgedAssetsForIDTraders(const QList<int>& TradersIDs,
                                                         TRequestAnswerHandler OnAnswer,
                                                         TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1157, 144, CountedIDs(TradersIDs), std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetTradersDataByArrayID(const QList<int>& TradersIDs,
                                                     TRequestAnswerHandler OnAnswer,
                                                     TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1163, 0, CountedIDs(TradersIDs), std::move(OnAnswer), Priority, RepeatCount);
}

// Builds its list by hand because a manager request needs an extra value between the count and the
// IDs, and CountedIDs returns a finished list with no room for it.
void TServerRequests::Broker_GetPartOfTradersData(const QList<int>& TradersIDs,
                                                  TRequestAnswerHandler OnAnswer,
                                                  TMessagePriorityTypes Priority, int RepeatCount,
                                                  bool IsManager) {
    QVariantList Values{Int32(qint32(TradersIDs.size()))};
    // The -1 is not included in the count. For two traders a manager request starts 2, -1 and any
    // other starts 2, with the IDs after that. Adding the -1 before the count or after the IDs
    // would break this layout.
    if (IsManager)
        Values << Int32(-1);
    AppendInt32s(Values, TradersIDs);
    Queue(1104, 44, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetAllAssets(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                          int RepeatCount) {
    // The single value is a Byte here and in Broker_GetAllOrders, whereas Broker_GetOnlineClients
    // and Broker_GetAllHedgedAssets fill their place with an Int32. The two fillers differ in type
    // and should not be exchanged.
    Queue(1073, 31, {Byte(0)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetAllOrders(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                          int RepeatCount) {
    Queue(1074, 32, {Byte(0)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetOnlineClients(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                              int RepeatCount) {
    Queue(1071, 24, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetAllHedgedAssets(TRequestAnswerHandler OnAnswer,
                                                TMessagePriorityTypes Priority, int RepeatCount) {
    // Broker_GetHedgedAssets sends a client ID in this same Int32 place; with no client to name,
    // the filler stands there instead.
    Queue(1095, 50, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetHedgedAssets(int ClientID, TRequestAnswerHandler OnAnswer,
                                             TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1097, 49, {Int32(ClientID)}, std::move(OnAnswer), Priority, RepeatCount);
}
