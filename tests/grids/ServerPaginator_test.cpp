// Server paging: the page request of each paged grid with its exact values, filters, search and
// the sort column, page moves, and the load state the page bar and buttons follow.

#include "Grids_fixture.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/ServerRequests_fixture.h"
#include "NetworkLayer/unit_Messaging.h"
#include "grids/mrServerPagination.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using RequestCatalogue::SameValue;

// The host the paginator talks to, with no form behind it. Actions are added to Calls as text in
// the order they come, so tests can compare the whole sequence; settings of the page bar, the
// counts and the buttons only overwrite a field and so never show up in that sequence.
class TServerHost : public IServerPaginatorHost {
public:
    TServerRequests* Server() override { return &Requests; }
    bool IsConnected() override { return Connected; }
    // The handler of answers does nothing, so no load ends by itself: a test plays the outcome
    // through calls such as EndLoad, CancelLoad or RefuseLoad.
    TRequestAnswerHandler AnswerHandler() override {
        return [](TBaseMessage*, TBaseMessage*, TRequestResult) {};
    }
    bool LocalPagination() override { return Local; }
    bool IsAllowAutoConnection() override { return true; }
    void ShowNotification(const QString& Text) override { Calls << "Notification " + Text; }
    void OfferRetry() override { Calls << QStringLiteral("OfferRetry"); }
    // Both delays go into the recorded text, and the timeout callback is kept and not put on a
    // timer, so no test waits for it.
    void ShowPreloader(int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) override {
        Calls << QStringLiteral("ShowPreloader %1 %2").arg(TimeoutMs).arg(ShowAfterMs);
        PreloaderTimeout = std::move(OnTimeout);
    }
    void HidePreloader() override { Calls << QStringLiteral("HidePreloader"); }
    void SetPaginationLoaded() override { Calls << QStringLiteral("PaginationLoaded"); }
    void SetPageBarCanChangePage(bool Value) override { PageBarUnlocked = Value; }
    void SetPageBarCurrentPage(int Page) override { PageBarPage = Page; }
    void SetAccountsCountText(const QString& Text) override { AccountsCount = Text; }
    void SetCountLinesText(const QString& Text) override { CountLines = Text; }
    void SetDownloadButtonsVisible(bool Visible) override { ButtonsVisible = Visible; }
    void SetDownloadButtonsEnabled(bool Enabled) override { ButtonsEnabled = Enabled; }
    void SetSortIndicator(TGridType, int Column, bool Descending) override {
        Indicator = Column;
        IndicatorDescending = Descending;
    }
    // count comes first because Heads[Column] alone would add an empty entry for a column the test
    // did not name.
    QString HeadCaption(TGridType, int Column) override {
        return Heads.count(Column) ? Heads[Column] : QString();
    }
    bool IsInCurrency(TGridType GridType) override { return !InPoints.count(GridType); }
    Structure::TAdditionalParametersSet CoveragePositionsParameters() override { return Parameters; }
    void ClearPagedPositions() override { Calls << QStringLiteral("ClearPagedPositions"); }
    void ClearGridRows(TGridType GridType) override { Calls << "ClearGridRows " + GridTypeName(GridType); }
    void ClearLoadedData() override { Calls << QStringLiteral("ClearLoadedData"); }

    TRecordingRequests Requests;
    bool Connected = true;
    bool Local = false;
    QStringList Calls;
    std::function<void()> PreloaderTimeout;
    bool PageBarUnlocked = true;
    int PageBarPage = 0;
    QString AccountsCount, CountLines;
    bool ButtonsVisible = false, ButtonsEnabled = true;
    int Indicator = -1;
    bool IndicatorDescending = false;
    std::map<int, QString> Heads;
    std::set<TGridType> InPoints;
    Structure::TAdditionalParametersSet Parameters = 0;
};

class TServerPaginatorTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureGridsApplication(); }

    TBaseMessage& LastRequest() { return *Host.Requests.Last().Request(); }
    // Compares the whole value list of the last request. The length is asserted first, because the
    // loop indexes Got by Want's size. The messages count values from 1, while other tests index
    // ListParameters from 0.
    void ExpectValues(const std::vector<TWireValue>& Want) {
        const auto& Got = LastRequest().ListParameters;
        ASSERT_EQ(Got.size(), qsizetype(Want.size())) << "request " << LastRequest().MessageCode;
        for (size_t N = 0; N < Want.size(); ++N)
            EXPECT_TRUE(SameValue(Got[qsizetype(N)], Want[N]))
                << "request " << LastRequest().MessageCode << " value #" << N + 1;
    }

    // Has to stay above Paginator, which is given its address: members are built in this order and
    // destroyed in reverse, so the host outlives the paginator.
    TServerHost Host;
    TServerPaginator Paginator{&Host};
};

TEST_F(TServerPaginatorTest, SendsThePageRequestOfEachPagedGridWithItsValues) {
    // Times count days, so the .5 puts End at noon. Now lies well after End, which lets the last
    // check of this test tell the two apart.
    const TDateTime Start = 45000, End = 45030.5;
    Host.Requests.Now = 45100.25;
    Host.InPoints = {sCoverageHedgePositions};
    Host.Parameters = (1u << Structure::apMargin) | (1u << Structure::apSwap) | (1u << Structure::apVolume);
    auto Fill = [&](TGridType GridType) {
        TPaginationSortSave* E = Paginator.Entry(GridType);
        E->RowCount = 100;
        E->CurrentPage = 2;
        E->SortParam = pspEquity;
        E->SortDirection = psdDescending;
        E->FiltrType.GroupName = QStringLiteral("real");
        E->FiltrType.ClientType = ctIsClient;
        E->FiltrType.DateFilter = {Start, End, 3};
        E->FiltrType.GroupTypeIndex = 2;
        E->FiltrType.GroupTradeTypeIndex = 1;
        E->FiltrType.OnlineStatus = osOnline;
        E->FiltrType.Balance = 1;
        E->FiltrType.MoneyOuted = 2;
        E->FiltrType.Profitable = 1;
        E->FiltrType.Pips = 30;
        E->FiltrType.CoverageCovered = 2;
        E->FiltrType.SymbolName = QStringLiteral("EURUSD");
        E->FiltrType.OperationTypeCode = 105;
        E->SearcFiltrType = {QStringLiteral("smith"), true, false, true, false, false, true};
    };
    struct TCase {
        TGridType GridType;
        int Code;
        std::vector<TWireValue> Values;
    };
    // Each page request begins with these four: rows per page, page, sort column and direction.
    // Later tests read them as ListParameters[0] to [3].
    const std::vector<TWireValue> Head{I(100), I(2), I(pspEquity), I(psdDescending)};
    auto With = [&](std::vector<TWireValue> Tail) {
        std::vector<TWireValue> All = Head;
        All.insert(All.end(), Tail.begin(), Tail.end());
        return All;
    };
    const std::vector<TWireValue> Search{S("smith"), L(true), L(false), L(true), L(false), L(false), L(true)};
    // The four account grids share a message and differ in the table. After the 4 head values come
    // 12 filter values, at indexes 4 to 15, then the 7 of the search, 16 to 22; the filter test
    // reads the search text at 16 and the e-mail flag at 22.
    auto Accounts = [&](TTableName Table) {
        std::vector<TWireValue> V{I(Table), S("real"),   B(ctIsClient), T(Start), T(End), I(3),
                                  I(2),     B(osOnline), I(1),          I(2),     I(1),   I(2)};
        V.insert(V.end(), Search.begin(), Search.end());
        return With(V);
    };
    // The account report has an order of its own: the period index stands before the two dates,
    // not after them as in the account grids, and one more value follows the search.
    std::vector<TWireValue> Sums{I(tnReportAccount), S("real"), I(3), T(Start), T(End), I(2)};
    Sums.insert(Sums.end(), Search.begin(), Search.end());
    Sums.push_back(I(1));
    const TCase Cases[] = {
        {sRegistration, 1150, Accounts(tnRegistration)},
        {sTrade, 1150, Accounts(tnTrade)},
        {sOnline, 1150, Accounts(tnOnline)},
        {sCoverage, 1150, Accounts(tnCoverage)},
        {sReportAccount, 1160, With(Sums)},
        {sReportTrade, 1159, With({I(tnReportTrade), S("real"), T(Start), T(End), I(2), I(30), I(1)})},
        {sCoverageHedgePositions, 1156, With({S("real"), L(false)})},
        {sCoveragePositions, 1155,
         With({S("real"), T(Start), T(End), I(3), I(2), S("EURUSD"), I(105), L(true), L(false), L(false),
               L(true), L(false)})},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(GridTypeName(Case.GridType).toStdString());
        Paginator.ChanceGrid(Case.GridType);
        Fill(Case.GridType);
        // Taken after ChanceGrid, which sends a request of its own for some grids; only the
        // explicit SendPageRequest below may add to this count.
        const size_t Before = Host.Requests.Pushed.size();
        ASSERT_TRUE(Paginator.SendPageRequest());
        ASSERT_EQ(Host.Requests.Pushed.size(), Before + 1);
        EXPECT_EQ(LastRequest().MessageCode, Case.Code);
        EXPECT_EQ(Host.Requests.Last().Priority, mptHigh);
        EXPECT_EQ(Host.Requests.Last().RepeatCount(), 1);
        ExpectValues(Case.Values);
        EXPECT_TRUE(Paginator.IsDataLoading());
        EXPECT_FALSE(Host.PageBarUnlocked);
    }

    // The trade report's "today" period runs up to now.
    Paginator.Entry(sReportTrade)->FiltrType.DateFilter.DateComboIndex = 0;
    Paginator.ChanceGrid(sReportTrade);
    Paginator.SendPageRequest();
    // Index 7 is the end date: 4 head values, then the table, the group, the start and the end.
    // Fill set it to 45030.5, but with period 0 the request carries Now.
    EXPECT_TRUE(SameValue(LastRequest().ListParameters[7], T(45100.25)));
}

TEST_F(TServerPaginatorTest, SwitchingGridsRequestsTheirPagesButNotTheReports) {
    // Both are set before the switch, because ChanceGrid shows the grid's total and rows per page
    // through the host at once.
    Paginator.Entry(sTrade)->RowCount = 250;
    Paginator.Entry(sTrade)->FullRecordsCount = 1800;
    Paginator.ChanceGrid(sTrade);
    ASSERT_EQ(Host.Requests.Pushed.size(), 1u);
    EXPECT_EQ(LastRequest().MessageCode, 1150);
    EXPECT_EQ(Host.AccountsCount, QStringLiteral("Total accounts: 1800"));
    EXPECT_EQ(Host.CountLines, QStringLiteral("250"));

    // To a report: the loaded accounts are freed, its rows per page shown, nothing requested.
    Host.Calls.clear();
    Paginator.ChanceGrid(sReportAccount);
    EXPECT_EQ(Host.Requests.Pushed.size(), 1u);
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("ClearLoadedData")));
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("ClearGridRows sReportAccount")));
    // The test did not touch this entry, so 50 is the default number of rows on a page.
    EXPECT_EQ(Host.CountLines, QStringLiteral("50"));
    EXPECT_FALSE(Paginator.IsAutomaticallyLoadPage());

    Paginator.ChanceGrid(sTrade);
    EXPECT_EQ(Host.Requests.Pushed.size(), 2u);
    EXPECT_EQ(LastRequest().MessageCode, 1150);

    // Under local paging the switch requests nothing.
    Host.Local = true;
    Paginator.ChanceGrid(sOnline);
    EXPECT_EQ(Host.Requests.Pushed.size(), 2u);
}

TEST_F(TServerPaginatorTest, ThePageBarFollowsTheAnswers) {
    Host.Heads[1] = cWCTOperationNumberOperation; // the column of the first page's order
    Paginator.SendPageRequest();
    EXPECT_EQ(Host.Calls.filter(QStringLiteral("ShowPreloader")),
              QStringList{QStringLiteral("ShowPreloader 60000 1000")});
    // What the answer handler of a page does.
    Paginator.SetFullRecordsCount(sRegistration, 1234);
    Paginator.SetRecordsCount(sRegistration, 50);
    Paginator.SetCurrentPage(sRegistration, 7);
    Paginator.EndLoad(Paginator.RunningLoad());
    EXPECT_FALSE(Paginator.IsDataLoading());
    EXPECT_TRUE(Host.PageBarUnlocked);
    EXPECT_EQ(Host.PageBarPage, 7);
    EXPECT_EQ(Host.Indicator, 1);
    // 1234 records at 50 to a page make 24.68, rounded up to 25 pages.
    EXPECT_EQ(Paginator.GetPageCount(), 25);
    EXPECT_EQ(Paginator.GetCurrentGridTraderCount(), 50);
    EXPECT_EQ(Paginator.GetPageOnPages(), QStringLiteral("Page 7 from 25"));

    // Pages the grid has, and only those.
    const struct {
        int Asked;
        int Landed;
    } Cases[] = {{0, 1}, {-2, 1}, {25, 25}, {99, 25}};
    // Pages below 1 land on 1 and pages above 25 on 25, and the request carries the page landed
    // on, not the one asked for.
    for (const auto& Case : Cases) {
        Paginator.GoToPage(Case.Asked, true);
        EXPECT_EQ(Paginator.GetCurrentPage(), Case.Landed) << Case.Asked;
        EXPECT_TRUE(SameValue(LastRequest().ListParameters[1], I(Case.Landed))) << Case.Asked;
    }
    const size_t Sent = Host.Requests.Pushed.size();
    Paginator.NextPage(); // on the last page: nothing
    EXPECT_EQ(Host.Requests.Pushed.size(), Sent);
    Paginator.PrevPage();
    EXPECT_EQ(Paginator.GetCurrentPage(), 24);

    // Fewer pages than the current one: back to page 1, not to the last.
    Paginator.SetRowCount(500, true);
    // 1234 / 500 is 2.468, so only 3 pages remain and page 24 no longer exists.
    EXPECT_EQ(Paginator.GetCurrentPage(), 1);
    EXPECT_TRUE(SameValue(LastRequest().ListParameters[0], I(500)));
}

TEST_F(TServerPaginatorTest, ALoadWhosePageWillNotComeEndsOnThePageShown) {
    Paginator.SendPageRequest();
    Paginator.SetFullRecordsCount(sRegistration, 500);
    Paginator.SetCurrentPage(sRegistration, 3);
    Paginator.EndLoad(Paginator.RunningLoad());
    // Page 3 of 500 / 50 = 10 is loaded, and this moves on to page 4, whose answer never comes.
    // The cancel below has to undo that move.
    Paginator.NextPage();
    ASSERT_TRUE(Paginator.IsDataLoading());
    Host.ButtonsEnabled = false;
    Host.PageBarUnlocked = false;
    Host.Calls.clear();

    Paginator.CancelLoad(Paginator.RunningLoad());
    EXPECT_FALSE(Paginator.IsDataLoading());
    EXPECT_TRUE(Host.PageBarUnlocked);
    EXPECT_TRUE(Host.ButtonsEnabled);
    // The whole list is compared: hiding the preloader is the only recorded action, so the host is
    // not told that a page arrived.
    EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("HidePreloader")});
    // The grid still shows page 3, and so do the entry and the page bar.
    EXPECT_EQ(Paginator.GetCurrentPage(), 3);
    EXPECT_EQ(Host.PageBarPage, 3);
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("PaginationLoaded")));

    // Nothing waits: a second cancel changes nothing.
    Host.Calls.clear();
    Paginator.CancelLoad(Paginator.RunningLoad());
    EXPECT_TRUE(Host.Calls.isEmpty());
}

// A page the server refused ends its load as one given up does, and the manager is offered to ask
// for it again; the refusal of a page asked for before the one running, or a second refusal,
// changes nothing.
TEST_F(TServerPaginatorTest, ARefusedPageEndsItsLoadAndOffersToAskAgain) {
    Paginator.SendPageRequest();
    const int Earlier = Paginator.RunningLoad();
    Paginator.GoToPage(1, true);
    const int Running = Paginator.RunningLoad();
    // The order matters, as the cases share one paginator: the outdated refusal must come while
    // the newer load runs, and the repeat after that load has ended. Ends is whether this refusal
    // does something, LoadingAfter the state it leaves, so both are false for the repeat.
    const struct {
        const char* What;
        int Load;
        bool Ends, LoadingAfter;
    } Cases[] = {{"the earlier load", Earlier, false, true},
                 {"the running load", Running, true, false},
                 {"again", Running, false, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Host.Calls.clear();
        Paginator.RefuseLoad(C.Load);
        EXPECT_EQ(Paginator.IsDataLoading(), C.LoadingAfter);
        // The preloader is hidden before the retry is offered, and a refusal that ends nothing
        // leaves no call at all.
        EXPECT_EQ(Host.Calls.join(u',').toStdString(), C.Ends ? "HidePreloader,OfferRetry" : "");
    }
    EXPECT_TRUE(Host.PageBarUnlocked);
}

// A page asked for while another is on its way supersedes it: each request's answer carries its
// own load back, and only the running load's answer ends it.
TEST_F(TServerPaginatorTest, OnlyTheRunningLoadsOwnAnswerEndsIt) {
    Paginator.SendPageRequest();
    const int Earlier = Paginator.RunningLoad();
    // Taken before the second request is pushed, since Last() means the newest one. It is used
    // after that push, so the list of requests has to keep its elements in place as it grows.
    TCallbackedMessage& EarlierRequest = Host.Requests.Last();
    Paginator.GoToPage(1, true);
    const int Running = Paginator.RunningLoad();
    ASSERT_NE(Earlier, 0);
    ASSERT_NE(Running, Earlier);

    TBaseMessage Answer(140);
    // Runs the handler stored with the request. The host's own handler does nothing, so it is the
    // paginator's part of it that writes the load number into both the request and the answer,
    // which is how a late answer is recognised.
    EarlierRequest.OnAnswer()(EarlierRequest.Request(), &Answer, rrSuccess);
    EXPECT_EQ(EarlierRequest.Request()->PageLoad, Earlier);
    EXPECT_EQ(Answer.PageLoad, Earlier);
    EXPECT_EQ(Host.Requests.Last().Request()->PageLoad, 0) << "stamped when its answer comes";

    EXPECT_TRUE(Paginator.IsOtherLoad(Earlier));
    EXPECT_FALSE(Paginator.IsOtherLoad(Running));
    // Load 0 does not count as another load's page, yet EndLoad(0) below must not end the running
    // one.
    EXPECT_FALSE(Paginator.IsOtherLoad(0)) << "a page nobody is known to have asked for";
    const struct {
        const char* What;
        std::function<void()> Do;
        bool Ends;
    } Cases[] = {
        {"the earlier load's page", [&] { Paginator.EndLoad(Earlier); }, false},
        {"the earlier load's refusal", [&] { Paginator.CancelLoad(Earlier); }, false},
        {"the end of no page's load", [&] { Paginator.EndLoad(0); }, false},
        {"its own page", [&] { Paginator.EndLoad(Running); }, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Host.Calls.clear();
        C.Do();
        EXPECT_EQ(!Paginator.IsDataLoading(), C.Ends);
        EXPECT_EQ(Host.PageBarUnlocked, C.Ends);
        EXPECT_EQ(Host.Calls.contains(QStringLiteral("HidePreloader")), C.Ends);
    }
    // Once ended, Running is no longer the running load, so its number now counts as another's,
    // and a repeated EndLoad makes no calls.
    EXPECT_TRUE(Paginator.IsOtherLoad(Running)) << "a second copy of its page ends nothing";
    Host.Calls.clear();
    Paginator.EndLoad(Running);
    EXPECT_TRUE(Host.Calls.isEmpty());
}

// An account page comes apart from its request; the server answers in order, so the page is the
// oldest one of its kind still on its way, and those asked for before it will not come.
TEST_F(TServerPaginatorTest, AnAccountPageAnswersTheOldestRequestOfItsKind) {
    // Sends a page request with Grid as the current grid and returns the number of the load it
    // started.
    auto Ask = [&](TGridType Grid) {
        Paginator.WithGrid(Grid, [&] { Paginator.SendPageRequest(); });
        return Paginator.RunningLoad();
    };
    auto Refuse = [&](TCallbackedMessage& Request) {
        Request.OnAnswer()(Request.Request(), nullptr, rrOperationForbidden);
    };
    const int Registrations1 = Ask(sRegistration);
    const int Registrations2 = Ask(sRegistration);
    // This check also sends the online request, and the next line takes that request as Last(), so
    // the call cannot be dropped or moved.
    EXPECT_NE(Ask(sOnline), Registrations2);
    TCallbackedMessage& Refused = Host.Requests.Last();
    const int Trade = Ask(sTrade);
    // Waiting now, oldest first: registration 1, registration 2, online, trade. AccountPageLoad
    // returns the oldest of its table and strikes it together with those before it, so
    // registration 1 leaves the list here.
    EXPECT_EQ(Paginator.AccountPageLoad(tnRegistration), Registrations1);
    Refuse(Refused);
    EXPECT_EQ(Paginator.AccountPageLoad(tnOnline), -1) << "a refused page does not come";
    // The trade page: the second registration page, asked for before it, will not come now.
    EXPECT_EQ(Paginator.AccountPageLoad(tnTrade), Trade);
    // Trade was sent after registration 2, so its arrival struck that one too; -1 means no page of
    // the table is awaited.
    EXPECT_EQ(Paginator.AccountPageLoad(tnRegistration), -1);
    EXPECT_NE(Registrations2, Trade);

    // A load given up after its whole time takes the pages asked for up to it along.
    const int Lost = Ask(sOnline);
    Paginator.GiveUpLoad();
    const int Again = Ask(sOnline);
    EXPECT_NE(Lost, Again);
    // Lost is older than Again and would be returned here if GiveUpLoad had left it in the list.
    EXPECT_EQ(Paginator.AccountPageLoad(tnOnline), Again);
    // So does a lost link, whose pages will never come.
    Ask(sCoverage);
    Paginator.LinkLost();
    EXPECT_FALSE(Paginator.IsDataLoading());
    EXPECT_EQ(Paginator.AccountPageLoad(tnCoverage), -1);
}

TEST_F(TServerPaginatorTest, GoingToAPageOfAnEmptyGridLandsOnPageOne) {
    Paginator.GoToPage(5, false);
    EXPECT_EQ(Paginator.GetCurrentPage(), 1);
    // Without records there are no pages to count, so the text is a bare 1 and not the longer form
    // with the page count.
    EXPECT_EQ(Paginator.GetPageOnPages(), QStringLiteral("1"));
}

TEST_F(TServerPaginatorTest, FiltersAndSearchStartAtPageOne) {
    Paginator.Entry(sRegistration)->CurrentPage = 4;
    Paginator.ChangeFiltr(ftGroupName, QString());
    EXPECT_FALSE(Paginator.Current()->ChangeFiltr); // the same value
    Paginator.ChangeFiltr(ftIsDemo, 1);
    EXPECT_TRUE(Paginator.Current()->ChangeFiltr);
    Paginator.SendPageRequest();
    // The entry stood at page 4. The changed filter makes this request start at 1, and sending
    // clears the mark, so that later requests can ask for other pages again.
    EXPECT_TRUE(SameValue(LastRequest().ListParameters[1], I(1)));
    EXPECT_FALSE(Paginator.Current()->ChangeFiltr);

    // A new search text starts at page 1 too; the same text keeps the page.
    TFilterSearchFields Fields;
    Fields.IsOnEmail = true;
    Paginator.Entry(sRegistration)->CurrentPage = 3;
    Paginator.ChangeSearcFiltr(Fields, QStringLiteral("ann"));
    EXPECT_EQ(Paginator.GetCurrentPage(), 1);
    Paginator.Entry(sRegistration)->CurrentPage = 3;
    Paginator.ChangeSearcFiltr(Fields, QStringLiteral("ann"));
    EXPECT_EQ(Paginator.GetCurrentPage(), 3);
    // ChangeSearcFiltr sends the request itself, which is why no SendPageRequest stands before
    // this check.
    EXPECT_TRUE(SameValue(LastRequest().ListParameters[16], S("ann")));
    EXPECT_TRUE(SameValue(LastRequest().ListParameters[22], L(true)));

    // A chosen range counts as a new filter, also when only its dates change.
    Paginator.ChangeFiltr(ftRegistrationDate, TDateFilter{100, 200, 4});
    Paginator.SendPageRequest();
    Paginator.Entry(sRegistration)->CurrentPage = 3;
    Paginator.ChangeFiltr(ftRegistrationDate, TDateFilter{100, 200, 4});
    EXPECT_FALSE(Paginator.Current()->ChangeFiltr);
    Paginator.ChangeFiltr(ftRegistrationDate, TDateFilter{150, 200, 4});
    EXPECT_TRUE(Paginator.Current()->ChangeFiltr);

    // The coverage positions period combo lists "today" last.
    Paginator.ChanceGrid(sCoveragePositions);
    Paginator.ChangeFiltr(ftPositionsPeriod, TDateFilter{1, 2, 0});
    // The combo's first and last places change over: 0 is stored as 4, and 4 as 0, the index that
    // stands for today in the stored filter.
    EXPECT_EQ(Paginator.Current()->FiltrType.DateFilter.DateComboIndex, 4);
    Paginator.ChangeFiltr(ftPositionsPeriod, TDateFilter{1, 2, 4});
    EXPECT_EQ(Paginator.Current()->FiltrType.DateFilter.DateComboIndex, 0);

    // A deleted group leaves every filter that named it.
    Paginator.Entry(sTrade)->FiltrType.GroupName = QStringLiteral("gone");
    Paginator.Entry(sOnline)->FiltrType.GroupName = QStringLiteral("gone");
    Paginator.DeleteGroupFromFilter(QStringLiteral("gone"));
    EXPECT_TRUE(Paginator.Entry(sTrade)->FiltrType.GroupName.isEmpty());
    EXPECT_TRUE(Paginator.Entry(sOnline)->ChangeFiltr);
    // The deletion reaches the entries of other grids, and the current grid must still be the same
    // afterwards.
    EXPECT_EQ(Paginator.CurrentGridType(), sCoveragePositions);
}

TEST_F(TServerPaginatorTest, HeadClicksChooseTheServersSortColumn) {
    Host.Heads = {{1, cWCTAccountListFormEquity},
                  {2, cWCTTradePositionsFormMarginByPosition},
                  {3, cWCTTradePositionsFormProfitByPosition},
                  {4, cWCTQuoteStatus},
                  {5, QStringLiteral("Something else")}};
    Paginator.ChanceGrid(sTrade);
    // The clicks build on each other. A new column starts descending, a further click on it turns
    // the direction, and a third turns it back. Column 5 has a caption without a sort parameter of
    // its own and falls back to pspID.
    const struct {
        int Column;
        TPaginationSortParam Param;
        TPaginationSortDirection Direction;
    } Clicks[] = {{1, pspEquity, psdDescending},      {1, pspEquity, psdAscending},
                  {1, pspEquity, psdDescending},      {2, pspMarginByPosition, psdDescending},
                  {4, pspQuoteStatus, psdDescending}, {5, pspID, psdDescending}};
    for (const auto& Click : Clicks) {
        Paginator.Sort(Click.Column);
        Paginator.SendPageRequest();
        EXPECT_TRUE(SameValue(LastRequest().ListParameters[2], I(Click.Param))) << Click.Column;
        EXPECT_TRUE(SameValue(LastRequest().ListParameters[3], I(Click.Direction))) << Click.Column;
    }
    // "Profit" by grid and by the profit switch.
    const struct {
        TGridType GridType;
        bool InPoints;
        TPaginationSortParam Param;
    } Profit[] = {{sCoverage, true, pspPips},
                  {sCoverage, false, pspProfitByPosition},
                  {sReportTrade, false, pspTradePositionsFormProfitByPosition},
                  {sTrade, true, pspProfitByPosition}};
    // One caption, in column 3, leads to three different parameters: points or currency decides it
    // for sCoverage, sReportTrade has its own, and sTrade keeps pspProfitByPosition even in
    // points.
    for (const auto& Case : Profit) {
        Host.InPoints.clear();
        if (Case.InPoints)
            Host.InPoints.insert(Case.GridType);
        Paginator.ChanceGrid(Case.GridType);
        EXPECT_EQ(Paginator.SaveSortParam(3), Case.Param) << GridTypeName(Case.GridType).toStdString();
    }
}

TEST_F(TServerPaginatorTest, WithoutAConnectionNothingIsSentAndNothingLoads) {
    Host.Connected = false;
    // True here does not mean sent: without a connection the call only shows the notification, and
    // starts neither a load nor the preloader.
    EXPECT_TRUE(Paginator.SendPageRequest());
    EXPECT_TRUE(Host.Requests.Pushed.empty());
    EXPECT_FALSE(Paginator.IsDataLoading());
    EXPECT_EQ(Host.Calls, QStringList{"Notification " + cSMSNoConnections});
    Paginator.ChangeVisibleStatus(true);
    // Asking for the buttons is not enough offline: they stay hidden.
    EXPECT_FALSE(Host.ButtonsVisible);
}

} // namespace
