#pragma once

// TCoveragePage: the coverage pages of the risk-management tab: coverage accounts (each account's
// profit, coverage profit and result, with the chosen account's coverage positions below), coverage
// symbols (whose fill and search the symbols page keeps), coverage positions (the coverage
// positions of every account) and positions (the positions and pending orders of every account).
// The page owns their filter combos and Request buttons, the page buttons' handlers, the fills of
// its three account-wide grids, their quote updates, the profit display (money or points) of its
// grids, the change of an account's hedge strategy, the status-bar totals of the two position pages
// and the positions page's right-click menu.
//
// Rows keep IDs, never model objects. The positions page's "Modify" and "Close" cells and menu items
// open the trading dialogs through Openers; an opener that is not set leaves them disabled.
//
// The page builds its grids, the accounts page's folding pane of coverage positions, its filter
// bars and Request buttons into the holders of the coverage tab's sub-page bar the shell hands it;
// the shell wires what the page reaches outside itself (THooks, every one set), hands over its
// grid menus' items (TLinks) and reads the grids back for its sub-page records. The symbols page
// fills and searches the coverage symbols grid built here.
//
// CoveragePage.cpp controls, filters and page buttons; CoveragePage_Fill.cpp rebuilds, quotes and
// totals; CoveragePage_Menu.cpp the popups, the profit display and the hedge strategy.

#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class QWidget;
class TCoverageGridFill;
class TCoveragePositionsGridFill;
class TCoveragePositionsTotals;
class TFilterComboBox;
class TPageContext;
class TServerPaginator;
class TSortManager;
class TStringGrid;
struct TSortedRows;
namespace Structure {
class TTrader;
}

class TCoveragePage : public QObject {
    Q_OBJECT
public:
    // The page's sub-pages, in bar order.
    enum TSubPageIndex : int { cpAccounts = 0, cpSymbols = 1, cpHedgePositions = 2, cpPositions = 3 };

    // The profile's records of the coverage pages. The shell keeps them with the profile's other
    // choices and loads and saves them; the page reads and changes them in place.
    struct TRecords {
        TFilterHedge& FilterHedge;
        TFilterHedgeSymbols& FilterHedgeSymbols;
        TFilterCoverageHedgePositions& FilterCoverageHedgePositions;
        TFilterCoveragePositions& FilterCoveragePositions;
        // Money or points: the accounts, the chosen account's coverage positions, the coverage
        // positions page and the positions page.
        TProfit &ProfitHedge, &ProfitHedgeAssets, &ProfitCoveragePositions, &ProfitPositions;
        // The positions page's option expiry display.
        bool &CoverageOptionExpirationCloseDate, &CoverageOptionExpirationRemainedTime;
        // The positions page's extra-parameter columns (bit i for column i).
        std::uint16_t& AdditionalParameters35;
    };

    // What the page asks of the shell.
    struct THooks {
        // The coverage tab is the one in view.
        std::function<bool()> IsTabShown;
        // Switching to a sub-page: the bar's marks first, its page and tool panel shown after.
        std::function<void(int SubPage)> BeginSubPageSwitch;
        std::function<void(int SubPage)> ShowSubPagePanel;
        std::function<void(bool IsAutomatic)> UpdateAutomaticSort;
        std::function<TSortManager*()> SortManager;
        // None under local paging before the first server page.
        std::function<TServerPaginator*()> ServerPaging;
        // The page bar under a paged grid; none hides it.
        std::function<void(TStringGrid* Grid)> ShowPaginatorOnGrid;
        // A server-paged grid's filters sent with its next page.
        std::function<void(TGridType GridType)> SetFilters;
        std::function<void()> HidePreloader;
        // While a filter list is open, the refresh engine leaves the grids alone.
        std::function<void()> EnterStopRefreshGrid;
        std::function<void()> ExitStopRefreshGrid;
        std::function<void(int Code)> RefreshOnMessage;
        std::function<void(int Panel, const QString& Text)> SetStatusPanelText;
        // The coverage tab's tool strip grows to two rows for the pages with many filters.
        std::function<void(int Height)> SetToolStripHeight;
        // The trade tab's line under its positions pane shows while this page's pane is unfolded.
        std::function<void(bool Visible)> ShowBottomBorder;
        // The paged grids' counter at the left of their page bar.
        std::function<void(const QString& Text)> SetAccountsCountText;
        // The symbols page's counter of the coverage symbols.
        std::function<void(const QString& Text)> SetHedgeSymbolsCountText;
        // The account pages' "rows per page" label for the grid in view, their download of the
        // page in view, and their choice of a custom period.
        std::function<void(TGridType GridType)> ShowRowsPerPage;
        std::function<void()> DowloadBtnClick;
        std::function<bool(TDateTime& StartDate, TDateTime& EndDate)> PeriodDialog;
        // The risk desk's filter bars (kinds 4, 5 and 6) share the tab's tool strip.
        std::function<void(int Kind)> FillRiskDeskFilterControls;
    };

    // The holders of the four sub-pages in the coverage tab's bar (cpAccounts .. cpPositions): each
    // page with a vertical box layout, each tool panel with a row layout.
    struct THolders {
        struct TSubPage {
            QWidget *Page = nullptr, *ToolPanel = nullptr;
        };
        std::array<TSubPage, 4> SubPages;
    };
    // What the shell hands over once its grid menus and actions exist.
    struct TLinks {
        // A grid's "Profit" submenu and its money and points items; in the order sCoverage,
        // sHedgeAssets, sCoverageHedgePositions, sCoveragePositions.
        struct TProfitItems {
            QMenu* Menu = nullptr;
            QAction *Money = nullptr, *Points = nullptr;
        };
        std::array<TProfitItems, 4> ProfitMenus;
        // The accounts grid's popup, its "Change strategy" item, and the window's actions it runs.
        QMenu* CoveragePop = nullptr;
        QAction *ChangeStrategyMI = nullptr, *AChangeClientGroup = nullptr, *AChangeStrategy = nullptr;
        // The positions page's popup and its "Auto arrange", before which the page's items go.
        QMenu* CoveragePositionsPopup = nullptr;
        QAction* AutoSizeCoveragePositionsMI = nullptr;
    };

    TCoveragePage(TPageContext& Context, TRecords Records, THooks Hooks, QObject* Parent = nullptr);
    ~TCoveragePage() override;

    TFilterHedge& FilterHedge;
    TFilterHedgeSymbols& FilterHedgeSymbols;
    TFilterCoverageHedgePositions& FilterCoverageHedgePositions;
    TFilterCoveragePositions& FilterCoveragePositions;

    // What the trading dialogs open from the positions page, by IDs; each is empty until its
    // dialog exists.
    struct TOpeners {
        std::function<void(int TraderID, int OrderID, bool IsPendingOrder)> ChangePositionOrOrder;
        std::function<void(int TraderID, int OrderID, bool IsPendingOrder)> ClosePositionOrDeletePendingOrder;
    } Openers;

    // The grids, the folding pane, the filter bars and Request buttons, built into the holders.
    void CreateControls(const THolders& Holders);
    // The grids' fills and events and the popups' items; once the window's grid menus exist.
    void Create(const TLinks& Links);
    TStringGrid* CoverageGrd() const { return FCoverageGrd; }
    TStringGrid* HedgeSymbolsGrid() const { return FHedgeSymbolsGrid; }
    TStringGrid* CoverageHedgePositionsGrd() const { return FCoverageHedgePositionsGrd; }
    TStringGrid* CoveragePositionsGrd() const { return FCoveragePositionsGrd; }
    // The accounts page's pane of the chosen account's coverage positions, under its grid.
    QSplitter* HedgeSplitter() const { return FHedgeSplitter; }
    QWidget* HedgeAssetsPanel() const { return FHedgeAssetsPanel; }
    TStringGrid* HedgeAssetsGrid() const { return FHedgeAssetsGrid; }
    QPushButton* HideHedgeAssetsPanel() const { return FHideHedgeAssetsPanel; }
    QPushButton* UnhideHedgeAssetsPanel() const { return FUnhideHedgeAssetsPanel; }
    TCoverageGridFill* CoverageFill() const { return FCoverageFill.get(); }
    TCoveragePositionsGridFill* PositionsFill() const { return FPositionsFill.get(); }
    TCoveragePositionsGridFill* HedgePositionsFill() const { return FHedgePositionsFill.get(); }

    // --- Filter controls (CoveragePage.cpp) ---
    TFilterComboBox *CoverageGroupsCmb = nullptr, *CoverageGroupTypeCmb = nullptr,
                    *CoverageDepositCmb = nullptr, *CoverageCoveredCmb = nullptr,
                    *CoverageMoneyOutedCmb = nullptr, *CoverageProfitableCmb = nullptr;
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
    // Kind 0 no coverage, 1 market coverage, for TraderID (-1: the current account).
    void ChangeHedgeStrategy(int Kind, int TraderID = -1);
    static bool IsServerReadyForTrader(bool IsServerConnected, const Structure::TTrader* Trader);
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
    // (-1, -1): the mouse left the grid.
    void CoveragePositionsGrdMouseMove(int ACol, int ARow);
    // The action cell under the mouse last time.
    QPoint FCoveragePositionsGrdOldHighlightedCell{-1, -1};
    // The coverage positions pane of the accounts page: folded to its bar and back.
    void HideHedgeAssetsButtonClick();
    void UnHideHedgeAssetsButtonClick();
    void HedgeSplitterMoved();
    // Its title names the account whose coverage positions it shows.
    void ShowHedgeAssetsTitle();
    // Money mode colours each profit by its sign; points stay black.
    void ColourHedgeAssetsProfits();

private:
    void CreateGrids();
    void CreateFilterControls();
    void WireFilterCombos();
    void HookGrids();
    void CreateMenuItems();
    // After the common steps of a page button.
    void ShowRowsLabel(TGridType GridType);
    TDateTime ServerNow() const;
    TPageContext& Ctx;
    TRecords FRecords;
    THooks FHooks;
    THolders FHolders;
    TLinks FLinks;
    TStringGrid *FCoverageGrd = nullptr, *FHedgeSymbolsGrid = nullptr, *FCoverageHedgePositionsGrd = nullptr,
                *FCoveragePositionsGrd = nullptr, *FHedgeAssetsGrid = nullptr;
    QSplitter* FHedgeSplitter = nullptr;
    QWidget* FHedgeAssetsPanel = nullptr;
    QPushButton *FHideHedgeAssetsPanel = nullptr, *FUnhideHedgeAssetsPanel = nullptr;
    std::unique_ptr<TCoverageGridFill> FCoverageFill;
    std::unique_ptr<TCoveragePositionsGridFill> FPositionsFill, FHedgePositionsFill;
    std::unique_ptr<TCoveragePositionsTotals> FTotals; // of FilteredPositions, at every quote batch
    // The items behind the IDs of the last sort request of each position grid, in its order.
    QHash<int, QVector<TPageItem>> FSortItems;
    QList<QAction*> FDynamicItems; // the positions popup's items of the last opening
};
