// Decoders whose families are not written yet: they read nothing and change nothing.
// Each family moves its decoders out of here into a file of its own.

#include "NetworkLayer/messages/ServerMessages.h"

// --- History, reports, groups, managers, settings, monitor (to be written) ---
void TServerMessages::messMainSettings(TBaseMessage&) {}
void TServerMessages::messAllHistoryOperation(TBaseMessage&) {}
void TServerMessages::mesHistoryDeposit(TBaseMessage&) {}
void TServerMessages::mesHistoryOperation(TBaseMessage&) {}
void TServerMessages::mesHistoryDelayedOrders(TBaseMessage&) {}
void TServerMessages::MessPartOfHistoryOperations(TBaseMessage&) {}
void TServerMessages::messPaginationHistoryOperation(TBaseMessage&) {}
void TServerMessages::messGroupDeleted(TBaseMessage&) {}
void TServerMessages::messGroupInfo(TBaseMessage&) {}
void TServerMessages::MesRights(TBaseMessage&) {}
void TServerMessages::MessBrokerList(TBaseMessage&) {}
void TServerMessages::MessGroupList(TBaseMessage&) {}
void TServerMessages::messBrokersGroups(TBaseMessage&) {}
void TServerMessages::messGroupsSums(TBaseMessage&) {}
void TServerMessages::messAccountsSums(TBaseMessage&) {}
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
void TServerMessages::ChangeGroups() {}

// --- Reference lists, options, quotes and the risk desk (to be written) ---
void TServerMessages::ProcessOptionsSettings(TBaseMessage&) {}
void TServerMessages::ProcessTraderOptionPositions(TBaseMessage&) {}
void TServerMessages::ProcessOptionDeals(TBaseMessage&) {}
void TServerMessages::ProcessRiskDeskOptionDeals(TBaseMessage&) {}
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
