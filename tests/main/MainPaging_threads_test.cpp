// The main window's local paging and background sort: the account grid shows one page of the
// sorted accounts, the page bar follows, a column head click re-sorts the page in view, and
// closing the window while a sort waits for the main thread ends cleanly.

#include "ClientLayer/Captions.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "grids/SortThread.h"
#include "grids/mrPaginator.h"
#include "main/parts/MainPaging.h"
#include "main/Main_fixture.h"
#include "main/pages/AccountPages.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include <thread>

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

QVector<qint64> IDRange(int First, int Last) {
    QVector<qint64> R;
    for (int ID = First; ID <= Last; ++ID)
        R << ID;
    return R;
}

} // namespace

class MainPagingTest : public MainWindowTest {
protected:
    void OpenTradeTab(int Accounts) {
        Create();
        Main->StartTimerTimer();
        FillTradeTab(*Main, Accounts);
        QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                          Main->BookmarksTabSet->tabRect(2).center());
    }
    // The refresh timer runs and the sort thread's page reaches the grid.
    bool RebuildAndWait(const QVector<qint64>& Keys) {
        Clock->Advance(2000);
        return PumpUntil([&] { return Main->AccountPages->TradeGrid->RowKeys() == Keys; }, std::chrono::seconds(5));
    }
};

TEST_F(MainPagingTest, TheTradeGridShowsOnePageAndThePageBarFollows) {
    OpenTradeTab(120);
    TStringGrid* Grid = Main->AccountPages->TradeGrid;
    ASSERT_TRUE(RebuildAndWait(IDRange(1001, 1050))) << Grid->RowKeys().size();
    EXPECT_EQ(Grid->RowCount(), 51);
    EXPECT_EQ(Main->Paging->PaginationControl->PageCount(), 3);
    EXPECT_EQ(Main->Paging->PaginationControl->CurrentPage(), 1);
    EXPECT_EQ(Main->AccountsCountText(), cSPAccounts + QStringLiteral(": 120"));
    EXPECT_EQ(Main->Paging->Paginator()->GetPageCount(sTrade), 3);
    SavePicture(Main.get(), QStringLiteral("paging-trade-page-1"));

    // The page bar's last page: the 20 remaining accounts.
    Main->Paging->PaginationControl->SetCurrentPage(3);
    Main->Paging->PaginationControl->OnPageChanged(Main->Paging->PaginationControl);
    ASSERT_TRUE(PumpUntil([&] { return Grid->RowKeys() == IDRange(1101, 1120); }));
    EXPECT_EQ(Main->Paging->Paginator()->GetRowOnPageCount(sTrade), 20);
    SavePicture(Main.get(), QStringLiteral("paging-trade-page-3"));

    // Fewer accounts than the page bar's page: the bar and the page come back into range.
    for (int ID = 1051; ID <= 1120; ++ID)
        Main->Session().Data->MainFilter()->Delete(ID);
    Main->Session().RefreshOrAddQueueGrid(sTrade);
    Clock->Advance(2000);
    ASSERT_TRUE(PumpUntil([&] { return Main->Paging->PaginationControl->PageCount() == 1; }));
    EXPECT_EQ(Main->Paging->Paginator()->Pagination(sTrade)->CurrentPage, 1);
}

TEST_F(MainPagingTest, AColumnHeadClickReSortsThePageInView) {
    OpenTradeTab(120);
    TStringGrid* Grid = Main->AccountPages->TradeGrid;
    ASSERT_TRUE(RebuildAndWait(IDRange(1001, 1050)));
    // Turn to page 2 first: the click must still sort, not keep the last order.
    Main->Paging->Paginator()->GoToPage(sTrade, 2);
    ASSERT_TRUE(PumpUntil([&] { return Grid->RowKeys() == IDRange(1051, 1100); }));

    const QPoint Head = Grid->CellRect(cNameCol, 0).center();
    QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, Head);
    Clock->Advance(2000);
    const TSortStatusGrid& Status = Main->Paging->Paginator()->Pagination(sTrade)->SortStatus;
    EXPECT_EQ(Status.ColNumberBefore, cNameCol);
    EXPECT_FALSE(Status.FieldNameSort.isEmpty());
    // Names run opposite to numbers: by name ascending page 2 holds 1070 down to 1021, by name
    // descending 1051 up to 1100.
    QVector<qint64> ByNameAscending;
    for (int ID = 1070; ID >= 1021; --ID)
        ByNameAscending << ID;
    const QVector<qint64> ByNameDescending = IDRange(1051, 1100);
    const bool Ascending = Grid->SortSettings.Direction == sdAscending;
    ASSERT_TRUE(PumpUntil([&] { return Grid->RowKeys() == (Ascending ? ByNameAscending : ByNameDescending); },
                          std::chrono::seconds(5)))
        << "first row " << (Grid->RowKeys().isEmpty() ? -1 : Grid->RowKeys().first()) << " last "
        << (Grid->RowKeys().isEmpty() ? -1 : Grid->RowKeys().last()) << " asc " << Ascending << " field "
        << Status.FieldNameSort.toStdString() << " count " << Status.SortsCount;
    EXPECT_EQ(Main->Paging->Paginator()->Pagination(sTrade)->CurrentPage, 2);
    EXPECT_TRUE(PumpUntil([&] { return Main->Paging->SortManager()->IsAutomaticSort(); }))
        << "set back after the sort";
    SavePicture(Main.get(), QStringLiteral("paging-trade-sorted-by-name"));

    // The second click on the same head turns the order round.
    QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, Head);
    Clock->Advance(2000);
    EXPECT_EQ(Grid->SortSettings.Direction == sdAscending, !Ascending);
    ASSERT_TRUE(PumpUntil([&] { return Grid->RowKeys() == (Ascending ? ByNameDescending : ByNameAscending); },
                          std::chrono::seconds(5)));
}

TEST_F(MainPagingTest, ClosingWhileASortWaitsForTheMainThreadEndsInOrder) {
    OpenTradeTab(20000);
    // A user's sort shows the busy indicator first: the thread then waits for the main thread,
    // which is closing instead.
    Main->Paging->UpdateAutomaticSort(false);
    Main->Session().RefreshGrid(sTrade);
    QElapsedTimer T;
    T.start();
    while (Main->Paging->SortManager()->IsSortFinished() && T.elapsed() < 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(Main->Paging->SortManager()->IsSortFinished()) << "the sort did not start";
    T.restart();
    Main->close();
    Main.reset();
    EXPECT_LT(T.elapsed(), 5000);
    // The sort thread is joined before the link and the model go.
    const qsizetype Join = Trace.indexOf(QStringLiteral("JoinWorkers"));
    ASSERT_GE(Join, 0) << Trace.join(QLatin1Char(' ')).toStdString();
    EXPECT_LT(Join, Trace.indexOf(QStringLiteral("FreeLink")));
    EXPECT_LT(Trace.indexOf(QStringLiteral("FreeLink")), Trace.indexOf(QStringLiteral("FreeModel")));
}
