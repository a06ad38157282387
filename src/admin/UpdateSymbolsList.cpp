/*
 * Updates the server's symbol list from a CSV file, mostly off the main thread. A reader thread
 * takes the file in, the window offers the choices that make sense for it, and a worker compares a
 * snapshot of the model with the file to build a change list. Removals are put to the manager
 * first, then the list is sent, and a polling thread waits until the server is online again and
 * compares its list with the expected one. Each thread hands its result back by a call posted to
 * the main thread and is joined by its owner's destructor. The lock flag and the two waits decide
 * what may be pressed and whether the window may close, so each path must end in GiveBack, which
 * unlocks it, or in closing it.
 */
#include "admin/UpdateSymbolsList.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ManagerRights.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "admin/EditorWait.h"
#include "model/Structure_Data.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"
#include "platform/Desktop.h"
#include "platform/MainThreadCall.h"
#include "platform/PlatformTexts.h"
#include "platform/StableFile.h"
#include "platform/widgets/WindowPlacement.h"
#include "windows/RequestWait.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <exception>

using namespace UpdateSymbolsList;
using namespace SymbolListCsv;

// Becomes null by itself when the window is deleted on close, so it also tells whether an import
// window is open.
QPointer<TUpdateSymbolsListFrm> UpdateSymbolsListFrm;

namespace {

// The result window counts the carriage returns of a text to choose its layout, so joining lines
// with a bare line feed would put them into the one-line form.
const QString cCrLf = QStringLiteral("\r\n");
// Ends in a line break, so a result that starts with it opens in the scrolling layout, even with
// one line after it.
const QString cErrorHead = QStringLiteral("Error:") + QStringLiteral("\r\n");
constexpr int cNoticeMs = 3000;
constexpr int cLineNoticeMs = 4000;
// A question names this many symbols at most, then how many more.
constexpr int cNamesShown = 50;
// The worker keeps counters and the window reads them ten times a second, so the preparation posts
// no call per line.
constexpr int cProgressMs = 100;

} // namespace

// --- The wait for the server ---

TThreadWaitStatusOnline::TThreadWaitStatusOnline(
    QString ErrorString, std::unique_ptr<nlSymbolsList::TSymbolsList> VirtualSymbolsList,
    std::function<bool()> IsOnline, QObject* Context, std::function<void(const TOutcome&)> Done,
    int TimeoutMs)
    : FErrorString(std::move(ErrorString)), FVirtualSymbolsList(std::move(VirtualSymbolsList)),
      FIsOnline(std::move(IsOnline)), FContext(Context), FDone(std::move(Done)), FTimeoutMs(TimeoutMs),
      FToken(std::make_shared<TMainThreadCancelToken>()) {
    // Started in the body, when all members are built, because Execute reads them at once.
    FThread = std::thread([this] { Execute(); });
}

// The thread works on this object's members, so it has to be joined before they go.
TThreadWaitStatusOnline::~TThreadWaitStatusOnline() {
    Stop();
}

// Ends the thread from whichever point it has reached: the flag for the loop's checks, the token
// for a call waiting on the main thread, the wake for the pause. Without the token, the main
// thread would wait in join for a thread that waits for the main thread. A second call finds
// nothing to join.
void TThreadWaitStatusOnline::Stop() {
    {
        // Set under the lock, so the thread cannot test the flag, miss the change and then sleep
        // through the wake.
        std::lock_guard<std::mutex> Guard(FLock);
        FStop = true;
    }
    FToken->Cancel();
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

// Polls about every 100 ms until the server is online, the bound has passed, Stop is called or
// something throws. All but Stop post an outcome, because the window stays locked until it gets
// one.
void TThreadWaitStatusOnline::Execute() {
    TOutcome Outcome;
    // The preparation's own text goes in first. WaitDone counts an outcome with a non-empty text
    // as failed.
    Outcome.ErrorString = FErrorString;
    QElapsedTimer Started;
    Started.start();
    try {
        for (;;) {
            {
                std::unique_lock<std::mutex> Guard(FLock);
                if (FStop)
                    return;
            }
            // Tested before the online check, so a server that comes back after the bound still
            // counts as timed out. With 100000 ms, a round that starts at 100000 polls once more
            // and one at 100001 gives up.
            if (Started.elapsed() > FTimeoutMs) {
                Outcome.TimedOut = true;
                break;
            }
            // The status belongs to the main form, so it is read on the main thread. The answer
            // lands in a local of this round, which is read only when the call reports that it
            // ran.
            bool Online = false;
            if (!RunOnMainThread([&] { Online = FIsOnline(); }, FToken))
                return; // stopped, or the program is closing
            if (Online) {
                // The shared pointer keeps this list alive through the comparison, which runs on
                // this thread, even if the program takes another list meanwhile. If either list is
                // missing, the result is no success and the text stays as it was.
                const std::shared_ptr<nlSymbolsList::TSymbolsList> Server = nlSymbolsList::SymbolsList();
                Outcome.IsSuccessUpdate =
                    Server && FVirtualSymbolsList &&
                    CompareSymbolLists(*Server, *FVirtualSymbolsList, Outcome.ErrorString);
                break;
            }
            // Sleeps up to 100 ms, less when Stop wakes it. The result is not needed, as the top
            // of the loop tests the flag again.
            std::unique_lock<std::mutex> Guard(FLock);
            FWake.wait_for(Guard, std::chrono::milliseconds(100), [this] { return FStop; });
        }
    } catch (const std::exception& E) {
        // The failure joins the text and the outcome still goes out, so the window reports it
        // instead of staying locked.
        Outcome.ErrorString += cCrLf + QString::fromUtf8(E.what());
        LogMessage(QStringLiteral("Error while updating Symbols List: ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Info"), 0);
    }
    {
        // A stopped wait posts nothing. If Stop comes just after this check the call still goes
        // out, and WaitDone drops it when the wait is already gone.
        std::lock_guard<std::mutex> Guard(FLock);
        if (FStop)
            return;
    }
    // The handler and the outcome are copied into the call because WaitDone destroys this object
    // while the call is running.
    PostToContext(FContext.data(), [Done = FDone, Outcome] { Done(Outcome); });
}

// --- The preparation off the main thread ---

TSymbolImportWorker::TSymbolImportWorker(std::unique_ptr<TSymbolImportSnapshot> Snapshot, QObject* Context,
                                         TDone Done)
    : FSnapshot(std::move(Snapshot)) {
    // The context may be deleted while the thread works, so it is held weakly and looked up again
    // when the result is posted.
    QPointer<QObject> Target(Context);
    FThread = std::thread([this, Target, Done = std::move(Done), Alive = FAlive] {
        auto Result = std::make_shared<TPrepareResult>();
        try {
            *Result =
                PrepareSymbolsUpdate(FSnapshot->File, FSnapshot->Options, FSnapshot->Context(), &FProgress);
        } catch (const std::exception& E) {
            // A fresh result replaces whatever was half filled, so PrepareDone sees the error and
            // no partial change list.
            Result = std::make_shared<TPrepareResult>();
            Result->ReadError = QString::fromUtf8(E.what());
        }
        // A cancelled preparation reports nothing: whoever cancelled it has already set the
        // window's state.
        if (FProgress.Cancelled())
            return;
        // Cancelling cannot take back a call already in the queue, so the shared flag is tested
        // again when the call runs. Done and Result are held by the call itself, as PrepareDone
        // destroys the worker in the middle of it.
        PostToContext(Target.data(), [Done, Alive, Result] {
            if (*Alive)
                Done(Result);
        });
    });
}

TSymbolImportWorker::~TSymbolImportWorker() {
    Stop();
}

// First silences a result already posted, then asks the preparation to stop and waits for it. The
// caller is blocked until the preparation returns, so the time it takes to notice the cancel is
// felt in the window.
void TSymbolImportWorker::Stop() {
    *FAlive = false;
    FProgress.Cancel.store(true);
    if (FThread.joinable())
        FThread.join();
}

// --- The result window ---

TResultSymbolsList::TResultSymbolsList(QWidget* AOwner, const QString& MessageText)
    : QDialog(AOwner), FMessage(MessageText) {
    PlaceOnShow(this);
    setObjectName(QStringLiteral("ResultSymbolsList"));
    // The window frees itself when closed, so a caller must not keep the returned pointer as its
    // own.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Результат"));
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(0, 0, 0, 0);
    GeneralPnl = new QWidget(this);
    GeneralPnl->setObjectName(QStringLiteral("GeneralPnl"));
    Column->addWidget(GeneralPnl);
    auto* Inner = new QVBoxLayout(GeneralPnl);
    Inner->setContentsMargins(12, 12, 12, 12);
    // Both views are built, and the text decides below which one is hidden.
    MessageLbl = new QLabel(GeneralPnl);
    MessageLbl->setObjectName(QStringLiteral("MessageLbl"));
    MessageLbl->setWordWrap(true);
    MessageLbl->setAlignment(Qt::AlignCenter);
    MesssageREdt = new QPlainTextEdit(GeneralPnl);
    MesssageREdt->setObjectName(QStringLiteral("MesssageREdt"));
    MesssageREdt->setReadOnly(true);
    MesssageREdt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Inner->addWidget(MessageLbl);
    Inner->addWidget(MesssageREdt);
    // Several lines scroll in a window that can be resized; one line stands in a fixed window.
    if (SubstringsCount(FMessage, QLatin1Char('\r')) > 0) {
        // Changing the flags hides a window that is already shown, so this belongs in the
        // constructor, before show.
        setWindowFlags(Qt::Tool);
        MessageLbl->hide();
        MesssageREdt->setPlainText(QString(FMessage).replace(cCrLf, QStringLiteral("\n")));
        resize(499, 180);
    } else {
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        MesssageREdt->hide();
        MessageLbl->setText(FMessage);
        // 475 is the width of 499 less the 12 pixel margins at both sides, and 24 is the margins
        // above and below. A text 34 pixels high gives 58 and is raised to 80; one of 100 gives
        // 124.
        setFixedSize(499, std::max(80, MessageLbl->heightForWidth(475) + 24));
    }
}

// Counts single characters, so a pair of carriage return and line feed counts once. Zero means one
// line.
int TResultSymbolsList::SubstringsCount(const QString& InputStr, QChar InputSubStr) {
    return int(InputStr.count(InputSubStr));
}

// With a hidden owner the window is created but not shown, and it lives until it is closed or its
// owner is deleted.
TResultSymbolsList* ShowResultSymbolsList(QWidget* Owner, const QString& MessageText) {
    auto* W = new TResultSymbolsList(Owner, MessageText);
    if (!Owner || Owner->isVisible())
        W->show();
    return W;
}

// --- The import window ---

int& TUpdateSymbolsListFrm::WaitTimeoutMs() {
    // Handed out by reference so the bound can be changed. A window reads it once, when built, so
    // a change counts from the next window on.
    static int Value = 100000;
    return Value;
}

TUpdateSymbolsListFrm::TUpdateSymbolsListFrm(QWidget* AOwner, IMainForm& Main, const QString& FileName,
                                             THooks Hooks)
    : TServerUndependingWindow(AOwner), FMain(Main), FFileName(FileName), FHooks(std::move(Hooks)) {
    setObjectName(QStringLiteral("UpdateSymbolsListFrm"));
    // Closing deletes the window later, from the event loop, so the code that runs after close()
    // in the same call still finds its members.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);
    ContentPnl = new QWidget(this);
    ContentPnl->setObjectName(QStringLiteral("ContentPnl"));
    auto* Content = new QVBoxLayout(ContentPnl);
    Content->setContentsMargins(14, 12, 14, 8);
    Content->setSpacing(6);
    SelectUpdateMethodLbl = new QLabel(ContentPnl);
    SelectUpdateMethodLbl->setObjectName(QStringLiteral("SelectUpdateMethodLbl"));
    QFont Bold = SelectUpdateMethodLbl->font();
    Bold.setBold(true);
    SelectUpdateMethodLbl->setFont(Bold);
    InformUpdateLbl = new QLabel(ContentPnl);
    InformUpdateLbl->setObjectName(QStringLiteral("InformUpdateLbl"));
    InformUpdateLbl->setWordWrap(true);
    AddNewSymbolChk = new QCheckBox(ContentPnl);
    AddNewSymbolChk->setObjectName(QStringLiteral("AddNewSymbolChk"));
    RemoveUnnecessaryChk = new QCheckBox(ContentPnl);
    RemoveUnnecessaryChk->setObjectName(QStringLiteral("RemoveUnnecessaryChk"));
    ForbiddenTradeRadioChk = new QRadioButton(ContentPnl);
    ForbiddenTradeRadioChk->setObjectName(QStringLiteral("ForbiddenTradeRadioChk"));
    // The milder choice is preset: ticking removal forbids trade in the missing symbols, and
    // deleting them takes a further click.
    ForbiddenTradeRadioChk->setChecked(true);
    DeleteRadioChk = new QRadioButton(ContentPnl);
    DeleteRadioChk->setObjectName(QStringLiteral("DeleteRadioChk"));
    // Keeps the two exclusive, which is why CheckDisDelSymbols can set at most one of its two
    // options.
    auto* Radios = new QButtonGroup(this);
    Radios->addButton(ForbiddenTradeRadioChk);
    Radios->addButton(DeleteRadioChk);
    ChangeSettingsChkBx = new QCheckBox(ContentPnl);
    ChangeSettingsChkBx->setObjectName(QStringLiteral("ChangeSettingsChkBx"));
    Content->addWidget(SelectUpdateMethodLbl);
    Content->addWidget(InformUpdateLbl);
    Content->addWidget(AddNewSymbolChk);
    Content->addWidget(RemoveUnnecessaryChk);
    for (QRadioButton* R : {ForbiddenTradeRadioChk, DeleteRadioChk}) {
        auto* Row = new QHBoxLayout;
        Row->setContentsMargins(22, 0, 0, 0);
        Row->addWidget(R);
        Content->addLayout(Row);
    }
    Content->addWidget(ChangeSettingsChkBx);
    StatusLbl = new QLabel(ContentPnl);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusLbl->setWordWrap(true);
    StatusLbl->hide();
    PrepareProgressPbr = new QProgressBar(ContentPnl);
    PrepareProgressPbr->setObjectName(QStringLiteral("PrepareProgressPbr"));
    PrepareProgressPbr->setTextVisible(true);
    PrepareProgressPbr->hide();
    Content->addWidget(StatusLbl);
    Content->addWidget(PrepareProgressPbr);
    Content->addStretch(1);
    Column->addWidget(ContentPnl, 1);

    ControlPnlG = new QWidget(this);
    ControlPnlG->setObjectName(QStringLiteral("ControlPnlG"));
    ControlPnlG->setStyleSheet(
        QStringLiteral("#ControlPnlG{background:#f0f0f0;border-top:1px solid #d0d0d0;}"));
    auto* Buttons = new QHBoxLayout(ControlPnlG);
    Buttons->setContentsMargins(14, 8, 14, 8);
    Buttons->addStretch(1);
    UpdateBtn = new QPushButton(ControlPnlG);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    CloseBtn = new QPushButton(ControlPnlG);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton* B : {UpdateBtn, CloseBtn}) {
        B->setMinimumWidth(90);
        B->setAutoDefault(false);
        Buttons->addWidget(B);
    }
    Column->addWidget(ControlPnlG);
    setFixedWidth(460);

    // Bound to clicked, which fires for the user and not for setChecked. Code that sets a box
    // itself must also bring FOptions up to date.
    connect(AddNewSymbolChk, &QCheckBox::clicked, this, &TUpdateSymbolsListFrm::AddNewSymbolChkClick);
    connect(ChangeSettingsChkBx, &QCheckBox::clicked, this, &TUpdateSymbolsListFrm::ChangeSettingsChkBxClick);
    connect(RemoveUnnecessaryChk, &QCheckBox::clicked, this,
            &TUpdateSymbolsListFrm::RemoveUnnecessaryChkClick);
    connect(ForbiddenTradeRadioChk, &QRadioButton::clicked, this, &TUpdateSymbolsListFrm::CheckDisDelSymbols);
    connect(DeleteRadioChk, &QRadioButton::clicked, this, &TUpdateSymbolsListFrm::CheckDisDelSymbols);
    connect(UpdateBtn, &QPushButton::clicked, this, &TUpdateSymbolsListFrm::UpdateBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TUpdateSymbolsListFrm::CloseBtnClick);

    // Runs only while a worker exists: UpdateBtnClick starts it and StopPreparing stops it.
    FProgressTimer = new QTimer(this);
    FProgressTimer->setInterval(cProgressMs);
    connect(FProgressTimer, &QTimer::timeout, this, &TUpdateSymbolsListFrm::ShowProgress);
    // The server's verdict on the list; its list again after its restart is waited for by the
    // thread, whose bound, the same, counts from the send and ends the whole wait.
    FRequestWait = new TRequestWait(this);
    FRequestWait->SetTimeoutMs(WaitTimeoutMs());
    // The server restarts after it took the list: the link it drops is part of the wait.
    FRequestWait->SetOutlivesLostLink(true);
    // The text argument is left out because WaitReleased derives the reason from FLastResult.
    FRequestWait->OnReleased = [this](const QString&, bool TimedOut, bool WasAccepted) {
        WaitReleased(TimedOut, WasAccepted);
    };
}

// Both threads use this window, one through the online check and one as the target of its result,
// so they are joined before any other part of it is torn down.
TUpdateSymbolsListFrm::~TUpdateSymbolsListFrm() {
    FWorker.reset();
    FWait.reset();
}

// Either part counts. After a lost link the request's wait is over while the thread still waits
// for the server's list, and the window must stay closed to a second send.
bool TUpdateSymbolsListFrm::IsWaiting() const {
    return FWait != nullptr || FRequestWait->IsWaiting();
}

void TUpdateSymbolsListFrm::InitLang() {
    setWindowTitle(cUSFUpdateSymbolsList);
    SelectUpdateMethodLbl->setText(cUSFSelectUpdateMethod);
    InformUpdateLbl->setText(cUSFInfo);
    AddNewSymbolChk->setText(cUSFAddNewSymbols);
    RemoveUnnecessaryChk->setText(cUSFRemoveUnnecessary);
    ForbiddenTradeRadioChk->setText(cUSFForbiddenTrade);
    DeleteRadioChk->setText(cMFdelete);
    ChangeSettingsChkBx->setText(cUSFChangeSettings);
    UpdateBtn->setText(cUAFUpdate);
    CloseBtn->setText(CNMRcansel);
}

// Runs after SetReadFile and show. It disables the main window, so each early exit goes through
// close(), whose event handler enables it again.
void TUpdateSymbolsListFrm::FormShow() {
    InitLang();
    CheckRadioButtons();
    EnableUpdateBtn();
    if (FHooks.SetMainEnabled)
        FHooks.SetMainEnabled(false);
    // Everything is hidden first, and EnableCheckBoxes brings back just the choices the file gives
    // a reason for.
    for (QWidget* W :
         std::initializer_list<QWidget*>{InformUpdateLbl, AddNewSymbolChk, RemoveUnnecessaryChk,
                                         ForbiddenTradeRadioChk, DeleteRadioChk, ChangeSettingsChkBx})
        W->setVisible(false);
    // Read once, off the main thread, by ShowUpdateSymbolsList; never here.
    if (FFile.Lines.isEmpty()) {
        FMain.ShowNotice(cSBInvalidFileFormat, cLineNoticeMs, false);
        close();
        return;
    }
    if (!EnableCheckBoxes()) {
        close();
        return;
    }
    // The set of visible boxes is known only now, so the height is fitted last.
    adjustSize();
}

// Offers a choice only where it would have an effect. With A and B in the model and B and C in the
// file, changing is offered for B, adding for C and removal for A. Returns false after a notice
// when a line has no name, and the caller then closes the window.
bool TUpdateSymbolsListFrm::EnableCheckBoxes() {
    const Structure::TSymbols* Symbols = FMain.Data ? FMain.Data->Symbols() : nullptr;
    // The model's names once, compared as the model compares them: a lookup per line that misses
    // would walk every symbol.
    QSet<QString> ModelNames;
    // Without a model the loop is skipped: each symbol of the file counts as new and none as
    // missing.
    for (int I = 0; Symbols && I < Symbols->Count(); ++I)
        if (const Structure::TSymbol* S = Symbols->At(I))
            ModelNames.insert(SymbolNameKey(S->SymbolName()));
    QSet<QString> FileNames;
    for (const TSymbolCsvLine& Line : FFile.Lines) {
        // One unnamed line rejects the whole file, with the line's number in the notice so it can
        // be found.
        const QString Name = FFile.Name(Line);
        if (Name.isEmpty()) {
            FMain.ShowNotice(cMFInvalidValue + QStringLiteral(" NAME, ") + cOPGNumber + QStringLiteral(": ") +
                                 QString::number(Line.LineNumber),
                             cLineNoticeMs, false);
            return false;
        }
        FileNames.insert(SymbolNameKey(Name));
        if (ModelNames.contains(SymbolNameKey(Name)))
            ChangeSettingsChkBx->setVisible(true);
        else
            AddNewSymbolChk->setVisible(true);
    }
    // One missing symbol is enough to offer removal, so the search stops at the first.
    bool Missing = false;
    for (int I = 0; Symbols && I < Symbols->Count() && !Missing; ++I)
        Missing = Symbols->At(I) && !FileNames.contains(SymbolNameKey(Symbols->At(I)->SymbolName()));
    for (QWidget* W :
         std::initializer_list<QWidget*>{RemoveUnnecessaryChk, ForbiddenTradeRadioChk, DeleteRadioChk})
        W->setVisible(Missing);
    // isHidden gives the box's own setting, while isVisible would also depend on whether its
    // window is on screen. A file that merely changes known symbols shows no hint.
    InformUpdateLbl->setVisible(!AddNewSymbolChk->isHidden() || Missing);
    return true;
}

void TUpdateSymbolsListFrm::AddNewSymbolChkClick() {
    FOptions.IsAddNewSymbols = AddNewSymbolChk->isChecked();
    EnableUpdateBtn();
}

void TUpdateSymbolsListFrm::ChangeSettingsChkBxClick() {
    FOptions.IsUpdateSymbols = ChangeSettingsChkBx->isChecked();
    EnableUpdateBtn();
}

// The radios follow the box first, then the options are taken from both, so unticking the box
// clears the removal options whichever radio is picked.
void TUpdateSymbolsListFrm::RemoveUnnecessaryChkClick() {
    CheckRadioButtons();
    CheckDisDelSymbols();
    EnableUpdateBtn();
}

// The lock is part of the condition, so a call made while the form is locked cannot bring the
// radios back to life.
void TUpdateSymbolsListFrm::CheckRadioButtons() {
    const bool On = RemoveUnnecessaryChk->isChecked() && !FLocked;
    ForbiddenTradeRadioChk->setEnabled(On);
    DeleteRadioChk->setEnabled(On);
}

// With the box ticked and the preset radio the pair is disable true, delete false; with the box
// unticked both are false.
void TUpdateSymbolsListFrm::CheckDisDelSymbols() {
    const bool On = RemoveUnnecessaryChk->isChecked();
    FOptions.IsDisableSymbols = On && ForbiddenTradeRadioChk->isChecked();
    FOptions.IsDeleteSymbols = On && DeleteRadioChk->isChecked();
}

// Live with at least one of the three choices ticked, and not while the form is locked.
void TUpdateSymbolsListFrm::EnableUpdateBtn() {
    UpdateBtn->setEnabled(!FLocked && (AddNewSymbolChk->isChecked() || RemoveUnnecessaryChk->isChecked() ||
                                       ChangeSettingsChkBx->isChecked()));
}

// Takes Close away too. UpdateBtnClick gives it back for the preparation, which can be cancelled,
// and Send takes it away again.
void TUpdateSymbolsListFrm::LockForm() {
    FLocked = true;
    for (QWidget* W :
         std::initializer_list<QWidget*>{AddNewSymbolChk, RemoveUnnecessaryChk, ForbiddenTradeRadioChk,
                                         DeleteRadioChk, ChangeSettingsChkBx, UpdateBtn, CloseBtn})
        W->setEnabled(false);
}

// The flag is cleared first because the two calls at the end read it. The radios and Update are
// missing from the list since their state depends on what is ticked.
void TUpdateSymbolsListFrm::UnLockForm() {
    FLocked = false;
    for (QWidget* W : std::initializer_list<QWidget*>{AddNewSymbolChk, RemoveUnnecessaryChk,
                                                      ChangeSettingsChkBx, CloseBtn})
        W->setEnabled(true);
    CheckRadioButtons();
    EnableUpdateBtn();
}

bool TUpdateSymbolsListFrm::IsSuperManager() const {
    return FHooks.IsSuperManager ? FHooks.IsSuperManager() : FMain.UserID == SuperManagerID;
}

// Locks the form, gathers all the preparation needs while still on the main thread, and starts the
// worker. PrepareDone goes on from there.
void TUpdateSymbolsListFrm::UpdateBtnClick() {
    if (FLocked || FWorker || IsWaiting())
        return;
    LockForm();
    StatusLbl->hide();
    // The model is read here; the file is checked against it on the worker's thread.
    std::unique_ptr<TSymbolImportSnapshot> Snapshot = TakeSymbolImportSnapshot(
        FMain.Data ? FMain.Data->Symbols() : nullptr, FMain.Data ? FMain.Data->Groups() : nullptr);
    // The file and the options are copied, so the worker has no need to read the window's own
    // fields.
    Snapshot->File = FFile;
    Snapshot->Options = FOptions;
    Snapshot->IsSuperManager = IsSuperManager();
    if (FHooks.HeldSymbols)
        Snapshot->HeldSymbols = FHooks.HeldSymbols();
    Snapshot->SymbolsList = nlSymbolsList::SymbolsList();
    Snapshot->SymbolGroups = nlSymbolGroups::SymbolGroups();
    // A range of 0 to 0 makes Qt show a busy bar until the first tick of the timer brings real
    // numbers.
    PrepareProgressPbr->setRange(0, 0);
    PrepareProgressPbr->setFormat(
        PlatformTexts::FillS(cUSFPreparing, {QStringLiteral("0"), QString::number(FFile.Lines.size())}));
    PrepareProgressPbr->show();
    // Cancel stays live: it stops the preparation.
    CloseBtn->setEnabled(true);
    // The worker's thread starts inside its constructor, so the snapshot must be complete by now.
    FWorker = std::make_unique<TSymbolImportWorker>(
        std::move(Snapshot), this,
        [this](std::shared_ptr<TPrepareResult> Prepared) { PrepareDone(Prepared); });
    FProgressTimer->start();
}

void TUpdateSymbolsListFrm::ShowProgress() {
    if (!FWorker)
        return;
    // At least 1, because a total of 0 would turn the bar back into the busy one. The count is
    // capped too, since a bar ignores a value beyond its range: 50 of 200 shows a quarter.
    const int Total = std::max(FWorker->Total(), 1);
    const int Done = std::min(FWorker->DoneCount(), Total);
    PrepareProgressPbr->setRange(0, Total);
    PrepareProgressPbr->setValue(Done);
    PrepareProgressPbr->setFormat(
        PlatformTexts::FillS(cUSFPreparing, {QString::number(Done), QString::number(Total)}));
}

// Resetting the worker joins its thread and silences its result. Without a worker this does
// nothing harmful, so closeEvent calls it in any case.
void TUpdateSymbolsListFrm::StopPreparing() {
    FProgressTimer->stop();
    FWorker.reset();
    PrepareProgressPbr->hide();
}

// During the preparation the button cancels and leaves the window open with its choices; pressed
// again, it closes the window.
void TUpdateSymbolsListFrm::CloseBtnClick() {
    if (FWorker) {
        StopPreparing();
        GiveBack(cUSFPreparationCancelled);
        return;
    }
    close();
}

// Takes the result while the form is still locked. A read error or nothing to send gives the form
// back, an error in the preparation closes the window with a result text, and a list goes out at
// once or after the manager's consent.
void TUpdateSymbolsListFrm::PrepareDone(std::shared_ptr<TPrepareResult> Prepared) {
    StopPreparing();
    if (!Prepared->ReadError.isEmpty()) {
        // Nothing was sent: say why and let the manager try again.
        LogMessage(QStringLiteral("Error while updating Symbols List: ") + Prepared->ReadError,
                   QStringLiteral("Info"), 0);
        FMain.ShowNotice(Prepared->ReadError, cNoticeMs, false);
        GiveBack(Prepared->ReadError);
        return;
    }
    // Kept for WaitDone, which shows it as the success text once the server has applied the list.
    FDeletedSymbolsText = Prepared->DeletedSymbolsText;
    if (!Prepared->Send) {
        if (Prepared->ErrorString.isEmpty()) {
            // Nothing to send is no success either.
            FMain.ShowNotice(cUSFNothingToUpdate, cNoticeMs, false);
            GiveBack(cUSFNothingToUpdate);
            return;
        }
        QString Text = Prepared->ErrorString + cCrLf;
        if (const auto Server = nlSymbolsList::SymbolsList(); Server && Prepared->VirtualSymbolsList)
            CompareSymbolLists(*Server, *Prepared->VirtualSymbolsList, Text);
        // The worker is gone and no wait has begun, so closeEvent lets this close through.
        Finish(cErrorHead + Text + cUSFFailedImportResult);
        return;
    }
    // Symbols the file lacks go only when the manager saw which: a name mistyped in the file makes
    // its real symbol count as missing.
    const QStringList Deleted = RemovedNames(Prepared->ChangeList, Unit_QueryTypes::uslaDel);
    const QStringList Forbidden = RemovedNames(Prepared->ChangeList, Unit_QueryTypes::uslaDis);
    // Additions and changes alone need no consent.
    if (Deleted.isEmpty() && Forbidden.isEmpty()) {
        Send(*Prepared);
        return;
    }
    // With 53 names the first 50 are listed and the text ends with the remaining 3 as a number.
    auto Names = [](const QStringList& List) {
        QString Text = List.mid(0, cNamesShown).join(QStringLiteral(", "));
        if (List.size() > cNamesShown)
            Text += PlatformTexts::FillS(cUSFAndMore, {QString::number(List.size() - cNamesShown)});
        return Text;
    };
    QString Question;
    if (!Deleted.isEmpty())
        Question +=
            PlatformTexts::FillS(cUSFDeletesMissing, {QString::number(Deleted.size()), Names(Deleted)}) +
            cCrLf;
    if (!Forbidden.isEmpty())
        Question +=
            PlatformTexts::FillS(cUSFForbidsMissing, {QString::number(Forbidden.size()), Names(Forbidden)}) +
            cCrLf;
    const TChangeCounts Counts = CountChanges(Prepared->ChangeList);
    Question += PlatformTexts::FillS(cUSFAddsAndChanges,
                                     {QString::number(Counts.Added), QString::number(Counts.Changed)});
    // The answer may come after the window is gone, so the window is held weakly, while the shared
    // result keeps the change list alive until then.
    QPointer<TUpdateSymbolsListFrm> Self(this);
    FMain.AskQuestion(Question, [Self, Prepared](bool Yes) {
        // An answer counts only while the form is still locked for it and no list is on its way.
        if (!Self || !Self->FLocked || Self->IsWaiting())
            return;
        if (Yes)
            Self->Send(*Prepared);
        else
            Self->GiveBack(cUSFNothingSent);
    });
}

QString TUpdateSymbolsListFrm::SentSummary() const {
    return PlatformTexts::FillS(
        cUSFSentCounts, {QString::number(FSentCounts.Added), QString::number(FSentCounts.Changed),
                         QString::number(FSentCounts.Deleted), QString::number(FSentCounts.Forbidden)});
}

// Starts both waits and then sends. The expected list is moved out of the result, so one result
// can be sent once.
void TUpdateSymbolsListFrm::Send(TPrepareResult& Prepared) {
    TServerRequests* Server = FMain.Server();
    if (!Server) {
        FMain.ShowNotice(cSMTServerError, cNoticeMs, false);
        GiveBack(cSMTServerError);
        return;
    }
    // From here on the list may be on its way: the window waits for the server.
    CloseBtn->setEnabled(false);
    // The counts are kept here because the change list is gone by the time the outcome is told.
    FSentCount = int(Prepared.ChangeList.size());
    FSentCounts = CountChanges(Prepared.ChangeList);
    FLinkLostAfterSend = false;
    FWasAccepted = false;
    // Cleared before the wait begins: its thread takes an online server as the sign that the new
    // list came, and a status left from before the send would end it too early.
    FMain.IsPushSymbolsParamsToServer = false;
    FMain.ShowNotice(QStringLiteral("Идёт импорт символов. Пожалуйста, подождите перезагрузку сервера."),
                     cNoticeMs, false);
    // The verdict and then the list, both within one bound counted from here: a verdict lost to the
    // server's restart leaves the list only what is left of it, so the manager waits no longer than
    // the bound in all.
    FWait = std::make_unique<TThreadWaitStatusOnline>(
        Prepared.ErrorString, std::move(Prepared.VirtualSymbolsList),
        [this] { return FMain.IsOnlineServerStatus(); }, this,
        [this](const TThreadWaitStatusOnline::TOutcome& Outcome) { WaitDone(Outcome); },
        FRequestWait->TimeoutMs());
    // Reset so that a result left from an earlier try is not taken for this one's.
    FLastResult = rrSuccess;
    // The main form's usual handler still gets the answer, wrapped in the one below.
    const TRequestAnswerHandler Inner = FMain.AnswerHandler();
    IMainForm* Main = &FMain;
    // The answer may outlive the window, so the handler uses the main form directly and the window
    // through a weak pointer.
    QPointer<TUpdateSymbolsListFrm> Self(this);
    const TRequestAnswerHandler Handler = FRequestWait->Await(
        1147, [Inner, Main, Self](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
            if (Self)
                Self->FLastResult = Result;
            if (Inner)
                Inner(Request, Answer, Result);
            // A refused list brings no restart: the symbol list the console has stays valid. A lost
            // link may have carried the list: the server's next list tells.
            if (Result != rrSuccess && Result != rrNoConnection)
                Main->IsPushSymbolsParamsToServer = true;
        });
    // Sent last, so that even a quick answer finds the thread, the handler and the cleared flags
    // in place.
    Server->Broker_UpdateSymbolsList(Prepared.ChangeList, Handler, mptHigh, 1, IsSuperManager());
}

// Ends the request's wait in one of three ways: with the thread still waiting it only notes what
// happened, on a timeout without it the form comes back with the counts sent, and on a refusal it
// comes back with the reason.
void TUpdateSymbolsListFrm::WaitReleased(bool TimedOut, bool WasAccepted) {
    if (TimedOut && FWait) {
        // No verdict in time, or the link went with the list on its way or its verdict: the server
        // restarts once it has applied a list, and its restart may come before its verdict. Whether
        // the list was applied is not known until the server's list comes back, so the wait for it
        // goes on within what is left of the bound and its comparison tells.
        FLinkLostAfterSend = FLinkLostAfterSend || FLastResult == rrNoConnection;
        // Kept with "or", so a later release cannot wipe out what an earlier one found. WaitDone
        // picks its message from the two flags.
        FWasAccepted = FWasAccepted || WasAccepted;
        return;
    }
    // Joined before the form is given back, or a list arriving later would report on an import
    // already told as refused.
    FWait.reset();
    if (TimedOut) {
        // No restart came within the bound: the console works on with the list it has rather than
        // counting as offline until some later list.
        FMain.IsPushSymbolsParamsToServer = true;
        GiveBack((WasAccepted ? cUSFNoListInTime : cUSFNoVerdictInTime) + QLatin1Char(' ') + SentSummary());
        return;
    }
    // Refused: nothing was applied. The result check may have told its own notice already.
    const QString Reason = WaitRefusalReason(FLastResult);
    // A known reason stands before the general sentence, and without one the general sentence
    // stands alone.
    GiveBack(Reason.isEmpty() ? cUSFFailedImportResult
                              : Reason + QStringLiteral(". ") + cUSFFailedImportResult);
}

// Keeps the window open with the ticks as they were, so the manager can try again. An empty reason
// hides the status line.
void TUpdateSymbolsListFrm::GiveBack(const QString& Reason) {
    UnLockForm();
    StatusLbl->setText(Reason);
    StatusLbl->setVisible(!Reason.isEmpty());
    // A wrapped reason needs the height its lines take at the window's fixed width.
    if (QLayout* Layout = layout(); Layout && Layout->hasHeightForWidth())
        resize(width(), std::max(height(), Layout->totalHeightForWidth(width())));
    else
        adjustSize();
}

void TUpdateSymbolsListFrm::WaitDone(const TThreadWaitStatusOnline::TOutcome& Outcome) {
    // Drops an outcome that was posted before the wait was ended elsewhere.
    if (!FWait)
        return;
    FWait.reset();
    // Read before the request's wait is finished. Both waits must be over before Finish, since
    // closeEvent refuses to close while one is running.
    const bool WasAccepted = FWasAccepted || FRequestWait->IsAccepted();
    FRequestWait->Finish();
    if (Outcome.TimedOut) {
        FMain.IsPushSymbolsParamsToServer = true;
        // A lost link is named before acceptance, since it says more about why the list's fate is
        // unknown.
        GiveBack((FLinkLostAfterSend ? cUSFLinkLostAfterSend
                  : WasAccepted      ? cUSFNoListInTime
                                     : cUSFNoVerdictInTime) +
                 QLatin1Char(' ') + SentSummary());
        return;
    }
    // A text means failure. Without one, a comparison that did not succeed counts only if
    // something was sent: with 0 changes it passes as success, with 1 it fails.
    const bool Failed = !Outcome.ErrorString.isEmpty() || (!Outcome.IsSuccessUpdate && FSentCount >= 1);
    if (Failed && Outcome.ErrorString.isEmpty()) {
        FMain.ShowNotice(cSMTServerError, cNoticeMs, false);
        // There are no differences to show, so the notice stands alone and no result window opens.
        Finish(QString());
    } else if (Failed) {
        // The list went out: what the server made of it is in the differences, nothing was cancelled.
        Finish(cErrorHead + Outcome.ErrorString + cCrLf + cUSFSentButDiffers + cCrLf + SentSummary());
    } else {
        Finish((FDeletedSymbolsText.isEmpty() ? cSMSSuccess : FDeletedSymbolsText) + cCrLf + SentSummary());
    }
}

// The lock is lifted so closeEvent lets the window go. The owner is read first, because the result
// window must hang on it and not on the window being closed.
void TUpdateSymbolsListFrm::Finish(const QString& ResultText) {
    FLocked = false;
    QWidget* Owner = parentWidget();
    close();
    if (!ResultText.isEmpty())
        ShowResultSymbolsList(Owner, ResultText);
}

void TUpdateSymbolsListFrm::closeEvent(QCloseEvent* Event) {
    // Locked while the server applies the list: the wait closes the window or gives it back.
    if (FLocked && IsWaiting()) {
        Event->ignore();
        return;
    }
    // A closing window may still be preparing: the form is locked then but nothing was sent, so
    // the work is simply stopped.
    StopPreparing();
    FWait.reset();
    // The counterpart of FormShow; without it the main window would stay disabled.
    if (FHooks.SetMainEnabled)
        FHooks.SetMainEnabled(true);
    TServerUndependingWindow::closeEvent(Event);
}

int& TUpdateSymbolsListFrm::FileWaitMs() {
    // Read on the main thread when a reader is created, so a change counts from the next file.
    static int Value = cKeepsChangingMs;
    return Value;
}

namespace {

// Reads a file named for the import on a thread of its own, by the rule of every import: the window
// opens on a content that has held still, never on a part of a file another program is still
// writing. A child of the import's owner: gone with it, its thread is stopped and joined and its
// outcome dropped.
class TSymbolFileReader : public QObject {
public:
    using TDone = std::function<void(const TRestRead& Read)>;
    // The bounds are taken here, on the main thread, and copied into the thread with the name,
    // which leaves it only the lock, the wake and the stop flag to share.
    TSymbolFileReader(QObject* Owner, const QString& FileName, TDone Done) : QObject(Owner) {
        TRestBounds Bounds;
        Bounds.StableWaitMs = TUpdateSymbolsListFrm::FileWaitMs();
        const int ReadBound = SymbolCsvReadBoundMs();
        FThread = std::thread([this, FileName, Bounds, ReadBound, Done = std::move(Done)] {
            // Passed to the read, so that deleting the reader can end a long read and not just a
            // pause between two reads.
            const auto Stopped = [this] {
                std::lock_guard<std::mutex> Guard(FLock);
                return FStop;
            };
            const TRestRead Read = ReadAtRest(
                FileName, Bounds,
                [&] { return FileRead::Read(FileName, cMaxSymbolCsvBytes, ReadBound, Stopped); },
                [this](int PauseMs) {
                    // Returns true when the pause was cut short by a stop and false when it ran
                    // its full length.
                    std::unique_lock<std::mutex> Guard(FLock);
                    return FWake.wait_for(Guard, std::chrono::milliseconds(PauseMs),
                                          [this] { return FStop; });
                });
            // Stopping happens only in the destructor, so there is nobody left to tell.
            if (Read.Outcome == roStopped)
                return;
            // The reader is deleted later and not at once, since this call runs on its behalf and
            // Done may still be at work.
            PostToContext(this, [this, Done, Read] {
                Done(Read);
                deleteLater();
            });
        });
    }
    // Sets the flag under the lock, wakes a pause and joins. The thread is started by the
    // constructor and joined nowhere else, so no test is needed. The owner is held up until the
    // read notices the stop.
    ~TSymbolFileReader() override {
        {
            std::lock_guard<std::mutex> Guard(FLock);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }

private:
    // Guards FStop, which the main thread sets and the reading thread tests.
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

// The file being read for the import; a second import waits for its outcome.
QPointer<TSymbolFileReader> ReadingSymbolFile;

} // namespace

void ShowUpdateSymbolsList(QWidget* Owner, IMainForm& Main, const QString& FileName,
                           TUpdateSymbolsListFrm::THooks Hooks) {
    // The reader is made a child of the owner and its outcome is dropped with it, so an import
    // without an owner is not started.
    if (UpdateSymbolsListFrm || ReadingSymbolFile || !Owner)
        return; // one at a time
    // Off the main thread: the console goes on while the file comes to rest, and a file whose read
    // never ends (a stalled share, the kernel's message file) is told once its bound passed. The
    // outcome is dropped with the owner, which owns the main form's interface too.
    ReadingSymbolFile = new TSymbolFileReader(
        Owner, FileName, [Owner, &Main, FileName, Hooks = std::move(Hooks)](const TRestRead& Read) mutable {
            // Cleared before anything else, because the reader itself lives on until the event
            // loop deletes it and would block the next import.
            ReadingSymbolFile = nullptr;
            // Asked again because the read took time and a window may have been opened since.
            if (UpdateSymbolsListFrm)
                return;
            QString Error;
            TSymbolCsvFile File;
            bool Ok = false;
            if (Read.Outcome == roStillWritten)
                Error =
                    cUAFFileStillWritten + QLatin1Char(' ') + FileName + QStringLiteral(": ") + Read.Error;
            else
                Ok = SymbolCsvFromRead(FileName, Read.AsRead(), File, Error);
            if (Ok)
                Desktop::FileUsed(FileName);
            // An empty error here means the read succeeded but the header did not fit, so the
            // general format notice is shown.
            if (!Ok || !IsSymbolCsvHeaderValid(File)) {
                Main.ShowNotice(Error.isEmpty() ? cSBInvalidFileFormat : Error, cNoticeMs, false);
                return;
            }
            // The hooks can be moved because a reader reports once.
            UpdateSymbolsListFrm = new TUpdateSymbolsListFrm(Owner, Main, FileName, std::move(Hooks));
            // The content must be in place before FormShow, which takes an empty file for a bad
            // one and closes.
            UpdateSymbolsListFrm->SetReadFile(std::move(File));
            UpdateSymbolsListFrm->show();
            UpdateSymbolsListFrm->FormShow();
        });
}
