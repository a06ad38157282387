// The coverage page built alone over the pages' context and holders like the coverage tab's, with
// no main window behind it: its four sub-pages get their grids, filter bars and Request buttons
// under the names the profile and the walk know; each page button switches the shell to its own
// sub-page; a small model fills the accounts grid, whose chosen row stays the current account;
// folding the pane of coverage positions tells the shell about the trade tab's border.

#include "main/Main_fixture.h"
#include "main/PageAlone_fixture.h"
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "connections/ProfileFilters.h"
#include "grids/SortThread.h"
#include "main/parts/FilterComboBox.h"
#include "main/parts/WrapRowLayout.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PageContext.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

using namespace Structure;

namespace {

using TShell = TPageAloneShell;
using TWindow = TPageAloneWindow;

// The fixture builds one real page over a recording session and a plain window, and plays the
// shell itself. Calls the page makes to the shell go through the hooks, and those the tests care
// about leave a line in Trace; calls to the session land in Session.Calls. A test clears both,
// drives the page through a click or a fill, then compares the texts left behind with what it
// expects, order included for Trace.
class CoveragePageAloneTest : public MainWindowTest {
protected:
    CoveragePageAloneTest()
        : Window(Session), Context(Session, Window, Shell),
          Page(Context,
               {Filters.FilterHedge, Filters.FilterHedgeSymbols, HedgePositions,
                Filters.FilterCoveragePositions, Filters.ProfitHedge, Filters.ProfitHedgeAssets,
                Filters.ProfitCoveragePositions, Filters.ProfitPositions,
                Filters.CoverageOptionExpirationCloseDate, Filters.CoverageOptionExpirationRemainedTime,
                Filters.AdditionalParameters35},
               Hooks(), &Window.Widget) {
        // The coverage tab's bar and its first four sub-pages, as the shell hands them.
        auto* Row = new QHBoxLayout(&Window.Widget);
        auto* Bar = new QWidget(&Window.Widget);
        auto* BarLayout = new QVBoxLayout(Bar);
        auto* Right = new QWidget(&Window.Widget);
        auto* Column = new QVBoxLayout(Right);
        // The holders have to be filled before CreateControls, which receives them and puts the
        // page's controls inside. The labels stand in for the tab's page buttons, so the tests
        // call the page's click methods directly.
        for (std::size_t I = 0; I < Holders.SubPages.size(); ++I) {
            BarLayout->addWidget(new QLabel(QStringLiteral("Coverage %1").arg(I), Bar));
            auto& S = Holders.SubPages[I];
            AddSubPageHolder(S, Right, Column);
        }
        BarLayout->addStretch(1);
        Row->addWidget(Bar);
        Row->addWidget(Right, 1);
        Page.CreateControls(Holders);
        Page.Create({});
        Page.FillFilterCombos();
        // Called directly and not through the ShowSubPagePanel hook, so Trace is still empty when
        // a test begins. Two tests compare the whole Trace without clearing it first and would
        // fail on an extra entry.
        Show(TCoveragePage::cpAccounts);
        Window.Widget.resize(1280, 800);
    }

    // Runs inside the initializer of Page, before the constructor's body. The lambdas keep this
    // and write to Trace later, which works because Trace is declared ahead of Page. Hooks no test
    // looks at do nothing or return a neutral value.
    TCoveragePage::THooks Hooks() {
        TCoveragePage::THooks H;
        H.IsTabShown = [] { return true; };
        H.BeginSubPageSwitch = [this](int SubPage) { Trace << QStringLiteral("Begin %1").arg(SubPage); };
        // Records the call and then really switches, so after a page button the visible holder
        // matches the sub-page named in Trace.
        H.ShowSubPagePanel = [this](int SubPage) {
            Trace << QStringLiteral("Show %1").arg(SubPage);
            Show(SubPage);
        };
        H.UpdateAutomaticSort = [](bool) {};
        // Both this and the paginator below are null, so the page goes through every test here
        // with neither a sort manager nor a server paginator.
        H.SortManager = []() -> TSortManager* { return nullptr; };
        H.ServerPaging = []() -> TServerPaginator* { return nullptr; };
        H.ShowPaginatorOnGrid = [this](TStringGrid* Grid) {
            // A null grid is a valid argument: the symbols page passes one, and the entry then
            // reads "Paginator none".
            Trace << QStringLiteral("Paginator ") + (Grid ? Grid->objectName() : QStringLiteral("none"));
        };
        H.SetFilters = [](TGridType) {};
        H.HidePreloader = [] {};
        H.EnterStopRefreshGrid = [] {};
        H.ExitStopRefreshGrid = [] {};
        H.RefreshOnMessage = [this](int Code) { Trace << QStringLiteral("Refresh %1").arg(Code); };
        H.SetStatusPanelText = [](int, const QString&) {};
        H.SetToolStripHeight = [this](int Height) { Trace << QStringLiteral("Height %1").arg(Height); };
        H.ShowBottomBorder = [this](bool Visible) { Trace << QStringLiteral("Border %1").arg(int(Visible)); };
        H.SetAccountsCountText = [](const QString&) {};
        // The text is kept as it comes, with no prefix, so the expected entry on the symbols page
        // is the bare total.
        H.SetHedgeSymbolsCountText = [this](const QString& Text) { Trace << Text; };
        H.ShowRowsPerPage = [](TGridType) {};
        H.DowloadBtnClick = [this] { Trace << QStringLiteral("Download"); };
        // False with both dates left as they were, as if the dialog had been dismissed.
        H.PeriodDialog = [](TDateTime&, TDateTime&) { return false; };
        H.FillRiskDeskFilterControls = [](int) {};
        return H;
    }

    // The shell's switch: only that sub-page and its tool panel shown.
    void Show(int SubPage) {
        // Goes over the whole array, so the caller need not know which page was shown before.
        // Show(2) hides 0, 1 and 3 and shows 2; an index outside the array would leave every page
        // hidden.
        for (int I = 0; I < int(Holders.SubPages.size()); ++I) {
            Holders.SubPages[std::size_t(I)].Page->setVisible(I == SubPage);
            Holders.SubPages[std::size_t(I)].ToolPanel->setVisible(I == SubPage);
        }
    }

    // Two accounts of one group: 7 without coverage, 8 with market coverage.
    void AddAccounts() {
        auto* Group = new TGroup;
        Group->ID = 1;
        Group->Name = QStringLiteral("real");
        Session.OwnData.Groups()->Add(Group);
        // The type comes from the first element, which is why {8, 2} needs no std::pair of its
        // own. In the grid strategy 1 reads "No coverage" and 2 reads "Market coverage".
        for (const auto& [ID, Strategy] : {std::pair{7, 1}, {8, 2}}) {
            TTrader* Account = Session.OwnData.MainFilter()->AddTrader(ID);
            Account->Group = Group;
            Account->HedgeStrategyID = Strategy;
        }
    }

    // The order of these members matters: C++ builds them from top to bottom and destroys them in
    // reverse. Context takes Session, Window and Shell, and Page takes Context, the filters and
    // hooks that use Trace, so Page stays last and goes first.
    TRecordingMainForm Session;
    TWindow Window;
    TShell Shell;
    TPageContext Context;
    TProfileFilters Filters;
    TFilterCoverageHedgePositions HedgePositions;
    QStringList Trace;
    TCoveragePage::THolders Holders;
    TCoveragePage Page;
};

} // namespace

TEST_F(CoveragePageAloneTest, EachSubPageHoldsItsGridFilterBarAndRequestButton) {
    // A null Request marks the symbols page, which has no such button; the loop then skips the
    // button's checks.
    const struct {
        int SubPage;
        TStringGrid* Grid;
        const char* GridName;
        TFilterComboBox* Combo;
        QPushButton* Request;
    } Cases[] = {
        {TCoveragePage::cpAccounts, Page.CoverageGrd(), "CoverageGrd", Page.CoverageGroupsCmb,
         Page.CoverageAccountsDowloadBtn},
        {TCoveragePage::cpSymbols, Page.HedgeSymbolsGrid(), "HedgeSymbolsGrid", Page.HedgeSymbolsGroupCmbx,
         nullptr},
        {TCoveragePage::cpHedgePositions, Page.CoverageHedgePositionsGrd(), "CoverageHedgePositionsGrd",
         Page.CoverageHedgePositionsGroupCmbx, Page.CoverageHedgePositionsDownloadBtn},
        {TCoveragePage::cpPositions, Page.CoveragePositionsGrd(), "CoveragePositionsGrd",
         Page.CoveragePositionsGroupCmbx, Page.CoveragePositionsDownloadBtn},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.GridName);
        const auto& S = Holders.SubPages[std::size_t(C.SubPage)];
        // ASSERT rather than EXPECT, because the next lines dereference the grid.
        ASSERT_TRUE(C.Grid);
        EXPECT_EQ(C.Grid->objectName(), QLatin1String(C.GridName));
        EXPECT_TRUE(S.Page->isAncestorOf(C.Grid));
        ASSERT_TRUE(C.Combo);
        EXPECT_TRUE(S.ToolPanel->isAncestorOf(C.Combo));
        // The group lists start at "All".
        EXPECT_EQ(C.Combo->currentText(), cAllGroup);
        if (C.Request) {
            EXPECT_TRUE(S.ToolPanel->isAncestorOf(C.Request));
            // Under local paging everything is loaded: no Request.
            EXPECT_TRUE(C.Request->isHidden());
        }
    }
    // The accounts page: its grid over the folding pane of the chosen account's coverage positions.
    QSplitter* Splitter = Page.HedgeSplitter();
    ASSERT_TRUE(Splitter);
    EXPECT_TRUE(Holders.SubPages[0].Page->isAncestorOf(Splitter));
    EXPECT_EQ(Splitter->widget(0), Page.CoverageGrd());
    EXPECT_EQ(Splitter->widget(1), Page.HedgeAssetsPanel());
    EXPECT_TRUE(Page.HedgeAssetsPanel()->isAncestorOf(Page.HedgeAssetsGrid()));
    EXPECT_EQ(Page.HedgeAssetsGrid()->objectName(), QStringLiteral("HedgeAssetsGrid"));
    // The pane starts unfolded, so the bar that would unfold it is hidden. The folding test relies
    // on this starting state.
    EXPECT_TRUE(Page.UnhideHedgeAssetsPanel()->isHidden());
    // A Request goes to the account pages' download of the page in view.
    Page.CoverageAccountsDowloadBtn->click();
    // click() works although the button is hidden, since Qt only asks that it be enabled.
    // Comparing the whole list also shows that building the page told the shell nothing.
    EXPECT_EQ(Trace, QStringList{QStringLiteral("Download")});
}

TEST_F(CoveragePageAloneTest, EachPageButtonSwitchesTheShellToItsOwnSubPage) {
    // No accounts are added in this test, so the count is 0.
    const QString Total = cMFTotal + QStringLiteral(": 0");
    const struct {
        void (TCoveragePage::*Click)();
        int SubPage;
        TGridType GridType;
        // The full list of hook calls in order. The border comes first, and it is 1 for the
        // accounts page because its pane is unfolded; the other pages switch it off.
        QStringList Trace;
    } Cases[] = {
        {&TCoveragePage::CoverageAccountsButtonPnlClick,
         TCoveragePage::cpAccounts,
         sCoverage,
         {"Border 1", "Begin 0", "Show 0", "Height 68", "Paginator CoverageGrd"}},
        {&TCoveragePage::CoverageSymbolsButtonPnlClick,
         TCoveragePage::cpSymbols,
         sHedgeSymbols,
         {"Border 0", "Begin 1", "Show 1", "Paginator none", Total, "Height 40"}},
        {&TCoveragePage::CoverageHedgePositionsButtonPnlClick,
         TCoveragePage::cpHedgePositions,
         sCoverageHedgePositions,
         {"Border 0", "Begin 2", "Show 2", "Height 40", "Paginator CoverageHedgePositionsGrd"}},
        {&TCoveragePage::CoveragePositionsButtonPnlClick,
         TCoveragePage::cpPositions,
         sCoveragePositions,
         {"Border 0", "Begin 3", "Show 3", "Height 68", "Paginator CoveragePositionsGrd"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.SubPage);
        Trace.clear();
        // Without this, a refresh asked for by an earlier case could satisfy the check below.
        Session.Calls.clear();
        (Page.*C.Click)();
        EXPECT_EQ(Trace, C.Trace);
        EXPECT_TRUE(Session.Called(QStringLiteral("RefreshOrAddQueueGrid ") + GridTypeName(C.GridType)));
        // The symbols type is not in this list, so in that case all three must answer false.
        for (const TGridType Shown : {sCoverage, sCoverageHedgePositions, sCoveragePositions})
            EXPECT_EQ(Page.IsPageShown(Shown), Shown == C.GridType) << GridTypeName(Shown).toStdString();
    }
}

TEST_F(CoveragePageAloneTest, ASmallModelFillsTheAccountsGridAndTheChosenAccountStaysChosen) {
    AddAccounts();
    TStringGrid* Grid = Page.CoverageGrd();
    // The head the shell's grid heads give it, as far as the rows read it.
    const QString* Heads[] = {&cWCTOperationNumberOperation, &cMGroup, &cWCTStrategy};
    Grid->SetColCount(3);
    for (int C = 0; C < 3; ++C)
        Grid->SetCells(C, 0, *Heads[C]);
    // Row 0 holds the headings, so reading starts at 1. A row becomes one text such as "8 real
    // Market coverage".
    auto Rows = [Grid] {
        QStringList Lines;
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            Lines << Grid->Cells(0, Row) + QLatin1Char(' ') + Grid->Cells(1, Row) + QLatin1Char(' ') +
                         Grid->Cells(2, Row);
        return Lines;
    };
    // Clears the recorded calls first, so a check after a fill sees what that fill asked for and
    // nothing older.
    auto Fill = [this](std::vector<int> IDs) {
        Session.Calls.clear();
        Page.FillSortedGrid({sCoverage, dtTraders, std::move(IDs), false});
    };

    // With no account chosen the first row's becomes the current one.
    Fill({8, 7});
    // Account 7 was added to the model first, yet 8 leads: the rows follow the order of the IDs
    // handed in.
    EXPECT_EQ(Rows(),
              (QStringList{QStringLiteral("8 real Market coverage"), QStringLiteral("7 real No coverage")}));
    EXPECT_EQ(Context.CurrentTraderID(), 8);
    EXPECT_TRUE(Session.Called(QStringLiteral("RefreshOrAddQueueGrid ") + GridTypeName(sHedgeAssets)));

    // Choosing a row chooses its account; a new order of the rows keeps it chosen.
    Window.Widget.show();
    // The click below needs real cell positions, so the show and layout events have to run before
    // CellRect is read. Row 2 holds account 7 after the first fill.
    Pump();
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(1, 2).center());
    EXPECT_EQ(Context.CurrentTraderID(), 7);
    Fill({7, 8});
    EXPECT_EQ(Context.CurrentTraderID(), 7);
    // Account 7 moved from row 2 to row 1 and the selection went with it; had the row number been
    // kept, account 8 would now be chosen.
    EXPECT_EQ(Grid->Row(), 1);
    Page.ShowHedgeAssets(Session.OwnData.MainFilter()->GetTraderByID(7));
    EXPECT_TRUE(Page.HideHedgeAssetsPanel()->text().endsWith(QStringLiteral(" - 7")));
    SavePicture(&Window.Widget, QStringLiteral("coverage-page-alone"));

    // An empty grid names no account.
    Fill({});
    EXPECT_EQ(Context.CurrentTraderID(), -1);
}

TEST_F(CoveragePageAloneTest, FoldingThePaneOfCoveragePositionsTellsTheShellAboutTheBorder) {
    Page.HideHedgeAssetsPanel()->click();
    // isHidden reads the widget's own state. isVisible would be false for any child while the
    // window is not shown, whatever the page did.
    EXPECT_TRUE(Page.HedgeAssetsPanel()->isHidden());
    EXPECT_FALSE(Page.UnhideHedgeAssetsPanel()->isHidden());
    EXPECT_EQ(Trace, (QStringList{QStringLiteral("Border 0"), QStringLiteral("Paginator CoverageGrd")}));
    // The accounts page's button keeps the border as the pane is.
    Trace.clear();
    Page.CoverageAccountsButtonPnlClick();
    // value(0) gives an empty string for an empty list, so a missing call fails the comparison
    // instead of reading out of range. With the pane unfolded the same button sends "Border 1".
    EXPECT_EQ(Trace.value(0), QStringLiteral("Border 0"));

    Trace.clear();
    Session.Calls.clear();
    Page.UnhideHedgeAssetsPanel()->click();
    EXPECT_FALSE(Page.HedgeAssetsPanel()->isHidden());
    EXPECT_TRUE(Page.UnhideHedgeAssetsPanel()->isHidden());
    EXPECT_EQ(Trace, (QStringList{QStringLiteral("Border 1"), QStringLiteral("Paginator CoverageGrd")}));
    // Unfolding also asks for the pane's grid to be refreshed, so it comes back with current rows.
    EXPECT_TRUE(Session.Called(QStringLiteral("RefreshOrAddQueueGrid ") + GridTypeName(sHedgeAssets)));
}
