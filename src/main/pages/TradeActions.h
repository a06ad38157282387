#pragma once

// TTradeActions: the main window's trade actions and what each opens, in one table
// (TradeActions.cpp): the new market order for the selected account, the new pending order, the
// recovery of positions and of a closed operation, and the current positions pane's openers. An
// action whose dialog does not exist yet stays disabled; its dialog's module enables it here.

#include <QObject>

#include <memory>

class ITradeHost;
class QAction;
class TMainForm;

class TTradeActions : public QObject {
    Q_OBJECT
public:
    explicit TTradeActions(TMainForm& Main);
    ~TTradeActions() override;

    // Connects every action of the table and the pane's openers; before the rights are applied.
    void Create();

    // --- Handlers ---
    // ANewMarketOrder: the new order window for the selected account.
    void ANewMarketOrderExecute();
    // Frees a window left from before; refuses offline or for an account that may not trade; the
    // symbol of the right-clicked row of the current positions pane, if any; the window, modally.
    void ShowNewMarketOrderForm();
    // The new pending order, the option purchase and the position recovery.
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
    // Listed among the open windows while it lives: going offline closes it (unless it waits).
    void TrackOpenWindow(QWidget* Form, const QString& Class);

    TMainForm& MF;
    std::unique_ptr<ITradeHost> FHost;
};
