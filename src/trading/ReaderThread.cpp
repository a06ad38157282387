/*
 * Polls one account's positions file and pushes the positions it wants to the command thread's
 * queue. Each pass goes through gates in order: a weekday, a ready host with the account loaded,
 * an existing file that changed or is due for a resend, and content equal to that of the previous
 * read. What passes is parsed, its refused lines are logged, and the snapshot is queued. The path
 * and the read flag are shared with the main thread under FReaderThreadCriticalSection; the
 * remaining read state belongs to the loop.
 */
#include "trading/ReaderThread.h"

#include "ClientLayer/LogUnit.h"
#include "platform/BoundedRead.h"
#include "trading/AutoTradingHost.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <exception>

namespace AutoTrading {

TReaderThread::TReaderThread(IAutoTradingHost& Host, const QString& PathToFileWithPositions, int IDOfAccount,
                             int Coefficient, TAutoTradingOptions Options)
    : AccountID(IDOfAccount), FHost(Host), FOptions(std::move(Options)),
      FPathToFileWithPositions(PathToFileWithPositions) {
    FAccountThread = std::make_unique<TAccountAutoTradingThread>(Host, IDOfAccount, Coefficient, FOptions);
}

// Both threads are asked to end before either is waited for, so they wind down side by side. The
// reader is joined first because Pass pushes into the queue of FAccountThread, which must outlive
// it.
TReaderThread::~TReaderThread() {
    Terminate();
    WaitFor();
    try {
        FAccountThread.reset();
    } catch (const std::exception& E) {
        LogInfo(QStringLiteral("Error while terminate Reader thread: ") + QString::fromUtf8(E.what()));
    }
}

void TReaderThread::Start() {
    FAccountThread->Start(QStringLiteral("AccountThread #%1").arg(AccountID));
    TAutoTradingWorker::Start(QStringLiteral("ReaderThread #%1").arg(AccountID));
}

void TReaderThread::Terminate() {
    TAutoTradingWorker::Terminate();
    if (FAccountThread) {
        FAccountThread->Terminate();
    }
}

QString TReaderThread::PathToFile() const {
    std::lock_guard<std::mutex> Guard(FReaderThreadCriticalSection);
    return FPathToFileWithPositions;
}

void TReaderThread::RefreshThreadData(const QString& PathToFile, int Coefficient) {
    std::lock_guard<std::mutex> Guard(FReaderThreadCriticalSection);
    if (FPathToFileWithPositions != PathToFile) {
        FPathToFileWithPositions = PathToFile;
    }
    if (FAccountThread->Coefficient() != Coefficient) {
        FAccountThread->SetCoefficient(Coefficient);
    }
    // Set even when neither value differs, so a refresh makes the next effective pass start over
    // with two equal reads.
    FReadNow = true;
}

std::int64_t TReaderThread::NowMs() const {
    if (FOptions.NowMs) {
        return FOptions.NowMs();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TReaderThread::Execute() {
    while (!Terminated()) {
        try {
            Pass();
        } catch (const std::exception& E) {
            LogInfo(QStringLiteral("Error while executing ReaderThread: ") + QString::fromUtf8(E.what()));
            // Pass may have cleared the flag or noted the file's time before it threw. Without
            // setting the flag again the file would look unchanged until the next resend.
            std::lock_guard<std::mutex> Guard(FReaderThreadCriticalSection);
            FReadNow = true;
        }
        if (!Sleep(FOptions.PassMs)) {
            return;
        }
    }
}

void TReaderThread::Pass() {
    const QDateTime Local = FOptions.LocalNow ? FOptions.LocalNow() : QDateTime::currentDateTime();
    // Qt counts days from Monday = 1 to Sunday = 7, so Friday (5) goes on and Saturday (6) and
    // Sunday stop here.
    if (Local.date().dayOfWeek() >= Qt::Saturday) {
        return;
    }
    TReaderContext Context;
    if (!Synchronize([&] { Context = FHost.ReaderContext(AccountID); }) || !Context.Ready || !Context.AccountLoaded) {
        return;
    }
    QString Path;
    bool ReadNow = false;
    {
        std::lock_guard<std::mutex> Guard(FReaderThreadCriticalSection);
        Path = FPathToFileWithPositions;
        ReadNow = FReadNow;
        FReadNow = false;
    }
    if (ReadNow) {
        // Another path or coefficient: nothing read before counts.
        FHasLastBytes = false;
        // An invalid time makes Changed true below, whatever the file's real time is.
        FDateOfFileLastModification = QDateTime();
    }
    const QFileInfo Info(Path);
    if (Path.isEmpty() || !Info.exists() || !Info.isFile()) {
        return; // no file: the commands stay as they are
    }
    const std::int64_t Now = NowMs();
    const QDateTime Modified = Info.lastModified();
    const bool Changed = !FDateOfFileLastModification.isValid() || Modified != FDateOfFileLastModification ||
                         Info.size() != FFileSize;
    // An unchanged file is still read again after ResendMs. With 60000, a file read at 100000 is
    // next read at 160000, and its snapshot is queued anew.
    if (!Changed && Now - FLastReadMs < FOptions.ResendMs) {
        return;
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        // Held by its writer: tried again on the next pass.
        FDateOfFileLastModification = QDateTime();
        LogInfo(QStringLiteral("Error while executing ReaderThread: ") + File.errorString());
        return;
    }
    const QByteArray Bytes = ReadAtMost(File, cMaxPositionsFileBytes);
    File.close();
    // Modified was taken before the file was opened, so a later write that moves the file's time
    // shows up on the next pass.
    FDateOfFileLastModification = Modified;
    FFileSize = Info.size();
    FLastReadMs = Now;
    if (!FHasLastBytes || Bytes != FLastBytes) {
        // Read once: the writer may be half-way through. Acted on when the next read finds the same.
        FLastBytes = Bytes;
        FHasLastBytes = true;
        FContentSinceMs = Now;
        // Clearing the time forces a read on the next pass instead of after ResendMs. Reads of A,
        // B, B act at the third one, and FContentSinceMs is the time of the first B.
        FDateOfFileLastModification = QDateTime();
        return;
    }
    const TLineContext LineContext{AccountID, Context.Step, Context.Symbols};
    const TPositionsFileResult Result = ParsePositionsFile(Bytes, LineContext);
    // Told once per content of the file, not on every resend of the same file.
    const bool Tell = FLastRefusal != Bytes;
    // Just the last content is remembered: A, then B, then A again is told three times.
    FLastRefusal = Bytes;
    if (!Result.Whole) {
        if (Tell) {
            LogInfo(QStringLiteral("Error while reading data from Positions.txt file: ") + Path +
                    QStringLiteral(" ") + Result.Error);
        }
        return;
    }
    if (Tell) {
        for (const QString& Refused : Result.Refused) {
            LogInfo(QStringLiteral("Error while reading data from Positions.txt file: ") + Path +
                    QStringLiteral(" ") + Refused);
        }
    }
    // An empty file, or one wanting nothing of this account, closes every copy: only once it has
    // read the same twice and stayed so.
    if (Result.Positions.empty() && Now - FContentSinceMs < FOptions.EmptyStableMs) {
        return;
    }
    switch (FAccountThread->PositionsQueue().Push(Result.Positions)) {
    case TPushResult::prPushed:
        break;
    case TPushResult::prDroppedOldest:
        LogInfo(QStringLiteral("Error while add data to Queue: the oldest snapshot of account %1 was dropped")
                    .arg(AccountID));
        break;
    case TPushResult::prRefused:
        LogInfo(QStringLiteral("Error while add data to Queue: account %1 takes no snapshots").arg(AccountID));
        break;
    }
}

} // namespace AutoTrading
