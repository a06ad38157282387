// The update client against the scripted update service on loopback: the bytes of both requests,
// the regular and the critical comparison, the download into ".tmp" copies and the hand-over, and
// the answers it refuses (an SSH banner, names outside the program folder, sizes beyond bounds).

#include "services/UpdateService_fixture.h"

#include "services/AutoUpdateClient.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include <signal.h>
#include <sys/stat.h>

namespace {

// Runs TAutoUpdateClient against a scripted service in the same process and compares the bytes it
// sends, the files it leaves and the processes it asks to start. A test fills a
// TUpdateServiceScript, hands it to a TUpdateServiceStub, points a client at the stub's port and
// runs one check while the main thread pumps events. Hooks from the shared recorder replace the
// question, the process start and the window close, so a hand-over shows up as recorded arguments.
// The program folder, recorder and log belong to the fixture and outlive the client that each test
// body creates. Loops that repeat a check build a new stub and client per pass but keep the
// folder, so files from an earlier pass are still there.
constexpr qint32 cApp = 7;

// Version holds a dotted version for the program's own entry and a date text for other files. Path
// defaults to 0 and is sent as text; the client asks for files by their position in the list, not
// by this value.
TUpdateFileInfo Entry(const QString& Version, const QString& ClientPath, const QString& MinVersion = {},
                      int Path = 0) {
    return {Version, QString::number(Path), ClientPath, MinVersion};
}

// The service's date text of a UTC time in the fixture's zone (Berlin: UTC+1 on 01.01.2000).
QString ServiceDate(const QDateTime& Utc) {
    // The fixed hour fits winter dates only, so the tests stay with dates before the change to
    // summer time. For example, 01.03.2026 09:00:00 UTC becomes "01.03.2026 10:00:00", which is
    // why that literal stands for a file touched at 09:00 UTC.
    return Utc.addSecs(3600).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Builds the client and the expected wire bytes independently of each other, so a change in the
// client's encoding cannot alter the expectation along with it.
class UpdateClientTest : public ::testing::Test {
protected:
    void SetUp() override { ServicesApp(); }

    // Version is the local program version handed over through the paths; the service's version
    // comes from the script. The result is enabled and ready to run, and it has to be destroyed
    // before the fixture's recorder, whose hooks it holds.
    std::unique_ptr<TAutoUpdateClient> MakeClient(int Port, TUpdateMode Mode = umAuto,
                                                  const QString& Version = QStringLiteral("1.2.3.4")) {
        auto C = std::make_unique<TAutoUpdateClient>(Dir.Paths(Version), Recorder.Hooks());
        C->SetAddress(QStringLiteral("127.0.0.1"));
        C->SetPort(Port);
        C->SetUpdateMode(Mode);
        C->SetEnabled(true);
        C->UpdateApplication = cApp;
        return C;
    }
    // The regular check as the wait thread runs it.
    void RunUpdate(TAutoUpdateClient& C) {
        // A failed assertion here leaves only this helper, and the calling test goes on with its
        // next line.
        ASSERT_TRUE(RunPumping([&] { C.Update(); }));
        // Delivers what the check posted to the main thread last, so that the recorder is up to
        // date when the test reads it.
        QCoreApplication::processEvents();
    }
    // The greeting "CU" and a line end open the connection, followed by command 1 and the
    // application number: 4 + 4 + 4 = 12 bytes.
    QByteArray ListRequest() const { return QByteArray("CU\r\n") + Be32(1) + Be32(cApp); }
    // Command 2, the application number, the number of files and then one zero-based list position
    // per file. There is no greeting in it, because on an open connection it follows the list
    // request directly; a test that expects a new connection puts the greeting in front.
    QByteArray FileRequest(const QList<int>& Indices) const {
        QByteArray R = Be32(2) + Be32(cApp) + Be32(qint32(Indices.size()));
        for (int I : Indices)
            R += Be32(I);
        return R;
    }
    // Returns an empty list when there is no queue file. The line-end check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    QStringList QueueLines(TAutoUpdateClient& C) const {
        QFile F(C.QueueFile());
        if (!F.open(QIODevice::ReadOnly))
            return {};
        const QByteArray Text = F.readAll();
        EXPECT_TRUE(Text.endsWith("\r\n"));
        return QString::fromUtf8(Text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    TProgramFolder Dir;
    TUpdateRecorder Recorder;
    TUpdateLog Log;
};

// Uses four entries to cover the choices of a regular check: an equal version, a newer file, an
// equal date and a missing file. Only positions 1 and 3 are due, and the rest of the test follows
// these two through the request, the copies, the queue and both hand-overs.
TEST_F(UpdateClientTest, RegularCheckSendsGoldenRequestsDownloadsCopiesAndHandsOverWithoutRestart) {
    const QDateTime Old = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
    const QDateTime New = Old.addDays(2);
    Dir.Write(QStringLiteral("Languages/ru.ulng"), "old");
    Dir.Touch(QStringLiteral("Languages/ru.ulng"), Old);
    Dir.Write(QStringLiteral("Help/en.pdf"), "same");
    Dir.Touch(QStringLiteral("Help/en.pdf"), Old);
    TUpdateServiceScript S;
    // The path value 11 differs from the entry's position 1, so a request built from the wrong one
    // of the two would not match the expected bytes.
    S.Entries = {Entry(QStringLiteral("1.2.3.4"), QStringLiteral("kelm-manager"), QStringLiteral("1.0.0.0")),
                 Entry(ServiceDate(New), QStringLiteral("Languages/ru.ulng"), {}, 11),
                 Entry(ServiceDate(Old), QStringLiteral("Help/en.pdf")),
                 Entry(ServiceDate(New), QStringLiteral("Config/новое.ini"))};
    S.Files = {{"Languages/ru.ulng", "новый язык", {}}, {"Config/новое.ini", QByteArray(3000, 'x'), {}}};
    TUpdateServiceStub Stub(S);
    auto C = MakeClient(Stub.Port());
    RunUpdate(*C);

    ASSERT_EQ(Stub.Requests().size(), 1);
    // Both requests arrive as one stream of 12 + 20 bytes, which shows that the automatic mode
    // asks for the files on the connection that brought the list.
    EXPECT_EQ(Stub.Requests()[0], ListRequest() + FileRequest({1, 3}));
    EXPECT_EQ(C->UpdateInfo().value(1).Path, QStringLiteral("11"));
    // The download must leave the installed file alone; replacing it is the companion's work once
    // the console has ended.
    EXPECT_EQ(Dir.Read(QStringLiteral("Languages/ru.ulng")), "old");
    EXPECT_EQ(Dir.Read(QStringLiteral("Languages/ru.ulng.tmp")), QByteArray("новый язык"));
    EXPECT_EQ(Dir.Read(QStringLiteral("Config/новое.ini.tmp")), QByteArray(3000, 'x'));
    // The copy carries the service's date.
    EXPECT_EQ(GetFileDateValue(Dir.Folder + QStringLiteral("Languages/ru.ulng.tmp"), Dir.Paths().Zone),
              ServiceDate(New));

    // Handed over without restart; the updater is switched off.
    const QString Program = Dir.Folder + QStringLiteral("kelm-manager");
    // The queue starts with the program to run, followed by pairs of target and copy. Two files
    // therefore give 1 + 2 * 2 = 5 lines.
    EXPECT_EQ(QueueLines(*C), (QStringList{Program, Dir.Folder + QStringLiteral("Languages/ru.ulng"),
                                           Dir.Folder + QStringLiteral("Languages/ru.ulng.tmp"),
                                           Dir.Folder + QStringLiteral("Config/новое.ini"),
                                           Dir.Folder + QStringLiteral("Config/новое.ini.tmp")}));
    ASSERT_EQ(Recorder.Starts().size(), 1);
    EXPECT_EQ(Recorder.Starts()[0].mid(0, 2), (QStringList{C->QueueFile(), QStringLiteral("0")}));
    // The third argument is the process whose end the companion waits for, here the test process
    // itself.
    EXPECT_EQ(Recorder.Starts()[0].value(2), QString::number(QCoreApplication::applicationPid()));
    EXPECT_FALSE(C->Enabled());
    struct stat Info {};
    ASSERT_EQ(::stat(QFile::encodeName(Dir.WorkFolder).constData(), &Info), 0);
    // The mask drops the file type bits. The folder is open to its owner alone, and so is the
    // queue file checked below, since the queue decides which files get replaced and which program
    // is started.
    EXPECT_EQ(Info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(C->QueueFile()).constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    // The pairs hold the total and the bytes done. The total counts UTF-8 bytes, not characters:
    // "новый язык" has nine letters of two bytes and a space, 19 in all, plus 3000 for the second
    // file. The pair of -1 marks the end of the progress.
    EXPECT_EQ(Recorder.Progress.value(0), qMakePair(qint64(3000 + 19), qint64(0)));
    EXPECT_EQ(Recorder.Progress.last(), qMakePair(qint64(-1), qint64(-1)));
    EXPECT_EQ(Recorder.Closes, 0);

    // The next regular check hands the same list over again with restart, and closes the console.
    C->CheckUpdateBeforeRun();
    // The close reaches the recorder only while events are being pumped, so the counts below must
    // not be read before it has arrived.
    PumpUntil([&] { return Recorder.Closes > 0; }, 2000);
    EXPECT_EQ(QueueLines(*C).size(), 5);
    ASSERT_EQ(Recorder.Starts().size(), 3);
    EXPECT_EQ(Recorder.Starts()[1].value(1), QStringLiteral("-1"));
    EXPECT_EQ(Recorder.Starts()[2].value(1), QStringLiteral("True"));
    EXPECT_EQ(Recorder.Closes, 1);
}

// Runs the same folder against an accepted and a refused status. With status 1 the date difference
// is too small and the version is equal, so nothing is due; with status 0 a missing file, which
// would otherwise be due, is left alone as well.
TEST_F(UpdateClientTest, RegularCheckFetchesNothingWithinTheSecondsOfGraceOrOnABadStatus) {
    const QDateTime Local = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0), QTimeZone::utc());
    Dir.Write(QStringLiteral("data.bin"), "d");
    Dir.Touch(QStringLiteral("data.bin"), Local);
    for (const qint32 Status : {1, 0}) {
        TUpdateServiceScript S;
        S.Status = Status;
        // 1.5 s (whole seconds on the wire: 1 s) newer, and a program entry that is no newer.
        S.Entries = {Entry(ServiceDate(Local.addSecs(1)), QStringLiteral("data.bin")),
                     Entry(QStringLiteral("1.2.3.4"), QStringLiteral("kelm-manager"))};
        if (Status != 1) // a status other than 1: not even a missing file is fetched
            S.Entries << Entry(ServiceDate(Local), QStringLiteral("missing.bin"));
        TUpdateServiceStub Stub(S);
        auto C = MakeClient(Stub.Port());
        RunUpdate(*C);
        ASSERT_EQ(Stub.Requests().size(), 1) << Status;
        // An exact match with the list request proves that no file request followed it.
        EXPECT_EQ(Stub.Requests()[0], ListRequest()) << Status;
        EXPECT_TRUE(C->UpdateArray().isEmpty()) << Status;
        EXPECT_TRUE(Recorder.Starts().isEmpty()) << Status;
        EXPECT_TRUE(C->Enabled());
    }
}

TEST_F(UpdateClientTest, PromptModeAsksFirstAndACancelFetchesNothing) {
    TUpdateServiceScript S;
    S.Entries = {Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("new.txt"))};
    S.Files = {{"new.txt", "n", {}}};
    // The cancelled pass has to come first: the accepted pass leaves "new.txt.tmp" in the shared
    // folder, and the check for its absence would then fail.
    for (const bool Ok : {false, true}) {
        TUpdateServiceStub Stub(S);
        Recorder.Answer = Ok;
        // The recorder is shared by both passes, so the count starts again to show one question
        // per pass.
        Recorder.Questions = 0;
        auto C = MakeClient(Stub.Port(), umPrompt);
        RunUpdate(*C);
        EXPECT_EQ(Recorder.Questions, 1);
        ASSERT_EQ(Stub.Requests().size(), Ok ? 2 : 1);
        if (Ok) {
            // After the question the client opens a second connection, so the greeting is sent
            // again, and the file request follows it without asking for the list once more.
            EXPECT_EQ(Stub.Requests()[1], QByteArray("CU\r\n") + FileRequest({0}));
        }
        EXPECT_EQ(Dir.Exists(QStringLiteral("new.txt.tmp")), Ok);
    }
}

// The critical comparison: which program versions force an update. The check runs in the automatic
// mode here, so no window is shown and the flags can be read.
struct TCriticalCase {
    const char* Name;
    // Local is the version of the installed program; Version and MinVersion are what the service
    // lists for it.
    const char* Local;
    const char* Version;
    const char* MinVersion;
    bool Critical;
};

class CriticalComparisonTest : public UpdateClientTest, public ::testing::WithParamInterface<TCriticalCase> {};

// A file that differs is listed whether or not the update is critical; the program's own entry
// joins it only in the critical cases. That makes the list {0, 1} or {1}.
TEST_P(CriticalComparisonTest, DecidesByMinimumAndServiceVersion) {
    const TCriticalCase& K = GetParam();
    TUpdateServiceScript S;
    Dir.Write(QStringLiteral("data.bin"), "d");
    Dir.Touch(QStringLiteral("data.bin"), QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0), QTimeZone::utc()));
    S.Entries = {Entry(QString::fromLatin1(K.Version), QStringLiteral("kelm-manager"), QString::fromLatin1(K.MinVersion)),
                 // One second apart: the critical check takes any difference.
                 Entry(QStringLiteral("01.03.2026 10:00:01"), QStringLiteral("data.bin"))};
    TUpdateServiceStub Stub(S);
    auto C = MakeClient(Stub.Port(), umAuto, QString::fromLatin1(K.Local));
    // Starts as true so that the false expected below must have come from the check.
    bool Result = true;
    ASSERT_TRUE(RunPumping([&] { Result = C->CheckCriticalVersion(); }));
    EXPECT_FALSE(Result);
    EXPECT_EQ(C->Critical(), K.Critical);
    EXPECT_EQ(C->UpdateArray(), K.Critical ? (QList<int>{0, 1}) : (QList<int>{1}));
    EXPECT_EQ(Stub.Requests().value(0), ListRequest());
}

INSTANTIATE_TEST_SUITE_P(
    Versions, CriticalComparisonTest,
    ::testing::Values(TCriticalCase{"Current", "1.2.3.4", "1.2.3.4", "1.2.0.0", false},
                      TCriticalCase{"BetweenMinimumAndVersion", "1.2.3.0", "1.2.3.4", "1.2.0.0", false},
                      TCriticalCase{"BelowMinimum", "1.1.9.9", "1.2.3.4", "1.2.0.0", true},
                      TCriticalCase{"NewerThanTheService", "1.2.10.0", "1.2.9.5", "1.0.0.0", true},
                      TCriticalCase{"MissingFourthPart", "1.2.9", "1.2.9.0", "1.2.9.1", true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Hostile or broken answers: the check fails cleanly, nothing lands outside the program folder,
// no copy of the download stays and nothing is handed over.
struct THostileCase {
    const char* Name;
    // Spoils an answer that would otherwise succeed, and may also prepare the program folder, for
    // example with a link.
    std::function<void(TUpdateServiceScript&, TProgramFolder&)> Script;
    // A part of the log line that names the reason for the refusal.
    const char* Logged;
};

class HostileAnswerTest : public UpdateClientTest, public ::testing::WithParamInterface<THostileCase> {};

// Starts from a valid answer with two files of one byte each, so the change made by the case is
// the only reason for the refusal. The checks are the same for every case.
TEST_P(HostileAnswerTest, IsRefused) {
    const THostileCase& K = GetParam();
    TUpdateServiceScript S;
    S.Entries = {Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("a.txt")),
                 Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("sub/b.txt"))};
    S.Files = {{"a.txt", "a", {}}, {"sub/b.txt", "b", {}}};
    K.Script(S, Dir);
    TUpdateServiceStub Stub(S);
    auto C = MakeClient(Stub.Port());
    RunUpdate(*C);
    // The missing files alone would also fit a check that never reached the service; the logged
    // text ties the result to the intended refusal.
    EXPECT_TRUE(Log.Contains(QString::fromLatin1(K.Logged))) << Log.Lines().join(QLatin1Char('\n')).toStdString();
    // In several cases "a.txt" is received in full before the next file is refused, so its copy
    // must have been removed again.
    EXPECT_FALSE(Dir.Exists(QStringLiteral("a.txt.tmp")));
    EXPECT_FALSE(Dir.Exists(QStringLiteral("sub/b.txt.tmp")));
    EXPECT_FALSE(QFileInfo::exists(Dir.Folder + QStringLiteral("../evil.tmp")));
    EXPECT_FALSE(QFileInfo::exists(Dir.Folder + QStringLiteral("../outside/x.tmp")));
    EXPECT_FALSE(QFileInfo::exists(Dir.Folder + QStringLiteral("../outside/deep")));
    EXPECT_TRUE(C->DownloadList().isEmpty());
    EXPECT_TRUE(Recorder.Starts().isEmpty());
    EXPECT_FALSE(C->Updating());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HostileAnswerTest,
    ::testing::Values(
        THostileCase{"SshBanner",
                     [](TUpdateServiceScript& S, TProgramFolder&) {
                         // The first four bytes are read as the entry count, high byte first:
                         // "SSH-" is 53 53 48 2D in hexadecimal, which gives 1397966893.
                         S.RawListAnswer = QByteArray("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n");
                     },
                     "count 1397966893 is out of range"},
        THostileCase{"ServiceClosesAfterTheRequest",
                     [](TUpdateServiceScript& S, TProgramFolder&) { S.CloseAfterListRequest = true; },
                     "not supported"},
        THostileCase{"EndlessLine",
                     [](TUpdateServiceScript& S, TProgramFolder&) {
                         // A valid count of one entry, then text without a line end. The client
                         // has to give up at a length limit instead of collecting bytes until the
                         // line ends.
                         S.RawListAnswer = Be32(1) + QByteArray(70000, 'v');
                     },
                     "too long"},
        THostileCase{"NameNotAskedFor",
                     [](TUpdateServiceScript& S, TProgramFolder&) { S.Files[1].Name = "../evil"; },
                     "'../evil' was not asked for"},
        THostileCase{"TraversalInTheList",
                     [](TUpdateServiceScript& S, TProgramFolder&) {
                         // The path resolves to "../evil", one level above the program folder. The
                         // client leaves the entry out of its request, so when the service sends
                         // the file all the same, it is refused as not asked for.
                         S.Entries << Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("x/../../evil"));
                         S.Files[1].Name = "x/../../evil";
                     },
                     "'x/../../evil' was not asked for"},
        THostileCase{"AbsoluteAndBackslashNamesAreNeverAsked",
                     [](TUpdateServiceScript& S, TProgramFolder&) {
                         S.Entries = {Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("/tmp/evil")),
                                      Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("..\\evil"))};
                         S.Files = {{"/tmp/evil", "e", {}}};
                     },
                     "an entry with the name '/tmp/evil' is skipped"},
        THostileCase{"FolderLinkLeadingOutside",
                     [](TUpdateServiceScript& S, TProgramFolder& D) {
                         // The name "out/x" looks harmless as text; only resolving the link shows
                         // that it ends up outside. The answer brings "a.txt" first, so a good
                         // file comes before the refused one.
                         QDir().mkpath(D.Folder + QStringLiteral("../outside"));
                         QFile::link(D.Folder + QStringLiteral("../outside"), D.Folder + QStringLiteral("out"));
                         S.Entries << Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("out/x"));
                         S.Files = {{"a.txt", "a", {}}, {"out/x", "e", {}}};
                     },
                     "'out/x' lies outside the program's folder"},
        THostileCase{"FolderLinkLeadingOutsideGetsNoNewFolders",
                     [](TUpdateServiceScript& S, TProgramFolder& D) {
                         QDir().mkpath(D.Folder + QStringLiteral("../outside"));
                         QFile::link(D.Folder + QStringLiteral("../outside"),
                                     D.Folder + QStringLiteral("out"));
                         // Here a folder would have to be created below the link. The place must
                         // be judged before any folder is made, or "deep" would appear outside
                         // even though the file itself is refused.
                         S.Entries << Entry(QStringLiteral("01.03.2026 10:00:00"),
                                            QStringLiteral("out/deep/x"));
                         S.Files = {{"a.txt", "a", {}}, {"out/deep/x", "e", {}}};
                     },
                     "'out/deep/x' lies outside the program's folder"},
        THostileCase{"OversizedFile",
                     [](TUpdateServiceScript& S, TProgramFolder&) {
                         S.Files[0].Size = TAutoUpdateClient::cMaxFileSize + 1;
                         // The other file has one byte, so the sizes add up to this total exactly
                         // and only the limit for a single file is broken.
                         S.Total = TAutoUpdateClient::cMaxFileSize + 2;
                     },
                     "of 'a.txt' is out of range"},
        THostileCase{"SizesBeyondTheTotal", [](TUpdateServiceScript& S, TProgramFolder&) { S.Total = 1; },
                     "of 'sub/b.txt' is out of range"},
        THostileCase{"SizesShortOfTheTotal", [](TUpdateServiceScript& S, TProgramFolder&) { S.Total = 5; },
                     "do not add up"},
        THostileCase{"HugeTotal", [](TUpdateServiceScript& S, TProgramFolder&) { S.Total = qint64(1) << 62; },
                     "total 4611686018427387904 is out of range"},
        THostileCase{"MoreFilesThanAsked", [](TUpdateServiceScript& S, TProgramFolder&) { S.FileCount = 3; },
                     "file count 3 is out of range"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A download switched off after the second of three files keeps none of them and hands nothing
// over, now or at the next check.
TEST_F(UpdateClientTest, AStoppedDownloadHandsOverNothing) {
    TUpdateServiceScript S;
    S.Entries = {Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("a.txt")),
                 Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("sub/b.txt")),
                 Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("c.bin"))};
    S.Files = {{"a.txt", QByteArray(1024, 'a'), {}},
               {"sub/b.txt", QByteArray(1024, 'b'), {}},
               {"c.bin", QByteArray(200 * 1024, 'c'), {}}};
    // Slows the stub down so that the large third file is still on its way when the watching
    // thread switches the client off.
    S.ChunkDelayMs = 5;
    TUpdateServiceStub Stub(S);
    auto C = MakeClient(Stub.Port());
    TAutoUpdateClient* Client = C.get();
    // The manager disconnects once the second file is complete and the third is under way.
    std::atomic<bool> SawThird{false};
    // Switches the client off from a second thread, because the main thread is busy pumping inside
    // RunUpdate. The time limit ends the loop if the second copy never appears, so the join below
    // cannot hang on it.
    std::thread Watch([&] {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < Until && !Dir.Exists(QStringLiteral("sub/b.txt.tmp")))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        SawThird = Dir.Exists(QStringLiteral("sub/b.txt.tmp"));
        Client->SetEnabled(false);
    });
    RunUpdate(*C);
    // Has to come before the assertion: leaving the test with a joinable thread would end the
    // whole process, and the thread still uses the client.
    Watch.join();
    ASSERT_TRUE(SawThird);
    EXPECT_FALSE(Dir.Exists(QStringLiteral("a.txt.tmp")));
    EXPECT_FALSE(Dir.Exists(QStringLiteral("sub/b.txt.tmp")));
    EXPECT_FALSE(Dir.Exists(QStringLiteral("c.bin.tmp")));
    EXPECT_TRUE(C->DownloadList().isEmpty());
    EXPECT_TRUE(Recorder.Starts().isEmpty());
    C->CheckUpdateBeforeRun();
    // The condition is never met, so this only pumps events for a while and gives a late hand-over
    // the chance to show up.
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(Recorder.Starts().isEmpty());
    EXPECT_EQ(Recorder.Closes, 0);
}

// A silent download is put in place within the run: its companion waits for the console to end;
// the next regular check downloads nothing, hands the same files over again with the restart and
// closes the console, and the console is started again on the new files. The companion is the real
// one, the console a stand-in process whose end stands for the close.
TEST_F(UpdateClientTest, TheNextCheckClosesTheConsoleAndItStartsAgainOnTheNewFiles) {
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer cannot start a child process once threads run; the address-sanitizer
    // tree runs this test.
    GTEST_SKIP();
#endif
    const QString Helper = TestPaths::BinaryDir() + QStringLiteral("/kelm-update-helper");
    ASSERT_TRUE(QFileInfo(Helper).isExecutable()) << Helper.toStdString();
    // The console's file tells, when started, which one it is.
    Dir.Write(QStringLiteral("kelm-manager"), "#!/bin/sh\necho old > \"$(dirname \"$0\")/started\"\n");
    // Adds the right to execute to the existing permissions, as a script cannot be started
    // directly without it.
    QFile::setPermissions(Dir.Folder + QStringLiteral("kelm-manager"),
                          QFile::permissions(Dir.Folder + QStringLiteral("kelm-manager")) | QFileDevice::ExeOwner);
    Dir.Write(QStringLiteral("Languages/ru.ulng"), "old");
    Dir.Touch(QStringLiteral("Languages/ru.ulng"), QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()));
    TUpdateServiceScript S;
    S.Entries = {Entry(QStringLiteral("1.2.4.0"), QStringLiteral("kelm-manager"), QStringLiteral("1.0.0.0")),
                 Entry(QStringLiteral("03.03.2026 10:00:00"), QStringLiteral("Languages/ru.ulng"))};
    S.Files = {{"kelm-manager", "#!/bin/sh\necho new > \"$(dirname \"$0\")/started\"\n", {}},
               {"Languages/ru.ulng", "новый", {}}};
    TUpdateServiceStub Stub(S);
    QProcess Console; // stands for the running console
    // Runs long enough to outlast the steps before the close, so that its end comes from the
    // terminate call in the close hook.
    Console.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(Console.waitForStarted());
    TAutoUpdateHooks Hooks = Recorder.Hooks();
    QList<QStringList> Flags;
    QList<qint64> Helpers;
    std::mutex FlagsLock;
    Hooks.StartProcess = [&](const QString&, const QStringList& Arguments) -> qint64 {
        std::lock_guard<std::mutex> Hold(FlagsLock);
        Flags << Arguments.mid(1, 1);
        // Stays 0 when the start fails, which the client takes as a companion that did not start.
        qint64 PID = 0;
        QProcess::startDetached(Helper, {Arguments[0], Arguments[1], QString::number(Console.processId())},
                                QString(), &PID);
        Helpers << PID;
        return PID;
    };
    Hooks.CloseMainWindow = [&] {
        ++Recorder.Closes;
        Console.terminate();
    };
    auto C = std::make_unique<TAutoUpdateClient>(Dir.Paths(), Hooks);
    C->SetAddress(QStringLiteral("127.0.0.1"));
    C->SetPort(Stub.Port());
    C->SetEnabled(true);
    C->UpdateApplication = cApp;
    RunUpdate(*C);
    ASSERT_TRUE(Dir.Exists(QStringLiteral("kelm-manager.tmp")));
    ASSERT_EQ(Flags, QList<QStringList>{{QStringLiteral("0")}});
    // The console works on; its companion waits for its end.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Dir.Read(QStringLiteral("Languages/ru.ulng")), "old");
    EXPECT_EQ(Recorder.Closes, 0);

    // The next connection attempt's check: no download, the hand-over with the restart, the close.
    C->SetEnabled(true);
    RunUpdate(*C);
    // Still one connection: the second check goes by the list it already holds and does not
    // contact the service.
    EXPECT_EQ(Stub.Connections(), 1);
    EXPECT_EQ(Flags, (QList<QStringList>{{QStringLiteral("0")}, {QStringLiteral("-1")}}));
    ASSERT_TRUE(PumpUntil([&] { return Recorder.Closes > 0; }, 5000));
    EXPECT_EQ(Recorder.Closes, 1);
    // The process object learns of the end through events, so its state changes only while they
    // are pumped.
    ASSERT_TRUE(PumpUntil([&] { return Console.state() == QProcess::NotRunning; }, 5000));
    // Started again, as the new version, on the new files.
    ASSERT_TRUE(PumpUntil([&] { return Dir.Read(QStringLiteral("started")) == "new\n"; }, 20000))
        << Dir.Read(QStringLiteral("started")).toStdString();
    EXPECT_EQ(Dir.Read(QStringLiteral("Languages/ru.ulng")), QByteArray("новый"));
    EXPECT_FALSE(Dir.Exists(QStringLiteral("Languages/ru.ulng.tmp")));
    EXPECT_FALSE(Dir.Exists(QStringLiteral("kelm-manager.tmp")));
    // Both companions end, whichever took its turn first, and leave nothing of the queue.
    const auto Runs = [](qint64 PID) {
        // Detached, a companion that ended may stay a zombie of a parent that never reaps.
        QFile Stat(QStringLiteral("/proc/%1/stat").arg(PID));
        // Signal 0 delivers nothing and only tells whether the process exists. If the stat file
        // cannot be opened after that, the process has gone in the meantime.
        if (::kill(pid_t(PID), 0) != 0 || !Stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray Text = Stat.read(512);
        // The command name stands in parentheses and may contain spaces or parentheses itself, so
        // the search runs from the end. In "4711 (name) Z 1" the state is two places after the
        // last parenthesis. Text that does not fit this form counts as running, and the wait goes
        // on.
        const qsizetype Close = Text.lastIndexOf(')');
        return Close < 0 || Close + 2 >= Text.size() || Text[Close + 2] != 'Z';
    };
    EXPECT_TRUE(PumpUntil([&] { return std::none_of(Helpers.cbegin(), Helpers.cend(), Runs); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(Dir.WorkFolder));
}

// The private folder the client made for its queue goes when the client does, unless a companion
// took the queue.
TEST_F(UpdateClientTest, ThePrivateFolderIsRemovedWhenNoCompanionTookIt) {
    TUpdateServiceScript S;
    S.Entries = {Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("new.txt"))};
    S.Files = {{"new.txt", "n", {}}};
    TUpdateServiceStub Stub(S);
    TAutoUpdatePaths Paths = Dir.Paths();
    // Without a given folder the client makes its own, and the test learns the place only from the
    // queue's path.
    Paths.WorkFolder.clear();
    TAutoUpdateHooks Hooks = Recorder.Hooks();
    Hooks.StartProcess = [](const QString&, const QStringList&) -> qint64 { return 0; };
    auto C = std::make_unique<TAutoUpdateClient>(Paths, Hooks);
    C->SetAddress(QStringLiteral("127.0.0.1"));
    C->SetPort(Stub.Port());
    C->SetEnabled(true);
    C->UpdateApplication = cApp;
    RunUpdate(*C);
    // Taken before the client is destroyed, because the path is needed afterwards to check that
    // the folder is gone.
    const QString Queue = C->QueueFile();
    ASSERT_TRUE(QFileInfo::exists(Queue));
    EXPECT_TRUE(Log.Contains(QStringLiteral("did not start")));
    C.reset();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(Queue).absolutePath()));
}

// The only file has no content, so the announced total is 0 and any share of it would be a
// division by zero. The empty copy is still created and handed over like any other.
TEST_F(UpdateClientTest, AnEmptyDownloadDividesNothingByZero) {
    TUpdateServiceScript S;
    S.Entries = {Entry(QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("empty.txt"))};
    S.Files = {{"empty.txt", {}, {}}};
    TUpdateServiceStub Stub(S);
    auto C = MakeClient(Stub.Port());
    RunUpdate(*C);
    EXPECT_TRUE(Dir.Exists(QStringLiteral("empty.txt.tmp")));
    EXPECT_EQ(Recorder.Progress.value(0), qMakePair(qint64(0), qint64(0)));
    EXPECT_EQ(Recorder.Starts().size(), 1);
}

TEST_F(UpdateClientTest, OnlyOneCheckRunsAtATimeAndNoneWithoutAService) {
    TUpdateLog Quiet;
    auto C = MakeClient(1); // nothing listens on port 1
    bool Result = true;
    ASSERT_TRUE(RunPumping([&] { Result = C->CheckCriticalVersion(); }));
    EXPECT_FALSE(Result);
    EXPECT_TRUE(Quiet.Contains(QStringLiteral("Error in UpdateCriticalVersion: could not connect")));
    // A failed connection must also clear the running state, not just a completed check.
    EXPECT_FALSE(C->Updating());
    // The connection thread's port rule: back to the client's own port.
    C->SetPort(4443);
    C->ResetPort();
    EXPECT_EQ(C->Port(), TAutoUpdateClient::cDefaultPort);
}

TEST_F(UpdateClientTest, TheWaitThreadRunsTheRegularCheckOnceAfterItsIntervalAndStopEndsIt) {
    TUpdateServiceScript S;
    TUpdateServiceStub Stub(S);
    auto C = MakeClient(Stub.Port());
    C->CheckInterval = 50;
    // The interval is set before the wait is started, here and in the second half of the test.
    C->StartUpdateWaitThread();
    C->StartUpdateWaitThread(); // the newer wait replaces the older one
    EXPECT_TRUE(PumpUntil([&] { return Stub.Connections() == 1 && !C->Updating(); }, 5000));
    // Six intervals pass without another connection, so the wait is used up by one check, and the
    // replaced wait does not run a check of its own.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Stub.Connections(), 1);
    C->CheckInterval = 60000;
    C->StartUpdateWaitThread();
    const auto Start = std::chrono::steady_clock::now();
    // The wait has a long interval ahead of it. Stop must wake it instead of sitting the interval
    // out, and the unchanged connection count shows that being woken does not trigger the check.
    C->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(1));
    EXPECT_EQ(Stub.Connections(), 1);
}

} // namespace
