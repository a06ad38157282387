// The shared types module's window-free routines: key filters, text clean-up, short formats,
// order-type texts, sort fields and grid-type names.

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"

#include <gtest/gtest.h>

namespace {

// The two locales use opposite decimal separators: one and a half is "1.5" under Dot and "1,5"
// under Comma.
const QLocale Dot(QLocale::English, QLocale::UnitedStates);
const QLocale Comma(QLocale::German, QLocale::Germany);

// Makes a key readable in a failed check. A filter swallows a key by setting it to null, which
// prints as "#0"; other control characters print by number, so character 8 gives "#8".
QString KeyName(QChar Key) {
    if (Key.isNull())
        return QStringLiteral("#0");
    if (Key.unicode() < 32)
        return QStringLiteral("#%1").arg(Key.unicode());
    return QString(Key);
}

// A clipboard holding one text; Clear empties it.
struct TFakeClipboard {
    QString Content;
    // Both callbacks capture this, so the fake must outlive the returned access and stay where it
    // is. A filter that empties the clipboard does it in Content, where the test can see it.
    TClipboardAccess Access() {
        return {[this] { return Content; }, [this] { Content.clear(); }};
    }
};

struct TNumericCase {
    const char* Name;
    const char* Text;
    int Caret;
    int SelLength;
    // KeyAfter equal to Key means the filter let the key through; 0 means it swallowed it, either
    // to refuse it or because it edited the text itself.
    char16_t Key;
    // Expected: the key after the filter, the edit's text and caret.
    char16_t KeyAfter;
    const char* TextAfter;
    int CaretAfter;
    // The members from here on have defaults, so a row names them only when it needs another
    // range, precision or locale. They are positional: to set Locale, a row must also give Min,
    // Max and Precision.
    double Min = 0, Max = 100;
    int Precision = 2;
    const QLocale* Locale = &Dot;
};

TNumericEditState MakeEdit(const TNumericCase& C) {
    TNumericEditState E;
    E.Text = QString::fromUtf8(C.Text);
    E.SelStart = C.Caret;
    E.SelLength = C.SelLength;
    E.MinFloatValue = C.Min;
    E.MaxFloatValue = C.Max;
    E.Precision = C.Precision;
    E.FloatValue = 0;
    return E;
}

void CheckNumericCases(const std::vector<TNumericCase>& Cases) {
    for (const TNumericCase& C : Cases) {
        TNumericEditState E = MakeEdit(C);
        // The filter takes the key by reference, and this copy shows afterwards whether it was
        // kept. Edit, key and clipboard are made anew for each row, so no row depends on the one
        // before.
        QChar Key(C.Key);
        TFakeClipboard Clip;
        FilterEditNumericKey(E, Key, Clip.Access(), *C.Locale);
        EXPECT_EQ(KeyName(Key), KeyName(QChar(C.KeyAfter))) << C.Name;
        EXPECT_EQ(E.Text, QString::fromUtf8(C.TextAfter)) << C.Name;
        EXPECT_EQ(E.SelStart, C.CaretAfter) << C.Name;
    }
}

} // namespace

// The three filters differ in whether the caret matters. The digit filter looks at the key alone
// and still lets backspace through. The leading-blank filter refuses a blank at caret 0 but keeps
// it at 3. The quote filter refuses a quote at both carets tried and a blank at the front as well.
TEST(KeyFilters, DigitLeadingBlankAndQuote) {
    struct TCase {
        char16_t Key;
        int Caret;
        bool Digit, LeadingBlank, Quote; // whether each filter keeps the key
    } Cases[] = {
        {u'7', 0, true, true, true},  {KeyBackspace, 0, true, true, true}, {u'a', 2, false, true, true},
        {u'-', 1, false, true, true}, {u'.', 1, false, true, true},        {u' ', 0, false, false, false},
        {u' ', 3, false, true, true}, {u'\'', 0, false, true, false},      {u'\'', 5, false, true, false},
    };
    for (const TCase& C : Cases) {
        const TEditState Edit{QStringLiteral("abcdef"), C.Caret, 0};
        // Each filter may null its key, so each gets a copy of its own; a shared one would carry
        // the first refusal into the next check.
        QChar A(C.Key), B(C.Key), Q(C.Key);
        FilterDigitKey(A);
        FilterLeadingBlankKey(Edit, B);
        FilterQuoteKey(Edit, Q);
        const QString Where = QStringLiteral("key %1 at %2").arg(KeyName(QChar(C.Key))).arg(C.Caret);
        EXPECT_EQ(!A.isNull(), C.Digit) << Where.toStdString();
        EXPECT_EQ(!B.isNull(), C.LeadingBlank) << Where.toStdString();
        EXPECT_EQ(!Q.isNull(), C.Quote) << Where.toStdString();
    }
}

// When the key survives, the text is expected unchanged, because the filter only judges the key
// and inserts nothing: "1" plus 2 stays "1" here. When the filter edits the text itself, it
// swallows the key so that the character cannot be entered a second time.
TEST(KeyFilters, EditNumericKey) {
    // A separator typed in "12" gives "12.00" with the caret at 3, just behind it; in "1234" at
    // caret 1 it gives 1.234, cut to "1.23". In the fraction a digit overwrites: 5 at caret 3
    // turns "12.00" into "12.50". With a maximum of 12.5, a 9 there would make 12.90, so the text
    // stays, yet the caret still moves to 4. Limits are checked on the number the key would
    // produce: 999 is above 100, -50 is below -10, and backspace on "12" leaves 1, below a minimum
    // of 10.
    CheckNumericCases({
        {"point pads the fraction", "12", 2, 0, u'.', 0, "12.00", 3},
        {"comma stands for the separator", "12", 2, 0, u',', 0, "12.00", 3},
        {"German separator", "12", 2, 0, u'.', 0, "12,00", 3, 0, 100, 2, &Comma},
        {"digit overwrites in the fraction", "12.00", 3, 0, u'5', 0, "12.50", 4},
        {"second fraction digit", "12.50", 4, 0, u'7', 0, "12.57", 5},
        {"third fraction digit refused", "12.57", 5, 0, u'9', 0, "12.57", 5},
        {"overwrite above maximum keeps the text", "12.00", 3, 0, u'9', 0, "12.00", 4, 0, 12.5},
        {"digit in the integer part", "1", 1, 0, u'2', u'2', "1", 1},
        {"digit above maximum", "99", 2, 0, u'9', 0, "99", 2},
        {"digit on an empty edit", "", 0, 0, u'9', u'9', "", 0},
        {"digit over the whole text", "99", 0, 2, u'7', u'7', "99", 0},
        {"separator inside the number", "123", 1, 0, u'.', 0, "1.23", 2, 0, 1000},
        {"separator cuts extra decimals", "1234", 1, 0, u'.', 0, "1.23", 2, 0, 10000},
        {"separator twice", "12.5", 2, 0, u'.', 0, "12.5", 2},
        {"separator on empty text", "", 0, 0, u'.', 0, "", 0},
        {"separator without precision", "12", 2, 0, u'.', 0, "12", 2, 0, 100, 0},
        {"zero integer part is written below minimum", "0", 1, 0, u'.', 0, "0.00", 2, 1, 100},
        {"minus without negative range", "5", 0, 0, u'-', 0, "5", 0},
        {"minus at the front", "5", 0, 0, u'-', u'-', "5", 0, -10, 10},
        {"minus not at the front", "5", 1, 0, u'-', 0, "5", 1, -10, 10},
        {"second minus", "-5", 0, 0, u'-', 0, "-5", 0, -10, 10},
        {"minus below minimum", "50", 0, 0, u'-', 0, "50", 0, -10, 100},
        {"backspace in range", "12", 2, 0, KeyBackspace, KeyBackspace, "12", 2},
        {"backspace below minimum", "12", 2, 0, KeyBackspace, 0, "12", 2, 10, 100},
        {"copy passes", "12", 1, 0, KeyCopy, KeyCopy, "12", 1},
        {"letter", "12", 1, 0, u'x', 0, "12", 1},
    });
}

// The filter carries out the paste itself, so the key is swallowed whether the clipboard text is
// accepted or not. Only text that is no number empties the clipboard; a number out of range stays
// there.
TEST(KeyFilters, EditNumericPaste) {
    struct TCase {
        const char* Clipboard;
        const char* TextAfter;
        // The value may hold one digit more than the text shows: with precision 2, 3.14159 is
        // stored as 3.141 and displayed as "3.14".
        double ValueAfter;
        const char* ClipboardAfter;
    } Cases[] = {
        {"3.14159", "3.14", 3.141, "3.14159"}, // cut after precision + 1 digits
        {"50", "50.00", 50, "50"},
        {"500", "7", 7, "500"}, // out of range: nothing changes
        {"word", "7", 7, ""},   // no number: the clipboard is emptied
    };
    for (const TCase& C : Cases) {
        TNumericEditState E;
        // The edit starts at 7 with the caret behind it. An accepted paste replaces the whole
        // text, so "50" gives "50.00" and not 750; a refused one must leave both 7s, text and
        // value, as they were.
        E.Text = QStringLiteral("7");
        E.SelStart = 1;
        E.MaxFloatValue = 100;
        E.Precision = 2;
        E.FloatValue = 7;
        TFakeClipboard Clip{QString::fromUtf8(C.Clipboard)};
        QChar Key(KeyPaste);
        FilterEditNumericKey(E, Key, Clip.Access(), Dot);
        EXPECT_TRUE(Key.isNull()) << C.Clipboard;
        EXPECT_EQ(E.Text, QString::fromUtf8(C.TextAfter)) << C.Clipboard;
        EXPECT_DOUBLE_EQ(E.FloatValue, C.ValueAfter) << C.Clipboard;
        EXPECT_EQ(Clip.Content, QString::fromUtf8(C.ClipboardAfter)) << C.Clipboard;
    }
}

// This filter gets a constant edit state, so it can only keep or swallow the key. It judges the
// number the edit would hold afterwards: "99" plus 5 makes 995, above 100, and is refused.
TEST(KeyFilters, MaskedNumericKeyAndPasteRange) {
    struct TCase {
        const char* Text;
        int Caret;
        char16_t Key;
        const char* Clipboard;
        // Max stands before Min, both here and in the calls below; swapped, the two doubles would
        // still compile.
        double Max, Min;
        bool Kept;
    } Cases[] = {
        {"9", 1, u'5', "", 100, 0, true},
        {"99", 2, u'5', "", 100, 0, false},
        {"9", 1, u'x', "", 100, 0, false},
        {"9", 1, u'\'', "", 100, 0, true},
        {"9", 1, u',', "", 100, 0, true},
        {"1.2.", 4, u'3', "", 100, 0, false}, // no longer a number: no more digits
        {"", 0, KeyPaste, "50", 100, 0, true},
        {"9", 1, KeyPaste, "50", 100, 0, false},  // 950 with the paste
        {"", 0, KeyPaste, "word", 100, 0, false}, // a word reads as -1
        {"", 0, KeyPaste, "-5", 100, 0, false},
        {"", 0, KeyPaste, "word", 100, -1, true},
        {"", 0, KeyPaste, "1e9", -1, -1, true},
    };
    // Kept is compared with the key alone, since neither the edit nor the clipboard is expected to
    // change.
    for (const TCase& C : Cases) {
        const TEditState Edit{QString::fromUtf8(C.Text), C.Caret, 0};
        TFakeClipboard Clip{QString::fromUtf8(C.Clipboard)};
        QChar Key(C.Key);
        FilterNumericKey(&Edit, Key, C.Max, C.Min, Clip.Access(), Dot);
        EXPECT_EQ(!Key.isNull(), C.Kept)
            << C.Text << " + " << KeyName(QChar(C.Key)).toStdString() << " clip " << C.Clipboard;
    }
    // Without an edit only the clipboard text is checked.
    TFakeClipboard Clip{QStringLiteral("word")};
    QChar Key(KeyPaste);
    // With a null edit there is no text to join the paste to. "word" reads as -1, which the range
    // from -1 to 100 admits, so the key stays.
    CheckPasteRange(Key, nullptr, 100, -1, Clip.Access(), Dot);
    EXPECT_FALSE(Key.isNull());
}

TEST(TextRoutines, CleanUpAndDecimals) {
    // Blanks, tabs and line ends go from both ends only, while every single quote inside becomes a
    // double quote.
    EXPECT_EQ(TrimAndReplaceQuotes(QStringLiteral(" \t O'Brien's\r\n")), QStringLiteral("O\"Brien\"s"));
    // A control character counts as blank when trimming, so nothing is left of this text.
    EXPECT_EQ(TrimAndReplaceQuotes(QStringLiteral(" \x01 ")), QString());
    EXPECT_FALSE(IsFirstCharBlankOrQuote(QString()));
    EXPECT_TRUE(IsFirstCharBlankOrQuote(QStringLiteral(" a")));
    EXPECT_TRUE(IsFirstCharBlankOrQuote(QStringLiteral("'a")));
    EXPECT_FALSE(IsFirstCharBlankOrQuote(QStringLiteral("a'")));

    // Extra decimals are cut, not rounded: "7.5" with 0 decimals becomes "7". With 0 decimals the
    // separator goes too, even when no digit follows it; text without a separator is left as it
    // is.
    struct TCase {
        const char* Text;
        int Decimals;
        const char* After;
    } Cases[] = {
        {"1.2345", 2, "1.23"}, {"1.2", 2, "1.2"}, {"12345", 2, "12345"}, {"7.5", 0, "7"}, {"7.", 0, "7"}};
    for (const TCase& C : Cases) {
        QString Text = QString::fromUtf8(C.Text);
        LimitDecimalPlaces(Text, C.Decimals, Dot);
        EXPECT_EQ(Text, QString::fromUtf8(C.After)) << C.Text;
    }
    // The cut looks for the separator of the given locale, here the comma: "1,2345" with one
    // decimal becomes "1,2".
    QString Comma12 = QStringLiteral("1,2345");
    LimitDecimalPlaces(Comma12, 1, Comma);
    EXPECT_EQ(Comma12, QStringLiteral("1,2"));

    // 10000000 is already above the maximum and brings the old text back, while 9999999.99 stays.
    // Text that is no number is not compared and stays as typed.
    for (const auto& [Typed, Kept] :
         {std::pair{"10000000", "old"}, {"9999999.99", "9999999.99"}, {"abc", "abc"}}) {
        QString Text = QString::fromUtf8(Typed);
        RestoreIfAboveMaximum(Text, QStringLiteral("old"), Dot);
        EXPECT_EQ(Text, QString::fromUtf8(Kept)) << Typed;
    }
}

// Single d, M and h are doubled and the year is cut to two digits, so "d.M.yyyy" becomes
// "dd.MM.yy". With Seconds false the ":ss" part goes, and an AM/PM marker behind it must survive:
// "h:mm:ss AP" becomes "hh:mm AP".
TEST(TextRoutines, ShortFormatSettings) {
    struct TCase {
        const char* Date;
        const char* Time;
        bool Seconds;
        const char* DateAfter;
        const char* TimeAfter;
    } Cases[] = {
        {"d.M.yyyy", "H:mm:ss", false, "dd.MM.yy", "H:mm"},
        {"d.M.yyyy", "H:mm:ss", true, "dd.MM.yy", "H:mm:ss"}, // "H" is left alone: case matters
        {"dd/MM/yyyy", "h:mm:ss AP", false, "dd/MM/yy", "hh:mm AP"},
        {"d/M/yy", "hh:mm:ss", true, "dd/MM/yy", "hh:mm:ss"},
    };
    for (const TCase& C : Cases) {
        const TShortFormatSettings S =
            GetShortFormatSettings(C.Seconds, QString::fromUtf8(C.Date), QString::fromUtf8(C.Time));
        EXPECT_EQ(S.ShortDateFormat, QString::fromUtf8(C.DateAfter)) << C.Date;
        EXPECT_EQ(S.LongTimeFormat, QString::fromUtf8(C.TimeAfter)) << C.Time;
    }
    // This overload takes its patterns from a locale. Its time pattern may carry a time zone, the
    // letter t, which must be gone along with the seconds.
    const TShortFormatSettings User = GetShortFormatSettings(false, Dot);
    EXPECT_FALSE(User.LongTimeFormat.contains(QStringLiteral("ss")));
    EXPECT_FALSE(User.LongTimeFormat.contains(u't'));
}

TEST(OrderTypeTexts, CodesImagesAndCaptions) {
    // The lookup needs the exact text, so "sell" in lower case gives 0, the same code as empty
    // text.
    struct TCodeCase {
        const char* Text;
        int Code;
    } Texts[] = {{"Buy", 105},        {"Sell", 104},     {"sell", 0},        {"Buy limit", 100},
                 {"Sell limit", 101}, {"Buy stop", 102}, {"Sell stop", 103}, {"", 0}};
    for (const TCodeCase& C : Texts)
        EXPECT_EQ(OrderTypeTextToCode(QString::fromUtf8(C.Text)), C.Code) << C.Text;

    // Codes 104 and 105 read differently in the two routines: the pending-order view gives the
    // stop limit captions, while OrderTypeToText gives the plain directions, "Sell" for 104 and
    // "Buy" for 105. For 100 to 103 both give the same text.
    struct TViewCase {
        int Code, Image;
        const char* Caption;
        const char* Text;
    } Views[] = {{100, 144, "Buy (Limit)", "Buy (Limit)"},
                 {101, 145, "Sell (Limit)", "Sell (Limit)"},
                 {102, 142, "Buy (Stop)", "Buy (Stop)"},
                 {103, 143, "Sell (Stop)", "Sell (Stop)"},
                 {104, -1, "Buy stop limit", "Sell"},
                 {105, -1, "Sell stop limit", "Buy"},
                 {99, -1, "", ""}};
    for (const TViewCase& V : Views) {
        // Image and Caption start with values no row expects, so a routine that left them
        // untouched for the unknown code 99 would fail; it must write -1 and an empty caption.
        int Image = 0;
        QString Caption = QStringLiteral("old");
        GetPendingOrderTypeView(V.Code, Image, Caption);
        EXPECT_EQ(Image, V.Image) << V.Code;
        EXPECT_EQ(Caption, QString::fromUtf8(V.Caption)) << V.Code;
        EXPECT_EQ(OrderTypeToText(V.Code), QString::fromUtf8(V.Text)) << V.Code;
    }
    int Image = 0;
    QString Caption;
    GetDirectionView(105, Image, Caption);
    EXPECT_EQ(Image, 146);
    EXPECT_EQ(Caption, QStringLiteral("Buy"));
    // Code 0 is no order type, yet the direction view still answers with the "Sell" pair rather
    // than with nothing.
    GetDirectionView(0, Image, Caption);
    EXPECT_EQ(Image, 147);
    EXPECT_EQ(Caption, QStringLiteral("Sell"));

    // The pending-order names follow the language; "Buy" and "Sell" do not.
    cWCTBuyLimit = QStringLiteral("Kauf Limit");
    // Changing this caption affects only the way from code to text: 105 now reads "Kauf", while
    // the text "Buy" still gives 105. Texts to be parsed must therefore keep the English direction
    // words.
    cMOFBuy = QStringLiteral("Kauf");
    EXPECT_EQ(OrderTypeTextToCode(QStringLiteral("Kauf Limit")), 100);
    EXPECT_EQ(OrderTypeTextToCode(QStringLiteral("Buy limit")), 0);
    EXPECT_EQ(OrderTypeTextToCode(QStringLiteral("Buy")), 105);
    EXPECT_EQ(OrderTypeToText(105), QStringLiteral("Kauf"));
    // The captions are globals shared by all tests in the process, so they must be put back.
    // EXPECT checks do not leave the test, so this line runs even after one has failed.
    RestoreDefaultCaptions();
}

TEST(SharedTypes, SearchFieldsAndGridTypeNames) {
    TFilterSearchFields F;
    EXPECT_TRUE(F.IsNoneSelected());
    // Exact match only says how to search, not where, so on its own it does not count as a
    // selected field.
    F.IsExactMatch = true;
    EXPECT_TRUE(F.IsNoneSelected());
    F.IsOnComment = true;
    EXPECT_FALSE(F.IsNoneSelected());

    TFilterRestoreAccounts R;
    // A group name alone does not count as a selection either; one of the flags must be set.
    R.GroupName = QStringLiteral("real");
    EXPECT_TRUE(R.IsNoneSelected());
    R.Currency = true;
    EXPECT_FALSE(R.IsNoneSelected());

    // Every grid type from 0 up to GridTypeCount must survive the way to its name and back, so a
    // new type without a name of its own fails here.
    for (int I = 0; I < GridTypeCount; ++I)
        EXPECT_EQ(GridTypeFromName(GridTypeName(TGridType(I))), std::optional(TGridType(I))) << I;
    EXPECT_EQ(GridTypeName(sTrade), QStringLiteral("sTrade"));
    EXPECT_EQ(GridTypeName(sBTTradesGrid), QStringLiteral("sBTTradesGrid"));
    // The "no grid" value lies outside that round trip and has an empty name. Looking up a name is
    // case-sensitive and gives nullopt when it finds none.
    EXPECT_EQ(GridTypeName(sNoGridType), QString());
    EXPECT_EQ(GridTypeFromName(QStringLiteral("strade")), std::nullopt);

    const TPagination P;
    EXPECT_EQ(P.CurrentPage, 1);
    EXPECT_EQ(P.RowsOnPage, 50);
    EXPECT_EQ(P.SortStatus.ColNumberBefore, -1);
}

// Field names the property to sort by, and Inner the member inside it when that property is itself
// a record, as with "Group" and "Name" for 83. The same column can mean different fields: 37 is
// "Profit" in currency and "Pips" otherwise, and 87 takes its sums from "ReportSums" in the
// account report but from "CurrentSums" in the trade grid.
TEST(SharedTypes, SortFieldsByColumnID) {
    struct TCase {
        int ID;
        TGridType Grid;
        bool InCurrency;
        const char* Field;
        const char* Inner;
    } Cases[] = {
        {14, sCoverageHedgePositions, true, "KelmID", ""},
        {14, sTrade, true, "ID", ""},
        {77, sTrade, true, "OpenDate", ""},
        {37, sPositions, true, "Profit", ""},
        {37, sPositions, false, "Pips", ""},
        {83, sTrade, true, "Group", "Name"},
        {85, sReportAccount, true, "ReportInOut", ""},
        {85, sTrade, true, "InOut", ""},
        {87, sReportAccount, true, "ReportSums", "SumHistory"},
        {87, sTrade, true, "CurrentSums", "SumHistory"},
        {210, sTrade, true, "CurrentSums", "SumSpendBonus"},
        {220, sTrade, true, "ReportSums", "SumDealsVolume"},
        {95, sReportAccount, true, "CurrentSums", "SumHedgeHistory"},
        {256, sRestoreAccounts, true, "InputEquity", ""},
        {2, sTrade, true, "", ""},
        {0, sTrade, true, "", ""},
    };
    for (const TCase& C : Cases) {
        // Both outputs start as "old" because columns without a sort field, such as 0 and 2, must
        // clear them and not leave the previous field in place.
        QString Field = QStringLiteral("old"), Inner = QStringLiteral("old");
        SortFieldsByColumnID(C.ID, C.InCurrency, C.Grid, Field, Inner);
        EXPECT_EQ(Field, QString::fromUtf8(C.Field)) << C.ID << " in " << GridTypeName(C.Grid).toStdString();
        EXPECT_EQ(Inner, QString::fromUtf8(C.Inner)) << C.ID;
    }
}
