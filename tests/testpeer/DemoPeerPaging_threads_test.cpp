// The demo peer's pages of accounts (1150) honour every filter the server paginator sends: each
// two-way choice splits the accounts, a choice out of range takes none, the registration period
// holds its bounds, and the search line matches as the console's own search does.

#include "DemoPeer_fixture.h"

#include "NetworkLayer/Unit_ServerRequests.h"

#include <functional>

namespace {

class DemoPeerPagingTest : public DemoPeerTest {
protected:
    void SetUp() override {
        DemoPeerTest::SetUp();
        Start(300);
        ASSERT_EQ(Login(TDemoDataSet::cSuperManager, QStringLiteral("demo")).Result, rrSuccess);
    }

    // How many accounts of that table the page request with these filters counts.
    int Count(TTableName Table, const std::function<void(TPaginationSortSave&)>& Set) {
        TPaginationSortSave Page;
        Page.RowCount = 1;
        Page.CurrentPage = 1;
        Set(Page);
        const qsizetype Before = MessageCount();
        const TRecordedAnswer Answer = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
            L.Broker_GetPaginationOfTradersData(Page, Table, H);
        });
        EXPECT_EQ(Answer.Result, rrSuccess);
        if (!PumpUntil([&] { return !MessagesOf(140, Before).isEmpty(); }))
            return -1;
        return MessagesOf(140, Before).front().Values.value(1).toInt();
    }
    int Count(const std::function<void(TPaginationSortSave&)>& Set) { return Count(tnTrade, Set); }

    // The fields of the first account, as the peer holds it.
    TDemoAccount First() {
        return Peer->WithData([](TDemoDataSet& D) { return D.Accounts.front(); });
    }
};

TEST_F(DemoPeerPagingTest, EveryTwoWayChoiceSplitsTheAccounts) {
    const int All = Count([](TPaginationSortSave&) {});
    ASSERT_EQ(All, 300);
    struct TChoice {
        const char* Name;
        std::function<void(TFilterServerPagination&, int)> Set;
    } Choices[] = {
        {"is client", [](auto& F, int V) { F.ClientType = TClientType(V); }},
        {"demo or live", [](auto& F, int V) { F.GroupTypeIndex = V; }},
        {"online status", [](auto& F, int V) { F.OnlineStatus = TOnlineStatuses(V); }},
        {"money back", [](auto& F, int V) { F.MoneyOuted = V; }},
        {"profitable", [](auto& F, int V) { F.Profitable = V; }},
    };
    for (const TChoice& C : Choices) {
        SCOPED_TRACE(C.Name);
        const int Yes = Count([&](TPaginationSortSave& P) { C.Set(P.FiltrType, 1); });
        const int No = Count([&](TPaginationSortSave& P) { C.Set(P.FiltrType, 2); });
        EXPECT_EQ(Yes + No, All);
        EXPECT_EQ(Count([&](TPaginationSortSave& P) { C.Set(P.FiltrType, 3); }), 0);
    }
    // The online table lists online accounts only; its filter cannot widen that.
    const int Online = Count([](TPaginationSortSave& P) { P.FiltrType.OnlineStatus = osOnline; });
    EXPECT_GT(Online, 0);
    EXPECT_EQ(Count(tnOnline, [](TPaginationSortSave&) {}), Online);
    EXPECT_EQ(Count(tnOnline, [](TPaginationSortSave& P) { P.FiltrType.OnlineStatus = osOffline; }), 0);
}

TEST_F(DemoPeerPagingTest, EquityChoicesHoldTheirBounds) {
    // Every demo account holds more than 1000; three get 200, exactly 300 and exactly 1000.
    Peer->WithData([](TDemoDataSet& D) {
        const double Equities[] = {200, 300, 1000};
        for (int I = 0; I < 3; ++I) {
            TDemoAccount& A = D.Accounts[size_t(I)];
            A.SumInput = Equities[I];
            A.SumOutput = A.SumHistory = A.SumInputBonus = A.SumOutputBonus = A.SumOptionDeals = 0;
        }
        return 0;
    });
    auto Equity = [&](int Choice) {
        return Count([&](TPaginationSortSave& P) { P.FiltrType.Balance = Choice; });
    };
    EXPECT_EQ(Equity(0), 300);
    EXPECT_EQ(Equity(1), 299);
    EXPECT_EQ(Equity(2), 298);
    EXPECT_EQ(Equity(3), 2);
    EXPECT_EQ(Equity(4), 3);
    EXPECT_EQ(Equity(5), 0);
}

TEST_F(DemoPeerPagingTest, TheRegistrationPeriodHoldsItsBoundsAndIndex0TestsNoDate) {
    const double Day = First().RegistrationDate;
    const double Ms = 1.0 / 86400000.0;
    auto Period = [&](double Start, double End, int Index) {
        return Count([&](TPaginationSortSave& P) { P.FiltrType.DateFilter = {Start, End, Index}; });
    };
    const int OnTheDay = Period(Day, Day, 4);
    EXPECT_GE(OnTheDay, 1);
    EXPECT_LT(OnTheDay, 300);
    // One millisecond past either bound leaves the accounts of that moment out.
    EXPECT_EQ(Period(Day + Ms, Day + 1, 4) + OnTheDay, Period(Day, Day + 1, 4));
    EXPECT_EQ(Period(Day - 1, Day - Ms, 4) + OnTheDay, Period(Day - 1, Day, 4));
    EXPECT_EQ(Period(Day + 9999, Day + 9999, 0), 300);
}

TEST_F(DemoPeerPagingTest, TheSearchLineMatchesLikeTheConsolesSearch) {
    const TDemoAccount A = First();
    auto Search = [&](const QString& Line, bool Exact, bool ByID, bool ByName, bool ByComment = false) {
        return Count([&](TPaginationSortSave& P) {
            P.SearcFiltrType = {Line, Exact, ByID, ByName, false, ByComment, false};
        });
    };
    EXPECT_EQ(Search(QString(), false, true, true), 300);
    EXPECT_EQ(Search(QString::number(A.ID), false, true, false), 1);
    EXPECT_EQ(Search(QStringLiteral("999 ") + QString::number(A.ID), true, true, false), 1);
    EXPECT_EQ(Search(QStringLiteral("999 ") + QString::number(A.ID), true, false, true), 0);
    const int BySurname = Search(A.Surname.toUpper(), false, false, true);
    EXPECT_GE(BySurname, 1);
    EXPECT_LT(BySurname, 300);
    EXPECT_EQ(Search(A.Surname, false, true, false), 0) << "the number field alone";
    EXPECT_EQ(Search(QStringLiteral("   "), false, true, true), 300) << "blanks are no search line";
    EXPECT_EQ(Search(QStringLiteral(".*"), false, true, true, true), 0) << "no pattern characters";
}

// Every page request names its group (after the table name where it has one): each is served for
// a group the manager sees, and refused for a group there is not; the account sums' page holds the
// group's accounts, with their sums over the period asked for.
TEST_F(DemoPeerPagingTest, EveryPageRequestIsServedForTheGroupItNames) {
    const TDemoGroup Group = Peer->WithData([](TDemoDataSet& D) { return D.Groups.front(); });
    const struct {
        const char* Name;
        std::function<void(TServerInterAction&, const TPaginationSortSave&, TRequestAnswerHandler)> Ask;
    } Requests[] = {
        {"1150", [](auto& L, auto& P, auto H) { L.Broker_GetPaginationOfTradersData(P, tnTrade, H); }},
        {"1155", [](auto& L, auto& P, auto H) { L.Broker_GetPaginationOfPositionsData(P, {}, H); }},
        {"1156", [](auto& L, auto& P, auto H) { L.Broker_GetPaginationOfHedgePositionsData(P, true, H); }},
        {"1159", [](auto& L, auto& P,
                    auto H) { L.Broker_GetPaginationOfOperationsByGroupAndDate(P, tnReportTrade, H); }},
        {"1160", [](auto& L, auto& P, auto H) { L.Broker_GetPaginationAccountsSums(P, tnReportAccount, H); }},
    };
    for (const auto& R : Requests) {
        SCOPED_TRACE(R.Name);
        for (const QString& Name : {Group.Name, QStringLiteral("No such group")}) {
            TPaginationSortSave Page;
            Page.RowCount = 10;
            Page.CurrentPage = 1;
            Page.FiltrType.GroupName = Name;
            const TRecordedAnswer Answer =
                Call([&](TServerInterAction& L, TRequestAnswerHandler H) { R.Ask(L, Page, H); });
            EXPECT_EQ(Answer.Result, Name == Group.Name ? rrSuccess : rrOperationForbidden)
                << Name.toStdString();
        }
    }

    // The account sums' page: the group's accounts and the whole count, sums of the period only.
    // Ten days of the generated history (around 1 March 2025).
    const double From = 45717.0 - 40, To = 45717.0 - 30;
    double Whole = 0;
    const auto Expected = Peer->WithData([&](TDemoDataSet& D) {
        int Count = 0;
        double Deals = 0;
        for (const TDemoAccount& A : D.Accounts)
            if (A.GroupID == Group.ID) {
                ++Count;
                for (const TDemoDeal& Deal : A.Deals) {
                    Whole += Deal.Volume;
                    if (Deal.CloseDate >= From && Deal.CloseDate <= To)
                        Deals += Deal.Volume;
                }
            }
        return std::make_pair(Count, Deals);
    });
    ASSERT_GT(Expected.first, 0);
    ASSERT_GT(Expected.second, 0);
    ASSERT_LT(Expected.second, Whole);
    TPaginationSortSave Page;
    Page.RowCount = 1000;
    Page.CurrentPage = 1;
    Page.FiltrType.GroupName = Group.Name;
    Page.FiltrType.DateFilter = {From, To, 4};
    const TRecordedAnswer Answer = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
        L.Broker_GetPaginationAccountsSums(Page, tnReportAccount, H);
    });
    ASSERT_EQ(Answer.Result, rrSuccess);
    ASSERT_TRUE(Answer.Answer && Answer.Answer->Code == 146);
    const QVariantList& V = Answer.Answer->Values;
    EXPECT_EQ(V.value(1).toInt(), Expected.first) << "the server's total";
    ASSERT_EQ(V.size(), 3 + 12 * Expected.first);
    double Deals = 0;
    for (int Record = 0; Record < Expected.first; ++Record) {
        EXPECT_EQ(V.value(3 + 12 * Record + 8).toInt(), Group.ID);
        Deals += V.value(3 + 12 * Record + 7).toDouble();
    }
    EXPECT_NEAR(Deals, Expected.second, 1e-6) << "the deals volume of the period";
}

// The positions page's header gives the totals of every position that matches, not of the page
// alone: a buy and a sell of one lot each opened at one price book, together, the spread against
// them whatever the market did meanwhile.
TEST_F(DemoPeerPagingTest, ThePositionsPageTotalsTheProfitAndVolumeOfEveryMatchingPosition) {
    const double Spread = Peer->WithData([](TDemoDataSet& D) {
        TDemoAccount* Lots = nullptr;
        for (TDemoAccount& A : D.Accounts) {
            // No order left to fill into a position while the request travels.
            A.Positions.clear();
            A.Orders.clear();
            // An account in dollars: the spread of a euro pair is its profit as it stands.
            if (const TDemoGroup* G = D.FindGroup(A.GroupID);
                !Lots && G && !G->TradingInMoney && G->DepositCurrency == QStringLiteral("USD"))
                Lots = &A;
        }
        const TDemoSymbol& S = *D.FindSymbol(QStringLiteral("EURUSD"));
        if (!Lots)
            return 0.0;
        for (const int Side : {105, 104}) {
            TDemoPosition P;
            P.Symbol = S.Name;
            P.Type = Side;
            P.Volume = 1;
            P.OpenPrice = S.Bid;
            P.OpenContractSize = S.ContractSize;
            D.AddPosition(*Lots, P);
        }
        return (S.Ask - S.Bid) * S.ContractSize;
    });
    ASSERT_GT(Spread, 0);
    TPaginationSortSave Page;
    Page.RowCount = 1; // one record on the page, the totals of both
    Page.CurrentPage = 1;
    const TRecordedAnswer Answer = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
        L.Broker_GetPaginationOfPositionsData(Page, {}, H);
    });
    ASSERT_EQ(Answer.Result, rrSuccess);
    ASSERT_TRUE(Answer.Answer && Answer.Answer->Code == 142);
    const QVariantList& V = Answer.Answer->Values;
    EXPECT_EQ(V.value(0).toInt(), 2) << "records matching";
    EXPECT_NEAR(V.value(1).toDouble(), -Spread, 0.02) << "total profit";
    EXPECT_DOUBLE_EQ(V.value(2).toDouble(), 2) << "total volume";
    EXPECT_EQ(V.value(3).toInt(), 1) << "page";
    EXPECT_EQ(V.size(), 4 + 19);
}

} // namespace
