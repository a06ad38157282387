// The archived accounts page: loading, searching, ticking and restoring archived accounts.

#include "main/pages/AdminReferencePages.h"

#include "main/parts/FilterComboBox.h"
#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "grids/AdminGridFill.h"
#include "model/Structure.h"
#include "platform/PlatformTexts.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Structure;

namespace {

// Enter searches, Backspace on the last character clears the search at once.
class TRestoreSearchKeys : public QObject {
public:
    TRestoreSearchKeys(TAdminReferencePages& Page, QObject* Parent) : QObject(Parent), FPage(Page) {}

protected:
    // Returning true swallows the key, so the edit box never sees it. Other keys go to the base
    // class, which lets the box handle them as usual.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress) {
            const int Key = static_cast<QKeyEvent*>(Event)->key();
            // The search button is enabled while the box holds a keyword, so Enter in an empty box
            // falls through to the edit.
            if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) &&
                FPage.RestoreAccountsSearchBtn->isEnabled()) {
                FPage.RestoreAccountsSearchBtnClick();
                return true;
            }
            // The length is read before the key acts. With " a " in the box the trimmed size is 1,
            // so the whole box is emptied, spaces included, and the key has nothing left to
            // delete.
            if (Key == Qt::Key_Backspace && FPage.RestoreAccountsSearchEdit->text().trimmed().size() == 1) {
                FPage.RestoreAccountsClearBtnClick();
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TAdminReferencePages& FPage;
};

} // namespace

// The order of the Add calls is the order of the controls in the strip's layout. The handlers are
// attached later, by HookRestoreControls.
void TAdminReferencePages::CreateRestoreControls(QWidget* Bar) {
    QLayout* Row = Bar->layout();
    // The explicit hide matters: Qt keeps such a widget hidden when its parent is shown, so each
    // control waits until it is shown by itself.
    auto Add = [&](QWidget* W, const QString& Name) {
        W->setObjectName(Name);
        if (Row)
            Row->addWidget(W);
        W->hide();
    };
    auto Button = [&](const QString& Name) {
        auto* B = new QPushButton(Bar);
        B->setMinimumWidth(75);
        B->setCursor(Qt::PointingHandCursor);
        Add(B, Name);
        return B;
    };
    RestoreAccountsFilterGroupLbl = new QLabel(Bar);
    Add(RestoreAccountsFilterGroupLbl, QStringLiteral("RestoreAccountsFilterGroupLbl"));
    // The member is a plain QComboBox; HookRestoreControls casts it back to TFilterComboBox to
    // reach the drop-down and close-up callbacks.
    auto* Combo = new TFilterComboBox(Bar);
    RestoreAccountsFilterGroup = Combo;
    Combo->setMinimumWidth(160);
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Add(Combo, QStringLiteral("RestoreAccountsFilterGroup"));
    // This entry must stay at index 0, because RestoreAccountsFilterGroupChange reads index 0 as
    // "no group name".
    Combo->addItem(cAllGroup);
    // The load button comes after the group it loads.
    RestoreAccountsLoadBtn = Button(QStringLiteral("RestoreAccountsLoadBtn"));

    // The edit and its clear button share one panel, so the tool bar shows or hides them together.
    RestoreAccountsSearchPnl = new QWidget(Bar);
    {
        auto* L = new QHBoxLayout(RestoreAccountsSearchPnl);
        L->setContentsMargins(0, 0, 0, 0);
        L->setSpacing(0);
        RestoreAccountsSearchEdit = new QLineEdit(RestoreAccountsSearchPnl);
        RestoreAccountsSearchEdit->setObjectName(QStringLiteral("RestoreAccountsSearchEdit"));
        RestoreAccountsSearchEdit->setPlaceholderText(cEnterTheKeyword);
        RestoreAccountsSearchEdit->setMinimumWidth(180);
        RestoreAccountsClearBtn = new QToolButton(RestoreAccountsSearchPnl);
        RestoreAccountsClearBtn->setObjectName(QStringLiteral("RestoreAccountsClearBtn"));
        RestoreAccountsClearBtn->setText(QStringLiteral("\u2715"));
        RestoreAccountsClearBtn->setCursor(Qt::PointingHandCursor);
        RestoreAccountsClearBtn->hide();
        L->addWidget(RestoreAccountsSearchEdit);
        L->addWidget(RestoreAccountsClearBtn);
    }
    Add(RestoreAccountsSearchPnl, QStringLiteral("RestoreAccountsSearchPnl"));

    RestoreAccountsFilterFieldsBtn = Button(QStringLiteral("RestoreAccountsFilterFieldsBtn"));
    // This replaces the minimum width of 75 that the Button helper has just set.
    RestoreAccountsFilterFieldsBtn->setFixedWidth(30);
    RestoreAccountsFilterFieldsBtn->setText(QStringLiteral("\u25BE"));
    RestoreAccountsSearchBtn = Button(QStringLiteral("RestoreAccountsSearchBtn"));
    // The box starts empty and sends no textChanged for that, so the matching state is set by hand
    // here.
    RestoreAccountsSearchBtn->setEnabled(false);
    RestoreAccountsBtn = Button(QStringLiteral("RestoreAccountsBtn"));
    RestoreAccountsBtn->setEnabled(false);
}

void TAdminReferencePages::CreateRestoreSearchPopup() {
    // The window captions the items by their names.
    RestoreAccountsSearchFilterPopup = new QMenu(FContext.Window());
    RestoreAccountsSearchFilterPopup->setObjectName(QStringLiteral("RestoreAccountsSearchFilterPopup"));
    // The array order is the menu order. Each entry holds the address of a member pointer, so the
    // loop can create the action and store it in its member.
    const std::pair<QAction**, const char*> Items[] = {
        {&RestoreAccountsSearchEmail, "RestoreAccountsSearchEmail"},
        {&RestoreAccountsSearchNumber, "RestoreAccountsSearchNumber"},
        {&RestoreAccountsSearchCurrency, "RestoreAccountsSearchCurrency"},
        {&RestoreAccountsSearchFullName, "RestoreAccountsSearchFullName"},
        {&RestoreAccountsSearchSelectAll, "RestoreAccountsSearchSelectAll"},
        {&RestoreAccountsSearchSelectNone, "RestoreAccountsSearchSelectNone"}};
    for (const auto& [Field, Name] : Items) {
        *Field = new QAction(RestoreAccountsSearchFilterPopup);
        (*Field)->setObjectName(QLatin1String(Name));
        RestoreAccountsSearchFilterPopup->addAction(*Field);
    }
}

// The controls and menu items must exist by now: what is still null here is skipped and stays
// without a handler.
void TAdminReferencePages::HookRestoreControls() {
    if (auto* Combo = dynamic_cast<TFilterComboBox*>(RestoreAccountsFilterGroup)) {
        Combo->OnDropDown = [this] { RestoreAccountsFilterGroupDropDown(); };
        // Pairs with the HoldRefresh(true) sent when the list drops down; without it the refresh
        // queue would stay on hold.
        Combo->OnCloseUp = [this] {
            if (FHooks.HoldRefresh)
                FHooks.HoldRefresh(false);
        };
        // The activated signal comes from the user's choice and not from changes made in code, so
        // refilling the list leaves the stored filter alone.
        connect(Combo, &QComboBox::activated, this, [this](int) { RestoreAccountsFilterGroupChange(); });
    }
    if (RestoreAccountsLoadBtn)
        connect(RestoreAccountsLoadBtn, &QPushButton::clicked, this,
                [this] { RestoreAccountsLoadActionExecute(); });
    if (RestoreAccountsSearchEdit) {
        // The edit box owns the key filter, so the two are destroyed together.
        RestoreAccountsSearchEdit->installEventFilter(
            new TRestoreSearchKeys(*this, RestoreAccountsSearchEdit));
        connect(RestoreAccountsSearchEdit, &QLineEdit::textChanged, this,
                [this] { RestoreAccountsSearchEditChange(); });
        connect(RestoreAccountsClearBtn, &QToolButton::clicked, this,
                [this] { RestoreAccountsClearBtnClick(); });
        connect(RestoreAccountsFilterFieldsBtn, &QPushButton::clicked, this,
                [this] { RestoreAccountsFilterFieldsBtnClick(); });
        connect(RestoreAccountsSearchBtn, &QPushButton::clicked, this,
                [this] { RestoreAccountsSearchBtnClick(); });
        connect(RestoreAccountsBtn, &QPushButton::clicked, this, [this] { RestoreAccountsActExecute(); });
    }

    // The search fields: each item switches its field; "all" and "none" switch the four.
    TFilterRestoreAccounts& F = FFilterRestoreAccounts;
    auto Focus = [this] {
        if (FHooks.FocusActiveSearchEdit)
            FHooks.FocusActiveSearchEdit();
    };
    // Pointers to members let one handler body serve all four flags of the filter record.
    const std::pair<QAction*, bool TFilterRestoreAccounts::*> Fields[] = {
        {RestoreAccountsSearchNumber, &TFilterRestoreAccounts::AccountNumber},
        {RestoreAccountsSearchFullName, &TFilterRestoreAccounts::FullName},
        {RestoreAccountsSearchEmail, &TFilterRestoreAccounts::Email},
        {RestoreAccountsSearchCurrency, &TFilterRestoreAccounts::Currency}};
    for (const auto& [Item, Field] : Fields)
        if (Item) {
            Item->setCheckable(true);
            // F refers to the record behind FFilterRestoreAccounts, so the handler can outlive
            // this method as long as that record lives. Field and Item are copied because they are
            // gone after the loop.
            connect(Item, &QAction::triggered, this, [&F, Field = Field, Item = Item, Focus] {
                // Qt flips a checkable action before it sends triggered, so isChecked already
                // gives the new state.
                F.*Field = Item->isChecked();
                Focus();
            });
        }
    for (const auto& [Item, State] :
         {std::pair{RestoreAccountsSearchSelectAll, true}, std::pair{RestoreAccountsSearchSelectNone, false}})
        if (Item)
            connect(Item, &QAction::triggered, this, [&F, State = State, Focus] {
                // The ticks in the menu are not touched here; RestoreAccountsFilterFieldsBtnClick
                // sets them from the record when the popup next opens.
                F.AccountNumber = F.FullName = F.Email = F.Currency = State;
                Focus();
            });
    if (RestoreAccountsMenuItem)
        connect(RestoreAccountsMenuItem, &QAction::triggered, this,
                [this] { RestoreAccountsContextExecute(); });
}

void TAdminReferencePages::HookRestoreGrid() {
    TStringGrid* G = RestoreAccountsGrid();
    if (!G)
        return;
    G->SortSettings.Show = true;
    G->OnCheckBoxClick = [this](int ACol, int ARow, bool State) {
        RestoreAccountsCheckBoxChange(ACol, ARow, State);
    };
    G->OnRightClickCell = [this](int ARow, int) { RestoreAccountsRightClick(ARow); };
    // The check-box column has no caption and is not sorted.
    G->OnCanSort = [](TStringGrid* Grid, int ACol, bool& DoSort) {
        DoSort = !Grid->Cells(ACol, 0).isEmpty();
    };
}

QString TAdminReferencePages::RestoreSearchText() const {
    return RestoreAccountsSearchEdit ? RestoreAccountsSearchEdit->text().trimmed() : QString();
}

// --- loading ---

void TAdminReferencePages::GetArchivedGroups() {
    // The old groups go before the request is made, so without a server link the list is left
    // empty rather than stale.
    Session().ArchivedGroups.Clear();
    if (TServerRequests* Link = FContext.Server())
        Link->Broker_GetArchivedGroups(FContext.AnswerHandler(), mptHigh, 1);
}

// Both buttons are disabled first, so neither a second load nor a restore can be clicked while the
// list is being replaced.
void TAdminReferencePages::GetArchivedAccounts() {
    if (RestoreAccountsLoadBtn)
        RestoreAccountsLoadBtn->setEnabled(false);
    RestoreAccountsBtn->setEnabled(false);
    Session().IsNeedRefreshGridRestoreAccounts = true;
    // The ticks are kept by account number in a separate map that is not cleared here, so a ticked
    // number may have no archived record for a while. RestoreAccounts allows for that.
    Session().ArchivedTraders.Clear();
    if (TServerRequests* Link = FContext.Server())
        Link->Broker_GetArchivedAccounts(FFilterRestoreAccounts.GroupName, FContext.AnswerHandler(), mptHigh,
                                         1);
}

void TAdminReferencePages::RestoreAccountsLoadActionExecute() {
    // Accounts are judged against the archived groups when they are restored, so the groups are
    // requested before the accounts.
    GetArchivedGroups();
    GetArchivedAccounts();
}

void TAdminReferencePages::RestoreAccountsPageShown() {
    RestoreAccountsBtn->setEnabled(false);
    UpdateRestoreAccountsButton();
}

// --- restoring ---

QList<int> TAdminReferencePages::TickedAccounts() const {
    // The ticks come from the session's map and not from the grid, so a ticked account counts even
    // when a search keeps its row out of view.
    QList<int> IDs;
    for (auto It = Session().StateCheckBoxRestoreAccounts.cbegin();
         It != Session().StateCheckBoxRestoreAccounts.cend(); ++It)
        if (It.value())
            IDs << It.key();
    // Sorting makes the order of the request independent of the order in which the map yields its
    // keys.
    std::sort(IDs.begin(), IDs.end());
    return IDs;
}

// Sorts the accounts into those to restore and those refused, collecting the archived groups they
// need. A refusal stops that account alone; the rest are still sent.
void TAdminReferencePages::RestoreAccounts(const QList<int>& AccountIDs) {
    QList<int> Accounts, Groups;
    QStringList Refused;
    const Structure::TGroups* Live = FContext.Data() ? FContext.Data()->Groups() : nullptr;
    for (int ID : AccountIDs) {
        if (ID < 0)
            continue;
        const TTrader* T = Session().ArchivedTraders.GetTraderByID(ID);
        // With no archived record the group is unknown, so the account is sent by its number alone
        // and no group is requested for it.
        if (!T) {
            Accounts << ID;
            continue;
        }
        // Only a group the server archived: an active one is there already. The account's own
        // group decides, not its ID, which a group made since may have taken.
        const Structure::TGroup* Own = T->Group.get();
        const Structure::TGroup* Archived = Session().ArchivedGroups.GetByID(T->GroupID);
        const Structure::TGroup* Holder = Live && T->GroupID >= 0 ? Live->GetByID(T->GroupID) : nullptr;
        // The pointers are compared, since a live and an archived group may share an ID. Say
        // account 501 belongs to archived group 7. If no live group 7 exists, both 7 and 501 are
        // requested. If a live group 7 exists, 501 is refused. If its own group is not the
        // archived object, 501 goes alone. Without an own group, a live group 7 counts as its
        // group, so it is not refused.
        const bool Active = Own ? Own != Archived : Holder != nullptr;
        if (!Active && Holder) {
            // Restoring the archived group would put it, and the account, over a live group.
            Refused << PlatformTexts::FillS(cRSTGroupIDHeld,
                                            {QString::number(ID), QString::number(T->GroupID),
                                             Archived ? Archived->Name : QString(), Holder->Name});
            continue;
        }
        Accounts << ID;
        // Accounts 501 and 502 of the same archived group 7 put 7 in the list once. A negative
        // group ID asks for no group.
        if (!Active && T->GroupID >= 0 && !Groups.contains(T->GroupID))
            Groups << T->GroupID;
    }
    // All refusals go into one notice, shown before the server link is checked, so the manager
    // sees them even when nothing can be sent.
    if (!Refused.isEmpty())
        FContext.ShowNotice(cRSTNotRestored + QLatin1Char(' ') + Refused.join(QStringLiteral("; ")), 0,
                            false);
    // Leaving here keeps the ticks, so the same choice can be sent again later.
    TServerRequests* Link = FContext.Server();
    if (!Link)
        return;
    // The groups first, so that the server has them when the accounts come back.
    if (!Groups.isEmpty())
        Link->Broker_RestoreGroups(Groups, FContext.AnswerHandler(), mptHigh, 1);
    if (!Accounts.isEmpty()) {
        Link->Broker_RestoreAccounts(Accounts, FContext.AnswerHandler(), mptHigh, 1);
        // The ticks are dropped once the request is handed over, without waiting for the answer.
        // The header box is not in the map, so it is cleared separately.
        Session().StateCheckBoxRestoreAccounts.clear();
        if (TStringGrid* G = RestoreAccountsGrid(); G && G->HasCheckBox(0, 0))
            G->SetCheckBoxState(0, 0, false);
    }
}

void TAdminReferencePages::RestoreAccountsActExecute() {
    // Disabled before sending, so a second click cannot repeat the request.
    // UpdateRestoreAccountsButton enables it again when it finds a ticked row.
    RestoreAccountsBtn->setEnabled(false);
    RestoreAccounts(TickedAccounts());
}

void TAdminReferencePages::RestoreAccountsContextExecute() {
    RestoreAccountsBtn->setEnabled(false);
    TStringGrid* G = RestoreAccountsGrid();
    const int Row = G ? G->Row() : -1;
    // With 501 and 502 ticked, choosing the item on 501 restores both, while choosing it on the
    // unticked 503 restores 503 alone. Row 0 is the header and never counts.
    if (G && Row > 0 && G->HasCheckBox(0, Row) && G->GetCheckBoxState(0, Row)) {
        RestoreAccounts(TickedAccounts());
        return;
    }
    int ID = 0;
    if (RestoreRowAccount(G, Row, ID))
        RestoreAccounts({ID});
}

// --- the grid ---

void TAdminReferencePages::RestoreAccountsCheckBoxChange(int ACol, int ARow, bool State) {
    TStringGrid* G = RestoreAccountsGrid();
    if (!G)
        return;
    // Cell (0, 0) is the header's box, which stands for all the visible rows.
    if (ACol == 0 && ARow == 0)
        SetAllRestoreAccountsCheckBoxes(State);
    // The tick is stored under the account number rather than the row, so sorting the grid does
    // not move it to another account.
    int ID = 0;
    if (ARow > 0 && RestoreRowAccount(G, ARow, ID))
        Session().StateCheckBoxRestoreAccounts[ID] = State;
    // The tick has already been stored at this point, so the offline path below must undo both the
    // grid's box and the map's entry.
    if (FContext.IsOnlineServerStatus()) {
        UpdateRestoreAccountsButton();
        return;
    }
    // Nothing is restored while offline: the tick is taken back.
    FContext.ShowNotice(cLAErrorConnectToServer, 1000, false);
    if (G->HasCheckBox(ACol, ARow))
        G->SetCheckBoxState(ACol, ARow, false);
    if (ACol == 0 && ARow == 0)
        SetAllRestoreAccountsCheckBoxes(false);
    else if (ARow > 0 && RestoreRowAccount(G, ARow, ID))
        Session().StateCheckBoxRestoreAccounts[ID] = false;
}

// Every stored tick is reset first, so accounts outside the current view drop out. If 501 was
// ticked but is now hidden and 502 and 503 are visible, ticking the header leaves 502 and 503 to
// restore.
void TAdminReferencePages::SetAllRestoreAccountsCheckBoxes(bool State) {
    for (auto It = Session().StateCheckBoxRestoreAccounts.begin();
         It != Session().StateCheckBoxRestoreAccounts.end(); ++It)
        It.value() = false;
    TStringGrid* G = RestoreAccountsGrid();
    for (int Row = 1; G && Row < G->RowCount(); ++Row) {
        if (G->IsHiddenRow(Row) || !G->HasCheckBox(0, Row))
            continue;
        G->SetCheckBoxState(0, Row, State);
        int ID = 0;
        if (RestoreRowAccount(G, Row, ID))
            Session().StateCheckBoxRestoreAccounts[ID] = State;
    }
}

void TAdminReferencePages::UpdateRestoreAccountsButton() {
    TStringGrid* G = RestoreAccountsGrid();
    int Ticked = 0;
    // Counting stops at two, because the button needs to tell apart just none, one and several.
    for (int Row = 1; G && Row < G->RowCount() && Ticked < 2; ++Row)
        if (G->HasCheckBox(0, Row) && G->GetCheckBoxState(0, Row))
            ++Ticked;
    RestoreAccountsBtn->setEnabled(Ticked >= 1);
    RestoreAccountsBtn->setText(Ticked >= 2 ? cRestoreAccounts : cRestoreAccount);
}

void TAdminReferencePages::RestoreAccountsRightClick(int ARow) {
    TStringGrid* G = RestoreAccountsGrid();
    QAction* Item = RestoreAccountsMenuItem;
    // The item starts disabled with the singular caption, and the early returns below leave it so
    // for the header, a row out of range or a row without a positive account number.
    if (Item) {
        Item->setText(cRestoreAccount);
        Item->setEnabled(false);
    }
    if (!G || ARow < 1 || ARow >= G->RowCount())
        return;
    // The account of the clicked row, read from its number.
    int ID = 0;
    if (!RestoreRowAccount(G, ARow, ID) || ID <= 0)
        return;
    // RestoreAccountsContextExecute acts on the grid's current row, so the clicked row must become
    // the current one before the item is chosen.
    G->SetRow(ARow);
    int Ticked = 0;
    for (int Row = 1; Row < G->RowCount() && Ticked < 2; ++Row)
        if (G->HasCheckBox(0, Row) && G->GetCheckBoxState(0, Row))
            ++Ticked;
    const bool RowTicked = G->HasCheckBox(0, ARow) && G->GetCheckBoxState(0, ARow);
    if (!Item)
        return;
    Item->setEnabled(true);
    // The plural matches what RestoreAccountsContextExecute will send: several accounts go when
    // the clicked row is itself among the ticked ones.
    if (Ticked > 1 && RowTicked)
        Item->setText(cRestoreAccounts);
}

// --- search ---

void TAdminReferencePages::RestoreAccountsSearchBtnClick() {
    // A search over no fields makes no sense, so the fields popup opens instead and the grid is
    // left as it is.
    if (FFilterRestoreAccounts.IsNoneSelected()) {
        RestoreAccountsFilterFieldsBtnClick();
        return;
    }
    FContext.RefreshOrAddQueueGrid(sRestoreAccounts);
}

void TAdminReferencePages::RestoreAccountsClearBtnClick() {
    // Clearing a filled box fires textChanged, and RestoreAccountsSearchEditChange then disables
    // the search button, hides the clear button and requests a refresh.
    RestoreAccountsSearchEdit->clear();
    RestoreAccountsSearchEdit->setFocus();
    RestoreAccountsSearchBtnClick();
}

void TAdminReferencePages::RestoreAccountsSearchEditChange() {
    const QString Text = RestoreAccountsSearchEdit->text().trimmed();
    // The prompt text counts as no keyword, like an empty or blank box.
    const bool Search = !Text.isEmpty() && Text != cEnterTheKeyword;
    RestoreAccountsSearchBtn->setEnabled(Search);
    RestoreAccountsClearBtn->setVisible(Search);
    // Emptying the box brings the unfiltered list back at once, while typing a keyword waits for
    // Enter or the search button.
    if (!Search)
        FContext.RefreshOrAddQueueGrid(sRestoreAccounts);
}

void TAdminReferencePages::RestoreAccountsFilterFieldsBtnClick() {
    const TFilterRestoreAccounts& F = FFilterRestoreAccounts;
    const std::pair<QAction*, bool> Ticks[] = {{RestoreAccountsSearchEmail, F.Email},
                                               {RestoreAccountsSearchNumber, F.AccountNumber},
                                               {RestoreAccountsSearchFullName, F.FullName},
                                               {RestoreAccountsSearchCurrency, F.Currency}};
    // The ticks are read anew from the record at each opening. setChecked does not send triggered,
    // so the handlers that write the record do not run.
    for (const auto& [Item, State] : Ticks)
        if (Item) {
            Item->setCheckable(true);
            Item->setChecked(State);
        }
    if (RestoreAccountsSearchFilterPopup && RestoreAccountsFilterFieldsBtn)
        RestoreAccountsSearchFilterPopup->popup(
            RestoreAccountsFilterFieldsBtn->mapToGlobal(QPoint(0, RestoreAccountsFilterFieldsBtn->height())));
}

// --- the group filter ---

void TAdminReferencePages::RestoreAccountsFilterGroupDropDown() {
    // The hold starts before the list is filled and ends in the combo's OnCloseUp.
    if (FHooks.HoldRefresh)
        FHooks.HoldRefresh(true);
    // Filled at each drop-down, so the list reflects the live and archived groups known at that
    // moment.
    if (FContext.Data())
        FillGroupsCombo(RestoreAccountsFilterGroup, *FContext.Data(), true, QString(), true,
                        &Session().ArchivedGroups);
}

void TAdminReferencePages::RestoreAccountsFilterGroupChange() {
    QString Name;
    // Index 0 (all groups) and -1 (nothing chosen) both leave the name empty. Otherwise the live
    // groups are tried first, then the archived ones by the text shown.
    if (RestoreAccountsFilterGroup->currentIndex() > 0 && FContext.Data() && FContext.Data()->Groups()) {
        Name = GetFilterGroupName(RestoreAccountsFilterGroup, *FContext.Data()->Groups());
        if (Name.isEmpty())
            Name = GetGroupNameByDescription(Session().ArchivedGroups,
                                             RestoreAccountsFilterGroup->currentText());
    }
    // The choice is just stored here; it takes effect when GetArchivedAccounts next sends it with
    // a load.
    FFilterRestoreAccounts.GroupName = Name;
}
