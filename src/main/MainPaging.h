#pragma once

// The main window's side of the paging and sorting objects: the local paginator, the sort
// manager and the server paginator call back into the window through this host. It is a separate
// object because the window's own LocalPagination flag and preloader calls share the hosts' names.

#include "grids/SortThread.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"

class TMainForm;

class TMainPagingHost : public IPaginatorHost, public ISortHost, public IServerPaginatorHost {
public:
    explicit TMainPagingHost(TMainForm& Main) : FMain(Main) {}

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
    TMainForm& FMain;
};
