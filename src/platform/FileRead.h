#pragma once

// Reading a file a manager named: off the main thread, with a bound, and nothing ever waiting on a
// read that does not end. A pipe, a device, the kernel's message file or a stalled share can keep a
// read() in the kernel for good, and no flag interrupts it: the read runs in a detached worker that
// owns only its own data, so whoever asked goes on when the bound passes and the worker's late
// result is simply dropped. Only plain files are read: anything else is refused by its kind, without
// opening it for reading in a way that could block.

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace FileRead {

enum TReadFailure {
    rfNone,     // read whole
    rfNotFound, // nothing of that name
    rfNotAFile, // a folder, a named pipe, a device, a socket
    rfTooLarge, // more than the reader takes
    rfTimedOut, // no end within the bound
    rfStopped,  // the caller gave up first
    rfError     // the system refused (rights, an input/output error)
};

struct TFileRead {
    TReadFailure Failure = rfNone;
    QByteArray Bytes;
    // Why, in words, without the file's name: "it is a named pipe, not a file".
    QString Error;
    bool Ok() const { return Failure == rfNone; }
};

// What a non-file is, for a refusal: "a named pipe", "a folder", ...; empty for a plain file or
// nothing at all. Judged from the name's own entry, never by opening it.
QString KindOfNonFile(const QString& Path);

// Reads the file whole in this thread: at most Max bytes (more is rfTooLarge), rfTimedOut when it
// does not end within BoundMs. Opened without blocking and refused unless a plain file, so only a
// read that stalls in the kernel can overrun its bound; AnyKind reads what is not a plain file as
// well (tests: a pipe whose writer never writes).
TFileRead ReadNow(const QString& Path, qint64 Max, int BoundMs, bool AnyKind = false);

// From a worker: the read runs in a detached thread and this returns at its end, at BoundMs, or
// within 10 ms of Stop turning true, whichever comes first; the worker is never held longer.
TFileRead Read(const QString& Path, qint64 Max, int BoundMs, const std::function<bool()>& Stop = {},
               bool AnyKind = false);

// From the main thread: returns at once; Done runs later on Context's thread with the outcome (at
// the latest once BoundMs passed), and never once Context is gone.
void ReadLater(const QString& Path, qint64 Max, int BoundMs, QObject* Context,
               std::function<void(const TFileRead&)> Done, bool AnyKind = false);

} // namespace FileRead
