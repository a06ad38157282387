#pragma once

// Small shared routines of the windows that need no window.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <optional>

// Boolean text: true or false in any letter case, or a number (0 false); nullopt otherwise.
std::optional<bool> BooleanFromVariant(const QVariant& Value);
// True for a non-empty text made only of white space.
bool IsWhiteSpaceOnly(const QString& Text);
// The value of Text when it is a 32-bit integer in decimal, optionally signed; false otherwise.
bool TryTextToInt(const QString& Text, int& Value);
// Every character but a digit, except the last character, becomes the locale's decimal separator.
void NormalizeDecimalSeparators(QString& Text, const QLocale& Locale = QLocale());
// Text with the ASCII letters a-z upper-cased and every other character kept (symbol and currency
// names compare so, whatever the locale).
QString AsciiUpper(const QString& Text);
// An address's sort key: each part of a four-part address padded to three digits, so addresses
// sort numerically as texts; anything else sorts after every well-formed address.
QString IPSortKey(const QString& Address);

// Journal-file entries (any record with a FileDate), newest first; equal dates keep their order.
template <class TJournalFiles> void SortJournalFilesByDate(TJournalFiles& Files) {
    std::stable_sort(Files.begin(), Files.end(),
                     [](const auto& L, const auto& R) { return L.FileDate > R.FileDate; });
}

// The grids' shared list of positions and orders marked as within the stop level of their opening
// price: each entry is the decimal ID, "_" and the decimal type code. Main thread only.
extern QStringList NearOpenPriceMarks;
int MarkedNearOpenPriceIndex(int ID, int TypeCode, const QStringList& Marks = NearOpenPriceMarks);
bool IsMarkedNearOpenPrice(int ID, int TypeCode, const QStringList& Marks = NearOpenPriceMarks);
