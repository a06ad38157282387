#pragma once

// TReportsPage: the reports tab of the main window: the account report (each account's sums over a
// period, with a search box), the trade report (the closed deals of a group in a period) and the
// group report (each group's sums). The page owns their filter bars, the downloads with their busy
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
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TFilterComboBox;
class TMainForm;
class TPageButton;
class TStringGrid;
struct TSortedRows;
namespace Structure {
class TDeal;
}

class TReportsPage : public QObject {
    Q_OBJECT
public:
    explicit TReportsPage(TMainForm& Main);
    ~TReportsPage() override;

    TMainForm& MF;

    // Time-outs of the downloads' busy indicators.
    static constexpr int cAccountAndTradeTimeoutMs = 210000, cGroupTimeoutMs = 120000;

    // --- controls (made by CreateControls once the window's tabs exist) ---
    TFilterComboBox *ReportAccountGroupsCmb = nullptr, *ReportAccountTypeCmb = nullptr,
                    *ReportAccountTypeTradeGroupsCmb = nullptr, *ReportAccountPeriodCmb = nullptr;
    TFilterComboBox *ReportTradeGroupsCmb = nullptr, *ReportTradeGroupTypeCmb = nullptr,
                    *ReportTradeTypeTradeCmb = nullptr, *ReportTradeConditionsCmb = nullptr,
                    *ReportTradeDateCmb = nullptr;
    TFilterComboBox *ReportGroupTypeCmb = nullptr, *ReportGroupPeriodCmb = nullptr;
    QLineEdit* SearchInReportEdt = nullptr;
    QPushButton* SearchInReportBtn = nullptr;
    QToolButton *ClearSearchReportBtn = nullptr, *ReportSearchFilterFields = nullptr;
    QAction* ClientOperationsReportAccountMenuItem = nullptr;
    QAction *ReportModifyOperation = nullptr, *RecoverToPosition = nullptr, *RecoverAssets = nullptr;
    void CreateControls();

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
    void ReportGroupGridRawCompare(int ACol, int Row1, int Row2, int& Res);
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
    TPageButton* Button(int Index) const;
    // The report of that place in the bar (0 trade, 1 account, 2 group) is in view.
    bool IsReportShown(int Report) const;
    int FRightClickRow = -1;
    // The profit and volume of every deal of the trade report under local paging, not of the page.
    double FReportTradeProfit = 0, FReportTradeVolume = 0;
};
