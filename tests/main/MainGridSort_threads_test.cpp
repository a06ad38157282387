// A column sort of an account grid as the manager sees it: the grid is usable at once (the busy
// indicator's lock gives every control back its state), the head shows the arrow of the first
// click's direction, and the view shows the first row, not the rows the sort moved far down.

#include "ClientLayer/Captions.h"
#include "grids/SortThread.h"
#include "grids/mrPaginator.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainStatusBar.h"
#include "main/Main_fixture.h"
#include "main/pages/AccountPages.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <map>

namespace {

constexpr int cNameCol = 2;

// The trade tab with a head of number, name and group, and Count accounts (IDs 1001 ..) in one
// group, named so that name order is the reverse of number order.
void FillTradeTab(TMainForm& Main, int Count) {
    TStringGrid* Grid = Main.AccountPages->TradeGrid;
    const QStringList Head = {QString(), cWCTOperationNumberOperation, cWCTAccountListFormFIO, cMGroup};
    Grid->SetAllColCount(int(Head.size()));
    for (int I = 0; I < Head.size(); ++I)
        Grid->SetCells(I, 0, Head[I]);
    Grid->SetObjects(cNameCol, 0, 43); // the name column's id: sorted by "FIO"
    auto* Group = new Structure::TGroup;
    Group->ID = 1;
    Group->Name = QStringLiteral("Real");
    Main.Session().Data->Groups()->Add(Group);
    for (int I = 0; I < Count; ++I) {
        Structure::TTrader* T = Main.Session().Data->MainFilter()->AddTrader(1001 + I);
        T->Surname = QStringLiteral("Client %1").arg(Count - I, 6, 10, QLatin1Char('0'));
        T->Group = Group;
    }
}

// Every widget of the window and whether it can be used.
std::map<QWidget*, bool> EnabledStates(QWidget* Window) {
    std::map<QWidget*, bool> States;
    for (QWidget* W : Window->findChildren<QWidget*>())
        States[W] = W->isEnabled();
    return States;
}

} // namespace

class MainGridSortTest : public MainWindowTest {};

TEST_F(MainGridSortTest, AHeadClickSortLeavesTheGridUsableWithItsArrowAndTheFirstRowInView) {
    Create();
    Main->StartTimerTimer();
    FillTradeTab(*Main, 120);
    Main->show();
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(2).center());
    TStringGrid* Grid = Main->AccountPages->TradeGrid;
    Clock->Advance(2000);
    ASSERT_TRUE(PumpUntil([&] { return Grid->RowKeys().size() == 50 && Grid->RowKeys().first() == 1001; }));
    const std::map<QWidget*, bool> Before = EnabledStates(Main.get());
    Grid->verticalScrollBar()->setValue(Grid->verticalScrollBar()->maximum());
    ASSERT_GT(Grid->TopRow(), 1);

    // The first click sorts by name descending: 1001 (the last name) comes first.
    QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, Grid->CellRect(cNameCol, 0).center());
    Clock->Advance(2000);
    ASSERT_TRUE(PumpUntil([&] {
        return Main->Paging->SortManager()->IsAutomaticSort() && !Grid->RowKeys().isEmpty() &&
               Grid->RowKeys().first() == 1001 && !Main->StatusBar->LockMainContent();
    }));
    Pump(100);
    EXPECT_EQ(Grid->SortSettings.Column, cNameCol);
    EXPECT_EQ(Grid->SortSettings.Direction, sdDescending);
    EXPECT_FALSE(Grid->SortIndicatorRect(cNameCol).isEmpty()) << "the head shows the sort";
    EXPECT_EQ(Grid->TopRow(), 1) << "row " << Grid->Row() << " chosen " << Grid->selectionModel()->hasSelection()
                                 << " current " << Grid->currentIndex().isValid();
    // Every control is as usable as before the sort, the grid's own parts included.
    EXPECT_TRUE(Grid->isEnabled());
    EXPECT_TRUE(Grid->viewport()->isEnabled());
    EXPECT_TRUE(Grid->horizontalHeader()->viewport()->isEnabled());
    for (const auto& [W, Enabled] : EnabledStates(Main.get())) {
        const auto Old = Before.find(W);
        if (Old != Before.end() && Old->second) {
            EXPECT_TRUE(Enabled) << W->metaObject()->className() << " " << W->objectName().toStdString()
                                 << " in " << (W->parentWidget() ? W->parentWidget()->objectName().toStdString() : "");
        }
    }
    SavePicture(Main.get(), QStringLiteral("grid-sorted-by-name-descending"));

    // The second click: ascending, still usable, the arrow turned.
    QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, Grid->CellRect(cNameCol, 0).center());
    Clock->Advance(2000);
    ASSERT_TRUE(PumpUntil([&] {
        return Main->Paging->SortManager()->IsAutomaticSort() && !Grid->RowKeys().isEmpty() &&
               Grid->RowKeys().first() == 1120 && !Main->StatusBar->LockMainContent();
    }));
    EXPECT_EQ(Grid->SortSettings.Direction, sdAscending);
    EXPECT_TRUE(Grid->viewport()->isEnabled());
    SavePicture(Main.get(), QStringLiteral("grid-sorted-by-name-ascending"));
}
