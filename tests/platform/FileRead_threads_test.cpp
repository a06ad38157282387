// Reading a file a manager named: plain files whole, everything else refused by its kind at once,
// and a read that does not end told as such when its bound passes, while the main thread's timers
// run on and nobody waits for the reader.

#include "platform/FileRead.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void App() {
    if (!QCoreApplication::instance()) {
        static int Argc = 1;
        static char Name[] = "file_read_test";
        static char* Argv[] = {Name, nullptr};
        new QApplication(Argc, Argv);
    }
}

// A named pipe in a folder of its own; Writer keeps it open for writing without ever writing, so
// a read of it waits for data that never comes.
class TPipe {
public:
    TPipe() { FMade = ::mkfifo(QFile::encodeName(Path()).constData(), 0600) == 0; }
    ~TPipe() {
        if (FWriter >= 0)
            ::close(FWriter);
    }
    bool Made() const { return FMade; }
    QString Path() const { return FDir.filePath(QStringLiteral("quotes.csv")); }
    bool KeepOpenWithoutWriting() {
        // Read and write: opening does not wait for a reader, and a writer is there.
        FWriter = ::open(QFile::encodeName(Path()).constData(), O_RDWR | O_NONBLOCK);
        return FWriter >= 0;
    }

private:
    QTemporaryDir FDir;
    bool FMade = false;
    int FWriter = -1;
};

TEST(FileRead, APlainFileIsReadWholeAndEverythingElseIsRefusedByItsKind) {
    QTemporaryDir Dir;
    const QString Plain = Dir.filePath(QStringLiteral("list.csv"));
    {
        QFile F(Plain);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("NAME;DESCRIPTION\r\nEURUSD;Euro\r\n");
    }
    TPipe Pipe;
    ASSERT_TRUE(Pipe.Made());
    struct TCase {
        const char* Name;
        QString Path;
        qint64 Max;
        FileRead::TReadFailure Failure;
        QString Told;
    };
    const TCase Cases[] = {
        {"plain", Plain, 1000, FileRead::rfNone, QString()},
        {"exactly the limit", Plain, 31, FileRead::rfNone, QString()},
        {"one byte over", Plain, 30, FileRead::rfTooLarge, QStringLiteral("larger than 30 bytes")},
        {"missing", Dir.filePath(QStringLiteral("none.csv")), 1000, FileRead::rfNotFound,
         QStringLiteral("not there")},
        {"folder", Dir.path(), 1000, FileRead::rfNotAFile, QStringLiteral("it is a folder, not a file")},
        // No writer: opening it for reading would wait for one.
        {"pipe", Pipe.Path(), 1000, FileRead::rfNotAFile, QStringLiteral("it is a named pipe, not a file")},
        {"device", QStringLiteral("/dev/zero"), 1000, FileRead::rfNotAFile,
         QStringLiteral("it is a device, not a file")},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        QElapsedTimer Clock;
        Clock.start();
        const FileRead::TFileRead Read = FileRead::Read(C.Path, C.Max, 60000);
        EXPECT_LT(Clock.elapsed(), 10000);
        EXPECT_EQ(Read.Failure, C.Failure) << Read.Error.toStdString();
        EXPECT_TRUE(Read.Error.contains(C.Told)) << Read.Error.toStdString();
        if (C.Failure == FileRead::rfNone) {
            EXPECT_EQ(Read.Bytes.size(), 31);
        }
    }
    EXPECT_EQ(FileRead::KindOfNonFile(Pipe.Path()), QStringLiteral("a named pipe"));
    EXPECT_TRUE(FileRead::KindOfNonFile(Plain).isEmpty());
}

// A read that never ends, from the main thread: told as not ending once its bound passed, never
// before, and the main thread's timer fired all along.
TEST(FileRead, AReadThatNeverEndsIsToldAtItsBoundWhileTheMainThreadRunsOn) {
    App();
    TPipe Pipe;
    ASSERT_TRUE(Pipe.Made());
    ASSERT_TRUE(Pipe.KeepOpenWithoutWriting());
    QObject Context;
    std::optional<FileRead::TFileRead> Outcome;
    QElapsedTimer Clock;
    Clock.start();
    qint64 ToldAt = -1;
    constexpr int cBoundMs = 400;
    FileRead::ReadLater(
        Pipe.Path(), 1000, cBoundMs, &Context,
        [&](const FileRead::TFileRead& Read) {
            Outcome = Read;
            ToldAt = Clock.elapsed();
        },
        true);
    EXPECT_FALSE(Outcome) << "told before the call returned";
    int Ticks = 0;
    QTimer Tick;
    QObject::connect(&Tick, &QTimer::timeout, [&] { ++Ticks; });
    Tick.start(10);
    while (!Outcome && Clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(Outcome);
    EXPECT_EQ(Outcome->Failure, FileRead::rfTimedOut);
    EXPECT_TRUE(Outcome->Error.contains(QStringLiteral("nothing more came from it")))
        << Outcome->Error.toStdString();
    EXPECT_GE(ToldAt, cBoundMs);
    // Ten milliseconds apart: a main thread held by the read would have seen one or two.
    EXPECT_GE(Ticks, 5);
}

// From a worker: the caller gives up at once when it is stopped, with the read still blocked; an
// outcome for a context already gone is dropped.
TEST(FileRead, AWorkerStoppedGoesOnAtOnceAndAGoneContextHearsNothing) {
    App();
    TPipe Pipe;
    ASSERT_TRUE(Pipe.Made());
    ASSERT_TRUE(Pipe.KeepOpenWithoutWriting());
    std::atomic<bool> Stop{false};
    QElapsedTimer Clock;
    Clock.start();
    QTimer::singleShot(100, [&] { Stop = true; });
    std::optional<FileRead::TFileRead> Read;
    std::thread Worker([&] {
        Read = FileRead::Read(
            Pipe.Path(), 1000, 60000, [&] { return Stop.load(); }, true);
    });
    while (!Stop && Clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Worker.join();
    ASSERT_TRUE(Read);
    EXPECT_EQ(Read->Failure, FileRead::rfStopped);
    EXPECT_LT(Clock.elapsed(), 10000);

    bool Told = false;
    {
        QObject Gone;
        FileRead::ReadLater(
            Pipe.Path(), 1000, 50, &Gone, [&](const FileRead::TFileRead&) { Told = true; }, true);
    }
    QElapsedTimer Wait;
    Wait.start();
    while (Wait.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(Told);
}

} // namespace
