// The sort thread and the sort manager: local pages in sorted order, page turns in the last
// order, the queue of one, the sort state of column clicks, server pages, parked messages, and
// accounts freed and quotes moving while sorts run.

#include "Grids_fixture.h"

#include "NetworkLayer/unit_Messaging.h"
#include "grids/SortThread.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QSet>

#include <memory>
#include <random>

using namespace Structure;

namespace {

class TSortManagerTest : public ::testing::Test, private TGridsApplication {
protected:
    void SetUp() override {
        Host.TabIndex = 0; // the registration grid is in view
        Host.ActiveTabGrid = sRegistration;
        Grid.SetAllColCount(3);
        Grid.SetRowCount(2);
        // Column ids of the head: number, e-mail, leverage.
        const int IDs[] = {14, 46, 51};
        for (int Col = 0; Col < 3; ++Col)
            Grid.SetObjects(Col, 0, IDs[Col]);
        Host.Grids[sRegistration] = &Grid;
    }

    // Accounts 1..Count; leverage falls with the ID in steps of ten IDs, e-mails rise.
    void AddAccounts(int Count) {
        for (int ID = 1; ID <= Count; ++ID) {
            TTrader* T = Data.MainFilter()->AddTrader(ID);
            T->Leverage = 1000 - ID / 10;
            T->Email = QStringLiteral("user%1@example.org").arg(ID, 6, 10, QLatin1Char('0'));
        }
    }

    std::vector<TTrader*> Accounts() const {
        std::vector<TTrader*> Result;
        for (int I = 0; I < Data.MainFilter()->Count(); ++I)
            Result.push_back(Data.MainFilter()->GetTrader(I));
        return Result;
    }

    // Queues the sort and waits for its fill and finish.
    void SortAndWait(TGridType GridType = sRegistration) {
        const std::size_t Before = Host.Fills.size();
        Manager.AddSort(GridType, Accounts());
        ASSERT_TRUE(PumpUntil([&] { return Host.Fills.size() > Before && Manager.IsAutomaticSort(); }));
        ASSERT_TRUE(PumpUntil([&] { return Manager.IsSortFinished(); }));
    }

    void Sorted(const char* Field, bool IsInc, int Column) {
        TPagination* P = Paginator.Pagination(sRegistration);
        P->SortStatus.FieldNameSort = QString::fromLatin1(Field);
        P->SortStatus.ColNumberBefore = Column;
        Grid.SetSortIndicator(Column, IsInc ? sdAscending : sdDescending);
    }

    static std::vector<int> Range(int From, int To, int Step = 1) {
        std::vector<int> R;
        for (int I = From; Step > 0 ? I <= To : I >= To; I += Step)
            R.push_back(I);
        return R;
    }

    TData Data;
    TStringGrid Grid;
    TRecordingHost Host;
    TPaginator Paginator{&Host};
    TSortManager Manager{&Host, &Paginator};
};

TEST_F(TSortManagerTest, FillsTheLocalPageInSortedOrderAndKeepsThePageCounters) {
    AddAccounts(120);
    Sorted("Email", false, 1);
    SortAndWait();
    ASSERT_EQ(Host.Fills.size(), 1u);
    EXPECT_FALSE(Host.Fills[0].IsServerPage);
    EXPECT_EQ(Host.Fills[0].DataType, dtTraders);
    EXPECT_EQ(Host.Fills[0].IDs, Range(120, 71, -1));
    EXPECT_EQ(Host.AccountsCount, QStringLiteral("Total accounts: 120"));
    EXPECT_EQ(Host.PageBarCount, 3);
    EXPECT_EQ(Grid.RowCount(), 51);
    EXPECT_EQ(Grid.SortSettings.Column, 1);

    // "All" rows per page: one page of every record.
    Host.CountLines = QStringLiteral("All");
    SortAndWait();
    EXPECT_EQ(Host.Fills.back().IDs, Range(120, 1, -1));
    EXPECT_EQ(Host.PageBarCount, 1);
    EXPECT_EQ(Grid.RowCount(), 121);
}

TEST_F(TSortManagerTest, APageTurnShowsTheRowsInTheirLastOrder) {
    AddAccounts(120);
    Sorted("Leverage", true, 2); // ties of ten IDs keep their order
    SortAndWait();
    const std::vector<int> FirstPage = Host.Fills.back().IDs;
    EXPECT_EQ(std::vector<int>(FirstPage.begin(), FirstPage.begin() + 3), (std::vector<int>{120, 110, 111}));

    // The values change, but the page turn does not sort again: page 2 continues the last order.
    for (TTrader* T : Accounts())
        T->Leverage = T->ID();
    Paginator.GoToPage(sRegistration, 2);
    EXPECT_EQ(Host.Calls.back(), QStringLiteral("RefreshGrid sRegistration"));
    SortAndWait();
    const std::vector<int>& SecondPage = Host.Fills.back().IDs;
    ASSERT_EQ(SecondPage.size(), 50u);
    EXPECT_EQ(std::vector<int>(SecondPage.begin(), SecondPage.begin() + 3), (std::vector<int>{79, 60, 61}));
    QSet<int> Shown(FirstPage.begin(), FirstPage.end());
    for (int ID : SecondPage)
        EXPECT_FALSE(Shown.contains(ID)) << ID;
    // The rows are still in the order of that column: its head keeps the arrow.
    EXPECT_EQ(Grid.SortSettings.Column, 2);
    EXPECT_EQ(Grid.SortSettings.Direction, sdAscending);
}

TEST_F(TSortManagerTest, ColumnClicksSortDescendingThenAscendingThenNotAtAll) {
    AddAccounts(30);
    const struct {
        int Column;
        int Indicator;
        std::vector<int> FirstRows;
    } Clicks[] = {
        {1, 1, {30, 29, 28}}, // e-mail, descending
        {1, 1, {1, 2, 3}},    // the same column again: ascending
        {1, -1, {1, 2, 3}},   // third click: no sort, the rows keep their order
        {2, 2, {1, 2, 3}},    // leverage, descending: 1000 for IDs 1 to 9 first
    };
    for (const auto& Click : Clicks) {
        Manager.SaveSort(sRegistration, &Grid, Click.Column);
        SortAndWait();
        EXPECT_EQ(Grid.SortSettings.Column, Click.Indicator) << Click.Column;
        const std::vector<int>& IDs = Host.Fills.back().IDs;
        EXPECT_EQ(std::vector<int>(IDs.begin(), IDs.begin() + 3), Click.FirstRows) << Click.Column;
        EXPECT_EQ(Host.Calls.filter(QStringLiteral("ServerPaginatorSort")).back(),
                  QStringLiteral("ServerPaginatorSort %1").arg(Click.Column));
    }
}

TEST_F(TSortManagerTest, OnlyOneRequestWaitsBehindTheRunningOneAndADroppedOneIsQueuedAgain) {
    AddAccounts(10);
    Sorted("Email", true, 1);
    int Dropped = -1;
    Host.OnFill = [&](const TSortedRows&) {
        if (Host.Fills.empty()) {
            // The first request fills: the next one waits, the one after it is dropped.
            Data.MainFilter()->AddTrader(11)->Email = QStringLiteral("a@example.org");
            Manager.AddSort(sRegistration, Accounts());
            Data.MainFilter()->AddTrader(12)->Email = QStringLiteral("b@example.org");
            Manager.AddSort(sRegistration, Accounts());
            Dropped = 0;
        }
    };
    Manager.AddSort(sRegistration, Accounts());
    ASSERT_TRUE(PumpUntil([&] { return Host.Fills.size() == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return Manager.IsSortFinished(); }));
    EXPECT_EQ(Dropped, 0);
    EXPECT_EQ(Host.Fills[1].IDs.size(), 11u);
    EXPECT_EQ(Host.Fills[1].IDs.front(), 11);
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Host.Fills.size(), 2u);
    // Account 12 is not lost: the dropped request's grid is queued for the next refresh tick.
    EXPECT_EQ(Host.Calls.filter(QStringLiteral("RefreshOrAddQueueGrid sRegistration")).size(), 1)
        << Host.Calls.join(QLatin1Char(',')).toStdString();
}

TEST_F(TSortManagerTest, AHeadClickDuringATimersSortKeepsItsBusyIndicatorAndShowsTheFirstRow) {
    AddAccounts(60);
    Host.CountLines = QStringLiteral("All");
    Grid.resize(300, 120);
    Grid.show();
    Host.OnFill = [&](const TSortedRows& Rows) {
        QVector<qint64> Keys(Rows.IDs.begin(), Rows.IDs.end());
        Grid.SetRowKeys(Keys);
        if (Host.Fills.empty()) {
            // The manager clicks a head while the timer's sort fills: its request waits.
            Grid.verticalScrollBar()->setValue(Grid.verticalScrollBar()->maximum());
            Manager.SaveSort(sRegistration, &Grid, 1);
            Manager.Clear();
            Manager.SetIsAutomaticSort(false);
            Manager.AddSort(sRegistration, Accounts());
        }
    };
    Grid.SetRowSource([](qint64 Key, int, QVector<TGridCell>& Cells) { Cells[1].Text = QString::number(Key); });
    Manager.AddSort(sRegistration, Accounts());
    ASSERT_TRUE(PumpUntil([&] { return Host.Fills.size() == 2 && Manager.IsAutomaticSort(); }));
    ASSERT_TRUE(PumpUntil([&] { return Manager.IsSortFinished(); }));
    EXPECT_EQ(Host.Calls.filter(QStringLiteral("ShowSortPreloader")).size(), 1) << Host.Calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Host.Fills[1].IDs.front(), 60) << "by e-mail, descending";
    EXPECT_EQ(Grid.TopRow(), 1) << "the sorted rows show from the first";
}

TEST_F(TSortManagerTest, ClearDropsTheWaitingRequest) {
    AddAccounts(5);
    Host.OnFill = [&](const TSortedRows&) {
        if (Host.Fills.empty()) {
            Manager.AddSort(sRegistration, Accounts());
            Manager.Clear();
        }
    };
    SortAndWait();
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Host.Fills.size(), 1u);
}

TEST_F(TSortManagerTest, ServerPagesAreWrittenWholeAndUnsorted) {
    Host.IsLocalPagination = false;
    AddAccounts(80);
    Sorted("Email", false, 1);
    SortAndWait(sTrade);
    ASSERT_EQ(Host.Fills.size(), 1u);
    EXPECT_TRUE(Host.Fills[0].IsServerPage);
    EXPECT_EQ(Host.Fills[0].GridType, sTrade);
    EXPECT_EQ(Host.Fills[0].IDs, Range(1, 80));
    EXPECT_TRUE(IsSortOnClient(sSymbols, false));
    EXPECT_FALSE(IsSortOnClient(sCoveragePositions, false));
}

TEST_F(TSortManagerTest, MessagesParkedDuringASortAreReplayedOnceInOrderAfterTheFill) {
    AddAccounts(20);
    Sorted("Email", true, 1);
    TBaseMessage Deleted(54), Page(140), Late(55);
    // A sort the user asked for shows the busy indicator first, on the main thread, while the
    // sort counts as running: messages arriving then are parked.
    Manager.SetIsAutomaticSort(false);
    bool FinishedWhileShowing = true;
    Host.OnShowPreloader = [&] {
        FinishedWhileShowing = Manager.IsSortFinished();
        EXPECT_FALSE(Manager.IsSortFinished(Deleted));
        EXPECT_FALSE(Manager.IsSortFinished(Page));
    };
    // After the sort, before the replay: a new message queues behind the parked ones.
    Host.OnFill = [&](const TSortedRows&) { EXPECT_FALSE(Manager.IsSortFinished(Late)); };
    SortAndWait();
    EXPECT_FALSE(FinishedWhileShowing);
    EXPECT_EQ(Manager.ParkedCount(), 0u);
    const QStringList Expected{QStringLiteral("ShowSortPreloader"), QStringLiteral("Fill sRegistration 20"),
                               QStringLiteral("HidePreloader"),     QStringLiteral("Replay 54"),
                               QStringLiteral("Replay 140"),        QStringLiteral("Replay 55")};
    EXPECT_EQ(Host.Calls.mid(Host.Calls.size() - Expected.size()), Expected);

    // The next message goes straight through, and nothing is replayed twice.
    EXPECT_TRUE(Manager.IsSortFinished(Late));
    Host.OnFill = nullptr;
    Host.OnShowPreloader = nullptr;
    SortAndWait();
    EXPECT_EQ(Host.Calls.filter(QStringLiteral("Replay")).size(), 3);
}

TEST_F(TSortManagerTest, ANonAutomaticSortOfNoRowsShowsNoBusyIndicator) {
    Manager.SetIsAutomaticSort(false);
    SortAndWait();
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("ShowSortPreloader")));
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("HidePreloader")));
    EXPECT_TRUE(Manager.IsAutomaticSort());
    EXPECT_TRUE(Host.Fills.back().IDs.empty());
}

// Accounts are freed and quotes move on the main thread while the sort thread sorts their keys:
// the thread never reads a model object, and a fill writes only accounts that still exist.
TEST_F(TSortManagerTest, AccountsFreedAndQuotesMovingWhileSortsRun) {
    auto* Symbol = new TSymbol;
    Symbol->SetSymbolName(QStringLiteral("EURUSD"));
    Symbol->SetDigits(5);
    Symbol->SetBid(1.1);
    Symbol->SetAsk(1.1002);
    Data.Symbols()->Add(Symbol);
    AddAccounts(3000);
    int PositionID = 1;
    for (TTrader* T : Accounts()) {
        auto* P = new TPosition(PositionID++);
        P->Client = T;
        P->Symbol = Symbol;
        P->PositionType = T->ID() % 2 ? 104 : 105;
        P->Volume = 0.01 * (T->ID() % 17 + 1);
        P->OpenPrice = 1.1;
        P->OpenContractSize = 100000;
        T->Positions->IsPositionAdded(P);
    }
    Host.CountLines = QStringLiteral("All");
    QSet<int> Freed;
    int Written = 0;
    Host.OnFill = [&](const TSortedRows& Rows) {
        for (int ID : Rows.IDs) {
            TTrader* T = Data.MainFilter()->GetTraderByID(ID);
            if (!T) {
                EXPECT_TRUE(Freed.contains(ID)) << ID;
                continue;
            }
            Written += T->Email.isEmpty() ? 0 : 1;
        }
    };
    std::mt19937 Random(7);
    const char* Fields[] = {"Equity", "Email", "Leverage", "OnlineStatus"};
    int Requests = 0;
    for (int Round = 0; Round < 60; ++Round) {
        Sorted(Fields[Round % 4], Round % 2 == 0, 1);
        Manager.AddSort(sRegistration, Accounts());
        ++Requests;
        // While that sort waits or runs: free some accounts and move the price.
        for (int I = 0; I < 20; ++I) {
            const int ID = int(Random() % 3000) + 1;
            if (!Freed.contains(ID)) {
                Data.Filters()->DeleteTrader(ID);
                Freed.insert(ID);
            }
        }
        const double Bid = 1.1 + double(Random() % 1000) / 100000.0;
        Symbol->SetBid(Bid);
        Symbol->SetAsk(Bid + 0.0002);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(PumpUntil([&] { return Manager.IsSortFinished() && Manager.IsAutomaticSort(); }));
    PumpUntil([] { return false; }, 300);
    EXPECT_GE(int(Host.Fills.size()), 1);
    EXPECT_LE(int(Host.Fills.size()), Requests);
    EXPECT_GT(Written, 0);
}

} // namespace
