#pragma once

// What the locale tests share with the program they start: the trade report's rows (numbers of
// every size and dates, as a grid shows them) and the files the program writes and reads.

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QString>

#include <vector>

struct TTradeRow {
    int Deal;
    const char* Time; // "dd.MM.yyyy HH:mm:ss" or a date alone
    const char* Symbol;
    double Volume; // 2 decimals
    double Price;
    int PriceDigits;
    double Profit; // 2 decimals
};

const std::vector<TTradeRow>& TradeRows();
// The report's columns, in order.
inline constexpr const char* cTradeColumns[] = {"Deal", "Time", "Symbol", "Volume", "Price", "Profit"};
// A number as the console's grids show it in Locale.
QString GridNumber(double Value, int Digits, const QLocale& Locale);
// A row's time as the console's grids show it in Locale (with its time separator).
QString GridTime(const TTradeRow& Row, const QLocale& Locale);

// Written by the program, one file each.
inline constexpr const char* cWrittenFiles[] = {"trade report.xlsx", "trade report.html",
                                                "symbols.csv",       "settings.dat",
                                                "profile.ini",       "Autotrading_1001.txt"};
// What it read from each input kind, one dump file each ("read-<kind>.txt").
inline constexpr const char* cReadKinds[] = {"positions", "quotes",   "symbols", "settings",
                                             "profile",   "bindings", "language"};

// The members of a zip file (an XLSX workbook) by name; empty with Error when it does not read.
QHash<QString, QByteArray> ZipMembers(const QByteArray& Zip, QString& Error);
