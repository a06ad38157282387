#pragma once

// TTradeActions: the main window's trade actions and what each opens, in one table
// (TradeActions.cpp): the new market order for the selected account, the new pending order, the
// option purchase, the recovery of positions and of a closed operation, the account editor, the
// deposit operations and the coverage settings, and what the current positions pane and the
// coverage page open for a position or a pending order. An action whose dialog does not exist yet
// stays disabled; its dialog's module enables it here.
//
// It works over the pages' context; the window hands it its application-menu actions, typed, the
// open-window list and a look at the current positions pane's right-clicked row.

#include <QObject>

#include <functional>
#include <memory>

class ITradeHost;
class QAction;
class QString;
class QWidget;
class TOpenedWindows;
class TPageContext;
namespace Structure {
class TSymbol;
class TTrader;
} // namespace Structure

class TTradeActions : public QObject {
    Q_OBJECT
public:
    // Opened: the list of open windows going offline closes (unless they wait).
    TTradeActions(TPageContext& Context, TOpenedWindows& Opened, QObject* Parent);
    ~TTradeActions() override;

    // The application menu's actions the table connects; none: that action is left alone.
    struct TActions {
        QAction *ANewMarketOrder = nullptr, *ANewPendingOrder = nullptr, *BuyOptionAct = nullptr,
                *ARecoverAssets = nullptr, *ARecoverToPosition = nullptr, *ANewAccount = nullptr,
                *AEditClient = nullptr, *AInoutDeposit = nullptr, *ChangeDepositAct = nullptr,
                *DeleteDepositAct = nullptr, *AChangeStrategy = nullptr, *AEditHedgeSymbols = nullptr;
    };
    // The current positions pane's row the manager right-clicked, for the new order of Trader: its
    // symbol (none without such a row) and the pane's order index.
    using TClickedRow = std::function<Structure::TSymbol*(const Structure::TTrader& Trader, int& OrderIndex)>;

    // Connects every action of the table; before the rights are applied.
    void Create(const TActions& Actions, TClickedRow ClickedRow);

    // --- Handlers ---
    // ANewMarketOrder: the new order window for the selected account.
    void ANewMarketOrderExecute();
    // Frees a window left from before; refuses offline or for an account that may not trade; the
    // symbol of the right-clicked row of the current positions pane, if any; the window, modally.
    void ShowNewMarketOrderForm();
    // The new pending order for the selected account and symbol, the option purchase for the
    // selected account, and the position recovery.
    void ANewPendingOrderExecute();
    void BuyOptionActExecute();
    void ARecoverAssetsExecute();
    // ARecoverToPosition: the operation ID in the action's Tag, asked about, then request 1058.
    void ARecoverToPositionExecute();

    // "Modify" of a position or pending order row (current positions pane, coverage positions):
    // online and with the trade right, the change position or change pending order window.
    void ChangePositionOrOrder(int TraderID, int OrderID, bool IsPendingOrder);

    // CloseOrder: the close position window for a position, the deletion confirmation for a
    // pending order; with the trade right, online only.
    void CloseOrder(int TraderID, int OrderID, bool IsPendingOrder);
    // The account editor (new account, the selected account), the deposit operations window of the
    // selected account with its change and delete actions, and the coverage settings dialogs.
    void ANewAccountExecute();
    void AEditClientExecute();
    void AInoutDepositExecute();
    void ChangeDepositActExecute();
    void DeleteDepositActExecute();
    void AChangeStrategyExecute();
    void AEditHedgeSymbolsExecute();

    // The trade requests' view of the main window (made at first use, after the branding).
    ITradeHost& Host();

private:
    // A trading window's own view of the main window.
    std::unique_ptr<ITradeHost> TradeHost();
    // Listed among the open windows while it lives: going offline closes it (unless it waits).
    void TrackOpenWindow(QWidget* Form);

    TPageContext& Ctx;
    TOpenedWindows& FOpened;
    TActions FActions;
    TClickedRow FClickedRow;
    std::unique_ptr<ITradeHost> FHost;
};
