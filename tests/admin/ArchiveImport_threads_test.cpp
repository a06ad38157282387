// The file import's worker against the main thread's count of answers: the import is over exactly
// once, after the worker has sent its last file and the last expected answer came, however early
// the server answers and with two answers for an H1 file that also updates D1. The files' table
// reads what went out from the request log of a demo peer.

#include "admin/LoadArchiveThread.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/EventPump.h"
#include "e2e/Session_fixture.h"
#include "platform/StableFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TApplicationFirst {
    TApplicationFirst() {
        if (!QApplication::instance()) {
            static int Argc = 1;
            static char Name[] = "test_admin";
            static char* Argv[] = {Name, nullptr};
            new QApplication(Argc, Argv);
        }
    }
};

void Write(const QString& Path, const QByteArray& Content) {
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Content);
}

class ArchiveImportThreads : public ::testing::Test, public TApplicationFirst {
protected:
    ArchiveImportThreads() {
        const QByteArray Bars = "2024.03.04,10:00,1.10000,1.10100,1.09900,1.10050,120\n"
                                "2024.03.04,11:00,1.10050,1.10200,1.10000,1.10150,80\n";
        // Many files so the worker is still sending while answers come in.
        for (int I = 0; I < 20; ++I) {
            const QString Symbol = QStringLiteral("SYM%1").arg(QChar('A' + I));
            Job.SymbolDigits.insert(Symbol, 5);
            Job.Symbols << Symbol;
            Write(Dir.filePath(Symbol + QStringLiteral("60.csv")), Bars);
            Write(Dir.filePath(Symbol + QStringLiteral("15.CSV")), Bars);
        }
        // Not taken: an unknown symbol, a number that is no timeframe.
        Write(Dir.filePath(QStringLiteral("OTHER60.csv")), Bars);
        Write(Dir.filePath(QStringLiteral("SYMA5.csv")), Bars);
        Job.Folder = Dir.path();
        Job.PeriodCodes = {cPeriodM15, cPeriodH1};
        Job.D1FromH1 = true;
        Job.TimeDifference = 2;
        Job.StartDate = 45355; // 2024.03.04
        Job.FinishDate = 45356;
        Job.SettleMs = 50;
        Job.StableMs = 100;
    }

    // Runs an import; the server answers each request at once (Immediate) or after the worker
    // finished. Returns how often the import ended.
    int Run(bool Immediate) {
        QObject Context;
        TArchiveImportProgress Progress;
        Progress.Start();
        int Ends = 0;
        bool WorkerDone = false;
        int Pending = 0;
        auto End = [&] {
            ++Ends;
            // Ending means every answer of every request sent is in.
            EXPECT_TRUE(WorkerDone);
            EXPECT_EQ(Progress.Answers(), Progress.Expected());
        };
        auto AnswerOne = [&] {
            if (Progress.Answer())
                End();
        };
        TArchiveImportEvents Events;
        Events.ProgressMaximum = [](int) {};
        Events.ProgressGrow = [](int) {};
        Events.Log = [&](const QString& Line) { Logs << Line; };
        Events.LogMessage = [&](const QString& Symbol, int, const QString& Text) { Logs << Symbol + Text; };
        Events.AskMissingFiles = [&](const QStringList&) { ADD_FAILURE() << "no file is missing"; };
        Events.Send = [&](const TArchiveFileRequest& Request) {
            Sent << Request;
            Progress.Sent(Request.Answers);
            for (int I = 0; I < Request.Answers; ++I) {
                if (Immediate)
                    AnswerOne();
                else
                    ++Pending;
            }
        };
        Events.Finished = [&](bool Cancelled) {
            EXPECT_FALSE(Cancelled);
            WorkerDone = true;
            if (Progress.SenderFinished())
                End();
            for (; Pending > 0; --Pending)
                QTimer::singleShot(0, &Context, AnswerOne);
        };
        {
            TLoadArchiveFromFileThread Worker(&Context, Job, Events);
            QElapsedTimer Clock;
            Clock.start();
            while ((!WorkerDone || Progress.Running()) && Clock.elapsed() < 20000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QApplication::processEvents();
        return Ends;
    }

    QTemporaryDir Dir;
    TArchiveImportJob Job;
    QList<TArchiveFileRequest> Sent;
    QStringList Logs;
};

TEST_F(ArchiveImportThreads, TheImportEndsOnceAfterTheLastAnswerOfTheLastFile) {
    for (bool Immediate : {true, false}) {
        Sent.clear();
        Logs.clear();
        EXPECT_EQ(Run(Immediate), 1) << Immediate;
        ASSERT_EQ(Sent.size(), 40) << Logs.join('\n').toStdString();
        int H1 = 0;
        for (const TArchiveFileRequest& R : Sent) {
            EXPECT_EQ(R.Answers, R.Minutes == 60 ? 2 : 1);
            H1 += R.Minutes == 60 ? 1 : 0;
            // Each file's start is its own.
            EXPECT_DOUBLE_EQ(R.StartDate, R.Bars.last().DateTime) << R.Symbol.toStdString();
        }
        EXPECT_EQ(H1, 20);
    }
}

// A language change on the main thread while the worker reads: the worker tells every file and its
// summary in the words in force when it started, and reads none of the captions the change
// rewrites (the thread tree shows any such read as a race).
TEST_F(ArchiveImportThreads, ALanguageChangeWhileTheWorkerRunsLeavesItsWordsAlone) {
    QTemporaryDir Program;
    QDir(Program.path()).mkpath(QStringLiteral("Languages"));
    {
        QByteArray Bytes("\xEF\xBB\xBF");
        for (const auto& [Key, Text] :
             {std::pair("cQDInvalidDataFormat", "Ungültiges Datenformat."),
              std::pair("cUAFFileLine", " %s, Zeile %s: %s"), std::pair("cUAFNotABar", "kein Balken"),
              std::pair("cQDFileNotFound", "Datei fehlt"),
              std::pair("cUAFFilesSummary", "Dateien gesendet: %s, abgelehnt: %s. Zeilen: %s, %s.")})
            Bytes += QByteArray(Key) + "=\r\n=" + QByteArray(Text) + "\r\n";
        Write(QDir(Program.path()).filePath(QStringLiteral("Languages/de.ulng")), Bytes);
    }
    SetProgramFolder(Program.path());
    struct TEnglishAgain {
        ~TEnglishAgain() {
            LoadLanguage(QStringLiteral("default"));
            SetProgramFolder(QString());
        }
    } EnglishAgain;
    LoadLanguage(QStringLiteral("default"));
    const QString English = cQDInvalidDataFormat;
    // Every file of the fixture's folder refused at its first line.
    for (const QString& Name : QDir(Dir.path()).entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")}))
        Write(Dir.filePath(Name), "garbage\n");
    Job.SettleMs = 5;
    Job.StableMs = 20;

    QObject Context;
    bool Done = false;
    QStringList Told;
    TArchiveImportEvents Events;
    Events.ProgressMaximum = [](int) {};
    Events.ProgressGrow = [](int) {};
    Events.Log = [&](const QString& Line) { Told << Line; };
    Events.LogMessage = [&](const QString&, int, const QString& Text) { Told << Text; };
    Events.AskMissingFiles = [&](const QStringList&) { ADD_FAILURE() << "no file is missing"; };
    Events.Send = [&](const TArchiveFileRequest&) { ADD_FAILURE() << "no file goes"; };
    Events.Finished = [&](bool) { Done = true; };
    int Changes = 0;
    {
        TLoadArchiveFromFileThread Worker(&Context, Job, Events);
        QElapsedTimer Clock;
        Clock.start();
        // The language goes back and forth for as long as the worker runs.
        while (!Done && Clock.elapsed() < 20000) {
            LoadLanguage(++Changes % 2 ? QStringLiteral("de") : QStringLiteral("default"));
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    ASSERT_TRUE(Done);
    EXPECT_GT(Changes, 2);
    const QStringList Files = Told.filter(QStringLiteral(".csv"), Qt::CaseInsensitive);
    EXPECT_EQ(Files.size(), 40) << Told.join('\n').toStdString();
    for (const QString& Line : Files) {
        EXPECT_TRUE(Line.contains(English)) << Line.toStdString();
        EXPECT_TRUE(Line.contains(QStringLiteral("line 1: not a bar"))) << Line.toStdString();
    }
    ASSERT_FALSE(Told.isEmpty());
    EXPECT_TRUE(Told.last().startsWith(QStringLiteral("Files sent: 0, refused: 40.")))
        << Told.last().toStdString();
}

// One import of a folder, each request answered at once: the requests the worker made (one per
// file sent) and the log lines.
struct TImport {
    QList<TArchiveFileRequest> Sent;
    QStringList Logs;
    // Of each file sent, read again after its answer: the bars sent, and whether it changed.
    QList<std::pair<int, bool>> Checked;
};
// Send, when given, puts each request on the wire as the import window does.
TImport ImportFolder(const TArchiveImportJob& Job, const std::function<void()>& WhileRunning = {},
                     const std::function<void(const TArchiveFileRequest&)>& Send = {}) {
    TImport Result;
    QObject Context;
    bool Done = false;
    TLoadArchiveFromFileThread* Running = nullptr;
    TArchiveImportEvents Events;
    Events.ProgressMaximum = [](int) {};
    Events.ProgressGrow = [](int) {};
    Events.Log = [&](const QString& Line) { Result.Logs << Line; };
    Events.LogMessage = [&](const QString& Symbol, int, const QString& Text) { Result.Logs << Symbol + QLatin1Char(' ') + Text; };
    Events.AskMissingFiles = [&](const QStringList&) { ADD_FAILURE() << "no file is missing"; };
    Events.Send = [&](const TArchiveFileRequest& Request) {
        Result.Sent << Request;
        if (Send)
            Send(Request);
        Running->Answered(Request.FileName);
    };
    Events.Checked = [&](const QString&, int Bars, bool Changed) { Result.Checked.append({Bars, Changed}); };
    Events.Finished = [&](bool) { Done = true; };
    TLoadArchiveFromFileThread Worker(&Context, Job, Events);
    Running = &Worker;
    if (WhileRunning)
        WhileRunning();
    QElapsedTimer Clock;
    Clock.start();
    // Every file sent is read again after its answer, also once the worker sent its last.
    while ((!Done || Result.Checked.size() < Result.Sent.size()) && Clock.elapsed() < 40000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(Done);
    EXPECT_EQ(Result.Checked.size(), Result.Sent.size());
    return Result;
}

class ArchiveFileImport : public ::testing::Test, public TApplicationFirst {
protected:
    ArchiveFileImport() {
        Job.Folder = Dir.path();
        Job.SymbolDigits.insert(QStringLiteral("EURUSD"), 5);
        Job.Symbols << QStringLiteral("EURUSD");
        Job.PeriodCodes = {cPeriodH1};
        Job.StartDate = 45355; // 2024.03.04
        Job.FinishDate = 45357;
        Job.StableMs = 200;
    }
    static QByteArray Bar(int Hour) {
        return QStringLiteral("2024.03.04,%1:00,1.10000,1.10100,1.09900,1.10050,120\n").arg(Hour, 2, 10, QLatin1Char('0')).toLatin1();
    }
    QString File() const { return Dir.filePath(QStringLiteral("EURUSD60.csv")); }
    QTemporaryDir Dir;
    TArchiveImportJob Job;
};

// A demo peer the import's requests really reach, logged in, and its log of request 1114.
struct TArchivePeer {
    explicit TArchivePeer(const QString& LogPath) : PeerLogPath(LogPath) {
        Session.Connect();
        LoggedIn = Session.LoginAndLoad();
    }
    // The peer's log lines of request 1114, in order.
    QStringList Logged() const {
        QFile F(PeerLogPath);
        if (!F.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(F.readAll()).split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^1114 ")));
    }
    // Puts a request on the wire as the import window does.
    void Send(const TArchiveFileRequest& R) {
        Answers.push_back(&Session.Send([&](TServerInterAction& Link, TRequestAnswerHandler Handler) {
            Link.Manager_UpdateArchiveFromFile(R.Symbol, R.Minutes, R.D1FromH1, R.StartDate, R.FinishDate, R.Bars,
                                               Handler, mptHigh, 1);
        }));
    }
    bool AllAnswered() {
        return PumpUntil([&] {
            return std::all_of(Answers.begin(), Answers.end(), [](TSessionAnswer* A) { return A->Done; });
        });
    }

    TDemoPeer& Started() {
        EXPECT_TRUE(Peer.SetLogFile(PeerLogPath));
        Peer.SetQuoteInterval(1000);
        Peer.Start();
        return Peer;
    }

    const QString PeerLogPath;
    TDemoPeer Peer{TDemoOptions{.Seed = 1, .Accounts = 0, .PositionsPerAccount = 0}};
    TConsoleSession Session{Started()};
    bool LoggedIn = false;
    std::vector<TSessionAnswer*> Answers;
};

// A file with any bad line sends nothing: the log names the file, the line and why, once, and never
// says it was imported. A whole file goes in one request; one above the limit is refused. What went
// out is read from the request log of a demo peer the requests really reach.
TEST_F(ArchiveFileImport, AFileGoesWholeInOneRequestOrNotAtAll) {
    TArchivePeer Wire(Dir.filePath(QStringLiteral("peer.log")));
    ASSERT_TRUE(Wire.LoggedIn);
    auto Logged = [&] { return Wire.Logged(); };
    auto& Answers = Wire.Answers;
    auto Send = [&](const TArchiveFileRequest& R) { Wire.Send(R); };
    const QByteArray Good = Bar(1) + Bar(2) + Bar(3);
    struct TCase {
        const char* Name;
        QByteArray Text;
        int MaxBars;
        int Bars;     // sent in the one request; 0: nothing sent
        QString Told; // in the one log line about the file
    };
    const TCase Cases[] = {
        {"whole", Good, 3, 3, QString()},
        {"bad first line", "garbage\n" + Good, 3, 0, QStringLiteral("EURUSD60.csv, line 1: not a bar")},
        {"bad middle line", Bar(1) + "2024.03.04,02:00,1.1,x,1.0,1.1,1\n" + Bar(3), 3, 0,
         QStringLiteral("EURUSD60.csv, line 2: not a bar")},
        {"bad last line", Good + "2024.03.04,04:00,1.1\n", 3, 0,
         QStringLiteral("EURUSD60.csv, line 4: not a bar")},
        // At rest, a last line without its break is whole.
        {"at rest without a final line break", Good + Bar(4).chopped(1), 10, 4, QString()},
        {"exactly the limit", Good, 3, 3, QString()},
        {"one over the limit", Good + Bar(4), 3, 0, QStringLiteral("EURUSD60.csv: 4 bars, more than the 3")},
    };
    std::mutex JournalLock;
    QStringList Journal;
    SetLogSink([&](const QString& Text, const QString&, int, int) {
        std::lock_guard<std::mutex> Guard(JournalLock);
        if (Text.startsWith(QStringLiteral("Error while Reload acrchive from file: ")))
            Journal << Text;
    });
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        {
            std::lock_guard<std::mutex> Guard(JournalLock);
            Journal.clear();
        }
        {
            QFile F(File());
            ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write(C.Text);
        }
        Job.MaxBars = C.MaxBars;
        const int Before = int(Logged().size());
        Answers.clear();
        const TImport R = ImportFolder(Job, {}, Send);
        const QString Log = R.Logs.join(QLatin1Char('\n'));
        ASSERT_TRUE(Wire.AllAnswered());
        const QStringList OnWire = Logged().mid(Before);
        if (C.Bars > 0) {
            ASSERT_EQ(R.Sent.size(), 1) << Log.toStdString();
            // One request on the wire, carrying the file's bars, taken.
            ASSERT_EQ(OnWire.size(), 1);
            EXPECT_TRUE(OnWire[0].startsWith(QStringLiteral("1114 [EURUSD, 60, %1, ").arg(C.Bars)))
                << OnWire[0].toStdString();
            EXPECT_TRUE(OnWire[0].endsWith(QStringLiteral("] -> 162"))) << OnWire[0].toStdString();
        } else {
            EXPECT_TRUE(OnWire.isEmpty()) << OnWire.join('\n').toStdString();
            EXPECT_TRUE(R.Sent.isEmpty()) << Log.toStdString();
            EXPECT_EQ(R.Logs.filter(QStringLiteral("EURUSD60.csv")).size(), 1) << Log.toStdString();
            EXPECT_TRUE(Log.contains(C.Told)) << Log.toStdString();
            EXPECT_TRUE(Log.contains(cQDInvalidDataFormat)) << Log.toStdString();
        }
        EXPECT_FALSE(Log.contains(cUAFArchiveHasBeenImported));
        std::lock_guard<std::mutex> Guard(JournalLock);
        EXPECT_EQ(Journal.size(), C.Bars > 0 ? 0 : 1) << Journal.join('\n').toStdString();
        if (C.Bars == 0 && !Journal.isEmpty()) {
            EXPECT_TRUE(Journal.first().contains(C.Told)) << Journal.first().toStdString();
        }
    }
    SetLogSink({});
}

// A writer that pauses half-way through a line (300 ms, then 2 s) leaves a file that reads whole up
// to the pause ("...,120" cut to "...,1"): a content that ends inside a line is taken only once it
// held the longer bound, so the file goes whole, once, with the volume its writer wrote. A file
// rewritten every 100 ms with the same content is at rest whatever its time does.
TEST_F(ArchiveFileImport, AFileStillBeingWrittenIsReadOnceItHasComeToRest) {
    Job.SettleMs = cSettleMs;
    Job.StableMs = cStableFileMs;
    const QByteArray Whole = Bar(1) + Bar(2) + Bar(3);
    const qsizetype Cut = Whole.size() - 3; // inside the last volume
    for (int PauseMs : {300, 2000}) {
        SCOPED_TRACE(PauseMs);
        {
            QFile F(File());
            ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write(Whole.left(Cut));
        }
        std::thread Writer;
        const TImport R = ImportFolder(Job, [&] {
            Writer = std::thread([this, PauseMs, Whole, Cut] {
                std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
                QFile G(File());
                if (G.open(QIODevice::Append))
                    G.write(Whole.mid(Cut));
            });
        });
        Writer.join();
        ASSERT_EQ(R.Sent.size(), 1) << R.Logs.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(R.Sent[0].Bars.size(), 3);
        EXPECT_EQ(R.Sent[0].Bars[2].Volume, R.Sent[0].Bars[0].Volume);
    }
    // Rewritten in place every 100 ms, the same lines each time, the file empty for 30 ms of each
    // rewrite: taken once it held the longer bound, like any file of an import (a read that finds it
    // emptied for its rewrite does not start the bound again), not refused as still being written,
    // and not told as changed after its send however often it is found emptied.
    std::atomic<bool> Stop{false};
    std::atomic<int> Rewrites{0};
    std::thread Writer([&] {
        while (!Stop) {
            QFile G(File());
            if (G.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30)); // emptied for a while
                G.write(Whole);
            }
            G.close();
            ++Rewrites;
            std::this_thread::sleep_for(std::chrono::milliseconds(70));
        }
    });
    // The file as the first loop left it is untouched by its own time, and would be taken at once:
    // the import starts once the writer is at work.
    while (Rewrites == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QElapsedTimer Took;
    Took.start();
    const TImport R = ImportFolder(Job);
    const qint64 Ms = Took.elapsed();
    Stop = true;
    Writer.join();
    ASSERT_EQ(R.Sent.size(), 1) << R.Logs.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(R.Sent[0].Bars.size(), 3);
    EXPECT_EQ(R.Checked, (QList<std::pair<int, bool>>{{3, false}}));
    EXPECT_GE(Ms, cStableFileMs);
    EXPECT_LT(Ms, Job.StableWaitMs);
}

// Quote tools writing their file while the import runs, with the program's timings: a line every
// 500 ms with the import started mid-way, a pause of 500 ms after each line with the import started
// after its first, and one that goes on writing once its file was sent. A file goes to the server whole, in
// one request, once it held the longer bound; one that changed after it was sent is told so with
// the bars it held when read. What went out is read from the demo peer's request log.
TEST_F(ArchiveFileImport, AFileAToolIsWritingGoesWholeOrIsToldAsChanged) {
    Job.SettleMs = cSettleMs;
    Job.StableMs = cStableFileMs;
    Job.StableWaitMs = cKeepsChangingMs;
    TArchivePeer Wire(Dir.filePath(QStringLiteral("peer.log")));
    ASSERT_TRUE(Wire.LoggedIn);
    struct TRow {
        const char* Name;
        int Lines;
        int EveryMs;
        int ImportAfterMs; // from the tool's start
        bool WritesOnceSent;
        int Bars;     // in the one request
        bool Changed; // found changed once it was sent
    };
    const TRow Rows[] = {
        {"a line every 500 ms, the import started 1.2 s in", 12, 500, 1200, false, 12, false},
        {"a pause of 500 ms after each line", 8, 500, 100, false, 8, false},
        {"written on once its file was sent", 3, 0, 0, true, 3, true},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        QFile::remove(File());
        const int Before = int(Wire.Logged().size());
        std::atomic<bool> Stop{false};
        std::thread Tool([&] {
            QFile F(File());
            if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                return;
            for (int I = 0; I < Row.Lines && !Stop; ++I) {
                F.write(Bar(I));
                std::this_thread::sleep_for(std::chrono::milliseconds(Row.EveryMs));
            }
        });
        if (Row.ImportAfterMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(Row.ImportAfterMs));
        else if (Row.EveryMs == 0)
            Tool.join();
        const TImport R = ImportFolder(Job, {}, [&](const TArchiveFileRequest& Request) {
            Wire.Send(Request);
            if (Row.WritesOnceSent) {
                QFile F(File());
                if (F.open(QIODevice::Append))
                    F.write(Bar(Row.Lines));
            }
        });
        Stop = true;
        if (Tool.joinable())
            Tool.join();
        const QString Log = R.Logs.join(QLatin1Char('\n'));
        ASSERT_TRUE(Wire.AllAnswered());
        const QStringList OnWire = Wire.Logged().mid(Before);
        ASSERT_EQ(OnWire.size(), 1) << Log.toStdString();
        EXPECT_TRUE(OnWire[0].startsWith(QStringLiteral("1114 [EURUSD, 60, %1, ").arg(Row.Bars)))
            << OnWire[0].toStdString();
        ASSERT_EQ(R.Checked.size(), 1);
        EXPECT_EQ(R.Checked[0], std::make_pair(Row.Bars, Row.Changed));
    }
}

// Files the import cannot take whole are each told for what happened, never as a bad line or as a
// file not found: a named pipe cannot be read, a file that keeps changing is still being written.
TEST_F(ArchiveFileImport, AFileThatCannotBeTakenIsToldForWhatHappened) {
    Job.SettleMs = 50;
    Job.StableMs = 300;
    Job.StableWaitMs = 1500;
    struct TCase {
        const char* Name;
        std::function<bool()> Make;
        QString Told;
    };
    std::atomic<bool> Stop{false};
    std::thread Writer;
    const TCase Cases[] = {
        {"named pipe", [&] { return ::mkfifo(QFile::encodeName(File()).constData(), 0600) == 0; },
         cUAFFileNotRead + QStringLiteral(" EURUSD60.csv: it is a named pipe, not a file")},
        {"still being written",
         [&] {
             Stop = false;
             Writer = std::thread([&] {
                 QFile F(File());
                 if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                     return;
                 for (int I = 0; !Stop; I = (I + 1) % 24) {
                     F.write(Bar(I));
                     std::this_thread::sleep_for(std::chrono::milliseconds(40));
                 }
             });
             return PumpUntil([&] { return QFileInfo(File()).size() > 0; });
         },
         cUAFFileStillWritten + QStringLiteral(" EURUSD60.csv: it kept changing for 1 s")},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        QFile::remove(File());
        ASSERT_TRUE(C.Make());
        const TImport R = ImportFolder(Job);
        Stop = true;
        if (Writer.joinable())
            Writer.join();
        const QString Log = R.Logs.join(QLatin1Char('\n'));
        EXPECT_TRUE(R.Sent.isEmpty()) << Log.toStdString();
        EXPECT_TRUE(Log.contains(C.Told)) << Log.toStdString();
        EXPECT_FALSE(Log.contains(cQDInvalidDataFormat)) << Log.toStdString();
        EXPECT_FALSE(Log.contains(cQDFileNotFound)) << Log.toStdString();
    }
}

// The descriptors of this process open on Path.
int OpenOn(const QString& Path) {
    int Count = 0;
    const QFileInfo Target(Path);
    for (const QFileInfo& Fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        Count += Fd.symLinkTarget() == Target.absoluteFilePath() ? 1 : 0;
    return Count;
}

// A read that never ends (a pipe whose writer never writes stands for a stalled share): the worker
// reading it is let go at once, and is not waited for.
TEST_F(ArchiveFileImport, AWorkerBlockedInAReadIsLetGoAtOnce) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(File()).constData(), 0600), 0);
    const int Writer = ::open(QFile::encodeName(File()).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(Writer, 0);
    Job.ReadAnyKind = true;
    Job.ReadBoundMs = 120000;
    QObject Context;
    TArchiveImportEvents Events;
    Events.ProgressMaximum = [](int) {};
    Events.Log = [](const QString&) {};
    Events.Finished = [](bool) {};
    auto Worker = std::make_unique<TLoadArchiveFromFileThread>(&Context, Job, Events);
    // Blocked: a reader holds the pipe open besides the writer.
    ASSERT_TRUE(PumpUntil([&] { return OpenOn(File()) >= 2; }));
    QElapsedTimer Clock;
    Clock.start();
    Worker.reset();
    EXPECT_LT(Clock.elapsed(), 2000);
    ::close(Writer);
}

TEST(ArchiveImportProgress, EndsWhenTheSenderIsDoneAndEveryAnswerIsIn) {
    TArchiveImportProgress P;
    P.Start();
    P.Sent(2);
    EXPECT_FALSE(P.Answer());
    EXPECT_FALSE(P.Answer()); // answers equal the requests so far, but more may come
    P.Sent(1);
    EXPECT_FALSE(P.SenderFinished());
    EXPECT_TRUE(P.Answer());
    EXPECT_FALSE(P.Answer()); // a late answer ends nothing again
    P.Start();
    EXPECT_TRUE(P.SenderFinished()); // nothing sent: over at once
}

} // namespace
