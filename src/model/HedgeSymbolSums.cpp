/*
 * Turns reports of single positions into running sums, and those sums into volumes and profit on
 * request. Apply checks that the owner is watched and finds its slot, ApplyAt adds the position to
 * or takes it from the side for its symbol and slot, and Totals later prices whole sides through
 * SideProfit. FSlots and the vectors in FBySymbol share slot numbers, so a slot may pass to
 * another group only when no account counts under it. A position has to leave with the values it
 * came with, or the sums of its side drift.
 */
#include "model/HedgeSymbolSums.h"

#include "model/Structure_Filters.h"
#include "model/Structure_Groups.h"

namespace Structure {

THedgeSymbolFilter THedgeSymbolFilter::ByName(const TGroups& Groups, const QString& GroupName) {
    if (GroupName.isEmpty()) {
        return {};
    }
    for (int I = 0; I < Groups.Count(); ++I) {
        if (const TGroup* G = Groups.At(I); G && G->Name == GroupName) {
            return {false, G};
        }
    }
    return {false, nullptr};
}

// The count is tested first, so the filter is not read when nothing is watched, and the walk ends
// once the last account is let go.
THedgeSymbolSums::~THedgeSymbolSums() {
    // The main filter lets go of its accounts before it goes; any left watched are let go here.
    for (int I = 0; FWatched > 0 && I < FAccounts.Count(); ++I) {
        Unwatch(FAccounts.GetTrader(I));
    }
}

int THedgeSymbolSums::SideOf(uint8_t PositionType) {
    return PositionType == 105 ? cBuy : PositionType == 104 ? cSell : cOtherSide;
}

int THedgeSymbolSums::SlotOf(TGroup* Group) {
    if (!Group) {
        return 0;
    }
    if (const auto It = FSlotOfGroup.constFind(Group);
        It != FSlotOfGroup.constEnd() && FSlots[size_t(*It)].Group.get() == Group) {
        return *It;
    }
    // A group freed since is a new object even at an old address. The slot of a freed group that
    // no account is counted under any more holds only zeros: it is taken again.
    int Slot = -1;
    for (size_t I = 1; I < FSlots.size(); ++I) {
        if (!FSlots[I].Group.get() && FSlots[I].Accounts == 0) {
            Slot = int(I);
            break;
        }
    }
    if (Slot < 0) {
        Slot = int(FSlots.size());
        FSlots.emplace_back();
    } else if (const auto Old = FSlotOfGroup.constFind(FSlots[size_t(Slot)].Address);
               Old != FSlotOfGroup.constEnd() && *Old == Slot) {
        // The entry goes only while it still names this slot. If slot 3's group was freed and a
        // new group at the same address got slot 5, the address now maps to 5 and must stay so
        // when slot 3 is taken again.
        FSlotOfGroup.erase(Old);
    }
    FSlots[size_t(Slot)].Group = Group;
    FSlots[size_t(Slot)].Address = Group;
    FSlotOfGroup.insert(Group, Slot);
    return Slot;
}

int THedgeSymbolSums::SlotOfAccount(const TTrader& Account) const {
    const uint16_t Slot = Account.Group.WatcherSlot();
    return Slot != cSlotKeptHere ? Slot : FLargeSlots.value(&Account);
}

// Slots up to 65534 fit in the link. 65535 is the mark that sends SlotOfAccount to FLargeSlots, so
// that slot and higher ones are kept there; the other branch drops an entry left from an earlier
// large slot.
void THedgeSymbolSums::SetSlotOfAccount(TTrader& Account, int Slot) {
    if (Slot < cSlotKeptHere) {
        Account.Group.SetWatcherSlot(uint16_t(Slot));
        FLargeSlots.remove(&Account);
    } else {
        Account.Group.SetWatcherSlot(cSlotKeptHere);
        FLargeSlots.insert(&Account, Slot);
    }
}

void THedgeSymbolSums::Watch(TTrader* Account) {
    if (!Account || IsWatched(*Account)) {
        return;
    }
    const int Slot = SlotOf(Account->Group.get());
    ++FWatched;
    ++FSlots[size_t(Slot)].Accounts;
    // The link gets its watcher and slot before the lists are attached: Apply ignores an owner
    // whose link does not name this object, and needs the slot to count under.
    Account->Group.SetWatcher(this);
    SetSlotOfAccount(*Account, Slot);
    if (Account->Positions) {
        Account->Positions->SetWatcher(this, Account);
    }
    Account->HedgePositions.SetWatcher(this, Account);
}

void THedgeSymbolSums::Unwatch(TTrader* Account) {
    if (!Account || !IsWatched(*Account)) {
        return;
    }
    if (Account->Positions) {
        Account->Positions->SetWatcher(nullptr, nullptr);
    }
    Account->HedgePositions.SetWatcher(nullptr, nullptr);
    Account->Group.SetWatcher(nullptr);
    --FSlots[size_t(SlotOfAccount(*Account))].Accounts;
    FLargeSlots.remove(Account);
    --FWatched;
}

void THedgeSymbolSums::AccountGroupChanged(TTrader* Account) {
    if (!IsWatched(*Account)) {
        return;
    }
    const int Old = SlotOfAccount(*Account);
    // The link already gives the new group while the kept slot is still the old one. The account
    // stays counted in Old during this call, so SlotOf cannot hand Old out before the positions
    // are withdrawn from it.
    const int New = SlotOf(Account->Group.get());
    if (Old == New) {
        return;
    }
    CountAccount(*Account, Old, -1);
    --FSlots[size_t(Old)].Accounts;
    SetSlotOfAccount(*Account, New);
    ++FSlots[size_t(New)].Accounts;
    CountAccount(*Account, New, 1);
}

void THedgeSymbolSums::Recount() {
    // Only the sums start afresh; the slots and their account counts stay, as they depend on
    // groups and not on symbols.
    FBySymbol.clear();
    for (int I = 0; I < FAccounts.Count(); ++I) {
        if (const TTrader* Account = FAccounts.GetTrader(I); Account && IsWatched(*Account)) {
            CountAccount(*Account, SlotOfAccount(*Account), 1);
        }
    }
}

void THedgeSymbolSums::CountAccount(const TTrader& Account, int Slot, int Sign) {
    if (Account.Positions) {
        Account.Positions->ForEach([&](const TPosition* P) { ApplyAt(Slot, *P, false, Sign); });
    }
    Account.HedgePositions->ForEach([&](const TCoveragePosition* P) { ApplyAt(Slot, *P, true, Sign); });
}

void THedgeSymbolSums::Apply(TTrader* Owner, const TPosition& Order, bool Covered, int Sign) {
    if (Owner && IsWatched(*Owner)) {
        ApplyAt(SlotOfAccount(*Owner), Order, Covered, Sign);
    }
}

void THedgeSymbolSums::ApplyAt(int Slot, const TPosition& Order, bool Covered, int Sign) {
    // A position whose symbol was unknown when it arrived belongs to no symbol.
    if (!Order.Symbol.HasKey()) {
        return;
    }
    std::vector<TSlotSums>& Slots = FBySymbol[Order.Symbol.LinkKey()];
    if (Slots.size() <= size_t(Slot)) {
        Slots.resize(size_t(Slot) + 1);
    }
    TSlotSums& Sums = Slots[size_t(Slot)];
    TSide& S = (Covered ? Sums.Covered : Sums.Client)[SideOf(Order.PositionType)];
    // A removal from an empty side is ignored, which keeps the counts from going below zero.
    if (Sign < 0 && S.Count == 0) {
        return;
    }
    S.Count += Sign;
    Sums.Count += Sign;
    // Adding and subtracting fractions can leave a tiny remainder, so the last position to leave
    // clears the side instead of being subtracted.
    if (S.Count == 0) {
        S = TSide{};
        return;
    }
    const long double Volume = (long double)Order.Volume * Sign;
    S.Volume += Volume;
    // A volume of 2 with contract size 100 opened at 1.5 adds 200 to ContractVolume and 300 to
    // ContractVolumeOpen. Without a size the bare volume is summed apart, since the size is found
    // only when the profit is taken.
    if (Order.OpenContractSize != 0) {
        const long double ContractVolume = Volume * Order.OpenContractSize;
        S.ContractVolume += ContractVolume;
        S.ContractVolumeOpen += ContractVolume * Order.OpenPrice;
    } else {
        S.ZeroVolume += Volume;
        S.ZeroVolumeOpen += Volume * Order.OpenPrice;
    }
    S.SwapLessCommission += ((long double)Order.Swap - Order.Commission) * Sign;
}

double THedgeSymbolSums::SideProfit(const TSide& Side, int SideIndex, const TSymbol& Symbol,
                                    const TGroup& Group) {
    // The profit of every position of the side at once, as TPosition::Profit has it for each.
    const uint8_t Type = SideIndex == cBuy ? 105 : SideIndex == cSell ? 104 : 0;
    double QuotePrice = 1;
    double DepositPrice = 1;
    int QuoteLocation = 1;
    // Without rates the whole side gives 0, its swap and commission included.
    if (!PositionProfitRates(&Symbol, &Group, Type, QuotePrice, DepositPrice, QuoteLocation)) {
        return 0;
    }
    const bool Buy = Type == cTradeOperationBuy;
    const long double Close = Type == 105 ? Symbol.Bid() : Symbol.Ask();
    // One product stands for all positions: with sums of 200 and 300 and a close price of 1.6, the
    // difference is 1.6 * 200 - 300 = 20. For a side that is not a buy the sign is turned below.
    long double Difference = Close * Side.ContractVolume - Side.ContractVolumeOpen;
    long double ZeroDifference = Close * Side.ZeroVolume - Side.ZeroVolumeOpen;
    if (!Buy) {
        Difference = -Difference;
        ZeroDifference = -ZeroDifference;
    }
    const double Rate = ConversionRate(QuoteLocation, Group.DepositLocation, DepositPrice, QuotePrice);
    long double Sum = Side.SwapLessCommission + Difference * Rate;
    // ZeroDifference already carries the sign of its side, so it is passed as a buy whatever the
    // side is.
    if (Side.ZeroVolume != 0) {
        // The contract size comes from the symbol list, as for each such position.
        Sum += CalcProfit(Symbol.SymbolName(), QuoteLocation, Group.DepositLocation, 0, 0,
                          double(ZeroDifference), 0, 1, cTradeOperationBuy, DepositPrice, QuotePrice);
    }
    return double(Sum);
}

THedgeSymbolTotals THedgeSymbolSums::Totals(const TSymbol& Symbol, const THedgeSymbolFilter& Filter) const {
    THedgeSymbolTotals R;
    const auto It = FBySymbol.constFind(Symbol.SymbolName());
    if (It == FBySymbol.constEnd()) {
        return R;
    }
    long double Profit = 0;
    long double CoveredProfit = 0;
    const std::vector<TSlotSums>& Slots = *It;
    // FSlots never shrinks, so each index found in a symbol's vector is valid there too.
    for (size_t I = 0; I < Slots.size(); ++I) {
        const TSlotSums& Sums = Slots[I];
        if (Sums.Count == 0) {
            continue;
        }
        const TGroup* Group = FSlots[I].Group.get();
        // The test for a null group matters when the filter names a group that does not exist: its
        // Group is null as well, and would otherwise match the accounts without a group.
        if (!Filter.AnyGroup && (!Group || Group != Filter.Group)) {
            continue;
        }
        // Read at each call, so switching a group's money trading takes effect without a recount.
        if (Group && Group->TradingInMoney) {
            continue;
        }
        for (int Side = 0; Side < cSides; ++Side) {
            const TSide& C = Sums.Client[Side];
            const TSide& H = Sums.Covered[Side];
            (Side == cBuy ? R.BuyVolume : R.SellVolume) += double(C.Volume);
            (Side == cBuy ? R.CoveredBuyVolume : R.CoveredSellVolume) += double(H.Volume);
            // Without a group a position shows no profit.
            if (Group && C.Count) {
                Profit += SideProfit(C, Side, Symbol, *Group);
            }
            if (Group && H.Count) {
                CoveredProfit += SideProfit(H, Side, Symbol, *Group);
            }
        }
    }
    R.Profit = double(Profit);
    R.CoveredProfit = double(CoveredProfit);
    return R;
}

} // namespace Structure
