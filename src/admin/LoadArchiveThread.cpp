/*
 * Reads the CSV quote files of one folder on a worker thread and hands their bars to the main
 * thread, one request per file. Execute drives the run: it lists the files, asks about missing
 * ones, then for each selected file waits for it to come to rest, parses it and posts the send.
 * What was sent joins a list of pending checks, which RunChecks works off between files, during
 * pauses and at the end. The two threads share the stop flags, the answer to the question and that
 * list under one mutex, and a condition variable wakes the worker when they change. The import's
 * count is separate and takes no lock, so it must stay on the main thread.
 */
#include "admin/LoadArchiveThread.h"

#include "admin/ArchiveFile.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "platform/FileRead.h"
#include "platform/MainThreadCall.h"
#include "platform/PlatformTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>

// --- the count ---

void TArchiveImportProgress::Start() {
    *this = TArchiveImportProgress();
    // Set after the reset, which also clears it. Until then Answer and Checked return false and
    // count nothing.
    FRunning = true;
}

// With nothing sent both expected counts are 0, so this call itself ends the import.
bool TArchiveImportProgress::SenderFinished() {
    FSenderFinished = true;
    return Check();
}

// An answer that comes when no import runs is dropped here, so it cannot end anything or leave a
// count behind.
bool TArchiveImportProgress::Answer() {
    if (!FRunning)
        return false;
    ++FAnswers;
    return Check();
}

// Checks are counted apart from answers, since a file that answers twice is still read again once.
bool TArchiveImportProgress::Checked() {
    if (!FRunning)
        return false;
    ++FChecks;
    return Check();
}

// Two files sent as Sent(2, 1) and Sent(1, 1) expect 3 answers and 2 checks. With the sender
// finished, 3 answers and 1 check still give false; the second check gives true. The sender's flag
// is needed because the counts may already match between two files, while more are to come.
bool TArchiveImportProgress::Check() {
    if (!FRunning || !FSenderFinished || FAnswers < FExpected || FChecks < FChecksExpected)
        return false;
    // Clearing the flag here makes the end reported once: whatever comes later finds no import
    // running.
    FRunning = false;
    return true;
}

// --- the worker ---

TArchiveImportTexts TArchiveImportTexts::Current() {
    // The values fill the struct by position, in the order its fields are declared. All but the
    // last are strings, so a swapped pair would still compile and show the wrong text.
    return {cQDFileNotFound,
            cUAFFileStillWritten,
            cUAFFileNotRead,
            cUAFFileLine,
            cQDUnsupportedFormat,
            cQDInvalidDataFormat,
            cQDNoDataForSelectedPeriod,
            cUAFTooManyBars,
            cUAFFilesSummary,
            ArchiveFile::TLineReasons::Current()};
}

namespace {
// The steady clock does not jump when the system time is set, so differences between its values
// hold. Both threads take their times from here, which makes send, answer and due times
// comparable.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

TLoadArchiveFromFileThread::TLoadArchiveFromFileThread(QObject* Context, TArchiveImportJob Job,
                                                       TArchiveImportEvents Events)
    : FContext(Context), FJob(std::move(Job)), FTexts(TArchiveImportTexts::Current()),
      FEvents(std::move(Events)) {
    // Started in the body, not in the initialiser list: by now the mutex, the flags and the
    // pending list exist, and Execute uses them from its first steps.
    FThread = std::thread([this] { Execute(); });
}

TLoadArchiveFromFileThread::~TLoadArchiveFromFileThread() {
    Abandon();
    // Destroying a thread that is still joinable would end the program, and the worker uses this
    // object's members until it returns.
    if (FThread.joinable())
        FThread.join();
}

bool TLoadArchiveFromFileThread::NeedTerminate() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FNeedTerminate;
}

// The flag is changed under the lock so that a worker between testing its condition and going to
// sleep cannot miss the wake-up.
void TLoadArchiveFromFileThread::SetNeedTerminate() {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FNeedTerminate = true;
    }
    FWake.notify_all();
}

// Sets both flags, because some waits look at FNeedTerminate alone, such as the missing-file
// question and the pause between reads.
void TLoadArchiveFromFileThread::Abandon() {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FNeedTerminate = true;
        FAbandoned = true;
    }
    FWake.notify_all();
}

void TLoadArchiveFromFileThread::Answered(const QString& FileName) {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        // Marks one entry that has no answer yet. The second answer of an H1 file that also
        // updates D1 finds its entry marked or already taken out, and so does not move the time of
        // the check.
        for (TPendingCheck& Check : FChecks)
            if (!Check.AnsweredMs && Check.FileName == FileName) {
                Check.AnsweredMs = NowMs();
                break;
            }
    }
    FWake.notify_all();
}

// Runs without FLock held: ReadFile and the pause below both take it.
bool TLoadArchiveFromFileThread::ChangedSinceSent(const TPendingCheck& Check) {
    // A tool that rewrites its file in place with the same bars leaves it empty or in part for a
    // moment: such a read is read again, up to the longer bound.
    TContentRest Rest(FJob.StableMs);
    Rest.Seen(Check.Sent, Check.SentMs->load());
    for (;;) {
        // Read again even once stopped: only what was sent is checked.
        const FileRead::TFileRead Got = ReadFile(Check.Path, false);
        // A file that has been deleted or can no longer be read counts as changed, since it cannot
        // be shown to hold what was sent.
        if (!Got.Ok())
            return true;
        const QByteArray& Read = Got.Bytes;
        if (Rest.Seen(Read, NowMs()))
            return true;
        if (Read == Check.Sent)
            return false;
        std::unique_lock<std::mutex> Guard(FLock);
        if (FWake.wait_for(Guard, std::chrono::milliseconds(10), [this] { return FAbandoned; }))
            return true;
    }
}

// Called on the worker with FLock free. Each round takes the entry due first; only this method
// removes entries and only Execute adds them, both on the worker, while Answered may set an answer
// time in between.
void TLoadArchiveFromFileThread::RunChecks(bool Wait) {
    std::unique_lock<std::mutex> Guard(FLock);
    while (!FAbandoned && !FChecks.empty()) {
        const std::int64_t Now = NowMs();
        // Due: answered and the longer bound past its send (an answer comes after its send); or no
        // answer within CheckWaitMs of its handing over.
        auto DueAt = [this](const TPendingCheck& C) {
            // With StableMs 2000, a file sent at 1000 and answered at 1500 is due at max(1500,
            // 3000) = 3000. Handed over at 900 and not answered, with CheckWaitMs 60000, it is due
            // at 60900.
            return C.AnsweredMs ? std::max<std::int64_t>(*C.AnsweredMs, C.SentMs->load() + FJob.StableMs)
                                : C.HandedMs + FJob.CheckWaitMs;
        };
        auto Next = std::min_element(
            FChecks.begin(), FChecks.end(),
            [&](const TPendingCheck& A, const TPendingCheck& B) { return DueAt(A) < DueAt(B); });
        if (DueAt(*Next) > Now) {
            // Between files and in pauses the worker has other work, so it leaves what is not yet
            // due for a later call.
            if (!Wait)
                return;
            // An answer can bring a due time forward, so after any wake-up the loop works out the
            // earliest entry afresh.
            FWake.wait_for(Guard, std::chrono::milliseconds(DueAt(*Next) - Now));
            continue;
        }
        // Copied and taken out before the lock is released: reading may take long, and Answered
        // must be able to lock and walk the list meanwhile.
        const TPendingCheck Check = *Next;
        FChecks.erase(Next);
        Guard.unlock();
        const bool Changed = ChangedSinceSent(Check);
        if (Changed)
            LogMessage(QStringLiteral("Error while Reload acrchive from file: ") + Check.Path +
                           QStringLiteral(": the file changed after its %1 bars were sent").arg(Check.Bars),
                       QStringLiteral("Info"), 0);
        // The import may have been abandoned during the read; then no Checked call is posted.
        Guard.lock();
        if (FAbandoned)
            return;
        Guard.unlock();
        Post([E = FEvents, Check, Changed] {
            if (E.Checked)
                E.Checked(Check.FileName, Check.Bars, Changed);
        });
        Guard.lock();
    }
}

// The answer is stored, not just signalled, so it counts even if it comes before the worker starts
// to wait.
void TLoadArchiveFromFileThread::Answer(bool LoadFile) {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FLoadFile = LoadFile;
    }
    FWake.notify_all();
}

void TLoadArchiveFromFileThread::Post(std::function<void()> Call) {
    PostToContext(FContext, std::move(Call));
}

// Names match whatever their case, so .csv and .CSV are both listed. Hidden files are left out, as
// QDir lists them only on request. A folder that does not exist gives an empty list.
QStringList TLoadArchiveFromFileThread::ListFiles(const QString& Folder) {
    QStringList Result;
    const QFileInfoList Entries =
        // Pipes and unreadable files too: each is told why it is not read, not as a file not found.
        QDir(Folder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files | QDir::System,
                                   QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& Info : Entries)
        if (Info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0)
            Result << Info.fileName();
    return Result;
}

// Returns the model's own spelling, not the one passed in, or an empty string when no symbol
// matches. The hash finds exact keys only, hence the walk.
QString TLoadArchiveFromFileThread::SymbolOf(const QString& Name) const {
    for (auto It = FJob.SymbolDigits.cbegin(); It != FJob.SymbolDigits.cend(); ++It)
        if (It.key().compare(Name, Qt::CaseInsensitive) == 0)
            return It.key();
    return QString();
}

// EURUSD60.csv gives EURUSD and 60; eurusd60.csv finds the same symbol but fails the exact
// comparison at the end. Symbol and Minutes may be filled in even when the result is false, so use
// them only on true.
bool TLoadArchiveFromFileThread::IsFileSelected(const QString& FileName, QString& Symbol, int& Minutes) const {
    // Cuts at the last dot only, so a symbol with a dot in its name stays whole.
    const QString Base = QFileInfo(FileName).completeBaseName();
    if (!ArchiveFile::ParseArchiveFileName(
            Base, [this](const QString& Name) { return SymbolOf(Name); }, Symbol, Minutes))
        return false;
    // The file names the symbol exactly.
    return Base.startsWith(Symbol) && FJob.Symbols.contains(Symbol) &&
           FJob.PeriodCodes.contains(MinutesToPeriodCode(Minutes));
}

// Checks every pair of selected symbol and timeframe against the files the import would take. Two
// files for one pair count as one, and a file that IsFileSelected refuses leaves its pair missing.
QStringList TLoadArchiveFromFileThread::CheckMissingFiles(const QStringList& Files) const {
    std::set<std::pair<QString, int>> Present;
    for (const QString& File : Files) {
        QString Symbol;
        int Minutes = 0;
        if (IsFileSelected(File, Symbol, Minutes))
            Present.insert({Symbol, MinutesToPeriodCode(Minutes)});
    }
    QStringList Symbols = FJob.Symbols;
    Symbols.sort();
    QList<int> Periods = FJob.PeriodCodes;
    std::sort(Periods.begin(), Periods.end());
    QStringList Lines;
    const QString Missing = QStringLiteral(": ") + FTexts.FileNotFound;
    for (const QString& Symbol : Symbols)
        for (int Code : Periods)
            if (!Present.count({Symbol, Code})) {
                // When D1 is to be updated from H1, a missing H1 file leaves D1 without its source
                // too, so D1 gets a line of its own.
                Lines << Symbol + QLatin1Char(' ') + TimeframeName(TPeriodCode(Code)) + Missing;
                if (FJob.D1FromH1 && Code == cPeriodH1)
                    Lines << Symbol + QLatin1Char(' ') + TimeframeName(cPeriodD1) + Missing;
            }
    return Lines;
}

// The stop test locks FLock, which is not recursive: calling this with the lock held would block
// for good. Checks pass false for UntilStopped, so that files already sent are still compared
// after a stop.
FileRead::TFileRead TLoadArchiveFromFileThread::ReadFile(const QString& Path, bool UntilStopped) const {
    return FileRead::Read(
        Path, ArchiveFile::cMaxFileBytes, FJob.ReadBoundMs,
        [this, UntilStopped] {
            std::lock_guard<std::mutex> Guard(FLock);
            return FAbandoned || (UntilStopped && FNeedTerminate);
        },
        FJob.ReadAnyKind);
}

TRestRead TLoadArchiveFromFileThread::ReadWhenStable(const QString& Path) {
    return ReadAtRest(
        Path, {FJob.SettleMs, FJob.StableMs, FJob.StableWaitMs}, [&] { return ReadFile(Path, true); },
        [this](int PauseMs) {
            // The files sent before are read again meanwhile, when their time comes.
            RunChecks(false);
            // Taken only after RunChecks, which locks the same mutex itself. The wait returns true
            // when a stop came and false when the pause simply ran out.
            std::unique_lock<std::mutex> Guard(FLock);
            return FWake.wait_for(Guard, std::chrono::milliseconds(PauseMs),
                                  [this] { return FNeedTerminate; });
        });
}

void TLoadArchiveFromFileThread::Execute() {
    const QStringList Files = ListFiles(FJob.Folder);
    int Selected = 0;
    for (const QString& File : Files) {
        QString Symbol;
        int Minutes = 0;
        Selected += IsFileSelected(File, Symbol, Minutes) ? 1 : 0;
    }
    // The maximum is at least 1, even when no file is selected.
    Post([E = FEvents, Selected] { E.ProgressMaximum(std::max(1, Selected)); });

    const QStringList Missing = CheckMissingFiles(Files);
    if (!Missing.isEmpty()) {
        for (const QString& Line : Missing)
            Post([E = FEvents, Line] { E.Log(Line); });
        Post([E = FEvents, Missing] { E.AskMissingFiles(Missing); });
        std::unique_lock<std::mutex> Guard(FLock);
        // A stop must end this wait as well, or the worker would sleep on when the question is
        // left unanswered.
        FWake.wait(Guard, [this] { return FNeedTerminate || FLoadFile.has_value(); });
        // The stop flag is tested first because after a stop FLoadFile may hold no value. A stop
        // here is treated like a refusal: nothing has been sent, so there is no summary and no
        // check to run.
        if (FNeedTerminate || !*FLoadFile) {
            Guard.unlock();
            Post([E = FEvents] { E.Finished(true); });
            return;
        }
    }

    int FilesSent = 0, FilesRefused = 0, LinesSent = 0, LinesRefused = 0;
    for (const QString& File : Files) {
        // Leaves the loop, not the method: after SetNeedTerminate the summary and Finished still
        // go out, and the files sent are still checked.
        if (NeedTerminate())
            break;
        QString Symbol;
        int Minutes = 0;
        if (!IsFileSelected(File, Symbol, Minutes))
            continue;
        const int Code = MinutesToPeriodCode(Minutes);
        const QString Head = Symbol + QLatin1Char(' ') + TimeframeName(TPeriodCode(Code)) + QStringLiteral(": ");
        // An H1 file that also updates D1 is answered twice, so the progress range grows by one
        // step for it.
        const bool D1Too = FJob.D1FromH1 && Minutes == 60;
        if (D1Too)
            Post([E = FEvents] { E.ProgressGrow(1); });
        // Told once, naming the file, the line and why; never sent in part.
        auto RefuseFile = [&](const QString& Text) {
            LogMessage(QStringLiteral("Error while Reload acrchive from file: ") + File + QStringLiteral(": ") + Text,
                       QStringLiteral("Info"), 0);
            Post([E = FEvents, Line = Head + Text] { E.Log(Line); });
            ++FilesRefused;
        };
        const QString Path = QDir(FJob.Folder).filePath(File);
        const TRestRead Rested = ReadWhenStable(Path);
        if (Rested.Outcome != roRead) {
            // A read cut short by a stop says nothing about the file, so it is neither told nor
            // counted as refused.
            if (Rested.Outcome == roStopped || NeedTerminate())
                break;
            // Said as what happened: a file still being written, or one that could not be read.
            RefuseFile((Rested.Outcome == roStillWritten ? FTexts.FileStillWritten : FTexts.FileNotRead) +
                       QLatin1Char(' ') + File + QStringLiteral(": ") + Rested.Error);
            continue;
        }
        const QByteArray& Content = Rested.Content;
        ArchiveFile::TFileRequest Request;
        Request.Symbol = Symbol;
        Request.Minutes = Minutes;
        // The symbol is a key of this table, since SymbolOf returned it.
        Request.Digits = FJob.SymbolDigits.value(Symbol);
        Request.TimeDifference = FJob.TimeDifference;
        Request.RangeStart = FJob.StartDate;
        Request.RangeEnd = FJob.FinishDate;
        // Read at rest: a last line without its break has held the longer bound.
        Request.LastLineAtRest = true;
        Request.Reasons = FTexts.Lines;
        // Set only when the job has a test. A wrapper around an empty function would look set and
        // throw when called.
        if (FJob.IsTradeTime)
            Request.IsTradeTime = [this, Symbol, Minutes](TDateTime Time) {
                return FJob.IsTradeTime(Symbol, Minutes, Time);
            };
        const ArchiveFile::TFileResult Result = ArchiveFile::ReadArchiveText(ArchiveFile::DecodeText(Content), Request);
        // One bad line refuses the whole file; the first is the one told and counted.
        if (!Result.BadLines.isEmpty()) {
            const ArchiveFile::TBadLine& Bad = Result.BadLines.first();
            const QString Where =
                PlatformTexts::FillS(FTexts.FileLine, {File, QString::number(Bad.Line), Bad.Why});
            ++LinesRefused;
            if (Bad.Kind == ArchiveFile::foUnsupportedFormat) {
                const QString Text = FTexts.UnsupportedFormat + QStringLiteral(" (") +
                                     Bad.Fields.join(QStringLiteral(", ")) + QLatin1Char(')') + Where;
                LogMessage(QStringLiteral("Error while Reload acrchive from file: ") + File + QStringLiteral(": ") + Text,
                           QStringLiteral("Info"), 0);
                // Goes out with symbol and timeframe as separate values, not as a line with Head,
                // so this branch logs and counts for itself instead of calling RefuseFile.
                Post([E = FEvents, Symbol, Code, Text] { E.LogMessage(Symbol, Code, Text); });
                ++FilesRefused;
            } else {
                RefuseFile(FTexts.InvalidDataFormat + Where);
            }
            continue;
        }
        // Told, but counted neither as sent nor as refused in the summary.
        if (Result.Outcome == ArchiveFile::foNoData) {
            Post([E = FEvents, Line = Head + FTexts.NoDataForSelectedPeriod] { E.Log(Line); });
            continue;
        }
        // A file is one request and is not split, so one above the bound is refused whole; exactly
        // MaxBars bars still pass.
        if (Result.Bars.size() > FJob.MaxBars) {
            RefuseFile(FTexts.InvalidDataFormat +
                       PlatformTexts::FillS(FTexts.TooManyBars, {File, QString::number(Result.Bars.size()),
                                                                 QString::number(FJob.MaxBars)}));
            continue;
        }
        // Each file's start is its own: the later of the window's start and the file's last bar.
        TArchiveFileRequest Part;
        Part.FileName = File;
        Part.Symbol = Symbol;
        Part.Minutes = Minutes;
        Part.D1FromH1 = FJob.D1FromH1;
        // With a window start of 100 and a last bar at 250 the request starts at 250; with a last
        // bar at 50 it starts at 100. last() needs at least one bar, and files without data were
        // skipped above.
        Part.StartDate = std::max(FJob.StartDate, Result.Bars.last().DateTime);
        Part.FinishDate = FJob.FinishDate;
        Part.Bars = Result.Bars;
        Part.Answers = D1Too ? 2 : 1;
        // The file is read again after its answer: a writer that went on after it was taken left the
        // server a part of its history. Its check waits from before the send, which sets its time:
        // the answer may come before this thread wakes.
        const auto SentMs = std::make_shared<std::atomic<std::int64_t>>(-1);
        {
            std::lock_guard<std::mutex> Guard(FLock);
            FChecks.push_back({Path, File, Symbol, Minutes, int(Result.Bars.size()), Content, NowMs(), SentMs,
                               std::nullopt});
        }
        Post([E = FEvents, Part = std::move(Part), SentMs] {
            E.Send(Part);
            SentMs->store(NowMs());
        });
        RunChecks(false);
        ++FilesSent;
        LinesSent += Result.BarLines;
    }
    Post([E = FEvents, Line = PlatformTexts::FillS(FTexts.FilesSummary,
                                                   {QString::number(FilesSent), QString::number(FilesRefused),
                                                    QString::number(LinesSent),
                                                    QString::number(LinesRefused)})] { E.Log(Line); });
    // Posted before the last checks, which may have to wait for answers until CheckWaitMs runs
    // out.
    Post([E = FEvents] { E.Finished(false); });
    // The thread stays alive here until every pending file was read again or the import is
    // abandoned.
    RunChecks(true);
}
