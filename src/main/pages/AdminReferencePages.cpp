/*
 * Builds the administrator's reference grids with their popups and tool buttons, fills them from
 * the model and sends deletions to the server. CreateControls comes first and makes the widgets;
 * Create then stores the shared actions and connects handlers to whatever was made, so a grid
 * without a holder is skipped by null checks. Clicks on the group, manager and option settings
 * grids keep the chosen row's ID in a member for later commands, while holidays and symbol groups
 * are read from the current row when needed. RefreshGrid redraws a grid through DrawGrid and then
 * fits its columns. The deletions ask the user first and only send a request: they do not change
 * the local lists themselves.
 */
#include "main/pages/AdminReferencePages.h"

#include "main/pages/PageContext.h"
#include "main/pages/PageWidgets.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "connections/windows/SystemMessage.h"
#include "grids/AdminGridFill.h"
#include "model/Structure.h"
#include "model/nlHolidaysList.h"
#include "model/nlOptionSettingsList.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using namespace Structure;

namespace {

// Any account holds a position or a pending order in the symbol.
bool IsOrderWithSymbolExist(const TData& Data, const QString& SymbolName) {
    const TMainFilter* Accounts = Data.MainFilter();
    bool Found = false;
    // The loop ends at the first account with a match. Within an account ForEach still visits the
    // remaining entries, so "Found ||" keeps a hit from being overwritten by a later entry that
    // does not match.
    for (int I = 0; Accounts && I < Accounts->Count() && !Found; ++I) {
        const TTrader* T = Accounts->GetTrader(I);
        if (!T)
            continue;
        // Positions may be missing for an account and is checked; PendingOrders is relied on to
        // exist for every loaded account.
        if (T->Positions)
            T->Positions->ForEach(
                [&](const TPosition* P) { Found = Found || P->SymbolName() == SymbolName; });
        T->PendingOrders->ForEach(
            [&](const TPendingOrder* O) { Found = Found || O->SymbolName() == SymbolName; });
    }
    return Found;
}

} // namespace

TAdminReferencePages::TAdminReferencePages(TPageContext& Context,
                                           TFilterRestoreAccounts& FilterRestoreAccounts, THooks Hooks,
                                           QObject* Parent)
    : QObject(Parent), FContext(Context), FFilterRestoreAccounts(FilterRestoreAccounts),
      FHooks(std::move(Hooks)) {
    // The deletions all put their question through this callable. Only the OK result counts as
    // consent, any other result gives false, and the form is destroyed when the call returns.
    Ask = [this](const QString& Text) {
        const auto Question =
            std::make_unique<TSystemMessageForm>(FContext.Window(), Text, QStringLiteral("OK"), CNMRcansel);
        return Question->ModalResult() == TSystemMessageForm::mrOk;
    };
}

TAdminReferencePages::~TAdminReferencePages() = default;

IMainForm& TAdminReferencePages::Session() const {
    return FContext.Session();
}

// Null entries are skipped, so callers can list actions that were never created or never handed
// over.
void TAdminReferencePages::SetEnabled(std::initializer_list<QAction*> Items, bool Enabled) {
    for (QAction* A : Items)
        if (A)
            A->setEnabled(Enabled);
}

// Decides the order in which the questions and notices are put together: for Arabic the caption
// goes last and the name and question mark come before it.
bool TAdminReferencePages::IsArabic() const {
    return CurrLang == QLatin1String("ar");
}

// --- controls ---

void TAdminReferencePages::CreateControls(const THolders& Holders) {
    // The grids must come before the popups, because CreatePopups reads the grid fields and makes
    // no menu for a grid that is null.
    CreateGrids(Holders);
    CreatePopups();
    if (Holders.ToolStrip) {
        CreateToolButtons(Holders.ToolStrip);
        CreateRestoreControls(Holders.ToolStrip);
    }
    CreateRestoreSearchPopup();
}

// Ties each grid field to its holder and its object name. A null holder leaves the field as it
// was, which is why the later code tests a grid before using it.
void TAdminReferencePages::CreateGrids(const THolders& Holders) {
    const std::pair<TStringGrid**, std::pair<QWidget*, const char*>> Grids[] = {
        {&FAdminSymbolsGrid, {Holders.AdminSymbols, "AdminSymbolsGrid"}},
        {&FSymbolGroupsGrid, {Holders.SymbolGroups, "SymbolGroupsGrd"}},
        {&FHolidaysGrid, {Holders.Holidays, "HolidaysGrd"}},
        {&FGroupsGrid, {Holders.Groups, "BrokerAllGroupGrid"}},
        {&FBrokersGrid, {Holders.Managers, "BrokersGrid"}},
        {&FOptionsSettingsGrid, {Holders.OptionsSettings, "OptionsSettingsGrd"}},
        {&FRestoreAccountsGrid, {Holders.RestoreAccounts, "RestoreAccountsGrid"}}};
    for (const auto& [Field, Place] : Grids) {
        if (!Place.first)
            continue;
        *Field = PageWidgets::NamedGrid(QLatin1String(Place.second), Place.first);
        if (Place.first->layout())
            Place.first->layout()->addWidget(*Field);
    }
}

void TAdminReferencePages::CreatePopups() {
    // The popups belong to the window as the other grids' do: the window adds the column items
    // and the shared ones, and captions them all by their names.
    auto Popup = [this](TStringGrid* Grid, const char* Name) -> QMenu* {
        // The null travels on: Item returns a null action for a null menu, so the nested calls
        // below need no checks of their own.
        if (!Grid)
            return nullptr;
        // The window is the Qt parent and so owns the menu; the grid only keeps a pointer to it.
        auto* Menu = new QMenu(FContext.Window());
        Menu->setObjectName(QLatin1String(Name));
        Grid->PopupMenu = Menu;
        return Menu;
    };
    auto Item = [](QMenu* Menu, const char* Name) -> QAction* {
        if (!Menu)
            return nullptr;
        // The menu is the action's parent, so the action goes when the menu goes.
        auto* A = new QAction(Menu);
        A->setObjectName(QLatin1String(Name));
        Menu->addAction(A);
        return A;
    };
    // No item is kept here: CreatePopupItems adds the edit and delete items of this menu later,
    // once the shared actions are known.
    Popup(FAdminSymbolsGrid, "AdminSymbolsPop");
    DeleteSymbolGroupMI = Item(Popup(FSymbolGroupsGrid, "SymbolGroupsPopup"), "DeleteSymbolGroupMI");
    DeleteHolidayMI = Item(Popup(FHolidaysGrid, "HolidayPopup"), "DeleteHolidayMI");
    Popup(FGroupsGrid, "BrokersAllGroups");
    if (QMenu* Brokers = Popup(FBrokersGrid, "BrokersPopup")) {
        EditbrokerBrokersMenuItem = Item(Brokers, "EditbrokerBrokersMenuItem");
        DeletebrokerBrokersMenuItem = Item(Brokers, "DeletebrokerBrokersMenuItem");
    }
    DeleteOptionSettingsMI = Item(Popup(FOptionsSettingsGrid, "OptionsSettingsPP"), "DeleteOptionSettingsMI");
    RestoreAccountsMenuItem =
        Item(Popup(FRestoreAccountsGrid, "RestoreAccountsPopup"), "RestoreAccountsMenuItem");
}

// The buttons and the count label are created hidden. ToolButtons tells which of them belong to a
// grid type; showing them is left to its caller.
void TAdminReferencePages::CreateToolButtons(QWidget* ToolStrip) {
    const std::pair<QPushButton**, const char*> Buttons[] = {{&NewSymbolBtn, "NewSymbolBtn"},
                                                             {&UpdateArchiveBtn, "UpdateArchiveBtn"},
                                                             {&NewSymbolGroupBtn, "NewSymbolGroupBtn"},
                                                             {&NewHolidayBtn, "NewHolidayBtn"},
                                                             {&NewGroupBtn, "NewGroupBtn"},
                                                             {&NewBrokerBtn, "NewBrokerBtn"},
                                                             {&NewOptionSettingsBtn, "NewOptionSettingsBtn"}};
    for (const auto& [Field, Name] : Buttons) {
        auto* B = new QPushButton(ToolStrip);
        B->setObjectName(QLatin1String(Name));
        B->setMinimumWidth(75);
        B->setCursor(Qt::PointingHandCursor);
        if (ToolStrip->layout())
            ToolStrip->layout()->addWidget(B);
        B->hide();
        *Field = B;
    }
    AdminSymbolsCountLbl = new QLabel(ToolStrip);
    AdminSymbolsCountLbl->setObjectName(QStringLiteral("AdminSymbolsCountLbl"));
    if (ToolStrip->layout())
        ToolStrip->layout()->addWidget(AdminSymbolsCountLbl);
    AdminSymbolsCountLbl->hide();
}

// Builds the text from the total caption, a colon and the number of loaded symbols. Without data
// or a symbol list the number is 0, not an empty text.
void TAdminReferencePages::UpdateAdminSymbolsCount() {
    if (!AdminSymbolsCountLbl)
        return;
    const TData* Data = FContext.Data();
    AdminSymbolsCountLbl->setText(cMFTotal + QStringLiteral(": ") +
                                  QString::number(Data && Data->Symbols() ? Data->Symbols()->Count() : 0));
}

// Gives the tool strip controls that go with a grid type, in the order listed; a type not handled
// here gives an empty list.
QList<QWidget*> TAdminReferencePages::ToolButtons(TGridType GridType) const {
    QList<QWidget*> Controls;
    switch (GridType) {
    case sAdminSymbols:
        Controls = {NewSymbolBtn, UpdateArchiveBtn, AdminSymbolsCountLbl};
        break;
    case sSymbolGroups:
        Controls = {NewSymbolGroupBtn};
        break;
    case sHolidays:
        Controls = {NewHolidayBtn};
        break;
    case sGroups:
        Controls = {NewGroupBtn};
        break;
    case sBrokers:
        Controls = {NewBrokerBtn};
        break;
    case sOptionsSettings:
        Controls = {NewOptionSettingsBtn};
        break;
    case sRestoreAccounts:
        Controls = {RestoreAccountsLoadBtn,   RestoreAccountsFilterGroupLbl,  RestoreAccountsFilterGroup,
                    RestoreAccountsSearchPnl, RestoreAccountsFilterFieldsBtn, RestoreAccountsSearchBtn,
                    RestoreAccountsBtn};
        break;
    default:
        break;
    }
    // Controls that were never built are still null and must not reach the caller. Without a tool
    // strip, for example, sHolidays gives a list holding one null, which becomes an empty list
    // here.
    Controls.removeAll(nullptr);
    return Controls;
}

// Runs once, after CreateControls. The actions are stored first because the steps below read them
// while connecting. A second call would insert the menu items and connect the handlers again.
void TAdminReferencePages::Create(const TActions& Actions) {
    FActions = Actions;
    CreatePopupItems();
    HookGrids();
    HookRestoreControls();
    HookRestoreGrid();
}

void TAdminReferencePages::CreatePopupItems() {
    // Editing and deleting from the symbols grid, and the editors' items of the holiday and symbol
    // group popups, before their "Auto arrange".
    auto InsertFirst = [](TStringGrid* Grid, QAction* Item) {
        QMenu* Menu = Grid ? Grid->PopupMenu : nullptr;
        if (!Menu || !Item)
            return;
        // On an empty menu value(0) is null, and insertAction with a null position appends, so the
        // item becomes the first one either way.
        Menu->insertAction(Menu->actions().value(0), Item);
    };
    if (QMenu* Pop = FAdminSymbolsGrid ? FAdminSymbolsGrid->PopupMenu : nullptr) {
        EditSymbolAdminSymbolsMI = new QAction(Pop);
        EditSymbolAdminSymbolsMI->setObjectName(QStringLiteral("EditSymbolAdminSymbolsMI"));
        // The popup has its own edit item that passes the click on to the shared action. This lets
        // AdminSymbolsPopupPopup switch the item off without touching the shared action.
        connect(EditSymbolAdminSymbolsMI, &QAction::triggered, this, [this] {
            if (FActions.AEditSymbol)
                FActions.AEditSymbol->trigger();
        });
        // The old first item is remembered once, and each insertion goes directly before it. The
        // menu therefore reads edit, delete, separator, then the old items; asking for the first
        // action again each time would reverse the new ones.
        QAction* Before = Pop->actions().value(0);
        Pop->insertAction(Before, EditSymbolAdminSymbolsMI);
        if (FActions.ADeleteSymbol)
            Pop->insertAction(Before, FActions.ADeleteSymbol);
        Pop->insertSeparator(Before);
        connect(Pop, &QMenu::aboutToShow, this, [this] { AdminSymbolsPopupPopup(); });
    }
    InsertFirst(FHolidaysGrid, FActions.ModifyHolidayAct);
    InsertFirst(FSymbolGroupsGrid, FActions.AModifySymbolGroup);
    // The handlers run on aboutToShow, before the menu appears, so the chosen ID and the enabled
    // items match the current row each time it opens.
    auto OnShow = [this](TStringGrid* Grid, void (TAdminReferencePages::*Handler)()) {
        if (QMenu* Pop = Grid ? Grid->PopupMenu : nullptr)
            connect(Pop, &QMenu::aboutToShow, this, Handler);
    };
    OnShow(FGroupsGrid, &TAdminReferencePages::GroupsPopupPopup);
    OnShow(FHolidaysGrid, &TAdminReferencePages::HolidayPopupPopup);
    OnShow(FOptionsSettingsGrid, &TAdminReferencePages::OptionsSettingsPopupPopup);

    auto OnItem = [this](QAction* Item, void (TAdminReferencePages::*Handler)()) {
        if (Item)
            connect(Item, &QAction::triggered, this, Handler);
    };
    // This action is shared with the window, so the deletion runs wherever the action is triggered
    // and not just from the symbols popup.
    OnItem(FActions.ADeleteSymbol, &TAdminReferencePages::DeleteSymbolExecute);
    OnItem(DeletebrokerBrokersMenuItem, &TAdminReferencePages::DeleteBrokerClick);
    OnItem(DeleteHolidayMI, &TAdminReferencePages::DeleteHolidayClick);
    OnItem(DeleteSymbolGroupMI, &TAdminReferencePages::DeleteSymbolGroupClick);
    OnItem(DeleteOptionSettingsMI, &TAdminReferencePages::DeleteOptionSettingsClick);
}

void TAdminReferencePages::HookGrids() {
    // A right click chooses the row it is over before the popup opens.
    auto ChooseRow = [](TStringGrid* Grid, int ARow) {
        // Row 0 is the header and is never chosen; rows outside the grid are ignored as well.
        if (Grid && ARow > 0 && ARow < Grid->RowCount())
            Grid->SetRow(ARow);
    };
    if (TStringGrid* G = GroupsGrid()) {
        G->SortSettings.Show = true;
        G->OnRightClickCell = [this, G, ChooseRow](int ARow, int) {
            ChooseRow(G, ARow);
            SelectGroupRow(ARow);
        };
        // The new row comes as an argument and is used in place of the grid's current row. A row
        // with an empty first cell has no group number to read and leaves the choice alone.
        G->OnRowChanging = [this, G](int, int NewRow) {
            if (NewRow < 1 || G->Cells(0, NewRow).isEmpty())
                return;
            SelectGroupRow(NewRow);
        };
        // A negative column means sorting was switched off. The rows are then put back in
        // ascending order of the first column, and Column returns to -1 so that no column counts
        // as sorted.
        G->OnClickSort = [this, G](TStringGrid*, int ACol) {
            if (ACol < 0) {
                G->SortSettings.Column = 0;
                G->SortSettings.Direction = sdAscending;
                G->QSort();
                G->SortSettings.Column = -1;
                FSortGroupsIndex = 0;
            } else {
                FSortGroupsIndex = ACol;
            }
            // After a sort the current row can show another group, so the chosen group is read
            // from it again.
            SelectGroupRow(G->Row());
        };
        G->OnDblClickCell = [this](int ARow, int) {
            if (ARow <= 0)
                return;
            SelectGroupRow(ARow);
            if (FActions.AEditGroup)
                FActions.AEditGroup->trigger();
        };
    }
    if (TStringGrid* G = BrokersGrid()) {
        G->OnRightClickCell = [this, G, ChooseRow](int ARow, int) {
            ChooseRow(G, ARow);
            SelectBrokerRow(ARow);
        };
        G->OnClickCell = [this](int ARow, int) { SelectBrokerRow(ARow); };
        G->OnDblClickCell = [this](int ARow, int) {
            if (ARow <= 0)
                return;
            SelectBrokerRow(ARow);
            // The row is chosen in any case, but the editor opens only with a server connection
            // and when the window's hook is set and reports an administrator connection.
            if (FContext.IsServerConnected() && FHooks.IsAdminConnect && FHooks.IsAdminConnect())
                if (FActions.AEditBroker)
                    FActions.AEditBroker->trigger();
        };
    }
    // No holiday ID is remembered. The popup and the deletion read it from the current row, so the
    // right click has to move that row before the menu opens.
    if (TStringGrid* G = HolidaysGrid()) {
        G->OnRightClickCell = [G, ChooseRow](int ARow, int) { ChooseRow(G, ARow); };
        G->OnDblClickCell = [this](int ARow, int) {
            if (ARow > 0)
                if (FActions.ModifyHolidayAct)
                    FActions.ModifyHolidayAct->trigger();
        };
    }
    if (TStringGrid* G = SymbolGroupsGrid()) {
        G->OnRightClickCell = [G, ChooseRow](int ARow, int) { ChooseRow(G, ARow); };
        G->OnDblClickCell = [this](int ARow, int) {
            if (ARow > 0)
                if (FActions.AModifySymbolGroup)
                    FActions.AModifySymbolGroup->trigger();
        };
    }
    if (TStringGrid* G = OptionsSettingsGrid()) {
        G->SortSettings.Show = true;
        // The option settings editor opens for the row chosen last.
        auto Choose = [this, G](int ARow) { CurrentOptionSettingsID = AdminRowID(G, ARow); };
        G->OnRightClickCell = [G, ChooseRow, Choose](int ARow, int) {
            ChooseRow(G, ARow);
            Choose(ARow);
        };
        G->OnClickCell = [Choose](int ARow, int) { Choose(ARow); };
        // Remembers the column for the next fill. Switching the sort off gives -1, stored as 0,
        // which SortByOptionSettingColumn takes as "first column only"; column 3 is stored as 3.
        G->OnClickSort = [this](TStringGrid*, int ACol) { FSortOptionSettingIndex = std::max(0, ACol); };
        G->OnDblClickCell = [this, Choose](int ARow, int) {
            if (ARow <= 0)
                return;
            Choose(ARow);
            if (FActions.ModifyOptionSettingsAct)
                FActions.ModifyOptionSettingsAct->trigger();
        };
    }
    if (TStringGrid* G = AdminSymbolsGrid()) {
        G->OnDblClickCell = [this, G](int ARow, int) {
            // The symbol editor needs the quote archive, so without it a double click does
            // nothing, just as the popup's edit item is greyed out.
            if (ARow <= 0 || !IsQuoteArchiveAvailable())
                return;
            // The hook is told the row before the action fires. The action carries no row of its
            // own, so the choice has to be made by then.
            if (FHooks.SelectSymbolRow)
                FHooks.SelectSymbolRow(G, ARow);
            if (FActions.AEditSymbol)
                FActions.AEditSymbol->trigger();
        };
        // A header click sorts the rows; each refill keeps that order. Sorted by no column, the
        // list's own order comes back with the next fill.
        G->SortSettings.Show = true;
        G->OnClickSort = [this](TStringGrid*, int ACol) {
            if (ACol == -1)
                FContext.RefreshOrAddQueueGrid(sAdminSymbols);
        };
    }
}

// Returns false for a type DrawGrid does not handle, sAdminSymbols among them, so the caller must
// draw that one itself. Columns are fitted after the fill because their widths depend on the new
// contents.
bool TAdminReferencePages::RefreshGrid(TGridType GridType) {
    if (!DrawGrid(GridType))
        return false;
    const std::pair<TGridType, TStringGrid*> Grids[] = {{sGroups, GroupsGrid()},
                                                        {sBrokers, BrokersGrid()},
                                                        {sSymbolGroups, SymbolGroupsGrid()},
                                                        {sHolidays, HolidaysGrid()},
                                                        {sOptionsSettings, OptionsSettingsGrid()},
                                                        {sRestoreAccounts, RestoreAccountsGrid()}};
    for (const auto& [Type, Grid] : Grids)
        if (Type == GridType && Grid)
            AutoSizeGridColumns(Grid, GridType);
    return true;
}

void TAdminReferencePages::SortByOptionSettingColumn(TStringGrid* G) {
    // The first pass overwrites the direction, so the chosen one is saved here and put back for
    // the second pass.
    const TGridSortDirection Direction = G->SortSettings.Direction;
    // The rows are first sorted by column 0 ascending, then by the remembered column. With 6
    // columns and index 3 the second pass runs in the saved direction; with index 0 or 9 it is
    // skipped and the ascending first column stays.
    G->SortSettings.Column = 0;
    G->SortSettings.Direction = sdAscending;
    G->QSort();
    // A column the other grid has not: the first column's order stays.
    if (FSortOptionSettingIndex > 0 && FSortOptionSettingIndex < G->AllColCount()) {
        G->SortSettings.Column = FSortOptionSettingIndex;
        G->SortSettings.Direction = Direction;
        G->QSort();
    }
}

// True means that the type belongs to this class, not that anything was drawn: a missing grid or
// missing data still gives true. Only types not listed give false.
bool TAdminReferencePages::DrawGrid(TGridType GridType) {
    TData* Data = FContext.Data();
    switch (GridType) {
    case sGroups:
        if (TStringGrid* G = GroupsGrid(); G && Data && Data->Groups())
            FillBrokerAllGroupGrid(G, *Data->Groups(), Data->ServerMainSettingsInfo.TradeInMoney);
        return true;
    case sBrokers:
        if (TStringGrid* G = BrokersGrid(); G && Data && Data->Brokers())
            FillBrokersGrid(G, *Data->Brokers());
        return true;
    case sSymbolGroups:
        if (TStringGrid* G = SymbolGroupsGrid())
            DrawSymbolGroupsGrid(G, nlSymbolGroups::SymbolGroups().get());
        return true;
    case sHolidays:
        if (TStringGrid* G = HolidaysGrid())
            DrawHolidaysGrid(G, nlHolidaysList::HolidaysDictionary().get(),
                             nlSymbolGroups::SymbolGroups().get());
        return true;
    case sOptionsSettings:
        if (TStringGrid* G = OptionsSettingsGrid()) {
            DrawOptionsSettingsGrid(G, nlOptionSettingsList::OptionsSettingsList().get());
            // The fill rewrites the rows, so the remembered sort is applied again after it.
            SortByOptionSettingColumn(G);
        }
        return true;
    case sRestoreAccounts:
        if (TStringGrid* G = RestoreAccountsGrid()) {
            // The restore button is off while the rows are redrawn; UpdateRestoreAccountsButton
            // decides its state once they are complete.
            if (RestoreAccountsBtn)
                RestoreAccountsBtn->setEnabled(false);
            TRestoreAccountsContext Context;
            // The archived accounts and the tick marks are passed as pointers to the session's own
            // data, so the grid shows the session's current state.
            Context.Traders = &Session().ArchivedTraders;
            Context.CheckBoxes = &Session().StateCheckBoxRestoreAccounts;
            Context.Filter = FFilterRestoreAccounts;
            Context.SearchText = RestoreSearchText();
            // Without data the check stops at the null pointer and the value is false.
            Context.ServerTradeInMoney = Data && Data->ServerMainSettingsInfo.TradeInMoney;
            DrawRestoreAccountsGrid(G, Context);
            UpdateRestoreAccountsButton();
        }
        return true;
    default:
        return false;
    }
}

// --- selection ---

void TAdminReferencePages::SelectGroupRow(int Row) {
    TStringGrid* G = GroupsGrid();
    if (!G || Row < 1 || Row >= G->RowCount())
        return;
    const TGroups* Groups = FContext.Data() ? FContext.Data()->Groups() : nullptr;
    if (!Groups)
        return;
    // Past the groups: the last group's row.
    if (Row > Groups->Count()) {
        G->SetRow(Groups->Count() + 1 < G->RowCount() ? Groups->Count() + 1 : G->RowCount() - 1);
        return;
    }
    // The group is identified by the number in the first cell and not by its row, so the choice
    // stays right after sorting. Text that is no number, or a number the list does not know,
    // leaves FCurrentGroupID unchanged.
    bool Ok = false;
    const int ID = G->Cells(0, Row).toInt(&Ok);
    if (Ok && Groups->GetByID(ID))
        FCurrentGroupID = ID;
}

void TAdminReferencePages::SelectBrokerRow(int Row) {
    TStringGrid* G = BrokersGrid();
    const TBrokers* Brokers = FContext.Data() ? FContext.Data()->Brokers() : nullptr;
    if (!G || !Brokers || Row < 1 || Row >= G->RowCount())
        return;
    bool Ok = false;
    // The number's column is found by its caption, so no fixed column index is relied on.
    const int Number = G->Cells(GetColumnIndexByCaption(G, cWCTOperationNumberOperation), Row).toInt(&Ok);
    // Row r shows entry r - 1 as drawn; its number says which one it is once the rows moved.
    if (Ok && Brokers->GetByID(Number))
        CurrentBrokerID = Number;
    else if (const TBroker* B = Brokers->GetPattern(Row - 1))
        CurrentBrokerID = B->BrokerId;
}

// The state is a text, compared without regard to case: "True" and "true" both pass, while any
// other text, an empty one or missing data counts as not available.
bool TAdminReferencePages::IsQuoteArchiveAvailable() const {
    return FContext.Data() && FContext.Data()->ServerMonitorInfo.QuoteArchiveState.compare(
                                  QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// --- popups ---

void TAdminReferencePages::GroupsPopupPopup() {
    // Reads the group from the current row again as the menu opens, so the menu's commands apply
    // to the row now marked.
    if (TStringGrid* G = GroupsGrid(); G && G->Row() > 0)
        SelectGroupRow(G->Row());
}

void TAdminReferencePages::HolidayPopupPopup() {
    // Without a grid the row is passed as -1. Only a positive ID counts as a holiday, and without
    // one both items are switched off.
    const bool Has = AdminRowID(HolidaysGrid(), HolidaysGrid() ? HolidaysGrid()->Row() : -1) > 0;
    SetEnabled({FActions.ModifyHolidayAct, DeleteHolidayMI}, Has);
}

void TAdminReferencePages::OptionsSettingsPopupPopup() {
    TStringGrid* G = OptionsSettingsGrid();
    const qint64 ID = AdminRowID(G, G ? G->Row() : -1);
    // A row without a valid ID leaves the last chosen settings in place, but both items are then
    // disabled, so the popup cannot act on that older choice.
    if (ID > 0)
        CurrentOptionSettingsID = ID;
    SetEnabled({FActions.ModifyOptionSettingsAct, DeleteOptionSettingsMI}, ID > 0);
}

void TAdminReferencePages::AdminSymbolsPopupPopup() {
    if (EditSymbolAdminSymbolsMI) {
        // The caption is copied at each opening, so the popup's item follows whatever text the
        // shared action has by then.
        if (FActions.AEditSymbol)
            EditSymbolAdminSymbolsMI->setText(FActions.AEditSymbol->text());
        EditSymbolAdminSymbolsMI->setEnabled(IsQuoteArchiveAvailable());
    }
}

// --- deletions ---

void TAdminReferencePages::DeleteSymbolExecute() {
    const QString Name = Session().SelectedSymbol();
    TServerRequests* Link = FContext.Server();
    if (Name.isEmpty() || !Link || !FContext.IsServerConnected() || !FContext.Data())
        return;
    // A symbol still held in a position or pending order is refused before the user is asked
    // anything, and no request goes out.
    if (IsOrderWithSymbolExist(*FContext.Data(), Name)) {
        FContext.ShowNotice(IsArabic()
                                ? QStringLiteral("#") + Name + QLatin1Char(' ') + cSMImpossibleDeleteSymbol
                                : cSMImpossibleDeleteSymbol + QStringLiteral(" #") + Name,
                            3000, true);
        return;
    }
    // The second sentence is added only when options are in use and some option settings refer to
    // this symbol. The leading "\r" sets it apart from the question.
    QString Extra;
    if (const auto Options = nlOptionSettingsList::OptionsSettingsList();
        FContext.UseOptions() && Options && Options->IsContains(Name))
        Extra = QStringLiteral("\r") + cSMDeleteSymbol2;
    // For a symbol named ABC the text is the caption, then " ABC?", then the extra sentence. For
    // Arabic the parts run the other way: extra sentence, "?ABC ", caption.
    const QString Question = IsArabic()
                                 ? Extra + QLatin1Char('?') + Name + QLatin1Char(' ') + cSMDeleteSymbol
                                 : cSMDeleteSymbol + QLatin1Char(' ') + Name + QLatin1Char('?') + Extra;
    if (!Ask(Question))
        return;
    // The connection may end or be replaced while the question is open, so the link is fetched
    // again; the pointer from before the question must not be used.
    if (!(Link = FContext.Server()))
        return;
    Link->Broker_DeleteSymbol(Name, FContext.AnswerHandler(), mptMiddle, 1);
    // The symbol actions go off once the request is sent, so the same deletion cannot simply be
    // started twice.
    SetEnabled({FActions.ADeleteSymbol, FActions.AEditSymbol, FActions.AChangeSymbol}, false);
}

// Works on CurrentBrokerID as set by SelectBrokerRow, not on the grid's current row. An ID that is
// no longer in the list ends the deletion without a question.
void TAdminReferencePages::DeleteBrokerClick() {
    const TBrokers* Brokers = FContext.Data() ? FContext.Data()->Brokers() : nullptr;
    const TBroker* B = Brokers ? Brokers->GetByID(CurrentBrokerID) : nullptr;
    if (!B)
        return;
    // The number is copied before the question because B points into the manager list, which may
    // change while the question is open. B is not used after this.
    const int BrokerID = B->BrokerId;
    if (!Ask(cSMDelBroker + QLatin1Char('?')))
        return;
    if (TServerRequests* Link = FContext.Server(); Link && BrokerID >= 0) {
        Link->Broker_DeleteBroker(BrokerID, FContext.AnswerHandler(), mptMiddle, 1);
        SetEnabled({DeletebrokerBrokersMenuItem}, false);
    }
}

void TAdminReferencePages::DeleteHolidayClick() {
    TStringGrid* G = HolidaysGrid();
    const qint64 ID = AdminRowID(G, G ? G->Row() : -1);
    const auto Table = nlHolidaysList::HolidaysDictionary();
    if (ID <= 0 || !Table)
        return;
    // The name is copied out under the lock, so the question can be put together after the entry
    // itself is released.
    QString Name;
    {
        // Only the lookup under the table's lock, never the question.
        Table->Lock();
        const std::shared_ptr<THoliday> Holiday = Table->TryGetValue(std::int32_t(ID));
        if (Holiday)
            Name = Holiday->Name();
        Table->UnLock();
        // The test comes after UnLock: returning before it would leave the table locked.
        if (!Holiday)
            return;
    }
    const QString Question = IsArabic() ? QLatin1Char('?') + Name + QStringLiteral("# ") + cHGDeleteHoliday
                                        : cHGDeleteHoliday + QStringLiteral(" #") + Name + QLatin1Char('?');
    if (!Ask(Question))
        return;
    // The link is fetched only now, after the answer, so a connection lost during the question
    // means that nothing is sent.
    if (TServerRequests* Link = FContext.Server()) {
        Link->Broker_DeleteHoliday(int(ID), FContext.AnswerHandler(), mptMiddle, 1);
        SetEnabled({DeleteHolidayMI, FActions.ModifyHolidayAct}, false);
    }
}

void TAdminReferencePages::DeleteSymbolGroupClick() {
    TStringGrid* G = SymbolGroupsGrid();
    const qint64 ID = AdminRowID(G, G ? G->Row() : -1);
    if (ID <= 0)
        return;
    if (!Ask(cSMDeleteSymbolGroup + QLatin1Char('?')))
        return;
    // Shows the reason and switches both items on again, so that the user can retry after a
    // refusal.
    auto Refuse = [this](const QString& Text) {
        FContext.ShowNotice(Text, 5000, false);
        SetEnabled({DeleteSymbolGroupMI, FActions.AModifySymbolGroup}, true);
    };
    TServerRequests* Link = FContext.Server();
    if (!Link || !FContext.IsServerConnected()) {
        Refuse(cCUTnoConnectToServer);
        return;
    }
    // The use of the group is checked after the question, so symbols assigned to it while the
    // question was open are taken into account.
    if (const auto Symbols = nlSymbolsList::SymbolsList();
        Symbols && Symbols->SymbolGroupIsUse(std::int32_t(ID))) {
        Refuse(cMFSymbolGroupIsUsed);
        return;
    }
    Link->Broker_DeleteSymbolGroup(int(ID), FContext.AnswerHandler(), mptMiddle, 1);
}

void TAdminReferencePages::DeleteOptionSettingsClick() {
    TStringGrid* G = OptionsSettingsGrid();
    const qint64 ID = AdminRowID(G, G ? G->Row() : -1);
    const auto List = nlOptionSettingsList::OptionsSettingsList();
    // ByID is called below without a check of its result, so the list must be known to contain the
    // ID first.
    if (ID <= 0 || !List || !List->IsContains(ID))
        return;
    // The name is copied for the question; after the answer only the ID is needed.
    const QString Name = List->ByID(ID).Name;
    const QString Question = IsArabic()
                                 ? QLatin1Char('?') + Name + QStringLiteral("# ") + cOSGDeleteOptionSettings
                                 : cOSGDeleteOptionSettings + QStringLiteral(" #") + Name + QLatin1Char('?');
    if (!Ask(Question))
        return;
    if (TServerRequests* Link = FContext.Server()) {
        // The ID goes out in its full 64 bits, unlike the holiday and symbol group IDs, which are
        // narrowed to int.
        Link->Manager_DeleteOptionSettings(ID, FContext.AnswerHandler(), mptMiddle, 1);
        SetEnabled({DeleteOptionSettingsMI, FActions.ModifyOptionSettingsAct}, false);
    }
}
