/*
 * Builds an XLSX workbook from a copied grid with libxlsxwriter and then corrects its numbers.
 * WriteXlsxWorkbook writes the title rows, and CopyGridToSheet fills the sheet and notes the shown
 * text of each number cell under its cell name. Only workbook_close produces the file, so
 * PutShownNumbers has to come after it: it reads the archive back with minizip and puts the noted
 * texts in place of the writer's digits. SaveXlsxWorkbook runs all this in a temporary directory
 * and hands the finished bytes to Desktop::SaveFile.
 */
#include "export/XlsxReport.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "platform/Desktop.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unzip.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>
#include <memory>

namespace {

// The longest text a cell holds.
constexpr int cMaxCellText = 32767;

// Packs the colour as 0xRRGGBB and drops alpha: (255, 214, 105) gives 0xFFD669.
lxw_color_t Rgb(const QColor& C) {
    return lxw_color_t((C.red() << 16) | (C.green() << 8) | C.blue());
}

// Hands out one workbook format per distinct look, so cells that look alike share it. The workbook
// owns the formats and workbook_close frees them, so a pointer from here must not be used after
// that.
class TFormats {
public:
    explicit TFormats(lxw_workbook* Book) : FBook(Book) {}

    // NumFormat: the sheet's number format of a number or date cell; empty for a text.
    lxw_format* Cell(const QFont& Font, quint8 Style, Qt::Alignment Align, const QColor& Fill, bool Wrap,
                     const QByteArray& NumFormat) {
        // The key holds everything the format below is built from. A property set there but left
        // out here would make two looks share whichever format came first; 0.00 and 0.000, for
        // instance, differ only in the last part.
        const QString Key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                .arg(Font.family())
                                .arg(Font.pointSizeF())
                                .arg(Style)
                                .arg(int(Align & Qt::AlignHorizontal_Mask))
                                .arg(Fill.isValid() ? Fill.name() : QString())
                                .arg(Wrap)
                                .arg(QString::fromLatin1(NumFormat));
        if (lxw_format* F = FCache.value(Key))
            return F;
        lxw_format* F = workbook_add_format(FBook);
        SetFont(F, Font, Style);
        format_set_border(F, LXW_BORDER_THIN);
        format_set_align(F, Align & Qt::AlignRight     ? LXW_ALIGN_RIGHT
                            : Align & Qt::AlignHCenter ? LXW_ALIGN_CENTER
                                                       : LXW_ALIGN_LEFT);
        format_set_align(F, LXW_ALIGN_VERTICAL_CENTER);
        if (Fill.isValid()) {
            format_set_pattern(F, LXW_PATTERN_SOLID);
            format_set_bg_color(F, Rgb(Fill));
        }
        if (Wrap)
            format_set_text_wrap(F);
        if (!NumFormat.isEmpty())
            format_set_num_format(F, NumFormat.constData());
        FCache.insert(Key, F);
        return F;
    }

    // Static, so that the title's format, made outside the cache, can use it too. A font sized in
    // pixels has a pointSizeF of -1 and leaves the library's default size in place.
    static void SetFont(lxw_format* F, const QFont& Font, quint8 Style) {
        if (!Font.family().isEmpty())
            format_set_font_name(F, Font.family().toUtf8().constData());
        if (Font.pointSizeF() > 0)
            format_set_font_size(F, Font.pointSizeF());
        if (Style & fsBold)
            format_set_bold(F);
        if (Style & fsItalic)
            format_set_italic(F);
        if (Style & fsUnderline)
            format_set_underline(F, LXW_UNDERLINE_SINGLE);
        if (Style & fsStrikeOut)
            format_set_font_strikeout(F);
    }

private:
    lxw_workbook* FBook;
    QHash<QString, lxw_format*> FCache;
};

QByteArray Utf8(const QString& Text) {
    return Text.left(cMaxCellText).toUtf8();
}

// The first error of a run of calls.
struct TResult {
    lxw_error Error = LXW_NO_ERROR;
    // Later calls still run after an error but cannot hide its cause: the first code stays.
    void operator()(lxw_error E) {
        if (Error == LXW_NO_ERROR)
            Error = E;
    }
};

void WriteTitleRow(lxw_worksheet* Sheet, int Row, int LastCol, const QString& Text, lxw_format* Format,
                   TResult& R) {
    // The library refuses to merge a single cell, so a table of one column, or none, gets a plain
    // string.
    if (LastCol > 0)
        R(worksheet_merge_range(Sheet, lxw_row_t(Row), 0, lxw_row_t(Row), lxw_col_t(LastCol),
                                Utf8(Text).constData(), Format));
    else
        R(worksheet_write_string(Sheet, lxw_row_t(Row), 0, Utf8(Text).constData(), Format));
}

// The number cells' values as the grid shows them, by cell ("B5"): the text, with "." for its
// separator and without trailing zeros, that the sheet is to hold in place of the writer's own.
using TShownNumbers = QHash<QByteArray, QByteArray>;

// A number as the grids write it in Locale, in the C form: "-" for the locale's minus sign ("\u2212"
// in fi_FI), "." for its decimal separator.
QString CNumberText(const QString& Text, const QLocale& Locale) {
    QString Plain = MoneyFormat::WithAsciiMinus(Text, Locale);
    const QString Point = Locale.decimalPoint();
    if (Point != QLatin1String("."))
        Plain.replace(Point, QLatin1String("."));
    return Plain;
}

// Zeros go only behind a decimal point, so 100 stays 100 while 1.2500 becomes 1.25. From 3.00 the
// point goes as well, and -0.00 ends as 0 rather than -0.
QByteArray ShownNumber(const QString& Text, const QLocale& Locale = QLocale()) {
    QString Plain = CNumberText(Text, Locale);
    if (Plain.contains(QLatin1Char('.'))) {
        while (Plain.endsWith(QLatin1Char('0')))
            Plain.chop(1);
        if (Plain.endsWith(QLatin1Char('.')))
            Plain.chop(1);
    }
    return Plain == QLatin1String("-0") ? QByteArray("0") : Plain.toLatin1();
}

// The grid's rows from the sheet's first row below the title block, from column 0: widths, texts
// and looks, merged cells, and the autofilter over exactly the copied range.
void CopyGridToSheet(lxw_worksheet* Sheet, TFormats& Formats, const TExportTable& Table, TResult& R,
                     TShownNumbers& Shown) {
    const int Cols = Table.ColumnCount();
    const int LastCol = std::max(0, Cols - 1);
    for (int C = 0; C < Cols; ++C)
        R(worksheet_set_column_pixels(Sheet, lxw_col_t(C), lxw_col_t(C),
                                      uint32_t(std::max(0, Table.Widths[C])), nullptr));
    const QFontMetrics Metrics(Table.Font);
    for (int I = 0; I < Table.Rows.size(); ++I) {
        const TExportRow& Row = Table.Rows[I];
        const auto SheetRow = lxw_row_t(cXlsxTitleRows + I);
        int Lines = 1;
        for (int C = 0; C < Row.Cells.size() && C < Cols; ++C) {
            const TExportCell& Cell = Row.Cells[C];
            // The merge to the left has already written this cell as a blank in its own format.
            if (Cell.Covered)
                continue;
            // Clipped to the last column, which also keeps the Widths index below in range: a span
            // of 5 at column 2 of a four-column table ends at min(6, 3) = 3.
            const int Last = std::min(C + Cell.Span - 1, LastCol);
            // A merged text wider than its merge takes more lines.
            bool Wrap = false;
            if (Cell.Span > 1 && !Cell.Text.isEmpty()) {
                int Width = 0;
                for (int K = C; K <= Last; ++K)
                    Width += Table.Widths[K];
                const int TextWidth = Metrics.horizontalAdvance(Cell.Text);
                if (Width > 0 && TextWidth > Width) {
                    // Rounds up: a text of 250 pixels in a merge of 100 takes (250 + 99) / 100 = 3
                    // lines. The cell that needs the most lines sets the row's height.
                    Lines = std::max(Lines, (TextWidth + Width - 1) / Width);
                    Wrap = true;
                }
            }
            // Below the header, numbers and dates as the grids write them go in as numbers and
            // dates, the totals row's too.
            double Value = 0;
            int Decimals = -1;
            QDateTime Date;
            QByteArray NumFormat;
            // Dates are tried only when the number test fails, so at most one flag is set, and
            // NumFormat stays empty for a text. The header row is left out of both tests: its
            // captions stay text even when they look like numbers.
            const bool IsNumber = I > 0 && IsPlainNumber(Cell.Text, Value, Decimals);
            const bool IsDate = I > 0 && !IsNumber && IsGridDate(Cell.Text, Date, NumFormat);
            if (IsNumber)
                NumFormat = Decimals == 0 ? QByteArray("0") : QByteArray("0.") + QByteArray(Decimals, '0');
            const Qt::Alignment Align = I == 0 ? Qt::AlignLeft : Cell.Alignment;
            lxw_format* F = Formats.Cell(I == 0 ? Table.FixedFont : Table.Font, Cell.FontStyle, Align,
                                         Cell.Fill, Wrap, NumFormat);
            // The library's merge call writes only a string, so the range is merged around an
            // empty text and the base cell is written over it below. The other way round, the
            // merge would blank the value.
            if (Last > C)
                R(worksheet_merge_range(Sheet, SheetRow, lxw_col_t(C), SheetRow, lxw_col_t(Last), "", F));
            if (IsNumber) {
                R(worksheet_write_number(Sheet, SheetRow, lxw_col_t(C), Value, F));
                char Ref[LXW_MAX_CELL_NAME_LENGTH];
                lxw_rowcol_to_cell(Ref, SheetRow, lxw_col_t(C));
                // SheetRow already includes the title rows, so this is the name the cell carries
                // in the sheet's XML, and WithShownNumbers can find it there.
                Shown.insert(QByteArray(Ref), ShownNumber(Cell.Text));
            } else if (IsDate) {
                lxw_datetime When{Date.date().year(), Date.date().month(),  Date.date().day(),
                                  Date.time().hour(), Date.time().minute(), double(Date.time().second())};
                R(worksheet_write_datetime(Sheet, SheetRow, lxw_col_t(C), &When, F));
            } else if (Cell.Text.isEmpty())
                R(worksheet_write_blank(Sheet, SheetRow, lxw_col_t(C), F));
            else
                R(worksheet_write_string(Sheet, SheetRow, lxw_col_t(C), Utf8(Cell.Text).constData(), F));
        }
        if (Lines > 1)
            R(worksheet_set_row_pixels(Sheet, SheetRow, uint32_t(Table.RowHeight * Lines), nullptr));
    }
    // With no rows the last row of the filter would fall above its first.
    if (Cols > 0 && !Table.Rows.isEmpty())
        R(worksheet_autofilter(Sheet, cXlsxTitleRows, 0, lxw_row_t(cXlsxTitleRows + Table.Rows.size() - 1),
                               lxw_col_t(LastCol)));
}

// Puts the shown numbers into the sheet's text. The writer spells a number with 16 significant
// digits, so the 0.88699 of a grid would reach the sheet as 0.8869899999999999; the cell is to hold
// the number on screen, to its digits.
QByteArray WithShownNumbers(const QByteArray& Xml, const TShownNumbers& Shown) {
    QByteArray Out;
    Out.reserve(Xml.size());
    // Everything before From has already gone to Out; what is left after the last cell is copied
    // behind the loop.
    qsizetype From = 0;
    for (;;) {
        const qsizetype Cell = Xml.indexOf("<c r=\"", From);
        if (Cell < 0)
            break;
        const qsizetype RefStart = Cell + 6;
        const qsizetype RefEnd = Xml.indexOf('"', RefStart);
        const qsizetype CellEnd = RefEnd < 0 ? -1 : Xml.indexOf("</c>", RefEnd);
        const qsizetype Open = CellEnd < 0 ? -1 : Xml.indexOf("<v>", RefEnd);
        const auto It = RefEnd < 0 ? Shown.cend() : Shown.constFind(Xml.mid(RefStart, RefEnd - RefStart));
        // A cell without a noted number is copied up to the end of its name, and the search goes
        // on from there. A v element that starts behind the end of the cell belongs to a later one
        // and must not be touched.
        if (It == Shown.cend() || Open < 0 || Open > CellEnd) {
            const qsizetype Next = RefEnd < 0 ? Xml.size() : RefEnd;
            Out.append(Xml.constData() + From, Next - From);
            From = Next;
            continue;
        }
        const qsizetype Close = Xml.indexOf("</v>", Open);
        // The copy runs through the opening v tag, 3 characters long, and the next one starts at
        // the closing tag, so just the digits between them are replaced: 0.8869899999999999
        // becomes 0.88699.
        Out.append(Xml.constData() + From, Open + 3 - From);
        Out.append(It.value());
        From = Close;
    }
    Out.append(Xml.constData() + From, Xml.size() - From);
    return Out;
}

// Rewrites the workbook's first sheet with the shown numbers, entry by entry into a new file that
// replaces the old one.
bool PutShownNumbers(const QString& FileName, const TShownNumbers& Shown, QString& Error) {
    if (Shown.isEmpty())
        return true;
    const QByteArray From = QFile::encodeName(FileName);
    const QByteArray To = QFile::encodeName(FileName + QStringLiteral(".part"));
    const std::unique_ptr<void, int (*)(unzFile)> In(unzOpen64(From.constData()), unzClose);
    if (!In) {
        Error = cOFWorkbookNotReadBack;
        return false;
    }
    zipFile Out = zipOpen64(To.constData(), APPEND_STATUS_CREATE);
    if (!Out) {
        Error = cOFWorkbookNotRewritten;
        return false;
    }
    bool Ok = unzGoToFirstFile(In.get()) == UNZ_OK;
    while (Ok) {
        char Name[512];
        unz_file_info64 Info{};
        Ok = unzGetCurrentFileInfo64(In.get(), &Info, Name, sizeof Name, nullptr, 0, nullptr, 0) == UNZ_OK &&
             unzOpenCurrentFile(In.get()) == UNZ_OK;
        if (!Ok)
            break;
        QByteArray Data(qsizetype(Info.uncompressed_size), Qt::Uninitialized);
        const int Read =
            Data.isEmpty() ? 0 : unzReadCurrentFile(In.get(), Data.data(), unsigned(Data.size()));
        // The entry is closed before the length is compared, so a short read does not leave it
        // open. Closing also checks the CRC of an entry read to its end, and a negative Read, an
        // error, never equals the size.
        Ok = unzCloseCurrentFile(In.get()) == UNZ_OK && Read == Data.size();
        if (!Ok)
            break;
        // WriteXlsxWorkbook adds a single sheet, so this is the one entry that can hold grid
        // numbers; the others go over with their content unchanged.
        if (qstrcmp(Name, "xl/worksheets/sheet1.xml") == 0)
            Data = WithShownNumbers(Data, Shown);
        zip_fileinfo Stamp{};
        Stamp.tmz_date.tm_year = 1980;
        // minizip takes dosDate when it is not 0, which keeps the entry's own time; the year set
        // above counts only when it is 0.
        Stamp.dosDate = Info.dosDate;
        Ok = zipOpenNewFileInZip64(Out, Name, &Stamp, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, Data.size() >= 0xffffffffLL) == ZIP_OK &&
             zipWriteInFileInZip(Out, Data.constData(), unsigned(Data.size())) == ZIP_OK &&
             zipCloseFileInZip(Out) == ZIP_OK;
        if (!Ok)
            break;
        const int Next = unzGoToNextFile(In.get());
        if (Next == UNZ_END_OF_LIST_OF_FILE)
            break;
        Ok = Next == UNZ_OK;
    }
    // zipClose stands first so that it runs even after a failed entry: it finishes the archive and
    // frees Out.
    Ok = zipClose(Out, nullptr) == ZIP_OK && Ok;
    // QFile::rename does not replace an existing file, so the original has to go first, and only
    // once the new archive is complete.
    if (!Ok || !QFile::remove(FileName) || !QFile::rename(FileName + QStringLiteral(".part"), FileName)) {
        QFile::remove(FileName + QStringLiteral(".part"));
        Error = cOFWorkbookNotRewritten;
        return false;
    }
    return true;
}

} // namespace

QString XlsxSheetName(const QString& Name) {
    QString S = Name;
    for (QChar& C : S)
        if (QStringLiteral("[]:*?/\\").contains(C) || C.unicode() < 0x20)
            C = QLatin1Char('_');
    // A name may not start or end with an apostrophe.
    while (S.startsWith(QLatin1Char('\'')))
        S.remove(0, 1);
    // The cut to 31 characters, the longest sheet name Excel takes, comes before the trailing
    // apostrophes are removed, because it can bring one to the end.
    S = S.left(31);
    while (S.endsWith(QLatin1Char('\'')))
        S.chop(1);
    return S.trimmed().isEmpty() ? QStringLiteral("Sheet1") : S;
}

// The pattern allows at most 15 digits before the point and 10 after it, with no plus sign,
// exponent or group separators. A leading zero, as in 007, keeps the text a text, so a code does
// not lose digits. In a point locale 1.50 gives Value 1.5 and Decimals 2. Both are set only once
// the pattern matches.
bool IsPlainNumber(const QString& Text, double& Value, int& Decimals, const QLocale& Locale) {
    static const QRegularExpression Number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.([0-9]{1,10}))?$"));
    // The grids write the locale's separator; in a comma locale a point is no decimal separator.
    if (Locale.decimalPoint() != QLatin1String(".") && Text.contains(QLatin1Char('.')))
        return false;
    const QString Plain = CNumberText(Text, Locale);
    const QRegularExpressionMatch M = Number.match(Plain);
    if (!M.hasMatch())
        return false;
    bool Ok = false;
    Value = Plain.toDouble(&Ok);
    Decimals = int(M.capturedLength(3));
    return Ok && std::isfinite(Value);
}

// Form tells which fields the text had, and the number format is put together to match: a
// two-digit year with a time but no seconds gives dd.mm.yy hh:mm. On false neither Value nor
// NumFormat is touched, which CopyGridToSheet relies on for its text cells.
bool IsGridDate(const QString& Text, QDateTime& Value, QByteArray& NumFormat) {
    TGridDateTimeForm Form;
    QDateTime Read;
    // Only the grids' own texts, two digits a field: anything else stays a text.
    if (!ReadGridDateTimeText(Text, Read, &Form) || !Form.TwoDigitFields || Text != Text.trimmed())
        return false;
    // The sheet's format that shows it alike.
    NumFormat = Form.TwoDigitYear ? "dd.mm.yy" : "dd.mm.yyyy";
    if (Form.WithTime)
        NumFormat += Form.WithSeconds ? " hh:mm:ss" : " hh:mm";
    // UTC has no daylight-saving gaps, so the time of day read from the text is not shifted.
    Value = QDateTime(Read.date(), Read.time(), Qt::UTC);
    return true;
}

bool WriteXlsxWorkbook(const QString& FileName, const QString& SheetName, const TExportTable& Table,
                       const TSheetTitle& Title, QString& Error) {
    Error.clear();
    lxw_workbook* Book = workbook_new(QFile::encodeName(FileName).constData());
    if (!Book) {
        Error = cOFWorkbookNotCreated;
        return false;
    }
    TResult R;
    lxw_worksheet* Sheet = workbook_add_worksheet(Book, Utf8(XlsxSheetName(SheetName)).constData());
    if (!Sheet) {
        // Closing is what frees the workbook, and it may leave a file behind, so the removal
        // follows it.
        workbook_close(Book);
        QFile::remove(FileName);
        Error = cOFSheetNotAdded;
        return false;
    }
    TFormats Formats(Book);
    const int Cols = Table.ColumnCount();
    const int LastCol = std::max(0, Cols - 1);

    // The title block over exactly the copied columns.
    lxw_format* Big = workbook_add_format(Book);
    // The caption's format is set up by hand, since one from TFormats would bring the cell border
    // with it.
    QFont BigFont = Table.FixedFont;
    BigFont.setPointSizeF(16);
    TFormats::SetFont(Big, BigFont, 0);
    format_set_align(Big, LXW_ALIGN_CENTER);
    WriteTitleRow(Sheet, 0, LastCol, Title.Caption, Big, R);
    WriteTitleRow(Sheet, 1, LastCol, Title.User, nullptr, R);
    WriteTitleRow(Sheet, 2, LastCol, Title.Date, nullptr, R);

    TShownNumbers Shown;
    CopyGridToSheet(Sheet, Formats, Table, R, Shown);
    // Closing writes the file and frees the workbook with its sheets and formats, so it runs even
    // after an earlier error. Its code is recorded last, and an earlier one therefore wins.
    const lxw_error Closed = workbook_close(Book);
    R(Closed);
    if (R.Error != LXW_NO_ERROR) {
        Error = QString::fromUtf8(lxw_strerror(R.Error));
        QFile::remove(FileName);
        return false;
    }
    if (!PutShownNumbers(FileName, Shown, Error)) {
        QFile::remove(FileName);
        return false;
    }
    return true;
}

bool SaveXlsxWorkbook(const QString& FileName, const QString& SheetName, const TExportTable& Table,
                      const TSheetTitle& Title, QString& Error) {
    // Removed with its content when the function returns. In is declared later and so is
    // destroyed, and closed, before the directory goes.
    QTemporaryDir Work;
    if (!Work.isValid()) {
        Error = Work.errorString();
        return false;
    }
    const QString Built = Work.filePath(QStringLiteral("book.xlsx"));
    if (!WriteXlsxWorkbook(Built, SheetName, Table, Title, Error))
        return false;
    QFile In(Built);
    if (!In.open(QIODevice::ReadOnly)) {
        Error = In.errorString();
        return false;
    }
    // Copies the finished file in blocks of 64 KiB: a read of 0 bytes is the end, while a negative
    // count or a short write makes the copy report failure.
    return Desktop::SaveFile(
        FileName,
        [&In](QIODevice& Out) {
            char Buffer[65536];
            for (;;) {
                const qint64 N = In.read(Buffer, sizeof Buffer);
                if (N < 0)
                    return false;
                if (N == 0)
                    return true;
                if (Out.write(Buffer, N) != N)
                    return false;
            }
        },
        Error);
}
