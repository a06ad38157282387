#include "trading/copytrading/ReaderThread.h"

#include "ClientLayer/LogUnit.h"
#include "platform/FileRead.h"
#include "platform/StableFile.h"
#include "trading/copytrading/AutoTradingHost.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <exception>

namespace AutoTrading {

namespace {
// Reads again, within a pass, of a file caught half-way through its rewrite.
constexpr int cRereads = 10;
} // namespace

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

QByteArray TReaderThread::TakeOf(const TPositionsFileResult& Result) {
    if (!Result.Whole) {
        return QByteArrayLiteral("refused\n") + Result.Error.toUtf8();
    }
    QStringList Items;
    for (const TPositionData& P : Result.Positions) {
        Items << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(P.Symbol, P.OperationType)
                     .arg(P.VolumeUnits)
                     .arg(P.PositionID)
                     .arg(P.Count);
    }
    Items.sort();
    QStringList Held = Result.HeldSymbols.values();
    Held.sort();
    return (Items.join(QLatin1Char('\n')) + QStringLiteral("\nheld\n") + Held.join(QLatin1Char('\n')))
        .toUtf8();
}

bool TReaderThread::UndoesPushed(const TPositionsSnapshot& Snapshot) const {
    if (!FPushed) {
        return false;
    }
    // What was handed over last, maybe not taken by the command thread yet, as held positions.
    const int Coefficient = FAccountThread->Coefficient();
    TTradeCommands Pushed = ParseSnapshot(FPushed->Positions, Coefficient);
    Pushed.erase(
        std::remove_if(Pushed.begin(), Pushed.end(),
                       [&](const TTradeCommandData& C) { return FPushed->HeldSymbols.contains(C.Symbol); }),
        Pushed.end());
    return ReconcileUndoes(Pushed, ParseSnapshot(Snapshot.Positions, Coefficient), Snapshot.HeldSymbols);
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

namespace {
// How long one read of the positions file may take.
constexpr int cPositionsReadBoundMs = 10000;
} // namespace

bool TReaderThread::ReadOnce(const QString& Path, const TReaderContext& Context) {
    // Off this thread and bounded: a file whose read never ends (a pipe, a stalled share) is tried
    // again on the next pass, and stopping never waits for it.
    const FileRead::TFileRead Got =
        FileRead::Read(Path, cMaxPositionsFileBytes, cPositionsReadBoundMs, [this] { return Terminated(); });
    // A content is known to be there from its read's end, and still there at the next read's start
    // (the time the pass judges by): a stalled read never counts as time at rest.
    const std::int64_t SeenAt = NowMs();
    if (!Got.Ok() && Got.Failure != FileRead::rfTooLarge) {
        // Held by its writer: tried again on the next pass.
        LogInfo(QStringLiteral("Error while executing ReaderThread: ") + Path + QStringLiteral(": ") +
                Got.Error);
        return false;
    }
    // A file above the limit reaches the parser as one, which refuses it as such.
    const QByteArray Bytes = Got.Ok() ? Got.Bytes : QByteArray(cMaxPositionsFileBytes + 1, ' ');
    // What the account takes from the file is what must hold still, not its bytes: other accounts'
    // lines and the fields after the fifth may change all the time. Read as if its last line were
    // done; a last line without its break makes the take wait the longer bound.
    // A file read alike is not parsed again.
    if (!FParsed || FParsedBytes != Bytes || FParsedStep != Context.Step ||
        FParsedSymbols != Context.Symbols) {
        FParsed = ParsePositionsFile(Bytes, TLineContext{AccountID, Context.Step, Context.Symbols}, true);
        FParsedBytes = Bytes;
        FParsedStep = Context.Step;
        FParsedSymbols = Context.Symbols;
        FParsedTake = TakeOf(*FParsed);
        ++FParses;
    }
    const TPositionsFileResult& Read = *FParsed;
    // Closing a copy is not undone by the file's next content, an open is: what would close must
    // hold the longer bound, so that a writer's pause never closes a copy it still wants.
    const TPositionsSnapshot Snapshot{Read.Positions, Read.HeldSymbols};
    const bool Undoes = Read.Whole && (FAccountThread->WouldUndo(Snapshot) || UndoesPushed(Snapshot));
    const bool Changed = FRest.Seen(FParsedTake, Read.Lines, SeenAt, EndsInsideLine(Bytes) || Undoes);
    // The reads behind the content and behind what interrupts it: a read caught half-way through a
    // rewrite is never acted on, the content it interrupts is. The latest read of a take tells it
    // (its lines' numbers may have moved).
    auto Keep = [&](std::optional<TTakenRead>& Slot, const QByteArray& Take) {
        if (Take == FParsedTake) {
            if (!Slot || Slot->Parse != FParses) {
                Slot = TTakenRead{FParsedTake, Read, FParses};
            }
        } else if ((!Slot || Slot->Take != Take) && FInterruptionRead && FInterruptionRead->Take == Take) {
            Slot = FInterruptionRead; // it held long enough to be the content
        }
    };
    Keep(FContentRead, FRest.Content());
    if (const std::optional<QByteArray> Interruption = FRest.Interruption()) {
        Keep(FInterruptionRead, *Interruption);
    } else {
        FInterruptionRead.reset();
    }
    if (Changed) {
        FActed = false;
    }
    return true;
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
        FContentRead.reset();
        FInterruptionRead.reset();
        FActed = false;
        FToldChanging = false;
    }
    std::int64_t Now = NowMs();
    TFileStamp Stamp = Path.isEmpty() ? TFileStamp() : StampOf(Path);
    if (!Stamp.Exists) {
        FUnwatched = true;
        return; // no file: the commands stay as they are
    }
    // A content acted on is not read again while the file's size and time stand, until it is due to
    // be sent again; any other time the file is read.
    if (FActed && Stamp == FActedStamp && Now - FLastSentMs < FOptions.ResendMs) {
        return;
    }
    // A read that may have caught a rewrite half-way (it interrupts the content, or finds none of the
    // account's lines, or a last line without its break) is read again shortly, for up to a pass: a
    // terminal that leaves its file empty for a while at each rewrite, in step with the passes, is
    // not read empty pass after pass.
    for (int Reread = 0;; ++Reread) {
        if (!ReadOnce(Path, Context)) {
            return;
        }
        const TTakenLines& Lines = FParsed->Lines;
        const bool HalfWay = FRest.LastInterrupted() || Lines.Lines.isEmpty() || Lines.LastUnended;
        if (!HalfWay || Reread == cRereads || !Sleep(std::max(1, FOptions.PassMs / cRereads))) {
            break;
        }
        Now = NowMs();
        Stamp = StampOf(Path);
    }
    const QString Prefix =
        QStringLiteral("Error while reading data from Positions.txt file: ") + Path + QLatin1Char(' ');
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
    if (!FContentRead) {
        return; // cannot be: every content is kept with its read
    }
    const TPositionsFileResult& Result = FContentRead->Result;
    FRest.Rested();
    FToldChanging = false;
    FActed = true;
    // The stamp of this read stands for the content only when this read is the content: after a read
    // caught half-way the file is read on every pass.
    FActedStamp = FParsedTake == FRest.Content() ? Stamp : TFileStamp();
    FLastSentMs = Now;
    QStringList Lines;
    if (!Result.Whole) {
        Lines << Prefix + Result.Error +
                     QStringLiteral("; nothing of the file is acted on, the copies stay as they are");
    } else {
        QStringList Held = Result.HeldSymbols.values();
        Held.sort();
        for (const QString& Line : Result.NotApplied) {
            Lines << Prefix + Line;
        }
        if (!Held.isEmpty()) {
            Lines << Prefix + QStringLiteral("the copies of %1 stay as they are").arg(Held.join(QStringLiteral(", ")));
        }
    }
    // Told once per take of the file, not on every resend of it.
    if (!FHasTold || FTold != Lines) {
        Told(Lines);
    }
    FTold = Lines;
    FHasTold = true;
    if (!Result.Whole) {
        return;
    }
    FPushed = TPositionsSnapshot{Result.Positions, Result.HeldSymbols};
    switch (FAccountThread->PositionsQueue().Push(TPositionsSnapshot(*FPushed))) {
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
