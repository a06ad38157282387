// Decoders whose families are not written yet: they read nothing and change nothing.
// Each family moves its decoders out of here into a file of its own.

#include "NetworkLayer/messages/ServerMessages.h"

// --- Accounts, online state, orders and positions (to be written) ---
void TServerMessages::messClientsOnlineCount(TBaseMessage&) {}
void TServerMessages::messDatabasesState(TBaseMessage&) {}
void TServerMessages::MesGetAllTradersIDs(TBaseMessage&) {}
void TServerMessages::ProcessAllTradersIDs(TBaseMessage&) {}
void TServerMessages::MesGetClientData(TBaseMessage&) {}
void TServerMessages::ProcessOnlineClients(TBaseMessage&) {}
void TServerMessages::MesOpenAccount(TBaseMessage&) {}
void TServerMessages::MesClientConnectionChange(TBaseMessage&) {}
void TServerMessages::messClientDeleted(TBaseMessage&) {}
void TServerMessages::messClientsDeleted(TBaseMessage&) {}
void TServerMessages::MesRestoredAccounts(TBaseMessage&) {}
void TServerMessages::MesArchivedAccounts(TBaseMessage&) {}
void TServerMessages::MesRestoredGroups(TBaseMessage&) {}
void TServerMessages::MesArchivedGroups(TBaseMessage&) {}
void TServerMessages::MesPendingOrder(TBaseMessage&) {}
void TServerMessages::MesPendingOrders(TBaseMessage&) {}
void TServerMessages::MesBrokerGetClients(TBaseMessage&) {}
void TServerMessages::messRelinkTrader(TBaseMessage&) {}
void TServerMessages::MesPaginationBrokerGetClients(TBaseMessage&) {}
void TServerMessages::MesTraderTradePositions(TBaseMessage&) {}
void TServerMessages::MesAllTraderTradePositions(TBaseMessage&) {}
void TServerMessages::MessPaginationBrokerGetPositions(TBaseMessage&) {}
void TServerMessages::MessPaginationBrokerGetHedgePositions(TBaseMessage&) {}
void TServerMessages::RequestNextTradersPage() {}

// --- Reference lists, options, quotes and the risk desk (to be written) ---
void TServerMessages::ProcessOptionsSettings(TBaseMessage&) {}
void TServerMessages::ProcessTraderOptionPositions(TBaseMessage&) {}
void TServerMessages::ProcessOptionAliasTypeNames(TBaseMessage&) {}
void TServerMessages::messHedgedAssets(TBaseMessage&) {}
void TServerMessages::messAllHedgedAssets(TBaseMessage&) {}
void TServerMessages::messAllDataFeeds(TBaseMessage&) {}
void TServerMessages::messAllowedIPDiapason(TBaseMessage&) {}
void TServerMessages::messJournalFilesInfo(TBaseMessage&) {}
void TServerMessages::messGetHolidays(TBaseMessage&) {}
void TServerMessages::messAddSymbol(TBaseMessage&) {}
void TServerMessages::messDeleteSymbol(TBaseMessage&) {}
void TServerMessages::ProcessAddOptionSettings(TBaseMessage&) {}
void TServerMessages::ProcessChangeOptionSettings(TBaseMessage&) {}
void TServerMessages::ProcessDeleteOptionSettings(TBaseMessage&) {}
void TServerMessages::ProcessAllOptionPositions(TBaseMessage&) {}
void TServerMessages::MessSymbolsList(TBaseMessage&) {}
void TServerMessages::messSymbolGroups(TBaseMessage&) {}
void TServerMessages::messSymbolHedgeParams(TBaseMessage&) {}
void TServerMessages::ProcessArchiveUpdateLog(TBaseMessage&) {}
void TServerMessages::ProcessArchiveImportLog(TBaseMessage&) {}
void TServerMessages::ProcessRiskDeskAccounts(TBaseMessage&) {}
void TServerMessages::ProcessRiskDeskSymbols(TBaseMessage&) {}
void TServerMessages::ProcessCoverageState(TBaseMessage&) {}
void TServerMessages::ProcessPrototypeServers(TBaseMessage&) {}
void TServerMessages::ProcessAddPtototypeServer(TBaseMessage&) {}
void TServerMessages::ProcessingMessGroupOperation(TBaseMessage&, TGroupOperationType) {}
void TServerMessages::UpdateJournalFilesInfo(const Unit_QueryTypes::TJournalFileData&) {}
