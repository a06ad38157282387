// The reports page built alone over the pages' context and a recording shell, with no main window
// behind it: the grids and buttons it builds into the shell's holders, the trade-type filters that
// follow the server's setting, the report a shown tab opens, and a group report download that ends
// its wait on a refusal.

#include "main/Main_fixture.h"
#include "main/PageAlone_fixture.h"
#include "messages/Messages_fixture.h"

#include "main/parts/FilterComboBox.h"
#include "main/pages/PageContext.h"
#include "main/pages/ReportsPage.h"
#include "platform/grid/StringGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
