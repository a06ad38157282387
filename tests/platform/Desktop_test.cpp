// The desktop services: which links may reach the shell, which help file a topic opens, the lock
// files that tell a held file, and saving that leaves the old file whole when it fails.

#include "platform/Desktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Records what would have been opened.
class TRecordingShell : public Desktop::TDesktopShell {
public:
    bool OpenUrl(const QUrl& Url) override {
        Opened << Url.toString();
        return !Fails;
    }
    QStringList Opened;
    bool Fails = false; // no browser or viewer could be started
};

class DesktopTest : public ::testing::Test {
protected:
    DesktopTest() { Desktop::SetShell(&Shell); }
    ~DesktopTest() override { Desktop::SetShell(nullptr); }
    void Touch(const QString& Relative, const QByteArray& Data = "x") {
        const QString Path = Dir.filePath(Relative);
        QDir().mkpath(QFileInfo(Path).absolutePath());
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Data);
    }
    QByteArray Read(const QString& Relative) {
        QFile F(Dir.filePath(Relative));
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    TRecordingShell Shell;
    QTemporaryDir Dir;
};

TEST_F(DesktopTest, OnlyWebAndMailLinksReachTheShell) {
    const struct {
        const char* Text;
        const char* Opened; // empty: refused
    } Cases[] = {
        {"https://broker.example/terms", "https://broker.example/terms"},
        {"http://broker.example", "http://broker.example"},
        {"  HTTPS://broker.example/a?b=c  ", "https://broker.example/a?b=c"},
        {"mailto:support@broker.example", "mailto:support@broker.example"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
        {"ftp://broker.example", ""},
        {"https://", ""},
        {"https://user:secret@broker.example", ""},
        {"mailto:a@b.example?bcc=all@b.example", ""},
        {"mailto:a@b.example,c@d.example", ""},
        {"", ""},
    };
    for (const auto& C : Cases) {
        Shell.Opened.clear();
        const bool Opened = Desktop::OpenLink(QString::fromUtf8(C.Text));
        EXPECT_EQ(Opened, *C.Opened != 0) << C.Text;
        EXPECT_EQ(Shell.Opened.join(QLatin1Char(' ')), QString::fromUtf8(C.Opened)) << C.Text;
    }
}

TEST_F(DesktopTest, MailtoLinkTakesOneAddressOnly) {
    EXPECT_EQ(Desktop::MailtoLink(QStringLiteral(" support@broker.example ")).toString(),
              QStringLiteral("mailto:support@broker.example"));
    for (const char* Bad : {"", "support", "@broker.example", "support@", "a@b@c", "a b@c.example",
                            "a@c.example\nBcc: x@y", "a@c.example?subject=x"})
        EXPECT_FALSE(Desktop::MailtoLink(QString::fromUtf8(Bad)).isValid()) << Bad;
}

TEST_F(DesktopTest, HelpTopicPageWhenPresentElseTheLanguagesPdf) {
    Touch(QStringLiteral("Help/ru/Symbols__Add_quote.htm"));
    const QString Folder = Dir.path();
    EXPECT_EQ(Desktop::HelpFile(Folder, QStringLiteral("ru"), QStringLiteral("/Symbols__Add_quote.htm")),
              Dir.filePath(QStringLiteral("Help/ru/Symbols__Add_quote.htm")));
    // No English page: the English PDF; every language but Russian reads the English help.
    EXPECT_EQ(Desktop::HelpFile(Folder, QStringLiteral("de"), QStringLiteral("/Symbols__Add_quote.htm")),
              Dir.filePath(QStringLiteral("Help/KELMManager_en.pdf")));
    EXPECT_EQ(Desktop::HelpFile(Folder, QStringLiteral("ru")), Dir.filePath(QStringLiteral("Help/KELMManager_ru.pdf")));
    // A topic never leads out of the help folder.
    Touch(QStringLiteral("secret.htm"));
    EXPECT_EQ(Desktop::HelpFile(Folder, QStringLiteral("ru"), QStringLiteral("../../secret.htm")),
              Dir.filePath(QStringLiteral("Help/KELMManager_ru.pdf")));
    // A missing help file opens nothing.
    EXPECT_FALSE(Desktop::OpenHelp(Folder, QStringLiteral("en")));
    EXPECT_TRUE(Desktop::OpenHelp(Folder, QStringLiteral("ru"), QStringLiteral("Symbols__Add_quote")));
    ASSERT_EQ(Shell.Opened.size(), 1);
    EXPECT_TRUE(Shell.Opened[0].startsWith(QLatin1String("file://")));
    EXPECT_TRUE(Shell.Opened[0].endsWith(QLatin1String("Help/ru/Symbols__Add_quote.htm")));
}

TEST_F(DesktopTest, SavingReplacesTheFileWholeOrNotAtAll) {
    const QString Report = Dir.filePath(QStringLiteral("report.xlsx"));
    QString Error;
    ASSERT_TRUE(Desktop::SaveFile(Report, QByteArray("first"), Error)) << Error.toStdString();
    EXPECT_EQ(Read(QStringLiteral("report.xlsx")), QByteArray("first"));
    // A writer that gives up half way leaves the old file.
    EXPECT_FALSE(Desktop::SaveFile(
        Report,
        [](QIODevice& Out) {
            Out.write("sec");
            return false;
        },
        Error));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_EQ(Read(QStringLiteral("report.xlsx")), QByteArray("first"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A folder that does not exist is told, not ignored.
    EXPECT_FALSE(Desktop::SaveFile(Dir.filePath(QStringLiteral("none/report.xlsx")), QByteArray("x"), Error));
    EXPECT_FALSE(Error.isEmpty());
}

TEST_F(DesktopTest, AnOfficeLockFileBesideTheFileMeansItIsHeld) {
    const struct {
        const char* Lock;
        const char* File;
    } Cases[] = {
        {"~$short.xlsx", "short.xlsx"},
        {".~lock.report.xlsx#", "report.xlsx"},
        {"~$port-2026.xlsx", "report-2026.xlsx"},
    };
    for (const auto& C : Cases) {
        QTemporaryDir Folder;
        const QString File = QDir(Folder.path()).filePath(QString::fromUtf8(C.File));
        QString Error;
        ASSERT_TRUE(Desktop::SaveFile(File, QByteArray("old"), Error));
        EXPECT_FALSE(Desktop::IsFileHeld(File)) << C.File;
        QFile Lock(QDir(Folder.path()).filePath(QString::fromUtf8(C.Lock)));
        ASSERT_TRUE(Lock.open(QIODevice::WriteOnly));
        Lock.close();
        EXPECT_TRUE(Desktop::IsFileHeld(File)) << C.Lock;
        EXPECT_FALSE(Desktop::SaveFile(File, QByteArray("new"), Error)) << C.Lock;
        EXPECT_TRUE(Error.contains(QLatin1String("opened"))) << Error.toStdString();
        QFile Old(File);
        ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
        EXPECT_EQ(Old.readAll(), QByteArray("old"));
    }
}

TEST_F(DesktopTest, ADocumentOpensOnlyWhenItIsThere) {
    EXPECT_FALSE(Desktop::OpenDocument(Dir.filePath(QStringLiteral("missing.html"))));
    EXPECT_FALSE(Desktop::OpenDocument(QString()));
    Touch(QStringLiteral("Report.html"));
    EXPECT_TRUE(Desktop::OpenDocument(Dir.filePath(QStringLiteral("Report.html"))));
    EXPECT_EQ(Shell.Opened, QStringList{QUrl::fromLocalFile(Dir.filePath(QStringLiteral("Report.html"))).toString()});
}

// Whatever cannot be opened, and whoever asked for it (an export, help, the About window's links),
// the manager is told what and why through the one routine the main window installs.
TEST_F(DesktopTest, WhatCannotBeOpenedIsToldWithItsReason) {
    QStringList Told;
    Desktop::SetOpenFailed([&Told](const QString& Notice) { Told << Notice; });
    Touch(QStringLiteral("Report.html"));
    const QString Report = Dir.filePath(QStringLiteral("Report.html"));
    const QString Missing = Dir.filePath(QStringLiteral("missing.html"));
    const QString Pdf =
        QDir(Dir.filePath(QStringLiteral("Help"))).filePath(QStringLiteral("KELMManager_en.pdf"));
    const struct {
        const char* Name;
        bool ShellFails;
        std::function<bool()> Open;
        QString Notice; // empty: opened
    } Cases[] = {
        {"saved export", false, [&] { return Desktop::OpenDocument(Report); }, {}},
        {"saved export, no browser", true, [&] { return Desktop::OpenDocument(Report); },
         QStringLiteral("Cannot open %1: no program to open it could be started")
             .arg(QDir::toNativeSeparators(Report))},
        {"document gone", false, [&] { return Desktop::OpenDocument(Missing); },
         QStringLiteral("Cannot open %1: the file is not there").arg(QDir::toNativeSeparators(Missing))},
        {"help not installed", false,
         [&] { return Desktop::OpenHelp(Dir.path(), QStringLiteral("de"), QStringLiteral("/Symbols.htm")); },
         QStringLiteral("Cannot open %1: the file is not there").arg(QDir::toNativeSeparators(Pdf))},
        {"web link, no browser", true,
         [] { return Desktop::OpenLink(QStringLiteral("https://broker.example")); },
         QStringLiteral("Cannot open https://broker.example: no program to open it could be started")},
        {"mail link, no mail program", true,
         [] { return Desktop::OpenLink(QStringLiteral("mailto:support@broker.example")); },
         QStringLiteral("Cannot open mailto:support@broker.example: no program to open it could be started")},
        {"link of another kind", false,
         [] { return Desktop::OpenLink(QStringLiteral(" file:///etc/passwd ")); },
         QStringLiteral("Cannot open file:///etc/passwd: only web and e-mail links are opened")},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Told.clear();
        Shell.Fails = C.ShellFails;
        EXPECT_EQ(C.Open(), C.Notice.isEmpty());
        EXPECT_EQ(Told, C.Notice.isEmpty() ? QStringList() : QStringList{C.Notice});
    }
    Desktop::SetOpenFailed(nullptr);
}

} // namespace
