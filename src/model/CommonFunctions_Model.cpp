/*
 * Reads a flag of the account's group; a null account or group gives false.
 */
#include "model/CommonFunctions_Model.h"

#include "model/Structure.h"

bool IsTradingInMoney(const Structure::TTrader* Trader) {
    const Structure::TGroup* G = Trader ? Trader->Group.get() : nullptr;
    return G && G->TradingInMoney;
}
