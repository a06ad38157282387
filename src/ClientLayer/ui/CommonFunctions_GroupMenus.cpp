/*
 * Fills popup menus on demand with the groups an account may move to, or with the orders of the
 * risk desk's grouping keys. A build first empties the menu it is given, then adds items that
 * carry their ID or key in "Tag" and hand themselves to OnClick when triggered. The group menus
 * end by enabling or disabling the menu according to whether it got an item. The grouping menu is
 * built by recursion, and finds the order to tick by comparing an item's path of captions with the
 * edit's text, so both texts must be joined in the same way.
 */
#include "ClientLayer/ui/CommonFunctions_GroupMenus.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "model/Structure.h"

#include <QAction>
#include <QMenu>
#include <QSet>

using Structure::TData;
using Structure::TGroup;

namespace {

void SetMenuEnabled(QMenu* Menu, bool Enabled) {
    Menu->setEnabled(Enabled);
    Menu->menuAction()->setEnabled(Enabled);
}

// The item is also the context object of the connection, so the connection ends with the item and
// the captured pointer is not used after ClearMenu.
void AddGroupItem(QMenu* Menu, const TGroup* Group, const std::function<void(QAction*)>& OnClick) {
    QAction* Item = Menu->addAction(Group->GetCharactersDescription());
    Item->setProperty("Tag", Group->ID);
    if (OnClick)
        QObject::connect(Item, &QAction::triggered, Item, [Item, OnClick] { OnClick(Item); });
}

// The menu Item was added to (its first), or none.
QMenu* OwnerMenu(const QAction* Item) {
    for (QObject* O : Item->associatedObjects())
        if (auto* M = qobject_cast<QMenu*>(O))
            return M;
    return nullptr;
}

// Empties Menu; the submenus it made go with their items (QMenu::clear leaves them as children).
void ClearMenu(QMenu* Menu) {
    // The submenus are collected before clear(), since the action list is empty afterwards. The
    // parent test limits deletion to submenus that Menu owns; one owned elsewhere merely loses its
    // entry here.
    QList<QMenu*> Owned;
    for (QAction* A : Menu->actions())
        if (A->menu() && A->menu()->parent() == Menu)
            Owned << A->menu();
    Menu->clear();
    qDeleteAll(Owned);
}

} // namespace

void BuildChangeGroupMenu(QMenu* Menu, const TData& Data, int GroupID, bool IsDemo, bool IsMoney,
                          const QString& Currency, const std::function<void(QAction*)>& OnClick) {
    if (!Menu)
        return;
    ClearMenu(Menu);
    const Structure::TGroups& Groups = *Data.Groups();
    // With one group there is no other to move to. An empty group list goes through the loop
    // instead and is disabled at the end for having no item.
    if (Groups.Count() == 1) {
        SetMenuEnabled(Menu, false);
        return;
    }
    for (int ID : GetSortedGroupIDs(Groups)) {
        const TGroup* G = Groups.GetByID(ID);
        if (ID != GroupID && IsGroupCompatible(G, IsDemo, IsMoney, Currency))
            AddGroupItem(Menu, G, OnClick);
    }
    SetMenuEnabled(Menu, !Menu->isEmpty());
}

void BuildMoveAccountsToGroupMenu(QMenu* Menu, const TData& Data, bool IsDemo, bool IsMoney,
                                  TStringGrid* Grid, const QString& Currency,
                                  const std::function<void(QAction*)>& OnClick) {
    if (!Menu)
        return;
    ClearMenu(Menu);
    const Structure::TGroups& Groups = *Data.Groups();
    // A set, so many ticked accounts of one group count as one group. Row 0 is the header, and a
    // name that matches no group (negative ID) is left out.
    QSet<int> Ticked;
    const int GroupColumn = GetColumnIndexByCaption(Grid, cMGroup);
    if (Grid && GroupColumn >= 0)
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            if (Grid->HasCheckBox(0, Row) && Grid->GetCheckBoxState(0, Row))
                if (const int ID = Groups.GetFindGroupIDByName(Grid->Cells(GroupColumn, Row)); ID >= 0)
                    Ticked.insert(ID);
    // With ticks in groups 3 and 5, one of them failing the check leaves the menu empty and so
    // disabled. With one ticked group or none, this check is skipped and just the target groups
    // are tested.
    bool Offer = true;
    // Accounts of several groups move together only when every one of those groups fits.
    if (Ticked.size() > 1)
        for (int ID : Ticked)
            Offer = Offer && IsGroupCompatible(Groups.GetByID(ID), IsDemo, IsMoney, Currency);
    if (Offer)
        for (int ID : GetSortedGroupIDs(Groups)) {
            const TGroup* G = Groups.GetByID(ID);
            if (!Ticked.contains(ID) && IsGroupCompatible(G, IsDemo, IsMoney, Currency))
                AddGroupItem(Menu, G, OnClick);
        }
    SetMenuEnabled(Menu, !Menu->isEmpty());
}

// --- Risk-desk grouping ---

QString GroupingKeyText(TRiskDeskSymbolsGroupBy Key) {
    switch (Key) {
    case Unit_QueryTypes::gbOptionType:
        return cWCTOperationOperationType;
    case Unit_QueryTypes::gbSymbol:
        return cWCTClientsPositionsSymbol;
    case Unit_QueryTypes::gbPeriod:
        return cRDOptionPeriod;
    }
    return QString();
}

int GroupingKeyFromText(const QString& Text) {
    // Relies on the three enum values being consecutive, from gbOptionType to gbPeriod.
    for (int K = Unit_QueryTypes::gbOptionType; K <= Unit_QueryTypes::gbPeriod; ++K)
        if (Text == GroupingKeyText(TRiskDeskSymbolsGroupBy(K)))
            return K;
    return 0;
}

QString GetGroupingPathText(const QAction* Item, const QMenu* Root) {
    QStringList Parts;
    // Climbs from the item to the menu holding it, then to that menu's own entry one level up, and
    // stops at Root so that Root's caption stays out. A null Item gives an empty text.
    while (Item) {
        Parts.prepend(Item->text());
        const QMenu* Owner = OwnerMenu(Item);
        if (!Owner || Owner == Root)
            break;
        Item = Owner->menuAction();
    }
    return Parts.join(QStringLiteral(" - "));
}

QString RiskDeskGroupingText(const TRiskDeskSymbolsGroupByOrder& Grouping) {
    QStringList Parts;
    for (TRiskDeskSymbolsGroupBy Key : Grouping)
        Parts << GroupingKeyText(Key);
    // The separator must equal the one in GetGroupingPathText, or no item would match the edit's
    // text.
    return Parts.join(QStringLiteral(" - "));
}

namespace {

void BuildGroupingLevel(QMenu* Root, QMenu* Parent, const QList<TRiskDeskSymbolsGroupBy>& Keys,
                        const QString& EditText, const std::function<void(QAction*)>& OnClick) {
    for (TRiskDeskSymbolsGroupBy K : Keys) {
        // While several keys remain, each becomes a submenu offering the others; the last one
        // becomes a clickable item. Three keys thus give 3 x 2 x 1 = 6 innermost items.
        if (Keys.size() > 1) {
            QMenu* Sub = Parent->addMenu(GroupingKeyText(K));
            Sub->menuAction()->setProperty("Tag", int(K));
            QList<TRiskDeskSymbolsGroupBy> Rest = Keys;
            Rest.removeOne(K);
            BuildGroupingLevel(Root, Sub, Rest, EditText, OnClick);
            continue;
        }
        QAction* Item = Parent->addAction(GroupingKeyText(K));
        Item->setProperty("Tag", int(K));
        if (OnClick)
            QObject::connect(Item, &QAction::triggered, Item, [Item, OnClick] { OnClick(Item); });
        if (GetGroupingPathText(Item, Root) != EditText)
            continue;
        // The order in force: tick it and the items leading to it.
        for (QAction* A = Item; A;) {
            // Checkable has to be set for the tick to show. setChecked emits toggled, not
            // triggered, so OnClick is not called here.
            A->setCheckable(true);
            A->setChecked(true);
            const QMenu* Owner = OwnerMenu(A);
            A = Owner && Owner != Root ? Owner->menuAction() : nullptr;
        }
    }
}

} // namespace

void BuildRiskDeskGroupingMenu(QMenu* Menu, const QString& EditText,
                               const std::function<void(QAction*)>& OnClick) {
    if (!Menu)
        return;
    ClearMenu(Menu);
    BuildGroupingLevel(Menu, Menu,
                       {Unit_QueryTypes::gbOptionType, Unit_QueryTypes::gbSymbol, Unit_QueryTypes::gbPeriod},
                       EditText, OnClick);
}
