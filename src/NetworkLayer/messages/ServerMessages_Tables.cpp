// The two tables of the dispatchers: which decoder reads which message code, and what becomes of
// the answer of each request that carries data.

#include "NetworkLayer/messages/ServerMessages.h"

#include <algorithm>
#include <iterator>

namespace {

using M = TServerMessages;
// The decoder's name is written once and gives both the text and the member pointer, so the two
// cannot drift apart, and a name that TServerMessages lacks does not compile. ROW(1,
// messClientsOnlineCount) becomes { 1, "messClientsOnlineCount", &M::messClientsOnlineCount }. One
// decoder may stand in several rows: messAllHistoryOperation serves codes 10 and 39, so a change
// to it touches both.
#define ROW(Code, Decoder)                                                                                   \
    { Code, #Decoder, &M::Decoder }

// Sorted by code. The dispatcher itself handles 28 (server information), 29 (server command),
// 43 (deferred result), 78 (close-position result), 152 and 154 (group operations).
const TMessageDecoderEntry MessageDecoders[] = {
    ROW(1, messClientsOnlineCount),
    ROW(2, messMaxClientsInSession),
    ROW(3, messTotalConnections),
    ROW(4, messMarketState),
    ROW(5, messQuoteArchiveState),
    ROW(6, messDatabasesState),
    ROW(7, messMonitorParameters),
    ROW(8, ProcessAllTradersIDs),
    ROW(9, messBrokerDeleted),
    ROW(10, messAllHistoryOperation),
    ROW(11, messServerTime),
    ROW(12, messGroupDeleted),
    ROW(13, messNewGroup),
    ROW(16, MesTraderTradePositions),
    ROW(17, MessSymbolsList),
    ROW(18, MesPendingOrder),
    ROW(19, MesGetClientData),
    ROW(20, mesHistoryDeposit),
    ROW(21, mesHistoryOperation),
    ROW(24, ProcessOnlineClients),
    ROW(26, MesOpenAccount),
    ROW(30, MesClientConnectionChange),
    ROW(31, MesAllTraderTradePositions),
    ROW(32, MesPendingOrders),
    ROW(33, messClientDeleted),
    ROW(34, messBrokerData),
    ROW(35, messGroupInfo),
    ROW(36, MesRights),
    ROW(37, mesHistoryDelayedOrders),
    ROW(39, messAllHistoryOperation),
    ROW(44, MesBrokerGetClients),
    ROW(45, MessBrokerList),
    ROW(46, MessGroupList),
    ROW(47, messBrokersGroups),
    ROW(49, messHedgedAssets),
    ROW(50, messAllHedgedAssets),
    ROW(53, messSymbolHedgeParams),
    ROW(54, messGroupsSums),
    ROW(55, messRelinkTrader),
    ROW(56, messAccountsSums),
    ROW(57, messMainSettings),
    ROW(59, messAllDataFeeds),
    ROW(60, messAllowedIPDiapason),
    ROW(62, messBrokerGroups),
    ROW(68, messClientsDeleted),
    ROW(70, messJournalFilesInfo),
    ROW(73, messSymbolGroups),
    ROW(74, messGetHolidays),
    ROW(76, messAddSymbol),
    ROW(77, messDeleteSymbol),
    ROW(108, ProcessAddOptionSettings),
    ROW(109, ProcessChangeOptionSettings),
    ROW(110, ProcessOptionsSettings),
    ROW(111, ProcessDeleteOptionSettings),
    ROW(112, ProcessTraderOptionPositions),
    ROW(113, ProcessOptionDeals),
    ROW(115, ProcessAllOptionPositions),
    ROW(116, ProcessArchiveUpdateLog),
    ROW(117, ProcessArchiveImportLog),
    ROW(119, ProcessOptionAliasTypeNames),
    ROW(120, ProcessOptionAliasTypeNames),
    ROW(130, MesRestoredAccounts),
    ROW(131, MesArchivedAccounts),
    ROW(134, MesRestoredGroups),
    ROW(135, MesArchivedGroups),
    ROW(138, ProcessCoverageState),
    ROW(140, MesPaginationBrokerGetClients),
    ROW(141, MessPartOfHistoryOperations),
    ROW(142, MessPaginationBrokerGetPositions),
    ROW(143, MessPaginationBrokerGetHedgePositions),
    ROW(144, messAllHedgedAssets),
    ROW(145, messPaginationHistoryOperation),
    ROW(146, messPaginationAccountsSums),
    ROW(148, ProcessPrototypeServers),
    ROW(149, messAccountsSums),
    ROW(153, MesBrokerGetClients),
    ROW(1150, MesPaginationBrokerGetClients),
};
#undef ROW

// The row names its decoder itself and does not depend on MessageDecoders: answer 114 of request
// 1111 has no row there, yet ProcessOptionDeals is found through this entry. DECODE(1048, 60,
// messAllowedIPDiapason, mptMiddle, 3) gives request 1048, answer code 60, the action arDecode,
// the decoder's name and pointer, middle priority and 3 tries.
#define DECODE(Request, Answer, Decoder, Priority, Tries)                                                    \
    { Request, Answer, arDecode, #Decoder, &M::Decoder, Priority, Tries }
// Name and decoder are null here, so the action must be looked at before the pointer is used. The
// answer code is what leads on to a decoder: 34, the answer of request 1076, has the row
// messBrokerData in MessageDecoders. Codes 40, 41, 147 and 150 have no row in that table, and
// FindMessageDecoder returns null for them.
#define DISPATCH(Request, Answer, Priority, Tries)                                                           \
    { Request, Answer, arDispatch, nullptr, nullptr, Priority, Tries }
// Holds the same null name and decoder as a DISPATCH row, so only arNone tells the two kinds
// apart. The answer code, priority and tries are still filled in for whoever issues the request.
#define OWN(Request, Answer, Priority, Tries)                                                                \
    { Request, Answer, arNone, nullptr, nullptr, Priority, Tries }

// Sorted by request code. Tries 0: a failure is not sent again. A decoder runs on the answer of a
// success (1071 and 1153 on every verdict, 1111, 1120 to 1122 also hand the answer on).
const TRequestAnswerEntry RequestAnswers[] = {
    DECODE(1048, 60, messAllowedIPDiapason, mptMiddle, 3),
    DECODE(1052, 59, messAllDataFeeds, mptMiddle, 3),
    DECODE(1071, 24, ProcessOnlineClients, mptHigh, 0),
    DECODE(1073, 31, MesAllTraderTradePositions, mptHigh, 3),
    DECODE(1074, 32, MesPendingOrders, mptHigh, 3),
    DISPATCH(1076, 34, mptHigh, 0),
    DISPATCH(1077, 35, mptHigh, 0),
    DISPATCH(1079, 39, mptHigh, 0),
    DISPATCH(1080, 40, mptHigh, 0),
    DISPATCH(1081, 41, mptHigh, 0),
    DISPATCH(1087, 45, mptHigh, 0),
    DISPATCH(1088, 46, mptHigh, 0),
    DISPATCH(1092, 47, mptHigh, 0),
    DISPATCH(1094, 53, mptHigh, 0),
    DISPATCH(1095, 50, mptHigh, 0),
    DISPATCH(1101, 56, mptHigh, 0),
    DISPATCH(1102, 10, mptHigh, 0),
    DECODE(1103, 8, ProcessAllTradersIDs, mptHigh, 3),
    DECODE(1104, 44, MesBrokerGetClients, mptHigh, 0),
    DECODE(1105, 7, messMonitorParameters, mptMiddle, 3),
    DECODE(1107, 57, messMainSettings, mptMiddle, 3),
    DECODE(1111, 114, ProcessOptionDeals, mptHigh, 0),
    DISPATCH(1112, 115, mptHigh, 1),
    DECODE(1120, 121, ProcessRiskDeskOptionDeals, mptHigh, 0),
    DECODE(1121, 122, ProcessRiskDeskAccounts, mptHigh, 0),
    DECODE(1122, 123, ProcessRiskDeskSymbols, mptHigh, 0),
    DECODE(1151, 44, MesAllTraderTradePositions, mptHigh, 0),
    DECODE(1152, 32, MesPendingOrders, mptHigh, 0),
    DECODE(1153, 24, ProcessOnlineClients, mptHigh, 0),
    DISPATCH(1154, 141, mptHigh, 0),
    DECODE(1155, 142, MessPaginationBrokerGetPositions, mptHigh, 0),
    DECODE(1156, 143, MessPaginationBrokerGetHedgePositions, mptHigh, 0),
    DISPATCH(1157, 144, mptHigh, 0),
    DISPATCH(1159, 145, mptHigh, 0),
    DISPATCH(1160, 146, mptHigh, 0),
    DISPATCH(2011, 21, mptHigh, 0),
    OWN(2012, 28, mptMiddle, 1), // server information, read by the answer handler
    DECODE(2014, 16, MesTraderTradePositions, mptHigh, 3),
    DECODE(2015, 18, MesPendingOrder, mptHigh, 3),
    DISPATCH(2016, 20, mptHigh, 0),
    DECODE(2022, 36, MesRights, mptHigh, 3),
    DECODE(2023, 17, MessSymbolsList, mptHigh, 1),
    DISPATCH(2024, 37, mptHigh, 0),
    OWN(2029, 63, mptHigh, 1), // only re-issued: its answer is not read
    DECODE(2036, 73, messSymbolGroups, mptHigh, 1),
    DECODE(2038, 74, messGetHolidays, mptHigh, 1),
    DECODE(2061, 110, ProcessOptionsSettings, mptHigh, 1),
    DISPATCH(2063, 113, mptHigh, 0),
    DECODE(2064, 11, messServerTime, mptHigh, 1),
    DECODE(2067, 119, ProcessOptionAliasTypeNames, mptHigh, 1),
    DECODE(2090, 2090, ProcessAddPtototypeServer, mptHigh, 0),
    DECODE(2093, 148, ProcessPrototypeServers, mptHigh, 0),
    DISPATCH(2095, 147, mptHigh, 1),
    DISPATCH(2097, 150, mptHigh, 1),
};
#undef DECODE
#undef DISPATCH
#undef OWN

// Binary search shared by both tables; Key picks the member that holds the code. The array is
// taken by reference, so N comes from its type and no row count can go stale. The rows must ascend
// by that member: one put out of order raises no error, but lookups may then miss it or its
// neighbours. Of two rows with the same code only the first would be found.
template <class T, std::size_t N> const T* FindByCode(const T (&Table)[N], int Code, int T::*Key) {
    // The comparison takes a row on the left and a bare code on the right, the order in which
    // lower_bound calls it, so no dummy row has to be built for the search.
    const T* Found = std::lower_bound(std::begin(Table), std::end(Table), Code,
                                      [Key](const T& Row, int C) { return Row.*Key < C; });
    // The search stops at the first row not below Code, which need not be a match: 14 stops at the
    // row of 16 and gives null. A code above the last row, such as 2000 among the decoders, stops
    // at the end, so that test must come before the row is read.
    return Found != std::end(Table) && (*Found).*Key == Code ? Found : nullptr;
}

} // namespace

// Null means that the table has no row for the code, which is also so for the codes the dispatcher
// handles itself, such as 28 or 43.
const TMessageDecoderEntry* FindMessageDecoder(int Code) {
    return FindByCode(MessageDecoders, Code, &TMessageDecoderEntry::Code);
}

// Gives the whole table for walking through, in ascending order of code. The rows are constant and
// live as long as the program, so the caller frees nothing.
const TMessageDecoderEntry* MessageDecoderTable(int& Count) {
    Count = int(std::size(MessageDecoders));
    // The array turns into a pointer to its first row here and loses its length, which is why
    // Count is handed out beside it.
    return MessageDecoders;
}

const TRequestAnswerEntry* FindRequestAnswer(int RequestCode) {
    // Only the request code can be the key: the answer codes are not in order (60, 59, 24 in the
    // first rows) and repeat, 24 standing for both 1071 and 1153.
    return FindByCode(RequestAnswers, RequestCode, &TRequestAnswerEntry::RequestCode);
}

// Rows come in ascending order of request code; Count is overwritten, whatever it held before.
const TRequestAnswerEntry* RequestAnswerTable(int& Count) {
    Count = int(std::size(RequestAnswers));
    return RequestAnswers;
}
