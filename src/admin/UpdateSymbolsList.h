#pragma once

// The symbol list import: the change list a symbol CSV file makes (tried first on a copy of the
// server's symbol list), request 1147 that sends it, the import window with its options, the wait
// for the server to send its symbol list again and the result window comparing that list with the
// copy. Everything but the wait runs on the main thread.

#include "admin/SymbolListCsv.h"
#include "model/Structure_Groups.h"
#include "model/Structure_Symbols.h"
#include "model/Unit_QueryTypes.h"
#include "windows/WindowClasses.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

class IMainForm;
class QCheckBox;
class QLabel;
class QProgressBar;
class QTimer;
class TRequestWait;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TMainThreadCancelToken;
class TSymbolGroups;

namespace nlSymbolsList {
class TSymbolsList;
}

namespace UpdateSymbolsList {

using Unit_QueryTypes::TUpdateSymbolParams;
using TChangeList = QList<TUpdateSymbolParams>;

// The four options of the import window.
struct TSymbolImportOptions {
    bool IsUpdateSymbols = false;  // change settings of symbols on both sides
    bool IsAddNewSymbols = false;  // add symbols only the file has
    bool IsDeleteSymbols = false;  // delete symbols the file lacks
    bool IsDisableSymbols = false; // forbid trading in symbols the file lacks
};

// What the preparation reads. The lists are not owned.
struct TSymbolImportContext {
    const Structure::TSymbols* Symbols = nullptr;             // the model symbols
    const nlSymbolsList::TSymbolsList* SymbolsList = nullptr; // the server's symbol list
    const TSymbolGroups* SymbolGroups = nullptr;
    const Structure::TGroups* Groups = nullptr;
    bool IsSuperManager = false;
    // Whether an account holds a position or pending order in the symbol.
    std::function<bool(const QString& SymbolName)> IsOrderWithSymbolExist;
};

// The state of one preparation: the file's flags and the error lines.
struct TSymbolImportState {
    TSymbolImportContext Context;
    // The model symbols by upper-cased name (the first of a name), made once: a lookup that misses
    // in the model's own walks every symbol.
    QHash<QString, const Structure::TSymbol*> ModelByName;
    const Structure::TSymbol* Model(const QString& Name) const;
    bool HasMinimumLot = false;
    QStringList Errors;
};

// The one form in which the import compares symbol names, without regard to case as the model
// does (ASCII letters only): the file's names, the model's and the missing ones alike.
QString SymbolNameKey(const QString& Name);

// The entries of a change list by action, as sent.
struct TChangeCounts {
    int Added = 0, Changed = 0, Deleted = 0, Forbidden = 0;
};
TChangeCounts CountChanges(const TChangeList& ChangeList);
// The names a change list deletes and forbids trading in, in list order.
QStringList RemovedNames(const TChangeList& ChangeList, Unit_QueryTypes::TUpdateSymbolListActions Action);

// Every new entry starts so.
TUpdateSymbolParams DefaultUpdateSymbolParams();
// Sets the entry at Index (-1: the last) from the model symbol and, when its checks pass, the row.
void FillUpdateSymbolParams(Unit_QueryTypes::TUpdateSymbolListActions Action, const QStringList* Row,
                            const Structure::TSymbol* Symbol, int Index, TChangeList& ChangeList,
                            TSymbolImportState& State);
// Deletions, forbiddings, additions (names containing "USD" first), changes; stable within each.
void SortUpdateSymbolParams(TChangeList& ChangeList);
// A copy of every symbol of List with its settings.
std::unique_ptr<nlSymbolsList::TSymbolsList> CopySymbolsList(const nlSymbolsList::TSymbolsList* List);
bool IsAllowChangeSymbol(const Unit_QueryTypes::TSymbolParams& Params,
                         const nlSymbolsList::TSymbolsList& Virtual, const QString& ActionText,
                         TSymbolImportState& State);
// The model symbols that quote or margin through each name, and the names the change list deletes:
// made once per import, so that checking a deletion looks its dependents up instead of walking
// every symbol.
class TDeletionIndex {
public:
    TDeletionIndex(const Structure::TSymbols* Symbols, const TChangeList& ChangeList);
    bool HasSymbols() const { return FHasSymbols; }
    // Whether an entry of the change list deletes the name (compared trimmed).
    bool IsDeleted(const QString& SymbolName) const { return FDeleted.value(SymbolName.trimmed()) > 0; }
    // A deletion left out of the change list.
    void Dropped(const QString& SymbolName);
    // In model order; a symbol is not its own dependent.
    QList<const Structure::TSymbol*> DependentsOf(const QString& SymbolName) const {
        return FDependents.value(SymbolName);
    }

private:
    bool FHasSymbols = false;
    QHash<QString, QList<const Structure::TSymbol*>> FDependents;
    QHash<QString, int> FDeleted;
};

bool IsAllowDeleteSymbol(const TUpdateSymbolParams& Entry, const nlSymbolsList::TSymbolsList& Virtual,
                         const TDeletionIndex& Index, TSymbolImportState& State);
// Whether every model symbol quoting or margining through the symbol is deleted too. Visited holds
// the symbols under check: symbols depending on each other count as deleted together.
bool IsDependentSymbolsDeleted(const QString& SymbolName, const TDeletionIndex& Index,
                               std::set<QString>& Visited);
bool IsDependentSymbolsDeleted(const QString& SymbolName, const Structure::TSymbols* Symbols,
                               const TChangeList& ChangeList, std::set<QString>& Visited);

// How far a preparation running on another thread is, and the wish to stop it. Done counts the file's
// lines, then the model's symbols, then the change list's entries; Total grows once the change list
// is known.
struct TPrepareProgress {
    std::atomic<int> Done{0};
    std::atomic<int> Total{0};
    std::atomic<bool> Cancel{false};
    bool Cancelled() const { return Cancel.load(std::memory_order_relaxed); }
    void Step() { Done.fetch_add(1, std::memory_order_relaxed); }
};

// Applies the change list to the copy; a deletion other symbols still need is dropped from the list
// and told in DeletedSymbolsText. True when entries remain.
bool ApplyUpdatesToSymbolsList(nlSymbolsList::TSymbolsList& Virtual, QString& DeletedSymbolsText,
                               TChangeList& ChangeList, TSymbolImportState& State,
                               TPrepareProgress* Progress = nullptr);

struct TPrepareResult {
    bool Send = false;          // the change list is to be sent
    bool Cancelled = false;     // stopped on request: nothing is to be sent
    QString ReadError;          // the file could not be read: nothing was prepared
    QString ErrorString;        // the error lines, CR LF between them
    QString DeletedSymbolsText; // the deletions dropped
    TChangeList ChangeList;
    std::unique_ptr<nlSymbolsList::TSymbolsList> VirtualSymbolsList;
};
TPrepareResult PrepareSymbolsUpdate(const QString& FileName, const TSymbolImportOptions& Options,
                                    const TSymbolImportContext& Context);
// The same for a file already read. Any thread, when the context's model parts are the caller's own
// (see TSymbolImportSnapshot); Progress, when given, is kept up to date and stops the work.
TPrepareResult PrepareSymbolsUpdate(const SymbolListCsv::TSymbolCsvFile& File,
                                    const TSymbolImportOptions& Options, const TSymbolImportContext& Context,
                                    TPrepareProgress* Progress = nullptr);

// What a preparation on a thread of its own reads: copies of the model's symbols and account groups
// (the parts the import reads), the names of the symbols an account holds a position or pending
// order in, and the server's lists (read under their own locks). Taken on the main thread.
struct TSymbolImportSnapshot {
    SymbolListCsv::TSymbolCsvFile File;
    TSymbolImportOptions Options;
    Structure::TSymbols Symbols;
    Structure::TGroups Groups;
    QSet<QString> HeldSymbols;
    std::shared_ptr<nlSymbolsList::TSymbolsList> SymbolsList;
    std::shared_ptr<TSymbolGroups> SymbolGroups;
    bool IsSuperManager = false;

    TSymbolImportContext Context() const;
};
// Main thread: copies what the import reads of the model.
std::unique_ptr<TSymbolImportSnapshot> TakeSymbolImportSnapshot(const Structure::TSymbols* Symbols,
                                                                const Structure::TGroups* Groups);

// Prepares an import on a thread of its own. Done runs on the main thread (in Context's thread) once
// the preparation ended, unless the worker was stopped first; a cancelled preparation ends with
// Cancelled set. Stop (or the destructor) cancels the work and joins the thread.
class TSymbolImportWorker {
public:
    using TDone = std::function<void(std::shared_ptr<TPrepareResult> Result)>;
    TSymbolImportWorker(std::unique_ptr<TSymbolImportSnapshot> Snapshot, QObject* Context, TDone Done);
    ~TSymbolImportWorker();
    TSymbolImportWorker(const TSymbolImportWorker&) = delete;
    TSymbolImportWorker& operator=(const TSymbolImportWorker&) = delete;

    void Stop();
    int DoneCount() const { return FProgress.Done.load(std::memory_order_relaxed); }
    int Total() const { return FProgress.Total.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<TSymbolImportSnapshot> FSnapshot;
    TPrepareProgress FProgress;
    // Whether Done may still run; read and written on the main thread only.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    std::thread FThread;
};

// Appends one line per difference between the server's symbols and the simulated ones; true when
// there is none.
bool CompareSymbolLists(const nlSymbolsList::TSymbolsList& ServerList,
                        const nlSymbolsList::TSymbolsList& VirtualList, QString& Text);

} // namespace UpdateSymbolsList

class TUpdateSymbolsListFrm;

// Waits until the console is online again with the server's symbol list, then compares it with the
// simulated list. Asks the main thread whether it is online; tells the outcome to the main thread.
// Stop (or the destructor) ends the wait and joins the thread.
class TThreadWaitStatusOnline {
public:
    struct TOutcome {
        bool IsSuccessUpdate = false;
        bool TimedOut = false;
        QString ErrorString;
    };
    // IsOnline runs on the main thread; Done runs there once, unless the wait was stopped.
    TThreadWaitStatusOnline(QString ErrorString,
                            std::unique_ptr<nlSymbolsList::TSymbolsList> VirtualSymbolsList,
                            std::function<bool()> IsOnline, QObject* Context,
                            std::function<void(const TOutcome&)> Done, int TimeoutMs = 100000);
    ~TThreadWaitStatusOnline();
    TThreadWaitStatusOnline(const TThreadWaitStatusOnline&) = delete;
    TThreadWaitStatusOnline& operator=(const TThreadWaitStatusOnline&) = delete;

    void Stop();

private:
    void Execute();

    QString FErrorString;
    std::unique_ptr<nlSymbolsList::TSymbolsList> FVirtualSymbolsList;
    std::function<bool()> FIsOnline;
    QPointer<QObject> FContext;
    std::function<void(const TOutcome&)> FDone;
    int FTimeoutMs;
    std::shared_ptr<TMainThreadCancelToken> FToken;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

// The outcome of an import: a label for one line, a scrolling text for several.
class TResultSymbolsList : public QDialog {
    Q_OBJECT
public:
    TResultSymbolsList(QWidget* AOwner, const QString& MessageText);

    static int SubstringsCount(const QString& InputStr, QChar InputSubStr);

    QWidget* GeneralPnl = nullptr;
    QLabel* MessageLbl = nullptr;
    QPlainTextEdit* MesssageREdt = nullptr;

private:
    QString FMessage;
};

// Creates the result window (owner Owner) and shows it when its owner is visible.
TResultSymbolsList* ShowResultSymbolsList(QWidget* Owner, const QString& MessageText);

class TUpdateSymbolsListFrm : public TServerUndependingWindow {
    Q_OBJECT
public:
    // Hooks the main window gives the import.
    struct THooks {
        // The names of the symbols any account holds a position or pending order in.
        std::function<QSet<QString>()> HeldSymbols;
        std::function<bool()> IsSuperManager;
        // Disables the main window while the import window is open.
        std::function<void(bool Enabled)> SetMainEnabled;
    };

    TUpdateSymbolsListFrm(QWidget* AOwner, IMainForm& Main, const QString& FileName, THooks Hooks);
    ~TUpdateSymbolsListFrm() override;

    void FormShow();
    void AddNewSymbolChkClick();
    void ChangeSettingsChkBxClick();
    void RemoveUnnecessaryChkClick();
    void CheckDisDelSymbols();
    void UpdateBtnClick();
    // Stops a preparation in progress (nothing is sent); otherwise closes the window.
    void CloseBtnClick();

    UpdateSymbolsList::TSymbolImportOptions Options() const { return FOptions; }
    // The file as already read; FormShow then does not read it again.
    void SetReadFile(SymbolListCsv::TSymbolCsvFile File) { FFile = std::move(File); }
    // Preparing the change list off the main thread.
    bool IsPreparing() const { return FWorker != nullptr; }
    // Waiting for the server's verdict or its symbol list.
    bool IsWaiting() const;
    // How long the wait for the server lasts (tests shorten it).
    static int& WaitTimeoutMs();
    // How long a file named for the import may keep changing before it is refused as still being
    // written (tests shorten it).
    static int& FileWaitMs();

    QWidget* ContentPnl = nullptr;
    QWidget* ControlPnlG = nullptr;
    QLabel* SelectUpdateMethodLbl = nullptr;
    QLabel* InformUpdateLbl = nullptr;
    QCheckBox* AddNewSymbolChk = nullptr;
    QCheckBox* RemoveUnnecessaryChk = nullptr;
    QRadioButton* ForbiddenTradeRadioChk = nullptr;
    QRadioButton* DeleteRadioChk = nullptr;
    QCheckBox* ChangeSettingsChkBx = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    // The preparation's progress ("n of m"), and why the window was given back.
    QProgressBar* PrepareProgressPbr = nullptr;
    QLabel* StatusLbl = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void LockForm() override;
    void UnLockForm() override;

private:
    void InitLang();
    // Shows the options the file calls for; false when a line is unusable (told, window closes).
    bool EnableCheckBoxes();
    void CheckRadioButtons();
    void EnableUpdateBtn();
    void ShowProgress();
    void PrepareDone(std::shared_ptr<UpdateSymbolsList::TPrepareResult> Prepared);
    void StopPreparing();
    void Send(UpdateSymbolsList::TPrepareResult& Prepared);
    // What was sent, by action.
    QString SentSummary() const;
    void WaitDone(const TThreadWaitStatusOnline::TOutcome& Outcome);
    // The wait ended without the list: the window is editable again and says what is known.
    void WaitReleased(bool TimedOut, bool WasAccepted);
    void GiveBack(const QString& Reason);
    void Finish(const QString& ResultText);
    bool IsSuperManager() const;

    IMainForm& FMain;
    QString FFileName;
    THooks FHooks;
    UpdateSymbolsList::TSymbolImportOptions FOptions;
    SymbolListCsv::TSymbolCsvFile FFile;
    bool FLocked = false;
    int FSentCount = 0;
    UpdateSymbolsList::TChangeCounts FSentCounts;
    // The link went after the list was handed to it: it may have reached the server.
    bool FLinkLostAfterSend = false;
    // The server accepted the list before the shared wait's bound ended.
    bool FWasAccepted = false;
    QString FDeletedSymbolsText;
    std::unique_ptr<UpdateSymbolsList::TSymbolImportWorker> FWorker;
    QTimer* FProgressTimer = nullptr;
    TRequestWait* FRequestWait = nullptr;
    TRequestResult FLastResult = rrSuccess;
    std::unique_ptr<TThreadWaitStatusOnline> FWait;
};

// The open import window; none when none is open.
extern QPointer<TUpdateSymbolsListFrm> UpdateSymbolsListFrm;
// Reads the file off the main thread once its content has held still, checks its header, then
// creates and shows the import window (owner Owner). A file that cannot be read (within the bound),
// that does not hold still within FileWaitMs, or that lacks columns is told and nothing opens.
// Returns at once.
void ShowUpdateSymbolsList(QWidget* Owner, IMainForm& Main, const QString& FileName,
                           TUpdateSymbolsListFrm::THooks Hooks);
