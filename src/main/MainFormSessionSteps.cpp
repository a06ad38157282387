// The window's own steps that the session and the link's hooks call: what it does when the link
// goes up or down or the manager signs out, the retry of a load, and its notices and questions.
// The link's object is TMainConnection's (parts/MainConnection.cpp), the status bar and the busy
// indicators TMainStatusBar's (parts/MainStatusBar.cpp).

#include "main/MainForm.h"
#include "windows/RequestWait.h"
#include "main/parts/MainAutoTrading.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "main/parts/SubPageBars.h"
#include "platform/MainThreadCall.h"

#include "main/parts/MainDialogs.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/MainUpdate.h"
#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/Unit_Server.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "trading/windows/TradingDialogHooks.h"
#include "connections/Connections.h"
#include "connections/login/AuthorizationForm.h"
#include "connections/login/ConnectionThread.h"
#include "connections/windows/SystemMessage.h"
#include "grids/AccountGridFill.h"
#include "grids/SortThread.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "model/Quote.h"
#include "model/Structure.h"
#include "services/AutoUpdateClient.h"
#include "services/FeedbackInformationForm.h"
#include "windows/RequestWait.h"

#include "platform/widgets/PlatformHooks.h"
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
// The two fixed texts of panel 2; the link's IsOnlineServerStatus compares against them.
const QString& sOffline = TMainStatusBar::sOffline;
const QString& sConnecting = TMainStatusBar::sConnecting;
} // namespace

// --- The window's reactions to the link ---

void TMainForm::SetBrokerItemsEnabled(bool Enabled) {
    for (const char* Item : {"EditbrokerBrokersMenuItem", "DeletebrokerBrokersMenuItem"})
        for (QAction* A : findChildren<QAction*>(QLatin1String(Item)))
            A->setEnabled(Enabled);
}

void TMainForm::SetConnectingStatus() {
    Update->SetUpdaterEnabled(false);
    StatusBar->SetStatusPanelText(2, sConnecting);
    StatusBar->ResetTrafficCounter();
    StatusBar->ResizeStatusBar();
    ReportsPage->ReportTradeDownloadButton->setEnabled(false);
    ReportsPage->ReportAccountDownloadButton->setEnabled(false);
    Menus->ANewAccount->setEnabled(false);
    AdminReferencePages->RestoreAccountsLoadBtn->setEnabled(false);
    for (QAction* A : {Menus->AEditSymbol, Menus->AInoutDeposit, Menus->AEditClient, Menus->AClientOperation,
                       Menus->AChangeSymbol})
        A->setVisible(false);
    Note(QStringLiteral("Connecting"));
}

void TMainForm::SetOfflineStatus() {
    Update->SetUpdaterEnabled(false);
    Menus->ADisconnect->setEnabled(false);
    Menus->ANewPendingOrder->setVisible(false);
    for (QAction* A : {Menus->AInoutDeposit, Menus->AEditSymbol, Menus->AChangeSymbol, Menus->AEditClient,
                       Menus->AClientOperation, Menus->BuyOptionAct, Menus->CloseOptionAct})
        A->setVisible(false);
    Menus->ANewAccount->setEnabled(false);
    StatusBar->SetStatusPanelText(2, sOffline);
    AdminReferencePages->RestoreAccountsLoadBtn->setEnabled(false);
    AdminReferencePages->NewBrokerBtn->setEnabled(false);
    StatusBar->ResizeStatusBar();
    Menus->AClientInfo->setEnabled(false);
    FDialogs->BuyOptionSetTerminalOffline(true);
    // The Request buttons ask the server for a page: none while offline. A page on its way will
    // not come over the link that went.
    if (TServerPaginator* SP = Paging->ServerPaging()) {
        SP->ChangeVisibleStatus(false);
        SP->LinkLost();
    }
    Controls->IsAdminConnect = false;
    SetBrokerItemsEnabled(false);
    // (The offline view of the account figures comes here.)
    // The dialogs that need the server close; the manager is told why.
    if (FOpenedWindows.IsCloseAllWindows())
        ShowNotice(cSMSNoConnections, 3000, false);
    if (TAuthorizationForm* Login = AuthorizationForm(); Login && Login->isVisible())
        Login->ColorCurrentConnection();
    StatusBar->HidePreloader();
    FPageContext->OnlineStateChanged(false);
    Note(QStringLiteral("Offline"));
}

void TMainForm::SetOnlineStatus() {
    StatusBar->SetLockMainContent(false);
    SetEnableButtons();
    StatusBar->HidePreloader();
    if (QDialog* Notice = StatusBar->Notification())
        Notice->reject();
    if (const TConnections* Saved = LinkState->Connections();
        Saved && Session().ServerName != Saved->CurrentConnectingSettings.Server.ServerName)
        LoadLocalJournalFiles();
    TServerPaginator* SP = Paging->ServerPaging();
    if (SP)
        SP->ChangeVisibleStatus(true);
    // The paged grid in view waits for its data; the reports and symbols only briefly.
    const int Tab = ActiveTab();
    if (Paging->Paginator() && Paging->Paginator()->Pagination(getGridTypeOnActiveTabIndex(Tab))) {
        if (Tab == 3 || Tab == 4)
            StatusBar->ShowPreloader(3000, 1000, [this] { StatusBar->HidePreloader(); });
        else
            StatusBar->ShowPreloader(60000, 1000, [this] { StatusBar->ShowNotification(); });
    }
    // The archived accounts are asked for when their page is chosen and none is loaded.
    if (SubPageBars->SubPageButton(QStringLiteral("RestoreAccountsButtonPnl"))->Tag == 1 &&
        Session().ArchivedTraders.Count() == 0)
        AdminReferencePages->RestoreAccountsLoadActionExecute();
    if (!Session().LocalPagination)
        UpdateBtn->show();
    if (TAuthorizationForm* Login = AuthorizationForm(); Login && Login->isVisible())
        Login->ColorCurrentConnection();
    // The server clock starts from the local one until the server's time arrives.
    StatusBar->RealServerTimeTmr->SetEnabled(true);
    FPageContext->OnlineStateChanged(true);
    Note(QStringLiteral("Online"));
}

void TMainForm::SetEnableButtons() {
    Menus->ADisconnect->setEnabled(true);
    AdminReferencePages->RestoreAccountsLoadBtn->setEnabled(true);
    StatusBar->ResizeStatusBar();
    for (QAction* A : {Menus->AInoutDeposit, Menus->AEditSymbol, Menus->AEditClient, Menus->AClientOperation})
        A->setVisible(true);
    Controls->SetOptionsVisible();
    EnabledRecovery();
    ServerPages->IPAccessGrid()->setEnabled(true);
    AdminReferencePages->NewBrokerBtn->setEnabled(true);
}

void TMainForm::EnabledRecovery() {
    // An edit sent before the link went disabled these until its answer, which will not come now.
    for (const TMainControl Control :
         {mcDeleteSymbolGroupMI, mcDeleteHolidayMI, mcAModifySymbolGroup, mcModifyHolidayAct})
        Controls->SetControlEnabled(Control, true);
}

void TMainForm::ADisconnectExecute() {
    Menus->Authorization->setEnabled(false);
    Menus->ADisconnect->setEnabled(false);
    Menus->FeedBackMI->setEnabled(false);
    AdminReferencePages->NewBrokerBtn->setEnabled(false);
    if (FeedbackInformationForm)
        FeedbackInformationForm->close();
    LinkState->SignOut();
    TradingDialogHooks::TradeSignedOut();
    SetOfflineStatus();
    Menus->Authorization->setEnabled(true);
    if (TConnections* Saved = LinkState->Connections())
        Saved->AfterSignOut(Session().ServerName);
    AccountPages->StateCheckBoxTradeAccounts.clear();
    AccountPages->StateCheckBoxRegistrationAccounts.clear();
    AccountPages->StateCheckBoxOnlineAccounts.clear();
    setUpdatesEnabled(false);
    Session().Access = TAccess{};
    Controls->ApplyRights();
    // Nothing of this login stays for the next one: no waiting sort names an account freed here,
    // and no grid, count or page shows what it loaded.
    if (TSortManager* Sort = Paging->SortManager())
        Sort->Clear();
    ClearSignedOutReports();
    Session().Data->Filters()->Clear();
    Session().Data->Symbols()->Clear();
    // The archive the last login loaded is not the next one's.
    Session().StateCheckBoxRestoreAccounts.clear();
    Session().ArchivedTraders.Clear();
    Session().ArchivedGroups.Clear();
    FPageContext->SetCurrentTraderID(-1);
    if (TServerPaginator* SP = Paging->ServerPaging(); SP && !Session().LocalPagination)
        SP->ResetPaginationData();
    if (TPaginator* P = Paging->Paginator())
        P->ResetPages();
    Refresh->ClearPaginationGrids();
    for (TStringGrid* Grid : {CoveragePage->CoverageGrd(), CoveragePage->HedgeAssetsGrid(),
                              CoveragePage->HedgeSymbolsGrid(), CoveragePage->CoverageHedgePositionsGrd(),
                              CoveragePage->CoveragePositionsGrd(), RiskDeskPage->RiskDeskDealsGrd(),
                              RiskDeskPage->RiskDeskAccountsGrid(), RiskDeskPage->RiskDeskSymbolsGrid()})
        ClearPaginationGrid(Grid);
    if (TStringGrid* Archived = AdminReferencePages->RestoreAccountsGrid())
        ClearPaginationGrid(Archived);
    StatusBar->ResetTrafficCounter();
    for (const TGridType GridType : {sRegistration, sOnline, sTrade})
        AccountPages->UncheckGridHeaderCheckBox(GridType);
    AccountPages->UpdateSelectedAccountsLabel();
    StatusBar->SetStatusPanelText(0, QString());
    AccountsCountLbl->setText(ServerPageTotalCaption(getGridTypeOnActiveTabIndex(ActiveTab())) +
                              QStringLiteral(": 0"));
    SymbolsPage->SymbolsCountLbl->setText(cMFTotal + QStringLiteral(": 0"));
    Paging->PaginationControl->SetPageCount(1);
    Paging->PaginationControl->SetCurrentPage(1);
    setUpdatesEnabled(true);
    Menus->AuthorizationExecute();
}

void TMainForm::ClearSignedOutReports() {
    // The reports and the risk desk of one login are never shown to the next: what they loaded goes
    // with the accounts, before the accounts the deals name are freed.
    Session().Data->DeleteAllNotOptionsRiskDeskOperations();
    Session().Data->DeleteAllOptionsOperations();
    Structure::TDeals* Deals = Session().Data->Deals();
    Deals->Clear();
    Deals->SumProfitDeals = 0;
    Deals->SumVolumeDeals = 0;
    Session().Data->ClearAccountsReports();
    Session().Data->RiskDeskAccounts.clear();
    Session().Data->RiskDeskSymbols.clear();
    Session().PaginationPositions.clear();
    Session().PaginationHedgePositions.clear();
    Session().AccountsReportCount = 0;
    Session().IsReportTradeLoaded = Session().IsAccountReportsLoaded = ReportsPage->IsGroupReportsLoaded =
        false;
}

// --- The retry of a load ---

void TMainForm::RetryRequest() {
    StatusBar->HidePreloader();
    switch (ActiveTab()) {
    case 0:
        AccountPages->RegistrationDowloadBtn->click();
        break;
    case 1:
        AccountPages->OnlineDowloadBtn->click();
        break;
    case 2:
        AccountPages->TradeDowloadBtn->click();
        break;
    case 3: {
        QPushButton* Buttons[] = {ReportsPage->ReportTradeDownloadButton,
                                  ReportsPage->ReportAccountDownloadButton,
                                  ReportsPage->ReportGroupDownloadButton};
        for (int I = 0; I < 3; ++I)
            if (SubPageBars->ReportPages[I].Button->Tag == 1)
                Buttons[I]->click();
        break;
    }
    default:
        break;
    }
}

// --- Notices and questions ---

void TMainForm::ShowNotice(const QString& Text, int HideDelayMs, bool Modal) {
    // No text, no notice: a window whose refusal the result check already told passes none.
    if (Text.isEmpty())
        return;
    // A request the link ended has one notice, its window's: the outcome is unknown. What the
    // handling of that verdict would add (a refusal, "retry") is not so.
    if (TRequestWait::IsLinkEndVerdict()) {
        Note(QStringLiteral("Not told (the link ended the request): ") + Text);
        return;
    }
    Note(QStringLiteral("Notice: ") + Text);
    if (!isVisible())
        return;
    auto* Notice =
        new TSystemMessageForm(this, Text, false, QImage(), HideDelayMs > 0, HideDelayMs, Modal, false);
    if (Modal) {
        delete Notice;
        return;
    }
    // An editor tells of a bad field and then puts the focus on it: once it has, the notice moves
    // off the field and waits for the manager to change it. A request's unknown outcome is about no
    // field: it stays its time wherever the focus goes.
    if (HideDelayMs > 0 && !IsLinkLostWaitNotice(Text))
        QTimer::singleShot(0, Notice, [this, Notice = QPointer<TSystemMessageForm>(Notice)] {
            if (Notice)
                if (QWidget* Field = FieldInFocus(this))
                    Notice->AnchorToField(Field);
        });
}

std::function<void()> TMainForm::AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) {
    Note(QStringLiteral("Question: ") + Text);
    auto Withdrawn = std::make_shared<bool>(false);
    // Never inside the caller: the question runs its own modal loop.
    QTimer::singleShot(0, this, [this, Text, Answer = std::move(Answer), Withdrawn] {
        if (*Withdrawn)
            return;
        // On the heap, as every window of the program is made.
        const auto Question = std::make_unique<TSystemMessageForm>(this, Text, CWCtYes, CWCtNO);
        if (Answer && !*Withdrawn)
            Answer(Question->ModalResult() == TSystemMessageForm::mrOk);
    });
    return [Self = QPointer<TMainForm>(this), Text, Withdrawn] {
        if (std::exchange(*Withdrawn, true) || !Self)
            return;
        Self->Note(QStringLiteral("Question withdrawn: ") + Text);
        // Shown now: it runs its modal loop inside its constructor, so it is found by what it asks.
        for (TSystemMessageForm* Question : Self->findChildren<TSystemMessageForm*>())
            if (Question->isVisible() && Question->Label1()->text() == Text)
                Question->reject();
    };
}
