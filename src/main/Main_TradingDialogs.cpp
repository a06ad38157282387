// The openers of the trading dialogs that the trade actions (pages/TradeActions.cpp) run: the new
// pending order, the option purchase and the position recovery.

#include "main/Main.h"

#include "connections/BrokerSettings.h"
#include "trading/TradeHost.h"
#include "trading/dialogs/NewPendingOrder.h"
#include "trading/dialogs/RecoverPositions.h"
#include "trading/dialogs/clBuyOption.h"

#include <QAction>

// The trading windows' way to the model, the link and the notices.
std::unique_ptr<ITradeHost> TMainForm::TradeHost() {
    return std::make_unique<TMainFormTradeHost>(
        *this, [this] { return FPageContext->CurrentTraderID(); }, BrokerSettings().About.UseStopLevel);
}

void TMainForm::ANewPendingOrderExecute() {
    if (!Data || !Data->MainFilter()->GetTraderByID(FPageContext->CurrentTraderID()))
        return;
    ShowNewPendingOrderForm(this, *this, TradeHost(), FPageContext->CurrentTraderID(), SelectedSymbol());
}

void TMainForm::BuyOptionActExecute() {
    if (FPageContext->CurrentTraderID() == -1)
        return;
    CallBuyOptionForm(this, *this, TradeHost(), FPageContext->CurrentTraderID());
}

void TMainForm::ARecoverAssetsExecute() {
    ShowRecoverPositionsForm(this, *this);
}

void TMainForm::HideOptions() {
    if (BuyOptionFrm)
        BuyOptionFrm->close();
}

void TMainForm::TradingDialogsInitLang() {
    if (NewPendingOrderForm)
        NewPendingOrderForm->InitLang();
    if (BuyOptionFrm)
        BuyOptionFrm->InitLang();
}
