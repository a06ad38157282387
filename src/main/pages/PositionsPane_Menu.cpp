// The right-click menu of the current positions grid, rebuilt at every opening, and the view
// settings chosen there.

#include "main/pages/PositionsPane.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_AdditionalParams.h"
#include "connections/windows/CommonFunctions_Windows.h"
#include "grids/PositionGridFill.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QMenu>

namespace {
// Codes whose grids follow a change of the view settings: profit and parameters, option expiry.
constexpr int cPositionsChangedCode = 2015, cOptionsChangedCode = 112;
} // namespace

// Creates the actions and submenus once and connects them. Captions are left empty here, because
// CurrentPositionsPopupPopup assigns them at every rebuild.
void TPositionsPane::CreateMenuItems() {
    // The items live as long as the pane; each opening only chooses which of them the menu shows.
    auto Item = [this](const char* Name, std::function<void()> OnClick) {
        // The pane is the parent on purpose: QMenu::clear() deletes actions the menu itself owns,
        // and the popup is cleared at every rebuild. Owned by the popup, these items would be gone
        // by the second opening.
        auto* A = new QAction(this);
        A->setObjectName(QLatin1String(Name));
        // The pane is the context object of the connection, so Qt drops the handler together with
        // the pane and the captured pointer is not used after that.
        connect(A, &QAction::triggered, this, [OnClick = std::move(OnClick)] { OnClick(); });
        return A;
    };
    NewMarketOrderItem = Item("CurrentPositionsNewOrderMI", [this] {
        // The account is tested at the click as well, since it may have gone after the menu was
        // built.
        if (Openers.NewMarketOrder && FFill->Account())
            Openers.NewMarketOrder(ShownTraderID());
    });
    // "Delete option position" is the main window's action (the early close is the "Close" cell's).
    CloseOptionItem = Item("CurrentPositionsCloseOptionMI", [this] {
        // The option under the selection is checked once more here: it may have closed while the
        // menu stood open, and the action would then start without a position.
        if (GetSelectedOptionID() != -1 && Shell.CloseOption && Shell.CloseOption->isEnabled())
            Shell.CloseOption->trigger();
    });
    // It runs the main window's action for the account the pane shows.
    BuyOptionItem = Item("CurrentPositionsBuyOptionMI", [this] {
        if (Shell.BuyOption && FFill->Account())
            Shell.BuyOption->trigger();
    });
    NewOrderSeparator = new QAction(this);
    NewOrderSeparator->setObjectName(QStringLiteral("ANewOrderBtnSeparator"));
    NewOrderSeparator->setSeparator(true);
    EditPositionItem = Item("EditPositionPopupMI", [this] { EditOrderPopupClick(); });
    ClosePositionItem = Item("ClosePositionPopupMI", [this] { DelOrderPopupClick(); });
    EditOrderItem = Item("EditOrderPopupMI", [this] { EditOrderPopupClick(); });
    DeleteOrderItem = Item("DeleteOrderPopupMI", [this] { DelOrderPopupClick(); });

    // The submenus belong to the window rather than to the popup, so clearing the popup takes
    // their entry out but leaves the menus and their items alive for the next rebuild.
    ProfitMenu = new QMenu(Ctx.Window());
    ProfitMenu->setObjectName(QStringLiteral("CurrentPositionsProfitMI"));
    ProfitInMoneyItem = ProfitMenu->addAction(QString());
    ProfitInPipsItem = ProfitMenu->addAction(QString());
    ProfitInMoneyItem->setObjectName(QStringLiteral("CurrentPositionsProfitInMoneyMI"));
    ProfitInPipsItem->setObjectName(QStringLiteral("CurrentPositionsProfitInPipsMI"));
    for (QAction* A : {ProfitInMoneyItem, ProfitInPipsItem}) {
        A->setCheckable(true);
        // One handler serves both items. The comparison turns the item into the flag: the pips
        // item passes true, the money item false.
        connect(A, &QAction::triggered, this, [this, A] { ProfitPopupClick(A == ProfitInPipsItem); });
    }
    connect(ProfitMenu, &QMenu::aboutToShow, this, [this] {
        // The ticks are taken from the settings at each opening, so a setting changed elsewhere is
        // shown correctly.
        ProfitInPipsItem->setChecked(ProfitInPips());
        ProfitInMoneyItem->setChecked(ProfitInMoney());
    });

    OptionExpirationMenu = new QMenu(Ctx.Window());
    OptionExpirationMenu->setObjectName(QStringLiteral("CurrentPositionsOptionExpirationMI"));
    CloseDateItem = OptionExpirationMenu->addAction(QString());
    RemainedTimeItem = OptionExpirationMenu->addAction(QString());
    CloseDateItem->setObjectName(QStringLiteral("CurrentPositionsCloseDateMI"));
    RemainedTimeItem->setObjectName(QStringLiteral("CurrentPositionsRemainedTimeMI"));
    for (QAction* A : {CloseDateItem, RemainedTimeItem}) {
        A->setCheckable(true);
        connect(A, &QAction::triggered, this, [this, A] { OptionExpirationPopupClick(A); });
    }
    connect(OptionExpirationMenu, &QMenu::aboutToShow, this, [this] { OptionExpirationMenuClick(); });

    AdditionalParametersMenu = new QMenu(Ctx.Window());
    AdditionalParametersMenu->setObjectName(QStringLiteral("CurrentPositionsAdditionalParametersMI"));
    connect(AdditionalParametersMenu, &QMenu::aboutToShow, this, [this] {
        CheckAdditionalParamsMenu(AdditionalParametersMenu, CurrentPositionsAdditionalParams());
    });

    AutoArrangeItem = new QAction(this);
    AutoArrangeItem->setObjectName(QStringLiteral("CurrentPositionsAutoSizeMI"));
    AutoArrangeItem->setCheckable(true);
    AutoArrangeItem->setChecked(CurrentPositionsAutoArrange);
    // A checkable item ticks itself before its handler runs: the handler toggles it instead.
    connect(AutoArrangeItem, &QAction::triggered, this, [this](bool Checked) {
        // Worked through: with auto arrange on, a click unticks the item and Checked is false.
        // This line ticks it again, and the handler then stores !true, that is off, and unticks
        // it. Without this line the handler would negate the new state and the setting would stay
        // on.
        AutoArrangeItem->setChecked(!Checked);
        CurrentPositionsAutosizePopupClick();
    });

    connect(CurrentPositionsPopup, &QMenu::aboutToShow, this, [this] { CurrentPositionsPopupPopup(); });
    // The menu holds "Auto arrange" from the start: the saved layouts set and read its tick.
    CurrentPositionsPopupPopup();
}

bool TPositionsPane::IsVisiblePositionMenuItem(const Structure::TPosition* CurrentPosition) const {
    // A null position gives false, so a caller may pass the result of a failed lookup.
    return CurrentPosition && Ctx.IsOnlineServerStatus() && Ctx.Access().IsInRights(204);
}

bool TPositionsPane::IsVisibleOrderMenuItem(const Structure::TPendingOrder* CurrentOrder) const {
    // The null test comes first because the ID and kind are read from the order right after. An
    // order marked as near its open price hides the items even for a user with the right.
    return CurrentOrder && Ctx.IsServerConnected() &&
           !IsMarkedNearOpenPrice(CurrentOrder->ID(), CurrentOrder->OrderKind()) &&
           Ctx.Access().IsInRights(204);
}

// Empties the popup and refills it for the selected row, account and rights of this moment. It
// runs before each showing and once from CreateMenuItems. Missing rights or a missing link hide an
// item, while an opener that is not set merely greys it.
void TPositionsPane::CurrentPositionsPopupPopup() {
    QMenu* Popup = CurrentPositionsPopup;
    // The tick is read back before the menu is cleared, because a saved layout sets it on the item
    // and not in the field. On the first call the popup does not hold the item yet, so the field
    // keeps its value.
    if (Popup->actions().contains(AutoArrangeItem))
        CurrentPositionsAutoArrange = AutoArrangeItem->isChecked();
    Popup->clear();
    const Structure::TTrader* Trader = FFill ? FFill->Account() : nullptr;
    if (Trader) {
        if (!Ctx.UseOnlyOptions()) {
            const QAction* Rights = Shell.NewMarketOrder;
            NewMarketOrderItem->setText(cMOFNewOrder);
            // Visibility follows the main window's action, which carries the rights. Where there
            // is no such action the item is shown.
            NewMarketOrderItem->setVisible(!Rights || Rights->isVisible());
            NewMarketOrderItem->setEnabled(bool(Openers.NewMarketOrder));
            Popup->addAction(NewMarketOrderItem);
        }
        // The new pending order window is not offered here: its action is carried by no control.
        const bool CanTrade = Ctx.IsOnlineServerStatus() && Ctx.Access().IsInRights(204);
        if (Ctx.UseOptions()) {
            BuyOptionItem->setText(cMFBuyOption);
            BuyOptionItem->setVisible(CanTrade && Shell.BuyOption && Shell.BuyOption->isVisible());
            Popup->addAction(BuyOptionItem);
        }
        if (Ctx.UseOptions() && GetSelectedOptionID() != -1) {
            CloseOptionItem->setText(cPPCDeleteOptionPosition);
            CloseOptionItem->setVisible(Shell.CloseOption && Shell.CloseOption->isVisible());
            CloseOptionItem->setEnabled(bool(Openers.CloseOptionPosition));
            Popup->addAction(CloseOptionItem);
        }
    }
    // Added even when nothing stands above it; a QMenu by default hides a separator that comes
    // first.
    Popup->addAction(NewOrderSeparator);

    // The selected row, looked up again in the account it belongs to.
    const TPositionRow Row = FFill ? FFill->RowAt(Grid()->Row()) : TPositionRow{prPosition, -1, false};
    const Structure::TPosition* Position =
        Trader && Row.Kind == prPosition && Trader->Positions ? Trader->Positions->ByID(Row.ID) : nullptr;
    const Structure::TPendingOrder* Order =
        Trader && Row.Kind == prPendingOrder ? Trader->PendingOrders->ByID(Row.ID) : nullptr;
    // Position and Order cannot both be set, as the row has a single kind. With neither, as on an
    // option row or an empty grid, the menu goes on with the view settings.
    if (Position) {
        EditPositionItem->setText(cMCPChangePositions);
        ClosePositionItem->setText(cClPFClose);
        const bool Visible = IsVisiblePositionMenuItem(Position);
        EditPositionItem->setVisible(Visible);
        ClosePositionItem->setVisible(Visible);
        EditPositionItem->setEnabled(bool(Openers.ChangePositionOrOrder));
        ClosePositionItem->setEnabled(bool(Openers.CloseOrder));
        Popup->addAction(EditPositionItem);
        Popup->addAction(ClosePositionItem);
    }
    if (Order) {
        EditOrderItem->setText(cPPCEditOrder);
        DeleteOrderItem->setText(cPPCDelOrder);
        const bool Visible = IsVisibleOrderMenuItem(Order);
        EditOrderItem->setVisible(Visible);
        DeleteOrderItem->setVisible(Visible);
        EditOrderItem->setEnabled(bool(Openers.ChangePositionOrOrder));
        DeleteOrderItem->setEnabled(bool(Openers.CloseOrder));
        Popup->addAction(EditOrderItem);
        Popup->addAction(DeleteOrderItem);
    }

    if (QMenu* Columns = CurrentPositionsColumsPopup) {
        BuildColumnsMenu(Grid(), Columns, sPositions);
        Columns->setTitle(cPPCColumns);
        Popup->addMenu(Columns);
    }
    if (!Ctx.UseOnlyOptions()) {
        ProfitMenu->setTitle(cWCTTradePositionsFormProfitByPosition);
        ProfitInMoneyItem->setText(cWCTTradePositionsFormCurrency);
        ProfitInPipsItem->setText(cWCTTradePositionsFormPips);
        Popup->addMenu(ProfitMenu);
    }
    if (Ctx.UseOptions()) {
        OptionExpirationMenu->setTitle(cOPGOptionExpiration);
        CloseDateItem->setText(cOPGCloseDate);
        RemainedTimeItem->setText(cOPGRemainedTime);
        Popup->addMenu(OptionExpirationMenu);
    }
    AdditionalParametersMenu->setTitle(cWCTTradePositionsAdditionalParameters);
    // Cleared before it is built, otherwise the entries of the previous opening would remain and
    // the list would double. It is rebuilt because its content depends on the account and on
    // whether options are in use.
    AdditionalParametersMenu->clear();
    BuildAdditionalParamsMenu(AdditionalParametersMenu, IsTraderTradingInMoney(Trader), Ctx.UseOptions(),
                              [this](QAction* A) { AdditionalParametersSubMenuItemClick(A); });
    Popup->addMenu(AdditionalParametersMenu);
    AutoArrangeItem->setText(CoAutoSize);
    // The field saved at the top of this method goes back to the item here, closing the circle
    // between layout, tick and setting.
    AutoArrangeItem->setChecked(CurrentPositionsAutoArrange);
    Popup->addAction(AutoArrangeItem);
}

void TPositionsPane::EditOrderPopupClick() {
    // The dialogs act only on a live link; a link lost since the menu opened is told.
    if (!Openers.ChangePositionOrOrder || !CheckServerConnected())
        return;
    int TraderID = -1, OrderID = -1;
    bool IsPendingOrder = false;
    // The order is resolved at the click, so one that was closed while the menu was open is
    // dropped silently here.
    if (SelectedOrder(TraderID, OrderID, IsPendingOrder))
        Openers.ChangePositionOrOrder(TraderID, OrderID, IsPendingOrder);
}

// Serves both the position's and the pending order's item. SelectedOrder works out which of the
// two is selected and passes it on in IsPendingOrder.
void TPositionsPane::DelOrderPopupClick() {
    if (!Openers.CloseOrder)
        return;
    int TraderID = -1, OrderID = -1;
    bool IsPendingOrder = false;
    if (SelectedOrder(TraderID, OrderID, IsPendingOrder))
        Openers.CloseOrder(TraderID, OrderID, IsPendingOrder);
}

// The two flags are kept opposite, so exactly one unit is in force.
void TPositionsPane::ProfitPopupClick(bool InPips) {
    FRecords.Profit.Pips = InPips;
    FRecords.Profit.Currency = !InPips;
    // Both ticks are set by hand because the items form no exclusive group. Clicking the item that
    // is already ticked makes Qt untick it; this puts the tick back.
    ProfitInPipsItem->setChecked(InPips);
    ProfitInMoneyItem->setChecked(!InPips);
    ViewChanged(cPositionsChangedCode);
}

void TPositionsPane::OptionExpirationPopupClick(QAction* Item) {
    // The choice is told by the identity of the item: whatever is not the close date item counts
    // as remaining time. As with the profit units, the two flags stay opposite.
    const bool CloseDate = Item == CloseDateItem;
    FRecords.OptionExpirationCloseDate = CloseDate;
    FRecords.OptionExpirationRemainedTime = !CloseDate;
    CloseDateItem->setChecked(CloseDate);
    RemainedTimeItem->setChecked(!CloseDate);
    ViewChanged(cOptionsChangedCode);
}

void TPositionsPane::OptionExpirationMenuClick() {
    CloseDateItem->setChecked(OptionExpirationCloseDate());
    RemainedTimeItem->setChecked(OptionExpirationRemainedTime());
}

void TPositionsPane::AdditionalParametersSubMenuItemClick(QAction* Item) {
    // The view is refreshed just when the toggle reports success; otherwise the grids are left
    // alone.
    if (ToggleAdditionalParam(Item, FRecords.AdditionalParameters0))
        ViewChanged(cPositionsChangedCode);
}

void TPositionsPane::CurrentPositionsAutosizePopupClick() {
    // Expects the item to show the state from before the click, which the connection in
    // CreateMenuItems restores. Calling this with the tick already changed would store the old
    // state again. The columns are resized after the new setting is in the field.
    CurrentPositionsAutoArrange = !AutoArrangeItem->isChecked();
    AutoArrangeItem->setChecked(CurrentPositionsAutoArrange);
    AutoSizeGridColumns(Grid(), sPositions);
}
