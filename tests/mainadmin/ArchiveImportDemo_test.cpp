// The quote history import from the main window against the demo peer, with files a folder may
// hold besides plain ones: two files of one symbol and timeframe whose names differ only in case,
// each sent once and told apart; a named pipe told as one; and a window closed while its worker is
// stuck in a read that never ends, which closes at once.

#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/UpdateArchive.h"

#include "ClientLayer/Captions.h"
#include "windows/RequestWait.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ArchiveImportDemoTest : public MainAccountsTest {
protected:
    ~ArchiveImportDemoTest() override { TUpdateArchiveFrm::ReadAnyKind() = false; }

    // A quote file written long ago: the import takes it without waiting for it to rest.
    void WriteOld(const QString& Name, const QByteArray& Text) {
        QFile F(Dir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Text);
        F.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    // EURUSD H1 of the folder, started as a manager does.
    static void StartImport(TUpdateArchiveFrm* F, const QString& Folder) {
        ImportFromFolder(F, Folder);
        const QList<QTreeWidgetItem*> Found =
            F->SymbolsCtv->findItems(QStringLiteral("EURUSD"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(Found.size(), 1);
        Found[0]->setCheckState(0, Qt::Checked);
        for (int Item : {TUpdateArchiveFrm::piM1, TUpdateArchiveFrm::piM15, TUpdateArchiveFrm::piD1})
            if (F->PeriodsOcg[Item]->isChecked())
                F->PeriodsOcg[Item]->click();
        if (!F->PeriodsOcg[TUpdateArchiveFrm::piH1]->isChecked())
            F->PeriodsOcg[TUpdateArchiveFrm::piH1]->click();
        QTest::mouseClick(F->UpdateBtn, Qt::LeftButton);
    }
    static bool Idle(TUpdateArchiveFrm* F) { return F->UpdateBtn->isEnabled() && !F->IsFileImportRunning(); }

    QTemporaryDir Dir;
};

QByteArray Bars(int Count) {
    QByteArray Text;
    for (int I = 0; I < Count; ++I)
        Text += QStringLiteral("2024.03.06,%1:00,1.08000,1.08100,1.07900,1.08050,120\n")
                    .arg(10 + I, 2, 10, QLatin1Char('0'))
                    .toLatin1();
    return Text;
}

// The descriptors of this process open on Path.
int OpenOn(const QString& Path) {
    int Count = 0;
    const QString Target = QFileInfo(Path).absoluteFilePath();
    for (const QFileInfo& Fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        Count += Fd.symLinkTarget() == Target ? 1 : 0;
    return Count;
}

} // namespace

// EURUSD60.csv and EURUSD60.CSV in one folder: the server's answers name the symbol and timeframe
// only, so the second goes once the first's answer came. Each is sent once, each answer is told
// for its own file, and the import ends with the last answer, not at the silence bound.
TEST_F(ArchiveImportDemoTest, TwoFilesOfOneSymbolAndTimeframeAreEachSentOnceAndToldApart) {
    ASSERT_TRUE(LoginToDemo());
    WriteOld(QStringLiteral("EURUSD60.csv"), Bars(2));
    WriteOld(QStringLiteral("EURUSD60.CSV"), Bars(3));
    QString Log;
    qint64 Took = -1;
    EXPECT_TRUE(OnModal(
        "TUpdateArchiveFrm", [&] { ShowArchiveWindow(); },
        [&](QWidget* W) {
            auto* F = static_cast<TUpdateArchiveFrm*>(W);
            QElapsedTimer Clock;
            Clock.start();
            StartImport(F, Dir.path());
            ASSERT_TRUE(PumpUntil([&] { return Idle(F); }, std::chrono::seconds(50)));
            Took = Clock.elapsed();
            Log = F->LogMessageMmo->toPlainText();
            SavePicture(F, QStringLiteral("admin-update-archive-two-files"));
        },
        QStringLiteral("update-archive-two-files")));
    EXPECT_LT(Took, TUpdateArchiveFrm::cAnswerTimeoutMs);
    EXPECT_FALSE(Log.contains(cNoAnswerFromServer)) << Log.toStdString();
    const QString Imported = QStringLiteral("EURUSD H1: ") + cUAFArchiveHasBeenImported;
    EXPECT_TRUE(Log.contains(Imported + QStringLiteral(" (2) [EURUSD60.CSV]")) ||
                Log.contains(Imported + QStringLiteral(" (3) [EURUSD60.CSV]")))
        << Log.toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("[EURUSD60.csv]"))) << Log.toStdString();
    EXPECT_EQ(Log.count(cUAFArchiveHasBeenImported), 2) << Log.toStdString();
    // One request per file, the bars of each, one after the other; one reload after both.
    const QStringList Sent = PeerLog().filter(QRegularExpression(QStringLiteral("^1114 ")));
    ASSERT_EQ(Sent.size(), 2) << Sent.join('\n').toStdString();
    QList<int> Counts;
    for (const QString& Line : Sent)
        Counts << Line.section(QStringLiteral(", "), 2, 2).toInt();
    std::sort(Counts.begin(), Counts.end());
    EXPECT_EQ(Counts, (QList<int>{2, 3}));
    EXPECT_TRUE(PumpUntil([&] { return RequestsOf(1113) == 1; }));
}

// A named pipe among the files is told as what it is, not as a missing file; a window closed while
// its worker is stuck reading (a pipe kept open without writing stands for a stalled share) closes
// at once, and the window goes without waiting for the worker.
TEST_F(ArchiveImportDemoTest, APipeIsToldAsOneAndAWindowStuckInAReadClosesAtOnce) {
    ASSERT_TRUE(LoginToDemo());
    const QString Pipe = Dir.filePath(QStringLiteral("EURUSD60.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    QString Log;
    EXPECT_TRUE(OnModal(
        "TUpdateArchiveFrm", [&] { ShowArchiveWindow(); },
        [&](QWidget* W) {
            auto* F = static_cast<TUpdateArchiveFrm*>(W);
            StartImport(F, Dir.path());
            ASSERT_TRUE(PumpUntil([&] { return Idle(F); }, std::chrono::seconds(30)));
            Log = F->LogMessageMmo->toPlainText();
            F->close();
        }));
    EXPECT_TRUE(Log.contains(QStringLiteral("EURUSD H1: ") + cUAFFileNotRead +
                             QStringLiteral(" EURUSD60.csv: it is a named pipe, not a file")))
        << Log.toStdString();
    EXPECT_FALSE(Log.contains(cQDFileNotFound)) << Log.toStdString();
    EXPECT_EQ(RequestsOf(1114), 0);

    const int Writer = ::open(QFile::encodeName(Pipe).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(Writer, 0);
    TUpdateArchiveFrm::ReadAnyKind() = true;
    qint64 Closing = -1;
    EXPECT_TRUE(OnModal(
        "TUpdateArchiveFrm", [&] { ShowArchiveWindow(); },
        [&](QWidget* W) {
            auto* F = static_cast<TUpdateArchiveFrm*>(W);
            StartImport(F, Dir.path());
            // Stuck: a reader holds the pipe open beside the writer.
            ASSERT_TRUE(PumpUntil([&] { return OpenOn(Pipe) >= 2; }));
            QElapsedTimer Clock;
            Clock.start();
            QTest::mouseClick(F->CloseBtn, Qt::LeftButton);
            Closing = Clock.elapsed();
            EXPECT_FALSE(F->isVisible());
        }));
    EXPECT_GE(Closing, 0);
    EXPECT_LT(Closing, 2000);
    // The window goes, its worker with it, without waiting for the read.
    QElapsedTimer Clock;
    Clock.start();
    delete UpdateArchiveFrm.data();
    EXPECT_LT(Clock.elapsed(), 2000);
    EXPECT_EQ(RequestsOf(1114), 0);
    ::close(Writer);
}
