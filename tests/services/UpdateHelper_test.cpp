// The companion program kelm-update-helper: it waits for a stand-in console process to end, moves
// each ".tmp" copy over its target in queue order, and restarts the console when asked; a hand-over
// that fails part-way is undone whole and reported; it leaves no queue, lock or folder behind.

#include "TestPaths.h"
#include "services/UpdateService_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString cHelper = (TestPaths::BinaryDir() + QStringLiteral("/kelm-update-helper"));

void Write(const QString& Name, const QByteArray& Data) {
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Data);
}

QByteArray Read(const QString& Name) {
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

bool WaitFor(const std::function<bool()>& Done, int Ms) {
    QElapsedTimer T;
    T.start();
    while (!Done()) {
        if (T.elapsed() > Ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

class UpdateHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServicesApp();
        ASSERT_TRUE(QFileInfo(cHelper).isExecutable()) << cHelper.toStdString();
        App = Root.filePath(QStringLiteral("app"));
        Work = Root.filePath(QStringLiteral("work"));
        QDir().mkpath(Work);
        // The console: a script that tells when it was started again.
        Console = App + QStringLiteral("/kelm-manager");
        Write(Console, "#!/bin/sh\necho started > \"$(dirname \"$0\")/restarted\"\n");
        QFile::setPermissions(Console, QFile::permissions(Console) | QFileDevice::ExeOwner);
        Write(Console + QStringLiteral(".tmp"), "#!/bin/sh\necho new > \"$(dirname \"$0\")/restarted\"\n");
        Write(App + QStringLiteral("/Languages/ru.ulng"), "old");
        Write(App + QStringLiteral("/Languages/ru.ulng.tmp"), "новый");
        Queue = Work + QStringLiteral("/UpgraderQueue.txt");
        ReportFile = Root.filePath(QStringLiteral("profile/UpdateReport.txt"));
    }
    qint64 EndedProcess() {
        QProcess Done;
        Done.start(QStringLiteral("true"), {});
        EXPECT_TRUE(Done.waitForStarted());
        const qint64 Ended = Done.processId();
        EXPECT_TRUE(Done.waitForFinished());
        return Ended;
    }
    // Nothing of the hand-over is left in the private folder.
    void ExpectCleanedUp() {
        EXPECT_FALSE(QFileInfo::exists(Queue));
        EXPECT_FALSE(QFileInfo::exists(Queue + QStringLiteral(".lock")));
        EXPECT_FALSE(QFileInfo::exists(Work));
    }
    void WriteQueue(const QStringList& Targets) {
        QStringList Lines{Console};
        for (const QString& T : Targets)
            Lines << T << T + QStringLiteral(".tmp");
        Write(Queue, (Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    QTemporaryDir Root;
    QString App, Work, Console, Queue, ReportFile;
};

class UpdateHelperFlagTest : public UpdateHelperTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UpdateHelperFlagTest, WaitsForTheConsoleReplacesInOrderAndRestartsWhenAsked) {
    const QString Flag = QString::fromLatin1(GetParam());
    const bool Restart = Flag != QLatin1String("0");
    WriteQueue({Console, App + QStringLiteral("/Languages/ru.ulng")});
    QProcess StandIn;
    StandIn.start(QStringLiteral("sleep"), {QStringLiteral("1")});
    ASSERT_TRUE(StandIn.waitForStarted());
    QProcess Helper;
    Helper.start(cHelper, {Queue, Flag, QString::number(StandIn.processId())});
    ASSERT_TRUE(Helper.waitForStarted());
    // While the console runs nothing is touched.
    QThread::msleep(300);
    EXPECT_EQ(Helper.state(), QProcess::Running);
    EXPECT_EQ(Read(App + QStringLiteral("/Languages/ru.ulng")), "old");
    ASSERT_TRUE(StandIn.waitForFinished(5000));
    ASSERT_TRUE(Helper.waitForFinished(10000));
    EXPECT_EQ(Helper.exitCode(), 0) << Helper.readAllStandardError().toStdString();
    EXPECT_EQ(Read(App + QStringLiteral("/Languages/ru.ulng")), QByteArray("новый"));
    EXPECT_FALSE(QFileInfo::exists(App + QStringLiteral("/Languages/ru.ulng.tmp")));
    EXPECT_TRUE(QFileInfo(Console).isExecutable()); // the target's mode stays
    const QString Marker = App + QStringLiteral("/restarted");
    if (Restart) {
        // The shell makes the file before it writes the line: wait for the line.
        EXPECT_TRUE(
            WaitFor([&] { return Read(Marker) == "new\n"; }, 5000)) // the replaced console was started
            << Read(Marker).toStdString();
    } else {
        QThread::msleep(300);
        EXPECT_FALSE(QFileInfo::exists(Marker));
    }
    ExpectCleanedUp();
    EXPECT_TRUE(QDir(App).entryList({QStringLiteral("*.kelm-old")}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(App + QStringLiteral("/Languages/ru.ulng.kelm-old")));
}

INSTANTIATE_TEST_SUITE_P(Flags, UpdateHelperFlagTest, ::testing::Values("-1", "True", "0"),
                         [](const auto& Info) {
                             const std::string F = Info.param;
                             return F == "-1"  ? std::string("Restart")
                                    : F == "0" ? std::string("NoRestart")
                                               : std::string("RestartTrue");
                         });

TEST_F(UpdateHelperTest, AQueueWithATargetOutsideTheConsolesFolderReplacesNothing) {
    const QString Outside = Root.filePath(QStringLiteral("outside.txt"));
    Write(Outside, "keep");
    Write(Outside + QStringLiteral(".tmp"), "evil");
    WriteQueue({App + QStringLiteral("/Languages/ru.ulng"), Outside,
                App + QStringLiteral("/Languages/../../outside.txt")});
    QProcess Helper;
    Helper.start(cHelper, {Queue, QStringLiteral("0"), QString::number(EndedProcess()), ReportFile});
    ASSERT_TRUE(Helper.waitForFinished(10000));
    EXPECT_EQ(Helper.exitCode(), 1);
    EXPECT_EQ(Read(Outside), "keep");
    EXPECT_EQ(Read(Outside + QStringLiteral(".tmp")), "evil"); // not the helper's to touch
    EXPECT_EQ(Read(App + QStringLiteral("/Languages/ru.ulng")), "old");
    EXPECT_FALSE(QFileInfo::exists(App + QStringLiteral("/Languages/ru.ulng.tmp")));
    EXPECT_TRUE(Read(ReportFile).contains("outside.txt"));
    ExpectCleanedUp();
}

// The second of three files cannot be put in place (its copy is a folder): the first goes back,
// the third is never touched, the old console is started again and the next start has a line.
TEST_F(UpdateHelperTest, AFailedReplacementUndoesTheWholeHandOverAndLeavesALine) {
    const QString Bad = App + QStringLiteral("/Help/en.pdf");
    Write(Bad, "old help");
    QDir().mkpath(Bad + QStringLiteral(".tmp"));
    Write(Bad + QStringLiteral(".tmp/inside"), "x");
    Write(ReportFile, "An earlier line\n");
    WriteQueue({Console, Bad, App + QStringLiteral("/Languages/ru.ulng")});
    QProcess Helper;
    Helper.start(cHelper, {Queue, QStringLiteral("-1"), QString::number(EndedProcess()), ReportFile});
    ASSERT_TRUE(Helper.waitForFinished(10000));
    EXPECT_EQ(Helper.exitCode(), 1) << Helper.readAllStandardError().toStdString();
    EXPECT_EQ(Read(Console), "#!/bin/sh\necho started > \"$(dirname \"$0\")/restarted\"\n");
    EXPECT_TRUE(QFileInfo(Console).isExecutable());
    EXPECT_EQ(Read(Bad), "old help");
    EXPECT_EQ(Read(App + QStringLiteral("/Languages/ru.ulng")), "old");
    EXPECT_FALSE(QFileInfo::exists(Console + QStringLiteral(".tmp")));
    EXPECT_FALSE(QFileInfo::exists(App + QStringLiteral("/Languages/ru.ulng.tmp")));
    EXPECT_TRUE(QDir(App).entryList({QStringLiteral("*.kelm-old")}, QDir::Files).isEmpty());
    // The old console runs again.
    const QString Marker = App + QStringLiteral("/restarted");
    // The shell makes the file before it writes the line: wait for the line.
    EXPECT_TRUE(WaitFor([&] { return Read(Marker) == "started\n"; }, 5000)) << Read(Marker).toStdString();
    ExpectCleanedUp();
    // The console's next start takes the line once.
    const QStringList Lines = TakeUpdateReport(ReportFile);
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines[0], QStringLiteral("An earlier line"));
    EXPECT_TRUE(Lines[1].contains(QStringLiteral("Help/en.pdf"))) << Lines[1].toStdString();
    EXPECT_TRUE(TakeUpdateReport(ReportFile).isEmpty());
}

} // namespace
