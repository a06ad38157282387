/*
 * Guards one set of names with one mutex, held for the whole of each access, so that threads can
 * add, query and copy names concurrently.
 */
#include "NetworkLayer/ThreadedSymbolsList.h"

TThreadedSymbolsList::~TThreadedSymbolsList() {
    std::lock_guard<std::mutex> Guard(FLock);
    FSymbolsList.clear();
}

void TThreadedSymbolsList::Add(const QString& SymbolName) {
    // A private copy of the text, so that the set shares no string data with the adding thread.
    QString Own(SymbolName.constData(), SymbolName.size());
    std::lock_guard<std::mutex> Guard(FLock);
    // Adding a name already present changes nothing, so Count gives distinct names.
    FSymbolsList.insert(Own);
}

bool TThreadedSymbolsList::Contains(const QString& SymbolName) const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FSymbolsList.contains(SymbolName);
}

void TThreadedSymbolsList::Clear() {
    std::lock_guard<std::mutex> Guard(FLock);
    FSymbolsList.clear();
}

int TThreadedSymbolsList::Count() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return static_cast<int>(FSymbolsList.size());
}

// Takes no lock itself: Count locks FLock, and std::mutex is not recursive, so locking here as
// well would hang the thread.
bool TThreadedSymbolsList::IsEmpty() const {
    return Count() == 0;
}

QStringList TThreadedSymbolsList::AsArray() const {
    std::lock_guard<std::mutex> Guard(FLock);
    QStringList Names;
    Names.reserve(FSymbolsList.size());
    for (const QString& Name : FSymbolsList)
        Names << QString(Name.constData(), Name.size()); // the reader's own copies
    return Names;
}
