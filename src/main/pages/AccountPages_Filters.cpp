// The filter combos of the registration, online and trade tabs: their labels and places in the tool
// strips, what opening, choosing and closing them does under local and server paging, the combos
// shown from the stored filter records, and the records read back before a rebuild.

#include "main/FilterComboBox.h"
#include "main/pages/AccountPages.h"

#include "main/Main.h"
#include "main/MainCaptionTable.h"
#include "main/MainPaging.h"
#include "main/pages/FilterBlock.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "admin/PeriodDate.h"
#include "grids/SortThread.h"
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
    const char* Label;
    TFilterComboBox* TAccountPages::*Combo;
    const char* ComboName;
    int Width;
};

// The label's caption from the window's caption table (InitLang sets it again on a language change).
const QString& LabelCaption(const char* Name) {
    for (const TControlCaption& Entry : ControlCaptionTable())
        if (qstrcmp(Entry.Name, Name) == 0)
            return *Entry.Caption;
    static const QString None;
    return None;
}

// Widths that show the longest item of each kind: a group's description, a chosen date range, the
// amount choices, and the short Yes/No and Demo/Live lists.
constexpr int cGroupWidth = 196, cPeriodWidth = 170, cAmountWidth = 96, cShortWidth = 64;

// In rows of pairs whose columns line up: the wide lists (groups, periods) share a column.
const TFilterSlot cRegistrationSlots[] = {
    {"RegistrationGroupLbl", &TAccountPages::RegistrationGroupCmb, "RegistrationGroupCmb", cGroupWidth},
    {"RegistrationGroupTypeLbl", &TAccountPages::RegistrationGroupTypeCmb, "RegistrationGroupTypeCmb",
     cShortWidth},
    {"RegistrationDateLabel", &TAccountPages::PeriodRegistrationsCmb, "PeriodRegistrationsCmb", cPeriodWidth},
    {"IsClientLabel", &TAccountPages::IsClientCmb, "IsClientCmb", cShortWidth}};
const TFilterSlot cOnlineSlots[] = {
    {"OnlineGroupLbl", &TAccountPages::OnlineGroupCmb, "OnlineGroupCmb", cGroupWidth},
    {"OnlineOnlineLbl", &TAccountPages::OnlineOnlineCmb, "OnlineOnlineCmb", cShortWidth},
    {"OnlineGroupTypeLbl", &TAccountPages::OnlineGroupTypeCmb, "OnlineGroupTypeCmb", cShortWidth}};
const TFilterSlot cTradeSlots[] = {
    {"TradeGroupLbl", &TAccountPages::TradeGroupsCmb, "TradeGroupsCmb", cGroupWidth},
    {"TradeGroupTypeLbl", &TAccountPages::TradeGroupTypeCmb, "TradeGroupTypeCmb", cShortWidth},
    {"TradeBalanceLabel", &TAccountPages::TradeDepositCmb, "TradeDepositCmb", cAmountWidth},
    {"TradeRegistrationPeriodLabel", &TAccountPages::TradeRegistrationPeriodCmb, "TradeRegistrationPeriodCmb",
     cPeriodWidth},
    {"TradeMoneyOutLabel", &TAccountPages::TradeMoneyOutedCmb, "TradeMoneyOutedCmb", cShortWidth},
    {"TradeProfitLabel", &TAccountPages::TradeProfitableCmb, "TradeProfitableCmb", cShortWidth}};

// The date of the month lists: the server's, or the local clock's before the server has told it.
TDateTime ServerNow(const TMainForm& Main) {
    return Main.ServerTime > 0 ? Main.ServerTime : NowAsDateTime();
}

// The account of the grid's current row, -1 when the row shows none.
int CurrentRowTraderID(const TMainForm& Main, TStringGrid* Grid) {
    const qint64 Key = Grid->RowKey(Grid->Row());
    if (Key < 0)
        return -1;
    const Structure::TTrader* Trader = Main.Data->MainFilter()->GetTraderByID(int(Key));
    return Trader ? Trader->ID() : -1;
}

} // namespace

// --- controls ---

void TAccountPages::CreateFilterControls() {
    struct TStrip {
        const char* Panel;
        const char* Block;
        const TFilterSlot* Slots;
        int Count;
        int Columns;
    };
    const TStrip Strips[] = {
        {"StatusRegistrationPanel", "RegistrationFiltersPnl", cRegistrationSlots, 4, 2},
        {"StatusOnlinePanel", "OnlineFiltersPnl", cOnlineSlots, 3, 3},
        {"StatusTradePanel", "TradeFiltersPnl", cTradeSlots, 6, 3},
    };
    for (const TStrip& S : Strips) {
        auto* Strip = MF.findChild<QWidget*>(QLatin1String(S.Panel));
        auto* Row = Strip ? qobject_cast<QHBoxLayout*>(Strip->layout()) : nullptr;
        if (!Row)
            continue;
        // The filters as a block of label-combo pairs left of the search, in rows of Columns pairs
        // whose labels and combos line up.
        QVector<TFilterPair> Pairs;
        for (int I = 0; I < S.Count; ++I)
            Pairs.append({S.Slots[I].Label, LabelCaption(S.Slots[I].Label), S.Slots[I].ComboName, S.Slots[I].Width});
        QVector<TFilterComboBox*> Combos;
        QWidget* Block = CreateFilterBlock(Strip, S.Block, Pairs, S.Columns, cPeriodWidth, Combos);
        for (int I = 0; I < S.Count; ++I)
            this->*S.Slots[I].Combo = Combos[I];
        const int Rows = (S.Count + S.Columns - 1) / S.Columns;
        if (Rows > 1)
            Strip->setMinimumHeight(8 + Rows * 26 + (Rows - 1) * 4);
        int At = 0;
        if (auto* Search = Strip->findChild<QLineEdit*>()) {
            At = Row->indexOf(Search);
            if (At < 0)
                At = 0;
        }
        Row->insertWidget(At, Block);
    }

    // Opening a list holds the rebuilds and refills it; closing it lets them run again.
    auto Wire = [this](TFilterComboBox* Combo, std::function<void()> Refill) {
        Combo->OnDropDown = [this, Refill = std::move(Refill)] {
            MF.EnterStopRefreshGrid();
            if (Refill)
                Refill();
        };
        Combo->OnCloseUp = [this] { MF.ExitStopRefreshGrid(); };
    };
    auto RefillGroups = [this](TFilterComboBox* Combo) {
        return [this, Combo] {
            FillGroupsCombo(Combo, *MF.Data, true, GetSelectedGroupName(Combo, *MF.Data->Groups()), true, nullptr);
        };
    };
    auto RefillDemoLive = [](TFilterComboBox* Combo) { return [Combo] { RefillDemoLiveCombo(Combo); }; };
    auto RefillPeriod = [this](TFilterComboBox* Combo) {
        return [this, Combo] { FillMonthPeriodCombo(Combo, ServerNow(MF)); };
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
    for (TFilterComboBox* Combo : {IsClientCmb, OnlineOnlineCmb, TradeMoneyOutedCmb, TradeProfitableCmb})
        Wire(Combo, nullptr);
    Wire(PeriodRegistrationsCmb, RefillPeriod(PeriodRegistrationsCmb));
    Wire(TradeRegistrationPeriodCmb, RefillPeriod(TradeRegistrationPeriodCmb));
    PeriodRegistrationsCmb->OnCloseUp = [this] { PeriodRegistrationsCmbCloseUp(); };
    TradeRegistrationPeriodCmb->OnCloseUp = [this] { TradeRegistrationPeriodCmbCloseUp(); };

    // A choice: (grid type, server filter, current account taken again, analytics goal).
    struct TChoice {
        TFilterComboBox* Combo;
        TGridType GridType;
        TFiltrType Filter;
        bool TakesCurrentAccount;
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
    for (const TChoice& C : Choices)
        connect(C.Combo, &QComboBox::activated, &MF, [this, C](int Index) {
            // Sent before the filter is applied: the stored record still holds the old value.
            if (C.Goal && Index > 0 && MF.IsCanSendYaMetric()) {
                bool Differs = false;
                if (C.Filter == ftGroupName)
                    Differs = GetFilterGroupName(C.Combo, *MF.Data->Groups()) != MF.FilterTrade.GroupName;
                else if (C.Filter == ftEquity)
                    Differs = Index != MF.FilterTrade.Balance;
                else if (C.Filter == ftMoneyBack)
                    Differs = Index != MF.FilterTrade.MoneyOuted;
                else if (C.Filter == ftProfitable)
                    Differs = Index != MF.FilterTrade.Profitable;
                else if (C.Filter == ftIsDemo)
                    Differs = Index != MF.FilterTrade.GroupTypeIndex;
                if (Differs)
                    MF.YaMetricRealize(QStringLiteral("localhost"), QString(), QLatin1String(C.Goal));
            }
            if (MF.LocalPagination) {
                if (TSortManager* Sort = MF.SortManager())
                    Sort->Clear();
                MF.UpdateAutomaticSort(false);
                MF.RefreshOrAddQueueGrid(C.GridType);
                if (C.TakesCurrentAccount) {
                    TStringGrid* Grid = C.GridType == sTrade ? TradeGrid : RegistrationGrid;
                    if (const int ID = CurrentRowTraderID(MF, Grid); ID >= 0)
                        MF.PageContext().SetCurrentTraderID(ID);
                    MF.RefreshOnMessage(18);
                }
                return;
            }
            TServerPaginator* SP = MF.ServerPaging();
            if (!SP)
                return;
            const QVariant Value = C.Filter == ftGroupName
                                       ? QVariant(GetFilterGroupName(C.Combo, *MF.Data->Groups()))
                                       : QVariant(std::max(0, Index));
            // Stored for the page's grid; the download button sends it.
            SP->WithGrid(C.GridType, [&] { SP->ChangeFiltr(C.Filter, Value); });
        });

    // The period lists turn the choice into a date range.
    connect(PeriodRegistrationsCmb, &QComboBox::activated, &MF,
            [this](int Index) { PeriodChange(PeriodRegistrationsCmb, sRegistration, Index, true); });
    connect(TradeRegistrationPeriodCmb, &QComboBox::activated, &MF,
            [this](int Index) { PeriodChange(TradeRegistrationPeriodCmb, sTrade, Index, true); });
}

void TAccountPages::PeriodChange(TFilterComboBox* Combo, TGridType GridType, int Index, bool ByManager) {
    const bool Trade = GridType == sTrade;
    TDateFilter& Own = Trade ? MF.FilterTrade.DateFilter : MF.FilterRegistration.DateFilter;
    if (Trade && Index > 0 && Index != Own.DateComboIndex && MF.IsCanSendYaMetric())
        MF.YaMetricRealize(QStringLiteral("localhost"), QString(),
                           QStringLiteral("ChangeFilterRegistrationDate"));
    const auto Dialog = [this](TDateTime& Start, TDateTime& End) {
        if (PeriodDialog)
            return PeriodDialog(Start, End);
        return ShowPeriodDateDialog(&MF, MF.RealServerTime, Start, End);
    };
    if (MF.LocalPagination) {
        if (ApplyMonthPeriod(Combo, Own, true, ServerNow(MF), Dialog)) {
            if (TSortManager* Sort = MF.SortManager())
                Sort->Clear();
            MF.RefreshOrAddQueueGrid(GridType);
            if (Trade)
                MF.RefreshOrAddQueueGrid(sPositions);
        }
    } else if (TServerPaginator* SP = MF.ServerPaging()) {
        SP->WithGrid(GridType, [&] {
            TDateFilter Filter = SP->GetFiltr(ftRegistrationDate);
            if (ApplyMonthPeriod(Combo, Filter, true, ServerNow(MF), Dialog))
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
        if (Combo->currentIndex() == cMonthChoose)
            continue;
        FillMonthPeriodCombo(Combo, ServerNow(MF));
        PeriodChange(Combo, GridType, Combo->currentIndex(), false);
    }
}

int TAccountPages::IsClientCmbItemIndex() {
    return IsClientCmb ? IsClientCmb->currentIndex() : 0;
}

// --- closing the period lists ---

namespace {

// The date filter a period list of the tab now applies: the tab's own under local paging, the
// server paginator's under server paging.
TDateFilter AppliedPeriod(TMainForm& Main, TGridType GridType, const TDateFilter& Own) {
    if (Main.LocalPagination || !Main.ServerPaging())
        return Own;
    TDateFilter Filter;
    TServerPaginator* SP = Main.ServerPaging();
    SP->WithGrid(GridType, [&] { Filter = SP->GetFiltr(ftRegistrationDate); });
    return Filter;
}

// A chosen range stays in view as "start - end"; a cancelled choice shows the period in force.
void ShowAppliedPeriod(QComboBox* Combo, TDateFilter Filter, bool WholeDays) {
    if (Combo->currentIndex() == 4 && Filter.DateComboIndex == 4) {
        if (WholeDays) {
            Filter.StartDate = StartOfTheDay(Filter.StartDate);
            Filter.EndDate = StartOfTheDay(Filter.EndDate);
        }
        SetDateFilterCombo(Combo, Filter);
    } else if (Combo->currentIndex() != Filter.DateComboIndex && Filter.DateComboIndex >= 0 &&
               Filter.DateComboIndex < Combo->count()) {
        SetDateFilterCombo(Combo, Filter);
    }
}

} // namespace

void TAccountPages::PeriodRegistrationsCmbCloseUp() {
    MF.UpdateAutomaticSort(false);
    MF.ExitStopRefreshGrid();
    ShowAppliedPeriod(PeriodRegistrationsCmb,
                      AppliedPeriod(MF, sRegistration, MF.FilterRegistration.DateFilter), false);
}

void TAccountPages::TradeRegistrationPeriodCmbCloseUp() {
    MF.UpdateAutomaticSort(false);
    MF.ExitStopRefreshGrid();
    ShowAppliedPeriod(TradeRegistrationPeriodCmb, AppliedPeriod(MF, sTrade, MF.FilterTrade.DateFilter), true);
}

// --- filling, showing and reading ---

void TAccountPages::FillFilterCombos() {
    for (TFilterComboBox* Combo : {RegistrationGroupCmb, OnlineGroupCmb, TradeGroupsCmb})
        FillGroupsCombo(Combo, *MF.Data, true, QString(), true, nullptr);
    for (TFilterComboBox* Combo : {RegistrationGroupTypeCmb, OnlineGroupTypeCmb, TradeGroupTypeCmb})
        FillDemoLiveCombo(Combo, 0);
    for (TFilterComboBox* Combo : {PeriodRegistrationsCmb, TradeRegistrationPeriodCmb}) {
        FillMonthPeriodCombo(Combo, ServerNow(MF));
        Combo->setCurrentIndex(0);
    }
    FillAmountFilterCombo(TradeDepositCmb);
    // The Yes/No lists got their items with the captions.
    for (TFilterComboBox* Combo :
         {TradeDepositCmb, TradeMoneyOutedCmb, TradeProfitableCmb, IsClientCmb, OnlineOnlineCmb})
        Combo->setCurrentIndex(Combo->count() > 0 ? 0 : -1);
    MF.FilterRegistration.DateFilter.DateComboIndex = 0;
    MF.ReportsPage->FilterReportAccount.DateFilter.DateComboIndex = 0;
}

void TAccountPages::SetFilters() {
    const Structure::TGroups& Groups = *MF.Data->Groups();
    auto Index = [](QComboBox* Combo, int Value) {
        if (Combo)
            Combo->setCurrentIndex(Combo->count() > 0 ? std::clamp(Value, 0, Combo->count() - 1) : -1);
    };
    auto Named = [this](const char* Name) { return MF.findChild<QComboBox*>(QLatin1String(Name)); };
    Index(IsClientCmb, MF.FilterRegistration.ClientType);
    // Group lists, also of the pages that have them.
    const std::pair<QComboBox*, const QString*> GroupCombos[] = {
        {RegistrationGroupCmb, &MF.FilterRegistration.GroupName},
        {TradeGroupsCmb, &MF.FilterTrade.GroupName},
        {OnlineGroupCmb, &MF.FilterOnline.GroupName},
        {Named("CoverageGroupsCmb"), &MF.FilterHedge.GroupName},
        {Named("HedgeSymbolsGroupCmbx"), &MF.FilterHedgeSymbols.GroupName},
        {Named("CoverageHedgePositionsGroupCmbx"), &MF.FilterCoverageHedgePositions.GroupName},
        {Named("CoveragePositionsGroupCmbx"), &MF.FilterCoveragePositions.GroupName},
        {Named("RiskDeskDealsGroupCmbx"), &MF.Filters.FilterRiskDeskDeals.GroupName},
        {Named("RestoreAccountsFilterGroup"), &MF.FilterRestoreAccounts.GroupName}};
    for (const auto& [Combo, Name] : GroupCombos)
        if (Combo)
            ShowGroupInCombo(Combo, Groups, *Name);
    const std::pair<QComboBox*, const TDateFilter*> PeriodCombos[] = {
        {PeriodRegistrationsCmb, &MF.FilterRegistration.DateFilter},
        {TradeRegistrationPeriodCmb, &MF.FilterTrade.DateFilter},
        {Named("RiskDeskDealsDataCmbx"), &MF.Filters.FilterRiskDeskDeals.DateFilter}};
    for (const auto& [Combo, Filter] : PeriodCombos)
        if (Combo) {
            // Refilled: the month names follow the language.
            FillMonthPeriodCombo(Combo, ServerNow(MF));
            SetDateFilterCombo(Combo, *Filter);
        }
    if (QComboBox* Combo = Named("CoveragePositionsDataCmb"))
        SetPeriodCombo(Combo, MF.FilterCoveragePositions.DateFilter);
    const std::pair<QComboBox*, int> DemoLive[] = {
        {RegistrationGroupTypeCmb, MF.FilterRegistration.GroupTypeIndex},
        {TradeGroupTypeCmb, MF.FilterTrade.GroupTypeIndex},
        {Named("CoverageGroupTypeCmb"), MF.FilterHedge.GroupTypeIndex},
        {Named("CoveragePositionsGroupTypeCmb"), MF.FilterCoveragePositions.GroupTypeIndex},
        {OnlineGroupTypeCmb, MF.FilterOnline.GroupTypeIndex}};
    for (const auto& [Combo, Value] : DemoLive)
        if (Combo)
            FillDemoLiveCombo(Combo, Value);
    FillAmountFilterCombo(TradeDepositCmb);
    Index(TradeDepositCmb, MF.FilterTrade.Balance);
    Index(TradeMoneyOutedCmb, MF.FilterTrade.MoneyOuted);
    Index(TradeProfitableCmb, MF.FilterTrade.Profitable);
    Index(Named("CoverageDepositCmb"), MF.FilterHedge.Balance);
    Index(Named("CoverageCoveredCmb"), MF.FilterHedge.Hedged);
    Index(Named("CoverageMoneyOutedCmb"), MF.FilterHedge.MoneyOuted);
    Index(Named("CoverageProfitableCmb"), MF.FilterHedge.Profitable);
    Index(OnlineOnlineCmb, MF.FilterOnline.OnlineStatus);
    // The symbol, order-type and option-type lists of the positions and risk-desk pages.
    if (QComboBox* Combo = Named("CoveragePositionsSymbolCmbx"))
        SelectSymbolFilter(Combo, *MF.Data, MF.FilterCoveragePositions.SymbolName);
    if (QComboBox* Combo = Named("RiskDeskDealsSymbolCmbx"))
        SelectSymbolFilter(Combo, *MF.Data, MF.Filters.FilterRiskDeskDeals.SymbolName);
    if (QComboBox* Combo = Named("CoveragePositionsTypeCmbx"))
        FillOrderTypeFilterComboAt(Combo, *MF.Data, MF.FilterCoveragePositions.OrderTypeIndex);
    if (QComboBox* Combo = Named("RiskDeskDealsTypeCle"))
        FillOptionTypeCheckListChecked(Combo, MF.Filters.FilterRiskDeskDeals.TypeIndex);
    // The risk-desk bars show their records too: the profile's, not what the bars were built with.
    if (MF.RiskDeskPage && MF.RiskDeskPage->RiskDeskDealsGroupCmbx)
        for (const int Kind : {4, 5, 6})
            MF.RiskDeskPage->FillFilterControls(Kind);
    if (!MF.LocalPagination)
        MF.SetAllFilters();
}

void TAccountPages::ReadFilterControls(TGridType GridType) {
    const Structure::TGroups& Groups = *MF.Data->Groups();
    // A stored group not (yet) among the model's groups keeps its name.
    auto Group = [&Groups](const QComboBox* Combo) { return GetSelectedGroupName(Combo, Groups); };
    switch (GridType) {
    case sRegistration:
        MF.FilterRegistration.GroupName = Group(RegistrationGroupCmb);
        MF.FilterRegistration.ClientType = TClientType(std::clamp(IsClientCmb->currentIndex(), 0, 2));
        MF.FilterRegistration.GroupTypeIndex = RegistrationGroupTypeCmb->currentIndex();
        break;
    case sOnline:
        MF.FilterOnline.GroupName = Group(OnlineGroupCmb);
        MF.FilterOnline.OnlineStatus = TOnlineStatuses(std::clamp(OnlineOnlineCmb->currentIndex(), 0, 2));
        MF.FilterOnline.GroupTypeIndex = OnlineGroupTypeCmb->currentIndex();
        break;
    case sTrade:
        MF.FilterTrade.GroupName = Group(TradeGroupsCmb);
        MF.FilterTrade.Balance = TradeDepositCmb->currentIndex();
        MF.FilterTrade.MoneyOuted = TradeMoneyOutedCmb->currentIndex();
        MF.FilterTrade.Profitable = TradeProfitableCmb->currentIndex();
        MF.FilterTrade.GroupTypeIndex = TradeGroupTypeCmb->currentIndex();
        break;
    default:
        break;
    }
}
