// The paging of the account tabs against the demo peer, under both paging modes: the Request
// buttons, every server page reachable with its total, a page that is refused or never comes, the
// automatic mode, each tab's own rows per page, and nothing of an earlier login after signing in again.

#include "main/parts/MainConnection.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/pages/AccountPages.h"
#include "mainaccounts/MainAccounts_fixture.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_Server.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "connections/Connections.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

class AccountPagingTest : public MainAccountsTest {
protected:
    // The accounts the manager sees at the peer.
    QSet<int> VisibleTo(int Manager) {
        return Peer->WithData([&](TDemoDataSet& D) {
            QSet<int> IDs;
            for (const TDemoAccount& A : D.Accounts)
                if (D.Sees(*D.FindManager(Manager), A.GroupID))
                    IDs.insert(A.ID);
            return IDs;
        });
    }
    // The window logs in again to the same peer, as its login window does after a sign-out.
    bool SignInAgain(int Manager) {
        if (!ConnectToPeer(Peer->Port()))
            return false;
        TConnectingSettings& Settings = Main->Session().Connections()->CurrentConnectingSettings;
        Settings.ManagerID = Manager;
        Settings.Password = TDemoDataSet::cPassword;
        const int Pages = RequestsOf(1150);
        Main->LinkState->OnConnectToServer();
        if (!Main->Session().LocalPagination)
            return PumpUntil(
                [&] { return RequestsOf(1150) > Pages && !Main->Paging->ServerPaging()->IsDataLoading(); },
                std::chrono::seconds(30));
        const int Accounts = int(VisibleTo(Manager).size());
        return PumpUntil([&] { return Main->Session().Data->MainFilter()->Count() == Accounts; },
                         std::chrono::seconds(30));
    }
    // The window's account grid of a tab, and its Request button.
    TStringGrid* GridOf(int Tab) { return Main->GetGridOnActiveTabIndex(Tab); }
    QPushButton* RequestButtonOf(int Tab) {
        QPushButton* const Buttons[] = {Main->AccountPages->RegistrationDowloadBtn,
                                        Main->AccountPages->OnlineDowloadBtn,
                                        Main->AccountPages->TradeDowloadBtn};
        return Buttons[Tab];
    }
    // The page numbers the peer was asked for with 1150, in order.
    QList<int> PagesAsked() {
        QList<int> Pages;
        for (const QString& Line : PeerLog())
            if (Line.startsWith(QStringLiteral("1150 [")))
                Pages << Line.section(QLatin1Char('['), 1).section(QStringLiteral(", "), 1, 1).toInt();
        return Pages;
    }
    // The accounts of a page of Rows rows of every account the super manager sees, in the
    // server's order.
    QList<int> PageOf(int Page, int Rows) {
        QList<int> All = VisibleTo(TDemoDataSet::cSuperManager).values();
        std::sort(All.begin(), All.end());
        return All.mid((Page - 1) * Rows, Rows);
    }
    // Runs the refresh timer while grids wait for it and no page loads, until Done: what a page
    // brings (its accounts, then their positions and orders) arrives at its own pace.
    bool Refreshed(const std::function<bool()>& Done) {
        return PumpUntil([&] {
            if (Done())
                return true;
            if (!Main->Paging->ServerPaging()->IsDataLoading() && !Main->Refresh->QueuedGrids().isEmpty())
                Clock->Advance(1100);
            return false;
        });
    }
    // The pages asked for have come, and the grid shows those accounts.
    bool PageShown(TStringGrid* Grid, const QList<int>& IDs) {
        return Refreshed(
            [&] { return !Main->Paging->ServerPaging()->IsDataLoading() && GridIDs(Grid) == IDs; });
    }
    // Logged in under server paging, with the first page shown and no page of the login still on
    // its way (the login's group list and account list each ask for the page in view).
    bool ServerLogin() {
        return LoginToDemo(TDemoDataSet::cSuperManager, false) &&
               PumpUntil([&] { return !Main->Session().IsGetAllDataForManager; }) &&
               PageShown(GridOf(Main->ActiveTab()), PageOf(1, 50));
    }
    // Shows the tab as a manager does, once the tabs take clicks again (not while a page loads).
    void ClickTab(int Tab) {
        PumpUntil([&] { return Main->BookmarksTabSet->isEnabled(); });
        QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                          Main->BookmarksTabSet->tabRect(Tab).center());
    }
    QString Total(int Count) { return cSPAccounts + QStringLiteral(": ") + QString::number(Count); }
    void EndSession() {
        Main.reset();
        Peer->Stop();
        Peer.reset();
    }
};

} // namespace

TEST_F(AccountPagingTest, UnderLocalPagingTheRequestButtonsAreHiddenAndAskForNothing) {
    ASSERT_TRUE(LoginToDemo());
    for (int Tab : {0, 1, 2}) {
        SCOPED_TRACE(Tab);
        ASSERT_TRUE(OpenTab(Tab));
        QPushButton* Request = RequestButtonOf(Tab);
        EXPECT_TRUE(Request->isHidden());
        const int Pages = RequestsOf(1150);
        // A click that reaches it anyway (a shortcut, a script) asks for no page and frees nothing.
        Request->click();
        Pump(300);
        EXPECT_EQ(RequestsOf(1150), Pages);
        EXPECT_EQ(Main->Session().Data->MainFilter()->Count(), 120);
    }
    EXPECT_FALSE(Main->UpdateBtn->isVisible());
    SaveShot(Main.get(), QStringLiteral("paging-local-no-request-button"));
}

TEST_F(AccountPagingTest, UnderServerPagingNextAndPrevReachEveryPageWithTheServersTotal) {
    ASSERT_TRUE(ServerLogin());
    TStringGrid* Grid = Main->AccountPages->RegistrationGrid;
    TKELMNavigation* Bar = Main->Paging->PaginationControl;
    EXPECT_TRUE(RequestButtonOf(0)->isVisible());
    EXPECT_TRUE(Main->UpdateBtn->isVisible());
    // The page holds 50 of the 120 accounts the server counts: the counter shows the server's.
    EXPECT_EQ(Main->AccountsCountText(), Total(120));
    EXPECT_EQ(Bar->PageCount(), 3);
    EXPECT_TRUE(Bar->NextButton()->isEnabled());
    SaveShot(Main.get(), QStringLiteral("paging-server-page-1"));

    QSet<int> Seen;
    for (int ID : GridIDs(Grid))
        Seen.insert(ID);
    const struct {
        bool Next;
        int Page;
    } Steps[] = {{true, 2}, {true, 3}, {false, 2}, {false, 1}};
    QList<int> Expected = PagesAsked();
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.Page);
        QTest::mouseClick(S.Next ? Bar->NextButton() : Bar->PrevButton(), Qt::LeftButton);
        Expected << S.Page;
        ASSERT_TRUE(PageShown(Grid, PageOf(S.Page, 50)));
        EXPECT_EQ(Bar->CurrentPage(), S.Page);
        EXPECT_EQ(Bar->PageCount(), 3);
        EXPECT_EQ(Main->AccountsCountText(), Total(120));
        for (int ID : GridIDs(Grid))
            Seen.insert(ID);
        if (S.Page == 3) {
            EXPECT_FALSE(Bar->NextButton()->isEnabled());
            SaveShot(Main.get(), QStringLiteral("paging-server-page-3"));
        }
    }
    EXPECT_EQ(PagesAsked(), Expected);
    EXPECT_EQ(Seen, VisibleTo(TDemoDataSet::cSuperManager)) << "every account on some page";

    // The Request button and the refresh button of the top bar ask for the page in view again.
    const int Pages = RequestsOf(1150);
    QTest::mouseClick(RequestButtonOf(0), Qt::LeftButton);
    ASSERT_TRUE(PageShown(Grid, PageOf(1, 50)));
    QTest::mouseClick(Main->UpdateBtn, Qt::LeftButton);
    ASSERT_TRUE(PageShown(Grid, PageOf(1, 50)));
    EXPECT_EQ(RequestsOf(1150), Pages + 2);
    EXPECT_EQ(PagesAsked().mid(PagesAsked().size() - 2), (QList<int>{1, 1}));
}

TEST_F(AccountPagingTest, APageThatIsRefusedOrNeverComesEndsItsLoad) {
    ASSERT_TRUE(ServerLogin());
    TStringGrid* Grid = Main->AccountPages->RegistrationGrid;
    TKELMNavigation* Bar = Main->Paging->PaginationControl;
    TServerPaginator* SP = Main->Paging->ServerPaging();

    // Left unanswered, retried from the notice: the page comes the second time.
    Peer->DropRequests(1150, 1);
    AnswerRetry = true;
    QTest::mouseClick(Bar->NextButton(), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return PagesAsked().endsWith(2); }));
    EXPECT_TRUE(SP->IsDataLoading());
    EXPECT_FALSE(Bar->IsCanChangePage());
    Clock->Advance(1000); // the indicator appears
    Pump(100);
    EXPECT_TRUE(Main->StatusBar->IsPreloaderShown());
    SaveShot(Main.get(), QStringLiteral("paging-server-waiting"));
    const int Asked = RequestsOf(1150);
    Clock->Advance(60000); // and gives up
    ASSERT_TRUE(PumpUntil([&] { return !Notices.isEmpty(); }));
    EXPECT_EQ(Notices, QStringList{cNFMessage});
    EXPECT_TRUE(PumpUntil([&] { return RequestsOf(1150) == Asked + 1; }));
    ASSERT_TRUE(PageShown(Grid, PageOf(2, 50)));
    EXPECT_EQ(Bar->CurrentPage(), 2);
    SaveShot(Main.get(), QStringLiteral("paging-server-retried"));

    // Left unanswered and not retried, or refused (and not asked again from the notice): nothing
    // waits any more, the page in view stays and the page bar shows it again.
    const struct {
        const char* Why;
        std::function<void()> Tell;
        bool TimesOut;
    } Cases[] = {
        {"the notice cancelled", [&] { Peer->DropRequests(1150, 1); }, true},
        {"refused", [&] { Peer->RefuseRequests(1150, TDemoPeer::cForbidden, 1); }, false},
    };
    AnswerRetry = false;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        Notices.clear();
        C.Tell();
        const int Before = RequestsOf(1150);
        QTest::mouseClick(Bar->NextButton(), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1150) == Before + 1; }));
        if (C.TimesOut) {
            Clock->Advance(1000);
            Pump(50);
            Clock->Advance(60000);
            ASSERT_TRUE(PumpUntil([&] { return !Notices.isEmpty(); }));
        }
        ASSERT_TRUE(PumpUntil([&] { return !SP->IsDataLoading(); }));
        Pump(200);
        // Either way the manager is offered the page again, never left with nothing said.
        EXPECT_EQ(Notices, QStringList{cNFMessage});
        EXPECT_EQ(RequestsOf(1150), Before + 1) << "asked once";
        EXPECT_TRUE(Bar->IsCanChangePage());
        EXPECT_EQ(Bar->CurrentPage(), 2);
        EXPECT_EQ(SP->GetCurrentPage(), 2);
        EXPECT_EQ(GridIDs(Grid), PageOf(2, 50));
        EXPECT_FALSE(Main->StatusBar->LockMainContent());
        EXPECT_TRUE(Main->AccountPages->RegistrationGrid->isEnabled());
    }
    // The grids and the server's clock, which stand still while a page loads, run again.
    EXPECT_FALSE(Main->Refresh->IsRefreshHeld());
}

// A page that comes late belongs to a load asked for before the one running: it ends nothing and
// fills nothing, and the page asked for last is the one shown.
TEST_F(AccountPagingTest, ALatePageNeitherEndsNorFillsTheLoadAskedForSince) {
    ASSERT_TRUE(ServerLogin());
    TStringGrid* Grid = Main->AccountPages->RegistrationGrid;
    TKELMNavigation* Bar = Main->Paging->PaginationControl;
    TServerPaginator* SP = Main->Paging->ServerPaging();
    const QList<int> Accounts = GridIDs(Grid);
    ASSERT_EQ(Accounts, PageOf(1, 50));

    // Page 2 is on its way, late; page 3 is asked for meanwhile (what the page bar asks for once it
    // takes clicks, and a search or a sort the same way) and comes late too.
    Peer->DelayAnswers(1150, 1500, 2);
    const int Before = RequestsOf(1150);
    QTest::mouseClick(Bar->NextButton(), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1150) == Before + 1; }));
    ASSERT_TRUE(SP->IsDataLoading());
    SP->GoToPage(3, true);
    // Page 3 reaches the server once page 2's answer is in; page 2 itself has come once only page
    // 3 is still on its way.
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1150) == Before + 2 && SP->AccountPagesOnTheirWay() == 1; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(PagesAsked().mid(PagesAsked().size() - 2), (QList<int>{2, 3}));
    EXPECT_TRUE(SP->IsDataLoading()) << "page 2 ended the load of page 3";
    EXPECT_FALSE(Bar->IsCanChangePage());
    EXPECT_EQ(SP->GetCurrentPage(), 3);
    QList<int> Held;
    for (int I = 0; I < Main->Session().Data->MainFilter()->Count(); ++I)
        Held << Main->Session().Data->MainFilter()->GetTrader(I)->ID();
    std::sort(Held.begin(), Held.end());
    EXPECT_EQ(Held, Accounts) << "page 2 replaced the accounts";
    EXPECT_EQ(GridIDs(Grid), Accounts);

    ASSERT_TRUE(PageShown(Grid, PageOf(3, 50)));
    EXPECT_EQ(Bar->CurrentPage(), 3);
    EXPECT_EQ(SP->GetCurrentPage(), 3);
    EXPECT_TRUE(Bar->IsCanChangePage());
    EXPECT_EQ(RequestsOf(1150), Before + 2) << "nothing asked for again";
    SaveShot(Main.get(), QStringLiteral("paging-server-late-page"));
}

TEST_F(AccountPagingTest, TheAutomaticModePagesByTheServerFromTenThousandAccounts) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(0));
    TStringGrid* Grid = Main->AccountPages->RegistrationGrid;
    // With a chosen mode the number of accounts changes nothing.
    Main->Session().Data->TradersCount = 10000;
    Main->Session().CheckPaginationMode();
    EXPECT_TRUE(Main->Session().LocalPagination);

    Main->Session().PaginationType = ptAuto;
    const int Pages = RequestsOf(1150);
    Main->Session().CheckPaginationMode();
    EXPECT_FALSE(Main->Session().LocalPagination);
    EXPECT_FALSE(Main->Session().ProfileState()->UseLocalPagination);
    EXPECT_TRUE(Main->UpdateBtn->isVisible());
    EXPECT_TRUE(RequestButtonOf(0)->isVisible());
    ASSERT_TRUE(PageShown(Grid, PageOf(1, 50)));
    EXPECT_EQ(RequestsOf(1150), Pages + 1);
    EXPECT_EQ(Main->AccountsCountText(), Total(120));
    EXPECT_FALSE(Main->StatusBar->LockMainContent());
    SaveShot(Main.get(), QStringLiteral("paging-automatic-server"));

    // Fewer again: local paging, with every account asked for once.
    Main->Session().Data->TradersCount = 9999;
    Main->Session().CheckPaginationMode();
    EXPECT_TRUE(Main->Session().LocalPagination);
    EXPECT_TRUE(Main->Session().ProfileState()->UseLocalPagination);
    EXPECT_FALSE(Main->UpdateBtn->isVisible());
    EXPECT_FALSE(RequestButtonOf(0)->isVisible());
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(2097) == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return Main->Session().Data->MainFilter()->Count() == 120; },
                          std::chrono::seconds(20)));
    ASSERT_TRUE(Rebuild(Grid, [&] { return Grid->RowKeys().size() == 50; }));
    EXPECT_EQ(Main->Paging->PaginationControl->PageCount(), 3);
    EXPECT_EQ(Main->AccountsCountText(), Total(120));
    Main->Session().CheckPaginationMode();
    EXPECT_EQ(RequestsOf(2097), 1);
}

TEST_F(AccountPagingTest, EachTabKeepsItsOwnRowsPerPageUnderBothModes) {
    for (const bool Local : {true, false}) {
        SCOPED_TRACE(Local ? "local paging" : "server paging");
        ASSERT_TRUE(Local ? LoginToDemo() : ServerLogin());
        QLabel* Label = Main->AccountPages->CountLinesLbl;
        // (tab, rows chosen there (-1: none), the label, the accounts shown)
        const struct {
            int Tab;
            int Choose;
            QString Label;
            int Rows;
        } Steps[] = {
            {0, 1, QStringLiteral("100"), 100},
            {2, -1, QStringLiteral("50"), 50},
            {2, 4, cAllLines, 120},
            {1, -1, QStringLiteral("50"), -1},
            {0, -1, QStringLiteral("100"), 100},
            // The server paginator keeps the number the choice of every row gave.
            {2, -1, Local ? cAllLines : QStringLiteral("120"), 120},
        };
        for (const auto& S : Steps) {
            SCOPED_TRACE(S.Tab);
            if (Main->ActiveTab() != S.Tab)
                ClickTab(S.Tab);
            if (S.Choose >= 0)
                ChooseRowsPerPage(S.Choose);
            EXPECT_EQ(Label->text(), S.Label);
            if (S.Rows > 0) {
                ASSERT_TRUE(PageShown(GridOf(S.Tab), PageOf(1, S.Rows)));
            }
            // The tabs wait for a page on its way.
            ASSERT_TRUE(PumpUntil([&] { return !Main->Paging->ServerPaging()->IsDataLoading(); }));
        }
        SaveShot(Main.get(), Local ? QStringLiteral("paging-local-trade-all-rows")
                                   : QStringLiteral("paging-server-trade-all-rows"));
        EndSession();
    }
}

TEST_F(AccountPagingTest, TheRowsPerPageListClosesOnAClickAnywhereElse) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(2));
    TAccountPages& Page = *Main->AccountPages;
    QWidget* Elsewhere[] = {Page.TradeGrid->viewport(),
                            Main->findChild<QWidget*>(QStringLiteral("StatusTradePanel")),
                            Main->Paging->PaginationControl};
    for (QWidget* W : Elsewhere) {
        SCOPED_TRACE(W->objectName().toStdString());
        QTest::mouseClick(Page.CountLinesCbb, Qt::LeftButton);
        ASSERT_TRUE(Page.DropDownPanel->isVisible());
        QTest::mouseClick(W, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_FALSE(Page.DropDownPanel->isVisible());
        EXPECT_TRUE(Page.IsNotFocusedCountLinesCbb);
        EXPECT_TRUE(Page.CountLinesDropDownBtn->isEnabled());
    }
    // A click on its own list still chooses.
    ChooseRowsPerPage(1);
    EXPECT_EQ(Page.CountLinesLbl->text(), QStringLiteral("100"));
    EXPECT_FALSE(Page.DropDownPanel->isVisible());
}

TEST_F(AccountPagingTest, SigningInAgainShowsNothingOfTheEarlierLogin) {
    for (const bool Local : {true, false}) {
        SCOPED_TRACE(Local ? "local paging" : "server paging");
        ASSERT_TRUE(Local ? LoginToDemo() : ServerLogin());
        const QSet<int> Ordinary = VisibleTo(TDemoDataSet::cOrdinaryManager);
        ASSERT_LT(Ordinary.size(), VisibleTo(TDemoDataSet::cSuperManager).size());
        ClickTab(2);
        ASSERT_TRUE(PageShown(GridOf(2), PageOf(1, 50)));
        Main->AccountPages->SelectCurrentUserInGrid(GridOf(2), 1);
        ASSERT_NE(Main->PageContext().CurrentTraderID(), -1);

        Main->ADisconnectExecute();
        for (int Tab : {0, 1, 2}) {
            TStringGrid* Grid = Main->AccountPages->RegistrationGrid;
            Grid = Tab == 1   ? Main->AccountPages->OnlineGrid
                   : Tab == 2 ? Main->AccountPages->TradeGrid
                              : Grid;
            EXPECT_TRUE(Grid->RowKeys().isEmpty()) << Tab;
            EXPECT_TRUE(RequestButtonOf(Tab)->isHidden()) << Tab;
        }
        EXPECT_EQ(Main->PageContext().CurrentTraderID(), -1);
        EXPECT_EQ(Main->Session().Data->MainFilter()->Count(), 0);
        EXPECT_EQ(Main->AccountsCountText(), Total(0));
        EXPECT_EQ(Main->Paging->PaginationControl->PageCount(), 1);
        if (!Local) {
            EXPECT_EQ(Main->Paging->ServerPaging()->Entry(sTrade)->FullRecordsCount, 0);
        }
        Main->Session().CloseAuthorizationForm();
        SaveShot(Main.get(), Local ? QStringLiteral("paging-local-signed-out")
                                   : QStringLiteral("paging-server-signed-out"));

        ASSERT_TRUE(SignInAgain(TDemoDataSet::cOrdinaryManager));
        QList<int> Shown = Ordinary.values();
        std::sort(Shown.begin(), Shown.end());
        Shown = Shown.mid(0, 50);
        for (int Tab : {0, 2}) {
            SCOPED_TRACE(Tab);
            ClickTab(Tab);
            // The page of this login, with its count.
            ASSERT_TRUE(Refreshed([&] {
                return GridIDs(GridOf(Tab)) == Shown &&
                       Main->AccountsCountText() == Total(int(Ordinary.size()));
            }));
        }
        EXPECT_EQ(RequestButtonOf(2)->isHidden(), Local);
        SaveShot(Main.get(), Local ? QStringLiteral("paging-local-signed-in-again")
                                   : QStringLiteral("paging-server-signed-in-again"));
        EndSession();
    }
}

TEST_F(AccountPagingTest, AnEmptyPageNamesNoCurrentAccount) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(2));
    TStringGrid* Grid = GridOf(2);
    Main->AccountPages->SelectCurrentUserInGrid(Grid, 1);
    ASSERT_NE(Main->PageContext().CurrentTraderID(), -1);
    Main->Filters.SearchFields = {};
    Main->Filters.SearchFields.IsOnFullName = true;
    QLineEdit* Edit = Main->findChild<QLineEdit*>(QStringLiteral("SearchInTradeEdt"));
    QTest::mouseClick(Edit, Qt::LeftButton);
    QTest::keyClicks(Edit, QStringLiteral("zzzzzz"));
    QTest::keyClick(Edit, Qt::Key_Return);
    ASSERT_TRUE(Rebuild(Grid, [&] { return Grid->RowKeys().isEmpty(); }));
    EXPECT_EQ(Main->PageContext().CurrentTraderID(), -1);
}
