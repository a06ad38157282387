#pragma once

// The programs of the build tree for the end-to-end tests: the demo peer on a free loopback port, a
// console profile with a saved login for it, and kelm-manager under a virtual display.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program of the build tree.
QString ProgramPath(const char* Name);
// The application object of a test program that only starts processes.
QCoreApplication& ProgramTestApp();
// The path of xvfb-run, or empty when it is not installed.
QString XvfbRun();

// The demo peer on a free loopback port, stopped with the object; Extra are more of its options
// (--refuse CODE=RESULT and the like).
class TPeerProcess {
public:
    explicit TPeerProcess(int Accounts, const QStringList& Extra = {});
    ~TPeerProcess();
    int Port = 0;

private:
    QProcess FProcess;
};

// Writes a profile with a saved login for the demo peer on Port under Home; empty when it worked,
// else what went wrong. Extra are more of the profile writer's options (--auto-trading ID=FILE).
QString WriteDemoProfile(const QString& Home, int Port, const QStringList& Extra = {});

// Starts kelm-manager under xvfb-run with the profile under Home, the extra variables and the
// libraries to preload into it (LD_PRELOAD).
void StartConsole(QProcess& Console, const QString& Home, const QProcessEnvironment& Extra = {},
                  const QString& Preload = {});

// Waits up to Ms for the process to end; true also when it had ended before the call.
bool WaitForEnd(QProcess& Process, int Ms);

// Ends a console started by StartConsole that did not end by itself: the program, then its display.
void KillConsole(QProcess& Console);

// The processes named Name that Process started (directly or through its children).
QList<qint64> ProgramPids(const QProcess& Process, const QString& Name);

// The stacks of every thread of each program named Name that Process started (directly or through
// its children), read by gdb; empty without gdb.
QString ProgramStacks(const QProcess& Process, const QString& Name);

// The sanitizers' reports in a program's error output.
bool HasSanitizerReport(const QString& Errors);
