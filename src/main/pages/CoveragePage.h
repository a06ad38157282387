#pragma once

// TCoveragePage: the coverage pages of the risk-management tab: coverage accounts (each account's
// profit, coverage profit and result, with the chosen account's coverage positions below), coverage
// symbols (whose grid and search the symbols page keeps), coverage positions (the coverage
// positions of every account) and positions (the positions and pending orders of every account).
// The page owns their filter combos and Request buttons, the page buttons' handlers, the fills of
// its three account-wide grids, their quote updates, the profit display (money or points) of its
// grids, the change of an account's hedge strategy, the status-bar totals of the two position pages
// and the positions page's right-click menu.
//
// Rows keep IDs, never model objects. The positions page's "Modify" and "Close" cells and menu items
// open the trading dialogs through Openers; an opener that is not set leaves them disabled.
//
// CoveragePage.cpp controls, filters and page buttons; CoveragePage_Fill.cpp rebuilds, quotes and
// totals; CoveragePage_Menu.cpp the popups, the profit display and the hedge strategy.

#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class TCoverageGridFill;
class TCoveragePositionsGridFill;
class TCoveragePositionsTotals;
class TFilterComboBox;
class TMainForm;
class TServerInterAction;
class TStringGrid;
struct TSortedRows;
struct TProfit;
namespace Structure {
class TTrader;
}

class TCoveragePage : public QObject {
    Q_OBJECT
public:
    explicit TCoveragePage(TMainForm& Main);
    ~TCoveragePage() override;

    TMainForm& MF;

    // What the trading dialogs open from the positions page, by IDs; each is empty until its
    // dialog exists.
    struct TOpeners {
        std::function<void(int TraderID, int OrderID, bool IsPendingOrder)> ChangePositionOrOrder;
        std::function<void(int TraderID, int OrderID, bool IsPendingOrder)> ClosePositionOrDeletePendingOrder;
    } Openers;

    // The filter combos, the Request buttons, the grids' hooks and the popups' items; once the
    // window's controls, grid menus and rights controls exist.
    void CreateControls();
    TCoverageGridFill* CoverageFill() const { return FCoverageFill.get(); }
    TCoveragePositionsGridFill* PositionsFill() const { return FPositionsFill.get(); }
    TCoveragePositionsGridFill* HedgePositionsFill() const { return FHedgePositionsFill.get(); }

    // --- Filter controls (CoveragePage.cpp) ---
    TFilterComboBox *CoverageGroupsCmb = nullptr, *CoverageGroupTypeCmb = nullptr, *CoverageDepositCmb = nullptr,
                    *CoverageCoveredCmb = nullptr, *CoverageMoneyOutedCmb = nullptr, *CoverageProfitableCmb = nullptr;
    TFilterComboBox* HedgeSymbolsGroupCmbx = nullptr;
    TFilterComboBox* CoverageHedgePositionsGroupCmbx = nullptr;
    TFilterComboBox *CoveragePositionsGroupCmbx = nullptr, *CoveragePositionsGroupTypeCmb = nullptr,
                    *CoveragePositionsSymbolCmbx = nullptr, *CoveragePositionsTypeCmbx = nullptr,
                    *CoveragePositionsDataCmb = nullptr;
    QPushButton *CoverageAccountsDowloadBtn = nullptr, *CoverageHedgePositionsDownloadBtn = nullptr,
                *CoveragePositionsDownloadBtn = nullptr;
    // Start-up: the combos filled, each at its first item.
    void FillFilterCombos();
    // One page's controls from its filter record: 0 accounts, 1 symbols, 2 coverage positions,
    // 3 positions; any other kind does nothing.
    void FillCoverageFilterControls(int Kind);
    // The page's combos into its filter record, before a rebuild.
    void ReadFilterControls(TGridType GridType);

    // --- Page buttons (CoveragePage.cpp) ---
    void CoverageAccountsButtonPnlClick();
    void CoverageSymbolsButtonPnlClick();
    void CoverageHedgePositionsButtonPnlClick();
    void CoveragePositionsButtonPnlClick();
    // A click on a head of one of the three grids: local paging sorts here, server paging asks
    // the server for the page in that order.
    void GridHeadClick(TGridType GridType, int ACol);

    // --- Fills, quotes and totals (CoveragePage_Fill.cpp) ---
    void RefreshCoverageGrid();
    void RefreshCoverageHedgePositionsGrid();
    void RefreshCoveragePositionsGrid();
    // The sort thread's rows of one of the three grids.
    void FillSortedGrid(const TSortedRows& Rows);
    // A quote batch moved these symbols: the rows in view of the page shown follow, and the totals
    // of the position pages under local paging.
    void RefreshOnQuote(const QSet<QString>& Symbols);
    // The rebuild of grid type sHedgeAssets, for the account the positions pane chose (none: no
    // rows): its coverage positions, their colours, the title and the head's sort.
    void ShowHedgeAssets(const Structure::TTrader* Account);
    // The orders of the position page last rebuilt that passed its filters.
    QVector<TPageItem> FilteredPositions;
    void CalcCoveragePositions(bool IsInCurrency);
    void FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume);
    static QString SummaryLineText(double TotalProfit, double TotalVolume);
    bool IsPageShown(TGridType GridType) const;

    // --- Profit display, popups and the hedge strategy (CoveragePage_Menu.cpp) ---
    // The money flag of a grid's pair (sCoverage, sHedgeAssets, sCoverageHedgePositions,
    // sCoveragePositions).
    bool IsProfitInMoney(TGridType GridType) const;
    TProfit& ProfitPair(TGridType GridType);
    // A child of a "Profit" item was clicked: the pair set by its caption, then re-sorted and refreshed.
    void ProfitChildClick(TGridType GridType, QAction* Item);
    // The "Profit" item opened: its children ticked from the pair.
    void ProfitParentClick(TGridType GridType);
    QMenu* ProfitMenu(TGridType GridType) const;
    // Kind 0 no coverage, 1 market coverage, for the current account.
    void ChangeHedgeStrategy(int Kind);
    static bool IsServerReadyForTrader(TServerInterAction* Server, const Structure::TTrader* Trader);
    void ChangeStrategyMIClick();
    QMenu* ChangeStrategyMenu = nullptr;
    QAction *NoCoverageMI = nullptr, *MarketCoverageMI = nullptr;
    // The positions page's popup, rebuilt at every opening.
    void CoveragePositionsPopupPopup();
    QAction *ChangePositionOrOrderMI = nullptr, *ClosePositionOrOrderMI = nullptr;
    // The coverage positions grid's selected row: its object when it is a position (or pending
    // order) of its account; ID -1 when it is none.
    TPageItem SelectedPositionsItem() const;
    // The account of that row of the coverage accounts grid becomes the current one; the hedge
    // assets below follow.
    void ChooseCoverageAccount(int ARow);
    void CoveragePositionsGrdClickCell(int ARow, int ACol);
    void CoveragePositionsGrdDblClickCell(int ARow, int ACol);
    // The coverage positions pane of the accounts page: folded to its bar and back.
    void HideHedgeAssetsButtonClick();
    void UnHideHedgeAssetsButtonClick();
    void HedgeSplitterMoved();
    // Its title names the account whose coverage positions it shows.
    void ShowHedgeAssetsTitle();
    // Money mode colours each profit by its sign; points stay black.
    void ColourHedgeAssetsProfits();

private:
    void CreateFilterControls();
    void WireFilterCombos();
    void HookGrids();
    void CreateMenuItems();
    // After the common steps of a page button.
    void ShowRowsLabel(TGridType GridType);
    std::unique_ptr<TCoverageGridFill> FCoverageFill;
    std::unique_ptr<TCoveragePositionsGridFill> FPositionsFill, FHedgePositionsFill;
    std::unique_ptr<TCoveragePositionsTotals> FTotals; // of FilteredPositions, at every quote batch
    // The items behind the IDs of the last sort request of each position grid, in its order.
    QHash<int, QVector<TPageItem>> FSortItems;
    QList<QAction*> FDynamicItems; // the positions popup's items of the last opening
};
