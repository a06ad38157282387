#include "admin/LoadArchiveThread.h"

#include "admin/ArchiveFile.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "platform/MainThreadCall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

// --- the count ---

void TArchiveImportProgress::Start() {
    *this = TArchiveImportProgress();
    FRunning = true;
}

bool TArchiveImportProgress::SenderFinished() {
    FSenderFinished = true;
    return Check();
}

bool TArchiveImportProgress::Answer() {
    if (!FRunning)
        return false;
    ++FAnswers;
    return Check();
}

bool TArchiveImportProgress::Check() {
    if (!FRunning || !FSenderFinished || FAnswers < FExpected)
        return false;
    FRunning = false;
    return true;
}

// --- the worker ---

TLoadArchiveFromFileThread::TLoadArchiveFromFileThread(QObject* Context, TArchiveImportJob Job,
                                                       TArchiveImportEvents Events)
    : FContext(Context), FJob(std::move(Job)), FEvents(std::move(Events)) {
    FThread = std::thread([this] { Execute(); });
}

TLoadArchiveFromFileThread::~TLoadArchiveFromFileThread() {
    SetNeedTerminate();
    if (FThread.joinable())
        FThread.join();
}

bool TLoadArchiveFromFileThread::NeedTerminate() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FNeedTerminate;
}

void TLoadArchiveFromFileThread::SetNeedTerminate() {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FNeedTerminate = true;
    }
    FWake.notify_all();
}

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

QStringList TLoadArchiveFromFileThread::ListFiles(const QString& Folder) {
    QStringList Result;
    const QFileInfoList Entries =
        QDir(Folder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& Info : Entries)
        if (Info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0)
            Result << Info.fileName();
    return Result;
}

QString TLoadArchiveFromFileThread::SymbolOf(const QString& Name) const {
    for (auto It = FJob.SymbolDigits.cbegin(); It != FJob.SymbolDigits.cend(); ++It)
        if (It.key().compare(Name, Qt::CaseInsensitive) == 0)
            return It.key();
    return QString();
}

bool TLoadArchiveFromFileThread::IsFileSelected(const QString& FileName, QString& Symbol, int& Minutes) const {
    const QString Base = QFileInfo(FileName).completeBaseName();
    if (!ArchiveFile::ParseArchiveFileName(
            Base, [this](const QString& Name) { return SymbolOf(Name); }, Symbol, Minutes))
        return false;
    // The file names the symbol exactly.
    return Base.startsWith(Symbol) && FJob.Symbols.contains(Symbol) &&
           FJob.PeriodCodes.contains(MinutesToPeriodCode(Minutes));
}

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
    const QString Missing = QStringLiteral(": ") + cQDFileNotFound;
    for (const QString& Symbol : Symbols)
        for (int Code : Periods)
            if (!Present.count({Symbol, Code})) {
                Lines << Symbol + QLatin1Char(' ') + TimeframeName(TPeriodCode(Code)) + Missing;
                if (FJob.D1FromH1 && Code == cPeriodH1)
                    Lines << Symbol + QLatin1Char(' ') + TimeframeName(cPeriodD1) + Missing;
            }
    return Lines;
}

void TLoadArchiveFromFileThread::Execute() {
    const QStringList Files = ListFiles(FJob.Folder);
    int Selected = 0;
    for (const QString& File : Files) {
        QString Symbol;
        int Minutes = 0;
        Selected += IsFileSelected(File, Symbol, Minutes) ? 1 : 0;
    }
    Post([E = FEvents, Selected] { E.ProgressMaximum(std::max(1, Selected)); });

    const QStringList Missing = CheckMissingFiles(Files);
    if (!Missing.isEmpty()) {
        for (const QString& Line : Missing)
            Post([E = FEvents, Line] { E.Log(Line); });
        Post([E = FEvents, Missing] { E.AskMissingFiles(Missing); });
        std::unique_lock<std::mutex> Guard(FLock);
        FWake.wait(Guard, [this] { return FNeedTerminate || FLoadFile.has_value(); });
        if (FNeedTerminate || !*FLoadFile) {
            Guard.unlock();
            Post([E = FEvents] { E.Finished(true); });
            return;
        }
    }

    int FilesSent = 0, FilesRefused = 0, LinesSent = 0, LinesRefused = 0;
    for (const QString& File : Files) {
        if (NeedTerminate())
            break;
        QString Symbol;
        int Minutes = 0;
        if (!IsFileSelected(File, Symbol, Minutes))
            continue;
        const int Code = MinutesToPeriodCode(Minutes);
        const QString Head = Symbol + QLatin1Char(' ') + TimeframeName(TPeriodCode(Code)) + QStringLiteral(": ");
        const bool D1Too = FJob.D1FromH1 && Minutes == 60;
        if (D1Too)
            Post([E = FEvents] { E.ProgressGrow(1); });
        QFile F(QDir(FJob.Folder).filePath(File));
        if (!F.open(QIODevice::ReadOnly) || F.size() > ArchiveFile::cMaxFileBytes) {
            const QString Error = F.isOpen() ? cQDInvalidDataFormat : F.errorString();
            LogMessage(QStringLiteral("Error while Reload acrchive from file: ") + Error, QStringLiteral("Info"), 0);
            Post([E = FEvents, Symbol, Code, Error] { E.LogMessage(Symbol, Code, Error); });
            ++FilesRefused;
            continue;
        }
        ArchiveFile::TFileRequest Request;
        Request.Symbol = Symbol;
        Request.Minutes = Minutes;
        Request.Digits = FJob.SymbolDigits.value(Symbol);
        Request.TimeDifference = FJob.TimeDifference;
        Request.RangeStart = FJob.StartDate;
        Request.RangeEnd = FJob.FinishDate;
        if (FJob.IsTradeTime)
            Request.IsTradeTime = [this, Symbol, Minutes](TDateTime Time) {
                return FJob.IsTradeTime(Symbol, Minutes, Time);
            };
        const ArchiveFile::TFileResult Result = ArchiveFile::ReadArchiveText(ArchiveFile::DecodeText(F.readAll()), Request);
        // Each refused line is named with its file and line; the file's other lines still go. A
        // file of nothing but bad lines is not flooded into the log.
        constexpr int cBadLinesTold = 20;
        for (qsizetype I = 0; I < Result.BadLines.size() && I < cBadLinesTold; ++I) {
            const ArchiveFile::TBadLine& Bad = Result.BadLines.at(I);
            QString Text = Bad.Kind == ArchiveFile::foUnsupportedFormat
                               ? QString(cQDUnsupportedFormat) + QStringLiteral(" (") +
                                     Bad.Fields.join(QStringLiteral(", ")) + QLatin1Char(')')
                               : QString(cQDInvalidDataFormat);
            Text += QStringLiteral(" %1, line %2").arg(File).arg(Bad.Line);
            Post([E = FEvents, Line = Head + Text] { E.Log(Line); });
        }
        if (Result.BadLines.size() > cBadLinesTold)
            Post([E = FEvents, Line = Head + QStringLiteral("%1: %2 more lines refused")
                                                 .arg(File)
                                                 .arg(Result.BadLines.size() - cBadLinesTold)] {
                E.Log(Line);
            });
        LinesRefused += int(Result.BadLines.size());
        switch (Result.Outcome) {
        case ArchiveFile::foInvalidFormat:
            Post([E = FEvents, Line = Head + cQDInvalidDataFormat] { E.Log(Line); });
            ++FilesRefused;
            continue;
        case ArchiveFile::foUnsupportedFormat: {
            const QString Text =
                QString(cQDUnsupportedFormat) + QStringLiteral(" (") + Result.BadFields.join(QStringLiteral(", ")) + QLatin1Char(')');
            Post([E = FEvents, Symbol, Code, Text] { E.LogMessage(Symbol, Code, Text); });
            ++FilesRefused;
            continue;
        }
        case ArchiveFile::foNoData:
            Post([E = FEvents, Line = Head + cQDNoDataForSelectedPeriod] { E.Log(Line); });
            continue;
        case ArchiveFile::foBars:
            break;
        }
        // Each file's start is its own: the later of the window's start and the file's last bar.
        const TDateTime Start = std::max(FJob.StartDate, Result.Bars.last().DateTime);
        // A long file goes in parts, each answered on its own.
        for (qsizetype From = 0; From < Result.Bars.size(); From += ArchiveFile::cMaxBarsPerRequest) {
            TArchiveFileRequest Part;
            Part.Symbol = Symbol;
            Part.Minutes = Minutes;
            Part.D1FromH1 = FJob.D1FromH1;
            Part.StartDate = Start;
            Part.FinishDate = FJob.FinishDate;
            Part.Bars = Result.Bars.mid(From, ArchiveFile::cMaxBarsPerRequest);
            Part.Answers = D1Too ? 2 : 1;
            if (From > 0)
                Post([E = FEvents, Growth = Part.Answers] { E.ProgressGrow(Growth); });
            Post([E = FEvents, Part = std::move(Part)] { E.Send(Part); });
        }
        ++FilesSent;
        LinesSent += Result.BarLines;
    }
    Post([E = FEvents, Line = QStringLiteral("Files sent: %1, refused: %2. Lines sent: %3, refused: %4.")
                                  .arg(FilesSent)
                                  .arg(FilesRefused)
                                  .arg(LinesSent)
                                  .arg(LinesRefused)] { E.Log(Line); });
    Post([E = FEvents] { E.Finished(false); });
}
