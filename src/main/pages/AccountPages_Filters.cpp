// The filter combos of the registration, online and trade tabs: their labels and places in the tool
// strips, what opening, choosing and closing them does under local and server paging, the combos
// shown from the stored filter records, and the records read back before a rebuild.

#include "main/parts/FilterComboBox.h"
#include "main/pages/AccountPages.h"

#include "main/parts/MainCaptionTable.h"
#include "main/pages/FilterBlock.h"
#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "admin/PeriodDate.h"
#include "grids/SortThread.h"
#include "grids/mrServerPagination.h"
#include "model/Quote.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace {

// One label and its combo in a page's filter block.
struct TFilterSlot {
    // Serves twice: as the label's name in the filter block and as the key LabelCaption looks up,
    // so it has to match an entry of the caption table letter for letter.
    const char* Label;
    // A pointer to member, because these tables are built before any page or combo exists.
    // CreateFilterControls stores each new combo through it with this->*.
    TFilterComboBox* TAccountPages::*Combo;
    const char* ComboName;
    int Width;
};

// The label's caption from the window's caption table (InitLang sets it again on a language change).
const QString& LabelCaption(const char* Name) {
    // A linear search that compares the characters, not the pointers; the first entry with the
    // name wins.
    for (const TControlCaption& Entry : ControlCaptionTable())
        if (qstrcmp(Entry.Name, Name) == 0)
            return *Entry.Caption;
    // The function returns a reference, so a miss needs a string that outlives the call. An
    // unknown name thus gives an empty caption.
    static const QString None;
    return None;
}


// In rows of pairs whose columns line up: the wide lists (groups, periods) share a column.
const TFilterSlot cRegistrationSlots[] = {
    {"RegistrationGroupLbl", &TAccountPages::RegistrationGroupCmb, "RegistrationGroupCmb", cFilterGroupWidth},
    {"RegistrationGroupTypeLbl", &TAccountPages::RegistrationGroupTypeCmb, "RegistrationGroupTypeCmb",
     cFilterShortWidth},
    {"RegistrationDateLabel", &TAccountPages::PeriodRegistrationsCmb, "PeriodRegistrationsCmb", cFilterPeriodWidth},
    {"IsClientLabel", &TAccountPages::IsClientCmb, "IsClientCmb", cFilterShortWidth}};
// Three pairs in three columns, so this tab's filters fit in one row.
const TFilterSlot cOnlineSlots[] = {
    {"OnlineGroupLbl", &TAccountPages::OnlineGroupCmb, "OnlineGroupCmb", cFilterGroupWidth},
    {"OnlineOnlineLbl", &TAccountPages::OnlineOnlineCmb, "OnlineOnlineCmb", cFilterShortWidth},
    {"OnlineGroupTypeLbl", &TAccountPages::OnlineGroupTypeCmb, "OnlineGroupTypeCmb", cFilterShortWidth}};
// Six pairs in three columns make two rows. The order here is the order of the pairs handed to the
// block and of the combos that come back, so moving an entry moves its control.
const TFilterSlot cTradeSlots[] = {
    {"TradeGroupLbl", &TAccountPages::TradeGroupsCmb, "TradeGroupsCmb", cFilterGroupWidth},
    {"TradeGroupTypeLbl", &TAccountPages::TradeGroupTypeCmb, "TradeGroupTypeCmb", cFilterShortWidth},
    {"TradeBalanceLabel", &TAccountPages::TradeDepositCmb, "TradeDepositCmb", cFilterAmountWidth},
    {"TradeRegistrationPeriodLabel", &TAccountPages::TradeRegistrationPeriodCmb, "TradeRegistrationPeriodCmb",
     cFilterPeriodWidth},
    {"TradeMoneyOutLabel", &TAccountPages::TradeMoneyOutedCmb, "TradeMoneyOutedCmb", cFilterShortWidth},
    {"TradeProfitLabel", &TAccountPages::TradeProfitableCmb, "TradeProfitableCmb", cFilterShortWidth}};

// The account of the grid's current row, -1 when the row shows none.
int CurrentRowTraderID(const Structure::TData& Data, TStringGrid* Grid) {
    // The row's key is the account's ID; a negative key marks a row that names no account.
    const qint64 Key = Grid->RowKey(Grid->Row());
    if (Key < 0)
        return -1;
    // The key is looked up in the model rather than returned as it is: a row can still carry the
    // ID of an account the model no longer gives.
    const Structure::TTrader* Trader = Data.MainFilter()->GetTraderByID(int(Key));
    return Trader ? Trader->ID() : -1;
}

} // namespace

TDateTime TAccountPages::ServerNow() const {
    // A server time of zero or less counts as not known yet, and the local clock stands in for it.
    return FContext.ServerTime() > 0 ? FContext.ServerTime() : NowAsDateTime();
}

// --- controls ---

void TAccountPages::CreateFilterControls() {
    struct TStrip {
        int Tab;
        const char* Block;
        const TFilterSlot* Slots;
        // Has to equal the length of the slot table: the loops below index Slots up to it without
        // any other bound.
        int Count;
        int Columns;
    };
    const TStrip Strips[] = {
        {0, "RegistrationFiltersPnl", cRegistrationSlots, 4, 2},
        {1, "OnlineFiltersPnl", cOnlineSlots, 3, 3},
        {2, "TradeFiltersPnl", cTradeSlots, 6, 3},
    };
    for (const TStrip& S : Strips) {
        // CreateControls has to run before this, since it stores the holders read here.
        QWidget* Strip = FHolders.ToolStrips[S.Tab];
        auto* Row = Strip ? qobject_cast<QHBoxLayout*>(Strip->layout()) : nullptr;
        if (!Row)
            continue;
        // The filters as a block of label-combo pairs left of the search, in rows of Columns pairs
        // whose labels and combos line up.
        QVector<TFilterPair> Pairs;
        for (int I = 0; I < S.Count; ++I)
            Pairs.append(
                {S.Slots[I].Label, LabelCaption(S.Slots[I].Label), S.Slots[I].ComboName, S.Slots[I].Width});
        // Filled by CreateFilterBlock in the order of Pairs, which is why the same index links a
        // slot to its combo below.
        QVector<TFilterComboBox*> Combos;
        QWidget* Block = CreateFilterBlock(Strip, S.Block, Pairs, S.Columns, cFilterPeriodWidth, Combos);
        for (int I = 0; I < S.Count; ++I)
            this->*S.Slots[I].Combo = Combos[I];
        // The division rounds up: 4 filters in 2 columns give (4 + 1) / 2 = 2 rows, 3 in 3 give 5
        // / 3 = 1, and 6 in 3 give 8 / 3 = 2.
        const int Rows = (S.Count + S.Columns - 1) / S.Columns;
        // Two rows need 8 + 2 * 26 + 1 * 4 = 64 pixels. A strip with a single row keeps the height
        // it has.
        if (Rows > 1)
            Strip->setMinimumHeight(8 + Rows * 26 + (Rows - 1) * 4);
        // First in the strip, before the search box.
        Row->insertWidget(0, Block);
    }

    // Opening a list holds the rebuilds and refills it; closing it lets them run again.
    auto Wire = [this](TFilterComboBox* Combo, std::function<void()> Refill) {
        // The hold comes before the refill, so no rebuild runs while the list is being emptied and
        // filled. An empty Refill is allowed for lists whose items stay the same.
        Combo->OnDropDown = [this, Refill = std::move(Refill)] {
            FShell.EnterStopRefreshGrid();
            if (Refill)
                Refill();
        };
        // Releases the hold taken on opening. The two period lists get a handler of their own
        // further down, which has to release it as well.
        Combo->OnCloseUp = [this] { FShell.ExitStopRefreshGrid(); };
    };
    // Builds the opening handler for one combo. The selected name is read as an argument, before
    // FillGroupsCombo changes the list, so the choice survives the refill even if the groups have
    // moved.
    auto RefillGroups = [this](TFilterComboBox* Combo) {
        return [this, Combo] {
            FillGroupsCombo(Combo, *FContext.Data(), true,
                            GetSelectedGroupName(Combo, *FContext.Data()->Groups()), true, nullptr);
        };
    };
    auto RefillDemoLive = [](TFilterComboBox* Combo) { return [Combo] { RefillDemoLiveCombo(Combo); }; };
    // ServerNow is asked at each opening, not once at wiring, so a window left open past the end
    // of a month still lists the right months.
    auto RefillPeriod = [this](TFilterComboBox* Combo) {
        return [this, Combo] { FillMonthPeriodCombo(Combo, ServerNow()); };
    };
    Wire(RegistrationGroupCmb, RefillGroups(RegistrationGroupCmb));
    Wire(OnlineGroupCmb, RefillGroups(OnlineGroupCmb));
    Wire(TradeGroupsCmb, RefillGroups(TradeGroupsCmb));
    Wire(RegistrationGroupTypeCmb, RefillDemoLive(RegistrationGroupTypeCmb));
    Wire(OnlineGroupTypeCmb, RefillDemoLive(OnlineGroupTypeCmb));
    // The trade tab's type list shares the group list's handler: both lists are refilled.
    Wire(TradeGroupTypeCmb, [this, Groups = RefillGroups(TradeGroupsCmb)] {
        Groups();
        RefillDemoLiveCombo(TradeGroupTypeCmb);
    });
    Wire(TradeDepositCmb, [this] { FillAmountFilterCombo(TradeDepositCmb); });
    // Their items are fixed, so opening them only holds the rebuilds.
    for (TFilterComboBox* Combo : {IsClientCmb, OnlineOnlineCmb, TradeMoneyOutedCmb, TradeProfitableCmb})
        Wire(Combo, nullptr);
    Wire(PeriodRegistrationsCmb, RefillPeriod(PeriodRegistrationsCmb));
    Wire(TradeRegistrationPeriodCmb, RefillPeriod(TradeRegistrationPeriodCmb));
    // These two replace the close handlers Wire has just set, so they have to stay after the Wire
    // calls; before them they would be overwritten.
    PeriodRegistrationsCmb->OnCloseUp = [this] { PeriodRegistrationsCmbCloseUp(); };
    TradeRegistrationPeriodCmb->OnCloseUp = [this] { TradeRegistrationPeriodCmbCloseUp(); };

    // A choice: (grid type, server filter, current account taken again, analytics goal).
    struct TChoice {
        TFilterComboBox* Combo;
        TGridType GridType;
        TFiltrType Filter;
        // Set for the choices after which the current account is taken again from the grid's row.
        // No choice of the online tab sets it, and the handler below relies on that.
        bool TakesCurrentAccount;
        // Null for a choice that is not reported.
        const char* Goal;
    };
    const TChoice Choices[] = {
        {RegistrationGroupCmb, sRegistration, ftGroupName, false, nullptr},
        {IsClientCmb, sRegistration, ftIsTheClient, true, nullptr},
        {RegistrationGroupTypeCmb, sRegistration, ftIsDemo, false, nullptr},
        {OnlineGroupCmb, sOnline, ftGroupName, false, nullptr},
        {OnlineOnlineCmb, sOnline, ftOnlineStatus, false, nullptr},
        {OnlineGroupTypeCmb, sOnline, ftIsDemo, false, nullptr},
        {TradeGroupsCmb, sTrade, ftGroupName, true, "ChangeFilterGroup"},
        {TradeDepositCmb, sTrade, ftEquity, true, "ChangeFilterEquity"},
        {TradeMoneyOutedCmb, sTrade, ftMoneyBack, true, "ChangeFilterMoneyback"},
        {TradeProfitableCmb, sTrade, ftProfitable, true, "ChangeFilterProfitable"},
        {TradeGroupTypeCmb, sTrade, ftIsDemo, true, "ChangeFilterAccountType"},
    };
    // The signal is activated, which Qt emits only for a choice by the user, so the filling and
    // showing code below can set indexes without starting a rebuild. Each handler keeps a copy of
    // its entry because the Choices array is gone once this method returns.
    for (const TChoice& C : Choices)
        connect(C.Combo, &QComboBox::activated, this, [this, C](int Index) {
            // Sent before the filter is applied: the stored record still holds the old value.
            if (C.Goal && Index > 0 && FShell.CanSendMetric()) {
                // Only a real change is reported. With a stored Balance of 2, choosing item 2
                // again sends nothing and choosing item 3 sends the goal; the first item, index 0,
                // is never reported. Every entry with a goal belongs to the trade tab, so
                // comparing with FilterTrade is enough.
                bool Differs = false;
                // The group is compared by name because the record stores a name; the other
                // filters are stored as list indexes.
                if (C.Filter == ftGroupName)
                    Differs =
                        GetFilterGroupName(C.Combo, *FContext.Data()->Groups()) != FilterTrade.GroupName;
                else if (C.Filter == ftEquity)
                    Differs = Index != FilterTrade.Balance;
                else if (C.Filter == ftMoneyBack)
                    Differs = Index != FilterTrade.MoneyOuted;
                else if (C.Filter == ftProfitable)
                    Differs = Index != FilterTrade.Profitable;
                else if (C.Filter == ftIsDemo)
                    Differs = Index != FilterTrade.GroupTypeIndex;
                if (Differs)
                    FShell.SendMetric(QLatin1String(C.Goal));
            }
            // The record is not written here under local paging: ReadFilterControls takes the
            // choice from the combos.
            if (FContext.LocalPagination()) {
                // Cleared before the rebuild is asked for; afterwards it could drop the sort that
                // the rebuild itself adds.
                if (TSortManager* Sort = FShell.SortManager())
                    Sort->Clear();
                FShell.UpdateAutomaticSort(false);
                FContext.RefreshOrAddQueueGrid(C.GridType);
                if (C.TakesCurrentAccount) {
                    // Two grids are enough here, since only trade and registration choices take
                    // the current account again.
                    TStringGrid* Grid = C.GridType == sTrade ? TradeGrid : RegistrationGrid;
                    // A row without an account leaves the current account as it was; the message
                    // below is sent either way.
                    if (const int ID = CurrentRowTraderID(*FContext.Data(), Grid); ID >= 0)
                        FContext.SetCurrentTraderID(ID);
                    FShell.RefreshOnMessage(18);
                }
                return;
            }
            TServerPaginator* SP = FShell.ServerPaging();
            if (!SP)
                return;
            // The group travels by name, the other filters by index. A combo with nothing chosen
            // reports -1, which is stored as 0, the first item.
            const QVariant Value = C.Filter == ftGroupName
                                       ? QVariant(GetFilterGroupName(C.Combo, *FContext.Data()->Groups()))
                                       : QVariant(std::max(0, Index));
            // Stored for the page's grid; the download button sends it.
            SP->WithGrid(C.GridType, [&] { SP->ChangeFiltr(C.Filter, Value); });
        });

    // The period lists turn the choice into a date range.
    connect(PeriodRegistrationsCmb, &QComboBox::activated, this,
            [this](int Index) { PeriodChange(PeriodRegistrationsCmb, sRegistration, Index, true); });
    connect(TradeRegistrationPeriodCmb, &QComboBox::activated, this,
            [this](int Index) { PeriodChange(TradeRegistrationPeriodCmb, sTrade, Index, true); });
}

// Turns the item chosen in a period list into a date range. ByManager tells a choice made by hand
// from the repeat in ReapplyMonthPeriods; only the former ends in the list's close handler.
void TAccountPages::PeriodChange(TFilterComboBox* Combo, TGridType GridType, int Index, bool ByManager) {
    const bool Trade = GridType == sTrade;
    // A reference, so under local paging the new range lands directly in the tab's record. Under
    // server paging the record serves only for the comparison below.
    TDateFilter& Own = Trade ? FilterTrade.DateFilter : FilterRegistration.DateFilter;
    if (Trade && Index > 0 && Index != Own.DateComboIndex && FShell.CanSendMetric())
        FShell.SendMetric(QStringLiteral("ChangeFilterRegistrationDate"));
    // PeriodDialog, when set, takes the place of the standard date dialog. Either one hands its
    // dates back through Start and End, and its result says whether they count.
    const auto Dialog = [this](TDateTime& Start, TDateTime& End) {
        if (PeriodDialog)
            return PeriodDialog(Start, End);
        return ShowPeriodDateDialog(FContext.Window(), FContext.Session().RealServerTime, Start, End);
    };
    if (FContext.LocalPagination()) {
        // When no period is applied, as after a cancelled dialog, nothing is cleared or rebuilt.
        if (ApplyMonthPeriod(Combo, Own, true, ServerNow(), Dialog)) {
            if (TSortManager* Sort = FShell.SortManager())
                Sort->Clear();
            FContext.RefreshOrAddQueueGrid(GridType);
            if (Trade)
                FContext.RefreshOrAddQueueGrid(sPositions);
        }
    } else if (TServerPaginator* SP = FShell.ServerPaging()) {
        // GetFiltr and ChangeFiltr take no grid type, so both have to run inside WithGrid. The
        // filter is edited as a copy and stored only if the period was applied, so a cancelled
        // dialog leaves the paginator's filter alone.
        SP->WithGrid(GridType, [&] {
            TDateFilter Filter = SP->GetFiltr(ftRegistrationDate);
            if (ApplyMonthPeriod(Combo, Filter, true, ServerNow(), Dialog))
                SP->ChangeFiltr(ftRegistrationDate, Filter);
        });
    }
    // Qt closes the list before it reports the manager's choice: the chosen range is shown here.
    if (ByManager)
        Trade ? TradeRegistrationPeriodCmbCloseUp() : PeriodRegistrationsCmbCloseUp();
}

void TAccountPages::ReapplyMonthPeriods() {
    // The months of the lists are those of the server's date, which the local clock may not share.
    const std::pair<TFilterComboBox*, TGridType> Lists[] = {{TradeRegistrationPeriodCmb, sTrade},
                                                            {PeriodRegistrationsCmb, sRegistration}};
    for (const auto& [Combo, GridType] : Lists) {
        // A range picked by hand has fixed dates that do not move with the month. Applying it
        // again would also bring up the date dialog unasked.
        if (Combo->currentIndex() == cMonthChoose)
            continue;
        FillMonthPeriodCombo(Combo, ServerNow());
        // The index is read after the refill, so it belongs to the new list. False keeps the close
        // handler out: no list was opened here, so there is no hold to release.
        PeriodChange(Combo, GridType, Combo->currentIndex(), false);
    }
}

int TAccountPages::IsClientCmbItemIndex() {
    // Before the combo is created this answers 0, the same as the first item.
    return IsClientCmb ? IsClientCmb->currentIndex() : 0;
}

// --- closing the period lists ---

namespace {

// The date filter a period list of the tab now applies: the tab's own under local paging, the
// server paginator's under server paging.
TDateFilter AppliedPeriod(bool LocalPagination, TServerPaginator* SP, TGridType GridType,
                          const TDateFilter& Own) {
    // Without a paginator the tab's own filter is used even under server paging.
    if (LocalPagination || !SP)
        return Own;
    TDateFilter Filter;
    // The lambda fills the local copy by reference, so the filter is read for the right grid and
    // then outlives the WithGrid call.
    SP->WithGrid(GridType, [&] { Filter = SP->GetFiltr(ftRegistrationDate); });
    return Filter;
}

// A chosen range stays in view as "start - end"; a cancelled choice shows the period in force.
void ShowAppliedPeriod(QComboBox* Combo, TDateFilter Filter, bool WholeDays) {
    // Item 4 is the range picked by hand. Both the list and the filter have to stand on it: the
    // list alone does so after a cancelled dialog.
    if (Combo->currentIndex() == 4 && Filter.DateComboIndex == 4) {
        // Filter came by value, so cutting the times to midnight changes only what is shown: a
        // start of 10 May 15:30 reads as 10 May 00:00, while the stored filter keeps its hours.
        if (WholeDays) {
            Filter.StartDate = StartOfTheDay(Filter.StartDate);
            Filter.EndDate = StartOfTheDay(Filter.EndDate);
        }
        SetDateFilterCombo(Combo, Filter);
    } else if (Combo->currentIndex() != Filter.DateComboIndex && Filter.DateComboIndex >= 0 &&
               Filter.DateComboIndex < Combo->count()) {
        // After a cancelled dialog the list stands on 4 while the filter still holds, say, 2: the
        // indexes differ and the list goes back to item 2. A stored index outside the list changes
        // nothing.
        SetDateFilterCombo(Combo, Filter);
    }
}

} // namespace

// Runs when the list closes and once more from PeriodChange after a choice, because only then does
// the filter hold the new range.
void TAccountPages::PeriodRegistrationsCmbCloseUp() {
    FShell.UpdateAutomaticSort(false);
    FShell.ExitStopRefreshGrid();
    ShowAppliedPeriod(PeriodRegistrationsCmb,
                      AppliedPeriod(FContext.LocalPagination(), FShell.ServerPaging(), sRegistration,
                                    FilterRegistration.DateFilter),
                      false);
}

// Takes the steps of the registration list in the same order, but shows the range in whole days.
void TAccountPages::TradeRegistrationPeriodCmbCloseUp() {
    FShell.UpdateAutomaticSort(false);
    FShell.ExitStopRefreshGrid();
    ShowAppliedPeriod(
        TradeRegistrationPeriodCmb,
        AppliedPeriod(FContext.LocalPagination(), FShell.ServerPaging(), sTrade, FilterTrade.DateFilter),
        true);
}

// --- filling, showing and reading ---

void TAccountPages::FillFilterCombos() {
    // The empty name means that no earlier choice is carried over; SetFilters shows the stored
    // groups later.
    for (TFilterComboBox* Combo : {RegistrationGroupCmb, OnlineGroupCmb, TradeGroupsCmb})
        FillGroupsCombo(Combo, *FContext.Data(), true, QString(), true, nullptr);
    for (TFilterComboBox* Combo : {RegistrationGroupTypeCmb, OnlineGroupTypeCmb, TradeGroupTypeCmb})
        FillDemoLiveCombo(Combo, 0);
    for (TFilterComboBox* Combo : {PeriodRegistrationsCmb, TradeRegistrationPeriodCmb}) {
        FillMonthPeriodCombo(Combo, ServerNow());
        Combo->setCurrentIndex(0);
    }
    // Has to come before the loop below, which picks the first item only if the list has any.
    FillAmountFilterCombo(TradeDepositCmb);
    // The Yes/No lists got their items with the captions.
    for (TFilterComboBox* Combo :
         {TradeDepositCmb, TradeMoneyOutedCmb, TradeProfitableCmb, IsClientCmb, OnlineOnlineCmb})
        Combo->setCurrentIndex(Combo->count() > 0 ? 0 : -1);
    // Setting an index from code emits no activated signal, so PeriodChange does not run and the
    // record is brought in line with the list by hand.
    FilterRegistration.DateFilter.DateComboIndex = 0;
    FilterReportAccount.DateFilter.DateComboIndex = 0;
}

void TAccountPages::SetFilters() {
    const Structure::TGroups& Groups = *FContext.Data()->Groups();
    // Fits a stored index to the list: with 3 items, 7 becomes 2 and -1 becomes 0. An empty list
    // gets -1 without calling std::clamp, whose upper bound of -1 would lie below its lower one.
    auto Index = [](QComboBox* Combo, int Value) {
        if (Combo)
            Combo->setCurrentIndex(Combo->count() > 0 ? std::clamp(Value, 0, Combo->count() - 1) : -1);
    };
    Index(IsClientCmb, FilterRegistration.ClientType);
    const std::pair<QComboBox*, const QString*> GroupCombos[] = {
        {RegistrationGroupCmb, &FilterRegistration.GroupName},
        {TradeGroupsCmb, &FilterTrade.GroupName},
        {OnlineGroupCmb, &FilterOnline.GroupName}};
    for (const auto& [Combo, Name] : GroupCombos)
        if (Combo)
            ShowGroupInCombo(Combo, Groups, *Name);
    const std::pair<QComboBox*, const TDateFilter*> PeriodCombos[] = {
        {PeriodRegistrationsCmb, &FilterRegistration.DateFilter},
        {TradeRegistrationPeriodCmb, &FilterTrade.DateFilter}};
    for (const auto& [Combo, Filter] : PeriodCombos)
        if (Combo) {
            // Refilled: the month names follow the language.
            FillMonthPeriodCombo(Combo, ServerNow());
            SetDateFilterCombo(Combo, *Filter);
        }
    const std::pair<QComboBox*, int> DemoLive[] = {
        {RegistrationGroupTypeCmb, FilterRegistration.GroupTypeIndex},
        {TradeGroupTypeCmb, FilterTrade.GroupTypeIndex},
        {OnlineGroupTypeCmb, FilterOnline.GroupTypeIndex}};
    for (const auto& [Combo, Value] : DemoLive)
        if (Combo)
            FillDemoLiveCombo(Combo, Value);
    // Filled before its index is set, since the index is clamped to the number of items present.
    FillAmountFilterCombo(TradeDepositCmb);
    Index(TradeDepositCmb, FilterTrade.Balance);
    Index(TradeMoneyOutedCmb, FilterTrade.MoneyOuted);
    Index(TradeProfitableCmb, FilterTrade.Profitable);
    Index(OnlineOnlineCmb, FilterOnline.OnlineStatus);
    // The lists of the coverage, risk-desk and restore pages show their records too.
    if (FShell.ShowOtherFilters)
        FShell.ShowOtherFilters();
    // Under server paging the filters in force are the paginator's, so the combos and records
    // alone would not be enough.
    if (!FContext.LocalPagination())
        FShell.SetAllFilters();
}

// Reads the lists of one tab only. The registration periods are left out because PeriodChange
// writes their ranges at the moment of the choice.
void TAccountPages::ReadFilterControls(TGridType GridType) {
    const Structure::TGroups& Groups = *FContext.Data()->Groups();
    // A stored group not (yet) among the model's groups keeps its name.
    auto Group = [&Groups](const QComboBox* Combo) { return GetSelectedGroupName(Combo, Groups); };
    switch (GridType) {
    case sRegistration:
        FilterRegistration.GroupName = Group(RegistrationGroupCmb);
        // Clamped before the cast, so an empty list, whose index is -1, gives the enum's value 0
        // and not one it does not have.
        FilterRegistration.ClientType = TClientType(std::clamp(IsClientCmb->currentIndex(), 0, 2));
        // Stored as it is, even -1: SelectionInput turns an index outside the list into the "All"
        // text.
        FilterRegistration.GroupTypeIndex = RegistrationGroupTypeCmb->currentIndex();
        break;
    case sOnline:
        FilterOnline.GroupName = Group(OnlineGroupCmb);
        FilterOnline.OnlineStatus = TOnlineStatuses(std::clamp(OnlineOnlineCmb->currentIndex(), 0, 2));
        FilterOnline.GroupTypeIndex = OnlineGroupTypeCmb->currentIndex();
        break;
    case sTrade:
        FilterTrade.GroupName = Group(TradeGroupsCmb);
        // These indexes are kept unclamped; SetFilters fits them to the lists when it shows them
        // again.
        FilterTrade.Balance = TradeDepositCmb->currentIndex();
        FilterTrade.MoneyOuted = TradeMoneyOutedCmb->currentIndex();
        FilterTrade.Profitable = TradeProfitableCmb->currentIndex();
        FilterTrade.GroupTypeIndex = TradeGroupTypeCmb->currentIndex();
        break;
    // Other grids have no filters among these combos, so their records stay untouched.
    default:
        break;
    }
}
