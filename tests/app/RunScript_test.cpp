// The run script hands the server it is given to the console's login dialog.

#include <QProcess>
#include "TestPaths.h"
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

// Runs the run script through bash once for each argument list and compares the command line it
// prints with the expected one. Both spellings, "--server X" and "--server=X", must come out as
// the two words "--server X", and an empty list must leave no "--server" behind.
TEST(RunScriptTest, TheServerGoesOnToTheConsoleOnlyWhenOneIsGiven) {
    const struct {
        QStringList Arguments;
        const char* Console;
    } Cases[] = {
        {{QStringLiteral("--server"), QStringLiteral("trade.example.com:443")},
         "build/release/kelm-manager --server trade.example.com:443"},
        {{QStringLiteral("--server=10.0.0.1:8901")}, "build/release/kelm-manager --server 10.0.0.1:8901"},
        {{}, "build/release/kelm-manager"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Arguments.join(QLatin1Char(' ')).toStdString());
        QProcess Run;
        // The child gets exactly this environment, so it starts from the test's own: an empty one
        // would take PATH from the script.
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("KELM_RUN_DRY_RUN"), QStringLiteral("1"));
        Run.setProcessEnvironment(Env);
        Run.start(QStringLiteral("bash"),
                  QStringList{(TestPaths::SourceDir() + QStringLiteral("/scripts/run"))} + C.Arguments);
        ASSERT_TRUE(Run.waitForFinished(30000));
        EXPECT_EQ(Run.exitCode(), 0) << Run.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(Run.readAllStandardOutput()).trimmed(), QLatin1String(C.Console));
    }
}
