#include "trading/copytrading/ReaderThread.h"

#include "ClientLayer/LogUnit.h"
#include "platform/BoundedRead.h"
#include "platform/StableFile.h"
#include "trading/copytrading/AutoTradingHost.h"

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

QString TReaderThread::Status() const {
    std::lock_guard<std::mutex> Guard(FReaderThreadCriticalSection);
    return FStatus;
}

void TReaderThread::Told(const QStringList& JournalLines) {
    for (const QString& Line : JournalLines) {
        LogInfo(Line);
    }
    std::lock_guard<std::mutex> Guard(FReaderThreadCriticalSection);
    FStatus = JournalLines.join(QLatin1Char('\n'));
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
    if (Local.date().dayOfWeek() >= Qt::Saturday) {
        FUnwatched = true;
        return;
    }
    TReaderContext Context;
    if (!Synchronize([&] { Context = FHost.ReaderContext(AccountID); }) || !Context.Ready || !Context.AccountLoaded) {
        FUnwatched = true;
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
    if (ReadNow || FUnwatched) {
        // Another path or coefficient, or a time the file was not watched: nothing read before counts.
        FUnwatched = false;
        FRest.Reset();
        FActed = false;
        FToldChanging = false;
    }
    const std::int64_t Now = NowMs();
    const TFileStamp Stamp = Path.isEmpty() ? TFileStamp() : StampOf(Path);
    if (!Stamp.Exists) {
        FUnwatched = true;
        return; // no file: the commands stay as they are
    }
    // A content acted on is not read again while the file's size and time stand, until it is due to
    // be sent again; any other time the file is read.
    if (FActed && Stamp == FActedStamp && Now - FLastSentMs < FOptions.ResendMs) {
        return;
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        // Held by its writer: tried again on the next pass.
        LogInfo(QStringLiteral("Error while executing ReaderThread: ") + File.errorString());
        return;
    }
    const QByteArray Bytes = ReadAtMost(File, cMaxPositionsFileBytes);
    File.close();
    if (FRest.Seen(Bytes, Now)) {
        FActed = false;
    }
    const QString Prefix =
        QStringLiteral("Error while reading data from Positions.txt file: ") + Path + QLatin1Char(' ');
    // The half-write guard: a content is acted on once reads a short while apart agree (longer
    // when it ends inside a line), whatever the file's time does.
    if (!FRest.AtRest(Now, FOptions.SettleMs, FOptions.StableMs)) {
        if (!FToldChanging && FRest.ChangingMs(Now) >= FOptions.KeepsChangingMs) {
            FToldChanging = true;
            FHasTold = false; // what comes to rest next is told afresh
            Told({Prefix +
                  QStringLiteral("the file keeps changing: its content did not come to rest within %1 s; "
                                 "nothing of it is acted on, the copies stay as they are")
                      .arg(FOptions.KeepsChangingMs / 1000)});
        }
        return;
    }
    if (FActed && Now - FLastSentMs < FOptions.ResendMs) {
        return;
    }
    FRest.Rested();
    FToldChanging = false;
    FActed = true;
    FActedStamp = Stamp;
    FLastSentMs = Now;
    const TLineContext LineContext{AccountID, Context.Step, Context.Symbols};
    // At rest, a last line without its break has held the longer bound: it is whole.
    const TPositionsFileResult Result = ParsePositionsFile(Bytes, LineContext, true);
    // Told once per content of the file, not on every resend of the same file.
    const bool Tell = !FHasTold || FTold != Bytes;
    FTold = Bytes;
    FHasTold = true;
    if (!Result.Whole) {
        if (Tell) {
            Told({Prefix + Result.Error + QStringLiteral("; nothing of the file is acted on, the copies stay as they are")});
        }
        return;
    }
    if (Tell) {
        QStringList Held = Result.HeldSymbols.values();
        Held.sort();
        QStringList Lines;
        for (const QString& Line : Result.NotApplied) {
            Lines << Prefix + Line;
        }
        if (!Held.isEmpty()) {
            Lines << Prefix + QStringLiteral("the copies of %1 stay as they are").arg(Held.join(QStringLiteral(", ")));
        }
        Told(Lines);
    }
    // An empty file, or one wanting nothing of this account, closes every copy: only once it has
    // stayed so for a while.
    if (Result.Positions.empty() && Result.HeldSymbols.isEmpty() &&
        FRest.HeldMs(Now) < FOptions.EmptyStableMs) {
        FActed = false;
        return;
    }
    switch (FAccountThread->PositionsQueue().Push(TPositionsSnapshot{Result.Positions, Result.HeldSymbols})) {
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
