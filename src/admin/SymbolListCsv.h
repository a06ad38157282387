#pragma once

// The symbol list as a CSV file: its columns, the export, the reader and the checks of one
// imported row. Main thread only.
//
// The file is UTF-8 (with a byte-order mark, so that spreadsheets read it as such), ";" between
// fields, CR LF after every line, "." as decimal separator. Fields holding ";", a double quote or a
// line break are quoted; a text starting with = + - @ gets an apostrophe before it, so that a
// spreadsheet does not take it for a formula, and the reader strips it again. The reader finds the
// columns by their header names, so reordered columns and the file with quotes read alike, and
// still reads files from older versions: Windows-1251 text and "," as decimal separator.

#include "ClientLayer/all_codes_Unit.h"
#include "platform/FileRead.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TSymbolGroups;

namespace Structure {
class TSymbol;
class TSymbols;
} // namespace Structure

namespace SymbolListCsv {

// The row of an imported line, in this order; the reader fills missing columns with empty fields.
enum TSymbolCsvColumn {
    sccName,
    sccQuotesFeed,
    sccQuoteSymbolCurrency,
    sccDescription,
    sccSpreadBid,
    sccSpreadAsk,
    sccSpreadType,
    sccSwapLong,
    sccSwapShort,
    sccDelay,
    sccStopLevel,
    sccDigits,
    sccGapLevel,
    sccCalculationTypeID,
    sccMarginCurrency,
    sccContractSize,
    sccPercentage,
    sccCoverageMarginStrategy,
    sccSymbolGroup,
    sccCommission,
    sccTradeForbidden,
    sccPrototypeServerID,
    sccAsset,
    sccMinimumLot,
    sccCount
};
// The 22 columns every file must have (all but ASSET and MINIMUM_LOT).
constexpr int cRequiredColumnCount = sccAsset;

// Column names in row order (sccCount of them).
const QStringList& SymbolCsvColumnNames();
// The 22 required names.
QStringList RequiredSymbolCsvColumnNames();

// Bounds of a file the reader takes.
constexpr qint64 cMaxSymbolCsvBytes = 16 * 1024 * 1024;
constexpr int cMaxSymbolCsvLines = 100000;

// --- Export ---

void WriteSymbolCsvHeader(QStringList& Lines, bool WithQuotes);
// Appends one symbol's line. A symbol whose group is unknown gets an empty SYMBOL_GROUP and
// GroupMissing set.
void WriteSymbolCsvRow(const Structure::TSymbol& Symbol, const TSymbolGroups* SymbolGroups,
                       QStringList& Lines, bool WithQuotes, bool* GroupMissing = nullptr);
// The bytes of the whole file.
QByteArray SymbolCsvBytes(const QStringList& Lines);
// The name the file is written under: ".csv" appended unless the name ends with it in any case.
QString SymbolCsvFileName(const QString& FileName);
// The file name the save dialog proposes: Title, " – ", the server's name (path separators and
// characters no file name may hold replaced) and ".csv".
QString ProposedSymbolCsvFileName(const QString& Title, const QString& ServerName);

struct TSymbolCsvExport {
    bool Ok = false;
    QString Error;                   // why the file was not written
    QStringList SymbolsWithoutGroup; // exported with an empty SYMBOL_GROUP
};
TSymbolCsvExport ExportSymbolListToCSV(const QString& FileName, const Structure::TSymbols* Symbols,
                                       const TSymbolGroups* SymbolGroups, bool WithQuotes);

// A field as written: the formula guard, then quoting where needed.
QString SymbolCsvField(const QString& Text);
// A decimal number as written: the shortest text that reads back exactly, "." as separator.
QString SymbolCsvNumber(double Value);

// --- Import ---

struct TSymbolCsvLine {
    int LineNumber = 0; // 1 for the first data line
    QStringList Fields; // as split, unquoted
    int FileLine = 0;   // the line of the file it starts on, 1 for the file's first
};

struct TSymbolCsvFile {
    QStringList Header;
    QHash<QString, int> Columns; // column name -> field index
    bool HasAsset = false;
    bool HasMinimumLot = false;
    QList<TSymbolCsvLine> Lines;

    bool HasColumn(TSymbolCsvColumn Column) const;
    // The field of that column in the line, trimmed; empty when the line is short or the column absent.
    QString Field(const TSymbolCsvLine& Line, TSymbolCsvColumn Column) const;
    QString Name(const TSymbolCsvLine& Line) const { return Field(Line, sccName); }
};

// The records of a text: quoted fields may hold ";", doubled quotes and line breaks.
struct TSymbolCsvRecords {
    QList<QStringList> Records;
    QList<int> Lines; // the file line each record starts on
    QString Error;    // a quote never closed, or text after a closing quote; "Line n, column m: ..."
};
// Splits the text into records. At most MaxRecords records; false when there are more, or when the
// quoting is broken (Error).
bool SplitSymbolCsvRecords(const QString& Text, TSymbolCsvRecords& Records,
                           int MaxRecords = cMaxSymbolCsvLines);
// The text of the file's bytes: UTF-8 when they are valid UTF-8 (a byte-order mark is dropped);
// the legacy 8-bit code page of older versions only when no byte sequence of the file reads as
// UTF-8 beyond ASCII. Otherwise false, with the line of the first invalid byte in Error.
bool DecodeSymbolCsv(const QByteArray& Bytes, QString& Text, QString& Error);
// Reads the text of a whole file: the first non-empty record is the header, every further
// non-blank record a data line. False with Error when it is too large, has no header or no data
// line, or does not read cleanly: broken quoting, a line whose field count differs from the
// header's, a number column holding no number. Error names the line and the column.
bool ParseSymbolCsvText(const QByteArray& Bytes, TSymbolCsvFile& File, QString& Error);
// The checks of the data lines ParseSymbolCsvText makes: field count and number columns.
bool CheckSymbolCsvLines(const TSymbolCsvFile& File, QString& Error);
// How long a read of a symbol file may take before it is told as one that does not end.
int& SymbolCsvReadBoundMs();
// The file from what a read of it gave; Error names the file and tells why it could not be read
// (held by another program, missing, not a file, no end within the bound, unreadable, too large).
bool SymbolCsvFromRead(const QString& FileName, const FileRead::TFileRead& Read, TSymbolCsvFile& File,
                       QString& Error);
// Reads the file off this thread, within the bound (from a worker: the caller waits for it).
bool ReadSymbolCsvFile(const QString& FileName, TSymbolCsvFile& File, QString& Error);
// Whether the header holds every required column. A file that cannot be read gives false and
// Error.
bool IsSymbolCsvHeaderValid(const TSymbolCsvFile& File);
bool IsSymbolCsvHeaderValid(const QString& FileName, QString& Error);

// The row (sccCount fields) of a data line. Without an ASSET or MINIMUM_LOT column the values of
// the model symbol of that name (ignoring case) stand in; without one, empty and "0.001".
QStringList ParseSymbolCsvRow(const TSymbolCsvFile& File, const TSymbolCsvLine& Line,
                              const Structure::TSymbols* Symbols);
// The same with the model symbol of the line's name already found (none for a new symbol).
QStringList ParseSymbolCsvRowOf(const TSymbolCsvFile& File, const TSymbolCsvLine& Line,
                                const Structure::TSymbol* Model);

// Numbers of a row: "." or "," as decimal separator. False when the text is no number.
bool CsvToInt(const QString& Text, int& Value);
bool CsvToDouble(const QString& Text, double& Value);
// The lot step of a MINIMUM_LOT field: empty is 0.001; otherwise one of the steps exactly.
bool CsvToPositionStep(const QString& Text, TPositionStep& Step);

// Runs the checks of one row and adds one line per failed check to Errors; true when this row
// added none. CheckMinimumLot: the file has the MINIMUM_LOT column.
bool ValidateImportedSymbol(const QStringList& Row, bool CheckMinimumLot, const TSymbolGroups* SymbolGroups,
                            QStringList& Errors);

} // namespace SymbolListCsv
