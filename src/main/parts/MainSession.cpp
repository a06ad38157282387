// The session's calls, each handed to the part of the main window that owns it.

#include "main/parts/MainSession.h"
#include "main/parts/AdminActions.h"
#include "main/MainForm.h"
#include "main/parts/MainAutoTrading.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainDialogs.h"
#include "main/parts/MainGridHeads.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"
#include "windows/HeldRequests.h"

#include <QPushButton>

// --- The link: connecting, the login dialog, the quote proxy (TMainConnection) ---

void TMainSession::ConnectToServerAndAuthorize(const TConnectingSettings& ConnectingSettings) {
    // LinkState is used without a null test here and in the calls that follow, so the window has
    // to have made it before the session is first used.
    W.LinkState->ConnectToServerAndAuthorize(ConnectingSettings);
}

void TMainSession::StopReconnect() {
    W.LinkState->StopReconnect();
}

void TMainSession::OnServerDisconnect(TReceiver* Sender) {
    W.LinkState->OnServerDisconnect(Sender);
}

bool TMainSession::IsOnlineServerStatus() {
    // TMainProbe::Poll waits for this to turn true, and its report writes the value as 0 or 1.
    return W.LinkState->IsOnlineServerStatus();
}

std::shared_ptr<TServerInterAction> TMainSession::Connection() {
    // The caller gets a share of its own, so the connection object lives on while that is held,
    // even if SetConnection puts another in its place.
    return W.LinkState->Connection();
}

void TMainSession::SetConnection(std::shared_ptr<TServerInterAction> Value) {
    // The pointer is moved along, so the hand-over leaves no extra share behind in this call.
    W.LinkState->SetConnection(std::move(Value));
}

void TMainSession::StopQuoteProxyThread() {
    W.LinkState->StopQuoteProxyThread();
}

void TMainSession::SetProxy() {
    W.LinkState->SetProxy();
}

TConnections* TMainSession::Connections() {
    // A plain pointer, unlike Connection(): holding it does not keep the object alive.
    return W.LinkState->Connections();
}

TKelmRijndael* TMainSession::PasswordCypher() {
    return W.LinkState->PasswordCypher();
}

TServerRequests* TMainSession::Server() {
    return W.LinkState->Server();
}

void TMainSession::DisconnectServer() {
    W.LinkState->DisconnectServer();
}

void TMainSession::OnAuthorizationFailed(TConnectingSettingsError ErrorCode) {
    W.LinkState->OnAuthorizationFailed(ErrorCode);
}

void TMainSession::CloseAuthorizationForm() {
    W.LinkState->CloseAuthorizationForm();
}

void TMainSession::AfterReceivingServerName(const QString& Name) {
    W.LinkState->AfterReceivingServerName(Name);
}

void TMainSession::UpdateConnectionQBXPort(int RESTPort, const QString& Name) {
    W.LinkState->UpdateConnectionQBXPort(RESTPort, Name);
}

void TMainSession::RequestProxyModeAndStartQuotes() {
    W.LinkState->RequestProxyModeAndStartQuotes();
}

void TMainSession::SubscribeToAllSymbols() {
    W.LinkState->SubscribeToAllSymbols();
}

bool TMainSession::IsServerConnected() {
    return W.LinkState->IsServerConnected();
}

// --- The refresh queue and the quote refresh (TMainRefresh) ---

std::shared_ptr<IRefreshOnQuoteThread> TMainSession::RefreshOnQuoteThread() {
    // Null before the thread is started and after it is stopped, so callers have to test it. The
    // engine's lock guards the lookup.
    return W.Refresh->RefreshOnQuoteThread();
}

void TMainSession::RefreshOnMessage(int Code) {
    // The order matters if the message codes are to take effect first: the engine sets its loaded
    // flags and queues the grids, and the held requests are judged after that. The grids
    // themselves are not yet redrawn at this point, as they wait for the timer.
    W.Refresh->RefreshOnMessage(Code);
    // The requests of windows gone are judged by what the message changed.
    THeldRequests::Instance().Judge(Data);
}

void TMainSession::RefreshOrAddQueueGrid(TGridType GridType) {
    // The usual way to ask for a redraw: the grid waits for the timer, and several requests before
    // the next run end in one rebuild.
    W.Refresh->RefreshOrAddQueueGrid(GridType);
}

void TMainSession::RefreshGrid(TGridType GridType) {
    // Rebuilds at once, past the queue and its minimum gap. A grid that is not in view is still
    // not drawn, and one already queued stays queued and is drawn again at the next run.
    W.Refresh->RefreshGrid(GridType);
}

void TMainSession::FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume) {
    // This passes through two owners: the refresh engine hands the totals on to the coverage page.
    W.Refresh->FillSummaryLinePositionsInfo(TotalProfit, TotalVolume);
}

// --- The status bar and the busy indicators (TMainStatusBar) ---

void TMainSession::SetStatusPanelText(int Panel, const QString& Text) {
    // Text in panel 0 lasts until the next RefreshGrid, which empties that panel unless the page
    // in view keeps its totals there.
    W.StatusBar->SetStatusPanelText(Panel, Text);
}

void TMainSession::ResizeStatusBar() {
    W.StatusBar->ResizeStatusBar();
}

void TMainSession::UpdateStatusBarServerTime() {
    // Quote batches bring the same update by themselves, once the initial load is under way or a
    // server time is known.
    W.StatusBar->UpdateStatusBarServerTime();
}

void TMainSession::HidePreloader() {
    W.StatusBar->HidePreloader();
}

bool TMainSession::IsPreloaderShown() {
    return W.StatusBar->IsPreloaderShown();
}

void TMainSession::SignLoaderStartStop(bool IsStart) {
    W.StatusBar->SignLoaderStartStop(IsStart);
}

void TMainSession::SetLockMainContent(bool Value) {
    W.StatusBar->SetLockMainContent(Value);
}

// --- Paging and the background sort (TMainPaging) ---

IServerPaginator* TMainSession::ServerPaginator() {
    // Can be asked before the paging exists and then gives null, which callers such as
    // TMainRefresh::RefreshOnMessage test for. The other paging calls below make no such test and
    // need the paging to be there.
    return W.Paging ? W.Paging->ServerPaging() : nullptr;
}

void TMainSession::ChangePagination(bool Local, bool IsOnline) {
    W.Paging->ChangePagination(Local, IsOnline);
}

bool TMainSession::IsSortFinished() {
    return W.Paging->IsSortFinished();
}

bool TMainSession::IsSortFinished(const TBaseMessage& Mess) {
    return W.Paging->IsSortFinished(Mess);
}

void TMainSession::GoToPage(TGridType GridType, int Page) {
    W.Paging->GoToPage(GridType, Page);
}

void TMainSession::CheckPaginationMode() {
    W.Paging->CheckPaginationMode();
}

// --- Copy trading (TMainAutoTrading) ---

IAutoTradingThread* TMainSession::FindAccountThread(int TraderID) {
    return W.FAutoTrading->FindAccountThread(TraderID);
}

void TMainSession::StartAutoTrading() {
    W.FAutoTrading->StartAutoTrading();
}

void TMainSession::RefreshAutoTrading() {
    W.FAutoTrading->RefreshAutoTrading();
}

void TMainSession::StopAutoTrading() {
    W.FAutoTrading->StopAutoTrading();
}

void TMainSession::EditAutoTradingAccounts(TAccountsAutoTradingSettings& Accounts) {
    // Accounts is passed on as a reference that can be written to, so changes made there are made
    // in the caller's own object.
    W.FAutoTrading->EditAutoTradingAccounts(Accounts);
}

// --- The pages: account upkeep, filters, grid heads and buttons they own ---

void TMainSession::AllLinkTraderGroup(bool IsRelink) {
    W.AccountPages->AllLinkTraderGroup(IsRelink);
}

void TMainSession::LinkTraderGroups(const QList<int>& IDs) {
    W.AccountPages->LinkTraderGroups(IDs);
}

void TMainSession::AllLinkTraderDeals() {
    W.AccountPages->AllLinkTraderDeals();
}

void TMainSession::DeleteTrader(int TraderID) {
    W.AccountPages->DeleteTrader(TraderID);
}

void TMainSession::DeleteTraderServerPagination(int TraderID, int OldGroupID) {
    W.AccountPages->DeleteTraderServerPagination(TraderID, OldGroupID);
}

void TMainSession::DeleteAllPaginationPositionsForTrader(Structure::TTrader* Trader) {
    W.AccountPages->DeleteAllPaginationPositionsForTrader(Trader);
}

void TMainSession::OpenJournalFile(int FileIndex) {
    W.ServerPages->OpenJournalFile(FileIndex);
}

void TMainSession::SetUpdateArchiveBtnEnabled(bool Enabled) {
    W.AdminActions->SetUpdateArchiveBtnEnabled(Enabled);
}

void TMainSession::EnableRestoreAccountsLoadBtn() {
    // Works in one direction only: it enables the button, and nothing in this class disables it
    // again.
    W.AdminReferencePages->RestoreAccountsLoadBtn->setEnabled(true);
}

int TMainSession::IsClientCmbItemIndex() {
    return W.AccountPages->IsClientCmbItemIndex();
}

QString TMainSession::ReportTradeGroupsCmbText() {
    return W.ReportsPage->ReportTradeGroupsCmbText();
}

QString TMainSession::SelectedSymbol() {
    return W.SymbolsPage->SelectedSymbol();
}

bool TMainSession::IsStatusSymbolsPanelVisible() {
    // True only if the panel and all its parents are shown, so it is false while another tab
    // covers the symbols page, even if the panel itself was not hidden.
    return W.SymbolsPage->StatusSymbolsPanel->isVisible();
}

void TMainSession::UseNewOptions() {
    W.RiskDeskPage->UseNewOptions();
}

void TMainSession::RefreshMainSettingsGridHead() {
    W.ServerPages->RefreshMainSettingsGridHead();
}

void TMainSession::RedrawPrototypeServerGrid() {
    W.ServerPages->RedrawPrototypeServerGrid();
}

void TMainSession::UncheckGridHeaderCheckBox(TGridType GridType) {
    W.AccountPages->UncheckGridHeaderCheckBox(GridType);
}

void TMainSession::UpdateGroupNameCmb(const QString& GroupName, const QString& OldGroupName) {
    // The new name comes first and the old one second. Both are strings, so the compiler does not
    // notice if they are swapped.
    W.AccountPages->UpdateGroupNameCmb(GroupName, OldGroupName);
}

void TMainSession::ResetGroupNameFilterCmb() {
    W.AccountPages->ResetGroupNameFilterCmb();
}

void TMainSession::ResetDeletedGroupInFilters(const QString& GroupIDText) {
    W.AccountPages->ResetDeletedGroupInFilters(GroupIDText);
}

void TMainSession::SetReportTypeTradeVisible(TReportPage Page, bool Visible) {
    W.ReportsPage->SetReportTypeTradeVisible(Page, Visible);
}

// The three numbers are left unnamed because they are not used: the reports page lays out the
// whole tool panel by itself. A call with 10, 20, 30 does the same as one with zeros.
void TMainSession::ResizeMenuButton(TReportPage Page, int, int, int) {
    W.ReportsPage->LayOutToolPanel(Page);
}

// --- Grid heads (TMainGridHeads) ---

void TMainSession::RememberHiddenSymbolColumns() {
    W.GridHeads->RememberHiddenSymbolColumns();
}

void TMainSession::SaveGridLayouts(bool WasOnlyOptions) {
    W.GridHeads->SaveGridLayouts(WasOnlyOptions);
}

void TMainSession::RedrawReportAccountGridHead() {
    W.GridHeads->RedrawReportAccountGridHead();
}

void TMainSession::RedrawReportGroupGridHead() {
    W.GridHeads->RedrawReportGroupGridHead();
}

void TMainSession::DrawTradeGridHead() {
    W.GridHeads->DrawTradeGridHead();
}

void TMainSession::RedrawCurrentPositionsGridHead() {
    W.GridHeads->RedrawCurrentPositionsGridHead();
}

// --- The window itself: its steps, windows, profile and options ---

void TMainSession::SetConnectingStatus() {
    W.SetConnectingStatus();
}

bool TMainSession::IsMainFormVisible() {
    // Qt counts a minimised or covered window as visible; this turns false only when the window is
    // hidden.
    return W.isVisible();
}

ILockedWindows& TMainSession::LockedWindows() {
    // A reference to the window's own member, valid for as long as the window lives.
    return W.FLockedWindows;
}

IDialogs& TMainSession::Dialogs() {
    // The pointer is followed without a test, so the window has to have made its dialogs before
    // anyone asks for them.
    return *W.FDialogs;
}

std::vector<IServerMessageWindow*> TMainSession::ServerMessageWindows() {
    // The list is put together for this call. Windows opened later are not in it, and its plain
    // pointers do not keep a window alive, so it should be used at once and not stored.
    return ServerMessageWindowsOf(&W);
}

TRequestAnswerHandler TMainSession::AnswerHandler() {
    return W.ServerMess->AnswerHandler();
}

TUserProfileState* TMainSession::ProfileState() {
    // The address of a member of the window, so it is not null, and the caller must not delete it.
    return &W.FProfileState;
}

void TMainSession::ShowNotice(const QString& Text, int HideDelayMs, bool Modal) {
    W.ShowNotice(Text, HideDelayMs, Modal);
}

void TMainSession::AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) {
    // The user's choice comes through Answer and not as a return value, so the code that depends
    // on it belongs inside that callback. It is moved on to spare a copy of what it captured.
    W.AskQuestion(Text, std::move(Answer));
}

TGridType TMainSession::GetActivePaginationGridType() {
    // Gives the same as ActiveTabGridType below. The type is worked out from the active tab at
    // each call, so a stored result goes stale once the user changes tabs.
    return W.getGridTypeOnActiveTabIndex(W.ActiveTab());
}

TGridType TMainSession::ActiveTabGridType() {
    return W.getGridTypeOnActiveTabIndex(W.ActiveTab());
}

void TMainSession::AddToJournalFileList(const QString& FileName, qint64 FileSize,
                                        Structure::TJournalStatus Status) {
    W.AddToJournalFileList(FileName, FileSize, Status);
}

void TMainSession::SetOnlineStatus() {
    W.SetOnlineStatus();
}

void TMainSession::ApplyRights() {
    W.Controls->ApplyRights();
}

void TMainSession::SetControlEnabled(TMainControl Control, bool Enabled) {
    W.Controls->SetControlEnabled(Control, Enabled);
}

void TMainSession::ChangeStateComponent(TMainControl Control) {
    W.Controls->ChangeStateComponent(Control);
}

void TMainSession::SetFeedBackMIEnabled(bool Enabled) {
    W.Menus->FeedBackMI->setEnabled(Enabled);
}

Structure::TAdditionalParametersSet TMainSession::AdditionalParametersSet() {
    // Returned by value: changing the result does not change the window's filter.
    return W.Filters.AdditionalParameters0;
}

void TMainSession::SetOptionsVisible() {
    W.Controls->SetOptionsVisible();
}

void TMainSession::SetOnlyOptionsVisible(bool OldUseOnlyOptions) {
    W.Controls->SetOnlyOptionsVisible(OldUseOnlyOptions);
}

QWidget* TMainSession::MainWindowWidget() {
    // Callers get the window as a plain QWidget, enough to serve as a parent or owner, without
    // having to know the main form's class.
    return &W;
}

TOptionsSection* TMainSession::ProFile() {
    // The window's smart pointer keeps the ownership, so callers must not delete the result. It is
    // null as long as that pointer holds no section.
    return W.FProFile.get();
}
