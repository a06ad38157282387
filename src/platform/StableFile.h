#pragma once

// Whether a file another program writes has come to rest. A writer that pauses half-way leaves a
// file that reads well up to its cut; it is taken only once its size and modification time have
// not changed for a while.

#include <QDateTime>
#include <QString>

// How long a file must stay unchanged before it is read: longer than any pause a writer makes
// between two writes of one file in practice (writers that pause two seconds are known).
inline constexpr int cStableFileMs = 3000;

struct TFileStamp {
    bool Exists = false;
    qint64 Size = -1;
    QDateTime Modified; // UTC
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const QString& Path);

// Milliseconds since the file last changed by its own time; negative for a time in the future.
qint64 StampAgeMs(const TFileStamp& Stamp);
