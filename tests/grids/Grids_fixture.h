#pragma once

// Shared set-up of the grid fill, paging and sort tests: the application object, a main window
// that records what the paginator and the sort manager ask of it, and an event pump.

#include "grids/SortThread.h"
#include "grids/mrPaginator.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

void EnsureGridsApplication();
// As a fixture's first base: the application object exists before the fixture's members (a grid,
// a console session, which would make a windowless one).
struct TGridsApplication {
    TGridsApplication() { EnsureGridsApplication(); }
};
// Runs the main thread's events until Done holds or the time is up; returns Done().
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 20000);

// The main window as the paginator and the sort manager see it.
class TRecordingHost : public IPaginatorHost, public ISortHost {
public:
    // IPaginatorHost
    int MainTabIndex() override { return TabIndex; }
    bool IsSubPageActive(TGridType GridType) override;
    void SetPageBarCurrentPage(int Page) override { PageBarPage = Page; }
    void RefreshOrAddQueueGrid(TGridType GridType) override;
    void RefreshGrid(TGridType GridType) override;
    // ISortHost
    void FillSortedGrid(const TSortedRows& Rows) override;
    bool LocalPagination() override { return IsLocalPagination; }
    TStringGrid* SortableGrid(TGridType GridType) override;
    bool IsProfitInMoney(TGridType) override { return ProfitInMoney; }
    QString CountLinesText() override { return CountLines; }
    TGridType GridTypeOnActiveTab() override { return ActiveTabGrid; }
    void SetPageCount(int PageCount) override { PageBarCount = PageCount; }
    void SetAccountsCountText(const QString& Text) override { AccountsCount = Text; }
    void ShowSortPreloader() override;
    void HidePreloader() override;
    void ServerPaginatorSort(int ACol) override;
    void ReplayMessage(TBaseMessage& Mess) override;

    int TabIndex = 0;
    std::vector<TGridType> ActivePanels;
    bool IsLocalPagination = true;
    bool ProfitInMoney = true;
    QString CountLines = QStringLiteral("50");
    TGridType ActiveTabGrid = sRegistration;
    std::map<TGridType, TStringGrid*> Grids;
    // Runs inside each fill, on the main thread (the fill routines resolve IDs there).
    std::function<void(const TSortedRows&)> OnFill;
    std::function<void()> OnShowPreloader;

    int PageBarPage = 0;
    int PageBarCount = 0;
    QString AccountsCount;
    QStringList Calls;
    std::vector<TSortedRows> Fills;
};
