/*
 * Plays the server side of the update protocol on a thread of its own and supplies the
 * surroundings an update client needs in a test. The stub takes one connection at a time, records
 * its bytes under a lock and answers from the script. The recorder's hooks stand in for the user
 * interface and the process list, and the program folder gives the client files to replace.
 * Because hooks and main-thread calls need a running event loop, client work goes to a worker
 * while the main thread pumps events, and cancelled calls are resumed before the next run.
 */
#include "services/UpdateService_fixture.h"

#include "ClientLayer/LogUnit.h"
#include "platform/MainThreadCall.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

// The application is built on the first call and kept for the rest of the process. QApplication
// holds on to the argument count and array, hence the statics, and the platform variable must be
// set before the constructor reads it.
QApplication& ServicesApp() {
    static int Argc = 1;
    static char Name[] = "test_services";
    static char* Argv[] = {Name, nullptr};
    static QApplication* App = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(Argc, Argv);
    }();
    ResumeMainThreadCalls();
    return *App;
}

// The unsigned cast keeps the shifts well defined for negative values. 258 gives 00 00 01 02, and
// -1 gives four FF bytes.
QByteArray Be32(qint32 Value) {
    QByteArray B(4, '\0');
    for (int I = 0; I < 4; ++I)
        B[I] = char((quint32(Value) >> (24 - 8 * I)) & 0xFF);
    return B;
}

QByteArray Be64(qint64 Value) {
    return Be32(qint32(quint64(Value) >> 32)) + Be32(qint32(quint64(Value) & 0xFFFFFFFFu));
}

// --- The stub ---

TUpdateServiceStub::TUpdateServiceStub(TUpdateServiceScript Script) : FScript(std::move(Script)) {
    // Started in the body, when the members Run uses are already constructed.
    FThread = std::thread([this] { Run(); });
}

// The flag ends the loop in Run; the join must come before the members go, since the thread still
// uses them.
TUpdateServiceStub::~TUpdateServiceStub() {
    FStop = true;
    FThread.join();
}

QList<QByteArray> TUpdateServiceStub::Requests() const {
    std::lock_guard<std::mutex> Hold(FLock);
    return FRequests;
}

int TUpdateServiceStub::Connections() const {
    std::lock_guard<std::mutex> Hold(FLock);
    return int(FRequests.size());
}

void TUpdateServiceStub::Run() {
    while (!FStop) {
        const int Fd = FListener.Accept(50);
        if (Fd < 0)
            continue;
        {
            // The empty entry goes in before Serve, whose reads append to the last one. A
            // connection that sends nothing is therefore still counted.
            std::lock_guard<std::mutex> Hold(FLock);
            FRequests << QByteArray();
        }
        Serve(Fd);
        ::shutdown(Fd, SHUT_RDWR);
        ::close(Fd);
    }
}

namespace {
// Fewer than four bytes give -1, which Serve takes as an unknown command and so ends the
// connection.
qint32 FromBe32(const QByteArray& B) {
    if (B.size() < 4)
        return -1;
    quint32 V = 0;
    for (int I = 0; I < 4; ++I)
        V = (V << 8) | quint8(B[I]);
    return qint32(V);
}
} // namespace

void TUpdateServiceStub::Serve(int Fd) {
    // The lock is taken after the read, so Requests() is not held up while the stub waits for the
    // client.
    const auto Take = [&](int Count) {
        const QByteArray B = ReadExactly(Fd, Count, 3000);
        std::lock_guard<std::mutex> Hold(FLock);
        FRequests.last() += B;
        return B;
    };
    // The routing line.
    QByteArray Line;
    // Read byte by byte so that nothing of the command behind the line is swallowed. A line
    // without an end is given up after 65 bytes.
    for (;;) {
        const QByteArray C = Take(1);
        if (C.isEmpty())
            return;
        Line += C;
        if (C[0] == '\n' || Line.size() > 64)
            break;
    }
    // A list request may be followed by another command on the same connection, while the file
    // request ends it.
    for (;;) {
        const qint32 Command = FromBe32(Take(4));
        if (Command == 1) {
            Take(4);
            if (FScript.CloseAfterListRequest)
                return;
            if (FScript.RawListAnswer) {
                WriteAll(Fd, *FScript.RawListAnswer);
                return;
            }
            // Layout: the count, then for each entry version, client path and minimum version with
            // their differing line ends and the path as a number, and the status last.
            QByteArray A = Be32(qint32(FScript.Entries.size()));
            for (const TUpdateFileInfo& E : FScript.Entries)
                A += E.Version.toUtf8() + "\r\n" + E.ClientPath.toUtf8() + "\n" + E.MinVersion.toUtf8() + "\r\n" +
                     Be32(E.Path.toInt());
            A += Be32(FScript.Status);
            WriteAll(Fd, A);
        } else if (Command == 2) {
            Take(4);
            const qint32 Count = FromBe32(Take(4));
            // The bounds keep a broken count from asking for a huge or negative read; a count of 3
            // reads 12 bytes.
            if (Count > 0 && Count < 10000)
                Take(4 * Count);
            // Adds up announced sizes, not real ones: 5 bytes of data announced as 100 count as
            // 100, so the total agrees with the file headers unless the script overrides it.
            qint64 Sum = 0;
            for (const TStubFile& F : FScript.Files)
                Sum += F.Size.value_or(F.Data.size());
            WriteAll(Fd, Be32(FScript.FileCount.value_or(qint32(FScript.Files.size()))) +
                             Be64(FScript.Total.value_or(Sum)));
            for (const TStubFile& F : FScript.Files) {
                WriteAll(Fd, F.Name + "\r\n" + Be64(F.Size.value_or(F.Data.size())));
                // 2500 bytes go out as 1024, 1024 and 452. FStop is checked before each piece so
                // that a slow script does not delay the destructor.
                for (int At = 0; At < F.Data.size() && !FStop; At += 1024) {
                    WriteAll(Fd, F.Data.mid(At, 1024));
                    if (FScript.ChunkDelayMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(FScript.ChunkDelayMs));
                }
            }
            // The client disconnects.
            ReadExactly(Fd, 1, 3000);
            return;
        } else {
            return;
        }
    }
}

// --- Log ---

TUpdateLog::TUpdateLog() {
    SetLogSink([this](const QString& Text, const QString&, int, int) {
        std::lock_guard<std::mutex> Hold(FLock);
        FLines << Text;
    });
}

TUpdateLog::~TUpdateLog() {
    // The sink holds a pointer to this object and must be gone before the lock and the lines are.
    SetLogSink(nullptr);
}

QStringList TUpdateLog::Lines() const {
    std::lock_guard<std::mutex> Hold(FLock);
    return FLines;
}

bool TUpdateLog::Contains(const QString& Part) const {
    for (const QString& L : Lines())
        if (L.contains(Part))
            return true;
    return false;
}

// --- Recorder ---

TAutoUpdateHooks TUpdateRecorder::Hooks() {
    // The hooks point back to the recorder, which has to outlive the client that holds them.
    TAutoUpdateHooks H;
    H.Progress = [this](qint64 Total, qint64 Counted) {
        std::lock_guard<std::mutex> Hold(Lock);
        Progress << qMakePair(Total, Counted);
    };
    H.AskQuestion = [this](const QString&, std::function<void(bool)> Answer) {
        ++Questions;
        // The parameter hides the member of the same name, so this-> picks the scripted answer. It
        // is given at once, within the call.
        Answer(this->Answer);
    };
    H.CloseMainWindow = [this] { ++Closes; };
    H.StartProcess = [this](const QString&, const QStringList& Arguments) -> qint64 {
        std::lock_guard<std::mutex> Hold(Lock);
        Started << Arguments;
        return 0x3FFFFFF0; // no such process: the companion counts as ended
    };
    return H;
}

QList<QStringList> TUpdateRecorder::Starts() {
    std::lock_guard<std::mutex> Hold(Lock);
    return Started;
}

// --- Program folder ---

TProgramFolder::TProgramFolder() {
    FRoot = QDir::temp().filePath(QStringLiteral("kelm-update-test-%1-%2")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QDateTime::currentMSecsSinceEpoch()));
    Folder = FRoot + QStringLiteral("/app/");
    WorkFolder = FRoot + QStringLiteral("/work");
    QDir().mkpath(Folder);
    // Write builds on Folder, so it can only run once that is set.
    Write(QStringLiteral("kelm-manager"), "the console");
}

TProgramFolder::~TProgramFolder() {
    QDir(FRoot).removeRecursively();
}

// Only names the paths; the helper and the work folder are not created here. The fixed zone keeps
// time results independent of the machine.
TAutoUpdatePaths TProgramFolder::Paths(const QString& Version) const {
    TAutoUpdatePaths P;
    P.ProgramFile = Folder + QStringLiteral("kelm-manager");
    P.ProgramFolder = Folder;
    P.ProgramVersion = Version;
    P.HelperProgram = Folder + QStringLiteral("kelm-update-helper");
    P.WorkFolder = WorkFolder;
    P.Zone = QTimeZone(QByteArrayLiteral("Europe/Berlin"));
    return P;
}

void TProgramFolder::Write(const QString& Name, const QByteArray& Data) const {
    QDir().mkpath(QFileInfo(Folder + Name).absolutePath());
    QFile F(Folder + Name);
    F.open(QIODevice::WriteOnly);
    F.write(Data);
}

// A missing file reads as empty, just like an empty one; Exists tells them apart.
QByteArray TProgramFolder::Read(const QString& Name) const {
    QFile F(Folder + Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

bool TProgramFolder::Exists(const QString& Name) const {
    return QFileInfo::exists(Folder + Name);
}

// ReadWrite keeps the content, and setFileTime needs an open file. Call it after Write, which
// would set a new time.
void TProgramFolder::Touch(const QString& Name, const QDateTime& Utc) const {
    QFile F(Folder + Name);
    F.open(QIODevice::ReadWrite);
    F.setFileTime(Utc, QFileDevice::FileModificationTime);
}

// --- Pumping ---

bool RunPumping(const std::function<void()>& Work, int TimeoutMs) {
    std::atomic<bool> Done{false};
    std::thread T([&] {
        Work();
        Done = true;
    });
    const bool Ended = PumpUntil([&] { return Done.load(); }, TimeoutMs);
    // Cancelled before the join: the main thread no longer pumps there, so a worker waiting for a
    // main-thread call would block it for good.
    if (!Ended)
        CancelMainThreadCalls();
    // Joined even after a timeout, because the thread refers to locals of this function.
    T.join();
    ResumeMainThreadCalls();
    return Ended;
}

bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs) {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    // One more round delivers events posted just before Done() became true.
    QCoreApplication::processEvents();
    return true;
}
