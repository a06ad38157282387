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
    // Where the minus is a direction mark and a minus (he_IL; ar_EG with its own digits too), what
    // is written reads back as well.
    for (const QLocale& Locale : {QLocale(QStringLiteral("he_IL")), QLocale(QStringLiteral("ar_EG"))})
        for (const TAmount& A : Amounts)
            for (const QString& Shown :
                 {MoneyFormat::Format(A.Value, Locale), MoneyFormat::FormatPlain(A.Value, Locale)}) {
                double Read = 0;
                EXPECT_TRUE(MoneyFormat::Parse(Shown, Read, Locale)) << Shown.toStdString();
                EXPECT_EQ(Read, A.Value) << Shown.toStdString();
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

// What a manager types into a money field, in the four locales the console meets: each text reads
// to the cent or is refused with its reason; a separator is never dropped (nothing reads a hundred
// times too large) and nothing is rounded away.
TEST(MoneyFormatTest, ATypedAmountReadsToTheCentOrIsRefusedWithItsReason) {
    const QLocale Typed[] = {QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("de_DE")),
                             QLocale(QStringLiteral("fr_FR")), QLocale::c()};
    const double No = -1; // refused
    struct TCase {
        const char* Text;
        double Value[4]; // en_US, de_DE, fr_FR, C
    } const Cases[] = {
        {"25.50", {25.50, No, 25.50, 25.50}},
        {"25,50", {No, 25.50, 25.50, No}},
        {"1,000.25", {1000.25, No, No, 1000.25}},
        {"1.000,25", {No, 1000.25, No, No}},
        {"0.01", {0.01, No, 0.01, 0.01}},
        {"2500,50", {No, 2500.50, 2500.50, No}},
        {"1,000", {1000, No, No, 1000}},
        {"1 000,5", {No, No, 1000.5, No}},
        {"12,5000", {No, No, No, No}},
        {"1,00,000", {No, No, No, No}},
        {"-5", {No, No, No, No}},
        {"5x", {No, No, No, No}},
        {".", {No, No, No, No}},
    };
    for (int L = 0; L < 4; ++L)
        for (const TCase& C : Cases) {
            const bool Typeable = &C - Cases < 6; // the texts managers typed: digits and separators
            SCOPED_TRACE(std::string(C.Text) + " in " + Typed[L].name().toStdString());
            const MoneyFormat::TTypedAmount A = MoneyFormat::ReadTyped(QString::fromUtf8(C.Text), 2, false, Typed[L]);
            if (C.Value[L] == No) {
                EXPECT_FALSE(A.Ok);
                EXPECT_EQ(A.Value, 0);
                EXPECT_FALSE(A.Reason.isEmpty());
            } else {
                EXPECT_TRUE(A.Ok) << A.Reason.toStdString();
                EXPECT_EQ(A.Value, C.Value[L]);
                EXPECT_TRUE(A.Reason.isEmpty());
            }
            // Every key of the text passes the money fields' filter: the field shows what was typed.
            for (QChar Key : QString::fromUtf8(C.Text)) {
                if (Typeable) {
                    EXPECT_TRUE(MoneyFormat::IsTypedAmountKey(Key, false, Typed[L])) << QString(Key).toStdString();
                }
            }
        }
    // The reasons say what to do.
    EXPECT_EQ(MoneyFormat::ReadTyped(QStringLiteral("25,50"), 2, false, Typed[0]).Reason,
              QStringLiteral("Type the cents after \".\""));
    EXPECT_EQ(MoneyFormat::ReadTyped(QStringLiteral("25.50"), 2, false, Typed[1]).Reason,
              QStringLiteral("Type the cents after \",\""));
    EXPECT_EQ(MoneyFormat::ReadTyped(QStringLiteral("1,000.25"), 2, false, Typed[2]).Reason,
              QStringLiteral("Type one decimal separator only"));
    EXPECT_EQ(MoneyFormat::ReadTyped(QStringLiteral("0.015"), 2, false, Typed[0]).Reason,
              QStringLiteral("At most 2 decimals"));
    // A field of whole amounts takes no cents, not even zero ones, and reads groups.
    EXPECT_EQ(MoneyFormat::ReadTyped(QStringLiteral("25.50"), 0, false, Typed[0]).Reason,
              QStringLiteral("Whole amounts only"));
    EXPECT_EQ(MoneyFormat::ReadTyped(QStringLiteral("12.500"), 0, false, Typed[1]).Value, 12500);
    // A signed field takes a minus; cents survive any size a double keeps them at.
    EXPECT_EQ(MoneyFormat::ReadTyped(QStringLiteral("-1.234,56"), 2, true, Typed[1]).Value, -1234.56);
    EXPECT_EQ(MoneyFormat::ReadTyped(QStringLiteral("9,999,999,999.99"), 2, false, Typed[0]).Value, 9999999999.99);
    // A minus where the field takes none says so, whatever follows it.
    for (const char* Text : {"-5", "-0", "-", "-1,000.50"})
        EXPECT_EQ(MoneyFormat::ReadTyped(QLatin1String(Text), 2, false, Typed[0]).Reason,
                  QStringLiteral("No negative amounts"))
            << Text;
    EXPECT_EQ(MoneyFormat::ReadTyped(QStringLiteral("12a.5"), 2, true, Typed[0]).Reason,
              QStringLiteral("Not an amount"));
    EXPECT_FALSE(MoneyFormat::IsTypedAmountKey(QLatin1Char('-'), false, Typed[0]));
    EXPECT_TRUE(MoneyFormat::IsTypedAmountKey(QLatin1Char(' '), false, Typed[2]));
    EXPECT_FALSE(MoneyFormat::IsTypedAmountKey(QLatin1Char(' '), false, Typed[0]));
}

} // namespace
