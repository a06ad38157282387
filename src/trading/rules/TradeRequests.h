#pragma once

// The trade requests: a market order (or one at the manager's price), a new or changed pending order
// and the close of a position, each queued once after the client-side checks. Money moves on these:
// a request is built only from an account, symbol, position or order the model holds at the moment
// of the call, with a valid side, kind, volume and price; a refusal sends nothing, says why and
// releases the waiting window. Main thread only; the routines never wait for the server.
//
// IsAutotrading requests report to the account's copy-trading answer slot: the refusal, or the
// answer of exactly this request. A manager's own request never touches the slot.

#include <QString>

#include <cstdint>

class ITradeHost;
namespace Structure {
class TSymbol;
}

namespace TradeRequests {

// The largest deviation, in points, allowed to a request at the market price, and the one sent with
// the manager's own price.
inline constexpr int cManagerPriceDeviation = 2147483647;

// Queues OpenPosition (1066). Price -1 (or any price not above 0): at the market (Bid for a sell,
// Ask for a buy), or at ShownPrice when above 0 (the market price the manager saw when pressing),
// within the symbol's deviation. True when the request was queued.
bool OpenMarketPosition(ITradeHost& Host, int TraderID, const QString& SymbolName, std::uint8_t Side,
                        double Equity, double Volume, double TakeProfit, double StopLoss,
                        int TakeProfitByPips, int StopLossByPips, bool IsClosingOrder, bool IsAutotrading,
                        double Price = -1, double ShownPrice = -1);

// Queues OpenPendingOrder (1067), or ChangePendingOrder (2008) of the account's order OrderNumber
// when it is 0 or more. The stop-limit kinds keep the stop-level rule of their stop kinds. True when
// the request was queued.
bool SendPendingOrder(ITradeHost& Host, int TraderID, std::uint8_t Kind, const QString& SymbolName,
                      double Volume, std::uint8_t Side, double Price, bool UseTakeProfit, bool UseStopLoss,
                      double TakeProfit, double StopLoss, int OrderNumber = -1);

// Queues ClosePosition (1039) for Volume of the account's position PositionID. Price -1: at the
// market. A refusal unlocks CallerWindowClass (when given) and answers false.
bool SendClosePosition(ITradeHost& Host, int TraderID, int PositionID, bool IsAutotrading, double Volume,
                       double Price = -1, const QString& CallerWindowClass = QString());

int GetMaxDeviation(ITradeHost& Host, const Structure::TSymbol* Symbol);

// The stop-level test of a pending order's price against the market. False for a side that does
// not match the kind and for the stop-limit kinds (104, 105), which the console never places.
bool IsPendingPriceOutsideStopLevel(const Structure::TSymbol& Symbol, std::uint8_t Side, std::uint8_t Kind,
                                    double Price);

} // namespace TradeRequests
