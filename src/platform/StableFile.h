#pragma once

// Whether a file another program writes has come to rest, judged by what its reader takes from it:
// reads a short while apart that agree. Its clock decides nothing, nor do bytes the reader skips: a
// terminal that rewrites the same content every second, or changes only a field the reader ignores,
// leaves a file at rest. A writer paused between two writes leaves a content that holds still and
// still reads ("0.15" cut to "0.1", or a file with its last lines missing), so the short interval is
// for what only adds: a content that ends inside a line, one that would undo what was done (close a
// copy) and one that is taken once and for good (an import) must hold for the longer bound.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

// Reads this far apart that agree: a content that only adds is at rest.
inline constexpr int cSettleMs = 200;
// A content that ends inside a line, undoes or is taken once must hold this long: longer than any
// pause a writer makes between two writes of one file in practice (writers that pause two seconds
// are known).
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

// The reads of one file, in time order: what the reader takes from it, since when that has held, and
// since when the file has been changing without coming to rest. Times are milliseconds of a steady
// clock.
class TContentRest {
public:
    // One read of the whole file at Now, taken as its bytes. True when its content differs from the
    // last read's (or is the first).
    bool Seen(const QByteArray& Bytes, std::int64_t Now) { return Seen(Bytes, Now, EndsInsideLine(Bytes)); }
    // One read at Now, taken as Take (what the reader keeps of the file, in a form that compares
    // alike whenever it would act alike). Long: this take must hold the longer bound; judged afresh
    // on every read, as what it would undo may change while it holds.
    bool Seen(const QByteArray& Take, std::int64_t Now, bool Long);
    // What was read so far counts for nothing.
    void Reset() { *this = TContentRest(); }
    bool HasContent() const { return FHas; }
    const QByteArray& Content() const { return FContent; }
    // How long the content has held: from the first read that saw it to Now.
    std::int64_t HeldMs(std::int64_t Now) const { return FHas ? Now - FSinceMs : 0; }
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
    QByteArray FContent;
    bool FHas = false;
    bool FLong = false;
    std::int64_t FSinceMs = 0;
    std::int64_t FChangingSinceMs = -1;
};
