/*
 * Answers whether a position or pending order is marked as too near the market to be changed now.
 * The order is looked up in the account's own list first and then in the server page, and its ID
 * and kind are matched with the marks the host supplies. A caught exception counts as locked as
 * well, so a caller may go on only when the answer is false.
 */
#include "trading/rules/OrderLock.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "trading/rules/TradeHost.h"

#include <exception>

using namespace Structure;

namespace OrderLock {

namespace {

constexpr int cNoticeMs = 3000;

// The notice of a marked position: the level nearer the price it would close at.
QString PositionNotice(const TPosition& P) {
    const bool HasTP = P.TP != 0;
    const bool HasSL = P.SL != 0;
    if (HasTP && !HasSL) {
        return cMFStopLevelTP;
    }
    if (!HasTP && HasSL) {
        return cMFStopLevelSL;
    }
    if (!HasTP && !HasSL) {
        return QString();
    }
    const TSymbol* S = P.Symbol.get();
    const double Bid = S ? S->Bid() : 0;
    const double Ask = S ? S->Ask() : 0;
    if (P.PositionType == 105) {
        // Type 105 is measured from Bid, the others from Ask. With Bid 1.1000, SL 1.0980 and TP
        // 1.1010 the distances are 0.0020 and 0.0010, so the take profit is named; equal distances
        // name the stop loss.
        return Bid - P.SL > P.TP - Bid ? cMFStopLevelTP : cMFStopLevelSL;
    }
    return P.SL - Ask > Ask - P.TP ? cMFStopLevelTP : cMFStopLevelSL;
}

} // namespace

bool IsOrderLocked(ITradeHost& Host, int OrderIndex, int pType, bool /*ShowErrorMessage*/, int TraderID) {
    try {
        const TData* Data = Host.Data();
        if (!Data || !Data->MainFilter()) {
            return true;
        }
        if (TraderID == -1) {
            TraderID = Host.CurrentTraderID();
        }
        // Under server paging the order may be known only through its entry of the page.
        const bool ServerPaging = !Host.LocalPagination();
        // With local paging the page stays empty, so the index test below fails and PageOrder is
        // null.
        const std::vector<TPageItem> Page = ServerPaging ? Host.PaginationPositions() : std::vector<TPageItem>();
        TSimpleOrder* PageOrder = OrderIndex >= 0 && OrderIndex < int(Page.size())
                                      ? ResolvePageItem(*Data, Page[size_t(OrderIndex)])
                                      : nullptr;
        TTrader* Account = Data->MainFilter()->GetTraderByID(TraderID);
        if (!Account && PageOrder) {
            Account = PageOrder->Client;
        }
        if (!Account) {
            return true;
        }
        const QStringList Marks = Host.NearOpenPriceMarks();
        if (pType == 0) {
            const TPosition* P = Account->Positions->At(OrderIndex);
            if (!P) {
                // The cast gives null for a null entry and for one of the other kind, so a pending
                // order at this index is not taken for a position.
                P = dynamic_cast<const TPosition*>(PageOrder);
            }
            if (!P) {
                return true;
            }
            if (!IsMarkedNearOpenPrice(P->ID(), P->PositionType, Marks)) {
                return false;
            }
            const QString Text = PositionNotice(*P);
            // A marked position with neither level set has no notice to show but stays locked.
            if (!Text.isEmpty()) {
                Host.ShowNotice(Text, cNoticeMs);
            }
            return true;
        }
        if (pType == 1) {
            const TPendingOrder* O = Account->PendingOrders->At(OrderIndex);
            if (!O) {
                O = dynamic_cast<const TPendingOrder*>(PageOrder);
            }
            if (!O) {
                return true;
            }
            if (!IsMarkedNearOpenPrice(O->ID(), O->OrderKind(), Marks)) {
                return false;
            }
            Host.ShowNotice(cMFStopLevelOrderPrice, cNoticeMs);
            return true;
        }
        return true;
    } catch (const std::exception& E) {
        LogError(QStringLiteral("TMainForm.IsOrderLocked"), QString::fromUtf8(E.what()));
        return true;
    }
}

} // namespace OrderLock
