// The account actions the account tabs need: deleting one account or the ticked ones, and
// changing the group of one account or moving the ticked ones to another group. Each action looks
// the account up again and does nothing when it is gone.

#include "main/pages/AccountPages.h"

#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_GroupMenus.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "admin/DeleteAccountMessage.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "windows/WindowRegistries.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

// Turns the current account or the ticked ones into deletions and group moves. Deletions are
// handed to DeleteAccountMessageForm. Group moves take two steps: AChangeClientGroupExecute fills
// the submenus of the tab in view, and the item picked there comes back to one of the two
// PopupClick methods, which read the target group's ID from its "Tag" property and send the
// request. Single-account actions start from CurrentTrader, where ID -1 means that no account is
// chosen; the others read the tab's check-box dictionary.
Structure::TTrader* TAccountPages::CurrentTrader() const {
    const int ID = FContext.CurrentTraderID();
    return ID == -1 ? nullptr : FContext.Data()->MainFilter()->GetTraderByID(ID);
}

// An account with no linked group never matches, so a change that depends on this check is refused
// for it. Case is ignored: "usd" equals "USD".
bool TAccountPages::IsSameDepositCurrency(const Structure::TTrader* Trader, const QString& Currency) const {
    const Structure::TGroup* Group = Trader ? Trader->Group.get() : nullptr;
    return Group && Group->DepositCurrency.compare(Currency, Qt::CaseInsensitive) == 0;
}

// --- deleting ---

void TAccountPages::ADeleteAccountExecute() {
    const Structure::TTrader* Trader = CurrentTrader();
    if (!Trader)
        return;
    // One pointer holds the form, so an open one is closed before the pointer is overwritten.
    if (DeleteAccountMessageForm)
        DeleteAccountMessageForm->close();
    DeleteAccountMessageForm =
        new TDeleteAccountMessageForm(FContext.Window(), FContext.Session(), Trader->ID());
    DeleteAccountMessageForm->open();
}

void TAccountPages::ADeleteMultipleAccountsExecute() {
    // Null on tabs without account check boxes, where the action does nothing.
    const QHash<int, bool>* Ticked = ActiveTabCheckBoxes();
    if (!Ticked || Ticked->isEmpty())
        return;
    QList<int> IDs;
    // An entry may be present but unticked, so the value decides, not the key: {101: true, 102:
    // false, 103: true} gives 101 and 103.
    for (auto It = Ticked->cbegin(); It != Ticked->cend(); ++It)
        if (It.value())
            IDs << It.key();
    // QHash iterates in no defined order; sorting gives the form the same ascending list for the
    // same ticks.
    std::sort(IDs.begin(), IDs.end());
    if (DeleteAccountMessageForm)
        DeleteAccountMessageForm->close();
    DeleteAccountMessageForm = new TDeleteAccountMessageForm(
        FContext.Window(), FContext.Session(), cMFDeleteAccounts,
        QString(cMFDeleteSelectedAccounts).replace(QStringLiteral("%s"), QString::number(IDs.size())),
        cMFDescriptionDeletingAccounts, cMFDeletedCanRecovered, IDs);
    // Both hooks are set before the form opens. The indicator is asked to appear after 1 second
    // and to give up after 60, when the retry notice is shown.
    DeleteAccountMessageForm->ShowBusy = [this] {
        FShell.ShowPreloader(60000, 1000, [this] { FShell.ShowNotification(); });
    };
    DeleteAccountMessageForm->HideBusy = [this] { FShell.HidePreloader(); };
    DeleteAccountMessageForm->open();
}

// --- changing groups ---

void TAccountPages::AChangeClientGroupExecute() {
    const Structure::TTrader* Trader = CurrentTrader();
    if (!Trader)
        return;
    // The account's own group; the groups' account lists when it is not linked yet.
    const Structure::TGroup* Group =
        Trader->Group.get()
            ? Trader->Group.get()
            : FContext.Data()->Groups()->GetByID(FContext.Data()->Groups()->GetFindGroupID(Trader->ID()));
    // The group supplies the criteria for the menus; without one the submenus stay as they were.
    if (!Group)
        return;
    // These handlers are called after this method has returned, so they capture only the page and
    // no locals.
    auto ChangeOne = [this](QAction* Item) { ChangeTraderGroupPopupClick(Item); };
    auto MoveTicked = [this](QAction* Item) { MoveAccountsToGroupPopupClick(Item); };
    auto Build = [&](QMenu* Menu) {
        if (Menu)
            BuildChangeGroupMenu(Menu, *FContext.Data(), Group->ID, Group->GroupIsDemo, Group->TradingInMoney,
                                 Group->DepositCurrency, ChangeOne);
    };
    // The tabs share this one submenu, so it is rebuilt with the grid of the tab in view.
    auto BuildMove = [&](TStringGrid* Grid) {
        if (QMenu* Menu = FLinks.MoveAccountsToGroupMenuItem)
            BuildMoveAccountsToGroupMenu(Menu, *FContext.Data(), Group->GroupIsDemo, Group->TradingInMoney,
                                         Grid, Group->DepositCurrency, MoveTicked);
    };
    switch (FShell.ActiveTab()) {
    case 0:
        Build(FLinks.ChangeGroupRegMenuItem);
        BuildMove(RegistrationGrid);
        break;
    case 1:
        Build(FLinks.OnlineMoveToGroupMI);
        BuildMove(OnlineGrid);
        break;
    case 2:
        Build(FLinks.ChangeGroupTradeMenuItem);
        BuildMove(TradeGrid);
        break;
    // The coverage popup passes false for money trading whatever the account's group says, and
    // gets no submenu for moving ticked accounts.
    case 5:
        if (QMenu* Menu = FLinks.ChangeGroupHadgeMenuItem)
            BuildChangeGroupMenu(Menu, *FContext.Data(), Group->ID, Group->GroupIsDemo, false,
                                 Group->DepositCurrency, ChangeOne);
        break;
    default:
        break;
    }
}

void TAccountPages::ChangeTraderGroupPopupClick(QAction* Item) {
    // The account as it stands now: it may have gone while the menu was open.
    const Structure::TTrader* Trader = CurrentTrader();
    // Looked up by ID at the click, so a group that has gone since the menu was built gives null
    // and ends the action.
    const Structure::TGroup* Target =
        Item ? FContext.Data()->Groups()->GetByID(Item->property("Tag").toInt()) : nullptr;
    TServerRequests* Link = FContext.Server();
    if (!Trader || !Target || !Link || !FContext.IsOnlineServerStatus())
        return;
    // Checked again here because the account's group may have changed since the menu was built: a
    // EUR account is not sent to a USD group.
    if (!IsSameDepositCurrency(Trader, Target->DepositCurrency)) {
        FContext.ShowNotice(cSMTOperationForbidden, 3000, false);
        return;
    }
    // The account's group is not touched here; the outcome goes to the shared answer handler.
    Link->Broker_AddRemoveTraderToGroup(Trader->ID(), Target->ID, true, FContext.AnswerHandler(), mptHigh, 1);
}

void TAccountPages::MoveAccountsToGroupPopupClick(QAction* Item) {
    // Taken at the click and kept for the answer, since another tab may be in view by then.
    const TGridType GridType = ActiveTabGridType();
    QHash<int, bool>* Ticked = CheckBoxesOf(GridType);
    TServerRequests* Link = FContext.Server();
    if (!Item || !Ticked || Ticked->isEmpty() || !Link || !FContext.IsOnlineServerStatus())
        return;
    QList<int> IDs;
    for (auto It = Ticked->cbegin(); It != Ticked->cend(); ++It)
        if (It.value())
            IDs << It.key();
    // The ticks stay until the server has taken the move: a refused one leaves them for another try.
    TRequestAnswerHandler Answer = FContext.AnswerHandler();
    // The answer may come after the page is destroyed; the QPointer is then null, while the copied
    // handler can still be called.
    QPointer<TAccountPages> Self(this);
    Link->Broker_MoveAccountsToGroup(
        IDs, Item->property("Tag").toInt(),
        [Self, Answer, GridType](TBaseMessage* Request, TBaseMessage* AnswerMess, TRequestResult Result) {
            // Runs first and for every result, so refusals reach the shared handler too.
            if (Answer)
                Answer(Request, AnswerMess, Result);
            if (!Self || Result != rrSuccess)
                return;
            if (QHash<int, bool>* Done = Self->CheckBoxesOf(GridType))
                Done->clear();
            Self->UncheckGridHeaderCheckBox(GridType);
            // Repaints only when the grid that was moved from is still in view.
            if (TStringGrid* Grid = Self->ActiveTabGrid(); Grid && Self->ActiveTabGridType() == GridType)
                Grid->RefreshVisibleRows();
            Self->UpdateSelectedAccountsLabel();
        },
        mptHigh, 1);
}
