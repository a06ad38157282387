#pragma once

// Per symbol, the volumes and the profit of the open positions and of the coverage positions of the
// main filter's accounts, kept up to date as positions come and go, so that a quote costs work
// proportional to the symbols shown instead of a walk over every account.
//
// The positions of a symbol are added up per (account group, side): volume, contract volume,
// contract volume times the open price, swap less commission. The profit of such a bucket at the
// symbol's current prices is then one product, with the conversion rates of the group's deposit
// symbol and the symbol's quote symbol read when the totals are asked for; a group edited in place
// (deposit currency, money trading, name) needs no recount.
//
// The main filter attaches every account it holds (Watch) and lets go of it (Unwatch); the
// account's position lists and its group link then report every change, and the group link keeps
// the slot the account's positions count under. Main thread only.

#include "model/Structure_Accounts.h"
#include "model/Structure_Orders.h"

#include <QHash>
#include <QString>

#include <vector>

namespace Structure {

class TFilter;
class TGroups;

// Which accounts count: every one, or only those of one group (none when the group named does not
// exist). Accounts of money-trading groups never count.
struct THedgeSymbolFilter {
    bool AnyGroup = true;
    const TGroup* Group = nullptr;
    // An empty name: every group; otherwise the first group of Groups of exactly that name.
    static THedgeSymbolFilter ByName(const TGroups& Groups, const QString& GroupName);
};

struct THedgeSymbolTotals {
    double BuyVolume = 0;
    double SellVolume = 0;
    double Profit = 0;
    double CoveredBuyVolume = 0;
    double CoveredSellVolume = 0;
    double CoveredProfit = 0;
};

class THedgeSymbolSums : public TOrderListWatcher<TPosition>,
                         public TOrderListWatcher<TCoveragePosition>,
                         public TAccountGroupWatcher {
public:
    // Accounts: the filter whose accounts are watched (Recount reads them).
    explicit THedgeSymbolSums(const TFilter& Accounts) : FAccounts(Accounts) {}
    THedgeSymbolSums(const THedgeSymbolSums&) = delete;
    THedgeSymbolSums& operator=(const THedgeSymbolSums&) = delete;
    ~THedgeSymbolSums();

    // The totals of the positions in Symbol (matched by name) at its prices as they stand.
    THedgeSymbolTotals Totals(const TSymbol& Symbol, const THedgeSymbolFilter& Filter) const;

    void Watch(TTrader* Account);
    void Unwatch(TTrader* Account);
    // Counts every watched account's positions again (after the positions were pointed at other
    // symbols by name).
    void Recount();
    int WatchedAccounts() const { return FWatched; }

    void OrderAdded(TTrader* Owner, TPosition* Order) override { Apply(Owner, *Order, false, 1); }
    void OrderRemoving(TTrader* Owner, TPosition* Order) override { Apply(Owner, *Order, false, -1); }
    void OrderAdded(TTrader* Owner, TCoveragePosition* Order) override { Apply(Owner, *Order, true, 1); }
    void OrderRemoving(TTrader* Owner, TCoveragePosition* Order) override { Apply(Owner, *Order, true, -1); }
    void AccountGroupChanged(TTrader* Account) override;

private:
    // One side of one bucket. Long doubles: positions come and go for the whole session, and a
    // side that empties is reset to exact zeros.
    struct TSide {
        long double Volume = 0;
        long double ContractVolume = 0;     // sum of contract size * volume
        long double ContractVolumeOpen = 0; // sum of contract size * volume * open price
        long double ZeroVolume = 0;         // positions without a contract size: the symbol list's
        long double ZeroVolumeOpen = 0;
        long double SwapLessCommission = 0;
        int Count = 0;
    };
    enum : int { cBuy, cSell, cOtherSide, cSides };
    struct TSlotSums {
        TSide Client[cSides];
        TSide Covered[cSides];
        int Count = 0;
    };
    // A group object the positions were counted under; slot 0 is "no group".
    struct TSlot {
        TLink<TGroup> Group;
        const TGroup* Address = nullptr; // the object it was made for, alive or not
        int Accounts = 0;
    };

    void Apply(TTrader* Owner, const TPosition& Order, bool Covered, int Sign);
    bool IsWatched(const TTrader& Account) const { return Account.Group.Watcher() == this; }
    // The slot a watched account's positions count under: kept in its group link, or here when it
    // is too large for the link.
    int SlotOfAccount(const TTrader& Account) const;
    void SetSlotOfAccount(TTrader& Account, int Slot);
    void ApplyAt(int Slot, const TPosition& Order, bool Covered, int Sign);
    void CountAccount(const TTrader& Account, int Slot, int Sign);
    int SlotOf(TGroup* Group);
    static int SideOf(uint8_t PositionType);
    static double SideProfit(const TSide& Side, int SideIndex, const TSymbol& Symbol, const TGroup& Group);

    QHash<QString, std::vector<TSlotSums>> FBySymbol; // symbol name -> by slot
    std::vector<TSlot> FSlots{TSlot{}};
    QHash<const TGroup*, int> FSlotOfGroup;
    const TFilter& FAccounts;
    int FWatched = 0;
    static constexpr uint16_t cSlotKeptHere = 0xFFFF;
    QHash<const TTrader*, int> FLargeSlots; // watched account -> its slot, from cSlotKeptHere on
};

} // namespace Structure
