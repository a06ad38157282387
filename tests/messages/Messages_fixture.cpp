/*
 * Turns what the code under test does to its surroundings into text lines and plain fields that a
 * test can compare. Messages are built by MakeMessage and enter through the dispatcher, a single
 * decoder or the answer of a request; the resulting main-window calls are appended to Calls in the
 * order they happen. Some methods also change the state that later queries answer from, such as
 * the locked and open windows. Delayed actions wait in TManualScheduler until RunAll. Quotes and
 * the quote thread's pointer are reached under mutexes, while Calls has no lock.
 */
#include "messages/Messages_fixture.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/messages/JournalFiles.h"

namespace {
// Indexed by TMainControl, so the entries must stand in the order of that enumeration. These texts
// appear in Calls, and changing one changes what the tests have to expect.
const char* const MainControlNames[] = {
    "AClientInfo",
    "ADeleteSymbol",
    "AEditSymbol",
    "AChangeSymbol",
    "AModifySymbolGroup",
    "ModifyOptionSettingsAct",
    "DeleteSymbolGroupMI",
    "DeleteOptionSettingsMI",
    "DeletebrokerBrokersMenuItem",
    "DeleteHolidayMI",
    "ModifyHolidayAct",
    "NewHolidayAct",
    "IPAccessGrid",
    "DataFeedsGrid",
    "PrototypeServersGrid",
    "ReportTradeDownloadButton",
    "ReportAccountDownloadButton",
    "ReportGroupDownloadButton",
    "RiskDeskDealsDownloadBtn",
    "RiskDeskSymbolsDownloadButton",
    "RiskDeskAccountsDownloadButton",
};
// Catches a control added to or removed from one side only. It compares the count alone, so two
// swapped names would still compile.
static_assert(std::size(MainControlNames) == mcRiskDeskAccountsDownloadButton + 1);
} // namespace

// There is no range check: Control must be one of the values the table covers.
QString MainControlName(TMainControl Control) {
    return QString::fromLatin1(MainControlNames[Control]);
}

// Runs AddParametersInList before handing the message over, so a test never has to call it. The
// caller owns the result.
std::unique_ptr<TBaseMessage> MakeMessage(int Code, const QVariantList& Values) {
    auto Mess = std::make_unique<TBaseMessage>(Code, Values);
    Mess->AddParametersInList();
    return Mess;
}

// Codes come in the order of pushing, and a code pushed twice appears twice.
QList<int> TRecordingServer::Codes() const {
    QList<int> Result;
    for (const auto& R : Pushed) {
        Result << R->Request()->MessageCode;
    }
    return Result;
}

// Gives the earliest request with that code: after pushes of 10, 20 and 10, Find(10) returns the
// first of the three. The pointer stays owned by Pushed and is null when nothing matches.
TCallbackedMessage* TRecordingServer::Find(int Code) const {
    for (const auto& R : Pushed) {
        if (R->Request()->MessageCode == Code) {
            return R.get();
        }
    }
    return nullptr;
}

void TRecordingWindow::RefreshOnMessage(int Code) {
    // Written before the throw, so a test can see that a failing window was reached and which
    // windows were called after it.
    FCalls << FName + " RefreshOnMessage " + QString::number(Code);
    if (FFails) {
        throw std::runtime_error("window failed");
    }
}

void TRecordingQuoteThread::ProcessQuote(const QString& SymbolName, double QuoteBid, double QuoteAsk,
                                         TDateTime QuoteDateTime) {
    std::lock_guard<std::mutex> Guard(FLock);
    FQuotes.push_back({SymbolName, QuoteBid, QuoteAsk, QuoteDateTime});
}

// The copy is made under the lock, so a test can walk through it while another thread goes on
// adding quotes.
std::vector<TRecordingQuoteThread::TQuote> TRecordingQuoteThread::Quotes() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FQuotes;
}

namespace {
// Every page other than rpReportAccount is written as ReportTrade.
QString ReportPageName(TReportPage Page) {
    return Page == rpReportAccount ? QStringLiteral("ReportAccount") : QStringLiteral("ReportTrade");
}
} // namespace

TRecordingMainForm::TRecordingMainForm() {
    // The code under test reaches the data through this pointer, while tests use OwnData directly;
    // both see the same object.
    Data = &OwnData;
}

TRecordingMainForm::~TRecordingMainForm() = default;

// The match is case-sensitive and takes any line with that beginning, so "Lock" also finds
// "LockMainContent 1". End the prefix with a blank to get one method alone.
QStringList TRecordingMainForm::CallsOf(const QString& Prefix) const {
    QStringList Result;
    for (const QString& Line : Calls) {
        if (Line.startsWith(Prefix)) {
            Result << Line;
        }
    }
    return Result;
}

// Later calls of RefreshOnQuoteThread get null. A caller that already holds the shared pointer
// keeps its object alive until it lets go.
void TRecordingMainForm::StopQuoteThread() {
    std::lock_guard<std::mutex> Guard(FQuoteThreadLock);
    QuoteThread.reset();
}

// AccountThreads is asked first, and a null from it falls through to the single AutoTrading
// object. That one answers only for AutoTradingTraderID; any other account gets null.
IAutoTradingThread* TRecordingMainForm::FindAccountThread(int TraderID) {
    if (AccountThreads) {
        if (IAutoTradingThread* Thread = AccountThreads(TraderID)) {
            return Thread;
        }
    }
    return AutoTrading && TraderID == AutoTradingTraderID ? AutoTrading.get() : nullptr;
}

// The pointers are borrowed from Windows and stay valid only as long as their entries do.
std::vector<IServerMessageWindow*> TRecordingMainForm::ServerMessageWindows() {
    std::vector<IServerMessageWindow*> Result;
    for (const auto& W : Windows) {
        Result.push_back(W.get());
    }
    return Result;
}

// The pointer is copied under the same lock that StopQuoteThread takes, so the caller gets either
// a living object or null.
std::shared_ptr<IRefreshOnQuoteThread> TRecordingMainForm::RefreshOnQuoteThread() {
    std::lock_guard<std::mutex> Guard(FQuoteThreadLock);
    return QuoteThread;
}

void TRecordingMainForm::ShowNotice(const QString& Text, int HideDelayMs, bool Modal) {
    // Modal and Text go in with one arg call, so a "%1" inside Text is kept as it is. A delay of 0
    // without Modal and the text "Done" gives "Notice 0: Done".
    Calls << QStringLiteral("Notice %1%2: %3").arg(HideDelayMs).arg(Modal ? " modal" : "", Text);
}

// Normally the answer runs before this method returns, so the lines it causes directly follow the
// question. With DeferQuestion the callback is kept for the test to call, and a second deferred
// question replaces the first.
void TRecordingMainForm::AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) {
    Calls << "Question: " + Text;
    if (DeferQuestion) {
        PendingAnswer = std::move(Answer);
        return;
    }
    Answer(QuestionAnswer);
}

void TRecordingMainForm::OnAuthorizationFailed(TConnectingSettingsError ErrorCode) {
    Calls << "OnAuthorizationFailed " + QString::number(int(ErrorCode));
}

void TRecordingMainForm::SetConnection(std::shared_ptr<TServerInterAction> Value) {
    // Value has to be looked at before the move below, which leaves it empty.
    Calls << (Value ? QStringLiteral("SetConnection") : QStringLiteral("SetConnection none"));
    Link = std::move(Value);
}

void TRecordingMainForm::SetProxy() {
    // The call is recorded even when no connection exists or the proxy kind is pkNone; in those
    // cases nothing is applied.
    Calls << "SetProxy";
    if (Link && ProxyToApply.Kind != pkNone)
        Link->SetProxy(ProxyToApply);
}

void TRecordingMainForm::ConnectToServerAndAuthorize(const TConnectingSettings& Settings) {
    // Recorded ahead of the hook, so lines the hook causes come after this one.
    Calls << QStringLiteral("ConnectToServerAndAuthorize %1 %2")
                 .arg(Settings.Server.GetServerAddressText())
                 .arg(Settings.ManagerID);
    if (OnConnectToServerAndAuthorize)
        OnConnectToServerAndAuthorize(Settings);
}

void TRecordingMainForm::EditAutoTradingAccounts(TAccountsAutoTradingSettings& Accounts) {
    // The size written is that of the list handed in; the next step replaces that list with
    // EditedAccounts. Two accounts in and five edited ones still give "EditAutoTradingAccounts 2".
    Calls << QStringLiteral("EditAutoTradingAccounts %1").arg(Accounts.size());
    Accounts = EditedAccounts;
}

void TRecordingMainForm::ChangePagination(bool LocalPagination, bool IsOnlineServerStatus) {
    // Boolean arguments are written as 1 or 0, here and in the other lines built with arg.
    Calls << QStringLiteral("ChangePagination %1 %2").arg(LocalPagination).arg(IsOnlineServerStatus);
}

void TRecordingMainForm::UpdateConnectionQBXPort(int RESTPort, const QString& Name) {
    Calls << QStringLiteral("UpdateConnectionQBXPort %1 %2").arg(RESTPort).arg(Name);
}

void TRecordingMainForm::RefreshOrAddQueueGrid(TGridType GridType) {
    Calls << "RefreshOrAddQueueGrid " + GridTypeName(GridType);
}

void TRecordingMainForm::RefreshGrid(TGridType GridType) {
    Calls << "RefreshGrid " + GridTypeName(GridType);
}

// False tells the caller that the grid is not ready for the message, and the "Parked" line shows
// which code was held back. A true answer leaves no line.
bool TRecordingMainForm::IsSortFinished(const TBaseMessage& Mess) {
    if (!SortFinished) {
        Calls << "Parked " + QString::number(Mess.MessageCode);
    }
    return SortFinished;
}

void TRecordingMainForm::GoToPage(TGridType GridType, int Page) {
    Calls << QStringLiteral("GoToPage %1 %2").arg(GridTypeName(GridType)).arg(Page);
}

void TRecordingMainForm::AllLinkTraderGroup(bool IsRelink) {
    Calls << QStringLiteral("AllLinkTraderGroup %1").arg(IsRelink);
}

void TRecordingMainForm::LinkTraderGroups(const QList<int>& IDs) {
    // The line carries just the number of accounts; the IDs themselves go to LinkedBlocks, one
    // list for each call.
    Calls << QStringLiteral("LinkTraderGroups %1").arg(IDs.size());
    LinkedBlocks << IDs;
}

void TRecordingMainForm::DeleteTrader(int TraderID) {
    Calls << "DeleteTrader " + QString::number(TraderID);
    // The account really leaves the data, so later lookups in the filters behave as after a
    // deletion. DeleteTraderServerPagination, by contrast, only records.
    OwnData.Filters()->DeleteTrader(TraderID);
}

void TRecordingMainForm::DeleteTraderServerPagination(int TraderID, int OldGroupID) {
    Calls << QStringLiteral("DeleteTraderServerPagination %1 %2").arg(TraderID).arg(OldGroupID);
}

void TRecordingMainForm::DeleteAllPaginationPositionsForTrader(Structure::TTrader* Trader) {
    // A null trader is accepted and written as -1.
    Calls << "DeleteAllPaginationPositionsForTrader " + QString::number(Trader ? Trader->ID() : -1);
}

void TRecordingMainForm::AddToJournalFileList(const QString& FileName, qint64 FileSize,
                                              Structure::TJournalStatus Status) {
    Calls << QStringLiteral("AddToJournalFileList %1 %2 %3").arg(FileName).arg(FileSize).arg(int(Status));
    // As the main window does: the entry is appended, dated by its name.
    Structure::TJournalFileInfo Entry;
    Entry.FileName = FileName;
    Entry.FileSize = FileSize;
    Entry.Status = Status;
    // The entry is appended whatever FileDate makes of the name.
    JournalFiles::FileDate(FileName, Entry.FileDate);
    OwnData.JournalFilesInfo.push_back(Entry);
}

void TRecordingMainForm::SetControlEnabled(TMainControl Control, bool Enabled) {
    Calls << QStringLiteral("%1 %2").arg(Enabled ? "Enable" : "Disable", MainControlName(Control));
}

void TRecordingMainForm::ChangeStateComponent(TMainControl Control) {
    Calls << "ChangeStateComponent " + MainControlName(Control);
}

void TRecordingMainForm::SetFeedBackMIEnabled(bool Enabled) {
    // This item is not among the TMainControl names, so its text is fixed here, like that of the
    // archive button below.
    Calls << QStringLiteral("%1 FeedBackMI").arg(Enabled ? "Enable" : "Disable");
}

void TRecordingMainForm::SetUpdateArchiveBtnEnabled(bool Enabled) {
    Calls << QStringLiteral("%1 UpdateArchiveBtn").arg(Enabled ? "Enable" : "Disable");
}

void TRecordingMainForm::SetStatusPanelText(int Panel, const QString& Text) {
    // Text is filled in last, so place marks inside it are not replaced.
    Calls << QStringLiteral("StatusPanel %1: %2").arg(Panel).arg(Text);
}

void TRecordingMainForm::UncheckGridHeaderCheckBox(TGridType GridType) {
    Calls << "UncheckGridHeaderCheckBox " + GridTypeName(GridType);
}

void TRecordingMainForm::SetReportTypeTradeVisible(TReportPage Page, bool Visible) {
    Calls << QStringLiteral("%1 %2 TypeTrade").arg(Visible ? "Show" : "Hide", ReportPageName(Page));
}

void TRecordingMainForm::ResizeMenuButton(TReportPage Page, int Left, int Top, int Width) {
    Calls << QStringLiteral("ResizeMenuButton %1 %2 %3 %4")
                 .arg(ReportPageName(Page))
                 .arg(Left)
                 .arg(Top)
                 .arg(Width);
}

void TRecordingMainForm::FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume) {
    // Doubles are written with the default six significant digits of arg and a decimal point,
    // whatever the default locale: 1.5 gives "1.5", but 1234567 gives "1.23457e+06". Choose test
    // amounts that survive this.
    Calls << QStringLiteral("FillSummaryLinePositionsInfo %1 %2").arg(TotalProfit).arg(TotalVolume);
}

void TRecordingMainForm::UpdateGroupNameCmb(const QString& NewName, const QString& OldName) {
    // The new name stands first, then the old one.
    Calls << "UpdateGroupNameCmb " + NewName + " " + OldName;
}

void TRecordingMainForm::ResetDeletedGroupInFilters(const QString& GroupID) {
    Calls << "ResetDeletedGroupInFilters " + GroupID;
}

void TRecordingMainForm::SignLoaderStartStop(bool IsStart) {
    Calls << QStringLiteral("SignLoaderStartStop %1").arg(IsStart);
}

void TRecordingMainForm::SetLockMainContent(bool Value) {
    // The line starts with "LockMainContent", without the "Set" of the method name.
    Calls << QStringLiteral("LockMainContent %1").arg(Value);
}

void TRecordingMainForm::Lock(const QString& WindowClass) {
    Calls << "Lock " + WindowClass;
    // The registry is a set: locking a class twice leaves one entry, and a single Unlock removes
    // it.
    Locked.insert(WindowClass);
}

// Closing removes the window from both sets but leaves its entry in Locked; releasing that takes
// Unlock or UnlockAll.
void TRecordingMainForm::CloseForm(const QString& WindowClass) {
    Calls << "CloseForm " + WindowClass;
    OpenWindows.remove(WindowClass);
    ShowingWindows.remove(WindowClass);
}

void TRecordingMainForm::Unlock(const QString& WindowClass) {
    // Written even when the class was not locked, so a needless unlock shows up in Calls.
    Calls << "Unlock " + WindowClass;
    Locked.remove(WindowClass);
}

void TRecordingMainForm::UnlockAll() {
    Calls << "UnlockAll";
    Locked.clear();
}

// A showing window counts as open, so a test that fills ShowingWindows need not fill OpenWindows
// too.
bool TRecordingMainForm::IsWindowOpen(const QString& WindowClass) {
    return OpenWindows.contains(WindowClass) || ShowingWindows.contains(WindowClass);
}

void TRecordingMainForm::SetMainButtonText(const QString& WindowClass, const QString& Text) {
    Calls << "MainButtonText " + WindowClass + ": " + Text;
    // Kept so that MainButtonText reads back the text set last.
    ButtonTexts[WindowClass] = Text;
}

void TRecordingMainForm::CloseOwnForm(const QString& WindowClass) {
    // Records only: unlike CloseForm and CloseWindow, it leaves the window in the open and showing
    // sets.
    Calls << "CloseOwnForm " + WindowClass;
}

// Inner is returned unwrapped, so a request's answer goes straight to the caller's handler, and
// the line is the only trace of the follow-up.
TRequestAnswerHandler TRecordingMainForm::FollowUp(int RequestCode, TRequestAnswerHandler Inner) {
    Calls << "FollowUp " + QString::number(RequestCode);
    return Inner;
}

void TRecordingMainForm::CloseWindow(const QString& WindowClass) {
    // Has the same effect on the window sets as CloseForm. The different line tells whether the
    // call came through the dialogs or the locked windows.
    Calls << "CloseWindow " + WindowClass;
    OpenWindows.remove(WindowClass);
    ShowingWindows.remove(WindowClass);
}

void TRecordingMainForm::SetStatus(const QString& WindowClass, const QString& Status) {
    Calls << "SetStatus " + WindowClass + ": " + Status;
}

void TRecordingMainForm::NewOrderCheckNeedToCloseFormAndShowMessage(int OrderType, const QString& SymbolName,
                                                                    double OpenPrice) {
    Calls << QStringLiteral("NewOrderCheckNeedToCloseFormAndShowMessage %1 %2 %3")
                 .arg(OrderType)
                 .arg(SymbolName)
                 .arg(OpenPrice);
}

// INT_MIN has two meanings: in the trader field it says the window is not showing, and as an
// argument it matches any account or order. With trader 5 and order 7 set, (INT_MIN, 7) and (5,
// INT_MIN) are true, while (5, 8) is false.
bool TRecordingMainForm::IsChangePendingOrderFormShowing(int TraderID, int OrderID) {
    if (ChangePendingOrderTraderID == INT_MIN) {
        return false;
    }
    return (TraderID == INT_MIN || TraderID == ChangePendingOrderTraderID) &&
           (OrderID == INT_MIN || OrderID == ChangePendingOrderOrderID);
}

void TRecordingMainForm::ChangePendingOrderCloseAndMessage(const QString& MessageText) {
    Calls << "ChangePendingOrderCloseAndMessage: " + MessageText;
}

bool TRecordingMainForm::IsRefreshedOnPendingOrdersServerMessage() {
    // This query leaves a line as well, so a test can check that it was asked, not just how it was
    // answered.
    Calls << "IsRefreshedOnPendingOrdersServerMessage";
    return RefreshedOnPendingOrders;
}

bool TRecordingMainForm::IsRefreshedOnPendingOrderServerMessage() {
    Calls << "IsRefreshedOnPendingOrderServerMessage";
    return RefreshedOnPendingOrder;
}

bool TRecordingMainForm::ChangePositionValues(int& PositionID, double& TakeProfit, double& StopLoss) {
    // Any negative ID means there is no window, and the three output arguments are then left
    // untouched. An ID of 0 counts as open.
    if (ChangePositionID < 0) {
        return false;
    }
    PositionID = ChangePositionID;
    TakeProfit = ChangePositionTP;
    StopLoss = ChangePositionSL;
    return true;
}

void TRecordingMainForm::ClosePositionShowMessageAndClose(double ClosePrice, bool IsClosePosition) {
    Calls << QStringLiteral("ClosePositionShowMessageAndClose %1 %2").arg(ClosePrice).arg(IsClosePosition);
}

void TRecordingMainForm::BuyOptionSetTerminalOffline(bool Value) {
    Calls << QStringLiteral("BuyOptionSetTerminalOffline %1").arg(Value);
}

// A GroupID of -1 asks for any group. With the form set to group 3, -1 and 3 give true and 4 gives
// false; with INT_MIN in the field every question gives false.
bool TRecordingMainForm::IsNewGroupFormShowing(int GroupID) {
    return NewGroupFormGroupID != INT_MIN && (GroupID == -1 || GroupID == NewGroupFormGroupID);
}

void TRecordingMainForm::NewGroupCloseAndMessage(const QString& MessageText) {
    Calls << "NewGroupCloseAndMessage: " + MessageText;
}

void TRecordingMainForm::AddQuoteFillSymbols(const QString& SymbolToSelect) {
    Calls << "AddQuoteFillSymbols " + SymbolToSelect;
}

void TRecordingMainForm::UpdateArchiveSetEnabledButton(bool Enabled) {
    Calls << QStringLiteral("UpdateArchiveSetEnabledButton %1").arg(Enabled);
}

void TRecordingMainForm::UpdateArchiveAddLogMessage(const QString& SymbolName, const QString& Period,
                                                    const QString& ErrorMessage, int ErrorType,
                                                    int SourceDigits, int OwnDigits) {
    // The three texts fill %1 to %3 in one pass, then each further arg takes the lowest number
    // left. The chain must keep the order of the line.
    Calls << QStringLiteral("UpdateArchiveAddLogMessage %1 %2 %3 %4 %5 %6")
                 .arg(SymbolName, Period, ErrorMessage)
                 .arg(ErrorType)
                 .arg(SourceDigits)
                 .arg(OwnDigits);
}

void TRecordingMainForm::UpdateArchiveAddImportMessage(const QString& SymbolName, const QString& Period,
                                                       int QuoteLength, const QString& ErrorMessage,
                                                       int ErrorType, int SourceDigits, int OwnDigits) {
    // Here QuoteLength stands between the texts, so the first arg call covers only two of them and
    // the message follows as %4.
    Calls << QStringLiteral("UpdateArchiveAddImportMessage %1 %2 %3 %4 %5 %6 %7")
                 .arg(SymbolName, Period)
                 .arg(QuoteLength)
                 .arg(ErrorMessage)
                 .arg(ErrorType)
                 .arg(SourceDigits)
                 .arg(OwnDigits);
}

void TRecordingMainForm::MemoMessageClose() {
    Calls << "MemoMessageClose";
    MemoOpen = false;
}

void TRecordingMainForm::ShowMemoMessage(const std::function<std::pair<QString, QString>()>& Texts,
                                         const QString& MessageText) {
    // Texts runs at once, inside this call, so what it refers to need not outlive it. Anything it
    // records itself comes before the "ShowMemoMessage" line.
    const auto [Caption, LabelText] = Texts();
    Calls << "ShowMemoMessage " + Caption + " | " + LabelText + " | " + MessageText;
    MemoOpen = true;
}

void TRecordingMainForm::ShowResultOperationForm(const QString& MessageText, int SuccessCount,
                                                 int UnsuccessCount) {
    Calls << QStringLiteral("ResultOperationForm %1 %2: %3")
                 .arg(SuccessCount)
                 .arg(UnsuccessCount)
                 .arg(MessageText);
}

void TRecordingMainForm::BeginPage(const std::vector<TGridType>& GridTypes) {
    QStringList Names;
    for (TGridType G : GridTypes) {
        Names << GridTypeName(G);
    }
    // The grids of one call share one line, joined by commas without blanks. An empty list leaves
    // "BeginPage " with its closing blank.
    Calls << "BeginPage " + Names.join(',');
}

void TRecordingMainForm::SetRecordsCount(TGridType GridType, int RecordsCount) {
    Calls << QStringLiteral("SetRecordsCount %1 %2").arg(GridTypeName(GridType)).arg(RecordsCount);
}

void TRecordingMainForm::SetFullRecordsCount(TGridType GridType, int FullRecordsCount) {
    Calls << QStringLiteral("SetFullRecordsCount %1 %2").arg(GridTypeName(GridType)).arg(FullRecordsCount);
}

void TRecordingMainForm::SetCurrentPage(TGridType GridType, int PageNumber) {
    Calls << QStringLiteral("SetCurrentPage %1 %2").arg(GridTypeName(GridType)).arg(PageNumber);
}

QList<int> TManualScheduler::RunAll() {
    // The batch is taken out first, because an action may schedule another one. That one lands in
    // the emptied Pending and waits for the next RunAll, so the loop neither grows nor walks a
    // changing vector.
    auto Run = std::move(Pending);
    Pending.clear();
    QList<int> Delays;
    // Actions run in the order they were scheduled, not by delay: 500 followed by 100 runs, and
    // returns, 500 first. If an action throws, the rest of the batch is lost.
    for (auto& [Delay, Action] : Run) {
        Delays << Delay;
        Action();
    }
    return Delays;
}

void TDecoderFixture::Message(int Code, const QVariantList& Values) {
    auto Mess = MakeMessage(Code, Values);
    // The first argument is null here. The message belongs to this method and is freed when it
    // returns.
    Messages.OnServerMessage(nullptr, Mess.get());
}

// Goes around the dispatcher, so Code does not choose the decoder; it is merely the code the
// message carries.
void TDecoderFixture::Decode(TMessageDecoder Decoder, int Code, const QVariantList& Values) {
    auto Mess = MakeMessage(Code, Values);
    (Messages.*Decoder)(*Mess);
}

TDispatcherFixture::TDispatcherFixture() {
    Messages.SetScheduler(Clock.Scheduler());
    // The "Decode" line is written before any planned failure, so a decoder made to fail is still
    // seen in Calls.
    Messages.SetDecoderSpy([this](const char* Name, const TBaseMessage&) {
        Main.Calls << QStringLiteral("Decode ") + QLatin1String(Name);
        if (!FailingDecoder.isEmpty() && FailingDecoder == QLatin1String(Name)) {
            // Cleared before the throw, so the failure happens once and the next decoder of that
            // name runs normally.
            FailingDecoder.clear();
            throw std::runtime_error(FailureText.toStdString());
        }
    });
}

void TDispatcherFixture::Answer(int RequestCode, const QVariantList& RequestValues, TRequestResult Result,
                                int AnswerCode, const QVariantList& AnswerValues) {
    auto Request = MakeMessage(RequestCode, RequestValues);
    // An AnswerCode of 0 means no reply message: the dispatcher gets null and AnswerValues is
    // ignored.
    auto Reply = AnswerCode ? MakeMessage(AnswerCode, AnswerValues) : nullptr;
    Messages.OnServerAnswer(Request.get(), Reply.get(), Result);
}

Structure::TTrader* TDispatcherFixture::AddTrader(int ID) {
    return Main.OwnData.MainFilter()->AddTrader(ID);
}

TLogCapture::TLogCapture() {
    // The sink holds this object's address, so the capture has to stay in place until its
    // destructor removes the sink.
    SetLogSink(
        [this](const QString& Text, const QString& Caption, int, int) { Lines << Caption + ": " + Text; });
}

TLogCapture::~TLogCapture() {
    // Sets an empty sink instead of restoring an earlier one, so a test should not rely on nested
    // captures.
    SetLogSink({});
}
