/*
 * Checks that broker branding settings come out usable whatever the ini text holds, and that menu
 * pictures are handed over in order. The text cases go through FromText, which parses bytes in
 * memory, while the first case gives LoadBrokerSettings a path. The defaults pinned down there are
 * what several of the broken values must fall back to. The picture case works on a real file in a
 * temporary folder and records the indexes its callback receives.
 */
#include "connections/BrokerSettings.h"

#include "platform/IniReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TBrokerSettings FromText(const QByteArray& Text) {
    TIniReader Ini;
    Ini.Parse(Text);
    return LoadBrokerSettings(Ini);
}

TEST(BrokerSettings, MissingFileGivesTheDefaults) {
    const TBrokerSettings S = LoadBrokerSettings(QStringLiteral("/no/such/settings.ini"));
    EXPECT_EQ(S.About.TerminalName, "KELM Manager");
    EXPECT_FALSE(S.About.UseStopLevel);
    EXPECT_TRUE(S.IsQBXSSL);
    EXPECT_TRUE(S.EnableMetric);
    EXPECT_TRUE(S.MetricApiKey.isEmpty());
    EXPECT_FALSE(S.About.CompanyName.isEmpty());
    EXPECT_TRUE(S.RealIPURL1.isEmpty()); // no public address lookup
    EXPECT_TRUE(S.RealIPURL2.isEmpty());
}

TEST(BrokerSettings, ReadsKeysIgnoringCaseAndConvertsSwitches) {
    // The section name is in lower case, the lines end in CRLF and TerminalName occurs twice: the
    // first value wins and no line end may stick to it.
    const TBrokerSettings S = FromText("; brand\r\n[brokersettings]\r\nTerminalName = Acme Desk\r\n"
                                       "usestoplevel=1\r\nIsQBXSSL=false\r\nEnableMetric=TRUE\r\n"
                                       "MetricApiKey=123456\r\nCompanySite=\"https://a.example, b\"\r\n"
                                       "TerminalName=Second\r\n[Other]\r\nIcon=x.ico\r\n");
    EXPECT_EQ(S.About.TerminalName, "Acme Desk");
    EXPECT_TRUE(S.About.UseStopLevel);
    EXPECT_FALSE(S.IsQBXSSL);
    EXPECT_TRUE(S.EnableMetric);
    EXPECT_EQ(S.MetricApiKey, "123456");
    EXPECT_EQ(S.About.CompanySite, "https://a.example, b"); // a comma is no list
    EXPECT_TRUE(S.About.Icon.isEmpty());                    // another section's key
}

TEST(BrokerSettings, BrokenValuesFallBack) {
    // Each row breaks one key but states all four fields, so a bad value that disturbs a neighbour
    // fails too. The switches differ: IsQBXSSL=maybe keeps its default of true, whereas
    // EnableMetric=yes gives false.
    struct {
        const char* Line;
        bool UseStopLevel, IsQBXSSL, EnableMetric;
        const char* ApiKey;
    } Cases[] = {
        {"UseStopLevel=maybe", false, true, true, ""},
        {"IsQBXSSL=maybe", false, true, true, ""},
        {"EnableMetric=yes", false, true, false, ""},
        {"MeqjgaXouYnm=26ra", false, true, true, ""},
        {"MetricApiKey=1234567890123456789012", false, true, true, ""},
    };
    for (const auto& C : Cases) {
        const TBrokerSettings S = FromText(QByteArray("[BrokerSettings]\n") + C.Line + "\n");
        EXPECT_EQ(S.About.UseStopLevel, C.UseStopLevel) << C.Line;
        EXPECT_EQ(S.IsQBXSSL, C.IsQBXSSL) << C.Line;
        EXPECT_EQ(S.EnableMetric, C.EnableMetric) << C.Line;
        EXPECT_EQ(S.MetricApiKey, QString::fromUtf8(C.ApiKey)) << C.Line;
    }
    // The literal is split after \x01 because a hex escape swallows every hex digit that follows,
    // and b is one.
    const TBrokerSettings Long = FromText("[BrokerSettings]\nTerminalName=" + QByteArray(100000, 'N') +
                                          "\nCompanyName=a\x01"
                                          "b\n");
    EXPECT_EQ(Long.About.TerminalName.size(), MaxBrandingTextLength);
    EXPECT_EQ(Long.About.CompanyName, "a b");
    // An empty value counts as a missing one for the terminal name.
    EXPECT_EQ(FromText("[BrokerSettings]\nTerminalName=\n").About.TerminalName, "KELM Manager");
}

TEST(BrokerSettings, MenuPicturesStopAtTheFirstMissingFile) {
    QTemporaryDir Dir;
    const QString Existing = Dir.filePath("hot.bmp");
    QFile F(Existing);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // The file stays empty, so a picture counts here by existing, not by its contents.
    F.close();
    struct {
        std::array<QString, 3> Names;
        bool Loaded;
        QList<int> Appended;
    } Cases[] = {
        {{Dir.filePath("missing.bmp"), Existing, Existing}, false, {}},
        {{Existing, Existing, Existing}, true, {0, 1, 2}},
        {{Existing, Dir.filePath("missing.bmp"), Existing}, false, {0}},
        {{QString(), QString(), QString()}, false, {}},
    };
    for (const auto& C : Cases) {
        QList<int> Appended;
        const bool Loaded = LoadMenuPictures(C.Names, [&](const QString&, int I) {
            Appended << I;
            return true;
        });
        // For hot, missing, hot the result is false with {0}: index 0 stays appended and index 2
        // is not reached although its file exists.
        EXPECT_EQ(Loaded, C.Loaded);
        EXPECT_EQ(Appended, C.Appended);
    }
}

} // namespace
