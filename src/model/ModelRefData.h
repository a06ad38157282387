#pragma once

// What the model reads of the process-wide reference tables (server symbol list, symbol groups,
// trading time). Each call holds the table (and its lock) only for its own duration and answers
// the neutral value when the table or the name is missing.

#include "ClientLayer/all_codes_Unit.h"
#include "model/Unit_QueryTypes.h"

#include <QHash>
#include <QString>

#include <memory>

class TSymbolGroup;

namespace Structure {

// Digits and last bid of a symbol of the server symbol list (exact name); False when unknown.
bool ServerSymbolQuote(const QString& SymbolName, int& Digits, double& LastBid);
// Digits of a symbol of the server symbol list; False when unknown.
bool ServerSymbolDigits(const QString& SymbolName, int& Digits);
// Position of the symbol in the server symbol list; -1 when unknown.
int ServerSymbolIndex(const QString& SymbolName);
// The position of every symbol of the server symbol list by its name (the first of a name), read at
// once: for work that asks for many positions.
QHash<QString, int> ServerSymbolIndexes();
// The coverage margin strategy of a symbol; Default when unknown.
Unit_QueryTypes::TSymbolCoverageMarginStrategy
ServerCoverageMarginStrategy(const QString& SymbolName,
                             Unit_QueryTypes::TSymbolCoverageMarginStrategy Default);
// Whether the symbol trades at Time; False for an unknown symbol or group.
bool ServerSymbolTradeTime(const QString& SymbolName, TDateTime Time);
// The symbol group of that ID in the global symbol groups, or none.
std::shared_ptr<TSymbolGroup> SymbolGroupByID(int GroupID);
// The name of the symbol group of that ID; Known tells whether such a group exists.
QString SymbolGroupNameByID(int GroupID, bool* Known = nullptr);

} // namespace Structure
