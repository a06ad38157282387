// The reports tab's grids: the rebuilds the refresh engine asks for, the sorted pages the sort
// thread writes, the status-bar totals, and the grids' clicks, popups and sorting.

#include "main/pages/ReportsPage.h"

#include "main/parts/FilterComboBox.h"
#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/GridDataSelection.h"
#include "grids/PositionGridFill.h"
#include "grids/ReportGridFill.h"
#include "grids/SortThread.h"
#include "grids/mrServerPagination.h"
#include "model/Structure.h"
#include "model/nlOptionSettingsList.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/PlatformHooks.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <cmath>

using Structure::TDeal;

namespace {

// The index comes from a stored filter, not from the combo's own selection, so it may not fit the
// list as it is now. A null combo, a negative index or one past the end gives cAllGroup, which the
// collecting code receives like a picked text. With 3 items, index 2 gives the last text and index
// 3 gives cAllGroup.
QString ItemText(const QComboBox* Combo, int Index) {
    return Combo && Index >= 0 && Index < Combo->count() ? Combo->itemText(Index) : cAllGroup;
}

// Sums of a column's cells that read as numbers, rows 1 to the last.
double ColumnSum(TStringGrid* Grid, int Col, bool FirstWordOnly) {
    double Sum = 0;
    // A caption lookup that found nothing passes a negative column here. The sum is then 0, so
    // callers need no check of their own.
    if (Col < 0)
        return 0;
    for (int R = 1; R < Grid->RowCount(); ++R) {
        QString Text = Grid->Cells(Col, R).trimmed();
        if (Text.isEmpty())
            continue;
        // The text is already trimmed, so the part before the first space is never empty. A cell
        // reading "150 / 20" counts as 150.
        if (FirstWordOnly)
            Text = Text.section(QLatin1Char(' '), 0, 0);
        double Value = 0;
        // A cell whose text does not read as a number is left out of the sum and does not stop it.
        if (ReportCellNumber(Text, Value))
            Sum += Value;
    }
    return Sum;
}

// The star may stand behind the caption or in front of it, and the form behind is tried first.
// When neither header exists the result is negative, which ColumnSum turns into 0.
int StarredColumn(TStringGrid* Grid, const QString& Caption) {
    const int Behind = GetColumnIndexByCaption(Grid, Caption + QLatin1Char('*'));
    return Behind >= 0 ? Behind : GetColumnIndexByCaption(Grid, QLatin1Char('*') + Caption);
}

// A grid column's header names the "Bonus In/Out" column.
bool IsBonusColumn(TStringGrid* Grid, int ACol) {
    return ACol >= 0 && Grid->Cells(ACol, 0) == cWCTBonusInOut;
}

} // namespace

// --- profit switch ---

bool TReportsPage::ReportTradeProfitInPips() const {
    // Points count only when Pips is set and Currency is not. Both flags set, or neither, reads as
    // money, so the two getters are opposites and exactly one of them is true for any stored pair.
    const TProfit& P = ProfitReportTrade;
    return P.Pips && !P.Currency;
}

bool TReportsPage::ReportTradeProfitInMoney() const {
    return !ReportTradeProfitInPips();
}

// Writes both flags together, so that a switch never leaves the pair in a state where both are set
// or both are clear.
void TReportsPage::SetReportTradeProfit(bool InMoney) {
    ProfitReportTrade.Currency = InMoney;
    ProfitReportTrade.Pips = !InMoney;
}

// Adds money or points by the switch as it stands at the call. One of the two branches runs for
// each deal, so profits of 12.5 and -2.5 give 10 in money. Null entries are skipped. After the
// switch changes, a sum taken earlier is in the wrong unit until the report is collected again.
double TReportsPage::GetProfitDeals(const std::vector<TDeal*>& Deals) const {
    double Sum = 0;
    const bool Money = ReportTradeProfitInMoney(), Pips = ReportTradeProfitInPips();
    for (const TDeal* D : Deals) {
        if (!D)
            continue;
        if (Money)
            Sum += D->Profit;
        if (Pips)
            Sum += D->Pips();
    }
    return Sum;
}

// Volumes are added without their sign, so deals of 2 and -3 lots give 5 and opposite deals do not
// cancel out. Null entries are skipped, which lets the status bar pass the result of an ID lookup
// straight in.
double TReportsPage::GetVolumeDeals(const std::vector<TDeal*>& Deals) {
    double Sum = 0;
    for (const TDeal* D : Deals)
        if (D)
            Sum += std::fabs(D->Volume);
    return Sum;
}

// --- rebuilds ---

bool TReportsPage::IsReportShown(int Report) const {
    // The tab itself must be in view as well as the sub-page. The numbers used here are 0 for the
    // trade report, 1 for accounts and 2 for groups.
    return FShell.IsTabShown() && FShell.SubPageTag(Report) == 1;
}

void TReportsPage::RefreshReportAccountGrid() {
    TSortManager* Sort = FShell.SortManager();
    // The sort thread takes one request at a time and drops one made while another waits: a report
    // out of view would push out the one in view. Its button queues it again when it is shown.
    if (!Sort || !IsReportShown(1))
        return;
    // The input gathers the filters, the search key and the combo texts at this moment. The sort
    // request gets the traders already selected by it, and the sorted IDs come back to the grid
    // through FillSortedGrid.
    TGridSelectionInput In;
    In.Data = FContext.Data();
    In.LocalPagination = FContext.LocalPagination();
    In.SearchFields = FilterSearchFields;
    In.ReportAccount = FilterReportAccount;
    In.ReportAccountSearch = {ReportAccountSearchKey, false};
    In.ReportAccountGroupType = ItemText(ReportAccountTypeCmb, FilterReportAccount.GroupTypeIndex);
    // Trade type narrows the list only where the server trades in money. Elsewhere cAllGroup is
    // passed, whatever index the filter still holds.
    In.ReportAccountTradeType =
        FContext.Data()->ServerMainSettingsInfo.TradeInMoney
            ? ItemText(ReportAccountTypeTradeGroupsCmb, FilterReportAccount.GroupTradeTypeIndex)
            : cAllGroup;
    Sort->AddSort(sReportAccount, CollectReportAccountTraders(In));
}

void TReportsPage::RefreshReportTradeGrid() {
    TSortManager* Sort = FShell.SortManager();
    if (!Sort || !IsReportShown(0))
        return;
    TGridSelectionInput In;
    In.Data = FContext.Data();
    In.LocalPagination = FContext.LocalPagination();
    In.SearchFields = FilterSearchFields;
    In.ReportTradePeriodIsFirstItem = ReportTradeDateCmb->currentIndex() == 0;
    In.ReportTradeGroupType = ItemText(ReportTradeGroupTypeCmb, FilterReportTrade.GroupTypeIndex);
    In.ReportTradeTradeType = FContext.Data()->ServerMainSettingsInfo.TradeInMoney
                                  ? ItemText(ReportTradeTypeTradeCmb, FilterReportTrade.GroupTradeTypeIndex)
                                  : cAllGroup;
    // Nothing loaded (or the link that loaded it lost): no rows, so no totals of rows not shown.
    std::vector<TDeal*> Deals;
    if (FContext.Session().IsReportTradeLoaded)
        Deals = CollectReportTradeDeals(In, FilterReportTrade);
    // The totals are the report's, whatever page of it is in view.
    FReportTradeProfit = GetProfitDeals(Deals);
    // Both totals must be taken before the next line, because the list is moved into the sort
    // request and is of no use here afterwards.
    FReportTradeVolume = GetVolumeDeals(Deals);
    Sort->AddSort(sReportTrade, std::move(Deals));
}

void TReportsPage::RefreshReportGroupGrid() {
    TStringGrid* Grid = FReportGroupGrid;
    // The sums are those of the last download; before one there is nothing to show.
    std::vector<const Structure::TGroup*> Shown;
    if (IsGroupReportsLoaded) {
        // A type of 0 or less shows all groups, 1 shows the demo groups and a higher one shows the
        // rest. For a demo group and type 2, (Type == 1) is false and GroupIsDemo is true, so the
        // group is left out.
        const int Type = FilterReportGroup.GroupTypeIndex;
        const Structure::TGroups& Groups = *FContext.Data()->Groups();
        for (int I = 0; I < Groups.Count(); ++I) {
            const Structure::TGroup* G = Groups.At(I);
            if (G && (Type <= 0 || (Type == 1) == G->GroupIsDemo))
                Shown.push_back(G);
        }
    }
    Grid->BeginUpdate();
    Grid->ClearNormalCells();
    // One row for the head and at least one below it, so an empty report still has a blank row.
    // Five groups give 6 rows.
    Grid->SetRowCount(int(std::max<size_t>(1, Shown.size())) + 1);
    int Row = 1;
    for (const Structure::TGroup* G : Shown)
        DrawReportGroupGrid(Grid, G, Row, FContext.Data()->ServerMainSettingsInfo.TradeInMoney);
    // The draw calls move Row on, so it ends one past the last row written and equals the row
    // count needed. Rows reserved but not filled are cut off here, down to a minimum of 2.
    Grid->SetRowCount(std::max(2, Row));
    // The grid keeps the order its head was last clicked for.
    if (Grid->SortSettings.Column >= 0 && Row > 2)
        Grid->QSort();
    Grid->EndUpdate();
    // Status panel 0 is shared with the trade report, so the group sums go there only while this
    // report is in view. They are read from the cells, which is why the rows have to be complete
    // by now.
    if (IsReportShown(2))
        RefreshStatusBarPanelForReportGroup();
}

// Takes one sorted page, as a list of IDs, into the trade or the accounts grid. The rows hold IDs
// and not pointers, so each deal or trader is looked up again at drawing time. Any grid type other
// than sReportTrade is treated as the accounts report.
void TReportsPage::FillSortedGrid(const TSortedRows& Rows) {
    const bool Trade = Rows.GridType == sReportTrade;
    TStringGrid* Grid = Trade ? FReportTradeGrid : FReportAccountGrid;
    Grid->BeginUpdate();
    Grid->ClearNormalCells();
    Grid->SetRowCount(int(std::max<size_t>(1, Rows.IDs.size())) + 1);
    int Row = 1;
    if (Trade) {
        TReportTradeGridIndexes Indexes;
        // Column positions are looked up once for the whole page and handed to each row, which
        // saves a search by caption per cell.
        Indexes.Init(Grid);
        TReportTradeContext Context;
        Context.Data = FContext.Data();
        Context.ProfitInMoney = ReportTradeProfitInMoney();
        Context.ProfitInPips = ReportTradeProfitInPips();
        for (int ID : Rows.IDs)
            DrawReportTradeGrid(Grid, FContext.Data()->DealByID(ID), Row, Indexes, Context);
    } else {
        TReportAccountGridIndexes Indexes;
        Indexes.Init(Grid);
        TAccountRowContext Context;
        Context.Data = FContext.Data();
        Context.SearchFields = FilterSearchFields;
        Context.SearchText = ReportAccountSearchKey;
        const Structure::TMainFilter* Main = FContext.Data()->MainFilter();
        for (int ID : Rows.IDs)
            DrawReportAccountsGrid(Grid, Main->GetTraderByID(ID), Row, Indexes, Context);
    }
    Grid->SetRowCount(std::max(2, Row));
    Grid->EndUpdate();
    // The columns take the room of the rows shown now: a profit switched to money is as wide as
    // its money.
    AutoSizeGridColumns(Grid, Rows.GridType);
    // With server paging the page holds only part of the report, so the count shown is the full
    // number of records kept in the paginator's entry for this grid.
    if (Rows.IsServerPage)
        if (const TPaginationSortSave* E = FShell.ServerPaging()->Entry(Rows.GridType))
            FShell.SetAccountsCountText((Trade ? cSPOperations : cSPAccounts) + QStringLiteral(": ") +
                                        QString::number(E->FullRecordsCount));
    if (Trade) {
        if (IsReportShown(0))
            RefreshStatusBarPanelForReportTrade();
        // The current row number may be the same as before while its deal is another one. No row
        // change is reported in that case, so the deal kept for the recover action is set again
        // here.
        RememberReportTradeDeal(Grid->Row());
    }
}

// --- status-bar totals ---

void TReportsPage::RefreshStatusBarPanelForReportTrade() {
    TStringGrid* Grid = FReportTradeGrid;
    // Both figures stay 0 when no report is loaded, since none of the branches below applies then.
    double Profit = 0, Volume = 0;
    const bool Money = ReportTradeProfitInMoney();
    if (FContext.Session().IsReportTradeLoaded && FContext.LocalPagination()) {
        // Every deal of the report, in lots, not the page in view.
        Profit = FReportTradeProfit;
        Volume = FReportTradeVolume;
    } else if (FContext.Session().IsReportTradeLoaded && Money) {
        // Server pages: the server's own sums of the whole report.
        Profit = FContext.Data()->Deals()->SumProfitDeals;
        Volume = FContext.Data()->Deals()->SumVolumeDeals;
    } else if (FContext.Session().IsReportTradeLoaded) {
        // Server pages in points: the server sums money only, so both figures are those of the rows
        // in view, the profit as they show it, the volume in lots of their deals.
        Profit = ColumnSum(Grid, GetColumnIndexByCaption(Grid, cWCTTradePositionsFormProfitByPosition), false);
        // A row tells its deal by the operation number in its cell. Blank rows are skipped, and an
        // ID that no longer finds a deal yields null, which GetVolumeDeals passes over. Without
        // that column the volume is 0.
        const int IDCol = GetColumnIndexByCaption(Grid, cWCTOperationNumberOperation);
        std::vector<TDeal*> Shown;
        for (int R = 1; IDCol >= 0 && R < Grid->RowCount(); ++R)
            if (const QString ID = Grid->Cells(IDCol, R).trimmed(); !ID.isEmpty())
                Shown.push_back(FContext.Data()->DealByID(ID.toInt()));
        Volume = GetVolumeDeals(Shown);
    }
    // The user's decimal separator and no thousands separators, as every number of the window; money
    // to the cent, points whole.
    FContext.Session().SetStatusPanelText(
        0, cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ") +
               (Money ? MoneyFormat::FormatPlain(Profit) : FormatFixed(Profit, 0, 15)) +
               QStringLiteral("    ") + cWCTPositionsVolume + QStringLiteral(": ") +
               FormatFixed(Volume, 2, 15));
}

// Clears the stored totals together with the rows, because with local paging the status bar reads
// the totals and not the cells. The panel is rewritten only if the report is in view, as it may be
// showing another page's figures.
void TReportsPage::ForgetReportTrade() {
    FReportTradeProfit = FReportTradeVolume = 0;
    ClearPaginationGrid(FReportTradeGrid);
    if (IsReportShown(0))
        RefreshStatusBarPanelForReportTrade();
}

// Sums the starred equity and in/out columns from the cells of the grid, so it has to run after
// the rows are drawn. A missing column counts as 0, and the closing text explains the star.
void TReportsPage::RefreshStatusBarPanelForReportGroup() {
    TStringGrid* Grid = FReportGroupGrid;
    double Equity = 0, InOut = 0;
    if (Grid->RowCount() > 1) {
        Equity = ColumnSum(Grid, StarredColumn(Grid, cWCTAccountListFormEquity), false);
        InOut = ColumnSum(Grid, StarredColumn(Grid, cNTCInOut), false);
    }
    FContext.Session().SetStatusPanelText(
        0, cWCTAccountListFormEquity + QStringLiteral("*: ") + MoneyFormat::FormatPlain(Equity) +
               QStringLiteral("    ") + cNTCInOut + QStringLiteral("*: ") + MoneyFormat::FormatPlain(InOut) +
               QStringLiteral("    * - ") + cMFWithoutBonuses);
}

// --- grids' events ---

void TReportsPage::HookGrids() {
    for (TStringGrid* Grid : {FReportAccountGrid, FReportTradeGrid}) {
        // Pages of a sorted array: the grid never sorts its own rows.
        Grid->SortSettings.Show = false;
        Grid->OnClickCell = [this, Grid](int ARow, int ACol) {
            // Row 0 is the head. A click there asks for a new order of the whole report, while
            // clicks on data rows need nothing here.
            if (ARow == 0)
                ReportGridHeadClick(Grid, ACol);
        };
    }
    FReportAccountGrid->OnDblClickCell = [this](int ARow, int) { ReportAccountGridDblClickCell(ARow); };
    TStringGrid* Trade = FReportTradeGrid;
    Trade->SetImages(PositionGridImages());
    Trade->Bands().Active = true;
    // This event repaints the rows, and the row event below keeps the deal's ID for the recover
    // action.
    Trade->OnCellChanging = [this](int OldRow, int, int NewRow, int, bool&) {
        ReportTradeGridCellChanging(OldRow, NewRow);
    };
    Trade->OnRowChanging = [this](int, int NewRow) { RememberReportTradeDeal(NewRow); };
    Trade->OnRightClickCell = [this, Trade](int ARow, int) {
        // Kept for the popup's aboutToShow handler, which runs without a row of its own. A click
        // on the head stores 0, and the handler then falls back to the current row.
        FRightClickRow = ARow;
        if (ARow > 0)
            SelectGridRow(Trade, ARow, false);
    };
    Trade->OnDblClickCell = [this](int ARow, int) {
        if (ARow > 0)
            AReportModifyOperationExecute();
    };
    TStringGrid* Group = FReportGroupGrid;
    // Unlike the two grids above, this one holds all rows of its report at once, so it can sort
    // them itself.
    Group->SortSettings.Show = true;
    Group->SortSettings.InitSortDirection = sdDescending;
    Group->OnGetFormat = [](TStringGrid* Grid, int ACol, TSortStyle& Style) {
        Style = IsBonusColumn(Grid, ACol) ? ssRaw : ssAutomatic;
    };
    // The values, not their texts: a cell that is no pair of numbers sorts as 0.
    Group->OnSortKeys = [](TStringGrid* Grid, int ACol, std::vector<TGridSortKey>& Keys) {
        ReadSortKeys(Grid, ACol, Keys, [](const QString& Text) {
            double Key = 0;
            return TGridSortKey::OfNumber(BonusInOutKey(Text, Key) ? CentsKey(Key) : 0);
        });
    };
}

void TReportsPage::ReportGridHeadClick(TStringGrid* Grid, int ACol) {
    TSortManager* Sort = FShell.SortManager();
    if (!Sort || ACol < 0)
        return;
    const TGridType GridType = Grid == FReportTradeGrid ? sReportTrade : sReportAccount;
    // The clicked column is recorded before anything is asked for, since both ways of paging then
    // work from the saved sort. With server paging a message goes to the server, otherwise the
    // rows are collected and sorted here again.
    Sort->SaveSort(GridType, Grid, ACol);
    if (!FContext.LocalPagination()) {
        if (TServerPaginator* SP = FShell.ServerPaging())
            SP->SendMessage();
        return;
    }
    // Requests still waiting were made for the order before this click, so they are dropped before
    // the new one is queued.
    Sort->Clear();
    FShell.UpdateAutomaticSort(false);
    FContext.RefreshOrAddQueueGrid(GridType);
}

void TReportsPage::ReportAccountGridDblClickCell(int ARow) {
    // The row's trader has to become the current one first, because the test below and the
    // triggered action go by the current trader. An ID of -1 means that no trader is selected.
    FShell.SelectCurrentUserInGrid(FReportAccountGrid, ARow);
    if (FContext.CurrentTraderID() != -1 && FLinks.AClientOperation && FLinks.AClientOperation->isEnabled())
        FLinks.AClientOperation->trigger();
}

void TReportsPage::ReportAccountPopupPopup() {
    TStringGrid* Grid = FReportAccountGrid;
    // The popup acts on the current trader, so the selection is brought in line with the current
    // row before the item is enabled or disabled.
    FShell.SelectCurrentUserInGrid(Grid, Grid->Row());
    if (ClientOperationsReportAccountMenuItem)
        ClientOperationsReportAccountMenuItem->setEnabled(FContext.CurrentTraderID() != -1);
}

void TReportsPage::ReportTradeGridCellChanging(int OldRow, int NewRow) {
    // Moving sideways within a row changes no colours.
    if (OldRow == NewRow)
        return;
    TStringGrid* Grid = FReportTradeGrid;
    const bool Money = ReportTradeProfitInMoney();
    // The row being left gets its band colour back: row 3 is odd and takes the primary colour, row
    // 4 the secondary. The range check covers an old row that went away when the grid shrank, and
    // keeps the head out of it.
    if (OldRow > 0 && OldRow < Grid->RowCount())
        ColorRowByProfit(Grid, OldRow, OldRow % 2 ? Grid->Bands().PrimaryColor : Grid->Bands().SecondaryColor,
                         Money, true);
    if (NewRow > 0 && NewRow < Grid->RowCount())
        ColorRowByProfit(Grid, NewRow, ColorFromTColor(cSelectedCellColor), Money, true);
}

// Gives -1 for a missing column, the head, a row out of range or a cell that is no number. The
// blank row of an empty report therefore has no deal.
int TReportsPage::DealIDOfRow(int ARow) const {
    TStringGrid* Grid = FReportTradeGrid;
    const int Col = GetColumnIndexByCaption(Grid, cWCTOperationNumberOperation);
    if (Col < 0 || ARow < 1 || ARow >= Grid->RowCount())
        return -1;
    bool Ok = false;
    const int ID = Grid->Cells(Col, ARow).trimmed().toInt(&Ok);
    return Ok ? ID : -1;
}

void TReportsPage::RememberReportTradeDeal(int ARow) {
    // The Tag property carries the deal to the recover action. Since -1 is raised to 0, a row
    // without a deal stores 0 and does not leave the previous deal's ID behind.
    if (QAction* A = FLinks.ARecoverToPosition)
        A->setProperty("Tag", std::max(0, DealIDOfRow(ARow)));
}

void TReportsPage::ReportTradePopupPopup(int ARow) {
    QAction* Recover = FLinks.ARecoverToPosition;
    if (!Recover)
        return;
    const int ID = DealIDOfRow(ARow);
    // Recovery is offered only for a deal that is still among those loaded. The Tag is rewritten
    // for such a deal and otherwise keeps its value, but the action is disabled then.
    const bool Known = ID >= 0 && FContext.Data()->Deals()->GetById(ID);
    Recover->setEnabled(Known);
    if (Known)
        Recover->setProperty("Tag", ID);
    // An option deal is not restored to a position.
    const int TypeCol = GetColumnIndexByCaption(FReportTradeGrid, cWCTOperationOperationType);
    if (TypeCol >= 0 && ARow > 0 && ARow < FReportTradeGrid->RowCount() &&
        nlOptionSettingsList::IsOptionTypeName(FReportTradeGrid->Cells(TypeCol, ARow)))
        Recover->setEnabled(false);
}

void TReportsPage::ProfitReportTradeMenuItemClick() {
    // A checkable item flips its own mark when clicked, even when its mode was already on. Setting
    // both marks from the flags at each opening keeps exactly one of them checked.
    if (QAction* Pips = FLinks.ProfitInPipsReportTradeMenuItem)
        Pips->setChecked(ReportTradeProfitInPips());
    if (QAction* Money = FLinks.ProfitinMoneyReportTradeMenuItem)
        Money->setChecked(ReportTradeProfitInMoney());
}

void TReportsPage::ProfitinMoneyReportTradeMenuItemClick(QAction* Item) {
    // Both menu items end up here, and the one clicked decides: the money item sets money, the
    // other sets points. The flags must change before the sort and the refresh below, which read
    // the new mode.
    SetReportTradeProfit(Item == FLinks.ProfitinMoneyReportTradeMenuItem);
    if (TSortManager* Sort = FShell.SortManager())
        Sort->UpdateSort(sReportTrade, FReportTradeGrid);
    FContext.Session().RefreshOnMessage(21);
}

void TReportsPage::AReportModifyOperationExecute() {
    if (!FContext.Access().IsInRights(211))
        return;
    TStringGrid* Grid = FReportTradeGrid;
    // With no usable row the ID is -1 and the lookup has to find a deal for anything to open. The
    // deal's trader must be known as well, since the parameters carry the trader's ID.
    const TDeal* Deal = FContext.Data()->DealByID(DealIDOfRow(Grid->Row()));
    if (!Deal || !FContext.Data()->MainFilter()->GetTraderByID(Deal->TraderID))
        return;
    // The change window receives a set of parameters and not the deal pointer itself.
    TDealParams P;
    P.OperationID = Deal->ID;
    P.TraderID = Deal->TraderID;
    P.SymbolName = Deal->SymbolName;
    P.OperationType = Deal->OperationType;
    P.Volume = Deal->Volume;
    P.Margin = Deal->Margin;
    P.OpenDateTime = Deal->OpenDate;
    P.CloseDateTime = Deal->CloseDate;
    P.OpenPrice = Deal->OpenPrice;
    P.ClosePrice = Deal->ClosePrice;
    P.QuoteClosePrice = Deal->QuoteClosePrice;
    P.DepositClosePrice = Deal->DepositClosePrice;
    P.TakeProfit = Deal->TakeProfit;
    P.StopLoss = Deal->StopLoss;
    P.SpendBonus = Deal->SpendBonus;
    P.Swap = Deal->Swap;
    P.TypeOfClosure = Deal->TypeOfClosure;
    P.Commission = Deal->Commission;
    P.Profit = Deal->Profit;
    if (ShowChangeOperation)
        ShowChangeOperation(P);
}

// --- popups ---

void TReportsPage::HookPopups() {
    auto Insert = [](QMenu* Popup, const QString& Name, QAction* Action) {
        auto* Item = new QAction(Popup);
        Item->setObjectName(Name);
        // For a menu that is still empty this is null, and inserting before null appends the item.
        QAction* Before = Popup->actions().value(0);
        Popup->insertAction(Before, Item);
        if (Action) {
            // The item shows and runs its action.
            auto Sync = [Item, Action] {
                Item->setText(Action->text());
                Item->setVisible(Action->isVisible());
                Item->setEnabled(Action->isEnabled());
            };
            Sync();
            // The item is the receiver, so the connection ends when the menu deletes it. Without
            // this link a later change of the action's text or state would not reach the menu.
            QObject::connect(Action, &QAction::changed, Item, Sync);
            QObject::connect(Item, &QAction::triggered, Action, &QAction::trigger);
        }
        return Item;
    };
    if (QMenu* Popup = FLinks.ReportAccountPopup) {
        ClientOperationsReportAccountMenuItem =
            Insert(Popup, QStringLiteral("ClientOperationsReportAccountMenuItem"), FLinks.AClientOperation);
        // The new item is at position 0, so a separator put before position 1 falls between it and
        // the entries that were there already.
        Popup->insertSeparator(Popup->actions().value(1));
        connect(Popup, &QMenu::aboutToShow, this, [this] { ReportAccountPopupPopup(); });
    }
    if (QMenu* Popup = FLinks.ReportTradePopup) {
        // In reverse: each goes first.
        RecoverAssets = Insert(Popup, QStringLiteral("RecoverAssets"), FLinks.ARecoverAssets);
        RecoverToPosition = Insert(Popup, QStringLiteral("RecoverToPosition"), FLinks.ARecoverToPosition);
        ReportModifyOperation =
            Insert(Popup, QStringLiteral("ReportModifyOperation"), FLinks.AReportModifyOperation);
        connect(Popup, &QMenu::aboutToShow, this, [this] {
            // The row under the cursor, or the current one when the popup came from the keyboard.
            const int Row = FRightClickRow > 0 ? FRightClickRow : FReportTradeGrid->Row();
            // The row is used up by this opening. Left in place, it would make a later popup from
            // the keyboard act on an old right click.
            FRightClickRow = -1;
            ReportTradePopupPopup(Row);
        });
        if (QAction* Modify = FLinks.AReportModifyOperation)
            connect(Modify, &QAction::triggered, this, [this] { AReportModifyOperationExecute(); });
        if (QMenu* Profit = FLinks.ProfitReportTradeMenuItem)
            connect(Profit, &QMenu::aboutToShow, this, [this] { ProfitReportTradeMenuItemClick(); });
        for (QAction* Item :
             {FLinks.ProfitinMoneyReportTradeMenuItem, FLinks.ProfitInPipsReportTradeMenuItem})
            if (Item) {
                Item->setCheckable(true);
                // Each handler passes its own item on, which is how the shared method tells money
                // from points.
                connect(Item, &QAction::triggered, this,
                        [this, Item] { ProfitinMoneyReportTradeMenuItemClick(Item); });
            }
    }
}
