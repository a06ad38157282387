#pragma once

// The account report window: one account's history for a chosen period. A general report mixes
// closed trades, balance operations and option deals; four more tabs show each kind alone and the
// executed pending orders. Download asks the server for the account's lists (2011, 2016, 2024); the
// answers fill the model and the window redraws its active tab from the model, never from the
// answers. The window keeps the account's ID and the rows' operation IDs, never model pointers.
// Main thread only.

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "windows/WindowClasses.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class IMainForm;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;
class TStringGrid;
namespace Structure {
class TDeal;
class TDeposit;
class TTrader;
} // namespace Structure
struct TOptionDeal;

// One data row of the general report: the operation's ID and kind.
struct TOperationData {
    enum : std::uint8_t { otClosedTrade = 1, otBalance = 2, otOptionDeal = 4 };
    int ID = 0;
    std::uint8_t OperationType = 0;
};

// The main window's actions the report's menus run (ANewOperation, ModifyOperationAct,
// DeleteOperationAct, ARecoverToPosition) and the export of a tab; an opener that is not set
// leaves its item disabled.
struct TOperationsOpeners {
    std::function<void(int TraderID)> NewOperation;
    std::function<void(int DealID)> ModifyOperation;
    std::function<void(int DealID)> DeleteOperation;
    std::function<void(int DealID)> RecoverToPosition;
    // The HTML (false) or XLSX (true) export of a grid.
    std::function<void(TStringGrid* Grid, bool Xlsx)> Export;
};

class TOperationsForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    enum TTab { tGeneral = 0, tTrade = 1, tOptions = 2, tDeposit = 3, tExecuted = 4 };

    TOperationsForm(QWidget* AOwner, IMainForm& Main, int TraderID, TOperationsOpeners Openers = {});
    ~TOperationsForm() override;

    int TraderID() const { return FTraderID; }
    bool IsTradeInMoney() const { return FIsTradeInMoney; }

    void RefreshOnMessage(int messCode) override;
    void Refresh() { RefreshOnMessage(113); }
    void ViewPanel();
    void InitLang();
    // The language changed while the window is open: captions, headings, tabs and period texts
    // follow it; the columns, the period chosen and the rows drawn stay.
    void ChangeLanguage();
    void LockForm() override;
    void UnLockForm() override;
    void LoadBtnClick();
    void CmbBxperiodChange();
    // Redraws the active tab from the model (nothing before the first Download).
    void ShowReport();
    void SetActiveTab(int Tab);
    int ActiveTab() const;

    // The row's closed trade on the trade or general tab: the row's own data, whatever the column
    // order; -1 when the row holds none.
    int DealIDOfRow(TStringGrid* Grid, int Row) const;
    // The current row's closed trade of the active tab (general report or trade operations).
    int CurrentDealID() const;
    // The option deal of a row of the option-deals grid or of the general report; -1 when none.
    int OptionDealIDOfRow(TStringGrid* Grid, int Row) const;

    // The popups' item rules for the current row.
    void PPGeneralReportPopup();
    void PPhistoryOperationsPopup();
    void OptionDealsPopup();
    void ActionUpdate(TStringGrid* Grid);

    // Menu commands.
    void AddOptionClick();
    void ModifyOptionClick(TStringGrid* Grid);
    void DeleteOptionClick(TStringGrid* Grid);
    void RecoverToPositionClick(TStringGrid* Grid);
    void SetProfitMode(bool Pips);

    // The profile sections: "SetingsHistoryPosition" and the grids' layouts.
    void SaveSettingHistoryPositionGrid(TOptionsSection& Profile);
    void LoadSettingHistoryPositionGrid(const TOptionsSection* Profile);

    // --- Controls ---
    QTabBar* ReportTab = nullptr;
    QStackedWidget* Panels = nullptr;
    QLabel* DateLbl = nullptr;
    QComboBox* CmbBxperiod = nullptr;
    QPushButton *LoadBtn = nullptr, *ReportButton = nullptr, *ReportXLSXBtn = nullptr, *CancelBtn = nullptr;
    TStringGrid *GeneralReportGrd = nullptr, *HistoryOperationGrd = nullptr, *OptionDealsGrd = nullptr,
                *DepositsGrd = nullptr, *ExecutedOrdersGrd = nullptr;
    QMenu *PPGeneralReport = nullptr, *PPhistoryOperations = nullptr, *OptionDealsPop = nullptr,
          *PPDeposit = nullptr, *PPExecutedOrders = nullptr;
    // The row items of the menus (each menu has its own, they run the same commands).
    struct TMenuItems {
        QAction *NewOperation = nullptr, *ModifyOperation = nullptr, *DeleteOperation = nullptr,
                *Recover = nullptr, *AddOption = nullptr, *ModifyOption = nullptr, *DeleteOption = nullptr,
                *Separator = nullptr, *Profit = nullptr, *Pips = nullptr, *Money = nullptr, *Columns = nullptr,
                *AutoArrange = nullptr, *ExportHtml = nullptr, *ExportXlsx = nullptr;
    };
    TMenuItems GeneralItems, TradeItems, OptionItems, DepositItems, ExecutedItems;

    // --- State the grids and tests read ---
    TDateTime StartDate = 0, EndDate = 0;
    std::vector<TOperationData> OperationsData;
    TProfit ShowProfit{true, false};
    TShowResult ShowResult;
    TSettings Settings;
    int WholeCount = 0, BuyCount = 0, SellCount = 0, ProfitableCount = 0, LossableCount = 0;
    double WholeProfit = 0, WholeLoss = 0, EndProfit = 0, PriceMax = 0, DDMax = 0, MostProfitable = 0,
           MostLossable = 0;
    // Asks for a date range ("Choose"); default: the period date dialog.
    TPeriodDialog PeriodDialog;

    // --- Fills (OperationsGrids.cpp) ---
    void BuildGridColumns();
    void FillTradeOperationsGrid();
    int FillDepositsGrid();
    int FillExecutedOrdersGrid();
    void FillOptionDealsGrid();
    void FillGeneralReport();
    void AddGeneralReportTotalsRow();
    void AddOptionDealsTotalsRow();
    int CountDeals() const;
    int CountDeposits() const;
    int CountExecutedOrders() const;
    int CountOperations() const;

protected:
    void closeEvent(QCloseEvent* Event) override;
    // Esc ends the window here without a close event: what the profile keeps is written here too.
    void done(int Result) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    // The window's place, its grids' columns and the trade settings into the profile, once.
    void KeepInProfile();
    void FormCreate();
    void GridHead();
    void BuildMenus();
    void CreatePopupMenu();
    void FillMenu(QMenu* Menu, TMenuItems& Items, TStringGrid* Grid, bool RowItems, bool OptionItems, bool Profit);
    void ColumnClick(TStringGrid* Grid, QAction* Item);
    void AutoSize(TStringGrid* Grid);
    // The totals row merged again from the first column in view, keeping its coloured sums.
    void RemergeTotalsRow(TStringGrid* Grid);
    TStringGrid* GridOfTab(int Tab) const;
    TGridType GridTypeOf(const TStringGrid* Grid) const;
    void ResetStatistics();
    void WriteDealRow(TStringGrid* Grid, const Structure::TDeal& Deal, TGridType GridType, int Row);
    void DealStatistics(double Profit);
    void AddDealRow(const Structure::TDeal& Deal, bool& Written);
    void AddOptionDealRow(const TOptionDeal& Deal, bool& Written);
    void AddDepositRow(const Structure::TDeposit& Deposit, bool& Written);
    void LoadSettingsGeneralReportGrid(const TOptionsSection* Profile);
    // The grids' layouts and the trade settings into the profile.
    void SaveLayouts(TOptionsSection& Profile);
    void HideTradeCommission();
    Structure::TTrader* Trader() const;
    // The account is gone: the window closes with a notice instead of waiting for ever.
    bool CloseWhenAccountGone();

    IMainForm& FMain;
    TOperationsOpeners FOpeners;
    int FTraderID = -1;
    bool FIsTradeInMoney = false;
    bool FIsLoadButtonClick = false;
    bool FClosing = false;
    bool FKept = false;
    QStringList FGeneralReportColumnHeaders; // "caption=id;alignment" (0 left, 1 right)
    double FSumProfit = 0, FCurrentDD = 0;
};

// The one report window; none when it is closed.
extern QPointer<TOperationsForm> OperationsForm;

// AClientOperation: the report of the account, when it is in the main filter. Shown modelessly
// under local paging, modally otherwise (without blocking the caller). None without the account.
TOperationsForm* ShowOperationsForm(QWidget* Owner, IMainForm& Main, int TraderID, TOperationsOpeners Openers);
