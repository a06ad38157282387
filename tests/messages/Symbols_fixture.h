#pragma once

// Symbol messages as the server sends them, for the symbol and quote tests.

#include "NetworkLayer/unit_Messaging.h"

#include <QStringList>
#include <QVariantList>

#include <memory>

// One symbol of the symbol list (message 17) in the older 27-value layout, or the 28-value layout
// with the prototype server as an integer text.
QVariantList SymbolListRecord(const QString& Name, bool WithPrototypeServer, int Digits = 5,
                              const QString& QuoteSymbolName = QString(), int SymbolGroupID = 1);
// Message 17: value 0, then one record per name.
std::unique_ptr<TBaseMessage> SymbolListMessage(const QStringList& Names, bool WithPrototypeServer);
