#pragma once

// TPositionsPane: the current positions pane below the account list of the trade tab. It shows the
// open positions, pending orders and option positions of the account chosen in the trade grid
// (CurrentTraderID), keeps them live with the quotes, and owns what the manager does in it: the
// "Modify" and "Close" action cells, the right-click menu rebuilt at every opening with the view
// settings (profit as money or points, option expiry, additional parameters, automatic widths), the
// hover images and hints, and the lookups from a row to the position or order it shows.
//
// The rows keep IDs, never model objects; every action looks its object up again and does nothing
// when it is gone. The actions open the trading dialogs through Openers; an opener that is not set
// leaves its cells and menu items disabled, so no click looks live that does nothing.
//
// The pane builds its widgets (the panel, its head with the fold button and the account's title,
// the grid and its menus); the window places the panel and wires what the pane reaches outside
// itself (Shell): the application menu's actions, the refresh by message code, the server page of
// positions and the coverage accounts page.
//
// PositionsPane.cpp creation, fills and quotes; PositionsPane_Grid.cpp clicks, hover and lookups;
// PositionsPane_Menu.cpp the right-click menu and the view settings.

#include "ClientLayer/KelmTypes.h"
#include "main/pages/PageContext.h"

#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;
class TPositionsGridFill;
class TStringGrid;
namespace Structure {
class TPendingOrder;
class TPosition;
class TSymbol;
class TTrader;
} // namespace Structure

class TPositionsPane : public QObject {
    Q_OBJECT
public:
    // The profile's records of the pane's view settings. The window keeps them with the profile's
    // other choices and loads and saves them; the pane reads and changes them in place.
    struct TViewRecords {
        TProfit& Profit;
        bool& OptionExpirationCloseDate;
        bool& OptionExpirationRemainedTime;
        std::uint16_t& AdditionalParameters0;
    };
    // Parent: the window; its look-ups by name (the saved layouts, the options-only switch) find
    // the pane's items among its children.
    TPositionsPane(TPageContext& Context, TViewRecords Records, QObject* Parent);
    ~TPositionsPane() override;

    // What the pane reaches outside itself; the window sets it before Create.
    struct TShell {
        // The application menu's actions: the new market order's (the popup's item follows its
        // visibility, which the rights set), and the two the popup's items run.
        QAction *NewMarketOrder = nullptr, *BuyOption = nullptr, *CloseOption = nullptr;
        // The grids of a message code follow a change of the view settings.
        std::function<void(int Code)> RefreshOnMessage;
        // The server page of positions and pending orders (server paging).
        std::function<const std::vector<TPageItem>&()> PaginationPositions;
        // The coverage accounts page shows that account's coverage positions; none: no rows.
        std::function<void(const Structure::TTrader* Account)> ShowHedgeAssets;
    } Shell;

    // What the trading dialogs open from the pane, by IDs. Each is empty until its dialog exists.
    struct TOpeners {
        // "Modify": the position or pending order (ChangePositionOrOrder).
        std::function<void(int TraderID, int OrderID, bool IsPendingOrder)> ChangePositionOrOrder;
        // "Close": the position, or the pending order's deletion (CloseOrder).
        std::function<void(int TraderID, int OrderID, bool IsPendingOrder)> CloseOrder;
        // "Close" of an option position: its early close (CloseOptionPosition).
        std::function<void(int TraderID, int OptionPositionID)> CloseOptionPosition;
        // The menu's new market order for the account (ANewMarketOrder).
        std::function<void(int TraderID)> NewMarketOrder;
    } Openers;

    // Builds the panel (the head with its fold button, the grid) and the grid's popup with its
    // "Columns" submenu; the window places the panel in the trade tab.
    QWidget* CreateControls(QWidget* Parent);
    // Wires the grid, its popup items and the account's title once the window's menus exist.
    void Create();
    TStringGrid* Grid() const { return CurrentPositionsGrid; }
    // The pane's root: folding the pane hides it.
    QWidget* CurrentPositionsPanel = nullptr;
    // The head: the fold button, with the account's title after its caption.
    QPushButton* JvImgBtnHideTerminal = nullptr;
    TStringGrid* CurrentPositionsGrid = nullptr;
    TPositionsGridFill* Fill() const { return FFill.get(); }
    QLabel* CurrentTradeLbl = nullptr;
    // The account's title stands after the pane head's own caption, never over it.
    void PlaceTitle();

    // --- Fills ---
    // The rebuild of grid type sPositions: the rows of the current account, or none.
    void DrawCurrentPositionsGrid();
    // The rebuild of grid type sHedgeAssets: the current account's coverage positions.
    // The rows in the order of the head's sort column, when one is chosen.
    void SortRows();
    void DrawHedgeAssetsGrid();
    // A quote batch moved these symbols: the rows in view follow.
    void RefreshOnQuote(const QSet<QString>& Symbols);
    // The account whose rows the grid shows; -1 none.
    int ShownTraderID() const;
    // The option rows of the shown account on SymbolName (on any symbol when it is empty) formatted
    // again from the model and the server time: current price, profit, close state, remaining time.
    // Returns the rows.
    int UpdateOptionPositions(const QString& SymbolName);
    // The server time moved: the remaining times count down and a stop time passed shows.
    void RefreshOptionsTime() { UpdateOptionPositions(QString()); }

    // --- View settings (kept in the profile's filter records) ---
    bool ProfitInMoney() const;
    bool ProfitInPips() const;
    std::uint16_t CurrentPositionsAdditionalParams() const;
    bool OptionExpirationCloseDate() const;
    bool OptionExpirationRemainedTime() const;
    bool CurrentPositionsAutoArrange = true;

    // --- Grid handlers (PositionsPane_Grid.cpp) ---
    void CurrentPositionsGridClickCell(int ARow, int ACol);
    void CurrentPositionsGridDblClickCell(int ARow, int ACol);
    void CurrentPositionsGridRightClickCell(int ARow, int ACol);
    // (-1, -1): the mouse left the grid.
    void CurrentPositionsGridMouseMove(int ACol, int ARow);
    // The row is a pending order its account still holds: its close deletes it.
    bool IsHeldPendingOrderRow(int ARow) const;
    QPoint FCurrentOrdersCell{-1, -1};
    int FCurrentOrderIndex = -1;
    // For a new order of Trader: the symbol of the row right-clicked last (none without one); when
    // that row is still the selected one, FCurrentOrderIndex is taken from it again.
    Structure::TSymbol* ClickedRowSymbol(const Structure::TTrader& Trader);
    QPoint FCurrentPositionsGridOldHighlightedCell{-1, -1};

    // --- Lookups ---
    // For each caption the selected row's text under the first column of that caption.
    static QStringList GetSelectedRowInfo(const QStringList& Headers, TStringGrid* Grid);
    // Index in the account's positions (AOrderType 0) or pending orders (1) of the selected row;
    // -1 without account, number or type.
    int GetSelectedOrderIndex(TStringGrid* Grid, int TraderID, int& AOrderType) const;
    int GetSelectedPositionIndex(TStringGrid* Grid, int TraderID) const;
    int GetSelectedPendingOrderIndex(TStringGrid* Grid, int TraderID) const;
    // The same in the server page of positions (PaginationPositions).
    int GetOrderIndexServerPagination(TStringGrid* Grid, int& AOrderType) const;
    int GetPositionIndexServerPagination(TStringGrid* Grid) const;
    int GetPendingOrderIndexServerPagination(TStringGrid* Grid) const;
    static bool IsExistOrderType(const QString& OrderType);
    static bool IsExistPendingOperationType(const QString& OperationType);
    // Data rows of the pane's grid; -1 when none. A stop-limit order is found as an order, never
    // as a position.
    int GetRowPosition(int PositionID) const;
    int GetRowPosition(const QString& SymbolName) const;
    int GetRowPendingOrder(int OrderID) const;
    // Any grid: the first row whose cell under Header is Number and which is a position
    // (OrderType 0) or an option position (2); -1 when none.
    static int GetRowByNumber(int Number, TStringGrid* Grid, const QString& Header, int OrderType);
    // The option position of the selected row; -1 when it shows none.
    int GetSelectedOptionID() const;

    // --- Menu (PositionsPane_Menu.cpp) ---
    // Rebuilds the popup from the selected row, the connection and the rights of this moment.
    void CurrentPositionsPopupPopup();
    bool IsVisiblePositionMenuItem(const Structure::TPosition* CurrentPosition) const;
    bool IsVisibleOrderMenuItem(const Structure::TPendingOrder* CurrentOrder) const;
    void EditOrderPopupClick();
    void DelOrderPopupClick();
    void ProfitPopupClick(bool InPips);
    void OptionExpirationPopupClick(QAction* Item);
    // "Option expiration" opens: its two items ticked from the view settings.
    void OptionExpirationMenuClick();
    void AdditionalParametersSubMenuItemClick(QAction* Item);
    void CurrentPositionsAutosizePopupClick();
    QMenu* CurrentPositionsPopup = nullptr;
    // The popup's "Columns" submenu (the window's column handling fills its ticks).
    QMenu* CurrentPositionsColumsPopup = nullptr;
    QMenu *ProfitMenu = nullptr, *OptionExpirationMenu = nullptr, *AdditionalParametersMenu = nullptr;
    QAction *NewMarketOrderItem = nullptr, *CloseOptionItem = nullptr, *NewOrderSeparator = nullptr,
            *EditPositionItem = nullptr, *ClosePositionItem = nullptr, *EditOrderItem = nullptr,
            *DeleteOrderItem = nullptr, *ProfitInMoneyItem = nullptr, *ProfitInPipsItem = nullptr,
            *CloseDateItem = nullptr, *RemainedTimeItem = nullptr, *AutoArrangeItem = nullptr;
    // The item that carries the main window's buy option action.
    QAction* BuyOptionItem = nullptr;

private:
    // The fill's context from the view settings, the openers and the clock; the account too unless
    // KeepAccount.
    void PushContext(bool KeepAccount);
    // The view settings changed: the rows in view at once, the grids of that message code queued.
    void ViewChanged(int Code);
    // The selected row's object of the shown account, looked up again; false when it is gone.
    bool SelectedOrder(int& TraderID, int& OrderID, bool& IsPendingOrder) const;
    bool IsLiveActionCell(int ACol, int ARow) const;
    void CreateMenuItems();
    TPageContext& Ctx;
    TViewRecords FRecords;
    std::unique_ptr<TPositionsGridFill> FFill;
};
