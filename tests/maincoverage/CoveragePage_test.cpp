// The coverage pages against the demo peer, under local and under server paging: the accounts,
// coverage positions and positions grids checked against the model, the status-bar totals equal to
// the sums over the model (or the server's page totals), the profit shown as money or points, a
// hedge strategy changed through the popup, filters that keep the chosen account, and the positions
// popup rebuilt at every opening.

#include "main/parts/MainConnection.h"
#include "main/parts/MainStatusBar.h"
#include "main/Main_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/Connections.h"
#include "grids/AccountGridFill.h"
#include "grids/CoverageGridFill.h"
#include "grids/GridDataSelection.h"
#include "grids/GridIndexes.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "main/pages/CoveragePage.h"
#include "main/parts/FilterComboBox.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/SubPageBars.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "testpeer/lib/DemoPeer.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <mutex>

using namespace Structure;

namespace {

enum : int { cpAccounts = 0, cpSymbols = 1, cpHedgePositions = 2, cpPositions = 3 };
// "All operations" of the report periods.
constexpr int cAllOperations = 4;

class CoveragePageTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    CoveragePageTest() {
        SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
            std::lock_guard Hold(FLogLock);
            FLog << Caption + QStringLiteral(": ") + Text;
        });
    }
    ~CoveragePageTest() override {
        Main.reset();
        if (Peer)
            Peer->Stop();
    }

    bool LocalPaging() const { return GetParam(); }

    // The first account has no coverage, the others market coverage; the second also holds a
    // pending order beside its positions.
    bool LoginToDemo() {
        TDemoOptions Options;
        Options.Seed = 7;
        Options.Accounts = 120;
        Options.PositionsPerAccount = 2;
        Peer = std::make_unique<TDemoPeer>(Options);
        Peer->WithData([this](TDemoDataSet& D) {
            for (TDemoAccount& A : D.Accounts)
                A.HedgeStrategyID = 2;
            TDemoAccount& First = D.Accounts.front();
            First.HedgeStrategyID = 1;
            First.Leverage = 200;
            First.Comment = QStringLiteral("keep me");
            First.TradeWithRobots = 1;
            First.ShowBonuses = true;
            FirstID = First.ID;
            FirstGroupID = First.GroupID;
            TDemoAccount& Second = D.Accounts[1];
            const TDemoSymbol Euro = *D.FindSymbol(QStringLiteral("EURUSD"));
            TDemoOrder O;
            O.Symbol = Euro.Name;
            O.Kind = 100;
            O.Volume = 0.7;
            O.Price = Euro.Ask - 0.0100;
            O.OpenDate = D.StartTime() - 0.5;
            D.AddOrder(Second, O);
            if (ExtraData)
                ExtraData(D);
            return 0;
        });
        Peer->SetQuoteInterval(3600 * 1000);
        const int Port = Peer->Start();
        Create();
        Main->StartTimerTimer();
        Main->Session().LocalPagination = LocalPaging();
        Main->show();
        QApplication::setActiveWindow(Main.get());
        if (!ConnectToPeer(Port))
            return false;
        TConnectingSettings& Settings = Main->Session().Connections()->CurrentConnectingSettings;
        Settings.ManagerID = TDemoDataSet::cSuperManager;
        Settings.Password = TDemoDataSet::cPassword;
        Main->LinkState->OnConnectToServer();
        if (!LocalPaging())
            return PumpUntil(
                [&] {
                    return Main->Session().IsPaginationLoaded &&
                           !Main->Paging->ServerPaging()->IsDataLoading();
                },
                std::chrono::seconds(30));
        const int Accounts = Peer->WithData([](TDemoDataSet& D) { return int(D.Accounts.size()); });
        return PumpUntil(
            [&] {
                return Main->Session().IsOnlineServerStatus() &&
                       Main->Session().Data->MainFilter()->Count() >= Accounts;
            },
            std::chrono::seconds(30));
    }

    // Moves the clock past the refresh gap until Done.
    bool Rebuild(const std::function<bool()>& Done) {
        for (int Tick = 0; Tick < 100; ++Tick) {
            Clock->Advance(1100);
            if (PumpUntil(Done, std::chrono::milliseconds(100)))
                return true;
        }
        return false;
    }

    // Shows the risk-management tab and the page of that button.
    bool ShowPage(int Page, TStringGrid* Grid) {
        QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                          Main->BookmarksTabSet->tabRect(5).center());
        // The page of the tab's first page (the accounts) is on its way: the window takes no click
        // until it is in and shown.
        if (!Rebuild([&] {
                return !Main->Paging->ServerPaging()->IsDataLoading() &&
                       !Main->StatusBar->LockMainContent() &&
                       !Main->CoveragePage->CoverageGrd()->RowKeys().isEmpty();
            })) {
            ADD_FAILURE() << "the first page did not come";
            return false;
        }
        // The positions of every day, not only today's.
        if (Page == cpPositions) {
            TFilterComboBox* Period = Main->CoveragePage->CoveragePositionsDataCmb;
            Period->setCurrentIndex(cAllOperations);
            Q_EMIT Period->activated(cAllOperations);
        }
        QTest::mouseClick(Main->SubPageBars->CoveragePages[Page].Button, Qt::LeftButton);
        if (!Rebuild([&] { return Grid->RowKeys().size() > 0; })) {
            std::lock_guard Hold(FLogLock);
            ADD_FAILURE() << "page " << Page << " shows no rows; log:\n"
                          << FLog.join(QLatin1Char('\n')).toStdString();
            return false;
        }
        return true;
    }

    TCoveragePage& Page() { return *Main->CoveragePage; }

    // The third account trades in lots and holds three coverage positions in EURUSD; its ID.
    static int CoverThirdAccount(TDemoDataSet& D) {
        TDemoAccount& A = D.Accounts[2];
        for (const TDemoGroup& G : D.Groups)
            if (!G.TradingInMoney && G.Name.startsWith(QStringLiteral("Real"))) {
                A.GroupID = G.ID;
                break;
            }
        const TDemoSymbol Euro = *D.FindSymbol(QStringLiteral("EURUSD"));
        for (int K = 0; K < 3; ++K) {
            TDemoCoverage C;
            C.ID = D.NextID();
            C.AccountID = A.ID;
            C.Symbol = Euro.Name;
            C.Side = K == 1 ? QStringLiteral("Sell") : QStringLiteral("Buy");
            C.Volume = 0.5 + K;
            C.OpenPrice = Euro.Bid + (K - 1) * 0.01;
            C.OpenDate = D.StartTime() - 1;
            C.IDInMT = QStringLiteral("MT%1").arg(C.ID);
            C.IDInKELM = C.ID;
            A.Coverage.push_back(C);
        }
        return A.ID;
    }

    // Clicks the account's row of the coverage accounts page and waits for its coverage positions.
    bool ChooseAccount(int ID) {
        TStringGrid* Grid = Main->CoveragePage->CoverageGrd();
        int Row = -1;
        for (int R = 1; R < Grid->RowCount() && Row < 0; ++R)
            if (Grid->RowKey(R) == ID)
                Row = R;
        if (Row < 0)
            return false;
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(1, Row).center());
        TStringGrid* Assets = Main->CoveragePage->HedgeAssetsGrid();
        return Rebuild([&] {
            return Main->PageContext().CurrentTraderID() == ID && Assets->RowCount() > 1 &&
                   !Assets->Cells(1, 1).isEmpty();
        });
    }

    void Shot(QWidget* W, const QString& Name) {
        SavePicture(W, QStringLiteral("coverage-") + Name +
                           (LocalPaging() ? QString() : QStringLiteral("-server")));
    }

    std::unique_ptr<TDemoPeer> Peer;
    // More data of a test's own, set before LoginToDemo.
    std::function<void(TDemoDataSet&)> ExtraData;
    int FirstID = 0, FirstGroupID = 0;
    std::mutex FLogLock;
    QStringList FLog;
};

QAction* Named(QObject* Root, const char* Name) {
    return Root->findChild<QAction*>(QLatin1String(Name));
}

} // namespace

TEST_P(CoveragePageTest, AccountsPageShowsEveryCoveredAccountWithItsFiguresAndTheRequestButtonByPaging) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->CoveragePage->CoverageGrd();
    ASSERT_TRUE(ShowPage(cpAccounts, Grid));
    // The Request button sends the filters to the server: it shows only under server paging.
    EXPECT_EQ(Page().CoverageAccountsDowloadBtn->isVisible(), !LocalPaging());
    if (LocalPaging()) {
        int Expected = 0;
        for (int I = 0; I < Main->Session().Data->MainFilter()->Count(); ++I)
            if (const TTrader* T = Main->Session().Data->MainFilter()->GetTrader(I);
                IsValidTrader(T) && !IsTraderTradingInMoney(T))
                ++Expected;
        const TPagination* Paged = Main->Paging->Paginator()->Pagination(sCoverage);
        ASSERT_TRUE(Paged);
        EXPECT_EQ(Paged->RecordCount, Expected);
        EXPECT_EQ(Grid->RowKeys().size(), std::min(Expected, Paged->RowsOnPage));
    }
    THedgeGridIndexes I;
    I.Init(Grid);
    ASSERT_GE(I.ProfitIndex, 0);
    ASSERT_GE(I.CoverageProfitIndex, 0);
    // A page's positions follow its accounts; the grid shows them at its next refresh.
    ASSERT_TRUE(Rebuild([&] {
        int Held = 0;
        for (int Row = 1; Row < std::min(Grid->RowCount(), 15); ++Row) {
            const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(int(Grid->RowKey(Row)));
            if (!T || Grid->Cells(I.ProfitIndex, Row) != T->Positions->FormattedProfit())
                return false;
            Held += T->Positions->Count();
        }
        return Held > 0;
    }));
    for (int Row = 1; Row < std::min(Grid->RowCount(), 15); ++Row) {
        const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(int(Grid->RowKey(Row)));
        ASSERT_TRUE(T);
        EXPECT_EQ(Grid->Cells(I.NumberIndex, Row), QString::number(T->ID()));
        EXPECT_EQ(Grid->Cells(I.ProfitIndex, Row), T->Positions->FormattedProfit());
        EXPECT_EQ(Grid->Cells(I.CoverageProfitIndex, Row), T->HedgePositions->FormattedProfit());
        EXPECT_EQ(Grid->Cells(I.StrategyIndex, Row), HedgeStrategyText(T->HedgeStrategyID));
        EXPECT_EQ(Grid->Cells(I.ResultIndex, Row), MoneyText(double(T->HedgeResult())));
    }
    Shot(Main.get(), QStringLiteral("accounts"));

    // As points: the pair switches and the grid is rebuilt with the pips.
    QAction* Points = Named(Main.get(), "ProfitInPipsHedgeGridMenuItem");
    ASSERT_TRUE(Points);
    Points->trigger();
    EXPECT_TRUE(Main->Filters.ProfitHedge.Pips);
    EXPECT_FALSE(Main->Filters.ProfitHedge.Currency);
    const int Row = 1;
    ASSERT_TRUE(Rebuild([&] {
        const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(int(Grid->RowKey(Row)));
        return T && Grid->Cells(I.ProfitIndex, Row) == T->Positions->FormattedPips();
    }));
    // Opening the submenu ticks the child of the pair.
    QMenu* Parent = Main->findChild<QMenu*>(QStringLiteral("ProfitHedgeGridMenuItem"));
    ASSERT_TRUE(Parent);
    Page().ProfitParentClick(sCoverage);
    EXPECT_TRUE(Points->isChecked());
    EXPECT_FALSE(Named(Main.get(), "ProfitInMoneyHedgeGridMenuItem")->isChecked());
    Shot(Main.get(), QStringLiteral("accounts-points"));
}

TEST_P(CoveragePageTest, PositionsPageShowsPositionsAndOrdersWithTotalsOfTheModel) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->CoveragePage->CoveragePositionsGrd();
    ASSERT_TRUE(ShowPage(cpPositions, Grid));
    EXPECT_EQ(Page().CoveragePositionsDownloadBtn->isVisible(), !LocalPaging());
    TPositionsGridIndexes I;
    I.Init(Grid);
    ASSERT_GE(I.AccountIndex, 0);
    ASSERT_GE(I.NumberIndex, 0);
    // Every row names an object of its account, and shows it.
    int Orders = 0;
    for (int Row = 1; Row < std::min(Grid->RowCount(), 40); ++Row) {
        const TPageItem Item = Page().PositionsFill()->ItemAt(Row);
        const TSimpleOrder* O = ResolvePageItem(*Main->Session().Data, Item);
        ASSERT_TRUE(O) << "row " << Row;
        EXPECT_EQ(Grid->Cells(I.AccountIndex, Row), QString::number(Item.TraderID));
        EXPECT_EQ(Grid->Cells(I.NumberIndex, Row), QString::number(O->ID()));
        if (Item.Kind == TPageItem::pkPendingOrder) {
            ++Orders;
            EXPECT_TRUE(Grid->Cells(I.ProfitIndex, Row).isEmpty());
        }
    }
    // The totals: under local paging the sums over the model's filtered orders; under server
    // paging the page's totals as the server sent them.
    double Profit = 0, Volume = 0;
    if (LocalPaging()) {
        int Count = 0;
        for (int A = 0; A < Main->Session().Data->MainFilter()->Count(); ++A) {
            const TTrader* T = Main->Session().Data->MainFilter()->GetTrader(A);
            if (!T || !T->Group.get() || IsTraderTradingInMoney(T))
                continue;
            T->Positions->ForEach([&](TPosition* P) {
                Profit += P->Profit();
                Volume += P->Volume;
                ++Count;
            });
            T->PendingOrders->ForEach([&](TPendingOrder* P) {
                Volume += P->Volume;
                ++Count;
            });
        }
        EXPECT_EQ(Page().FilteredPositions.size(), Count);
    } else {
        Profit = Main->Session().PaginationPositionsTotalProfit;
        Volume = Main->Session().PaginationPositionsTotalVolume;
    }
    EXPECT_EQ(Main->StatusBar->StatusPanelText(0), TCoveragePage::SummaryLineText(Profit, Volume));
    Shot(Main.get(), QStringLiteral("positions"));
}

TEST_P(CoveragePageTest, CoveragePositionsPageShowsTheCoveragePositionsOfCoveredAccounts) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->CoveragePage->CoverageHedgePositionsGrd();
    ASSERT_TRUE(ShowPage(cpHedgePositions, Grid));
    EXPECT_EQ(Page().CoverageHedgePositionsDownloadBtn->isVisible(), !LocalPaging());
    TCoverageHedgePositionsGridIndexes I;
    I.Init(Grid);
    if (LocalPaging()) {
        int Expected = 0;
        for (int A = 0; A < Main->Session().Data->MainFilter()->Count(); ++A) {
            const TTrader* T = Main->Session().Data->MainFilter()->GetTrader(A);
            if (T && T->Group.get() && T->HedgeStrategyID != 1 && !IsTraderTradingInMoney(T))
                Expected += T->HedgePositions->Count();
        }
        EXPECT_EQ(Page().FilteredPositions.size(), Expected);
    }
    for (int Row = 1; Row < Grid->RowCount(); ++Row) {
        const auto* P = dynamic_cast<const TCoveragePosition*>(
            ResolvePageItem(*Main->Session().Data, Page().HedgePositionsFill()->ItemAt(Row)));
        ASSERT_TRUE(P);
        EXPECT_EQ(Grid->Cells(I.NumberIndex, Row), QString::number(P->IDInKELM));
        EXPECT_EQ(Grid->Cells(I.CoverageNumberIndex, Row), P->IDInMT);
        EXPECT_EQ(Grid->Cells(I.ProfitIndex, Row), P->FormattedProfit());
    }
    Shot(Main.get(), QStringLiteral("coverage-positions"));
}

TEST_P(CoveragePageTest, MarketCoverageSentForTheChosenAccountKeepsItsOtherSettings) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->CoveragePage->CoverageGrd();
    ASSERT_TRUE(ShowPage(cpAccounts, Grid));
    const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(FirstID);
    ASSERT_TRUE(T);
    ASSERT_EQ(T->HedgeStrategyID, 1);
    Main->PageContext().SetCurrentTraderID(FirstID);
    Page().ChangeStrategyMIClick();
    EXPECT_TRUE(Page().NoCoverageMI->isChecked());
    EXPECT_FALSE(Page().MarketCoverageMI->isChecked());
    Page().MarketCoverageMI->trigger();
    ASSERT_TRUE(PumpUntil([&] {
        const TTrader* Now = Main->Session().Data->MainFilter()->GetTraderByID(FirstID);
        return Now && Now->HedgeStrategyID == 2;
    }));
    // The account stays in its group with its settings; only the strategy changed.
    Peer->WithData([&](TDemoDataSet& D) {
        const TDemoAccount* A = D.FindAccount(FirstID);
        EXPECT_EQ(A->GroupID, FirstGroupID);
        EXPECT_EQ(A->HedgeStrategyID, 2);
        EXPECT_EQ(A->Leverage, 200);
        EXPECT_EQ(A->Comment, QStringLiteral("keep me"));
        EXPECT_EQ(A->TradeWithRobots, 1);
        EXPECT_TRUE(A->ShowBonuses);
        return 0;
    });
    Page().ChangeStrategyMIClick();
    EXPECT_TRUE(Page().MarketCoverageMI->isChecked());
    EXPECT_FALSE(Page().NoCoverageMI->isChecked());

    // With the link down nothing is sent: the strategy stays.
    Main->LinkState->Link()->Disconnect();
    Page().NoCoverageMI->trigger();
    Pump(300);
    Peer->WithData([&](TDemoDataSet& D) {
        EXPECT_EQ(D.FindAccount(FirstID)->HedgeStrategyID, 2);
        return 0;
    });
}

// The positions page's grid under the mouse, as the current positions pane: the live Modify or
// Close cell under it lights up and the one it left goes out, the hint names the column or, left of
// the action cells, shows the row's additional parameters, and over a pending order's Close it reads
// "Delete"; the mouse leaving the grid puts the light out.
TEST_P(CoveragePageTest, ThePositionsGridLightsTheActionCellUnderTheMouseWithItsHint) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Page().CoveragePositionsGrd();
    ASSERT_TRUE(ShowPage(cpPositions, Grid));
    TPositionsGridIndexes I;
    I.Init(Grid);
    ASSERT_GE(I.ModifyIndex, 0);
    ASSERT_GE(I.CloseIndex, 0);
    int PositionRow = -1, OrderRow = -1;
    for (int Row = 1; Row < Grid->RowCount(); ++Row) {
        const TPageItem::TKind Kind = Page().PositionsFill()->ItemAt(Row).Kind;
        if (Kind == TPageItem::pkPosition && PositionRow < 0)
            PositionRow = Row;
        if (Kind == TPageItem::pkPendingOrder && OrderRow < 0)
            OrderRow = Row;
    }
    ASSERT_GT(PositionRow, 0);
    // A page of the server need not hold the second account's pending order; the model's list does.
    if (LocalPaging()) {
        ASSERT_GT(OrderRow, 0) << "the second account's pending order is listed";
    }
    auto Image = [&](int ACol, int ARow) {
        int Index = -1;
        Grid->GetImageIdx(ACol, ARow, Index);
        return Index;
    };
    // The mouse through the main window, as the manager moves it, until what it shows is Reached: a
    // fill still on its way may move the columns under it, and the manager then moves it again.
    auto Away = [&] {
        QTest::mouseMove(Main->windowHandle(), Main->BookmarksTabSet->mapTo(Main.get(), QPoint(2, 2)));
        QApplication::processEvents();
    };
    auto MoveTo = [&](int ACol, int ARow, const std::function<bool()>& Reached) {
        for (int Try = 0; Try < 50; ++Try) {
            if (Try > 0) {
                Away();
                Pump(20);
            }
            Grid->scrollTo(Grid->model()->index(ARow - 1, ACol));
            QApplication::processEvents();
            QTest::mouseMove(Main->windowHandle(),
                             Grid->viewport()->mapTo(Main.get(), Grid->CellRect(ACol, ARow).center()));
            QApplication::processEvents();
            if (Reached())
                return true;
        }
        ADD_FAILURE() << "column " << ACol << " of row " << ARow << " at " << Grid->CellRect(ACol, ARow).x()
                      << ", " << Grid->CellRect(ACol, ARow).width() << " wide, in a view "
                      << Grid->viewport()->width() << " wide";
        return false;
    };
    ASSERT_EQ(Image(I.CloseIndex, PositionRow), cImageClose) << "the manager may close";

    ASSERT_TRUE(MoveTo(I.CloseIndex, PositionRow,
                       [&] { return Image(I.CloseIndex, PositionRow) == cImageCloseHot; }));
    EXPECT_EQ(Image(I.ModifyIndex, PositionRow), cImageModify);
    EXPECT_EQ(Grid->Hint, cWCTTradePositionsFormClose);
    ASSERT_TRUE(MoveTo(I.ModifyIndex, PositionRow,
                       [&] { return Image(I.ModifyIndex, PositionRow) == cImageModifyHot; }));
    EXPECT_EQ(Image(I.CloseIndex, PositionRow), cImageClose);
    Shot(Main.get(), QStringLiteral("positions-hover"));
    ASSERT_TRUE(MoveTo(I.NumberIndex, PositionRow, [&] {
        return Grid->Hint == Grid->Cells(I.AdditionalParameters, PositionRow) && !Grid->Hint.isEmpty();
    }));
    EXPECT_EQ(Image(I.ModifyIndex, PositionRow), cImageModify);

    int Lit = PositionRow;
    if (OrderRow > 0) {
        ASSERT_TRUE(
            MoveTo(I.CloseIndex, OrderRow, [&] { return Image(I.CloseIndex, OrderRow) == cImageCloseHot; }));
        EXPECT_EQ(Grid->Hint, cATDelete) << "the close of a pending order deletes it";
        Lit = OrderRow;
    } else {
        ASSERT_TRUE(MoveTo(I.CloseIndex, PositionRow,
                           [&] { return Image(I.CloseIndex, PositionRow) == cImageCloseHot; }));
    }
    // Out of the grid, onto the tab bar.
    Away();
    EXPECT_EQ(Image(I.CloseIndex, Lit), cImageClose);
}

TEST_P(CoveragePageTest, PositionsPopupIsRebuiltAtEveryOpening) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(ShowPage(cpPositions, Main->CoveragePage->CoveragePositionsGrd()));
    Main->Session().UseOptions = true;
    QMenu* Popup = Main->Controls->MenuByName(QStringLiteral("CoveragePositionsPopup"));
    ASSERT_TRUE(Popup);
    auto Count = [&](const QString& Text) {
        int N = 0;
        for (QAction* A : Popup->actions())
            N += A->text() == Text;
        return N;
    };
    for (int Opening = 0; Opening < 3; ++Opening) {
        Page().CoveragePositionsPopupPopup();
        QApplication::processEvents();
        EXPECT_EQ(Count(cOPGOptionExpiration), 1);
        EXPECT_EQ(Count(cWCTTradePositionsAdditionalParameters), 1);
    }
    // The items made at the opening stand before "Auto arrange"; the modify and close items stay
    // disabled without their dialogs (taken away here: the change and close dialogs exist).
    Page().Openers.ClosePositionOrDeletePendingOrder = nullptr;
    Page().Openers.ChangePositionOrOrder = nullptr;
    auto IndexOf = [&](const QString& Text) {
        const QList<QAction*> Items = Popup->actions();
        for (int I = 0; I < Items.size(); ++I)
            if (Items[I]->text() == Text)
                return I;
        return -1;
    };
    EXPECT_LT(IndexOf(cWCTTradePositionsAdditionalParameters), IndexOf(CoAutoSize));
    EXPECT_LT(IndexOf(cOPGOptionExpiration), IndexOf(CoAutoSize));
    Main->CoveragePage->CoveragePositionsGrd()->SetRow(1);
    Page().CoveragePositionsPopupPopup();
    EXPECT_TRUE(Page().ChangePositionOrOrderMI->isVisible());
    EXPECT_FALSE(Page().ChangePositionOrOrderMI->isEnabled());
    EXPECT_FALSE(Page().ClosePositionOrOrderMI->isEnabled());
    Main->Session().UseOptions = false;
    Page().CoveragePositionsPopupPopup();
    EXPECT_EQ(Count(cOPGOptionExpiration), 0);
    EXPECT_EQ(Count(cWCTTradePositionsAdditionalParameters), 1);
}

TEST_P(CoveragePageTest, DepositFilterKeepsTheChosenAccount) {
    ASSERT_TRUE(LoginToDemo());
    if (!LocalPaging())
        GTEST_SKIP() << "under server paging the filter waits for the Request button";
    TStringGrid* Grid = Main->CoveragePage->CoverageGrd();
    ASSERT_TRUE(ShowPage(cpAccounts, Grid));
    ASSERT_GE(Grid->RowCount(), 4);
    const int Chosen = int(Grid->RowKey(3));
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(1, 3).center());
    ASSERT_EQ(Grid->Row(), 3);
    EXPECT_EQ(Main->PageContext().CurrentTraderID(), Chosen);
    // "Equity at least 300" or "at most 300": whichever keeps the chosen account.
    const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(Chosen);
    ASSERT_TRUE(T);
    const int Choice = SelectionEquity(*T) >= 300 ? 1 : 3;
    TFilterComboBox* Deposit = Page().CoverageDepositCmb;
    Deposit->setCurrentIndex(Choice);
    Q_EMIT Deposit->activated(Choice);
    auto AllMatch = [&] {
        for (int Row = 1; Row < Grid->RowCount(); ++Row) {
            const TTrader* A = Main->Session().Data->MainFilter()->GetTraderByID(int(Grid->RowKey(Row)));
            if (!A || !BalanceMatches(Choice, SelectionEquity(*A)))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(Rebuild([&] { return Main->Filters.FilterHedge.Balance == Choice && AllMatch(); }));
    EXPECT_EQ(Main->PageContext().CurrentTraderID(), Chosen);
    EXPECT_EQ(Grid->RowKey(Grid->Row()), Chosen);
    Shot(Main.get(), QStringLiteral("accounts-deposit-filter"));
}

// Under the coverage accounts: the chosen account's coverage positions, titled with its number,
// coloured by the sign of their profit, folded to a bar and unfolded again; a right click selects.
TEST_P(CoveragePageTest, TheCoveragePositionsPaneNamesTheChosenAccountAndFolds) {
    int ID = 0;
    ExtraData = [&ID](TDemoDataSet& D) { ID = CoverThirdAccount(D); };
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->CoveragePage->CoverageGrd();
    ASSERT_TRUE(ShowPage(cpAccounts, Grid));
    ASSERT_TRUE(ChooseAccount(ID));
    TStringGrid* Assets = Main->CoveragePage->HedgeAssetsGrid();
    EXPECT_TRUE(Main->CoveragePage->HideHedgeAssetsPanel()->text().endsWith(
        cLBlPositions + QStringLiteral(" - ") + QString::number(ID)))
        << Main->CoveragePage->HideHedgeAssetsPanel()->text().toStdString();
    EXPECT_TRUE(Main->CoveragePage->HedgeSplitter()->isVisible());
    // Money mode: each profit's font follows its sign.
    const int Profit = GetColumnIndexByCaption(Assets, cWCTTradePositionsFormProfitByPosition);
    ASSERT_GE(Profit, 0);
    for (int R = 1; R < Assets->RowCount(); ++R) {
        bool Ok = false;
        const double Value = QLocale().toDouble(Assets->Cells(Profit, R), &Ok);
        if (Ok && Value != 0) {
            EXPECT_EQ(Assets->FontColors(Profit, R), ProfitFontColor(Value)) << R;
        }
    }
    // A right click selects the row it is on.
    if (Assets->RowCount() > 2) {
        QTest::mouseClick(Assets->viewport(), Qt::RightButton, {}, Assets->CellRect(1, 2).center());
        EXPECT_EQ(Assets->Row(), 2);
    }
    Shot(Main.get(), QStringLiteral("positions-pane-unfolded"));

    // Folded: the bar keeps the title, the accounts take the room.
    const int Tall = Grid->height();
    QTest::mouseClick(Main->CoveragePage->HideHedgeAssetsPanel(), Qt::LeftButton);
    Pump(50);
    EXPECT_FALSE(Main->CoveragePage->HedgeAssetsPanel()->isVisible());
    EXPECT_TRUE(Main->CoveragePage->UnhideHedgeAssetsPanel()->isVisible());
    EXPECT_TRUE(Main->CoveragePage->UnhideHedgeAssetsPanel()->text().endsWith(QString::number(ID)));
    EXPECT_GT(Grid->height(), Tall);
    Shot(Main.get(), QStringLiteral("positions-pane-folded"));
    // Leaving the page and coming back keeps it folded.
    QTest::mouseClick(Main->SubPageBars->CoveragePages[cpSymbols].Button, Qt::LeftButton);
    QTest::mouseClick(Main->SubPageBars->CoveragePages[cpAccounts].Button, Qt::LeftButton);
    Pump(50);
    EXPECT_FALSE(Main->CoveragePage->HedgeAssetsPanel()->isVisible());
    QTest::mouseClick(Main->CoveragePage->UnhideHedgeAssetsPanel(), Qt::LeftButton);
    Pump(50);
    EXPECT_TRUE(Main->CoveragePage->HedgeAssetsPanel()->isVisible());
    EXPECT_FALSE(Main->CoveragePage->UnhideHedgeAssetsPanel()->isVisible());
    EXPECT_EQ(Grid->height(), Tall);
}

// The chosen account's coverage positions follow the quotes of their symbol: a quote batch moves
// their current prices and profits without a rebuild of the grid.
TEST_P(CoveragePageTest, TheChosenAccountsCoveragePositionsFollowQuotes) {
    int ID = 0;
    ExtraData = [&ID](TDemoDataSet& D) { ID = CoverThirdAccount(D); };
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(ShowPage(cpAccounts, Main->CoveragePage->CoverageGrd()));
    ASSERT_TRUE(ChooseAccount(ID));
    TStringGrid* Assets = Main->CoveragePage->HedgeAssetsGrid();
    const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(ID);
    ASSERT_TRUE(T);
    TSymbol* Euro = Main->Session().Data->Symbols()->ByName(QStringLiteral("EURUSD"));
    const int Coverage = GetColumnIndexByCaption(Assets, cHSTPositionIDInMT),
              Profit = GetColumnIndexByCaption(Assets, cWCTTradePositionsFormProfitByPosition),
              Current = GetColumnIndexByCaption(Assets, cWCTTradePositionsFormCurrentPrice);
    ASSERT_GE(Coverage, 0);
    ASSERT_GE(Profit, 0);
    ASSERT_GE(Current, 0);
    ASSERT_EQ(Assets->RowCount(), 4);
    QStringList Profits, Prices;
    for (int R = 1; R < Assets->RowCount(); ++R) {
        Profits << Assets->Cells(Profit, R);
        Prices << Assets->Cells(Current, R);
    }
    const int Builds = Main->Refresh->RebuildCounts.value(sHedgeAssets);

    // Fifty points up: every coverage position's price and profit follow in the batch.
    Main->Session().RefreshOnQuoteThread()->ProcessQuote(QStringLiteral("EURUSD"), Euro->Bid() + 0.0050,
                                                         Euro->Ask() + 0.0050,
                                                         Main->Session().ServerTime + 1.0 / 86400);
    Main->Refresh->QuoteRefresh();
    for (int R = 1; R < Assets->RowCount(); ++R) {
        SCOPED_TRACE(R);
        const int Index = T->GetHedgePositionIndexByIDInMT(Assets->Cells(Coverage, R));
        ASSERT_GE(Index, 0);
        const TCoveragePosition* P = T->HedgePositions->Pattern(Index);
        EXPECT_EQ(Assets->Cells(Profit, R), P->FormattedProfit());
        EXPECT_NE(Assets->Cells(Profit, R), Profits[R - 1]);
        EXPECT_EQ(Assets->Cells(Current, R),
                  P->PositionType == 104 ? Euro->FormattedAsk().Value : Euro->FormattedBid().Value);
        EXPECT_NE(Assets->Cells(Current, R), Prices[R - 1]);
        bool Ok = false;
        const double Value = QLocale().toDouble(Assets->Cells(Profit, R), &Ok);
        if (Ok && Value != 0) {
            EXPECT_EQ(Assets->FontColors(Profit, R), ProfitFontColor(Value));
        }
    }
    EXPECT_EQ(Main->Refresh->RebuildCounts.value(sHedgeAssets), Builds);
    Shot(Main.get(), QStringLiteral("positions-pane-quote"));
}

// Logged in again after the link dropped: the positions page shows the same profits as before at
// the same prices, before any new quote.
TEST_P(CoveragePageTest, ProfitsAfterLoggingInAgainAreThoseOfThePrices) {
    // Every third account in euros: their profits convert through the group's deposit symbol.
    ExtraData = [](TDemoDataSet& D) {
        const TDemoGroup* Euro = D.FindGroupByName(QStringLiteral("Real EUR"));
        for (size_t A = 1; Euro && A < D.Accounts.size(); A += 3)
            D.Accounts[A].GroupID = Euro->ID;
    };
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->CoveragePage->CoveragePositionsGrd();
    ASSERT_TRUE(ShowPage(cpPositions, Grid));
    TPositionsGridIndexes I;
    I.Init(Grid);
    ASSERT_GE(I.ProfitIndex, 0);
    // The profit texts by position, and how many of them convert through a deposit symbol.
    int Converted = 0;
    auto Profits = [&] {
        QMap<int, QString> R;
        Converted = 0;
        for (int Row = 1; Row < Grid->RowCount(); ++Row) {
            const TPageItem Item = Page().PositionsFill()->ItemAt(Row);
            if (Item.Kind == TPageItem::pkPendingOrder || Grid->Cells(I.ProfitIndex, Row).isEmpty())
                continue;
            R.insert(Item.ID, Grid->Cells(I.ProfitIndex, Row));
            const TSimpleOrder* O = ResolvePageItem(*Main->Session().Data, Item);
            Converted += O && O->Client && O->Client->Group.get() && O->Client->Group->DepositSymbol.get();
        }
        return R;
    };
    // The page in, every row naming a position of the model, and the login's last quotes taken.
    auto Resolved = [&] {
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            if (!ResolvePageItem(*Main->Session().Data, Page().PositionsFill()->ItemAt(Row)))
                return false;
        return Grid->RowCount() > 1;
    };
    ASSERT_TRUE(Rebuild([&] { return Resolved() && Main->LastQuotesCount > 0; }));
    Grid->RefreshVisibleRows();
    const QMap<int, QString> Before = Profits();
    ASSERT_FALSE(Before.isEmpty());
    EXPECT_GT(Converted, 0) << "a position converted through its group's deposit symbol";
    const int Loads = Peer->InitialLoadsSent();
    Peer->DropLinks();
    ASSERT_TRUE(PumpUntil([&] { return !Main->Session().IsOnlineServerStatus(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(ConnectToPeer(Peer->Port()));
    Main->LinkState->OnReconnect();
    ASSERT_TRUE(
        PumpUntil([&] { return Peer->InitialLoadsSent() > Loads && Main->Session().IsOnlineServerStatus(); },
                  std::chrono::seconds(30)));
    QMap<int, QString> After;
    // The page again, every row naming a position of the model as it is now.
    ASSERT_TRUE(Rebuild([&] {
        After = Profits();
        return !Main->Paging->ServerPaging()->IsDataLoading() && Resolved() && After.size() == Before.size();
    }));
    EXPECT_GT(Converted, 0);
    for (auto It = Before.cbegin(); It != Before.cend(); ++It)
        EXPECT_EQ(After.value(It.key()), It.value()) << "position " << It.key();
}

// A quote of a deposit symbol alone moves the profits of every account that keeps its money in that
// currency, whatever its positions' symbols: after the batch the rows in view show the model's
// profits, on the accounts page and on the positions page. No position or order is in the quoted
// symbol itself, so a rewrite of rows holding it would not hide a row left behind.
TEST_P(CoveragePageTest, ADepositSymbolsQuoteMovesTheProfitsShown) {
    ExtraData = [](TDemoDataSet& D) {
        const TDemoGroup* Euro = D.FindGroupByName(QStringLiteral("Real EUR"));
        const TDemoSymbol Pound = *D.FindSymbol(QStringLiteral("GBPUSD"));
        for (size_t A = 0; A < D.Accounts.size(); ++A) {
            TDemoAccount& Account = D.Accounts[A];
            if (Euro && A % 2 == 1)
                Account.GroupID = Euro->ID;
            for (TDemoPosition& P : Account.Positions)
                if (P.Symbol == QLatin1String("EURUSD")) {
                    P.Symbol = Pound.Name;
                    P.OpenPrice = Pound.Bid;
                }
            for (TDemoOrder& O : Account.Orders)
                if (O.Symbol == QLatin1String("EURUSD")) {
                    O.Symbol = Pound.Name;
                    O.Price = Pound.Ask - 0.0100;
                }
            for (TDemoCoverage& C : Account.Coverage)
                if (C.Symbol == QLatin1String("EURUSD")) {
                    C.Symbol = Pound.Name;
                    C.OpenPrice = Pound.Bid;
                }
        }
    };
    ASSERT_TRUE(LoginToDemo());
    TSymbol* Euro = Main->Session().Data->Symbols()->ByName(QStringLiteral("EURUSD"));
    ASSERT_TRUE(Euro);
    // Whether an object's profit converts through the euro's quote.
    auto InEuros = [](const TTrader* T) {
        return T && T->Group.get() && T->Group->DepositSymbol.get() &&
               T->Group->DepositSymbol->SymbolName() == QLatin1String("EURUSD");
    };
    auto QuoteEuroAlone = [&] {
        Main->Session().RefreshOnQuoteThread()->ProcessQuote(QStringLiteral("EURUSD"), Euro->Bid() + 0.0200,
                                                             Euro->Ask() + 0.0200,
                                                             Main->Session().ServerTime + 1.0 / 86400);
        Main->Refresh->QuoteRefresh();
    };
    auto RowsInView = [](TStringGrid* Grid) {
        return std::pair{std::max(1, Grid->TopRow()),
                         std::min(Grid->RowCount() - 1, Grid->TopRow() + Grid->VisibleRowCount() - 1)};
    };
    // The texts of a column in the rows in view, as drawn.
    auto ColumnInView = [&](TStringGrid* Grid, int ACol) {
        QStringList Texts;
        const auto [First, Last] = RowsInView(Grid);
        for (int Row = First; Row <= Last; ++Row)
            Texts << Grid->Cells(ACol, Row);
        return Texts;
    };

    {
        SCOPED_TRACE("accounts");
        TStringGrid* Grid = Main->CoveragePage->CoverageGrd();
        ASSERT_TRUE(ShowPage(cpAccounts, Grid));
        THedgeGridIndexes I;
        I.Init(Grid);
        ASSERT_GE(I.ProfitIndex, 0);
        // The page's positions in, and every row in view drawn with them. Under server paging a
        // page's positions follow its accounts: until they come, every row shows the model's 0.
        auto Shown = [&] {
            const auto [First, Last] = RowsInView(Grid);
            bool EuroHeld = false;
            for (int Row = First; Row <= Last; ++Row) {
                const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(int(Grid->RowKey(Row)));
                if (!T || Grid->Cells(I.ProfitIndex, Row) != T->Positions->FormattedProfit())
                    return false;
                EuroHeld = EuroHeld || (InEuros(T) && T->Positions->Count() > 0);
            }
            return EuroHeld;
        };
        ASSERT_TRUE(Rebuild([&] { return Main->LastQuotesCount > 0 && Shown(); }));
        const QStringList Before = ColumnInView(Grid, I.ProfitIndex);
        QuoteEuroAlone();
        int Moved = 0;
        const auto [First, Last] = RowsInView(Grid);
        for (int Row = First; Row <= Last; ++Row) {
            const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(int(Grid->RowKey(Row)));
            ASSERT_TRUE(T);
            EXPECT_EQ(Grid->Cells(I.ProfitIndex, Row).toStdString(),
                      T->Positions->FormattedProfit().toStdString())
                << "account " << T->ID();
            Moved += InEuros(T) && Grid->Cells(I.ProfitIndex, Row) != Before.value(Row - First);
        }
        EXPECT_GT(Moved, 0) << "an account in euros whose profit moved in view";
        Shot(Main.get(), QStringLiteral("accounts-deposit-quote"));
    }
    {
        SCOPED_TRACE("positions");
        TStringGrid* Grid = Main->CoveragePage->CoveragePositionsGrd();
        ASSERT_TRUE(ShowPage(cpPositions, Grid));
        TPositionsGridIndexes I;
        I.Init(Grid);
        ASSERT_GE(I.ProfitIndex, 0);
        auto PositionAt = [&](int Row) {
            return dynamic_cast<const TPosition*>(
                ResolvePageItem(*Main->Session().Data, Page().PositionsFill()->ItemAt(Row)));
        };
        auto Shown = [&] {
            const auto [First, Last] = RowsInView(Grid);
            bool EuroHeld = false;
            for (int Row = First; Row <= Last; ++Row)
                if (const TPosition* P = PositionAt(Row)) {
                    if (Grid->Cells(I.ProfitIndex, Row) != P->FormattedProfit())
                        return false;
                    EuroHeld = EuroHeld || InEuros(P->Client);
                }
            return EuroHeld;
        };
        ASSERT_TRUE(Rebuild(Shown));
        const QStringList Before = ColumnInView(Grid, I.ProfitIndex);
        QuoteEuroAlone();
        int Moved = 0;
        const auto [First, Last] = RowsInView(Grid);
        for (int Row = First; Row <= Last; ++Row) {
            const TPosition* P = PositionAt(Row);
            if (!P)
                continue;
            EXPECT_NE(P->SymbolName(), QStringLiteral("EURUSD"));
            EXPECT_EQ(Grid->Cells(I.ProfitIndex, Row).toStdString(), P->FormattedProfit().toStdString())
                << "position " << P->ID();
            Moved += InEuros(P->Client) && Grid->Cells(I.ProfitIndex, Row) != Before.value(Row - First);
        }
        EXPECT_GT(Moved, 0) << "a position of an account in euros whose profit moved in view";
        Shot(Main.get(), QStringLiteral("positions-deposit-quote"));
    }
}

// Each coverage grid with a money or points switch, under "Auto arrange": switched to points and
// back to money, its profits in view read whole in the unit they show now.
TEST_P(CoveragePageTest, AProfitSwitchedToAnotherUnitReadsWholeOnEveryGrid) {
    int Covered = 0;
    ExtraData = [&Covered](TDemoDataSet& D) { Covered = CoverThirdAccount(D); };
    ASSERT_TRUE(LoginToDemo());
    struct TCase {
        const char* Name;
        int Page;
        TStringGrid* (TCoveragePage::*Grid)() const;
        const char *Money, *Points;
    };
    const TCase Cases[] = {
        {"accounts", cpAccounts, &TCoveragePage::CoverageGrd, "ProfitInMoneyHedgeGridMenuItem",
         "ProfitInPipsHedgeGridMenuItem"},
        {"coverage positions of the account", cpAccounts, &TCoveragePage::HedgeAssetsGrid,
         "ProfitinMoneyHedgeAssetsGridMenuItem", "ProfitinPipsyHedgeAssetsGridMenuItem"},
        {"coverage positions", cpHedgePositions, &TCoveragePage::CoverageHedgePositionsGrd,
         "ProfitMoneyCoverageHedgePositionsMI", "ProfitPipsCoverageHedgePositionsMI"},
        {"positions", cpPositions, &TCoveragePage::CoveragePositionsGrd, "ProfitMoneyCoveragePositionsMI",
         "ProfitPipsCoveragePositionsMI"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TStringGrid* Grid = (Page().*C.Grid)();
        if (C.Grid == &TCoveragePage::HedgeAssetsGrid) {
            ASSERT_TRUE(ShowPage(C.Page, Page().CoverageGrd()));
            ASSERT_TRUE(ChooseAccount(Covered));
        } else {
            ASSERT_TRUE(ShowPage(C.Page, Grid));
        }
        QAction* AutoArrange = FindMenuItemByCaption(Grid->PopupMenu, CoAutoSize);
        ASSERT_TRUE(AutoArrange && AutoArrange->isChecked());
        QList<int> Profits;
        for (const QString& Caption : {cWCTTradePositionsFormProfitByPosition, cWCTHadgeProfit})
            if (const int Col = GetColumnIndexByCaption(Grid, Caption);
                Col >= 0 && !Grid->IsHiddenColumn(Col))
                Profits << Col;
        ASSERT_FALSE(Profits.isEmpty());
        auto InView = [&] {
            QStringList Texts;
            const int Last = std::min(Grid->RowCount() - 1, Grid->TopRow() + Grid->VisibleRowCount() - 1);
            for (int Row = std::max(1, Grid->TopRow()); Row <= Last; ++Row)
                for (const int Col : Profits)
                    Texts << Grid->Cells(Col, Row);
            return Texts;
        };
        for (const char* Unit : {C.Points, C.Money}) {
            SCOPED_TRACE(Unit);
            const QStringList Before = InView();
            QAction* Item = Named(Main.get(), Unit);
            ASSERT_TRUE(Item);
            Item->trigger();
            ASSERT_TRUE(Rebuild([&] { return InView() != Before; })) << "the grid kept its texts";
            Pump(50);
            const int Last = std::min(Grid->RowCount() - 1, Grid->TopRow() + Grid->VisibleRowCount() - 1);
            for (int Row = std::max(1, Grid->TopRow()); Row <= Last; ++Row)
                for (const int Col : Profits)
                    EXPECT_EQ(Grid->ShownText(Col, Row), Grid->Cells(Col, Row)) << "row " << Row;
        }
    }
    Shot(Main.get(), QStringLiteral("accounts-money-after-points"));
}

INSTANTIATE_TEST_SUITE_P(Paging, CoveragePageTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? std::string("Local") : std::string("Server");
                         });

// The status-bar totals: captions, two decimals, four blanks after each value, also for points.
TEST(CoverageSummaryLine, TwoDecimalsAndFourBlanks) {
    const QString Dot = QLocale().decimalPoint();
    EXPECT_EQ(TCoveragePage::SummaryLineText(12.5, 3),
              cWCTTradePositionsFormProfitByPosition + QStringLiteral(": 12") + Dot +
                  QStringLiteral("50    ") + cWCTPositionsVolume + QStringLiteral(": 3") + Dot +
                  QStringLiteral("00    "));
    EXPECT_EQ(TCoveragePage::SummaryLineText(-40, 0.25),
              cWCTTradePositionsFormProfitByPosition + QStringLiteral(": -40") + Dot +
                  QStringLiteral("00    ") + cWCTPositionsVolume + QStringLiteral(": 0") + Dot +
                  QStringLiteral("25    "));
}
