// The update client's rules without a service: version order, the date texts of files in a fixed
// time zone, and the names the service may use.

#include "services/AutoUpdateClient.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TVersionCase {
    const char* A;
    const char* B;
    bool Lower;
};

TEST(UpdateRulesTest, VersionsCompareNumericallyPartByPart) {
    const TVersionCase Cases[] = {
        {"1.2.10.0", "1.2.9.5", false}, // numbers, not texts
        {"1.2.9.5", "1.2.10.0", true},
        {"1.2.9", "1.2.9.1", true}, // a missing fourth part is 0
        {"1.2.9", "1.2.9.0", false},
        {"1.2.3.4", "1.2.3.4", false}, // equal is not lower
        {"2.0.0.0", "10.0.0.0", true},
        {"1.9.9.9", "2.0.0.0", true},
        {"3.0.0.0", "2.99.99.99", false},
        {"", "0.0.0.1", true},
    };
    for (const TVersionCase& C : Cases)
        EXPECT_EQ(VersionComparison(QString::fromLatin1(C.A), QString::fromLatin1(C.B)), C.Lower)
            << C.A << " < " << C.B;
    EXPECT_THROW(VersionComparison(QStringLiteral("1.x.0.0"), QStringLiteral("1.0.0.0")), std::invalid_argument);
    EXPECT_EQ(FourPartVersion(QStringLiteral("0.1.0")), QStringLiteral("0.1.0.0"));
    EXPECT_EQ(FourPartVersion(QStringLiteral("3")), QStringLiteral("3.0.0.0"));
}

TEST(UpdateRulesTest, FileDatesAreStandardTimeOfTheZoneWithoutSummerTime) {
    QTemporaryDir Dir;
    const QString Name = Dir.filePath(QStringLiteral("data.bin"));
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    const QTimeZone Berlin(QByteArrayLiteral("Europe/Berlin"));
    const QTimeZone Tokyo(QByteArrayLiteral("Asia/Tokyo"));
    // A summer day: Berlin's clocks read 12:00, the date text keeps its winter offset.
    const QDateTime Summer(QDate(2026, 7, 1), QTime(10, 0, 0), QTimeZone::utc());
    F.setFileTime(Summer, QFileDevice::FileModificationTime);
    F.close();
    EXPECT_EQ(GetFileDateValue(Name, Berlin), QStringLiteral("01.07.2026 11:00:00"));
    EXPECT_EQ(GetFileDateValue(Name, Tokyo), QStringLiteral("01.07.2026 19:00:00"));
    // The way back: the text is a UTC time again.
    EXPECT_EQ(UpdateDateToUtc(QStringLiteral("01.07.2026 11:00:00"), Berlin), Summer);
    EXPECT_FALSE(UpdateDateToUtc(QStringLiteral("2026-07-01 11:00:00"), Berlin).isValid());
    EXPECT_FALSE(UpdateDateToUtc(QStringLiteral("31.02.2026 11:00:00"), Berlin).isValid());
    EXPECT_THROW(GetFileDateValue(Dir.filePath(QStringLiteral("none")), Berlin), std::runtime_error);
}

TEST(UpdateRulesTest, OnlyRelativeNamesInsideTheFolderAreSafe) {
    for (const char* Good : {"kelm-manager", "Languages/ru.ulng", "a/b/c.txt", "name with blank.ini", "..hidden"})
        EXPECT_TRUE(IsSafeClientPath(QString::fromUtf8(Good))) << Good;
    for (const char* Bad : {"", "/etc/passwd", "../x", "a/../../x", "a/./b", "a//b", "a/", "..", ".",
                            "a\\b", "..\\x", "c:x"})
        EXPECT_FALSE(IsSafeClientPath(QString::fromUtf8(Bad))) << Bad;
    EXPECT_FALSE(IsSafeClientPath(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    EXPECT_FALSE(IsSafeClientPath(QString(300, QLatin1Char('n'))));
}

} // namespace
