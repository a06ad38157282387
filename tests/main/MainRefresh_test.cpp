// The refresh engine of the main window: codes to grid types, the queue and its timer, the grids
// in view, and the account grids filled from the model.

#include "ClientLayer/Captions.h"
#include "grids/AccountGridFill.h"
#include "grids/SortThread.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/Main_fixture.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AccountPages.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>

namespace {

QStringList Names(const QList<TGridType>& Types) {
    QStringList R;
    for (const TGridType T : Types)
        R << GridTypeName(T);
    return R;
}

// The grid types rebuilt since the counts were cleared, by name.
QStringList Rebuilt(QHash<TGridType, int>& Counts) {
    QStringList R;
    for (auto It = Counts.cbegin(); It != Counts.cend(); ++It)
        R << QStringLiteral("%1 x%2").arg(GridTypeName(It.key())).arg(It.value());
    R.sort();
    Counts.clear();
    return R;
}

} // namespace

TEST_F(MainWindowTest, MessageCodesQueueTheirGridTypesOnceEachInOrder) {
    Create();
    struct TCase {
        int Code;
        QList<TGridType> Queued;
    } Cases[] = {
        {3, {sMonitor}},
        {1086, {sBrokers}},
        {16, {sTrade, sPositions, sCoverage, sHedgeSymbols, sCoveragePositions}},
        {33,
         {sRegistration, sTrade, sCoverage, sPositions, sHedgeAssets, sOnline, sCoverageHedgePositions,
          sCoveragePositions}},
        {56, {sReportAccount}},
        {1097, {sHedgeAssets, sCoverageHedgePositions}},
        {121, {}}, // the risk-desk deals page is not chosen
        {999, {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Code);
        Main->Refresh->ClearQueuedGrids();
        Main->Session().RefreshOnMessage(C.Code);
        EXPECT_EQ(Names(Main->Refresh->QueuedGrids()), Names(C.Queued));
    }
    EXPECT_TRUE(Main->Session().IsAccountReportsLoaded);

    // A type queued again moves to the end.
    Main->Refresh->ClearQueuedGrids();
    Main->Session().RefreshOrAddQueueGrid(sTrade);
    Main->Session().RefreshOrAddQueueGrid(sOnline);
    Main->Session().RefreshOrAddQueueGrid(sTrade);
    EXPECT_EQ(Names(Main->Refresh->QueuedGrids()), Names({sOnline, sTrade}));

    // Closed operations while the reports tab shows the account report only mark the data loaded.
    Main->SetActiveTab(3);
    Main->SubPageBars->SubPageButton(QStringLiteral("ReportTradeButtonPnl"))->Tag = 0;
    Main->SubPageBars->SubPageButton(QStringLiteral("ReportAccountButtonPnl"))->Tag = 1;
    Main->Refresh->ClearQueuedGrids();
    Main->Session().IsReportTradeLoaded = false;
    Main->Session().RefreshOnMessage(10);
    EXPECT_TRUE(Main->Session().IsReportTradeLoaded);
    EXPECT_TRUE(Main->Refresh->QueuedGrids().isEmpty());
    Main->SubPageBars->SubPageButton(QStringLiteral("ReportAccountButtonPnl"))->Tag = 0;
    Main->SubPageBars->SubPageButton(QStringLiteral("ReportTradeButtonPnl"))->Tag = 1;
    Main->Session().RefreshOnMessage(10);
    EXPECT_EQ(Names(Main->Refresh->QueuedGrids()), Names({sReportTrade}));
}

TEST_F(MainWindowTest, TheTimerRebuildsTheGridsInViewAtMostOnceIn1001Ms) {
    Create();
    Main->SetActiveTab(0);
    Main->Refresh->ClearQueuedGrids();
    Main->Refresh->RebuildCounts.clear();
    // Registration is in view, the trade grid is not, report grids always are.
    Main->Session().RefreshOrAddQueueGrid(sTrade);
    Main->Session().RefreshOrAddQueueGrid(sRegistration);
    Main->Session().RefreshOrAddQueueGrid(sReportAccount);
    Clock->Advance(Main->Refresh->cCheckGridRefreshMs);
    EXPECT_EQ(Rebuilt(Main->Refresh->RebuildCounts), QStringList({"sRegistration x1", "sReportAccount x1"}));
    EXPECT_TRUE(Main->Refresh->QueuedGrids().isEmpty());

    // The next tick is 1000 ms later: too early, the grid waits for the tick after.
    Main->Session().RefreshOrAddQueueGrid(sRegistration);
    Clock->Advance(1000);
    EXPECT_TRUE(Rebuilt(Main->Refresh->RebuildCounts).isEmpty());
    EXPECT_EQ(Names(Main->Refresh->QueuedGrids()), Names({sRegistration}));
    Clock->Advance(1000);
    EXPECT_EQ(Rebuilt(Main->Refresh->RebuildCounts), QStringList({"sRegistration x1"}));
}

TEST_F(MainWindowTest, QueuedGridsWaitWhileAFilterListIsOpenOrAPageLoads) {
    Create();
    Main->SetActiveTab(1);
    bool Loading = false;
    Main->Refresh->IsServerPageLoading = [&Loading] { return Loading; };
    struct TCase {
        const char* Hold;
        std::function<void(bool)> Set;
    } Cases[] = {
        {"filter list",
         [this](bool On) {
             On ? Main->Refresh->EnterStopRefreshGrid() : Main->Refresh->ExitStopRefreshGrid();
         }},
        {"page load", [&Loading](bool On) { Loading = On; }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Hold);
        // The last case's sort is taken first: a rebuild behind a waiting sort is queued again.
        ASSERT_TRUE(PumpUntil([&] { return Main->Paging->SortManager()->IsIdle(); }));
        Main->Refresh->ClearQueuedGrids();
        Main->Refresh->RebuildCounts.clear();
        C.Set(true);
        Main->Session().RefreshOnMessage(24); // online accounts
        Clock->Advance(3000);
        EXPECT_TRUE(Rebuilt(Main->Refresh->RebuildCounts).isEmpty());
        EXPECT_EQ(Names(Main->Refresh->QueuedGrids()), Names({sOnline}));
        C.Set(false);
        Clock->Advance(1000);
        EXPECT_EQ(Rebuilt(Main->Refresh->RebuildCounts), QStringList({"sOnline x1"}));
        EXPECT_TRUE(Main->Refresh->QueuedGrids().isEmpty());
    }
}

TEST_F(MainWindowTest, TheTradeGridShowsTheModelsAccountsWithAGroup) {
    Create();
    Main->StartTimerTimer();
    TStringGrid* Grid = Main->AccountPages->TradeGrid;
    const QStringList Head = {QString(), cWCTOperationNumberOperation,   cWCTAccountListFormFIO,
                              cMGroup,   cWCTOperationDepositInputMoney, cWCTAccountListFormEquity};
    Grid->SetAllColCount(int(Head.size()));
    for (int I = 0; I < Head.size(); ++I)
        Grid->SetCells(I, 0, Head[I]);
    auto* Group = new Structure::TGroup;
    Group->ID = 1;
    Group->Name = QStringLiteral("Real");
    Main->Session().Data->Groups()->Add(Group);
    for (int ID : {501, 502, 503}) {
        Structure::TTrader* T = Main->Session().Data->MainFilter()->AddTrader(ID);
        T->Surname = QStringLiteral("Client %1").arg(ID);
        T->CurrentSums.SumInput = ID * 10;
        if (ID != 502)
            T->Group = Group;
    }
    Main->AccountPages->StateCheckBoxTradeAccounts.insert(503, true);
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(2).center());
    Clock->Advance(2000);
    // The sort thread hands the page back through the event loop.
    ASSERT_TRUE(PumpUntil([&] { return Grid->RowKeys().size() == 2; }));
    EXPECT_EQ(Grid->RowKeys(), (QVector<qint64>{501, 503}));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("Client 501"));
    EXPECT_TRUE(Grid->GetCheckBoxState(0, 2));
    EXPECT_EQ(Main->AccountsCountText(), cSPAccounts + QStringLiteral(": 2"));
    SavePicture(Main.get(), QStringLiteral("refresh-trade-grid"));
}
