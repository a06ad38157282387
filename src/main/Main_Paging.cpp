// The main window's paging and sorting: it owns the local paginator, the sort manager (with its
// sort thread) and the server paginator, and is their host.

#include "main/Main.h"

#include <QEvent>

#include "main/pages/AccountPages.h"
#include "main/MainPaging.h"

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

const char* const cDownloadButtons[] = {"RegistrationDowloadBtn",
                                        "OnlineDowloadBtn",
                                        "TradeDowloadBtn",
                                        "CoveragePositionsDownloadBtn",
                                        "CoverageHedgePositionsDownloadBtn",
                                        "CoverageAccountsDowloadBtn"};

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
                AccountGridHeadClick(GridType, ACol);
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
    if (L && L->indexOf(PaginatorPnl) != L->indexOf(Above) - 1) {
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

void TMainForm::AccountGridHeadClick(TGridType GridType, int ACol) {
    if (!FPaging || ACol < 0)
        return;
    TStringGrid* Grid = FPaging->Host.SortableGrid(GridType);
    FPaging->SortManager.SaveSort(GridType, Grid, ACol);
    if (!LocalPagination) {
        FPaging->ServerPaginator.SendPageRequest();
        return;
    }
    FPaging->SortManager.Clear();
    // A click after a page turn still re-sorts: the page in view stays, in the new order.
    if (const TPagination* P = FPaging->Paginator.Pagination(GridType))
        FPaging->Paginator.SetPreviousPage(GridType, P->CurrentPage);
    UpdateAutomaticSort(false);
    RefreshOrAddQueueGrid(GridType);
    // The current account follows the row in view.
    AccountPages->SelectCurrentUserInGrid(Grid, Grid ? Grid->Row() : -1);
    if (GridType == sTrade)
        RefreshOrAddQueueGrid(sPositions);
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
    auto Box = [this](const char* Name) { return findChild<QComboBox*>(QLatin1String(Name)); };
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
        if (QComboBox* B = Box("RegistrationGroupCmb"))
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = Box("PeriodRegistrationsCmb"))
            PeriodOf(B, FilterRegistration.DateFilter);
        if (QComboBox* B = Box("RegistrationGroupTypeCmb"))
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
        if (QComboBox* B = Box("IsClientCmb"))
            SP.ChangeFiltr(ftIsTheClient, IndexOf(B));
    });
    Apply(sOnline, [&] {
        if (QComboBox* B = Box("OnlineGroupTypeCmb"))
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
        if (QComboBox* B = Box("OnlineGroupCmb"))
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = Box("OnlineOnlineCmb"))
            SP.ChangeFiltr(ftOnlineStatus, IndexOf(B));
    });
    Apply(sTrade, [&] {
        if (QComboBox* B = Box("TradeGroupsCmb"))
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = Box("TradeMoneyOutedCmb"))
            SP.ChangeFiltr(ftMoneyBack, IndexOf(B));
        if (QComboBox* B = Box("TradeProfitableCmb"))
            SP.ChangeFiltr(ftProfitable, IndexOf(B));
        if (QComboBox* B = Box("TradeRegistrationPeriodCmb"))
            PeriodOf(B, FilterTrade.DateFilter);
        if (QComboBox* B = Box("TradeGroupTypeCmb"))
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
        if (QComboBox* B = Box("TradeDepositCmb"))
            SP.ChangeFiltr(ftEquity, IndexOf(B));
    });
    Apply(sCoverageHedgePositions, [&] {
        if (QComboBox* B = Box("CoverageHedgePositionsGroupCmbx"))
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
    });
    Apply(sCoverage, [&] {
        if (QComboBox* B = Box("CoverageGroupsCmb"))
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = Box("CoverageCoveredCmb"))
            SP.ChangeFiltr(ftCoverageCovered, IndexOf(B));
        if (QComboBox* B = Box("CoverageMoneyOutedCmb"))
            SP.ChangeFiltr(ftMoneyBack, IndexOf(B));
        if (QComboBox* B = Box("CoverageProfitableCmb"))
            SP.ChangeFiltr(ftProfitable, IndexOf(B));
        if (QComboBox* B = Box("CoverageGroupTypeCmb"))
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
        if (QComboBox* B = Box("CoverageDepositCmb"))
            SP.ChangeFiltr(ftEquity, IndexOf(B));
    });
    Apply(sReportAccount, [&] {
        if (QComboBox* B = Box("ReportAccountGroupsCmb"))
            SP.ChangeFiltr(ftGroupName, GroupOf(B));
        if (QComboBox* B = Box("ReportAccountTypeCmb"))
            SP.ChangeFiltr(ftIsDemo, IndexOf(B));
    });
}

void TMainForm::SetFilters(TGridType GridType) {
    if (!FPaging)
        return;
    TServerPaginator& SP = FPaging->ServerPaginator;
    if (GridType == sCoverageHedgePositions) {
        if (auto* B = findChild<QComboBox*>(QStringLiteral("CoverageHedgePositionsGroupCmbx")))
            SP.WithGrid(GridType,
                        [&] { SP.ChangeFiltr(ftGroupName, GetFilterGroupName(B, *Data->Groups())); });
    }
    // The report and coverage position filters come with their pages.
}

QString TMainForm::GetSearchString() const {
    if (!FPaging)
        return QString();
    const char* Name = nullptr;
    switch (FPaging->ServerPaginator.CurrentGridType()) {
    case sRegistration:
        Name = "SearchInRegistrationEdt";
        break;
    case sTrade:
        Name = "SearchInTradeEdt";
        break;
    case sOnline:
        Name = "SearchInOnlineEdt";
        break;
    default:
        return QString();
    }
    const auto* Edit = findChild<QLineEdit*>(QLatin1String(Name));
    if (!Edit)
        return QString();
    const QString Text = Edit->text().trimmed();
    return Text == cEnterTheKeyword ? QString() : Text;
}

void TMainForm::SetSearchFilterKeys() {
    if (!FPaging)
        return;
    switch (FPaging->ServerPaginator.CurrentGridType()) {
    case sRegistration:
        AccountPages->RegistrationSearchKey = GetSearchString();
        break;
    case sTrade:
        AccountPages->TradeSearchKey = GetSearchString();
        break;
    case sOnline:
        AccountPages->OnlineSearchKey = GetSearchString();
        break;
    default:
        break;
    }
}

void TMainForm::SetSearchFilter() {
    if (!FPaging)
        return;
    TPaginationSortSave* Entry = FPaging->ServerPaginator.Current();
    if (!Entry)
        return;
    SetSearchFilterKeys();
    TSearcFilterServerPagination& S = Entry->SearcFiltrType;
    S.SearchLine = GetSearchString();
    SetSearchSwitches(S, FilterSearchFields);
}

void TMainForm::ChangePagination(bool Local, bool IsOnline) {
    if (!FPaging) {
        LocalPagination = Local;
        return;
    }
    TServerPaginator& SP = FPaging->ServerPaginator;
    IsReportTradeLoaded = false;
    IsAccountReportsLoaded = false;
    IsGroupReportsLoaded = false;
    SP.ResetPaginationData();
    if (!SP.IsAutomaticallyLoadPage())
        RefreshOrAddQueueGrid(SP.CurrentGridType());
    if (auto* Label = findChild<QLabel*>(QStringLiteral("CountLinesLbl"))) {
        bool IsNumber = false;
        const int Rows = Label->text().toInt(&IsNumber);
        if (IsNumber)
            SP.SetRowCount(Rows, false);
    }
    const int Tab = ActiveTab();
    if ((Tab >= 0 && Tab <= 3) || Tab == 5) {
        if (Local) {
            FPaging->Paginator.ResetPages();
            if (IsOnline) {
                ShowPreloader(60000, 1000, nullptr);
                if (TPaginationSortSave* Entry = SP.Current())
                    Entry->RecordsCount = 0;
                SetSearchFilterKeys();
                if (!IsGetAllDataForManager && Server()) {
                    Server()->GetAllDataForLocalPagination(AnswerHandler(), mptHigh, 1);
                    IsGetAllDataForManager = true;
                }
            }
        } else {
            SetAllFilters();
            SetSearchFilter();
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
}

// --- the host ---

int TMainPagingHost::MainTabIndex() {
    return FMain.ActiveTab();
}

bool TMainPagingHost::IsSubPageActive(TGridType GridType) {
    return FMain.IsGridInView(GridType);
}

void TMainPagingHost::SetPageBarCurrentPage(int Page) {
    if (FMain.PaginationControl)
        FMain.PaginationControl->SetCurrentPage(Page);
}

void TMainPagingHost::RefreshOrAddQueueGrid(TGridType GridType) {
    FMain.RefreshOrAddQueueGrid(GridType);
}

void TMainPagingHost::RefreshGrid(TGridType GridType) {
    FMain.RefreshGrid(GridType);
}

void TMainPagingHost::FillSortedGrid(const TSortedRows& Rows) {
    // The other paged grids are written by their own pages' fills.
    if (!IsAccountGrid(Rows.GridType))
        return;
    QVector<qint64> IDs;
    IDs.reserve(qsizetype(Rows.IDs.size()));
    for (int ID : Rows.IDs)
        IDs.append(ID);
    FMain.AccountPages->FillSortedAccountGrid(Rows.GridType, IDs);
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
        return FMain.CoverageGrd;
    case sReportAccount:
        return FMain.ReportAccountGrid;
    case sReportTrade:
        return FMain.ReportTradeGrid;
    case sCoverageHedgePositions:
        return FMain.CoverageHedgePositionsGrd;
    case sCoveragePositions:
        return FMain.CoveragePositionsGrd;
    default:
        return nullptr;
    }
}

bool TMainPagingHost::IsProfitInMoney(TGridType) {
    // The profit switches come with the coverage and report pages.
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
    return FMain.Server() && FMain.IsOnlineServerStatus();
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
    for (const char* Name : cDownloadButtons)
        if (auto* B = FMain.findChild<QWidget*>(QLatin1String(Name)))
            B->setVisible(Visible);
}

void TMainPagingHost::SetDownloadButtonsEnabled(bool Enabled) {
    for (const char* Name : cDownloadButtons)
        if (auto* B = FMain.findChild<QWidget*>(QLatin1String(Name)))
            B->setEnabled(Enabled);
    for (QWidget* B : {static_cast<QWidget*>(FMain.ReportTradeDownloadButton),
                       static_cast<QWidget*>(FMain.ReportAccountDownloadButton)})
        if (B)
            B->setEnabled(Enabled);
    // The search buttons follow their boxes again.
    FMain.AccountPages->UpdateSearchButton();
}

void TMainPagingHost::SetSortIndicator(TGridType GridType, int Column, bool Descending) {
    if (TStringGrid* Grid = SortableGrid(GridType))
        Grid->SetSortIndicator(Column, Descending ? sdDescending : sdAscending);
}

QString TMainPagingHost::HeadCaption(TGridType GridType, int Column) {
    TStringGrid* Grid = SortableGrid(GridType);
    return Grid && Column >= 0 && Column < Grid->ColCount() ? Grid->Cells(Column, 0) : QString();
}

bool TMainPagingHost::IsInCurrency(TGridType) {
    return true;
}

Structure::TAdditionalParametersSet TMainPagingHost::CoveragePositionsParameters() {
    return FMain.AdditionalParametersSet();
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
    if (TSortManager* Sort = FMain.SortManager())
        Sort->Clear();
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
    // The page bar stays centred in its holder.
    if (Watched == PageBarHolder && Event->type() == QEvent::Resize && PaginationControl)
        PaginationControl->SetCenterPosition();
    return QMainWindow::eventFilter(Watched, Event);
}
