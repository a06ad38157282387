#pragma once

// Server paging: with many accounts the server filters, sorts and cuts the big tables into pages
// and the console asks for one page at a time. The server paginator keeps, for each of the eight
// server-paged grids, its page, page size, counts, sort column and direction, filters and search;
// builds the page request of the grid in view; and runs the load state (busy indicator, page bar,
// download buttons) until the answer's handler reports the page (EndLoad). A page asked for while
// another is on its way supersedes it: the late answer of the earlier one is dropped.

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class TServerRequests;

// What the server paginator needs of the main window. Main thread only.
class IServerPaginatorHost {
public:
    virtual ~IServerPaginatorHost() = default;
    // The connection object (none before the first connect) and whether it is connected.
    virtual TServerRequests* Server() = 0;
    virtual bool IsConnected() = 0;
    // TServerMessages.OnServerAnswer.
    virtual TRequestAnswerHandler AnswerHandler() = 0;
    virtual bool LocalPagination() = 0;
    // TConnections.IsAllowAutoConnection.
    virtual bool IsAllowAutoConnection() = 0;
    // A notification that hides itself.
    virtual void ShowNotification(const QString& Text) = 0;
    // The notice that offers to ask for the page in view again, for a page the server refused.
    virtual void OfferRetry() = 0;
    // The busy indicator: its time-out, the delay before it appears, what its time-out runs (none:
    // the main window's own notice, ShowNotification).
    virtual void ShowPreloader(int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) = 0;
    virtual void HidePreloader() = 0;
    virtual void SetPaginationLoaded() = 0; // IsPaginationLoaded := True
    virtual void SetPageBarCanChangePage(bool Value) = 0;
    virtual void SetPageBarCurrentPage(int Page) = 0;
    virtual void SetAccountsCountText(const QString& Text) = 0;
    virtual void SetCountLinesText(const QString& Text) = 0;
    // The six Download buttons of the account and coverage pages.
    virtual void SetDownloadButtonsVisible(bool Visible) = 0;
    // Those six and the two report Download buttons, then the search buttons.
    virtual void SetDownloadButtonsEnabled(bool Enabled) = 0;
    virtual void SetSortIndicator(TGridType GridType, int Column, bool Descending) = 0;
    // The grid's head caption of that column.
    virtual QString HeadCaption(TGridType GridType, int Column) = 0;
    // The profit-in-money switch of the coverage accounts and coverage hedge positions grids.
    virtual bool IsInCurrency(TGridType GridType) = 0;
    // The additional parameters the coverage positions grid shows.
    virtual Structure::TAdditionalParametersSet CoveragePositionsParameters() = 0;
    // Empties PaginationPositions and PaginationHedgePositions.
    virtual void ClearPagedPositions() = 0;
    // Empties the rows of that grid; for the two reports also their loaded flag.
    virtual void ClearGridRows(TGridType GridType) = 0;
    // Under server paging: drops a waiting sort, empties the closed deals and frees the accounts.
    virtual void ClearLoadedData() = 0;
};

class TServerPaginator : public IServerPaginator {
public:
    // Throws std::runtime_error "MF not created" without a main window.
    explicit TServerPaginator(IServerPaginatorHost* Host);

    // The entry of a server-paged grid; none for any other grid type.
    TPaginationSortSave* Entry(TGridType GridType);
    TPaginationSortSave* Current() { return Entry(FCurrentGridType); }

    bool ChanceGrid(TGridType GridType);
    int GetPageCount();
    int GetCurrentPage();
    int GetCurrentRowCount();
    int GetCurrentGridTraderCount();
    QString GetCurrentGridGroupName();
    QString GetPageOnPages();
    bool IsCheckVisibleStatus();
    void UpdateGrid(int ColumNumber);

    void GoToPage(int PageNumber, bool NeedSendMessage);
    void NextPage();
    void PrevPage();
    void SetRowCount(int RowCount, bool NeedSendMessage);
    void SetCurrentPage();
    void ResetPage();
    void ResetPaginationData();
    void SetDefaultPaginationSort(TGridType GridType);
    void ClearCurrentGrid();
    void ClearDataAndGrid();
    void StartLoad();
    void StartLoadWithoutRequest();
    void ChangeVisibleStatus(bool VisibleStatus);
    void ChangeEnabledStatus(bool EnabledStatus);
    bool IsDataLoading() const { return FIsDataLoading; }
    TTableName CurrentTableName() const { return FCurrentTableName; }

    // Filters, search and sort.
    void ChangeFiltr(TFiltrType FiltrType, const QVariant& Value);
    void ChangeFiltr(TFiltrType FiltrType, const TDateFilter& DateFilter);
    TDateFilter GetFiltr(TFiltrType FiltrType);
    void ChangeSearcFiltr(const TFilterSearchFields& FilterSearchFields, const QString& SearchString);
    void Sort(int ColumNumber);
    void UpdateSort();
    TPaginationSortParam SaveSortParam(int ColumNumber);

    // IServerPaginator
    void BeginPage(const std::vector<TGridType>& GridTypes) override;
    void SetRecordsCount(TGridType GridType, int RecordsCount) override;
    void SetFullRecordsCount(TGridType GridType, int FullRecordsCount) override;
    void SetCurrentPage(TGridType GridType, int PageNumber) override;
    void EndLoad(int Load) override;
    // Ends a load whose page will not come: the page bar and the entry go back to the page last
    // shown, the controls are enabled again and nothing waits any more.
    void CancelLoad(int Load) override;
    // Ends the load as CancelLoad does and offers the retry notice: a refused page is never just
    // an empty grid.
    void RefuseLoad(int Load) override;
    bool IsOtherLoad(int Load) override;
    int AccountPageLoad(int Kind) override;
    // The load running (0: none).
    int RunningLoad() const { return FIsDataLoading ? FRunningLoad : 0; }
    // Account pages asked for that have neither come nor been refused.
    int AccountPagesOnTheirWay() const { return int(FAccountPagesAsked->size()); }
    // The running load waited its whole time: no page asked for up to it will come any more.
    void GiveUpLoad();
    // The link went: no page asked for over it will come; the running load ends.
    void LinkLost();
    TGridType CurrentGridType() override { return FCurrentGridType; }
    // Runs Action with that grid's entry as the current one, without the page request a switch
    // sends, and restores the current grid (filters of pages not in view).
    void WithGrid(TGridType GridType, const std::function<void()>& Action);
    bool IsSkipMessage(Structure::TTrader* Trader) override;
    void SendMessage() override { SendPageRequest(); }
    void DeleteGroupFromFilter(const QString& GroupName) override;
    bool IsAutomaticallyLoadPage() override;

    // SendMessage with its result: false when the request could not be built.
    bool SendPageRequest();

private:
    IServerPaginatorHost* FHost;
    std::map<TGridType, TPaginationSortSave> PaginationList;
    TGridType FCurrentGridType = sRegistration;
    TTableName FCurrentTableName = tnRegistration;
    bool FIsDataLoading = false;
    int FRunningLoad = 0;
    int FLastLoad = 0;
    // Account pages asked for and not come yet, oldest first. The answer handler of a refused
    // request drops its own, so it is shared with the handlers.
    struct TAccountPageAsked {
        int Load;
        int Kind;
    };
    std::shared_ptr<std::deque<TAccountPageAsked>> FAccountPagesAsked =
        std::make_shared<std::deque<TAccountPageAsked>>();
    // The page the server last sent of each grid.
    std::map<TGridType, int> FShownPage;
};

// The search switches of the main window into an entry's search record.
void SetSearchSwitches(TSearcFilterServerPagination& Search, const TFilterSearchFields& Fields);

// The total caption of a server-paged grid ("Total accounts", "Total operations", "Total positions").
QString ServerPageTotalCaption(TGridType GridType);
