#pragma once

// TReportsPage: the reports tab of the main window: the account report (each account's sums over a
// period, with a search box), the trade report (the closed deals of a group in a period) and the
// group report (each group's sums). The page builds their grids and download buttons into the holders
// of the tab's sub-page bar, and owns their filter bars and records, the downloads with their busy
// indicators, the grids' events and popups, the rebuilds the refresh engine and the sort thread
// ask for, and the status-bar totals. The row writers are grids/ReportGridFill.
//
// ReportsPage.cpp the controls, the filter combos, the downloads and the search; ReportsPage_Grids.cpp
// the rebuilds, the totals and the grids' events.

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TFilterComboBox;
class TPageContext;
class TPaginator;
class TServerPaginator;
class TSortManager;
class TStringGrid;
struct TSortedRows;
namespace Structure {
class TDeal;
}

class TReportsPage : public QObject {
    Q_OBJECT
public:
    // The filter records of the reports, which the shell reads from and writes to the profile, and
    // the search fields the account report shares with the account tabs.
    struct TRecords {
        TFilterReportTrade& FilterReportTrade;
        TFilterReportAccount& FilterReportAccount;
        TFilterReportGroup& FilterReportGroup;
        TProfit& ProfitReportTrade;
        TFilterSearchFields& FilterSearchFields;
    };
    // What the page asks of the shell: the tab and its sub-page bar, the paging, the busy indicator,
    // and the account tabs' search boxes, whose look the report's search box shares. Report: the
    // place in the bar (0 trade, 1 account, 2 group).
    struct TShell {
        // --- the tab and its bar ---
        std::function<bool()> IsTabShown;
        // The Tag of the report's button in the bar: 1 for the chosen report.
        std::function<int&(int Report)> SubPageTag;
        // The tab's panel shown, its sub-pages not chosen hidden.
        std::function<void()> ShowTab;
        // The report's button chosen and its page and tool panel shown in place of the others.
        std::function<void(int Report)> SwitchToSubPage;
        // --- paging ---
        std::function<TSortManager*()> SortManager;
        std::function<TServerPaginator*()> ServerPaging;
        std::function<TPaginator*()> Paginator;
        std::function<TGridType()> GridTypeInView;
        std::function<void(bool IsAutomatic)> UpdateAutomaticSort;
        std::function<void(TGridType GridType)> SetFilters;
        // The page bar over the grid; none: the page bar hidden.
        std::function<void(TStringGrid* Grid)> ShowPaginatorOnGrid;
        // The page bar back to a single page.
        std::function<void()> ResetPageCount;
        // The counter at the left of the page bar.
        std::function<void(const QString& Text)> SetAccountsCountText;
        // The rebuilds wait while a filter list is open.
        std::function<void()> EnterStopRefreshGrid, ExitStopRefreshGrid;
        // --- the busy indicator and its retry notice ---
        std::function<void(int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout)> ShowPreloader;
        std::function<void()> ShowNotification;
        // --- search boxes ---
        std::function<void(QLineEdit* Edit)> ShowSearchPlaceholder;
        std::function<void(QLineEdit* Edit)> ClearSearchPlaceholder;
        std::function<bool(const QLineEdit* Edit)> IsSearchPlaceholderShown;
        // The account of the grid's row becomes the current account.
        std::function<void(TStringGrid* Grid, int ARow)> SelectCurrentUserInGrid;
    };
    // The sub-page holders of the tab the page builds its grids and buttons into, in bar order
    // (trade, account, group), and the tab's tool holder, which grows to hold the filter rows.
    struct THolders {
        QWidget* Pages[3] = {};
        QWidget* ToolPanels[3] = {};
        QWidget* ToolHolder = nullptr;
    };
    // The shell's popups of the report grids and the actions their items run; after the menus exist.
    struct TLinks {
        QMenu *ReportAccountPopup = nullptr, *ReportTradePopup = nullptr;
        // The trade report popup's profit submenu and its two items.
        QMenu* ProfitReportTradeMenuItem = nullptr;
        QAction *ProfitinMoneyReportTradeMenuItem = nullptr, *ProfitInPipsReportTradeMenuItem = nullptr;
        QAction *AClientOperation = nullptr, *ARecoverToPosition = nullptr, *ARecoverAssets = nullptr,
                *AReportModifyOperation = nullptr;
        // The account tabs' menu of the fields a search looks in.
        QMenu* SearchFilterFieldsPopup = nullptr;
    };

    TReportsPage(TPageContext& Context, TRecords Records, TShell Shell, QObject* Parent = nullptr);
    ~TReportsPage() override;

    // Time-outs of the downloads' busy indicators.
    static constexpr int cAccountAndTradeTimeoutMs = 210000, cGroupTimeoutMs = 120000;

    TFilterReportTrade& FilterReportTrade;
    TFilterReportAccount& FilterReportAccount;
    TFilterReportGroup& FilterReportGroup;
    TProfit& ProfitReportTrade;
    TFilterSearchFields& FilterSearchFields;
    // The group report's sums arrived since its last download.
    bool IsGroupReportsLoaded = false;

    // --- controls ---
    // The three grids and download buttons into the holders.
    void CreateControls(const THolders& Holders);
    // The filter bars, the search box, and the grids' and popups' events; after the menus exist.
    void Create(const TLinks& Links);
    TStringGrid* ReportTradeGrid() const { return FReportTradeGrid; }
    TStringGrid* ReportAccountGrid() const { return FReportAccountGrid; }
    TStringGrid* ReportGroupGrid() const { return FReportGroupGrid; }
    QPushButton *ReportTradeDownloadButton = nullptr, *ReportAccountDownloadButton = nullptr,
                *ReportGroupDownloadButton = nullptr;
    TFilterComboBox *ReportAccountGroupsCmb = nullptr, *ReportAccountTypeCmb = nullptr,
                    *ReportAccountTypeTradeGroupsCmb = nullptr, *ReportAccountPeriodCmb = nullptr;
    TFilterComboBox *ReportTradeGroupsCmb = nullptr, *ReportTradeGroupTypeCmb = nullptr,
                    *ReportTradeTypeTradeCmb = nullptr, *ReportTradeConditionsCmb = nullptr,
                    *ReportTradeDateCmb = nullptr;
    TFilterComboBox *ReportGroupTypeCmb = nullptr, *ReportGroupPeriodCmb = nullptr;
    // The labels of the two trade-type lists, shown with them.
    QLabel *ReportTradeTypeTradeLbl = nullptr, *ReportAccountGroupTypeTradeLbl = nullptr;
    QLineEdit* SearchInReportEdt = nullptr;
    QPushButton* SearchInReportBtn = nullptr;
    QToolButton *ClearSearchReportBtn = nullptr, *ReportSearchFilterFields = nullptr;
    QAction* ClientOperationsReportAccountMenuItem = nullptr;
    QAction *ReportModifyOperation = nullptr, *RecoverToPosition = nullptr, *RecoverAssets = nullptr;

    // The trimmed keyword the account report is filtered by; empty: none.
    QString ReportAccountSearchKey;
    // Asks for a date range ("Choose" of a period combo); true on OK. Default: the period dialog.
    std::function<bool(TDateTime& StartDate, TDateTime& EndDate)> PeriodDialog;
    // Opens the operation editor for a deal; none until that dialog exists.
    std::function<void(const TDealParams& Params)> ShowChangeOperation;

    // --- page buttons and filters ---
    void ReportAccountButtonPnlClick();
    void ReportTradeButtonPnlClick();
    void ReportGroupButtonPnlClick();
    // Showing the tab: the chosen report (the trade report the first time) and its button's handler.
    void ViewReportsTab();
    // Kind 0 trade, 1 account, 2 group: the page's combos from its filter record.
    void FillReportFilterControls(int Kind);
    // Start-up: every combo filled and at its first item.
    void FillFilterCombos();
    // The trade report's group combo as its text (the decoder asks for the next part by it).
    QString ReportTradeGroupsCmbText() const;
    // The trade-type list of the report and its label shown or hidden (the server's main settings
    // say whether it trades in money).
    void SetReportTypeTradeVisible(TReportPage Page, bool Visible);
    // The report's tool panel laid out again now, not at the next turn of the event loop: its
    // filter rows close up over a hidden list or make room for a shown one.
    void LayOutToolPanel(TReportPage Page);

    // --- downloads ---
    void ReportAccountDownloadButtonClick();
    void ReportTradeDownloadButtonClick();
    void ReportGroupDownloadButtonClick();

    // --- account report search ---
    void SearchInReportChange();
    void SearchInReportBtnClick();
    void ClearSearchReportBtnClick();
    void ReportSearchFilterFieldsClick();

    // --- rebuilds (ReportsPage_Grids.cpp) ---
    void RefreshReportAccountGrid();
    void RefreshReportTradeGrid();
    void RefreshReportGroupGrid();
    // The rows of a sorted page into the account or trade report.
    void FillSortedGrid(const TSortedRows& Rows);
    void RefreshStatusBarPanelForReportTrade();
    // A lost link: the trade report's rows go with the data behind them, and its totals with them.
    void ForgetReportTrade();
    void RefreshStatusBarPanelForReportGroup();
    // The profit switch of the trade report: exactly one of the two is set (money at start).
    bool ReportTradeProfitInMoney() const;
    bool ReportTradeProfitInPips() const;
    void SetReportTradeProfit(bool InMoney);
    double GetProfitDeals(const std::vector<Structure::TDeal*>& Deals) const;
    static double GetVolumeDeals(const std::vector<Structure::TDeal*>& Deals);

    // --- the grids' events (ReportsPage_Grids.cpp) ---
    void ReportGridHeadClick(TStringGrid* Grid, int ACol);
    void ReportAccountGridDblClickCell(int ARow);
    void ReportAccountPopupPopup();
    void ReportTradeGridCellChanging(int OldRow, int NewRow);
    void RememberReportTradeDeal(int ARow);
    void ReportTradePopupPopup(int ARow);
    void ProfitReportTradeMenuItemClick();
    void ProfitinMoneyReportTradeMenuItemClick(QAction* Item);
    void AReportModifyOperationExecute();
    // A "Number" cell of the trade report as an integer; -1 when it is not one.
    int DealIDOfRow(int ARow) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateFilterBars();
    void CreateSearchControls();
    void HookGrids();
    void HookPopups();
    // A choice in a report's filter combo.
    void FilterChange(TFilterComboBox* Combo);
    // The period rule of the account and trade reports.
    void ReportPeriodChange(TFilterComboBox* Combo, TGridType GridType, TFilterReportAccount* Account,
                            TFilterReportTrade* Trade);
    void ReportGroupPeriodChange();
    bool AskPeriod(TDateTime& Start, TDateTime& End);
    TDateTime ServerNow() const;
    // The report's request was refused or its answer never came: the page is usable again.
    void EndDownload(TMainControl Button, bool ShowRetry);
    // The page's requests end their wait on a refusal here, before the window's handler.
    TRequestAnswerHandler ReportAnswerHandler(TMainControl Button);
    // The report of that place in the bar (0 trade, 1 account, 2 group) is in view.
    bool IsReportShown(int Report) const;
    TPageContext& FContext;
    TShell FShell;
    TLinks FLinks;
    THolders FHolders;
    TStringGrid *FReportTradeGrid = nullptr, *FReportAccountGrid = nullptr, *FReportGroupGrid = nullptr;
    int FRightClickRow = -1;
    // The profit and volume of every deal of the trade report under local paging, not of the page.
    double FReportTradeProfit = 0, FReportTradeVolume = 0;
};
