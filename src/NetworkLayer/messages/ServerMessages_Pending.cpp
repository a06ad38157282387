// Decoders whose families are not written yet: they read nothing and change nothing.
// Each family moves its decoders out of here into a file of its own.

#include "NetworkLayer/messages/ServerMessages.h"

// --- Accounts, online state, orders and positions (to be written) ---
void TServerMessages::messClientsOnlineCount(TBaseMessage&) {}
void TServerMessages::messDatabasesState(TBaseMessage&) {}
void TServerMessages::MesGetAllTradersIDs(TBaseMessage&) {}
// Returning without a log line means an ignored message leaves no trace here, unlike the written
// decoders, which log the records they skip.
void TServerMessages::ProcessAllTradersIDs(TBaseMessage&) {}
void TServerMessages::MesGetClientData(TBaseMessage&) {}
void TServerMessages::ProcessOnlineClients(TBaseMessage&) {}
void TServerMessages::MesOpenAccount(TBaseMessage&) {}
void TServerMessages::MesClientConnectionChange(TBaseMessage&) {}
void TServerMessages::messClientDeleted(TBaseMessage&) {}
// No account leaves the main filter through this decoder or the single-account one above, so an
// account the server reports as deleted is not dropped here.
void TServerMessages::messClientsDeleted(TBaseMessage&) {}
void TServerMessages::MesRestoredAccounts(TBaseMessage&) {}
void TServerMessages::MesArchivedAccounts(TBaseMessage&) {}
void TServerMessages::MesRestoredGroups(TBaseMessage&) {}
void TServerMessages::MesArchivedGroups(TBaseMessage&) {}
// Neither this decoder nor the list decoder below touches an account's PendingOrders, so message
// content reaches those lists only through decoders that have a body.
void TServerMessages::MesPendingOrder(TBaseMessage&) {}
void TServerMessages::MesPendingOrders(TBaseMessage&) {}
void TServerMessages::MesBrokerGetClients(TBaseMessage&) {}
void TServerMessages::messRelinkTrader(TBaseMessage&) {}
// The written page decoders finish by passing Mess.PageLoad to the paginator's EndLoad; this one
// makes no such call, so receiving its page does not end a load.
void TServerMessages::MesPaginationBrokerGetClients(TBaseMessage&) {}
void TServerMessages::MesTraderTradePositions(TBaseMessage&) {}
void TServerMessages::MesAllTraderTradePositions(TBaseMessage&) {}
void TServerMessages::MessPaginationBrokerGetPositions(TBaseMessage&) {}
void TServerMessages::MessPaginationBrokerGetHedgePositions(TBaseMessage&) {}
// Takes no message, so it is called for its effect rather than to decode; with an empty body the
// call returns at once and no page is requested.
void TServerMessages::RequestNextTradersPage() {}

// --- History, reports, groups, managers, settings, monitor (to be written) ---
void TServerMessages::messMainSettings(TBaseMessage&) {}
void TServerMessages::messAllHistoryOperation(TBaseMessage&) {}
void TServerMessages::mesHistoryDeposit(TBaseMessage&) {}
void TServerMessages::mesHistoryOperation(TBaseMessage&) {}
void TServerMessages::mesHistoryDelayedOrders(TBaseMessage&) {}
void TServerMessages::MessPartOfHistoryOperations(TBaseMessage&) {}
// As with the other empty page decoder, no record count, current page or end of load reaches the
// paginator from here.
void TServerMessages::messPaginationHistoryOperation(TBaseMessage&) {}
void TServerMessages::messGroupDeleted(TBaseMessage&) {}
void TServerMessages::messGroupInfo(TBaseMessage&) {}
void TServerMessages::MesRights(TBaseMessage&) {}
void TServerMessages::MessBrokerList(TBaseMessage&) {}
void TServerMessages::MessGroupList(TBaseMessage&) {}
void TServerMessages::messBrokersGroups(TBaseMessage&) {}
void TServerMessages::messGroupsSums(TBaseMessage&) {}
void TServerMessages::messAccountsSums(TBaseMessage&) {}
// Receiving this page leaves the paginator as it was, as no counters are set and no load is ended.
void TServerMessages::messPaginationAccountsSums(TBaseMessage&) {}
void TServerMessages::messBrokerDeleted(TBaseMessage&) {}
void TServerMessages::messNewGroup(TBaseMessage&) {}
void TServerMessages::messBrokerData(TBaseMessage&) {}
void TServerMessages::messBrokerGroups(TBaseMessage&) {}
void TServerMessages::messMaxClientsInSession(TBaseMessage&) {}
void TServerMessages::messTotalConnections(TBaseMessage&) {}
void TServerMessages::messMarketState(TBaseMessage&) {}
void TServerMessages::messQuoteArchiveState(TBaseMessage&) {}
void TServerMessages::messMonitorParameters(TBaseMessage&) {}
void TServerMessages::messServerTime(TBaseMessage&) {}
// Has no message to read either; a caller may run it at any point, and the groups stay as they
// are.
void TServerMessages::ChangeGroups() {}
