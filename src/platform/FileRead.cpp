#include "platform/FileRead.h"

#include "platform/PlatformTexts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileRead {

namespace {

QString KindOfMode(mode_t Mode) {
    if (S_ISDIR(Mode))
        return PlatformTexts::Text(PlatformTexts::ptAFolder);
    if (S_ISFIFO(Mode))
        return PlatformTexts::Text(PlatformTexts::ptANamedPipe);
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return PlatformTexts::Text(PlatformTexts::ptADevice);
    if (S_ISSOCK(Mode))
        return PlatformTexts::Text(PlatformTexts::ptASocket);
    return S_ISREG(Mode) ? QString() : PlatformTexts::Text(PlatformTexts::ptNotAPlainFile);
}

QString SystemError(int Code) {
    return QString::fromLocal8Bit(std::strerror(Code));
}

TFileRead ReadFailed(TReadFailure Failure, const QString& Error) {
    TFileRead Result;
    Result.Failure = Failure;
    Result.Error = Error;
    return Result;
}

QString NoEnd(int BoundMs) {
    return PlatformTexts::Text(PlatformTexts::ptNothingMoreWithin,
                               {QString::number(std::max(1, (BoundMs + 999) / 1000))});
}

QString LargerThan(qint64 Max) {
    return PlatformTexts::Text(PlatformTexts::ptLargerThan, {QString::number(Max)});
}

QString NoThread() {
    return PlatformTexts::Text(PlatformTexts::ptNoReadThread);
}

// The outcome of one read, shared by the detached worker and whoever asked; the worker owns it with
// them, so either may go first.
struct TShared {
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    TFileRead Result;
};

// The reader threads still alive. A read may outlive whoever asked (a pipe that never ends, a stalled
// share), so nobody waits for it; but a thread still ending while the process exits races the exit's
// own work (the leak check stops every thread), so the threads that end are joined, at the next
// start and at exit, and those that have not ended after a short bound at exit are let go. What the
// threads share is theirs too, so one let go may end after the process has begun to exit.
class TReaders {
public:
    ~TReaders() {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        std::unique_lock<std::mutex> Guard(FState->Lock);
        FState->Ended.wait_until(Guard, Deadline, [this] {
            return std::all_of(FState->Live.begin(), FState->Live.end(),
                               [](const TReader& R) { return R.Ended; });
        });
        Reap();
        // Those still reading keep their entries: they mark them when they end.
        for (TReader& R : FState->Live)
            R.Thread.detach();
    }

    // Starts Work on a thread of its own; false when no thread could be started.
    bool Start(std::function<void()> Work) {
        std::lock_guard<std::mutex> Guard(FState->Lock);
        Reap();
        FState->Live.emplace_back();
        auto Own = std::prev(FState->Live.end());
        try {
            Own->Thread = std::thread([State = FState, Own, Work = std::move(Work)] {
                Work();
                {
                    std::lock_guard<std::mutex> Guard(State->Lock);
                    Own->Ended = true;
                }
                State->Ended.notify_all();
            });
            return true;
        } catch (const std::exception&) {
            FState->Live.erase(Own);
            return false;
        }
    }

private:
    struct TReader {
        std::thread Thread;
        bool Ended = false; // under the lock
    };
    struct TState {
        std::mutex Lock;
        std::condition_variable Ended;
        std::list<TReader> Live;
    };

    // The lock held.
    void Reap() {
        for (auto It = FState->Live.begin(); It != FState->Live.end();) {
            if (It->Ended) {
                It->Thread.join();
                It = FState->Live.erase(It);
            } else {
                ++It;
            }
        }
    }

    std::shared_ptr<TState> FState = std::make_shared<TState>();
};

TReaders& Readers() {
    static TReaders Instance;
    return Instance;
}

// Starts the read on a thread nobody waits for; false when no thread could be started.
bool StartDetached(const std::shared_ptr<TShared>& Shared, const QString& Path, qint64 Max, int BoundMs,
                   bool AnyKind) {
    return Readers().Start([Shared, Path, Max, BoundMs, AnyKind] {
        TFileRead Result = ReadNow(Path, Max, BoundMs, AnyKind);
        {
            std::lock_guard<std::mutex> Guard(Shared->Lock);
            Shared->Result = std::move(Result);
            Shared->Done = true;
        }
        Shared->Ended.notify_all();
    });
}

} // namespace

QString KindOfNonFile(const QString& Path) {
    struct stat Info {};
    if (::stat(QFile::encodeName(Path).constData(), &Info) != 0)
        return QString();
    return KindOfMode(Info.st_mode);
}

TFileRead ReadNow(const QString& Path, qint64 Max, int BoundMs, bool AnyKind) {
    QElapsedTimer Since;
    Since.start();
    // Without blocking: opening a pipe for reading would wait for a writer.
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        const int Code = errno;
        if (Code == ENOENT || Code == ENOTDIR)
            return ReadFailed(rfNotFound, PlatformTexts::Text(PlatformTexts::ptFileNotThere));
        return ReadFailed(rfError, SystemError(Code));
    }
    struct TClose {
        int Fd;
        ~TClose() { ::close(Fd); }
    } Closer{Fd};
    struct stat Info {};
    if (::fstat(Fd, &Info) != 0)
        return ReadFailed(rfError, SystemError(errno));
    const QString Kind = KindOfMode(Info.st_mode);
    if (S_ISDIR(Info.st_mode) || (!Kind.isEmpty() && !AnyKind))
        return ReadFailed(rfNotAFile, PlatformTexts::Text(PlatformTexts::ptIsNotAFile, {Kind}));
    if (S_ISREG(Info.st_mode) && Info.st_size > Max)
        return ReadFailed(rfTooLarge, LargerThan(Max));
    TFileRead Result;
    char Chunk[65536];
    for (;;) {
        const qint64 Left = BoundMs - Since.elapsed();
        if (Left <= 0)
            return ReadFailed(rfTimedOut, NoEnd(BoundMs));
        const ssize_t N =
            ::read(Fd, Chunk, size_t(std::min<qint64>(sizeof(Chunk), Max + 1 - Result.Bytes.size())));
        if (N > 0) {
            Result.Bytes.append(Chunk, qsizetype(N));
            if (Result.Bytes.size() > Max)
                return ReadFailed(rfTooLarge, LargerThan(Max));
            continue;
        }
        if (N == 0)
            return Result;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return ReadFailed(rfError, SystemError(errno));
        // Nothing yet from a source that tells when it has more (the kernel's messages, a pipe).
        pollfd Wait{Fd, POLLIN, 0};
        const int Ready = ::poll(&Wait, 1, int(std::min<qint64>(Left, 1000)));
        if (Ready < 0 && errno != EINTR)
            return ReadFailed(rfError, SystemError(errno));
    }
}

TFileRead Read(const QString& Path, qint64 Max, int BoundMs, const std::function<bool()>& Stop,
               bool AnyKind) {
    auto Shared = std::make_shared<TShared>();
    if (!StartDetached(Shared, Path, Max, BoundMs, AnyKind))
        return ReadFailed(rfError, NoThread());
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BoundMs);
    std::unique_lock<std::mutex> Guard(Shared->Lock);
    for (;;) {
        if (Shared->Ended.wait_for(Guard, std::chrono::milliseconds(10), [&] { return Shared->Done; }))
            return Shared->Result;
        if (std::chrono::steady_clock::now() >= Deadline)
            return ReadFailed(rfTimedOut, NoEnd(BoundMs));
        Guard.unlock();
        const bool Stopped = Stop && Stop();
        Guard.lock();
        if (Stopped && !Shared->Done)
            return ReadFailed(rfStopped, PlatformTexts::Text(PlatformTexts::ptStopped));
    }
}

void ReadLater(const QString& Path, qint64 Max, int BoundMs, QObject* Context,
               std::function<void(const TFileRead&)> Done, bool AnyKind) {
    if (!Context)
        return;
    auto Shared = std::make_shared<TShared>();
    // Handed over queued: Done may close what owns Context, never from inside the watch's own slot.
    auto Deliver = [Ctx = QPointer<QObject>(Context), Done = std::move(Done)](TFileRead Result) {
        if (Ctx)
            QMetaObject::invokeMethod(
                Ctx.data(), [Done, Result = std::move(Result)] { Done(Result); }, Qt::QueuedConnection);
    };
    if (!StartDetached(Shared, Path, Max, BoundMs, AnyKind)) {
        Deliver(ReadFailed(rfError, NoThread()));
        return;
    }
    // The main thread looks now and then; the worker never calls into it, so it may outlive
    // everything here.
    auto* Watch = new QTimer(Context);
    Watch->setInterval(10);
    auto Since = std::make_shared<QElapsedTimer>();
    Since->start();
    QObject::connect(Watch, &QTimer::timeout, Watch, [Watch, Shared, Since, BoundMs, Deliver] {
        std::optional<TFileRead> Outcome;
        {
            std::lock_guard<std::mutex> Guard(Shared->Lock);
            if (Shared->Done)
                Outcome = Shared->Result;
        }
        if (!Outcome && Since->elapsed() >= BoundMs)
            Outcome = ReadFailed(rfTimedOut, NoEnd(BoundMs));
        if (!Outcome)
            return;
        Watch->stop();
        Watch->deleteLater();
        Deliver(std::move(*Outcome));
    });
    Watch->start();
}

} // namespace FileRead
