/*
 * Keeps page, row count, sort and filters for each grid the server pages, and turns them into page
 * requests. ChanceGrid picks the current grid, whose entry the paging, filter and sort calls then
 * work on. Filter setters only store the value and raise a flag; SendPageRequest consumes the
 * flag, starts a numbered load and locks the page bar. The number travels with the request and its
 * answer, so that EndLoad, CancelLoad and RefuseLoad can ignore an answer that is not the running
 * load's.
 */
#include "grids/mrServerPagination.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

struct TServerGrid {
    TGridType GridType;
    TTableName TableName;
};

// The single list of grids paged by the server: the constructor makes one entry per row, and
// ChanceGrid and WithGrid take the table name from it.
const TServerGrid ServerGrids[] = {
    {sRegistration, tnRegistration},
    {sTrade, tnTrade},
    {sOnline, tnOnline},
    {sCoverage, tnCoverage},
    {sReportTrade, tnReportTrade},
    {sReportAccount, tnReportAccount},
    {sCoveragePositions, tnCoveragePositions},
    {sCoverageHedgePositions, tnCoverageHedgePositions},
};

// A fresh entry asks for page 1 of 50 rows, ascending by ID. The column number only says where the
// sort arrow would go; UpdateGrid moves it when the head of that column means another order.
TPaginationSortSave DefaultEntry(TGridType GridType) {
    TPaginationSortSave E;
    E.SortDirection = psdAscending;
    E.SortParam = pspID;
    E.RowCount = 50;
    E.CurrentPage = 1;
    E.ColumNumber = GridType == sCoveragePositions || GridType == sCoverageHedgePositions ? 3 : 1;
    return E;
}

bool IsReport(TGridType GridType) {
    return GridType == sReportTrade || GridType == sReportAccount;
}

// Translates the set of shown parameters into the request's set. Shown is a bit mask in which an
// enum value is a bit position, so a parameter of value 2 is on when Shown has the bit worth 4.
// Only the five pairs in Map are carried over.
TPaginationAdditionalParametersSet PageParameters(Structure::TAdditionalParametersSet Shown) {
    const struct {
        Structure::TAdditionalParameter Shown;
        TPaginationAdditionalParameter Sent;
    } Map[] = {{Structure::apMargin, papMargin},
               {Structure::apTakeProfit, papTakeProfit},
               {Structure::apStopLoss, papStopLoss},
               {Structure::apSwap, papSwap},
               {Structure::apCommission, papCommission}};
    TPaginationAdditionalParametersSet Result;
    for (const auto& M : Map) {
        if ((Shown >> M.Shown) & 1u) {
            Result.Include(M.Sent);
        }
    }
    return Result;
}

} // namespace

QString ServerPageTotalCaption(TGridType GridType) {
    switch (GridType) {
    case sReportTrade:
        return cSPOperations;
    case sCoveragePositions:
    case sCoverageHedgePositions:
        return cSPPositions;
    default:
        return cSPAccounts;
    }
}

TServerPaginator::TServerPaginator(IServerPaginatorHost* Host) : FHost(Host) {
    if (!Host) {
        throw std::runtime_error("MF not created");
    }
    for (const TServerGrid& G : ServerGrids) {
        PaginationList[G.GridType] = DefaultEntry(G.GridType);
    }
}

TPaginationSortSave* TServerPaginator::Entry(TGridType GridType) {
    auto It = PaginationList.find(GridType);
    return It == PaginationList.end() ? nullptr : &It->second;
}

// --- set-up and queries -------------------------------------------------------------------------

bool TServerPaginator::ChanceGrid(TGridType GridType) {
    // Choosing the grid already in view changes nothing and sends no second request.
    if (GridType == FCurrentGridType) {
        return true;
    }
    const TGridType Before = FCurrentGridType;
    // Grid and table are switched before anything else, because the clearing, the captions and the
    // request below work on the current grid.
    FCurrentGridType = GridType;
    for (const TServerGrid& G : ServerGrids) {
        if (G.GridType == GridType) {
            FCurrentTableName = G.TableName;
        }
    }
    const bool Local = FHost->LocalPagination();
    // Coming to the reports from another grid drops the loaded data and resets both reports.
    // Moving between the two reports keeps them.
    if (!Local && IsReport(GridType) && !IsReport(Before)) {
        ClearDataAndGrid();
    }
    if (IsReport(GridType)) {
        if (TPaginationSortSave* E = Current()) {
            FHost->SetCountLinesText(QString::number(E->RowCount));
        }
    }
    FHost->ClearPagedPositions();
    if (Local) {
        return true;
    }
    if (TPaginationSortSave* E = Current()) {
        FHost->SetAccountsCountText(ServerPageTotalCaption(GridType) + QStringLiteral(": ") +
                                    QString::number(E->FullRecordsCount));
        FHost->SetCountLinesText(QString::number(E->RowCount));
        FHost->SetPageBarCurrentPage(E->CurrentPage);
    }
    // A report is not asked for on arrival; the other grids request their page at once.
    if (FCurrentTableName != tnReportTrade && FCurrentTableName != tnReportAccount) {
        SendPageRequest();
    }
    return true;
}

int TServerPaginator::GetPageCount() {
    const TPaginationSortSave* E = Current();
    // Unlike the local paginator this answers 0 while there is no total. GetPageOnPages then shows
    // a plain "1", and NextPage does not move.
    if (!E || E->FullRecordsCount <= 0 || E->RowCount <= 0) {
        return 0;
    }
    return int((qint64(E->FullRecordsCount) + E->RowCount - 1) / E->RowCount);
}

int TServerPaginator::GetCurrentPage() {
    const TPaginationSortSave* E = Current();
    return E ? E->CurrentPage : 0;
}

int TServerPaginator::GetCurrentRowCount() {
    const TPaginationSortSave* E = Current();
    return E ? E->RowCount : 0;
}

int TServerPaginator::GetCurrentGridTraderCount() {
    const TPaginationSortSave* E = Current();
    return E ? E->RecordsCount : 0;
}

QString TServerPaginator::GetCurrentGridGroupName() {
    const TPaginationSortSave* E = Current();
    return E ? E->FiltrType.GroupName : QString();
}

QString TServerPaginator::GetPageOnPages() {
    const int Pages = GetPageCount();
    if (Pages == 0) {
        return QStringLiteral("1");
    }
    return cMFPage + u' ' + QString::number(GetCurrentPage()) + u' ' + cFrom + u' ' + QString::number(Pages);
}

bool TServerPaginator::IsAutomaticallyLoadPage() {
    return FCurrentGridType != sReportGroup && FCurrentGridType != sReportAccount &&
           FCurrentGridType != sReportTrade;
}

bool TServerPaginator::IsCheckVisibleStatus() {
    return FHost->Server() && FHost->IsConnected() && !FHost->LocalPagination();
}

bool TServerPaginator::IsSkipMessage(Structure::TTrader* Trader) {
    return !Trader && !FHost->LocalPagination();
}

void TServerPaginator::UpdateGrid(int ColumNumber) {
    if (const TPaginationSortSave* E = Current()) {
        // The arrow stands on a column that means the order the server sorts by: a stored column
        // whose head means another (the first page's "Group" while it is sorted by number) gives way
        // to the first that fits, or to none.
        int Column = ColumNumber;
        // The caption must be tested first: SaveSortParam answers pspID for an empty head, so a
        // column that does not exist would seem to fit an order by ID.
        if (FHost->HeadCaption(FCurrentGridType, Column).isEmpty() || SaveSortParam(Column) != E->SortParam) {
            Column = -1;
            constexpr int cMaxColumns = 128;
            // The host is asked column by column up to a fixed bound, and the first column that
            // fits ends the search. If none does, Column stays -1.
            for (int C = 0; C < cMaxColumns && Column < 0; ++C)
                if (!FHost->HeadCaption(FCurrentGridType, C).isEmpty() && SaveSortParam(C) == E->SortParam)
                    Column = C;
        }
        FHost->SetSortIndicator(FCurrentGridType, Column, E->SortDirection == psdDescending);
    }
}

// --- pages and counts ---------------------------------------------------------------------------

void TServerPaginator::GoToPage(int PageNumber, bool NeedSendMessage) {
    TPaginationSortSave* E = Current();
    if (!E) {
        return;
    }
    // The inner max matters: the page count can be 0, and std::clamp needs its upper bound not to
    // be below the lower one. Without a total, any number becomes page 1.
    E->CurrentPage = std::clamp(PageNumber, 1, std::max(1, GetPageCount()));
    if (NeedSendMessage) {
        SendPageRequest();
    }
}

void TServerPaginator::NextPage() {
    TPaginationSortSave* E = Current();
    // Nothing is sent on the last page, whereas PrevPage on page 1 does ask for that page again.
    if (E && E->CurrentPage < GetPageCount()) {
        ++E->CurrentPage;
        SendPageRequest();
    }
}

void TServerPaginator::PrevPage() {
    TPaginationSortSave* E = Current();
    if (E && E->CurrentPage >= 1) {
        if (E->CurrentPage > 1) {
            --E->CurrentPage;
        }
        SendPageRequest();
    }
}

void TServerPaginator::BeginPage(const std::vector<TGridType>& GridTypes) {
    // Despite the name the page is not set to 1 here. The current page is asked for again, if the
    // current grid is among those given; SendPageRequest goes to page 1 only when a filter has
    // changed.
    const TPaginationSortSave* E = Current();
    if (E && E->CurrentPage >= 1 &&
        std::find(GridTypes.begin(), GridTypes.end(), FCurrentGridType) != GridTypes.end()) {
        SendPageRequest();
    }
}

void TServerPaginator::SetRowCount(int RowCount, bool NeedSendMessage) {
    TPaginationSortSave* E = Current();
    if (!E) {
        return;
    }
    E->RowCount = RowCount;
    // A page that no longer exists falls back to the first, not the last: with 120 records on page
    // 3, going from 50 to 100 rows leaves 2 pages and selects page 1. Without a total the count is
    // 0, which also selects page 1.
    if (GetPageCount() < E->CurrentPage) {
        E->CurrentPage = 1;
    }
    if (NeedSendMessage) {
        SendPageRequest();
    }
}

void TServerPaginator::SetCurrentPage() {
    if (const TPaginationSortSave* E = Current()) {
        // Only shows the stored page in the page bar; the overload with a grid type is the one
        // that stores a page.
        FHost->SetPageBarCurrentPage(E->CurrentPage);
    }
}

void TServerPaginator::SetCurrentPage(TGridType GridType, int PageNumber) {
    if (TPaginationSortSave* E = Entry(GridType)) {
        E->CurrentPage = std::max(1, PageNumber);
        // Remembers the page whose rows the grid holds, apart from CurrentPage, which runs ahead
        // as soon as another page is asked for. CancelLoad goes back to this one.
        FShownPage[GridType] = E->CurrentPage;
    }
}

void TServerPaginator::SetRecordsCount(TGridType GridType, int RecordsCount) {
    if (TPaginationSortSave* E = Entry(GridType)) {
        E->RecordsCount = RecordsCount;
    }
}

void TServerPaginator::SetFullRecordsCount(TGridType GridType, int FullRecordsCount) {
    if (TPaginationSortSave* E = Entry(GridType)) {
        E->FullRecordsCount = FullRecordsCount;
    }
}

void TServerPaginator::ResetPage() {
    for (auto& [GridType, E] : PaginationList) {
        // Totals, filters and sort stay, and nothing is requested.
        E.CurrentPage = 1;
    }
}

void TServerPaginator::ResetPaginationData() {
    for (auto& [GridType, E] : PaginationList) {
        E.RecordsCount = 0;
        E.FullRecordsCount = 0;
        E.CurrentPage = 1;
    }
    // With the counts gone no page counts as shown any more, so a later CancelLoad must not bring
    // back an old page number. Filters, sort and rows per page are kept.
    FShownPage.clear();
}

void TServerPaginator::SetDefaultPaginationSort(TGridType GridType) {
    TPaginationSortSave* E = Entry(GridType);
    if (!E) {
        return;
    }
    // The dates, the coverage, symbol and operation filters and the search stay.
    TPaginationSortSave Reset = DefaultEntry(GridType);
    // Every grid gets column 1 here, also the two position grids that DefaultEntry starts at
    // column 3.
    Reset.ColumNumber = 1;
    // The filter is copied whole and then cleared field by field, so a field added to it later
    // survives the reset unless it is cleared below.
    Reset.FiltrType = E->FiltrType;
    Reset.FiltrType.GroupName.clear();
    Reset.FiltrType.ClientType = ctAll;
    Reset.FiltrType.DateFilter.DateComboIndex = 0;
    Reset.FiltrType.GroupTypeIndex = 0;
    Reset.FiltrType.GroupTradeTypeIndex = 0;
    Reset.FiltrType.OnlineStatus = osAll;
    Reset.FiltrType.Balance = 0;
    Reset.FiltrType.MoneyOuted = 0;
    Reset.FiltrType.Profitable = 0;
    Reset.FiltrType.Pips = 0;
    Reset.SearcFiltrType = E->SearcFiltrType;
    *E = Reset;
}

void TServerPaginator::ClearCurrentGrid() {
    FHost->ClearGridRows(FCurrentGridType);
}

void TServerPaginator::ClearDataAndGrid() {
    // With local paging the loaded data is left alone.
    if (FHost->LocalPagination()) {
        return;
    }
    FHost->ClearLoadedData();
    SetDefaultPaginationSort(sReportAccount);
    SetDefaultPaginationSort(sReportTrade);
    ClearCurrentGrid();
}

// --- load state ---------------------------------------------------------------------------------

void TServerPaginator::StartLoad() {
    FHost->SetPageBarCanChangePage(false);
    FIsDataLoading = true;
    // Each load gets a new number, which is how a late answer to an earlier request is told from
    // the one awaited. 0 stands for no page load.
    FRunningLoad = ++FLastLoad;
    FHost->ShowPreloader(60000, 1000, {});
    if (TPaginationSortSave* E = Current()) {
        E->RecordsCount = 0;
    }
}

void TServerPaginator::StartLoadWithoutRequest() {
    // No number is taken and FIsDataLoading is not set, so EndLoad(0) closes this wait. If a real
    // page load starts meanwhile, that EndLoad(0) is ignored and the page load goes on waiting for
    // its own answer.
    FHost->ShowPreloader(2000, 1000, [this] { EndLoad(0); });
    if (TPaginationSortSave* E = Current()) {
        E->RecordsCount = 0;
    }
}

bool TServerPaginator::IsOtherLoad(int Load) {
    // Load 0 belongs to no page request, so it never counts as another load's.
    return Load != 0 && Load != RunningLoad();
}

int TServerPaginator::AccountPageLoad(int Kind) {
    // The server answers in order: pages asked for before the first of this kind still waiting
    // have not come and will not.
    std::deque<TAccountPageAsked>& Asked = *FAccountPagesAsked;
    // Finds which load an account page answers, by its table. With loads 4 (trade), 5 (online) and
    // 6 (trade) waiting, an online page returns 5, drops 4 and 5 and leaves 6.
    const auto It = std::find_if(Asked.begin(), Asked.end(),
                                 [Kind](const TAccountPageAsked& A) { return A.Kind == Kind; });
    if (It == Asked.end()) {
        // No load has the number -1, so IsOtherLoad treats such a page as a foreign one.
        return -1;
    }
    // The number is copied first because the erase invalidates It.
    const int Load = It->Load;
    Asked.erase(Asked.begin(), It + 1);
    return Load;
}

void TServerPaginator::GiveUpLoad() {
    if (const int Load = RunningLoad()) {
        // Forgets the account pages asked for up to and including the running load, so that later
        // answers are not matched to them. The load itself is not ended here.
        std::erase_if(*FAccountPagesAsked, [Load](const TAccountPageAsked& A) { return A.Load <= Load; });
    }
}

void TServerPaginator::LinkLost() {
    // Answers to requests made over the lost connection will not come, and entries left in the
    // queue would be matched to pages of the next one.
    FAccountPagesAsked->clear();
    CancelLoad(RunningLoad());
}

void TServerPaginator::EndLoad(int Load) {
    // A page load waits for its own answer; the end of no page's load leaves it running.
    if (FIsDataLoading ? Load != FRunningLoad : Load != 0) {
        return;
    }
    FRunningLoad = 0;
    FHost->SetPaginationLoaded();
    FHost->HidePreloader();
    if (const TPaginationSortSave* E = Current()) {
        // The stored column may not fit the order the page was sorted by, so the arrow is worked
        // out again once the page is in.
        UpdateGrid(E->ColumNumber);
    }
    SetCurrentPage();
    ChangeEnabledStatus(true);
    FIsDataLoading = false;
    // The bar is unlocked last, after it has been given the stored page.
    FHost->SetPageBarCanChangePage(true);
}

void TServerPaginator::CancelLoad(int Load) {
    // Ends a load that brought no rows, so neither the sort arrow nor the host's loaded state is
    // touched, unlike in EndLoad.
    if (!FIsDataLoading || Load != FRunningLoad) {
        return;
    }
    FRunningLoad = 0;
    FHost->HidePreloader();
    // The grid still shows the page that came last; the page asked for is forgotten.
    if (TPaginationSortSave* E = Current()) {
        // If page 3 is shown and NextPage asked for 4, a cancelled load goes back to 3. When no
        // page of this grid has been shown yet, the number asked for stays.
        if (const auto Shown = FShownPage.find(FCurrentGridType); Shown != FShownPage.end()) {
            E->CurrentPage = Shown->second;
        }
    }
    SetCurrentPage();
    ChangeEnabledStatus(true);
    FIsDataLoading = false;
    FHost->SetPageBarCanChangePage(true);
}

void TServerPaginator::RefuseLoad(int Load) {
    // CancelLoad makes the same test but does not report its outcome, so it is repeated here: a
    // retry must not be offered for an outdated load.
    if (!FIsDataLoading || Load != FRunningLoad) {
        return;
    }
    CancelLoad(Load);
    FHost->OfferRetry();
}

void TServerPaginator::ChangeVisibleStatus(bool VisibleStatus) {
    FHost->SetDownloadButtonsVisible(VisibleStatus && IsCheckVisibleStatus());
}

void TServerPaginator::ChangeEnabledStatus(bool EnabledStatus) {
    FHost->SetDownloadButtonsEnabled(EnabledStatus);
}

// Sends the current grid's entry as a page request. True does not mean that something was sent: it
// is also the answer without a connection or an entry. False comes only after an exception, which
// is logged and goes no further.
bool TServerPaginator::SendPageRequest() {
    try {
        TPaginationSortSave* E = Current();
        // A page number chosen under the old filter may not exist under the new one, so the first
        // request after a change starts at page 1. The flag is used up even when there is no
        // connection.
        if (E && E->ChangeFiltr) {
            E->CurrentPage = 1;
            E->ChangeFiltr = false;
        }
        TServerRequests* Server = FHost->Server();
        if (!Server || !FHost->IsConnected()) {
            if (FHost->IsAllowAutoConnection()) {
                FHost->ShowNotification(cSMSNoConnections);
            }
            return true;
        }
        if (!E) {
            return true;
        }
        StartLoad();
        // Copied because FRunningLoad may name a later load by the time the answer arrives; the
        // handler needs the number of its own request.
        const int Load = FRunningLoad;
        const bool AccountPage = FCurrentGridType == sRegistration || FCurrentGridType == sTrade ||
                                 FCurrentGridType == sOnline || FCurrentGridType == sCoverage;
        if (AccountPage) {
            // Queued before sending, so that the answer finds its entry. The four account grids
            // share one kind of request and are told apart by the table name.
            FAccountPagesAsked->push_back({Load, int(FCurrentTableName)});
        }
        // The request and its answer carry the load back to the handlers.
        const TRequestAnswerHandler OnAnswer =
            [Handler = FHost->AnswerHandler(), Load, AccountPage,
             Asked = std::weak_ptr<std::deque<TAccountPageAsked>>(FAccountPagesAsked)](
                TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
                // The handler captures no pointer to the paginator: the load is held by value and
                // the queue by a weak pointer. If the queue is gone when the answer comes, the
                // lock fails and only the stamping and the host's handler run.
                if (Request) {
                    Request->PageLoad = Load;
                }
                if (Answer) {
                    Answer->PageLoad = Load;
                }
                // A refused account page never comes.
                if (const auto Pages = Asked.lock(); Pages && AccountPage && Result != rrSuccess) {
                    std::erase_if(*Pages, [Load](const TAccountPageAsked& A) { return A.Load == Load; });
                }
                if (Handler) {
                    Handler(Request, Answer, Result);
                }
            };
        // Each grid in ServerGrids has its case here. A grid added there needs one too, since the
        // load has already started at this point and would wait for an answer to nothing.
        switch (FCurrentGridType) {
        case sRegistration:
        case sTrade:
        case sOnline:
        case sCoverage:
            Server->Broker_GetPaginationOfTradersData(*E, FCurrentTableName, OnAnswer, mptHigh, 1);
            break;
        case sReportAccount:
            Server->Broker_GetPaginationAccountsSums(*E, FCurrentTableName, OnAnswer, mptHigh, 1);
            break;
        case sReportTrade:
            Server->Broker_GetPaginationOfOperationsByGroupAndDate(*E, FCurrentTableName, OnAnswer, mptHigh,
                                                                   1);
            break;
        case sCoverageHedgePositions:
            Server->Broker_GetPaginationOfHedgePositionsData(*E, FHost->IsInCurrency(sCoverageHedgePositions),
                                                             OnAnswer, mptHigh, 1);
            break;
        case sCoveragePositions:
            Server->Broker_GetPaginationOfPositionsData(
                *E, PageParameters(FHost->CoveragePositionsParameters()), OnAnswer, mptHigh, 1);
            break;
        default:
            break;
        }
        return true;
    } catch (...) {
        LogMessage(QStringLiteral("Error TServerPaginator.SendMessage: ") +
                       ExceptionText(std::current_exception()),
                   QStringLiteral("Error"), 1, -1);
        return false;
    }
}

// --- filters, search and sort -------------------------------------------------------------------

void TServerPaginator::ChangeFiltr(TFiltrType FiltrType, const QVariant& Value) {
    // Stores one filter value in the current entry without sending anything. The flag is raised on
    // a difference and not lowered here, so setting a value and then setting it back still returns
    // to page 1 at the next request.
    TPaginationSortSave* E = Current();
    if (!E) {
        return;
    }
    TFilterServerPagination& F = E->FiltrType;
    auto SetNumber = [&](auto& Field) {
        using T = std::decay_t<decltype(Field)>;
        // Works for enum and integer fields alike. QVariant gives 0 for a value that does not
        // convert to a number, so such a value is stored as 0.
        const T New = T(Value.toInt());
        if (New != Field) {
            E->ChangeFiltr = true;
        }
        Field = New;
    };
    auto SetText = [&](QString& Field) {
        const QString New = Value.toString();
        if (New != Field) {
            E->ChangeFiltr = true;
        }
        Field = New;
    };
    switch (FiltrType) {
    case ftGroupName:
        SetText(F.GroupName);
        break;
    case ftIsTheClient:
        SetNumber(F.ClientType);
        break;
    case ftIsDemo:
        SetNumber(F.GroupTypeIndex);
        break;
    case ftOnlineStatus:
        SetNumber(F.OnlineStatus);
        break;
    case ftEquity:
        SetNumber(F.Balance);
        break;
    case ftMoneyBack:
        SetNumber(F.MoneyOuted);
        break;
    case ftProfitable:
        SetNumber(F.Profitable);
        break;
    case ftSymbolName:
        SetText(F.SymbolName);
        break;
    case ftPositionType:
        SetNumber(F.OperationTypeCode);
        break;
    case ftCoverageCovered:
        SetNumber(F.CoverageCovered);
        break;
    case ftPips:
        SetNumber(F.Pips);
        break;
    case ftIsTradeInMoney:
        SetNumber(F.GroupTradeTypeIndex);
        break;
    // Dates come through the overload that takes a TDateFilter; here they are ignored.
    case ftRegistrationDate:
    case ftPositionsPeriod:
        break;
    }
}

void TServerPaginator::ChangeFiltr(TFiltrType FiltrType, const TDateFilter& DateFilter) {
    TPaginationSortSave* E = Current();
    if (!E) {
        return;
    }
    TDateFilter New = DateFilter;
    // That combo lists its periods in another order than the server's codes.
    if (FiltrType == ftPositionsPeriod && FCurrentGridType == sCoveragePositions) {
        // The swap concerns only indexes 0 and 4: a chosen 0 is stored as 4 and a 4 as 0, while 1
        // to 3 pass unchanged. The comparison below uses the swapped index, since the stored one
        // is already in the server's order.
        if (New.DateComboIndex == 0) {
            New.DateComboIndex = 4;
        } else if (New.DateComboIndex == 4) {
            New.DateComboIndex = 0;
        }
    }
    // A new range under the same item is a new filter too: the page in view may not exist in it.
    const TDateFilter& Old = E->FiltrType.DateFilter;
    if (New.DateComboIndex != Old.DateComboIndex || New.StartDate != Old.StartDate ||
        New.EndDate != Old.EndDate) {
        E->ChangeFiltr = true;
    }
    E->FiltrType.DateFilter = New;
}

TDateFilter TServerPaginator::GetFiltr(TFiltrType FiltrType) {
    const TPaginationSortSave* E = Current();
    // Any filter type but ftRegistrationDate gets an empty filter, even when dates are stored.
    return E && FiltrType == ftRegistrationDate ? E->FiltrType.DateFilter : TDateFilter{};
}

void TServerPaginator::WithGrid(TGridType GridType, const std::function<void()>& Action) {
    // Runs Action as if GridType were the current grid, without what ChanceGrid does besides: no
    // request, no clearing, no change to the page bar.
    const TGridType SavedGrid = FCurrentGridType;
    const TTableName SavedTable = FCurrentTableName;
    FCurrentGridType = GridType;
    for (const TServerGrid& G : ServerGrids) {
        if (G.GridType == GridType) {
            FCurrentTableName = G.TableName;
        }
    }
    struct TRestore {
        TServerPaginator& P;
        TGridType Grid;
        TTableName Table;
        // Restoring in a destructor brings back the grid and the table also when Action throws.
        ~TRestore() {
            P.FCurrentGridType = Grid;
            P.FCurrentTableName = Table;
        }
    } Restore{*this, SavedGrid, SavedTable};
    Action();
}

void TServerPaginator::DeleteGroupFromFilter(const QString& GroupName) {
    // ChangeFiltr works on the current grid, so the grid type is switched for each match and put
    // back at the end. The table name can stay, as ChangeFiltr does not use it. Nothing is
    // requested; the entries are only marked to start at page 1.
    const TGridType Saved = FCurrentGridType;
    for (auto& [GridType, E] : PaginationList) {
        if (E.FiltrType.GroupName == GroupName) {
            FCurrentGridType = GridType;
            ChangeFiltr(ftGroupName, QString());
        }
    }
    FCurrentGridType = Saved;
}

void SetSearchSwitches(TSearcFilterServerPagination& Search, const TFilterSearchFields& Fields) {
    Search.ExactMatch = Fields.IsExactMatch;
    Search.IDFilter = Fields.IsOnAccountNumber;
    Search.FullNameFilter = Fields.IsOnFullName;
    Search.AddressFilter = Fields.IsOnAddress;
    Search.CommentFilter = Fields.IsOnComment;
    Search.EmailFilter = Fields.IsOnEmail;
}

void TServerPaginator::ChangeSearcFiltr(const TFilterSearchFields& FilterSearchFields,
                                        const QString& SearchString) {
    if (TPaginationSortSave* E = Current()) {
        TSearcFilterServerPagination& S = E->SearcFiltrType;
        // Another text finds other records, so the page in view may not exist among them.
        if (S.SearchLine != SearchString) {
            E->CurrentPage = 1;
        }
        S.SearchLine = SearchString;
        SetSearchSwitches(S, FilterSearchFields);
    }
    SendPageRequest();
}

void TServerPaginator::Sort(int ColumNumber) {
    TPaginationSortSave* E = Current();
    if (!E) {
        return;
    }
    E->SortParam = SaveSortParam(ColumNumber);
    // A newly chosen column starts descending and a repeated choice flips it: column 4 chosen
    // three times gives descending, ascending, descending. The old ColumNumber is needed for the
    // comparison, so it is overwritten last. Sending the request is left to the caller.
    E->SortDirection =
        E->ColumNumber == ColumNumber && E->SortDirection == psdDescending ? psdAscending : psdDescending;
    E->ColumNumber = ColumNumber;
}

void TServerPaginator::UpdateSort() {
    if (TPaginationSortSave* E = Current()) {
        // The column stays but its meaning may have changed: the coverage grid's profit column
        // sorts by pspPips in points and by pspProfitByPosition in currency.
        E->SortParam = SaveSortParam(E->ColumNumber);
    }
    SendPageRequest();
}

TPaginationSortParam TServerPaginator::SaveSortParam(int ColumNumber) {
    // Only looks up and returns the sort parameter; nothing is stored, despite the name. The
    // caption decides, not the column's position, so the answer follows the head as it stands now.
    const QString Head = FHost->HeadCaption(FCurrentGridType, ColumNumber);
    const TGridType G = FCurrentGridType;
    // Picks the meaning of the profit column: the trade report has a parameter of its own, the two
    // coverage grids listed here use pips when shown in points, and other grids use the profit by
    // position.
    const bool InPoints = (G == sCoverage || G == sCoverageHedgePositions) && !FHost->IsInCurrency(G);
    const struct {
        // A reference, so captions are not copied. The temporary string in the online status row
        // lives as long as Table, because it is bound directly in the braced initializer; filling
        // the rows through a function or constructor would leave it dangling.
        const QString& Caption;
        TPaginationSortParam Param;
    } Table[] = {
        {cMGroup, pspGroup},
        {cWCTOperationNumberOperation, G == sReportTrade ? pspOperationNumberOperation : pspID},
        {cWCTAccountListFormFIO, pspTraderName},
        {cWCTAccountListFormCity, pspCity},
        {cCIFDateRegistration, pspRegistrationDate},
        {cWCTAccountListFormEmail, pspEmail},
        {cWCTAccountListFormAddress, pspAddress},
        {cWCTOperationDepositComment, pspComment},
        {cWCTAccountListFormIPReg, pspIPReg},
        {cWCTAccountListFormCurrentIP, pspCurrentIP},
        {G == sOnline ? cWCTTraderOnlineStatus : QString(), pspTraderOnlineStatus},
        {cWCTTraderAuthorizationDate, pspTraderAuthorizationDate},
        {cWCTTraderLogoutDate, pspTraderLogoutDate},
        {cWCTAccountListFormLeverage, pspLeverage},
        {cWCTOperationDepositInputMoney, pspDepositInputMoney},
        {cWCTOperationDepositOutputMoney, pspDepositOutputMoney},
        {cWCTBonusInOut, pspBonusInOut},
        {cNTCInOut, pspInOut},
        {cWCTDeals, pspDeals},
        {cWCTOptionDeals, pspOptionDeals},
        {cNTCMarginLevel, pspMarginLevel},
        {cWCTSpentBonus, pspSpentBonus},
        {cWCTTradePositionsFormProfitByPosition, G == sReportTrade ? pspTradePositionsFormProfitByPosition
                                                 : InPoints        ? pspPips
                                                                   : pspProfitByPosition},
        {cWCTTradePositionsFormMarginByPosition, pspMarginByPosition},
        {cLRFree, pspFree},
        {cWCTAccountListFormEquity, pspEquity},
        {cWCTBalance, pspBalance},
        {cWCTPersonalEquity, pspPersonalEquity},
        {cWCTClientsPositionsSymbol, pspSymbol},
        {cWCTTradePositionsFormAccountNumber, pspAccountID},
        {cWCTOperationOperationType, pspOperationType},
        {cWCTTradePositionsFormVolume, pspVolume},
        {cWCTOperationOpenDate, pspOpenDate},
        {cEDDate, pspOpenDate},
        {cWCTOperationOpenPrice, pspOpenPrice},
        {cWCTTradePositionsAdditionalParameters, pspAdditionalParams},
        {cWCTTradePositionsFormCurrentPrice, pspCurrentPrice},
        {cWCTQuoteStatus, pspQuoteStatus},
        {cWCTAccountListFormDelay, pspAccountListFormDelay},
        {cWCTStrategy, pspStrategy},
        {cWCTRisk, pspRisk},
        {cWCTScalp, pspScalp},
        {cWCTHadgeDeals, pspHedgeDeals},
        {cWCTHadgeProfit, !FHost->IsInCurrency(sCoverage) ? pspHedgePips : pspHedgeProfit},
        {cWCTTradePositionsFormResult, pspTradePositionsFormResult},
        {cHSTPositionIDInMT, pspMTPositionID},
        {cWCTOperationCloseDate, pspOperationCloseDate},
        {cWCTOperationClosePrice, pspOperationClosePrice},
        {cWCTOperationCloseType, pspOperationCloseType},
        {cWCTTradePositionsFormSwap, pspTradePositionsFormSwap},
        {cWCTTradePositionsFormCommission, pspTradePositionsFormCommission},
        {cHOGPositionOpeningType, pspPositionOpeningType},
        {cMVolumeOfTransactions, pspVolumeOfTransactions},
        {cWCTSummMargin, pspMarginByPosition},
    };
    // Outside the online grid the online status row has an empty caption. Without this test an
    // empty head would match it and give pspTraderOnlineStatus.
    if (!Head.isEmpty()) {
        // The first match wins, so the order of the rows matters should two captions read the same
        // in some language.
        for (const auto& Row : Table) {
            if (Row.Caption == Head) {
                return Row.Param;
            }
        }
    }
    // A head that is empty or not in the table means the order by ID.
    return pspID;
}
