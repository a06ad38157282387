// The main window's paging and sorting: it owns the page bar, the local paginator, the sort manager
// (with its sort thread) and the server paginator, and its host is their host.

#include "main/parts/MainPaging.h"

#include <QEvent>

#include "main/parts/FilterComboBox.h"
#include "main/pages/AccountPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PageContext.h"
#include "main/pages/ReportsPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessages.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "connections/Connections.h"
#include "connections/ProfileFilters.h"
#include "connections/UserProfile.h"
#include "grids/AccountGridFill.h"
#include "model/Quote.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

struct TMainPaging::TEngine {
    explicit TEngine(TMainPaging& Paging)
        : Host(Paging), Paginator(&Host), ServerPaginator(&Host), SortManager(&Host, &Paginator) {}
    TMainPagingHost Host;
    TPaginator Paginator;
    TServerPaginator ServerPaginator;
    // Last: its thread stops first when the engine goes.
    TSortManager SortManager;
};

namespace {

bool IsAccountGrid(TGridType GridType) {
    return GridType == sRegistration || GridType == sOnline || GridType == sTrade;
}

} // namespace

TMainPaging::TMainPaging(TPageContext& Context, IMainForm& Session, TLinks Links, THooks Hooks)
    : FContext(Context), FSession(Session), FLinks(Links), FHooks(std::move(Hooks)) {
    FEngine = std::make_unique<TEngine>(*this);
    // The page bar sizes itself to its buttons and centres itself in its parent: a holder in the
    // middle of the footer's paginator panel, between its two sides when it has them.
    QWidget* PaginatorPnl = FLinks.PaginatorPnl;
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
        if (FHooks.PageTurned)
            FHooks.PageTurned();
        const int Page = PaginationControl->CurrentPage();
        if (FSession.LocalPagination)
            FEngine->Paginator.GoToPage(FEngine->Paginator.GetActivePaginationGridType(), Page);
        else
            FEngine->ServerPaginator.GoToPage(Page, true);
    };
    TAccountPages& Accounts = FLinks.AccountPages;
    for (const auto& Entry :
         {std::pair{Accounts.RegistrationGrid, sRegistration}, std::pair{Accounts.OnlineGrid, sOnline},
          std::pair{Accounts.TradeGrid, sTrade}}) {
        // Named, not bound: clang 14 cannot capture a structured binding.
        auto* Grid = Entry.first;
        const auto GridType = Entry.second;
        // The account grids show pages of a sorted array: they never sort their own rows.
        Grid->SortSettings.Show = false;
        Grid->OnClickCell = [&Accounts, GridType](int ARow, int ACol) {
            if (ARow == 0)
                Accounts.AccountGridHeadClick(GridType, ACol);
        };
    }
}

// The widgets are the window's and go with it; the engine's thread is normally stopped by now.
TMainPaging::~TMainPaging() = default;

bool TMainPaging::IsServerPageLoading() const {
    return FEngine && FEngine->ServerPaginator.IsDataLoading();
}

void TMainPaging::ShowPaginatorOnGrid(TStringGrid* Grid) {
    // Above the grid, or above the splitter that holds it.
    QWidget* Above = Grid;
    while (Above && Above->parentWidget() && !qobject_cast<QBoxLayout*>(Above->parentWidget()->layout()))
        Above = Above->parentWidget();
    auto* L =
        Above && Above->parentWidget() ? qobject_cast<QBoxLayout*>(Above->parentWidget()->layout()) : nullptr;
    // Not in this layout yet, or not right above the grid (a grid first in its layout included).
    const int At = L ? L->indexOf(FLinks.PaginatorPnl) : -1;
    if (L && (At < 0 || At != L->indexOf(Above) - 1)) {
        if (QWidget* Old = FLinks.PaginatorPnl->parentWidget(); Old && Old->layout())
            Old->layout()->removeWidget(FLinks.PaginatorPnl);
        L->insertWidget(L->indexOf(Above), FLinks.PaginatorPnl);
    }
    FLinks.PaginatorPnl->show();
}

void TMainPaging::StopSortThread() {
    if (!FEngine)
        return;
    FEngine->SortManager.Clear();
    // Joins the thread; a fill it waits for on the main thread is given up.
    FEngine.reset();
}

void TMainPaging::GoToPage(TGridType GridType, int Page) {
    if (FEngine)
        FEngine->Paginator.GoToPage(GridType, Page);
}

TPaginator* TMainPaging::Paginator() const {
    return FEngine ? &FEngine->Paginator : nullptr;
}

TSortManager* TMainPaging::SortManager() const {
    return FEngine ? &FEngine->SortManager : nullptr;
}

QList<QPushButton*> TMainPaging::PagedDownloadButtons() const {
    QList<QPushButton*> Buttons;
    for (QPushButton* B :
         {FLinks.AccountPages.RegistrationDowloadBtn, FLinks.AccountPages.OnlineDowloadBtn,
          FLinks.AccountPages.TradeDowloadBtn, FLinks.CoveragePage.CoveragePositionsDownloadBtn,
          FLinks.CoveragePage.CoverageHedgePositionsDownloadBtn,
          FLinks.CoveragePage.CoverageAccountsDowloadBtn})
        if (B)
            Buttons << B;
    return Buttons;
}

TServerPaginator* TMainPaging::ServerPaging() const {
    return FEngine ? &FEngine->ServerPaginator : nullptr;
}

bool TMainPaging::IsSortFinished() {
    return !FEngine || FEngine->SortManager.IsSortFinished();
}

bool TMainPaging::IsSortFinished(const TBaseMessage& Mess) {
    return !FEngine || FEngine->SortManager.IsSortFinished(Mess);
}

void TMainPaging::UpdateAutomaticSort(bool IsAutomatic) {
    if (FEngine)
        FEngine->SortManager.SetIsAutomaticSort(IsAutomatic);
}

// --- filters and search into the server paginator ---

namespace {

int IndexOf(const QComboBox* Box) {
    return Box ? std::max(0, Box->currentIndex()) : 0;
}

} // namespace

void TMainPaging::SetAllFilters() {
    if (!FEngine)
        return;
    TServerPaginator& SP = FEngine->ServerPaginator;
    // The server filters by the group's name; a combo shows the group's description.
    auto GroupOf = [this](const QComboBox* B) { return GetFilterGroupName(B, *FSession.Data->Groups()); };
    // The period of a month list without asking for dates: stored only when one results. A range
    // chosen earlier is the tab's own record's.
    auto PeriodOf = [&](QComboBox* B, const TDateFilter& Own) {
        if (B->currentIndex() == cMonthChoose) {
            if (Own.DateComboIndex == cMonthChoose)
                SP.ChangeFiltr(ftRegistrationDate, Own);
            return;
        }
        TDateFilter Filter = SP.GetFiltr(ftRegistrationDate);
        if (ApplyMonthPeriod(B, Filter, false,
                             FSession.ServerTime > 0 ? FSession.ServerTime : NowAsDateTime(), nullptr))
            SP.ChangeFiltr(ftRegistrationDate, Filter);
    };
    // How a control's choice becomes its filter: the chosen row, the group's name, a month list's
    // period (with the tab's own record of a range chosen earlier), or the number shown.
    enum TRead { rIndex, rGroup, rPeriod, rNumber };
    struct TControl {
        QComboBox* Box;
        TFiltrType Type;
        TRead Read;
        const TDateFilter* Own = nullptr;
    };
    const TAccountPages& A = FLinks.AccountPages;
    const TCoveragePage& C = FLinks.CoveragePage;
    const TReportsPage& R = FLinks.ReportsPage;
    const std::pair<TGridType, std::vector<TControl>> Grids[] = {
        {sRegistration,
         {{A.RegistrationGroupCmb, ftGroupName, rGroup},
          {A.PeriodRegistrationsCmb, ftRegistrationDate, rPeriod, &FLinks.Filters.FilterRegistration.DateFilter},
          {A.RegistrationGroupTypeCmb, ftIsDemo, rIndex},
          {A.IsClientCmb, ftIsTheClient, rIndex}}},
        {sOnline,
         {{A.OnlineGroupTypeCmb, ftIsDemo, rIndex},
          {A.OnlineGroupCmb, ftGroupName, rGroup},
          {A.OnlineOnlineCmb, ftOnlineStatus, rIndex}}},
        {sTrade,
         {{A.TradeGroupsCmb, ftGroupName, rGroup},
          {A.TradeMoneyOutedCmb, ftMoneyBack, rIndex},
          {A.TradeProfitableCmb, ftProfitable, rIndex},
          {A.TradeRegistrationPeriodCmb, ftRegistrationDate, rPeriod, &FLinks.Filters.FilterTrade.DateFilter},
          {A.TradeGroupTypeCmb, ftIsDemo, rIndex},
          {A.TradeDepositCmb, ftEquity, rIndex}}},
        {sCoverageHedgePositions, {{C.CoverageHedgePositionsGroupCmbx, ftGroupName, rGroup}}},
        {sCoverage,
         {{C.CoverageGroupsCmb, ftGroupName, rGroup},
          {C.CoverageCoveredCmb, ftCoverageCovered, rIndex},
          {C.CoverageMoneyOutedCmb, ftMoneyBack, rIndex},
          {C.CoverageProfitableCmb, ftProfitable, rIndex},
          {C.CoverageGroupTypeCmb, ftIsDemo, rIndex},
          {C.CoverageDepositCmb, ftEquity, rIndex}}},
        {sReportTrade,
         {{R.ReportTradeConditionsCmb, ftPips, rNumber},
          {R.ReportTradeGroupsCmb, ftGroupName, rGroup},
          {R.ReportTradeGroupTypeCmb, ftIsDemo, rIndex},
          {R.ReportTradeDateCmb, ftRegistrationDate, rPeriod, &R.FilterReportTrade.DateFilter}}},
        {sReportAccount,
         {{R.ReportAccountGroupsCmb, ftGroupName, rGroup},
          {R.ReportAccountTypeCmb, ftIsDemo, rIndex},
          {R.ReportAccountPeriodCmb, ftRegistrationDate, rPeriod, &R.FilterReportAccount.DateFilter}}}};
    // Only the controls the pages have; each filter goes to its own grid's entry, and no page is
    // asked for meanwhile.
    for (const auto& [GridType, Controls] : Grids) {
        SP.WithGrid(GridType, [&, &Controls = Controls] {
            for (const TControl& Control : Controls) {
                if (!Control.Box)
                    continue;
                switch (Control.Read) {
                case rIndex:
                    SP.ChangeFiltr(Control.Type, IndexOf(Control.Box));
                    break;
                case rGroup:
                    SP.ChangeFiltr(Control.Type, GroupOf(Control.Box));
                    break;
                case rPeriod:
                    PeriodOf(Control.Box, *Control.Own);
                    break;
                case rNumber:
                    SP.ChangeFiltr(Control.Type, Control.Box->currentText().toInt());
                    break;
                }
            }
        });
        // The coverage positions' controls follow the coverage page's: their rows do their own work.
        if (GridType == sCoverage)
            SP.WithGrid(sCoveragePositions, [this] { SetCoveragePositionsFilters(); });
    }
}

void TMainPaging::SetCoveragePositionsFilters() {
    TServerPaginator& SP = FEngine->ServerPaginator;
    if (QComboBox* B = FLinks.CoveragePage.CoveragePositionsGroupCmbx)
        SP.ChangeFiltr(ftGroupName, GetFilterGroupName(B, *FSession.Data->Groups()));
    if (QComboBox* B = FLinks.CoveragePage.CoveragePositionsSymbolCmbx; B && B->currentText() != cAllGroup)
        SP.ChangeFiltr(ftSymbolName, B->currentText());
    if (QComboBox* B = FLinks.CoveragePage.CoveragePositionsTypeCmbx)
        SP.ChangeFiltr(ftPositionType, OrderTypeTextToCode(B->currentText()));
    if (QComboBox* B = FLinks.CoveragePage.CoveragePositionsGroupTypeCmb)
        SP.ChangeFiltr(ftIsDemo, IndexOf(B));
    SP.ChangeFiltr(ftPositionsPeriod, FLinks.Filters.FilterCoveragePositions.DateFilter);
}

void TMainPaging::SetFilters(TGridType GridType) {
    if (!FEngine)
        return;
    TServerPaginator& SP = FEngine->ServerPaginator;
    auto GroupOf = [this](const QComboBox* B) { return GetFilterGroupName(B, *FSession.Data->Groups()); };
    const bool TradeInMoney = FSession.Data->ServerMainSettingsInfo.TradeInMoney;
    // The month the list shows, or the report's own chosen range.
    auto PeriodOf = [&](QComboBox* B, TDateFilter Filter) {
        const TDateTime Now = FSession.ServerTime > 0 ? FSession.ServerTime : NowAsDateTime();
        if (B->currentIndex() == cMonthChoose ? Filter.DateComboIndex == cMonthChoose
                                              : ApplyMonthPeriod(B, Filter, false, Now, nullptr))
            SP.ChangeFiltr(ftRegistrationDate, Filter);
    };
    // A report keeps the page it shows: opening it or pressing its download button is no new filter.
    // A filter changed since its page was asked for (here or in its list before) starts it again at
    // its first page: the page kept would be one of another report, past its end.
    auto KeepPage = [&](const std::function<void()>& Set) {
        TPaginationSortSave* E = SP.Current();
        const int Page = E ? E->CurrentPage : 1;
        Set();
        if (E && !E->ChangeFiltr)
            E->CurrentPage = Page;
    };
    SP.WithGrid(GridType, [&] {
        switch (GridType) {
        case sReportAccount:
            KeepPage([&] {
                if (QComboBox* B = FLinks.ReportsPage.ReportAccountGroupsCmb)
                    SP.ChangeFiltr(ftGroupName, GroupOf(B));
                if (QComboBox* B = FLinks.ReportsPage.ReportAccountTypeCmb)
                    SP.ChangeFiltr(ftIsDemo, IndexOf(B));
                const QComboBox* Trade = FLinks.ReportsPage.ReportAccountTypeTradeGroupsCmb;
                SP.ChangeFiltr(ftIsTradeInMoney, TradeInMoney ? IndexOf(Trade) : 0);
                if (QComboBox* B = FLinks.ReportsPage.ReportAccountPeriodCmb)
                    PeriodOf(B, FLinks.ReportsPage.FilterReportAccount.DateFilter);
            });
            break;
        case sReportTrade:
            KeepPage([&] {
                if (QComboBox* B = FLinks.ReportsPage.ReportTradeConditionsCmb)
                    SP.ChangeFiltr(ftPips, B->currentText().toInt());
                if (QComboBox* B = FLinks.ReportsPage.ReportTradeGroupsCmb)
                    SP.ChangeFiltr(ftGroupName, GroupOf(B));
                if (QComboBox* B = FLinks.ReportsPage.ReportTradeGroupTypeCmb)
                    SP.ChangeFiltr(ftIsDemo, IndexOf(B));
                const QComboBox* Trade = FLinks.ReportsPage.ReportTradeTypeTradeCmb;
                SP.ChangeFiltr(ftIsTradeInMoney, TradeInMoney ? IndexOf(Trade) : 0);
                if (QComboBox* B = FLinks.ReportsPage.ReportTradeDateCmb)
                    PeriodOf(B, FLinks.ReportsPage.FilterReportTrade.DateFilter);
            });
            break;
        case sCoverageHedgePositions:
            if (QComboBox* B = FLinks.CoveragePage.CoverageHedgePositionsGroupCmbx)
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

void TMainPaging::ChangePagination(bool Local, bool IsOnline) {
    if (!FEngine) {
        FSession.LocalPagination = Local;
        FContext.PagingModeChanged();
        return;
    }
    TServerPaginator& SP = FEngine->ServerPaginator;
    // What either mode loaded goes: the closed deals and the reports drawn from them.
    FSession.Data->Deals()->Clear();
    FSession.Data->Deals()->SumProfitDeals = 0;
    FSession.Data->Deals()->SumVolumeDeals = 0;
    FSession.IsReportTradeLoaded = false;
    FSession.IsAccountReportsLoaded = false;
    FLinks.ReportsPage.IsGroupReportsLoaded = false;
    // The account report's search key is what its box holds now, nothing while it shows its hint.
    if (QLineEdit* Box = FLinks.ReportsPage.SearchInReportEdt) {
        const QString Text = Box->text().trimmed();
        FLinks.ReportsPage.ReportAccountSearchKey =
            TAccountPages::IsSearchPlaceholderShown(Box) || Text == cEnterTheKeyword ? QString() : Text;
    }
    SP.ResetPaginationData();
    if (!SP.IsAutomaticallyLoadPage())
        FSession.RefreshOrAddQueueGrid(SP.CurrentGridType());
    FSession.PaginationPositions.clear();
    FSession.PaginationHedgePositions.clear();
    {
        bool IsNumber = false;
        const int Rows = FLinks.AccountPages.CountLinesLbl->text().toInt(&IsNumber);
        if (IsNumber)
            SP.SetRowCount(Rows, false);
    }
    const int Tab = FHooks.ActiveTab();
    if ((Tab >= 0 && Tab <= 3) || Tab == 5) {
        if (Local) {
            FEngine->Paginator.ResetPages();
            if (IsOnline) {
                FHooks.ShowPreloader(60000, 1000, [this] { FHooks.ShowNotification(); });
                if (TPaginationSortSave* Entry = SP.Current())
                    Entry->RecordsCount = 0;
                FLinks.AccountPages.SetSearchFilterKeys();
                if (!FSession.IsGetAllDataForManager && FSession.Server()) {
                    FSession.Server()->GetAllDataForLocalPagination(FSession.AnswerHandler(), mptHigh, 1);
                    FSession.IsGetAllDataForManager = true;
                }
            }
        } else {
            SetAllFilters();
            FLinks.AccountPages.SetSearchFilter();
            SP.ResetPage();
            if (IsOnline) {
                if (SP.IsAutomaticallyLoadPage())
                    SP.SendPageRequest();
                else
                    SP.StartLoadWithoutRequest();
            }
        }
    }
    FSession.LocalPagination = Local;
    SP.ChangeVisibleStatus(!Local);
    FContext.PagingModeChanged();
}

void TMainPaging::CheckPaginationMode() {
    if (FSession.PaginationType == ptAuto)
        AutoChangePagination();
}

void TMainPaging::AutoChangePagination() {
    // Ten thousand accounts and more are paged by the server.
    constexpr int cServerPagingFrom = 10000;
    const int Accounts = FSession.Data->TradersCount;
    if (FSession.LocalPagination == (Accounts < cServerPagingFrom))
        return;
    ChangePagination(Accounts < cServerPagingFrom, FSession.IsOnlineServerStatus());
    FSession.ProfileState()->UseLocalPagination = FSession.LocalPagination;
    FLinks.UpdateBtn->setVisible(!FSession.LocalPagination);
    if (!FSession.LocalPagination) {
        // The page in view waits for the page on its way; with none on its way nothing would
        // unlock it again.
        if (ServerPaging()->IsDataLoading())
            FSession.SetLockMainContent(true);
        FLinks.SmallRoundProgress->hide();
    }
    UpdateAutomaticSort(true);
}

void TMainPaging::UpdateBtnClick() {
    if (!FSession.LocalPagination)
        if (TServerPaginator* SP = ServerPaging())
            SP->SendMessage();
}

// --- the host ---

int TMainPagingHost::MainTabIndex() {
    return FPaging.FHooks.ActiveTab();
}

bool TMainPagingHost::IsSubPageActive(TGridType GridType) {
    // The report grids are rebuilt even out of view; the page in view is the chosen report.
    if (GridType == sReportAccount || GridType == sReportTrade || GridType == sReportGroup)
        return FPaging.FHooks.ChosenReportGridType() == GridType;
    return FPaging.FContext.IsGridInView(GridType);
}

void TMainPagingHost::SetPageBarCurrentPage(int Page) {
    if (FPaging.PaginationControl) {
        FPaging.PaginationControl->SetCurrentPage(Page);
        FPaging.PaginationControl->ChangeNavigationEnableState();
    }
}

void TMainPagingHost::RefreshOrAddQueueGrid(TGridType GridType) {
    FPaging.FSession.RefreshOrAddQueueGrid(GridType);
}

void TMainPagingHost::RefreshGrid(TGridType GridType) {
    FPaging.FSession.RefreshGrid(GridType);
}

void TMainPagingHost::FillSortedGrid(const TSortedRows& Rows) {
    if (Rows.GridType == sReportAccount || Rows.GridType == sReportTrade) {
        FPaging.FLinks.ReportsPage.FillSortedGrid(Rows);
        return;
    }
    if (Rows.GridType == sCoverage || Rows.GridType == sCoverageHedgePositions ||
        Rows.GridType == sCoveragePositions) {
        FPaging.FLinks.CoveragePage.FillSortedGrid(Rows);
        return;
    }
    // The other paged grids are written by their own pages' fills.
    if (!IsAccountGrid(Rows.GridType))
        return;
    QVector<qint64> IDs(qsizetype(Rows.IDs.size()));
    std::copy(Rows.IDs.cbegin(), Rows.IDs.cend(), IDs.begin());
    FPaging.FLinks.AccountPages.FillSortedAccountGrid(Rows.GridType, IDs);
    // A server page holds a page of the records; the total is the server's.
    if (Rows.IsServerPage)
        if (const TPaginationSortSave* E = FPaging.ServerPaging()->Entry(Rows.GridType))
            SetAccountsCountText(ServerPageTotalCaption(Rows.GridType) + QStringLiteral(": ") +
                                 QString::number(E->FullRecordsCount));
}

bool TMainPagingHost::LocalPagination() {
    return FPaging.FSession.LocalPagination;
}

TStringGrid* TMainPagingHost::SortableGrid(TGridType GridType) {
    switch (GridType) {
    case sRegistration:
        return FPaging.FLinks.AccountPages.RegistrationGrid;
    case sOnline:
        return FPaging.FLinks.AccountPages.OnlineGrid;
    case sTrade:
        return FPaging.FLinks.AccountPages.TradeGrid;
    case sCoverage:
        return FPaging.FLinks.CoveragePage.CoverageGrd();
    case sReportAccount:
        return FPaging.FLinks.ReportsPage.ReportAccountGrid();
    case sReportTrade:
        return FPaging.FLinks.ReportsPage.ReportTradeGrid();
    case sCoverageHedgePositions:
        return FPaging.FLinks.CoveragePage.CoverageHedgePositionsGrd();
    case sCoveragePositions:
        return FPaging.FLinks.CoveragePage.CoveragePositionsGrd();
    default:
        return nullptr;
    }
}

bool TMainPagingHost::IsProfitInMoney(TGridType GridType) {
    if (GridType == sReportTrade)
        return FPaging.FLinks.ReportsPage.ReportTradeProfitInMoney();
    if (GridType == sCoverage || GridType == sCoverageHedgePositions)
        return FPaging.FLinks.CoveragePage.IsProfitInMoney(GridType);
    return true;
}

QString TMainPagingHost::CountLinesText() {
    const QLabel* Label = FPaging.FLinks.AccountPages.CountLinesLbl;
    return Label ? Label->text() : QString();
}

TGridType TMainPagingHost::GridTypeOnActiveTab() {
    return FPaging.FSession.ActiveTabGridType();
}

void TMainPagingHost::SetPageCount(int PageCount) {
    if (FPaging.PaginationControl)
        FPaging.PaginationControl->SetPageCount(PageCount);
}

void TMainPagingHost::SetAccountsCountText(const QString& Text) {
    FPaging.FLinks.AccountsCountLbl->setText(Text);
}

void TMainPagingHost::ShowSortPreloader() {
    FPaging.FHooks.ShowPreloader(60000, 100, nullptr);
}

void TMainPagingHost::HidePreloader() {
    FPaging.FSession.HidePreloader();
}

void TMainPagingHost::ServerPaginatorSort(int ACol) {
    FPaging.ServerPaging()->Sort(ACol);
}

void TMainPagingHost::ReplayMessage(TBaseMessage& Mess) {
    FPaging.FHooks.ReplayMessage(Mess);
}

TServerRequests* TMainPagingHost::Server() {
    return FPaging.FSession.Server();
}

bool TMainPagingHost::IsConnected() {
    // The link itself: a page may be asked for as soon as the login is through.
    return FPaging.FContext.IsServerConnected();
}

TRequestAnswerHandler TMainPagingHost::AnswerHandler() {
    return FPaging.FSession.AnswerHandler();
}

bool TMainPagingHost::IsAllowAutoConnection() {
    return FPaging.FSession.Connections() && FPaging.FSession.Connections()->IsAllowAutoConnection;
}

void TMainPagingHost::ShowNotification(const QString& Text) {
    FPaging.FSession.ShowNotice(Text, 3000, false);
}

void TMainPagingHost::OfferRetry() {
    // Once the answer's handler has returned: the request thread that runs it is not held while the
    // manager reads the notice. A page asked for meanwhile, or a link gone, needs no offer.
    QTimer::singleShot(0, &FPaging, [this] {
        const TServerPaginator* SP = FPaging.ServerPaging();
        if (SP && !SP->IsDataLoading() && IsConnected() && !LocalPagination())
            FPaging.FHooks.ShowNotification();
    });
}

void TMainPagingHost::ShowPreloader(int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) {
    // A page that does not come in time ends in the notice that offers to ask for it again.
    if (!OnTimeout)
        OnTimeout = FPaging.FHooks.ShowNotification;
    FPaging.FHooks.ShowPreloader(TimeoutMs, ShowAfterMs, std::move(OnTimeout));
}

void TMainPagingHost::SetPaginationLoaded() {
    FPaging.FSession.IsPaginationLoaded = true;
}

void TMainPagingHost::SetPageBarCanChangePage(bool Value) {
    if (FPaging.PaginationControl)
        FPaging.PaginationControl->SetIsCanChangePage(Value);
}

void TMainPagingHost::SetCountLinesText(const QString& Text) {
    if (QLabel* Label = FPaging.FLinks.AccountPages.CountLinesLbl)
        Label->setText(Text);
}

void TMainPagingHost::SetDownloadButtonsVisible(bool Visible) {
    for (QPushButton* B : FPaging.PagedDownloadButtons())
        B->setVisible(Visible);
}

void TMainPagingHost::SetDownloadButtonsEnabled(bool Enabled) {
    for (QPushButton* B : FPaging.PagedDownloadButtons())
        B->setEnabled(Enabled);
    for (QWidget* B : {static_cast<QWidget*>(FPaging.FLinks.ReportsPage.ReportTradeDownloadButton),
                       static_cast<QWidget*>(FPaging.FLinks.ReportsPage.ReportAccountDownloadButton)})
        if (B)
            B->setEnabled(Enabled);
    // The search buttons follow their boxes again.
    FPaging.FLinks.AccountPages.UpdateSearchButton();
    FPaging.FLinks.ReportsPage.SearchInReportChange();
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
    return FPaging.FLinks.Filters.AdditionalParameters35;
}

void TMainPagingHost::ClearPagedPositions() {
    FPaging.FSession.PaginationPositions.clear();
    FPaging.FSession.PaginationHedgePositions.clear();
}

void TMainPagingHost::ClearGridRows(TGridType GridType) {
    if (TStringGrid* Grid = SortableGrid(GridType))
        ClearPaginationGrid(Grid);
    if (GridType == sReportAccount)
        FPaging.FSession.IsAccountReportsLoaded = false;
    else if (GridType == sReportTrade)
        FPaging.FSession.IsReportTradeLoaded = false;
}

void TMainPagingHost::ClearLoadedData() {
    // No waiting sort may name what is freed here.
    if (TSortManager* Sort = FPaging.SortManager())
        Sort->Clear();
    Structure::TDeals* Deals = FPaging.FSession.Data->Deals();
    Deals->Clear();
    Deals->SumProfitDeals = 0;
    Deals->SumVolumeDeals = 0;
    FPaging.FSession.Data->MainFilter()->Clear();
}

bool TMainPaging::eventFilter(QObject* Watched, QEvent* Event) {
    // The page bar stays centred in its holder.
    if (Watched == PageBarHolder && Event->type() == QEvent::Resize && PaginationControl)
        PaginationControl->SetCenterPosition();
    return QObject::eventFilter(Watched, Event);
}
