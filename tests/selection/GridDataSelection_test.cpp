// The selection of the filtered grids over a small model: which accounts, deals and positions each
// grid takes under local paging (every filter and the search box) and under server paging (the
// loaded page as it is), with the bounds of the periods and the choices outside their range.

#include "ClientLayer/Captions.h"
#include "grids/GridDataSelection.h"
#include "model/Structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Structure;

namespace {

constexpr TDateTime cDay = 45000;           // a registration day
// Dates count in days, and 86400000 is 24 * 60 * 60 * 1000. The tests shift a date or a bound by
// this step to land just beside it.
constexpr TDateTime cMs = 1.0 / 86400000.0; // one millisecond

// Turns a selection into its IDs in the same order, so that a comparison checks the order as well
// as the members. TDeal has its ID as a field and the others as a method; the constexpr branches
// keep the form that does not fit the type from being compiled. The items must not be null.
template <class T> std::vector<int> IDsOf(const std::vector<T*>& Items) {
    std::vector<int> IDs;
    for (const T* Item : Items) {
        if constexpr (std::is_same_v<T, TTrader>)
            IDs.push_back(Item->ID());
        else if constexpr (std::is_same_v<T, TDeal>)
            IDs.push_back(Item->ID);
        else
            IDs.push_back(Item->ID());
    }
    return IDs;
}

// Groups: 1 "Real" (live), 2 "Demo" (demo), 3 "Money" (live, trades in money), 4 "Lister" (live,
// lists account 103 without being its group). Accounts in main-filter order:
//   101 Real, John Smith, online, equity 500, paid out 100, closed result 50, covered
//   102 Demo, Jane Doe, offline, equity 1500, nothing paid out, result -20
//   103 Real, comment "a.b*c (x)", equity 0, offline
//   104 no group and no positions list
//   105 Money, equity 300
class GridSelectionTest : public ::testing::Test {
protected:
    GridSelectionTest() {
        Real = AddGroup(1, QStringLiteral("Real"), false);
        Demo = AddGroup(2, QStringLiteral("Demo"), true);
        Money = AddGroup(3, QStringLiteral("Money"), false);
        Money->TradingInMoney = true;
        Lister = AddGroup(4, QStringLiteral("Lister"), false);
        Euro = Data.Symbols()->Add(new TSymbol);
        Euro->SetSymbolName(QStringLiteral("EURUSD"));
        // With four digits a pip is 0.0001, which the trade report test counts on: from 1.0 to
        // 1.0010 is 10 pips.
        Euro->SetDigits(4);
        Gold = Data.Symbols()->Add(new TSymbol);
        Gold->SetSymbolName(QStringLiteral("XAUUSD"));

        TTrader* A = Account(101, Real, 500, cDay);
        A->Surname = QStringLiteral("Smith");
        A->Name = QStringLiteral("John");
        A->Email = QStringLiteral("john@mail.example");
        A->City = QStringLiteral("Riga");
        A->SetOnlineStatus(true);
        A->CurrentSums.SumOutput = 100;
        A->CurrentSums.SumHistory = 50;
        // 550 paid in, less 100 paid out, plus the result of 50, is 500 again.
        A->CurrentSums.SumInput += 50; // keeps the equity at 500
        A->HedgeStrategyID = 1;
        TTrader* B = Account(102, Demo, 1500, cDay + 1);
        B->Surname = QStringLiteral("Doe");
        B->Name = QStringLiteral("Jane");
        B->CurrentSums.SumHistory = -20;
        // 1520 paid in less the loss of 20 keeps this equity at 1500.
        B->CurrentSums.SumInput += 20;
        TTrader* C = Account(103, Real, 0, cDay + 2);
        C->Comment = QStringLiteral("a.b*c (x)");
        // Account() had the group Real list 103. Now Lister lists it while its Group still points
        // to Real, so a test can tell whether a selection goes by the account's own group or by
        // the group's list.
        Real->DelClientInList(103);
        Lister->AddClientInList(103);
        // Added without Account(), so that no group is set; its date lies within the registration
        // test's period, so the date is not what keeps it out.
        TTrader* D = Data.MainFilter()->AddTrader(104);
        D->Positions.reset();
        D->RegistrationDate = cDay;
        Account(105, Money, 300, cDay);

        // The starting input filters nothing by demo or live, and the search box looks at account
        // number and full name; each test changes only what it is about.
        In.Data = &Data;
        In.SearchFields.IsOnAccountNumber = In.SearchFields.IsOnFullName = true;
        for (QString* Text :
             {&In.RegistrationGroupType, &In.OnlineGroupType, &In.TradeGroupType, &In.HedgeGroupType,
              &In.ReportAccountGroupType, &In.ReportAccountTradeType, &In.ReportTradeGroupType,
              &In.ReportTradeTradeType, &In.CoveragePositionsGroupType})
            *Text = cAllGroup;
    }

    // The main filter frees only accounts that hold their lists.
    ~GridSelectionTest() override {
        // This body runs before Data is destroyed, so the list is back in time. The account is
        // used without a check: no test may free 104.
        TTrader* D = Trader(104);
        if (!D->Positions)
            D->Positions = std::make_unique<TPositions>(D);
    }

    // The group is handed to the list of Data and nothing in the fixture deletes it; the returned
    // pointer holds until the group is taken out of that list.
    TGroup* AddGroup(int ID, const QString& Name, bool IsDemo) {
        auto* G = new TGroup(ID);
        G->Name = Name;
        G->GroupIsDemo = IsDemo;
        return Data.Groups()->Add(G);
    }

    // An account of the group with that equity (all of it paid in) and registration date.
    TTrader* Account(int ID, TGroup* Group, double Equity, TDateTime Registered) {
        // Links both ways are set: the account points to its group and the group lists the
        // account. Some selections follow one link and some the other, so a test that wants them
        // to differ changes one afterwards.
        TTrader* T = Data.MainFilter()->AddTrader(ID);
        T->Group = Group;
        T->GroupID = Group->ID;
        Group->AddClientInList(ID);
        T->CurrentSums.SumInput = Equity;
        T->RegistrationDate = Registered;
        return T;
    }

    // The tests use the result without a check, so the ID must be that of an account in the main
    // filter.
    TTrader* Trader(int ID) { return Data.MainFilter()->GetTraderByID(ID); }

    TData Data;
    TGroup *Real, *Demo, *Money, *Lister;
    TSymbol *Euro, *Gold;
    // Points to Data, so a copy made for one case has its own filters but shares the accounts,
    // groups and deals with every other copy.
    TGridSelectionInput In;
};

using IDs = std::vector<int>;

// --- the search box ---

struct TSearchCase {
    const char* Name;
    QString Key;
    TFilterSearchFields Fields;
    // True while the box shows its hint: the key is then not taken as typed text, and even
    // "nobody" filters nothing.
    bool Placeholder;
    int Account;
    bool Expected;
};

// Six flags of the same type in a row: the compiler does not notice two of them swapped, so keep
// to the order number, full name, e-mail, address, comment, exact.
TFilterSearchFields Fields(bool Number, bool FullName, bool Email, bool Address, bool Comment, bool Exact) {
    TFilterSearchFields F;
    F.IsOnAccountNumber = Number;
    F.IsOnFullName = FullName;
    F.IsOnEmail = Email;
    F.IsOnAddress = Address;
    F.IsOnComment = Comment;
    F.IsExactMatch = Exact;
    return F;
}

TEST_F(GridSelectionTest, TheSearchBoxMatchesLiterallyWithoutCaseOnTheChosenFields) {
    const TFilterSearchFields Name = Fields(false, true, false, false, false, false);
    const TFilterSearchFields NameExact = Fields(false, true, false, false, false, true);
    const TFilterSearchFields NumberExact = Fields(true, false, false, false, false, true);
    const TFilterSearchFields Comment = Fields(false, false, false, false, true, false);
    // Without the exact flag the key is split at blanks and one matching word is enough. With it,
    // a name must equal the whole key, surname first, while an account number has only to equal
    // one of the words. An empty key filters nothing, but a key of blanks has no word that could
    // match and takes no account.
    const TSearchCase Cases[] = {
        {"placeholder shown filters nothing", QStringLiteral("nobody"), Name, true, 101, true},
        {"empty key filters nothing", QString(), Name, false, 101, true},
        {"part of the surname", QStringLiteral("smi"), Name, false, 101, true},
        {"case does not matter", QStringLiteral("SMI"), Name, false, 101, true},
        {"one word of several suffices", QStringLiteral("nobody jOHN"), Name, false, 101, true},
        {"a field not chosen", QStringLiteral("mail.example"), Name, false, 101, false},
        {"e-mail chosen", QStringLiteral("MAIL.example"), Fields(false, false, true, false, false, false),
         false, 101, true},
        {"address covers the city", QStringLiteral("rig"), Fields(false, false, false, true, false, false),
         false, 101, true},
        {"account number", QStringLiteral("10"), Fields(true, false, false, false, false, false), false, 102,
         true},
        {"pattern characters are plain text", QStringLiteral("a.b*c"), Comment, false, 103, true},
        {"a dot is no wildcard", QStringLiteral("a.b.c"), Comment, false, 103, false},
        {"brackets are plain text", QStringLiteral("(x)"), Comment, false, 103, true},
        {"an unbalanced bracket is plain text", QStringLiteral("(x"), Comment, false, 103, true},
        {"blanks only match nothing", QStringLiteral("   "), Name, false, 101, false},
        {"exact: the whole key equals a field", QStringLiteral("smith john"), NameExact, false, 101, true},
        {"exact: a part is not enough", QStringLiteral("smi"), NameExact, false, 101, false},
        {"exact: the number among two words", QStringLiteral("999 101"), NumberExact, false, 101, true},
        {"exact: the number must be one of them", QStringLiteral("999 102"), NumberExact, false, 101, false},
        {"exact: words alone do not match names", QStringLiteral("john doe"), NameExact, false, 101, false},
        {"no field chosen matches nothing", QStringLiteral("smith"), TFilterSearchFields{}, false, 101,
         false},
    };
    for (const TSearchCase& C : Cases) {
        const TSelectionSearch Search{C.Key, C.Placeholder};
        // Asks about one account directly, so no group, date or other filter can influence the
        // answer.
        EXPECT_EQ(TraderMatchesSearch(Trader(C.Account), Search, C.Fields), C.Expected) << C.Name;
    }
}

// --- registration ---

TEST_F(GridSelectionTest, RegistrationTakesClientTypePeriodGroupDemoLiveAndSearch) {
    // Start, end and period index. 101 and 105 registered on the start and 102 on the end, so all
    // three are in; 103 came a day after the end. 104 lies on the start too but is left out for
    // want of a group.
    In.Registration.DateFilter = {cDay, cDay + 1, 1};
    // Unusable choices go two ways here: a client type out of range takes no account, while a
    // group name that does not exist is treated as no group filter at all.
    struct TCase {
        const char* Name;
        std::function<void(TGridSelectionInput&)> Set;
        IDs Expected;
    } Cases[] = {
        {"the period holds both of its bounds", [](TGridSelectionInput&) {}, {101, 102, 105}},
        {"one millisecond before the start",
         [](TGridSelectionInput& I) { I.Registration.DateFilter.StartDate += cMs; },
         {102}},
        {"one millisecond before the end",
         [](TGridSelectionInput& I) { I.Registration.DateFilter.EndDate -= cMs; },
         {101, 105}},
        {"period index 0 tests no date",
         [](TGridSelectionInput& I) {
             // No account registered on this day, so the four accounts taken show that the dates
             // are not read with index 0.
             I.Registration.DateFilter = {cDay + 9, cDay + 9, 0};
         },
         {101, 102, 103, 105}},
        {"accounts with equity",
         [](TGridSelectionInput& I) { I.Registration.ClientType = ctIsClient; },
         {101, 102, 105}},
        {"accounts without",
         [](TGridSelectionInput& I) {
             // 103 is the only account with a group and no equity, and it lies outside the period,
             // so the date test has to be off for it to appear.
             I.Registration.ClientType = ctIsNotClient;
             I.Registration.DateFilter.DateComboIndex = 0;
         },
         {103}},
        {"a client type out of range",
         [](TGridSelectionInput& I) { I.Registration.ClientType = TClientType(7); },
         {}},
        {"the chosen group",
         [](TGridSelectionInput& I) { I.Registration.GroupName = QStringLiteral("Real"); },
         {101}},
        {"an unknown group filters nothing",
         [](TGridSelectionInput& I) { I.Registration.GroupName = QStringLiteral("Gone"); },
         {101, 102, 105}},
        {"demo accounts", [](TGridSelectionInput& I) { I.RegistrationGroupType = cGGDemo; }, {102}},
        {"live accounts", [](TGridSelectionInput& I) { I.RegistrationGroupType = cGGLive; }, {101, 105}},
        {"the search box",
         [](TGridSelectionInput& I) { I.RegistrationSearch.Key = QStringLiteral("doe"); },
         {102}},
    };
    for (const TCase& C : Cases) {
        // Each case works on its own copy, so its filters do not reach the next case.
        TGridSelectionInput Local = In;
        C.Set(Local);
        EXPECT_EQ(IDsOf(CollectRegistrationTraders(Local)), C.Expected) << C.Name;
    }
}

// --- online ---

TEST_F(GridSelectionTest, OnlineTakesStatusGroupDemoLiveAndSearch) {
    struct TCase {
        const char* Name;
        TOnlineStatuses Status;
        // Passed as an argument, not as part of the filters; -1 stands for every group. Group 1
        // takes 103 as well, although Lister lists it: where an account has a group object, that
        // object decides.
        int GroupID;
        QString Search;
        IDs Expected;
    } Cases[] = {
        {"every account with a group", osAll, -1, QString(), {101, 102, 103, 105}},
        {"online", osOnline, -1, QString(), {101}},
        {"offline", osOffline, -1, QString(), {102, 103, 105}},
        {"a status out of range", TOnlineStatuses(3), -1, QString(), {}},
        {"one group", osAll, 1, QString(), {101, 103}},
        {"offline of one group", osOffline, 1, QString(), {103}},
        {"the search box", osAll, -1, QStringLiteral("jane"), {102}},
    };
    for (const TCase& C : Cases) {
        TGridSelectionInput Local = In;
        Local.Online.OnlineStatus = C.Status;
        Local.OnlineSearch.Key = C.Search;
        EXPECT_EQ(IDsOf(CollectOnlineTraders(Local, C.GroupID)), C.Expected) << C.Name;
    }
    // An account without its group object counts for the group that lists it.
    EXPECT_FALSE(TraderInGroupID(Data, *Trader(104), 4));
    // From here on Lister lists 104, which has no group object, so the list is now all that ties
    // the account to a group.
    Lister->AddClientInList(104);
    EXPECT_TRUE(TraderInGroupID(Data, *Trader(104), 4));
    // With -1 even an account without a group matches; CollectOnlineTraders leaves 104 out by a
    // separate condition.
    EXPECT_TRUE(TraderInGroupID(Data, *Trader(104), -1));
}

// --- trade ---

TEST_F(GridSelectionTest, TradeTakesAmountMoneyOutProfitablePeriodGroupAndSearch) {
    // The equities are 500, 1500, 0 and 300 for 101, 102, 103 and 105. 105 passes both "at least
    // 300" and "at most 300", so the limit itself belongs to either choice. Profitable needs a
    // closed result above zero: 103 and 105 with a result of 0 count as not profitable, like 102
    // with -20.
    struct TCase {
        const char* Name;
        std::function<void(TFilterTrade&)> Set;
        IDs Expected;
    } Cases[] = {
        {"no filter", [](TFilterTrade&) {}, {101, 102, 103, 105}},
        {"equity at least 300", [](TFilterTrade& F) { F.Balance = 1; }, {101, 102, 105}},
        {"equity at least 1000", [](TFilterTrade& F) { F.Balance = 2; }, {102}},
        {"equity at most 300", [](TFilterTrade& F) { F.Balance = 3; }, {103, 105}},
        {"equity at most 1000", [](TFilterTrade& F) { F.Balance = 4; }, {101, 103, 105}},
        {"an amount choice out of range", [](TFilterTrade& F) { F.Balance = 5; }, {}},
        {"a negative amount choice", [](TFilterTrade& F) { F.Balance = -1; }, {}},
        {"money paid out", [](TFilterTrade& F) { F.MoneyOuted = 1; }, {101}},
        {"no money paid out", [](TFilterTrade& F) { F.MoneyOuted = 2; }, {102, 103, 105}},
        {"a money-out choice out of range", [](TFilterTrade& F) { F.MoneyOuted = 3; }, {}},
        {"profitable", [](TFilterTrade& F) { F.Profitable = 1; }, {101}},
        {"not profitable", [](TFilterTrade& F) { F.Profitable = 2; }, {102, 103, 105}},
        {"a profitable choice out of range", [](TFilterTrade& F) { F.Profitable = 9; }, {}},
        {"a period with both bounds",
         [](TFilterTrade& F) {
             // 102 registered exactly on the start and 103 exactly on the end; both belong to the
             // period.
             F.DateFilter = {cDay + 1, cDay + 2, 1};
         },
         {102, 103}},
        {"a millisecond outside either bound",
         [](TFilterTrade& F) {
             // One millisecond off each end shuts both accounts out. The index is 2 here, so the
             // dates are tested for another index than 1 as well.
             F.DateFilter = {cDay + 1 + cMs, cDay + 2 - cMs, 2};
         },
         {}},
        {"the chosen group", [](TFilterTrade& F) { F.GroupName = QStringLiteral("Demo"); }, {102}},
    };
    for (const TCase& C : Cases) {
        TGridSelectionInput Local = In;
        C.Set(Local.Trade);
        EXPECT_EQ(IDsOf(CollectTradeTraders(Local)), C.Expected) << C.Name;
    }
    // Two filters at once, which must both hold: the number 105 and a live group.
    TGridSelectionInput Local = In;
    Local.TradeSearch.Key = QStringLiteral("105");
    Local.TradeGroupType = cGGLive;
    EXPECT_EQ(IDsOf(CollectTradeTraders(Local)), (IDs{105}));
}

// --- server paging ---

TEST_F(GridSelectionTest, ServerPagingTakesEveryLoadedAccountWithAGroupUnfiltered) {
    // Filters no account passes locally.
    In.LocalPagination = false;
    // Under local paging these choices would shut the accounts out, so the full result below shows
    // that none of them is applied to a page the server has already chosen.
    In.Registration = {QStringLiteral("Demo"), ctIsNotClient, {cDay + 5, cDay + 6, 1}, 2};
    In.RegistrationGroupType = cGGLive;
    In.RegistrationSearch.Key = QStringLiteral("nobody");
    In.Online.OnlineStatus = osOnline;
    In.OnlineSearch.Key = QStringLiteral("nobody");
    In.Trade.Balance = 9;
    In.TradeSearch.Key = QStringLiteral("nobody");
    // 104 is missing here too: these three grids need a group in either mode.
    const IDs WithGroup = {101, 102, 103, 105};
    EXPECT_EQ(IDsOf(CollectRegistrationTraders(In)), WithGroup);
    // The group ID given as an argument is ignored as well: only 102 is in group 2.
    EXPECT_EQ(IDsOf(CollectOnlineTraders(In, 2)), WithGroup);
    EXPECT_EQ(IDsOf(CollectTradeTraders(In)), WithGroup);
    // The coverage grid leaves out money accounts in either mode; 104 has no group to trade in money.
    In.Hedge.Balance = 9;
    // The amount 9 is out of range and would take no account locally. 105 stays out because its
    // group trades in money.
    EXPECT_EQ(IDsOf(CollectCoverageTraders(In)), (IDs{101, 102, 103, 104}));
}

// --- coverage accounts ---

TEST_F(GridSelectionTest, CoverageComparesTheListingGroupOnlyForAtMost300) {
    // 103 has Real as its own group and is listed by Lister. At most 300 goes by the list: Lister
    // gives 103, and Real gives none, since 101 is listed there but has 500. At most 1000 goes by
    // the account's own group, so Real gives both and Lister none.
    struct TCase {
        const char* Name;
        int Balance;
        const char* Group;
        IDs Expected;
    } Cases[] = {
        {"no group chosen", 0, "", {101, 102, 103}},
        {"at most 300, the listing group", 3, "Lister", {103}},
        {"at most 300, its own group", 3, "Real", {}},
        {"at most 1000, its own group", 4, "Real", {101, 103}},
        {"at most 1000, the listing group", 4, "Lister", {}},
        {"an amount out of range", 7, "", {}},
    };
    for (const TCase& C : Cases) {
        TGridSelectionInput Local = In;
        Local.Hedge.Balance = C.Balance;
        Local.Hedge.GroupName = QString::fromLatin1(C.Group);
        EXPECT_EQ(IDsOf(CollectCoverageTraders(Local)), C.Expected) << C.Name;
    }
}

TEST_F(GridSelectionTest, CoverageHedgedChoiceWithTheSums) {
    // Hedged 1 takes the accounts that are not covered and 2 the covered one, each together with
    // the money-out and profitable choices: 2 with "nothing paid out" is empty because 101 was
    // paid 100. Hedged 3 takes the uncovered accounts whatever the sums, although neither 102 nor
    // 103 has been paid out or made a profit.
    struct TCase {
        int Hedged, MoneyOuted, Profitable;
        IDs Expected;
    } Cases[] = {
        {0, 0, 0, {101, 102, 103}}, {0, 1, 0, {101}}, {1, 0, 0, {102, 103}}, {1, 0, 2, {102, 103}},
        {2, 0, 0, {101}},           {2, 2, 0, {}},    {3, 1, 1, {102, 103}}, // the sums do not count
    };
    for (const TCase& C : Cases) {
        TGridSelectionInput Local = In;
        Local.Hedge.Hedged = C.Hedged;
        Local.Hedge.MoneyOuted = C.MoneyOuted;
        Local.Hedge.Profitable = C.Profitable;
        // The rows have no names, so a failure prints the three choices.
        EXPECT_EQ(IDsOf(CollectCoverageTraders(Local)), C.Expected)
            << C.Hedged << " " << C.MoneyOuted << " " << C.Profitable;
    }
}

// --- account report ---

TEST_F(GridSelectionTest, TheAccountReportWalksItsIDsInReportOrder) {
    // No account has the ID 999, and 104 has neither group nor positions list, so both are passed
    // over. The result follows the order of the report, 103 before 101, and not that of the main
    // filter.
    Data.ReportsAccountsID = {103, 999, 104, 101, 102, 105, 101, 101};
    // At most as many IDs as the main filter holds accounts (5): the last two are not read.
    EXPECT_EQ(IDsOf(CollectReportAccountTraders(In)), (IDs{103, 101, 102}));
    // 103 stays, so this report goes by the account's own group and not by the list it is on.
    In.ReportAccount.GroupName = QStringLiteral("Real");
    EXPECT_EQ(IDsOf(CollectReportAccountTraders(In)), (IDs{103, 101}));
    In.ReportAccountSearch.Key = QStringLiteral("smith");
    EXPECT_EQ(IDsOf(CollectReportAccountTraders(In)), (IDs{101}));
    // Server paging drops the group and the search set above, yet the accounts still come from the
    // report's IDs and in their order.
    In.LocalPagination = false;
    EXPECT_EQ(IDsOf(CollectReportAccountTraders(In)), (IDs{103, 101, 102}));
}

// --- trade report ---

TEST_F(GridSelectionTest, TheTradeReportPeriodIsStrictAndAnEndOf0HasNoEnd) {
    // Makes a deal, hands it to Data and leaves it there. All deals buy the same symbol, so a
    // close above the open is a gain in pips and one below it a loss.
    auto AddDeal = [&](int ID, int TraderID, TDateTime Closed, double Open, double Close) {
        auto* D = new TDeal(ID);
        D->TraderID = TraderID;
        D->CloseDate = Closed;
        D->OpenPrice = Open;
        D->ClosePrice = Close;
        D->OperationType = QStringLiteral("Buy");
        D->Symbol = Euro;
        Data.Deals()->Add(D);
    };
    AddDeal(1, 101, cDay, 1.0, 1.0010);         // 10 pips, on the start
    AddDeal(2, 101, cDay + cMs, 1.0, 1.0020);   // just after the start
    AddDeal(3, 102, cDay + 10, 1.0, 0.9950);    // -50 pips
    AddDeal(4, 103, cDay + 20 - cMs, 1.0, 1.0); // just before the end
    AddDeal(5, 103, cDay + 20, 1.0, 1.0);       // on the end
    AddDeal(6, 777, cDay + 5, 1.0, 1.0);        // of an account that is not loaded

    TFilterReportTrade Filter;
    // Deal 1 on the start and deal 5 on the end fall out: both bounds are strict here, unlike in
    // the registration and trade filters, which include them. Deal 6 passes although its account
    // is not loaded, as no filter that needs the account is set.
    Filter.SavedDateFilter = {cDay, cDay + 20, 1};
    EXPECT_EQ(IDsOf(CollectReportTradeDeals(In, Filter)), (IDs{2, 3, 4, 6}));
    // The selection copies the saved period into the one in use, so the filter is changed by the
    // call and not only read.
    EXPECT_EQ(Filter.DateFilter, Filter.SavedDateFilter);

    // The first period item: the end goes, and every deal after the start passes.
    In.ReportTradePeriodIsFirstItem = true;
    // Without an end deal 5 passes, while deal 1 on the start is still out.
    EXPECT_EQ(IDsOf(CollectReportTradeDeals(In, Filter)), (IDs{2, 3, 4, 5, 6}));
    EXPECT_EQ(Filter.SavedDateFilter.EndDate, 0);
    EXPECT_EQ(Filter.DateFilter.EndDate, 0);

    // The cases copy Filter as the call above left it, without an end, which is why deal 5 can
    // appear in them. The pips are compared by size: -50 passes 20 as well as 21, while deal 2
    // with exactly 20 passes only the first. Deal 6 fails the group and demo filters for want of
    // an account.
    struct TCase {
        const char* Name;
        std::function<void(TGridSelectionInput&, TFilterReportTrade&)> Set;
        IDs Expected;
    } Cases[] = {
        {"at least 20 pips either way", [](auto&, auto& F) { F.PipsConditions = 20; }, {2, 3}},
        {"more than 20 pips", [](auto&, auto& F) { F.PipsConditions = 21; }, {3}},
        {"the group that lists the account",
         [](auto&, auto& F) { F.GroupName = QStringLiteral("Lister"); },
         {4, 5}},
        {"demo accounts", [](auto& I, auto&) { I.ReportTradeGroupType = cGGDemo; }, {3}},
        {"server paging takes every deal",
         [](auto& I, auto& F) {
             // No deal moved 1000 pips and deal 1 lies on the start, so taking all six shows that
             // neither the pips nor the dates are tested.
             I.LocalPagination = false;
             F.PipsConditions = 1000;
         },
         {1, 2, 3, 4, 5, 6}},
    };
    for (const TCase& C : Cases) {
        TGridSelectionInput Local = In;
        TFilterReportTrade LocalFilter = Filter;
        C.Set(Local, LocalFilter);
        EXPECT_EQ(IDsOf(CollectReportTradeDeals(Local, LocalFilter)), C.Expected) << C.Name;
    }
}

// --- coverage positions ---

class CoveragePositionsTest : public GridSelectionTest {
protected:
    // The base constructor has already made the accounts and symbols used here. Positions have the
    // side 105 for buy and 104 for sell. 13 and 14 lie on the bounds of the period and 15 belongs
    // to a money account, so with strict dates only 11 and 12 remain.
    CoveragePositionsTest() {
        AddPosition(Trader(101), 11, Euro, 105, cDay + 1);
        AddPosition(Trader(101), 12, Gold, 104, cDay + 1);
        AddPosition(Trader(102), 13, Euro, 104, cDay);      // on the start
        AddPosition(Trader(102), 14, Euro, 105, cDay + 10); // on the end
        AddPosition(Trader(105), 15, Euro, 105, cDay + 1);  // money account
        int ID = 21;
        // The orders 21 to 26 get the kinds 100 to 105: buy limit, sell limit, buy stop, sell stop
        // and the two stop limits. The numbers 104 and 105 thus mean something else for an order
        // than for a position, and a selection has to know which of the two it holds.
        for (uint8_t Kind = 100; Kind <= 105; ++Kind)
            AddOrder(Trader(103), ID++, Euro, Kind, cDay + 1);
        In.CoveragePositions.DateFilter = {cDay, cDay + 10, 1};
        // An arbitrary pattern that the tests look for on the positions taken.
        In.CoveragePositionsParameters = 0x15;
    }
    void AddPosition(TTrader* T, int ID, TSymbol* S, uint8_t Side, TDateTime Opened) {
        auto* P = new TPosition(ID);
        P->Client = T;
        P->Symbol = S;
        P->PositionType = Side;
        P->OpenDate = Opened;
        // Whatever its name suggests, this call is what puts the position into the account's list;
        // its answer is not used here.
        T->Positions->IsPositionAdded(P);
    }
    void AddOrder(TTrader* T, int ID, TSymbol* S, uint8_t Kind, TDateTime Opened) {
        auto* O = new TPendingOrder(ID);
        O->Client = T;
        O->Symbol = S;
        O->SetOrderKind(Kind);
        O->OpenDate = Opened;
        T->EditPendingOrders().IsPendingOrderAdded(O);
    }
};

TEST_F(CoveragePositionsTest, TheTypeIndexChoosesPositionsOrOrdersAndTheDatesAreStrict) {
    // The index and the text of the chosen item are both part of the input, so this table must
    // keep the order of the indexes, as must the expected IDs below.
    const QString Items[] = {cAllGroup,    QStringLiteral("Buy"), QStringLiteral("Sell"),
                             cWCTBuyLimit, cWCTSellLimit,         cWCTBuyStop,
                             cWCTSellStop};
    const IDs Expected[] = {
        {11, 12, 21, 22, 23, 24, 25, 26}, // all: stop limits too
        {11},                             // buy positions, never orders
        {12},                             // sell positions
        {21},                             // buy limit orders, never positions
        {22},
        {23},
        {24},
    };
    for (int Index = 0; Index < 7; ++Index) {
        TGridSelectionInput Local = In;
        Local.CoveragePositions.OrderTypeIndex = Index;
        Local.CoveragePositionsOrderType = Items[Index];
        EXPECT_EQ(IDsOf(CollectCoveragePositions(Local)), Expected[Index]) << Index;
    }
    // An index past the items, and the only item left when options alone are used.
    In.CoveragePositions.OrderTypeIndex = 7;
    EXPECT_TRUE(CollectCoveragePositions(In).empty());
    In.CoveragePositions.OrderTypeIndex = 1;
    // The index 1 alone would mean buy positions, and 11 is one; without the item's text nothing
    // is taken.
    In.CoveragePositionsOrderType.clear();
    EXPECT_TRUE(CollectCoveragePositions(In).empty());
}

TEST_F(CoveragePositionsTest, SymbolGroupDemoLiveAndTheParameterSet) {
    // One millisecond more on either side lets in 13 and 14, which lie exactly on the old bounds.
    In.CoveragePositions.DateFilter = {cDay - cMs, cDay + 10 + cMs, 1};
    In.CoveragePositionsOrderType = cAllGroup;
    In.CoveragePositions.SymbolName = QStringLiteral("EURUSD");
    In.CoveragePositions.GroupName = QStringLiteral("Demo");
    const auto Taken = CollectCoveragePositions(In);
    EXPECT_EQ(IDsOf(Taken), (IDs{13, 14}));
    // The cast holds only because 13 and 14 are both positions; with a pending order among the
    // items it would be wrong. The value shows that collecting also writes the parameter set into
    // what it takes.
    for (const TSimpleOrder* O : Taken)
        EXPECT_EQ(static_cast<const TPosition*>(O)->AdditionalParametersSet, 0x15);
    In.CoveragePositions.GroupName.clear();
    In.CoveragePositions.GroupTypeIndex = 2;
    In.CoveragePositionsGroupType = cGGLive;
    // All of 101 and 103 in EURUSD: 12 falls out by its symbol, 13 and 14 by their demo group, and
    // 15 because money accounts are left out even when live.
    EXPECT_EQ(IDsOf(CollectCoveragePositions(In)), (IDs{11, 21, 22, 23, 24, 25, 26}));

    // The parameter set on its own, over positions and orders alike.
    std::vector<TSimpleOrder*> Orders = {Trader(101)->Positions->ByID(12),
                                         Trader(103)->PendingOrders->ByID(26), nullptr};
    SetAdditionalParameters(Orders, 0x3);
    EXPECT_EQ(Trader(101)->Positions->ByID(12)->AdditionalParametersSet, 0x3);
    EXPECT_EQ(Trader(103)->PendingOrders->ByID(26)->AdditionalParametersSet, 0x3);
}

TEST_F(GridSelectionTest, CoverageHedgePositionsOfUncoveredAccountsOfTheGroup) {
    // Puts a coverage position into the account's own list. The accounts differ in what should
    // shut them out: 101 is covered, 105 trades in money, and 102 and 103 are neither.
    auto Cover = [&](int TraderID, int ID) {
        auto* P = new TCoveragePosition(ID);
        P->Client = Trader(TraderID);
        Trader(TraderID)->EditHedgePositions().IsCoveragePositionAdded(P);
    };
    Cover(101, 1); // covered account
    // 3 is added before 2 on purpose: the result keeps the order of the list and is not sorted by
    // ID.
    Cover(102, 3);
    Cover(102, 2);
    Cover(103, 4);
    Cover(105, 5); // money account
    // 104 goes into the walk without such a list, so the selection has to cope with one that was
    // never made.
    EXPECT_FALSE(Trader(104)->HedgePositions.IsMade()); // never held one
    EXPECT_EQ(IDsOf(CollectCoverageHedgePositions(In)), (IDs{3, 2, 4}));
    In.CoverageHedgePositions.GroupName = QStringLiteral("Real");
    // 103 counts for Real by its own group although Lister lists it; 101 is in Real too but is
    // covered.
    EXPECT_EQ(IDsOf(CollectCoverageHedgePositions(In)), (IDs{4}));
}

// --- accounts without group or positions ---

TEST_F(GridSelectionTest, AnAccountWithoutGroupOrPositionsListBreaksNoSelection) {
    // Every filter that reads the group or the equity, on every account grid.
    In.Registration.ClientType = ctIsClient;
    In.Trade.Balance = 1;
    In.Hedge.Balance = 3;
    In.Hedge.GroupName = QStringLiteral("Lister");
    In.CoveragePositions.GroupName = QStringLiteral("Real");
    // By the lists 104 now belongs to the chosen group, and its equity of 0 is at most 300, so
    // only the missing group object can keep it out of the local coverage grid.
    Lister->AddClientInList(104);
    Data.ReportsAccountsID = {104};
    EXPECT_FALSE(ClientTypeMatches(*Trader(104), ctIsClient));
    EXPECT_TRUE(ClientTypeMatches(*Trader(104), ctIsNotClient));
    // Without a positions list the equity is 0 and not an error, which is why the account counts
    // as one without equity above.
    EXPECT_DOUBLE_EQ(SelectionEquity(*Trader(104)), 0);
    for (bool Local : {true, false}) {
        In.LocalPagination = Local;
        auto Has104 = [](const std::vector<TTrader*>& Ts) {
            return std::any_of(Ts.begin(), Ts.end(), [](const TTrader* T) { return T->ID() == 104; });
        };
        EXPECT_FALSE(Has104(CollectRegistrationTraders(In)));
        EXPECT_FALSE(Has104(CollectOnlineTraders(In, 4)));
        EXPECT_FALSE(Has104(CollectTradeTraders(In)));
        EXPECT_FALSE(Has104(CollectReportAccountTraders(In)));
        // Locally a missing group shuts the account out; under server paging the loaded page is
        // taken as it is, less the money accounts, so 104 appears.
        EXPECT_EQ(Has104(CollectCoverageTraders(In)), !Local) << "a missing group never belongs";
        // The results are not compared: these two calls only have to return with an account that
        // lacks the group and the list they would read.
        CollectCoveragePositions(In);
        CollectCoverageHedgePositions(In);
    }
}

// --- the trade selection kept between refreshes ---

// After each change the kept selection is the one a fresh walk takes: accounts added, freed, given
// a group, left without one, moved to a group that is freed later, reordered; the page's filters
// set and cleared; server paging.
TEST_F(GridSelectionTest, TheKeptTradeSelectionFollowsEveryChangeItDependsOn) {
    // One object lives through all the cases, and each case builds on the changes before it, so
    // their order matters.
    TTradeSelection Kept;
    // Set by the case that moves 102 and used by the one that frees the group, so these two must
    // stay in this order.
    TGroup* Later = nullptr;
    // The list deletes by index, so the group is first found by its address. Count() is asked anew
    // in each round, which keeps the index inside the list after the deletion.
    const auto FreeGroup = [this](const TGroup* Group) {
        for (int I = 0; I < Data.Groups()->Count(); ++I)
            if (Data.Groups()->At(I) == Group)
                Data.Groups()->DeleteFromObjectList(I);
    };
    struct TCase {
        const char* Name;
        std::function<void()> Change;
    };
    // Some changes leave the filters and the set of accounts as they were and still alter the
    // result: with the amount choice 2, at least 1000, account 107 comes in only because its
    // paid-in sum rises to 5000. A selection that watched the filters alone would miss it.
    const TCase Cases[] = {
        {"nothing changed", [] {}},
        {"an account added with a group", [&] { Account(1000, Demo, 10, cDay); }},
        {"an account added without one", [&] { Data.MainFilter()->AddTrader(107); }},
        {"an account given a group", [&] { Trader(107)->Group = Real; }},
        {"an account losing its group", [&] { Trader(101)->Group = nullptr; }},
        {"an account moved to a new group",
         [&] {
             Later = AddGroup(5, QStringLiteral("Later"), false);
             Trader(102)->Group = Later;
         }},
        {"that group freed", [&] { FreeGroup(Later); }},
        {"the accounts reordered", [&] { Data.MainFilter()->Sort(); }},
        {"an account freed", [&] { Data.Filters()->DeleteTrader(1000); }},
        {"a filter set", [&] { In.Trade.Balance = 2; }},
        {"an account changed under the filter", [&] { Trader(107)->CurrentSums.SumInput = 5000; }},
        {"the filter cleared", [&] { In.Trade.Balance = 0; }},
        {"a search typed", [&] { In.TradeSearch.Key = QStringLiteral("Doe"); }},
        {"the search cleared", [&] { In.TradeSearch.Key.clear(); }},
        {"server paging", [&] { In.LocalPagination = false; }},
        {"an account freed under server paging", [&] { Data.Filters()->DeleteTrader(107); }},
    };
    for (const TCase& C : Cases) {
        C.Change();
        // The selection holds pointers to accounts, so after a change that may free one it has to
        // be collected again before its items are used.
        Kept.Collect(In);
        const std::vector<TTrader*> Fresh = CollectTradeTraders(In);
        // Compares the pointers and their order with a fresh walk over the same input.
        EXPECT_EQ(Kept.Traders(), Fresh) << C.Name;
        EXPECT_EQ(Kept.IDs(), IDsOf(Fresh)) << C.Name;
    }
    // Unchanged since the last walk: nothing is walked again.
    Kept.Collect(In);
    // The loop would also pass for a selection that walked every time; only this line shows that
    // an unchanged one is reused.
    EXPECT_TRUE(Kept.WasKept());
}

} // namespace
