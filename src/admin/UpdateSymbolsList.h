#pragma once

// The symbol list import: the change list a symbol CSV file makes (tried first on a copy of the
// server's symbol list), request 1147 that sends it, the import window with its options, the wait
// for the server to send its symbol list again and the result window comparing that list with the
// copy. Everything but the wait runs on the main thread.

#include "admin/SymbolListCsv.h"
#include "model/Unit_QueryTypes.h"
#include "windows/WindowClasses.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

class IMainForm;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TMainThreadCancelToken;
class TSymbolGroups;

namespace nlSymbolsList {
class TSymbolsList;
}
namespace Structure {
class TGroups;
class TSymbols;
} // namespace Structure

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
    bool HasMinimumLot = false;
    QStringList Errors;
};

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
bool IsAllowDeleteSymbol(const TUpdateSymbolParams& Entry, const nlSymbolsList::TSymbolsList& Virtual,
                         const TChangeList& ChangeList, TSymbolImportState& State);
// Whether every model symbol quoting or margining through the symbol is deleted too. Visited holds
// the symbols under check: symbols depending on each other count as deleted together.
bool IsDependentSymbolsDeleted(const QString& SymbolName, const Structure::TSymbols* Symbols,
                               const TChangeList& ChangeList, std::set<QString>& Visited);
// Applies the change list to the copy; a deletion other symbols still need is dropped from the list
// and told in DeletedSymbolsText. True when entries remain.
bool ApplyUpdatesToSymbolsList(nlSymbolsList::TSymbolsList& Virtual, QString& DeletedSymbolsText,
                               TChangeList& ChangeList, TSymbolImportState& State);

struct TPrepareResult {
    bool Send = false;          // the change list is to be sent
    QString ReadError;          // the file could not be read: nothing was prepared
    QString ErrorString;        // the error lines, CR LF between them
    QString DeletedSymbolsText; // the deletions dropped
    TChangeList ChangeList;
    std::unique_ptr<nlSymbolsList::TSymbolsList> VirtualSymbolsList;
};
TPrepareResult PrepareSymbolsUpdate(const QString& FileName, const TSymbolImportOptions& Options,
                                    const TSymbolImportContext& Context);
// The same for a file already read.
TPrepareResult PrepareSymbolsUpdate(const SymbolListCsv::TSymbolCsvFile& File,
                                    const TSymbolImportOptions& Options, const TSymbolImportContext& Context);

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
        std::function<bool(const QString& SymbolName)> IsOrderWithSymbolExist;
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
    void CloseBtnClick() { close(); }

    UpdateSymbolsList::TSymbolImportOptions Options() const { return FOptions; }
    // The file as already read; FormShow then does not read it again.
    void SetReadFile(SymbolListCsv::TSymbolCsvFile File) { FFile = std::move(File); }
    bool IsWaiting() const { return FWait != nullptr; }
    // How long the wait for the server lasts (tests shorten it).
    static int& WaitTimeoutMs();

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
    UpdateSymbolsList::TSymbolImportContext Context() const;
    void Answer1147(bool Succeeded, const QString& ResultText);
    void WaitDone(const TThreadWaitStatusOnline::TOutcome& Outcome);
    void Finish(const QString& ResultText);

    IMainForm& FMain;
    QString FFileName;
    THooks FHooks;
    UpdateSymbolsList::TSymbolImportOptions FOptions;
    SymbolListCsv::TSymbolCsvFile FFile;
    bool FLocked = false;
    int FSentCount = 0;
    QString FDeletedSymbolsText;
    std::unique_ptr<TThreadWaitStatusOnline> FWait;
};

// The open import window; none when none is open.
extern QPointer<TUpdateSymbolsListFrm> UpdateSymbolsListFrm;
// Checks the file's header, then creates and shows the import window (owner Owner). A file that
// cannot be read or lacks columns is told and nothing opens.
void ShowUpdateSymbolsList(QWidget* Owner, IMainForm& Main, const QString& FileName,
                           TUpdateSymbolsListFrm::THooks Hooks);
