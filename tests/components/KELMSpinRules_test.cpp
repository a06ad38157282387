/*
 * Drives the spin edit's text rules as plain values, with no widget involved. A test builds a
 * TKELMSpinRules, feeds it an edit state (text, caret, selection) and compares the state or the
 * answer that comes back. At() reads such a state from a short marked string and Marked() writes
 * one back, so the tables can show before and after as text. The tables cover typing, deleting,
 * pasting, stepping and number formatting; each row carries its own rules, so rows don't depend on
 * each other.
 */
#include "components/KELMSpinEdit/KELMSpinRules.h"

#include <gtest/gtest.h>

namespace {

// The first field is the decimal separator. Comma's second field is a no-break space and its last
// one is a dot, so in that locale a typed "." meets a separator that isn't the decimal one and
// must still come out as ",".
const TSpinLocale Dot{QLatin1Char('.'), QLatin1Char(','), QLatin1Char(':'), QLatin1Char('/')};
const TSpinLocale Comma{QLatin1Char(','), QChar(0xA0), QLatin1Char(':'), QLatin1Char('.')};

// Whatever isn't set here keeps the default of TKELMSpinRules; a row that needs a range wraps the
// result in Limits().
TKELMSpinRules Int(bool Signed = false) {
    TKELMSpinRules R;
    R.Kind = kstInteger;
    R.Signed = Signed;
    return R;
}

// Also sets the locale, which Int() leaves at the type's default. A negative Precision is passed
// on as it is.
TKELMSpinRules Float(int Precision, bool Signed = false, const TSpinLocale& L = Dot) {
    TKELMSpinRules R;
    R.Kind = kstFloat;
    R.Precision = Precision;
    R.Signed = Signed;
    R.Locale = L;
    return R;
}

// Takes the rules by value and returns the changed copy, so a shared rules object isn't altered.
// Both the integer and the float bounds are filled, which lets one helper serve both kinds. The
// integer bounds are cut towards zero, so pass whole numbers when wrapping Int().
TKELMSpinRules Limits(TKELMSpinRules R, double Min, double Max, bool CheckMin = true, bool CheckMax = true) {
    R.MinInteger = int(Min), R.MaxInteger = int(Max), R.MinFloat = Min, R.MaxFloat = Max;
    R.CheckMin = CheckMin, R.CheckMax = CheckMax;
    return R;
}

// "12|3" puts the caret at the bar; "1[2.5]" selects from the caret.
TSpinText At(const QString& Marked) {
    // A text holds either a bracket pair or one bar. With an opening bracket the function returns
    // early and a bar would stay in the text.
    TSpinText E;
    E.Text = Marked;
    const int Open = int(E.Text.indexOf(QLatin1Char('[')));
    if (Open >= 0) {
        // The opening bracket goes before the closing one is looked up, so Close is already an
        // index into the cleaned text. For "1[2.5]" Open is 1, the text becomes "12.5]", Close is
        // 4, and the selection is 4 - 1 = 3 characters from caret 1.
        E.Text.remove(Open, 1);
        const int Close = int(E.Text.indexOf(QLatin1Char(']')));
        E.Text.remove(Close, 1);
        E.Caret = Open, E.SelLength = Close - Open;
        return E;
    }
    const int Bar = int(E.Text.indexOf(QLatin1Char('|')));
    // Without a bar the caret goes to the end, so At("7") is ready for appending.
    E.Caret = Bar >= 0 ? Bar : int(E.Text.size());
    E.Text.remove(QLatin1Char('|'));
    return E;
}

// The inverse of At(), with the selection anchored at the caret.
QString Marked(const TSpinText& E) {
    QString S = E.Text;
    // The closing bracket is inserted first because the opening one would shift its position.
    // "12.5" with caret 1 and length 3 becomes "12.5]" and then "1[2.5]".
    if (E.SelLength > 0)
        return S.insert(E.Caret + E.SelLength, QLatin1Char(']')).insert(E.Caret, QLatin1Char('['));
    return S.insert(E.Caret, QLatin1Char('|'));
}

// One key press and its expected outcome. Enter and backspace are passed as the characters '\r'
// and '\b', through the same call as letters and digits. Beep is compared on its own, so an
// accepted key must also be silent where the row says so.
struct KeyCase {
    const char* Name;
    TKELMSpinRules Rules;
    const char* Before;
    char16_t Key;
    const char* After; // nullptr: refused
    bool Beep;
};

} // namespace

TEST(SpinRules, TypedKeys) {
    TKELMSpinRules P2 = Float(2, true);
    // The limit counts the digits before the separator: "999.5" is full, so one more digit there
    // is refused, but replacing the whole text by "1" fits.
    TKELMSpinRules Digits3 = Float(2);
    Digits3.MaxDigitLength = 3;
    // Typing is lenient towards the minimum, because a number has to pass through smaller ones:
    // with 1 to 100, "0" is accepted in an empty field, while "50" plus "0" gives 500 and is
    // refused. Backspace can also raise the value: "1.|5" would become 15, over the maximum of 10.
    // A minus replaces a selection that starts the text, but with an inner one, as in "1[2].5", it
    // turns the sign and the selection moves along with its digit.
    const KeyCase Cases[] = {
        {"digit appends", Int(), "12|", u'3', "123|", false},
        {"unsigned minus changes nothing", Int(), "12|", u'-', "12|", false},
        {"letter refused", Int(), "12|", u'a', nullptr, true},
        {"dot refused in integer", Int(), "12|", u'.', nullptr, true},
        {"comma refused in integer", Int(), "12|", u',', nullptr, true},
        {"enter refused with beep", Int(), "12|", u'\r', nullptr, true},
        {"signed minus prefixes", Float(1, true), "12|.5", u'-', "-12|.5", false},
        {"signed minus again removes", Float(1, true), "-12|.5", u'-', "12|.5", false},
        {"minus over the whole text starts a negative number", Float(2, true), "[-1.98]", u'-', "-|", false},
        {"minus over a positive whole text", Float(2, true), "[12.5]", u'-', "-|", false},
        {"minus into an empty field", Limits(Float(2, true), -100, 100), "|", u'-', "-|", false},
        {"minus over a leading part keeps the rest", Float(2, true), "[-1]2.5", u'-', "-|2.5", false},
        {"minus over an inner part turns the sign", Float(2, true), "1[2].5", u'-', "-1[2].5", false},
        {"digit after a started minus", Limits(Float(2, true), -100, 100), "-|", u'2', "-2|", false},
        {"unsigned minus over a selection changes nothing", Float(2), "[12.5]", u'-', "[12.5]", false},
        {"comma is the decimal separator", Float(2), "12|", u',', "12.|", false},
        {"dot in a comma locale", Float(2, false, Comma), "12|", u'.', "12,|", false},
        {"comma in a comma locale", Float(2, false, Comma), "12|", u',', "12,|", false},
        {"second separator refused", Float(2), "1.2|", u'.', nullptr, true},
        {"separator refused at precision 0", Float(0), "12|", u'.', nullptr, true},
        {"decimals full", P2, "1.25|", u'7', nullptr, true},
        {"digit before separator while decimals full", P2, "1|.25", u'7', "17|.25", false},
        {"digit limit before separator", Digits3, "99|9.5", u'1', nullptr, true},
        {"digit limit, whole text replaced", Digits3, "[999.5]", u'1', "1|", false},
        {"time separator refused in float", Float(2), "12|", u':', nullptr, true},
        {"date separator refused in float", Float(2, false, Comma), "12|", u'.', "12,|", false},
        {"range: zero typed into empty", Limits(Int(), 1, 100), "|", u'0', "0|", false},
        {"range: 50 accepted", Limits(Int(), 1, 100), "5|", u'0', "50|", false},
        {"range: 500 refused", Limits(Int(), 1, 100), "50|", u'0', nullptr, true},
        {"range: backspace to 15 over max 10", Limits(Float(2), 0, 10), "1.|5", u'\b', nullptr, true},
        {"time: digit past a separator",
         [] {
             // 7 in the tens of the minutes would give 12:74:56, so the digits stay as they are.
             // The key still counts as accepted and the caret moves across the colon.
             TKELMSpinRules R;
             R.Kind = kstTime;
             return R;
         }(),
         "12|:34:56", u'7', "12:|34:56", false},
        {"time: overwrite a digit",
         [] {
             // The caret steps over the colon and 1 replaces the 3, giving 14 minutes. Time text
             // is overwritten, not lengthened, so the separators keep their places.
             TKELMSpinRules R;
             R.Kind = kstTime;
             return R;
         }(),
         "12|:34:56", u'1', "12:1|4:56", false},
        {"time: backspace zeroes",
         [] {
             // Backspace turns the digit into 0 instead of removing it, and the caret moves to its
             // left.
             TKELMSpinRules R;
             R.Kind = kstTime;
             return R;
         }(),
         "12:3|4:56", u'\b', "12:|04:56", false},
        {"time: letter refused",
         [] {
             TKELMSpinRules R;
             R.Kind = kstTime;
             return R;
         }(),
         "12|:34:56", u'x', nullptr, true},
        {"text kind takes anything", TKELMSpinRules(), "ab|", u'x', "abx|", false},
    };
    for (const KeyCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TSpinKeyResult R = C.Rules.TypeChar(At(QString::fromUtf8(C.Before)), QChar(C.Key));
        if (!C.After) {
            EXPECT_FALSE(R.Accepted);
            // Refusal is more than a flag: the returned state must equal the one passed in, so
            // that a caller can apply it without losing the caret or selection.
            EXPECT_EQ(R.After, At(QString::fromUtf8(C.Before)));
        } else {
            EXPECT_TRUE(R.Accepted);
            EXPECT_EQ(Marked(R.After), QString::fromUtf8(C.After));
        }
        EXPECT_EQ(R.Beep, C.Beep);
    }
}

// Types one decimal after another for both locales. At precision 2 the text grows from "7." to
// "7.3" and "7.33", and the next 3 is refused.
TEST(SpinRules, TypedDecimalsStopAtThePrecision) {
    for (const TSpinLocale* L : {&Dot, &Comma}) {
        for (int Precision = 0; Precision <= 8; ++Precision) {
            SCOPED_TRACE(
                QStringLiteral("precision %1, separator %2").arg(Precision).arg(L->Decimal).toStdString());
            const TKELMSpinRules R = Float(Precision, false, *L);
            // Both "." and "," type the locale's separator, and only where decimals are allowed.
            for (char16_t Sep : {u'.', u','}) {
                const TSpinKeyResult First = R.TypeChar(At(QStringLiteral("7")), QChar(Sep));
                EXPECT_EQ(First.Accepted, Precision > 0);
                if (First.Accepted) {
                    EXPECT_EQ(First.After.Text, QStringLiteral("7") + L->Decimal);
                }
            }
            // Precision 0 has refused the separator above, so there are no decimals to type.
            if (Precision == 0)
                continue;
            QString T = QStringLiteral("7") + L->Decimal;
            for (int I = 0; I < Precision; ++I) {
                const TSpinKeyResult Digit = R.TypeChar(At(T), QLatin1Char('3'));
                // Stops the test at once, since each following digit is typed into the text this
                // one produced.
                ASSERT_TRUE(Digit.Accepted) << I;
                T = Digit.After.Text;
            }
            EXPECT_FALSE(R.TypeChar(At(T), QLatin1Char('3')).Accepted);
            EXPECT_EQ(R.FormatFloat(R.FloatValue(T)), T); // reads back as it was typed
        }
    }
}

TEST(SpinRules, BackspaceAndDeleteKeepTheFieldReadable) {
    // IsDeleteAllowed only answers yes or no. Backspace true means the character left of the
    // caret, false the one on its right. The check looks at the text that would remain: "1|5"
    // leaves 5, below the minimum of 10, while "1|.5" without its separator leaves 15, which fits
    // a maximum of 100 but not one of 10. An emptied field is fine, a lone sign is not, although
    // typing a minus into an empty field is accepted.
    struct Case {
        const char* Name;
        TKELMSpinRules Rules;
        const char* Before;
        bool Backspace;
        bool Allowed;
    } Cases[] = {
        {"digit removed", Int(), "12|3", true, true},
        {"last digit removed", Int(), "5|", true, true},
        {"sign left alone refused", Int(true), "-5|", true, false},
        {"integer below minimum refused", Limits(Int(), 10, 100), "1|5", true, false},
        {"digit limit on delete",
         [] {
             // "123" is already over the limit of 2, but what counts is the "12" left after the
             // delete.
             TKELMSpinRules R = Int();
             R.MaxDigitLength = 2;
             return R;
         }(),
         "12|3", false, true},
        {"separator removed joins into range", Limits(Float(2), 0, 100), "1|.5", false, true},
        {"separator removed leaves range", Limits(Float(2), 0, 10), "1|.5", false, false},
        {"decimal digit always", Limits(Float(2), 0, 10), "1.5|", true, true},
        {"time never checked",
         [] {
             TKELMSpinRules R;
             R.Kind = kstTime;
             return R;
         }(),
         "12:|34", false, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(C.Rules.IsDeleteAllowed(At(QString::fromUtf8(C.Before)), C.Backspace), C.Allowed);
    }
}

TEST(SpinRules, PasteIsCheckedWhole) {
    // The clipboard is judged by the text it would produce, not alone: "5,5" is refused behind
    // "1," because the result has two separators. An accepted text is inserted as it came, so "1
    // 000" and a foreign decimal separator stay until Normalize is called.
    struct Case {
        const char* Name;
        TKELMSpinRules Rules;
        const char* Before;
        const char* Clipboard;
        const char* After; // nullptr: refused
    } Cases[] = {
        {"max only, within", Limits(Int(), 0, 10, false, true), "|", "5", "5|"},
        {"max only, above", Limits(Int(), 0, 10, false, true), "|", "50", nullptr},
        {"unreadable", Int(), "|", "12a", nullptr},
        {"exponent form", Float(2), "|", "1e5", nullptr},
        {"only the first line", Int(), "1|", "2\r\n999x", "12|"},
        {"first line of a newline text", Int(), "1|", "2\nabc", "12|"},
        {"spaces removed for the check", Int(), "|", "1 000", "1 000|"},
        {"negative into unsigned", Int(), "|", "-5", nullptr},
        {"negative into signed", Int(true), "|", "-5", "-5|"},
        {"comma made the separator", Float(2), "|", "1,5", "1,5|"},
        {"dot in a comma locale", Float(2, false, Comma), "|", "1.5", "1.5|"},
        {"thousands separator in a comma locale", Float(2, false, Comma), "|", "1\u00A0000,5", nullptr},
        {"second separator in a comma locale", Float(2, false, Comma), "1,|", "5,5", nullptr},
        {"too many decimals", Float(2), "|", "1.555", nullptr},
        {"decimals at precision 0", Float(0), "|", "1.5", nullptr},
        {"digit limit",
         [] {
             // "1234" has four digits before the separator against a limit of three, so the paste
             // is refused as a whole and not shortened.
             TKELMSpinRules R = Float(2);
             R.MaxDigitLength = 3;
             return R;
         }(),
         "|", "1234", nullptr},
        {"selection replaced", Int(), "1[23]", "9", "19|"},
        {"time must read",
         [] {
             // The old time is selected in full, so the result would be 25:00:00, which is no time
             // of day.
             TKELMSpinRules R;
             R.Kind = kstTime;
             return R;
         }(),
         "[12:00:00]", "25:00:00", nullptr},
        {"text kind", TKELMSpinRules(), "a|", "bc", "abc|"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::optional<TSpinText> R =
            C.Rules.Paste(At(QString::fromUtf8(C.Before)), QString::fromUtf8(C.Clipboard));
        if (!C.After) {
            EXPECT_FALSE(R.has_value());
            continue;
        }
        // Must stop the test, because the next line dereferences the result.
        ASSERT_TRUE(R.has_value());
        EXPECT_EQ(Marked(*R), QString::fromUtf8(C.After));
    }
    // The change handler then tidies what the paste inserted.
    EXPECT_EQ(Int().Normalize(QStringLiteral("1 000")), QStringLiteral("1000"));
    EXPECT_EQ(Float(2, false, Comma).Normalize(QStringLiteral("1.5")), QStringLiteral("1,5"));
}

TEST(SpinRules, CutAndClear) {
    // With a minimum of 10 the rest decides: "5[0]" would leave 5. Cut then returns the unchanged
    // text, whereas Clear returns nothing for the same input.
    TKELMSpinRules R = Limits(Int(), 10, 100);
    EXPECT_EQ(R.Cut(At(QStringLiteral("5[0]"))),
              At(QStringLiteral("5[0]"))); // 5 below the minimum: only copied
    EXPECT_EQ(R.Cut(At(QStringLiteral("[5]0")))->Text, QStringLiteral("50")); // 0 is below it too
    // An empty field is allowed even though the minimum is 10.
    EXPECT_EQ(R.Cut(At(QStringLiteral("[50]")))->Text, QString());
    // No selection gives no result, which differs from the unchanged text of a cut that merely
    // copies.
    EXPECT_FALSE(R.Cut(At(QStringLiteral("50|"))).has_value());
    EXPECT_FALSE(R.Clear(At(QStringLiteral("5[0]"))).has_value());
    EXPECT_EQ(R.Clear(At(QStringLiteral("[50]")))->Text, QString());
    TKELMSpinRules F = Float(2);
    EXPECT_EQ(F.Cut(At(QStringLiteral("1.5[0]")))->Text, QStringLiteral("1.5"));
}

TEST(SpinRules, ValuesReadAndWrittenInTheLocale) {
    // A positive precision pads with zeros, 0 shows the digits the value needs, and -1 rounds
    // 1.23456 to three decimals. The tie -12.25 rounds away from zero to -12,3, and -0.0001 at
    // three decimals loses its minus sign along with its digits.
    struct Case {
        int Precision;
        const TSpinLocale* Locale;
        double Value;
        const char* Text;
    } Cases[] = {
        {2, &Dot, 1.5, "1.50"},
        {2, &Comma, 1.5, "1,50"},
        {0, &Dot, 1.5, "1.5"},
        {-1, &Dot, 1.23456, "1.235"},
        {8, &Dot, 0.00000001, "0.00000001"},
        {0, &Dot, 1e20, "100000000000000000000"},
        {0, &Comma, 1e-7, "0,0000001"},
        {3, &Dot, -0.0001, "0.000"},
        {1, &Comma, -12.25, "-12,3"},
        {5, &Dot, 1234567.5, "1234567.50000"},
        // No digit past the 15th significant one: the rest of a double is noise.
        {8, &Dot, 123456789012.12345, "123456789012.12300000"},
        {2, &Comma, 1.2345678901234567e20, "123456789012346000000,00"},
        {0, &Dot, 0.1 + 0.2, "0.3"},
        {0, &Comma, -1.2345678901234567e20, "-123456789012346000000"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        TKELMSpinRules R = Float(C.Precision, true, *C.Locale);
        EXPECT_EQ(R.FormatFloat(C.Value), QString::fromUtf8(C.Text));
    }
    for (int Precision = 0; Precision <= 8; ++Precision) {
        SCOPED_TRACE(Precision);
        TKELMSpinRules R = Float(Precision, true, Comma);
        const QString T = R.FormatFloat(-3.125);
        EXPECT_FALSE(T.contains(QLatin1Char('.')));
        // -3.125 is exact in binary, so precision 0 must return it unchanged. Otherwise half a
        // unit of the last decimal is allowed: at precision 2 the error is 0.005, right on that
        // bound, and 1e-12 covers the noise of the subtraction.
        EXPECT_NEAR(*R.ParseFloat(T), -3.125, Precision == 0 ? 0 : 0.5 * std::pow(10.0, -Precision) + 1e-12);
    }
    TKELMSpinRules R = Float(2);
    EXPECT_FALSE(R.ParseFloat(QStringLiteral("1,000.5")).has_value()); // no thousands separators
    EXPECT_FALSE(R.ParseFloat(QStringLiteral("1e3")).has_value());
    // Empty and unreadable are different cases: empty text reads as 0, unreadable text as the
    // minimum, here -7.
    EXPECT_EQ(R.FloatValue(QString()), 0);
    R.MinFloat = -7;
    EXPECT_EQ(R.FloatValue(QStringLiteral("x")), -7);
    TKELMSpinRules I = Int();
    I.MinInteger = 3;
    // Too large for an int, so it counts as unreadable and gives the minimum of 3. Empty text
    // still gives 0, below that minimum.
    EXPECT_EQ(I.IntValue(QStringLiteral("99999999999")), 3);
    EXPECT_EQ(I.IntValue(QString()), 0);
}

TEST(SpinRules, ValueWritesClampAndRespectEmptyAsZero) {
    // The first argument of WriteInt is the text now in the field. The result is the new text, or
    // nothing when the field is to stay as it is.
    TKELMSpinRules I = Limits(Int(), 1, 100);
    EXPECT_EQ(I.WriteInt(QString(), 500), QStringLiteral("100"));
    EXPECT_EQ(I.WriteInt(QString(), -5), QStringLiteral("1"));
    I.EmptyValueAsZero = true;
    // With this flag an empty field already stands for 0, so it stays empty and isn't clamped to
    // the minimum of 1.
    EXPECT_FALSE(I.WriteInt(QString(), 0).has_value());
    EXPECT_EQ(Int().WriteInt(QString(), 5), QStringLiteral("5"));
    EXPECT_FALSE(Float(2).WriteInt(QString(), 5).has_value()); // wrong kind: ignored
}

TEST(SpinRules, ArrowsAndWheelStep) {
    // The text is stepped by value and clamped: 0.95 plus 0.1 would be 1.05 and stops at 1.0, and
    // 0.05 minus 0.1 stops at 0.00 when unsigned. The caret keeps its place, except that a step
    // from an empty field selects the new number.
    struct Case {
        const char* Name;
        TKELMSpinRules Rules;
        const char* Before;
        bool Up;
        const char* After;
    } Cases[] = {
        {"integer up", Int(), "5|", true, "6|"},
        {"down stays at the minimum", Limits(Int(), 1, 100), "1|", false, "1|"},
        {"unsigned float never below 0", Float(2), "0.05|", false, "0.00|"},
        {"signed float goes negative", Float(1, true), "0.0|", false, "-0.1|"},
        {"not snapped to the increment", Float(2), "0.05|", true, "0.15|"},
        {"precision 0 shows the sum, not its binary noise", Float(0), "0.2|", true, "0.3|"},
        {"max clamps", Limits(Float(1), 0, 1), "0.95|", true, "1.0|"},
        {"empty integer starts at 0", Int(), "|", true, "[1]"},
        {"time minutes roll over",
         [] {
             // The caret's position picks the part to step. From 59 minutes the step carries into
             // the hours and leaves the seconds alone.
             TKELMSpinRules R;
             R.Kind = kstTime;
             return R;
         }(),
         "10:5|9:30", true, "11:0|0:30"},
        {"time never below midnight",
         [] {
             // One minute less would pass midnight, so the time stays whole; the ten seconds
             // aren't used up either.
             TKELMSpinRules R;
             R.Kind = kstTime;
             return R;
         }(),
         "00:0|0:10", false, "00:0|0:10"},
        {"time hours",
         [] {
             TKELMSpinRules R;
             R.Kind = kstTime;
             return R;
         }(),
         "1|0:00:00", true, "1|1:00:00"},
        {"time seconds",
         [] {
             // The borrow runs through minutes and hours: one second before 10:00:00 is 09:59:59.
             TKELMSpinRules R;
             R.Kind = kstTime;
             return R;
         }(),
         "10:00:0|0", false, "09:59:5|9"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Marked(C.Rules.Step(At(QString::fromUtf8(C.Before)), C.Up)), QString::fromUtf8(C.After));
    }
}

TEST(SpinRules, SmartStepChangesTheDigitLeftOfTheCaret) {
    TKELMSpinRules R = Float(2, true);
    R.Smart = true;
    // Used only where no digit stands left of the caret: "|123.45" goes up by 0.5. Elsewhere the
    // digit's place sets the step, so "1|23.45" goes up by 100 and "123.45|" by 0.01. Directly
    // behind the separator the first decimal counts, giving 0.1.
    R.FloatIncrement = 0.5;
    const struct {
        const char* Before;
        const char* After;
    } Cases[] = {
        {"|123.45", "123.95"}, {"1|23.45", "223.45"}, {"123|.45", "124.45"},
        {"123.|45", "123.55"}, {"123.4|5", "123.55"}, {"123.45|", "123.46"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Before);
        EXPECT_EQ(R.Step(At(QString::fromUtf8(C.Before)), true).Text, QString::fromUtf8(C.After));
    }
    TKELMSpinRules I = Int(true);
    I.Smart = true;
    // The digit left of the caret is the ten, so stepping down gives -15 - 10 = -25.
    EXPECT_EQ(I.Step(At(QStringLiteral("-1|5")), false).Text, QStringLiteral("-25"));
}

TEST(SpinRules, ValidBandWidenedByOneStep) {
    TKELMSpinRules R = Int();
    // The band is 1 to 10 and the step is 1, so 11 still passes and 12 doesn't. Blank text isn't
    // reported, unreadable text is.
    R.MinValidInteger = 1, R.MaxValidInteger = 10, R.CheckMaxValid = true;
    EXPECT_FALSE(R.IsOutOfValidRange(QStringLiteral("11")));
    EXPECT_TRUE(R.IsOutOfValidRange(QStringLiteral("12")));
    EXPECT_TRUE(R.IsOutOfValidRange(QStringLiteral("-1")));
    EXPECT_FALSE(R.IsOutOfValidRange(QStringLiteral(" ")));
    EXPECT_TRUE(R.IsOutOfValidRange(QStringLiteral("x")));
}
