/*
 * Holds the window-independent logic behind grids and edit fields: names of grid types, the field
 * a column sorts by, filters for typed and pasted keys, and the text forms of dates, times and
 * order types. A key filter gets the key by reference and sets it to zero to swallow it; a key
 * left unchanged is for the caller to apply. Numbers go through ReadNumber, so reading and range
 * checks follow one locale rule. Long times are written and read with the pattern from
 * LocaleLongTimeFormat, so what one function writes its counterpart can read. The functions keep
 * no state between calls.
 */
#include "ClientLayer/KelmTypes.h"

#include "ClientLayer/Captions.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

// Indexed by the value of TGridType, so the order must follow the enumeration. GridTypeName and
// GridTypeFromName both use this table; a changed string is no longer recognised under its old
// spelling, and a missing entry would leave a null pointer at the end.
const char* const GridTypeNames[GridTypeCount] = {"sPositions",
                                                  "sPendingOrders",
                                                  "sHistoryOperations",
                                                  "sDeposits",
                                                  "sExecutedOrders",
                                                  "sRegistration",
                                                  "sTrade",
                                                  "sCoverage",
                                                  "sReportGroup",
                                                  "sReportAccount",
                                                  "sReportTrade",
                                                  "sSymbols",
                                                  "sBrokers",
                                                  "sGroups",
                                                  "sBrokerCurrentGroups",
                                                  "sQuotes",
                                                  "sHedgeAssets",
                                                  "sHedgeSymbols",
                                                  "sOnline",
                                                  "sMonitor",
                                                  "sMainSettings",
                                                  "sDataFeeds",
                                                  "sIPAccess",
                                                  "sAdminSymbols",
                                                  "sMarketDepth",
                                                  "sJournal",
                                                  "sSymbolGroups",
                                                  "sHolidays",
                                                  "sGeneralReport",
                                                  "sCoverageHedgePositions",
                                                  "sAccountDeposits",
                                                  "sOptionsSettings",
                                                  "sOptionPositions",
                                                  "sOptionDeals",
                                                  "sAutoTradingData",
                                                  "sCoveragePositions",
                                                  "sRiskDeskDeals",
                                                  "sRiskDeskAccounts",
                                                  "sRiskDeskSymbols",
                                                  "sPluginsSettings",
                                                  "sRestoreAccounts",
                                                  "sPrototypeServers",
                                                  "sBTTradesGrid",
                                                  "sEmpty"};

// Numbers as the dialogs read them: the locale's decimal separator, no group separators.
QLocale StrictLocale(const QLocale& Locale) {
    QLocale L = Locale;
    // Rejecting group separators makes "1,234" unreadable in a locale that groups with a comma,
    // instead of silently becoming 1234. Omitting them on output means that a number written by
    // the paste branch of FilterNumeric can be read back by ReadNumber.
    L.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return L;
}

std::optional<double> ReadNumber(const QString& Text, const QLocale& Locale) {
    bool Ok = false;
    const double V = StrictLocale(Locale).toDouble(Text, &Ok);
    if (!Ok || !std::isfinite(V))
        return std::nullopt;
    return V;
}

double ReadNumberOr(const QString& Text, double Default, const QLocale& Locale) {
    return ReadNumber(Text, Locale).value_or(Default);
}

QChar DecimalSeparator(const QLocale& Locale) {
    const QString S = Locale.decimalPoint();
    return S.isEmpty() ? QChar(u'.') : S.at(0);
}

// Beyond the limit when the limit is set (-1: none).
bool Exceeds(double Value, double Maximum, double Minimum) {
    // Since -1 switches a limit off, -1 itself cannot serve as a limit. Values equal to a limit
    // pass.
    return (Maximum != -1 && Value > Maximum) || (Minimum != -1 && Value < Minimum);
}

bool InRange(double Value, const TNumericEditState& Edit) {
    return Edit.MinFloatValue <= Value && Value <= Edit.MaxFloatValue;
}

int ClampCaret(int Caret, const QString& Text) {
    // A caret past the end would make QString::insert pad the text with blanks.
    return std::clamp(Caret, 0, int(Text.size()));
}

void FilterNumeric(TNumericEditState& Edit, QChar& Key, const TClipboardAccess& Clipboard,
                   const QLocale& Locale) {
    // Key has two meanings on return. Left as it was, the caller still has to apply it to the
    // text; set to zero, it was either refused or already carried out by changing Edit here. Each
    // branch works out the text the key would lead to and tests that against the limits of Edit.
    const QChar S = DecimalSeparator(Locale);
    const int P = std::max(Edit.Precision, 0);
    const QString T = Edit.Text;
    const int C = ClampCaret(Edit.SelStart, T);
    // The caret is clamped first, so the upper bound here cannot be negative and the selection
    // cannot reach past the text.
    const int SelLength = std::clamp(Edit.SelLength, 0, int(T.size()) - C);

    if (Key == QChar(KeyCopy))
        return;

    // Checks the text as it would be after the deletion, but leaves the deletion to the caller.
    // With a minimum of 10, "12" would become "1" and the key is refused. Text that is emptied or
    // unreadable counts as 0, so clearing the field works only when 0 is in range.
    if (Key == QChar(KeyBackspace)) {
        QString Shorter = T;
        if (SelLength > 0)
            Shorter.remove(C, SelLength);
        else if (C > 0)
            Shorter.remove(C - 1, 1);
        if (!InRange(ReadNumberOr(Shorter, 0, Locale), Edit))
            Key = QChar(0);
        return;
    }

    if (Key == QChar(KeyPaste)) {
        // The paste is completed here, whatever its outcome, so the caller must not insert the
        // text again. A successful paste replaces the whole text, not just the selection.
        Key = QChar(0);
        QString Pasted = Clipboard.Text ? Clipboard.Text() : QString();
        // Clipboard text that is not a number is also wiped from the clipboard when a Clear
        // callback is set; Edit stays as it was.
        if (!ReadNumber(Pasted, Locale)) {
            if (Clipboard.Clear)
                Clipboard.Clear();
            return;
        }
        const int K = int(Pasted.indexOf(S));
        // One digit more than the precision is kept so that the formatting below can round on it.
        // With precision 2, "1.23789" is cut to "1.237" and shown as "1.24", while FloatValue
        // holds 1.237.
        if (K >= 0)
            Pasted.truncate(K + 1 + P + 1);
        const std::optional<double> Value = ReadNumber(Pasted, Locale);
        if (Value && InRange(*Value, Edit)) {
            Edit.FloatValue = *Value;
            Edit.Text = StrictLocale(Locale).toString(*Value, 'f', P);
            Edit.SelStart = int(Edit.Text.size());
            Edit.SelLength = 0;
        }
        return;
    }

    // Either character stands for the locale's own separator, which is inserted here instead of
    // the typed one. Nothing happens in an empty text, with no decimals allowed, or when a
    // separator is already there.
    if (Key == u',' || Key == u'.') {
        Key = QChar(0);
        if (T.isEmpty() || P == 0 || T.contains(S))
            return;
        QString New = T;
        New.insert(C, S);
        int Caret = C + 1;
        const int K = int(New.indexOf(S));
        const QString I = New.left(K);
        const QString F = New.mid(K + 1);
        // The part after the caret becomes the fraction. With precision 2, "12" with the caret at
        // its end becomes "12.00" with the caret behind the separator, ready for overwriting;
        // "12345" with the caret after the 1 is cut to "1.23". A fraction shorter than the
        // precision is not padded.
        if (F.isEmpty()) {
            New += QString(P, u'0');
            Caret = K + 1;
        } else if (F.size() > P) {
            New.truncate(K + 1 + P);
        }
        // An integer part of "0" is let through even when out of range: with a minimum of 0.01,
        // "0.00" is too small, yet it is the step needed to reach "0.05".
        if (InRange(ReadNumberOr(New, Edit.FloatValue, Locale), Edit) || I == QLatin1String("0")) {
            Edit.Text = New;
            Edit.SelStart = ClampCaret(Caret, New);
            Edit.SelLength = 0;
        }
        return;
    }

    if (Key == u'-') {
        // A minus is accepted only at the very start, once, and when the minimum is negative.
        if (Edit.MinFloatValue >= 0 || T.contains(u'-') || C != 0) {
            Key = QChar(0);
            return;
        }
        // In an empty field the lone "-" is not a number, so the current FloatValue is tested in
        // its place.
        if (!InRange(ReadNumberOr(QLatin1Char('-') + T, Edit.FloatValue, Locale), Edit))
            Key = QChar(0);
        return;
    }

    if (IsDecimalDigit(Key)) {
        // The first digit, or one that replaces the entire text, skips the range check. A field
        // with a minimum of 10 could otherwise never be started with a 1.
        if (T.isEmpty() || (C == 0 && SelLength == T.size()))
            return;
        const int K = int(T.indexOf(S)) + 1; // 1-based; 0 when there is none
        // C - K is the index, within the fraction, of the digit after the caret. In "12.00" K is
        // 3, so with precision 2 the carets 3 and 4 overwrite; caret 5 is behind the last decimal
        // and falls through to the insertion test, which refuses it.
        if (K > 0 && C - K >= 0 && C - K < P) {
            // In the fraction: the digit overwrites the one after the caret.
            QString New = T;
            New.replace(C, 1, Key);
            const std::optional<double> Value = ReadNumber(New, Locale);
            if (Value && InRange(*Value, Edit))
                Edit.Text = New;
            // The caret moves on even when the digit was not taken. With a minimum of 0.01 and
            // "0.00", typing 0 changes nothing but steps to the second decimal, where 5 then gives
            // "0.05".
            Edit.SelStart = ClampCaret(C + 1, Edit.Text);
            Edit.SelLength = 0;
            Key = QChar(0);
            return;
        }
        // Copy serves only for testing; a digit that passes is inserted by the caller. Before the
        // separator this lengthens the integer part, and the fraction is left as it is.
        QString Copy = T;
        Copy.insert(C, Key);
        bool TooLong = false;
        const int KC = int(Copy.indexOf(S));
        if (KC >= 0) {
            const int Digits = int(Copy.size()) - KC - 1;
            if (Digits == 0)
                Copy += QString(P, u'0');
            else if (Digits > P) {
                // A fraction that would grow beyond the precision refuses the digit whatever its
                // value.
                Copy.truncate(KC + 1 + P);
                TooLong = true;
            }
        }
        const double Value = ReadNumberOr(Copy, Edit.FloatValue, Locale);
        if (TooLong || !InRange(Value, Edit))
            Key = QChar(0);
        return;
    }

    // Whatever no branch above has handled is refused, letters and blanks included.
    Key = QChar(0);
}

} // namespace

QString GridTypeName(TGridType GridType) {
    const int I = int(GridType);
    // A value outside the table gives an empty string rather than reading past the array.
    return I >= 0 && I < GridTypeCount ? QString::fromLatin1(GridTypeNames[I]) : QString();
}

std::optional<TGridType> GridTypeFromName(const QString& Name) {
    // The comparison is exact, including case; an unknown name gives nullopt, not a default grid.
    for (int I = 0; I < GridTypeCount; ++I)
        if (Name == QLatin1String(GridTypeNames[I]))
            return TGridType(I);
    return std::nullopt;
}

void SortFieldsByColumnID(int ColumnID, bool ProfitIsInCurrency, TGridType Grid, QString& FieldNameSort,
                          QString& InnerFieldNameSort) {
    // The columns for sums read from one of two fields depending on the grid: column 87 gives
    // "ReportSums" with "SumHistory" in the account report and "CurrentSums" with "SumHistory"
    // elsewhere. Columns 95 and 220 name their field outright and ignore the grid.
    const QString Sums =
        Grid == sReportAccount ? QStringLiteral("ReportSums") : QStringLiteral("CurrentSums");
    // Leaving out Inner clears the second name, so a value from an earlier call cannot linger
    // beside a new field.
    auto Set = [&](const QString& Field, const QString& Inner = {}) {
        FieldNameSort = Field;
        InnerFieldNameSort = Inner;
    };
    // Both names are emptied first, so a column without a case comes back with two empty strings,
    // which tells the caller that there is no field to sort by.
    Set({});
    switch (ColumnID) {
    case 14:
        Set(Grid == sCoverageHedgePositions ? QStringLiteral("KelmID") : QStringLiteral("ID"));
        break;
    case 16:
        Set(QStringLiteral("FormattedPositionType"));
        break;
    case 17:
    case 77:
        Set(QStringLiteral("OpenDate"));
        break;
    case 18:
        Set(QStringLiteral("OpenPrice"));
        break;
    case 19:
        Set(QStringLiteral("CloseDate"));
        break;
    case 20:
        Set(QStringLiteral("FormattedClosePrice"));
        break;
    case 21:
        Set(QStringLiteral("TypeOfClosure"));
        break;
    case 25:
        Set(QStringLiteral("SymbolName"));
        break;
    case 29:
        Set(QStringLiteral("TraderID"));
        break;
    case 33:
    case 97:
        Set(QStringLiteral("Volume"));
        break;
    case 34:
        Set(QStringLiteral("Commission"));
        break;
    case 35:
        Set(QStringLiteral("Swap"));
        break;
    case 36:
        Set(QStringLiteral("CurrentPrice"));
        break;
    case 37:
        // The same column shows money or pips, so its sort field has to follow the display mode.
        Set(ProfitIsInCurrency ? QStringLiteral("Profit") : QStringLiteral("Pips"));
        break;
    case 38:
    case 287:
        Set(QStringLiteral("Margin"));
        break;
    case 40:
        Set(QStringLiteral("HedgeResult"));
        break;
    case 43:
        Set(QStringLiteral("FIO"));
        break;
    case 44:
        Set(QStringLiteral("Address"));
        break;
    case 46:
    case 253:
        Set(QStringLiteral("Email"));
        break;
    case 50:
        Set(QStringLiteral("City"));
        break;
    case 51:
        Set(QStringLiteral("Leverage"));
        break;
    case 53:
        Set(QStringLiteral("Delay"));
        break;
    case 54:
        Set(QStringLiteral("RegistrationIP"));
        break;
    case 55:
        Set(QStringLiteral("IP"));
        break;
    case 57:
        Set(QStringLiteral("Equity"));
        break;
    case 68:
        Set(QStringLiteral("Comment"));
        break;
    case 76:
        Set(QStringLiteral("FormattedPriceStrategy"));
        break;
    case 82:
        Set(QStringLiteral("FreeEquity"));
        break;
    case 83:
        Set(QStringLiteral("Group"), QStringLiteral("Name"));
        break;
    case 84:
        Set(QStringLiteral("RegistrationDate"));
        break;
    case 85:
        Set(Grid == sReportAccount ? QStringLiteral("ReportInOut") : QStringLiteral("InOut"));
        break;
    case 87:
        Set(Sums, QStringLiteral("SumHistory"));
        break;
    case 88:
        Set(Sums, QStringLiteral("SumInput"));
        break;
    case 89:
        Set(Sums, QStringLiteral("SumOutput"));
        break;
    case 92:
        Set(QStringLiteral("HedgeStrategyID"));
        break;
    case 95:
        Set(QStringLiteral("CurrentSums"), QStringLiteral("SumHedgeHistory"));
        break;
    case 96:
        Set(QStringLiteral("HedgeProfit"));
        break;
    case 116:
        Set(QStringLiteral("Positions"), QStringLiteral("GetLevelEquity"));
        break;
    case 164:
        Set(QStringLiteral("HedgedID"));
        break;
    case 185:
        Set(Sums, QStringLiteral("SumOptionDeals"));
        break;
    case 188:
    case 256:
        Set(QStringLiteral("InputEquity"));
        break;
    case 193:
        Set(QStringLiteral("AuthorizationDate"));
        break;
    case 194:
        Set(QStringLiteral("OnlineStatus"));
        break;
    case 195:
        Set(QStringLiteral("AdditionalParameters"));
        break;
    case 209:
        Set(Sums, QStringLiteral("SumInputBonus"));
        break;
    case 210:
        Set(Sums, QStringLiteral("SumSpendBonus"));
        break;
    case 217:
        Set(QStringLiteral("PersonalEquity"));
        break;
    case 220:
        Set(QStringLiteral("ReportSums"), QStringLiteral("SumDealsVolume"));
        break;
    case 223:
        Set(QStringLiteral("LogoutDate"));
        break;
    case 280:
        Set(QStringLiteral("FormattedOpeningType"));
        break;
    default:
        break;
    }
}

// --- key filters ------------------------------------------------------------------------------------

bool IsDecimalDigits(const QString& Text) {
    // The empty text is tested apart because all_of is true for an empty range.
    return !Text.isEmpty() && std::all_of(Text.cbegin(), Text.cend(), IsDecimalDigit);
}

void FilterDigitKey(QChar& Key) {
    if (Key != QChar(KeyBackspace) && !IsDecimalDigit(Key))
        Key = QChar(0);
}

void FilterLeadingBlankKey(const TEditState& Edit, QChar& Key) {
    // Looks only at the caret, so blanks inside the text stay possible.
    if (Key == u' ' && Edit.SelStart == 0)
        Key = QChar(0);
}

void FilterQuoteKey(const TEditState& Edit, QChar& Key) {
    if (Key == u'\'' || (Key == u' ' && Edit.SelStart == 0))
        Key = QChar(0);
}

void CheckPasteRange(QChar& Key, const TEditState* Edit, double Maximum, double Minimum,
                     const TClipboardAccess& Clipboard, const QLocale& Locale) {
    if (Key != QChar(KeyPaste))
        return;
    const QString Pasted = Clipboard.Text ? Clipboard.Text() : QString();
    // Unreadable text counts as -1. It is therefore refused when a minimum such as 0 is set, but
    // passes when the minimum is off and the maximum is not below it.
    if (Exceeds(ReadNumberOr(Pasted, -1, Locale), Maximum, Minimum)) {
        Key = QChar(0);
        return;
    }
    if (!Edit)
        return;
    // The pasted text may fit on its own and still give too large a number: with a maximum of 100,
    // pasting "20" behind "50" passes the first test, but the result "5020" does not. The
    // selection is taken out first, as the paste will replace it. Without an Edit only the first
    // test is made.
    QString New = Edit->Text;
    const int C = ClampCaret(Edit->SelStart, New);
    New.remove(C, std::clamp(Edit->SelLength, 0, int(New.size()) - C));
    New.insert(C, Pasted);
    if (Exceeds(ReadNumberOr(New, -1, Locale), Maximum, Minimum))
        Key = QChar(0);
}

void FilterNumericKey(const TEditState* Edit, QChar& Key, double Maximum, double Minimum,
                      const TClipboardAccess& Clipboard, const QLocale& Locale) {
    const bool Allowed = Key == QChar(KeyBackspace) || Key == QChar(KeyCopy) || Key == QChar(KeyPaste) ||
                         Key == u'\'' || Key == u',' || Key == u'.' || IsDecimalDigit(Key);
    if (!Allowed) {
        Key = QChar(0);
        return;
    }
    // Typed digits are held against the maximum only, since a number below the minimum may still
    // grow: 5 can be on its way to 50. The minimum is applied to pastes.
    if (IsDecimalDigit(Key) && Edit) {
        QString New = Edit->Text;
        New.insert(ClampCaret(Edit->SelStart, New), Key);
        // A text that no longer reads as a number (quotes, two separators) takes no more digits.
        const std::optional<double> Value = ReadNumber(New, Locale);
        if (!Value || *Value > Maximum)
            Key = QChar(0);
    }
    // Returns at once for keys other than paste, and a key zeroed above stays zero.
    CheckPasteRange(Key, Edit, Maximum, Minimum, Clipboard, Locale);
}

void FilterEditNumericKey(TNumericEditState& Edit, QChar& Key, const TClipboardAccess& Clipboard,
                          const QLocale& Locale) {
    FilterNumeric(Edit, Key, Clipboard, Locale);
}

// --- text routines ----------------------------------------------------------------------------------

QString TrimAndReplaceQuotes(const QString& Text) {
    // Strips everything up to and including the blank in character order, so tabs and line ends go
    // too. For text of blanks only, First ends up one past Last, the length becomes 0 and the
    // result is empty.
    qsizetype First = 0, Last = Text.size() - 1;
    while (First <= Last && Text.at(First) <= QChar(u' '))
        ++First;
    while (Last >= First && Text.at(Last) <= QChar(u' '))
        --Last;
    QString Result = Text.mid(First, Last - First + 1);
    Result.replace(u'\'', u'"');
    return Result;
}

bool IsFirstCharBlankOrQuote(const QString& Text) {
    return !Text.isEmpty() && (Text.at(0) == u' ' || Text.at(0) == u'\'');
}

void LimitDecimalPlaces(QString& Text, int Decimals, const QLocale& Locale) {
    const qsizetype K = Text.indexOf(DecimalSeparator(Locale));
    if (K < 0)
        return;
    // Cuts without rounding: with two decimals "1.239" becomes "1.23". With none, the separator is
    // dropped as well; shorter fractions are not padded.
    const qsizetype Length = Decimals <= 0 ? K : K + 1 + Decimals;
    if (Text.size() > Length)
        Text.truncate(Length);
}

void RestoreIfAboveMaximum(QString& Text, const QString& PreviousText, const QLocale& Locale) {
    // Unreadable text counts as 0 and is therefore kept.
    if (ReadNumberOr(Text, 0, Locale) > 9999999.9999999)
        Text = PreviousText;
}

TShortFormatSettings GetShortFormatSettings(bool ShowSeconds, const QString& ShortDateFormat,
                                            const QString& LongTimeFormat) {
    TShortFormatSettings R{ShortDateFormat, LongTimeFormat};
    if (!ShowSeconds)
        R.LongTimeFormat.remove(QStringLiteral(":ss"));
    // Doubling and then halving gives two letters whether the pattern had one or two: "h" becomes
    // "hh", and "hh" becomes "hhhh" and then "hh" again. The same pairs of steps follow for day
    // and month, so "d/M/yyyy" ends as "dd/MM/yy". Within each pair the order must stay.
    R.LongTimeFormat.replace(QStringLiteral("h"), QStringLiteral("hh"));
    R.LongTimeFormat.replace(QStringLiteral("hhhh"), QStringLiteral("hh"));
    R.ShortDateFormat.replace(QStringLiteral("d"), QStringLiteral("dd"));
    R.ShortDateFormat.replace(QStringLiteral("dddd"), QStringLiteral("dd"));
    R.ShortDateFormat.replace(QStringLiteral("M"), QStringLiteral("MM"));
    R.ShortDateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MM"));
    R.ShortDateFormat.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    return R;
}

TShortFormatSettings GetShortFormatSettings(bool ShowSeconds, const QLocale& Locale) {
    return GetShortFormatSettings(ShowSeconds, Locale.dateFormat(QLocale::ShortFormat),
                                  LocaleLongTimeFormat(Locale));
}

QString LocaleLongTimeFormat(const QLocale& Locale) {
    // Qt's long time pattern carries the time zone, first or last, alone or in brackets; the
    // desktop's has none, and the times shown are the server's clock, of no zone of the desktop's.
    QString Pattern = Locale.timeFormat(QLocale::LongFormat).trimmed();
    const auto IsZone = [](QChar C) { return C == u't' || C == u'(' || C == u')'; };
    qsizetype End = Pattern.size();
    // Walks back over zone letters and brackets: in "HH:mm:ss (t)" the run "(t)" is found, cut
    // off, and the blank before it is trimmed at the end.
    while (End > 0 && IsZone(Pattern[End - 1]))
        --End;
    // The run is cut only if it holds a "t", so a bracket that belongs to something else remains.
    // The leading run below follows the same rule.
    if (Pattern.indexOf(u't', End) >= 0)
        Pattern.truncate(End);
    qsizetype Begin = 0;
    while (Begin < Pattern.size() && IsZone(Pattern[Begin]))
        ++Begin;
    if (Pattern.left(Begin).contains(u't'))
        Pattern.remove(0, Begin);
    return Pattern.trimmed();
}

QChar PatternSeparator(const QString& Pattern, QChar Fallback) {
    // "H.mm.ss" gives the dot. A pattern whose parts are divided only by letters or blanks gives
    // the fallback.
    for (const QChar C : Pattern)
        if (!C.isLetter() && !C.isSpace() && C != QLatin1Char('\''))
            return C;
    return Fallback;
}

QChar LocaleTimeSeparator(const QLocale& Locale) {
    return PatternSeparator(LocaleLongTimeFormat(Locale), QLatin1Char(':'));
}

namespace {

// The last millisecond of a day that rounds up to a full day stays in its day.
int MSecsOfTheDay(TDateTime Value) {
    return int(std::clamp<qint64>(DateTimeUnit::MSecsOfDay(Value), 0, DateTimeUnit::cMSecsPerDay - 1));
}

QString GridPattern(bool TwoDigitYear, bool WithTime, bool WithSeconds, QChar TimeSeparator) {
    QString Pattern = TwoDigitYear ? QStringLiteral("dd.MM.yy") : QStringLiteral("dd.MM.yyyy");
    if (!WithTime)
        return Pattern;
    // The quotes make the separator literal text in the pattern. PatternSeparator skips
    // apostrophes, so the character cannot end the quoting early.
    const QString Separator = QLatin1Char('\'') + TimeSeparator + QLatin1Char('\'');
    Pattern += QStringLiteral(" HH") + Separator + QStringLiteral("mm");
    if (WithSeconds)
        Pattern += Separator + QStringLiteral("ss");
    return Pattern;
}

} // namespace

QString GridDateTimeText(TDateTime Value, bool TwoDigitYear, bool WithSeconds, const QLocale& Locale) {
    const QDate Date = DateTimeUnit::DateOfDateTime(Value);
    if (!Date.isValid())
        return QString();
    const QTime Time = QTime::fromMSecsSinceStartOfDay(MSecsOfTheDay(Value));
    // Day, month and year keep a fixed order with dots; only the time separator comes from the
    // locale.
    return QDateTime(Date, Time)
        .toString(GridPattern(TwoDigitYear, true, WithSeconds, LocaleTimeSeparator(Locale)));
}

bool ReadGridDateTimeText(const QString& Text, QDateTime& Value, TGridDateTimeForm* Form,
                          const QLocale& Locale) {
    const QString T = Text.trimmed();
    // The locale's separator is tried first and the colon after it, so text written with colons is
    // still read under a locale that uses another character.
    QList<QChar> Separators{LocaleTimeSeparator(Locale)};
    if (Separators.first() != QLatin1Char(':'))
        Separators << QLatin1Char(':');
    // A field of one digit is read too ("1.2.2024 9:05"); the two-digit year is tried first, as the
    // four-digit one would read "25" as the year 25.
    for (const QChar Separator : Separators)
        for (const bool TwoDigitYear : {true, false})
            for (const auto& [WithTime, WithSeconds] :
                 {std::pair{true, false}, {true, true}, {false, false}}) {
                QString Pattern = GridPattern(TwoDigitYear, WithTime, WithSeconds, Separator);
                // Single letters accept one or two digits; the year keeps its length, as that is
                // what tells the two forms apart.
                for (const char* Field : {"dd", "MM", "HH", "mm", "ss"})
                    Pattern.replace(QLatin1String(Field), QLatin1String(Field, 1));
                QDateTime D = QDateTime::fromString(T, Pattern);
                if (!D.isValid())
                    continue;
                // Writing the value back with the padded pattern shows whether the text was in the
                // grid's own form: "01.02.2024 09:05" matches, "1.2.2024 9:05" does not.
                const bool AsWritten =
                    D.toString(GridPattern(TwoDigitYear, WithTime, WithSeconds, Separator)) == T;
                // Qt places two-digit years in the 1900s, so "25" arrives as 1925 and is moved to
                // 2025.
                if (TwoDigitYear && D.date().year() < 2000)
                    D = D.addYears(100);
                Value = D;
                if (Form)
                    *Form = TGridDateTimeForm{TwoDigitYear, WithTime, WithSeconds, AsWritten};
                return true;
            }
    // Value and Form are written only on success and keep their contents here.
    return false;
}

namespace {

QString TimeText(int MSecs, const QLocale& Locale, const QString& Pattern) {
    return Locale.toString(QTime::fromMSecsSinceStartOfDay(MSecs), Pattern);
}

QString DateTimeText(TDateTime Value, const QLocale& Locale, bool DateAloneAtMidnight) {
    const QDate Date = DateTimeUnit::DateOfDateTime(Value);
    if (!Date.isValid())
        return QString();
    const int MSecs = MSecsOfTheDay(Value);
    const QString Day = Locale.toString(Date, Locale.dateFormat(QLocale::ShortFormat));
    // The one difference between GeneralDateTimeText and ShortDateLongTimeText: at exactly
    // midnight the former shows the date alone.
    if (DateAloneAtMidnight && MSecs == 0)
        return Day;
    return Day + QLatin1Char(' ') + TimeText(MSecs, Locale, LocaleLongTimeFormat(Locale));
}

} // namespace

QString ShortDateLongTimeText(TDateTime Value, const QLocale& Locale) {
    return DateTimeText(Value, Locale, false);
}

QString GeneralDateTimeText(TDateTime Value, const QLocale& Locale) {
    return DateTimeText(Value, Locale, true);
}

bool ReadShortDateLongTimeText(const QString& Text, QDateTime& Value, const QLocale& Locale) {
    const QString T = Text.trimmed();
    const QString Day = Locale.dateFormat(QLocale::ShortFormat);
    // The date-only pattern covers the short form that GeneralDateTimeText writes at midnight;
    // such text is read as 00:00 of that day.
    for (const QString& Pattern : {Day + QLatin1Char(' ') + LocaleLongTimeFormat(Locale), Day}) {
        QDateTime D = Locale.toDateTime(T, Pattern);
        if (!D.isValid())
            continue;
        // A short date of two-digit years writes this century's.
        if (!Day.contains(QLatin1String("yyyy")) && D.date().year() < 2000)
            D = D.addYears(100);
        Value = D;
        return true;
    }
    return false;
}

QString LongTimeText(TDateTime Value, const QLocale& Locale) {
    return TimeText(MSecsOfTheDay(Value), Locale, LocaleLongTimeFormat(Locale));
}

QString ShortFormatLongTimeText(TDateTime Value, const QLocale& Locale) {
    // Unlike LongTimeText this pads the hour: under the pattern "h:mm:ss" it gives "09:05:00"
    // where the other gives "9:05:00".
    return TimeText(MSecsOfTheDay(Value), Locale, GetShortFormatSettings(true, Locale).LongTimeFormat);
}

bool ReadLongTimeText(const QString& Text, QTime& Time, const QLocale& Locale) {
    const QString Trimmed = Text.trimmed();
    Time = Locale.toTime(Trimmed, LocaleLongTimeFormat(Locale));
    // The fixed form is a second chance for text not in the locale's pattern. Time is overwritten
    // in either case and is invalid after a failure.
    if (!Time.isValid())
        Time = QTime::fromString(Trimmed, QStringLiteral("HH:mm:ss"));
    return Time.isValid();
}

// --- order-type texts -------------------------------------------------------------------------------

int OrderTypeTextToCode(const QString& Text) {
    // The table is built on each call, so the captions are read anew every time. Matching is
    // exact, and 0 means that no text matched.
    const std::pair<QString, int> Texts[] = {{QStringLiteral("Buy"), 105}, {QStringLiteral("Sell"), 104},
                                             {cWCTBuyLimit, 100},          {cWCTSellLimit, 101},
                                             {cWCTBuyStop, 102},           {cWCTSellStop, 103}};
    for (const auto& [Name, Code] : Texts)
        if (Text == Name)
            return Code;
    return 0;
}

void GetPendingOrderTypeView(int Code, int& ImageIndex, QString& Caption) {
    // Stays -1 for codes that have a caption but no picture, as well as for unknown ones. Here 104
    // and 105 are stop-limit orders, whereas GetDirectionView and OrderTypeToText read 105 as buy
    // and OrderTypeToText reads 104 as sell, so the caller must know which kind of code it holds.
    ImageIndex = -1;
    switch (Code) {
    case 100:
        ImageIndex = 144, Caption = cMOFBuyLimit;
        break;
    case 101:
        ImageIndex = 145, Caption = cMOFSellLimit;
        break;
    case 102:
        ImageIndex = 142, Caption = cMOFBuyStop;
        break;
    case 103:
        ImageIndex = 143, Caption = cMOFSellStop;
        break;
    case 104:
        Caption = QStringLiteral("Buy stop limit");
        break;
    case 105:
        Caption = QStringLiteral("Sell stop limit");
        break;
    default:
        Caption.clear();
        break;
    }
}

void GetDirectionView(int Code, int& ImageIndex, QString& Caption) {
    // Every code other than 105 is shown as a sell, so unknown codes have to be ruled out
    // beforehand.
    ImageIndex = Code == 105 ? 146 : 147;
    Caption = Code == 105 ? cMOFBuy : cMOFSell;
}

QString OrderTypeToText(int Code) {
    // These captions come from other constants than the ones OrderTypeTextToCode compares with, so
    // do not rely on converting the result back.
    switch (Code) {
    case 100:
        return cMOFBuyLimit;
    case 101:
        return cMOFSellLimit;
    case 102:
        return cMOFBuyStop;
    case 103:
        return cMOFSellStop;
    case 104:
        return cMOFSell;
    case 105:
        return cMOFBuy;
    default:
        return {};
    }
}
