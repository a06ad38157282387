// kelm-update-helper: the console's companion that puts downloaded updates in place. A running
// program cannot replace its own files, so the console downloads them as ".tmp" copies beside the
// old ones, writes a queue file and starts this program, which
//   1. waits until the console's process has ended,
//   2. moves each ".tmp" copy over its target, in the order of the queue file,
//   3. starts the console again when asked.
//
//   kelm-update-helper QUEUE-FILE RESTART-FLAG CONSOLE-PID
//
// The queue file (UTF-8, CR LF): line 1 the console's full path, then for each file its target's
// full path and the copy's full path (the target + ".tmp"). RESTART-FLAG: "-1" or "True" restart
// the console, "0" does not. Several helpers may wait for the same console: they take turns under
// a lock beside the queue file, and a copy already moved is simply not there any more.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qint64 cMaxQueueSize = 1 << 20;
constexpr int cReplaceTries = 50;

void Say(const QString& Text) {
    std::fprintf(stderr, "kelm-update-helper: %s\n", qPrintable(Text));
}

// Still running: kill(0) reaches it and it is no zombie.
bool Running(qint64 PID) {
    if (::kill(pid_t(PID), 0) != 0 && errno != EPERM)
        return false;
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(PID));
    if (Stat.open(QIODevice::ReadOnly)) {
        const QByteArray Text = Stat.read(512);
        const int Close = Text.lastIndexOf(')');
        if (Close > 0 && Close + 2 < Text.size() && Text[Close + 2] == 'Z')
            return false;
    }
    return true;
}

bool Inside(const QString& Path, const QString& Folder) {
    const QString Parent = QFileInfo(QFileInfo(Path).absolutePath()).canonicalFilePath();
    return !Parent.isEmpty() && (Parent == Folder || Parent.startsWith(Folder + QLatin1Char('/')));
}

// Moves Copy over Target, keeping the target's permissions; a few tries for a target still busy.
bool Replace(const QString& Target, const QString& Copy) {
    if (QFileInfo::exists(Target))
        QFile::setPermissions(Copy, QFile::permissions(Target));
    for (int Try = 0; Try < cReplaceTries; ++Try) {
        if (::rename(QFile::encodeName(Copy).constData(), QFile::encodeName(Target).constData()) == 0)
            return true;
        if (errno == ENOENT)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments().mid(1);
    if (Args.size() != 3) {
        Say(QStringLiteral("usage: kelm-update-helper QUEUE-FILE RESTART-FLAG CONSOLE-PID"));
        return 2;
    }
    const QString QueueFile = QFileInfo(Args[0]).absoluteFilePath();
    const QString Flag = Args[1];
    const bool RestartConsole =
        Flag == QLatin1String("-1") || Flag.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    bool Ok = false;
    const qint64 PID = Args[2].toLongLong(&Ok);
    if (!Ok || PID <= 0) {
        Say(QStringLiteral("the console's process ID is not a number: ") + Args[2]);
        return 2;
    }

    while (Running(PID))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // One helper at a time over the queue.
    const QByteArray LockName = QFile::encodeName(QueueFile + QStringLiteral(".lock"));
    const int Lock = ::open(LockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Lock < 0 || ::flock(Lock, LOCK_EX) != 0) {
        Say(QStringLiteral("cannot lock the queue file"));
        return 1;
    }

    int Result = 0;
    QString Console;
    QFile Queue(QueueFile);
    if (Queue.open(QIODevice::ReadOnly)) {
        const QByteArray Text = Queue.read(cMaxQueueSize + 1);
        Queue.close();
        if (Text.size() > cMaxQueueSize) {
            Say(QStringLiteral("the queue file is too large"));
            ::close(Lock);
            return 1;
        }
        QStringList Lines = QString::fromUtf8(Text).split(QLatin1Char('\n'));
        for (QString& L : Lines)
            if (L.endsWith(QLatin1Char('\r')))
                L.chop(1);
        while (!Lines.isEmpty() && Lines.last().isEmpty())
            Lines.removeLast();
        if (!Lines.isEmpty()) {
            Console = Lines.takeFirst();
            const QString Folder = QFileInfo(QFileInfo(Console).absolutePath()).canonicalFilePath();
            for (int I = 0; I + 1 < Lines.size(); I += 2) {
                const QString& Target = Lines[I];
                const QString& Copy = Lines[I + 1];
                if (Copy != Target + QStringLiteral(".tmp") || !QFileInfo(Target).isAbsolute() ||
                    Folder.isEmpty() || !Inside(Target, Folder)) {
                    Say(QStringLiteral("skipped: ") + Target);
                    Result = 1;
                    continue;
                }
                if (!QFileInfo::exists(Copy))
                    continue; // moved by another helper already
                if (!Replace(Target, Copy)) {
                    Say(QStringLiteral("cannot replace ") + Target);
                    Result = 1;
                }
            }
        }
        // The helper that restarts the console is the last one the queue is needed by; a helper
        // that does not restart leaves it to one that may still wait.
        if (RestartConsole)
            QFile::remove(QueueFile);
    }
    ::close(Lock);

    if (RestartConsole && !Console.isEmpty()) {
        if (!QProcess::startDetached(Console, {}, QFileInfo(Console).absolutePath())) {
            Say(QStringLiteral("cannot start ") + Console);
            return 1;
        }
    }
    return Result;
}
