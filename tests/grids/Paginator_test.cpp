// Local paging: page counts, page slices and labels for every page size, page moves and which
// paged grid is in view.

#include "Grids_fixture.h"

#include "ClientLayer/Captions.h"
#include "grids/mrPaginator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Drives a TPaginator over a recording host and checks the page arithmetic, the page moves and the
// choice of the paged grid in view. The host's TabIndex and ActivePanels decide which grid counts
// as in view, and the paginator's setters act only on that grid, so a test sets the tab before it
// loads records. Page moves are read back from the grid's Pagination entry, and the refreshes they
// cause from Host.Calls. The page labels also depend on the global CurrLang, which the fixture
// sets before a test and clears after it.
class TPaginatorTest : public ::testing::Test {
protected:
    void SetUp() override { CurrLang = QStringLiteral("en"); }
    void TearDown() override { CurrLang.clear(); }

    // The grid in view gets the records and the page size, as the sort manager sets them.
    void Load(TGridType GridType, int Records, int RowsOnPage) {
        Paginator.SetCountRows(GridType, Records);
        Paginator.SetRowOnPageCount(GridType, RowsOnPage);
    }

    TRecordingHost Host;
    TPaginator Paginator{&Host};
};

TEST_F(TPaginatorTest, CutsEveryRecordCountIntoPagesOfEverySize) {
    struct TCase {
        int Records;
        int RowsOnPage; // -1: "All", the record count
        int Pages;
        int FirstPageRows;
        int LastPageRows;
        int LastPageStart;
    };
    // A page count is the record count divided by the page size, rounded up, and at least 1. So 51
    // records at 50 per page make two pages, the last starting at row 50 with one row, while 0
    // records still make one page with no rows.
    const TCase Cases[] = {
        {0, 50, 1, 0, 0, 0},
        {1, 50, 1, 1, 1, 0},
        {50, 50, 1, 50, 50, 0},
        {51, 50, 2, 50, 1, 50},
        {100000, 50, 2000, 50, 50, 99950},
        {0, 100, 1, 0, 0, 0},
        {1, 100, 1, 1, 1, 0},
        {50, 100, 1, 50, 50, 0},
        {51, 100, 1, 51, 51, 0},
        {100000, 100, 1000, 100, 100, 99900},
        {0, 250, 1, 0, 0, 0},
        {1, 250, 1, 1, 1, 0},
        {50, 250, 1, 50, 50, 0},
        {51, 250, 1, 51, 51, 0},
        {100000, 250, 400, 250, 250, 99750},
        {0, 500, 1, 0, 0, 0},
        {1, 500, 1, 1, 1, 0},
        {50, 500, 1, 50, 50, 0},
        {51, 500, 1, 51, 51, 0},
        {100000, 500, 200, 500, 500, 99500},
        {0, -1, 1, 0, 0, 0},
        {1, -1, 1, 1, 1, 0},
        {50, -1, 1, 50, 50, 0},
        {51, -1, 1, 51, 51, 0},
        {100000, -1, 1, 100000, 100000, 0},
    };
    Host.TabIndex = 2; // the trade grid is in view
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message()
                     << Case.Records << " records, " << Case.RowsOnPage << " rows per page");
        // The previous case ends on its last page, for example page 2000, while the checks after
        // loading expect the first.
        Paginator.ResetPages();
        // With "All" and no records the page size itself is 0, and the answer must still be one
        // page.
        Load(sTrade, Case.Records, Case.RowsOnPage < 0 ? Case.Records : Case.RowsOnPage);
        EXPECT_EQ(Paginator.GetPageCount(sTrade), Case.Pages);
        EXPECT_EQ(Paginator.GetStartedRowOnPage(sTrade), 0);
        EXPECT_EQ(Paginator.GetRowOnPageCount(sTrade), Case.FirstPageRows);
        EXPECT_EQ(Paginator.GetFinalRowOnPage(sTrade), Case.FirstPageRows);
        EXPECT_EQ(Paginator.GetPageOnPages(), QStringLiteral("Page 1 from %1").arg(Case.Pages));

        Paginator.GoToPage(sTrade, Case.Pages);
        EXPECT_EQ(Paginator.GetStartedRowOnPage(sTrade), Case.LastPageStart);
        EXPECT_EQ(Paginator.GetRowOnPageCount(sTrade), Case.LastPageRows);
        // The final row is an exclusive end: start 50 plus one row gives 51, the record count.
        EXPECT_EQ(Paginator.GetFinalRowOnPage(sTrade), Case.Records);
        // A single arg() call replaces both %1 markers, so the label reads "Page 2 from 2".
        EXPECT_EQ(Paginator.GetPageOnPages(), QStringLiteral("Page %1 from %1").arg(Case.Pages));
    }
}

TEST_F(TPaginatorTest, GoesOnlyToPagesThatExist) {
    Host.TabIndex = 0;
    Load(sRegistration, 120, 50); // three pages; the last holds 20
    // The cases run in sequence, each starting where the one before landed: 1, 2, 1, 1, 3, 3, 3.
    // An asked page is clamped to the range 1 to 3.
    const struct {
        int Asked;
        int Landed;
    } Cases[] = {{2, 2}, {0, 1}, {-3, 1}, {3, 3}, {4, 3}, {1000, 3}};
    for (const auto& Case : Cases) {
        const int Before = Paginator.Pagination(sRegistration)->CurrentPage;
        Paginator.GoToPage(sRegistration, Case.Asked);
        EXPECT_EQ(Paginator.Pagination(sRegistration)->CurrentPage, Case.Landed) << Case.Asked;
        // The previous page is recorded even when the move lands on the same page, as when -3 is
        // asked on page 1.
        EXPECT_EQ(Paginator.Pagination(sRegistration)->PreviousPage, Before) << Case.Asked;
    }
    EXPECT_EQ(Paginator.GetRowOnPageCount(sRegistration), 20);
    // One refresh for each of the six cases, including those that stay on their page.
    EXPECT_EQ(Host.Calls.count(QStringLiteral("RefreshGrid sRegistration")), 6);

    // Next stops on the last page, previous on the first; both rebuild the grid.
    Paginator.NextPage(sRegistration);
    EXPECT_EQ(Paginator.Pagination(sRegistration)->CurrentPage, 3);
    // A step held at the last page leaves the page unchanged, so it does not count as a turn.
    EXPECT_FALSE(Paginator.IsTurnPages(sRegistration));
    // Two steps lead from page 3 to page 1; the third presses against the lower end.
    for (int I = 0; I < 3; ++I)
        Paginator.PrevPage(sRegistration);
    EXPECT_EQ(Paginator.Pagination(sRegistration)->CurrentPage, 1);
    Paginator.NextPage(sRegistration);
    EXPECT_TRUE(Paginator.IsTurnPages(sRegistration));

    // A new search starts at page 1 and is no page turn.
    Host.Calls.clear();
    Paginator.BeginPage(sRegistration);
    EXPECT_EQ(Paginator.Pagination(sRegistration)->CurrentPage, 1);
    EXPECT_FALSE(Paginator.IsTurnPages(sRegistration));
    // The whole list is compared, so a new search must request this one refresh and no plain
    // RefreshGrid.
    EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("RefreshOrAddQueueGrid sRegistration")});
}

TEST_F(TPaginatorTest, APageSizeThatLeavesFewerPagesMovesToTheNewLastPage) {
    Host.TabIndex = 1;
    Load(sOnline, 250, 50);
    // 250 records at 50 make five pages, so page 4 is valid until the size of 500 leaves just one.
    Paginator.GoToPage(sOnline, 4);
    Paginator.SetRowOnPageCount(sOnline, 500);
    EXPECT_EQ(Paginator.Pagination(sOnline)->CurrentPage, 1);
    EXPECT_EQ(Host.PageBarPage, 1);
    EXPECT_EQ(Paginator.GetRowOnPageCount(sOnline), 250);
}

TEST_F(TPaginatorTest, APageBeyondTheRecordsHoldsNoRows) {
    // The records shrank after the page was chosen (the setters follow only the grid in view).
    Host.TabIndex = 0;
    Load(sRegistration, 500, 50);
    Paginator.GoToPage(sRegistration, 10);
    // Lowering the record count does not move the page: page 10 still starts at row 450, past the
    // 120 records, and its row count must be 0 rather than negative.
    Paginator.SetCountRows(sRegistration, 120);
    EXPECT_EQ(Paginator.GetRowOnPageCount(sRegistration), 0);
    EXPECT_EQ(Paginator.GetFinalRowOnPage(sRegistration), Paginator.GetStartedRowOnPage(sRegistration));
}

TEST_F(TPaginatorTest, CountersFollowOnlyThePagedGridInView) {
    Host.TabIndex = 0;
    // Tab 0 shows the registration grid, so both setters are ignored here and the entries keep
    // their defaults of 0 records and 50 rows.
    for (TGridType GridType : {sTrade, sSymbols}) {
        Paginator.SetCountRows(GridType, 1000);
        Paginator.SetRowOnPageCount(GridType, 100);
        EXPECT_EQ(Paginator.Pagination(GridType)->RecordCount, 0);
        EXPECT_EQ(Paginator.Pagination(GridType)->RowsOnPage, 50);
    }
    // Grid types without an entry answer 0 or nothing.
    EXPECT_EQ(Paginator.Pagination(sPositions), nullptr);
    EXPECT_EQ(Paginator.GetRowOnPageCount(sPositions), 0);
    EXPECT_EQ(Paginator.GetFinalRowOnPage(sPositions), 0);
    Host.TabIndex = 4;
    EXPECT_EQ(Paginator.GetPageOnPages(), QString());
}

TEST_F(TPaginatorTest, TellsThePagedGridInView) {
    // Tabs 3 and 5 also depend on the active panels. On tab 5 the hedge positions win over the
    // coverage positions, and those over the coverage grid; a panel does not count on another tab.
    // The answer sPositions stands for no paged grid, as it has no pagination entry.
    const struct {
        int Tab;
        std::vector<TGridType> Panels;
        TGridType Expected;
    } Cases[] = {
        {0, {}, sRegistration},
        {1, {}, sOnline},
        {2, {}, sTrade},
        {3, {sReportTrade}, sReportTrade},
        {3, {sReportAccount, sReportTrade}, sReportAccount},
        {3, {}, sPositions},
        {5, {sCoverage}, sCoverage},
        {5, {sCoverage, sCoveragePositions}, sCoveragePositions},
        {5, {sCoverage, sCoveragePositions, sCoverageHedgePositions}, sCoverageHedgePositions},
        {4, {sCoverage}, sPositions},
        {6, {}, sPositions},
    };
    for (const auto& Case : Cases) {
        Host.TabIndex = Case.Tab;
        Host.ActivePanels = Case.Panels;
        EXPECT_EQ(Paginator.GetActivePaginationGridType(), Case.Expected) << Case.Tab;
    }
}

TEST_F(TPaginatorTest, FormatsPageLabelsByLanguage) {
    EXPECT_EQ(FormatPageLabel(QStringLiteral("Page"), 3, 12, false), QStringLiteral("Page 3 from 12"));
    // In Russian the last argument puts the page word first; without it the word follows the
    // numbers.
    CurrLang = QStringLiteral("ru");
    EXPECT_EQ(FormatPageLabel(QStringLiteral("Page"), 3, 12, false), QStringLiteral("3 of 12 page"));
    EXPECT_EQ(FormatPageLabel(QStringLiteral("Page"), 3, 12, true), QStringLiteral("Page 3 of 12"));
}

TEST(TPaginatorCreateTest, NeedsTheMainWindow) {
    // The message is checked as well as the type, so the exception is caught here by hand.
    try {
        TPaginator Paginator(nullptr);
        FAIL() << "created without a main window";
    } catch (const std::runtime_error& E) {
        EXPECT_STREQ(E.what(), "MF not created");
    }
}

} // namespace
