#pragma once

// A recording main window for the dispatchers and decoders: every call the lower layer makes on
// the main window, its registry of locked windows, the dialogs and the server paginator is written
// to Calls as one line ("Unlock TNewOrderForm", "Notice 3000 modal: Price changed"); predicates and
// queries answer from fields a test sets. The connection object records every request it is given.

#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessages.h"
#include "connections/UserProfile.h"
#include "platform/TCPClient.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

// Readable failure output of QString comparisons.
inline void PrintTo(const QString& Text, std::ostream* Out) {
    *Out << '"' << Text.toStdString() << '"';
}

// Overrides the step that hands a request on, so requests built by the base class end up in a list
// instead of on a connection.
class TRecordingServer : public TServerRequests {
public:
    // Owns the requests in the order they were pushed. Clearing it frees them and leaves pointers
    // obtained from Find dangling.
    std::vector<std::unique_ptr<TCallbackedMessage>> Pushed;
    QList<int> Codes() const;
    TCallbackedMessage* Find(int Code) const;

protected:
    // Recorded as the link's request thread takes it up: it was sent.
    void PushRequest(TCallbackedMessage* Request) override {
        Request->MarkTaken();
        // Takes over the raw pointer, so the caller must not delete the request afterwards.
        Pushed.emplace_back(Request);
    }
    // Archive requests are swallowed: they do not appear in Pushed, and their answer handler is
    // never called. The next override does the same.
    void ArchiveGetQuoteArchive(const QString&, TPeriodCode, TDateTime, TDateTime, TRequestAnswerHandler,
                                TMessagePriorityTypes, int, bool) override {}
    void ArchiveGetQuoteArchiveLast(const QString&, TPeriodCode, int, TRequestAnswerHandler,
                                    TMessagePriorityTypes, int) override {}
};

// Writes into a list that belongs to someone else. Given the Calls of the main form, its lines
// fall in order among those of the form.
class TRecordingWindow : public IServerMessageWindow {
public:
    // With Fails set, each refresh throws after it has been recorded, which lets a test see how
    // the caller copes with a failing window.
    explicit TRecordingWindow(QStringList& Calls, QString Name, bool Fails = false)
        : FCalls(Calls), FName(std::move(Name)), FFails(Fails) {}
    void RefreshOnMessage(int Code) override;

private:
    // Held by reference, so the list must outlive the window.
    QStringList& FCalls;
    QString FName;
    bool FFails;
};

// Stands in for an account's trading thread without running one: it has a fixed ID and no answer
// slot, and it remembers the position it was given.
class TRecordingAutoTrading : public IAutoTradingThread {
public:
    quint64 SystemID() const override { return 4242; }
    // Only the last value is kept, a null included. The position is not owned here.
    void SetNewPosition(Structure::TPosition* Value) override { NewPosition = Value; }
    std::shared_ptr<TAutoTradingAnswerSlot> AnswerSlot() override { return nullptr; }
    Structure::TPosition* NewPosition = nullptr;
};

// The quote-refresh thread's entry: keeps every quote it is given, from any thread.
class TRecordingQuoteThread : public IRefreshOnQuoteThread {
public:
    struct TQuote {
        QString SymbolName;
        double Bid = 0, Ask = 0;
        TDateTime Time = 0;
    };
    void ProcessQuote(const QString& SymbolName, double QuoteBid, double QuoteAsk,
                      TDateTime QuoteDateTime) override;
    // Runs on the caller's own thread without a queue, so the quote is already in Quotes() when
    // the call returns.
    void HandQuote(const QString& SymbolName, double QuoteBid, double QuoteAsk, TDateTime QuoteDateTime) override {
        ProcessQuote(SymbolName, QuoteBid, QuoteAsk, QuoteDateTime);
    }
    std::vector<TQuote> Quotes() const;

private:
    // Mutable because Quotes() is const and still has to take the lock.
    mutable std::mutex FLock;
    std::vector<TQuote> FQuotes;
};

// One object plays the main window, the locked windows, the dialogs and the paginator.
// LockedWindows, Dialogs and ServerPaginator return the object itself, so calls through any of the
// four interfaces share one list, and their order relative to each other can be tested.
class TRecordingMainForm : public IMainForm, public ILockedWindows, public IDialogs, public IServerPaginator {
public:
    TRecordingMainForm();
    ~TRecordingMainForm() override;

    // What happened, in order.
    QStringList Calls;
    // Lines of Calls that start with Prefix.
    QStringList CallsOf(const QString& Prefix) const;
    // Compares whole lines, case included: "Unlock" does not match "Unlock TNewOrderForm". Use
    // CallsOf for a beginning.
    bool Called(const QString& Line) const { return Calls.contains(Line); }
    // The IDs of each LinkTraderGroups call, in order.
    QList<QList<int>> LinkedBlocks;

    // Real data rather than a recording: decoders change it, and tests check the result here.
    Structure::TData OwnData;
    TRecordingServer Requests;

    // --- Answers of the main window ---
    bool HasServer = true;
    // False makes ServerPaginator() return null, which lets a test run the code as it behaves
    // without server paging.
    bool HasServerPaginator = true;
    // False makes both IsSortFinished overloads answer false. It stays that way until the test
    // sets it back.
    bool SortFinished = true;
    // HidePreloader does not clear this field; it only adds its line. A test that needs the hidden
    // state afterwards sets it itself.
    bool PreloaderShown = false;
    TGridType ActiveTab = sRegistration;
    QString ReportTradeGroupsText;
    QString SelectedSymbolName;
    Structure::TAdditionalParametersSet ParametersSet = 0;
    std::unique_ptr<TRecordingAutoTrading> AutoTrading; // the thread of AutoTradingTraderID
    // Has an effect only while AutoTrading is filled; a test sets the two together.
    int AutoTradingTraderID = 0;
    // Real command threads, when a test runs them; asked before AutoTrading.
    std::function<IAutoTradingThread*(int TraderID)> AccountThreads;
    // Handed out in this order. The windows may refer to Calls, which is declared earlier and is
    // therefore destroyed after them.
    std::vector<std::unique_ptr<IServerMessageWindow>> Windows;
    bool QuestionAnswer = true; // how AskQuestion is answered (at once)
    bool DeferQuestion = false; // keep the answer callback in PendingAnswer instead
    // Empty until a question is deferred. The test then calls it with true or false to play the
    // user's choice.
    std::function<void(bool Yes)> PendingAnswer;
    // The quote-refresh thread: runs unless a test stops it (any thread may ask for it).
    std::shared_ptr<TRecordingQuoteThread> QuoteThread = std::make_shared<TRecordingQuoteThread>();
    void StopQuoteThread();

    // --- Answers of the locked windows and the dialogs ---
    QSet<QString> Locked;      // registry
    QSet<QString> OpenWindows; // module variable set
    QSet<QString> ShowingWindows;
    QHash<QString, QString> ButtonTexts;
    // A class without an entry is reported as -1 by WindowTraderID.
    QHash<QString, int> TraderIDs;
    // A class without an entry gives an empty name.
    QHash<QString, QString> GroupNames;       // FGroupName of the windows
    int ChangePendingOrderTraderID = INT_MIN; // INT_MIN: the window is not showing
    int ChangePendingOrderOrderID = INT_MIN;
    // What the pending-orders query returns. The field below does the same for the query about a
    // single order.
    bool RefreshedOnPendingOrders = true;
    bool RefreshedOnPendingOrder = true;
    int ChangePositionID = -1; // -1: the window is not open
    // Handed out only while ChangePositionID is not negative.
    double ChangePositionTP = 0, ChangePositionSL = 0;
    int ClosePositionFrmID = -1;
    int DeleteOrderFrmID = -1; // -1: the window is not open
    int NewAccountGroup = -1;
    int NewGroupFormGroupID = INT_MIN; // INT_MIN: not showing
    std::vector<int> BrokerGroups;
    // Null until a test fills it, and NewBrokerParams then returns null too. The pointer it gives
    // stays owned by this field.
    std::unique_ptr<Unit_QueryTypes::TBrokerParams> BrokerParams;
    bool AddSymbolEditing = false;
    // Set by ShowMemoMessage and cleared by MemoMessageClose; appending a text does not change it.
    bool MemoOpen = false;

    // --- Answers of the server paginator ---
    TGridType PaginatorGrid = sRegistration;
    // One answer for all accounts: IsSkipMessage does not look at the trader it is given.
    bool SkipMessages = false;
    bool AutomaticallyLoadPage = true;

    // IMainForm
    TServerRequests* Server() override { return HasServer ? &Requests : nullptr; }
    // Only recorded: HasServer keeps its value, so Server() goes on returning the request list
    // until a test changes the field.
    void DisconnectServer() override { Calls << "DisconnectServer"; }
    ILockedWindows& LockedWindows() override { return *this; }
    IDialogs& Dialogs() override { return *this; }
    IServerPaginator* ServerPaginator() override { return HasServerPaginator ? this : nullptr; }
    IAutoTradingThread* FindAccountThread(int TraderID) override;
    std::vector<IServerMessageWindow*> ServerMessageWindows() override;
    std::shared_ptr<IRefreshOnQuoteThread> RefreshOnQuoteThread() override;
    void StartAutoTrading() override { Calls << "StartAutoTrading"; }
    void ShowNotice(const QString& Text, int HideDelayMs, bool Modal) override;
    void AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) override;
    void OnAuthorizationFailed(TConnectingSettingsError ErrorCode) override;
    void CloseAuthorizationForm() override { Calls << "CloseAuthorizationForm"; }
    void AfterReceivingServerName(const QString& Name) override {
        Calls << "AfterReceivingServerName " + Name;
    }
    void UpdateConnectionQBXPort(int RESTPort, const QString& Name) override;
    void RequestProxyModeAndStartQuotes() override { Calls << "RequestProxyModeAndStartQuotes"; }
    void RefreshOnMessage(int Code) override { Calls << "RefreshOnMessage " + QString::number(Code); }
    void RefreshOrAddQueueGrid(TGridType GridType) override;
    void RefreshGrid(TGridType GridType) override;
    // Unlike the overload that takes a message, this one leaves no line, so asking it cannot
    // disturb a comparison of Calls.
    bool IsSortFinished() override { return SortFinished; }
    bool IsSortFinished(const TBaseMessage& Mess) override;
    // Fixed, and independent of ActiveTab and PaginatorGrid; setting those does not change this
    // answer.
    TGridType GetActivePaginationGridType() override { return sRegistration; }
    void GoToPage(TGridType GridType, int Page) override;
    TGridType ActiveTabGridType() override { return ActiveTab; }
    void AllLinkTraderGroup(bool IsRelink) override;
    void LinkTraderGroups(const QList<int>& IDs) override;
    void AllLinkTraderDeals() override { Calls << "AllLinkTraderDeals"; }
    void CheckPaginationMode() override { Calls << "CheckPaginationMode"; }
    void DeleteTrader(int TraderID) override;
    void DeleteTraderServerPagination(int TraderID, int OldGroupID) override;
    void DeleteAllPaginationPositionsForTrader(Structure::TTrader* Trader) override;
    void SubscribeToAllSymbols() override { Calls << "SubscribeToAllSymbols"; }
    void AddToJournalFileList(const QString& FileName, qint64 FileSize,
                              Structure::TJournalStatus Status) override;
    void OpenJournalFile(int FileIndex) override { Calls << "OpenJournalFile " + QString::number(FileIndex); }
    void SetOnlineStatus() override { Calls << "SetOnlineStatus"; }
    void ApplyRights() override { Calls << "ApplyRights"; }
    void SetControlEnabled(TMainControl Control, bool Enabled) override;
    void ChangeStateComponent(TMainControl Control) override;
    void SetFeedBackMIEnabled(bool Enabled) override;
    void SetUpdateArchiveBtnEnabled(bool Enabled) override;
    void EnableRestoreAccountsLoadBtn() override { Calls << "EnableRestoreAccountsLoadBtn"; }
    void SetStatusPanelText(int Panel, const QString& Text) override;
    void ResizeStatusBar() override { Calls << "ResizeStatusBar"; }
    void UpdateStatusBarServerTime() override { Calls << "UpdateStatusBarServerTime"; }
    // The line drops the "Set" of the method name, like those for the status panel and the main
    // button.
    void SetReportTradeButtonText(const QString& Html) override { Calls << "ReportTradeButtonText " + Html; }
    // A fixed answer; there is no field to vary it.
    int IsClientCmbItemIndex() override { return 0; }
    QString ReportTradeGroupsCmbText() override { return ReportTradeGroupsText; }
    QString SelectedSymbol() override { return SelectedSymbolName; }
    bool IsStatusSymbolsPanelVisible() override { return true; }
    Structure::TAdditionalParametersSet AdditionalParametersSet() override { return ParametersSet; }
    void SetOptionsVisible() override { Calls << "SetOptionsVisible"; }
    void UseNewOptions() override { Calls << "UseNewOptions"; }
    // Old is written as a number, so true gives "SetOnlyOptionsVisible 1".
    void SetOnlyOptionsVisible(bool Old) override {
        Calls << QStringLiteral("SetOnlyOptionsVisible %1").arg(Old);
    }
    void RememberHiddenSymbolColumns() override { Calls << "RememberHiddenSymbolColumns"; }
    void SaveGridLayouts(bool Old) override { Calls << QStringLiteral("SaveGridLayouts %1").arg(Old); }
    void RefreshMainSettingsGridHead() override { Calls << "RefreshMainSettingsGridHead"; }
    void RedrawPrototypeServerGrid() override { Calls << "RedrawPrototypeServerGrid"; }
    void RedrawReportAccountGridHead() override { Calls << "RedrawReportAccountGridHead"; }
    void RedrawReportGroupGridHead() override { Calls << "RedrawReportGroupGridHead"; }
    void DrawTradeGridHead() override { Calls << "DrawTradeGridHead"; }
    void RedrawCurrentPositionsGridHead() override { Calls << "RedrawCurrentPositionsGridHead"; }
    void UncheckGridHeaderCheckBox(TGridType GridType) override;
    void SetReportTypeTradeVisible(TReportPage Page, bool Visible) override;
    void ResizeMenuButton(TReportPage Page, int Left, int Top, int Width) override;
    void FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume) override;
    void UpdateGroupNameCmb(const QString& NewName, const QString& OldName) override;
    void ResetGroupNameFilterCmb() override { Calls << "ResetGroupNameFilterCmb"; }
    void ResetDeletedGroupInFilters(const QString& GroupID) override;
    void HidePreloader() override { Calls << "HidePreloader"; }
    bool IsPreloaderShown() override { return PreloaderShown; }
    void SignLoaderStartStop(bool IsStart) override;
    void SetLockMainContent(bool Value) override;

    // ILockedWindows
    bool IsLocked(const QString& WindowClass) override { return Locked.contains(WindowClass); }
    void Lock(const QString& WindowClass) override;
    void CloseForm(const QString& WindowClass) override;
    void CloseOwnForm(const QString& WindowClass) override;
    TRequestAnswerHandler FollowUp(int RequestCode, TRequestAnswerHandler Inner) override;
    void Unlock(const QString& WindowClass) override;
    void UnlockAll() override;

    // IDialogs
    bool IsWindowOpen(const QString& WindowClass) override;
    // Stricter than IsWindowOpen: a class that is only in OpenWindows is open but not showing.
    bool IsWindowShowing(const QString& WindowClass) override { return ShowingWindows.contains(WindowClass); }
    QString MainButtonText(const QString& WindowClass) override { return ButtonTexts.value(WindowClass); }
    void SetMainButtonText(const QString& WindowClass, const QString& Text) override;
    // Not the same as Unlock: the class stays in Locked, and because of the capital L the line is
    // not found by the prefix "Unlock".
    void UnLockForm(const QString& WindowClass) override { Calls << "UnLockForm " + WindowClass; }
    void CloseWindow(const QString& WindowClass) override;
    void SetStatus(const QString& WindowClass, const QString& Status) override;
    int WindowTraderID(const QString& WindowClass) override { return TraderIDs.value(WindowClass, -1); }
    QString WindowGroupName(const QString& WindowClass) override { return GroupNames.value(WindowClass); }
    void NewOrderRefreshTrader() override { Calls << "NewOrderRefreshTrader"; }
    // The result is written as the number of its enumeration value, so inserting a value into
    // TRequestResult can shift the expected lines.
    void TradeDeferredResult(int RequestCode, TRequestResult Result) override {
        Calls << QStringLiteral("TradeDeferredResult %1 %2").arg(RequestCode).arg(int(Result));
    }
    void NewOrderCheckNeedToCloseFormAndShowMessage(int OrderType, const QString& SymbolName,
                                                    double OpenPrice) override;
    void NewOrderFillSymbolList() override { Calls << "NewOrderFillSymbolList"; }
    bool IsChangePendingOrderFormShowing(int TraderID, int OrderID) override;
    // Fixed to false, so code that asks this never sees an order change in progress.
    bool IsChangePendingOrderExecuting() override { return false; }
    void ChangePendingOrderCloseAndMessage(const QString& MessageText) override;
    bool IsRefreshedOnPendingOrdersServerMessage() override;
    bool IsRefreshedOnPendingOrderServerMessage() override;
    void ChangePendingOrderRefreshOnPositionsServerMessage() override {
        Calls << "ChangePendingOrderRefreshOnPositionsServerMessage";
    }
    void ChangePendingOrderRefreshOnLostPendingOrderReference() override {
        Calls << "ChangePendingOrderRefreshOnLostPendingOrderReference";
    }
    void ChangePositionMainBtnChangeActive() override { Calls << "ChangePositionMainBtnChangeActive"; }
    bool ChangePositionValues(int& PositionID, double& TakeProfit, double& StopLoss) override;
    void ChangePositionCheckNeedToCloseFormAndShowMessage() override {
        Calls << "ChangePositionCheckNeedToCloseFormAndShowMessage";
    }
    void ChangePositionCloseFormPositionClosed() override {
        Calls << "ChangePositionCloseFormPositionClosed";
    }
    int ClosePositionID() override { return ClosePositionFrmID; }
    void ClosePositionShowMessageAndClose(double ClosePrice, bool IsClosePosition) override;
    int DeleteOrderID() override { return DeleteOrderFrmID; }
    void DeleteOrderNeedToCloseFormAndShowMessage() override {
        Calls << "DeleteOrderNeedToCloseFormAndShowMessage";
    }
    void DeleteOrderShowSMFormOrderPositionAndClose(int PositionID) override {
        Calls << "DeleteOrderShowSMFormOrderPositionAndClose " + QString::number(PositionID);
    }
    void BuyOptionSetTerminalOffline(bool Value) override;
    void BuyOptionUpdateSymbolsCmb() override { Calls << "BuyOptionUpdateSymbolsCmb"; }
    void NewAccountUpdateTrader() override { Calls << "NewAccountUpdateTrader"; }
    int NewAccountGroupID() override { return NewAccountGroup; }
    bool IsNewGroupFormShowing(int GroupID) override;
    void NewGroupCloseAndMessage(const QString& MessageText) override;
    std::vector<int> NewBrokerGroupsList() override { return BrokerGroups; }
    const Unit_QueryTypes::TBrokerParams* NewBrokerParams() override { return BrokerParams.get(); }
    void DepositOperationsCheckTrader() override { Calls << "DepositOperationsCheckTrader"; }
    bool AddSymbolEditsExisting() override { return AddSymbolEditing; }
    void DisableAddSymbolNameEdit() override { Calls << "DisableAddSymbolNameEdit"; }
    void AddQuoteFillSymbols(const QString& SymbolToSelect) override;
    void UpdateArchiveSetEnabledButton(bool Enabled) override;
    void UpdateArchiveAddLogMessage(const QString& SymbolName, const QString& Period,
                                    const QString& ErrorMessage, int ErrorType, int SourceDigits,
                                    int OwnDigits) override;
    void UpdateArchiveAddImportMessage(const QString& SymbolName, const QString& Period, int QuoteLength,
                                       const QString& ErrorMessage, int ErrorType, int SourceDigits,
                                       int OwnDigits) override;
    void UpdateArchiveCountAnswer() override { Calls << "UpdateArchiveCountAnswer"; }
    bool IsMemoMessageFormOpen() override { return MemoOpen; }
    void MemoMessageAppend(const QString& Text) override { Calls << "MemoMessageAppend: " + Text; }
    void MemoMessageClose() override;
    void ShowMemoMessage(const std::function<std::pair<QString, QString>()>& Texts,
                         const QString& MessageText) override;
    void ShowResultOperationForm(const QString& MessageText, int SuccessCount, int UnsuccessCount) override;

    // IServerPaginator
    void BeginPage(const std::vector<TGridType>& GridTypes) override;
    void SetRecordsCount(TGridType GridType, int RecordsCount) override;
    void SetFullRecordsCount(TGridType GridType, int FullRecordsCount) override;
    void SetCurrentPage(TGridType GridType, int PageNumber) override;
    // The line leaves out the load's number, which goes to EndedLoads instead. To check which load
    // was ended, compare that list.
    void EndLoad(int Load) override {
        Calls << "EndLoad";
        EndedLoads << Load;
    }
    void CancelLoad(int Load) override {
        Calls << "CancelLoad";
        CancelledLoads << Load;
    }
    // Shares CancelledLoads with CancelLoad, so only the lines tell the two apart: cancelling 3
    // and then refusing 4 leaves 3 and 4 in the list.
    void RefuseLoad(int Load) override {
        Calls << "RefuseLoad";
        CancelledLoads << Load;
    }
    // True only for loads a test has put into OtherLoads; ending or cancelling a load does not add
    // it there.
    bool IsOtherLoad(int Load) override { return OtherLoads.contains(Load); }
    // Notes the kind asked for, then gives the same number every time until the test changes
    // NextAccountPageLoad.
    int AccountPageLoad(int Kind) override {
        AccountPageKinds << Kind;
        return NextAccountPageLoad;
    }
    // The loads the handlers ended or cancelled (or refused); the loads that no longer run; the load the next
    // account page is told it answers (0: untold, as a page nobody knows about).
    QList<int> EndedLoads, CancelledLoads, AccountPageKinds;
    QSet<int> OtherLoads;
    int NextAccountPageLoad = 0;
    TGridType CurrentGridType() override { return PaginatorGrid; }
    bool IsSkipMessage(Structure::TTrader*) override { return SkipMessages; }
    void SendMessage() override { Calls << "SendMessage"; }
    void DeleteGroupFromFilter(const QString& GroupName) override {
        Calls << "DeleteGroupFromFilter " + GroupName;
    }
    bool IsAutomaticallyLoadPage() override { return AutomaticallyLoadPage; }

    // --- Connecting ---
    std::shared_ptr<TServerInterAction> Link; // what Connection() gives
    bool MainFormVisible = true;
    bool OnlineServerStatus = false;
    // This pointer and the next two are borrowed: the test creates the objects and keeps them
    // alive while the form is in use. Each is null until set.
    TConnections* ConnectionsStore = nullptr;
    TKelmRijndael* Cypher = nullptr;
    TOptionsSection* Profile = nullptr;
    TProxySettings ProxyToApply; // SetProxy puts it on the connection when its kind is not pkNone
    // Counted rather than written to Calls, because the list has no lock and these two events may
    // arrive on any thread.
    std::atomic<int> ServerConnects{0}, ServerDisconnects{0}; // any thread
    // What ConnectToServerAndAuthorize does after recording (a test's stand-in main window).
    std::function<void(const TConnectingSettings&)> OnConnectToServerAndAuthorize;

    // Gives a share in the connection, so a caller can finish with it even if SetConnection puts
    // another in its place meanwhile.
    std::shared_ptr<TServerInterAction> Connection() override { return Link; }
    void SetConnection(std::shared_ptr<TServerInterAction> Value) override;
    // Leaves QuoteThread running; taking that away is the job of StopQuoteThread.
    void StopQuoteProxyThread() override { Calls << "StopQuoteProxyThread"; }
    void SetConnectingStatus() override { Calls << "SetConnectingStatus"; }
    void OnServerConnect(TReceiver*) override { ++ServerConnects; }
    void OnServerDisconnect(TReceiver*) override { ++ServerDisconnects; }
    void SetProxy() override;
    void StopReconnect() override { Calls << "StopReconnect"; }
    bool IsMainFormVisible() override { return MainFormVisible; }
    void ConnectToServerAndAuthorize(const TConnectingSettings& Settings) override;
    bool IsOnlineServerStatus() override { return OnlineServerStatus; }
    TConnections* Connections() override { return ConnectionsStore; }
    TKelmRijndael* PasswordCypher() override { return Cypher; }
    TOptionsSection* ProFile() override { return Profile; }

    // --- The settings dialogs ---
    TRequestAnswerHandler Handler;               // what AnswerHandler gives
    TUserProfileState* State = nullptr;          // what ProfileState gives
    TAccountsAutoTradingSettings EditedAccounts; // what the auto-trading list ends with
    TRequestAnswerHandler AnswerHandler() override { return Handler; }
    TUserProfileState* ProfileState() override { return State; }
    void RefreshAutoTrading() override { Calls << "RefreshAutoTrading"; }
    // Records only: AutoTrading stays in place, so FindAccountThread still finds it afterwards.
    void StopAutoTrading() override { Calls << "StopAutoTrading"; }
    void EditAutoTradingAccounts(TAccountsAutoTradingSettings& Accounts) override;
    void ChangePagination(bool LocalPagination, bool IsOnlineServerStatus) override;

private:
    // Guards the QuoteThread pointer, not the quotes, which have their own lock. A test that
    // assigns QuoteThread directly goes around it and should do so before other threads start.
    std::mutex FQuoteThreadLock;
};

// A message with the given values (built as the wire would deliver them).
std::unique_ptr<TBaseMessage> MakeMessage(int Code, const QVariantList& Values);

// Text of a main-window control as the fake writes it (grid types: GridTypeName of KelmTypes).
QString MainControlName(TMainControl Control);

// Keeps the actions a dispatcher schedules until a test runs them.
struct TManualScheduler {
    // The delay is noted but never waited for, so tests can check it without taking that long.
    std::vector<std::pair<int, std::function<void()>>> Pending; // delay in ms, action
    // The returned function holds the address of this object, so the scheduler must stay in place
    // and outlive every use of it.
    TServerMessages::TScheduler Scheduler() {
        return [this](int DelayMs, std::function<void()> Action) {
            Pending.emplace_back(DelayMs, std::move(Action));
        };
    }
    // Runs every pending action; returns their delays.
    QList<int> RunAll();
};

// The recording main window and the decoders over it.
class TDecoderFixture {
public:
    TRecordingMainForm Main;
    // Declared after Main on purpose: members are built in order of declaration and destroyed in
    // reverse, so the main window exists for the whole life of the decoders.
    TServerMessages Messages{Main};
    Structure::TData& Data() { return Main.OwnData; }
    // A message through the message dispatcher.
    void Message(int Code, const QVariantList& Values = {});
    // A message straight to one decoder.
    void Decode(TMessageDecoder Decoder, int Code, const QVariantList& Values);
    // For decoders tested on their values alone: the message carries the code 0.
    void Decode(TMessageDecoder Decoder, const QVariantList& Values) { Decode(Decoder, 0, Values); }
};

// ... with a spy writing "Decode <decoder>" into Calls and a manual clock.
class TDispatcherFixture : public TDecoderFixture {
public:
    TDispatcherFixture();
    // No real timer is involved; a scheduled action happens when the test calls RunAll and not
    // before.
    TManualScheduler Clock;
    // The next decoder call of that name raises this text.
    QString FailingDecoder, FailureText;

    // The answer of a request, delivered as the request thread delivers it.
    void Answer(int RequestCode, const QVariantList& RequestValues, TRequestResult Result, int AnswerCode = 0,
                const QVariantList& AnswerValues = {});
    // An account in the main filter.
    Structure::TTrader* AddTrader(int ID);
};

// Collects what the program logs while it lives.
class TLogCapture {
public:
    TLogCapture();
    ~TLogCapture();
    // The two numbers the sink also receives are not kept, so this capture cannot tell apart
    // entries that differ only in their kind.
    QStringList Lines; // "Caption: Text"
};
