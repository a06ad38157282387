// The real kelm-manager program: against the demo peer under a virtual display it logs in with the
// saved login of its own profile, loads the broker, shows it and ends cleanly when its window
// closes; with one argument it only stores a language in the profile beside the program.

#include "e2e/Program_fixture.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QHash<QString, QString> ReadState(const QString& FileName) {
    QHash<QString, QString> State;
    QFile F(FileName);
    if (F.open(QIODevice::ReadOnly))
        for (const QString& Line :
             QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            State.insert(Line.section(QLatin1Char('='), 0, 0), Line.section(QLatin1Char('='), 1));
    return State;
}

} // namespace

TEST(ProgramTest, LogsInToTheDemoPeerShowsTheBrokerAndEndsCleanlyWhenClosed) {
    ProgramTestApp();
    if (XvfbRun().isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    constexpr int cAccounts = 500;
    TPeerProcess Peer(cAccounts);
    ASSERT_GT(Peer.Port, 0) << "the demo peer did not start";
    QTemporaryDir Home;
    const QString ProfileError = WriteDemoProfile(Home.path(), Peer.Port);
    ASSERT_TRUE(ProfileError.isEmpty()) << ProfileError.toStdString();

    const QString Report = (TestPaths::Artifacts() + QStringLiteral("/e2e"));
    // Only this test's own files: the walk keeps its report in a folder below, maybe at this moment.
    for (const char* Own : {"state.txt", "main-window.png"})
        QFile::remove(QDir(Report).filePath(QString::fromLatin1(Own)));
    QDir().mkpath(Report);
    QProcess Console;
    QProcessEnvironment Extra;
    Extra.insert(QStringLiteral("KELM_E2E_REPORT"), Report);
    StartConsole(Console, Home.path(), Extra);
    ASSERT_TRUE(Console.waitForStarted(10000));

    // The window reports once it is online with the broker loaded, then closes itself.
    const QString StateFile = QDir(Report).filePath(QStringLiteral("state.txt"));
    QElapsedTimer T;
    T.start();
    while (!QFile::exists(StateFile) && Console.state() != QProcess::NotRunning && T.elapsed() < 120000)
        Console.waitForFinished(100);
    ASSERT_TRUE(QFile::exists(StateFile)) << "no report: " << Console.readAllStandardError().toStdString();
    // It may have ended already while the loop above waited.
    ASSERT_TRUE(WaitForEnd(Console, 10000)) << "the program did not end within 10 s of closing its window";
    const QString Errors = QString::fromUtf8(Console.readAllStandardError());
    EXPECT_EQ(Console.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Console.exitCode(), 0) << Errors.toStdString();
    EXPECT_FALSE(HasSanitizerReport(Errors)) << Errors.toStdString();

    const QHash<QString, QString> State = ReadState(StateFile);
    EXPECT_EQ(State.value(QStringLiteral("online")), QStringLiteral("1"));
    EXPECT_EQ(State.value(QStringLiteral("server")), QStringLiteral("KELM Demo"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(State.value(QStringLiteral("status")))
                    .hasMatch())
        << "the status bar shows the server's time: " << State.value(QStringLiteral("status")).toStdString();
    EXPECT_EQ(State.value(QStringLiteral("accounts")).toInt(), cAccounts) << "the whole broker was loaded";
    EXPECT_GT(State.value(QStringLiteral("symbols")).toInt(), 0);
    EXPECT_EQ(State.value(QStringLiteral("tab")), QStringLiteral("2"));
    EXPECT_EQ(State.value(QStringLiteral("counter")), QStringLiteral("Total accounts: %1").arg(cAccounts));
    // The accounts tab shows the demo accounts a page at a time (50 rows per page at first), the
    // first row written whole; the page bar offers every page.
    constexpr int cRowsPerPage = 50;
    EXPECT_EQ(State.value(QStringLiteral("rows")).toInt(), cRowsPerPage);
    EXPECT_EQ(State.value(QStringLiteral("pages")).toInt(), cAccounts / cRowsPerPage);
    const QStringList Row = State.value(QStringLiteral("row1")).split(QLatin1Char('|'));
    ASSERT_GE(Row.size(), 4) << State.value(QStringLiteral("row1")).toStdString();
    EXPECT_FALSE(Row[1].isEmpty()) << "group";
    EXPECT_GT(Row[2].toInt(), 0) << "account number";
    EXPECT_FALSE(Row[3].isEmpty()) << "name";
    EXPECT_GT(QFileInfo(QDir(Report).filePath(QStringLiteral("main-window.png"))).size(), 1000);
    // The profile was written back at close, the saved login still in it.
    QFile Saved(QDir(Home.path()).filePath(QStringLiteral("KELM Manager/Config/profile.ini")));
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Saved.readAll().contains("KELM Demo"));
}

TEST(ProgramTest, OneArgumentOnlyStoresTheLanguageBesideTheProgram) {
    ProgramTestApp();
    // A copy of the program, so that its own Config folder is the test's.
    QTemporaryDir Dir;
    const QString Program = Dir.filePath(QStringLiteral("kelm-manager"));
    ASSERT_TRUE(QFile::copy(ProgramPath("kelm-manager"), Program));
    QFile::setPermissions(Program, QFile::permissions(Program) | QFileDevice::ExeOwner);
    const QString ProfileFile = Dir.filePath(QStringLiteral("Config/profile.ini"));
    auto Language = [&] {
        QFile F(ProfileFile);
        if (!F.open(QIODevice::ReadOnly))
            return QString();
        const QString Text = QString::fromUtf8(F.readAll());
        const QRegularExpressionMatch M =
            QRegularExpression(QStringLiteral("Caption = 'CurrLang'\\s*Value = '([^']*)'")).match(Text);
        return M.hasMatch() ? M.captured(1) : QStringLiteral("<none>");
    };
    struct TCase {
        const char* Argument;
        int ExitCode;
        const char* Stored; // the language in the file afterwards
    } const Cases[] = {
        {"1049", 0, "ru"}, {"1031", 0, "ge"}, {"2052", 0, "ge"},        {"1057", 0, "in"},
        {"12ab", 2, "in"}, {"", 2, "in"},     {"99999999999", 2, "in"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Argument);
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.remove(QStringLiteral("DISPLAY")); // no window in this mode
        P.setProcessEnvironment(Env);
        P.start(Program, {QString::fromLatin1(C.Argument)});
        ASSERT_TRUE(P.waitForFinished(60000));
        EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(P.exitCode(), C.ExitCode) << P.readAllStandardError().toStdString();
        if (C.ExitCode != 0) {
            EXPECT_TRUE(P.readAllStandardError().contains("decimal number"));
        }
        EXPECT_EQ(Language(), QString::fromLatin1(C.Stored));
    }
}
