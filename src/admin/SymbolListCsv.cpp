/*
 * Writes a list of trading symbols to semicolon-separated text and reads such files back for
 * import. On export the header and rows are gathered as text lines, turned into UTF-8 bytes with a
 * byte order mark and handed to Desktop::SaveFile. On import the bytes are size-checked, decoded,
 * split into records, matched to columns by header name and checked for width and number format; a
 * failure at one stage ends the reading with an error text. Parsed lines then become rows in fixed
 * column order, which ValidateImportedSymbol checks for ranges and symbol groups. The writing and
 * reading halves share the column name list, the formula guard and the number format, so a change
 * to one of these has to suit both directions.
 */
#include "admin/SymbolListCsv.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/LogUnit.h"
#include "model/Structure_Symbols.h"
#include "model/nlSymbolGroups.h"
#include "platform/CodePage.h"
#include "platform/Desktop.h"
#include "platform/FileRead.h"
#include "platform/PlatformTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QTime>

#include <cmath>

namespace SymbolListCsv {

namespace {

const QString cSep = QStringLiteral(";");
const QString cCrLf = QStringLiteral("\r\n");
// Written between DESCRIPTION and SPREAD_BID when quotes are asked for. The order must match the
// four values WriteSymbolCsvRow adds at the same place.
const QStringList cQuoteColumns = {QStringLiteral("BID"), QStringLiteral("ASK"), QStringLiteral("SPREAD"),
                                   QStringLiteral("TIME")};

// A spreadsheet may evaluate a cell that begins with one of these characters instead of showing it
// as text.
bool IsFormulaStart(QChar C) {
    return C == QLatin1Char('=') || C == QLatin1Char('+') || C == QLatin1Char('-') || C == QLatin1Char('@');
}

// Text fields get the formula guard; numbers are written bare (a negative swap stays a number).
QString TextField(const QString& Text) {
    // The apostrophe goes in before quoting, so it ends up inside the quotes: =A;B is written as
    // "'=A;B".
    return SymbolCsvField(!Text.isEmpty() && IsFormulaStart(Text.front()) ? QLatin1Char('\'') + Text : Text);
}

// The apostrophe the export put before a formula-like text.
QString StripFormulaGuard(const QString& Text) {
    // The apostrophe goes only when a formula character follows it, so 'abc and a lone apostrophe
    // are kept as they are.
    if (Text.size() >= 2 && Text.front() == QLatin1Char('\'') && IsFormulaStart(Text.at(1)))
        return Text.mid(1);
    return Text;
}

// Gives an empty text for a time of 0 and for one that yields no valid date or time of day, so the
// TIME cell stays blank rather than showing a made-up moment.
QString FormatTime(TDateTime Time) {
    if (Time == 0)
        return QString(); // no quote yet
    const QDate Date = DateTimeUnit::DateOfDateTime(Time);
    const qint64 Ms = DateTimeUnit::MSecsOfDay(Time);
    if (!Date.isValid() || Ms < 0)
        return QString();
    // The milliseconds are capped at the last one of the day, because QTime has no 24:00:00; a
    // value at or past the end of the day is written as 23:59:59.
    return Date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(Ms, DateTimeUnit::cMSecsPerDay - 1)))
               .toString(QStringLiteral("HH:mm:ss"));
}

// A record of separators alone, such as ;;; or one of spaces, counts as blank too, not just an
// empty line.
bool IsBlank(const QStringList& Record) {
    for (const QString& F : Record)
        if (!F.trimmed().isEmpty())
            return false;
    return true;
}

// One line of the check table: "Символ: " + name + text.
void AddError(QStringList& Errors, const QString& Name, const QString& Text) {
    // Nothing is put between the name and the text, so callers begin the text with its own full
    // stop and space.
    Errors << QStringLiteral("Символ: ") + Name + Text;
}

} // namespace

namespace {

// These lists decide which converter CheckSymbolCsvLines applies to a column. MINIMUM_LOT is only
// tested for being a number there; whether it is one of the known steps is decided later by
// CsvToPositionStep.
const QList<TSymbolCsvColumn> cIntegerColumns = {
    sccSpreadBid,      sccSpreadAsk,        sccSpreadType,        sccDelay,        sccStopLevel,
    sccDigits,         sccGapLevel,         sccCalculationTypeID, sccContractSize, sccCoverageMarginStrategy,
    sccTradeForbidden, sccPrototypeServerID};
const QList<TSymbolCsvColumn> cDecimalColumns = {sccSwapLong, sccSwapShort, sccPercentage, sccCommission,
                                                 sccMinimumLot};

} // namespace

// Every line has the header's fields, and every number column a number or nothing: a line that
// reads otherwise was not written as the file means, and nothing of such a file is acted on.
bool CheckSymbolCsvLines(const TSymbolCsvFile& File, QString& Error) {
    const qsizetype Width = File.Header.size();
    for (const TSymbolCsvLine& Line : File.Lines) {
        const qsizetype Count = Line.Fields.size();
        if (Count != Width) {
            // The 1-based number of the first field that is missing or too many. With 24 header
            // columns, a line of 22 fields reports column 23 together with its header name; a line
            // of 26 reports column 25, which has no name to show.
            const qsizetype Column = std::min(Count, Width) + 1;
            Error = PlatformTexts::FillS(
                cSLCFieldCount,
                {QString::number(Line.FileLine), QString::number(Column),
                 Column <= Width ? QStringLiteral(" (") + File.Header.at(Column - 1) + QLatin1Char(')')
                                 : QString(),
                 QString::number(Count), QString::number(Width)});
            return false;
        }
        // Two passes over the line, whole-number columns first and decimal ones second, so the
        // error reported is the first in that order and not necessarily the leftmost in the file.
        for (bool Integer : {true, false})
            for (TSymbolCsvColumn C : Integer ? cIntegerColumns : cDecimalColumns) {
                // A column the header lacks is passed over here; IsSymbolCsvHeaderValid is what
                // tells whether the required ones are present.
                const int Index = File.Columns.value(SymbolCsvColumnNames().at(C), -1);
                if (Index < 0)
                    continue;
                const QString Value = File.Field(Line, C);
                int I = 0;
                double D = 0;
                if (Value.isEmpty() || (Integer ? CsvToInt(Value, I) : CsvToDouble(Value, D)))
                    continue;
                // The column number is the position in this file's own header, counted from 1. The
                // value is cut to 40 characters to keep a long cell from flooding the message.
                Error = PlatformTexts::FillS(cSLCNotANumber,
                                             {QString::number(Line.FileLine), QString::number(Index + 1),
                                              SymbolCsvColumnNames().at(C), Value.left(40),
                                              Integer ? cSLCAWholeNumber : cSLCANumber});
                return false;
            }
    }
    return true;
}

// The position in this list is the TSymbolCsvColumn value, since the names are looked up with
// at(Column). An entry added or moved here needs the same change in the enumeration and in the
// order of fields in WriteSymbolCsvRow.
const QStringList& SymbolCsvColumnNames() {
    static const QStringList Names = {QStringLiteral("NAME"),
                                      QStringLiteral("QUOTES_FEED"),
                                      QStringLiteral("QUOTE_SYMBOL_CURRENCY"),
                                      QStringLiteral("DESCRIPTION"),
                                      QStringLiteral("SPREAD_BID"),
                                      QStringLiteral("SPREAD_ASK"),
                                      QStringLiteral("SPREAD_TYPE"),
                                      QStringLiteral("SWAP_LONG"),
                                      QStringLiteral("SWAP_SHORT"),
                                      QStringLiteral("DELAY"),
                                      QStringLiteral("STOP_LEVEL"),
                                      QStringLiteral("DIGITS"),
                                      QStringLiteral("GAPLEVEL"),
                                      QStringLiteral("CALCULATION_TYPE_ID"),
                                      QStringLiteral("MARGIN_CURRENCY"),
                                      QStringLiteral("CONTRACT_SIZE"),
                                      QStringLiteral("PERCENTAGE"),
                                      QStringLiteral("COVERAGE_MARGIN_STRATEGY"),
                                      QStringLiteral("SYMBOL_GROUP"),
                                      QStringLiteral("COMMISSION"),
                                      QStringLiteral("TRADE_FORBIDDEN"),
                                      QStringLiteral("PROTOTYPE_SERVER_ID"),
                                      QStringLiteral("ASSET"),
                                      QStringLiteral("MINIMUM_LOT")};
    return Names;
}

// The required columns are the first cRequiredColumnCount names, so an optional column has to be
// placed after them.
QStringList RequiredSymbolCsvColumnNames() {
    return SymbolCsvColumnNames().mid(0, cRequiredColumnCount);
}

// Quotes a field only when it holds a quote, a separator or a line break, and doubles the quotes
// inside: a"b;c becomes "a""b;c". SplitSymbolCsvRecords undoes exactly this.
QString SymbolCsvField(const QString& Text) {
    if (!Text.contains(QLatin1Char('"')) && !Text.contains(QLatin1Char(';')) &&
        !Text.contains(QLatin1Char('\n')) && !Text.contains(QLatin1Char('\r')))
        return Text;
    QString Quoted = Text;
    Quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + Quoted + QLatin1Char('"');
}

// NaN and infinity are written as 0, because CsvToDouble refuses them on reading. The decimal
// separator is a point whatever the locale.
QString SymbolCsvNumber(double Value) {
    if (!std::isfinite(Value))
        return QStringLiteral("0");
    // The shortest text that reads back as the same number.
    return QString::number(Value, 'g', QLocale::FloatingPointShortest);
}

// The names are copied first because the shared list must not change. DESCRIPTION has index 3, so
// the quote columns go in at 4 to 7 and SPREAD_BID moves from 4 to 8.
void WriteSymbolCsvHeader(QStringList& Lines, bool WithQuotes) {
    QStringList Names = SymbolCsvColumnNames();
    if (WithQuotes)
        for (int I = 0; I < cQuoteColumns.size(); ++I)
            Names.insert(sccDescription + 1 + I, cQuoteColumns.at(I));
    Lines << Names.join(cSep);
}

// Appends one line whose fields follow the header made by WriteSymbolCsvHeader with the same
// WithQuotes: 24 fields without quotes, 28 with them. A different flag for header and rows would
// give lines that CheckSymbolCsvLines refuses for their width.
void WriteSymbolCsvRow(const Structure::TSymbol& S, const TSymbolGroups* SymbolGroups, QStringList& Lines,
                       bool WithQuotes, bool* GroupMissing) {
    QStringList F;
    F << TextField(S.SymbolName()) << TextField(S.QuotesFeed) << TextField(S.QuoteSymbolCurrency)
      << TextField(S.Description);
    if (WithQuotes)
        F << SymbolCsvNumber(S.Bid()) << SymbolCsvNumber(S.Ask()) << QString::number(S.Spread())
          << FormatTime(S.Time());
    // A group that is not found, or a null group list, leaves the SYMBOL_GROUP field empty. The
    // row is still written and the caller learns of it through GroupMissing, which may be null.
    const std::shared_ptr<TSymbolGroup> Group =
        SymbolGroups ? SymbolGroups->GetSymbolGroup(S.SymbolGroupID) : nullptr;
    if (GroupMissing)
        *GroupMissing = !Group;
    // MINIMUM_LOT is left empty for ps0_001, and CsvToPositionStep reads an empty text back as
    // that step. Enumerations and the flag are written as plain integers, the form CsvToInt
    // expects.
    F << QString::number(S.SpreadBid) << QString::number(S.SpreadAsk) << QString::number(S.SpreadType)
      << SymbolCsvNumber(S.SwapLong) << SymbolCsvNumber(S.SwapShort) << QString::number(S.Delay)
      << QString::number(S.StopLevel) << QString::number(S.Digits()) << QString::number(S.GapLevel)
      << QString::number(int(S.CalculationTypeID)) << TextField(S.MarginCurrency)
      << QString::number(S.ContractSize()) << SymbolCsvNumber(S.Percentage)
      << QString::number(int(S.CoverageMarginStrategy)) << TextField(Group ? Group->Name : QString())
      << SymbolCsvNumber(S.Commission) << QString::number(S.TradeForbidden ? 1 : 0)
      << QString::number(S.PrototypeServerID) << TextField(S.Asset)
      << (S.MinimumLot == ps0_001 ? QString() : SymbolCsvNumber(PositionStepToValue(S.MinimumLot)));
    Lines << F.join(cSep);
}

// The byte order mark tells DecodeSymbolCsv, and spreadsheets, that the text is UTF-8. The last
// line gets its line break as well, which the splitter does not take for a further record.
QByteArray SymbolCsvBytes(const QStringList& Lines) {
    QByteArray Bytes("\xEF\xBB\xBF");
    for (const QString& L : Lines)
        Bytes += (L + cCrLf).toUtf8();
    return Bytes;
}

// The ending is compared without regard to case: list.CSV is kept, while list becomes list.csv.
QString SymbolCsvFileName(const QString& FileName) {
    return FileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? FileName
                                                                          : FileName + QStringLiteral(".csv");
}

// Characters that Windows does not accept in a file name, and control characters, become
// underscores, so host:443 turns into host_443. Only the server name is treated this way; the
// title has to be usable as it is.
QString ProposedSymbolCsvFileName(const QString& Title, const QString& ServerName) {
    QString Server = ServerName;
    for (QChar& C : Server)
        if (C == QLatin1Char('/') || C == QLatin1Char('\\') || C == QLatin1Char(':') ||
            C == QLatin1Char('*') || C == QLatin1Char('?') || C == QLatin1Char('"') ||
            C == QLatin1Char('<') || C == QLatin1Char('>') || C == QLatin1Char('|') || C.unicode() < 0x20)
            C = QLatin1Char('_');
    // A name of dots alone would climb out of the folder once joined to it.
    if (!Server.isEmpty() && Server.count(QLatin1Char('.')) == Server.size())
        Server.fill(QLatin1Char('_'));
    return Title + QStringLiteral(" – ") + Server + QStringLiteral(".csv");
}

// A null symbol list still produces a file, holding the header alone. Symbols without a group are
// listed in the result whether or not the save succeeds, so that list is separate from Ok and
// Error.
TSymbolCsvExport ExportSymbolListToCSV(const QString& FileName, const Structure::TSymbols* Symbols,
                                       const TSymbolGroups* SymbolGroups, bool WithQuotes) {
    TSymbolCsvExport Result;
    QStringList Lines;
    WriteSymbolCsvHeader(Lines, WithQuotes);
    for (int I = 0; Symbols && I < Symbols->Count(); ++I) {
        const Structure::TSymbol* S = Symbols->At(I);
        if (!S)
            continue;
        bool Missing = false;
        WriteSymbolCsvRow(*S, SymbolGroups, Lines, WithQuotes, &Missing);
        if (Missing)
            Result.SymbolsWithoutGroup << S->SymbolName();
    }
    QString Error;
    Result.Ok = Desktop::SaveFile(SymbolCsvFileName(FileName), SymbolCsvBytes(Lines), Error);
    if (!Result.Ok) {
        Result.Error = Error;
        LogMessage(QStringLiteral("Error in procedure ExportSymbolListToCSV: ") + Error,
                   QStringLiteral("Error"), 1);
    }
    return Result;
}

// --- Import ---

bool TSymbolCsvFile::HasColumn(TSymbolCsvColumn Column) const {
    // Names are compared as the parser stored them, trimmed and in upper case, so the case used in
    // the file's header does not matter.
    return Columns.contains(SymbolCsvColumnNames().at(Column));
}

QString TSymbolCsvFile::Field(const TSymbolCsvLine& Line, TSymbolCsvColumn Column) const {
    // A column absent from the header and a line too short to reach it both give an empty text, so
    // callers that must tell absent from empty need HasColumn. The cell is trimmed before the
    // guard is removed, since the apostrophe is recognised only as the first character.
    const int Index = Columns.value(SymbolCsvColumnNames().at(Column), -1);
    if (Index < 0 || Index >= Line.Fields.size())
        return QString();
    return StripFormulaGuard(Line.Fields.at(Index).trimmed());
}

// Reads the text one character at a time, as quoted fields may contain separators and line breaks
// and cannot simply be split. On false, an empty Out.Error means there were more than MaxRecords
// records; otherwise it describes the quoting fault. ParseSymbolCsvText relies on that difference
// to choose its message.
bool SplitSymbolCsvRecords(const QString& Text, TSymbolCsvRecords& Out, int MaxRecords) {
    Out = TSymbolCsvRecords();
    QStringList Record;
    QString Field;
    bool InQuotes = false;
    bool Closed = false;       // the field's closing quote was read
    bool FieldStarted = false; // something of the record was read
    int Line = 1;              // the file line being read
    int RecordLine = 1;        // the line the record started on
    int QuoteLine = 0;         // where the open quote stands
    const qsizetype N = Text.size();
    // Record holds the fields already finished, so its size plus one is the number of the field
    // being read.
    auto Where = [&](int AtLine) {
        return PlatformTexts::FillS(cSLCLineColumn,
                                    {QString::number(AtLine), QString::number(Record.size() + 1)});
    };
    // Closes the last field and the record and clears the state for the next one. The result is
    // false once the record just added exceeds the limit, which ends the split.
    auto EndRecord = [&]() {
        Record << Field;
        Field.clear();
        Out.Records << Record;
        Out.Lines << RecordLine;
        Record.clear();
        FieldStarted = false;
        Closed = false;
        return Out.Records.size() <= MaxRecords;
    };
    for (qsizetype I = 0; I < N; ++I) {
        const QChar C = Text.at(I);
        const bool LineBreak = C == QLatin1Char('\n') || C == QLatin1Char('\r');
        if (InQuotes) {
            if (C == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote character, and the second is
                // skipped; a single one closes the field. So "a""b" reads as a"b.
                if (I + 1 < N && Text.at(I + 1) == QLatin1Char('"')) {
                    Field += C;
                    ++I;
                } else {
                    InQuotes = false;
                    Closed = true;
                }
            } else {
                Field += C;
                // A line break inside quotes stays in the field but still counts as a file line.
                // For a CR LF pair only the LF is counted, otherwise later messages would name
                // lines too far down.
                if (LineBreak &&
                    !(C == QLatin1Char('\r') && I + 1 < N && Text.at(I + 1) == QLatin1Char('\n')))
                    ++Line;
            }
            continue;
        }
        if (C == QLatin1Char(';')) {
            Record << Field;
            Field.clear();
            FieldStarted = true;
            Closed = false;
        } else if (LineBreak) {
            // CR LF is one line break; without skipping the LF, each such line would be followed
            // by an extra empty record.
            if (C == QLatin1Char('\r') && I + 1 < N && Text.at(I + 1) == QLatin1Char('\n'))
                ++I;
            if (!EndRecord())
                return false;
            // The next record starts on the line after the break, which keeps Out.Lines right even
            // when earlier records span several lines.
            RecordLine = ++Line;
        } else if (Closed) {
            // "ab"c: the quoting is not what the writer meant; the fields after it cannot be trusted.
            if (!C.isSpace()) {
                Out.Error = Where(Line) + cSLCTextAfterQuote;
                return false;
            }
        } else if (C == QLatin1Char('"') && Field.trimmed().isEmpty()) {
            Field.clear();
            InQuotes = true;
            QuoteLine = Line;
            FieldStarted = true;
        } else {
            Field += C;
            FieldStarted = true;
        }
    }
    if (InQuotes) {
        // Every later line would be one field: the symbols on them would count as missing.
        Out.Error = Where(QuoteLine) + cSLCQuoteNeverClosed;
        return false;
    }
    // Takes in a last line that has no line break. After a final line break the three conditions
    // are all false, so no empty record is added.
    if (FieldStarted || !Field.isEmpty() || !Record.isEmpty())
        return EndRecord();
    return true;
}

namespace {

// The offset of the first byte that is not part of a valid UTF-8 sequence (-1: none), and whether
// a valid sequence of more than one byte occurs.
void ScanUtf8(QByteArrayView B, qsizetype& FirstBad, bool& HasMultiByte) {
    FirstBad = -1;
    HasMultiByte = false;
    const qsizetype N = B.size();
    // Tells whether the byte at that offset exists and lies in the range; the default is that of
    // an ordinary continuation byte. The narrower limits passed after E0, ED, F0 and F4 refuse
    // overlong forms, surrogates and code points above U+10FFFF. A sequence cut off by the end of
    // the data fails here too.
    auto Cont = [&](qsizetype At, unsigned Low = 0x80, unsigned High = 0xBF) {
        if (At >= N)
            return false;
        const unsigned char C = static_cast<unsigned char>(B[At]);
        return C >= Low && C <= High;
    };
    for (qsizetype I = 0; I < N;) {
        const unsigned char C = static_cast<unsigned char>(B[I]);
        int Length = 0;
        if (C < 0x80)
            Length = 1;
        else if (C >= 0xC2 && C <= 0xDF)
            Length = Cont(I + 1) ? 2 : 0;
        else if (C == 0xE0)
            Length = Cont(I + 1, 0xA0) && Cont(I + 2) ? 3 : 0;
        else if ((C >= 0xE1 && C <= 0xEC) || C == 0xEE || C == 0xEF)
            Length = Cont(I + 1) && Cont(I + 2) ? 3 : 0;
        else if (C == 0xED)
            Length = Cont(I + 1, 0x80, 0x9F) && Cont(I + 2) ? 3 : 0;
        else if (C == 0xF0)
            Length = Cont(I + 1, 0x90) && Cont(I + 2) && Cont(I + 3) ? 4 : 0;
        else if (C >= 0xF1 && C <= 0xF3)
            Length = Cont(I + 1) && Cont(I + 2) && Cont(I + 3) ? 4 : 0;
        else if (C == 0xF4)
            Length = Cont(I + 1, 0x80, 0x8F) && Cont(I + 2) && Cont(I + 3) ? 4 : 0;
        if (Length == 0) {
            if (FirstBad < 0)
                FirstBad = I;
            // Scanning goes on one byte further after a bad byte, because DecodeSymbolCsv needs to
            // know whether valid multi-byte sequences occur anywhere, not just before the first
            // fault.
            ++I;
            continue;
        }
        HasMultiByte = HasMultiByte || Length > 1;
        I += Length;
    }
}

} // namespace

// Chooses between three outcomes: valid UTF-8, which includes plain ASCII, is decoded as such;
// bytes with neither a mark nor a multi-byte sequence are read in the ANSI code page; the rest is
// refused with the line of the first bad byte.
bool DecodeSymbolCsv(const QByteArray& Bytes, QString& Text, QString& Error) {
    QByteArrayView View(Bytes);
    const bool Bom = View.startsWith("\xEF\xBB\xBF");
    if (Bom)
        View = View.sliced(3);
    qsizetype FirstBad = -1;
    bool HasMultiByte = false;
    ScanUtf8(View, FirstBad, HasMultiByte);
    if (FirstBad < 0) {
        Text = QString::fromUtf8(View);
        return true;
    }
    // A file of an older version holds no UTF-8 at all; one that does is UTF-8 damaged somewhere,
    // and read as the legacy code page its other texts would be garbled.
    if (!Bom && !HasMultiByte) {
        Text = AnsiToUnicode(View);
        return true;
    }
    const int Line = int(View.first(FirstBad).count('\n')) + 1;
    Error = PlatformTexts::FillS(cSLCNotUtf8, {QString::number(Line)});
    return false;
}

// Fills File from the bytes, and File may be used only when this returns true, since a later check
// can fail after lines were already added. Missing required columns are not an error here; callers
// ask IsSymbolCsvHeaderValid for that.
bool ParseSymbolCsvText(const QByteArray& Bytes, TSymbolCsvFile& File, QString& Error) {
    File = TSymbolCsvFile();
    if (Bytes.size() > cMaxSymbolCsvBytes) {
        Error = PlatformTexts::FillS(cSLCFileTooLarge, {QString::number(cMaxSymbolCsvBytes)});
        return false;
    }
    QString Text;
    if (!DecodeSymbolCsv(Bytes, Text, Error))
        return false;
    TSymbolCsvRecords Split;
    // One record more than the line limit is allowed, for the header. Blank records count towards
    // the limit, as they are dropped only afterwards.
    if (!SplitSymbolCsvRecords(Text, Split, cMaxSymbolCsvLines + 1)) {
        Error = Split.Error.isEmpty()
                    ? PlatformTexts::FillS(cSLCTooManyLines, {QString::number(cMaxSymbolCsvLines)})
                    : Split.Error;
        return false;
    }
    const QList<QStringList>& Records = Split.Records;
    int First = 0;
    // Blank lines above the header are skipped, so the first line with any content is taken as the
    // header.
    while (First < Records.size() && IsBlank(Records.at(First)))
        ++First;
    if (First >= Records.size()) {
        Error = cSLCFileEmpty;
        return false;
    }
    for (const QString& Name : Records.at(First)) {
        const QString Column = Name.trimmed().toUpper();
        File.Header << Column;
        // The first of two columns with the same name is the one used. Unnamed and repeated
        // columns still stay in Header, because its size is the width every line must have.
        if (!Column.isEmpty() && !File.Columns.contains(Column))
            File.Columns.insert(Column, int(File.Header.size() - 1));
    }
    File.HasAsset = File.HasColumn(sccAsset);
    File.HasMinimumLot = File.HasColumn(sccMinimumLot);
    int Number = 0;
    for (int I = First + 1; I < Records.size(); ++I) {
        if (IsBlank(Records.at(I)))
            continue;
        File.Lines << TSymbolCsvLine{++Number, Records.at(I), Split.Lines.at(I)};
    }
    if (File.Lines.isEmpty()) {
        // Every symbol would count as missing from it.
        Error = cSLCNoSymbolLine;
        return false;
    }
    // Has to come last, as it needs the finished header, the column map and the lines.
    return CheckSymbolCsvLines(File, Error);
}

// Returned by reference, so the time bound ReadSymbolCsvFile uses can be set as well as read.
int& SymbolCsvReadBoundMs() {
    static int Bound = 10000;
    return Bound;
}

// Turns a finished read into a parsed file, which lets a caller do the reading elsewhere. A file
// held by another program gets its own message; other failures carry the file name in front of
// their text.
bool SymbolCsvFromRead(const QString& FileName, const FileRead::TFileRead& Read, TSymbolCsvFile& File,
                       QString& Error) {
    File = TSymbolCsvFile();
    if (!Read.Ok()) {
        if (Read.Failure == FileRead::rfError && Desktop::IsFileHeld(FileName))
            Error = QStringLiteral("%1 %2 %3").arg(cMFFile, FileName, cMFFileIsOpened);
        else
            Error = FileName + QStringLiteral(": ") + Read.Error;
        return false;
    }
    if (!ParseSymbolCsvText(Read.Bytes, File, Error)) {
        Error = FileName + QStringLiteral(": ") + Error;
        return false;
    }
    return true;
}

bool ReadSymbolCsvFile(const QString& FileName, TSymbolCsvFile& File, QString& Error) {
    return SymbolCsvFromRead(FileName, FileRead::Read(FileName, cMaxSymbolCsvBytes, SymbolCsvReadBoundMs()),
                             File, Error);
}

// The required columns may stand in any order and among unknown ones, because they are looked up
// by name.
bool IsSymbolCsvHeaderValid(const TSymbolCsvFile& File) {
    for (int C = 0; C < cRequiredColumnCount; ++C)
        if (!File.HasColumn(TSymbolCsvColumn(C)))
            return false;
    return true;
}

// Error is set only when the file cannot be read or parsed. If a required column is missing, the
// result is false and Error stays as it was passed in.
bool IsSymbolCsvHeaderValid(const QString& FileName, QString& Error) {
    TSymbolCsvFile File;
    if (!ReadSymbolCsvFile(FileName, File, Error))
        return false;
    return IsSymbolCsvHeaderValid(File);
}

// Finds the existing symbol by the line's NAME, so that ParseSymbolCsvRowOf can fill in the
// columns the file lacks; without a symbol list there is no model.
QStringList ParseSymbolCsvRow(const TSymbolCsvFile& File, const TSymbolCsvLine& Line,
                              const Structure::TSymbols* Symbols) {
    return ParseSymbolCsvRowOf(File, Line,
                               Symbols ? Symbols->GetSymbolByName(File.Field(Line, sccName)) : nullptr);
}

// The row has sccCount entries indexed by TSymbolCsvColumn, whatever the order of columns in the
// file. If the file has no ASSET or MINIMUM_LOT column, the model's value is used, so importing
// such a file does not blank it; without a model the entry is empty. An empty cell in a column
// that does exist stays empty.
QStringList ParseSymbolCsvRowOf(const TSymbolCsvFile& File, const TSymbolCsvLine& Line,
                                const Structure::TSymbol* Model) {
    QStringList Row;
    Row.reserve(sccCount);
    for (int C = 0; C < sccCount; ++C)
        Row << File.Field(Line, TSymbolCsvColumn(C));
    if (File.HasAsset)
        Row[sccAsset] = Row.at(sccAsset).left(15);
    else
        Row[sccAsset] = Model ? Model->Asset : QString();
    // Written in the same form as on export, with ps0_001 as an empty text, so CsvToPositionStep
    // reads the model's step back.
    if (!File.HasMinimumLot)
        Row[sccMinimumLot] =
            Model ? (Model->MinimumLot == ps0_001 ? QString()
                                                  : SymbolCsvNumber(PositionStepToValue(Model->MinimumLot)))
                  : QString();
    return Row;
}

// An empty text and one like 1.0 are refused, and Value is then 0. Callers that allow empty cells
// test for them first.
bool CsvToInt(const QString& Text, int& Value) {
    bool Ok = false;
    Value = Text.trimmed().toInt(&Ok);
    return Ok;
}

bool CsvToDouble(const QString& Text, double& Value) {
    QString T = Text.trimmed();
    // Older versions wrote the decimal separator of the manager's locale.
    if (T.count(QLatin1Char(',')) == 1 && !T.contains(QLatin1Char('.')))
        T.replace(QLatin1Char(','), QLatin1Char('.'));
    bool Ok = false;
    Value = T.toDouble(&Ok);
    return Ok && std::isfinite(Value);
}

// An empty text means ps0_001. Other values must equal one of the seven steps; there is no
// rounding to the nearest, and on failure Step is left untouched.
bool CsvToPositionStep(const QString& Text, TPositionStep& Step) {
    if (Text.trimmed().isEmpty()) {
        Step = ps0_001;
        return true;
    }
    double Value = 0;
    if (!CsvToDouble(Text, Value))
        return false;
    // Both sides are compared in their shortest text form, so spellings of the same number, such
    // as 1 and 1.0, lead to the same step.
    for (TPositionStep S : {ps0_001, ps0_01, ps0_1, ps1, ps10, ps100, ps1000})
        if (SymbolCsvNumber(PositionStepToValue(S)) == SymbolCsvNumber(Value)) {
            Step = S;
            return true;
        }
    return false;
}

bool ValidateImportedSymbol(const QStringList& Row, bool CheckMinimumLot, const TSymbolGroups* SymbolGroups,
                            QStringList& Errors) {
    // Errors may already hold entries for other rows, so the result depends on whether this call
    // added one and not on the list being empty.
    const qsizetype Before = Errors.size();
    // A row shorter than the column list gives empty fields instead of an access past its end.
    auto Field = [&](int C) { return C < Row.size() ? Row.at(C).trimmed() : QString(); };
    const QString Name = Field(sccName);
    // Only the first empty required field is reported, while the checks below still run.
    for (int C = 0; C < cRequiredColumnCount; ++C)
        if (Field(C).isEmpty()) {
            AddError(Errors, Name, QStringLiteral(". Пустое поле ") + SymbolCsvColumnNames().at(C));
            break;
        }
    if (Name.size() > 12)
        AddError(Errors, Name, QStringLiteral(". Длина имени символа больше 12 знаков"));
    if (Field(sccDescription).size() > 100)
        AddError(Errors, Name, QStringLiteral(". Длина описания символа больше 100 знаков"));
    if (Field(sccQuotesFeed).size() > 255)
        AddError(Errors, Name, QStringLiteral(". Длина источника котировок больше 255 знаков"));

    // Every number of the row must convert; the first that does not ends the row's checks.
    QHash<int, int> Ints;
    for (int C : {sccSpreadBid, sccSpreadAsk, sccSpreadType, sccDelay, sccStopLevel, sccDigits, sccGapLevel,
                  sccCalculationTypeID, sccContractSize, sccCoverageMarginStrategy, sccTradeForbidden,
                  sccPrototypeServerID}) {
        // Empty cells were dealt with by the check for required fields; they are left out of Ints,
        // so the range checks below skip them.
        if (Field(C).isEmpty())
            continue;
        int V = 0;
        if (!CsvToInt(Field(C), V)) {
            AddError(Errors, Name,
                     QStringLiteral(". '%1' is not a valid integer value in %2")
                         .arg(Field(C), SymbolCsvColumnNames().at(C)));
            return false;
        }
        Ints.insert(C, V);
    }
    for (int C : {sccSwapLong, sccSwapShort, sccPercentage, sccCommission}) {
        double V = 0;
        if (!Field(C).isEmpty() && !CsvToDouble(Field(C), V)) {
            AddError(Errors, Name,
                     QStringLiteral(". '%1' is not a valid floating point value in %2")
                         .arg(Field(C), SymbolCsvColumnNames().at(C)));
            return false;
        }
    }
    // True only when the column had a value and that value fails the test. A SPREAD_TYPE of 2 is
    // reported, an empty one is not reported a second time.
    auto Bad = [&](int C, auto&& Ok) { return Ints.contains(C) && !Ok(Ints.value(C)); };
    auto NotNegative = [](int V) { return V >= 0; };
    if (Bad(sccSpreadType, [](int V) { return V == 0 || V == 1; }))
        AddError(Errors, Name, QStringLiteral(". Некорректное значение SpreadType"));
    if (Bad(sccDelay, NotNegative))
        AddError(Errors, Name, QStringLiteral(". Отрицательное значение Delay"));
    if (Bad(sccStopLevel, NotNegative))
        AddError(Errors, Name, QStringLiteral(". Отрицательное значение StopLevel"));
    if (Bad(sccDigits, NotNegative))
        AddError(Errors, Name, QStringLiteral(". Отрицательное значение Digits"));
    if (Bad(sccGapLevel, NotNegative))
        AddError(Errors, Name, QStringLiteral(". Отрицательное значение GapLevel"));
    // Stock (4) included: the export writes it.
    if (Bad(sccCalculationTypeID, [](int V) { return V >= ctForex && V <= ctStock; }))
        AddError(Errors, Name, QStringLiteral(". Некорректное значение CalculationTypeID"));
    if (Bad(sccCoverageMarginStrategy, [](int V) { return V >= 0 && V <= 2; }))
        AddError(Errors, Name, QStringLiteral(". Некорректное значение CoverageMarginStrategy"));
    // An empty group name is not looked up, and without a group list any given name counts as not
    // found.
    const QString GroupName = Field(sccSymbolGroup);
    if (!GroupName.isEmpty() && !(SymbolGroups && SymbolGroups->IsContains(GroupName)))
        AddError(Errors, Name, QStringLiteral(". Не найдена группа символов."));
    if (Bad(sccTradeForbidden, [](int V) { return V == 0 || V == 1; }))
        AddError(Errors, Name, QStringLiteral(". Некорректное значение TradeForbidden"));
    // Step only receives the converted value and is not used further; what matters is whether the
    // text is a known step. The caller can switch this check off with CheckMinimumLot.
    TPositionStep Step = ps0_001;
    if (CheckMinimumLot && !CsvToPositionStep(Field(sccMinimumLot), Step))
        AddError(Errors, Name, QStringLiteral(". Некорректное значение MINIMUM_LOT"));
    return Errors.size() == Before;
}

} // namespace SymbolListCsv
