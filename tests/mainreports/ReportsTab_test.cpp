// The reports tab against the demo peer: each report downloaded for a chosen period and group (or
// group type), its rows and status-bar totals equal to sums over the demo broker's deposits and
// deals of that period, and a refused or unanswered report request leaving the page usable with
// the retry notice.

#include "mainaccounts/MainAccounts_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "connections/Connections.h"
#include "connections/UserProfile.h"
#include "grids/ReportGridFill.h"
#include "grids/mrServerPagination.h"
#include "main/pages/ReportsPage.h"
#include "main/parts/FilterComboBox.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_MainSettings.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// The generated history lies around 1 March 2025 (the data set's reference day).
constexpr double cBaseDay = 45717.0;

enum : int { rpTrade = 0, rpAccount = 1, rpGroup = 2 };

// An account's sums over a period, straight from the demo data: deposits dated and deals closed in
// it (both ends inclusive).
struct TExpected {
    double Input = 0, Output = 0, History = 0, Volume = 0, Balance = 0;
    int Deals = 0;
};

TExpected PeriodOf(const TDemoAccount& A, double From, double To) {
    TExpected E;
    for (const TDemoDeposit& D : A.Deposits)
        if (D.Date >= From && D.Date <= To)
            (D.Amount >= 0 ? E.Input : E.Output) += std::fabs(D.Amount);
    for (const TDemoDeal& D : A.Deals)
        if (D.CloseDate >= From && D.CloseDate <= To) {
            E.History += D.Profit;
            E.Volume += D.Volume;
            ++E.Deals;
        }
    E.Balance = A.Balance();
    return E;
}

double Number(const QString& Text) {
    double Value = 0;
    EXPECT_TRUE(ReportCellNumber(Text.section(QLatin1Char(' '), 0, 0), Value)) << Text.toStdString();
    return Value;
}

class MainReportsTest : public MainAccountsTest {
protected:
    TReportsPage& Page() { return *Main->ReportsPage; }

    // Shows the reports tab and the report of that place in the bar.
    void OpenReport(int Report) {
        QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                          Main->BookmarksTabSet->tabRect(3).center());
        Pump(20);
        QTest::mouseClick(Main->SubPageBars->ReportPages[Report].Button, Qt::LeftButton);
        Pump(20);
        ASSERT_EQ(Main->SubPageBars->ReportPages[Report].Button->Tag, 1);
        ASSERT_FALSE(Main->SubPageBars->ReportPages[Report].Page->isHidden());
        // The account and trade reports are paged: the page bar stands above their grids.
        if (Report != rpGroup) {
            EXPECT_TRUE(Main->PaginatorPnl->isVisible() &&
                        Main->SubPageBars->ReportPages[Report].Page->isAncestorOf(Main->PaginatorPnl));
        }
    }

    // A choice in a filter combo as the manager makes it.
    static void Choose(TFilterComboBox* Combo, int Index) {
        Combo->setCurrentIndex(Index);
        Q_EMIT Combo->activated(Index);
    }
    // The group list at the group of that name.
    void ChooseGroup(TFilterComboBox* Combo, const QString& Name) {
        Combo->showPopup();
        Combo->hidePopup();
        const QString Description = GetGroupDescription(*Main->Session().Data->Groups(), Name);
        const int Index = Combo->findText(Description);
        ASSERT_GE(Index, 0) << Name.toStdString();
        Choose(Combo, Index);
    }
    // "Choose" of a period list, answered with these days.
    void ChoosePeriod(TFilterComboBox* Combo, double From, double To) {
        Page().PeriodDialog = [From, To](TDateTime& Start, TDateTime& End) {
            Start = From;
            End = To;
            return true;
        };
        Choose(Combo, cMonthChoose);
    }

    // Clicks the download button and waits for the report's last part and its rebuild.
    bool Download(QPushButton* Button, const std::function<bool()>& Loaded, TStringGrid* Grid) {
        // Rows of an earlier download are no sign of this one.
        ClearPaginationGrid(Grid);
        QTest::mouseClick(Button, Qt::LeftButton);
        if (!PumpUntil(Loaded, std::chrono::seconds(20)))
            return false;
        const int Before = Main->Refresh->RebuildCounts.value(
            Grid == Main->ReportsPage->ReportTradeGrid()     ? sReportTrade
            : Grid == Main->ReportsPage->ReportAccountGrid() ? sReportAccount
                                                             : sReportGroup);
        Clock->Advance(2100);
        return PumpUntil([&] {
                   Clock->Advance(1100);
                   const TGridType T = Grid == Main->ReportsPage->ReportTradeGrid()     ? sReportTrade
                                       : Grid == Main->ReportsPage->ReportAccountGrid() ? sReportAccount
                                                                                        : sReportGroup;
                   return Main->Refresh->RebuildCounts.value(T) > Before &&
                          Main->Refresh->QueuedGrids().isEmpty();
               }) &&
               PumpUntil([&] {
                   // The sort thread writes the rows after it reports its sort finished.
                   const int Number = GetColumnIndexByCaption(
                       Grid,
                       Grid == Main->ReportsPage->ReportGroupGrid() ? cMGroup : cWCTOperationNumberOperation);
                   return Grid->RowCount() > 2 && !Grid->Cells(Number, Grid->RowCount() - 1).isEmpty();
               });
    }

    QString Cell(TStringGrid* Grid, const QString& Caption, int Row) {
        const int Col = GetColumnIndexByCaption(Grid, Caption);
        EXPECT_GE(Col, 0) << Caption.toStdString();
        return Grid->Cells(Col, Row);
    }

    // The accounts the super manager sees, by ID, with their sums over the period (group: any when
    // empty).
    std::map<int, TExpected> ExpectedAccounts(double From, double To, const QString& GroupName) {
        return Peer->WithData([&](TDemoDataSet& D) {
            std::map<int, TExpected> R;
            const TDemoGroup* G = GroupName.isEmpty() ? nullptr : D.FindGroupByName(GroupName);
            for (const TDemoAccount& A : D.Accounts)
                if (D.Sees(*D.FindManager(TDemoDataSet::cSuperManager), A.GroupID) &&
                    (!G || A.GroupID == G->ID))
                    R[A.ID] = PeriodOf(A, From, To);
            return R;
        });
    }
};

TEST_F(MainReportsTest, AccountReportShowsEachAccountsSumsOfThePeriodAndGroup) {
    ASSERT_TRUE(LoginToDemo());
    OpenReport(rpAccount);
    struct TCase {
        const char* Name;
        QString Group;
        double From, To;
    };
    const TCase Cases[] = {
        {"all groups, ten days of deals", QString(), cBaseDay - 40, cBaseDay - 30},
        {"Real USD, the last half year", QStringLiteral("Real USD"), cBaseDay - 180, cBaseDay},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.Group.isEmpty())
            Choose(Page().ReportAccountGroupsCmb, 0);
        else
            ChooseGroup(Page().ReportAccountGroupsCmb, C.Group);
        ChoosePeriod(Page().ReportAccountPeriodCmb, C.From, C.To);
        const int Before = RequestsOf(1161);
        ASSERT_TRUE(Download(
            Main->ReportsPage->ReportAccountDownloadButton,
            [&] { return Main->Session().IsAccountReportsLoaded && RequestsOf(1161) > Before + 1; },
            Main->ReportsPage->ReportAccountGrid()));
        const std::map<int, TExpected> Expected = ExpectedAccounts(C.From, EndOfTheDay(C.To), C.Group);
        EXPECT_EQ(Main->AccountsCountText(), cSPAccounts + QStringLiteral(": %1").arg(Expected.size()));
        TStringGrid* Grid = Main->ReportsPage->ReportAccountGrid();
        ASSERT_GT(Grid->RowCount(), 2);
        for (int R = 1; R < Grid->RowCount(); ++R) {
            const int ID = Cell(Grid, cWCTOperationNumberOperation, R).toInt();
            ASSERT_TRUE(Expected.count(ID)) << "row " << R << " account " << ID;
            const TExpected& E = Expected.at(ID);
            EXPECT_NEAR(Number(Cell(Grid, cWCTOperationDepositInputMoney, R)), E.Input, 0.005) << ID;
            EXPECT_NEAR(Number(Cell(Grid, cWCTOperationDepositOutputMoney, R)), E.Output, 0.005) << ID;
            EXPECT_NEAR(Number(Cell(Grid, cNTCInOut, R)), E.Input - E.Output, 0.005) << ID;
            EXPECT_NEAR(Number(Cell(Grid, cWCTDeals, R)), E.History, 0.005) << ID;
            EXPECT_EQ(Cell(Grid, cMVolumeOfTransactions, R),
                      MoneyText(E.Volume) + QStringLiteral(" ") + cOFLot);
            if (!C.Group.isEmpty()) {
                EXPECT_EQ(Cell(Grid, cMGroup, R), C.Group);
            }
        }
    }
    SavePicture(Main.get(), QStringLiteral("reports-account"));
}

TEST_F(MainReportsTest, AccountReportSearchNarrowsTheRowsAndClearingBringsThemBack) {
    ASSERT_TRUE(LoginToDemo());
    OpenReport(rpAccount);
    ChoosePeriod(Page().ReportAccountPeriodCmb, cBaseDay - 400, cBaseDay);
    ASSERT_TRUE(Download(
        Main->ReportsPage->ReportAccountDownloadButton,
        [&] { return Main->Session().IsAccountReportsLoaded; }, Main->ReportsPage->ReportAccountGrid()));
    TStringGrid* Grid = Main->ReportsPage->ReportAccountGrid();
    const QString Wanted = Cell(Grid, cWCTOperationNumberOperation, 1);
    QLineEdit* Edit = Page().SearchInReportEdt;
    QTest::mouseClick(Edit, Qt::LeftButton);
    QTest::keyClicks(Edit, Wanted.left(1));
    EXPECT_FALSE(Page().SearchInReportBtn->isEnabled()) << "one letter is no search";
    QTest::keyClicks(Edit, Wanted.mid(1));
    ASSERT_TRUE(Page().SearchInReportBtn->isEnabled());
    QTest::keyClick(Edit, Qt::Key_Return);
    ASSERT_TRUE(Rebuild(Grid, [&] {
        return Grid->RowCount() == 2 && Cell(Grid, cWCTOperationNumberOperation, 1) == Wanted;
    }));
    EXPECT_EQ(Cell(Grid, cWCTOperationNumberOperation, 1), Wanted);
    SavePicture(Main.get(), QStringLiteral("reports-account-search"));
    // Back to empty: the full list returns without a click. The search's rows may be in while the
    // page still loads with its search box greyed.
    ASSERT_TRUE(PumpUntil([&] { return Edit->isEnabled(); }));
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Delete);
    EXPECT_TRUE(Page().ReportAccountSearchKey.isEmpty());
    EXPECT_TRUE(Rebuild(Grid, [&] {
        return Grid->RowCount() > 2 &&
               !Cell(Grid, cWCTOperationNumberOperation, Grid->RowCount() - 1).isEmpty();
    }));
}

// Under server paging the account report comes from the server page by page, for all groups and
// for a group named: the page bar reaches every page, each page's rows are accounts with their sums
// of the period, the counter shows the server's total; a page the server refuses brings the retry
// notice instead of an empty page, and the retry brings the page.
TEST_F(MainReportsTest, AccountReportUnderServerPagingShowsEveryPageWithTheServersTotal) {
    ASSERT_TRUE(LoginToDemo(TDemoDataSet::cSuperManager, false));
    OpenReport(rpAccount);
    TStringGrid* Grid = Main->ReportsPage->ReportAccountGrid();
    TKELMNavigation* Bar = Main->Paging->PaginationControl;
    TServerPaginator* SP = Main->Paging->ServerPaging();
    const double From = cBaseDay - 180, To = cBaseDay;
    auto Rows = [&] {
        std::map<int, int> IDs; // account, row
        for (int R = 1; R < Grid->RowCount(); ++R)
            if (const int ID = Cell(Grid, cWCTOperationNumberOperation, R).toInt(); ID > 0)
                IDs[ID] = R;
        return IDs;
    };
    // The page came and its rows are written.
    auto Shown = [&](const std::function<bool(const std::map<int, int>&)>& Holds) {
        return PumpUntil([&] {
            if (!SP->IsDataLoading() && !Main->Refresh->QueuedGrids().isEmpty())
                Clock->Advance(1100);
            return !SP->IsDataLoading() && Main->Refresh->QueuedGrids().isEmpty() && Holds(Rows());
        });
    };
    const struct {
        const char* Name;
        QString Group;
    } Cases[] = {{"all groups", QString()}, {"Real USD", QStringLiteral("Real USD")}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.Group.isEmpty())
            Choose(Page().ReportAccountGroupsCmb, 0);
        else
            ChooseGroup(Page().ReportAccountGroupsCmb, C.Group);
        ChoosePeriod(Page().ReportAccountPeriodCmb, From, To);
        const std::map<int, TExpected> Expected = ExpectedAccounts(From, EndOfTheDay(To), C.Group);
        // Pages of 50 rows; the first is asked for again after a filter changed.
        const int Pages = int(Expected.size() + 49) / 50;
        ASSERT_GT(Pages, 1);
        ClearPaginationGrid(Grid);
        QTest::mouseClick(Main->ReportsPage->ReportAccountDownloadButton, Qt::LeftButton);
        std::set<int> Seen;
        for (int P = 1; P <= Pages; ++P) {
            SCOPED_TRACE(P);
            if (P > 1)
                QTest::mouseClick(Bar->NextButton(), Qt::LeftButton);
            ASSERT_TRUE(Shown([&](const std::map<int, int>& IDs) {
                return !IDs.empty() && Seen.count(IDs.begin()->first) == 0;
            })) << "page "
                << P << " did not come";
            EXPECT_EQ(Bar->CurrentPage(), P);
            EXPECT_EQ(Bar->PageCount(), Pages);
            EXPECT_EQ(Main->AccountsCountText(), cSPAccounts + QStringLiteral(": %1").arg(Expected.size()));
            for (const auto& [ID, R] : Rows()) {
                ASSERT_TRUE(Expected.count(ID)) << "row " << R << " account " << ID;
                EXPECT_TRUE(Seen.insert(ID).second) << "account " << ID << " on two pages";
                const TExpected& E = Expected.at(ID);
                EXPECT_NEAR(Number(Cell(Grid, cWCTOperationDepositInputMoney, R)), E.Input, 0.005) << ID;
                EXPECT_NEAR(Number(Cell(Grid, cWCTDeals, R)), E.History, 0.005) << ID;
                if (!C.Group.isEmpty()) {
                    EXPECT_EQ(Cell(Grid, cMGroup, R), C.Group);
                }
            }
        }
        EXPECT_EQ(Seen.size(), Expected.size()) << "every account on some page";
        SavePicture(Main.get(), QStringLiteral("reports-account-server-paging"));
    }

    // Refused: the retry notice, the page in view stays; asked again from the notice, it comes.
    const std::map<int, int> InView = Rows();
    const QString Total = Main->AccountsCountText();
    Peer->RefuseRequests(1160, TDemoPeer::cForbidden, 1);
    Notices.clear();
    AnswerRetry = true;
    const int Asked = RequestsOf(1160);
    QTest::mouseClick(Main->ReportsPage->ReportAccountDownloadButton, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !Notices.isEmpty(); }));
    EXPECT_EQ(Notices, QStringList{cNFMessage});
    ASSERT_TRUE(
        Shown([&](const std::map<int, int>& IDs) { return RequestsOf(1160) == Asked + 2 && IDs == InView; }));
    EXPECT_EQ(Main->AccountsCountText(), Total);
    EXPECT_FALSE(Main->StatusBar->LockMainContent());
    EXPECT_TRUE(Main->ReportsPage->ReportAccountDownloadButton->isEnabled());
}

// On a fresh profile (no profile file, or one the program wrote without grid layouts, as the demo's)
// the trade report shows every column but Swap, Opening type and Type of closure.
TEST_F(MainReportsTest, TradeReportOnAFreshProfileHidesOnlySwapOpeningTypeAndTypeOfClosure) {
    const QString File = QDir(Options.HomeFolder).filePath(QStringLiteral("KELM Manager/Config/profile.ini"));
    const struct {
        const char* Name;
        bool Written;
    } Profiles[] = {{"an empty profile folder", false}, {"a profile without grid layouts", true}};
    const QStringList Hidden{cWCTTradePositionsFormSwap, cHOGPositionOpeningType, cWCTOperationCloseType};
    for (const auto& P : Profiles) {
        SCOPED_TRACE(P.Name);
        QFile::remove(File);
        if (P.Written) {
            QDir().mkpath(QFileInfo(File).absolutePath());
            TOptionsSection Profile;
            TUserProfileState State;
            SaveProfile(Profile, File, State);
            ASSERT_TRUE(QFileInfo(File).size() > 0);
        }
        ASSERT_TRUE(LoginToDemo());
        OpenReport(rpTrade);
        TStringGrid* Grid = Page().ReportTradeGrid();
        QStringList Shown, Out;
        for (int C = 0; C < Grid->AllColCount(); ++C)
            if (!Grid->Cells(C, 0).isEmpty())
                (Grid->IsHiddenColumn(C) ? Out : Shown) << Grid->Cells(C, 0);
        EXPECT_EQ(Out, Hidden);
        for (const QString& Column : {cWCTTradePositionsFormProfitByPosition, cWCTTradePositionsFormCommission})
            EXPECT_TRUE(Shown.contains(Column)) << Column.toStdString();
        EXPECT_EQ(Grid->Tag, Hidden.size());
        Main.reset();
        Peer.reset();
    }
}

TEST_F(MainReportsTest, TradeReportShowsTheDealsOfThePeriodWithTheirTotals) {
    ASSERT_TRUE(LoginToDemo());
    OpenReport(rpTrade);
    ChooseGroup(Page().ReportTradeGroupsCmb, QStringLiteral("Real USD"));
    ChoosePeriod(Page().ReportTradeDateCmb, cBaseDay - 40, cBaseDay - 25);
    ASSERT_TRUE(Download(
        Main->ReportsPage->ReportTradeDownloadButton,
        [&] {
            return Main->Session().IsReportTradeLoaded &&
                   !Main->Session().LockedWindows().IsLocked(WindowClass::TMainForm);
        },
        Main->ReportsPage->ReportTradeGrid()));
    // The deals of Real USD's accounts closed within the period, by ID.
    std::map<int, TDemoDeal> Expected = Peer->WithData([&](TDemoDataSet& D) {
        std::map<int, TDemoDeal> R;
        const int Group = D.FindGroupByName(QStringLiteral("Real USD"))->ID;
        for (const TDemoAccount& A : D.Accounts)
            if (A.GroupID == Group)
                for (const TDemoDeal& Deal : A.Deals)
                    if (Deal.CloseDate >= cBaseDay - 40 && Deal.CloseDate <= EndOfTheDay(cBaseDay - 25))
                        R[Deal.ID] = Deal;
        return R;
    });
    ASSERT_FALSE(Expected.empty());
    ASSERT_LE(Expected.size(), 50u) << "one page";
    TStringGrid* Grid = Main->ReportsPage->ReportTradeGrid();
    ASSERT_EQ(Grid->RowCount() - 1, int(Expected.size()));
    EXPECT_EQ(Main->AccountsCountText(), cSPOperations + QStringLiteral(": %1").arg(Expected.size()));
    double Profit = 0, Volume = 0;
    for (int R = 1; R < Grid->RowCount(); ++R) {
        const int ID = Cell(Grid, cWCTOperationNumberOperation, R).toInt();
        ASSERT_TRUE(Expected.count(ID)) << "row " << R;
        const TDemoDeal& D = Expected.at(ID);
        EXPECT_EQ(Cell(Grid, cWCTTradePositionsFormProfitByPosition, R), FormatFixed(D.Profit, 2));
        EXPECT_EQ(Cell(Grid, cWCTClientsPositionsSymbol, R), D.Symbol);
        EXPECT_EQ(Cell(Grid, cMGroup, R), QStringLiteral("Real USD"));
        // The opening and closing types of the demo's deals.
        int Image = -1;
        EXPECT_EQ(Cell(Grid, cHOGPositionOpeningType, R), OpeningTypeText(D.OpeningOrder, Image));
        EXPECT_FALSE(Cell(Grid, cWCTOperationCloseType, R).isEmpty()) << "code " << D.TypeOfClosure;
        Profit += D.Profit;
        Volume += D.Volume;
    }
    // The report's profit to the cent, the volume with two decimals.
    const QString Status = Main->StatusBar->StatusPanelText(0);
    EXPECT_EQ(Status, cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ") +
                          MoneyFormat::FormatPlain(Profit) + QStringLiteral("    ") + cWCTPositionsVolume +
                          QStringLiteral(": ") + FormatFixed(Volume, 2))
        << Status.toStdString();
    SavePicture(Main.get(), QStringLiteral("reports-trade"));

    // As points: the same rows, the pips in black, the totals in points.
    Page().ProfitinMoneyReportTradeMenuItemClick(
        Main->Controls->ActionByName(QStringLiteral("ProfitInPipsReportTradeMenuItem")));
    EXPECT_TRUE(Page().ReportTradeProfitInPips());
    auto PipsShown = [&] {
        for (int R = 1; R < Grid->RowCount(); ++R) {
            const Structure::TDeal* Deal =
                Main->Session().Data->DealByID(Cell(Grid, cWCTOperationNumberOperation, R).toInt());
            if (!Deal || Cell(Grid, cWCTTradePositionsFormProfitByPosition, R) != Deal->FormattedPips())
                return false;
        }
        return Main->Session().IsSortFinished();
    };
    EXPECT_TRUE(Rebuild(Grid, PipsShown));
    EXPECT_EQ(Grid->RowCount() - 1, int(Expected.size()));
    EXPECT_EQ(Grid->FontColors(GetColumnIndexByCaption(Grid, cWCTTradePositionsFormProfitByPosition), 1),
              QColor(Qt::black));
}

// A report of more than one page: the totals are the whole report's, not the page's.
TEST_F(MainReportsTest, TradeReportTotalsAreThoseOfEveryPage) {
    ASSERT_TRUE(LoginToDemo());
    OpenReport(rpTrade);
    ChooseGroup(Page().ReportTradeGroupsCmb, QStringLiteral("Real USD"));
    ChoosePeriod(Page().ReportTradeDateCmb, cBaseDay - 400, cBaseDay + 1);
    ASSERT_TRUE(Download(
        Main->ReportsPage->ReportTradeDownloadButton,
        [&] {
            return Main->Session().IsReportTradeLoaded &&
                   !Main->Session().LockedWindows().IsLocked(WindowClass::TMainForm);
        },
        Main->ReportsPage->ReportTradeGrid()));
    double Profit = 0, Volume = 0;
    const int Count = Peer->WithData([&](TDemoDataSet& D) {
        int N = 0;
        const int Group = D.FindGroupByName(QStringLiteral("Real USD"))->ID;
        for (const TDemoAccount& A : D.Accounts)
            if (A.GroupID == Group)
                for (const TDemoDeal& Deal : A.Deals)
                    if (Deal.CloseDate >= cBaseDay - 400 && Deal.CloseDate <= EndOfTheDay(cBaseDay + 1)) {
                        Profit += Deal.Profit;
                        Volume += Deal.Volume;
                        ++N;
                    }
        return N;
    });
    TStringGrid* Grid = Main->ReportsPage->ReportTradeGrid();
    ASSERT_GT(Count, Grid->RowCount() - 1) << "more than one page";
    const QString Status = Main->StatusBar->StatusPanelText(0);
    EXPECT_EQ(Status, cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ") +
                          MoneyFormat::FormatPlain(Profit) + QStringLiteral("    ") + cWCTPositionsVolume +
                          QStringLiteral(": ") + FormatFixed(Volume, 2, 15))
        << Status.toStdString();
}

// The trade report's totals against its rows, in money and in points, under both pagings: the
// totals are those of the rows shown when they are the whole report, the server's sums of the whole
// report in money, and the page's own in points, which the server does not sum.
class TradeReportTotalsTest : public MainReportsTest {
protected:
    // The profit cells of the rows shown as they read, and the lots of their deals.
    std::pair<double, double> RowsTotals() {
        TStringGrid* Grid = Main->ReportsPage->ReportTradeGrid();
        double Profit = 0, Lots = 0;
        for (int R = 1; R < Grid->RowCount(); ++R) {
            const QString ID = Cell(Grid, cWCTOperationNumberOperation, R);
            if (ID.isEmpty())
                continue;
            Profit += Number(Cell(Grid, cWCTTradePositionsFormProfitByPosition, R));
            const Structure::TDeal* Deal = Main->Session().Data->DealByID(ID.toInt());
            EXPECT_NE(Deal, nullptr) << ID.toStdString();
            Lots += Deal ? std::fabs(Deal->Volume) : 0;
        }
        return {Profit, Lots};
    }
    QString TotalsText(double Profit, double Lots, bool Money) {
        return cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ") +
               (Money ? MoneyFormat::FormatPlain(Profit) : FormatFixed(Profit, 0, 15)) +
               QStringLiteral("    ") + cWCTPositionsVolume + QStringLiteral(": ") + FormatFixed(Lots, 2, 15);
    }
    bool DownloadTrade(double From, double To) {
        ChoosePeriod(Page().ReportTradeDateCmb, From, To);
        return Download(
            Main->ReportsPage->ReportTradeDownloadButton,
            [&] {
                return Main->Session().IsReportTradeLoaded &&
                       !Main->Session().LockedWindows().IsLocked(WindowClass::TMainForm);
            },
            Main->ReportsPage->ReportTradeGrid());
    }
    void ShowAs(bool Money) {
        if (Page().ReportTradeProfitInMoney() == Money)
            return;
        Page().ProfitinMoneyReportTradeMenuItemClick(Main->Controls->ActionByName(
            Money ? QStringLiteral("ProfitinMoneyReportTradeMenuItem")
                  : QStringLiteral("ProfitInPipsReportTradeMenuItem")));
        ASSERT_EQ(Page().ReportTradeProfitInMoney(), Money);
        TStringGrid* Grid = Main->ReportsPage->ReportTradeGrid();
        ASSERT_TRUE(Rebuild(Grid, [&] {
            for (int R = 1; R < Grid->RowCount(); ++R) {
                const QString ID = Cell(Grid, cWCTOperationNumberOperation, R);
                if (ID.isEmpty())
                    continue;
                const Structure::TDeal* Deal = Main->Session().Data->DealByID(ID.toInt());
                const QString Shown = Cell(Grid, cWCTTradePositionsFormProfitByPosition, R);
                if (!Deal || Shown != (Money ? FormatFixed(Deal->Profit, 2) : Deal->FormattedPips()))
                    return false;
            }
            return Main->Session().IsSortFinished();
        }));
    }
    // The whole report's profit and lots from the demo data (Real USD, deals closed in the period).
    std::pair<double, double> ReportTotals(double From, double To, int& Count) {
        double Profit = 0, Lots = 0;
        Count = Peer->WithData([&](TDemoDataSet& D) {
            int N = 0;
            const int Group = D.FindGroupByName(QStringLiteral("Real USD"))->ID;
            for (const TDemoAccount& A : D.Accounts)
                if (A.GroupID == Group)
                    for (const TDemoDeal& Deal : A.Deals)
                        if (Deal.CloseDate >= From && Deal.CloseDate <= EndOfTheDay(To)) {
                            Profit += Deal.Profit;
                            Lots += std::fabs(Deal.Volume);
                            ++N;
                        }
            return N;
        });
        return {Profit, Lots};
    }

    void CheckTotals() {
        OpenReport(rpTrade);
        ChooseGroup(Page().ReportTradeGroupsCmb, QStringLiteral("Real USD"));
        struct TCase {
            const char* Name;
            double From, To;
            bool OnePage;
        } Cases[] = {{"one page", cBaseDay - 40, cBaseDay - 25, true},
                     {"many pages", cBaseDay - 400, cBaseDay + 1, false}};
        for (const TCase& C : Cases) {
            SCOPED_TRACE(C.Name);
            ShowAs(true);
            ASSERT_TRUE(DownloadTrade(C.From, C.To));
            int Count = 0;
            const auto [ReportProfit, ReportLots] = ReportTotals(C.From, C.To, Count);
            TStringGrid* Grid = Main->ReportsPage->ReportTradeGrid();
            ASSERT_EQ(C.OnePage, Count == Grid->RowCount() - 1) << Count;
            // Money: the whole report's sums, which are the rows' own when they are all in view.
            const auto [Profit, Lots] = RowsTotals();
            if (C.OnePage) {
                EXPECT_NEAR(Profit, ReportProfit, 0.005);
                EXPECT_NEAR(Lots, ReportLots, 0.005);
            }
            EXPECT_EQ(Main->StatusBar->StatusPanelText(0), TotalsText(ReportProfit, ReportLots, true));
            // Points: the rows' points; the whole report's lots under local paging and for one page,
            // the page's under server paging, where the points of other pages are not known.
            ShowAs(false);
            const auto [Points, PageLots] = RowsTotals();
            if (C.OnePage || !Main->Session().LocalPagination) {
                EXPECT_EQ(Main->StatusBar->StatusPanelText(0), TotalsText(Points, PageLots, false));
            } else {
                double AllPoints = 0;
                for (int I = 0; I < Main->Session().Data->Deals()->Count(); ++I)
                    AllPoints += Main->Session().Data->Deals()->At(I)->Pips();
                EXPECT_EQ(Main->StatusBar->StatusPanelText(0), TotalsText(AllPoints, ReportLots, false));
            }
        }
        ShowAs(true);
    }
};

// Under "Auto arrange" the profit column takes the room of the unit it shows now: switched from
// points to money and back, every profit in view reads whole.
TEST_F(TradeReportTotalsTest, AProfitSwitchedToAnotherUnitReadsWhole) {
    ASSERT_TRUE(LoginToDemo());
    OpenReport(rpTrade);
    TStringGrid* Grid = Main->ReportsPage->ReportTradeGrid();
    QAction* AutoArrange = FindMenuItemByCaption(Grid->PopupMenu, CoAutoSize);
    ASSERT_NE(AutoArrange, nullptr);
    ASSERT_TRUE(AutoArrange->isChecked());
    // The profit starts hidden: the manager shows it from the "Columns" submenu.
    const int Profit = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormProfitByPosition);
    if (Grid->IsHiddenColumn(Profit)) {
        QMenu* Columns = Main->Controls->MenuByName(QStringLiteral("ColumnsReportTradeMenuItem"));
        ASSERT_NE(Columns, nullptr);
        Q_EMIT Columns->aboutToShow();
        QAction* Item = FindMenuItemByCaption(Columns, cWCTTradePositionsFormProfitByPosition);
        ASSERT_NE(Item, nullptr);
        Item->trigger();
    }
    ASSERT_FALSE(Grid->IsHiddenColumn(Profit));
    ChooseGroup(Page().ReportTradeGroupsCmb, QStringLiteral("Real USD"));
    ShowAs(false);
    ASSERT_TRUE(DownloadTrade(cBaseDay - 400, cBaseDay + 1));
    for (const bool Money : {true, false, true}) {
        SCOPED_TRACE(Money ? "money" : "points");
        ShowAs(Money);
        Pump(50);
        for (int R = Grid->TopRow(); R < std::min(Grid->RowCount(), Grid->TopRow() + Grid->VisibleRowCount());
             ++R)
            EXPECT_EQ(Grid->ShownText(Profit, R), Grid->Cells(Profit, R)) << "row " << R;
    }
    SavePicture(Main.get(), QStringLiteral("reports-trade-money-after-points"));
}

TEST_F(TradeReportTotalsTest, TotalsAreThoseOfTheRowsUnderLocalPaging) {
    ASSERT_TRUE(LoginToDemo());
    CheckTotals();
}

TEST_F(TradeReportTotalsTest, TotalsAreThoseOfTheRowsUnderServerPaging) {
    ASSERT_TRUE(LoginToDemo(TDemoDataSet::cSuperManager, false));
    CheckTotals();
}

// A lost link takes the trade report's rows with it: no rows are left with totals of nothing, and
// no later rebuild brings back rows the link no longer stands behind.
TEST_F(TradeReportTotalsTest, ALostLinkClearsTheRowsWithTheirTotals) {
    ASSERT_TRUE(LoginToDemo());
    OpenReport(rpTrade);
    ChooseGroup(Page().ReportTradeGroupsCmb, QStringLiteral("Real USD"));
    ASSERT_TRUE(DownloadTrade(cBaseDay - 40, cBaseDay - 25));
    TStringGrid* Grid = Main->ReportsPage->ReportTradeGrid();
    ASSERT_GT(Grid->RowCount(), 2);
    Peer->DropLinks();
    ASSERT_TRUE(PumpUntil([&] { return !Main->Session().IsReportTradeLoaded; }));
    auto Empty = [&] {
        return Grid->RowCount() == 2 && Cell(Grid, cWCTOperationNumberOperation, 1).isEmpty();
    };
    EXPECT_TRUE(Empty());
    EXPECT_EQ(Main->StatusBar->StatusPanelText(0), TotalsText(0, 0, true));
    Page().RefreshReportTradeGrid();
    Pump(50);
    EXPECT_TRUE(PumpUntil([&] { return Main->Session().IsSortFinished(); }));
    EXPECT_TRUE(Empty());
    EXPECT_EQ(Main->StatusBar->StatusPanelText(0), TotalsText(0, 0, true));
}

// Under server paging, with the trade report in view: a new sign-in and a reconnect each leave its
// Download usable once the load is done, without another tab visited first.
TEST_F(MainReportsTest, TradeReportDownloadIsUsableAfterASignInOrAReconnectUnderServerPaging) {
    ASSERT_TRUE(LoginToDemo(TDemoDataSet::cSuperManager, false));
    OpenReport(rpTrade);
    QPushButton* Download = Page().ReportTradeDownloadButton;
    auto Loaded = [&] {
        return Main->Session().IsOnlineServerStatus() && Main->Session().IsPaginationLoaded &&
               !Main->Paging->ServerPaging()->IsDataLoading() && !Main->Session().IsGetAllDataForManager;
    };
    ASSERT_TRUE(PumpUntil(Loaded, std::chrono::seconds(30)));
    EXPECT_TRUE(Download->isEnabled()) << "after the first login";
    const struct {
        const char* Name;
        std::function<bool()> Again;
    } Cases[] = {
        {"sign-in",
         [&] {
             Main->ADisconnectExecute();
             Main->Session().CloseAuthorizationForm();
             Main->Session().SetConnectingStatus();
             if (!LinkToPeer())
                 return false;
             TConnectingSettings& Settings = Main->Session().Connections()->CurrentConnectingSettings;
             Settings.ManagerID = TDemoDataSet::cSuperManager;
             Settings.Password = TDemoDataSet::cPassword;
             Main->LinkState->OnConnectToServer();
             return true;
         }},
        {"reconnect",
         [&] {
             Peer->DropLinks();
             if (!PumpUntil([&] { return !Main->Session().IsOnlineServerStatus(); }))
                 return false;
             return Relink();
         }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(C.Again());
        ASSERT_TRUE(PumpUntil(Loaded, std::chrono::seconds(30)));
        // The busy indicator and the report's own short wait are over.
        for (int I = 0; I < 4; ++I) {
            Clock->Advance(2100);
            Pump(100);
        }
        EXPECT_EQ(Main->ActiveTab(), 3);
        EXPECT_TRUE(Download->isEnabled()) << "the trade report cannot be downloaded";
        SaveShot(Main.get(), QStringLiteral("reports-trade-download-after-%1").arg(QLatin1String(C.Name)));
    }
}

// A group trading in money shows its deals' volume as amounts of the asset; the status bar's volume
// stays in lots and never adds those amounts to the lots of other groups.
TEST_F(MainReportsTest, TradeReportVolumeIsInLotsForGroupsTradingInMoneyToo) {
    ASSERT_TRUE(LoginToDemo());
    OpenReport(rpTrade);
    const double From = cBaseDay - 40, To = cBaseDay - 25;
    struct TCase {
        const char* Group; // nullptr: every group
    } Cases[] = {{"Money USD"}, {nullptr}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Group ? C.Group : "all groups");
        const QString Name = C.Group ? QString::fromLatin1(C.Group) : QString();
        if (C.Group) {
            ChooseGroup(Page().ReportTradeGroupsCmb, Name);
        } else {
            Page().ReportTradeGroupsCmb->showPopup();
            Page().ReportTradeGroupsCmb->hidePopup();
            const int All = Page().ReportTradeGroupsCmb->findText(cAllGroup);
            ASSERT_GE(All, 0);
            Choose(Page().ReportTradeGroupsCmb, All);
        }
        ChoosePeriod(Page().ReportTradeDateCmb, From, To);
        ASSERT_TRUE(Download(
            Main->ReportsPage->ReportTradeDownloadButton,
            [&] {
                return Main->Session().IsReportTradeLoaded &&
                       !Main->Session().LockedWindows().IsLocked(WindowClass::TMainForm);
            },
            Main->ReportsPage->ReportTradeGrid()));
        double Profit = 0, Lots = 0;
        int MoneyDeals = 0;
        Peer->WithData([&](TDemoDataSet& D) {
            const int Money = D.FindGroupByName(QStringLiteral("Money USD"))->ID;
            for (const TDemoAccount& A : D.Accounts) {
                const TDemoGroup* G = D.FindGroup(A.GroupID);
                if (!G || !D.Sees(*D.FindManager(TDemoDataSet::cSuperManager), A.GroupID) ||
                    (C.Group && G->Name != Name))
                    continue;
                for (const TDemoDeal& Deal : A.Deals)
                    if (Deal.CloseDate >= From && Deal.CloseDate <= EndOfTheDay(To)) {
                        Profit += Deal.Profit;
                        Lots += std::fabs(Deal.Volume);
                        MoneyDeals += A.GroupID == Money;
                    }
            }
            return 0;
        });
        ASSERT_GT(MoneyDeals, 0) << "the period holds deals of the money group";
        // The money group's rows show amounts, not lots.
        TStringGrid* Grid = Main->ReportsPage->ReportTradeGrid();
        int AmountRows = 0;
        for (int R = 1; R < Grid->RowCount(); ++R)
            AmountRows += Cell(Grid, cMGroup, R) == QStringLiteral("Money USD") &&
                          !Cell(Grid, cWCTTradePositionsFormVolume, R).contains(cOFLot);
        EXPECT_GT(AmountRows, 0);
        const QString Status = Main->StatusBar->StatusPanelText(0);
        EXPECT_EQ(Status, cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ") +
                              MoneyFormat::FormatPlain(Profit) + QStringLiteral("    ") +
                              cWCTPositionsVolume + QStringLiteral(": ") + FormatFixed(Lots, 2, 15))
            << Status.toStdString();
    }
}

TEST_F(MainReportsTest, GroupReportShowsTheLiveGroupsSumsAndTheirStarredTotals) {
    ASSERT_TRUE(LoginToDemo());
    OpenReport(rpGroup);
    Choose(Page().ReportGroupTypeCmb, 2); // "Live"
    ChoosePeriod(Page().ReportGroupPeriodCmb, cBaseDay - 50, cBaseDay - 20);
    ASSERT_TRUE(Download(
        Main->ReportsPage->ReportGroupDownloadButton, [&] { return Main->ReportsPage->IsGroupReportsLoaded; },
        Main->ReportsPage->ReportGroupGrid()));
    struct TGroupSums {
        double Input = 0, Output = 0, History = 0, Balance = 0;
    };
    std::map<QString, TGroupSums> Expected = Peer->WithData([&](TDemoDataSet& D) {
        std::map<QString, TGroupSums> R;
        for (const TDemoAccount& A : D.Accounts) {
            const TDemoGroup* G = D.FindGroup(A.GroupID);
            if (G->IsDemo)
                continue;
            const TExpected E = PeriodOf(A, cBaseDay - 50, EndOfTheDay(cBaseDay - 20));
            TGroupSums& S = R[G->Name];
            S.Input += E.Input;
            S.Output += E.Output;
            S.History += E.History;
            S.Balance += E.Balance;
        }
        return R;
    });
    TStringGrid* Grid = Main->ReportsPage->ReportGroupGrid();
    ASSERT_EQ(Grid->RowCount() - 1, int(Expected.size()));
    double Equity = 0, InOut = 0;
    for (int R = 1; R < Grid->RowCount(); ++R) {
        const QString Name = Cell(Grid, cMGroup, R);
        ASSERT_TRUE(Expected.count(Name)) << Name.toStdString();
        const TGroupSums& S = Expected.at(Name);
        EXPECT_NEAR(Number(Cell(Grid, cWCTOperationDepositInputMoney, R)), S.Input, 0.005);
        EXPECT_NEAR(Number(Cell(Grid, cWCTOperationDepositOutputMoney, R)), S.Output, 0.005);
        EXPECT_NEAR(Number(Cell(Grid, cNTCInOut + QStringLiteral("*"), R)), S.Input - S.Output, 0.005);
        EXPECT_NEAR(Number(Cell(Grid, cWCTDeals, R)), S.History, 0.005);
        EXPECT_NEAR(Number(Cell(Grid, cWCTAccountListFormEquity + QStringLiteral("*"), R)), S.Balance, 0.005);
        Equity += Number(Cell(Grid, cWCTAccountListFormEquity + QStringLiteral("*"), R));
        InOut += Number(Cell(Grid, cNTCInOut + QStringLiteral("*"), R));
    }
    EXPECT_EQ(Main->StatusBar->StatusPanelText(0),
              cWCTAccountListFormEquity + QStringLiteral("*: ") + FormatFixed(Equity, 2) +
                  QStringLiteral("    ") + cNTCInOut + QStringLiteral("*: ") + FormatFixed(InOut, 2) +
                  QStringLiteral("    * - ") + cMFWithoutBonuses);
    SavePicture(Main.get(), QStringLiteral("reports-group"));
}

// The server's main settings say whether it trades in money: a settings message arriving while a
// report is open shows or hides the trade-type lists of both reports at once, the one in view laid
// out again clear of its neighbours; a change the server refuses brings no message and changes
// nothing.
TEST_F(MainReportsTest, ASettingsMessageShowsOrHidesTheTradeTypeListsAtOnce) {
    ASSERT_TRUE(LoginToDemo());
    const auto& Settings = Main->Session().Data->ServerMainSettingsInfo;
    ASSERT_TRUE(PumpUntil([&] { return !Settings.ServerName.isEmpty(); }));
    ASSERT_FALSE(Settings.TradeInMoney);
    OpenReport(rpAccount);
    QWidget* Panel = Main->SubPageBars->ReportPages[rpAccount].ToolPanel;
    QWidget* Block = Page().ReportAccountTypeTradeGroupsCmb->parentWidget();
    QWidget* Search = Panel->findChild<QWidget*>(QStringLiteral("SearchGroupReport"));
    ASSERT_TRUE(Search);
    const int NarrowBlock = Block->width();
    auto InPanel = [Panel](QWidget* W) { return QRect(W->mapTo(Panel, QPoint(0, 0)), W->size()); };
    struct TCase {
        const char* Name;
        bool TradeInMoney;
        bool Refused;
        bool Shown; // afterwards
    };
    const TCase Cases[] = {
        {"the server trades in money", true, false, true},
        {"a refused change", false, true, true},
        {"the server no longer trades in money", false, false, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.Refused)
            Peer->RefuseRequests(1056, TDemoPeer::cNoRight, 1);
        Unit_QueryTypes::TServerMainSettingsInfo Changed = Settings;
        Changed.TradeInMoney = C.TradeInMoney;
        std::optional<TRequestResult> Verdict;
        const TRequestAnswerHandler Inner = Main->Session().AnswerHandler();
        Main->Session().Server()->Broker_ApplyMainSettings(
            Changed, [&Verdict, Inner](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
                Verdict = Result;
                Inner(Request, Answer, Result);
            });
        ASSERT_TRUE(PumpUntil([&] { return Verdict.has_value(); }));
        EXPECT_EQ(*Verdict == rrSuccess, !C.Refused);
        if (!C.Refused) {
            ASSERT_TRUE(PumpUntil([&] { return Settings.TradeInMoney == C.TradeInMoney; }));
        }
        // The report stays open: no sub-page was chosen again.
        EXPECT_EQ(Settings.TradeInMoney, C.Shown);
        EXPECT_EQ(Page().ReportAccountGroupTypeTradeLbl->isVisible(), C.Shown);
        EXPECT_EQ(Page().ReportAccountTypeTradeGroupsCmb->isVisible(), C.Shown);
        EXPECT_EQ(!Page().ReportTradeTypeTradeLbl->isHidden(), C.Shown);
        EXPECT_EQ(!Page().ReportTradeTypeTradeCmb->isHidden(), C.Shown);
        if (C.Shown) {
            const QRect List = InPanel(Page().ReportAccountTypeTradeGroupsCmb);
            EXPECT_TRUE(Panel->rect().contains(List));
            EXPECT_FALSE(List.intersects(InPanel(Search)));
            EXPECT_FALSE(List.intersects(InPanel(Page().ReportAccountDownloadButton)));
            EXPECT_GT(Block->width(), NarrowBlock);
            SavePicture(Main.get(), QStringLiteral("reports-account-trade-type-shown"));
        } else {
            EXPECT_EQ(Block->width(), NarrowBlock);
        }
    }
}

// A refused request and one whose rows never come: the busy indicator ends, the window's class is
// unlocked, the page takes clicks again, the retry notice is shown, and the next download works.
TEST_F(MainReportsTest, RefusedOrUnansweredReportLeavesThePageUsable) {
    ASSERT_TRUE(LoginToDemo());
    struct TCase {
        const char* Name;
        int Report, Code;
        bool Refuse;
        int TimeoutMs;
    };
    const TCase Cases[] = {
        {"account report refused", rpAccount, 1161, true, 0},
        {"trade report refused", rpTrade, 1154, true, 0},
        {"group report unanswered", rpGroup, 1100, false, TReportsPage::cGroupTimeoutMs},
        {"account report unanswered", rpAccount, 1161, false, TReportsPage::cAccountAndTradeTimeoutMs},
    };
    QPushButton* Buttons[] = {Main->ReportsPage->ReportTradeDownloadButton,
                              Main->ReportsPage->ReportAccountDownloadButton,
                              Main->ReportsPage->ReportGroupDownloadButton};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        OpenReport(C.Report);
        if (C.Refuse)
            Peer->RefuseRequests(C.Code, TDemoPeer::cNoRight, 1);
        else
            Peer->DropRequests(C.Code, 1);
        Notices.clear();
        QTest::mouseClick(Buttons[C.Report], Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return RequestsOf(C.Code) > 0; }));
        if (!C.Refuse) {
            ASSERT_TRUE(Main->StatusBar->IsPreloaderShown());
            Clock->Advance(1100); // the indicator shows and the page is locked
            Pump(20);
            EXPECT_TRUE(Main->StatusBar->LockMainContent());
            Clock->Advance(C.TimeoutMs + 100);
        }
        ASSERT_TRUE(PumpUntil([&] { return !Notices.isEmpty(); }, std::chrono::seconds(20)));
        EXPECT_EQ(Notices.last(), cNFMessage);
        EXPECT_FALSE(Main->StatusBar->IsPreloaderShown());
        EXPECT_FALSE(Main->StatusBar->LockMainContent());
        EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TMainForm));
        EXPECT_TRUE(Buttons[C.Report]->isEnabled());
        EXPECT_TRUE(Main->BookmarksTabSet->isEnabled());
        EXPECT_TRUE(Main->SubPageBars->ReportPages[C.Report].Grid->isEnabled());
    }
    // Served again: the download goes through.
    OpenReport(rpGroup);
    ASSERT_TRUE(Download(
        Main->ReportsPage->ReportGroupDownloadButton, [&] { return Main->ReportsPage->IsGroupReportsLoaded; },
        Main->ReportsPage->ReportGroupGrid()));
    EXPECT_GT(Main->ReportsPage->ReportGroupGrid()->RowCount(), 2);
}

} // namespace
