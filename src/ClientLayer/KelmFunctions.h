#pragma once

// Texts and validators shared by the windows that need no window.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>

// The largest unit reached and the count in it, e.g. "min 59"; the remainder is dropped.
QString PeriodToText(std::uint32_t Seconds);
// "<days> days hh:mm:ss".
QString SecondsToDaysTimeText(std::uint32_t Seconds);
// 0 deposit/withdrawal, 1 transfer, 2 bonus, 3 spent bonuses, in the current language; empty otherwise.
QString DepositTypeText(std::uint8_t DepositType);
// Removes every tag, then one trailing blank.
QString StripHtmlTags(const QString& Text);
// A date typed in the locale's short date format, read leniently: one or two digits for day and
// month, two or four for the year. Invalid when the text is no such date.
QDate ParseShortDate(const QString& Text, const QLocale& Locale = QLocale());
// True for a date in the user's short date format after 30 December 1899.
bool IsValidKelmDate(const QString& Text, const QLocale& Locale = QLocale());

// Checks of the server-address fields of the connection dialog.
bool IsValidIPAddress(const QString& Text);
bool IsValidHostName(const QString& Text);
bool IsValidPort(const QString& Text);
// The number after "#" in a server address: empty, or 0 to 1000.
bool IsValidServerNumber(const QString& Text);
