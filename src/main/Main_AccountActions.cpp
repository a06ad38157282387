// The account actions the account tabs need: deleting one account or the ticked ones, and
// changing the group of one account or moving the ticked ones to another group. Each action looks
// the account up again and does nothing when it is gone.

#include "main/Main.h"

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

// The actions on one account keep its ID rather than a pointer and come through this lookup each
// time, since the account can vanish between opening a menu or dialog and acting on it. -1 means
// that no account is current. Callers must test the result for nullptr.
Structure::TTrader* TMainForm::CurrentTrader() const {
    return CurrentTraderID == -1 ? nullptr : Data->MainFilter()->GetTraderByID(CurrentTraderID);
}

// A missing account or group gives false, the same as a different currency, so
// ChangeTraderGroupPopupClick refuses an account that has no group linked yet. Case is ignored:
// "usd" and "USD" match.
bool TMainForm::IsSameDepositCurrency(const Structure::TTrader* Trader, const QString& Currency) const {
    const Structure::TGroup* Group = Trader ? Trader->Group.get() : nullptr;
    return Group && Group->DepositCurrency.compare(Currency, Qt::CaseInsensitive) == 0;
}

// --- deleting ---

void TMainForm::ADeleteAccountExecute() {
    const Structure::TTrader* Trader = CurrentTrader();
    if (!Trader)
        return;
    // An earlier dialog is closed before its pointer is overwritten, so that two delete prompts
    // are not open at once.
    if (DeleteAccountMessageForm)
        DeleteAccountMessageForm->close();
    DeleteAccountMessageForm = new TDeleteAccountMessageForm(this, *this, Trader->ID());
    DeleteAccountMessageForm->open();
}

void TMainForm::ADeleteMultipleAccountsExecute() {
    const QHash<int, bool>* Ticked = ActiveTabCheckBoxes();
    if (!Ticked || Ticked->isEmpty())
        return;
    // An entry can be present with the value false, so only the true ones are taken. Ticks of 12
    // true, 7 true and 9 false give 7 and 12 after the sort, and the prompt names 2 accounts; the
    // sort is needed because QHash has no fixed order.
    QList<int> IDs;
    for (auto It = Ticked->cbegin(); It != Ticked->cend(); ++It)
        if (It.value())
            IDs << It.key();
    std::sort(IDs.begin(), IDs.end());
    if (DeleteAccountMessageForm)
        DeleteAccountMessageForm->close();
    DeleteAccountMessageForm = new TDeleteAccountMessageForm(
        this, *this, cMFDeleteAccounts,
        QString(cMFDeleteSelectedAccounts).replace(QStringLiteral("%s"), QString::number(IDs.size())),
        cMFDescriptionDeletingAccounts, cMFDeletedCanRecovered, IDs);
    DeleteAccountMessageForm->ShowBusy = [this] {
        ShowPreloader(60000, 1000, [this] { ShowNotification(); });
    };
    DeleteAccountMessageForm->open();
}

// --- changing groups ---

void TMainForm::AChangeClientGroupExecute() {
    const Structure::TTrader* Trader = CurrentTrader();
    if (!Trader)
        return;
    // The account's own group; the groups' account lists when it is not linked yet.
    const Structure::TGroup* Group =
        Trader->Group.get() ? Trader->Group.get()
                            : Data->Groups()->GetByID(Data->Groups()->GetFindGroupID(Trader->ID()));
    if (!Group)
        return;
    // These two outlive the call, as they run when a menu item is clicked, so they capture just
    // the window. Build and BuildMove capture the locals by reference and may be used only within
    // this call.
    auto ChangeOne = [this](QAction* Item) { ChangeTraderGroupPopupClick(Item); };
    auto MoveTicked = [this](QAction* Item) { MoveAccountsToGroupPopupClick(Item); };
    auto Build = [&](const char* Name) {
        if (QMenu* Menu = findChild<QMenu*>(QLatin1String(Name)))
            BuildChangeGroupMenu(Menu, *Data, Group->ID, Group->GroupIsDemo, Group->TradingInMoney,
                                 Group->DepositCurrency, ChangeOne);
    };
    auto BuildMove = [&](TStringGrid* Grid) {
        if (QMenu* Menu = findChild<QMenu*>(QStringLiteral("MoveAccountsToGroupMenuItem")))
            BuildMoveAccountsToGroupMenu(Menu, *Data, Group->GroupIsDemo, Group->TradingInMoney, Grid,
                                         Group->DepositCurrency, MoveTicked);
    };
    switch (ActiveTab()) {
    case 0:
        Build("ChangeGroupRegMenuItem");
        BuildMove(RegistrationGrid);
        break;
    case 1:
        Build("OnlineMoveToGroupMI");
        BuildMove(OnlineGrid);
        break;
    case 2:
        Build("ChangeGroupTradeMenuItem");
        BuildMove(TradeGrid);
        break;
    case 5:
        if (QMenu* Menu = findChild<QMenu*>(QStringLiteral("ChangeGroupHadgeMenuItem")))
            BuildChangeGroupMenu(Menu, *Data, Group->ID, Group->GroupIsDemo, false, Group->DepositCurrency,
                                 ChangeOne);
        break;
    default:
        break;
    }
}

void TMainForm::ChangeTraderGroupPopupClick(QAction* Item) {
    // The account as it stands now: it may have gone while the menu was open.
    const Structure::TTrader* Trader = CurrentTrader();
    // The menu item carries the target group's ID in its Tag property, and the group is looked up
    // afresh because it too may have gone.
    const Structure::TGroup* Target = Item ? Data->Groups()->GetByID(Item->property("Tag").toInt()) : nullptr;
    TServerRequests* Link = Server();
    if (!Trader || !Target || !Link || !IsOnlineServerStatus())
        return;
    if (!IsSameDepositCurrency(Trader, Target->DepositCurrency)) {
        ShowNotice(cSMTOperationForbidden, 3000, false);
        return;
    }
    Link->Broker_AddRemoveTraderToGroup(Trader->ID(), Target->ID, true, AnswerHandler(), mptHigh, 1);
}

void TMainForm::MoveAccountsToGroupPopupClick(QAction* Item) {
    // Taken at the click and captured below, so the answer clears the ticks of the tab the move
    // began on even if the user has switched since.
    const TGridType GridType = getGridTypeOnActiveTabIndex(ActiveTab());
    QHash<int, bool>* Ticked = CheckBoxesOf(GridType);
    TServerRequests* Link = Server();
    if (!Item || !Ticked || Ticked->isEmpty() || !Link || !IsOnlineServerStatus())
        return;
    QList<int> IDs;
    for (auto It = Ticked->cbegin(); It != Ticked->cend(); ++It)
        if (It.value())
            IDs << It.key();
    // The ticks stay until the server has taken the move: a refused one leaves them for another try.
    TRequestAnswerHandler Answer = AnswerHandler();
    // The answer can arrive after the window is destroyed; the guarded pointer is then null and
    // the handler stops before touching it.
    QPointer<TMainForm> Self(this);
    Link->Broker_MoveAccountsToGroup(
        IDs, Item->property("Tag").toInt(),
        [Self, Answer, GridType](TBaseMessage* Request, TBaseMessage* AnswerMess, TRequestResult Result) {
            // Runs before the success test, so that the window's common handler also sees refusals
            // and failures.
            if (Answer)
                Answer(Request, AnswerMess, Result);
            if (!Self || Result != rrSuccess)
                return;
            if (QHash<int, bool>* Done = Self->CheckBoxesOf(GridType))
                Done->clear();
            Self->UncheckGridHeaderCheckBox(GridType);
            // Clearing the map does not redraw the boxes, so the visible rows are refreshed, but
            // only if the same grid type is still in view.
            if (TStringGrid* Grid = Self->GetGridOnActiveTabIndex(Self->ActiveTab());
                Grid && Self->getGridTypeOnActiveTabIndex(Self->ActiveTab()) == GridType)
                Grid->RefreshVisibleRows();
            Self->UpdateSelectedAccountsLabel();
        },
        mptHigh, 1);
}

// --- the dialogs the window owns ---

bool TMainForm::IsWindowOpen(const QString& WindowClass) {
    // A closed window waits for its deletion: only a shown one is open.
    return IsWindowShowing(WindowClass);
}

bool TMainForm::IsWindowShowing(const QString& WindowClass) {
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(this))
        if (W && W->ClassName() == WindowClass && W->isVisible())
            return true;
    return false;
}

// Closes each owned window of the class, shown or not, whereas IsWindowShowing stops at the first
// shown one. Deleted windows leave null pointers in the list and are skipped.
void TMainForm::CloseWindow(const QString& WindowClass) {
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(this))
        if (W && W->ClassName() == WindowClass)
            W->close();
}
