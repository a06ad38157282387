// The rebuilds of the coverage pages' three account-wide grids: the selection the filters let
// through (under server paging: the loaded page), the background sort, the rows written into the
// grid; the quote updates of the rows in view; the status-bar totals of the two position pages.

#include "main/pages/CoveragePage.h"

#include "main/parts/FilterComboBox.h"
#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/CoverageGridFill.h"
#include "grids/GridDataSelection.h"
#include "grids/PositionGridFill.h"
#include "grids/SortThread.h"
#include "grids/mrServerPagination.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QLabel>

using namespace Structure;

namespace {

// Turns a filter record's index into the caption that the selection input compares by. A missing
// combo or an index outside its list, such as -1 or 4 in a list of four, gives cAllGroup, so the
// text is usable even before the combo is filled.
QString ItemText(const QComboBox* Combo, int Index) {
    return Combo && Index >= 0 && Index < Combo->count() ? Combo->itemText(Index) : cAllGroup;
}

// The kind is read from the object's run-time type, because a bare ID can't tell a position from a
// pending order. Whatever passes neither cast, a null pointer included, counts as an ordinary
// position.
TPageItem::TKind KindOf(const TSimpleOrder* Order) {
    if (dynamic_cast<const TCoveragePosition*>(Order))
        return TPageItem::pkCoveragePosition;
    if (dynamic_cast<const TPendingOrder*>(Order))
        return TPageItem::pkPendingOrder;
    return TPageItem::pkPosition;
}

} // namespace

// True for at most one of the three account-wide grids at a time as long as the bar shows one
// sub-page; other grid types give false. CreateControls must have supplied the holders first,
// since the page pointer is used unchecked.
bool TCoveragePage::IsPageShown(TGridType GridType) const {
    if (!FHooks.IsTabShown())
        return false;
    const int Index = GridType == sCoverage                 ? cpAccounts
                      : GridType == sCoverageHedgePositions ? cpHedgePositions
                      : GridType == sCoveragePositions      ? cpPositions
                                                            : -1;
    // isHidden reports the page's own hidden state, not that of its parents, which is why the tab
    // itself is asked about first.
    return Index >= 0 && !FHolders.SubPages[std::size_t(Index)].Page->isHidden();
}

// Only selects and queues: the rows reach the grid later, when the sorted IDs come back through
// FillSortedGrid. The controls are read first so that FilterHedge holds what the user sees in the
// combos.
void TCoveragePage::RefreshCoverageGrid() {
    ReadFilterControls(sCoverage);
    TGridSelectionInput In;
    In.Data = Ctx.Data();
    In.LocalPagination = Ctx.LocalPagination();
    In.Hedge = FilterHedge;
    In.HedgeGroupType = ItemText(CoverageGroupTypeCmb, FilterHedge.GroupTypeIndex);
    const std::vector<TTrader*> Traders = CollectCoverageTraders(In);
    // The action comes with the links handed to Create, so it may still be null here. With no
    // account selected by the filters there is nothing to change, and it is disabled.
    if (FLinks.AChangeStrategy)
        FLinks.AChangeStrategy->setEnabled(!Traders.empty());
    FHooks.SortManager()->AddSort(sCoverage, Traders);
}

void TCoveragePage::RefreshCoverageHedgePositionsGrid() {
    ReadFilterControls(sCoverageHedgePositions);
    std::vector<TSimpleOrder*> Orders;
    if (Ctx.LocalPagination()) {
        TGridSelectionInput In;
        In.Data = Ctx.Data();
        In.CoverageHedgePositions = FilterCoverageHedgePositions;
        Orders = CollectCoverageHedgePositions(In);
    } else {
        // Under server paging the server has already filtered, so the loaded page is taken as it
        // is. Its items are IDs, and one that no longer resolves to a live order is left out.
        for (const TPageItem& Item : Ctx.Session().PaginationHedgePositions)
            if (TSimpleOrder* Order = ResolvePageItem(*Ctx.Data(), Item))
                Orders.push_back(Order);
    }
    // The sort hands back bare IDs, so the account and kind behind each are kept here for
    // FillSortedGrid to look up. The list must be replaced before the sort is queued, or the
    // answer would be matched with the previous selection. An order without a client is stored
    // under account 0.
    QVector<TPageItem>& Items = FSortItems[int(sCoverageHedgePositions)];
    Items.clear();
    for (const TSimpleOrder* Order : Orders)
        Items.append({Order->Client ? Order->Client->ID() : 0, Order->ID(), KindOf(Order)});
    // Both position pages share this one list, so the totals follow whichever was rebuilt last.
    FilteredPositions = Items;
    FHooks.SortManager()->AddSort(sCoverageHedgePositions, Orders);
}

void TCoveragePage::RefreshCoveragePositionsGrid() {
    ReadFilterControls(sCoveragePositions);
    std::vector<TSimpleOrder*> Orders;
    if (Ctx.LocalPagination()) {
        TGridSelectionInput In;
        In.Data = Ctx.Data();
        In.LocalPagination = true;
        In.CoveragePositions = FilterCoveragePositions;
        // The group and order types go in as captions, while the filter record holds their combo
        // indexes.
        In.CoveragePositionsGroupType =
            ItemText(CoveragePositionsGroupTypeCmb, FilterCoveragePositions.GroupTypeIndex);
        In.CoveragePositionsOrderType =
            ItemText(CoveragePositionsTypeCmbx, FilterCoveragePositions.OrderTypeIndex);
        In.CoveragePositionsParameters = FRecords.AdditionalParameters35;
        Orders = CollectCoveragePositions(In);
    } else {
        for (const TPageItem& Item : Ctx.Session().PaginationPositions)
            if (TSimpleOrder* Order = ResolvePageItem(*Ctx.Data(), Item))
                Orders.push_back(Order);
        // The local selection receives the extra-parameter columns through its input; the server's
        // page skips that selection, so its orders get them here.
        SetAdditionalParameters(Orders, FRecords.AdditionalParameters35);
    }
    QVector<TPageItem>& Items = FSortItems[int(sCoveragePositions)];
    Items.clear();
    for (const TSimpleOrder* Order : Orders)
        Items.append({Order->Client ? Order->Client->ID() : 0, Order->ID(), KindOf(Order)});
    FilteredPositions = Items;
    FHooks.SortManager()->AddSort(sCoveragePositions, Orders);
}

// Second half of each rebuild: writes the sorted rows, then brings the counter, the chosen account
// or the totals into line with them. The accounts grid is finished in its own branch; the two
// position grids share the rest.
void TCoveragePage::FillSortedGrid(const TSortedRows& Rows) {
    TCoverageRowContext Context;
    Context.Data = Ctx.Data();
    Context.LocalPagination = Ctx.LocalPagination();
    Context.AdditionalParams = FRecords.AdditionalParameters35;
    // An action cell needs both an opener and the user's right; without either, it stays disabled.
    Context.CanModify = bool(Openers.ChangePositionOrOrder) && Ctx.Access().IsInRights(204);
    Context.CanClose = bool(Openers.ClosePositionOrDeletePendingOrder) && Ctx.Access().IsInRights(204);
    const TProfit Pair = ProfitPair(Rows.GridType);
    Context.ProfitInMoney = Pair.Currency;
    Context.ProfitInPips = Pair.Pips;
    if (Rows.GridType == sCoverage) {
        QVector<qint64> IDs;
        IDs.reserve(qsizetype(Rows.IDs.size()));
        for (int ID : Rows.IDs)
            IDs.append(ID);
        FCoverageFill->Context = Context;
        FCoverageFill->Fill(IDs);
        AutoSizeGridColumns(FCoverageGrd, sCoverage);
        // The chosen account stays chosen; an empty grid names none.
        TStringGrid* Grid = FCoverageGrd;
        if (IDs.isEmpty()) {
            Ctx.SetCurrentTraderID(-1);
        } else if (const qsizetype At = IDs.indexOf(Ctx.CurrentTraderID()); At >= 0) {
            // Row 0 is the head, so list position and grid row differ by one: with IDs 7, 9, 12
            // and current account 9, At is 1 and row 2 is selected.
            Grid->SetRow(int(At) + 1);
        } else {
            // The current account was filtered out, so the account in the grid's selected row
            // takes over. The lower bound of 1 keeps the head from being read as an account.
            Ctx.SetCurrentTraderID(int(Grid->RowKey(std::max(1, Grid->Row()))));
        }
        // Queued only after the current account is settled, since the pane below shows that
        // account's coverage positions.
        Ctx.RefreshOrAddQueueGrid(sHedgeAssets);
        // The counter shows the server's full record count, not the number of rows on this page;
        // without an entry the old text stays.
        if (Rows.IsServerPage)
            if (const TPaginationSortSave* E = FHooks.ServerPaging()->Entry(sCoverage))
                FHooks.SetAccountsCountText(ServerPageTotalCaption(sCoverage) + QStringLiteral(": ") +
                                            QString::number(E->FullRecordsCount));
        return;
    }
    // The items behind the sorted IDs: each ID takes the next item of that ID, so that a position
    // and an order sharing an ID both keep their rows.
    QHash<int, QVector<TPageItem>> ByID;
    for (const TPageItem& Item : FSortItems.value(int(Rows.GridType)))
        ByID[Item.ID].append(Item);
    // Counts how many items of each ID are used up. If ID 5 belongs to a position and an order,
    // the first 5 in the sorted rows takes item 0 and the second takes item 1.
    QHash<int, int> Taken;
    QVector<TPageItem> Items;
    Items.reserve(qsizetype(Rows.IDs.size()));
    for (int ID : Rows.IDs) {
        const QVector<TPageItem>& Same = ByID.value(ID);
        int& Next = Taken[ID];
        // A newer rebuild may have replaced the stored items while the sort ran; an ID with no
        // item left then yields no row.
        if (Next < Same.size())
            Items.append(Same[Next++]);
    }
    TCoveragePositionsGridFill* Fill =
        Rows.GridType == sCoveragePositions ? FPositionsFill.get() : FHedgePositionsFill.get();
    // The lit action cell stays lit under the mouse through the rebuild.
    Context.HotCell = Fill->Context.HotCell;
    Fill->Context = Context;
    // The coverage positions grid shows money or points by its one flag.
    if (Rows.GridType == sCoverageHedgePositions)
        Fill->Context.ProfitInMoney = IsProfitInMoney(sCoverageHedgePositions);
    Fill->Fill(Items);
    AutoSizeGridColumns(Fill->Grid(), Rows.GridType);
    if (Rows.IsServerPage) {
        if (const TPaginationSortSave* E = FHooks.ServerPaging()->Entry(Rows.GridType))
            FHooks.SetAccountsCountText(ServerPageTotalCaption(Rows.GridType) + QStringLiteral(": ") +
                                        QString::number(E->FullRecordsCount));
        // The status line is shared, so a page that isn't in view must not write to it. The totals
        // come from the session because only one page of orders is loaded here.
        if (IsPageShown(Rows.GridType))
            FillSummaryLinePositionsInfo(Ctx.Session().PaginationPositionsTotalProfit,
                                         Ctx.Session().PaginationPositionsTotalVolume);
    } else if (IsPageShown(Rows.GridType)) {
        // The positions page is always totalled in currency, whatever its profit display; the
        // coverage positions page follows its money flag.
        CalcCoveragePositions(Rows.GridType == sCoveragePositions ||
                              IsProfitInMoney(sCoverageHedgePositions));
    }
}

// Updates only the page in view and rewrites existing rows: nothing is filtered or sorted again.
void TCoveragePage::RefreshOnQuote(const QSet<QString>& Symbols) {
    if (IsPageShown(sCoverage)) {
        FCoverageFill->RefreshOnQuote(Symbols);
        // The chosen account's coverage positions beneath follow their symbols' quotes too.
        const TTrader* Account = Ctx.Data()->MainFilter()->GetTraderByID(Ctx.CurrentTraderID());
        if (Account && Account->HedgeStrategyID != 1) {
            // Its own symbol's quote or one it converts through moves a coverage position.
            QSet<QString> Moved = Symbols;
            // Each position is tested against the original batch while names are added to a copy.
            // If A was quoted and a position in B converts through A, Moved becomes A and B; being
            // a set, it has each symbol refreshed once.
            Account->HedgePositions->ForEach([&](const TCoveragePosition* P) {
                if (P && IsMovedByQuotes(*P, Symbols))
                    Moved.insert(P->SymbolName());
            });
            int Written = 0;
            for (const QString& Name : Moved)
                Written += RefreshHedgeAssetsGridOnQuote(FHedgeAssetsGrid, Account, Name,
                                                         FRecords.ProfitHedgeAssets.Currency,
                                                         FRecords.ProfitHedgeAssets.Pips);
            // Colours depend on the profit's sign, which can only have changed if some cell was
            // rewritten.
            if (Written > 0)
                ColourHedgeAssetsProfits();
        }
        return;
    }
    if (IsPageShown(sCoveragePositions)) {
        FPositionsFill->RefreshOnQuote(Symbols);
        // Under server paging the totals cover more than the loaded rows, so they can't be
        // recomputed from quotes here.
        if (Ctx.LocalPagination())
            CalcCoveragePositions(true);
    } else if (IsPageShown(sCoverageHedgePositions)) {
        FHedgePositionsFill->RefreshOnQuote(Symbols);
        if (Ctx.LocalPagination())
            CalcCoveragePositions(IsProfitInMoney(sCoverageHedgePositions));
    }
}

// Redraws the pane from nothing; a null account still goes through drawing, title and sizing, so
// that nothing of the previous account remains.
void TCoveragePage::ShowHedgeAssets(const TTrader* Account) {
    TStringGrid* Grid = FHedgeAssetsGrid;
    if (Account)
        ::DrawHedgeAssetsGrid(Grid, Account, FRecords.ProfitHedgeAssets.Currency,
                              FRecords.ProfitHedgeAssets.Pips);
    else
        ::DrawHedgeAssetsGrid(Grid, nullptr, false, false);
    ColourHedgeAssetsProfits();
    ShowHedgeAssetsTitle();
    // A negative column means no head was chosen for sorting, and the rows keep the order in which
    // they were drawn.
    if (Grid->SortSettings.Column >= 0)
        Grid->QSort();
    AutoSizeGridColumns(Grid, sHedgeAssets);
}

// Sums FilteredPositions, thus the whole filtered selection and not just the rows in view. Both
// sums start at zero, which is what an empty list shows.
void TCoveragePage::CalcCoveragePositions(bool IsInCurrency) {
    double TotalProfit = 0, TotalVolume = 0;
    FTotals->Take(*Ctx.Data(), FilteredPositions, IsInCurrency, TotalProfit, TotalVolume);
    FillSummaryLinePositionsInfo(TotalProfit, TotalVolume);
}

// Static and free of page state: the text depends on the two numbers and the captions alone. Each
// part ends with the gap, the last one included.
QString TCoveragePage::SummaryLineText(double TotalProfit, double TotalVolume) {
    const QString Gap = QStringLiteral("    ");
    return cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ") + MoneyText(TotalProfit) + Gap +
           cWCTPositionsVolume + QStringLiteral(": ") + MoneyText(TotalVolume) + Gap;
}

void TCoveragePage::FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume) {
    FHooks.SetStatusPanelText(0, SummaryLineText(TotalProfit, TotalVolume));
}
