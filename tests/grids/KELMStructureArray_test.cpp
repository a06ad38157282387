// Sorting accounts, deals and orders by a member named by text: every value kind, both
// directions, equal keys in their input order, and the names that sort nothing.

#include "Grids_fixture.h"

#include "ClientLayer/LogUnit.h"
#include "grids/KELMStructureArray.h"
#include "model/Structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>

using namespace Structure;

namespace {

// One account's input values. SetUp copies each row into a trader, so the expected orders further
// down can be checked by hand against this table.
struct TAccountRow {
    int ID;
    QString Name;
    int Leverage;
    double RegistrationDate;
    bool Online;
    TSettingConnectMobileApp MobileApp;
    double SumHistory;
    int GroupID;
};

// Input order 3, 1, 5, 2, 4.
const TAccountRow AccountRows[] = {
    {3, QStringLiteral("alice"), 100, 44999.0, false, cmaAllowedBeforeReconnection, 5.0, 1},
    {1, QStringLiteral("bob"), 100, 45000.5, false, cmaForbidden, 5.0, 1},
    {5, QStringLiteral("Zed"), 50, 45002.0, true, cmaForbidden, -2.5, 2},
    {2, QStringLiteral("Alice"), 200, 45000.5, true, cmaAllowed, 0.0, 2},
    {4, QString::fromUtf8("\xC3\x84rger"), 100, 45001.0, false, cmaForbidden, 7.0, 1},
};

// Gives each test a fresh model with two groups and five accounts. Accounts holds the traders in
// input order, which matters because equal keys are expected to keep that order.
class TStructureSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Text keys compare in the default locale, which this call sets when it creates the
        // application, so it has to run before anything is sorted by name.
        EnsureGridsApplication();
        // The names differ in case on purpose: without case "alpha" comes before "Beta", while a
        // comparison by character code would put the capital B first.
        Data.Groups()->Add(new TGroup(1))->Name = QStringLiteral("Beta");
        Data.Groups()->Add(new TGroup(2))->Name = QStringLiteral("alpha");
        for (const TAccountRow& Row : AccountRows) {
            TTrader* T = Data.MainFilter()->AddTrader(Row.ID);
            T->Name = Row.Name;
            T->Leverage = Row.Leverage;
            T->RegistrationDate = Row.RegistrationDate;
            T->SetOnlineStatus(Row.Online);
            T->AllowAuthorizationMobileApp = Row.MobileApp;
            T->CurrentSums.SumHistory = Row.SumHistory;
            T->GroupID = Row.GroupID;
            Accounts.push_back(T);
        }
        // The accounts only received a GroupID number above. Relinking comes last, when both
        // groups and all IDs are in place, because the "Group" cases read the name through the
        // account's Group pointer.
        Data.RelinkGroups();
    }

    // Reduces an array of accounts to their IDs, so that a failed comparison prints readable
    // numbers instead of pointers.
    static std::vector<int> IDs(const std::vector<TTrader*>& Value) {
        std::vector<int> Result;
        for (const TTrader* T : Value) {
            Result.push_back(T->ID());
        }
        return Result;
    }

    // Declared before Accounts, which only holds plain pointers to traders obtained from this
    // model; the tests never delete them.
    TData Data;
    std::vector<TTrader*> Accounts;
};

// One sort request and the account IDs it must produce. An empty InnerName means the key is the
// member itself; otherwise it is a member inside the record or object that FieldName names.
struct TSortCase {
    const char* FieldName;
    const char* InnerName;
    bool IsInc;
    std::vector<int> Expected;
};

// The IDs of AccountRows from top to bottom; keep the two in step. It is the expected result
// wherever a sort must leave the array untouched.
const std::vector<int> InputOrder{3, 1, 5, 2, 4};

// Descending is not the reverse of ascending, because ties keep their input order both ways. For
// Leverage the input is 3 (100), 1 (100), 5 (50), 2 (200), 4 (100): ascending gives 5, then 3, 1,
// 4, then 2, and descending gives 2, then again 3, 1, 4, then 5. A new row or a changed value in
// AccountRows means working these lists out again.
const TSortCase AccountCases[] = {
    // integer: a property ("ID") and a field with equal keys
    {"ID", "", true, {1, 2, 3, 4, 5}},
    {"ID", "", false, {5, 4, 3, 2, 1}},
    {"Leverage", "", true, {5, 3, 1, 4, 2}},
    {"Leverage", "", false, {2, 3, 1, 4, 5}},
    // float: dates, latest first when descending; 1 and 2 share a date
    {"RegistrationDate", "", true, {3, 1, 2, 4, 5}},
    {"RegistrationDate", "", false, {5, 4, 1, 2, 3}},
    // text in the locale without case: alice and Alice are equal, the umlaut sorts with its letter
    {"Name", "", true, {3, 2, 4, 1, 5}},
    {"Name", "", false, {5, 1, 4, 3, 2}},
    // Boolean: offline first when ascending
    {"OnlineStatus", "", true, {3, 1, 4, 5, 2}},
    {"OnlineStatus", "", false, {5, 2, 3, 1, 4}},
    // enumeration: its first value before all others, which are equal among themselves
    {"AllowAuthorizationMobileApp", "", true, {1, 5, 4, 3, 2}},
    {"AllowAuthorizationMobileApp", "", false, {3, 2, 1, 5, 4}},
    // the inner double of a record field and the inner text of an object field
    {"CurrentSums", "SumHistory", true, {5, 2, 3, 1, 4}},
    {"CurrentSums", "SumHistory", false, {4, 3, 1, 2, 5}},
    {"Group", "Name", true, {5, 2, 3, 1, 4}},
    {"Group", "Name", false, {3, 1, 4, 5, 2}},
    // names that sort nothing
    {"", "", true, InputOrder},
    {"NoSuchMember", "", true, InputOrder},
    {"CurrentSums", "", true, InputOrder},
    {"Group", "", true, InputOrder},
    {"Leverage", "Inner", true, InputOrder},
    {"CurrentSums", "NoSuchSum", true, InputOrder},
};

TEST_F(TStructureSortTest, SortsAccountsByEveryKindOfMember) {
    for (const TSortCase& Case : AccountCases) {
        // Sort rearranges the array it is given, so every case starts from a new copy. Reusing one
        // array would make the order of ties depend on the case before.
        std::vector<TTrader*> Value = Accounts;
        TKELMStructureArray<TTrader>::Sort(Value, QString::fromLatin1(Case.FieldName),
                                           QString::fromLatin1(Case.InnerName), Case.IsInc);
        EXPECT_EQ(IDs(Value), Case.Expected)
            << Case.FieldName << "." << Case.InnerName << (Case.IsInc ? " ascending" : " descending");
    }
}

// Covers zero rows through the in-place sort and through the two separate steps, taking a snapshot
// and then ordering it.
TEST_F(TStructureSortTest, AnEmptyArrayStaysEmpty) {
    std::vector<TTrader*> Value;
    TKELMStructureArray<TTrader>::Sort(Value, QStringLiteral("ID"), QString(), true);
    EXPECT_TRUE(Value.empty());
    EXPECT_TRUE(SortSnapshot(TakeSortSnapshot(Value, QStringLiteral("ID"), QString()), true).empty());
}

// One unreadable key is enough to abandon the whole sort: even the four accounts that still have a
// group stay where they were, and a single log entry reports it.
TEST_F(TStructureSortTest, AnAccountWithoutItsInnerObjectLeavesTheOrderAndIsLogged) {
    QStringList Log;
    // Joins caption, kind and text with bars, so one prefix check below covers all three. The
    // fourth argument is ignored.
    SetLogSink([&](const QString& Text, const QString& Caption, int Kind, int) {
        Log << Caption + QStringLiteral("|") + QString::number(Kind) + QStringLiteral("|") + Text;
    });
    // Account 5 stands in the middle of the input, so readable rows lie on both sides of the
    // broken one.
    Data.MainFilter()->GetTraderByID(5)->Group = nullptr;
    std::vector<TTrader*> Value = Accounts;
    TKELMStructureArray<TTrader>::Sort(Value, QStringLiteral("Group"), QStringLiteral("Name"), true);
    // The sink captures the local Log by reference, so it is removed before the checks: a failing
    // ASSERT returns from the test at once and would leave the sink pointing at a dead list.
    SetLogSink(nullptr);
    EXPECT_EQ(IDs(Value), InputOrder);
    ASSERT_EQ(Log.size(), 1);
    EXPECT_TRUE(Log[0].startsWith(QStringLiteral("Info|0|Error in TKELMStructureArray<TTrader>.Sort: ")))
        << Log[0].toStdString();
}

// Every plain comparison with NaN is false, which breaks the ordering rules a comparison sort
// relies on. The expected rule places NaN below all numbers and treats two NaN keys as equal.
TEST_F(TStructureSortTest, NotANumberSortsFirstAndTheSortEnds) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    Data.MainFilter()->GetTraderByID(5)->RegistrationDate = NaN;
    Data.MainFilter()->GetTraderByID(2)->RegistrationDate = NaN;
    std::vector<TTrader*> Value = Accounts;
    TKELMStructureArray<TTrader>::Sort(Value, QStringLiteral("RegistrationDate"), QString(), true);
    // Accounts 5 and 2 have NaN and keep their input order, followed by 3 (44999), 1 (45000.5) and
    // 4 (45001).
    EXPECT_EQ(IDs(Value), (std::vector<int>{5, 2, 3, 1, 4}));
    TKELMStructureArray<TTrader>::Sort(Value, QStringLiteral("RegistrationDate"), QString(), false);
    // This sort starts from the previous result, where 5 already stands before 2, so the two NaN
    // rows end up last in that same order.
    EXPECT_EQ(IDs(Value), (std::vector<int>{4, 1, 3, 5, 2}));
}

// The sorts of deals run one after another on the same array, so each expected order depends on
// the one before it wherever keys are equal.
TEST_F(TStructureSortTest, SortsDealsAndOrdersByTheirOwnMembers) {
    // Owned keeps the deals alive while the sorts rearrange only the raw pointers in Deals.
    std::vector<std::unique_ptr<TDeal>> Owned;
    std::vector<TDeal*> Deals;
    const struct {
        int ID;
        const char* Symbol;
        double Profit;
    } DealRows[] = {{7, "usdjpy", 10}, {8, "EURUSD", -3}, {9, "eurusd", 10}};
    for (const auto& Row : DealRows) {
        Owned.push_back(std::make_unique<TDeal>(Row.ID));
        Owned.back()->SymbolName = QString::fromLatin1(Row.Symbol);
        Owned.back()->Profit = Row.Profit;
        // The last three letters of the symbol become the group: "jpy" for 7, "USD" for 8 and
        // "usd" for 9, so 8 and 9 are equal when case is ignored.
        Owned.back()->GroupName = QString::fromLatin1(Row.Symbol).right(3);
        Deals.push_back(Owned.back().get());
    }
    auto DealIDs = [&] {
        std::vector<int> R;
        for (TDeal* D : Deals)
            R.push_back(D->ID);
        return R;
    };
    TKELMStructureArray<TDeal>::Sort(Deals, QStringLiteral("SymbolName"), QString(), true);
    // EURUSD and eurusd are equal without case, so 8 stays before 9, and usdjpy follows.
    EXPECT_EQ(DealIDs(), (std::vector<int>{8, 9, 7}));
    TKELMStructureArray<TDeal>::Sort(Deals, QStringLiteral("Profit"), QString(), false);
    // Deals 9 and 7 both have a profit of 10 and stay in the order left by the symbol sort (8, 9,
    // 7); deal 8 with -3 comes last.
    EXPECT_EQ(DealIDs(), (std::vector<int>{9, 7, 8}));
    // On deals "Group" is a text property: the inner name is ignored.
    TKELMStructureArray<TDeal>::Sort(Deals, QStringLiteral("Group"), QStringLiteral("Name"), true);
    // From 9, 7, 8 the group "jpy" moves 7 to the front, and the equal "usd" and "USD" keep 9
    // before 8.
    EXPECT_EQ(DealIDs(), (std::vector<int>{7, 9, 8}));

    // A and B share the whole part of their open date and differ only in the fraction, so a key
    // cut to an integer would leave A before B and fail the check.
    TPosition A(11), B(12), C(13);
    A.OpenDate = 45000.25;
    B.OpenDate = 45000.75;
    C.OpenDate = 44000;
    A.OrderID = 3;
    B.OrderID = 1;
    std::vector<TSimpleOrder*> Orders{&A, &B, &C};
    TKELMStructureArray<TSimpleOrder>::Sort(Orders, QStringLiteral("OpenDate"), QString(), false);
    EXPECT_EQ(Orders, (std::vector<TSimpleOrder*>{&B, &A, &C}));
    // A member only positions have sorts nothing on an array of orders.
    TKELMStructureArray<TSimpleOrder>::Sort(Orders, QStringLiteral("OrderID"), QString(), true);
    EXPECT_EQ(Orders, (std::vector<TSimpleOrder*>{&B, &A, &C}));
}

// Many rows whose keys differ in every byte, share values, change sign or are zero of either sign:
// the snapshot's order must be the stable order of the plain comparison, both ways.
TEST(SnapshotSort, ManyRowsComeInTheStableOrderOfTheirKeys) {
    // The fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937 Random(5);
    std::vector<double> Floats;
    std::vector<int> Integers;
    for (int I = 0; I < 5000; ++I) {
        switch (I % 5) {
        case 0: // a few shared values
            Floats.push_back(double(Random() % 7) - 3);
            Integers.push_back(int(Random() % 7) - 3);
            break;
        case 1: // any bits
            // Scales a signed random number by a power of two from -100 to 99, giving finite
            // values of either sign across a wide range of exponents.
            Floats.push_back(std::ldexp(double(Random()) - 2147483648.0, int(Random() % 200) - 100));
            Integers.push_back(int(Random()));
            break;
        case 2:
            Floats.push_back(I % 2 ? -0.0 : 0.0);
            Integers.push_back(I % 2 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max());
            break;
        case 3:
            Floats.push_back(I % 2 ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity());
            Integers.push_back(0);
            break;
        default: // money and dates
            Floats.push_back(40000.0 + double(Random() % 5000000) / 1000.0);
            Integers.push_back(int(Random() % 100000));
            break;
        }
    }
    // Builds the reference order as IDs counted from 1, so the key of ID 1 is Keys[0]. Plain
    // comparison is enough here because none of the generated keys is NaN.
    const auto Expected = [](const auto& Keys, bool IsInc) {
        std::vector<int> IDs(Keys.size());
        std::iota(IDs.begin(), IDs.end(), 1);
        std::stable_sort(IDs.begin(), IDs.end(), [&](int L, int R) {
            const auto A = Keys[std::size_t(L - 1)], B = Keys[std::size_t(R - 1)];
            // Descending swaps the operands instead of reversing the result; a reversal would also
            // turn round the equal keys.
            return IsInc ? A < B : B < A;
        });
        return IDs;
    };
    // The snapshots are filled by hand, which tests the ordering step without a model behind it.
    // Kind selects the key array, which must be as long as IDs and in the same row order.
    TSortSnapshot ByFloat, ByInteger;
    ByFloat.Kind = TSortKeyKind::skFloat;
    ByFloat.Floats = Floats;
    ByInteger.Kind = TSortKeyKind::skInteger;
    ByInteger.Integers = Integers;
    for (int ID = 1; ID <= int(Floats.size()); ++ID) {
        ByFloat.IDs.push_back(ID);
        ByInteger.IDs.push_back(ID);
    }
    // Both directions are taken from the same snapshots, so the second pass also relies on the
    // first having left them unchanged.
    for (const bool IsInc : {true, false}) {
        EXPECT_EQ(SortSnapshotIDs(ByFloat, IsInc), Expected(Floats, IsInc)) << "floats, ascending " << IsInc;
        EXPECT_EQ(SortSnapshotIDs(ByInteger, IsInc), Expected(Integers, IsInc))
            << "integers, ascending " << IsInc;
    }
}

// The order of floating keys, both ways, against a comparison sort: NaN below every number
// (so first ascending and last descending), -0 equal to +0, equal keys in their input order.
TEST(SnapshotSort, FloatsComeInTheOrderOfTheComparisonSort) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    const double Tiny = std::numeric_limits<double>::denorm_min();
    const double Max = std::numeric_limits<double>::max();
    const double Least = std::numeric_limits<double>::min();
    // Values at the edges of the double format: both signs of NaN, zero and infinity, the smallest
    // subnormal and three times it, the smallest normal and the largest finite number, with a few
    // ordinary values between them.
    const std::vector<double> Specials{NaN,       -NaN,  0.0,    -0.0, Inf,  -Inf, Tiny, -Tiny,   Tiny * 3,
                                       -Tiny * 3, Least, -Least, Max,  -Max, 1.0,  -1.0, 45000.5, 0.01};
    // Returns row positions counted from 0, which is what SortSnapshot yields, unlike the IDs
    // returned by SortSnapshotIDs in the test above.
    const auto Reference = [](const std::vector<double>& Keys, bool IsInc) {
        const auto Less = [&](int L, int R) {
            const double A = Keys[std::size_t(L)], B = Keys[std::size_t(R)];
            if (std::isnan(A) || std::isnan(B)) {
                // NaN is less than any number but not less than another NaN: (NaN, 1) gives true,
                // while (1, NaN) and (NaN, NaN) give false. That keeps the comparison consistent,
                // as stable_sort requires.
                return std::isnan(A) && !std::isnan(B);
            }
            return A < B;
        };
        std::vector<int> Order(Keys.size());
        std::iota(Order.begin(), Order.end(), 0);
        std::stable_sort(Order.begin(), Order.end(),
                         [&](int L, int R) { return IsInc ? Less(L, R) : Less(R, L); });
        return Order;
    };
    // Each input makes a key from the generator, the row index or both. Remainders are converted
    // to int before subtracting, since the generator's values are unsigned and 0 - 2 would wrap
    // round. The descending input divides the index by 3, so rows 0 to 2 share one key, rows 3 to
    // 5 the next lower one, and so on.
    const struct {
        const char* Name;
        std::function<double(std::mt19937&, int)> Key;
    } Inputs[] = {
        {"few values, many ties", [](std::mt19937& R, int) { return double(int(R() % 5) - 2); }},
        {"special values", [&](std::mt19937& R, int) { return Specials[R() % Specials.size()]; }},
        {"special values in a row",
         [&](std::mt19937&, int I) { return Specials[std::size_t(I) % Specials.size()]; }},
        {"dates", [](std::mt19937& R, int) { return 40000.0 + double(R() % 5000) / 1000.0; }},
        {"money of both signs", [](std::mt19937& R, int) { return double(int(R() % 2001) - 1000) / 100.0; }},
        {"any bits",
         [](std::mt19937& R, int) { return std::bit_cast<double>((std::uint64_t(R()) << 32) | R()); }},
        {"one value", [](std::mt19937&, int) { return 7.5; }},
        {"descending input", [](std::mt19937&, int I) { return -double(I / 3); }},
    };
    // Sizes around one and two, and either side of a digit's bucket count.
    for (const int Size : {0, 1, 2, 3, 17, 2047, 2048, 2049, 5000}) {
        for (const auto& Input : Inputs) {
            // Seeding with the size restarts the generator for every input, so a failing
            // combination gives the same keys whichever inputs ran before it.
            std::mt19937 Random{std::uint32_t(Size)};
            TSortSnapshot Snapshot;
            Snapshot.Kind = TSortKeyKind::skFloat;
            for (int I = 0; I < Size; ++I) {
                Snapshot.Floats.push_back(Input.Key(Random, I));
                // IDs are one higher than positions, so a result that returned IDs in place of
                // positions would fail even with a single row.
                Snapshot.IDs.push_back(I + 1);
            }
            for (const bool IsInc : {true, false}) {
                EXPECT_EQ(SortSnapshot(Snapshot, IsInc), Reference(Snapshot.Floats, IsInc))
                    << Input.Name << ", " << Size << " rows, " << (IsInc ? "ascending" : "descending");
            }
        }
    }
}

// The floating fields read in place must give the values their names read through the model, and
// every spelling that reads something else must read it as before.
TEST_F(TStructureSortTest, FloatFieldsReadInPlaceAreTheValuesTheirNamesGive) {
    // The three dates follow different patterns, so reading the wrong field shows up: over the
    // five accounts AuthorizationDate falls from 100 to 96, LogoutDate rises from 200 in quarters,
    // and DelDate alternates between 0 and 1.
    for (std::size_t I = 0; I < Accounts.size(); ++I) {
        Accounts[I]->AuthorizationDate = 100.0 - double(I);
        Accounts[I]->LogoutDate = 200.0 + double(I) / 4;
        Accounts[I]->DelDate = double(I % 2);
    }
    TDeal Deal(1);
    TPosition Order(2);
    double Next = 1;
    // Every listed member gets its own number, Deal.Volume 1 up to Deal.Balance 15 and
    // Order.Volume 16 up to Order.Commission 24. With a single row per array the value alone shows
    // which member was read; Deal.Profit, for instance, must come back as 10.
    for (double* Member : {&Deal.Volume,
                           &Deal.OpenDate,
                           &Deal.CloseDate,
                           &Deal.OpenPrice,
                           &Deal.ClosePrice,
                           &Deal.TakeProfit,
                           &Deal.StopLoss,
                           &Deal.Swap,
                           &Deal.Margin,
                           &Deal.Profit,
                           &Deal.SpendBonus,
                           &Deal.Commission,
                           &Deal.QuoteClosePrice,
                           &Deal.DepositClosePrice,
                           &Deal.Balance,
                           &Order.Volume,
                           &Order.Amount,
                           &Order.OpenDate,
                           &Order.OpenPrice,
                           &Order.Swap,
                           &Order.TP,
                           &Order.SL,
                           &Order.Margin,
                           &Order.Commission}) {
        *Member = Next++;
    }
    const std::vector<TDeal*> Deals{&Deal};
    const std::vector<TSimpleOrder*> Orders{&Order};
    // Compares a snapshot with what GetFieldValue returns for the same names, so the model itself
    // decides which spellings are floating fields. Rows must not be empty, since the first row's
    // value picks the branch.
    const auto Check = [](const auto& Rows, const QString& Name, const QString& Inner) {
        const TSortSnapshot Snapshot = TakeSortSnapshot(Rows, Name, Inner);
        const QVariant First = Rows.front()->GetFieldValue(Name, Inner);
        // A name that does not yield a double in the model must not produce floating keys either;
        // which other kind it gets is not checked here.
        if (First.typeId() != QMetaType::Double) {
            EXPECT_NE(Snapshot.Kind, TSortKeyKind::skFloat) << Name.toStdString() << "." << Inner.toStdString();
            return;
        }
        // Inside a lambda a failing ASSERT leaves only the lambda, so the remaining names are
        // still checked, while the indexing of Floats below is skipped.
        ASSERT_EQ(Snapshot.Kind, TSortKeyKind::skFloat) << Name.toStdString() << "." << Inner.toStdString();
        for (std::size_t I = 0; I < Rows.size(); ++I) {
            EXPECT_EQ(Snapshot.Floats[I], Rows[I]->GetFieldValue(Name, Inner).toDouble())
                << Name.toStdString() << "." << Inner.toStdString() << " row " << I;
        }
    };
    // Besides the exact names, the lists hold a lower-case spelling, a dotted name and a member of
    // another type, to probe names that come close to a floating field without matching it
    // exactly.
    const char* AccountNames[] = {"RegistrationDate", "AuthorizationDate",     "LogoutDate",
                                  "DelDate",          "registrationdate",      "RegistrationDate.Inner",
                                  "Leverage",         "CurrentSums.SumHistory"};
    const char* DealNames[] = {"Volume",          "OpenDate",
                               "CloseDate",       "OpenPrice",
                               "ClosePrice",      "TakeProfit",
                               "StopLoss",        "Swap",
                               "Margin",          "Profit",
                               "SpendBonus",      "Commission",
                               "QuoteClosePrice", "DepositClosePrice",
                               "Balance",         "profit",
                               "TraderID"};
    const char* OrderNames[] = {"Volume", "Amount", "OpenDate",   "OpenPrice", "Swap",       "TP",
                                "SL",     "Margin", "Commission", "opendate",  "PriceDigits"};
    for (const char* Name : AccountNames) {
        Check(Accounts, QString::fromLatin1(Name), QString());
    }
    // Passes an inner name as a separate argument on a plain date, next to the dotted spelling of
    // the same thing in AccountNames.
    Check(Accounts, QStringLiteral("RegistrationDate"), QStringLiteral("Inner"));
    for (const char* Name : DealNames) {
        Check(Deals, QString::fromLatin1(Name), QString());
    }
    for (const char* Name : OrderNames) {
        Check(Orders, QString::fromLatin1(Name), QString());
    }
}

// A missing account amid the array leaves every row in its place under its ID, whichever way its
// key is read, and is logged once.
TEST_F(TStructureSortTest, AMissingAccountLeavesTheOrderWithEveryID) {
    std::vector<TTrader*> Value = Accounts;
    // The gap goes to index 2, giving 3, 1, nothing, 5, 2, 4, with valid rows before and after it.
    Value.insert(Value.begin() + 2, nullptr);
    // The missing account is listed with ID 0, so the list stays as long as the array and later
    // rows keep their own IDs.
    const std::vector<int> Known{3, 1, 0, 5, 2, 4};
    // The three names read a floating, an integer and a text key, and each must give up in the
    // same way.
    for (const char* Name : {"RegistrationDate", "Leverage", "Name"}) {
        // Runs once with no ID list, where the snapshot has to work out the IDs itself, and once
        // with the caller's list; both must give Known. The cast gives both entries of the braced
        // list one type, without which the loop would not compile.
        for (const std::vector<int>* IDs : {static_cast<const std::vector<int>*>(nullptr), &Known}) {
            QStringList Log;
            SetLogSink([&](const QString& Text, const QString&, int, int) { Log << Text; });
            const TSortSnapshot Snapshot = TakeSortSnapshot(Value, QString::fromLatin1(Name), QString(), IDs);
            SetLogSink(nullptr);
            // With no key kind there is nothing to order by, so the descending request below must
            // return the IDs exactly as they stand.
            EXPECT_EQ(Snapshot.Kind, TSortKeyKind::skNone) << Name;
            EXPECT_EQ(Snapshot.IDs, Known) << Name;
            EXPECT_EQ(SortSnapshotIDs(Snapshot, false), Known) << Name;
            ASSERT_EQ(Log.size(), 1) << Name;
            // The gap is at index 2, so the 0 at the end of the message is not its position; it
            // matches the ID listed for the missing account.
            EXPECT_TRUE(Log[0].endsWith(QStringLiteral(" value of the row 0"))) << Log[0].toStdString();
        }
    }
}

} // namespace
