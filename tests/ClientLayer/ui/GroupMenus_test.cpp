/*
 * Checks the menus that move accounts between groups and the nested menu that picks the grouping
 * order of the risk desk. The group menus are read through the "Tag" property of their actions,
 * which holds the group ID, and a menu with nothing to offer has to be disabled. The grouping menu
 * has three levels, and the captions on the way from the root to a leaf spell out one order. The
 * tests use the same menu again and again, so each build has to clear what the last one left.
 */
#include "Combos_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_GroupMenus.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace Structure;
using namespace Unit_QueryTypes;

namespace {

// Two more live USD groups trading lots, so that moves have somewhere to go.
enum : int { gLiveUSD2 = 4, gLiveUSD3 = 6 };

// Collects the tags in menu order, so a comparison checks the order of the items too. An action
// without the property would appear as 0.
QList<int> Tags(const QMenu& Menu) {
    QList<int> L;
    for (const QAction* A : Menu.actions())
        L << A->property("Tag").toInt();
    return L;
}

class GroupMenus : public ::testing::Test, public TApplicationFirst {
protected:
    // The new IDs 4 and 6 are added last, after 9, yet the expected lists run in ID order.
    GroupMenus() {
        M.AddGroup(gLiveUSD2, QStringLiteral("LiveUSD2"), false, QStringLiteral("USD"), false);
        M.AddGroup(gLiveUSD3, QStringLiteral("LiveUSD3"), false, QStringLiteral("USD"), false);
    }
    // An account grid: check box in column 0, the group name in the "Group" column.
    void FillGrid(const QList<std::pair<bool, QString>>& Rows) {
        // Row 0 holds the captions, so there is one row more than there are accounts, and account
        // R sits in row R + 1. The menu finds the group column by its caption.
        Grid.SetAllColCount(3);
        Grid.SetRowCount(int(Rows.size()) + 1);
        Grid.SetCells(1, 0, QStringLiteral("ID"));
        Grid.SetCells(2, 0, cMGroup);
        for (int R = 0; R < Rows.size(); ++R) {
            Grid.AddCheckBox(0, R + 1, Rows[R].first);
            Grid.SetCells(1, R + 1, QString::number(1000 + R));
            Grid.SetCells(2, R + 1, Rows[R].second);
        }
    }
    TComboModel M;
    QMenu Menu;
    TStringGrid Grid;
};

TEST_F(GroupMenus, ChangeGroupOffersOtherCompatibleGroups) {
    struct Case {
        int GroupID;
        bool IsDemo, IsMoney;
        QString Currency;
        QList<int> Expected;
    };
    // A target has to share demo or live, lots or money, and the currency, whose case is ignored:
    // "USD" matches the group with "usd". The EUR and the money group have no counterpart, so
    // their lists are empty.
    const Case Cases[] = {
        {gLiveUSD, false, false, QStringLiteral("USD"), {gLiveUSD2, gLiveUSD3}},
        {gLiveUSD3, false, false, QStringLiteral("usd"), {gLiveUSD, gLiveUSD2}},
        {gDemoUSD, true, false, QStringLiteral("USD"), {gDemoUsdLower}},
        {gLiveEUR, false, false, QStringLiteral("EUR"), {}},
        {gLiveUSDMoney, false, true, QStringLiteral("USD"), {}},
    };
    QList<int> Clicked;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.GroupID);
        BuildChangeGroupMenu(&Menu, M.Data, C.GroupID, C.IsDemo, C.IsMoney, C.Currency,
                             [&](QAction* A) { Clicked << A->property("Tag").toInt(); });
        EXPECT_EQ(Tags(Menu), C.Expected);
        EXPECT_EQ(Menu.menuAction()->isEnabled(), !C.Expected.isEmpty());
    }
    // The last case left the menu empty, so it is built once more to have items to click.
    BuildChangeGroupMenu(&Menu, M.Data, gLiveUSD, false, false, QStringLiteral("USD"),
                         [&](QAction* A) { Clicked << A->property("Tag").toInt(); });
    EXPECT_EQ(Menu.actions()[0]->text(), M.Group(gLiveUSD2)->GetCharactersDescription());
    SavePng(&Menu, QStringLiteral("change-group-menu"));
    // Item 1 is LiveUSD3. One entry in Clicked also shows that the earlier builds left no handler
    // that would fire a second time.
    Menu.actions()[1]->trigger();
    EXPECT_EQ(Clicked, QList<int>{gLiveUSD3});
}

TEST_F(GroupMenus, ChangeGroupIsDisabledWithASingleGroup) {
    M.KeepOnlyGroup(gLiveUSD);
    // A leftover item has to disappear even when the build adds nothing.
    Menu.addAction(QStringLiteral("stale"));
    BuildChangeGroupMenu(&Menu, M.Data, -1, false, false, QStringLiteral("USD"), nullptr);
    EXPECT_TRUE(Menu.isEmpty());
    EXPECT_FALSE(Menu.menuAction()->isEnabled());
}

TEST_F(GroupMenus, MoveAccountsOffersGroupsNoneOfTheTickedAccountsIsIn) {
    const QString LiveUSD = QStringLiteral("LiveUSD"), LiveUSD2 = QStringLiteral("LiveUSD2"),
                  LiveEUR = QStringLiteral("LiveEUR");
    struct Case {
        const char* Name;
        QList<std::pair<bool, QString>> Rows;
        QList<int> Expected;
    };
    // A target has to be compatible with the groups of all ticked accounts and be none of them.
    // With LiveUSD and LiveUSD2 ticked only LiveUSD3 remains; with a USD and a EUR account ticked
    // nothing can suit both.
    const Case Cases[] = {
        {"nothing ticked", {{false, LiveUSD}}, {gLiveUSD, gLiveUSD2, gLiveUSD3}},
        {"one group", {{true, LiveUSD}, {true, LiveUSD}}, {gLiveUSD2, gLiveUSD3}},
        {"two compatible groups", {{true, LiveUSD}, {true, LiveUSD2}}, {gLiveUSD3}},
        {"two currencies", {{true, LiveUSD}, {true, LiveEUR}}, {}},
        {"unticked rows do not count", {{true, LiveUSD}, {false, LiveEUR}}, {gLiveUSD2, gLiveUSD3}},
        {"unknown groups do not count",
         {{true, LiveUSD}, {true, QStringLiteral("Gone")}},
         {gLiveUSD2, gLiveUSD3}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        FillGrid(C.Rows);
        BuildMoveAccountsToGroupMenu(&Menu, M.Data, false, false, &Grid, QStringLiteral("USD"), nullptr);
        EXPECT_EQ(Tags(Menu), C.Expected);
        EXPECT_EQ(Menu.menuAction()->isEnabled(), !C.Expected.isEmpty());
    }
    // A grid without a "Group" column ticks nothing.
    BuildMoveAccountsToGroupMenu(&Menu, M.Data, false, false, nullptr, QStringLiteral("USD"), nullptr);
    // Passing no grid gives the same offer as a grid with nothing ticked.
    EXPECT_EQ(Tags(Menu), (QList<int>{gLiveUSD, gLiveUSD2, gLiveUSD3}));
}

TEST_F(GroupMenus, GroupingMenuTicksTheOrderInForce) {
    const TRiskDeskSymbolsGroupByOrder Grouping{gbSymbol, gbOptionType, gbPeriod};
    const QString EditText = RiskDeskGroupingText(Grouping);
    EXPECT_EQ(EditText, QStringLiteral("Symbol - Type - Option period"));

    QList<QAction*> Clicked;
    for (int Round = 0; Round < 2; ++Round) // a rebuild replaces the menu, leaving nothing behind
        BuildRiskDeskGroupingMenu(&Menu, EditText, [&](QAction* A) { Clicked << A; });
    // Three submenus on the first level and two under each of them make 3 + 6. Submenus left over
    // from the first round would raise the count, since findChildren searches all levels.
    EXPECT_EQ(Menu.findChildren<QMenu*>().size(), 3 + 6);

    QStringList Orders, Ticked;
    for (QAction* First : Menu.actions()) {
        ASSERT_TRUE(First->menu());
        for (QAction* Second : First->menu()->actions()) {
            ASSERT_TRUE(Second->menu());
            // Once two keys are chosen, a single one remains for the third level, which gives 3 *
            // 2 * 1 = 6 orders.
            ASSERT_EQ(Second->menu()->actions().size(), 1);
            QAction* Third = Second->menu()->actions()[0];
            EXPECT_FALSE(Third->menu());
            const QString Path = GetGroupingPathText(Third, &Menu);
            Orders << Path;
            if (Third->isChecked()) {
                Ticked << Path;
                // The tick of a leaf is repeated on both of its parents, so the order in force can
                // be followed from the top level.
                EXPECT_TRUE(Second->isChecked());
                EXPECT_TRUE(First->isChecked());
            }
        }
    }
    EXPECT_EQ(Orders, (QStringList{QStringLiteral("Type - Symbol - Option period"),
                                   QStringLiteral("Type - Option period - Symbol"),
                                   QStringLiteral("Symbol - Type - Option period"),
                                   QStringLiteral("Symbol - Option period - Type"),
                                   QStringLiteral("Option period - Type - Symbol"),
                                   QStringLiteral("Option period - Symbol - Type")}));
    EXPECT_EQ(Ticked, QStringList{EditText});
    int CheckedFirst = 0;
    for (QAction* First : Menu.actions())
        CheckedFirst += First->isChecked() ? 1 : 0;
    EXPECT_EQ(CheckedFirst, 1);

    // The path is Option period, then Symbol, then Type. The leaf's tag names its own key only;
    // the full order comes from GetGroupingPathText.
    QAction* Last = Menu.actions()[2]->menu()->actions()[1]->menu()->actions()[0];
    Last->trigger();
    ASSERT_EQ(Clicked.size(), 1);
    EXPECT_EQ(Clicked[0]->property("Tag").toInt(), int(gbOptionType));
    SavePng(Menu.actions()[1]->menu(), QStringLiteral("grouping-menu-symbol"));
}

TEST_F(GroupMenus, GroupingKeysAndTheirCaptions) {
    struct Case {
        QString Text;
        int Key;
    };
    // A caption has to match as a whole: "period" is just a part of one and gives 0, as does an
    // empty text.
    const Case Cases[] = {{cWCTOperationOperationType, gbOptionType},
                          {cWCTClientsPositionsSymbol, gbSymbol},
                          {cRDOptionPeriod, gbPeriod},
                          {QStringLiteral("period"), 0},
                          {QString(), 0}};
    for (const Case& C : Cases)
        EXPECT_EQ(GroupingKeyFromText(C.Text), C.Key) << C.Text.toStdString();
    // Key to caption and back has to return the same key, because the order in force is passed to
    // the menu as text.
    for (TRiskDeskSymbolsGroupBy K : {gbOptionType, gbSymbol, gbPeriod})
        EXPECT_EQ(GroupingKeyFromText(GroupingKeyText(K)), int(K));
}

} // namespace
