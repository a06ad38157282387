// The demo peer's pending orders that the market reaches: a buy limit fills when the ask falls to
// its price, a sell limit when the bid rises to it, a buy stop when the ask rises to it and a sell
// stop when the bid falls to it. A fill opens a position carrying the order's ID at the order's
// price and removes the order; every session that sees the account gets the account's positions
// (message 16; value 8 names no position, as no copy trading opened it) and then its pending
// orders (message 18). The option
// positions whose expiry has come are settled the same way.

#include "DemoPeer.h"

#include "model/Quote.h"

#include <cmath>

void TDemoPeer::QueueForGroup(int GroupID, const TDemoMessage& First, const TDemoMessage& Second,
                              TOutbox& Out) {
    for (auto& [session, state] : FStates) {
        if (state.ManagerID == 0 || state.Dropped)
            continue;
        const TDemoManager* m = FData.FindManager(state.ManagerID);
        if (!m || !FData.Sees(*m, GroupID))
            continue;
        if (TPeerSessionPtr shared = Shared(session))
            Out.emplace_back(shared, shared->BlockFrame(First.Code, First.Block) +
                                         shared->BlockFrame(Second.Code, Second.Block));
    }
}

void TDemoPeer::PushOutbox(const TOutbox& Out) {
    for (const auto& [session, frames] : Out)
        if (!session->Push(frames)) {
            std::lock_guard<std::mutex> guard(FLock);
            FStates[session.get()].Dropped = true;
        }
}

void TDemoPeer::FillCrossedOrders() {
    TOutbox out;
    {
        std::lock_guard<std::mutex> guard(FLock);
        for (TDemoAccount& a : FData.Accounts) {
            std::vector<TDemoOrder> crossed;
            for (const TDemoOrder& o : a.Orders) {
                const TDemoSymbol* s = FData.FindSymbol(o.Symbol);
                if (!s || !(o.Price > 0))
                    continue;
                const bool reached =
                    (o.Kind == 100 && s->Ask <= o.Price) || (o.Kind == 101 && s->Bid >= o.Price) ||
                    (o.Kind == 102 && s->Ask >= o.Price) || (o.Kind == 103 && s->Bid <= o.Price);
                if (reached)
                    crossed.push_back(o);
            }
            if (crossed.empty())
                continue;
            for (const TDemoOrder& o : crossed) {
                const TDemoPosition p = FillOf(o, *FData.FindSymbol(o.Symbol), o.Volume);
                FData.RemoveOrder(a, o.ID);
                FData.AddPosition(a, p);
            }
            const TDemoMessage positions = FData.AccountPositions(a);
            const TDemoMessage orders = FData.AccountOrders(a);
            QueueForGroup(a.GroupID, positions, orders, out);
        }
    }
    PushOutbox(out);
}

int TDemoPeer::OpenElsewhere(TDemoAccount& Account, const TDemoSymbol& Symbol, int Type, double Volume,
                             bool ForCopyTrading, TOutbox& Out) {
    TDemoPosition p;
    p.Symbol = Symbol.Name;
    p.Type = Type;
    p.Volume = Volume;
    p.OpenPrice = Type == 105 ? Symbol.Ask : Symbol.Bid;
    p.OpenDate = NowAsDateTime();
    p.OpenContractSize = Symbol.ContractSize;
    p.Commission = -Symbol.Commission * Volume;
    const int id = FData.AddPosition(Account, p).ID;
    const TDemoMessage positions = FData.AccountPositions(Account, ForCopyTrading ? id : -1);
    const TDemoMessage orders = FData.AccountOrders(Account);
    QueueForGroup(Account.GroupID, positions, orders, Out);
    return id;
}

int TDemoPeer::OpenPositionElsewhere(int AccountID, const QString& Symbol, int Type, double Volume,
                                     bool ForCopyTrading) {
    TOutbox out;
    int id = -1;
    {
        std::lock_guard<std::mutex> guard(FLock);
        TDemoAccount* a = FData.FindAccount(AccountID);
        const TDemoSymbol* s = FData.FindSymbol(Symbol);
        if (!a || !s)
            return -1;
        id = OpenElsewhere(*a, *s, Type, Volume, ForCopyTrading, out);
    }
    PushOutbox(out);
    return id;
}

std::vector<int> TDemoPeer::StaleListingTwins() {
    std::lock_guard<std::mutex> guard(FLock);
    return FStaleListingTwins;
}

std::vector<int> TDemoPeer::TwinsWhileDown() {
    std::lock_guard<std::mutex> guard(FLock);
    return FTwinsWhileDown;
}

namespace {

// Whether an option ends in the money at Price (the types' and directions' rules; prices within a
// tenth of the symbol's last digit count as equal).
bool InTheMoney(const TDemoOptionPosition& O, double Price, int Digits) {
    const double Epsilon = std::pow(10.0, -(Digits + 1));
    const double Border = O.Interval * std::pow(10.0, -Digits);
    const double Open = O.OpenPrice;
    switch (O.OptionType * 10 + O.Direction) {
    case 0:  // Express, high
    case 12: // Classic, high
        return Price > Open + Epsilon;
    case 1:  // Express, low
    case 13: // Classic, low
        return Price < Open - Epsilon;
    case 24: // One Touch, top
        return Price >= Open + Border - Epsilon;
    case 25: // One Touch, bottom
        return Price <= Open - Border + Epsilon;
    case 37: // Range, inside
        return Price >= Open - Border - Epsilon && Price <= Open + Border + Epsilon;
    case 36: // Range, outside
        return Price > Open + Border + Epsilon || Price < Open - Border - Epsilon;
    default:
        return false;
    }
}

} // namespace

void TDemoPeer::SettleExpiredOptions() {
    TOutbox out;
    {
        std::lock_guard<std::mutex> guard(FLock);
        const double now = NowAsDateTime();
        for (TDemoAccount& a : FData.Accounts) {
            bool settled = false;
            for (auto it = a.OptionPositions.begin(); it != a.OptionPositions.end();) {
                const TDemoSymbol* s = FData.FindSymbol(it->Symbol);
                if (!s || !(it->ExpiryDate > 0) || it->ExpiryDate > now) {
                    ++it;
                    continue;
                }
                // The payout: the sum and its percentage when in the money, the sum back when a
                // high or low option ends at its opening price, else nothing.
                const bool highLow = it->OptionType <= 1;
                const double sum = it->InvestmentSum;
                double payout = 0;
                if (InTheMoney(*it, s->Bid, s->Digits))
                    payout = sum / 100 * it->Payout + sum;
                else if (highLow && std::abs(s->Bid - it->OpenPrice) <= std::pow(10.0, -(s->Digits + 1)))
                    payout = sum;
                TDemoOptionDeal deal;
                deal.AccountID = a.ID;
                deal.GroupID = a.GroupID;
                deal.SettingName = it->SettingName;
                deal.Symbol = it->Symbol;
                deal.OptionType = it->OptionType;
                deal.Direction = it->Direction;
                deal.OpenPrice = it->OpenPrice;
                deal.OpenDate = it->OpenDate;
                deal.ClosePrice = s->Bid;
                deal.CloseDate = it->ExpiryDate;
                deal.InvestmentSum = it->InvestmentSum;
                deal.Payout = payout;
                a.SumOptionPositions -= sum;
                a.SumOptionDeals += payout - sum;
                deal.Balance = a.Balance() + a.SumOptionDeals;
                FReports.AddSettledDeal(deal);
                it = a.OptionPositions.erase(it);
                settled = true;
            }
            if (!settled)
                continue;
            const TDemoMessage positions = FData.AccountOptionPositions(a);
            const TDemoMessage deals = FReports.AccountOptionDeals(a.ID);
            QueueForGroup(a.GroupID, positions, deals, out);
        }
    }
    PushOutbox(out);
}
