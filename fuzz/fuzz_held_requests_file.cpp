// Runs arbitrary bytes through the reader of the held requests' file (THeldRequestsStore::Parse, as
// a console reads HeldRequests.json at login): a file is read whole or refused with its reason, what
// it takes stays within the reader's bounds, and what the writer writes of it reads back alike.
#include "windows/HeldRequestsStore.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

bool SameEntry(const THeldStoredEntry& A, const THeldStoredEntry& B) {
    // The file keeps a sending time to the second.
    return A.RequestCode == B.RequestCode && A.TraderID == B.TraderID && A.Fixed == B.Fixed &&
           A.Asked == B.Asked && A.CopyTrading == B.CopyTrading &&
           A.SentAt.toString(Qt::ISODate) == B.SentAt.toString(Qt::ISODate);
}

bool SameFile(const THeldStoredFile& A, const THeldStoredFile& B) {
    if (A.Parts.size() != B.Parts.size())
        return false;
    for (qsizetype P = 0; P < A.Parts.size(); ++P) {
        const THeldStoredPart& X = A.Parts[P];
        const THeldStoredPart& Y = B.Parts[P];
        if (X.Run != Y.Run || X.Session != Y.Session || X.Entries.size() != Y.Entries.size())
            return false;
        for (qsizetype E = 0; E < X.Entries.size(); ++E)
            if (!SameEntry(X.Entries[E], Y.Entries[E]))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    THeldStoredFile File;
    QString Problem;
    const bool Whole = THeldRequestsStore::Parse(Bytes, &File, &Problem);
    // Whole or not at all: a refused file says why and holds nothing.
    Check(Whole == Problem.isEmpty());
    if (!Whole) {
        Check(File.Parts.isEmpty());
        return 0;
    }
    Check(File.Parts.size() <= THeldRequestsStore::MaxParts);
    qsizetype Entries = 0;
    for (const THeldStoredPart& P : File.Parts) {
        Check(!P.Entries.isEmpty());
        Check(P.Run.size() <= THeldRequestsStore::MaxRunLength && !P.Run.contains(QLatin1Char('/')) &&
              !P.Run.contains(QLatin1Char('.')));
        Check(P.Session.size() <= THeldRequestsStore::MaxTextLength);
        for (const THeldStoredEntry& E : P.Entries)
            Check(E.Fixed.size() <= THeldRequestsStore::MaxTextLength &&
                  E.Asked.size() <= THeldRequestsStore::MaxTextLength);
        Entries += P.Entries.size();
    }
    Check(Entries <= THeldRequestsStore::MaxEntries);
    THeldStoredFile Again;
    Check(THeldRequestsStore::Parse(THeldRequestsStore::Serialize(File), &Again, &Problem));
    Check(SameFile(File, Again));
    return 0;
}
