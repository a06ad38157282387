#pragma once

// The update client (TAutoUpdateClient): asks the update service on the trade server's host for its
// list of files, compares it with the program's own files, downloads what differs next to them as
// ".tmp" copies and hands them to the companion program (kelm-update-helper), which replaces them
// once the console has ended.
//
// Two checks: the critical check, run by the connection thread before it connects (the manager
// must update or work offline when the console is older than the service's minimum or newer than
// its version), and the regular check, run once on the wait thread 60 s after a connection attempt.
// A check runs on the thread that asks for it; only one runs at a time.
//
// The delivery is plain TCP and unauthenticated: what arrives is bounded (counts, line lengths,
// sizes) and confined to the program's folder, but an update is only as trustworthy as the link
// to the server.

#include "connections/login/ConnectionThread.h" // IAutoUpdateClient
#include "platform/MainThreadCall.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

class QObject;
class QWidget;
class TTCPClient;
struct TCriticalAnswer;

// One entry of the service's list.
struct TUpdateFileInfo {
    QString Version;    // four dot-separated numbers for the program, else "dd.mm.yyyy hh:nn:ss"
    QString Path;       // an Int32 of the service as decimal text (not used)
    QString ClientPath; // relative to the program's folder
    QString MinVersion; // the program: the lowest version the server accepts
};

// No connection to the update service.
class ECouldNotConnect : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The service closed the connection after the request for the list.
class EApplicationUpdateIsNotSupported : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The service's answer broke the protocol or its bounds.
class EUpdateProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TReportMode : std::uint8_t { rmNone, rmDetail };
enum TRestartApplication : std::uint8_t { raNotRestart, raRestart };
enum TTryUpdate : std::uint8_t { tuOne, tuAlways };

// True when Version1 is lower than Version2: four dot-separated numbers compared as integers, major
// first; a missing part is 0. A part that is not a number raises std::invalid_argument.
bool VersionComparison(const QString& Version1, const QString& Version2);
// The four parts of a version, padded with zeros ("0.1.0" gives "0.1.0.0").
QString FourPartVersion(const QString& Version);
// The date text of a file's last write: its time in Zone's standard time (the zone's offset on
// 01.01.2000 12:00:00), "dd.MM.yyyy hh:mm:ss". Raises std::runtime_error for a missing file.
QString GetFileDateValue(const QString& FileName, const QTimeZone& Zone = QTimeZone::systemTimeZone());
// The date text parsed in that fixed format into UTC (the zone's offset as above); invalid when the
// text does not parse.
QDateTime UpdateDateToUtc(const QString& DateText, const QTimeZone& Zone = QTimeZone::systemTimeZone());
// A name the update service may use for a file: relative, no "..", ".", empty part, backslash,
// colon or NUL, at most 255 bytes a part and 1024 in all.
bool IsSafeClientPath(const QString& ClientPath);

// The lines the companion left in ReportFile, which is removed; empty when there is none.
QStringList TakeUpdateReport(const QString& ReportFile);

// The fixed places of the program, taken at start-up.
struct TAutoUpdatePaths {
    QString ProgramFile;    // the console's full path
    QString ProgramFolder;  // with a trailing "/"
    QString ProgramVersion; // four numbers
    QString HelperProgram;  // kelm-update-helper beside the console
    // The private folder (0700) of the queue file; made on first use when empty.
    QString WorkFolder;
    // Where the companion leaves a line when a hand-over failed; read at the next start
    // (TakeUpdateReport). Empty: no report.
    QString ReportFile;
    // The date texts' time zone.
    QTimeZone Zone = QTimeZone::systemTimeZone();
    // The running program's places (QCoreApplication's file path and version).
    static TAutoUpdatePaths OfThisProgram();
};

// What the client needs of the main thread. Every hook runs on the main thread; any may be empty.
struct TAutoUpdateHooks {
    // Progress of a download: Total and the bytes counted so far; -1, -1 when it ends or stops.
    // Posted (queued), never waited for.
    std::function<void(qint64 Total, qint64 Counted)> Progress;
    // The modal question "Would you like to download new version?" (OK and Cancel); Answer is called
    // once, on the main thread.
    std::function<void(const QString& Text, std::function<void(bool Ok)> Answer)> AskQuestion;
    // Closes the console's main window (posted).
    std::function<void()> CloseMainWindow;
    // The owner of the critical update window.
    std::function<QWidget*()> Owner;
    // Whether the main window exists (the regular check runs only then).
    std::function<bool()> MainFormExists;
    // Starts a program detached; its process ID, or 0 when it did not start. Any thread.
    std::function<qint64(const QString& Program, const QStringList& Arguments)> StartProcess;
};

class TAutoUpdateClient : public IAutoUpdateClient {
public:
    static constexpr int cDefaultPort = 22;
    static constexpr int cConnectTimeout = 5000;
    static constexpr int cReadTimeout = 15000;
    static constexpr int cCheckInterval = 60000;
    static constexpr int cPollMs = 100;
    static constexpr int cChunk = 1024;
    // Bounds of what the service may send.
    static constexpr std::int32_t cMaxEntries = 4096;
    static constexpr int cMaxLine = 4096;
    static constexpr qint64 cMaxFileSize = qint64(256) << 20;
    static constexpr qint64 cMaxTotal = qint64(1) << 30;
    static constexpr char cQueueFileName[] = "UpgraderQueue.txt";

    // Main thread: the client posts its main-thread work to an object made here.
    explicit TAutoUpdateClient(TAutoUpdatePaths Paths = TAutoUpdatePaths::OfThisProgram(),
                               TAutoUpdateHooks Hooks = {});
    // Stops and joins everything (Stop()).
    ~TAutoUpdateClient() override;
    TAutoUpdateClient(const TAutoUpdateClient&) = delete;
    TAutoUpdateClient& operator=(const TAutoUpdateClient&) = delete;

    // --- Settings (any thread) ---
    void SetAddress(const QString& Value) override;
    QString Address() const;
    // The port of the next check; ResetPort goes back to the component's own Port.
    void SetPort(int Value) override { FPort = Value; }
    void ResetPort() override { FPort = FOwnPort.load(); }
    int Port() const { return FPort; }
    void SetOwnPort(int Value) { FOwnPort = Value, FPort = Value; }
    TUpdateMode UpdateMode() const override { return FUpdateMode; }
    void SetUpdateMode(TUpdateMode Value) override { FUpdateMode = Value; }
    void SetEnabled(bool Value) override { FEnabled = Value; }
    bool Enabled() const { return FEnabled; }
    // The routing line sent first on every connection ("CU"); set before the first check.
    QString QBXCUID = QStringLiteral("CU");
    std::int32_t UpdateApplication = 1;
    std::atomic<int> ConnectTimeout{cConnectTimeout};
    std::atomic<int> ReadTimeout{cReadTimeout};
    std::atomic<int> CheckInterval{cCheckInterval};
    TReportMode ReportMode = rmDetail;
    TRestartApplication RestartApplication = raNotRestart;
    TTryUpdate CountTryUpdate = tuOne;

    // --- State (any thread) ---
    bool Updating() const { return FUpdating; }
    bool Critical() const { return FCritical; }
    QStringList DownloadList() const;
    const TAutoUpdatePaths& Paths() const { return FPaths; }
    QString QueueFile() const;
    // The companion's process ID from the last start; 0: none.
    qint64 HelperProcessID() const { return FHelperPID; }

    // --- Checks ---
    // Connection thread: the critical check; true when the critical update window was shown (the
    // attempt then makes no connection). False at once while another check runs.
    bool CheckCriticalVersion() override;
    // Starts the wait after which UpdateEvent runs once (CheckInterval ms); a newer wait replaces an
    // older one.
    void StartUpdateWaitThread() override;
    // The wait thread: the regular check, when the main window exists.
    void UpdateEvent();
    // The regular check, on the calling thread (never the main thread). Files an earlier download
    // of this run left waiting for the console's end are handed over first (CheckUpdateBeforeRun):
    // the console closes to be started again on them, and nothing is downloaded.
    void Update();

    // --- Hand-over ---
    // Writes the queue file and starts the companion: "-1" restarts the console afterwards, "0" not.
    void RunUpdate(bool p_restartApplication);
    // The hand-over still pending from an earlier download of this run: handed over again with
    // the restart ("-1"; "True" when that companion did not start) and the console closed. Whether
    // there was one.
    bool CheckUpdateBeforeRun();
    // After a regular download: no further download, hand-over without restart.
    void Restart();

    // Shut-down (main thread): every wait and read under way ends at once, the critical update
    // window closes, the wait threads are joined. The client does nothing afterwards.
    void Stop();

    // Tests: the list and the fetch of one check.
    QList<TUpdateFileInfo> UpdateInfo() const;
    QList<int> UpdateArray() const;

private:
    bool BeginCheck();
    void EndCheck();
    void Log(const QString& Text) const;
    // Protocol steps 1-4 on a fresh connection; false when the status is not 1.
    std::shared_ptr<TTCPClient> OpenConnection();
    void CloseConnection();
    bool RequestList(TTCPClient& Client);
    bool GetFiles(TTCPClient& Client, const std::shared_ptr<TCriticalAnswer>& Answer);
    void CheckFiles();
    void CheckFilesForCritical();
    QString LocalValue(const TUpdateFileInfo& Entry) const;
    bool IsVersionEntry(const TUpdateFileInfo& Entry) const;
    bool RunCritical();
    void RunRegular();
    // Waits in steps of cPollMs until Done() or Stop(); false when stopped.
    bool WaitUntil(const std::function<bool()>& Done);
    void PostProgress(qint64 Total, qint64 Counted);
    void Post(std::function<void()> Call);
    void StartHelper(const QString& Flag);
    bool HelperRunning() const;
    bool EnsureWorkFolder();
    void RemoveWorkFolder();

    TAutoUpdatePaths FPaths;
    TAutoUpdateHooks FHooks;
    QObject* FContext = nullptr; // main thread; posted calls die with it
    TMainThreadCancelTokenPtr FToken = std::make_shared<TMainThreadCancelToken>();

    mutable std::mutex FLock; // Address, the download list, the received list, the connection
    QString FAddress;
    QStringList FDownloadList;
    QList<TUpdateFileInfo> FUpdateInfoArray;
    QList<int> FUpdateArray;
    std::shared_ptr<TTCPClient> FClient;
    std::shared_ptr<TCriticalAnswer> FCriticalAnswer; // the critical window's answer while it shows

    std::atomic<int> FOwnPort{cDefaultPort};
    std::atomic<int> FPort{cDefaultPort};
    std::atomic<TUpdateMode> FUpdateMode{umAuto};
    std::atomic<bool> FEnabled{false};
    std::atomic<bool> FUpdating{false};
    std::atomic<bool> FCritical{false};
    std::atomic<bool> FCrit{false};
    std::atomic<bool> FStopped{false};
    std::atomic<qint64> FHelperPID{0};
    bool FMadeWorkFolder = false; // under FLock

    std::mutex FWaitLock; // the waits and the wait threads
    std::condition_variable FWake;
    struct TWaitThread {
        std::thread Thread;
        std::atomic<bool> Done{false};
    };
    std::list<TWaitThread> FWaitThreads;
    std::uint64_t FWaitGeneration = 0;
};
