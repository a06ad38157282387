// Server paging against the demo peer: the page requests the server paginator sends reach the
// peer through the real link, the peer's pages come back through the dispatchers, and the page bar
// follows the counts they report.

#include "Grids_fixture.h"

#include "NetworkLayer/Unit_Server.h"
#include "e2e/Session_fixture.h"
#include "grids/mrServerPagination.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The main window of the server paginator, on a live session.
class TSessionPagingHost : public IServerPaginatorHost {
public:
    explicit TSessionPagingHost(TConsoleSession& Session) : FSession(Session) {}
    TServerRequests* Server() override { return FSession.Link.get(); }
    bool IsConnected() override { return true; }
    TRequestAnswerHandler AnswerHandler() override {
        return [this](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
            FSession.Messages.OnServerAnswer(Request, Answer, Result);
        };
    }
    bool LocalPagination() override { return false; }
    bool IsAllowAutoConnection() override { return false; }
    void ShowNotification(const QString&) override {}
    void OfferRetry() override {}
    void ShowPreloader(int, int, std::function<void()>) override {}
    void HidePreloader() override {}
    void SetPaginationLoaded() override {}
    void SetPageBarCanChangePage(bool) override {}
    void SetPageBarCurrentPage(int Page) override { PageBarPage = Page; }
    void SetAccountsCountText(const QString&) override {}
    void SetCountLinesText(const QString&) override {}
    void SetDownloadButtonsVisible(bool) override {}
    void SetDownloadButtonsEnabled(bool) override {}
    void SetSortIndicator(TGridType, int, bool) override {}
    QString HeadCaption(TGridType, int) override { return QString(); }
    bool IsInCurrency(TGridType) override { return true; }
    Structure::TAdditionalParametersSet CoveragePositionsParameters() override { return 0; }
    void ClearPagedPositions() override {}
    void ClearGridRows(TGridType) override {}
    void ClearLoadedData() override {}

    int PageBarPage = 0;

private:
    TConsoleSession& FSession;
};

TDemoOptions DemoBroker() {
    TDemoOptions Options;
    Options.Seed = 5;
    Options.Accounts = 240;
    return Options;
}

class TServerPagingDemoTest : public ::testing::Test, private TGridsApplication {
protected:
    void SetUp() override {
        Session.Connect();
        ASSERT_TRUE(Session.LoginAndLoad());
        Session.Main.LocalPagination = false;
    }

    // Sends the current grid's page and hands what the page's handler reports to the paginator,
    // as the main window's paginator receives it; returns the counts (total, rows, page).
    std::array<int, 3> LoadPage(const std::function<void()>& Send) {
        Session.Main.Calls.clear();
        Session.Main.PaginatorGrid = Paginator.CurrentGridType();
        Send();
        const QString Grid = GridTypeName(Paginator.CurrentGridType());
        const QRegularExpression Page(QStringLiteral("^SetCurrentPage %1 (\\d+)$").arg(Grid));
        EXPECT_TRUE(PumpUntil([&] { return !Session.Main.Calls.filter(Page).isEmpty(); }))
            << Session.Main.Calls.join('\n').toStdString();
        std::array<int, 3> Counts{-1, -1, -1};
        const char* Names[] = {"SetFullRecordsCount", "SetRecordsCount", "SetCurrentPage"};
        for (int N = 0; N < 3; ++N) {
            const QStringList Found = Session.Main.Calls.filter(
                QRegularExpression(QStringLiteral("^%1 %2 \\d+$").arg(QLatin1String(Names[N]), Grid)));
            if (!Found.isEmpty())
                Counts[size_t(N)] = Found.back().section(u' ', 2).toInt();
        }
        Paginator.SetFullRecordsCount(Paginator.CurrentGridType(), Counts[0]);
        Paginator.SetRecordsCount(Paginator.CurrentGridType(), Counts[1]);
        Paginator.SetCurrentPage(Paginator.CurrentGridType(), Counts[2]);
        Paginator.EndLoad(Paginator.RunningLoad());
        return Counts;
    }

    TConsoleSession Session{DemoBroker()};
    TSessionPagingHost Host{Session};
    TServerPaginator Paginator{&Host};
};

TEST_F(TServerPagingDemoTest, ThePageBarFollowsTheDemoPeersPages) {
    // The trade grid: its first page of 50 of the 240 accounts.
    auto Counts = LoadPage([&] { Paginator.ChanceGrid(sTrade); });
    EXPECT_EQ(Counts, (std::array<int, 3>{240, 50, 1}));
    EXPECT_EQ(Paginator.GetPageCount(), 5);
    EXPECT_EQ(Host.PageBarPage, 1);
    EXPECT_FALSE(Paginator.IsDataLoading());

    // The last page holds the rest.
    Counts = LoadPage([&] { Paginator.GoToPage(5, true); });
    EXPECT_EQ(Counts, (std::array<int, 3>{240, 40, 5}));
    EXPECT_EQ(Host.PageBarPage, 5);

    // 100 rows per page: page 5 no longer exists, so back to page 1.
    Counts = LoadPage([&] { Paginator.SetRowCount(100, true); });
    EXPECT_EQ(Counts, (std::array<int, 3>{240, 100, 1}));
    EXPECT_EQ(Paginator.GetPageCount(), 3);

    // The registration grid keeps its own page state.
    Counts = LoadPage([&] { Paginator.ChanceGrid(sRegistration); });
    EXPECT_EQ(Counts, (std::array<int, 3>{240, 50, 1}));
}

} // namespace
