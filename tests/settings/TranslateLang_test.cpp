#include "ClientLayer/Captions.h"
#include "ClientLayer/TranslateLang.h"
#include "platform/CodePage.h"
#include "platform/FileRead.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// A program folder with Config/ and Languages/ of its own; English again afterwards.
class LanguageFiles : public ::testing::Test {
protected:
    QTemporaryDir Dir;

    void SetUp() override {
        QDir(Dir.path()).mkpath(QStringLiteral("Config"));
        QDir(Dir.path()).mkpath(QStringLiteral("Languages"));
        SetProgramFolder(Dir.path());
    }
    void TearDown() override {
        LoadLanguage(QStringLiteral("default"));
        SetProgramFolder(QString());
    }

    void Write(const char* Folder, const char* Code, const QByteArray& Bytes) {
        QFile F(Dir.filePath(QStringLiteral("%1/%2.ulng").arg(QLatin1String(Folder), QLatin1String(Code))));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
    }
    void Write(const char* Folder, const char* Code, const char* Utf8) {
        Write(Folder, Code, QByteArray(Utf8));
    }
};

TEST_F(LanguageFiles, LookupOrderAndFallbacks) {
    Write("Languages", "de",
          "cMAFCaption=\r\n=Anmeldung\r\n"
          "cMFSave=\r\n=Speichern\r\n"
          "cMFHelp=\r\n=\r\n"              // "=" keeps English
          "cMFAbout=\r\n= \r\n"            // "= " keeps English
          "cMFFile=\r\nno equals sign\r\n" // no "=": empty, keeps English
          "CMFTRADE=\r\n=Handel\r\n"       // key in capitals
          "cMFReport=\r\n=Bericht\r\n"
          "cMFReport=\r\n=Second\r\n" // only the first key line counts
          " cMFShow=\r\n=Zeigen\r\n"  // not trimmed: no key
          "cMFPage=\r\n=Seite");      // last line without a line break
    Write("Config", "de", "cMFSave=\n=Sichern\ncMFReport=\n=\n");

    LoadLanguage(QStringLiteral("de"));
    EXPECT_EQ(cMAFCaption, "Anmeldung");
    EXPECT_EQ(cMFSave, "Sichern");  // Config wins
    EXPECT_EQ(cMFReport, "Report"); // Config wins even when empty: English, not the Languages text
    EXPECT_EQ(cMFHelp, "Help");
    EXPECT_EQ(cMFAbout, "About");
    EXPECT_EQ(cMFFile, "File");
    EXPECT_EQ(cMFTrade, "Handel");
    EXPECT_EQ(cMFShow, "Show");
    EXPECT_EQ(cMFPage, "Seite");
    EXPECT_EQ(cMOFBuy, "Buy"); // keys the files lack keep English
}

// A 20,000-character caption once stretched the main window to the widget maximum.
TEST_F(LanguageFiles, CaptionsAreCutToTheirLimit) {
    Write("Languages", "de",
          "cMFSave=\r\n=" + QByteArray(20000, 'S') + "\r\ncMFHelp=\r\n=" + QByteArray(MaxCaptionLength, 'H'));
    LoadLanguage(QStringLiteral("de"));
    EXPECT_EQ(cMFSave, QString(MaxCaptionLength, QLatin1Char('S')));
    EXPECT_EQ(cMFHelp, QString(MaxCaptionLength, QLatin1Char('H')));
}

TEST_F(LanguageFiles, KeyLineAtTheEndHasNoTranslation) {
    Write("Languages", "pl", "cMFSave=\r\n=Zapisz\r\ncMFHelp=\r\n");
    LoadLanguage(QStringLiteral("pl"));
    EXPECT_EQ(cMFSave, "Zapisz");
    EXPECT_EQ(cMFHelp, "Help");
}

TEST_F(LanguageFiles, Encodings) {
    const QString Russian = QString::fromUtf8("Сохранить «ё»");
    const QByteArray Body = "cMFSave=\r\n=";
    QStringEncoder Le(QStringEncoder::Utf16LE), Be(QStringEncoder::Utf16BE);
    struct Case {
        const char* Name;
        QByteArray Bytes;
    } const Cases[] = {
        {"utf-8 bom", QByteArray("\xEF\xBB\xBF") + Body + Russian.toUtf8()},
        {"utf-16le bom", QByteArray("\xFF\xFE") + QByteArray(Le(QString::fromLatin1(Body) + Russian))},
        {"utf-16be bom", QByteArray("\xFE\xFF") + QByteArray(Be(QString::fromLatin1(Body) + Russian))},
        {"legacy 1251", Body + UnicodeToAnsi(Russian, 1251)},
    };
    for (const Case& C : Cases) {
        Write("Languages", "ru", C.Bytes);
        LoadLanguage(QStringLiteral("ru"));
        EXPECT_EQ(cMFSave, Russian) << C.Name;
    }
}

TEST_F(LanguageFiles, LineEnds) {
    EXPECT_EQ(LanguageFileLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(LanguageFileLines("a\r\n\r\n"), (QStringList{"a", ""}));
    EXPECT_EQ(LanguageFileLines(""), QStringList());
}

TEST_F(LanguageFiles, SwitchingLanguagesLeavesNoStaleTexts) {
    Write("Languages", "ru",
          "\xEF\xBB\xBF"
          "cMFSave=\n=Сохранить\ncOPTHigh=\n=Выше\ncWCTTradePositionsFormComission=\n=Комиссия\n");
    LoadLanguage(QStringLiteral("ru"));
    EXPECT_EQ(cMFSave, QString::fromUtf8("Сохранить"));
    EXPECT_EQ(OptionDirectionCaptions[0], QString::fromUtf8("Выше"));
    EXPECT_EQ(OptionDirectionCaptions[2], QString::fromUtf8("Выше"));
    // Only the earlier of the two commission keys: the later key restores English.
    EXPECT_EQ(cWCTTradePositionsFormCommission, "Commission");

    // English has no file here, and "default" never has one: both show English at once.
    for (const char* Code : {"en", "default"}) {
        LoadLanguage(QStringLiteral("ru"));
        LoadLanguage(QString::fromLatin1(Code));
        EXPECT_EQ(cMFSave, "Save") << Code;
        EXPECT_EQ(OptionDirectionCaptions[0], "High") << Code;
    }

    // A language with a file shows English for every key it lacks.
    Write("Languages", "es", "cMFHelp=\n=Ayuda\n");
    LoadLanguage(QStringLiteral("ru"));
    LoadLanguage(QStringLiteral("es"));
    EXPECT_EQ(cMFHelp, "Ayuda");
    EXPECT_EQ(cMFSave, "Save");
}

TEST_F(LanguageFiles, LaterKeyOfASharedVariableDecides) {
    Write("Languages", "fr",
          "cWCTTradePositionsFormCommission=\n=Commission FR\ncOS_ClosedPendingOrder=\n=x\n");
    LoadLanguage(QStringLiteral("fr"));
    EXPECT_EQ(cWCTTradePositionsFormCommission, "Commission FR");
    EXPECT_EQ(cOS_ClosedByPendingOrder, "Closed by pending order");
}

// The platform's texts are captions too: a file read in the chosen language gives its reason in that
// language until English is back.
TEST_F(LanguageFiles, ThePlatformsTextsFollowTheLanguage) {
    EXPECT_EQ(FileRead::ReadNow(Dir.path(), 100, 1000).Error, QStringLiteral("it is a folder, not a file"));
    Write("Languages", "de", "cPLTIsNotAFile=\n=es ist %s, keine Datei\ncPLTAFolder=\n=ein Ordner\n");
    LoadLanguage(QStringLiteral("de"));
    EXPECT_EQ(FileRead::ReadNow(Dir.path(), 100, 1000).Error,
              QStringLiteral("es ist ein Ordner, keine Datei"));
    RestoreDefaultCaptions();
    EXPECT_EQ(FileRead::ReadNow(Dir.path(), 100, 1000).Error, QStringLiteral("it is a folder, not a file"));
}

TEST_F(LanguageFiles, NoFilesGiveEnglishEverywhere) {
    LoadLanguage(QStringLiteral("ru"));
    const TCaptionKey* Keys = CaptionKeys();
    for (std::size_t I = 0; I < CaptionKeyCount(); ++I)
        EXPECT_EQ(*Keys[I].Variable, *Keys[I].EnglishDefault) << Keys[I].Key;
}

TEST_F(LanguageFiles, UnknownCodesNeverBecomePaths) {
    Write("Config", "de", "cMFSave=\n=Sichern\n");
    for (const char* Code : {"../Config/de", "de/../de", "", "DE", "xx", "de.ulng"}) {
        EXPECT_TRUE(LanguageFilePath(QString::fromLatin1(Code), true).isEmpty()) << Code;
        LoadLanguage(QString::fromLatin1(Code));
        EXPECT_EQ(cMFSave, "Save") << Code;
    }
    EXPECT_EQ(LanguageFilePath(QStringLiteral("de"), true), Dir.filePath(QStringLiteral("Config/de.ulng")));
    EXPECT_EQ(LanguageFilePath(QStringLiteral("de"), false),
              Dir.filePath(QStringLiteral("Languages/de.ulng")));
}

TEST_F(LanguageFiles, UnreadableFileRaises) {
    QDir(Dir.path()).mkpath(QStringLiteral("Languages/ko.ulng")); // a folder where the file should be
    EXPECT_THROW(LoadLanguage(QStringLiteral("ko")), ELanguageFileError);
}

} // namespace
