#pragma once

// TMainPaging: the main window's local and server paging and its background sort.
//
// It owns the page bar of the footer, the local paginator, the sort manager (with its sort thread)
// and the server paginator, puts the pages' filter controls into the server paginator's entries and
// switches the paging mode. The shell wires what it needs of the window (THooks) and hands it the
// pages and widgets it works on (TLinks).
//
// The paginators and the sort manager call back through TMainPagingHost, a separate object because
// the session's LocalPagination flag and the window's preloader calls share the hosts' names.

#include "grids/SortThread.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class IMainForm;
class QLabel;
class QPushButton;
class QWidget;
class TAccountPages;
class TCoveragePage;
class TKELMNavigation;
class TPageContext;
class TReportsPage;
class TStringGrid;
struct TProfileFilters;
class TMainPaging;

class TMainPagingHost : public IPaginatorHost, public ISortHost, public IServerPaginatorHost {
public:
    explicit TMainPagingHost(TMainPaging& Paging) : FPaging(Paging) {}

    // IPaginatorHost
    int MainTabIndex() override;
    bool IsSubPageActive(TGridType GridType) override;
    void SetPageBarCurrentPage(int Page) override;
    void RefreshOrAddQueueGrid(TGridType GridType) override;
    void RefreshGrid(TGridType GridType) override;

    // ISortHost
    void FillSortedGrid(const TSortedRows& Rows) override;
    bool LocalPagination() override;
    TStringGrid* SortableGrid(TGridType GridType) override;
    bool IsProfitInMoney(TGridType GridType) override;
    QString CountLinesText() override;
    TGridType GridTypeOnActiveTab() override;
    void SetPageCount(int PageCount) override;
    void SetAccountsCountText(const QString& Text) override;
    void ShowSortPreloader() override;
    void HidePreloader() override;
    void ServerPaginatorSort(int ACol) override;
    void ReplayMessage(TBaseMessage& Mess) override;

    // IServerPaginatorHost
    TServerRequests* Server() override;
    bool IsConnected() override;
    TRequestAnswerHandler AnswerHandler() override;
    bool IsAllowAutoConnection() override;
    void ShowNotification(const QString& Text) override;
    void OfferRetry() override;
    void ShowPreloader(int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) override;
    void SetPaginationLoaded() override;
    void SetPageBarCanChangePage(bool Value) override;
    void SetCountLinesText(const QString& Text) override;
    void SetDownloadButtonsVisible(bool Visible) override;
    void SetDownloadButtonsEnabled(bool Enabled) override;
    void SetSortIndicator(TGridType GridType, int Column, bool Descending) override;
    QString HeadCaption(TGridType GridType, int Column) override;
    bool IsInCurrency(TGridType GridType) override;
    Structure::TAdditionalParametersSet CoveragePositionsParameters() override;
    void ClearPagedPositions() override;
    void ClearGridRows(TGridType GridType) override;
    void ClearLoadedData() override;

private:
    TMainPaging& FPaging;
};

class TMainPaging : public QObject {
public:
    // The pages and widgets the paging works on; all exist when it is made.
    struct TLinks {
        TAccountPages& AccountPages;
        TReportsPage& ReportsPage;
        TCoveragePage& CoveragePage;
        // The profile's filter records the server pages are asked with.
        TProfileFilters& Filters;
        // The footer's panel the page bar goes into and that moves above the paged grid in view.
        QWidget* PaginatorPnl = nullptr;
        QLabel* AccountsCountLbl = nullptr;
        // The top bar's refresh button, shown under server paging, and the small busy indicator.
        QPushButton* UpdateBtn = nullptr;
        QLabel* SmallRoundProgress = nullptr;
    };
    // What the paging asks of the shell.
    struct THooks {
        std::function<int()> ActiveTab;
        // The grid type of the chosen page of the reports tab; sEmpty when none is chosen.
        std::function<TGridType()> ChosenReportGridType;
        std::function<void(int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout)> ShowPreloader;
        // The notice that offers to ask for a page again.
        std::function<void()> ShowNotification;
        // A message the sort held back, handed to the dispatcher again.
        std::function<void(TBaseMessage& Mess)> ReplayMessage;
        // A page was turned on the page bar (before the page is asked for).
        std::function<void()> PageTurned;
    };

    TMainPaging(TPageContext& Context, IMainForm& Session, TLinks Links, THooks Hooks);
    ~TMainPaging() override;

    // None after StopSortThread.
    TPaginator* Paginator() const;
    TSortManager* SortManager() const;
    TServerPaginator* ServerPaging() const;
    // True while the server paginator loads a page.
    bool IsServerPageLoading() const;
    // The Request buttons of the server-paged account and coverage pages.
    QList<QPushButton*> PagedDownloadButtons() const;
    TKELMNavigation* PaginationControl = nullptr;
    // The page bar above that grid.
    void ShowPaginatorOnGrid(TStringGrid* Grid);
    // The sort the next refresh causes shows the busy indicator (a user's click or filter).
    void UpdateAutomaticSort(bool IsAutomatic);
    // The filter controls of the pages into the server paginator's entries.
    void SetAllFilters();
    void SetFilters(TGridType GridType);
    // The sort thread ends, before the link and the model go; the paginators go with it.
    void StopSortThread();

    // The session's paging calls.
    void ChangePagination(bool Local, bool IsOnline);
    void CheckPaginationMode();
    void GoToPage(TGridType GridType, int Page);
    bool IsSortFinished();
    bool IsSortFinished(const TBaseMessage& Mess);
    // The data-processing mode "automatic": the paging follows the number of accounts.
    void AutoChangePagination();
    // The server's page of the grid in view again (the refresh button of the top bar).
    void UpdateBtnClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TMainPagingHost;
    struct TEngine;
    // The positions page's filter controls into the current entry of the server paginator.
    void SetCoveragePositionsFilters();

    TPageContext& FContext;
    IMainForm& FSession;
    TLinks FLinks;
    THooks FHooks;
    QWidget* PageBarHolder = nullptr; // the page bar centres itself in it
    std::unique_ptr<TEngine> FEngine;
};
