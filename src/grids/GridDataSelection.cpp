/*
 * Picks the records a grid page shows by walking the main filter's accounts, the report's account
 * IDs or the closed deals, and returns pointers to those that pass. The tests are separate
 * functions over the input record, so pages can share them and they can be called singly. In the
 * account and deal collectors LocalPagination decides how much is tested: when it is off the
 * page's filters are skipped, and basic conditions, such as having a group, remain.
 * TTradeSelection puts a cache over the trade selection, which Collect must bring up to date
 * before its lists are read. Some collectors also write, to the orders taken or to the filter
 * passed in.
 */
#include "grids/GridDataSelection.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "model/Structure.h"

#include <algorithm>
#include <cmath>
#include <exception>

using namespace Structure;

namespace {

// A page's Demo/Live and trade-type tests; a record without its account (a deal of an account
// that is not loaded) passes only where the page takes every account.
bool DemoLiveMatches(const TTrader* Trader, const QString& Text) {
    return Trader ? TraderMatchesDemoLive(Trader, Text) : Text == cAllGroup;
}

bool TradeTypeMatches(const TData& Data, const TTrader* Trader, const QString& Text) {
    return Trader ? TraderMatchesTradeType(Data, Trader, Text) : Text == cAllGroup;
}

// Both ends count here, unlike the strict comparisons for closed deals and coverage positions: a
// date equal to EndDate is still inside.
bool InPeriodInclusive(const TDateFilter& Period, TDateTime Date) {
    return Period.StartDate <= Date && Date <= Period.EndDate;
}

const TGroups& GroupsOf(const TData& Data) {
    return *Data.Groups();
}

// The account's own group ID; -1 without a group.
int OwnGroupID(const TTrader& Trader) {
    const TGroup* Group = Trader.Group.get();
    return Group ? Group->ID : -1;
}

// HasClient is asked only when there is a positions list. Otherwise a non-zero input equity
// decides; the tolerance keeps a rounding remainder such as 1e-15 from counting, and a negative
// amount counts as well as a positive one.
bool HasClientSafely(const TTrader& Trader) {
    return Trader.Positions ? Trader.HasClient() : std::fabs(Trader.InputEquity()) > 1e-12;
}

// Take is called with existing accounts only, so the tests passed in need no null check of their
// own. Accepted accounts keep the main filter's order.
template <class F> std::vector<TTrader*> CollectFromMainFilter(const TData& Data, F&& Take) {
    std::vector<TTrader*> Result;
    const TMainFilter* Main = Data.MainFilter();
    // The tests read the accounts only: the count stays for the whole walk.
    const int Count = Main->Count();
    // The clamp matters because a negative count cast to size_t would become an enormous
    // reservation.
    Result.reserve(size_t(std::max(Count, 0)));
    for (int I = 0; I < Count; ++I)
        if (TTrader* Trader = Main->GetTrader(I); Trader && Take(*Trader))
            Result.push_back(Trader);
    return Result;
}

} // namespace

// --- search ---

bool SearchFieldsMatch(const QStringList& Fields, const QStringList& Words) {
    // One hit is enough: with the fields "Ivan" and "5120", the words "abc 12" match because "12"
    // lies in "5120". An empty word list gives no match.
    for (const QString& Word : Words)
        for (const QString& Field : Fields)
            if (Field.contains(Word, Qt::CaseInsensitive))
                return true;
    return false;
}

bool TraderMatchesSearch(const TTrader* Trader, const TSelectionSearch& Search,
                         const TFilterSearchFields& Fields) {
    // This comes before the null test on purpose: without an active search even a record whose
    // account is missing passes, and only a real search turns it away.
    if (Search.Key.isEmpty() || Search.IsPlaceholderShown)
        return true;
    if (!Trader)
        return false;
    // Blanks only separate words; a key of blanks alone has none and matches nothing.
    const QStringList Words = Search.Key.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList Values = Trader->GetFieldsForSearch(Fields);
    if (!Fields.IsExactMatch)
        return SearchFieldsMatch(Values, Words);
    // The exact test compares the undivided key, so a key of two words matches a field that holds
    // both of them, blank included.
    for (const QString& Value : Values)
        if (Value.compare(Search.Key, Qt::CaseInsensitive) == 0)
            return true;
    // Several numbers can be searched at once: the key "1001 1002" finds account 1001 and account
    // 1002 by number, while "100" finds neither this way.
    return Fields.IsOnAccountNumber && Words.contains(QString::number(Trader->ID()));
}

// --- shared tests ---

const TGroup* ChosenGroup(const TData& Data, const QString& GroupName) {
    // The tests that take a chosen group read null as no restriction, so an empty name needs no
    // lookup and lets every group through.
    return GroupName.isEmpty() ? nullptr : GroupsOf(Data).GetByName(GroupName);
}

double SelectionEquity(const TTrader& Trader) {
    return Trader.Positions ? Trader.Positions->Equity() : Trader.InputEquity();
}

// The bounds are inclusive on both sides, so the choices overlap: an equity of exactly 300 passes
// choices 1, 3 and 4.
bool BalanceMatches(int Balance, double Equity) {
    switch (Balance) {
    case 0:
        return true;
    case 1:
        return Equity >= 300;
    case 2:
        return Equity >= 1000;
    case 3:
        return Equity <= 300;
    case 4:
        return Equity <= 1000;
    default:
        return false;
    }
}

// Choices 1 and 2 do not overlap; a sum of exactly 0 belongs to choice 2.
bool SumChoiceMatches(int Choice, double Sum) {
    switch (Choice) {
    case 0:
        return true;
    case 1:
        return Sum > 0;
    case 2:
        return Sum <= 0;
    default:
        return false;
    }
}

// --- registration ---

bool ClientTypeMatches(const TTrader& Trader, TClientType ClientType) {
    switch (ClientType) {
    case ctAll:
        return true;
    case ctIsClient:
        return HasClientSafely(Trader);
    case ctIsNotClient:
        return !HasClientSafely(Trader);
    default:
        return false;
    }
}

bool RegistrationDateAndGroupMatch(const TTrader& Trader, const TDateFilter& Period, const TGroup* Chosen) {
    // With a combo index of 0 or below the period is not read at all, so its dates may hold
    // anything.
    if (Period.DateComboIndex > 0 && !InPeriodInclusive(Period, Trader.RegistrationDate))
        return false;
    // An account without a group compares as -1 and therefore fails against a chosen group with
    // any other ID.
    return !Chosen || OwnGroupID(Trader) == Chosen->ID;
}

bool RegistrationTraderMatches(const TGridSelectionInput& Input, const TTrader& Trader,
                               const TGroup* Chosen) {
    const TFilterRegistration& F = Input.Registration;
    return ClientTypeMatches(Trader, F.ClientType) &&
           RegistrationDateAndGroupMatch(Trader, F.DateFilter, Chosen) &&
           DemoLiveMatches(&Trader, Input.RegistrationGroupType) &&
           TraderMatchesSearch(&Trader, Input.RegistrationSearch, Input.SearchFields);
}

std::vector<TTrader*> CollectRegistrationTraders(const TGridSelectionInput& Input) {
    const TGroup* Chosen = ChosenGroup(*Input.Data, Input.Registration.GroupName);
    return CollectFromMainFilter(*Input.Data, [&](const TTrader& T) {
        // The group condition stands outside the paging choice, so accounts without a group are
        // left out under server paging too. The online and trade collectors follow the same
        // pattern.
        return T.Group.get() && (!Input.LocalPagination || RegistrationTraderMatches(Input, T, Chosen));
    });
}

// --- online ---

bool OnlineTraderMatchesStatus(const TTrader& Trader, TOnlineStatuses Status) {
    switch (Status) {
    case osAll:
        return true;
    case osOnline:
        return Trader.OnlineStatus();
    case osOffline:
        return !Trader.OnlineStatus();
    default:
        return false;
    }
}

bool TraderInGroupID(const TData& Data, const TTrader& Trader, int GroupID) {
    if (GroupID == -1)
        return true;
    if (const TGroup* Group = Trader.Group.get())
        return Group->ID == GroupID;
    // An account without a group link of its own is looked up by ID among the model's groups.
    // CollectOnlineTraders has already dropped such accounts, so this matters when the test is
    // called by itself.
    return GroupsOf(Data).GetFindGroupID(Trader.ID()) == GroupID;
}

bool OnlineTraderMatches(const TGridSelectionInput& Input, const TTrader& Trader, int GroupID) {
    return OnlineTraderMatchesStatus(Trader, Input.Online.OnlineStatus) &&
           TraderInGroupID(*Input.Data, Trader, GroupID) && DemoLiveMatches(&Trader, Input.OnlineGroupType) &&
           TraderMatchesSearch(&Trader, Input.OnlineSearch, Input.SearchFields);
}

std::vector<TTrader*> CollectOnlineTraders(const TGridSelectionInput& Input, int GroupID) {
    return CollectFromMainFilter(*Input.Data, [&](const TTrader& T) {
        return T.Group.get() && (!Input.LocalPagination || OnlineTraderMatches(Input, T, GroupID));
    });
}

// --- trade ---

bool TradeBalanceMatches(const TFilterTrade& Filter, const TTrader& Trader) {
    // Choice 0 is settled first, so the equity is computed only when an amount has been chosen.
    return Filter.Balance == 0 || BalanceMatches(Filter.Balance, SelectionEquity(Trader));
}

bool TradeMoneyMatches(const TFilterTrade& Filter, const TTrader& Trader) {
    return SumChoiceMatches(Filter.MoneyOuted, Trader.CurrentSums.SumOutput);
}

bool TradeProfitableMatches(const TFilterTrade& Filter, const TTrader& Trader) {
    return SumChoiceMatches(Filter.Profitable, Trader.CurrentSums.SumHistory);
}

bool TradeDateAndGroupMatch(const TFilterTrade& Filter, const TTrader& Trader, const TGroup* Chosen) {
    // The trade page's period is held against the account's registration date, not the date of any
    // trade, and includes both ends.
    return RegistrationDateAndGroupMatch(Trader, Filter.DateFilter, Chosen);
}

bool TradeTraderMatches(const TGridSelectionInput& Input, const TTrader& Trader, const TGroup* Chosen) {
    const TFilterTrade& F = Input.Trade;
    return TradeBalanceMatches(F, Trader) && TradeMoneyMatches(F, Trader) &&
           TradeProfitableMatches(F, Trader) && TradeDateAndGroupMatch(F, Trader, Chosen) &&
           DemoLiveMatches(&Trader, Input.TradeGroupType) &&
           TraderMatchesSearch(&Trader, Input.TradeSearch, Input.SearchFields);
}

std::vector<TTrader*> CollectTradeTraders(const TGridSelectionInput& Input) {
    const TGroup* Chosen = ChosenGroup(*Input.Data, Input.Trade.GroupName);
    return CollectFromMainFilter(*Input.Data, [&](const TTrader& T) {
        return T.Group.get() && (!Input.LocalPagination || TradeTraderMatches(Input, T, Chosen));
    });
}

// Each condition here is the "takes everything" case of a test in TradeTraderMatches, and the two
// must stay in step. A filter added there but not here would be ignored whenever it is the only
// one set, because Collect would take or keep the full selection.
bool TradeFiltersTakeEveryGroupedAccount(const TGridSelectionInput& Input) {
    if (!Input.LocalPagination)
        return true;
    const TFilterTrade& F = Input.Trade;
    const TSelectionSearch& Search = Input.TradeSearch;
    return F.Balance == 0 && F.MoneyOuted == 0 && F.Profitable == 0 && F.DateFilter.DateComboIndex <= 0 &&
           !ChosenGroup(*Input.Data, F.GroupName) && Input.TradeGroupType == cAllGroup &&
           (Search.Key.isEmpty() || Search.IsPlaceholderShown);
}

// Constructor and destructor are defined here because the header only declares TAccountSumsNotes,
// and the unique_ptr member needs the complete type to delete it.
TTradeSelection::TTradeSelection() = default;
TTradeSelection::~TTradeSelection() = default;

// Tries the kept selection first and otherwise rebuilds it in one of two ways: the full walk,
// which can be kept, or the filtered walk, which cannot. In both cases FTraders and FIDs run in
// parallel, the same index meaning the same account.
void TTradeSelection::Collect(const TGridSelectionInput& Input) {
    FWasKept = IsKept(Input);
    if (FWasKept)
        return;
    // Keeping is switched off before anything is rebuilt, and only the end of a full walk switches
    // it on again. A filtered selection, or a walk broken off by an exception, is therefore never
    // taken for a kept one.
    FKeepable = false;
    FMain = nullptr;
    FGroups.clear();
    FGroupsAlive.clear();
    FWithoutGroup.clear();
    if (TradeFiltersTakeEveryGroupedAccount(Input)) {
        TakeEveryGroupedAccount(*Input.Data->MainFilter());
        return;
    }
    FTraders = CollectTradeTraders(Input);
    FIDs.clear();
    FIDs.reserve(FTraders.size());
    for (const TTrader* T : FTraders)
        FIDs.push_back(T->ID());
}

// Registers a group once and holds its life token. The token can be read after the group is gone,
// so IsKept never has to follow a stored group pointer; the pointers in FGroups serve only as
// keys.
void TTradeSelection::Watch(const TGroup* Group) {
    if (!FGroups.contains(Group)) {
        FGroups.insert(Group);
        FGroupsAlive.push_back(Group->LifeToken().Watch());
    }
}

// Takes every account that has a group and records what IsKept will compare later: the accounts
// left out, the groups' life tokens, the main filter with its revision, and the count of freed
// accounts.
void TTradeSelection::TakeEveryGroupedAccount(const TMainFilter& Main) {
    if (!FNotes)
        FNotes = std::make_unique<TAccountSumsNotes>();
    // What is noted from here on is read by the next Collect.
    FNotes->Restart();
    FTraders.clear();
    FIDs.clear();
    const int Count = Main.Count();
    FTraders.reserve(size_t(std::max(Count, 0)));
    FIDs.reserve(size_t(std::max(Count, 0)));
    const TGroup* LastGroup = nullptr;
    for (int I = 0; I < Count; ++I) {
        TTrader* T = Main.GetTrader(I);
        if (!T)
            continue;
        const TGroup* Group = T->Group.get();
        if (!Group) {
            // Accounts left out are remembered by ID, so a later change can be judged without
            // walking the main filter again.
            FWithoutGroup.push_back(T->ID());
            continue;
        }
        FTraders.push_back(T);
        FIDs.push_back(T->ID());
        // Neighbouring accounts often share a group, and this spares the set lookup for them. For
        // accounts in groups A, A, B, A, Watch is called three times and stores two tokens.
        if (Group != LastGroup) {
            LastGroup = Group;
            Watch(Group);
        }
    }
    // IsKept searches this list with binary_search, which needs it sorted.
    std::sort(FWithoutGroup.begin(), FWithoutGroup.end());
    FMain = &Main;
    FRevision = Main.Revision();
    FFreed = FreedAccountCount();
    FKeepable = true;
}

// Runs from the cheap checks to the dearer ones and answers false at the first doubt, which merely
// costs a rebuild. No account in FTraders is touched on the way.
bool TTradeSelection::IsKept(const TGridSelectionInput& Input) {
    // FKeepable has to come first: once it is true, FMain and FNotes are known to be set, and the
    // code below relies on both.
    if (!FKeepable || !Input.Data || !TradeFiltersTakeEveryGroupedAccount(Input))
        return false;
    const TMainFilter* Main = Input.Data->MainFilter();
    // The address is compared before the revision is read, so a different main filter is turned
    // down at once. The freed count guards the raw pointers in FTraders, which must not be handed
    // out again after an account has been freed.
    if (Main != FMain || Main->Revision() != FRevision || FreedAccountCount() != FFreed)
        return false;
    for (const auto& Alive : FGroupsAlive)
        if (!*Alive)
            return false;
    // The accounts whose group link (or positions) changed: each must still be in or out as it was.
    FNoted.clear();
    // Without a usable list of changed accounts nothing can be proved unchanged, so a failed read
    // forces a rebuild.
    if (!FNotes->Read(FNoted))
        return false;
    for (const int ID : FNoted) {
        const TTrader* T = Main->GetTraderByID(ID);
        if (!T)
            continue; // not held by the main filter: the revision tells when that changes
        const TGroup* Group = T->Group.get();
        // The left side says the account has no group now, the right side that it had none at the
        // walk. If ID 7 is in the list but has a group by now, the sides differ and the selection
        // must be rebuilt, since 7 is missing from it.
        if (!Group != std::binary_search(FWithoutGroup.begin(), FWithoutGroup.end(), ID))
            return false;
        // An account that moved from one group to another stays selected, but its new group may
        // not be watched yet. Without this, the freeing of that group would go unnoticed by later
        // calls.
        if (Group)
            Watch(Group);
    }
    return true;
}

// --- coverage accounts ---

bool CoverageMoneyMatches(const TFilterHedge& Filter, const TTrader& Trader) {
    return SumChoiceMatches(Filter.MoneyOuted, Trader.CurrentSums.SumOutput);
}

bool CoverageProfitableMatches(const TFilterHedge& Filter, const TTrader& Trader) {
    return SumChoiceMatches(Filter.Profitable, Trader.CurrentSums.SumHistory);
}

bool CoverageHedgedMatches(const TFilterHedge& Filter, const TTrader& Trader) {
    const bool Covered = Trader.HedgeStrategyID == 1;
    const bool Sums = CoverageMoneyMatches(Filter, Trader) && CoverageProfitableMatches(Filter, Trader);
    switch (Filter.Hedged) {
    case 0:
        return Sums;
    case 1:
        return !Covered && Sums;
    case 2:
        return Covered && Sums;
    default:
        return !Covered;
    }
}

std::vector<TTrader*> CollectCoverageTraders(const TGridSelectionInput& Input) {
    const TData& Data = *Input.Data;
    const TFilterHedge& F = Input.Hedge;
    const TGroup* Chosen = ChosenGroup(Data, F.GroupName);
    return CollectFromMainFilter(Data, [&](const TTrader& T) {
        // Accounts trading in money are left out whatever the paging. Unlike the trade collector,
        // this one does not ask for a group, so an account without one can be taken as long as no
        // group is chosen.
        if (IsTraderTradingInMoney(&T))
            return false;
        if (!Input.LocalPagination)
            return true;
        if (!DemoLiveMatches(&T, Input.HedgeGroupType) || !BalanceMatches(F.Balance, SelectionEquity(T)) ||
            !CoverageHedgedMatches(F, T))
            return false;
        if (!Chosen)
            return true;
        // "At most 300" compares the group that lists the account; the other choices its own group.
        if (!T.Group.get())
            return false;
        const int GroupID = F.Balance == 3 ? GroupsOf(Data).GetFindGroupID(T.ID()) : OwnGroupID(T);
        return GroupID == Chosen->ID;
    });
}

// --- reports ---

bool ReportTraderGroupMatches(const TGroup* Chosen, const TTrader& Trader) {
    const int GroupID = OwnGroupID(Trader);
    // An account without a group passes this test even when a group is chosen;
    // CollectReportAccountTraders drops such accounts before it gets here.
    return !Chosen || GroupID == Chosen->ID || GroupID == -1;
}

bool ReportAccountTraderMatches(const TGridSelectionInput& Input, const TTrader& Trader,
                                const TGroup* Chosen) {
    return ReportTraderGroupMatches(Chosen, Trader) &&
           DemoLiveMatches(&Trader, Input.ReportAccountGroupType) &&
           TradeTypeMatches(*Input.Data, &Trader, Input.ReportAccountTradeType) &&
           TraderMatchesSearch(&Trader, Input.ReportAccountSearch, Input.SearchFields);
}

// Walks the report's ID list and not the main filter, so the result follows the order of that
// list. IDs the main filter does not hold are skipped.
std::vector<TTrader*> CollectReportAccountTraders(const TGridSelectionInput& Input) {
    std::vector<TTrader*> Result;
    const TMainFilter* Main = Input.Data->MainFilter();
    const std::vector<int>& IDs = Input.Data->ReportsAccountsID;
    const TGroup* Chosen = ChosenGroup(*Input.Data, Input.ReportAccount.GroupName);
    const size_t Limit = std::min(IDs.size(), size_t(std::max(0, Main->Count())));
    for (size_t I = 0; I < Limit; ++I) {
        TTrader* Trader = Main->GetTraderByID(IDs[I]);
        if (!Trader || !Trader->Group.get())
            continue;
        if (Input.LocalPagination && !ReportAccountTraderMatches(Input, *Trader, Chosen))
            continue;
        Result.push_back(Trader);
    }
    return Result;
}

bool ReportTradeDealDateMatches(const TDateFilter& Period, TDateTime CloseDate) {
    return CloseDate > Period.StartDate && (Period.EndDate == 0 || CloseDate < Period.EndDate);
}

bool ReportTradeDealMatches(const TData& Data, const TFilterReportTrade& Filter, const TDeal& Deal,
                            const TGroup* Chosen) {
    // The group is found through the account ID stored in the deal, so this test does not need the
    // account itself to be loaded.
    if (Chosen && GroupsOf(Data).GetFindGroupID(Deal.TraderID) != Chosen->ID)
        return false;
    // The pips limit works on the size of the result, not its sign: with a limit of 20, deals of
    // 25 and of -25 pips both pass.
    return std::fabs(Deal.Pips()) >= Filter.PipsConditions &&
           ReportTradeDealDateMatches(Filter.DateFilter, Deal.CloseDate);
}

std::vector<TDeal*> CollectReportTradeDeals(const TGridSelectionInput& Input, TFilterReportTrade& Filter) {
    // The end is cleared in the saved period before it is copied, as the tests read DateFilter.
    // Both changes remain in the caller's filter after the call, and they are made under server
    // paging too.
    if (Input.ReportTradePeriodIsFirstItem)
        Filter.SavedDateFilter.EndDate = 0;
    Filter.DateFilter = Filter.SavedDateFilter;
    std::vector<TDeal*> Result;
    const TData& Data = *Input.Data;
    const TDeals* Deals = Data.Deals();
    const TGroup* Chosen = ChosenGroup(Data, Filter.GroupName);
    for (int I = 0; I < Deals->Count(); ++I) {
        TDeal* Deal = Deals->At(I);
        if (!Deal)
            continue;
        if (Input.LocalPagination) {
            if (!ReportTradeDealMatches(Data, Filter, *Deal, Chosen))
                continue;
            // The account may be null here; the two tests below accept that and then let the deal
            // through only if the page takes every account.
            const TTrader* Trader = Data.MainFilter()->GetTraderByID(Deal->TraderID);
            if (!DemoLiveMatches(Trader, Input.ReportTradeGroupType) ||
                !TradeTypeMatches(Data, Trader, Input.ReportTradeTradeType))
                continue;
        }
        Result.push_back(Deal);
    }
    return Result;
}

// --- coverage positions ---

bool IsPositionTypeInFilter(int TypeIndex, const QString& ItemText, int TypeCode) {
    if (TypeIndex == 0)
        return true;
    // Positions and pending orders number their types separately: 105 is a buy here, but a sell
    // stop limit in IsOrderTypeInFilter.
    return (ItemText == cFixBuy && TypeCode == 105) || (ItemText == cFixSell && TypeCode == 104);
}

bool IsOrderTypeInFilter(int TypeIndex, const QString& ItemText, int Kind) {
    if (TypeIndex == 0)
        return true;
    switch (Kind) {
    case 100:
        return ItemText == cWCTBuyLimit;
    case 101:
        return ItemText == cWCTSellLimit;
    case 102:
        return ItemText == cWCTBuyStop;
    case 103:
        return ItemText == cWCTSellStop;
    case 104:
        return ItemText == QLatin1String("Buy stop limit");
    case 105:
        return ItemText == QLatin1String("Sell stop limit");
    default:
        return false;
    }
}

bool CoveragePositionDateSymbolMatch(const TFilterCoveragePositions& Filter, const QString& SymbolName,
                                     TDateTime OpenDate) {
    return (Filter.SymbolName.isEmpty() || Filter.SymbolName == SymbolName) &&
           Filter.DateFilter.StartDate < OpenDate && OpenDate < Filter.DateFilter.EndDate;
}

// Within an account the positions come before the pending orders, and the accounts follow the main
// filter. LocalPagination is not looked at, so the filters apply in any case.
std::vector<TSimpleOrder*> CollectCoveragePositions(const TGridSelectionInput& Input) {
    std::vector<TSimpleOrder*> Result;
    const TFilterCoveragePositions& F = Input.CoveragePositions;
    const int TypeIndex = F.OrderTypeIndex;
    // The type index decides which lists are visited at all: 0 visits both, 2 only positions, 4
    // only pending orders, and -1 neither, which gives an empty result.
    const bool TakePositions = TypeIndex >= 0 && TypeIndex <= 2;
    const bool TakeOrders = TypeIndex == 0 || (TypeIndex >= 3 && TypeIndex <= 6);
    const TMainFilter* Main = Input.Data->MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        TTrader* Trader = Main->GetTrader(I);
        if (!Trader)
            continue;
        const TGroup* Group = Trader->Group.get();
        // The group is compared by name without looking it up, so with a name set an account
        // without a group never passes.
        if (!F.GroupName.isEmpty() && (!Group || Group->Name != F.GroupName))
            continue;
        if (IsTraderTradingInMoney(Trader))
            continue;
        if (F.GroupTypeIndex != 0 && !DemoLiveMatches(Trader, Input.CoveragePositionsGroupType))
            continue;
        if (TakePositions && Trader->Positions)
            Trader->Positions->ForEach([&](TPosition* P) {
                if (CoveragePositionDateSymbolMatch(F, P->SymbolName(), P->OpenDate) &&
                    IsPositionTypeInFilter(TypeIndex, Input.CoveragePositionsOrderType, P->PositionType)) {
                    // The parameter set is written into the model's own object, and only for
                    // positions that pass; rejected ones keep what they had. Pending orders are
                    // treated alike below.
                    P->AdditionalParametersSet = Input.CoveragePositionsParameters;
                    Result.push_back(P);
                }
            });
        if (TakeOrders)
            Trader->PendingOrders->ForEach([&](TPendingOrder* O) {
                if (CoveragePositionDateSymbolMatch(F, O->SymbolName(), O->OpenDate) &&
                    IsOrderTypeInFilter(TypeIndex, Input.CoveragePositionsOrderType, O->OrderKind())) {
                    O->AdditionalParametersSet = Input.CoveragePositionsParameters;
                    Result.push_back(O);
                }
            });
    }
    return Result;
}

bool CoverageHedgeTraderMatches(const TFilterCoverageHedgePositions& Filter, const TTrader& Trader) {
    const TGroup* Group = Trader.Group.get();
    // The group is tested first because its name is read at the end; an account without a group is
    // left out even when no group name is set.
    return Group && Trader.HedgeStrategyID != 1 &&
           (Filter.GroupName.isEmpty() || Filter.GroupName == Group->Name);
}

std::vector<TSimpleOrder*> CollectCoverageHedgePositions(const TGridSelectionInput& Input) {
    std::vector<TSimpleOrder*> Result;
    const TMainFilter* Main = Input.Data->MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        TTrader* Trader = Main->GetTrader(I);
        if (!Trader || !CoverageHedgeTraderMatches(Input.CoverageHedgePositions, *Trader) ||
            IsTraderTradingInMoney(Trader))
            continue;
        // Every coverage position of an accepted account is taken, with no test of symbol, date or
        // type.
        Trader->HedgePositions->ForEach([&](TCoveragePosition* P) { Result.push_back(P); });
    }
    return Result;
}

// An exception derived from std::exception is logged and not passed on. Orders handled before it
// keep the new set, the rest keep their old one, and the caller gets no sign of it.
void SetAdditionalParameters(const std::vector<TSimpleOrder*>& Orders, TAdditionalParametersSet Parameters) {
    try {
        for (TSimpleOrder* Order : Orders) {
            // The list mixes order types, so the real type is found at run time. A null entry, or
            // an object that is neither a position nor a pending order, fails both casts and is
            // passed over.
            if (auto* Position = dynamic_cast<TPosition*>(Order))
                Position->AdditionalParametersSet = Parameters;
            else if (auto* Pending = dynamic_cast<TPendingOrder*>(Order))
                Pending->AdditionalParametersSet = Parameters;
        }
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("Error in SetAdditionalParameters: ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Info"), 0);
    }
}
