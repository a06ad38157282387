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
// account's position lists and its group link then report every change. Main thread only.

#include "model/Structure_Accounts.h"
#include "model/Structure_Orders.h"

#include <QHash>
#include <QString>

#include <vector>

namespace Structure {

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
    THedgeSymbolSums() = default;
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
    int WatchedAccounts() const { return int(FAccountSlot.size()); }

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
    void ApplyAt(int Slot, const TPosition& Order, bool Covered, int Sign);
    void CountAccount(const TTrader& Account, int Slot, int Sign);
    int SlotOf(TGroup* Group);
    static int SideOf(uint8_t PositionType);
    static double SideProfit(const TSide& Side, int SideIndex, const TSymbol& Symbol, const TGroup& Group);

    QHash<QString, std::vector<TSlotSums>> FBySymbol; // symbol name -> by slot
    std::vector<TSlot> FSlots{TSlot{}};
    QHash<const TGroup*, int> FSlotOfGroup;
    QHash<TTrader*, int> FAccountSlot; // watched account -> the slot its positions count under
};

} // namespace Structure
