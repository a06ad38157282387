// Money shown and read back in the console's locales: every amount keeps its cents at any size,
// never turns into an exponent, and what is shown, with or without group separators, reads back as
// the same amount.

#include "ClientLayer/MoneyFormat.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

struct TAmount {
    double Value;
    // The texts in C, en_US, de_DE and ru_RU (ru_RU groups with a no-break space).
    const char* Texts[4];
};

const QLocale Locales[] = {QLocale::c(), QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("de_DE")),
                           QLocale(QStringLiteral("ru_RU"))};

TEST(MoneyFormatTest, AmountsKeepTheirCentsAndReadBackInEveryLocale) {
    const TAmount Amounts[] = {
        {999.99, {"999.99", "999.99", "999,99", "999,99"}},
        {1000.00, {"1000.00", "1,000.00", "1.000,00", "1\u00A0000,00"}},
        {123456789.99, {"123456789.99", "123,456,789.99", "123.456.789,99", "123\u00A0456\u00A0789,99"}},
        {10000000000.01,
         {"10000000000.01", "10,000,000,000.01", "10.000.000.000,01", "10\u00A0000\u00A0000\u00A0000,01"}},
        {-1234.5, {"-1234.50", "-1,234.50", "-1.234,50", "-1\u00A0234,50"}},
        {9999999999999.99,
         {"9999999999999.99", "9,999,999,999,999.99", "9.999.999.999.999,99",
          "9\u00A0999\u00A0999\u00A0999\u00A0999,99"}},
    };
    for (int L = 0; L < 4; ++L) {
        const QLocale& Locale = Locales[L];
        for (const TAmount& A : Amounts) {
            SCOPED_TRACE(Locale.name().toStdString() + " " + std::to_string(A.Value));
            const QString Shown = MoneyFormat::Format(A.Value, Locale);
            EXPECT_EQ(Shown, QString::fromUtf8(A.Texts[L]));
            double Read = 0;
            ASSERT_TRUE(MoneyFormat::Parse(Shown, Read, Locale));
            EXPECT_EQ(Read, A.Value);
            const QString Plain = MoneyFormat::FormatPlain(A.Value, Locale);
            EXPECT_FALSE(Plain.contains(Locale.groupSeparator())) << Plain.toStdString();
            ASSERT_TRUE(MoneyFormat::Parse(Plain, Read, Locale));
            EXPECT_EQ(Read, A.Value);
        }
    }
}

TEST(MoneyFormatTest, PricesKeepTheirDigitsAtAnySize) {
    struct TCase {
        double Value;
        int Digits;
        const char *C, *German;
    } const Cases[] = {
        {1.1, 5, "1.10000", "1,10000"},
        {12345678.12345, 5, "12345678.12345", "12345678,12345"},
        {10000000000.01, 2, "10000000000.01", "10000000000,01"},
        {150.125, 0, "150", "150"},
        {-0.000001, 3, "0.000", "0,000"},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(MoneyFormat::FormatDigits(C.Value, C.Digits, Locales[0]), QLatin1String(C.C));
        EXPECT_EQ(MoneyFormat::FormatDigits(C.Value, C.Digits, Locales[2]), QLatin1String(C.German));
    }
}

TEST(MoneyFormatTest, TypedAmountsTakeEitherDecimalSeparatorAndNothingElse) {
    struct TCase {
        const char* Text;
        bool Ok;
        double Value; // in en_US and de_DE alike
    };
    const TCase Cases[] = {
        {"12.5", true, 12.5}, {"12,5", true, 12.5}, {" 7 ", true, 7},    {"", false, 0},
        {"abc", false, 0},    {"1.2.3", false, 0},  {"12,5x", false, 0}, {"inf", false, 0},
    };
    for (const QLocale& Locale : {Locales[1], Locales[2]})
        for (const TCase& C : Cases) {
            double Read = -1;
            EXPECT_EQ(MoneyFormat::Parse(QString::fromUtf8(C.Text), Read, Locale), C.Ok)
                << C.Text << " in " << Locale.name().toStdString();
            EXPECT_EQ(Read, C.Value) << C.Text << " in " << Locale.name().toStdString();
        }
    // A plain space stands for the no-break space of a locale that groups with one.
    EXPECT_EQ(MoneyFormat::Value(QStringLiteral("1 000,25"), Locales[3]), 1000.25);
    EXPECT_EQ(MoneyFormat::Format(-0.001, Locales[1]), QStringLiteral("0.00"));
}

} // namespace
