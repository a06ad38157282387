#pragma once

// Local paging: the whole array of a big grid is in memory and the grid shows one page of it. The
// paginator keeps each paged grid's page, rows per page, record count, previous page and saved
// sort state, and answers which slice of the sorted array the page in view holds. It draws
// nothing: the sort manager writes the slice, the main window's page bar shows the numbers.

#include "ClientLayer/KelmTypes.h"

#include <QString>

#include <map>

// What the paginator needs of the main window. Main thread only.
class IPaginatorHost {
public:
    virtual ~IPaginatorHost() = default;
    virtual int MainTabIndex() = 0;
    // The sub-page panel of that grid is the active one of its tab (its Tag is 1).
    virtual bool IsSubPageActive(TGridType GridType) = 0;
    virtual void SetPageBarCurrentPage(int Page) = 0;
    virtual void RefreshOrAddQueueGrid(TGridType GridType) = 0;
    virtual void RefreshGrid(TGridType GridType) = 0;
};

class TPaginator {
public:
    // Throws std::runtime_error "MF not created" without a main window.
    explicit TPaginator(IPaginatorHost* Host);

    // The entry of a paged grid; none for any other grid type.
    TPagination* Pagination(TGridType GridType);
    const TPagination* Pagination(TGridType GridType) const;

    // At least 1, also with no records or no rows per page.
    int GetPageCount(TGridType GridType) const;
    int GetRowOnPageCount(TGridType GridType) const;
    int GetStartedRowOnPage(TGridType GridType) const;
    // One past the last record of the page.
    int GetFinalRowOnPage(TGridType GridType) const;
    // Only for the paged grid in view.
    void SetRowOnPageCount(TGridType GridType, int FRowOnPage);
    void SetCountRows(TGridType GridType, int FRowCount);
    void SetPreviousPage(TGridType GridType, int Page);
    // The refresh in progress comes from a page change: show the rows in their last order.
    bool IsTurnPages(TGridType GridType) const;
    void BeginPage(TGridType GridType);
    void GoToPage(TGridType GridType, int PageNumber);
    void NextPage(TGridType GridType);
    void PrevPage(TGridType GridType);
    void ResetPages();
    // The paged grid in view; sPositions, which has no entry, when none is.
    TGridType GetActivePaginationGridType() const;
    QString GetPageOnPages() const;

private:
    IPaginatorHost* FHost;
    std::map<TGridType, TPagination> PaginationList;
};

// A counter caption: in English "Page 3 from 12"; in other languages "3 of 12 page", or with
// WordFirst "Page 3 of 12" (captions in the current language).
QString FormatPageLabel(const QString& Word, int N, int M, bool WordFirst);
