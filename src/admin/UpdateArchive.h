#pragma once

// The quote archive window: fills the server's archive of M1, M15, H1 and D1 bars for chosen
// symbols and dates from a folder of files (request 1114 per file, read by
// TLoadArchiveFromFileThread) or from another server (1116), clears a range (1115) or stops the
// server's work (1117). The server's progress messages (116, 117) become log lines. After a file
// import the server reloads the archives of the symbols sent (1113), once, after the last answer.
// Main thread only.

#include "admin/LoadArchiveThread.h"
#include "components/KELMCalendarPicker/DateFieldHold.h"
#include "windows/WindowClasses.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class IMainForm;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TTimer;

class TUpdateArchiveFrm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    // The main window's flag that a file import is to end in a reload (pings wait while it is set).
    struct TReloadFlag {
        std::function<bool()> Get;
        std::function<void(bool)> Set;
    };

    TUpdateArchiveFrm(QWidget* AOwner, IMainForm& Main, TReloadFlag ReloadFlag);
    ~TUpdateArchiveFrm() override;

    // The period items: M1, M15, H1, D1 and "All".
    enum { piM1, piM15, piH1, piD1, piAll, piCount };

    void LoadTypeCmbChange();
    void PeriodsOcgCheckBoxClick(int Item);
    void TimeDifferenceChbClick();
    void TimeDifferenceSEdtChange();
    void UpdateD1ByH1ChbClick();
    void AllCheckBtnClick();
    void AllUnCheckBtnClick();
    void UpdateBtnClick();
    void ClearBtnClick();
    void StopBtnClick();

    // Message 116: one log line (Period is the timeframe code).
    void AddLogMessage(const QString& SymbolName, int PeriodCode, const QString& ErrorMessage);
    // Message 117: one import answer (Period in minutes); CountAnswer runs first.
    void CountAnswer();
    void AddImportMessage(const QString& SymbolName, int Minutes, int QuoteLength, const QString& ErrorMessage,
                          int ErrorType, int SourceDigits, int OwnDigits);
    // The server's archive state: Update and Clear follow it.
    void SetEnabledButton(bool Enabled);

    QStringList GetCheckedSymbols() const;
    QList<int> GetCheckedPeriods() const;
    bool D1FromH1() const;
    bool IsFileImportRunning() const { return FProgress.Running(); }
    // Tests: the file import reads what is not a plain file too (a pipe kept open without writing
    // stands for a share that stalls).
    static bool& ReadAnyKind();
    // How long a file import waits for the server's next answer once every file went out.
    static constexpr int cAnswerTimeoutMs = 60000;
    const TArchiveImportProgress& Progress() const { return FProgress; }

    QLabel* LoadTypeLbl = nullptr;
    QComboBox* LoadTypeCmb = nullptr;
    QLabel* DirectoryPathLbl = nullptr;
    QLineEdit* DirectoryEdt = nullptr;
    QPushButton* DirectoryBtn = nullptr;
    QLabel* ServerLbl = nullptr;
    QLineEdit* ServerEdt = nullptr;
    QLabel* StartDateLbl = nullptr;
    QDateTimeEdit* StartDateDtp = nullptr;
    QLabel* EndDateLbl = nullptr;
    QDateTimeEdit* EndDateDtp = nullptr;
    QCheckBox* TimeDifferenceChb = nullptr;
    QSpinBox* TimeDifferenceSEdt = nullptr;
    QCheckBox* UpdateD1ByH1Chb = nullptr;
    QLabel* PeriodsLbl = nullptr;
    QCheckBox* PeriodsOcg[piCount] = {};
    QLabel* SymbolsLbl = nullptr;
    QTreeWidget* SymbolsCtv = nullptr;
    QPushButton* AllCheckBtn = nullptr;
    QPushButton* AllUnCheckBtn = nullptr;
    QLabel* Loglbl = nullptr;
    QPlainTextEdit* LogMessageMmo = nullptr;
    QProgressBar* UpdateProgressPbr = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QPushButton* ClearBtn = nullptr;
    QPushButton* StopBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void SetCaptions();
    void FillSymbols();
    void UpdatePeriodsState();
    void UpdateAllPeriodsItem();
    void SymbolsCtvNodeCheckedChange(QTreeWidgetItem* Item);
    void ImportFromServer();
    void StartFileImport();
    void SendFile(const TArchiveFileRequest& Request);
    void FileImportSenderFinished(bool Cancelled);
    // A file the server refused brings no import answers: its answers count as come, with a line
    // saying why, so the import still ends.
    void FileRefused(const QString& FileName, const QString& Reason);
    // The server went silent: the import ends with what came.
    void AnswersTimedOut();
    // The last answer came: the reload of the symbols sent, then the buttons.
    void FinishFileImport();
    void AddLine(const QString& SymbolName, const QString& Timeframe, const QString& Text);
    void Notice(const QString& Text);
    void ProgressStep(int Steps);
    // Update and Clear send the range: live while the server's archive is free and both dates read.
    void ShowRangeButtons();

    IMainForm& FMain;
    TReloadFlag FReloadFlag;
    std::unique_ptr<TLoadArchiveFromFileThread> FThread;
    TArchiveImportProgress FProgress;
    bool FAnswerEndsImport = false;
    // Runs while a file import waits for answers; every answer starts it again.
    TTimer* FAnswerTimer = nullptr;
    // Symbols whose archive was sent in the current file import, sorted.
    std::set<QString> FSymbolsWasReload;
    // The files of the current file import, one entry each, in the order the worker handed them
    // over. The server's answers name a symbol and a timeframe, not a file: a file whose answers
    // could be taken for another's (EURUSD60.csv and EURUSD60.CSV) is held back until the other's
    // answers came, so every answer belongs to exactly one file. A success answer waits for the
    // file's read after it: a file that changed is not told as imported.
    struct TFileEntry {
        TArchiveFileRequest Request; // its bars only until sent
        // Minutes of the answers still to come: 60 and 1440 for an H1 file that also updates D1.
        QList<int> Awaited;
        bool Sent = false;
        bool Answered = false; // the worker was told
        bool Known = false;    // read again after its answer
        bool Changed = false;
        int Bars = 0;
        // Success answers told once the file was read again: minutes and QuoteLength.
        QList<std::pair<int, int>> Waiting;
    };
    std::vector<TFileEntry> FFiles;
    TFileEntry* FileOf(const QString& FileName);
    // The sent file an answer of Symbol and Minutes belongs to: the one still awaiting it.
    TFileEntry* AnswerOwner(const QString& Symbol, int Minutes);
    // Whether an answer to Entry could be taken for one to an earlier file still awaiting answers.
    bool MustWait(const TFileEntry& Entry) const;
    void SendNow(TFileEntry& Entry);
    // Sends the held files whose turn came.
    void SendHeld();
    // The first answer of a file sent: the worker reads it again.
    void FileAnswered(TFileEntry& Entry);
    void FileChecked(const QString& FileName, int Bars, bool Changed);
    // The log line of one import answer; FileName empty when it belongs to no file sent.
    void TellAnswer(const QString& FileName, const QString& SymbolName, int Minutes, int QuoteLength,
                    const QString& ErrorMessage, int ErrorType, int SourceDigits, int OwnDigits);
    // What names the file in its lines when another file of the run holds its symbol and timeframe.
    QString FileMark(const QString& FileName) const;
    bool FFilling = false;
    bool FArchiveFree = true;
    TDateFieldHold FRange;
};

// The open archive window; none when none is open.
extern QPointer<TUpdateArchiveFrm> UpdateArchiveFrm;
// Frees a window left from before, creates the window (owner Owner) and shows it modally.
void ShowUpdateArchive(QWidget* Owner, IMainForm& Main, TUpdateArchiveFrm::TReloadFlag ReloadFlag);
