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
// Text with the locale's minus sign, which these routines write ("\u2212" under fi_FI), made the ASCII
// "-" where it leads: for the readers of the grids' texts that take the C form.
QString WithAsciiMinus(const QString& Text, const QLocale& Locale = QLocale());
// Reads an amount in Locale with or without its group separators, or typed with "." or "," as the
// one decimal separator; false (Value 0) for anything else, and for a text that is not finite.
bool Parse(const QString& Text, double& Value, const QLocale& Locale = QLocale());
// The amount of a text, 0 when it is none.
double Value(const QString& Text, const QLocale& Locale = QLocale());

// An amount as a manager typed it into a money field.
struct TTypedAmount {
    bool Ok = false;
    double Value = 0; // to the field's decimals; 0 unless Ok
    QString Reason;   // why it was refused; empty for an empty text
};
// Every money field reads what was typed here. The locale's decimal separator marks the cents, and
// so does "." where the locale cannot group with it; a group separator counts only where it groups
// three digits. A text that cannot be read one way only, has more decimals than the field takes, or
// a minus where the field is not Signed, is refused with its reason: nothing is dropped or rounded
// away.
TTypedAmount ReadTyped(const QString& Text, int Decimals, bool Signed = false,
                       const QLocale& Locale = QLocale());
// The characters an amount is written with: digits, both separators, the locale's own, a blank where
// the locale groups with a space, and the minus sign of a signed field. A money field takes every
// key whatever it is, however it comes (ReadTyped tells what is wrong with the text); a volume in
// lots takes only these.
bool IsTypedAmountKey(QChar Key, bool Signed, const QLocale& Locale = QLocale());

} // namespace MoneyFormat
