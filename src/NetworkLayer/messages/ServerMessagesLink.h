#pragma once

// What the decoders and the two dispatchers need of the layers above them: the main window, its
// registry of locked windows, its paginators and the dialogs' single instances. The main window
// implements these; tests use a recording fake. Everything here is called on the main thread.

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/ManagerRights.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/messages/TradeLists.h"
#include "connections/ConnectionRecords.h"
#include "model/Structure.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TServerRequests;
class TServerInterAction;
class TReceiver;
class TConnections;
class TKelmRijndael;
class TOptionsSection;
class TAutoTradingAnswerSlot;
struct TUserProfileState;

// Window classes as the registries name them.
namespace WindowClass {
inline const QString TMainForm = QStringLiteral("TMainForm");
inline const QString TNewOrderForm = QStringLiteral("TNewOrderForm");
inline const QString TChangePendingOrderForm = QStringLiteral("TChangePendingOrderForm");
inline const QString TClosePositionFrm = QStringLiteral("TClosePositionFrm");
inline const QString TNewChangePositionForm = QStringLiteral("TNewChangePositionForm");
inline const QString TDeleteOrderMessageForm = QStringLiteral("TDeleteOrderMessageForm");
inline const QString TBuyOptionFrm = QStringLiteral("TBuyOptionFrm");
inline const QString TNewPendingOrderForm = QStringLiteral("TNewPendingOrderForm");
inline const QString TRecoverPositionsForm = QStringLiteral("TRecoverPositionsForm");
inline const QString TNewAccountForm = QStringLiteral("TNewAccountForm");
inline const QString TEditClientHedgeForm = QStringLiteral("TEditClientHedgeForm");
inline const QString TDepositOperationsForm = QStringLiteral("TDepositOperationsForm");
inline const QString TNewBrokerForm = QStringLiteral("TNewBrokerForm");
inline const QString TNewGroupForm = QStringLiteral("TNewGroupForm");
inline const QString TEditHedgeSymbolForm = QStringLiteral("TEditHedgeSymbolForm");
inline const QString TChangePasswordForm = QStringLiteral("TChangePasswordForm");
inline const QString TAddSymbol = QStringLiteral("TAddSymbol");
inline const QString TAddQuoteForm = QStringLiteral("TAddQuoteForm");
inline const QString TOptionSettingsOperationsFrm = QStringLiteral("TOptionSettingsOperationsFrm");
inline const QString TOptionSettingAliasNameFrm = QStringLiteral("TOptionSettingAliasNameFrm");
inline const QString THolidayOperationsFrm = QStringLiteral("THolidayOperationsFrm");
inline const QString TSymbolGroupOperationsFrm = QStringLiteral("TSymbolGroupOperationsFrm");
inline const QString TOperationsForm = QStringLiteral("TOperationsForm");
inline const QString TModifyDepositForm = QStringLiteral("TModifyDepositForm");
inline const QString TChangeOperationForm = QStringLiteral("TChangeOperationForm");
inline const QString TModifyOptionDealFrm = QStringLiteral("TModifyOptionDealFrm");
inline const QString TDeleteAccountMessageForm = QStringLiteral("TDeleteAccountMessageForm");
inline const QString TUpdateArchiveFrm = QStringLiteral("TUpdateArchiveFrm");
inline const QString TAuthorizationForm = QStringLiteral("TAuthorizationForm");
inline const QString TCommonSettingsForm = QStringLiteral("TCommonSettingsForm");
} // namespace WindowClass

// Actions, menu items, grids and buttons of the main window whose enabled state the dispatchers set.
enum TMainControl : std::uint8_t {
    mcAClientInfo,
    mcADeleteSymbol,
    mcAEditSymbol,
    mcAChangeSymbol,
    mcAModifySymbolGroup,
    mcModifyOptionSettingsAct,
    mcDeleteSymbolGroupMI,
    mcDeleteOptionSettingsMI,
    mcDeletebrokerBrokersMenuItem,
    mcDeleteHolidayMI,
    mcModifyHolidayAct,
    mcNewHolidayAct,
    mcIPAccessGrid,
    mcDataFeedsGrid,
    mcPrototypeServersGrid,
    mcReportTradeDownloadButton,
    mcReportAccountDownloadButton,
    mcReportGroupDownloadButton,
    mcRiskDeskDealsDownloadBtn,
    mcRiskDeskSymbolsDownloadButton,
    mcRiskDeskAccountsDownloadButton,
};

// The two report pages whose trade-type filter and status panel the main settings change.
enum TReportPage : std::uint8_t { rpReportAccount, rpReportTrade };

// TLockedWindows: the windows that wait for an answer, by class (a class covers its descendants).
class ILockedWindows {
public:
    virtual ~ILockedWindows() = default;
    virtual bool IsLocked(const QString& WindowClass) = 0;
    virtual void Lock(const QString& WindowClass) = 0;
    // Closes the open window of that class; a failure of one window is swallowed.
    virtual void CloseForm(const QString& WindowClass) = 0;
    // Closes the window of that class whose own request's verdict is being handled, none other:
    // the success of another window's request, or of one sent without a window, closes nothing.
    virtual void CloseOwnForm(const QString& WindowClass) = 0;
    // The handler of a request sent while a window's own verdict is handled, as the next step of
    // that window's request: its verdict is the window's own, and the window waits on it. Outside
    // such a verdict, Inner as it is.
    virtual TRequestAnswerHandler FollowUp(int RequestCode, TRequestAnswerHandler Inner) = 0;
    virtual void Unlock(const QString& WindowClass) = 0;
    virtual void UnlockAll() = 0;
};

// The dialogs' single instances (each module's variable, none when the window is not open).
class IDialogs {
public:
    virtual ~IDialogs() = default;

    // --- Any dialog, by class ---
    // The module variable holds a window.
    virtual bool IsWindowOpen(const QString& WindowClass) = 0;
    // ... and it is showing.
    virtual bool IsWindowShowing(const QString& WindowClass) = 0;
    // The text of the window's main button (OpenOrderBtn, ChangePositionBtn, DeleteOrderBtn ...);
    // empty when the window is not open.
    virtual QString MainButtonText(const QString& WindowClass) = 0;
    virtual void SetMainButtonText(const QString& WindowClass, const QString& Text) = 0;
    // The window's own UnLockForm, called directly.
    virtual void UnLockForm(const QString& WindowClass) = 0;
    // Closes the module's window directly (not through the registry).
    virtual void CloseWindow(const QString& WindowClass) = 0;
    // SetStatus / ShowQueryStatus of the trading windows.
    virtual void SetStatus(const QString& WindowClass, const QString& Status) = 0;
    // FTraderID of the account, new-order, deposit, change-order or change-position window; -1 when
    // not open.
    virtual int WindowTraderID(const QString& WindowClass) = 0;
    // FGroupName of the account or new-order window; empty when not open.
    virtual QString WindowGroupName(const QString& WindowClass) = 0;

    // --- Trading dialogs ---
    virtual void NewOrderRefreshTrader() = 0;
    // OrderType 0: a position was opened at OpenPrice; 1: an order was placed.
    virtual void NewOrderCheckNeedToCloseFormAndShowMessage(int OrderType, const QString& SymbolName,
                                                            double OpenPrice) = 0;
    // FillSymbolList with the window's own symbol kept selected.
    virtual void NewOrderFillSymbolList() = 0;
    virtual bool IsChangePendingOrderFormShowing(int TraderID, int OrderID) = 0; // INT_MIN: any
    virtual bool IsChangePendingOrderExecuting() = 0;
    virtual void ChangePendingOrderCloseAndMessage(const QString& MessageText) = 0;
    virtual bool IsRefreshedOnPendingOrdersServerMessage() = 0;
    virtual bool IsRefreshedOnPendingOrderServerMessage() = 0;
    virtual void ChangePendingOrderRefreshOnPositionsServerMessage() = 0;
    virtual void ChangePendingOrderRefreshOnLostPendingOrderReference() = 0;
    virtual void ChangePositionMainBtnChangeActive() = 0;
    // The window's position ID and entered take-profit and stop-loss; false when it is not open.
    virtual bool ChangePositionValues(int& PositionID, double& TakeProfit, double& StopLoss) = 0;
    virtual void ChangePositionCheckNeedToCloseFormAndShowMessage() = 0;
    virtual void ChangePositionCloseFormPositionClosed() = 0;
    // FPositionID of the close-position window; -1 when not open.
    virtual int ClosePositionID() = 0;
    virtual void ClosePositionShowMessageAndClose(double ClosePrice, bool IsClosePosition) = 0;
    // FOrderID of the delete-order window; -1 when not open.
    virtual int DeleteOrderID() = 0;
    virtual void DeleteOrderNeedToCloseFormAndShowMessage() = 0;
    virtual void DeleteOrderShowSMFormOrderPositionAndClose(int PositionID) = 0;
    virtual void BuyOptionSetTerminalOffline(bool Value) = 0;
    virtual void BuyOptionUpdateSymbolsCmb() = 0;
    // The account's positions, pending orders or option positions were listed (messages 16, 18, 112
    // and the listing answers; -1: records of any accounts, as the loads list them): a trading window
    // looks for its own outcome in them.
    virtual void TradeListsChanged(int TraderID, TTradeList Listed) {
        (void)TraderID;
        (void)Listed;
    }
    // The load after a login is whole: the lists after a reconnect are in.
    virtual void TradeListsReloaded() {}
    // A deferred result (43): the result of a request of RequestCode the server had said was in
    // progress; the record of held requests attributes it.
    virtual void TradeDeferredResult(int RequestCode, TRequestResult Result) {
        (void)RequestCode;
        (void)Result;
    }
    // The login succeeded (a refused or abandoned try is not one): the record of held requests
    // keeps its entries for the same manager on the same server, or starts anew.
    virtual void TradeLoggedIn() {}

    // --- Administration dialogs ---
    virtual void NewAccountUpdateTrader() = 0;
    // The account editor of TraderID (its save unanswered, or held while the server holds it) looks
    // at the account as just listed: true when it shows that save (it is the editor's own change).
    virtual bool NewAccountTakeListed(const QString& TraderID) { return false; }
    // The group the account window chose when it sent the request that opens an account.
    virtual int NewAccountGroupID() = 0;
    virtual bool IsNewGroupFormShowing(int GroupID) = 0; // -1: any
    virtual void NewGroupCloseAndMessage(const QString& MessageText) = 0;
    virtual std::vector<int> NewBrokerGroupsList() = 0;
    // The manager parameters the manager window sent last (its module variable); none before.
    virtual const Unit_QueryTypes::TBrokerParams* NewBrokerParams() = 0;
    virtual void DepositOperationsCheckTrader() = 0;
    // The symbol window edits an existing symbol (its FSymbol is set).
    virtual bool AddSymbolEditsExisting() = 0;
    virtual void DisableAddSymbolNameEdit() = 0;
    // ToolNameCmb refilled with all symbols, SymbolToSelect selected when listed (else item 0),
    // then ToolNameCmbChange.
    virtual void AddQuoteFillSymbols(const QString& SymbolToSelect) = 0;
    // TUpdateArchiveFrm.
    virtual void UpdateArchiveSetEnabledButton(bool Enabled) = 0;
    virtual void UpdateArchiveAddLogMessage(const QString& SymbolName, const QString& Period,
                                            const QString& ErrorMessage, int ErrorType, int SourceDigits,
                                            int OwnDigits) = 0;
    virtual void UpdateArchiveAddImportMessage(const QString& SymbolName, const QString& Period,
                                               int QuoteLength, const QString& ErrorMessage, int ErrorType,
                                               int SourceDigits, int OwnDigits) = 0;
    // AnswersCount grows by one.
    virtual void UpdateArchiveCountAnswer() = 0;

    // --- Message windows ---
    // The memo message window (its module's single instance).
    virtual bool IsMemoMessageFormOpen() = 0;
    // Appends a line break and Text to the open memo window.
    virtual void MemoMessageAppend(const QString& Text) = 0;
    virtual void MemoMessageClose() = 0;
    // A new memo window with a close button and no automatic hiding, shown and kept in the module.
    // Texts gives its caption and label in the language in force: read again at a language change.
    virtual void ShowMemoMessage(const std::function<std::pair<QString, QString>()>& Texts,
                                 const QString& MessageText) = 0;
    // A TResultOperationForm owned by the main window, kept in its module variable, shown modeless.
    virtual void ShowResultOperationForm(const QString& MessageText, int SuccessCount,
                                         int UnsuccessCount) = 0;
};

// TRefreshOnQuoteThread: gathers quotes for the main window's periodic quote refresh.
class IRefreshOnQuoteThread {
public:
    virtual ~IRefreshOnQuoteThread() = default;
    // Any thread: keeps the quote under the thread's own lock for its next refresh.
    virtual void ProcessQuote(const QString& SymbolName, double QuoteBid, double QuoteAsk,
                              TDateTime QuoteDateTime) = 0;
    // The model's own quote of a reloaded symbol, kept like a quote unless one already waits.
    virtual void HandQuote(const QString& SymbolName, double QuoteBid, double QuoteAsk,
                           TDateTime QuoteDateTime) = 0;
};

// TServerPaginator: server-side paging of the main window's grids.
class IServerPaginator {
public:
    virtual ~IServerPaginator() = default;
    virtual void BeginPage(const std::vector<TGridType>& GridTypes) = 0;
    virtual void SetRecordsCount(TGridType GridType, int RecordsCount) = 0;
    virtual void SetFullRecordsCount(TGridType GridType, int FullRecordsCount) = 0;
    virtual void SetCurrentPage(TGridType GridType, int PageNumber) = 0;
    // Each page request is a load of its own; its answer carries the load back (PageLoad of the
    // request and answer messages). Load 0 is no page's: it ends the busy state only while no
    // page load runs.
    virtual void EndLoad(int Load) = 0;
    // The page asked for will not come (given up): that load ends without a page, if it still runs.
    virtual void CancelLoad(int Load) = 0;
    // The server refused the page (or accepted and sent none): the load ends as CancelLoad ends it,
    // and the manager is offered to ask for the page again.
    virtual void RefuseLoad(int Load) = 0;
    // True for a page answer of a load that no longer runs (another was asked for since, or it was
    // given up): it neither fills its grid nor ends anything. Load 0 (a page nobody is known to
    // have asked for) is not another's.
    virtual bool IsOtherLoad(int Load) = 0;
    // The load an account page (message 140 or 1150, which come apart from their request) of that
    // page kind belongs to; -1 when no such page was asked for.
    virtual int AccountPageLoad(int Kind) = 0;
    virtual TGridType CurrentGridType() = 0;
    // True when a message about that account (or none) must not be applied while a page loads.
    virtual bool IsSkipMessage(Structure::TTrader* Trader) = 0;
    virtual void SendMessage() = 0;
    virtual void DeleteGroupFromFilter(const QString& GroupName) = 0;
    virtual bool IsAutomaticallyLoadPage() = 0;
};

// A window that depends on server messages (TServerMessageDependingWindow).
class IServerMessageWindow {
public:
    virtual ~IServerMessageWindow() = default;
    virtual void RefreshOnMessage(int Code) = 0;
};

// The automatic copy-trading command thread of one account (TAccountAutoTradingThread). The
// verdicts of its own requests reach it through its answer slot (trading/AutoTradingAnswerSlot.h),
// filled by the trade requests, not by the dispatcher.
class IAutoTradingThread {
public:
    virtual ~IAutoTradingThread() = default;
    virtual quint64 SystemID() const = 0;
    virtual void SetNewPosition(Structure::TPosition* Value) = 0;
    // Shared: an answer arriving after the thread stopped still has a slot to (harmlessly) fill.
    virtual std::shared_ptr<TAutoTradingAnswerSlot> AnswerSlot() = 0;
};

// One entry of a server page of positions (PaginationPositions, PaginationHedgePositions): which
// object of which account. The account's lists own the objects and free them when the server
// replaces them, so a page keeps keys and looks the object up when it needs it.
struct TPageItem {
    enum TKind : std::uint8_t { pkPosition, pkPendingOrder, pkCoveragePosition };
    int TraderID = 0;
    int ID = 0;
    TKind Kind = pkPosition;
    bool operator==(const TPageItem&) const = default;
};
// The object of that entry in the main filter's account; none when either is gone.
Structure::TSimpleOrder* ResolvePageItem(const Structure::TData& Data, const TPageItem& Item);

// The main window (TMainForm) as the decoders and dispatchers see it.
class IMainForm {
public:
    virtual ~IMainForm() = default;

    // --- Fields: the session ---
    Structure::TData* Data = nullptr; // owned by the main window
    TAccess Access;
    bool Reconnect = false;
    int UserID = 0;
    QString BrokerName;
    QString UserPassword;
    QString ServerName;
    int BrokerForChangingGroups = 0;
    bool UseOptions = false;
    bool UseBonuses = false;
    bool UseOnlyOptions = false;
    bool AutoTradingEnabled = false;
    // The server's clock and its distance from the local one.
    double SavedServerTime = 0;
    double ServerTime = 0;
    double RealServerTime = 0;
    double CorrectionalLocalTime = 0;
    int DifferenceServerAndLocalTime = 0;
    // The server has told its time since the login (RealServerTime is its reading, not the local
    // clock's start value).
    bool ServerTimeReceived = false;
    // The server's time now: its last time message carried on by the local clock since it came
    // (the status bar's second ticks move both ends alike); 0 until the server told its time.
    double ServerTimeNow() const;

    // --- Fields: loading and paging ---
    bool LocalPagination = true;
    TPaginationType PaginationType = ptAuto; // the paging mode of the profile
    bool IsGetAllDataForManager = false;
    bool IsPaginationLoaded = false;
    bool IsPushSymbolsParamsToServer = false;
    bool OrdersLoaded = false;
    std::vector<int> TradersIDs;
    struct TTradeDataReadyFlags {
        bool IsPositionsReceived = false;
        bool IsOrdersReceived = false;
        bool IsTradePaginationRequest = false;
        void Init() { *this = TTradeDataReadyFlags{}; }
        // A page of the trade grid is drawn only with the positions and orders of its accounts.
        bool IsCanRefresh() const {
            return !IsTradePaginationRequest || (IsPositionsReceived && IsOrdersReceived);
        }
    } TradePaginationDataReady;
    TPaginationSortSave PaginationSortSave;
    std::vector<TPageItem> PaginationPositions;      // positions and pending orders of the page
    std::vector<TPageItem> PaginationHedgePositions; // coverage positions of the page
    double PaginationPositionsTotalProfit = 0;
    double PaginationPositionsTotalVolume = 0;

    // --- Fields: reports, archives and server lists ---
    int AccountsReportCount = 0;
    bool IsReportTradeLoaded = false;
    bool IsAccountReportsLoaded = false;
    TFilterServerPagination FilterReportAccount; // GroupName and DateFilter of the account report
    TFilterServerPagination FilterReportTrade;   // DateFilter of the trade report
    Structure::TFilter ArchivedTraders{true};    // owns the archived accounts
    Structure::TGroups ArchivedGroups;
    QHash<int, bool> StateCheckBoxRestoreAccounts;
    bool IsNeedRefreshGridRestoreAccounts = false;
    // The PrototypeServers entry the pending add of a prototype server (2090) was sent for; -1: none.
    int AddedPrototypeServerIndex = -1;

    // --- Collaborators ---
    // The connection object; none before the first connect.
    virtual TServerRequests* Server() = 0;
    // Closes the connection. Never waits for the link: the main window does it after the current
    // handler returns, so the request thread that called the handler is not joined from inside it.
    virtual void DisconnectServer() = 0;
    virtual ILockedWindows& LockedWindows() = 0;
    virtual IDialogs& Dialogs() = 0;
    virtual IServerPaginator* ServerPaginator() = 0; // none before it is created
    virtual IAutoTradingThread* FindAccountThread(int TraderID) = 0;
    // Every open window that depends on server messages, in component order.
    virtual std::vector<IServerMessageWindow*> ServerMessageWindows() = 0;
    // Any thread (quotes arrive on network threads): the running quote-refresh thread, none when
    // it is not running; what is returned stays usable while it is held.
    virtual std::shared_ptr<IRefreshOnQuoteThread> RefreshOnQuoteThread() = 0;
    virtual void StartAutoTrading() = 0;

    // --- User notices (the program's message window, main window as owner, no buttons) ---
    virtual void ShowNotice(const QString& Text, int HideDelayMs, bool Modal) = 0;
    // A question with the buttons "Yes" and "No"; Answer runs later on the main thread with true
    // for "Yes". Never blocks the caller.
    virtual void AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) = 0;

    // --- Login dialog and saved connections ---
    virtual void OnAuthorizationFailed(TConnectingSettingsError ErrorCode) = 0;
    virtual void CloseAuthorizationForm() = 0;
    virtual void AfterReceivingServerName(const QString& ServerName) = 0;
    // The server's quote-proxy REST port and name go into the current connection settings and the
    // server list entry.
    virtual void UpdateConnectionQBXPort(int RESTPort, const QString& ServerName) = 0;
    // Asks the quote proxy whether proxy mode is on, then starts its quotes; off the handler.
    virtual void RequestProxyModeAndStartQuotes() = 0;

    // --- Refresh ---
    virtual void RefreshOnMessage(int Code) = 0;
    virtual void RefreshOrAddQueueGrid(TGridType GridType) = 0;
    virtual void RefreshGrid(TGridType GridType) = 0;
    virtual bool IsSortFinished() = 0;
    // False while a background sort runs; the message is then kept for replay.
    virtual bool IsSortFinished(const TBaseMessage& Mess) = 0;
    virtual TGridType GetActivePaginationGridType() = 0;
    virtual void GoToPage(TGridType GridType, int Page) = 0;
    virtual TGridType ActiveTabGridType() = 0;

    // --- Model upkeep ---
    virtual void AllLinkTraderGroup(bool IsRelink) = 0;
    // Links the accounts of a block just read that are not linked yet; the others stay as they are.
    virtual void LinkTraderGroups(const QList<int>& IDs) = 0;
    virtual void AllLinkTraderDeals() = 0;
    virtual void CheckPaginationMode() = 0;
    virtual void DeleteTrader(int TraderID) = 0;
    virtual void DeleteTraderServerPagination(int TraderID, int OldGroupID) = 0;
    virtual void DeleteAllPaginationPositionsForTrader(Structure::TTrader* Trader) = 0;
    virtual void SubscribeToAllSymbols() = 0;
    virtual void AddToJournalFileList(const QString& FileName, qint64 FileSize,
                                      Structure::TJournalStatus Status) = 0;
    virtual void OpenJournalFile(int FileIndex) = 0;

    // --- Controls and layout ---
    virtual void SetOnlineStatus() = 0;
    virtual void ApplyRights() = 0;
    virtual void SetControlEnabled(TMainControl Control, bool Enabled) = 0;
    // Records a control's enabled state in ComponentsStateDictionary.
    virtual void ChangeStateComponent(TMainControl Control) = 0;
    virtual void SetFeedBackMIEnabled(bool Enabled) = 0;
    virtual void SetUpdateArchiveBtnEnabled(bool Enabled) = 0;
    virtual void EnableRestoreAccountsLoadBtn() = 0;
    virtual void SetStatusPanelText(int Panel, const QString& Text) = 0;
    virtual void ResizeStatusBar() = 0;
    virtual void UpdateStatusBarServerTime() = 0;
    virtual void SetReportTradeButtonText(const QString& Html) = 0;
    virtual int IsClientCmbItemIndex() = 0;
    // The text of ReportTradeGroupsCmb.
    virtual QString ReportTradeGroupsCmbText() = 0;
    // The symbol selected in the main window's symbol grids; empty when none.
    virtual QString SelectedSymbol() = 0;
    virtual bool IsStatusSymbolsPanelVisible() = 0;
    // The additional parameters the settings show for positions and orders.
    virtual Structure::TAdditionalParametersSet AdditionalParametersSet() = 0;
    virtual void SetOptionsVisible() = 0;
    virtual void UseNewOptions() = 0;
    virtual void SetOnlyOptionsVisible(bool OldUseOnlyOptions) = 0;
    virtual void RememberHiddenSymbolColumns() = 0;
    virtual void SaveGridLayouts(bool OldUseOnlyOptions) = 0;
    virtual void RefreshMainSettingsGridHead() = 0;
    virtual void RedrawPrototypeServerGrid() = 0;
    virtual void RedrawReportAccountGridHead() = 0;
    virtual void RedrawReportGroupGridHead() = 0;
    virtual void DrawTradeGridHead() = 0;
    virtual void RedrawCurrentPositionsGridHead() = 0;
    // Clears the check box of the grid's top left header cell when it is ticked.
    virtual void UncheckGridHeaderCheckBox(TGridType GridType) = 0;
    // Shows or hides a report's trade-type label and combo (ReportAccountGroupTypeTradeLbl and
    // ReportAccountTypeTradeGroupsCmb, or ReportTradeTypeTradeLbl and ReportTradeTypeTradeCmb).
    virtual void SetReportTypeTradeVisible(TReportPage Page, bool Visible) = 0;
    // Lays the report's status panel (StatusReportAccountPanel, StatusReportTradePanel) out again.
    virtual void ResizeMenuButton(TReportPage Page, int Left, int Top, int Width) = 0;
    virtual void FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume) = 0;
    virtual void UpdateGroupNameCmb(const QString& NewName, const QString& OldName) = 0;
    virtual void ResetGroupNameFilterCmb() = 0;
    virtual void ResetDeletedGroupInFilters(const QString& GroupID) = 0;
    virtual void HidePreloader() = 0;
    virtual bool IsPreloaderShown() = 0;
    virtual void SignLoaderStartStop(bool IsStart) = 0;
    virtual void SetLockMainContent(bool Value) = 0;

    // --- Connecting: the connection thread and the login dialog ---
    // The addresses the next connection thread tries in turn (host ":" port, "#" and a quote-proxy
    // server id when present); a login puts exactly one there.
    QStringList ServerAddressList;
    // The connection object; none before a connection thread built one. Shared: a connection
    // thread keeps the object it connects alive until it is done with it, so the last holder frees it.
    virtual std::shared_ptr<TServerInterAction> Connection() = 0;
    virtual void SetConnection(std::shared_ptr<TServerInterAction> Value) = 0;
    // Stops and frees the quote-proxy client's connection thread when one runs.
    virtual void StopQuoteProxyThread() = 0;
    // Status panel 2 "Connecting", the report download buttons, the new-account action and the
    // archive load button off, the symbol and deposit actions hidden, the update client off.
    virtual void SetConnectingStatus() = 0;
    // The connection object's handlers. Both come on any thread (the link's threads, a connection
    // thread): they hand their work to the main thread without waiting for it.
    virtual void OnServerConnect(TReceiver* Sender) = 0;
    virtual void OnServerDisconnect(TReceiver* Sender) = 0;
    // Applies the profile's "ProxySettings" to the current connection object (ProxySettingsFromProfile).
    virtual void SetProxy() = 0;
    // Disables the 5000 ms reconnect timer.
    virtual void StopReconnect() = 0;
    // The main window is showing (a connection thread's after-connect step runs only then).
    virtual bool IsMainFormVisible() = 0;
    // Starts a login with these settings: ends a running connection thread, puts the one address
    // into ServerAddressList, sets the shared quote-proxy values, makes the settings the current
    // ones of Connections(), sets Reconnect and starts the connection thread with the after-connect
    // step (login request 2001). A failure to start reports cseIncorrectSocketInfo through the login
    // module's OnConnectionFailed.
    virtual void ConnectToServerAndAuthorize(const TConnectingSettings& Settings) = 0;
    // Status panel 2 shows neither "Offline" nor "Connecting", the link is up and the symbol
    // parameters were sent. No side effect.
    virtual bool IsOnlineServerStatus() = 0;
    // The saved connections and logins; none before the main window made them.
    virtual TConnections* Connections() = 0;
    // The cipher of the saved passwords (its key set at start-up); none before.
    virtual TKelmRijndael* PasswordCypher() = 0;
    // The loaded profile tree (ProFile); none before it is read.
    virtual TOptionsSection* ProFile() = 0;

    // --- The settings dialogs ---
    // The answer handler the dialogs give their requests (TServerMessages.OnServerAnswer).
    virtual TRequestAnswerHandler AnswerHandler() = 0;
    // The main window's part of the profile: its common settings section, the auto-trading list
    // and switch, the paging mode. UseAutoTrading and UseLocalPagination there are the same
    // switches as AutoTradingEnabled and LocalPagination here: the dialogs set both.
    virtual TUserProfileState* ProfileState() = 0;
    virtual void RefreshAutoTrading() = 0;
    virtual void StopAutoTrading() = 0;
    // Opens the list of auto-traded accounts on Accounts, modally, and leaves there the list it
    // ends with.
    virtual void EditAutoTradingAccounts(TAccountsAutoTradingSettings& Accounts) = 0;
    // TServerPaginator.ChangePagination: switches the grids between local and server paging and
    // resets every page.
    virtual void ChangePagination(bool LocalPagination, bool IsOnlineServerStatus) = 0;
};
