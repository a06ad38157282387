#pragma once

// Money as the console shows it and reads it back: two decimals in the console's locale, cents kept
// at every size a double holds them (well past 10^13), never an exponent. What Format writes, Parse
// reads back to the same cents in the same locale.

#include <QLocale>
#include <QString>

namespace MoneyFormat {

// An amount to the cent with the locale's group separators ("1,234,567.89" in en_US).
QString Format(double Value, const QLocale& Locale = QLocale());
// The same without group separators, for inputs that take keys.
QString FormatPlain(double Value, const QLocale& Locale = QLocale());
// A price (or any figure) to Digits decimals without group separators, exact at any size: no
// significant-digit limit cuts a large price's last digits.
QString FormatDigits(double Value, int Digits, const QLocale& Locale = QLocale());
// Reads an amount in Locale with or without its group separators, or typed with "." or "," as the
// one decimal separator; false (Value 0) for anything else, and for a text that is not finite.
bool Parse(const QString& Text, double& Value, const QLocale& Locale = QLocale());
// The amount of a text, 0 when it is none.
double Value(const QString& Text, const QLocale& Locale = QLocale());

} // namespace MoneyFormat
