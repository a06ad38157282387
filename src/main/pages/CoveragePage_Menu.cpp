// The coverage pages' grid events and popups: the profit display of the four coverage grids (money
// or points), the hedge strategy of the chosen account, and the positions page's right-click menu,
// whose option and parameter items are made anew at every opening.

#include "main/pages/CoveragePage.h"

#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/KelmFunctions_AdditionalParams.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "grids/CoverageGridFill.h"
#include "grids/SortThread.h"
#include "grids/mrServerPagination.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "platform/grid/StringGrid.h"
#include "windows/HeldRequests.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

using namespace Structure;

namespace {

// The grids of the links' profit menus, in their order.
const TGridType cProfitGrids[] = {sCoverage, sHedgeAssets, sCoverageHedgePositions, sCoveragePositions};

} // namespace

// --- grid events ---

void TCoveragePage::HookGrids() {
    const std::pair<TStringGrid*, TGridType> Grids[] = {{FCoverageGrd, sCoverage},
                                                        {FCoverageHedgePositionsGrd, sCoverageHedgePositions},
                                                        {FCoveragePositionsGrd, sCoveragePositions}};
    // The hedge assets grid is not in this list, so here it gets no click handler and its sort
    // settings stay untouched; only its right click is hooked, further down.
    for (const auto& Entry : Grids) {
        // Named, not bound: clang 14 cannot capture a structured binding.
        TStringGrid* Grid = Entry.first;
        // Both values are copied out of the entry because the handlers below outlive the local
        // Grids array.
        const TGridType GridType = Entry.second;
        // Pages of a sorted array: the grids never sort their own rows.
        Grid->SortSettings.Show = false;
        // Row 0 is the header, so a click there goes to GridHeadClick whatever the grid. Below it
        // only the positions and coverage grids react; a click on a coverage hedge position does
        // nothing more here.
        Grid->OnClickCell = [this, GridType](int ARow, int ACol) {
            if (ARow == 0)
                GridHeadClick(GridType, ACol);
            else if (GridType == sCoveragePositions)
                CoveragePositionsGrdClickCell(ARow, ACol);
            else if (GridType == sCoverage)
                ChooseCoverageAccount(ARow);
        };
        // A right click chooses the row the menu acts on.
        Grid->OnRightClickCell = [Grid](int ARow, int) {
            // A right click on the header keeps the selected row, so the menu then acts on the row
            // chosen before.
            if (ARow > 0)
                Grid->SetRow(ARow);
        };
    }
    // A right click on the chosen account's coverage positions selects the row the menu acts on.
    FHedgeAssetsGrid->OnRightClickCell = [this](int ARow, int) {
        if (ARow > 0)
            FHedgeAssetsGrid->SetRow(ARow);
    };
    // The coverage positions of the chosen account follow the row.
    FCoverageGrd->OnRowChanging = [this](int, int NewRow) { ChooseCoverageAccount(NewRow); };
    FCoveragePositionsGrd->OnDblClickCell = [this](int ARow, int ACol) {
        CoveragePositionsGrdDblClickCell(ARow, ACol);
    };
    // This callback passes the column first and the row second, the reverse of the click callbacks
    // above. Swapping the two would still compile.
    FCoveragePositionsGrd->OnMouseMoveCell = [this](int ACol, int ARow) {
        CoveragePositionsGrdMouseMove(ACol, ARow);
    };
}

// Both a row change and a cell click end here. The comparison with the current account makes a
// repeated call for the same account a no-op, so the hedge assets are not queued again. A negative
// row key, or one the main filter does not know, leaves the current account as it is.
void TCoveragePage::ChooseCoverageAccount(int ARow) {
    const qint64 Key = FCoverageGrd->RowKey(ARow);
    if (Key >= 0 && Key != Ctx.CurrentTraderID() && Ctx.Data()->MainFilter()->GetTraderByID(int(Key))) {
        Ctx.SetCurrentTraderID(int(Key));
        Ctx.RefreshOrAddQueueGrid(sHedgeAssets);
    }
}

// The ID -1 is the answer for "no usable row", and callers must test it before using the other
// fields. It is returned when the row has no account (TraderID 0) or when ResolvePageItem no
// longer finds the item in the data. The kind pkPosition in that answer means nothing by itself.
TPageItem TCoveragePage::SelectedPositionsItem() const {
    TPageItem Item = FPositionsFill->ItemAt(FCoveragePositionsGrd->Row());
    if (Item.TraderID == 0 || !ResolvePageItem(*Ctx.Data(), Item))
        return {0, -1, TPageItem::pkPosition};
    return Item;
}

// A click acts only on a data row whose item still resolves, and only for a user with right 204.
// The action columns are read from the fill at each click rather than assumed fixed. An unset
// opener makes the click do nothing.
void TCoveragePage::CoveragePositionsGrdClickCell(int ARow, int ACol) {
    const TPageItem Item = FPositionsFill->ItemAt(ARow);
    if (ARow < 1 || Item.TraderID == 0 || !ResolvePageItem(*Ctx.Data(), Item) ||
        !Ctx.Access().IsInRights(204))
        return;
    const TPositionsGridIndexes& I = FPositionsFill->PositionIndexes();
    // The openers take one ID for both kinds of item, so this flag must go along to tell an order
    // from a position.
    const bool Pending = Item.Kind == TPageItem::pkPendingOrder;
    if (ACol == I.CloseIndex && Openers.ClosePositionOrDeletePendingOrder)
        Openers.ClosePositionOrDeletePendingOrder(Item.TraderID, Item.ID, Pending);
    else if (ACol == I.ModifyIndex && Openers.ChangePositionOrOrder)
        Openers.ChangePositionOrOrder(Item.TraderID, Item.ID, Pending);
}

// Unlike the single click, the column does not matter: a double click anywhere in a data row opens
// the change dialog, under the same conditions as the modify cell.
void TCoveragePage::CoveragePositionsGrdDblClickCell(int ARow, int) {
    const TPageItem Item = FPositionsFill->ItemAt(ARow);
    if (ARow > 0 && Item.TraderID != 0 && ResolvePageItem(*Ctx.Data(), Item) &&
        Ctx.Access().IsInRights(204) && Openers.ChangePositionOrOrder)
        Openers.ChangePositionOrOrder(Item.TraderID, Item.ID, Item.Kind == TPageItem::pkPendingOrder);
}

// The lambda answers whether a given row holds a pending order that still resolves. A row without
// an account, or one whose item is gone, counts as no order.
void TCoveragePage::CoveragePositionsGrdMouseMove(int ACol, int ARow) {
    // As in the current positions grid: the lit action cell, the hints, "Delete" over an order's close.
    FollowPositionsGridMouse(FCoveragePositionsGrd, QPoint(ACol, ARow),
                             FCoveragePositionsGrdOldHighlightedCell, FPositionsFill->Context.HotCell,
                             FPositionsFill->PositionIndexes().CloseIndex, [this](int Row) {
                                 const TPageItem Item = FPositionsFill->ItemAt(Row);
                                 return Item.Kind == TPageItem::pkPendingOrder && Item.TraderID != 0 &&
                                        ResolvePageItem(*Ctx.Data(), Item) != nullptr;
                             });
}

// --- popups ---

void TCoveragePage::CreateMenuItems() {
    // The index ties each entry of ProfitMenus to the grid at the same place in cProfitGrids. The
    // two must keep the same order, and ProfitMenus must not grow longer than that array; a new
    // profit menu needs an entry in both.
    for (std::size_t I = 0; I < FLinks.ProfitMenus.size(); ++I) {
        const TLinks::TProfitItems& M = FLinks.ProfitMenus[I];
        QMenu* Parent = M.Menu;
        if (!Parent)
            continue;
        const TGridType GridType = cProfitGrids[I];
        for (QAction* Child : {M.Money, M.Points})
            if (Child) {
                // Qt flips a checkable action on every click, so choosing the item that is already
                // checked would clear its mark. ProfitParentClick sets the marks from the records
                // again at the next opening.
                Child->setCheckable(true);
                connect(Child, &QAction::triggered, this,
                        [this, GridType, Child] { ProfitChildClick(GridType, Child); });
            }
        connect(Parent, &QMenu::aboutToShow, this, [this, GridType] { ProfitParentClick(GridType); });
    }

    // "Change strategy": its two fixed words as a submenu.
    if (QAction* Change = FLinks.ChangeStrategyMI) {
        // QAction::setMenu does not take ownership, so the window as parent is what eventually
        // frees this menu.
        ChangeStrategyMenu = new QMenu(Ctx.Window());
        ChangeStrategyMenu->setObjectName(QStringLiteral("ChangeStrategyMenu"));
        NoCoverageMI = ChangeStrategyMenu->addAction(QStringLiteral("No coverage"));
        NoCoverageMI->setObjectName(QStringLiteral("NoCoverageMI"));
        MarketCoverageMI = ChangeStrategyMenu->addAction(QStringLiteral("Market coverage"));
        MarketCoverageMI->setObjectName(QStringLiteral("MarketCoverageMI"));
        for (QAction* A : {NoCoverageMI, MarketCoverageMI})
            A->setCheckable(true);
        Change->setMenu(ChangeStrategyMenu);
        connect(ChangeStrategyMenu, &QMenu::aboutToShow, this, [this] { ChangeStrategyMIClick(); });
        // The argument is the Kind, not the strategy ID: ChangeHedgeStrategy turns 0 into ID 1 and
        // 1 into ID 2.
        connect(NoCoverageMI, &QAction::triggered, this, [this] { ChangeHedgeStrategy(0); });
        connect(MarketCoverageMI, &QAction::triggered, this, [this] { ChangeHedgeStrategy(1); });
    }
    if (QMenu* Pop = FLinks.CoveragePop)
        connect(Pop, &QMenu::aboutToShow, this, [this] {
            // aboutToShow comes before the popup is on screen, so whatever this action does is
            // done by the time the user sees the items.
            if (QAction* A = FLinks.AChangeClientGroup)
                A->trigger();
        });

    // The positions page: "Modify" and "Close" first; they stay disabled until their dialogs exist.
    if (QMenu* Popup = FLinks.CoveragePositionsPopup) {
        // On an empty popup value(0) gives null, and insertAction with null appends. Both items go
        // in before the same First, so the change item ends up above the close item either way.
        QAction* First = Popup->actions().value(0);
        ChangePositionOrOrderMI = new QAction(Popup);
        ChangePositionOrOrderMI->setObjectName(QStringLiteral("ChangePositionOrOrderMI"));
        ClosePositionOrOrderMI = new QAction(Popup);
        ClosePositionOrOrderMI->setObjectName(QStringLiteral("ClosePositionOrOrderMI"));
        Popup->insertAction(First, ChangePositionOrOrderMI);
        Popup->insertAction(First, ClosePositionOrOrderMI);
        // The row is looked up again at the click and not remembered from the opening. If the item
        // has left the data while the menu was open, the ID is -1 and nothing is opened.
        connect(ChangePositionOrOrderMI, &QAction::triggered, this, [this] {
            const TPageItem Item = SelectedPositionsItem();
            if (Item.ID != -1 && Openers.ChangePositionOrOrder)
                Openers.ChangePositionOrOrder(Item.TraderID, Item.ID, Item.Kind == TPageItem::pkPendingOrder);
        });
        connect(ClosePositionOrOrderMI, &QAction::triggered, this, [this] {
            const TPageItem Item = SelectedPositionsItem();
            if (Item.ID != -1 && Openers.ClosePositionOrDeletePendingOrder)
                Openers.ClosePositionOrDeletePendingOrder(Item.TraderID, Item.ID,
                                                          Item.Kind == TPageItem::pkPendingOrder);
        });
        connect(Popup, &QMenu::aboutToShow, this, [this] { CoveragePositionsPopupPopup(); });
    }
}

// Runs before each showing of the popup and brings it in line with the selected row and the
// present settings. It uses the two actions made by CreateMenuItems, which must have run with this
// popup already linked.
void TCoveragePage::CoveragePositionsPopupPopup() {
    QMenu* Popup = FLinks.CoveragePositionsPopup;
    if (!Popup)
        return;
    // 1. The first two items name what the selected row is.
    const TPageItem Item = SelectedPositionsItem();
    // With no usable row both flags are false. The texts then fall to the position captions, but
    // the items are hidden, so nobody sees them.
    const bool IsPosition = Item.ID != -1 && Item.Kind == TPageItem::pkPosition;
    const bool IsOrder = Item.ID != -1 && Item.Kind == TPageItem::pkPendingOrder;
    ChangePositionOrOrderMI->setText(IsOrder ? cPPCEditOrder : cMCPChangePositions);
    ClosePositionOrOrderMI->setText(IsOrder ? cPPCDelOrder : cClPFClose);
    // Visibility follows the row and right 204, while the enabled state follows only whether the
    // opener is set. A permitted user without an opener therefore sees the items greyed.
    const bool Visible = (IsPosition || IsOrder) && Ctx.Access().IsInRights(204);
    ChangePositionOrOrderMI->setVisible(Visible);
    ClosePositionOrOrderMI->setVisible(Visible);
    ChangePositionOrOrderMI->setEnabled(bool(Openers.ChangePositionOrOrder));
    ClosePositionOrOrderMI->setEnabled(bool(Openers.ClosePositionOrDeletePendingOrder));
    // 2. The items of the last opening go: none stays from an earlier one.
    for (QAction* A : std::exchange(FDynamicItems, {})) {
        // removeAction only detaches the item. Without the deletions the submenus, children of the
        // popup, would pile up by one set per opening. The exchange has already emptied
        // FDynamicItems, so the steps below start a new list.
        Popup->removeAction(A);
        if (QMenu* Sub = A->menu())
            Sub->deleteLater();
        A->deleteLater();
    }
    // 3. Points make no sense where only options are traded.
    if (QMenu* Profit = ProfitMenu(sCoveragePositions))
        Profit->menuAction()->setVisible(!Ctx.UseOnlyOptions());
    // Each submenu goes directly before the auto-size item, so the expiry menu, inserted first,
    // stands above the parameters. If that item is not in this popup, the null makes insertMenu
    // append. Insert also records the action in FDynamicItems; a submenu added without it would
    // stay and be doubled at the next opening.
    QAction* AutoArrange = FLinks.AutoSizeCoveragePositionsMI;
    auto Insert = [&](QMenu* Sub) {
        Popup->insertMenu(AutoArrange && Popup->actions().contains(AutoArrange) ? AutoArrange : nullptr, Sub);
        FDynamicItems << Sub->menuAction();
    };
    // 4. The option expiry display.
    if (Ctx.UseOptions()) {
        auto* Expiry = new QMenu(cOPGOptionExpiration, Popup);
        Expiry->setObjectName(QStringLiteral("CoverageOptionExpirationMI"));
        QAction* CloseDate = Expiry->addAction(cOPGCloseDate);
        QAction* Remained = Expiry->addAction(cOPGRemainedTime);
        for (QAction* A : {CloseDate, Remained})
            A->setCheckable(true);
        // The actions are newly made and unchecked, so the marks are read from the records when
        // the submenu opens.
        connect(Expiry, &QMenu::aboutToShow, this, [this, CloseDate, Remained] {
            CloseDate->setChecked(FRecords.CoverageOptionExpirationCloseDate);
            Remained->setChecked(FRecords.CoverageOptionExpirationRemainedTime);
        });
        for (QAction* A : {CloseDate, Remained})
            connect(A, &QAction::triggered, this, [this, A, CloseDate] {
                // The two flags are kept opposite: the close date gives true and false, the
                // remaining time false and true. The refresh comes after both are written, so it
                // sees the new choice.
                FRecords.CoverageOptionExpirationCloseDate = A == CloseDate;
                FRecords.CoverageOptionExpirationRemainedTime = A != CloseDate;
                FHooks.RefreshOnMessage(32);
            });
        Insert(Expiry);
    }
    // 5. The additional parameters shown.
    auto* Params = new QMenu(cWCTTradePositionsAdditionalParameters, Popup);
    Params->setObjectName(QStringLiteral("CoverageAdditionalParametersMI"));
    // The rows are redrawn and message 2015 is sent only when ToggleAdditionalParam returns true.
    // It works on the same AdditionalParameters35 record from which the marks are set at opening.
    BuildAdditionalParamsMenu(Params, false, Ctx.UseOptions(), [this](QAction* A) {
        if (ToggleAdditionalParam(A, FRecords.AdditionalParameters35)) {
            FCoveragePositionsGrd->RefreshVisibleRows();
            FHooks.RefreshOnMessage(2015);
        }
    });
    connect(Params, &QMenu::aboutToShow, this,
            [this, Params] { CheckAdditionalParamsMenu(Params, FRecords.AdditionalParameters35); });
    Insert(Params);
}

// --- profit display ---

TProfit& TCoveragePage::ProfitPair(TGridType GridType) {
    // The result is a reference into FRecords, so assigning to it changes the stored choice. The
    // default branch serves sCoveragePositions and also any type not named here.
    switch (GridType) {
    case sCoverage:
        return FRecords.ProfitHedge;
    case sHedgeAssets:
        return FRecords.ProfitHedgeAssets;
    case sCoverageHedgePositions:
        return FRecords.ProfitCoveragePositions;
    default:
        return FRecords.ProfitPositions;
    }
}

bool TCoveragePage::IsProfitInMoney(TGridType GridType) const {
    // ProfitPair is not const because ProfitChildClick writes through it. The cast is only for
    // reading the flag; nothing is changed here.
    return const_cast<TCoveragePage*>(this)->ProfitPair(GridType).Currency;
}

QMenu* TCoveragePage::ProfitMenu(TGridType GridType) const {
    for (std::size_t I = 0; I < FLinks.ProfitMenus.size(); ++I)
        if (cProfitGrids[I] == GridType)
            return FLinks.ProfitMenus[I].Menu;
    // Null means either that the type is not in cProfitGrids or, from the loop above, that its
    // menu is not linked. Callers must test for it.
    return nullptr;
}

// The items are recognised by their text, so the menu's captions must equal these two constants.
// An item with another text keeps its state.
void TCoveragePage::ProfitParentClick(TGridType GridType) {
    const TProfit& Pair = ProfitPair(GridType);
    if (QMenu* Menu = ProfitMenu(GridType))
        for (QAction* A : Menu->actions()) {
            if (A->text() == cWCTTradePositionsFormPips)
                A->setChecked(Pair.Pips);
            else if (A->text() == cWCTTradePositionsFormCurrency)
                A->setChecked(Pair.Currency);
        }
}

void TCoveragePage::ProfitChildClick(TGridType GridType, QAction* Item) {
    TProfit& Pair = ProfitPair(GridType);
    // One flag is set and the other cleared in a single assignment, so money and points are never
    // both on after a choice. An item with neither caption returns before anything is sorted or
    // refreshed.
    if (Item->text() == cWCTTradePositionsFormPips)
        Pair = {false, true};
    else if (Item->text() == cWCTTradePositionsFormCurrency)
        Pair = {true, false};
    else
        return;
    // Under server paging the server sorts again only when the order depends on the profit.
    auto SortedByProfit = [](TStringGrid* Grid, const QStringList& Captions) {
        // A negative column means no sort column is set. Otherwise the header text in row 0 is
        // compared, so the test holds even if the columns are reordered.
        const int Column = Grid->SortSettings.Column;
        return Column >= 0 && Captions.contains(Grid->Cells(Column, 0));
    };
    switch (GridType) {
    case sCoverage:
        // With local paging the sort is always updated; with server paging only if a profit column
        // sorts the grid. Sorting by a name column, for example, leads straight to the refresh.
        // The sort is asked for before the refresh message.
        if (Ctx.LocalPagination()) {
            if (TSortManager* Sort = FHooks.SortManager())
                Sort->UpdateSort(sCoverage, FCoverageGrd);
        } else if (SortedByProfit(FCoverageGrd, {cWCTTradePositionsFormProfitByPosition, cWCTHadgeProfit})) {
            if (TServerPaginator* SP = FHooks.ServerPaging())
                SP->UpdateSort();
        }
        FHooks.RefreshOnMessage(49);
        break;
    // No sort is updated for this grid or for the positions in the default branch; a refresh is
    // all they get.
    case sHedgeAssets:
        FHooks.RefreshOnMessage(50);
        break;
    case sCoverageHedgePositions:
        if (Ctx.LocalPagination()) {
            if (TSortManager* Sort = FHooks.SortManager())
                Sort->UpdateSort(sCoverageHedgePositions, FCoverageHedgePositionsGrd);
        } else if (SortedByProfit(FCoverageHedgePositionsGrd, {cWCTTradePositionsFormProfitByPosition})) {
            if (TServerPaginator* SP = FHooks.ServerPaging())
                SP->UpdateSort();
        }
        FHooks.RefreshOnMessage(50);
        break;
    default:
        FHooks.RefreshOnMessage(32);
        break;
    }
}

// --- hedge strategy ---

bool TCoveragePage::IsServerReadyForTrader(bool IsServerConnected, const TTrader* Trader) {
    return IsServerConnected && Trader;
}

void TCoveragePage::ChangeStrategyMIClick() {
    const TTrader* T = Ctx.Data()->MainFilter()->GetTraderByID(Ctx.CurrentTraderID());
    if (!T)
        return;
    // These IDs are the ones ChangeHedgeStrategy sends for the same two words. An account with any
    // other strategy ID shows neither item checked.
    for (QAction* A : ChangeStrategyMenu->actions()) {
        if (A->text() == QLatin1String("No coverage"))
            A->setChecked(T->HedgeStrategyID == 1);
        else if (A->text() == QLatin1String("Market coverage"))
            A->setChecked(T->HedgeStrategyID == 2);
    }
}

// A negative TraderID stands for the current account. Nothing is sent when the account is unknown,
// the connection is down or there is no server object. The local account is not altered here, so
// the menu's marks keep following its stored strategy ID.
void TCoveragePage::ChangeHedgeStrategy(int Kind, int TraderID) {
    const TTrader* T =
        Ctx.Data()->MainFilter()->GetTraderByID(TraderID < 0 ? Ctx.CurrentTraderID() : TraderID);
    if (!IsServerReadyForTrader(Ctx.IsServerConnected(), T) || !Ctx.Server())
        return;
    // Every setting goes out as the account has it: only the strategy changes.
    Unit_QueryTypes::TRealClientParams P;
    P.Delay = T->Delay;
    // Kind 0, from "No coverage", becomes ID 1, and Kind 1, from "Market coverage", becomes ID 2.
    // Any other Kind sends 0.
    P.HedgeStrategyID = Kind == 0 ? 1 : Kind == 1 ? 2 : 0;
    P.PriceStrategy = T->PriceStrategyID;
    P.Name = T->Name;
    P.Patronimic = T->Patronymic;
    P.Surname = T->Surname;
    P.Country = T->Country;
    P.Region = T->Region;
    P.City = T->City;
    P.EMail = T->Email;
    P.Address = T->Address;
    P.Index = T->Index;
    P.Leverage = T->Leverage;
    P.TradingPermision = T->TradePermission;
    P.StopOut = T->StopOut;
    P.DepositPercent = T->PercentOnFreeDeposit;
    P.MinDeposit = T->MinDeposit;
    P.MaxOrdersCount = T->OrderLevel;
    P.Comment = T->Comment;
    P.SpendBonuses = T->SpendBonuses;
    P.ShowBonuses = T->ShowBonuses;
    P.TradeWithRobots = T->TradeWithRobots;
    P.AllowAuthorization = std::uint8_t(T->AllowAuthorizationMobileApp);
    // No group: 0 leaves the account in its group.
    P.GroupID = 0;
    Ctx.Server()->Broker_ChangeClientData(T->ID(), P, Ctx.AnswerHandler(), mptHigh, 1);
}
