#pragma once

// The quote history import from a folder of files: the worker that reads the files, and the count
// that tells the window when the import is over. The worker works on a snapshot of the window's
// settings and of the symbols' digits; every request and every change to the window is posted to
// the main thread, which sends the request and counts the answers it expects. Once a file's answer
// came and the longer bound passed since its send, the worker reads the file once more: a file
// that changed after its bars went out is told so, never as imported. The import is over once the
// worker has finished sending, every expected answer came and every file sent was read again,
// never earlier.

#include "admin/ArchiveFile.h"

#include "ClientLayer/all_codes_Unit.h"
#include "model/Unit_QueryTypes.h"
#include "platform/FileRead.h"
#include "platform/StableFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QObject;

// The answers expected for the requests sent and the answers received, main thread only.
class TArchiveImportProgress {
public:
    void Start();
    // One more request whose server answers Answers times, and whose file is read again Checks
    // times after its answer.
    void Sent(int Answers, int Checks = 0) {
        FExpected += Answers;
        FChecksExpected += Checks;
    }
    // The worker sent its last request. True when this ends the import.
    bool SenderFinished();
    // One answer came. True when this ends the import.
    bool Answer();
    // The file of a request was read again. True when this ends the import.
    bool Checked();
    bool Running() const { return FRunning; }
    int Expected() const { return FExpected; }
    int Answers() const { return FAnswers; }

private:
    bool Check();
    bool FRunning = false;
    bool FSenderFinished = false;
    int FExpected = 0;
    int FAnswers = 0;
    int FChecksExpected = 0;
    int FChecks = 0;
};

// What the worker reads: the window's settings when the import started.
struct TArchiveImportJob {
    QString Folder;
    QStringList Symbols; // checked, model spelling
    QList<int> PeriodCodes; // checked timeframe codes
    bool D1FromH1 = false;
    int TimeDifference = 0; // hours added to the files' times
    TDateTime StartDate = 0;
    TDateTime FinishDate = 0;
    // Every model symbol's name with its digits.
    QHash<QString, int> SymbolDigits;
    // A file is taken once its content has held StableMs, whatever its last line (see
    // platform/StableFile.h): an import is not undone, so a writer's pause shorter than that never
    // sends a part of its file. One that does not come to rest within StableWaitMs is refused as
    // still being written. SettleMs paces the reads.
    int SettleMs = cSettleMs;
    int StableMs = cStableFileMs;
    int StableWaitMs = cKeepsChangingMs;
    // A file sent is read again once its answer came (Answered) and StableMs passed since its send;
    // without an answer, once this passed since it was handed over to be sent.
    int CheckWaitMs = 60000;
    // How long one read of a file may take: a read that does not end (a pipe, a stalled share) is
    // told as a file that cannot be read, and stopping never waits for it.
    int ReadBoundMs = 10000;
    // Tests: read what is not a plain file too (a pipe kept open without writing stands for a share
    // that stalls).
    bool ReadAnyKind = false;
    // The most bars one file may send (its one request).
    int MaxBars = 200000;
    // Whether a bar is trading time; none: every bar is. Called on the worker.
    std::function<bool(const QString& Symbol, int Minutes, TDateTime BarTime)> IsTradeTime;
};

// The texts the worker tells with. A language change rewrites the captions on the main thread while
// the worker runs: the worker is given copies, taken on the main thread when it starts.
struct TArchiveImportTexts {
    QString FileNotFound, FileStillWritten, FileNotRead, FileLine, UnsupportedFormat, InvalidDataFormat,
        NoDataForSelectedPeriod, TooManyBars, FilesSummary;
    ArchiveFile::TLineReasons Lines;
    // The captions in force. Main thread.
    static TArchiveImportTexts Current();
};

// One request 1114 as the worker made it: one file, whole.
struct TArchiveFileRequest {
    // The file's name in the folder: two files may hold one symbol and timeframe (EURUSD60.csv and
    // EURUSD60.CSV), each is a request of its own.
    QString FileName;
    QString Symbol;
    int Minutes = 0;
    bool D1FromH1 = false;
    TDateTime StartDate = 0;
    TDateTime FinishDate = 0;
    QList<Unit_QueryTypes::TArchiveQuote> Bars;
    // Answers the server gives: two for an H1 file that also updates D1.
    int Answers = 1;
};

// The worker's calls, each run on the main thread in the order made.
struct TArchiveImportEvents {
    std::function<void(int Maximum)> ProgressMaximum;
    std::function<void(int Growth)> ProgressGrow;
    // A line of the log, whole.
    std::function<void(const QString& Line)> Log;
    // AddLogMessage: symbol, timeframe code, text.
    std::function<void(const QString& Symbol, int PeriodCode, const QString& Text)> LogMessage;
    // The missing files; the answer (true: go on) goes back through Answer of the worker.
    std::function<void(const QStringList& Lines)> AskMissingFiles;
    std::function<void(const TArchiveFileRequest& Request)> Send;
    // The file of a request was read again after its answer: whether it still held what was sent,
    // and the bars sent. One per request sent, after Finished when the answer comes late.
    std::function<void(const QString& FileName, int Bars, bool Changed)> Checked;
    // The worker sent its last request. Cancelled: the user stopped at the missing-file question.
    std::function<void(bool Cancelled)> Finished;
};

class TLoadArchiveFromFileThread {
public:
    // Main thread. Starts at once, with the texts in force; the calls go to Context (dropped once it
    // is gone).
    TLoadArchiveFromFileThread(QObject* Context, TArchiveImportJob Job, TArchiveImportEvents Events);
    // Abandons and joins.
    ~TLoadArchiveFromFileThread();
    TLoadArchiveFromFileThread(const TLoadArchiveFromFileThread&) = delete;
    TLoadArchiveFromFileThread& operator=(const TLoadArchiveFromFileThread&) = delete;

    bool NeedTerminate() const;
    // No more files are sent; the files sent are still read again after their answers.
    void SetNeedTerminate();
    // Stops at once: nothing more is sent, read or told.
    void Abandon();
    // The answer to the missing-file question.
    void Answer(bool LoadFile);
    // Main thread: the first answer to the file came; it is read again once the longer bound passed
    // since its send.
    void Answered(const QString& FileName);

    // The files of the folder the import reads, in listing order.
    static QStringList ListFiles(const QString& Folder);

private:
    void Execute();
    void Post(std::function<void()> Call);
    QStringList CheckMissingFiles(const QStringList& Files) const;
    // The symbol and minutes of a file the import takes (its symbol and timeframe checked).
    bool IsFileSelected(const QString& FileName, QString& Symbol, int& Minutes) const;
    QString SymbolOf(const QString& Name) const;
    // Reads the file once it has come to rest; otherwise why not, in words.
    TRestRead ReadWhenStable(const QString& Path);
    // One read within the job's bound, given up once the import is abandoned, or stopped too when
    // UntilStopped.
    FileRead::TFileRead ReadFile(const QString& Path, bool UntilStopped) const;

    // A file sent, to be read again.
    struct TPendingCheck {
        QString Path, FileName, Symbol;
        int Minutes = 0;
        int Bars = 0;
        QByteArray Sent;
        std::int64_t HandedMs = 0;                         // handed to the main thread to send (steady clock)
        std::shared_ptr<std::atomic<std::int64_t>> SentMs; // set by the send; -1 before
        std::optional<std::int64_t> AnsweredMs;
    };
    // Reads again the files whose time came; with Wait, until none is left (or abandoned).
    void RunChecks(bool Wait);
    // Whether the file no longer holds what was sent: read until it holds that, or something else
    // that is not a rewrite caught half-way.
    bool ChangedSinceSent(const TPendingCheck& Check);

    QObject* FContext;
    const TArchiveImportJob FJob;
    const TArchiveImportTexts FTexts;
    const TArchiveImportEvents FEvents;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FNeedTerminate = false;
    bool FAbandoned = false;
    std::optional<bool> FLoadFile;
    std::vector<TPendingCheck> FChecks; // under FLock
    std::thread FThread;
};
