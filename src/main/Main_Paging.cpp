// The main window's paging and sorting: it owns the local paginator, the sort manager (with its
// sort thread) and the server paginator, and is their host.

#include "main/Main.h"

#include <QEvent>

#include "main/FilterComboBox.h"
#include "main/pages/AccountPages.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/CoveragePage.h"
#include "main/MainPaging.h"
#include "main/SubPageBars.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessages.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "connections/Connections.h"
#include "grids/AccountGridFill.h"
#include "model/Quote.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

struct TMainPaging {
    explicit TMainPaging(TMainForm& Main)
        : Host(Main), Paginator(&Host), ServerPaginator(&Host), SortManager(&Host, &Paginator) {}
    TMainPagingHost Host;
    TPaginator Paginator;
    TServerPaginator ServerPaginator;
    // Last: its thread stops first when the paging goes.
    TSortManager SortManager;
};

void TMainForm::TMainPagingDeleter::operator()(TMainPaging* Paging) const {
    delete Paging;
}

namespace {

bool IsAccountGrid(TGridType GridType) {
    return GridType == sRegistration || GridType == sOnline || GridType == sTrade;
}

} // namespace

void TMainForm::CreatePaging() {
    FPaging.reset(new TMainPaging(*this));
    IsServerPageLoading = [this] { return FPaging && FPaging->ServerPaginator.IsDataLoading(); };
    // The page bar sizes itself to its buttons and centres itself in its parent: a holder in the
    // middle of the footer's paginator panel, between its two sides when it has them.
    auto* L = qobject_cast<QHBoxLayout*>(PaginatorPnl->layout());
    if (!L)
        L = new QHBoxLayout(PaginatorPnl);
    PageBarHolder = new QWidget(PaginatorPnl);
    PageBarHolder->setObjectName(QStringLiteral("PageBarHolderPnl"));
    PageBarHolder->setFixedHeight(28);
    PageBarHolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    PageBarHolder->installEventFilter(this);
    const auto* Left = PaginatorPnl->findChild<QWidget*>(QStringLiteral("PaginatorLeftPnl"));
    L->insertWidget(Left ? L->indexOf(Left) + 1 : 0, PageBarHolder, 2);
    PaginationControl = new TKELMNavigation(PageBarHolder);
    PaginationControl->setObjectName(QStringLiteral("PaginationControl"));
    SetPageBarLook(PaginationControl);
    PaginationControl->resize(PaginationControl->width(), 28);
    PaginationControl->SetPageCount(1);
    PaginationControl->SetCurrentPage(1);
    PaginationControl->Loaded();
    PaginationControl->OnPageChanged = [this](QObject*) {
        // A page turned on an account tab is an analytics goal.
        static const char* const TabNames[] = {"Registrations", "Online", "Accounts"};
        const int Tab = ActiveTab();
        if (Tab >= 0 && Tab < 3 && IsCanSendYaMetric())
            YaMetricRealize(
                MetricTerminalName,
                InitParamsVisit(QLatin1String(TabNames[Tab]), true, AccountPages->CountLinesLbl->text()),
                QStringLiteral("ClickBtnPagination"));
        const int Page = PaginationControl->CurrentPage();
        if (LocalPagination)
            FPaging->Paginator.GoToPage(FPaging->Paginator.GetActivePaginationGridType(), Page);
        else
            FPaging->ServerPaginator.GoToPage(Page, true);
    };
    for (auto [Grid, GridType] : {std::pair{AccountPages->RegistrationGrid, sRegistration}, std::pair{AccountPages->OnlineGrid, sOnline},
                                  std::pair{AccountPages->TradeGrid, sTrade}}) {
        // The account grids show pages of a sorted array: they never sort their own rows.
        Grid->SortSettings.Show = false;
        Grid->OnClickCell = [this, GridType](int ARow, int ACol) {
            if (ARow == 0)
                AccountPages->AccountGridHeadClick(GridType, ACol);
        };
    }
}

void TMainForm::ShowPaginatorOnGrid(TStringGrid* Grid) {
    // Above the grid, or above the splitter that holds it.
    QWidget* Above = Grid;
    while (Above && Above->parentWidget() && !qobject_cast<QBoxLayout*>(Above->parentWidget()->layout()))
        Above = Above->parentWidget();
    auto* L =
        Above && Above->parentWidget() ? qobject_cast<QBoxLayout*>(Above->parentWidget()->layout()) : nullptr;
    // Not in this layout yet, or not right above the grid (a grid first in its layout included).
    const int At = L ? L->indexOf(PaginatorPnl) : -1;
    if (L && (At < 0 || At != L->indexOf(Above) - 1)) {
        if (QWidget* Old = PaginatorPnl->parentWidget(); Old && Old->layout())
            Old->layout()->removeWidget(PaginatorPnl);
        L->insertWidget(L->indexOf(Above), PaginatorPnl);
    }
    PaginatorPnl->show();
}

void TMainForm::StopSortThread() {
    if (!FPaging)
        return;
    FPaging->SortManager.Clear();
    // Joins the thread; a fill it waits for on the main thread is given up.
    FPaging.reset();
    IsServerPageLoading = nullptr;
}

void TMainForm::GoToPage(TGridType GridType, int Page) {
    if (FPaging)
        FPaging->Paginator.GoToPage(GridType, Page);
}

TPaginator* TMainForm::Paginator() const {
    return FPaging ? &FPaging->Paginator : nullptr;
}

TSortManager* TMainForm::SortManager() const {
    return FPaging ? &FPaging->SortManager : nullptr;
}

QList<QPushButton*> TMainForm::PagedDownloadButtons() const {
    QList<QPushButton*> Buttons;
    for (QPushButton* B : {AccountPages->RegistrationDowloadBtn, AccountPages->OnlineDowloadBtn,
                           AccountPages->TradeDowloadBtn, CoveragePage->CoveragePositionsDownloadBtn,
                           CoveragePage->CoverageHedgePositionsDownloadBtn, CoveragePage->CoverageAccountsDowloadBtn})
        if (B)
            Buttons << B;
    return Buttons;
}

TServerPaginator* TMainForm::ServerPaging() const {
    return FPaging ? &FPaging->ServerPaginator : nullptr;
}

IServerPaginator* TMainForm::ServerPaginator() {
    return ServerPaging();
}

bool TMainForm::IsSortFinished() {
    return !FPaging || FPaging->SortManager.IsSortFinished();
}

bool TMainForm::IsSortFinished(const TBaseMessage& Mess) {
    return !FPaging || FPaging->SortManager.IsSortFinished(Mess);
}

void TMainForm::UpdateAutomaticSort(bool IsAutomatic) {
    if (FPaging)
        FPaging->SortManager.SetIsAutomaticSort(IsAutomatic);
}

// --- filters and search into the server paginator ---

namespace {

int IndexOf(const QComboBox* Box) {
    return Box ? std::max(0, Box->currentIndex()) : 0;
}

} // namespace

void TMainForm::SetAllFilters() {
    if (!FPaging)
        return;
    TServerPaginator& SP = FPaging->ServerPaginator;
    // The server filters by the group's name; a combo shows the group's description.
    auto GroupOf = [this](const QComboBox* B) { return GetFilterGroupName(B, *Data->Groups()); };
    // The period of a month list without asking for dates: stored only when one results. A range
    // chosen earlier is the tab's own record's.
    auto PeriodOf = [&](QComboBox* B, const TDateFilter& Own) {
        if (B->currentIndex() == cMonthChoose) {
            if (Own.DateComboIndex == cMonthChoose)
                SP.ChangeFiltr(ftRegistrationDate, Own);
            return;
        }
        TDateFilter Filter = SP.GetFiltr(ftRegistrationDate);
        if (ApplyMonthPeriod(B, Filter, false, ServerTime > 0 ? ServerTime : NowAsDateTime(), nullptr))
            SP.ChangeFiltr(ftRegistrationDate, Filter);
    };
    // Only the controls the pages have; each filter goes to its own grid's entry, and no page is
    // asked for meanwhile.
    auto Apply = [&](TGridType GridType, const std::function<void()>& Set) { SP.WithGrid(GridType, Set); };
    Apply(sRegistration, [&] {
        if (QComboBox* B = AccountPages->RegistrationGroupCmb)
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = AccountPages->PeriodRegistrationsCmb)
            PeriodOf(B, FilterRegistration.DateFilter);
        if (QComboBox* B = AccountPages->RegistrationGroupTypeCmb)
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
        if (QComboBox* B = AccountPages->IsClientCmb)
            SP.ChangeFiltr(ftIsTheClient, IndexOf(B));
    });
    Apply(sOnline, [&] {
        if (QComboBox* B = AccountPages->OnlineGroupTypeCmb)
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
        if (QComboBox* B = AccountPages->OnlineGroupCmb)
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = AccountPages->OnlineOnlineCmb)
            SP.ChangeFiltr(ftOnlineStatus, IndexOf(B));
    });
    Apply(sTrade, [&] {
        if (QComboBox* B = AccountPages->TradeGroupsCmb)
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = AccountPages->TradeMoneyOutedCmb)
            SP.ChangeFiltr(ftMoneyBack, IndexOf(B));
        if (QComboBox* B = AccountPages->TradeProfitableCmb)
            SP.ChangeFiltr(ftProfitable, IndexOf(B));
        if (QComboBox* B = AccountPages->TradeRegistrationPeriodCmb)
            PeriodOf(B, FilterTrade.DateFilter);
        if (QComboBox* B = AccountPages->TradeGroupTypeCmb)
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
        if (QComboBox* B = AccountPages->TradeDepositCmb)
            SP.ChangeFiltr(ftEquity, IndexOf(B));
    });
    Apply(sCoverageHedgePositions, [&] {
        if (QComboBox* B = CoveragePage->CoverageHedgePositionsGroupCmbx)
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
    });
    Apply(sCoverage, [&] {
        if (QComboBox* B = CoveragePage->CoverageGroupsCmb)
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = CoveragePage->CoverageCoveredCmb)
            SP.ChangeFiltr(ftCoverageCovered, IndexOf(B));
        if (QComboBox* B = CoveragePage->CoverageMoneyOutedCmb)
            SP.ChangeFiltr(ftMoneyBack, IndexOf(B));
        if (QComboBox* B = CoveragePage->CoverageProfitableCmb)
            SP.ChangeFiltr(ftProfitable, IndexOf(B));
        if (QComboBox* B = CoveragePage->CoverageGroupTypeCmb)
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
        if (QComboBox* B = CoveragePage->CoverageDepositCmb)
            SP.ChangeFiltr(ftEquity, IndexOf(B));
    });
    // The controls of the coverage and report pages: the rows do their work once the pages have them.
    Apply(sCoveragePositions, [&] { SetCoveragePositionsFilters(); });
    Apply(sReportTrade, [&] {
        if (QComboBox* B = ReportsPage->ReportTradeConditionsCmb)
            SP.ChangeFiltr(ftPips, B->currentText().toInt());
        if (QComboBox* B = ReportsPage->ReportTradeGroupsCmb)
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = ReportsPage->ReportTradeGroupTypeCmb)
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
        if (QComboBox* B = ReportsPage->ReportTradeDateCmb)
            PeriodOf(B, ReportsPage->FilterReportTrade.DateFilter);
    });
    Apply(sReportAccount, [&] {
        if (QComboBox* B = ReportsPage->ReportAccountGroupsCmb)
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = ReportsPage->ReportAccountTypeCmb)
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
        if (QComboBox* B = ReportsPage->ReportAccountPeriodCmb)
            PeriodOf(B, ReportsPage->FilterReportAccount.DateFilter);
    });
}

void TMainForm::SetCoveragePositionsFilters() {
    TServerPaginator& SP = FPaging->ServerPaginator;
    if (QComboBox* B = CoveragePage->CoveragePositionsGroupCmbx)
        SP.ChangeFiltr(ftGroupName, GetFilterGroupName(B, *Data->Groups()));
    if (QComboBox* B = CoveragePage->CoveragePositionsSymbolCmbx; B && B->currentText() != cAllGroup)
        SP.ChangeFiltr(ftSymbolName, B->currentText());
    if (QComboBox* B = CoveragePage->CoveragePositionsTypeCmbx)
        SP.ChangeFiltr(ftPositionType, OrderTypeTextToCode(B->currentText()));
    if (QComboBox* B = CoveragePage->CoveragePositionsGroupTypeCmb)
        SP.ChangeFiltr(ftIsDemo, IndexOf(B));
    SP.ChangeFiltr(ftPositionsPeriod, FilterCoveragePositions.DateFilter);
}

void TMainForm::SetFilters(TGridType GridType) {
    if (!FPaging)
        return;
    TServerPaginator& SP = FPaging->ServerPaginator;
    auto GroupOf = [this](const QComboBox* B) { return GetFilterGroupName(B, *Data->Groups()); };
    const bool TradeInMoney = Data->ServerMainSettingsInfo.TradeInMoney;
    // The month the list shows, or the report's own chosen range.
    auto PeriodOf = [&](QComboBox* B, TDateFilter Filter) {
        const TDateTime Now = ServerTime > 0 ? ServerTime : NowAsDateTime();
        if (B->currentIndex() == cMonthChoose ? Filter.DateComboIndex == cMonthChoose
                                              : ApplyMonthPeriod(B, Filter, false, Now, nullptr))
            SP.ChangeFiltr(ftRegistrationDate, Filter);
    };
    // A report keeps the page it shows: opening it or pressing its download button is no new filter.
    auto KeepPage = [&](const std::function<void()>& Set) {
        TPaginationSortSave* E = SP.Current();
        const int Page = E ? E->CurrentPage : 1;
        Set();
        if (E) {
            E->CurrentPage = Page;
            E->ChangeFiltr = false;
        }
    };
    SP.WithGrid(GridType, [&] {
        switch (GridType) {
        case sReportAccount:
            KeepPage([&] {
                if (QComboBox* B = ReportsPage->ReportAccountGroupsCmb)
                    SP.ChangeFiltr(ftGroupName, GroupOf(B));
                if (QComboBox* B = ReportsPage->ReportAccountTypeCmb)
                    SP.ChangeFiltr(ftIsDemo, IndexOf(B));
                const QComboBox* Trade = ReportsPage->ReportAccountTypeTradeGroupsCmb;
                SP.ChangeFiltr(ftIsTradeInMoney, TradeInMoney ? IndexOf(Trade) : 0);
                if (QComboBox* B = ReportsPage->ReportAccountPeriodCmb)
                    PeriodOf(B, ReportsPage->FilterReportAccount.DateFilter);
            });
            break;
        case sReportTrade:
            KeepPage([&] {
                if (QComboBox* B = ReportsPage->ReportTradeConditionsCmb)
                    SP.ChangeFiltr(ftPips, B->currentText().toInt());
                if (QComboBox* B = ReportsPage->ReportTradeGroupsCmb)
                    SP.ChangeFiltr(ftGroupName, GroupOf(B));
                if (QComboBox* B = ReportsPage->ReportTradeGroupTypeCmb)
                    SP.ChangeFiltr(ftIsDemo, IndexOf(B));
                const QComboBox* Trade = ReportsPage->ReportTradeTypeTradeCmb;
                SP.ChangeFiltr(ftIsTradeInMoney, TradeInMoney ? IndexOf(Trade) : 0);
                if (QComboBox* B = ReportsPage->ReportTradeDateCmb)
                    PeriodOf(B, ReportsPage->FilterReportTrade.DateFilter);
            });
            break;
        case sCoverageHedgePositions:
            if (QComboBox* B = CoveragePage->CoverageHedgePositionsGroupCmbx)
                SP.ChangeFiltr(ftGroupName, GroupOf(B));
            break;
        case sCoveragePositions:
            SetCoveragePositionsFilters();
            break;
        default:
            break;
        }
    });
}

void TMainForm::ChangePagination(bool Local, bool IsOnline) {
    if (!FPaging) {
        LocalPagination = Local;
        FPageContext->PagingModeChanged();
        return;
    }
    TServerPaginator& SP = FPaging->ServerPaginator;
    // What either mode loaded goes: the closed deals and the reports drawn from them.
    Data->Deals()->Clear();
    Data->Deals()->SumProfitDeals = 0;
    Data->Deals()->SumVolumeDeals = 0;
    IsReportTradeLoaded = false;
    IsAccountReportsLoaded = false;
    ReportsPage->IsGroupReportsLoaded = false;
    // The account report's search key is what its box holds now, nothing while it shows its hint.
    if (QLineEdit* Box = ReportsPage->SearchInReportEdt) {
        const QString Text = Box->text().trimmed();
        ReportsPage->ReportAccountSearchKey =
            TAccountPages::IsSearchPlaceholderShown(Box) || Text == cEnterTheKeyword ? QString() : Text;
    }
    SP.ResetPaginationData();
    if (!SP.IsAutomaticallyLoadPage())
        RefreshOrAddQueueGrid(SP.CurrentGridType());
    PaginationPositions.clear();
    PaginationHedgePositions.clear();
    {
        bool IsNumber = false;
        const int Rows = AccountPages->CountLinesLbl->text().toInt(&IsNumber);
        if (IsNumber)
            SP.SetRowCount(Rows, false);
    }
    const int Tab = ActiveTab();
    if ((Tab >= 0 && Tab <= 3) || Tab == 5) {
        if (Local) {
            FPaging->Paginator.ResetPages();
            if (IsOnline) {
                ShowPreloader(60000, 1000, [this] { ShowNotification(); });
                if (TPaginationSortSave* Entry = SP.Current())
                    Entry->RecordsCount = 0;
                AccountPages->SetSearchFilterKeys();
                if (!IsGetAllDataForManager && Server()) {
                    Server()->GetAllDataForLocalPagination(AnswerHandler(), mptHigh, 1);
                    IsGetAllDataForManager = true;
                }
            }
        } else {
            SetAllFilters();
            AccountPages->SetSearchFilter();
            SP.ResetPage();
            if (IsOnline) {
                if (SP.IsAutomaticallyLoadPage())
                    SP.SendPageRequest();
                else
                    SP.StartLoadWithoutRequest();
            }
        }
    }
    LocalPagination = Local;
    SP.ChangeVisibleStatus(!Local);
    FPageContext->PagingModeChanged();
}

void TMainForm::CheckPaginationMode() {
    if (PaginationType == ptAuto)
        AutoChangePagination();
}

void TMainForm::AutoChangePagination() {
    // Ten thousand accounts and more are paged by the server.
    constexpr int cServerPagingFrom = 10000;
    const int Accounts = Data->TradersCount;
    if (LocalPagination == (Accounts < cServerPagingFrom))
        return;
    ChangePagination(Accounts < cServerPagingFrom, IsOnlineServerStatus());
    FProfileState.UseLocalPagination = LocalPagination;
    UpdateBtn->setVisible(!LocalPagination);
    if (!LocalPagination) {
        // The page in view waits for the page on its way; with none on its way nothing would
        // unlock it again.
        if (ServerPaging()->IsDataLoading())
            SetLockMainContent(true);
        SmallRoundProgress->hide();
    }
    UpdateAutomaticSort(true);
}

void TMainForm::UpdateBtnClick() {
    if (!LocalPagination)
        if (TServerPaginator* SP = ServerPaging())
            SP->SendMessage();
}

// --- the host ---

int TMainPagingHost::MainTabIndex() {
    return FMain.ActiveTab();
}

bool TMainPagingHost::IsSubPageActive(TGridType GridType) {
    // The report grids are rebuilt even out of view; the page in view is the chosen report.
    if (GridType == sReportAccount || GridType == sReportTrade || GridType == sReportGroup) {
        const TSubPage* Page = FMain.SubPageBars->ChosenPageOfTab(3);
        return Page && Page->GridType == GridType;
    }
    return FMain.IsGridInView(GridType);
}

void TMainPagingHost::SetPageBarCurrentPage(int Page) {
    if (FMain.PaginationControl) {
        FMain.PaginationControl->SetCurrentPage(Page);
        FMain.PaginationControl->ChangeNavigationEnableState();
    }
}

void TMainPagingHost::RefreshOrAddQueueGrid(TGridType GridType) {
    FMain.RefreshOrAddQueueGrid(GridType);
}

void TMainPagingHost::RefreshGrid(TGridType GridType) {
    FMain.RefreshGrid(GridType);
}

void TMainPagingHost::FillSortedGrid(const TSortedRows& Rows) {
    if (Rows.GridType == sReportAccount || Rows.GridType == sReportTrade) {
        FMain.ReportsPage->FillSortedGrid(Rows);
        return;
    }
    if (Rows.GridType == sCoverage || Rows.GridType == sCoverageHedgePositions ||
        Rows.GridType == sCoveragePositions) {
        FMain.CoveragePage->FillSortedGrid(Rows);
        return;
    }
    // The other paged grids are written by their own pages' fills.
    if (!IsAccountGrid(Rows.GridType))
        return;
    QVector<qint64> IDs;
    IDs.reserve(qsizetype(Rows.IDs.size()));
    for (int ID : Rows.IDs)
        IDs.append(ID);
    FMain.AccountPages->FillSortedAccountGrid(Rows.GridType, IDs);
    // A server page holds a page of the records; the total is the server's.
    if (Rows.IsServerPage)
        if (const TPaginationSortSave* E = FMain.ServerPaging()->Entry(Rows.GridType))
            SetAccountsCountText(ServerPageTotalCaption(Rows.GridType) + QStringLiteral(": ") +
                                 QString::number(E->FullRecordsCount));
}

bool TMainPagingHost::LocalPagination() {
    return FMain.LocalPagination;
}

TStringGrid* TMainPagingHost::SortableGrid(TGridType GridType) {
    switch (GridType) {
    case sRegistration:
        return FMain.AccountPages->RegistrationGrid;
    case sOnline:
        return FMain.AccountPages->OnlineGrid;
    case sTrade:
        return FMain.AccountPages->TradeGrid;
    case sCoverage:
        return FMain.CoveragePage->CoverageGrd();
    case sReportAccount:
        return FMain.ReportsPage->ReportAccountGrid();
    case sReportTrade:
        return FMain.ReportsPage->ReportTradeGrid();
    case sCoverageHedgePositions:
        return FMain.CoveragePage->CoverageHedgePositionsGrd();
    case sCoveragePositions:
        return FMain.CoveragePage->CoveragePositionsGrd();
    default:
        return nullptr;
    }
}

bool TMainPagingHost::IsProfitInMoney(TGridType GridType) {
    if (GridType == sReportTrade)
        return FMain.ReportsPage->ReportTradeProfitInMoney();
    if (GridType == sCoverage || GridType == sCoverageHedgePositions)
        return FMain.CoveragePage->IsProfitInMoney(GridType);
    return true;
}

QString TMainPagingHost::CountLinesText() {
    const auto* Label = FMain.findChild<QLabel*>(QStringLiteral("CountLinesLbl"));
    return Label ? Label->text() : QString();
}

TGridType TMainPagingHost::GridTypeOnActiveTab() {
    return FMain.getGridTypeOnActiveTabIndex(FMain.ActiveTab());
}

void TMainPagingHost::SetPageCount(int PageCount) {
    if (FMain.PaginationControl)
        FMain.PaginationControl->SetPageCount(PageCount);
}

void TMainPagingHost::SetAccountsCountText(const QString& Text) {
    FMain.AccountsCountLbl->setText(Text);
}

void TMainPagingHost::ShowSortPreloader() {
    FMain.ShowPreloader(60000, 100, nullptr);
}

void TMainPagingHost::HidePreloader() {
    FMain.HidePreloader();
}

void TMainPagingHost::ServerPaginatorSort(int ACol) {
    FMain.ServerPaging()->Sort(ACol);
}

void TMainPagingHost::ReplayMessage(TBaseMessage& Mess) {
    if (FMain.ServerMess)
        FMain.ServerMess->OnServerMessage(nullptr, &Mess);
}

TServerRequests* TMainPagingHost::Server() {
    return FMain.Server();
}

bool TMainPagingHost::IsConnected() {
    // The link itself: a page may be asked for as soon as the login is through.
    return FMain.IsServerConnected();
}

TRequestAnswerHandler TMainPagingHost::AnswerHandler() {
    return FMain.AnswerHandler();
}

bool TMainPagingHost::IsAllowAutoConnection() {
    return FMain.Connections() && FMain.Connections()->IsAllowAutoConnection;
}

void TMainPagingHost::ShowNotification(const QString& Text) {
    FMain.ShowNotice(Text, 3000, false);
}

void TMainPagingHost::ShowPreloader(int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) {
    // A page that does not come in time ends in the notice that offers to ask for it again.
    if (!OnTimeout)
        OnTimeout = [&Main = FMain] { Main.ShowNotification(); };
    FMain.ShowPreloader(TimeoutMs, ShowAfterMs, std::move(OnTimeout));
}

void TMainPagingHost::SetPaginationLoaded() {
    FMain.IsPaginationLoaded = true;
}

void TMainPagingHost::SetPageBarCanChangePage(bool Value) {
    if (FMain.PaginationControl)
        FMain.PaginationControl->SetIsCanChangePage(Value);
}

void TMainPagingHost::SetCountLinesText(const QString& Text) {
    if (auto* Label = FMain.findChild<QLabel*>(QStringLiteral("CountLinesLbl")))
        Label->setText(Text);
}

void TMainPagingHost::SetDownloadButtonsVisible(bool Visible) {
    for (QPushButton* B : FMain.PagedDownloadButtons())
        B->setVisible(Visible);
}

void TMainPagingHost::SetDownloadButtonsEnabled(bool Enabled) {
    for (QPushButton* B : FMain.PagedDownloadButtons())
        B->setEnabled(Enabled);
    for (QWidget* B : {static_cast<QWidget*>(FMain.ReportsPage->ReportTradeDownloadButton),
                       static_cast<QWidget*>(FMain.ReportsPage->ReportAccountDownloadButton)})
        if (B)
            B->setEnabled(Enabled);
    // The search buttons follow their boxes again.
    FMain.AccountPages->UpdateSearchButton();
    FMain.ReportsPage->SearchInReportChange();
}

void TMainPagingHost::SetSortIndicator(TGridType GridType, int Column, bool Descending) {
    if (TStringGrid* Grid = SortableGrid(GridType))
        Grid->SetSortIndicator(Column, Descending ? sdDescending : sdAscending);
}

QString TMainPagingHost::HeadCaption(TGridType GridType, int Column) {
    TStringGrid* Grid = SortableGrid(GridType);
    return Grid && Column >= 0 && Column < Grid->ColCount() ? Grid->Cells(Column, 0) : QString();
}

bool TMainPagingHost::IsInCurrency(TGridType GridType) {
    return IsProfitInMoney(GridType);
}

Structure::TAdditionalParametersSet TMainPagingHost::CoveragePositionsParameters() {
    return FMain.Filters.AdditionalParameters35;
}

void TMainPagingHost::ClearPagedPositions() {
    FMain.PaginationPositions.clear();
    FMain.PaginationHedgePositions.clear();
}

void TMainPagingHost::ClearGridRows(TGridType GridType) {
    if (TStringGrid* Grid = SortableGrid(GridType))
        ClearPaginationGrid(Grid);
    if (GridType == sReportAccount)
        FMain.IsAccountReportsLoaded = false;
    else if (GridType == sReportTrade)
        FMain.IsReportTradeLoaded = false;
}

void TMainPagingHost::ClearLoadedData() {
    // No waiting sort may name what is freed here.
    if (TSortManager* Sort = FMain.SortManager())
        Sort->Clear();
    Structure::TDeals* Deals = FMain.Data->Deals();
    Deals->Clear();
    Deals->SumProfitDeals = 0;
    Deals->SumVolumeDeals = 0;
    FMain.Data->MainFilter()->Clear();
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
    // The page bar stays centred in its holder.
    if (Watched == PageBarHolder && Event->type() == QEvent::Resize && PaginationControl)
        PaginationControl->SetCenterPosition();
    return QMainWindow::eventFilter(Watched, Event);
}
