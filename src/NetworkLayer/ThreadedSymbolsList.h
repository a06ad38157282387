#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

// A set of symbol names with its own lock: filled on one thread, read on another. Names compare
// exactly. Count followed by AsArray is two steps; a caller that needs both to agree uses AsArray
// alone.
class TThreadedSymbolsList {
public:
    TThreadedSymbolsList() = default;
    TThreadedSymbolsList(const TThreadedSymbolsList&) = delete;
    TThreadedSymbolsList& operator=(const TThreadedSymbolsList&) = delete;
    ~TThreadedSymbolsList();

    void Add(const QString& SymbolName);
    bool Contains(const QString& SymbolName) const;
    void Clear();
    int Count() const;
    bool IsEmpty() const;
    // A copy of the names, in no particular order.
    QStringList AsArray() const;

private:
    mutable std::mutex FLock;
    QSet<QString> FSymbolsList;
};
