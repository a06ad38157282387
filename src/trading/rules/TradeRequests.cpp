/*
 * Turns an order to open at the market, to place or change a pending order, or to close a position
 * into one queued server request or a refusal. The account, symbol, position and pending order are
 * looked up in the host's model at the call and checked, then copied into the request; the link is
 * tested last, just before the server call. Refusals end in a local Refuse lambda that shows a
 * notice if it has one, releases the waiting window and returns false. For copy trading,
 * TAutoTradingReport takes a ticket before the checks and delivers the refusal or the server's
 * answer under it.
 */
#include "trading/rules/TradeRequests.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "model/nlSymbolsList.h"
#include "trading/copytrading/AutoTradingAnswerSlot.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"

#include <cmath>

using namespace Structure;
using namespace TradeFunction;

namespace TradeRequests {

namespace {

constexpr int cRefusalNoticeMs = 3000;
constexpr int cNoConnectionNoticeMs = 5000;
// Why an order whose margin cannot be computed is not sent.
const QString cFixNoLeverage = QStringLiteral("The account's leverage is 0: the order's margin cannot be computed");
const QString cFixNoMargin = QStringLiteral("The order's margin cannot be computed");

// The reason an order's own margin cannot be trusted (a leverage of 0 or a figure that makes it 0 or
// not finite), or none. The money check would otherwise take the equity for the margin and pass it.
QString MarginRefusal(const TSymbol& Symbol, const TTrader& Account, std::uint8_t Side, double Volume) {
    if (Symbol.CalculationTypeID == ctForex && Account.Leverage <= 0)
        return cFixNoLeverage;
    const double Own = GetMargin(&Symbol, &Account, Side, Volume);
    // A margin of 0 is refused only when the contract size and the percentage are both above 0;
    // with either at 0 the figure may rightly be 0 and the order goes on. A NaN or infinite margin
    // is refused in both cases.
    const bool Expected = Symbol.ContractSize() > 0 && Symbol.Percentage > 0;
    if (!std::isfinite(Own) || (Expected && !(Own > 0)))
        return cFixNoMargin;
    return QString();
}

bool IsSide(std::uint8_t Side) {
    return Side == cSideBuy || Side == cSideSell;
}

// Rejects NaN, infinities, zero and negatives, and also a positive value so small that IsZeroValue
// takes it for 0.
bool IsPositiveNumber(double Value) {
    return std::isfinite(Value) && Value > 0 && !IsZeroValue(Value);
}

TTrader* FindTrader(ITradeHost& Host, int TraderID) {
    TData* Data = Host.Data();
    return Data && Data->MainFilter() ? Data->MainFilter()->GetTraderByID(TraderID) : nullptr;
}

TSymbol* FindSymbol(ITradeHost& Host, const QString& SymbolName) {
    TData* Data = Host.Data();
    return Data && Data->Symbols() && !SymbolName.isEmpty() ? Data->Symbols()->GetSymbolByName(SymbolName)
                                                            : nullptr;
}

bool IsLinkReady(ITradeHost& Host) {
    return Host.Server() && Host.IsServerConnected() && Host.ServerSymbols();
}

// Positions and pending orders share one limit: with OrderLevel 10, 7 positions and 3 pending
// orders already refuse the next one.
bool IsOrderCountReached(const TTrader& Trader) {
    return Trader.Positions->Count() + Trader.PendingOrders->Count() >= Trader.OrderLevel;
}

// The copy-trading side of one request: a ticket in the account's slot when the request is the
// command thread's own, and the handler that fills the slot with this request's answer only.
class TAutoTradingReport {
public:
    // The ticket is taken here, before the caller's checks, so that an early refusal has one to
    // report under. Without IsAutotrading, or when the account has no slot, FSlot stays null,
    // Refuse does nothing and Wrap returns Inner unchanged.
    TAutoTradingReport(ITradeHost& Host, int TraderID, bool IsAutotrading) {
        if (IsAutotrading) {
            FSlot = Host.FindAccountThread(TraderID);
            if (FSlot) {
                FTicket = FSlot->Await();
            }
        }
        FTraderID = TraderID;
    }
    void Refuse(TRequestResult Result) const {
        if (FSlot) {
            FSlot->Deliver(FTicket, Result);
        }
    }
    // Puts the slot delivery in front of Inner. The lambda holds the slot, ticket and trader ID by
    // value, because this report is a local of the sending routine and may be gone when the answer
    // comes; the shared pointer keeps the slot alive until then.
    TRequestAnswerHandler Wrap(TRequestAnswerHandler Inner) const {
        if (!FSlot) {
            return Inner;
        }
        return [Slot = FSlot, Ticket = FTicket, TraderID = FTraderID, Inner = std::move(Inner)](
                   TBaseMessage* RequestMess, TBaseMessage* AnswerMess, TRequestResult ResultCode) {
            // Before the answer's own handling, as the copy trading expects.
            if (Slot->Deliver(Ticket, ResultCode)) {
                LogInfo(QStringLiteral("TServerMessages.OnServerAnswer CheckResultForAutoTrading: %1 %2 True %3")
                            .arg(Ticket)
                            .arg(TraderID)
                            .arg(int(ResultCode)));
            }
            if (Inner) {
                Inner(RequestMess, AnswerMess, ResultCode);
            }
        };
    }

private:
    std::shared_ptr<TAutoTradingAnswerSlot> FSlot;
    quint64 FTicket = 0;
    int FTraderID = 0;
};

} // namespace

// Under the stop-level setting the bound is the symbol's own StopLevel, or 0 for a null symbol.
// Otherwise it is 10000 whatever the symbol.
int GetMaxDeviation(ITradeHost& Host, const TSymbol* Symbol) {
    if (Host.UseStopLevel()) {
        return Symbol ? Symbol->StopLevel : 0;
    }
    return 10000;
}

// Dividing StopLevel by Precision gives the price distance D; a Precision of 0 makes D 0 instead
// of dividing by it. With StopLevel 20, Precision 10000 and Ask 1.1000, D is 0.0020: a buy of kind
// 100 passes at 1.0980 or lower, one of kind 102 at 1.1020 or higher. Sells are measured from Bid,
// kind 101 above it and kind 103 below.
bool IsPendingPriceOutsideStopLevel(const TSymbol& Symbol, std::uint8_t Side, std::uint8_t Kind, double Price) {
    const double D = Symbol.Precision() != 0 ? double(Symbol.StopLevel) / Symbol.Precision() : 0;
    // A price typed exactly on the level must pass even when the arithmetic leaves the level a
    // fraction off, so a gap of up to 0.00001 counts as equal.
    constexpr double Tolerance = 1e-5;
    auto AtOrBelow = [&](double Level) { return std::fabs(Price - Level) <= Tolerance || Price < Level; };
    auto AtOrAbove = [&](double Level) { return std::fabs(Price - Level) <= Tolerance || Price > Level; };
    if (Side == cSideBuy) {
        switch (Kind) {
        case 100:
            return AtOrBelow(Symbol.Ask() - D);
        case 102:
            return AtOrAbove(Symbol.Ask() + D);
        default:
            return false;
        }
    }
    if (Side == cSideSell) {
        switch (Kind) {
        case 101:
            return AtOrAbove(Symbol.Bid() + D);
        case 103:
            return AtOrBelow(Symbol.Bid() - D);
        default:
            return false;
        }
    }
    return false;
}

// The checks run from the lookups and inputs to the money and the order count, and the first to
// fail ends the call. Its notice goes to the screen, while its result code reaches only the
// copy-trading slot.
bool OpenMarketPosition(ITradeHost& Host, int TraderID, const QString& SymbolName, std::uint8_t Side,
                        double Equity, double Volume, double TakeProfit, double StopLoss,
                        int TakeProfitByPips, int StopLossByPips, bool IsClosingOrder, bool IsAutotrading,
                        double Price, double ShownPrice) {
    TTrader* Account = FindTrader(Host, TraderID);
    const TAutoTradingReport Report(Host, TraderID, IsAutotrading);
    auto Refuse = [&](const QString& Notice, int Ms, TRequestResult Result) {
        if (!Notice.isEmpty()) {
            Host.ShowNotice(Notice, Ms);
        }
        Host.UnlockAllWindows();
        Report.Refuse(Result);
        return false;
    };
    if (!Account) {
        return Refuse(cMFAccountNotfound, cRefusalNoticeMs, rrErrorOnServer);
    }
    TSymbol* Symbol = FindSymbol(Host, SymbolName);
    if (!Symbol) {
        return Refuse(cWCTPendingOrderFormErrorfininst, cRefusalNoticeMs, rrSymbolNotFound);
    }
    if (!IsSide(Side)) {
        return Refuse(cSMTOperationForbidden, cRefusalNoticeMs, rrOperationForbidden);
    }
    if (!IsPositiveNumber(Volume)) {
        return Refuse(cTFWWrongVolume, cRefusalNoticeMs, rrOperationForbidden);
    }
    // Only finiteness is asked, since -1 or 0 means at the market. NaN would fail the Price > 0
    // test below and go out silently as a market order, and infinity would pass for the manager's
    // own price.
    if (!std::isfinite(Price)) {
        return Refuse(cTFWWrongPrice, cRefusalNoticeMs, rrOperationForbidden);
    }

    double Margin = 0;
    // A group that trades in money skips the rate and margin checks; its Margin stays 0 and is
    // replaced by the equity below.
    if (!IsTraderTradingInMoney(Account)) {
        // Without the rate the margin would read 0 and the order would pass unchecked.
        if (IsMarginUsesRate(Symbol) && IsZeroValue(GetTraderConversionRate(Symbol, Account, Side))) {
            return Refuse(cTFWErrorNoRate, cRefusalNoticeMs, rrMarginLevel);
        }
        if (const QString Reason = MarginRefusal(*Symbol, *Account, Side, Volume); !Reason.isEmpty()) {
            return Refuse(Reason, cRefusalNoticeMs, rrMarginLevel);
        }
        Margin = GetAccountMarginWithOrder(Symbol, Symbol->SymbolName(), Side, Account, Volume,
                                           Host.ServerSymbols().get());
    }
    if (IsZeroValue(Margin)) {
        Margin = Equity;
    }
    if (IsNotEnoughMoney(Account, Equity, Margin)) {
        return Refuse(cTFWErrorNoMany, cRefusalNoticeMs, rrMarginLevel);
    }
    if (IsOrderCountReached(*Account)) {
        return Refuse(cWCTPendingOrderForm, cRefusalNoticeMs, rrTooManyOrders);
    }

    Unit_QueryTypes::TOpenPositionParams Params;
    Params.PositionID = 0;
    Params.TraderID = Account->ID();
    Params.SymbolName = Symbol->SymbolName();
    Params.OperationType = Side;
    Params.Volume = Volume;
    Params.TakeProfit = TakeProfit > 0 ? TakeProfit : 0;
    Params.StopLoss = StopLoss > 0 ? StopLoss : 0;
    Params.IsClosingOrder = IsClosingOrder;
    Params.TakeProfitByPips = TakeProfitByPips;
    Params.StopLossByPips = StopLossByPips;
    // A price of 0 is no price: only a positive one is the manager's own.
    const bool IsUseManagerPrice = Price > 0;
    // The manager's price goes out as given, with the largest deviation an int holds. Otherwise,
    // with Price -1 and ShownPrice 1.1002 the request carries 1.1002; with ShownPrice also -1 a
    // buy carries the current Ask, both bounded by GetMaxDeviation.
    if (IsUseManagerPrice) {
        Params.Price = Price;
        Params.MaxDeviation = cManagerPriceDeviation;
    } else {
        // The price the manager saw, when the window kept it; the server checks it against the market.
        Params.Price = ShownPrice > 0 && std::isfinite(ShownPrice) ? ShownPrice
                       : Side == cSideSell                         ? Symbol->Bid()
                                                                   : Symbol->Ask();
        Params.MaxDeviation = GetMaxDeviation(Host, Symbol);
    }

    // Tested last, so that a faulty order is refused for its own fault even when the link is down;
    // past it, Server() is not null.
    if (!IsLinkReady(Host)) {
        return Refuse(cSMSNoConnections, cNoConnectionNoticeMs, rrNoConnection);
    }
    Host.Server()->OpenPosition(Params, Report.Wrap(Host.AnswerHandler()), mptHigh, 1, IsAutotrading, QString(),
                                false, IsUseManagerPrice);
    return true;
}

// Unlike a market order, a pending one gets no margin check and no copy-trading report. A failed
// stop-level test does not end the call at once: Passed remembers it while the account, count and
// order checks run, and the request is refused after them.
bool SendPendingOrder(ITradeHost& Host, int TraderID, std::uint8_t Kind, const QString& SymbolName, double Volume,
                      std::uint8_t Side, double Price, bool UseTakeProfit, bool UseStopLoss, double TakeProfit,
                      double StopLoss, int OrderNumber) {
    auto Refuse = [&](const QString& Notice, int Ms) {
        if (!Notice.isEmpty()) {
            Host.ShowNotice(Notice, Ms);
        }
        Host.UnlockAllWindows();
        return false;
    };
    TSymbol* Symbol = FindSymbol(Host, SymbolName);
    if (!Symbol) {
        return Refuse(cWCTPendingOrderFormErrorfininst, cRefusalNoticeMs);
    }
    const bool KindMatchesSide = (Side == cSideBuy && (Kind == 100 || Kind == 102 || Kind == 104)) ||
                                 (Side == cSideSell && (Kind == 101 || Kind == 103 || Kind == 105));
    if (!KindMatchesSide) {
        return Refuse(cSMTOperationForbidden, cRefusalNoticeMs);
    }
    if (!IsPositiveNumber(Volume)) {
        return Refuse(cTFWWrongVolume, cRefusalNoticeMs);
    }
    if (!IsPositiveNumber(Price)) {
        return Refuse(cTFWWrongPrice, cRefusalNoticeMs);
    }
    // A stop-limit order never passes, and without a word: its two prices have no place here.
    const bool StopLimit = Kind == 104 || Kind == 105;
    // The account and order lookups below give an empty notice when Passed is already false, so a
    // price too near the market on an unknown account shows the stop-level notice alone.
    bool Passed = IsPendingPriceOutsideStopLevel(*Symbol, Side, Kind, Price);
    if (!Passed && !StopLimit) {
        Host.ShowNotice(cTFWErrorStolLevel, cRefusalNoticeMs);
    }
    TTrader* Account = FindTrader(Host, TraderID);
    if (!Account) {
        return Refuse(Passed ? cMFAccountNotfound : QString(), cRefusalNoticeMs);
    }
    // Only a new order adds to the count, so an existing one can still be changed at the limit.
    if (IsOrderCountReached(*Account) && OrderNumber < 0) {
        Host.ShowNotice(cWCTPendingOrderForm, cRefusalNoticeMs);
        Passed = false;
    }
    if (OrderNumber >= 0 && !Account->PendingOrders->ByID(OrderNumber)) {
        return Refuse(Passed ? cSMTOperationForbidden : QString(), cRefusalNoticeMs);
    }
    if (!Passed) {
        return Refuse(QString(), cRefusalNoticeMs);
    }
    if (!IsLinkReady(Host)) {
        return Refuse(cSMSNoConnections, cNoConnectionNoticeMs);
    }

    Unit_QueryTypes::TPendingOrderParams Params;
    Params.TraderID = Account->ID();
    Params.SymbolName = Symbol->SymbolName();
    Params.OperationType = Side;
    Params.Volume = Volume;
    Params.OrderType = Kind;
    Params.Price = Price;
    Params.TakeProfit = UseTakeProfit ? TakeProfit : 0;
    Params.StopLoss = UseStopLoss ? StopLoss : 0;
    if (OrderNumber < 0) {
        Host.Server()->OpenPendingOrder(Params, Host.AnswerHandler(), mptHigh, 1, QString(), false);
    } else {
        Host.Server()->ChangePendingOrder(OrderNumber, Params, Host.AnswerHandler(), mptHigh, 1, QString(), false);
    }
    return true;
}

// The symbol and side come from the position in the model, so a caller cannot close it under
// another symbol or side. A refusal releases only the caller's window, where the two opening
// routines unlock all of them.
bool SendClosePosition(ITradeHost& Host, int TraderID, int PositionID, bool IsAutotrading, double Volume,
                       double Price, const QString& CallerWindowClass) {
    const TAutoTradingReport Report(Host, TraderID, IsAutotrading);
    auto Refuse = [&](const QString& Notice, int Ms, TRequestResult Result) {
        if (!Notice.isEmpty()) {
            Host.ShowNotice(Notice, Ms);
        }
        if (!CallerWindowClass.isEmpty()) {
            Host.UnlockWindow(CallerWindowClass);
        }
        Report.Refuse(Result);
        return false;
    };
    TTrader* Account = FindTrader(Host, TraderID);
    if (!Account) {
        return Refuse(cMFAccountNotfound, cRefusalNoticeMs, rrErrorOnServer);
    }
    TPosition* Position = Account->Positions->ByID(PositionID);
    if (!Position) {
        // The caption marks its place with %s, which QString::arg does not fill, so the number
        // goes in by text replacement.
        return Refuse(QString(cMCPPositionNotFound).replace(QStringLiteral("%s"), QString::number(PositionID)),
                      cRefusalNoticeMs, rrErrorOnServer);
    }
    const TSymbol* Symbol = Position->Symbol.get();
    if (!Symbol || !IsSide(Position->PositionType)) {
        return Refuse(cWCTPendingOrderFormErrorfininst, cRefusalNoticeMs, rrSymbolNotFound);
    }
    // A group that trades in money closes by amount: the most it holds is the position's margin.
    const double Held = IsTraderTradingInMoney(Account) ? Position->Margin : std::fabs(Position->Volume);
    // Part of a position can be closed: with 0.50 held, 0.20 and 0.50 pass and 0.60 is refused.
    // IsSameValue lets a full close through when its volume lies only a rounding error above Held.
    if (!IsPositiveNumber(Volume) || (Volume > Held && !IsSameValue(Volume, Held))) {
        return Refuse(cTFWWrongVolume, cRefusalNoticeMs, rrOperationForbidden);
    }
    if (!std::isfinite(Price)) {
        return Refuse(cTFWWrongPrice, cRefusalNoticeMs, rrOperationForbidden);
    }
    const bool IsUseManagerPrice = Price > 0;
    double ClosePrice = Price;
    int MaxDeviation = cManagerPriceDeviation;
    if (!IsUseManagerPrice) {
        MaxDeviation = GetMaxDeviation(Host, Symbol);
        // Closing trades the opposite way: a sell is bought back at Ask, a buy is sold at Bid.
        ClosePrice = Position->PositionType == cSideSell ? Symbol->Ask() : Symbol->Bid();
    }
    if (!IsLinkReady(Host)) {
        return Refuse(cSMSNoConnections, cNoConnectionNoticeMs, rrNoConnection);
    }
    Host.Server()->ClosePosition(Account->ID(), Position->ID(), Volume, Symbol->SymbolName(), Position->PositionType,
                                 ClosePrice, MaxDeviation, Position->TP, Position->SL,
                                 Report.Wrap(Host.AnswerHandler()), mptHigh, 1, IsAutotrading, QString(), false,
                                 IsUseManagerPrice);
    return true;
}

} // namespace TradeRequests
