// The key filters of volume, price and money inputs, each table run with "." and "," as the decimal
// separator: the cases are written with "." and turned into "," for the second locale.

#include "trading/inputs/PriceInputFilters.h"
#include "trading/inputs/VolumeKeyFilters.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace VolumeKeyFilters;

namespace {

// Sends keys, clipboard texts and edit states through the filters and checks what they leave
// behind. A filter answers through the key it is handed: a key set to zero is dropped, a key left
// as it was is still to be inserted by the edit. The volume and money filters can also write the
// new text and caret into the edit state and then zero the key, so their tests compare the text
// too. As the arguments change in place, the table loops build a fresh key and state for a case.
const QLocale Point = QLocale::c();
// German gives a comma as decimal point, the C locale a full stop.
const QLocale Comma(QLocale::German);

// The case text in the locale: "." becomes the locale's separator.
QString L(const char* Text, const QLocale& Locale) {
    // A text without "." comes back unchanged, so "1,5" would keep its comma in both locales.
    return QString::fromUtf8(Text).replace(u'.', Locale.decimalPoint());
}
// Keys other than '.' pass through as they are, control characters such as '\b' and '\x16'
// included.
QChar LK(char Key, const QLocale& Locale) {
    return Key == '.' ? Locale.decimalPoint().at(0) : QChar(Key);
}

// The lambda holds its own copy of Text, so the access stays usable after a temporary argument is
// gone. The second callback does nothing, so no test notices whether it was called.
TClipboardAccess Clip(const QString& Text) {
    return TClipboardAccess{[Text] { return Text; }, [] {}};
}

// --- FilterDecimalKey and FilterIntegerKey ---

struct TDecimalCase {
    const char* Text;
    int Caret;
    char Key;
    // 0 sets no limit: "1.25" takes a third decimal with 0 and refuses it with 2.
    int MaxDecimals;
    char Want; // 0: dropped; '.': the locale's separator
};

TEST(DecimalKeyTest, DigitsOneSeparatorAndALeadingMinus) {
    // The caret decides as much as the key. A minus passes at position 0 of "12", but not at
    // position 1, nor in front of "-12", which has one already. With two decimals allowed, "1.25"
    // refuses '3' at its end but takes it at caret 1, where it lands in the whole part.
    const TDecimalCase Cases[] = {
        {"12", 2, '5', 0, '5'},    {"12", 2, '.', 0, '.'}, {"1.2", 3, '.', 0, 0},  {"12", 0, '-', 0, '-'},
        {"12", 1, '-', 0, 0},      {"-12", 0, '-', 0, 0},  {"12", 2, 'a', 0, 0},   {"12", 2, '\b', 0, '\b'},
        {"12", 2, '\r', 0, '\r'},  {"1.25", 4, '3', 2, 0}, {"1.25", 4, '\b', 2, '\b'},
        {"1.25", 1, '3', 2, '3'},  {"1.2", 3, '3', 2, '3'}, {"1.25", 4, '3', 0, '3'},
    };
    for (const QLocale& Locale : {Point, Comma}) {
        for (const TDecimalCase& C : Cases) {
            QChar Key = LK(C.Key, Locale);
            FilterDecimalKey(L(C.Text, Locale), C.Caret, Key, C.MaxDecimals, Locale);
            EXPECT_EQ(Key, C.Want ? LK(C.Want, Locale) : QChar(0))
                << C.Text << " " << C.Key << " in " << Locale.name().toStdString();
        }
        // Both separator characters stand for the locale's.
        for (QChar Typed : {QChar(u','), QChar(u'.')}) {
            // The filter rewrites the key in place, so it gets a copy. In the German locale a
            // typed '.' must come back as ','.
            QChar Key = Typed;
            FilterDecimalKey("12", 2, Key, 0, Locale);
            EXPECT_EQ(Key, Locale.decimalPoint().at(0));
        }
    }
    QChar Wide(u'\u0661'); // a digit outside the 8-bit range
    // QChar::isDigit is true for this character, so a check built on that alone would let it in.
    // Just '0' to '9' count as digits here.
    FilterDecimalKey("1", 1, Wide, 0, Point);
    EXPECT_TRUE(Wide.isNull());
}

TEST(IntegerKeyTest, DigitsAndBackspaceOnly) {
    for (char K : {'0', '7', '\b'}) {
        QChar Key(K);
        FilterIntegerKey(Key);
        EXPECT_EQ(Key, QChar(K));
    }
    // Enter is dropped here, while FilterDecimalKey lets '\r' through.
    for (char K : {'-', '.', 'x', '\r'}) {
        QChar Key(K);
        FilterIntegerKey(Key);
        EXPECT_TRUE(Key.isNull()) << K;
    }
}

// --- Volume edits ---

struct TVolumeEditCase {
    const char* Name;
    const char* Text;
    int SelStart;
    int SelLength;
    char Key;
    // The step sets how many decimals the separator fills in: "12" becomes "12.00" with ps0_01,
    // "3" becomes "3.0" with ps0_1.
    TPositionStep Step;
    // True lifts two volume rules: decimals may go beyond the step, and the whole part may pass
    // 999.
    bool InMoney;
    const char* Clipboard;
    const char* WantText;
    // The caret as the filter leaves it, before a passed key is inserted: '9' typed after "99"
    // passes and the caret is still 2.
    int WantCaret;
    // 0 has two meanings, told apart by WantText: with the text unchanged the key was refused,
    // with a new text the filter has done the edit itself and the key must not be inserted a
    // second time.
    char WantKey;
};

TEST(VolumeEditKeyTest, StepDecimalsFillersAndPastes) {
    // Typing "12.5" shows the flow: '.' after "12" gives "12.00" with the caret at 3, then '5'
    // overwrites the first zero, giving "12.50" and caret 4. A separator inside the number
    // discards what follows it, so "123" at caret 1 turns into "1.00". A digit typed over a
    // selection passes, but the filter has already deleted the selected text. Limits apply to the
    // result: 999 is accepted and 9999 is not, and for money 10000000 is accepted and 10000001 is
    // not.
    const TVolumeEditCase Cases[] = {
        {"SeparatorFillsZeros", "12", 2, 0, '.', ps0_01, false, "", "12.00", 3, 0},
        {"DigitTypesOverTheFirstZero", "12.00", 3, 0, '5', ps0_01, false, "", "12.50", 4, 0},
        {"NoThirdDecimal", "12.50", 5, 0, '7', ps0_01, false, "", "12.50", 5, 0},
        {"TenthsFillOneZero", "3", 1, 0, '.', ps0_1, false, "", "3.0", 2, 0},
        {"SeparatorCutsTheRest", "123", 1, 0, '.', ps0_01, false, "", "1.00", 2, 0},
        {"WholePartBelow1000", "999", 3, 0, '9', ps0_01, false, "", "999", 3, 0},
        {"WholePartUpTo999", "99", 2, 0, '9', ps0_01, false, "", "99", 2, '9'},
        {"NoLeadingZero", "", 0, 0, '0', ps0_01, false, "", "", 0, 0},
        {"NoMinus", "12", 0, 0, '-', ps0_01, false, "", "12", 0, 0},
        {"NoLetters", "12", 2, 0, 'x', ps0_01, false, "", "12", 2, 0},
        {"SelectionGoesFirst", "123", 0, 3, '5', ps0_01, false, "", "", 0, '5'},
        {"BackspaceAfterTheSeparator", "1.25", 4, 0, '\b', ps0_01, false, "", "1.25", 4, '\b'},
        {"CopyPasses", "1.25", 0, 4, '\3', ps0_01, false, "", "1.25", 0, '\3'},
        {"MoneyTakesMoreDecimals", "12.00", 5, 0, '3', ps0_01, true, "", "12.003", 6, 0},
        // An amount of money goes past 999.98 up to the money limit.
        {"MoneyPasses1000", "100", 3, 0, '0', ps1, true, "", "100", 3, '0'},
        {"MoneyUpTo10Million", "1000000", 7, 0, '0', ps1, true, "", "1000000", 7, '0'},
        {"MoneyNotPast10Million", "1000000", 7, 0, '1', ps1, true, "", "1000000", 7, 0},
        {"PasteOfAVolume", "", 0, 0, '\x16', ps0_01, false, "1.25", "", 0, '\x16'},
        {"PasteOfTheOtherSeparator", "", 0, 0, '\x16', ps0_01, false, "1,5", "", 0, '\x16'},
        // Only the start of the text is a number: the whole text must be one.
        {"PasteOfANumberAndText", "", 0, 0, '\x16', ps0_01, false, "1.25abc", "", 0, 0},
        {"PasteOfTooManyDecimals", "", 0, 0, '\x16', ps0_01, false, "1.255", "", 0, 0},
        {"PasteOfANegative", "", 0, 0, '\x16', ps0_01, false, "-1.5", "", 0, 0},
        {"PasteIntoASeparator", "2.0", 3, 0, '\x16', ps0_01, false, "1.5", "2.0", 3, 0},
        // Without a separator the paste is dropped and the selection deleted.
        {"PasteWithoutSeparator", "12", 0, 2, '\x16', ps0_01, false, "15", "", 0, 0},
    };
    for (const QLocale& Locale : {Point, Comma}) {
        for (const TVolumeEditCase& C : Cases) {
            TEditState Edit{L(C.Text, Locale), C.SelStart, C.SelLength};
            QChar Key = LK(C.Key, Locale);
            // The clipboard keeps its own text: "1,5" stays a comma in either locale.
            const QString ClipText = QString::fromUtf8(C.Clipboard).contains(u',')
                                         ? QString::fromUtf8(C.Clipboard)
                                         : L(C.Clipboard, Locale);
            // Under Comma the clipboard text "1,5" holds the locale's own separator, so
            // PasteOfTheOtherSeparator meets a foreign one just in the Point run.
            FilterVolumeEditKey(Edit, Key, C.Step, C.InMoney, Clip(ClipText), Locale);
            const std::string Where = std::string(C.Name) + " in " + Locale.name().toStdString();
            EXPECT_EQ(Edit.Text, L(C.WantText, Locale)) << Where;
            EXPECT_EQ(Edit.SelStart, C.WantCaret) << Where;
            EXPECT_EQ(Key, C.WantKey ? LK(C.WantKey, Locale) : QChar(0)) << Where;
        }
    }
}

// --- Volume combo boxes ---

TEST(VolumeComboKeyTest, DeleteBeforeTheSeparatorRemovesTheFirstDecimal) {
    for (const QLocale& Locale : {Point, Comma}) {
        // Caret 2 is right before the separator of "12.50". Moving it to 3 makes the Delete that
        // follows take the '5' and leave the separator in place.
        TEditState Combo{L("12.50", Locale), 2, 0};
        SkipDecimalSeparatorOnDelete(Combo, VirtualKeyDelete, Locale);
        EXPECT_EQ(Combo.SelStart, 3);
        // From caret 1 Delete would take the '2', not the separator, so the caret has to stay.
        Combo.SelStart = 1;
        SkipDecimalSeparatorOnDelete(Combo, VirtualKeyDelete, Locale);
        EXPECT_EQ(Combo.SelStart, 1);
        Combo.SelStart = 2;
        // Code 8 is backspace, which deletes to the left, so the separator after the caret is not
        // at risk.
        SkipDecimalSeparatorOnDelete(Combo, 8, Locale);
        EXPECT_EQ(Combo.SelStart, 2);
    }
}

// --- Price spin edits ---

TNumericEditState PriceEdit(const QString& Text, int Caret, int Precision, double Min = 0, double Max = 0) {
    // Min and Max both 0 stand for no limits: "1.2" with the default limits still accepts a
    // further '4', though 1.24 is above 0.
    TNumericEditState E;
    E.Text = Text;
    E.SelStart = Caret;
    E.Precision = Precision;
    E.MinFloatValue = Min;
    E.MaxFloatValue = Max;
    return E;
}

TEST(PriceKeyDownTest, SeparatorKeysFollowTheLocale) {
    struct TCase {
        const char* Text;
        int Caret;
        int Key;
        // The modifiers change the verdict: Key_Period from the keypad passes in both locales,
        // from the main keys just where it is the separator. Key_V passes with Ctrl, while a plain
        // letter is refused.
        Qt::KeyboardModifiers Mods;
        bool PassPoint;
        bool PassComma;
    };
    // The whole part holds seven digits: '7' after "123456" passes and '8' after "1234567" does
    // not. In "1234567.1" the caret is behind the separator, so the '8' is a decimal and passes.
    const TCase Cases[] = {
        {"1", 1, Qt::Key_Period, Qt::NoModifier, true, false},
        {"1", 1, Qt::Key_Comma, Qt::NoModifier, false, true},
        {"1", 1, Qt::Key_Period, Qt::KeypadModifier, true, true},
        {"1234567", 7, Qt::Key_8, Qt::NoModifier, false, false},
        {"1234567.1", 9, Qt::Key_8, Qt::NoModifier, true, true},
        {"123456", 6, Qt::Key_7, Qt::KeypadModifier, true, true},
        {"1", 1, Qt::Key_V, Qt::ControlModifier, true, true},
        {"1", 1, Qt::Key_Insert, Qt::ShiftModifier, true, true},
        {"1", 1, Qt::Key_Backspace, Qt::NoModifier, true, true},
        {"1", 1, Qt::Key_Delete, Qt::NoModifier, true, true},
        {"1", 1, Qt::Key_Left, Qt::NoModifier, true, true},
        {"1", 1, Qt::Key_A, Qt::NoModifier, false, false},
        {"1", 1, Qt::Key_Minus, Qt::NoModifier, false, false},
    };
    for (const TCase& C : Cases) {
        for (const QLocale& Locale : {Point, Comma}) {
            // The key-down filter refuses by setting the key code to 0, so it works on a copy and
            // the table's code stays available for the failure message.
            int Key = C.Key;
            TSpinEditActions::PriceSpinEditKeyDown(PriceEdit(L(C.Text, Locale), C.Caret, 5), Key, C.Mods, Locale);
            const bool Want = Locale == Point ? C.PassPoint : C.PassComma;
            EXPECT_EQ(Key != 0, Want) << C.Text << " key " << C.Key << " in " << Locale.name().toStdString();
        }
    }
}

TEST(PriceKeyPressTest, SeparatorDigitsAndLimits) {
    struct TCase {
        const char* Name;
        const char* Text;
        int Caret;
        char Key;
        int Precision;
        // With Max 0 the whole part is held to seven digits; a maximum of 99999999 lets an
        // eight-digit one through.
        double Min, Max;
        bool Passes;
    };
    // The limits are checked against the text as it would read after the key. "99" and '9' make
    // 999, above 100; "-1" and '1' make -11, below -10; "-1" and '0' make -10, which passes
    // because the limit itself is allowed. A separator typed at the front of "123456" would leave
    // six decimals where five are allowed.
    const TCase Cases[] = {
        {"Separator", "123", 3, '.', 5, 0, 0, true},
        {"SecondSeparator", "1.23", 4, '.', 5, 0, 0, false},
        {"SeparatorIntoEmpty", "", 0, '.', 5, 0, 0, false},
        {"TooManyDigitsAfter", "123456", 0, '.', 5, 0, 0, false},
        {"LongWholePartWithoutMaximum", "12345678", 8, '.', 5, 0, 0, false},
        {"LongWholePartWithMaximum", "12345678", 8, '.', 5, 0, 99999999, true},
        {"EighthDigit", "1234567", 7, '8', 5, 0, 0, false},
        {"AboveMaximum", "99", 2, '9', 5, 0, 100, false},
        {"BelowMaximum", "9", 1, '9', 5, 0, 100, true},
        {"BelowMinimum", "-1", 2, '1', 5, -10, 0, false},
        {"AboveMinimum", "-1", 2, '0', 5, -10, 0, true},
        {"DecimalsFull", "1.23", 4, '4', 2, 0, 0, false},
        {"DecimalsFree", "1.2", 3, '4', 2, 0, 0, true},
        {"Letter", "1", 1, 'x', 5, 0, 0, false},
        {"Backspace", "1", 1, '\b', 5, 0, 0, true},
        {"Paste", "1", 1, '\x16', 5, 0, 0, true},
    };
    for (const QLocale& Locale : {Point, Comma}) {
        for (const TCase& C : Cases) {
            QChar Key = LK(C.Key, Locale);
            TSpinEditActions::PriceSpinEditKeyPress(PriceEdit(L(C.Text, Locale), C.Caret, C.Precision, C.Min, C.Max),
                                                    Key, Locale);
            EXPECT_EQ(!Key.isNull(), C.Passes) << C.Name << " in " << Locale.name().toStdString();
        }
        // The other separator character is refused by key-press too.
        QChar Other = Locale == Point ? QChar(u',') : QChar(u'.');
        // Unlike FilterDecimalKey, this filter does not translate the foreign separator into the
        // locale's.
        TSpinEditActions::PriceSpinEditKeyPress(PriceEdit("123", 3, 5), Other, Locale);
        EXPECT_TRUE(Other.isNull());
    }
}

TEST(PricePasteTest, OnlyAWholeNumberFrom0To9999999) {
    struct TCase {
        const char* Text;
        bool Passes;
    };
    for (const QLocale& Locale : {Point, Comma}) {
        // The elements spell out TCase because a range-for cannot deduce a type from bare nested
        // braces.
        for (const TCase& C : {TCase{"12345678", false}, TCase{"9999999", true}, TCase{"-1", false},
                               TCase{"1.5", true}, TCase{"1.5abc", false}, TCase{"", false}, TCase{"0", true}}) {
            EXPECT_EQ(IsPastablePriceText(L(C.Text, Locale), Locale), C.Passes) << C.Text;
        }
    }
}

// --- Money edits ---

TNumericEditState MoneyEdit(const QString& Text, int Caret, double Min = 0, double Max = 1e15) {
    // The default maximum lies far above the longest amounts in the tables, so FourteenDigits is
    // refused for its digit count: 12345678901234 is still below 1e15.
    return PriceEdit(Text, Caret, 2, Min, Max);
}

TEST(MoneyPasteTest, AtMostTwoDecimalsWithinTheLimits) {
    struct TCase {
        const char* Name;
        // Not passed through L, so both separators are pasted in both locales, and the result must
        // show the locale's own.
        QString Text; // as on the clipboard
        double Min, Max;
        const char* Want; // empty: nothing happens
    };
    for (const QLocale& Locale : {Point, Comma}) {
        // Text that breaks a rule is refused whole, not rounded or cut: "1.234" does not become
        // 1.23.
        const TCase Cases[] = {
            {"ThreeDecimals", "1.234", 0, 1e15, ""},
            {"Comma", "1,5", 0, 1e15, "1.5"},
            {"Point", "1.5", 0, 1e15, "1.5"},
            {"AboveMaximum", "101", 0, 100, ""},
            {"BelowMinimum", "-11", -10, 100, ""},
            {"Negative", "-5", -10, 100, "-5"},
            {"FourteenDigits", "12345678901234", 0, 1e15, ""},
            {"ThirteenDigits", "1234567890123", 0, 1e15, "1234567890123"},
            {"NotANumber", "12a", 0, 1e15, ""},
        };
        for (const TCase& C : Cases) {
            // Starting from "7" with the caret behind it shows that a paste replaces the whole
            // text: "1.5" gives "1.5", not "71.5". A refused paste must leave the "7".
            TNumericEditState Edit = MoneyEdit("7", 1, C.Min, C.Max);
            const bool Changed = PasteMoneyText(Edit, C.Text, Locale);
            const std::string Where = std::string(C.Name) + " in " + Locale.name().toStdString();
            EXPECT_EQ(Changed, *C.Want != 0) << Where;
            EXPECT_EQ(Edit.Text, *C.Want ? L(C.Want, Locale) : QString("7")) << Where;
        }
    }
}

TEST(MoneyKeyTest, DigitsTypeOverDecimalsAndStayWithinTheLimits) {
    for (const QLocale& Locale : {Point, Comma}) {
        // Caret 3 is just behind the separator, where a digit overwrites the decimal to its right
        // and keeps their number at two.
        TNumericEditState Edit = MoneyEdit(L("10.00", Locale), 3);
        QChar Key('5');
        MoneyEditKeyPress(Edit, Key, Clip(""), Locale);
        EXPECT_TRUE(Key.isNull());
        EXPECT_EQ(Edit.Text, L("10.50", Locale));
        EXPECT_EQ(Edit.SelStart, 4);

        // Caret 2 is still in the whole part, where the digit is inserted and the decimals shift
        // along.
        Edit = MoneyEdit(L("10.00", Locale), 2);
        Key = '5';
        MoneyEditKeyPress(Edit, Key, Clip(""), Locale);
        EXPECT_EQ(Edit.Text, L("105.00", Locale));
        EXPECT_EQ(Edit.SelStart, 3);

        // Beyond the maximum: nothing changes.
        Edit = MoneyEdit(L("10.00", Locale), 2, 0, 100);
        // Inserting the '5' would give 105.00, above the maximum of 100.
        Key = '5';
        MoneyEditKeyPress(Edit, Key, Clip(""), Locale);
        EXPECT_EQ(Edit.Text, L("10.00", Locale));
        EXPECT_EQ(Edit.SelStart, 2);

        // Ctrl+V pastes through the money rules; the key itself is dropped.
        Edit = MoneyEdit("", 0);
        Key = QChar(KeyPaste);
        MoneyEditKeyPress(Edit, Key, Clip("1,25"), Locale);
        EXPECT_TRUE(Key.isNull());
        EXPECT_EQ(Edit.Text, L("1.25", Locale));

        // Delete that would leave the minimum is refused.
        int Down = Qt::Key_Delete;
        // Deleting the '1' would leave "0.00", below the minimum of 5, so the key code is zeroed.
        MoneyEditKeyDown(MoneyEdit(L("10.00", Locale), 0, 5, 100), Down, Locale);
        EXPECT_EQ(Down, 0);
        Down = Qt::Key_Delete;
        // At caret 4 Delete takes the last zero; "10.0" is still 10 and within 5 to 100, so the
        // key passes.
        MoneyEditKeyDown(MoneyEdit(L("10.00", Locale), 4, 5, 100), Down, Locale);
        EXPECT_EQ(Down, int(Qt::Key_Delete));
    }
}

} // namespace
