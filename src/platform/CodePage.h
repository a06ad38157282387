#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The legacy 8-bit ("ANSI") code page of the program. It is one explicit setting, Windows-1251
// unless changed, with tables of our own: the process locale never takes part.

// The code pages with a table: 1251 (Cyrillic, the default) and 1252 (Western European).
bool IsSupportedAnsiCodePage(int CodePage);

// Returns false and keeps the current setting when CodePage has no table.
bool SetAnsiCodePage(int CodePage);
int AnsiCodePage();

// Bytes 0..127 are ASCII; the upper half goes through the current table. Bytes the code page
// leaves undefined map to the C1 control of the same value, so decoding never loses a byte.
QString AnsiToUnicode(QByteArrayView Bytes);
QString AnsiToUnicode(QByteArrayView Bytes, int CodePage);

// Characters the code page cannot hold become '?'.
QByteArray UnicodeToAnsi(QStringView Text);
QByteArray UnicodeToAnsi(QStringView Text, int CodePage);
