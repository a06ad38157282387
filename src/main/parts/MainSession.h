#pragma once

// TMainSession: the session's state and the main window as the rest of the program sees it.
//
// The decoders, dispatchers, dialogs and pages see the window as IMainForm and IMainWindow. It holds
// the session's state IMainForm carries (model, rights, login, paging flags) and hands each call to
// the part of the window that owns it: the link, the refresh engine, the status bar, the paging, the
// pages, or the window's own steps. The window makes it first and frees it last. Main thread only,
// except where a method says otherwise.

#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "windows/WindowClasses.h"

class TMainForm;

class TMainSession final : public IMainForm, public IMainWindow {
public:
    explicit TMainSession(TMainForm& Window) : W(Window) {}

    // --- The link: connecting, the login dialog, the quote proxy (TMainConnection) ---
    void ConnectToServerAndAuthorize(const TConnectingSettings& ConnectingSettings) override;
    void StopReconnect() override;
    // Any thread: the link's reports; a report of an older link is ignored.
    void OnServerDisconnect(TReceiver* Sender) override;
    bool IsOnlineServerStatus() override;
    // The connection object and the login module's view of the window.
    std::shared_ptr<TServerInterAction> Connection() override;
    void SetConnection(std::shared_ptr<TServerInterAction> Value) override;
    // Ends the proxy-mode ask and the quote-proxy client (within a second).
    void StopQuoteProxyThread() override;
    void SetProxy() override;
    TConnections* Connections() override;
    TKelmRijndael* PasswordCypher() override;
    TServerRequests* Server() override;
    void DisconnectServer() override;
    void OnAuthorizationFailed(TConnectingSettingsError ErrorCode) override;
    void CloseAuthorizationForm() override;
    void AfterReceivingServerName(const QString& ServerName) override;
    void UpdateConnectionQBXPort(int RESTPort, const QString& ServerName) override;
    // Asks the quote proxy off the main thread whether proxy mode is on; then
    // StartReceiveQuotesFromQBX on the main thread.
    void RequestProxyModeAndStartQuotes() override;
    void SubscribeToAllSymbols() override;
    bool IsServerConnected() override;

    // --- The refresh queue and the quote refresh (TMainRefresh) ---
    std::shared_ptr<IRefreshOnQuoteThread> RefreshOnQuoteThread() override;
    void RefreshOnMessage(int Code) override;
    void RefreshOrAddQueueGrid(TGridType GridType) override;
    void RefreshGrid(TGridType GridType) override;
    void FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume) override;

    // --- The status bar and the busy indicators (TMainStatusBar) ---
    void SetStatusPanelText(int Panel, const QString& Text) override;
    void ResizeStatusBar() override;
    void UpdateStatusBarServerTime() override;
    void HidePreloader() override;
    bool IsPreloaderShown() override;
    void SignLoaderStartStop(bool IsStart) override;
    void SetLockMainContent(bool Value) override;

    // --- Paging and the background sort (TMainPaging) ---
    IServerPaginator* ServerPaginator() override;
    void ChangePagination(bool Local, bool IsOnline) override;
    bool IsSortFinished() override;
    bool IsSortFinished(const TBaseMessage& Mess) override;
    void GoToPage(TGridType GridType, int Page) override;
    void CheckPaginationMode() override;

    // --- Copy trading (TMainAutoTrading) ---
    IAutoTradingThread* FindAccountThread(int TraderID) override;
    void StartAutoTrading() override;
    void RefreshAutoTrading() override;
    void StopAutoTrading() override;
    void EditAutoTradingAccounts(TAccountsAutoTradingSettings& Accounts) override;

    // --- The pages: account upkeep, filters, grid heads and buttons they own ---
    void AllLinkTraderGroup(bool IsRelink) override;
    void LinkTraderGroups(const QList<int>& IDs) override;
    void AllLinkTraderDeals() override;
    void DeleteTrader(int TraderID) override;
    void DeleteTraderServerPagination(int TraderID, int OldGroupID) override;
    void DeleteAllPaginationPositionsForTrader(Structure::TTrader* Trader) override;
    void OpenJournalFile(int FileIndex) override;
    void SetUpdateArchiveBtnEnabled(bool Enabled) override;
    void EnableRestoreAccountsLoadBtn() override;
    int IsClientCmbItemIndex() override;
    QString ReportTradeGroupsCmbText() override;
    QString SelectedSymbol() override;
    bool IsStatusSymbolsPanelVisible() override;
    void UseNewOptions() override;
    void RefreshMainSettingsGridHead() override;
    void RedrawPrototypeServerGrid() override;
    void UncheckGridHeaderCheckBox(TGridType GridType) override;
    void UpdateGroupNameCmb(const QString& GroupName, const QString& OldGroupName) override;
    void ResetGroupNameFilterCmb() override;
    void ResetDeletedGroupInFilters(const QString& GroupIDText) override;
    void SetReportTypeTradeVisible(TReportPage Page, bool Visible) override;
    // The report's tool panel is laid out by its layout: its buttons keep their widths of their own.
    void ResizeMenuButton(TReportPage Page, int Left, int Top, int Width) override;

    // --- Grid heads (TMainGridHeads) ---
    void RememberHiddenSymbolColumns() override;
    void SaveGridLayouts(bool WasOnlyOptions) override;
    void RedrawReportAccountGridHead() override;
    void RedrawReportGroupGridHead() override;
    void DrawTradeGridHead() override;
    void RedrawCurrentPositionsGridHead() override;

    // --- The window itself: its steps, windows, profile and options ---
    void SetConnectingStatus() override;
    bool IsMainFormVisible() override;
    ILockedWindows& LockedWindows() override;
    IDialogs& Dialogs() override;
    std::vector<IServerMessageWindow*> ServerMessageWindows() override;
    // The settings dialogs' view of the window.
    TRequestAnswerHandler AnswerHandler() override;
    TUserProfileState* ProfileState() override;
    void ShowNotice(const QString& Text, int HideDelayMs, bool Modal) override;
    void AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) override;
    TGridType GetActivePaginationGridType() override;
    TGridType ActiveTabGridType() override;
    void AddToJournalFileList(const QString& FileName, qint64 FileSize,
                              Structure::TJournalStatus Status) override;
    void SetOnlineStatus() override;
    void ApplyRights() override;
    void SetControlEnabled(TMainControl Control, bool Enabled) override;
    void ChangeStateComponent(TMainControl Control) override;
    void SetFeedBackMIEnabled(bool Enabled) override;
    Structure::TAdditionalParametersSet AdditionalParametersSet() override;
    void SetOptionsVisible() override;
    void SetOnlyOptionsVisible(bool OldUseOnlyOptions) override;
    // IMainWindow (LockedWindows above serves both).
    QWidget* MainWindowWidget() override;
    TOptionsSection* ProFile() override;

    // --- Nothing to do in this console ---
    void OnServerConnect(TReceiver*) override {}
    void SetReportTradeButtonText(const QString&) override {}

private:
    TMainForm& W;
};
