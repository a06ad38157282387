#pragma once

// What the model reads of the process-wide reference tables (server symbol list, symbol groups,
// trading time). Each call takes the table's own lock for its duration and answers the neutral
// value when the table or the name is missing.

#include "ClientLayer/all_codes_Unit.h"

#include <QString>

class TSymbolGroup;

// Until the server symbol list is merged: its coverage margin strategies.
enum TSymbolCoverageMarginStrategy : std::uint8_t { cmsOff, cmsMax, cms10PercentageOfMin };

namespace Structure {

// Digits and last bid of a symbol of the server symbol list (exact name); False when unknown.
bool ServerSymbolQuote(const QString& SymbolName, int& Digits, double& LastBid);
// Digits of a symbol of the server symbol list; False when unknown.
bool ServerSymbolDigits(const QString& SymbolName, int& Digits);
// Position of the symbol in the server symbol list; -1 when unknown.
int ServerSymbolIndex(const QString& SymbolName);
// The coverage margin strategy of a symbol; Default when unknown.
TSymbolCoverageMarginStrategy ServerCoverageMarginStrategy(const QString& SymbolName,
                                                           TSymbolCoverageMarginStrategy Default);
// Whether the symbol trades at Time; False for an unknown symbol or group.
bool ServerSymbolTradeTime(const QString& SymbolName, TDateTime Time);
// The symbol group of that ID (a reference valid until the groups are rebuilt), or none.
::TSymbolGroup* SymbolGroupByID(int GroupID);
// The name of the symbol group of that ID; Known tells whether such a group exists.
QString SymbolGroupNameByID(int GroupID, bool* Known = nullptr);

} // namespace Structure
