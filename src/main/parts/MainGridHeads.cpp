// Grid heads and column menus: every grid's header row from the head table (GridHeadTable.h), the
// grids' popup menus with "Auto arrange" and "Columns", and the saved layouts applied over the heads.

#include "main/parts/MainGridHeads.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ColumnCaptions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridLayouts.h"
#include "ClientLayer/ui/GridServices.h"
#include "ClientLayer/ui/KelmTypes_Widgets.h"
#include "main/parts/GridHeadTable.h"
#include "main/pages/PageContext.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QResizeEvent>

namespace {

Qt::Alignment HeadAlignment(char Align) {
    switch (Align) {
    case 'R':
        return Qt::AlignRight | Qt::AlignVCenter;
    case 'C':
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The monitor page's rows, under the head.
const QString* const MonitorRows[] = {
    &cMGStartTime,         &cMGOnlineClients,  &cMGMaxClients,    &cMGTotalConnections, &cMGMarketState,
    &cMGQuoteArchiveState, &cMGDatabasesState, &cMGCoverageState, &cMGServerVersion,    &cMGDBTradeVersion,
    &cMGDBQuotesVersion,   &cMGReloadArchive,  &cMSGRestartServer};

// The heads that set the grids' shared column-menu hooks last; a later window's heads replace them.
const TMainGridHeads* HooksOwner = nullptr;

} // namespace

TMainGridHeads::TMainGridHeads(TPageContext& Context, QWidget& Window, TPages Pages, THooks Hooks)
    : QObject(&Window), FContext(Context), FWindow(Window), FPages(Pages), FHooks(std::move(Hooks)) {}

TMainGridHeads::~TMainGridHeads() {
    if (HooksOwner != this)
        return;
    GridServices().ColumnClick = nullptr;
    GridServices().RefreshGrid = nullptr;
    HooksOwner = nullptr;
}

void TMainGridHeads::CreateGridMenus() {
    for (const TGridHead& Head : GridHeadTable()) {
        TStringGrid* Grid = FHooks.GridByName(QLatin1String(Head.Grid));
        if (!Grid)
            continue;
        KeepColumnsArranged(Grid, Head.GridType);
        if (!Head.Popup)
            continue;
        QMenu* Popup = FHooks.MenuByName(QLatin1String(Head.Popup));
        if (!Popup) {
            Popup = new QMenu(&FWindow);
            Popup->setObjectName(QLatin1String(Head.Popup));
        }
        Grid->PopupMenu = Popup;
        const TGridType GridType = Head.GridType;
        if (Head.AutoSizeItem) {
            QAction* AutoSize = Popup->addAction(CoAutoSize);
            AutoSize->setObjectName(QLatin1String(Head.AutoSizeItem));
            AutoSize->setCheckable(true);
            // Every grid starts with automatic widths.
            AutoSize->setChecked(true);
            connect(AutoSize, &QAction::triggered, this,
                    [this, Grid, GridType] { AutoSizeMenuClick(Grid, GridType); });
        }
        if (Head.ColumnsItem) {
            // A page that builds its own popup builds its "Columns" submenu with it.
            QMenu* Columns =
                Popup->findChild<QMenu*>(QLatin1String(Head.ColumnsItem), Qt::FindDirectChildrenOnly);
            if (!Columns) {
                Columns = Popup->addMenu(cPPCColumns);
                Columns->setObjectName(QLatin1String(Head.ColumnsItem));
                Columns->menuAction()->setObjectName(QLatin1String(Head.ColumnsItem));
            }
            connect(Columns, &QMenu::aboutToShow, this, [Grid, Columns] { CheckColumnsMenu(Grid, Columns); });
        }
    }
    InstallColumnCatalogue();
    GridServices().ColumnClick = [this](TGridType GridType, QAction* Item) {
        GridPopupColumnClick(GridType, Item);
    };
    GridServices().RefreshGrid = [this](TGridType GridType) { FContext.RefreshGrid(GridType); };
    HooksOwner = this;
}

void TMainGridHeads::AutoSizeMenuClick(TStringGrid* Grid, TGridType GridType) {
    // The item ticked or unticked itself on the click.
    AutoSizeGridColumns(Grid, GridType);
    if (GridType == sGroups && Grid->SortSettings.Column >= 0)
        Grid->QSort();
}

void TMainGridHeads::GridPopupColumnClick(TGridType GridType, QAction* Item) {
    const TGridHead* Head = FindGridHead(GridType);
    TStringGrid* Grid = Head ? FHooks.GridByName(QLatin1String(Head->Grid)) : nullptr;
    if (!Grid)
        return;
    ToggleColumnVisibility(Grid, Item, GridType);
    switch (Head->FollowUp) {
    case cfQueue:
        FContext.RefreshOrAddQueueGrid(TGridType(Head->Code));
        break;
    case cfMessage:
        FContext.Session().RefreshOnMessage(Head->Code);
        break;
    case cfHedgeAssets:
        if (FContext.Data()->MainFilter()->GetTraderByID(FContext.CurrentTraderID()))
            FContext.Session().RefreshOnMessage(Head->Code);
        break;
    case cfRiskDeskSymbols:
        FContext.RefreshOrAddQueueGrid(sRiskDeskSymbols);
        break;
    case cfNone:
        break;
    }
}

void TMainGridHeads::BuildGridHead(const TGridHead& Head) {
    TStringGrid* Grid = FHooks.GridByName(QLatin1String(Head.Grid));
    if (!Grid)
        return;
    if (!Head.Fixed) {
        if (Head.GridType == sMainSettings)
            FContext.Session().RefreshMainSettingsGridHead();
        if (Head.Queue)
            FContext.RefreshOrAddQueueGrid(Head.GridType);
        return;
    }
    const bool UseBonuses = FContext.Session().UseBonuses;
    GridServices().UseBonuses = UseBonuses;
    GridServices().UseOnlyOptions = FContext.UseOnlyOptions();
    const std::vector<TGridHeadColumn> Columns = PresentColumns(Head, UseBonuses, FContext.UseOptions());
    Grid->BeginUpdate();
    Grid->UnHideColumnsAll();
    Grid->Clear();
    Grid->SetRowCount(std::max(Grid->RowCount(), 2));
    Grid->SetAllColCount(int(Columns.size()));
    for (int C = 0; C < int(Columns.size()); ++C) {
        const TGridHeadColumn& Column = Columns[size_t(C)];
        Grid->SetAlignments(C, 0, HeadAlignment(Column.Align));
        Grid->SetCells(C, 0, GridHeadCaption(Head, Column));
        Grid->SetObjects(C, 0, Column.ID);
        if (Column.Flags & hfCheckBox)
            Grid->AddCheckBox(C, 0, false);
    }
    for (int C = 0; C < int(Columns.size()); ++C)
        if (Columns[size_t(C)].Flags & hfHidden)
            Grid->HideColumn(C);
    if (Head.GridType == sMonitor) {
        Grid->SetRowCount(14);
        for (int R = 0; R < 13; ++R)
            Grid->SetCells(0, R + 1, *MonitorRows[R]);
        Grid->AddButton(1, 12, cMGStartReload, GetColumnWidthForText(Grid, cMGStartReload));
        Grid->AddButton(1, 13, cMSGRestart, GetColumnWidthForText(Grid, cMSGRestart));
    }
    Grid->Tag = Grid->NumHiddenColumns();
    if (Head.ColumnsItem)
        BuildColumnsMenu(Grid, FHooks.MenuByName(QLatin1String(Head.ColumnsItem)), Head.GridType);
    if (Head.GridType == sGroups && Grid->SortSettings.Column >= 0)
        Grid->QSort();
    Grid->EndUpdate();
    AutoSizeGridColumns(Grid, Head.GridType);
    if (Head.Queue)
        FContext.RefreshOrAddQueueGrid(Head.GridType);
}

void TMainGridHeads::GridHead() {
    // The weights are written with the user's decimal separator, the captions in the language just loaded.
    FillDefaultColumnCoefficients();
    // A rebuild (a language change) keeps what the manager did to the columns since start.
    if (FHeadsBuilt)
        ::SaveGridLayouts(&FWindow, *FHooks.Profile(), false);
    for (const TGridHead& Head : GridHeadTable())
        if (Head.GridType != sPositions)
            BuildGridHead(Head);
    FHeadsBuilt = true;
    // Last, so the saved layouts land on finished heads.
    RedrawCurrentPositionsGridHead();
}

void TMainGridHeads::DrawTradeGridHead() {
    BuildGridHead(*FindGridHead(sTrade));
    FHooks.ApplyCheckBoxColumnRights();
}

void TMainGridHeads::RedrawReportAccountGridHead() {
    BuildGridHead(*FindGridHead(sReportAccount));
}

void TMainGridHeads::RedrawReportGroupGridHead() {
    BuildGridHead(*FindGridHead(sReportGroup));
}

void TMainGridHeads::RedrawCurrentPositionsGridHead() {
    BuildGridHead(*FindGridHead(sPositions));
    ApplyGridLayouts(FHooks.Profile());
}

void TMainGridHeads::ApplyGridLayouts(const TOptionsSection* Root) {
    LoadGridLayouts(&FWindow, Root);
    for (const TGridHead& Head : GridHeadTable())
        if (TStringGrid* Grid = FHooks.GridByName(QLatin1String(Head.Grid)))
            KeepHeadUsable(Grid);
    // A layout saved under other rights never shows what the rights hide.
    FHooks.ApplyRowButtonColumnRights();
    FHooks.ApplyCheckBoxColumnRights();
}

void TMainGridHeads::KeepHeadUsable(TStringGrid* Grid) {
    // A layout that hides every column with a caption leaves nothing to work with: show them all.
    bool AnyShown = false;
    for (int C = 0; C < Grid->AllColCount() && !AnyShown; ++C)
        AnyShown = !Grid->IsHiddenColumn(C) && !Grid->Cells(C, 0).isEmpty();
    if (!AnyShown)
        for (int C = 0; C < Grid->AllColCount(); ++C)
            if (!Grid->Cells(C, 0).isEmpty())
                Grid->UnHideColumn(C);
    Grid->Tag = Grid->NumHiddenColumns();
}

void TMainGridHeads::StartupGridHead() {
    GridHead();
    FPages.RiskDesk.MakeColumnHeadersRiskDeskSymbolsGrid();
    // The start-up layout of the managers and positions grids, before the profile's own. The trade
    // report keeps its head's own: a fresh profile shows its profit and commission.
    TStringGrid* ReportTradeGrid = FPages.Reports.ReportTradeGrid();
    if (TStringGrid* Brokers = FHooks.GridByName(QStringLiteral("BrokersGrid"));
        Brokers && Brokers->AllColCount() > 12)
        Brokers->HideColumn(12);
    if (FPages.Positions.Grid()->AllColCount() > 4)
        FPages.Positions.Grid()->HideColumn(4);
    for (TStringGrid* Grid :
         {ReportTradeGrid, FHooks.GridByName(QStringLiteral("BrokersGrid")), FPages.Positions.Grid()})
        if (Grid)
            Grid->Tag = Grid->NumHiddenColumns();
}

void TMainGridHeads::RememberHiddenSymbolColumns() {
    // The column rules read the mode from the grid services, which the heads set only when they
    // are built again (after this).
    GridServices().UseOnlyOptions = FContext.UseOnlyOptions();
    ::RememberHiddenSymbolColumns(&FWindow);
}

void TMainGridHeads::SaveGridLayouts(bool WasOnlyOptions) {
    ::SaveGridLayouts(&FWindow, *FHooks.Profile(), WasOnlyOptions);
}

void TMainGridHeads::SaveGridLayouts(TOptionsSection& Root) {
    ::SaveGridLayouts(&FWindow, Root, false);
}
