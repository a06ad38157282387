// The open trading dialogs as the window's language reaches them: the new captions after a language
// change.

#include "main/Main.h"

#include "trading/dialogs/NewPendingOrder.h"
#include "trading/dialogs/clBuyOption.h"

#include <QAction>

void TMainForm::TradingDialogsInitLang() {
    if (NewPendingOrderForm)
        NewPendingOrderForm->InitLang();
    if (BuyOptionFrm)
        BuyOptionFrm->InitLang();
}
