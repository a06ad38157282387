// The answer dispatcher: every request's verdict and answer.

#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"

#include <algorithm>
#include <exception>
#include <iterator>

using namespace MessageValues;

namespace {

// Any refusal of the position change returns the change window to editing, when the window waits
// for this very request (its account and position).
void ChangePositionRefused(IDialogs& Dialogs, const TBaseMessage& Request) {
    int PositionID = -1;
    double TakeProfit = 0, StopLoss = 0;
    if (!Dialogs.ChangePositionValues(PositionID, TakeProfit, StopLoss) ||
        Dialogs.WindowTraderID(WindowClass::TNewChangePositionForm) != int(AsDouble(Request, 1)) ||
        PositionID != int(AsDouble(Request, 0)) ||
        Dialogs.MainButtonText(WindowClass::TNewChangePositionForm)
                .compare(cMOFExecution, Qt::CaseInsensitive) != 0) {
        return;
    }
    Dialogs.ChangePositionMainBtnChangeActive();
}

} // namespace

void TServerMessages::OnServerAnswer(TBaseMessage* RequestMess, TBaseMessage* AnswerMess,
                                     TRequestResult ResultCode) {
    try {
        // The copy trading learns its own requests' verdicts from the handler the trade requests
        // wrap around this one; an answer of another request of the account is none of its business.
        if (!RequestMess) {
            LogMessage(QStringLiteral("TServerMessages.OnServerAnswer not Assigned(RequestMess): ") +
                           QString::number(int(ResultCode)),
                       QStringLiteral("Info"), 0);
        }
        const int RequestCode = RequestMess ? RequestMess->MessageCode : 0;
        TraceAnswer(RequestCode, ResultCode);
        const bool Passed = CheckRequestResult(ResultCode, RequestCode);
        if (RequestCode == 1125 && ResultCode != rrSuccess && RequestMess) {
            ChangePositionRefused(FMain.Dialogs(), *RequestMess);
        }
        if (!Passed) {
            // The IP-range grid was disabled while its change was outstanding.
            if (RequestCode == 1049 || RequestCode == 1050) {
                FMain.SetControlEnabled(mcIPAccessGrid, true);
            }
            // The option type names window waits for its answer: any refusal releases it.
            if (RequestCode == 2068) {
                FMain.LockedWindows().Unlock(WindowClass::TOptionSettingAliasNameFrm);
            }
            EndRefusedPageLoad(RequestMess);
            return;
        }
        if (!RequestMess) {
            return;
        }
        HandleAnswer(*RequestMess, AnswerMess, ResultCode);
        RefreshFormsOnMessage(RequestCode);
    } catch (...) {
        LogMessage(QStringLiteral("Error in on server answer: ") + ExceptionText(std::current_exception()),
                   QStringLiteral("Error"), 1);
    }
}

void TServerMessages::TraceAnswer(int RequestCode, TRequestResult ResultCode) {
    // The trace never stands in the answer's way: a result without a text of its own is traced
    // without one.
    QString Text;
    try {
        Text = ResultCodeText(ResultCode);
    } catch (const std::exception&) {
    }
    LogServerMessage(RequestCode, Text);
}

void TServerMessages::HandleAnswer(TBaseMessage& RequestMess, TBaseMessage* AnswerMess,
                                   TRequestResult ResultCode) {
    const TAnswer A{RequestMess, AnswerMess, ResultCode};
    // A code of no family has no handling of its own; the refresh still follows.
    HandleLinkAnswer(A) || HandleLoadAnswer(A) || HandleAccountsAnswer(A) || HandleReportAnswer(A) ||
        HandleTradingAnswer(A) || HandleAdministrationAnswer(A);
}

// --- Shared steps ---

void TServerMessages::ReadAnswer(int RequestCode, TBaseMessage& Answer) {
    const TRequestAnswerEntry* Entry = FindRequestAnswer(RequestCode);
    if (!Entry) {
        return;
    }
    if (Entry->Route == arDecode) {
        Decode(Entry->DecoderName, Entry->Decoder, Answer);
    } else if (Entry->Route == arDispatch) {
        OnServerMessage(nullptr, &Answer);
    }
}

void TServerMessages::SettleLoad(const TBaseMessage& RequestMess, bool Loaded) {
    if (Loaded) {
        ResetReissues(RequestMess.MessageCode);
    } else {
        ReissueLoad(RequestMess);
    }
}

bool TServerMessages::IsPageRequest(int RequestCode) {
    static constexpr int PageRequests[] = {1150, 1155, 1156, 1159, 1160};
    return std::find(std::begin(PageRequests), std::end(PageRequests), RequestCode) != std::end(PageRequests);
}

bool TServerMessages::IsOtherPageLoad(const TBaseMessage& Mess) {
    IServerPaginator* Paginator = FMain.ServerPaginator();
    return Paginator && Paginator->IsOtherLoad(Mess.PageLoad);
}

void TServerMessages::EndRefusedPageLoad(const TBaseMessage* Request) {
    if (!Request || !IsPageRequest(Request->MessageCode) || IsOtherPageLoad(*Request)) {
        return;
    }
    if (IServerPaginator* Paginator = FMain.ServerPaginator()) {
        Paginator->RefuseLoad(Request->PageLoad);
    }
}

void TServerMessages::ReissueLoad(const TBaseMessage& RequestMess) {
    const int Code = RequestMess.MessageCode;
    const TRequestAnswerEntry* Entry = FindRequestAnswer(Code);
    if (!Entry || Entry->ReissueRepeatCount < 1) {
        return;
    }
    const TMessagePriorityTypes P = Entry->ReissuePriority;
    const int N = Entry->ReissueRepeatCount;
    const TRequestAnswerHandler H = AnswerHandler();
    std::function<void(TServerRequests&)> Send;
    switch (Code) {
    case 1048:
        Send = [=](TServerRequests& S) { S.Broker_GetAllowedBrokersIPs(H, P, N); };
        break;
    case 1052:
        Send = [=](TServerRequests& S) { S.Broker_GetAllDataFeeds(H, P, N); };
        break;
    case 1073:
        Send = [=](TServerRequests& S) { S.Broker_GetAllAssets(H, P, N); };
        break;
    case 1074:
        Send = [=](TServerRequests& S) { S.Broker_GetAllOrders(H, P, N); };
        break;
    case 1103:
        Send = [=](TServerRequests& S) { S.Broker_GetAllTradersIDsOfBroker(H, P, N); };
        break;
    case 1105:
        Send = [=](TServerRequests& S) { S.Broker_GetMonitorParameters(H, P, N); };
        break;
    case 1107:
        Send = [=](TServerRequests& S) { S.Broker_GetMainSettings(H, P, N); };
        break;
    case 1112:
        Send = [=](TServerRequests& S) { S.GetAllOptionPositions(H, P, N); };
        break;
    case 2012:
        Send = [=](TServerRequests& S) { S.GetServerName(H, P, N); };
        break;
    case 2014: {
        const int TraderID = AsInteger(RequestMess, 0);
        Send = [=](TServerRequests& S) { S.GetClientAssets(TraderID, H, P, N); };
        break;
    }
    case 2015: {
        const int TraderID = AsInteger(RequestMess, 0);
        Send = [=](TServerRequests& S) { S.GetClientLimitOrders(TraderID, H, P, N); };
        break;
    }
    case 2022: {
        const int UserID = FMain.UserID;
        Send = [=](TServerRequests& S) { S.GetClientRights(UserID, H, P, N); };
        break;
    }
    case 2023:
        Send = [=](TServerRequests& S) { S.GetTradeRules(H, P, N); };
        break;
    case 2029:
        Send = [=](TServerRequests& S) { S.GetLastQuotes(H, P, N, true); };
        break;
    case 2036:
        Send = [=](TServerRequests& S) { S.GetSymbolGroups(H, P, N); };
        break;
    case 2038:
        Send = [=](TServerRequests& S) { S.GetHolidays(H, P, N); };
        break;
    case 2061:
        Send = [=](TServerRequests& S) { S.GetOptionsSettings(H, P, N); };
        break;
    case 2064:
        Send = [=](TServerRequests& S) { S.GetServerTime(H, P, N); };
        break;
    case 2067:
        Send = [=](TServerRequests& S) { S.GetOptionsAliasTypeName(H, P, N); };
        break;
    case 2095: {
        // The paging mode the request was sent with; the profile's when it cannot be read.
        const int Sent = CanRead(RequestMess, 0, vkInteger) ? AsInteger(RequestMess, 0) : -1;
        const TPaginationType Mode =
            Sent >= ptLocal && Sent <= ptAuto ? TPaginationType(Sent) : FMain.PaginationType;
        Send = [=](TServerRequests& S) { S.GetAllDataForManager(Mode, H, P, N); };
        break;
    }
    case 2097:
        Send = [=](TServerRequests& S) { S.GetAllDataForLocalPagination(H, P, N); };
        break;
    default:
        return;
    }
    Reissue(Code, std::move(Send));
}

void TServerMessages::EnableAndRecord(TMainControl Control) {
    FMain.SetControlEnabled(Control, true);
    FMain.ChangeStateComponent(Control);
}

void TServerMessages::CheckDepositTrader() {
    if (FMain.Dialogs().IsWindowOpen(WindowClass::TDepositOperationsForm)) {
        FMain.Dialogs().DepositOperationsCheckTrader();
    }
}

void TServerMessages::CloseConnectionAndTell() {
    if (!FMain.Server()) {
        return;
    }
    FMain.DisconnectServer();
    if (!FMain.Reconnect) {
        FMain.ShowNotice(cSMSNoConnections, 1000, false);
    }
}

void TServerMessages::FinishAccountsLoad() {
    Structure::TMainFilter* Main = Data().MainFilter();
    FMain.TradersIDs.clear();
    for (int I = 0; I < Main->Count(); ++I) {
        if (Structure::TTrader* Trader = Main->GetTrader(I)) {
            FMain.TradersIDs.push_back(Trader->ID());
        }
    }
    FMain.AllLinkTraderGroup(false);
    FMain.RefreshOrAddQueueGrid(FMain.GetActivePaginationGridType());
    if (Data().Deals()->Count() > 0) {
        FMain.AllLinkTraderDeals();
    }
    if (!FMain.LocalPagination || FMain.IsPreloaderShown()) {
        if (IServerPaginator* Paginator = FMain.ServerPaginator()) {
            Paginator->EndLoad(0);
        }
        FMain.GoToPage(FMain.ActiveTabGridType(), 1);
    }
    static constexpr TMainControl DownloadButtons[] = {
        mcReportTradeDownloadButton, mcReportAccountDownloadButton,   mcReportGroupDownloadButton,
        mcRiskDeskDealsDownloadBtn,  mcRiskDeskSymbolsDownloadButton, mcRiskDeskAccountsDownloadButton};
    for (TMainControl Button : DownloadButtons) {
        FMain.SetControlEnabled(Button, true);
    }
    for (TMainControl Button : DownloadButtons) {
        FMain.ChangeStateComponent(Button);
    }
}

// --- Login, link upkeep and server information ---

void TServerMessages::Login() {
    FReissues.clear();
    FMain.Dialogs().TradeLoggedIn();
    FMain.LockedWindows().UnlockAll();
    FMain.SavedServerTime = 0;
    FMain.ServerTimeReceived = false;
    FMain.CloseAuthorizationForm();
    Data().Filters()->Clear();
    FMain.PaginationPositions.clear();
    FMain.PaginationHedgePositions.clear();
    if (TServerRequests* Server = FMain.Server()) {
        Server->GetAllDataForManager(FMain.PaginationType, AnswerHandler(), mptHigh, 1);
    }
    FMain.IsGetAllDataForManager = true;
    FMain.SetOnlineStatus();
}

void TServerMessages::LoginRefused(TRequestResult Result) {
    // Told in the login dialog's own words. A link of the manager the server holds already is told
    // in the server's words; another refusal that does not judge the manager's ID and password (an
    // error on the server) reads as the server's failing to let the manager in. For both the dialog
    // keeps "Sign in" live to try again.
    FMain.OnAuthorizationFailed(Result == rrWrongPassword        ? cseWrongPassword
                                : Result == rrOperationForbidden ? cseOperationForbidden
                                : Result == rrAlreadyAuthorized  ? cseAlreadyAuthorized
                                                                 : cseNoResponseFromServer);
    // Not logged in, the link serves nothing: the console goes offline and, as after any refusal
    // the dialog shows, does not try again by itself.
    FMain.Reconnect = false;
    if (FMain.Server()) {
        FMain.DisconnectServer();
    }
}

bool TServerMessages::HandleLinkAnswer(const TAnswer& A) {
    switch (A.Code()) {
    case 2001:
        LogServerMessage(2001, QStringLiteral("Start Authorization"));
        if (A.Success()) {
            Login();
        } else if (A.Result == rrAlreadyAuthorized && FMain.Reconnect) {
            // The server still holds the manager's earlier link (a reconnect that came before it
            // saw the drop): this link is closed, and the console tries again after its pause.
            if (FMain.Server()) {
                FMain.DisconnectServer();
            }
        } else if (A.Result != rrNoConnection && A.Result != rrIpForbidden) {
            LoginRefused(A.Result);
        }
        LogServerMessage(2001, QStringLiteral("End Authorization"));
        return true;
    case 2095:
    case 2097:
    case 2012:
        if (A.Loaded()) {
            ResetReissues(A.Code());
            if (A.Code() == 2012) {
                ProcessServerInformation(*A.Answer, true);
            } else {
                ReadAnswer(A.Code(), *A.Answer);
            }
        } else if (A.Success()) {
            ReissueLoad(A.Request);
        }
        return true;
    case 2029:
        SettleLoad(A.Request, A.Success());
        return true;
    case 2077:
        if (A.Success()) {
            ResetReissues(2077);
        } else {
            Reissue(2077, [this](TServerRequests&) { FMain.SubscribeToAllSymbols(); });
        }
        return true;
    case 2025:
        if (!A.Success()) {
            CloseConnectionAndTell();
        }
        return true;
    case 2003:
        if (A.Success()) {
            FMain.LockedWindows().CloseOwnForm(WindowClass::TChangePasswordForm);
            FMain.ShowNotice(cSMSSuccess, 1000, false);
            if (AsInteger(A.Request, 0) == FMain.UserID) {
                FMain.UserPassword = AsText(A.Request, 2);
                if (Structure::TBroker* Broker = Data().Brokers()->GetByID(FMain.UserID)) {
                    Broker->Password = FMain.UserPassword;
                }
            }
        } else if (A.Result != rrQueryProcessing) {
            // Held by the server (176) is no refusal: the form waits for its outcome.
            FMain.ShowNotice(cSMTWrongPassword, 3000, false);
            FMain.LockedWindows().Unlock(WindowClass::TChangePasswordForm);
        }
        return true;
    default:
        return false;
    }
}

// --- Reference lists and positions and orders of all accounts ---

bool TServerMessages::HandleLoadAnswer(const TAnswer& A) {
    const int Code = A.Code();
    switch (Code) {
    case 1048:
    case 1052:
    case 1105:
    case 1107:
    case 1112:
    case 2036:
    case 2038:
    case 2061:
    case 2064:
    case 2067:
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
            if (Code == 2067) {
                FMain.SetOptionsVisible();
            }
        }
        SettleLoad(A.Request, A.Success());
        return true;
    case 2023:
        if (A.Success()) {
            if (A.Answer) {
                ReadAnswer(Code, *A.Answer);
            }
            FMain.IsPushSymbolsParamsToServer = true;
            FMain.SubscribeToAllSymbols();
        }
        SettleLoad(A.Request, A.Success());
        return true;
    case 2022:
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
            FMain.RefreshMainSettingsGridHead();
            FMain.RedrawPrototypeServerGrid();
            FMain.SetControlEnabled(mcAClientInfo, true);
        }
        SettleLoad(A.Request, A.Loaded());
        return true;
    case 2014:
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
            RefreshFormsOnMessage(16);
            RefreshFormsOnMessage(19);
        }
        SettleLoad(A.Request, A.Loaded());
        return true;
    case 2015:
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
        }
        SettleLoad(A.Request, A.Loaded());
        return true;
    case 1073:
    case 1151:
        if (A.Loaded()) {
            // The answer holds every open position: the accounts' own lists start empty.
            if (Structure::TFilter* All = Data().Filters()->GetFilterByCaption(QStringLiteral("All"))) {
                for (int I = 0; I < All->Count(); ++I) {
                    Structure::TTrader* Trader = All->GetTrader(I);
                    if (Trader && Trader->Positions) {
                        Trader->Positions->Clear();
                    }
                }
            }
            ReadAnswer(Code, *A.Answer);
            FMain.TradePaginationDataReady.IsPositionsReceived = true;
        }
        if (Code == 1073) {
            SettleLoad(A.Request, A.Loaded());
        }
        return true;
    case 1074:
    case 1152:
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
            FMain.TradePaginationDataReady.IsOrdersReceived = true;
        }
        if (Code == 1074) {
            SettleLoad(A.Request, A.Loaded());
        }
        return true;
    default:
        return false;
    }
}

// --- Account loading and paged grids ---

bool TServerMessages::HandleAccountsAnswer(const TAnswer& A) {
    IDialogs& Dialogs = FMain.Dialogs();
    switch (A.Code()) {
    case 1103:
        if (A.Loaded()) {
            ReadAnswer(1103, *A.Answer);
            IServerPaginator* Paginator = FMain.ServerPaginator();
            if (!FMain.LocalPagination && Paginator && Paginator->IsAutomaticallyLoadPage()) {
                Paginator->SendMessage();
            }
        }
        SettleLoad(A.Request, A.Loaded());
        return true;
    case 1104:
        if (A.Loaded()) {
            QList<int> Block;
            if (FMain.LocalPagination) {
                Decode("MesBrokerGetClients", *A.Answer, [&] { Block = ReadAccountList(*A.Answer); });
            }
            FMain.IsPaginationLoaded = true;
            if (FMain.LocalPagination && !FMain.TradersIDs.empty()) {
                // More blocks are on their way: this one's accounts are linked now, the rest at the end.
                RequestNextTradersPage();
                FMain.LinkTraderGroups(Block);
                for (TGridType Grid : {sRegistration, sTrade, sCoverage, sOnline, sReportAccount}) {
                    FMain.RefreshOrAddQueueGrid(Grid);
                }
            } else {
                FinishAccountsLoad();
            }
        } else if (FMain.LocalPagination && !FMain.TradersIDs.empty()) {
            RequestNextTradersPage(); // the failed block is skipped
        }
        CheckDepositTrader();
        if (IsNewAccountFormShowing()) {
            Dialogs.NewAccountUpdateTrader();
        }
        if (IsNewOrderFormShowing()) {
            Dialogs.NewOrderRefreshTrader();
        }
        return true;
    case 1150:
        if (A.Success()) {
            ResetReissues(1150);
        } else if (IsOtherPageLoad(A.Request)) {
            // A page asked for since supersedes it: nothing to ask again or to end.
        } else {
            // Ask again sorted by ID, in case the sort itself was refused.
            FMain.PaginationSortSave.SortParam = pspID;
            FMain.PaginationSortSave.SortDirection = psdAscending;
            const bool Again = Reissue(1150, [this](TServerRequests&) {
                if (IServerPaginator* Paginator = FMain.ServerPaginator()) {
                    Paginator->SendMessage();
                }
            });
            if (!Again) {
                EndRefusedPageLoad(&A.Request);
            }
        }
        if (IsNewAccountFormShowing()) {
            Dialogs.NewAccountUpdateTrader();
        }
        return true;
    case 1155:
    case 1156:
        if (IsOtherPageLoad(A.Request)) {
            return true; // a page asked for since supersedes it
        }
        if (A.Loaded()) {
            ReadAnswer(A.Code(), *A.Answer);
        } else {
            EndRefusedPageLoad(&A.Request);
        }
        return true;
    case 1071:
    case 1153:
        if (A.Answer) {
            ReadAnswer(A.Code(), *A.Answer);
        }
        return true;
    default:
        return false;
    }
}

// --- Answers handed on to the message dispatcher, and report loads ---

bool TServerMessages::HandleReportAnswer(const TAnswer& A) {
    const int Code = A.Code();
    switch (Code) {
    case 1076:
        if (A.Answer) {
            ReadAnswer(Code, *A.Answer);
        }
        return true;
    case 1077:
    case 1088:
    case 1092:
    case 1094:
    case 1095:
    case 1157:
    case 2011:
    case 2016:
    case 2024:
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
        }
        return true;
    case 1087:
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
            if (TServerRequests* Server = FMain.Server()) {
                Server->Broker_BrokersGroups(AnswerHandler(), mptHigh, 1);
            }
        }
        return true;
    case 1101:
    case 1160:
        if (Code == 1160 && IsOtherPageLoad(A.Request)) {
            return true; // a page asked for since supersedes it
        }
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
        } else {
            EndRefusedPageLoad(&A.Request);
        }
        FMain.SetControlEnabled(mcReportAccountDownloadButton, true);
        return true;
    case 1121:
    case 1122:
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
            OnServerMessage(nullptr, A.Answer);
            FMain.SetControlEnabled(
                Code == 1121 ? mcRiskDeskAccountsDownloadButton : mcRiskDeskSymbolsDownloadButton, true);
        }
        return true;
    case 2063:
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
        }
        FMain.LockedWindows().Unlock(WindowClass::TOperationsForm);
        return true;
    case 1079:
    case 1080:
    case 1081:
    case 1102:
    case 1111:
    case 1120:
    case 1154:
    case 1159: {
        if (Code == 1159 && IsOtherPageLoad(A.Request)) {
            return true; // a page asked for since supersedes it
        }
        const bool TradeReport = Code == 1102 || Code == 1159;
        if (A.Loaded()) {
            if (Code == 1111 || Code == 1120) {
                ReadAnswer(Code, *A.Answer);
                EnableAndRecord(mcRiskDeskDealsDownloadBtn);
            }
            OnServerMessage(nullptr, A.Answer);
        }
        if (!A.Loaded()) {
            EndRefusedPageLoad(&A.Request);
        }
        if (!A.Loaded() || TradeReport) {
            EnableAndRecord(mcReportTradeDownloadButton);
            FMain.LockedWindows().Unlock(WindowClass::TMainForm);
        }
        return true;
    }
    default:
        return false;
    }
}

// --- Trading requests ---

bool TServerMessages::HandleTradingAnswer(const TAnswer& A) {
    ILockedWindows& Locked = FMain.LockedWindows();
    IDialogs& Dialogs = FMain.Dialogs();
    switch (A.Code()) {
    case 1039:
        // The close window learns its own request's verdict from its own handler; a close of
        // another position (the copy trading's among them) is not its answer.
        if (!A.Success()) {
            Locked.Unlock(WindowClass::TClosePositionFrm);
        } else if (Dialogs.IsWindowOpen(WindowClass::TClosePositionFrm) &&
                   Dialogs.ClosePositionID() == AsInteger(A.Request, 1)) {
            Dialogs.SetStatus(WindowClass::TClosePositionFrm, cMOFExecution.toUpper());
        }
        return true;
    case 2009:
        // A refused deletion returns its confirmation to the manager.
        if (!A.Success()) {
            Locked.Unlock(WindowClass::TDeleteOrderMessageForm);
        }
        return true;
    case 1066:
    case 1067:
        // The pending order window waits for its own account's request only.
        if (!A.Success() && A.Code() == 1067 &&
            Dialogs.WindowTraderID(WindowClass::TNewPendingOrderForm) == AsInteger(A.Request, 0)) {
            Locked.Unlock(WindowClass::TNewPendingOrderForm);
        }
        // The new order window learns its own request's verdict from its own handler: another
        // window's or the copy trading's order neither locks it nor shows it executing.
        if (!A.Success()) {
            Locked.Unlock(WindowClass::TNewOrderForm);
        }
        return true;
    case 2008:
        if (!A.Success()) {
            const int TraderID = AsInteger(A.Request, 0);
            // Only the refusal of its own account's change releases the window.
            if (Dialogs.WindowTraderID(WindowClass::TChangePendingOrderForm) == TraderID) {
                Locked.Unlock(WindowClass::TChangePendingOrderForm);
            }
            if (TServerRequests* Server = FMain.Server()) {
                Server->GetClientLimitOrders(TraderID, AnswerHandler(), mptHigh, 1);
            }
        }
        return true;
    case 2027:
        if (!A.Success()) {
            Locked.Unlock(WindowClass::TNewChangePositionForm);
            return true;
        }
        if (Dialogs.IsWindowOpen(WindowClass::TNewChangePositionForm)) {
            int PositionID = 0;
            double TakeProfit = 0, StopLoss = 0;
            Dialogs.SetMainButtonText(WindowClass::TNewChangePositionForm, cMOFExecution);
            if (Dialogs.ChangePositionValues(PositionID, TakeProfit, StopLoss)) {
                if (Structure::TPosition* Position = Data().PositionByID(PositionID)) {
                    Position->TP = TakeProfit;
                    Position->SL = StopLoss;
                }
            }
            Locked.CloseOwnForm(WindowClass::TNewChangePositionForm);
        }
        FMain.RefreshOnMessage(18);
        return true;
    case 2060:
        // The purchase window shows its own request's acceptance itself: another purchase's
        // success is not its answer.
        // "In progress" is no failure: its outcome comes later, and the window waits for it.
        if (!A.Success() && A.Result != rrMarketIsClosed && A.Result != rrMarginLevel &&
            A.Result != rrQueryProcessing) {
            // Not modal: the purchase window waits on this answer, and a modal notice on top of it
            // could leave the console blocked.
            FMain.ShowNotice(cSMTServerError, 2000, false);
            Locked.Unlock(WindowClass::TBuyOptionFrm);
        }
        return true;
    default:
        return false;
    }
}

// --- Administration requests ---

bool TServerMessages::HandleAdministrationAnswer(const TAnswer& A) {
    ILockedWindows& Locked = FMain.LockedWindows();
    IDialogs& Dialogs = FMain.Dialogs();
    const int Code = A.Code();
    const bool Ok = A.Success();
    auto Success = [&](int Ms, bool Modal = false) {
        if (Ok) {
            FMain.ShowNotice(cSMSSuccess, Ms, Modal);
        }
    };
    auto Enable = [&](std::initializer_list<TMainControl> Controls) {
        for (TMainControl Control : Controls) {
            FMain.SetControlEnabled(Control, true);
        }
    };
    // The success notice, then on success the window of the class closes when the request was its
    // own: the success of a request sent from a menu, or by another window, ends no editor.
    auto SuccessCloseForm = [&](int Ms, const QString& WindowClass) {
        Success(Ms);
        if (Ok) {
            Locked.CloseOwnForm(WindowClass);
        }
    };
    switch (Code) {
    case 2068:
        // The names window waits for its answer: closed on success, released on a refusal.
        if (Ok)
            Locked.CloseOwnForm(WindowClass::TOptionSettingAliasNameFrm);
        else
            Locked.Unlock(WindowClass::TOptionSettingAliasNameFrm);
        [[fallthrough]];
    case 1000:
    case 1001:
    case 1002:
        SuccessCloseForm(1000, WindowClass::TOptionSettingsOperationsFrm);
        Enable({mcDeleteOptionSettingsMI, mcModifyOptionSettingsAct});
        return true;
    case 1031:
    case 1032:
    case 1033:
        SuccessCloseForm(1000, WindowClass::THolidayOperationsFrm);
        Enable({mcDeleteHolidayMI, mcModifyHolidayAct});
        return true;
    case 1034:
    case 1035:
    case 1036:
        SuccessCloseForm(1000, WindowClass::TSymbolGroupOperationsFrm);
        Enable({mcDeleteSymbolGroupMI, mcAModifySymbolGroup});
        return true;
    case 1040:
        Enable({mcADeleteSymbol, mcAEditSymbol, mcAChangeSymbol});
        return true;
    case 1041:
        if (Ok) {
            if (TServerRequests* Server = FMain.Server()) {
                Server->GetLastQuotes(AnswerHandler(), mptHigh, 1, true);
            }
            Success(1000);
            Locked.CloseOwnForm(WindowClass::TAddSymbol);
        }
        return true;
    case 1070:
        SuccessCloseForm(1000, WindowClass::TAddSymbol);
        return true;
    case 1047:
        Locked.Unlock(WindowClass::TAddQuoteForm);
        return true;
    case 1042:
    case 1043:
    case 1058:
    case 1109:
        Success(2000);
        return true;
    case 1044:
        SuccessCloseForm(1000, WindowClass::TModifyDepositForm);
        return true;
    case 1045:
    case 1118:
        SuccessCloseForm(1000, WindowClass::TChangeOperationForm);
        return true;
    case 1110:
    case 1119:
        SuccessCloseForm(1000, WindowClass::TModifyOptionDealFrm);
        return true;
    case 1046:
        Success(1000);
        if (Ok) {
            Locked.CloseOwnForm(WindowClass::TRecoverPositionsForm);
        } else {
            // A refusal the result check did not release still frees the window.
            Locked.Unlock(WindowClass::TRecoverPositionsForm);
        }
        return true;
    case 1049:
    case 1050:
    case 1051:
        if (Ok) {
            FMain.SetControlEnabled(mcIPAccessGrid, true);
        }
        return true;
    case 1062:
    case 1078:
        if (Ok) {
            Locked.CloseOwnForm(WindowClass::TNewAccountForm);
            Locked.CloseOwnForm(WindowClass::TEditClientHedgeForm);
            Success(1000);
        } else {
            Locked.Unlock(WindowClass::TNewAccountForm);
            Locked.Unlock(WindowClass::TEditClientHedgeForm);
        }
        return true;
    case 1063:
        if (Ok) {
            Success(1000, true);
            ProcessClientMoneyInOut(A.Request);
        }
        Locked.Unlock(WindowClass::TDepositOperationsForm);
        return true;
    case 1075:
        Success(1000);
        if (A.Result == rrAccountCoveredPositionExist) {
            QString Text = cSMTAccountCoveredPositionExist;
            FMain.ShowNotice(Text.replace(QStringLiteral("%s"), AsText(A.Request, 0)), 5000, false);
        }
        // Any other refusal gives the confirmation back with its reason (its wait's).
        if (Ok || A.Result == rrAccountCoveredPositionExist)
            Locked.CloseOwnForm(WindowClass::TDeleteAccountMessageForm);
        return true;
    case 1082:
    case 1083:
    case 1091:
        Success(1000);
        if (Ok) {
            Locked.CloseOwnForm(WindowClass::TNewGroupForm);
            if (Code == 1083) {
                FMain.ResetDeletedGroupInFilters(AsText(A.Request, 0));
                CheckDepositTrader();
            }
        } else {
            Locked.Unlock(WindowClass::TNewGroupForm);
        }
        if (A.Result == rrGroupCoveredPositionExist) {
            const int GroupID = AsInteger(A.Request, 0);
            const Structure::TGroup* Group = Data().Groups()->GetByID(GroupID);
            QString Text = cSMTGroupCoveredPositionExist;
            FMain.ShowNotice(
                Text.replace(QStringLiteral("%s"), Group ? Group->Name : QString::number(GroupID)), 5000,
                false);
        }
        return true;
    case 1084:
        SuccessCloseForm(1000, WindowClass::TNewBrokerForm);
        return true;
    case 1085:
        Success(1000);
        FMain.SetControlEnabled(mcDeletebrokerBrokersMenuItem, true);
        return true;
    case 1086:
        if (Ok) {
            CheckDepositTrader();
            ChangeGroups();
        }
        return true;
    case 1089:
        Success(2000);
        if (Ok) {
            if (Structure::TBroker* Broker = Data().Brokers()->GetByID(FMain.BrokerForChangingGroups)) {
                Broker->Groups.clear();
                if (Dialogs.IsWindowOpen(WindowClass::TNewBrokerForm)) {
                    Broker->Groups = Dialogs.NewBrokerGroupsList();
                }
            }
            Locked.CloseOwnForm(WindowClass::TNewBrokerForm);
        }
        return true;
    case 1090:
        Success(2000);
        if (Ok) {
            FMain.AllLinkTraderGroup(true);
        }
        return true;
    case 1099:
        SuccessCloseForm(1000, WindowClass::TEditHedgeSymbolForm);
        return true;
    case 1145:
        if (Ok) {
            FMain.ShowNotice(cAccountsAndOperationHistoryRestored, 2000, false);
        }
        return true;
    case 2090:
        if (A.Loaded()) {
            ReadAnswer(Code, *A.Answer);
        }
        return true;
    case 2091:
    case 2092:
        if (Ok) {
            FMain.SetControlEnabled(mcPrototypeServersGrid, true);
        }
        return true;
    case 2093:
        if (A.Answer) {
            ReadAnswer(Code, *A.Answer);
        }
        return true;
    default:
        return false;
    }
}

// --- Deposit on an account without trade permission ---

void TServerMessages::ProcessClientMoneyInOut(TBaseMessage& RequestMess) {
    AskTradePermission(FMain, AsInteger(RequestMess, 0), AsDouble(RequestMess, 2));
}

void TServerMessages::AskTradePermission(IMainForm& Main, int TraderID, double Amount) {
    const Structure::TTrader* Trader = Main.Data ? Main.Data->MainFilter()->GetTraderByID(TraderID) : nullptr;
    if (!Trader || Amount <= 0 || Trader->TradePermission) {
        return;
    }
    // The answer comes later: the account is looked up again then, it may be gone.
    Main.AskQuestion(cSMAllowTrade, [&Main, TraderID](bool Yes) {
        if (Yes) {
            SendTradePermission(Main, TraderID);
        }
    });
}

void TServerMessages::SendTradePermission(IMainForm& Main, int TraderID) {
    const Structure::TTrader* Trader = Main.Data ? Main.Data->MainFilter()->GetTraderByID(TraderID) : nullptr;
    TServerRequests* Server = Main.Server();
    if (!Trader || !Server) {
        return;
    }
    Unit_QueryTypes::TRealClientParams Params;
    Params.Name = Trader->Name;
    Params.Patronimic = Trader->Patronymic;
    Params.Surname = Trader->Surname;
    Params.Country = Trader->Country;
    Params.Region = Trader->Region;
    Params.City = Trader->City;
    Params.Index = Trader->Index;
    Params.Address = Trader->Address;
    Params.EMail = Trader->Email;
    Params.Delay = Trader->Delay;
    Params.Leverage = Trader->Leverage;
    Params.Comment = Trader->Comment;
    Params.StopOut = Trader->StopOut;
    Params.DepositPercent = Trader->PercentOnFreeDeposit;
    Params.MinDeposit = Trader->MinDeposit;
    Params.MaxOrdersCount = Trader->OrderLevel;
    Params.PriceStrategy = Trader->PriceStrategyID;
    Params.HedgeStrategyID = Trader->HedgeStrategyID;
    Params.SpendBonuses = Trader->SpendBonuses;
    // Group 0: no change of group. The rest are the account's own values, so allowing trade
    // keeps them.
    Params.GroupID = 0;
    Params.ShowBonuses = Trader->ShowBonuses;
    Params.TradeWithRobots = Trader->TradeWithRobots;
    Params.AllowAuthorization = std::uint8_t(Trader->AllowAuthorizationMobileApp);
    Params.TradingPermision = true;
    Server->Broker_ChangeClientData(TraderID, Params, Main.AnswerHandler(), mptHigh, 1);
}
