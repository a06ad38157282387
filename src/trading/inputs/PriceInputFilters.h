#pragma once

// The key filters of price spin edits and money edits (TSpinEditActions, MoneyEditKeyDown,
// MoneyEditKeyPress, PasteMoneyText) and the test of the paste guard of price edits. Like the other
// filters they work on the edit's state; the widget glue (trading/inputs) hands it over and writes
// the result back.

#include "ClientLayer/KelmTypes.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QtCore/qnamespace.h>

namespace Structure {
class TSymbol;
}

// The precision and increment a price edit takes from its symbol.
struct TPriceEditPrecision {
    int Precision = 0;
    double IncrementFloat = 0;
};
TPriceEditPrecision SetSpinEditPrecision(const Structure::TSymbol* Symbol);

// The shared key handlers of price spin edits. Key-down takes a Qt key code and clears it (0) to
// refuse it; key-press takes the typed character and clears it.
class TSpinEditActions {
public:
    TSpinEditActions() = delete;
    static void PriceSpinEditKeyDown(const TNumericEditState& Edit, int& Key, Qt::KeyboardModifiers Shift,
                                     const QLocale& Locale = QLocale());
    static void PriceSpinEditKeyPress(const TNumericEditState& Edit, QChar& Key, const QLocale& Locale = QLocale());
};

// The paste guard of price edits (PriceEditPasteProc): a paste passes only when the whole text is a
// number from 0 to 9999999.
bool IsPastablePriceText(const QString& Text, const QLocale& Locale = QLocale());

// Money edits: at most 13 characters before the separator, at most 2 after it, within the edit's
// minimum and maximum.
// Sets the edit's text to the normalised Text when it is such a number; true when it did.
bool PasteMoneyText(TNumericEditState& Edit, const QString& Text, const QLocale& Locale = QLocale());
// Refuses Delete (Key := 0) when the text after it would leave the limits.
void MoneyEditKeyDown(const TNumericEditState& Edit, int& Key, const QLocale& Locale = QLocale());
void MoneyEditKeyPress(TNumericEditState& Edit, QChar& Key, const TClipboardAccess& Clipboard,
                       const QLocale& Locale = QLocale());
