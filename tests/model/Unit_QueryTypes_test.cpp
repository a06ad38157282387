/*
 * Checks the text helpers, value checks and record defaults of Unit_QueryTypes, touching no shared
 * state except Qt's default locale. The first two tests walk a table of cases and stream the input
 * into the failure message, so a failing row can be told from its neighbours. No test depends on
 * another having run before it.
 */
#include "model/Unit_QueryTypes.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace Unit_QueryTypes;

namespace {

TEST(QueryTypes, FirstAddressOfAnAddressText) {
    const std::pair<QString, QString> Cases[] = {
        {QStringLiteral("10.0.0.1, 10.0.0.2"), QStringLiteral("10.0.0.1")},
        {QStringLiteral(" 10.0.0.1 "), QStringLiteral("10.0.0.1")},
        {QStringLiteral("10. 0.0.1,"), QStringLiteral("10.0.0.1")},
        {QStringLiteral(",10.0.0.1"), QString()},
        {QString(), QString()},
    };
    for (const auto& [Text, First] : Cases)
        EXPECT_EQ(GetFirstIP(Text), First) << Text.toStdString();
}

TEST(QueryTypes, ImportValueChecks) {
    struct TCase {
        int Value;
        bool Calc, Coverage, Spread, Forbidden, NotNegative;
    };
    const TCase Cases[] = {
        {-1, false, false, false, false, false}, {0, true, true, true, true, true},
        {1, true, true, true, true, true},       {2, true, true, false, false, true},
        {3, true, false, false, false, true},    {4, false, false, false, false, true},
    };
    for (const TCase& C : Cases) {
        // The two byte checks cannot be given a negative number: -1 cast to std::uint8_t would
        // arrive as 255.
        if (C.Value >= 0) {
            EXPECT_EQ(IsValidCalculationType(static_cast<std::uint8_t>(C.Value)), C.Calc) << C.Value;
            EXPECT_EQ(IsValidCoverageMarginStrategy(static_cast<std::uint8_t>(C.Value)), C.Coverage)
                << C.Value;
        }
        EXPECT_EQ(IsValidSpreadType(C.Value), C.Spread) << C.Value;
        EXPECT_EQ(IsValidTradeForbidden(C.Value), C.Forbidden) << C.Value;
        EXPECT_EQ(IsNotNegative(C.Value), C.NotNegative) << C.Value;
    }
}

TEST(QueryTypes, ArchiveQuoteTextWritesEveryLabel) {
    // The default locale belongs to the whole process, so it is pinned for the comparison and set
    // back at the end.
    QLocale::setDefault(QLocale::c());
    TArchiveQuote Bar;
    // The fraction .5 is half a day, which gives the 12:00:00 looked for below.
    Bar.DateTime = 45000.5;
    const QString Text = Bar.ToString();
    EXPECT_TRUE(
        Text.startsWith(QStringLiteral("[Open = , Close = , High = , Low = , Volume = , DateTime = ")))
        << Text.toStdString();
    EXPECT_TRUE(Text.endsWith(QStringLiteral("]")));
    EXPECT_TRUE(Text.contains(QStringLiteral("12:00:00"))) << Text.toStdString();
    QLocale::setDefault(QLocale::system());
}

TEST(QueryTypes, NewRecordsAndParameters) {
    const TClientParams Client;
    EXPECT_TRUE(Client.TradingPermision);
    EXPECT_TRUE(Client.Name.isEmpty());
    EXPECT_EQ(Client.Deposit, 0);
    EXPECT_FALSE(Client.ShowBonuses);
    const TRealClientParams Real;
    EXPECT_TRUE(Real.TradingPermision);
    EXPECT_EQ(Real.AllowAuthorization, 0);
    const TJournalFileData Journal(QStringLiteral("journal.log"), 1234);
    EXPECT_EQ(Journal.FileSize, 1234);
    TRiskDeskAccount Risk;
    Risk.SumInput = 100;
    Risk.SumOutput = 30;
    EXPECT_EQ(Risk.InOut(), 70);
}

} // namespace
