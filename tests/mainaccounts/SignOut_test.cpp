// Signing out of the demo peer: the window goes offline and shows nothing of the last login: no
// account, profit, position, report or symbol row, no totals, no counts and no traffic, and the
// timer's next rebuild (or the next login) brings none of it back.

#include "main/parts/MainConnection.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AccountPages.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/SymbolsPage.h"
#include "mainaccounts/MainAccounts_fixture.h"

#include "ClientLayer/Captions.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "connections/Connections.h"
#include "grids/mrServerPagination.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// Every cell of the grid's data rows is empty (a cleared grid keeps one empty data row).
bool ShowsNoRow(TStringGrid* Grid) {
    if (Grid->IsRowSource() && !Grid->RowKeys().isEmpty())
        return false;
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        for (int Col = 0; Col < Grid->AllColCount(); ++Col)
            if (!Grid->Cells(Col, Row).isEmpty())
                return false;
    return true;
}

class SignOutTest : public MainAccountsTest, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST_P(SignOutTest, LeavesNoFigureOfTheLastLoginOnScreen) {
    const bool LocalPaging = GetParam();
    ASSERT_TRUE(LoginToDemo(TDemoDataSet::cSuperManager, LocalPaging));
    // Local paging: the accounts with their money; server paging: the page the login loaded.
    const int Tab = LocalPaging ? 2 : 0;
    ASSERT_TRUE(OpenTab(Tab));
    TStringGrid* Grid = Main->GetGridOnActiveTabIndex(Tab);
    // A ticked account, the count of accounts, and totals such as the report and coverage pages
    // write into the status bar.
    ClickCheckBox(Grid, 1);
    ASSERT_FALSE(Main->AccountPages->SelectLbl->isHidden());
    ASSERT_FALSE(Main->Session().Data->MainFilter()->Count() == 0);
    if (LocalPaging)
        ASSERT_EQ(Main->AccountsCountLbl->text(), cSPAccounts + QStringLiteral(": 120"));
    else
        Main->AccountsCountLbl->setText(cSPAccounts + QStringLiteral(": 120")); // the accounts tab's count
    Main->StatusBar->SetStatusPanelText(0, QStringLiteral("Profit: 1234.56"));
    SaveShot(Main.get(),
             LocalPaging ? QStringLiteral("sign-out-before") : QStringLiteral("sign-out-before-server"));

    Main->Menus->ADisconnect->trigger();
    EXPECT_EQ(Main->StatusBar->StatusPanelText(2), QStringLiteral("Offline"));
    auto NothingShown = [&] {
        for (TStringGrid* G : {Main->AccountPages->RegistrationGrid, Main->AccountPages->OnlineGrid,
                               Main->AccountPages->TradeGrid, Main->PositionsPane->Grid(),
                               Main->ReportsPage->ReportAccountGrid(), Main->ReportsPage->ReportGroupGrid(),
                               Main->ReportsPage->ReportTradeGrid(), Main->SymbolsPage->SymbolsGrid()})
            EXPECT_TRUE(ShowsNoRow(G)) << G->objectName().toStdString();
        EXPECT_EQ(Main->Session().Data->MainFilter()->Count(), 0);
        EXPECT_EQ(Main->StatusBar->StatusPanelText(0).toStdString(), "") << "no totals";
        EXPECT_EQ(Main->AccountsCountLbl->text(), cSPAccounts + QStringLiteral(": 0"))
            << Main->AccountsCountLbl->text().toStdString();
        EXPECT_EQ(Main->SymbolsPage->SymbolsCountLbl->text(), cMFTotal + QStringLiteral(": 0"))
            << Main->SymbolsPage->SymbolsCountLbl->text().toStdString();
        EXPECT_TRUE(Main->AccountPages->SelectLbl->isHidden()) << "no ticked account";
        EXPECT_LE(Main->Paging->PaginationControl->PageCount(), 1);
    };
    NothingShown();
    SaveShot(Main.get(), LocalPaging ? QStringLiteral("sign-out-local-paging")
                                     : QStringLiteral("sign-out-server-paging"));
    // The refresh timer rebuilds the grid in view from what is left: nothing.
    Clock->Advance(2100);
    Pump(500);
    NothingShown();
    // The other account tabs show nothing either.
    for (const int Other : {0, 1, 2}) {
        QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                          Main->BookmarksTabSet->tabRect(Other).center());
        Clock->Advance(2100);
        Pump(300);
        NothingShown();
    }
}

INSTANTIATE_TEST_SUITE_P(Paging, SignOutTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? std::string("Local") : std::string("Server");
                         });

// A report downloaded before a sign-out is not there after the next login (nothing downloaded it),
// and the traffic panel counts only the link in use: empty at sign-out and while connecting.
TEST_F(MainAccountsTest, TheNextLoginShowsNoReportOfTheLastAndTheTrafficOfItsOwnLink) {
    ASSERT_TRUE(LoginToDemo());
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(3).center());
    Pump(20);
    QTest::mouseClick(Main->SubPageBars->ReportPages[0].Button, Qt::LeftButton);
    Pump(20);
    Main->ReportsPage->ReportTradeDownloadButton->click();
    TStringGrid* Report = Main->ReportsPage->ReportTradeGrid();
    ASSERT_TRUE(PumpUntil([&] { return Main->Session().IsReportTradeLoaded; }, std::chrono::seconds(30)));
    ASSERT_TRUE(Rebuild(Report, [&] { return !ShowsNoRow(Report); }));
    ASSERT_GT(Main->Session().Data->Deals()->Count(), 0);
    Main->StatusBar->UpdateStatusBarTraffic();
    ASSERT_TRUE(Main->StatusBar->StatusPanelText(3).endsWith(QStringLiteral(" Kb")))
        << Main->StatusBar->StatusPanelText(3).toStdString();

    Main->ADisconnectExecute();
    Main->Session().CloseAuthorizationForm();
    EXPECT_TRUE(ShowsNoRow(Report));
    EXPECT_EQ(Main->Session().Data->Deals()->Count(), 0);
    EXPECT_TRUE(Main->StatusBar->StatusPanelText(3).isEmpty())
        << Main->StatusBar->StatusPanelText(3).toStdString();
    Main->StatusBar->UpdateStatusBarTraffic();
    EXPECT_TRUE(Main->StatusBar->StatusPanelText(3).isEmpty()) << "no link, no traffic";

    // Another manager signs in; the trade report page shows nothing until it is downloaded.
    Main->Session().SetConnectingStatus();
    EXPECT_TRUE(Main->StatusBar->StatusPanelText(3).isEmpty());
    ASSERT_TRUE(LinkToPeer());
    TConnectingSettings& Settings = Main->Session().Connections()->CurrentConnectingSettings;
    Settings.ManagerID = TDemoDataSet::cOrdinaryManager;
    Settings.Password = TDemoDataSet::cPassword;
    Main->LinkState->OnConnectToServer();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return Main->Session().IsOnlineServerStatus() && Main->Session().Data->MainFilter()->Count() > 0;
        },
        std::chrono::seconds(30)));
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(2).center());
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(3).center());
    Clock->Advance(2100);
    Pump(500);
    EXPECT_TRUE(ShowsNoRow(Report));
    SaveShot(Main.get(), QStringLiteral("sign-out-next-login-trade-report"));
    Main->StatusBar->UpdateStatusBarTraffic();
    EXPECT_TRUE(Main->StatusBar->StatusPanelText(3).endsWith(QStringLiteral(" Kb")));
}
