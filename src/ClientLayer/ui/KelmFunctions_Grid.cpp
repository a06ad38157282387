/*
 * Turns the texts of grid cells into sort keys and keeps the look of rows, action cells and hints
 * in step with the data and the mouse. A sort starts from the hooks set on the grid: the column's
 * ID, kept as the object of its header cell, picks dates or numbers, and one reader then parses
 * each data cell, first by a strict fast path and then by the general readers. Row 0 is the header
 * throughout, so data rows start at 1. Hover state lives with the caller as a hot cell, where (-1,
 * -1) means no cell is lit.
 */
#include "ClientLayer/ui/KelmFunctions_Grid.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridServices.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>

void SetupGridSorting(TStringGrid* Grid) {
    if (!Grid)
        return;
    Grid->InitSortXRef();
    // Both hooks must be in place before QSort below, or a grid that already has a sort column
    // would be sorted without these keys.
    Grid->OnGetFormat = &TGridForSortingEventsHandler::GetFormat;
    Grid->OnSortKeys = &TGridForSortingEventsHandler::SortKeys;
    Grid->SortSettings.NormalCellsOnly = true;
    Grid->SortSettings.Show = true;
    if (Grid->SortSettings.Column >= 0)
        Grid->QSort();
}

void TGridForSortingEventsHandler::GetFormat(TStringGrid*, int, TSortStyle& AStyle) {
    // The column is ignored here: each one is declared raw, and the choice between dates and
    // numbers is made in SortKeys.
    AStyle = ssRaw;
}

void TGridForSortingEventsHandler::SortKeys(TStringGrid* Grid, int ACol, std::vector<TGridSortKey>& Keys) {
    const TGridSortKeyReader Reader;
    // The ID comes from the header cell, not from the column's position, so a moved column keeps
    // its kind. Alphabetic and custom columns take the number path too: a city or "1:100" is no
    // number there and keeps its text as the key.
    const bool Dates = SortStyleByColumnID(Grid->Objects(ACol, 0).toInt()) == ssRaw;
    ReadSortKeys(Grid, ACol, Keys, [&](const QString& Text) {
        return Dates ? Reader.DateTime(Text) : Reader.Number(Text);
    });
}

TSortStyle SortStyleByColumnID(int ColumnID) {
    switch (ColumnID) {
    case 17:  // Open date
    case 19:  // Close date
    case 77:  // Date
    case 84:  // Registration date
    case 193: // Authorization date
        return ssRaw;
    case 44: // Address
    case 50: // City
    case 51: // Leverage
        return ssAlphabetic;
    case 54: // Registration IP
    case 55: // Current IP
        return ssCustom;
    default:
        return ssAutomatic;
    }
}

namespace {

// Day 0 of the keys, 30 December 1899.
constexpr qint64 cSortEpochJulianDay = 2415019;

// Whole days plus the fraction of the day, counted in milliseconds: 1 January 1900 at 12:00 has
// Julian day 2415021, so its key is 2 + 43200000 / 86400000 = 2.5.
double DaysKey(const QDate& Date, qint64 Seconds, qint64 MSecs = 0) {
    return double(Date.toJulianDay() - cSortEpochJulianDay) + double(Seconds * 1000 + MSecs) / 86400000.0;
}

bool IsBlankChar(QChar C) {
    return C == u' ' || C == QChar(0x00A0) || C == QChar(0x202F);
}

// The value of Count digits at At; -1 when one of them is no ASCII digit.
int DigitsAt(QStringView Text, qsizetype At, int Count) {
    // Text must hold at least At + Count characters; the caller checks the length first. The -1
    // lets a bad field fail the caller's range checks instead of passing as a number.
    int Value = 0;
    for (int I = 0; I < Count; ++I) {
        const char16_t C = Text[At + I].unicode();
        if (C < u'0' || C > u'9')
            return -1;
        Value = Value * 10 + (C - u'0');
    }
    return Value;
}

// The grids' own form with every field of two digits: "dd.MM.yyyy" or "dd.MM.yy", then " HH:mm"
// and ":ss", with ":" or Separator between the time's fields.
bool ReadGridFormDays(QStringView Text, QChar Separator, double& Days) {
    const qsizetype Size = Text.size();
    // The length alone tells the form, as no two forms share one: "05.03.24 14:30" has 14
    // characters, so the year has 2 digits and the time starts at index 8. Any other length is
    // refused before a character is indexed.
    const int YearDigits = Size == 8 || Size == 14 || Size == 17 ? 2 : Size == 10 || Size == 16 || Size == 19 ? 4 : 0;
    if (YearDigits == 0 || Text[2] != u'.' || Text[5] != u'.')
        return false;
    const int Day = DigitsAt(Text, 0, 2), Month = DigitsAt(Text, 3, 2);
    int Year = DigitsAt(Text, 6, YearDigits);
    if (Day < 0 || Month < 0 || Year < 0)
        return false;
    // Two-digit years belong to this century: 24 is 2024.
    if (YearDigits == 2)
        Year += 2000;
    const qsizetype TimeAt = 6 + YearDigits;
    int Hour = 0, Minute = 0, Second = 0;
    if (Size > TimeAt) {
        const QChar Sep = Text[TimeAt + 3];
        if (Text[TimeAt] != u' ' || (Sep != u':' && Sep != Separator))
            return false;
        Hour = DigitsAt(Text, TimeAt + 1, 2);
        Minute = DigitsAt(Text, TimeAt + 4, 2);
        if (Size > TimeAt + 6) {
            // Both separators of the time must be the same character, so "14:30.15" is left to the
            // general readers.
            if (Text[TimeAt + 6] != Sep)
                return false;
            Second = DigitsAt(Text, TimeAt + 7, 2);
        }
    }
    // A time field with a non-digit arrives here as -1 and fails its lower bound; isValid refuses
    // dates such as 31.02.
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
        !QDate::isValid(Year, Month, Day))
        return false;
    Days = DaysKey(QDate(Year, Month, Day), Hour * 3600 + Minute * 60 + Second);
    return true;
}

} // namespace

TGridSortKeyReader::TGridSortKeyReader(const QLocale& Locale)
    : FLocale(Locale), FTimeSeparator(LocaleTimeSeparator(Locale)) {
    // A locale may give an empty string for a sign or separator; the default keeps the comparisons
    // in ReadAmount meaningful. The complete minus sign is kept beside its first character because
    // some locales write it with more than one.
    const auto First = [](const QString& Text, QChar Default) { return Text.isEmpty() ? Default : Text.at(0); };
    FPoint = First(Locale.decimalPoint(), u'.');
    FGroup = First(Locale.groupSeparator(), u',');
    FMinusSign = Locale.negativeSign();
    FMinus = First(FMinusSign, u'-');
    // When the locale groups with some kind of blank, ReadAmount accepts each of the three blanks,
    // so a plain space typed for a no-break space still groups.
    FBlankGroup = IsBlankChar(FGroup);
}

TGridSortKey TGridSortKeyReader::DateTime(const QString& Text) const {
    double Days = 0;
    // The fixed form is tried first because it needs no locale parsing; the two slower readers see
    // just the texts it refuses.
    if (ReadGridFormDays(Text, FTimeSeparator, Days))
        return TGridSortKey::OfNumber(Days);
    QDateTime Value;
    if (ReadGridDateTimeText(Text, Value, nullptr, FLocale) || ReadShortDateLongTimeText(Text, Value, FLocale)) {
        const int MSecs = Value.time().msecsSinceStartOfDay();
        return TGridSortKey::OfNumber(DaysKey(Value.date(), MSecs / 1000, MSecs % 1000));
    }
    // An empty or unreadable date still gets a numeric key, so such rows gather at day 0 instead
    // of mixing text keys into a date column.
    return TGridSortKey::OfNumber(0);
}

// [sign] digits grouped by threes with the locale's separator (or unbroken), [point digits], and
// at most one word of letters after a blank (the currency).
bool TGridSortKeyReader::ReadAmount(QStringView Text, double& Value) const {
    qsizetype At = 0, End = Text.size();
    while (At < End && Text[At].isSpace())
        ++At;
    while (End > At && Text[End - 1].isSpace())
        --End;
    // A currency after the amount.
    qsizetype Word = End;
    // Walks back over trailing letters. A text of letters alone, a word of more than 8 letters or
    // one joined to the digits ("5EUR") is refused here and goes to the fallback in Number.
    while (Word > At && Text[Word - 1].isLetter())
        --Word;
    if (Word < End) {
        if (Word == At || End - Word > 8 || !IsBlankChar(Text[Word - 1]))
            return false;
        End = Word - 1;
        while (End > At && IsBlankChar(Text[End - 1]))
            --End;
    }
    // The amount is rebuilt here in C form for from_chars. The limits below keep it in bounds:
    // integer digits stop at 40 characters and decimals at 60, sign and point included.
    char Buffer[64];
    int Size = 0;
    if (FMinusSign.size() > 1 && Text.mid(At).startsWith(FMinusSign)) {
        // A direction mark and a minus (he_IL, ar_EG).
        Buffer[Size++] = '-';
        At += FMinusSign.size();
    } else if (At < End &&
               (Text[At] == u'-' || Text[At] == FMinus || Text[At] == QChar(0x2212) || Text[At] == u'+')) {
        // A plus is skipped, not copied, because from_chars does not accept one.
        if (Text[At] != u'+')
            Buffer[Size++] = '-';
        ++At;
    }
    // Run counts the digits since the last separator. For "1 027,68" under a locale with blank
    // groups and a decimal comma, Run is 1 at the blank and 3 at the comma, and the buffer ends as
    // "1027.68".
    int Digits = 0, Run = 0, Groups = 0;
    for (; At < End; ++At) {
        const QChar C = Text[At];
        if (C.unicode() >= u'0' && C.unicode() <= u'9') {
            if (Size >= 40)
                return false;
            Buffer[Size++] = char(C.unicode());
            ++Digits;
            ++Run;
        } else if (C == FGroup || (FBlankGroup && IsBlankChar(C))) {
            // 1 to 3 digits before the first separator, 3 between two.
            if (Run == 0 || Run > 3 || (Groups > 0 && Run != 3))
                return false;
            ++Groups;
            Run = 0;
        } else {
            break;
        }
    }
    // The last group must be complete as well: with a comma as separator, "12,34" stops here with
    // Run 2 and is not taken for 1234. A text without integer digits, such as ".5", is left to the
    // fallback.
    if (Digits == 0 || (Groups > 0 && Run != 3))
        return false;
    if (At < End) {
        if (Text[At] != FPoint)
            return false;
        Buffer[Size++] = '.';
        for (++At; At < End; ++At) {
            const char16_t C = Text[At].unicode();
            if (C < u'0' || C > u'9' || Size >= 60)
                return false;
            Buffer[Size++] = char(C);
        }
    }
    const std::from_chars_result Read = std::from_chars(Buffer, Buffer + Size, Value);
    // The entire buffer must have been consumed and the value be finite, else the caller tries its
    // other forms.
    return Read.ec == std::errc() && Read.ptr == Buffer + Size && std::isfinite(Value);
}

TGridSortKey TGridSortKeyReader::Number(const QString& Text) const {
    double Value = 0;
    if (ReadAmount(Text, Value))
        return TGridSortKey::OfNumber(Value);
    // Any other form: the C form, or the locale's decimal point alone.
    QString T = MoneyFormat::WithAsciiMinus(Text.trimmed(), FLocale);
    // Empty cells count as 0, so they sort among the numbers rather than among the texts.
    if (T.isEmpty())
        return TGridSortKey::OfNumber(0);
    bool Ok = false;
    // The locale's own digits (ar_EG): its own reader, a currency after them set aside.
    if (std::any_of(T.cbegin(), T.cend(), [](QChar C) { return C.unicode() > 127 && C.isDigit(); })) {
        Value = FLocale.toDouble(T, &Ok);
        const qsizetype Blank = T.lastIndexOf(u' ');
        // The last word is cut off only if the complete text failed and that word is all letters.
        if (!Ok && Blank > 0 &&
            std::all_of(T.cbegin() + Blank + 1, T.cend(), [](QChar C) { return C.isLetter(); }))
            Value = FLocale.toDouble(T.left(Blank).trimmed(), &Ok);
        return Ok && std::isfinite(Value) ? TGridSortKey::OfNumber(Value) : TGridSortKey::OfText(Text);
    }
    // One decimal point of the locale is swapped for a dot, but not when a dot is present, since
    // the two could then mean group and point. Under a decimal comma "1,5e3" becomes "1.5e3" and
    // reads as 1500.
    if (FPoint != u'.' && T.count(FPoint) == 1 && !T.contains(u'.'))
        T.replace(FPoint, u'.');
    Value = QLocale::c().toDouble(T, &Ok);
    // The finite check keeps "nan" and "inf" as texts; a NaN key would compare false with every
    // number and break the order. The text key is the cell's original text, not the altered copy.
    return Ok && std::isfinite(Value) ? TGridSortKey::OfNumber(Value) : TGridSortKey::OfText(Text);
}

double CentsKey(double Value) {
    // 10.004 and 9.996 both give 10, so two figures that look the same tie instead of ordering by
    // hidden decimals.
    return std::round(Value * 100) / 100;
}

void ReadSortKeys(const TStringGrid* Grid, int ACol, std::vector<TGridSortKey>& Keys,
                  const std::function<TGridSortKey(const QString& Text)>& Read) {
    // One slot per grid row, header included, so a key's index is its row number; slot 0 is not
    // filled.
    Keys.resize(size_t(Grid->RowCount()));
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        Keys[size_t(Row)] = Read(Grid->Cells(ACol, Row));
}

void ReadDateTimeSortKeys(const TStringGrid* Grid, int ACol, std::vector<TGridSortKey>& Keys) {
    const TGridSortKeyReader Reader;
    ReadSortKeys(Grid, ACol, Keys, [&](const QString& Text) { return Reader.DateTime(Text); });
}

void MergeTotalsRow(TStringGrid* Grid) {
    if (!Grid || Grid->RowCount() < 2)
        return;
    const int Row = Grid->RowCount() - 1;
    QString Text;
    int Image = -1;
    bool Found = false;
    // Text and image are taken before anything is cleared, since ClearRow below wipes the row they
    // come from.
    for (int C = 0; C < Grid->AllColCount() && !Found; ++C) {
        if (!Grid->Cells(C, Row).isEmpty()) {
            Found = true;
            Text = Grid->Cells(C, Row);
            Grid->GetImageIdx(C, Row, Image);
        }
    }
    if (!Found)
        return;
    const int First = FirstVisibleScrolledColumn(Grid);
    if (First >= Grid->AllColCount())
        return;
    Grid->BeginUpdate();
    // The order matters: an earlier merge is split first, the row is emptied and coloured, then
    // the cells from the first shown column to the last are merged and filled.
    Grid->SplitCells(First, Row);
    Grid->ClearRow(Row);
    Grid->SetRowColor(Row, ColorFromTColor(cTotalsRowColor));
    Grid->MergeCells(First, Row, Grid->AllColCount() - First, 1);
    Grid->SetCells(First, Row, Text);
    if (Image >= 0)
        Grid->AddImageIdx(First, Row, Image);
    Grid->EndUpdate();
}

int FirstVisibleScrolledColumn(TStringGrid* Grid) {
    int Hidden = 0;
    for (int C = 0; C < Grid->AllColCount(); ++C) {
        // LeftCol does not count hidden columns while C does, so each hidden column passed shifts
        // the limit. With LeftCol 2 and column 0 hidden, the answer is column 3.
        if (Grid->IsHiddenColumn(C))
            ++Hidden;
        else if (C >= Grid->LeftCol() + Hidden)
            return C;
    }
    return Grid->AllColCount();
}

void SelectGridRow(TStringGrid* Grid, int Row, bool AfterDeletion) {
    if (!Grid || Grid->RowCount() <= 1)
        return;
    const int Last = Grid->RowCount() - 1;
    int Target = Row;
    // With 5 data rows, -1 selects row 5 after a plain refresh and row 4 after a deletion;
    // deleting at row 5 also selects row 4. Other rows stay as asked, and the clamp brings a row
    // beyond the end back to 5.
    if (Row == -1 && !AfterDeletion)
        Target = Last;
    else if (Row == 0 || Last == 1)
        Target = 1;
    else if (AfterDeletion && (Row == Last || Row == -1))
        Target = Last - 1;
    Grid->SetRow(std::clamp(Target, 1, Last));
}

namespace {

struct TActionColumns {
    int Modify;
    int Close;
};

TActionColumns ActionColumns(TStringGrid* Grid) {
    // Columns are looked up by caption at each call, so they may be moved; a missing one is
    // negative and callers test for that.
    return {GetColumnIndexByCaption(Grid, cWCTTradePositionsFormChange),
            GetColumnIndexByCaption(Grid, cWCTTradePositionsFormClose)};
}

// An action cell whose image is neither missing nor disabled can light up.
bool IsLiveActionImage(int Image) {
    return Image >= 0 && Image != cImageModifyDisabled && Image != cImageCloseDisabled;
}

} // namespace

void SetRowActionImages(TStringGrid* Grid, bool Enabled, int Row) {
    if (!Grid || Row < 1 || Row >= Grid->RowCount())
        return;
    const TActionColumns Columns = ActionColumns(Grid);
    auto Set = [&](int ACol, int Normal, int Hot, int Disabled) {
        if (ACol < 0)
            return;
        int Current = -1;
        Grid->GetImageIdx(ACol, Row, Current);
        if (!Enabled)
            Grid->AddImageIdx(ACol, Row, Disabled, haCenter, vaCenter);
        else if (Current != Hot)
            Grid->AddImageIdx(ACol, Row, Normal, haCenter, vaCenter);
    };
    Set(Columns.Modify, cImageModify, cImageModifyHot, cImageModifyDisabled);
    Set(Columns.Close, cImageClose, cImageCloseHot, cImageCloseDisabled);
}

void UpdateGridHover(TStringGrid* Grid, QPoint MouseCell, QPoint& HotCell) {
    if (!Grid)
        return;
    const TActionColumns Columns = ActionColumns(Grid);
    auto IsActionColumn = [&](int ACol) {
        // The lower bound matters: with a missing column and the mouse outside the grid, both
        // sides would be -1 and match.
        return ACol >= 0 && (ACol == Columns.Modify || ACol == Columns.Close);
    };
    if (MouseCell != HotCell) {
        int Image = -1;
        // The old cell goes back to normal only while its image is live, so a cell disabled since
        // it was lit stays disabled.
        if (HotCell.y() >= 1 && IsActionColumn(HotCell.x()) &&
            Grid->GetImageIdx(HotCell.x(), HotCell.y(), Image) && IsLiveActionImage(Image))
            Grid->AddImageIdx(HotCell.x(), HotCell.y(),
                              HotCell.x() == Columns.Modify ? cImageModify : cImageClose, haCenter, vaCenter);
        const int Number = GetColumnIndexByCaption(Grid, cWCTOperationNumberOperation);
        Image = -1;
        // A row without an operation number does not light up, which leaves out blank and totals
        // lines lacking one.
        if (MouseCell.y() >= 1 && IsActionColumn(MouseCell.x()) &&
            Grid->GetImageIdx(MouseCell.x(), MouseCell.y(), Image) && IsLiveActionImage(Image) &&
            Number >= 0 && !Grid->Cells(Number, MouseCell.y()).isEmpty()) {
            Grid->AddImageIdx(MouseCell.x(), MouseCell.y(),
                              MouseCell.x() == Columns.Modify ? cImageModifyHot : cImageCloseHot, haCenter,
                              vaCenter);
            HotCell = MouseCell;
        } else {
            HotCell = QPoint(-1, -1);
        }
    }
    // Left of the Modify column the hint is the row's additional parameters; from that column on,
    // or without one, it is the column's own caption.
    if (MouseCell.y() == 0)
        Grid->Hint.clear();
    else if (Columns.Modify >= 0 && MouseCell.x() < Columns.Modify)
        Grid->Hint =
            Grid->Cells(GetColumnIndexByCaption(Grid, cWCTTradePositionsAdditionalParameters), MouseCell.y());
    else
        Grid->Hint = GetColumnCaption(Grid->Objects(MouseCell.x(), 0).toInt());
}

void FollowPositionsGridMouse(TStringGrid* Grid, QPoint MouseCell, QPoint& HotCell, QPoint& FormattedHot,
                              int CloseColumn, const std::function<bool(int ARow)>& IsHeldPendingOrder) {
    if (!Grid)
        return;
    // UpdateGridHover overwrites HotCell, so the old cell is saved to know which row lost the
    // light.
    const QPoint Old = HotCell;
    UpdateGridHover(Grid, MouseCell, HotCell);
    if (Old != HotCell) {
        // Set before the two refreshes, because they format the rows with this value.
        FormattedHot = HotCell;
        Grid->RefreshRow(Old.y());
        Grid->RefreshRow(HotCell.y());
    }
    // Comes after UpdateGridHover, which has just written its own hint. The callback may be empty
    // and is asked only over a data row's close cell.
    if (MouseCell.x() >= 1 && MouseCell.y() >= 1 && MouseCell.x() == CloseColumn && IsHeldPendingOrder &&
        IsHeldPendingOrder(MouseCell.y()))
        Grid->Hint = cATDelete;
}

TGridType GridTypeByName(const TStringGrid* Grid) {
    if (!Grid)
        return sNoGridType;
    // The match is exact and case-sensitive, so renaming a grid object changes its type to
    // sNoGridType.
    const QString Name = Grid->objectName();
    if (Name == QLatin1String("TradeGrid"))
        return sTrade;
    if (Name == QLatin1String("SymbolsGrid"))
        return sSymbols;
    if (Name == QLatin1String("AdminSymbolsGrid"))
        return sAdminSymbols;
    return sNoGridType;
}

int OptionsOnlyColumnIndex(const QString& Caption) {
    // The position in this list is the returned index, so reordering it changes results. Pointers
    // make each call compare with the captions as they are at that moment.
    const QString* Captions[] = {&cWCTDeals,          &cNTCMarginLevel,    &cWCTQuoteAsk,
                                 &cWCTQuoteSpread,    &cWCTQuoteSvopLong,  &cWCTQuoteSvopShort,
                                 &cWCTQuoteGaplevel,  &cWCTQuoteStopLevel, &cWCTQuoteCalculationType,
                                 &cWCTQuoteSpreadBid, &cWCTQuoteSpreadAsk};
    for (int I = 0; I < int(std::size(Captions)); ++I)
        if (*Captions[I] == Caption)
            return I;
    return -1;
}
