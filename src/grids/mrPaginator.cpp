/*
 * Does the page arithmetic for grids whose rows are all in memory: rows per page, record count and
 * current page give the half-open slice from GetStartedRowOnPage to GetFinalRowOnPage. A page
 * change stores the old and the new number first and only then asks the host for a refresh, so
 * that the refresh can read the new slice and tell through IsTurnPages that a page was turned. Row
 * and page-size updates are accepted only for the grid GetActivePaginationGridType finds in view.
 * A grid type without an entry gets neutral answers and its changes are ignored.
 */
#include "grids/mrPaginator.h"

#include "ClientLayer/Captions.h"

#include <algorithm>
#include <stdexcept>

TPaginator::TPaginator(IPaginatorHost* Host) : FHost(Host) {
    if (!Host) {
        throw std::runtime_error("MF not created");
    }
    // These types alone get an entry; Pagination answers null for the rest. A grid type added to
    // paging must be listed here, or its changes are dropped silently.
    for (TGridType GridType : {sRegistration, sTrade, sOnline, sSymbols, sReportTrade, sReportAccount,
                               sCoverage, sCoveragePositions, sCoverageHedgePositions}) {
        PaginationList[GridType] = TPagination{};
    }
}

TPagination* TPaginator::Pagination(TGridType GridType) {
    auto It = PaginationList.find(GridType);
    return It == PaginationList.end() ? nullptr : &It->second;
}

const TPagination* TPaginator::Pagination(TGridType GridType) const {
    auto It = PaginationList.find(GridType);
    return It == PaginationList.end() ? nullptr : &It->second;
}

int TPaginator::GetPageCount(TGridType GridType) const {
    const TPagination* P = Pagination(GridType);
    if (!P || P->RowsOnPage <= 0 || P->RecordCount <= 0) {
        return 1;
    }
    // Rounds up, in 64 bits so that the addition cannot overflow: 101 records at 50 a page give
    // 150 / 50 = 3 pages.
    return int((qint64(P->RecordCount) + P->RowsOnPage - 1) / P->RowsOnPage);
}

int TPaginator::GetRowOnPageCount(TGridType GridType) const {
    const TPagination* P = Pagination(GridType);
    if (!P || P->RowsOnPage <= 0) {
        return 0;
    }
    // What is left from the page's first record, at most a page: a page beyond the last one (the
    // records have shrunk since it was chosen) holds nothing instead of rows past the array's end.
    const qint64 Left = qint64(P->RecordCount) - GetStartedRowOnPage(GridType);
    // With 120 records at 50 a page, page 3 starts at 100 and holds 20 rows; page 4 would start at
    // 150, leaving -30, which becomes 0.
    return int(std::clamp<qint64>(Left, 0, P->RowsOnPage));
}

int TPaginator::GetStartedRowOnPage(TGridType GridType) const {
    const TPagination* P = Pagination(GridType);
    if (!P) {
        return 0;
    }
    // Pages count from 1 and rows from 0: page 3 at 50 a page starts at row 100. A page below 1
    // would give a negative row and is raised to 0.
    return int(std::max<qint64>(0, (qint64(P->CurrentPage) - 1) * P->RowsOnPage));
}

int TPaginator::GetFinalRowOnPage(TGridType GridType) const {
    if (!Pagination(GridType)) {
        return 0;
    }
    return GetStartedRowOnPage(GridType) + GetRowOnPageCount(GridType);
}

void TPaginator::SetRowOnPageCount(TGridType GridType, int FRowOnPage) {
    TPagination* P = Pagination(GridType);
    if (!P || GridType != GetActivePaginationGridType()) {
        return;
    }
    P->RowsOnPage = FRowOnPage;
    const int PageCount = GetPageCount(GridType);
    // Longer pages can mean fewer of them: 101 records, page 3, going from 50 to 100 rows leaves 2
    // pages, so the page falls back to 2.
    if (PageCount < P->CurrentPage) {
        P->CurrentPage = PageCount;
    }
    FHost->SetPageBarCurrentPage(P->CurrentPage);
}

void TPaginator::SetCountRows(TGridType GridType, int FRowCount) {
    TPagination* P = Pagination(GridType);
    if (P && GridType == GetActivePaginationGridType()) {
        // The current page is not adjusted here, so it may lie past the new end until a page is
        // chosen again.
        P->RecordCount = FRowCount;
    }
}

void TPaginator::SetPreviousPage(TGridType GridType, int Page) {
    if (TPagination* P = Pagination(GridType)) {
        P->PreviousPage = Page;
    }
}

bool TPaginator::IsTurnPages(TGridType GridType) const {
    const TPagination* P = Pagination(GridType);
    return P && P->CurrentPage != P->PreviousPage;
}

void TPaginator::BeginPage(TGridType GridType) {
    TPagination* P = Pagination(GridType);
    if (!P) {
        return;
    }
    // Equal numbers make IsTurnPages false, so the refresh counts as a new one and not as a turned
    // page.
    P->CurrentPage = 1;
    P->PreviousPage = 1;
    FHost->RefreshOrAddQueueGrid(GridType);
}

void TPaginator::GoToPage(TGridType GridType, int PageNumber) {
    TPagination* P = Pagination(GridType);
    if (!P) {
        return;
    }
    // Must come before the page changes, since IsTurnPages compares the two. Asking for the page
    // already in view leaves them equal.
    P->PreviousPage = P->CurrentPage;
    P->CurrentPage = std::clamp(PageNumber, 1, GetPageCount(GridType));
    FHost->RefreshGrid(GridType);
}

void TPaginator::NextPage(TGridType GridType) {
    TPagination* P = Pagination(GridType);
    if (!P) {
        return;
    }
    P->PreviousPage = P->CurrentPage;
    // On the last page nothing moves, yet the grid is still refreshed below.
    if (P->CurrentPage < GetPageCount(GridType)) {
        ++P->CurrentPage;
    }
    FHost->RefreshGrid(GridType);
}

void TPaginator::PrevPage(TGridType GridType) {
    TPagination* P = Pagination(GridType);
    if (!P) {
        return;
    }
    P->PreviousPage = P->CurrentPage;
    if (P->CurrentPage > 1) {
        --P->CurrentPage;
    }
    FHost->RefreshGrid(GridType);
}

void TPaginator::ResetPages() {
    // Record counts and rows per page stay, and no refresh is asked for.
    for (auto& [GridType, P] : PaginationList) {
        P.CurrentPage = 1;
        P.PreviousPage = 1;
    }
}

TGridType TPaginator::GetActivePaginationGridType() const {
    TGridType Result = sPositions;
    switch (FHost->MainTabIndex()) {
    case 0:
        return sRegistration;
    case 1:
        return sOnline;
    case 2:
        return sTrade;
    case 3:
        // The account report wins when both report panels claim to be active.
        for (TGridType GridType : {sReportTrade, sReportAccount}) {
            if (FHost->IsSubPageActive(GridType)) {
                Result = GridType;
            }
        }
        return Result;
    case 5:
        // The later panel of the list wins.
        for (TGridType GridType : {sCoverage, sCoveragePositions, sCoverageHedgePositions}) {
            if (FHost->IsSubPageActive(GridType)) {
                Result = GridType;
            }
        }
        return Result;
    default:
        return Result;
    }
}

QString TPaginator::GetPageOnPages() const {
    const TGridType GridType = GetActivePaginationGridType();
    const TPagination* P = Pagination(GridType);
    if (!P) {
        return QString();
    }
    return FormatPageLabel(cMFPage, P->CurrentPage, std::max(1, GetPageCount(GridType)), true);
}

QString FormatPageLabel(const QString& Word, int N, int M, bool WordFirst) {
    const QString Number = QString::number(N);
    const QString Count = QString::number(M);
    if (CurrLang == QLatin1String("en")) {
        return Word + u' ' + Number + u' ' + cFrom + u' ' + Count;
    }
    if (WordFirst) {
        return Word + u' ' + Number + u' ' + cMFOf + u' ' + Count;
    }
    return Number + u' ' + cMFOf + u' ' + Count + u' ' + Word.toLower();
}
