#include "e2e/Program_fixture.h"
#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>
#include <sys/types.h>

QString ProgramPath(const char* Name) {
    return (TestPaths::BinaryDir() + QStringLiteral("/")) + QLatin1String(Name);
}

QCoreApplication& ProgramTestApp() {
    static int Argc = 1;
    static char Name[] = "program_test";
    static char* Argv[] = {Name, nullptr};
    static QCoreApplication* Instance = new QCoreApplication(Argc, Argv);
    return *Instance;
}

QString XvfbRun() {
    return QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
}

TPeerProcess::TPeerProcess(int Accounts, const QStringList& Extra) {
    FProcess.start(ProgramPath("kelm-test-server"),
                   QStringList{QStringLiteral("--demo"), QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--seconds"), QStringLiteral("600"), QStringLiteral("--accounts"),
                               QString::number(Accounts)} +
                       Extra);
    if (!FProcess.waitForStarted(10000))
        return;
    QElapsedTimer T;
    T.start();
    QString Output;
    // A loaded machine may take a while to build the broker: wait for the line, not for one read.
    while (Port == 0 && T.elapsed() < 60000 && FProcess.state() == QProcess::Running) {
        FProcess.waitForReadyRead(500);
        Output += QString::fromUtf8(FProcess.readAll());
        const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(Output);
        if (M.hasMatch())
            Port = M.captured(1).toInt();
    }
}

TPeerProcess::~TPeerProcess() {
    FProcess.terminate();
    if (!WaitForEnd(FProcess, 10000))
        FProcess.kill();
    WaitForEnd(FProcess, 5000);
}

QString WriteDemoProfile(const QString& Home, int Port, const QStringList& Extra) {
    QProcess Profile;
    Profile.start(
        ProgramPath("kelm-demo-profile"),
        QStringList{QStringLiteral("--home"), Home, QStringLiteral("--port"), QString::number(Port)} + Extra);
    if (!Profile.waitForFinished(60000))
        return QStringLiteral("kelm-demo-profile did not end");
    if (Profile.exitStatus() != QProcess::NormalExit || Profile.exitCode() != 0)
        return QString::fromUtf8(Profile.readAllStandardError());
    return QString();
}

void StartConsole(QProcess& Console, const QString& Home, const QProcessEnvironment& Extra,
                  const QString& Preload) {
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("KELM_PROFILE_DIR"), Home);
    // The desktop's own settings (the file dialogs' history) stay with this run, not the machine's.
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(Home).filePath(QStringLiteral(".config")));
    Env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the real display of the virtual server
    Env.insert(Extra);
    Console.setProcessEnvironment(Env);
    // Test programs running side by side start their search for a free display at numbers of
    // their own: two that look at the same number at once can both take it.
    const int FirstDisplay = 100 + int(QCoreApplication::applicationPid() % 20000) * 2;
    QStringList Arguments = {QStringLiteral("-a"), QStringLiteral("-n"), QString::number(FirstDisplay),
                             QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24")};
    // Preloaded into the console only, not into the virtual display's server.
    if (!Preload.isEmpty())
        Arguments << QStringLiteral("env") << QStringLiteral("LD_PRELOAD=") + Preload;
    Arguments << ProgramPath("kelm-manager");
    Console.start(XvfbRun(), Arguments);
}

bool WaitForEnd(QProcess& Process, int Ms) {
    // waitForFinished is false for a process that has ended already.
    return Process.state() == QProcess::NotRunning || Process.waitForFinished(Ms);
}

void KillConsole(QProcess& Console) {
    // Killing xvfb-run alone leaves its program running on: it would go on writing into the walk's
    // folder beside a later run. Once the program is gone xvfb-run stops its display and ends.
    for (const qint64 Pid : ProgramPids(Console, QStringLiteral("kelm-manager")))
        ::kill(pid_t(Pid), SIGKILL);
    if (!WaitForEnd(Console, 10000)) {
        Console.kill();
        WaitForEnd(Console, 5000);
    }
}

namespace {

// The parent of a process, from /proc; 0 when it cannot be read.
qint64 ParentOf(qint64 Pid) {
    QFile F(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    // "pid (comm) state ppid ...": the name may hold blanks, so read after its closing bracket.
    const QByteArray Stat = F.readAll();
    const QList<QByteArray> Fields = Stat.mid(Stat.lastIndexOf(')') + 2).split(' ');
    return Fields.size() > 1 ? Fields[1].toLongLong() : 0;
}

} // namespace

QList<qint64> ProgramPids(const QProcess& Process, const QString& Name) {
    QList<qint64> Pids;
    const qint64 Root = Process.processId();
    if (Root <= 0)
        return Pids;
    for (const QString& Entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Number = false;
        const qint64 Pid = Entry.toLongLong(&Number);
        if (!Number)
            continue;
        QFile Comm(QStringLiteral("/proc/%1/comm").arg(Pid));
        if (!Comm.open(QIODevice::ReadOnly) || QString::fromUtf8(Comm.readAll()).trimmed() != Name)
            continue;
        qint64 Up = Pid;
        while (Up > 1 && Up != Root)
            Up = ParentOf(Up);
        if (Up == Root)
            Pids << Pid;
    }
    return Pids;
}

QString ProgramStacks(const QProcess& Process, const QString& Name) {
    const QString Gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (Gdb.isEmpty())
        return {};
    QString Out;
    for (const qint64 Pid : ProgramPids(Process, Name)) {
        QProcess G;
        G.start(Gdb, {QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(Pid), QStringLiteral("-ex"),
                      QStringLiteral("thread apply all bt 30")});
        if (!G.waitForFinished(60000))
            G.kill();
        Out += QStringLiteral("stacks of %1 %2:\n").arg(Name).arg(Pid) + QString::fromUtf8(G.readAllStandardOutput());
    }
    return Out;
}

bool HasSanitizerReport(const QString& Errors) {
    return Errors.contains(QStringLiteral("Sanitizer")) || Errors.contains(QStringLiteral("runtime error"));
}
