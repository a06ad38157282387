// The reports page built alone over the pages' context and a recording shell, with no main window
// behind it: the grids and buttons it builds into the shell's holders, the trade-type filters that
// follow the server's setting, the report a shown tab opens, and a group report download that ends
// its wait on a refusal, and the group report's column sort.

#include "main/Main_fixture.h"
#include "main/PageAlone_fixture.h"
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridServices.h"
#include "grids/ReportGridFill.h"
#include "main/parts/FilterComboBox.h"
#include "main/parts/GridHeadTable.h"
#include "main/pages/PageContext.h"
#include "main/pages/ReportsPage.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct TShell : TPageAloneShell {
    TShell() { AllInView = true; }
};
using TWindow = TPageAloneWindow;
enum : int { rpTrade = 0, rpAccount = 1, rpGroup = 2 };

class ReportsPageAloneTest : public MainWindowTest {
protected:
    ReportsPageAloneTest() : Window(Session), Context(Session, Window, Shell) {
        auto* Column = new QVBoxLayout(&Window.Widget);
        Holders.ToolHolder = new QWidget(&Window.Widget);
        auto* Tools = new QVBoxLayout(Holders.ToolHolder);
        Column->addWidget(Holders.ToolHolder);
        for (int I = 0; I < 3; ++I) {
            Holders.ToolPanels[I] = new QWidget(Holders.ToolHolder);
            new QHBoxLayout(Holders.ToolPanels[I]);
            Tools->addWidget(Holders.ToolPanels[I]);
            Holders.Pages[I] = new QWidget(&Window.Widget);
            new QVBoxLayout(Holders.Pages[I]);
            Column->addWidget(Holders.Pages[I], 1);
        }
        Page = std::make_unique<TReportsPage>(
            Context, TReportsPage::TRecords{Trade, Account, Group, Profit, SearchFields}, RecordingShell());
        Page->CreateControls(Holders);
        Page->Create({});
        Page->FillFilterCombos();
        Window.Widget.resize(1000, 500);
    }

    // Hooks that note what the page asks of the shell; the bar's Tags are the test's.
    TReportsPage::TShell RecordingShell() {
        TReportsPage::TShell S;
        S.IsTabShown = [] { return true; };
        S.SubPageTag = [this](int Report) -> int& { return Tags[Report]; };
        S.ShowTab = [this] { Asked << QStringLiteral("ShowTab"); };
        S.SwitchToSubPage = [this](int Report) {
            for (int& Tag : Tags)
                Tag = 0;
            Tags[Report] = 1;
            Asked << QStringLiteral("Switch %1").arg(Report);
        };
        S.SortManager = [] { return nullptr; };
        S.ServerPaging = [] { return nullptr; };
        S.Paginator = [] { return nullptr; };
        S.GridTypeInView = [] { return sEmpty; };
        S.UpdateAutomaticSort = [](bool) {};
        S.SetFilters = [](TGridType) {};
        S.ShowPaginatorOnGrid = [this](TStringGrid* Grid) { PaginatorOn = Grid; };
        S.ResetPageCount = [] {};
        S.SetAccountsCountText = [](const QString&) {};
        S.EnterStopRefreshGrid = [] {};
        S.ExitStopRefreshGrid = [] {};
        S.ShowPreloader = [this](int TimeoutMs, int, std::function<void()> OnTimeout) {
            Asked << QStringLiteral("Preloader %1").arg(TimeoutMs);
            PreloaderTimeout = std::move(OnTimeout);
        };
        S.ShowNotification = [this] { Asked << QStringLiteral("Notification"); };
        S.ShowSearchPlaceholder = [](QLineEdit*) {};
        S.ClearSearchPlaceholder = [](QLineEdit*) {};
        S.IsSearchPlaceholderShown = [](const QLineEdit*) { return false; };
        S.SelectCurrentUserInGrid = [](TStringGrid*, int) {};
        return S;
    }

    TRecordingMainForm Session;
    TWindow Window;
    TShell Shell;
    TPageContext Context;
    TFilterReportTrade Trade;
    TFilterReportAccount Account;
    TFilterReportGroup Group;
    TProfit Profit;
    TFilterSearchFields SearchFields;
    TReportsPage::THolders Holders;
    std::unique_ptr<TReportsPage> Page;
    int Tags[3] = {0, 0, 0};
    QStringList Asked;
    // The grid the page bar was put over; none: hidden.
    std::optional<TStringGrid*> PaginatorOn;
    std::function<void()> PreloaderTimeout;
};

} // namespace

TEST_F(ReportsPageAloneTest, BuildsIntoTheHoldersAndOpensTheChosenReport) {
    // The names the profile's saved layouts and the end-to-end walk know them by.
    const struct {
        TStringGrid* Grid;
        const char* GridName;
        QPushButton* Button;
        const char* ButtonName;
    } Built[] = {{Page->ReportTradeGrid(), "ReportTradeGrid", Page->ReportTradeDownloadButton,
                  "ReportTradeDownloadButton"},
                 {Page->ReportAccountGrid(), "ReportAccountGrid", Page->ReportAccountDownloadButton,
                  "ReportAccountDownloadButton"},
                 {Page->ReportGroupGrid(), "ReportGroupGrid", Page->ReportGroupDownloadButton,
                  "ReportGroupDownloadButton"}};
    for (int I = 0; I < 3; ++I) {
        ASSERT_TRUE(Built[I].Grid && Built[I].Button) << I;
        EXPECT_EQ(Built[I].Grid->objectName(), QLatin1String(Built[I].GridName));
        EXPECT_EQ(Built[I].Grid->parentWidget(), Holders.Pages[I]);
        EXPECT_EQ(Built[I].Button->objectName(), QLatin1String(Built[I].ButtonName));
        EXPECT_EQ(Built[I].Button->parentWidget(), Holders.ToolPanels[I]);
    }

    // The trade-type lists and their labels mean something only on a server that trades in money.
    Window.Widget.show();
    for (bool TradeInMoney : {false, true}) {
        Session.OwnData.ServerMainSettingsInfo.TradeInMoney = TradeInMoney;
        Page->FillReportFilterControls(rpTrade);
        Page->FillReportFilterControls(rpAccount);
        for (QWidget* W : {static_cast<QWidget*>(Page->ReportTradeTypeTradeLbl),
                           static_cast<QWidget*>(Page->ReportTradeTypeTradeCmb),
                           static_cast<QWidget*>(Page->ReportAccountGroupTypeTradeLbl),
                           static_cast<QWidget*>(Page->ReportAccountTypeTradeGroupsCmb)}) {
            ASSERT_TRUE(W);
            EXPECT_EQ(!W->isHidden(), TradeInMoney) << W->objectName().toStdString();
        }
    }

    // Showing the tab opens the report last chosen, the trade report the first time; the paged
    // reports have the page bar over their grid, the group report none.
    const struct {
        int Chosen; // -1: none yet
        int Opened;
        TStringGrid* Paged;
    } Cases[] = {{-1, rpTrade, Page->ReportTradeGrid()},
                 {rpAccount, rpAccount, Page->ReportAccountGrid()},
                 {rpGroup, rpGroup, nullptr}};
    for (const auto& C : Cases) {
        for (int I = 0; I < 3; ++I)
            Tags[I] = I == C.Chosen ? 1 : 0;
        Asked.clear();
        PaginatorOn.reset();
        Page->ViewReportsTab();
        EXPECT_EQ(Asked, QStringList({QStringLiteral("ShowTab"), QStringLiteral("Switch %1").arg(C.Opened)}))
            << C.Chosen;
        EXPECT_TRUE(PaginatorOn && *PaginatorOn == C.Paged) << C.Chosen;
    }
    SavePicture(&Window.Widget, QStringLiteral("reports-page-alone"));
}

// A report's trade-type list shown or hidden, and its tool panel laid out again: the filter rows
// close up over the hidden list, and make room for it again, before any event is processed.
TEST_F(ReportsPageAloneTest, ATradeTypeListShownOrHiddenIsLaidOutAtOnce) {
    Window.Widget.show();
    const struct {
        TReportPage Report;
        int Place;
        QWidget* List;
        QWidget* Label;
        QPushButton* Download;
    } Cases[] = {{rpReportAccount, rpAccount, Page->ReportAccountTypeTradeGroupsCmb,
                  Page->ReportAccountGroupTypeTradeLbl, Page->ReportAccountDownloadButton},
                 {rpReportTrade, rpTrade, Page->ReportTradeTypeTradeCmb, Page->ReportTradeTypeTradeLbl,
                  Page->ReportTradeDownloadButton}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Place);
        ASSERT_TRUE(C.List && C.Label && C.Download);
        Page->SetReportTypeTradeVisible(C.Report, true);
        Pump();
        const int Wide = C.Download->x();
        Page->SetReportTypeTradeVisible(C.Report, false);
        Page->LayOutToolPanel(C.Report);
        EXPECT_TRUE(C.List->isHidden());
        EXPECT_TRUE(C.Label->isHidden());
        EXPECT_LT(C.Download->x(), Wide);
        // The other report's list is not its business.
        const int Other = C.Report == rpReportAccount ? rpTrade : rpAccount;
        EXPECT_FALSE(
            (Other == rpTrade ? Page->ReportTradeTypeTradeCmb : Page->ReportAccountTypeTradeGroupsCmb)
                ->isHidden());
        SavePicture(&Window.Widget, QStringLiteral("reports-page-alone-trade-type-hidden-%1").arg(C.Place));
        Page->SetReportTypeTradeVisible(C.Report, true);
        Page->LayOutToolPanel(C.Report);
        EXPECT_FALSE(C.List->isHidden());
        EXPECT_EQ(C.Download->x(), Wide);
        EXPECT_GE(C.Download->x(),
                  C.List->mapTo(Holders.ToolPanels[C.Place], QPoint(C.List->width(), 0)).x());
    }
}

TEST_F(ReportsPageAloneTest, AGroupReportAsksForItsPeriodOnlineAndARefusalEndsTheWait) {
    Group.SavedDateFilter.DateComboIndex = 2;
    Group.SavedDateFilter.StartDate = 45658;
    Group.SavedDateFilter.EndDate = 45688;
    Page->IsGroupReportsLoaded = true;

    // Offline: the old sums go, nothing is asked and nothing waits.
    Session.OnlineServerStatus = false;
    Page->ReportGroupDownloadButton->click();
    EXPECT_FALSE(Page->IsGroupReportsLoaded);
    EXPECT_EQ(Page->ReportGroupGrid()->RowCount(), 2);
    EXPECT_TRUE(Session.Requests.Codes().isEmpty());
    EXPECT_TRUE(Asked.isEmpty());

    Session.OnlineServerStatus = true;
    Page->ReportGroupDownloadButton->click();
    ASSERT_EQ(Session.Requests.Codes(), QList<int>({1100}));
    EXPECT_EQ(Group.DateFilter.StartDate, 45658.0);
    EXPECT_EQ(Group.DateFilter.EndDate, 45688.0);
    EXPECT_EQ(Asked, QStringList({QStringLiteral("Preloader %1").arg(TReportsPage::cGroupTimeoutMs)}));

    // No sums will come for a refused request: the page is usable again and offers the retry.
    TCallbackedMessage* Request = Session.Requests.Find(1100);
    Session.Calls.clear();
    Request->OnAnswer()(Request->Request(), nullptr, rrErrorOnServer);
    for (const char* Step : {"HidePreloader", "SignLoaderStartStop 0", "LockMainContent 0",
                             "Unlock TMainForm", "Enable ReportGroupDownloadButton"})
        EXPECT_TRUE(Session.Called(QLatin1String(Step)))
            << Step << " of " << Session.Calls.join(", ").toStdString();
    EXPECT_FALSE(Asked.contains(QStringLiteral("Notification"))) << "not from inside the answer handler";
    EXPECT_TRUE(PumpUntil([&] { return Asked.contains(QStringLiteral("Notification")); }));
    EXPECT_FALSE(Page->IsGroupReportsLoaded);
}

TEST_F(ReportsPageAloneTest, TheDownloadButtonsFollowTheLink) {
    QPushButton* const Buttons[] = {Page->ReportTradeDownloadButton, Page->ReportAccountDownloadButton,
                                    Page->ReportGroupDownloadButton};
    // Offline: the trade and account downloads go; the group report's button is left as it was.
    Context.OnlineStateChanged(false);
    EXPECT_FALSE(Buttons[rpTrade]->isEnabled());
    EXPECT_FALSE(Buttons[rpAccount]->isEnabled());
    EXPECT_TRUE(Buttons[rpGroup]->isEnabled());
    Buttons[rpGroup]->setEnabled(false);
    Context.OnlineStateChanged(true);
    for (QPushButton* B : Buttons)
        EXPECT_TRUE(B->isEnabled()) << B->objectName().toStdString();
}

TEST_F(ReportsPageAloneTest, AnAllTimeReportEndsTheDayAfterTheServersDateOrTodayBeforeTheClockArrives) {
    // Before the server's first time the clock reads 0: the period must not end in 1899.
    const struct {
        const char* Name;
        double ServerTime;
    } Clocks[] = {{"no server time yet", 0}, {"server time", 46000.25}};
    Session.OnlineServerStatus = true;
    for (const auto& C : Clocks) {
        SCOPED_TRACE(C.Name);
        Session.ServerTime = C.ServerTime;
        const double Today = C.ServerTime > 0 ? C.ServerTime : NowAsDateTime();
        Account.SavedDateFilter.DateComboIndex = 0;
        Group.SavedDateFilter.DateComboIndex = 0;
        Page->ReportAccountDownloadButton->click();
        Page->ReportGroupDownloadButton->click();
        for (double EndDate : {Account.DateFilter.EndDate, Group.DateFilter.EndDate})
            EXPECT_NEAR(EndDate, Today + 1, 0.01);
    }
}

// The group report by every column, both directions, in locales that write their amounts each
// their own way: every group keeps its row (the rows compared as a set of their texts), and the
// amounts and the bonus pairs stand in the order of their values. A download afterwards keeps the
// order of the last click, and the status bar sums the rows. The report has no totals row.
TEST_F(ReportsPageAloneTest, EverySortOfTheGroupReportKeepsEveryRowInTheOrderOfItsValues) {
    const struct {
        const char* Name;
        double Input, Output, BonusIn, BonusOut, Spent, History, Balance;
    } Groups[] = {{"Real USD", 125000.5, 98500.25, 300, 120, 55.5, -10543.21, 1027.68},
                  {"demo EUR", 0, 0, 0, 0, 0, 0, 0},
                  {"Money USD", 9957.35, 10985.03, 1000, 1500, 0.01, 2500, -1073.83},
                  {"Cent", 50, 0.5, 25.5, 0, 12, -0.5, 999.99},
                  {"VIP CHF", 1234567.89, 7.1, 10, 10.01, 1000, 1234.56, 1234567.89},
                  {"Real USD 2", 125000.5, 0, 1.5, 0, 55.5, -10543.22, 50}};
    int ID = 1;
    double Equity = 0, InOut = 0;
    for (const auto& G : Groups) {
        Equity += G.Balance;
        InOut += G.Input - G.Output;
        Structure::TGroup* Group = Session.OwnData.Groups()->Add(new Structure::TGroup(ID++));
        Group->Name = QLatin1String(G.Name);
        Group->GroupIsDemo = Group->Name.startsWith(QLatin1String("demo"));
        Group->SumInput = G.Input;
        Group->SumOutput = G.Output;
        Group->InOut = G.Input - G.Output;
        Group->SumInputBonus = G.BonusIn;
        Group->SumOutputBonus = G.BonusOut;
        Group->SumSpendBonus = G.Spent;
        Group->SumHistory = G.History;
        Group->SumBalanceStar = G.Balance;
    }
    // The head as the window builds it, captions from the catalogue the window installs.
    InstallColumnCatalogue();
    TStringGrid* Grid = Page->ReportGroupGrid();
    const TGridHead& Head = *FindGridHead(sReportGroup);
    const std::vector<TGridHeadColumn> Columns = PresentColumns(Head, true, false);
    Grid->SetAllColCount(int(Columns.size()));
    for (int Col = 0; Col < int(Columns.size()); ++Col) {
        Grid->SetCells(Col, 0, GridHeadCaption(Head, Columns[size_t(Col)]));
        Grid->SetObjects(Col, 0, Columns[size_t(Col)].ID);
    }
    ASSERT_GE(GetColumnIndexByCaption(Grid, cWCTBonusInOut), 0);
    Page->IsGroupReportsLoaded = true;
    Tags[rpGroup] = 1;
    const auto Rows = [Grid] {
        QStringList Texts;
        for (int Row = 1; Row < Grid->RowCount(); ++Row) {
            QStringList Cells;
            for (int Col = 0; Col < Grid->AllColCount(); ++Col)
                Cells << Grid->Cells(Col, Row) + QLatin1Char('#') +
                             QString::number(Grid->Cell(Col, Row).ImageIndex);
            Texts << Cells.join(QLatin1Char('|'));
        }
        return Texts;
    };
    const auto Shown = [](QStringList Texts) {
        std::sort(Texts.begin(), Texts.end());
        return Texts.join(QLatin1Char('\n')).toStdString();
    };
    // The value an amount or bonus column sorts by.
    const auto Value = [](int ColumnID, const QString& Text) -> std::optional<double> {
        double Key = 0;
        if (ColumnID == 209)
            return BonusInOutKey(Text, Key) ? std::optional(std::round(Key * 100) / 100) : std::nullopt;
        return MoneyFormat::Parse(Text, Key) ? std::optional(Key) : std::nullopt;
    };
    Window.Widget.show();
    const QLocale Was;
    for (const char* Locale : {"fi_FI", "de_DE", "fr_FR", "da_DK", "en_US", "he_IL", "ar_EG"}) {
        QLocale::setDefault(QLocale(QLatin1String(Locale)));
        Grid->SetSortIndicator(-1, sdAscending);
        Session.Calls.clear();
        Page->RefreshReportGroupGrid();
        ASSERT_EQ(Grid->RowCount(), int(std::size(Groups)) + 1) << Locale;
        // The status bar sums the rows, the negative ones too.
        EXPECT_TRUE(Session.Called(
            QStringLiteral("StatusPanel 0: ") + cWCTAccountListFormEquity + QStringLiteral("*: ") +
            MoneyFormat::FormatPlain(Equity) + QStringLiteral("    ") + cNTCInOut + QStringLiteral("*: ") +
            MoneyFormat::FormatPlain(InOut) + QStringLiteral("    * - ") + cMFWithoutBonuses))
            << Locale << ": " << Session.Calls.join(QStringLiteral(", ")).toStdString();
        const std::string Before = Shown(Rows());
        for (int Col = 0; Col < Grid->AllColCount(); ++Col) {
            const int ColumnID = Grid->Objects(Col, 0).toInt();
            for (int Click = 0; Click < 3; ++Click) {
                SCOPED_TRACE(std::string(Locale) + " by " + Grid->Cells(Col, 0).toStdString() + " click " +
                             std::to_string(Click) + (Click == 2 ? ", downloaded again" : ""));
                if (Click < 2)
                    QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                                      Grid->CellRect(Col, 0).center());
                else
                    Page->RefreshReportGroupGrid();
                ASSERT_EQ(Grid->SortSettings.Column, Col);
                EXPECT_EQ(Shown(Rows()), Before);
                if (ColumnID == 83) // the group's name
                    continue;
                const bool Ascending = Grid->SortSettings.Direction == sdAscending;
                for (int Row = 2; Row < Grid->RowCount(); ++Row) {
                    const QString Above = Grid->Cells(Col, Row - 1), Here = Grid->Cells(Col, Row);
                    const std::optional<double> A = Value(ColumnID, Above), B = Value(ColumnID, Here);
                    ASSERT_TRUE(A && B) << Above.toStdString() << ", " << Here.toStdString();
                    EXPECT_TRUE(Ascending ? *A <= *B : *A >= *B)
                        << Above.toStdString() << " before " << Here.toStdString();
                }
            }
        }
    }
    QLocale::setDefault(Was);
}
