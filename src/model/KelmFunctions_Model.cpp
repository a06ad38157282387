/*
 * Decides whether an account may open one more order. The checks run in a fixed order, and the
 * first to fail puts its caption, with the account ID filled in, into Reason.
 */
#include "model/KelmFunctions_Model.h"

#include "ClientLayer/Captions.h"
#include "model/Structure.h"

namespace {
QString WithAccount(const QString& Caption, int ID) {
    QString Text = Caption;
    return Text.replace(QStringLiteral("%s"), QString::number(ID));
}
} // namespace

bool CanOpenOrder(const Structure::TTrader* Trader, QString& Reason) {
    // Cleared first, so a null account is refused with an empty Reason.
    Reason.clear();
    if (!Trader) {
        return false;
    }
    if (!Trader->TradePermission) {
        Reason = WithAccount(cMOFTradingForbidden, Trader->ID());
        return false;
    }
    if (Trader->Equity() < Trader->MinDeposit) {
        Reason = WithAccount(cMOFEquityLessDeposit, Trader->ID());
        return false;
    }
    // Open positions and pending orders share one limit: with OrderLevel 10, 7 positions and 3
    // pending orders already refuse the next.
    if (Trader->Positions->Count() + Trader->PendingOrders->Count() >= Trader->OrderLevel) {
        Reason = WithAccount(cMOFMaxOrdersAccount, Trader->ID());
        return false;
    }
    return true;
}
