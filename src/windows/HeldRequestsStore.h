#pragma once

// The file that keeps the held requests between runs (HeldRequests.json beside the profile).
//
// Several consoles may run on one profile. Each run has a key of its own in the file (its run ID)
// and holds a lock file of its own while it runs (beside the file: "<file>.<run>.lock"); every
// change of the file is made under the file's lock ("<file>.lock"), read whole, changed in the
// run's own part and written whole through a temporary file. So a console writes only its own
// entries and keeps everyone else's, and a console that starts takes over the entries of its
// session left by runs whose lock is free (they ended, or crashed), never those of a run still
// alive. Another session's entries stay in the file for that session's manager.
//
// A file that cannot be read whole (cut short, garbage, far too large, a folder or a link that
// leads nowhere in its place, unreadable) is moved aside ("<file>.damaged", never over an earlier
// copy) before anything is written, and the manager is told once; one that cannot be moved aside
// is left as it is and nothing is written over it.
//
// The earlier single-session form ({"session", "entries"}) is read as the part of a run that ended.

#include <QDateTime>
#include <QList>
#include <QLockFile>
#include <QString>

#include <memory>

class QByteArray;

// One stored entry: what the record keeps of a held request between runs.
struct THeldStoredEntry {
    int RequestCode = 0;
    int TraderID = 0;
    QString Fixed;
    QString Asked;
    QDateTime SentAt;
    bool CopyTrading = false;
};

// What the file holds: the entries of each console run, by session.
struct THeldStoredPart {
    QString Run; // the run that wrote it; empty: the earlier form's, of no running console
    QString Session;
    QList<THeldStoredEntry> Entries;
};

struct THeldStoredFile {
    QList<THeldStoredPart> Parts;
};

class THeldRequestsStore {
public:
    // What is read at most: the file's size, its parts, its entries, the length of a text.
    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
    static constexpr int MaxParts = 1024;
    static constexpr int MaxEntries = 4096;
    static constexpr int MaxTextLength = 4096;
    static constexpr int MaxRunLength = 64;

    // Path: the file (empty: nowhere, every call does nothing and reports nothing).
    explicit THeldRequestsStore(QString Path = QString());
    ~THeldRequestsStore();
    THeldRequestsStore(const THeldRequestsStore&) = delete;
    THeldRequestsStore& operator=(const THeldRequestsStore&) = delete;

    void SetPath(const QString& Path);
    const QString& Path() const;
    // This console run's key in the file, and the lock file a run holds while it runs.
    const QString& Run() const;
    static QString RunLockFile(const QString& Path, const QString& Run);
    // This run ends as a console's end ends it (its part stays in the file, free for the next run)
    // and a new run begins under a key of its own: a restart within one process (tests).
    void Restart();

    struct TLoaded {
        // Session's entries this console takes as its own.
        QList<THeldStoredEntry> Entries;
        // Not empty: told to the manager once (the file could not be read: what it held is unknown,
        // where the damaged file was kept aside).
        QString Problem;
    };
    // The entries of Session ("manager@server" as the record names it) left by consoles that no
    // longer run; entries of other sessions, and of a console still running on the same profile,
    // are left in the file untouched and not returned. The entries taken become this run's in the
    // file at once.
    TLoaded Load(const QString& Session);
    // Writes this console's entries of Session, whole and atomically (QSaveFile), under a lock
    // (QLockFile) merged with what the file holds for other sessions and other running consoles.
    // Returns the problem to tell once (empty: written). A second failure of the same kind in a row
    // returns empty (told once).
    QString Save(const QString& Session, const QList<THeldStoredEntry>& Entries);
    // The reader alone (bounded; the fuzz target's entry): parses the file's bytes; false and
    // Problem set where they cannot be read whole.
    static bool Parse(const QByteArray& Bytes, THeldStoredFile* File, QString* Problem);
    // The bytes Save writes for File.
    static QByteArray Serialize(const THeldStoredFile& File);

private:
    enum class TProblem { None, Damaged, LeftDamaged, NotRead, NotWritten };
    struct TRead;
    bool HoldRunLock(QString* Why);
    // Reads the file under its lock (held by the caller); a damaged one is moved aside.
    TRead ReadFile();
    bool WriteFile(const THeldStoredFile& File, QString* Why);
    // The text to tell for a problem of Kind, or empty where the last one was of the same kind.
    QString Report(TProblem Kind, const QString& Text);

    QString FPath;
    QString FRun;
    std::unique_ptr<QLockFile> FRunLock;
    TProblem FLast = TProblem::None;
};
