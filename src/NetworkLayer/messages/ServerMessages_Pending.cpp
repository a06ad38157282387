// Decoders whose families are not written yet: they read nothing and change nothing.
// Each family moves its decoders out of here into a file of its own.

#include "NetworkLayer/messages/ServerMessages.h"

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
