// kelm-update-helper: the console's companion that puts downloaded updates in place. A running
// program cannot replace its own files, so the console downloads them as ".tmp" copies beside the
// old ones, writes a queue file and starts this program, which
//   1. waits until the console's process has ended,
//   2. moves each ".tmp" copy over its target, in the order of the queue file,
//   3. starts the console again when asked.
//
//   kelm-update-helper QUEUE-FILE RESTART-FLAG CONSOLE-PID [REPORT-FILE]
//
// The queue file (UTF-8, CR LF): line 1 the console's full path, then for each file its target's
// full path and the copy's full path (the target + ".tmp"). RESTART-FLAG: "-1" or "True" restart
// the console, "0" does not. Several helpers may wait for the same console: they take turns under
// a lock beside the queue file, and a copy already moved is simply not there any more (nor the
// queue, when the helper before was the last: the later one then only restarts when asked).
//
// The hand-over is all or nothing: every replaced file is kept (a hard link "<target>.kelm-old")
// until all copies are in place; when one cannot be put in place the old files go back, the copies
// are removed, the console (the old one) is started again when asked, and one line saying so is
// appended to REPORT-FILE for the console to show at its next start. The queue file, its lock and
// the queue's folder (when empty) are removed when done.

#include "platform/NumericLocale.h"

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
#include <sys/stat.h>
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

QByteArray Native(const QString& Path) {
    return QFile::encodeName(Path);
}

// Moves Copy over Target in one step, keeping the target's permissions; a few tries while the
// target is busy, none for a move that cannot work.
bool Replace(const QString& Target, const QString& Copy) {
    if (QFileInfo::exists(Target))
        QFile::setPermissions(Copy, QFile::permissions(Target));
    for (int Try = 0; Try < cReplaceTries; ++Try) {
        if (::rename(Native(Copy).constData(), Native(Target).constData()) == 0)
            return true;
        if (errno != EBUSY && errno != ETXTBSY && errno != EAGAIN)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

struct TStep {
    QString Target;
    QString Copy;
    QString Backup; // empty: the target did not exist
};

// Keeps the target as it is under Backup: a hard link, or a copy where links are not possible.
bool KeepOld(const QString& Target, const QString& Backup) {
    ::unlink(Native(Backup).constData());
    if (::link(Native(Target).constData(), Native(Backup).constData()) == 0)
        return true;
    return QFile::copy(Target, Backup);
}

// Puts the old files of the steps done back, newest first.
void RollBack(const QList<TStep>& Done) {
    for (auto It = Done.crbegin(); It != Done.crend(); ++It) {
        if (It->Backup.isEmpty()) {
            ::unlink(Native(It->Target).constData());
        } else if (::rename(Native(It->Backup).constData(), Native(It->Target).constData()) != 0) {
            Say(QStringLiteral("cannot put back ") + It->Target);
        }
    }
}

void Report(const QString& ReportFile, const QString& Line) {
    if (ReportFile.isEmpty())
        return;
    QDir().mkpath(QFileInfo(ReportFile).absolutePath());
    const int Fd =
        ::open(Native(ReportFile).constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd < 0)
        return;
    const QByteArray Text = Line.toUtf8() + '\n';
    if (::write(Fd, Text.constData(), size_t(Text.size())) != Text.size())
        Say(QStringLiteral("cannot write ") + ReportFile);
    ::close(Fd);
}

// The lock beside the queue: held, and still the file of that name (a helper before may have
// removed it after its turn).
int TakeLock(const QByteArray& Name) {
    for (int Try = 0; Try < 100; ++Try) {
        const int Fd = ::open(Name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd < 0)
            return -1;
        if (::flock(Fd, LOCK_EX) != 0) {
            ::close(Fd);
            return -1;
        }
        struct stat Held {};
        struct stat Named {};
        if (::fstat(Fd, &Held) == 0 && ::stat(Name.constData(), &Named) == 0 && Held.st_ino == Named.st_ino &&
            Held.st_dev == Named.st_dev)
            return Fd;
        ::close(Fd);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    KeepCNumericLocale();
    const QStringList Args = App.arguments().mid(1);
    if (Args.size() != 3 && Args.size() != 4) {
        Say(QStringLiteral("usage: kelm-update-helper QUEUE-FILE RESTART-FLAG CONSOLE-PID [REPORT-FILE]"));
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
    const QString ReportFile = Args.value(3);

    // The queue as it is now: the console may write a newer one for a helper after this one. It
    // stays open, so that a newer one, written in its place, can never take its file's identity.
    QByteArray Text;
    QFile Queue(QueueFile);
    struct stat Read {};
    if (Queue.open(QIODevice::ReadOnly)) {
        Text = Queue.read(cMaxQueueSize + 1);
        if (::fstat(Queue.handle(), &Read) != 0)
            Read = {};
    }
    if (Text.size() > cMaxQueueSize) {
        Say(QStringLiteral("the queue file is too large"));
        return 1;
    }

    while (Running(PID))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // One helper at a time over the queue.
    const QByteArray LockName = Native(QueueFile + QStringLiteral(".lock"));
    const int Lock = TakeLock(LockName);
    // With the queue gone as well, a helper before put the files in and removed the queue, its lock
    // and their folder: nothing is left to move, but the console is still started again when asked.
    if (Lock < 0 && QFileInfo::exists(QueueFile)) {
        Say(QStringLiteral("cannot lock the queue file"));
        return 1;
    }

    int Result = 0;
    QString Console;
    QStringList Lines = QString::fromUtf8(Text).split(QLatin1Char('\n'));
    for (QString& L : Lines)
        if (L.endsWith(QLatin1Char('\r')))
            L.chop(1);
    while (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    const bool HasQueue = !Lines.isEmpty();
    if (HasQueue)
        Console = Lines.takeFirst();
    if (HasQueue && Lock >= 0) {
        const QString Folder = QFileInfo(QFileInfo(Console).absolutePath()).canonicalFilePath();
        // Every line is checked before anything is touched.
        QList<TStep> Steps;
        QString Failed;
        for (int I = 0; I + 1 < Lines.size(); I += 2) {
            const QString& Target = Lines[I];
            const QString& Copy = Lines[I + 1];
            if (Copy != Target + QStringLiteral(".tmp") || !QFileInfo(Target).isAbsolute() ||
                Folder.isEmpty() || !Inside(Target, Folder)) {
                if (Failed.isEmpty())
                    Failed = Target;
            } else if (QFileInfo::exists(Copy))
                Steps << TStep{Target, Copy, {}};
            // A copy that is not there was moved by a helper before.
        }
        QList<TStep> Done;
        for (TStep& Step : Steps) {
            if (!Failed.isEmpty())
                break;
            if (QFileInfo::exists(Step.Target)) {
                Step.Backup = Step.Target + QStringLiteral(".kelm-old");
                if (!KeepOld(Step.Target, Step.Backup)) {
                    Failed = Step.Target;
                    break;
                }
            }
            if (!Replace(Step.Target, Step.Copy)) {
                if (!Step.Backup.isEmpty())
                    ::unlink(Native(Step.Backup).constData());
                Failed = Step.Target;
                break;
            }
            Done << Step;
        }
        if (Failed.isEmpty()) {
            for (const TStep& Step : Done)
                if (!Step.Backup.isEmpty())
                    ::unlink(Native(Step.Backup).constData());
        } else {
            Say(QStringLiteral("cannot replace ") + Failed + QStringLiteral(": the update is undone"));
            RollBack(Done);
            for (const TStep& Step : Steps)
                QFile::remove(Step.Copy);
            Report(ReportFile,
                   QStringLiteral("The update could not replace %1; the previous version was kept.")
                       .arg(QDir::toNativeSeparators(Failed)));
            Result = 1;
        }
    }
    // The queue this helper read is done with; a newer one, even of the same lines, is left to the
    // helper it was written for, which may not have read it yet.
    {
        struct stat Now {};
        if (Queue.isOpen() && ::stat(Native(QueueFile).constData(), &Now) == 0 && Now.st_ino == Read.st_ino &&
            Now.st_dev == Read.st_dev)
            QFile::remove(QueueFile);
        Queue.close();
    }
    if (Lock < 0) {
        // Nothing of the queue was this helper's to remove.
    } else if (!QFileInfo::exists(QueueFile)) {
        ::unlink(LockName.constData());
        ::close(Lock);
        QDir().rmdir(QFileInfo(QueueFile).absolutePath()); // only when empty
    } else {
        ::close(Lock);
    }

    if (RestartConsole && !Console.isEmpty()) {
        if (!QProcess::startDetached(Console, {}, QFileInfo(Console).absolutePath())) {
            Say(QStringLiteral("cannot start ") + Console);
            return 1;
        }
    }
    return Result;
}
