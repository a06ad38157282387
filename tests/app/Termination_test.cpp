// The real kelm-manager program ended by SIGTERM (a logout, a shutdown of the desktop) ends as when
// its window is closed: it saves the profile and exits normally.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSharedMemory>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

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
    Console.start(QStringLiteral(KELM_BINARY_DIR "/kelm-manager"), {});
    ASSERT_TRUE(Console.waitForStarted(10000));
    // Start-up has reached its first step once the single-instance block an updater finds the
    // console by (keyed by the program's path) is there.
    const QString Key = QFileInfo(QStringLiteral(KELM_BINARY_DIR "/kelm-manager")).canonicalFilePath();
    QElapsedTimer Waited;
    Waited.start();
    bool Started = false;
    while (!Started && Waited.elapsed() < 60000 && Console.state() == QProcess::Running) {
        QSharedMemory Block(Key);
        Started = Block.attach(QSharedMemory::ReadOnly);
        if (!Started)
            Console.waitForFinished(200);
    }
    ASSERT_TRUE(Started) << "the program holds no block: " << Console.readAllStandardError().toStdString();
    Console.waitForFinished(1000); // the rest of start-up, to the login dialog

    ::kill(pid_t(Console.processId()), SIGTERM);
    ASSERT_TRUE(Console.waitForFinished(30000)) << "the program did not end after SIGTERM";
    EXPECT_EQ(Console.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Console.exitCode(), 0) << Console.readAllStandardError().toStdString();
    const QString Profile = QDir(Home.path()).filePath(QStringLiteral("KELM Manager/Config/profile.ini"));
    QFile Saved(Profile);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly)) << "the profile was not saved";
    EXPECT_TRUE(Saved.readAll().contains("UserProfile"));
    QSharedMemory Block(Key);
    EXPECT_FALSE(Block.attach(QSharedMemory::ReadOnly)) << "the shared memory was left behind";
}
