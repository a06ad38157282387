// The companion program kelm-update-helper: it waits for a stand-in console process to end, moves
// each ".tmp" copy over its target in queue order, and restarts the console when asked.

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

const QString cHelper = QStringLiteral(KELM_BINARY_DIR "/kelm-update-helper");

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
        Write(Console + QStringLiteral(".tmp"),
              "#!/bin/sh\necho new > \"$(dirname \"$0\")/restarted\"\n");
        Write(App + QStringLiteral("/Languages/ru.ulng"), "old");
        Write(App + QStringLiteral("/Languages/ru.ulng.tmp"), "новый");
        Queue = Work + QStringLiteral("/UpgraderQueue.txt");
    }
    void WriteQueue(const QStringList& Targets) {
        QStringList Lines{Console};
        for (const QString& T : Targets)
            Lines << T << T + QStringLiteral(".tmp");
        Write(Queue, (Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    QTemporaryDir Root;
    QString App, Work, Console, Queue;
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
        ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(Marker); }, 5000));
        EXPECT_EQ(Read(Marker), "new\n"); // the replaced console was started
        EXPECT_FALSE(QFileInfo::exists(Queue));
    } else {
        QThread::msleep(300);
        EXPECT_FALSE(QFileInfo::exists(Marker));
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, UpdateHelperFlagTest, ::testing::Values("-1", "True", "0"),
                         [](const auto& Info) {
                             const std::string F = Info.param;
                             return F == "-1" ? std::string("Restart") : F == "0" ? std::string("NoRestart")
                                                                                  : std::string("RestartTrue");
                         });

TEST_F(UpdateHelperTest, TargetsOutsideTheConsolesFolderAreSkipped) {
    const QString Outside = Root.filePath(QStringLiteral("outside.txt"));
    Write(Outside, "keep");
    Write(Outside + QStringLiteral(".tmp"), "evil");
    WriteQueue({Outside, App + QStringLiteral("/Languages/../../outside.txt"),
                App + QStringLiteral("/Languages/ru.ulng")});
    QProcess Helper;
    // A process ID that has ended already.
    QProcess Done;
    Done.start(QStringLiteral("true"), {});
    ASSERT_TRUE(Done.waitForStarted());
    const qint64 Ended = Done.processId();
    ASSERT_TRUE(Done.waitForFinished());
    Helper.start(cHelper, {Queue, QStringLiteral("0"), QString::number(Ended)});
    ASSERT_TRUE(Helper.waitForFinished(10000));
    EXPECT_EQ(Helper.exitCode(), 1);
    EXPECT_EQ(Read(Outside), "keep");
    EXPECT_EQ(Read(App + QStringLiteral("/Languages/ru.ulng")), QByteArray("новый"));
}

} // namespace
