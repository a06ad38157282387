/*
 * Looks up what a change window acts on, by ID or name through the trade host, and builds the
 * order context its stops are counted from. A missing host, account or negative ID gives null, and
 * the lookups accept that null in turn, so Trader's result can go straight into Position or
 * PendingOrder. StopsContext joins the symbol, the account's group and the side into one context.
 * Nothing is kept between calls.
 */
#include "trading/windowparts/ChangeWindow.h"

#include "model/Structure.h"
#include "trading/rules/StopsCalculator.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeMoney.h"
#include "trading/windowparts/ChangeStops.h"

namespace ChangeWindow {

using namespace Structure;

TAccount ReadAccount(ITradeHost* Host, int TraderID) {
    TAccount A;
    if (const TTrader* T = Trader(Host, TraderID)) {
        A.IsTradingInMoney = TradeFunction::IsTraderTradingInMoney(T);
        if (const TGroup* G = T->Group.get())
            A.Currency = G->DepositCurrency;
    }
    return A;
}

TTrader* Trader(ITradeHost* Host, int TraderID) {
    return Host && TraderID >= 0 ? HostTrader(*Host, TraderID) : nullptr;
}

TSymbol* Symbol(ITradeHost* Host, const QString& SymbolName) {
    return Host ? HostSymbol(*Host, SymbolName) : nullptr;
}

TPendingOrder* PendingOrder(const TTrader* Trader, int OrderID) {
    return Trader && OrderID >= 0 ? Trader->PendingOrders->ByID(OrderID) : nullptr;
}

TPosition* Position(const TTrader* Trader, int PositionID) {
    return Trader && Trader->Positions && PositionID >= 0 ? Trader->Positions->ByID(PositionID) : nullptr;
}

// Default returns unchanged when the symbol is not found: SetItemSymbol passes its current digits,
// so 5 stays 5.
int SymbolDigits(ITradeHost* Host, const QString& SymbolName, int Default) {
    const TSymbol* S = Symbol(Host, SymbolName);
    return S ? S->Digits() : Default;
}

NewOrderChecks::TOrderContext StopsContext(ITradeHost* Host, int TraderID, const QString& SymbolName,
                                           NewOrderChecks::TNewOrderType Type, int Koef, int Digits,
                                           double Open, double Lots, double* DepositRate) {
    const TSymbol* S = Symbol(Host, SymbolName);
    NewOrderChecks::TOrderContext O = TChangeStops::BaseContext(Type, S, Koef, Digits, Open, Lots);
    const TTrader* T = Trader(Host, TraderID);
    const TradeMoney::TProfitRates Rates = TradeMoney::GetProfitRates(
        S, T ? T->Group.get() : nullptr, Koef > 0 ? TradeFunction::cSideBuy : TradeFunction::cSideSell);
    // Without the rates a money amount has no price: by profit stays unavailable.
    O.RatesKnown = Rates.Known;
    // With unknown rates ProfitRate stays as BaseContext left it.
    if (O.RatesKnown)
        O.Calc.ProfitRate = Rates.ProfitRate;
    // Independent of RatesKnown: the caller's variable is overwritten whenever symbol, account and
    // group are all there.
    if (DepositRate && S && T && T->Group)
        *DepositRate = Rates.DepositRate;
    return O;
}

} // namespace ChangeWindow
