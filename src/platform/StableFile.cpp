#include "platform/StableFile.h"

#include "platform/PlatformTexts.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

TFileStamp StampOf(const QString& Path) {
    QFileInfo Info(Path);
    Info.setCaching(false);
    TFileStamp Stamp;
    if (!Info.exists() || !Info.isFile())
        return Stamp;
    Stamp.Exists = true;
    Stamp.Size = Info.size();
    Stamp.Modified = Info.lastModified().toUTC();
    return Stamp;
}

qint64 StampAgeMs(const TFileStamp& Stamp) {
    return Stamp.Modified.msecsTo(QDateTime::currentDateTimeUtc());
}

bool EndsInsideLine(const QByteArray& Bytes) {
    const bool Le = Bytes.startsWith("\xFF\xFE"), Be = Bytes.startsWith("\xFE\xFF");
    if (Le || Be) {
        if (Bytes.size() <= 2)
            return false;
        return !Bytes.endsWith(Le ? QByteArray("\n\0", 2) : QByteArray("\0\n", 2));
    }
    if (Bytes.startsWith("\xEF\xBB\xBF") && Bytes.size() == 3)
        return false;
    return !Bytes.isEmpty() && !Bytes.endsWith('\n');
}

TTakenLines LinesOf(const QByteArray& Bytes) {
    TTakenLines Result;
    qsizetype From = 0;
    while (From < Bytes.size()) {
        const qsizetype Break = Bytes.indexOf('\n', From);
        if (Break < 0) {
            Result.Lines << Bytes.mid(From);
            Result.LastUnended = true;
            break;
        }
        Result.Lines << Bytes.mid(From, Break - From);
        From = Break + 1;
    }
    return Result;
}

bool IsInterruptedRewrite(const TTakenLines& Read, const TTakenLines& Whole) {
    const qsizetype N = Read.Lines.size();
    if (N > Whole.Lines.size())
        return false;
    if (N == 0)
        return !Whole.Lines.isEmpty() || Read.LastUnended != Whole.LastUnended;
    for (qsizetype I = 0; I + 1 < N; ++I)
        if (Read.Lines[I] != Whole.Lines[I])
            return false;
    const QByteArray& Last = Read.Lines[N - 1];
    const QByteArray& Full = Whole.Lines[N - 1];
    // The same lines, one of them cut off or not yet begun after them.
    if (Last == Full)
        return N < Whole.Lines.size() || Read.LastUnended != Whole.LastUnended;
    return Read.LastUnended && Full.startsWith(Last);
}

void TContentRest::Become(TState State) {
    // The first change after a rest starts the run of changes.
    if (FChangingSinceMs < 0)
        FChangingSinceMs = State.SinceMs;
    FContent = std::move(State);
    FHas = true;
    FInterruption.reset();
}

bool TContentRest::Seen(const QByteArray& Take, const TTakenLines& Lines, std::int64_t Now, bool Long) {
    FLastInterrupted = false;
    if (FHas && Take == FContent.Take) {
        // The same content, maybe in other lines (another order, a field the take skips).
        FContent.Lines = Lines;
        FContent.Long = Long;
        FInterruption.reset();
        return false;
    }
    if (!FHas || !IsInterruptedRewrite(Lines, FContent.Lines)) {
        Become({Take, Lines, Long, Now});
        return true;
    }
    // A rewrite caught half-way. A state that interrupts the one being watched (the file emptied
    // again while its first lines stayed) keeps its time: it is the same rewrite going on.
    if (FInterruption && Take == FInterruption->Take) {
        FInterruption->Lines = Lines;
        FInterruption->Long = Long;
    } else if (!FInterruption || !IsInterruptedRewrite(Lines, FInterruption->Lines)) {
        FInterruption = TState{Take, Lines, Long, Now};
    }
    if (Now - FInterruption->SinceMs < FInterruptionMs) {
        FLastInterrupted = true;
        return false;
    }
    // Held the longer bound itself: what the file holds now.
    Become(std::move(*FInterruption));
    return true;
}

bool TContentRest::AtRest(std::int64_t Now, int SettleMs, int StableMs) const {
    return FHas && HeldMs(Now) >= (FContent.Long ? StableMs : SettleMs);
}

TRestRead ReadAtRest(const QString& Path, const TRestBounds& Bounds,
                     const std::function<FileRead::TFileRead()>& ReadOnce,
                     const std::function<bool(int PauseMs)>& Pause) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point Start = Clock::now();
    auto Now = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Start).count();
    };
    TRestRead Result;
    TContentRest Rest(Bounds.StableMs);
    for (;;) {
        // A content is known to be there from its read's end, and still there at the next read's
        // start: a stalled read never counts as time at rest.
        const std::int64_t ReadFrom = Now();
        const TFileStamp Stamp = StampOf(Path);
        const FileRead::TFileRead Got = ReadOnce();
        if (!Got.Ok()) {
            Result.Outcome = Got.Failure == FileRead::rfStopped ? roStopped : roUnreadable;
            Result.Failure = Got.Failure;
            Result.Error = Got.Error;
            return Result;
        }
        const QByteArray& Read = Got.Bytes;
        // Taken once: whatever its last line, the content must hold the longer bound.
        const bool First = !Rest.HasContent();
        Rest.Seen(Read, Now(), true);
        if (Rest.AtRest(ReadFrom, Bounds.SettleMs, Bounds.StableMs)) {
            Result.Outcome = roRead;
            Result.Content = Rest.Content();
            return Result;
        }
        // A file time alone decides nothing; nor does an empty file: a tool's rewrite empties its
        // file first, and emptying a file does not always give it a new time.
        if (First && !Read.isEmpty() && Read.size() == Stamp.Size && StampAgeMs(Stamp) >= Bounds.StableMs &&
            StampOf(Path) == Stamp) {
            const FileRead::TFileRead Again = ReadOnce();
            if (Again.Ok() && Again.Bytes == Read && StampOf(Path) == Stamp) {
                Result.Outcome = roRead;
                Result.Content = Read;
                return Result;
            }
        }
        if (Now() >= Bounds.StableWaitMs) {
            Result.Outcome = roStillWritten;
            Result.Error = PlatformTexts::Text(PlatformTexts::ptKeptChanging,
                                               {QString::number(Bounds.StableWaitMs / 1000)});
            return Result;
        }
        // What may be a rewrite caught half-way (it interrupts the content, or finds the file empty or
        // its last line without its break) is read again sooner: a tool that leaves its file empty for
        // a while at each rewrite, in step with the reads, is not read empty time after time.
        const bool HalfWay = Rest.LastInterrupted() || Read.isEmpty() || EndsInsideLine(Read);
        if (Pause(HalfWay ? 10 : int(std::clamp(Bounds.SettleMs / 2, 20, 100)))) {
            Result.Outcome = roStopped;
            Result.Error = PlatformTexts::Text(PlatformTexts::ptStopped);
            return Result;
        }
    }
}
