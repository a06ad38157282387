// The real kelm-manager loses its display: the virtual X server it runs under ends while the console
// works, logged in with quotes flowing, and while it closes. Qt's X plugin then ends the program from
// wherever the main thread stands; the program ends within a bound, whatever its threads were doing,
// and without a crash.

#include "TestPaths.h"
#include "e2e/Program_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

namespace {

// Waits up to Ms for Ready, or until the program ended.
template <class F> bool WaitFor(QProcess& Console, F Ready, int Ms) {
    QElapsedTimer T;
    T.start();
    while (!Ready() && Console.state() != QProcess::NotRunning && T.elapsed() < Ms)
        Console.waitForFinished(10);
    return Ready();
}

bool PeerLogHolds(const QString& Log, const QByteArray& Start) {
    QFile F(Log);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& Line : F.readAll().split('\n'))
        if (Line.startsWith(Start))
            return true;
    return false;
}

} // namespace

TEST(ProgramDisplayLoss, TheProgramEndsWhenItsXServerEnds) {
    ProgramTestApp();
    if (XvfbRun().isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    struct TCase {
        const char* Name;
        bool Closing; // the window closes itself once online (and the X server ends right then)
    };
    const TCase Cases[] = {{"working", false}, {"closing", true}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QTemporaryDir Work;
        const QString PeerLog = QDir(Work.path()).filePath(QStringLiteral("peer-requests.txt"));
        TPeerProcess Peer(200, {QStringLiteral("--log"), PeerLog});
        ASSERT_GT(Peer.Port, 0) << "the demo peer did not start";
        const QString Home = QDir(Work.path()).filePath(QStringLiteral("home"));
        const QString ProfileError = WriteDemoProfile(Home, Peer.Port);
        ASSERT_TRUE(ProfileError.isEmpty()) << ProfileError.toStdString();
        QProcess Console;
        QProcessEnvironment Extra;
        // The probe reports the window online, then closes it.
        const QString Report = QDir(Work.path()).filePath(QStringLiteral("report"));
        if (Case.Closing)
            Extra.insert(QStringLiteral("KELM_E2E_REPORT"), Report);
        StartConsole(Console, Home, Extra);
        ASSERT_TRUE(Console.waitForStarted(10000));

        // Logged in, the broker asked for: the quote refresh and the ping run. Closing: the probe's
        // report is written just before the window closes.
        const bool Ready =
            Case.Closing
                ? WaitFor(
                      Console,
                      [&] { return QFile::exists(QDir(Report).filePath(QStringLiteral("state.txt"))); },
                      180000)
                : WaitFor(
                      Console, [&] { return PeerLogHolds(PeerLog, "2095 ["); }, 180000);
        ASSERT_TRUE(Ready) << Console.readAllStandardError().toStdString();
        const QList<qint64> Servers = ProgramPids(Console, QStringLiteral("Xvfb"));
        ASSERT_EQ(Servers.size(), 1);
        ASSERT_EQ(::kill(pid_t(Servers.first()), SIGKILL), 0);

        const bool Ended = WaitForEnd(Console, 60000);
        const QString Errors =
            QString::fromUtf8(Console.readAllStandardError() + Console.readAllStandardOutput());
        if (!Ended) {
            std::cerr << ProgramStacks(Console, QStringLiteral("kelm-manager")).toStdString() << std::endl;
            KillConsole(Console);
        }
        ASSERT_TRUE(Ended) << "the program did not end within 60 s of its display:\n" << Errors.toStdString();
        // xvfb-run hands on the program's status: 0 when the close was through first, else the
        // X plugin's 1; a crash or a sanitizer's report is neither.
        EXPECT_EQ(Console.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(Console.exitCode() == 0 || Console.exitCode() == 1) << Console.exitCode() << "\n"
                                                                        << Errors.toStdString();
        EXPECT_FALSE(HasSanitizerReport(Errors)) << Errors.toStdString();
    }
}
