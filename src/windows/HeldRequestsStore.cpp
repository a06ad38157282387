/*
 * Keeps lists of entries in one JSON file that several running consoles share, and hands the
 * entries of ended runs to a console that is still running. Load and Save follow one path: take
 * this run's lock, take the file's lock, read and check the whole file, change the list of parts
 * in memory, then write it all back. Parse and Serialize turn bytes into parts and back, and the
 * size limits are checked on both sides so that what is written can be read again. Problems pass
 * through Report, which remembers the last kind told.
 */
#include "HeldRequestsStore.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "platform/PlatformTexts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

using PlatformTexts::FillS;

// Saves take the file's lock for a moment; one held longer than this is another console's hang.
constexpr int cStoreLockWaitMs = 5000;

// A run's key becomes part of a lock file's name: only the letters of a run ID.
bool IsStoredRunKey(const QString& Run) {
    // An empty key passes both checks; Load then takes its part as that of an ended run without
    // trying a lock. A 36-character UUID without braces passes, while "a/b" or "a.b" is refused,
    // so a key read from the file cannot lead the lock's name into another folder.
    if (Run.size() > THeldRequestsStore::MaxRunLength)
        return false;
    for (const QChar C : Run) {
        const char16_t U = C.unicode();
        if (!((U >= u'0' && U <= u'9') || (U >= u'a' && U <= u'z') || (U >= u'A' && U <= u'Z') || U == u'-'))
            return false;
    }
    return true;
}

QString NativeStorePath(const QString& Path) {
    return QDir::toNativeSeparators(Path);
}

// Where a damaged file is kept: never over an earlier copy.
QString DamagedCopyName(const QString& Path) {
    // exists() follows a link and is false for one that leads nowhere, so isSymLink() is asked as
    // well; such a name counts as taken.
    const auto Taken = [](const QString& Name) {
        const QFileInfo Info(Name);
        return Info.exists() || Info.isSymLink();
    };
    // For "H.json" the names tried are "H.json.damaged", "H.json.1.damaged", "H.json.2.damaged"
    // and so on until one is free.
    QString Name = Path + QStringLiteral(".damaged");
    for (int N = 1; Taken(Name); ++N)
        Name = Path + QStringLiteral(".%1.damaged").arg(N);
    return Name;
}

// Each reader below: true when the key is absent (the value left as it is) or holds a value of its
// kind within bounds.
bool StoredInt(const QJsonObject& O, QLatin1String Key, int* Out) {
    const QJsonValue V = O.value(Key);
    if (V.isUndefined())
        return true;
    if (!V.isDouble())
        return false;
    const double D = V.toDouble();
    // JSON numbers arrive as doubles, which hold every int exactly. 3.5 is refused because trunc
    // gives 3, and 2147483648 because it is one past INT_MAX; the range must be tested before the
    // cast, which is undefined for a value outside it.
    if (!std::isfinite(D) || D != std::trunc(D) || D < double(INT_MIN) || D > double(INT_MAX))
        return false;
    *Out = int(D);
    return true;
}

bool StoredText(const QJsonObject& O, QLatin1String Key, QString* Out) {
    const QJsonValue V = O.value(Key);
    if (V.isUndefined())
        return true;
    if (!V.isString())
        return false;
    *Out = V.toString();
    // Counted in UTF-16 units: 4096 pass, 4097 fail. Out already holds the long text by then, so a
    // caller must drop its result on false.
    return Out->size() <= THeldRequestsStore::MaxTextLength;
}

bool StoredBool(const QJsonObject& O, QLatin1String Key, bool* Out) {
    const QJsonValue V = O.value(Key);
    if (V.isUndefined())
        return true;
    if (!V.isBool())
        return false;
    *Out = V.toBool();
    return true;
}

// The result is false in every case, so a reader can name the bad value and give up in one return
// statement.
bool StoredBad(const QString& Where, QString* Problem) {
    if (Problem)
        *Problem = FillS(cHRFileBadValue, {Where});
    return false;
}

// The entries of one part; Where names it in a problem ("parts[2].entries"), Total counts the
// file's entries so far.
bool StoredEntries(const QJsonValue& Value, const QString& Where, QList<THeldStoredEntry>* Out, int* Total,
                   QString* Problem) {
    // A part without "entries" arrives here as an undefined value and is refused, unlike the
    // missing optional keys of an entry.
    if (!Value.isArray())
        return StoredBad(Where, Problem);
    const QJsonArray Entries = Value.toArray();
    *Total += int(std::min<qsizetype>(Entries.size(), INT_MAX / 2));
    // Total runs on across parts, so the bound is for the file: 4000 entries in one part and 97 in
    // the next make 4097 and are refused. Total is at most 4096 before each addition and the
    // addend is capped at half of INT_MAX, so the sum cannot overflow.
    if (*Total > THeldRequestsStore::MaxEntries) {
        if (Problem)
            *Problem = FillS(cHRFileTooManyEntries, {QString::number(THeldRequestsStore::MaxEntries)});
        return false;
    }
    for (qsizetype I = 0; I < Entries.size(); ++I) {
        const QString At = QStringLiteral("%1[%2]").arg(Where).arg(I);
        if (!Entries[I].isObject())
            return StoredBad(At, Problem);
        const QJsonObject O = Entries[I].toObject();
        THeldStoredEntry E;
        QString Sent;
        // The code says what the entry is: an entry without one holds nothing to go by.
        if (!O.contains(QLatin1String("code")) || !StoredInt(O, QLatin1String("code"), &E.RequestCode))
            return StoredBad(At + QStringLiteral(".code"), Problem);
        if (!StoredInt(O, QLatin1String("account"), &E.TraderID))
            return StoredBad(At + QStringLiteral(".account"), Problem);
        if (!StoredText(O, QLatin1String("fixed"), &E.Fixed))
            return StoredBad(At + QStringLiteral(".fixed"), Problem);
        if (!StoredText(O, QLatin1String("asked"), &E.Asked))
            return StoredBad(At + QStringLiteral(".asked"), Problem);
        if (!StoredText(O, QLatin1String("sent"), &Sent))
            return StoredBad(At + QStringLiteral(".sent"), Problem);
        // An entry with no valid time is written with an empty "sent", so empty text is read back
        // as an unset time and not as damage.
        if (!Sent.isEmpty()) {
            E.SentAt = QDateTime::fromString(Sent, Qt::ISODate);
            if (!E.SentAt.isValid())
                return StoredBad(At + QStringLiteral(".sent"), Problem);
        }
        if (!StoredBool(O, QLatin1String("copytrading"), &E.CopyTrading))
            return StoredBad(At + QStringLiteral(".copytrading"), Problem);
        Out->append(E);
    }
    return true;
}

// Parts of one run and session are one.
void AddStoredPart(QList<THeldStoredPart>& Parts, THeldStoredPart Part) {
    // This is also how a run's part is cleared: Save removes the old part, and an empty new one is
    // not added.
    if (Part.Entries.isEmpty())
        return;
    for (THeldStoredPart& P : Parts) {
        if (P.Run == Part.Run && P.Session == Part.Session) {
            P.Entries += Part.Entries;
            return;
        }
    }
    Parts.append(std::move(Part));
}

QJsonObject StoredEntryObject(const THeldStoredEntry& E) {
    return QJsonObject{{QStringLiteral("code"), E.RequestCode},
                       {QStringLiteral("account"), E.TraderID},
                       {QStringLiteral("fixed"), E.Fixed},
                       {QStringLiteral("asked"), E.Asked},
                       {QStringLiteral("sent"), E.SentAt.toString(Qt::ISODate)},
                       {QStringLiteral("copytrading"), E.CopyTrading}};
}

// LockFailedError means that another holder has the lock; other errors, such as a folder without
// write permission, are told with the lock file's name.
QString StoreLockWhy(const QLockFile& Lock, const QString& Name) {
    return Lock.error() == QLockFile::LockFailedError ? cHRFileBusy
                                                      : FillS(cHRFileNoLock, {NativeStorePath(Name)});
}

QString JoinedProblems(const QString& A, const QString& B) {
    return A.isEmpty() ? B : B.isEmpty() ? A : A + QLatin1Char('\n') + B;
}

} // namespace

// With Kind None, Existed tells an absent file from one that was read. With Damaged or
// LeftDamaged, File is empty and Existed is false.
struct THeldRequestsStore::TRead {
    THeldStoredFile File;
    bool Existed = false; // a file was there and read whole
    TProblem Kind = TProblem::None;
    QString Text;
};

// The key is made here but no lock is taken until the first Load or Save. A UUID without braces
// has only characters that IsStoredRunKey accepts.
THeldRequestsStore::THeldRequestsStore(QString Path)
    : FPath(std::move(Path)), FRun(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

// Destroying FRunLock releases the run's lock, which leaves its stored entries for another console
// to take over.
THeldRequestsStore::~THeldRequestsStore() = default;

// The run keeps its key for the new file; its lock there is taken by the next Load or Save.
// Clearing FLast lets a problem with the new file be told even if the old file had the same one.
void THeldRequestsStore::SetPath(const QString& Path) {
    if (Path == FPath)
        return;
    // This run's part in the old file stays there; it is free for the next run once the lock goes.
    FRunLock.reset();
    FPath = Path;
    FLast = TProblem::None;
}

// The lock goes before the key changes, so a later Load finds the old key's lock free and takes
// over that part under the new key.
void THeldRequestsStore::Restart() {
    FRunLock.reset();
    FRun = QUuid::createUuid().toString(QUuid::WithoutBraces);
    FLast = TProblem::None;
}

const QString& THeldRequestsStore::Path() const {
    return FPath;
}

const QString& THeldRequestsStore::Run() const {
    return FRun;
}

QString THeldRequestsStore::RunLockFile(const QString& Path, const QString& Run) {
    return Path + QLatin1Char('.') + Run + QStringLiteral(".lock");
}

// Builds into a local value and moves it to File only at the end, so File is untouched on failure.
// File and Problem may both be null. The form is chosen by the keys present, "parts" before
// "entries"; "format" is not looked at.
bool THeldRequestsStore::Parse(const QByteArray& Bytes, THeldStoredFile* File, QString* Problem) {
    THeldStoredFile Read;
    if (Bytes.size() > MaxFileBytes) {
        if (Problem)
            *Problem = FillS(cHRFileTooLarge, {QString::number(MaxFileBytes)});
        return false;
    }
    // A file the console writes is never empty: this one was cut short.
    if (Bytes.trimmed().isEmpty()) {
        if (Problem)
            *Problem = cHRFileEmpty;
        return false;
    }
    QJsonParseError Error;
    const QJsonDocument Doc = QJsonDocument::fromJson(Bytes, &Error);
    // Valid JSON whose root is an array gives no parse error but has no named keys to read; it is
    // refused with offset 0.
    if (Error.error != QJsonParseError::NoError || !Doc.isObject()) {
        if (Problem)
            *Problem = FillS(cHRFileGarbled,
                             {QString::number(Error.error != QJsonParseError::NoError ? Error.offset : 0)});
        return false;
    }
    const QJsonObject Root = Doc.object();
    int Total = 0;
    if (Root.contains(QLatin1String("parts"))) {
        const QJsonValue Parts = Root.value(QLatin1String("parts"));
        if (!Parts.isArray())
            return StoredBad(QStringLiteral("parts"), Problem);
        const QJsonArray List = Parts.toArray();
        if (List.size() > MaxParts) {
            if (Problem)
                *Problem = FillS(cHRFileTooManyParts, {QString::number(MaxParts)});
            return false;
        }
        for (qsizetype I = 0; I < List.size(); ++I) {
            const QString At = QStringLiteral("parts[%1]").arg(I);
            if (!List[I].isObject())
                return StoredBad(At, Problem);
            const QJsonObject O = List[I].toObject();
            THeldStoredPart Part;
            // A missing "run" leaves the key empty, which is accepted and later counts as an ended
            // run.
            if (!StoredText(O, QLatin1String("run"), &Part.Run) || !IsStoredRunKey(Part.Run))
                return StoredBad(At + QStringLiteral(".run"), Problem);
            if (!StoredText(O, QLatin1String("session"), &Part.Session))
                return StoredBad(At + QStringLiteral(".session"), Problem);
            if (!StoredEntries(O.value(QLatin1String("entries")), At + QStringLiteral(".entries"),
                               &Part.Entries, &Total, Problem))
                return false;
            AddStoredPart(Read.Parts, std::move(Part));
        }
    } else if (Root.contains(QLatin1String("entries"))) {
        // The earlier form: one session's entries, of a console that ran alone.
        THeldStoredPart Part;
        if (!StoredText(Root, QLatin1String("session"), &Part.Session))
            return StoredBad(QStringLiteral("session"), Problem);
        if (!StoredEntries(Root.value(QLatin1String("entries")), QStringLiteral("entries"), &Part.Entries,
                           &Total, Problem))
            return false;
        AddStoredPart(Read.Parts, std::move(Part));
    } else {
        // An object with neither key is refused instead of being read as an empty store; otherwise
        // the next save would write over a file of some other kind.
        return StoredBad(QStringLiteral("parts"), Problem);
    }
    if (File)
        *File = std::move(Read);
    return true;
}

// Without entries the result still holds an empty "parts" array, which Parse accepts; empty bytes
// would be refused.
QByteArray THeldRequestsStore::Serialize(const THeldStoredFile& File) {
    QJsonArray Parts;
    for (const THeldStoredPart& P : File.Parts) {
        if (P.Entries.isEmpty())
            continue;
        QJsonArray Entries;
        for (const THeldStoredEntry& E : P.Entries)
            Entries.append(StoredEntryObject(E));
        Parts.append(QJsonObject{{QStringLiteral("run"), P.Run},
                                 {QStringLiteral("session"), P.Session},
                                 {QStringLiteral("entries"), Entries}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), 2}, {QStringLiteral("parts"), Parts}})
        .toJson();
}

// Load and Save call this before they touch the file, so no entries are written under this run's
// key while its lock is free. Why is set only on failure.
bool THeldRequestsStore::HoldRunLock(QString* Why) {
    const QString Name = RunLockFile(FPath, FRun);
    // A lock file removed under the run would let another console take this run's entries.
    if (FRunLock && FRunLock->isLocked() && QFileInfo(Name).isFile())
        return true;
    // The folder must exist first: QLockFile does not create it, and on a first start there may be
    // none.
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    // The assignment destroys any earlier lock object before the new one is tried, so the release
    // of the old lock cannot remove the new lock's file.
    FRunLock = std::make_unique<QLockFile>(Name);
    // Held for the whole run: only a holder that no longer runs makes it stale, never its age.
    FRunLock->setStaleLockTime(0);
    if (FRunLock->tryLock(0))
        return true;
    *Why = FillS(cHRFileNoLock, {NativeStorePath(Name)});
    FRunLock.reset();
    return false;
}

// The caller must hold the file's lock, because a damaged file is renamed here. An absent file is
// no problem and gives an empty result; after a failure Why is not empty, and that alone decides
// whether the file is moved aside.
THeldRequestsStore::TRead THeldRequestsStore::ReadFile() {
    TRead R;
    const QFileInfo Info(FPath);
    if (!Info.exists() && !Info.isSymLink())
        return R;
    QString Why;
    if (Info.isDir()) {
        Why = cHRFileFolder;
    } else if (Info.exists() && !Info.isFile()) {
        // A pipe or a device: opening one could wait for ever.
        Why = cHRFileNotPlain;
    } else if (Info.size() > MaxFileBytes) {
        Why = FillS(cHRFileTooLarge, {QString::number(MaxFileBytes)});
    } else {
        // A link that leads nowhere fails here too.
        QFile File(FPath);
        if (!File.open(QIODevice::ReadOnly)) {
            Why = FillS(cHRFileCannotOpen, {File.errorString()});
        } else {
            // The file may have grown since its size was checked. Reading one byte past the limit
            // lets Parse see 4194305 bytes and refuse them, where a read of exactly the limit
            // would pass off a cut file as whole.
            const QByteArray Bytes = File.read(MaxFileBytes + 1);
            if (File.error() != QFileDevice::NoError)
                Why = FillS(cHRFileCannotOpen, {File.errorString()});
            else if (Parse(Bytes, &R.File, &Why))
                R.Existed = true;
        }
    }
    if (Why.isEmpty())
        return R;
    R.File = THeldStoredFile();
    const QString Aside = DamagedCopyName(FPath);
    // After Damaged the path is free and callers go on from an empty list; after LeftDamaged they
    // must stop before WriteFile.
    if (QDir().rename(FPath, Aside)) {
        R.Kind = TProblem::Damaged;
        R.Text = FillS(cHRFileDamaged, {NativeStorePath(FPath), Why, NativeStorePath(Aside)});
    } else {
        R.Kind = TProblem::LeftDamaged;
        R.Text = FillS(cHRFileLeftDamaged, {NativeStorePath(FPath), Why});
    }
    // Logged at each occurrence, even when Report then keeps a repeat from the manager; Report
    // leaves these two kinds out of its own logging for this reason.
    LogError(QStringLiteral("THeldRequestsStore: ") + R.Text);
    return R;
}

// Needs the file's lock held by the caller. The size bound is the one Parse applies, so a file too
// large to read back is never put in place.
bool THeldRequestsStore::WriteFile(const THeldStoredFile& File, QString* Why) {
    const QByteArray Bytes = Serialize(File);
    if (Bytes.size() > MaxFileBytes) {
        *Why = FillS(cHRFileTooLarge, {QString::number(MaxFileBytes)});
        return false;
    }
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    QSaveFile Out(FPath);
    // The target is replaced only by commit(). If opening, writing or a short write fails first,
    // QSaveFile drops its temporary file and the earlier contents stay.
    if (Out.open(QIODevice::WriteOnly) && Out.write(Bytes) == Bytes.size() && Out.commit())
        return true;
    *Why = Out.errorString();
    return false;
}

// Two NotWritten in a row give the text and then an empty string. A Save that succeeds reports
// None, which resets FLast, so a third failure after it is told again.
QString THeldRequestsStore::Report(TProblem Kind, const QString& Text) {
    // Each damaged file kept aside is a copy of its own, told each time.
    if (Kind == FLast && Kind != TProblem::Damaged)
        return QString();
    FLast = Kind;
    if (!Text.isEmpty() && Kind != TProblem::Damaged && Kind != TProblem::LeftDamaged)
        LogError(QStringLiteral("THeldRequestsStore: ") + Text);
    return Text;
}

THeldRequestsStore::TLoaded THeldRequestsStore::Load(const QString& Name) {
    // Clipped as Save clips it.
    const QString Session = Name.left(MaxTextLength);
    TLoaded Out;
    if (FPath.isEmpty())
        return Out;
    QString Why;
    if (!HoldRunLock(&Why)) {
        Out.Problem = Report(TProblem::NotRead, FillS(cHRFileNotRead, {NativeStorePath(FPath), Why}));
        return Out;
    }
    const QString LockName = FPath + QStringLiteral(".lock");
    // Held until the function returns, so reading and rewriting are one step for other consoles.
    // Released in between, it would let another console's save be overwritten from the older copy
    // read here.
    QLockFile Lock(LockName);
    if (!Lock.tryLock(cStoreLockWaitMs)) {
        Out.Problem = Report(TProblem::NotRead,
                             FillS(cHRFileNotRead, {NativeStorePath(FPath), StoreLockWhy(Lock, LockName)}));
        return Out;
    }
    TRead R = ReadFile();
    if (R.Kind != TProblem::None)
        Out.Problem = Report(R.Kind, R.Text);
    if (R.Kind == TProblem::LeftDamaged)
        return Out;

    // The runs judged: an ended run's lock is held (and so kept from a console starting now) until
    // its entries are written as this run's.
    QHash<QString, bool> Ended;
    std::vector<std::unique_ptr<QLockFile>> EndedLocks;
    // A run has ended if its lock can be taken at once, without waiting. The lock taken is kept in
    // EndedLocks, which is destroyed before Lock, so it is freed while the file is still locked.
    const auto RunEnded = [&](const QString& Run) {
        if (Run.isEmpty())
            return true;
        const auto Found = Ended.constFind(Run);
        if (Found != Ended.cend())
            return *Found;
        auto RunLock = std::make_unique<QLockFile>(RunLockFile(FPath, Run));
        RunLock->setStaleLockTime(0);
        const bool Free = RunLock->tryLock(0);
        if (Free)
            EndedLocks.push_back(std::move(RunLock));
        Ended.insert(Run, Free);
        return Free;
    };
    QList<THeldStoredPart> Kept;
    for (THeldStoredPart& P : R.File.Parts) {
        // The session is compared first, so runs with other sessions are not tried for a lock. If
        // this run is C and the file holds A with 2 entries and B with 1 for this session, and
        // only A has ended, 2 are returned and B's part is kept.
        if (P.Session == Session && P.Run != FRun && RunEnded(P.Run))
            Out.Entries += P.Entries;
        else
            Kept.append(std::move(P));
    }
    // With nothing taken over, the file needs no rewriting.
    if (Out.Entries.isEmpty())
        return Out;
    // Merges with a part this run may already have for the session. Only the entries taken over
    // are returned, not those it had before.
    AddStoredPart(Kept, THeldStoredPart{FRun, Session, Out.Entries});
    R.File.Parts = std::move(Kept);
    // If the write fails, the entries are still returned, together with the problem; the file then
    // still lists them under the ended runs.
    if (!WriteFile(R.File, &Why))
        Out.Problem =
            JoinedProblems(Out.Problem, Report(TProblem::NotWritten,
                                               FillS(cHRFileNotWritten, {NativeStorePath(FPath), Why})));
    return Out;
}

// Entries is the full list and replaces what this run stored for the session before: with 3 stored
// and 1 passed, 1 remains. An empty list removes the part. Parts of other runs and sessions are
// written back as read.
QString THeldRequestsStore::Save(const QString& Name, const QList<THeldStoredEntry>& Entries) {
    // Past the reader's bound texts would make the whole file unreadable at the next start.
    const QString Session = Name.left(MaxTextLength);
    if (FPath.isEmpty())
        return QString();
    QString Why;
    if (!HoldRunLock(&Why))
        return Report(TProblem::NotWritten, FillS(cHRFileNotWritten, {NativeStorePath(FPath), Why}));
    const QString LockName = FPath + QStringLiteral(".lock");
    QLockFile Lock(LockName);
    if (!Lock.tryLock(cStoreLockWaitMs))
        return Report(TProblem::NotWritten,
                      FillS(cHRFileNotWritten, {NativeStorePath(FPath), StoreLockWhy(Lock, LockName)}));
    TRead R = ReadFile();
    if (R.Kind == TProblem::LeftDamaged)
        return Report(R.Kind, R.Text);
    // Kept for joining with the outcome of the write, since the save goes on after the damaged
    // file is moved aside and both may need telling.
    const QString Damaged = R.Kind == TProblem::Damaged ? Report(R.Kind, R.Text) : QString();

    QList<THeldStoredPart>& Parts = R.File.Parts;
    Parts.removeIf([&](const THeldStoredPart& P) { return P.Run == FRun && P.Session == Session; });
    THeldStoredPart Own{FRun, Session, Entries};
    for (THeldStoredEntry& E : Own.Entries) {
        E.Fixed.truncate(MaxTextLength);
        E.Asked.truncate(MaxTextLength);
    }
    AddStoredPart(Parts, std::move(Own));
    // No file and nothing to store: none is created. If a file was read, it is rewritten even when
    // no parts remain, so that cleared entries do not come back at the next start.
    if (!R.Existed && Parts.isEmpty())
        return JoinedProblems(Damaged, Report(TProblem::None, QString()));
    qsizetype Total = 0;
    for (const THeldStoredPart& P : Parts)
        Total += P.Entries.size();
    // Other consoles' entries count too. Going past either limit here would make Parse refuse the
    // whole file at the next read, and every console's entries would be moved aside with it.
    if (Total > MaxEntries)
        Why = FillS(cHRFileTooManyEntries, {QString::number(MaxEntries)});
    else if (Parts.size() > MaxParts)
        Why = FillS(cHRFileTooManyParts, {QString::number(MaxParts)});
    // A limit already exceeded skips WriteFile, so the file keeps its earlier contents, including
    // this run's previous part.
    if (!Why.isEmpty() || !WriteFile(R.File, &Why))
        return JoinedProblems(
            Damaged, Report(TProblem::NotWritten, FillS(cHRFileNotWritten, {NativeStorePath(FPath), Why})));
    return JoinedProblems(Damaged, Report(TProblem::None, QString()));
}
