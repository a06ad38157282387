#pragma once

// A folder no file dialog may read a file of: a pipe, whose reading waits for a writer that never
// comes, and "notes", whose contents (a picture's signature) would name another kind than its name
// does. Every opening of its files is seen (inotify); after a bound a writer opens the pipe, so
// that a reader stuck on it goes on and its test fails instead of hanging.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class TUnreadableFolder {
public:
    explicit TUnreadableFolder(std::chrono::milliseconds Bound = std::chrono::seconds(20)) {
        const QByteArray Pipe = QFile::encodeName(FilePath(QStringLiteral("pipe")));
        FMade = ::mkfifo(Pipe.constData(), 0600) == 0;
        QFile Notes(FilePath(QStringLiteral("notes")));
        FMade = FMade && Notes.open(QIODevice::WriteOnly) &&
                Notes.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)) == 16;
        Notes.close();
        FMade = FMade && QDir(FDir.path()).mkdir(QStringLiteral("quotes"));
        FWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        FMade =
            FMade && FWatch >= 0 &&
            ::inotify_add_watch(FWatch, QFile::encodeName(FDir.path()).constData(), IN_OPEN | IN_ACCESS) >= 0;
        FGuard = std::thread([this, Bound, Pipe] {
            std::unique_lock<std::mutex> Lock(FMutex);
            if (FStop.wait_for(Lock, Bound, [this] { return FStopped; }))
                return;
            // Opens only while a reader has the pipe open or waits to: that reader goes on.
            const int Fd = ::open(Pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (Fd >= 0) {
                FRescued = true;
                ::close(Fd);
            }
        });
    }
    ~TUnreadableFolder() {
        {
            std::lock_guard<std::mutex> Lock(FMutex);
            FStopped = true;
        }
        FStop.notify_all();
        FGuard.join();
        if (FWatch >= 0)
            ::close(FWatch);
    }
    TUnreadableFolder(const TUnreadableFolder&) = delete;
    TUnreadableFolder& operator=(const TUnreadableFolder&) = delete;

    // Whether the pipe, the file and the subfolder were made and the folder is watched.
    bool Made() const { return FMade && FDir.isValid(); }
    QString Path() const { return FDir.path(); }
    QString FilePath(const QString& Name) const { return FDir.filePath(Name); }
    // The files of the folder opened or read since the last call (listing the folder is neither).
    QStringList FilesOpened() {
        QStringList Names;
        alignas(inotify_event) char Buffer[8192];
        for (ssize_t N; (N = ::read(FWatch, Buffer, sizeof Buffer)) > 0;) {
            for (char* P = Buffer; P < Buffer + N;) {
                const auto* E = reinterpret_cast<const inotify_event*>(P);
                if (E->len > 0 && !(E->mask & IN_ISDIR))
                    Names << QFile::decodeName(E->name);
                P += sizeof(inotify_event) + E->len;
            }
        }
        return Names;
    }
    // A reader was stuck on the pipe until the bound.
    bool Rescued() const { return FRescued; }

private:
    QTemporaryDir FDir;
    bool FMade = false;
    int FWatch = -1;
    std::mutex FMutex;
    std::condition_variable FStop;
    bool FStopped = false;
    std::atomic<bool> FRescued{false};
    std::thread FGuard;
};
