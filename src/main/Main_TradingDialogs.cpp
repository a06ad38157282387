// The open trading dialogs as the window's switches and language reach them: the option purchase
// closed when options go off, the new captions after a language change.

#include "main/Main.h"

#include "trading/dialogs/NewPendingOrder.h"
#include "trading/dialogs/clBuyOption.h"

#include <QAction>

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
