// The real kelm-manager program ended by SIGTERM (a logout, a shutdown of the desktop) ends as when
// its window is closed: it saves the profile and exits normally.

#include <QCoreApplication>
#include "TestPaths.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSharedMemory>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

QCoreApplication& TerminationApp() {
    if (QCoreApplication::instance())
        return *QCoreApplication::instance();
    static int Argc = 1;
    static char Name[] = "termination_test";
    static char* Argv[] = {Name, nullptr};
    static QCoreApplication* Instance = new QCoreApplication(Argc, Argv);
    return *Instance;
}

} // namespace

TEST(ProgramTermination, SigtermSavesTheProfileAndEndsNormally) {
    TerminationApp();
    QTemporaryDir Home;
    QProcess Console;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("KELM_PROFILE_DIR"), Home.path());
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Console.setProcessEnvironment(Env);
    // A program of its own path: the single-instance block is keyed by the path, and other tests
    // run the program from the build tree at the same time.
    QTemporaryDir Bin((TestPaths::BinaryDir() + QStringLiteral("/termination-XXXXXX")));
    ASSERT_TRUE(Bin.isValid());
    const QString Program = Bin.filePath(QStringLiteral("kelm-manager"));
    ASSERT_EQ(::link((TestPaths::BinaryDir() + QStringLiteral("/kelm-manager")).toLocal8Bit().constData(), Program.toLocal8Bit().constData()), 0);
    Console.start(Program, {});
    ASSERT_TRUE(Console.waitForStarted(10000));
    // The program is ready for the signal once it catches SIGTERM.
    const qint64 Pid = Console.processId();
    auto CatchesSigterm = [Pid] {
        QFile Status(QStringLiteral("/proc/%1/status").arg(Pid));
        if (!Status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& Line : Status.readAll().split('\n'))
            if (Line.startsWith("SigCgt:"))
                return ((Line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
        return false;
    };
    QElapsedTimer Waited;
    Waited.start();
    bool Started = false;
    while (!Started && Waited.elapsed() < 60000 && Console.state() == QProcess::Running) {
        Started = CatchesSigterm();
        if (!Started)
            Console.waitForFinished(50);
    }
    ASSERT_TRUE(Started) << "the program never caught SIGTERM: " << Console.readAllStandardError().toStdString();
    Console.waitForFinished(1000); // the rest of start-up, to the login dialog

    ::kill(pid_t(Console.processId()), SIGTERM);
    ASSERT_TRUE(Console.waitForFinished(30000)) << "the program did not end after SIGTERM";
    EXPECT_EQ(Console.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Console.exitCode(), 0) << Console.readAllStandardError().toStdString();
    const QString Profile = QDir(Home.path()).filePath(QStringLiteral("KELM Manager/Config/profile.ini"));
    QFile Saved(Profile);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly)) << "the profile was not saved";
    EXPECT_TRUE(Saved.readAll().contains("UserProfile"));
    QSharedMemory Block(QFileInfo(Program).canonicalFilePath());
    EXPECT_FALSE(Block.attach(QSharedMemory::ReadOnly)) << "the shared memory was left behind";
}
