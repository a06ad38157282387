#pragma once

// Whether a file another program writes has come to rest, judged by what its reader takes from it:
// reads a short while apart that agree. Its clock decides nothing, nor do bytes the reader skips: a
// terminal that rewrites the same content every second, or changes only a field the reader ignores,
// leaves a file at rest. A writer paused between two writes leaves a content that holds still and
// still reads ("0.15" cut to "0.1", or a file with its last lines missing), so the short interval is
// for what only adds: a content that ends inside a line, one that would undo what was done (close a
// copy) and one that is taken once and for good (an import) must hold for the longer bound.
//
// A writer that rewrites its file in place empties it first and then writes its lines: a read in
// between finds the file empty, or holding the first of its lines, the last of them maybe cut short.
// Such a read interrupts the content; it is not a new one, and the content's hold goes on. Only when
// that state itself holds the longer bound is it what the file holds (an emptied file that stays
// empty, the last line really removed).

#include "platform/FileRead.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Reads this far apart that agree: a content that only adds is at rest.
inline constexpr int cSettleMs = 200;
// A content that ends inside a line, undoes or is taken once must hold this long: longer than any
// pause a writer makes between two writes of one file in practice (writers that pause two seconds
// are known). So must a read that looks like a rewrite caught half-way before it counts.
inline constexpr int cStableFileMs = 3000;
// A file whose content does not come to rest within this long is told as still being written.
inline constexpr int cKeepsChangingMs = 30000;

// The size and time of a file: a cheap sign that a file already read has not been written since.
struct TFileStamp {
    bool Exists = false;
    qint64 Size = -1;
    QDateTime Modified; // UTC
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const QString& Path);
// Milliseconds since the file last changed by its own time; negative for a time in the future.
qint64 StampAgeMs(const TFileStamp& Stamp);

// Whether the bytes end inside a line: something after the last line break. UTF-16 by its byte-order
// mark; any other text by its bytes (UTF-8 and the 8-bit code pages write the break as itself).
bool EndsInsideLine(const QByteArray& Bytes);

// The lines a reader takes from one read, in the file's order, each in the form the reader compares
// lines by (the raw bytes, or the fields it reads). LastUnended: the last of them had no line break.
struct TTakenLines {
    QList<QByteArray> Lines;
    bool LastUnended = false;
    bool operator==(const TTakenLines&) const = default;
};

// The bytes' own lines: split after each line feed, a carriage return kept with its line.
TTakenLines LinesOf(const QByteArray& Bytes);

// Whether Read is what a writer rewriting Whole in place leaves for a moment: nothing, the first of
// Whole's lines, or those with the last one cut short (only a line without its break can be); or
// Whole's very lines, one having a break the other lacks (a line the reader does not take, cut).
bool IsInterruptedRewrite(const TTakenLines& Read, const TTakenLines& Whole);

// The reads of one file, in time order: what the reader takes from it, since when that has held, and
// since when the file has been changing without coming to rest. Times are milliseconds of a steady
// clock.
class TContentRest {
public:
    // InterruptionMs: how long a read that interrupts the content must hold to be the content.
    explicit TContentRest(int InterruptionMs = cStableFileMs) : FInterruptionMs(InterruptionMs) {}

    // One read of the whole file at Now, taken as its bytes. True when the content changed (or is
    // the first).
    bool Seen(const QByteArray& Bytes, std::int64_t Now) { return Seen(Bytes, Now, EndsInsideLine(Bytes)); }
    // One read at Now whose take is the file's bytes, or a take whose lines are its own.
    bool Seen(const QByteArray& Take, std::int64_t Now, bool Long) {
        return Seen(Take, LinesOf(Take), Now, Long);
    }
    // One read at Now, taken as Take (what the reader keeps of the file, in a form that compares
    // alike whenever it would act alike) from the file's Lines. Long: this take must hold the longer
    // bound; judged afresh on every read of it, as what it would undo may change while it holds.
    // A read that interrupts the content (see IsInterruptedRewrite) changes nothing until its own
    // state, or a state that interrupts it in turn, has held InterruptionMs: then that is the
    // content, held since that state's first read.
    bool Seen(const QByteArray& Take, const TTakenLines& Lines, std::int64_t Now, bool Long);
    // What was read so far counts for nothing.
    void Reset() { *this = TContentRest(FInterruptionMs); }
    bool HasContent() const { return FHas; }
    const QByteArray& Content() const { return FContent.Take; }
    // The last read interrupted the content (and was not taken as the content): a reader reads again
    // sooner, so that a writer leaving its file empty for a while at each rewrite is not read empty
    // time after time in step with its rewrites.
    bool LastInterrupted() const { return FLastInterrupted; }
    // The take of the read that interrupts the content now, if one does.
    std::optional<QByteArray> Interruption() const {
        return FInterruption ? std::optional<QByteArray>(FInterruption->Take) : std::nullopt;
    }
    // How long the content has held: from the first read that saw it to Now.
    std::int64_t HeldMs(std::int64_t Now) const { return FHas ? Now - FContent.SinceMs : 0; }
    // At rest: held SettleMs, or StableMs when it must hold the longer bound.
    bool AtRest(std::int64_t Now, int SettleMs, int StableMs) const;
    // How long the file has changed without a content coming to rest; 0 while none changed since
    // the last rest.
    std::int64_t ChangingMs(std::int64_t Now) const {
        return FChangingSinceMs < 0 ? 0 : Now - FChangingSinceMs;
    }
    // The content was taken as at rest: a later change starts a new run.
    void Rested() { FChangingSinceMs = -1; }

private:
    struct TState {
        QByteArray Take;
        TTakenLines Lines;
        bool Long = false;
        std::int64_t SinceMs = 0;
    };
    void Become(TState State);

    int FInterruptionMs;
    TState FContent;
    bool FHas = false;
    std::optional<TState> FInterruption;
    bool FLastInterrupted = false;
    std::int64_t FChangingSinceMs = -1;
};

// Taking a file that is taken once and for good (an import): read until its content has held the
// longer bound, whatever its last line, so that a writer's pause shorter than that never has a part
// of its file taken.
struct TRestBounds {
    int SettleMs = cSettleMs;            // paces the reads
    int StableMs = cStableFileMs;        // how long the content must hold
    int StableWaitMs = cKeepsChangingMs; // a file not at rest by then is still being written
};

enum TRestOutcome { roRead, roStillWritten, roUnreadable, roStopped };

struct TRestRead {
    TRestOutcome Outcome = roUnreadable;
    QByteArray Content;                                // the content at rest (roRead)
    QString Error;                                     // why not, in words, without the file's name
    FileRead::TReadFailure Failure = FileRead::rfNone; // the read's own, when one failed
    // As a read of the whole file.
    FileRead::TFileRead AsRead() const { return {Failure, Content, Error}; }
};

// Reads the file at Path through ReadOnce (a bounded read; rfStopped stops) until its content has
// come to rest, pausing between reads through Pause, which returns true to stop. A file untouched for
// the longer bound by its own time and read twice alike is taken at once, so that old files are not
// slowed by the wait.
TRestRead ReadAtRest(const QString& Path, const TRestBounds& Bounds,
                     const std::function<FileRead::TFileRead()>& ReadOnce,
                     const std::function<bool(int PauseMs)>& Pause);
