/*
 * Exercises a store that keeps the held requests of several consoles in one JSON file. A run
 * writes its entries as a part under its own run name and session, and a lock file beside the JSON
 * file tells others whether that run is still live. Load moves the parts of ended runs of the same
 * session to the caller, while Save replaces the caller's part and leaves those of others. The
 * tests prepare files with Serialize or raw bytes, let one or more stores work on them, and read
 * the outcome back with Parse.
 */
#include "windows/HeldRequestsStore.h"

#include "Windows_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two sessions: a store loading for one must not take the entries of the other.
const QString cMe = QStringLiteral("manager1@Server");
const QString cOther = QStringLiteral("manager2@Server");

THeldStoredEntry Entry(int Code, int TraderID, const QString& Fixed = QString()) {
    THeldStoredEntry E;
    E.RequestCode = Code;
    E.TraderID = TraderID;
    E.Fixed = Fixed;
    E.Asked = QStringLiteral("the order");
    // A fixed time in whole seconds, so the files written do not depend on when the test runs.
    E.SentAt = QDateTime(QDate(2026, 12, 1), QTime(10, 30, 15));
    return E;
}

// "1066/100011/Ticket=5" for each entry, in order.
QStringList Named(const QList<THeldStoredEntry>& Entries) {
    // An empty Fixed leaves the last slash in place, as in "1063/100011/".
    QStringList Out;
    for (const THeldStoredEntry& E : Entries)
        Out << QStringLiteral("%1/%2/%3").arg(E.RequestCode).arg(E.TraderID).arg(E.Fixed);
    return Out;
}

QByteArray Bytes(const QString& Path) {
    // Never a pipe left in the file's place: opening it would wait for ever.
    QFile F(Path);
    // The kind is asked first, so a folder, a pipe or a missing file gives empty bytes without
    // being opened.
    return QFileInfo(Path).isFile() && F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void Write(const QString& Path, const QByteArray& Content) {
    // Opening for writing empties a file that is already there, but makes no missing folder. A
    // failed assertion leaves only this function, so the calling test goes on.
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    ASSERT_EQ(F.write(Content), Content.size());
}

// The file's entries, run by run, as "run session: entries".
QStringList PartsOf(const QString& Path) {
    THeldStoredFile File;
    QString Problem;
    EXPECT_TRUE(THeldRequestsStore::Parse(Bytes(Path), &File, &Problem)) << Problem.toStdString();
    // Parts come in the order of the file, so tests that expect more than one sort both lists
    // before comparing.
    QStringList Out;
    for (const THeldStoredPart& P : File.Parts)
        Out << P.Run + QLatin1Char(' ') + P.Session + QStringLiteral(": ") +
                   Named(P.Entries).join(QLatin1Char(' '));
    return Out;
}

// What the console of the earlier version writes.
const char* const cEarlierForm = R"({
    "entries": [
        {
            "account": 100011,
            "acknowledged": true,
            "asked": "the close of the position",
            "code": 1066,
            "copytrading": false,
            "fixed": "Ticket=5",
            "sent": "2026-12-01T10:30:15"
        },
        {
            "account": 100012,
            "acknowledged": false,
            "asked": "",
            "code": 2060,
            "copytrading": true,
            "fixed": "",
            "sent": ""
        }
    ],
    "session": "%1"
}
)";

class HeldRequestsStoreTest : public WindowsTest {
protected:
    QString Path() const { return Dir.filePath(QStringLiteral("HeldRequests.json")); }

    // A run that crashed: its part in the file, its lock file left behind by a process that is gone.
    void LeaveCrashedRun(const QString& Run, const QString& Session, const QList<THeldStoredEntry>& Entries) {
        // An existing file is read first and the new part added at its end, so a test can put a
        // crashed run beside parts that are already there.
        THeldStoredFile File;
        QString Problem;
        if (QFileInfo::exists(Path())) {
            ASSERT_TRUE(THeldRequestsStore::Parse(Bytes(Path()), &File, &Problem)) << Problem.toStdString();
        }
        File.Parts << THeldStoredPart{Run, Session, Entries};
        Write(Path(), THeldRequestsStore::Serialize(File));
        // A lock file as this process writes it, naming a process ID above any the system gives.
        const QString LockName = THeldRequestsStore::RunLockFile(Path(), Run);
        QByteArray Lines;
        {
            // A real lock supplies the content. Its destructor deletes the lock file at the end of
            // this block, so the bytes are read inside it and written back afterwards.
            QLockFile Live(LockName);
            ASSERT_TRUE(Live.tryLock(0));
            Lines = Bytes(LockName);
        }
        // The first line of a lock file is the process ID. Only that is replaced; everything from
        // the first line break on stays, so the lock still reads as one made on this machine, but
        // by a process that does not exist.
        Lines = QByteArray("1073741823") + Lines.mid(Lines.indexOf('\n'));
        Write(LockName, Lines);
    }

    QTemporaryDir Dir;
};

// A file that cannot be read whole: told once on the screen, kept aside as it was, and the file
// not written empty before that; the next save writes the console's entries.
struct TDamagedFile {
    const char* Name;
    // Called with the path when the test runs, because the temporary folder does not exist yet
    // while the table is built.
    std::function<void(const QString& Path)> Make;
    const char* Why; // in the notice
};

// GoogleTest finds this function by its argument type and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const TDamagedFile& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class HeldRequestsStoreDamaged : public HeldRequestsStoreTest,
                                 public ::testing::WithParamInterface<TDamagedFile> {};

QByteArray Healthy() {
    // A valid file with one part and an empty run name. Cases that halve it or pad it with spaces
    // therefore have no other fault than the one they add.
    return THeldRequestsStore::Serialize(THeldStoredFile{
        {THeldStoredPart{QString(), cMe, {Entry(1066, 100011, QStringLiteral("Ticket=5"))}}}});
}

const TDamagedFile cDamagedFiles[] = {
    {"cut short", [](const QString& P) { Write(P, Healthy().left(Healthy().size() / 2)); }, "cut short"},
    {"empty", [](const QString& P) { Write(P, QByteArray()); }, "empty"},
    {"garbage", [](const QString& P) { Write(P, QByteArray("\x01\xff{ not held requests", 22)); },
     "cut short"},
    {"another kind of document", [](const QString& P) { Write(P, "[1, 2, 3]"); }, "cut short"},
    {"far too large",
     [](const QString& P) { Write(P, Healthy() + QByteArray(THeldRequestsStore::MaxFileBytes, ' ')); },
     "larger than"},
    {"an entry of the wrong kind",
     [](const QString& P) { Write(P, R"({"session": "x", "entries": [{"code": "1066"}]})"); },
     "entries[0].code"},
    {"a run named like a path",
     [](const QString& P) { Write(P, R"({"parts": [{"run": "../../x", "session": "x", "entries": []}]})"); },
     "parts[0].run"},
    {"too many entries",
     [](const QString& P) {
         // The loop includes MaxEntries itself, so the file holds 4097 entries, one above the
         // limit. They are kept short so that the count is reported and not the size of the file.
         QByteArray Many = "{\"entries\": [";
         for (int I = 0; I <= THeldRequestsStore::MaxEntries; ++I)
             Many += I == 0 ? "{\"code\": 1066}" : ", {\"code\": 1066}";
         Write(P, Many + "]}");
     },
     "more than 4096 entries"},
    {"a folder in its place",
     [](const QString& P) {
         // The file inside makes sure that the folder has to be moved as a whole: an empty one
         // could be removed and made again unnoticed.
         ASSERT_TRUE(QDir().mkpath(P));
         Write(P + QStringLiteral("/inside"), "kept");
     },
     "a folder"},
    // Unreadable whoever runs the console, even its administrator.
    {"a link to itself",
     [](const QString& P) {
         // The target is the link's own bare name, which is looked up in the link's folder and so
         // leads back to the link.
         ASSERT_EQ(::symlink(QFile::encodeName(QFileInfo(P).fileName()).constData(),
                             QFile::encodeName(P).constData()),
                   0);
     },
     "cannot be opened"},
    {"a pipe", [](const QString& P) { ASSERT_EQ(::mkfifo(QFile::encodeName(P).constData(), 0600), 0); },
     "not a plain file"},
};

TEST_P(HeldRequestsStoreDamaged, IsToldOnceAndKeptAside) {
    const TDamagedFile& Case = GetParam();
    // An earlier copy kept aside stays as it is.
    const QString Earlier = Path() + QStringLiteral(".damaged");
    // The plain name is taken by the earlier copy, so the next one gets a number.
    const QString Aside = Path() + QStringLiteral(".1.damaged");
    Write(Earlier, "earlier");
    Case.Make(Path());
    const QFileInfo Before(Path());
    // Read before Load moves the item away. Only a plain file has bytes to compare later; for the
    // folder, the link and the pipe this stays empty.
    const QByteArray Held = Before.isFile() ? Bytes(Path()) : QByteArray();

    THeldRequestsStore Store(Path());
    const THeldRequestsStore::TLoaded Loaded = Store.Load(cMe);
    EXPECT_TRUE(Loaded.Entries.isEmpty());
    EXPECT_TRUE(Loaded.Problem.contains(QDir::toNativeSeparators(Path()) + QLatin1Char('"')))
        << Loaded.Problem.toStdString();
    EXPECT_TRUE(Loaded.Problem.contains(QDir::toNativeSeparators(Aside))) << Loaded.Problem.toStdString();
    EXPECT_TRUE(Loaded.Problem.contains(QLatin1String(Case.Why))) << Loaded.Problem.toStdString();
    EXPECT_EQ(Bytes(Earlier), "earlier");
    const QFileInfo Kept(Aside);
    // exists() follows links and is false for the link to itself, so that case needs isSymLink.
    EXPECT_TRUE(Kept.exists() || Kept.isSymLink());
    EXPECT_EQ(Kept.isDir(), Before.isDir());
    if (Before.isFile()) {
        EXPECT_EQ(Bytes(Aside), Held);
    }
    // Load leaves the place free and writes nothing there; the file comes back with the save
    // below.
    EXPECT_FALSE(QFileInfo(Path()).exists());

    // An empty result means that there is nothing to tell: the notice was given by Load and is not
    // repeated.
    EXPECT_EQ(Store.Save(cMe, {Entry(1063, 100011)}), QString());
    EXPECT_EQ(PartsOf(Path()),
              QStringList{Store.Run() + QLatin1Char(' ') + cMe + QStringLiteral(": 1063/100011/")});
}

INSTANTIATE_TEST_SUITE_P(Files, HeldRequestsStoreDamaged, ::testing::ValuesIn(cDamagedFiles),
                         [](const ::testing::TestParamInfo<TDamagedFile>& Info) {
                             // Test names may hold only letters, digits and underscores, so "cut
                             // short" becomes "cut_short".
                             std::string Name = Info.param.Name;
                             std::replace(Name.begin(), Name.end(), ' ', '_');
                             return Name;
                         });

TEST_F(HeldRequestsStoreTest, ADamagedFileFoundOnSaveIsKeptAsideAndTheEntriesWritten) {
    THeldRequestsStore Store(Path());
    EXPECT_EQ(Store.Load(cMe).Problem, QString());
    // Written after Load, which found no file and had nothing to report, so that Save is the first
    // to meet the damage.
    Write(Path(), "{\"parts\": [");
    // The notice comes back although the entries were written, so a result that is not empty does
    // not by itself mean a failed save.
    const QString Problem = Store.Save(cMe, {Entry(1066, 100011)});
    EXPECT_TRUE(Problem.contains(QDir::toNativeSeparators(Path() + QStringLiteral(".damaged"))))
        << Problem.toStdString();
    EXPECT_EQ(Bytes(Path() + QStringLiteral(".damaged")), "{\"parts\": [");
    EXPECT_EQ(PartsOf(Path()),
              QStringList{Store.Run() + QLatin1Char(' ') + cMe + QStringLiteral(": 1066/100011/")});
}

TEST_F(HeldRequestsStoreTest, AFileThatCannotBeWrittenIsToldOnceUntilItIsWrittenAgain) {
    // A plain file where the profile's folder should be.
    const QString Folder = Dir.filePath(QStringLiteral("Config"));
    Write(Folder, "not a folder");
    // No file can be made below a path that is itself a plain file, whatever rights the user has.
    THeldRequestsStore Store(Folder + QStringLiteral("/HeldRequests.json"));
    const QString First = Store.Save(cMe, {Entry(1066, 100011)});
    EXPECT_TRUE(First.contains(QDir::toNativeSeparators(Store.Path()))) << First.toStdString();
    // This save fails as well, but the user has been told. An empty result therefore does not
    // prove that the entries are in the file.
    EXPECT_EQ(Store.Save(cMe, {Entry(1066, 100011), Entry(1063, 100012)}), QString());

    ASSERT_TRUE(QFile::remove(Folder));
    // Save makes the missing folder itself. This success also makes the next failure one to be
    // told again, as the end of the test checks.
    EXPECT_EQ(Store.Save(cMe, {Entry(1066, 100011)}), QString());
    EXPECT_EQ(PartsOf(Store.Path()).size(), 1);

    ASSERT_TRUE(QDir(Folder).removeRecursively());
    Write(Folder, "not a folder");
    EXPECT_FALSE(Store.Save(cMe, {Entry(1066, 100011)}).isEmpty());
    EXPECT_EQ(Store.Save(cMe, {}), QString());
}

TEST_F(HeldRequestsStoreTest, TwoConsolesOnOneFileKeepTheirOwnEntriesInAnyOrder) {
    for (const bool AFirst : {true, false}) {
        SCOPED_TRACE(AFirst ? "A saves first" : "B saves first");
        // The console that took both lists at the end of the first round left its part in the
        // file, which would show up in the second.
        QFile::remove(Path());
        // Held by pointer, so that the test can end each run at a chosen moment with reset.
        auto A = std::make_unique<THeldRequestsStore>(Path());
        auto B = std::make_unique<THeldRequestsStore>(Path());
        EXPECT_TRUE(A->Load(cMe).Entries.isEmpty());
        EXPECT_TRUE(B->Load(cMe).Entries.isEmpty());
        const auto SaveA = [&](const QList<THeldStoredEntry>& E) { EXPECT_EQ(A->Save(cMe, E), QString()); };
        const auto SaveB = [&](const QList<THeldStoredEntry>& E) { EXPECT_EQ(B->Save(cMe, E), QString()); };
        if (AFirst) {
            SaveA({Entry(1066, 100011)});
            SaveB({Entry(1066, 100022)});
        } else {
            SaveB({Entry(1066, 100022)});
            SaveA({Entry(1066, 100011)});
        }
        SaveA({Entry(1066, 100011), Entry(1063, 100011)});
        SaveB({Entry(2060, 100022)});
        SaveB({});
        // B has gone from one entry to another, to none and to a third. Only the last list may
        // remain, and A's two entries must have survived each of these writes.
        SaveB({Entry(1063, 100022)});
        QStringList Parts = PartsOf(Path());
        Parts.sort();
        QStringList Expected{A->Run() + QLatin1Char(' ') + cMe +
                                 QStringLiteral(": 1066/100011/ 1063/100011/"),
                             B->Run() + QLatin1Char(' ') + cMe + QStringLiteral(": 1063/100022/")};
        // Run names are not known beforehand, so neither is the order after sorting; both lists
        // are sorted the same way.
        Expected.sort();
        EXPECT_EQ(Parts, Expected);

        // Both ended: the next console takes both.
        A.reset();
        B.reset();
        QStringList Taken = Named(THeldRequestsStore(Path()).Load(cMe).Entries);
        Taken.sort();
        EXPECT_EQ(Taken, (QStringList{"1063/100011/", "1063/100022/", "1066/100011/"}));
    }
}

TEST_F(HeldRequestsStoreTest, AConsoleTakesOnlyTheEntriesOfRunsThatEnded) {
    auto First = std::make_unique<THeldRequestsStore>(Path());
    ASSERT_EQ(First->Save(cMe, {Entry(1066, 100011, QStringLiteral("Ticket=5"))}), QString());

    // Started beside a live one: takes nothing, and leaves its entries.
    {
        THeldRequestsStore Beside(Path());
        const THeldRequestsStore::TLoaded Loaded = Beside.Load(cMe);
        EXPECT_TRUE(Loaded.Entries.isEmpty());
        EXPECT_EQ(Loaded.Problem, QString());
        // Saving an empty list must neither add a part for this run nor touch the part of the live
        // one, as the check after the block shows.
        EXPECT_EQ(Beside.Save(cMe, {}), QString());
    }
    EXPECT_EQ(PartsOf(Path()),
              QStringList{First->Run() + QLatin1Char(' ') + cMe + QStringLiteral(": 1066/100011/Ticket=5")});
    // Its lock file removed under it (a cleaned folder): made again at its next save.
    const QString FirstLock = THeldRequestsStore::RunLockFile(Path(), First->Run());
    ASSERT_TRUE(QFile::remove(FirstLock));
    // The same entries are saved again, so the lock file has to be restored even when the list
    // itself has not changed.
    EXPECT_EQ(First->Save(cMe, {Entry(1066, 100011, QStringLiteral("Ticket=5"))}), QString());
    EXPECT_TRUE(QFileInfo(FirstLock).isFile());
    // With its lock back, the first run counts as live again and a newcomer takes nothing.
    EXPECT_TRUE(THeldRequestsStore(Path()).Load(cMe).Entries.isEmpty());

    // Started after it ended: takes them, as its own in the file at once.
    First.reset();
    // Destroying the first store ended its run, which leaves its part free for this one.
    THeldRequestsStore After(Path());
    EXPECT_EQ(Named(After.Load(cMe).Entries), QStringList{"1066/100011/Ticket=5"});
    // Load has already rewritten the file under the new run name. Without that, the third console
    // below could take the same entries again and they would be held twice.
    EXPECT_EQ(PartsOf(Path()),
              QStringList{After.Run() + QLatin1Char(' ') + cMe + QStringLiteral(": 1066/100011/Ticket=5")});
    THeldRequestsStore Third(Path());
    EXPECT_TRUE(Third.Load(cMe).Entries.isEmpty());

    // A run that crashed left its lock file: its entries are taken, its lock file goes.
    LeaveCrashedRun(QStringLiteral("crashed-run"), cMe, {Entry(2060, 100033)});
    THeldRequestsStore Fourth(Path());
    // Only the crashed run's entry comes back: After is still in scope, so its part belongs to a
    // live run.
    EXPECT_EQ(Named(Fourth.Load(cMe).Entries), QStringList{"2060/100033/"});
    EXPECT_FALSE(QFileInfo::exists(THeldRequestsStore::RunLockFile(Path(), QStringLiteral("crashed-run"))));
    QStringList Parts = PartsOf(Path());
    Parts.sort();
    QStringList Expected{After.Run() + QLatin1Char(' ') + cMe + QStringLiteral(": 1066/100011/Ticket=5"),
                         Fourth.Run() + QLatin1Char(' ') + cMe + QStringLiteral(": 2060/100033/")};
    Expected.sort();
    EXPECT_EQ(Parts, Expected);

    // Restarted in the same process: a new run, which takes the ended run's entries, never those of
    // the run still live beside it.
    const QString Before = Fourth.Run();
    // Gives up the old run's lock file and takes a new run name. The old part then looks like that
    // of any ended run, which is how Load gets its entries back.
    Fourth.Restart();
    EXPECT_NE(Fourth.Run(), Before);
    EXPECT_FALSE(QFileInfo::exists(THeldRequestsStore::RunLockFile(Path(), Before)));
    EXPECT_EQ(Named(Fourth.Load(cMe).Entries), QStringList{"2060/100033/"});
}

TEST_F(HeldRequestsStoreTest, AnotherSessionsEntriesAreKeptForIt) {
    // The earlier form names a session but no run, so its entries have no live owner and go to the
    // first console that loads for that session.
    Write(Path(), QString::fromLatin1(cEarlierForm).arg(cOther).toUtf8());
    {
        THeldRequestsStore Mine(Path());
        const THeldRequestsStore::TLoaded Loaded = Mine.Load(cMe);
        EXPECT_TRUE(Loaded.Entries.isEmpty());
        EXPECT_EQ(Loaded.Problem, QString());
        EXPECT_EQ(Mine.Save(cMe, {Entry(1063, 100099)}), QString());
        EXPECT_EQ(Mine.Save(cMe, {}), QString());
        // Added while Mine is live, so the save that follows meets a file changed since its own
        // last write and must carry the new part over.
        LeaveCrashedRun(QStringLiteral("crashed-run"), cOther, {Entry(2060, 100077)});
        EXPECT_EQ(Mine.Save(cMe, {Entry(1066, 100099)}), QString());
    }
    THeldRequestsStore Theirs(Path());
    // Both sources of this session are taken in one Load: two entries from the earlier form and
    // one from the crashed run.
    EXPECT_EQ(Named(Theirs.Load(cOther).Entries),
              (QStringList{"1066/100011/Ticket=5", "2060/100012/", "2060/100077/"}));
    // Mine ended with its block above, and its last entry stayed in the file while the other
    // session's were taken.
    THeldRequestsStore MineAgain(Path());
    EXPECT_EQ(Named(MineAgain.Load(cMe).Entries), QStringList{"1066/100099/"});
}

TEST_F(HeldRequestsStoreTest, TheEarlierFormIsRead) {
    Write(Path(), QString::fromLatin1(cEarlierForm).arg(cMe).toUtf8());
    THeldRequestsStore Store(Path());
    const THeldRequestsStore::TLoaded Loaded = Store.Load(cMe);
    EXPECT_EQ(Loaded.Problem, QString());
    // An assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(Loaded.Entries.size(), 2);
    const THeldStoredEntry& Close = Loaded.Entries[0];
    EXPECT_EQ(Close.RequestCode, 1066);
    EXPECT_EQ(Close.TraderID, 100011);
    EXPECT_EQ(Close.Fixed, QStringLiteral("Ticket=5"));
    EXPECT_EQ(Close.Asked, QStringLiteral("the close of the position"));
    EXPECT_EQ(Close.SentAt, QDateTime(QDate(2026, 12, 1), QTime(10, 30, 15)));
    EXPECT_FALSE(Close.CopyTrading);
    const THeldStoredEntry& Copied = Loaded.Entries[1];
    EXPECT_EQ(Copied.RequestCode, 2060);
    EXPECT_TRUE(Copied.CopyTrading);
    // An empty "sent" gives an invalid time and is not treated as damage.
    EXPECT_FALSE(Copied.SentAt.isValid());
    // Written back in the new form, as this run's, and read alike.
    EXPECT_EQ(PartsOf(Path()), QStringList{Store.Run() + QLatin1Char(' ') + cMe +
                                           QStringLiteral(": 1066/100011/Ticket=5 2060/100012/")});
    THeldStoredFile Again;
    // Parse accepts a null pointer for the reason when the caller does not need it.
    ASSERT_TRUE(THeldRequestsStore::Parse(Bytes(Path()), &Again, nullptr));
    EXPECT_EQ(Again.Parts[0].Entries[0].SentAt, Close.SentAt);
    EXPECT_EQ(Again.Parts[0].Entries[0].Asked, Close.Asked);
    EXPECT_TRUE(Again.Parts[0].Entries[1].CopyTrading);
}

TEST_F(HeldRequestsStoreTest, NoPathDoesNothing) {
    THeldRequestsStore Store;
    // Without a path a save reports nothing, just as a successful one does, and the entries are
    // not kept: the Load below returns none.
    EXPECT_EQ(Store.Save(cMe, {Entry(1066, 1)}), QString());
    const THeldRequestsStore::TLoaded Loaded = Store.Load(cMe);
    EXPECT_TRUE(Loaded.Entries.isEmpty());
    EXPECT_EQ(Loaded.Problem, QString());
    EXPECT_TRUE(QDir(Dir.path()).isEmpty());
}

} // namespace
