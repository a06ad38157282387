/*
 * Tests when a symbol may trade: the date arithmetic underneath, the weekly session text of a
 * symbol group, its holidays, and the functions that combine them for live times and for bars of
 * history files. A time is a day count whose fraction is the time of day, and weekdays run from 1
 * for Sunday to 7 for Saturday. The trading checks go from a symbol name through the global symbol
 * list to its group in the global group list, so the fixture installs both lists and clears them
 * again. Log lines are counted where bad input has to be reported.
 */
#include "model/Unit_QueryTypes.h"
#include "model/nlHolidaysList.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include "model_fixture.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cmath>
#include <limits>

using namespace Unit_QueryTypes;

namespace {

// Gives the time of day as a fraction, for example 0.5 for 12:00. EXPECT is used because the fatal
// ASSERT forms return without a value and compile only in void functions.
double Time(int H, int M, int S = 0, int Ms = 0) {
    double T = 0;
    EXPECT_TRUE(nlSymbolGroups::TryEncodeTime(H, M, S, Ms, T));
    return T;
}

// Counts the days from 30 December 1899, which is day 0, so 1 January 1900 is 2.
TDateTime Date(int Y, int M, int D) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(Y, M, D)));
}

// Fills the symbol list and symbol groups with one symbol EURUSD in group 1.
class TTradingTimeTest : public ::testing::Test {
protected:
    // The symbol is tied to its group only by SymbolGroupID, which is looked up in the global
    // group list. Both lists must therefore be in place before a test asks for trading times. The
    // group starts without sessions or holidays, and each test adds its own.
    void SetUp() override {
        Group = std::make_shared<TSymbolGroup>();
        Group->ID = 1;
        Group->Name = QStringLiteral("Forex");
        auto Groups = std::make_shared<TSymbolGroups>();
        Groups->Add(Group);
        nlSymbolGroups::SetSymbolGroups(Groups);
        auto List = std::make_shared<nlSymbolsList::TSymbolsList>();
        Symbol = List->AddSymbol(QStringLiteral("EURUSD"));
        Symbol->SymbolGroupID = 1;
        nlSymbolsList::SetSymbolsList(List);
    }
    // Drops the global lists and the holiday table so that later tests do not find this fixture's
    // symbol or group.
    void TearDown() override {
        nlSymbolsList::SetSymbolsList(nullptr);
        nlSymbolGroups::SetSymbolGroups(nullptr);
        nlHolidaysList::SetHolidaysDictionary(nullptr);
    }
    // The end is the last moment of the holiday, so callers add 23:59:59.999 to include the whole
    // last day. The group shares ownership of the returned object.
    std::shared_ptr<THoliday> AddHoliday(int ID, TDateTime Start, TDateTime End) {
        auto H = std::make_shared<THoliday>();
        H->SetID(ID);
        H->SetStartDate(Start);
        H->SetEndDate(End);
        Group->Holidays << H;
        return H;
    }
    std::shared_ptr<TSymbolGroup> Group;
    // Owned by the global symbol list; once that list is replaced or cleared, this pointer must
    // not be used.
    nlSymbolsList::TSymbol* Symbol = nullptr;
};

TEST(DateTimeRoutines, WeekdaysAndMonths) {
    EXPECT_EQ(nlSymbolGroups::DayOfWeek(0), 7);                      // 30 Dec 1899, a Saturday
    EXPECT_EQ(nlSymbolGroups::DayOfWeek(Date(2024, 3, 3) + 0.5), 1); // a Sunday
    EXPECT_EQ(nlSymbolGroups::DayOfWeek(Date(2024, 3, 4)), 2);
    EXPECT_EQ(nlSymbolGroups::YearOf(Date(2024, 12, 31) + 0.99), 2024);
    // A day that the target month lacks is cut to its last day: 31 January plus one month is 29
    // February in the leap year 2024. The time of day, here .25, is kept.
    EXPECT_EQ(nlSymbolGroups::IncMonth(Date(2024, 1, 31) + 0.25, 1), Date(2024, 2, 29) + 0.25);
    EXPECT_EQ(nlSymbolGroups::IncMonth(Date(2024, 2, 29), -12), Date(2023, 2, 28));
    double T = 0;
    // Hour 24 is refused, so a session cannot be written as ending at 24:00; the last minute of a
    // day is 23:59.
    EXPECT_FALSE(nlSymbolGroups::TryEncodeTime(24, 0, 0, 0, T));
    EXPECT_FALSE(nlSymbolGroups::TryEncodeTime(0, 60, 0, 0, T));
}

TEST(DateTimeRoutines, ValuesThatAreNoDateGiveDefinedResults) {
    const double Inf = std::numeric_limits<double>::infinity();
    // 2958466 and -693594 are the first whole days outside the years 1 to 9999. The other values
    // are not finite or too large to be converted to a day number, so the range has to be checked
    // before the conversion.
    for (const TDateTime V : {std::nan(""), Inf, -Inf, 1e300, -1e300, 1e19, 2958466.0, -693594.0}) {
        EXPECT_EQ(nlSymbolGroups::DayOfWeek(V), 0) << V;
        EXPECT_EQ(nlSymbolGroups::YearOf(V), 0) << V;
        const TDateTime Moved = nlSymbolGroups::IncMonth(V, 12);
        // IncMonth hands such a value back unchanged. NaN never equals itself, so that case needs
        // its own test.
        EXPECT_TRUE(Moved == V || (std::isnan(Moved) && std::isnan(V))) << V;
        int H = -1, M = -1;
        nlSymbolGroups::DecodeHourMinute(V, H, M);
        EXPECT_TRUE(H >= 0 && H < 24 && M >= 0 && M < 60) << V;
    }
    // The first and last days a TDateTime holds still are dates.
    EXPECT_EQ(nlSymbolGroups::YearOf(-693593.5), 1);
    // The fraction of a negative value still counts forward in time: -693593.5 is noon of day
    // -693593, the first of January of year 1. Rounding down would give -693594, which is out of
    // range.
    EXPECT_EQ(nlSymbolGroups::YearOf(2958465.5), 9999);
}

TEST(TradeMode, ParseAndFormat) {
    struct TCase {
        QString Text;
        int Day;
        TTradeTime Session;
    };
    // A group is a day followed by the hour and minute of the start and of the end. The closing
    // minute belongs to the session, so 17;0 ends at 17:00:59.999. If start and end are equal,
    // nothing is added, and 9;30;9;30 stays a session of zero length.
    const TCase Cases[] = {
        {QStringLiteral("2;9;30;17;0;"), 2, {Time(9, 30), Time(17, 0, 59, 999)}},
        {QStringLiteral("2;9;30;17;0"), 2, {Time(9, 30), Time(17, 0, 59, 999)}},  // no trailing ";"
        {QStringLiteral("2;9;30;9;30;"), 2, {Time(9, 30), Time(9, 30)}},          // zero length
        {QStringLiteral(" 7 ; 0;0;23;59;"), 7, {0, Time(23, 59, 59, 999)}},       // blanks separate too
        {QStringLiteral("\"1\";1;2;3;4;"), 1, {Time(1, 2), Time(3, 4, 59, 999)}}, // a quoted item
    };
    for (const TCase& C : Cases) {
        TLogCapture Log;
        TSymbolGroup G;
        G.ParseTradeMode(C.Text);
        // Checks the whole week, so a session written to the wrong day is noticed as well as a
        // missing one.
        for (int Day = 1; Day <= 7; ++Day)
            EXPECT_EQ(G.TradeMode[Day], Day == C.Day ? C.Session : TTradeTime{})
                << C.Text.toStdString() << Day;
        EXPECT_TRUE(Log.Lines.isEmpty()) << C.Text.toStdString();
    }
}

TEST(TradeMode, FormatRoundTrips) {
    TSymbolGroup G;
    EXPECT_EQ(G.TradeModeToString(),
              QStringLiteral("1;0;0;0;0;2;0;0;0;0;3;0;0;0;0;4;0;0;0;0;5;0;0;0;0;6;0;0;0;0;7;0;0;0;0;"));
    // The seconds added to the closing minute must not show in the text. Day 7 has zero length and
    // has to come back as 12;15;12;15, not one minute longer.
    const QString Week =
        QStringLiteral("1;0;0;0;0;2;0;0;23;59;3;9;30;17;0;4;0;0;23;59;5;0;0;23;59;6;0;0;21;0;"
                       "7;12;15;12;15;");
    G.ParseTradeMode(Week);
    EXPECT_EQ(G.TradeModeToString(), Week);
    TSymbolGroup Again;
    Again.ParseTradeMode(G.TradeModeToString());
    EXPECT_EQ(Again.TradeMode, G.TradeMode);
    // The copy shares sessions and holidays.
    G.Holidays << std::make_shared<THoliday>();
    const TSymbolGroup Copy = G.Copy();
    EXPECT_EQ(Copy.TradeMode, G.TradeMode);
    // Compares pointers: both groups hold the same holiday object, so a change to it is seen
    // through either of them.
    EXPECT_EQ(Copy.Holidays.first(), G.Holidays.first());
}

TEST(TradeMode, BadGroupsAreSkippedAndNeverWrittenOutsideTheWeek) {
    struct TCase {
        QString Text;
        QString Expected; // the week after parsing onto sessions of day 1 = 1:1-1:1
        int Logged;
    };
    const QString Untouched =
        QStringLiteral("1;1;1;1;1;2;0;0;0;0;3;0;0;0;0;4;0;0;0;0;5;0;0;0;0;6;0;0;0;0;7;0;0;0;0;");
    // Each bad text gives one log line, and an empty text gives none. In "2;9;0;10;0;3;1" the
    // first five items are complete and set day 2, while the two left over are reported and day 3
    // stays at zero.
    const TCase Cases[] = {
        {QStringLiteral("0;9;0;10;0;"), Untouched, 1},
        {QStringLiteral("8;9;0;10;0;"), Untouched, 1},
        {QStringLiteral("-1;9;0;10;0;"), Untouched, 1},
        {QStringLiteral("2;25;0;10;0;"), Untouched, 1},
        {QStringLiteral("2;9;60;10;0;"), Untouched, 1},
        {QStringLiteral("2;x;0;10;0;"), Untouched, 1},
        {QStringLiteral("2;9;0;10;0;3;1"),
         QString(Untouched).replace(QStringLiteral("2;0;0;0;0;"), QStringLiteral("2;9;0;10;0;")),
         1}, // short trailing group
        {QStringLiteral("2;9;0;10;0;3;1;2;3;"),
         QString(Untouched).replace(QStringLiteral("2;0;0;0;0;"), QStringLiteral("2;9;0;10;0;")), 1},
        {QStringLiteral("9;9;0;10;0;2;9;0;10;0;"),
         QString(Untouched).replace(QStringLiteral("2;0;0;0;0;"), QStringLiteral("2;9;0;10;0;")),
         1}, // later groups still apply
        {QString(), Untouched, 0},
    };
    for (const TCase& C : Cases) {
        TLogCapture Log;
        TSymbolGroup G;
        // Day 1 is filled first to show that a second parse does not clear the week: days that the
        // new text does not name keep their session.
        G.ParseTradeMode(QStringLiteral("1;1;1;1;1;"));
        G.ParseTradeMode(C.Text);
        EXPECT_EQ(G.TradeModeToString(), C.Expected) << C.Text.toStdString();
        EXPECT_EQ(Log.Lines.size(), C.Logged) << C.Text.toStdString();
    }
    TSymbolGroup G;
    // The index is the weekday itself and is checked, so 0 and 8 throw instead of reaching memory
    // beside the seven days.
    EXPECT_THROW(G.TradeMode[8], std::out_of_range);
    EXPECT_THROW(G.TradeMode[0], std::out_of_range);
}

TEST(SymbolGroupsList, LookupsByIDAndNameIgnoringCase) {
    TSymbolGroups Groups;
    // ID 2 is added twice. Count() is read before the group is added, so the two are named "Metals
    // 1" and "Metals 2", and the name shows which one a lookup has found.
    for (int ID : {1, 2, 2}) {
        auto G = std::make_shared<TSymbolGroup>();
        G->ID = ID;
        G->Name = ID == 1 ? QStringLiteral("Forex") : QStringLiteral("Metals %1").arg(Groups.Count());
        Groups.Add(G);
    }
    EXPECT_EQ(Groups.GetSymbolGroupID(QStringLiteral("FOREX")), 1);
    EXPECT_EQ(Groups.GetSymbolGroupID(QStringLiteral("none")), -1);
    EXPECT_EQ(Groups.GetSymbolGroup(2)->Name, QStringLiteral("Metals 1")); // the first of that ID
    EXPECT_EQ(Groups.GetSymbolGroup(3), nullptr);
    EXPECT_TRUE(Groups.IsContains(QStringLiteral("metals 2")));
    EXPECT_FALSE(Groups.IsContains(4));
    TLogCapture Log;
    // The list holds three groups, so index 3 is one past the end; it gives a null pointer and one
    // log line.
    EXPECT_EQ(Groups.GetItem(3), nullptr);
    EXPECT_EQ(Log.Lines.size(), 1);
}

// Both ends of a session belong to it. From 0:00 to 0:00 that leaves the single moment of
// midnight, and one millisecond later is already outside. The 9:30 to 17:00 session on Tuesday
// runs up to 17:00:59.999.
TEST_F(TTradingTimeTest, ZeroLengthSessionTradesOnlyAtMidnight) {
    Group->ParseTradeMode(QStringLiteral("2;0;0;0;0;3;9;30;17;0;"));
    const TDateTime Monday = Date(2024, 3, 4), Tuesday = Date(2024, 3, 5);
    struct TCase {
        TDateTime At;
        bool InSession;
    };
    const TCase Cases[] = {
        {Monday, true},
        {Monday + Time(0, 0, 0, 1), false},
        {Monday + Time(12, 0), false},
        {Tuesday + Time(9, 29, 59, 999), false},
        {Tuesday + Time(9, 30), true},
        {Tuesday + Time(17, 0, 59, 999), true},
        {Tuesday + Time(17, 1), false},
        {Date(2024, 3, 3) + Time(12, 0), false}, // Sunday, no session
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(IsInTradeSession(Symbol, C.At), C.InSession) << C.At;
        EXPECT_EQ(IsSymbolTradeTime(QStringLiteral("EURUSD"), C.At), C.InSession) << C.At;
    }
    // A removed symbol can still be in the list, so this flag has to stop trading even at 10:00 on
    // Tuesday, inside the session.
    Symbol->IsRemoved = true;
    EXPECT_FALSE(IsSymbolTradeTime(QStringLiteral("EURUSD"), Tuesday + Time(10, 0)));
}

TEST_F(TTradingTimeTest, UnknownSymbolOrMissingGroupNeverTrades) {
    // Every day is open from 0:00 to 23:59, so a refusal below comes from the symbol or its group
    // and not from the hours.
    Group->ParseTradeMode(
        QStringLiteral("1;0;0;23;59;2;0;0;23;59;3;0;0;23;59;4;0;0;23;59;5;0;0;23;59;6;0;0;23;59;"
                       "7;0;0;23;59;"));
    const TDateTime Noon = Date(2024, 3, 4) + 0.5;
    EXPECT_TRUE(IsSymbolTradeTime(QStringLiteral("EURUSD"), Noon));
    // The symbol is looked up with its exact letter case.
    EXPECT_FALSE(IsSymbolTradeTime(QStringLiteral("eurusd"), Noon));
    TLogCapture Log;
    EXPECT_FALSE(IsArchiveQuoteTradeTime(QStringLiteral("NOSUCH"), 1, false, Noon));
    Symbol->SymbolGroupID = 9;
    EXPECT_FALSE(IsSymbolTradeTime(QStringLiteral("EURUSD"), Noon));
    // With no group to ask, the time counts as a holiday, so a caller that checks only this
    // function does not trade either.
    EXPECT_TRUE(IsHolidayTime(Symbol, Noon));
    EXPECT_FALSE(IsInTradeSession(Symbol, Noon));
    EXPECT_FALSE(IsArchiveQuoteTradeTime(QStringLiteral("EURUSD"), 1, false, Noon));
    // Five calls were made since the capture began but only two lines are expected, so not every
    // refusal is logged.
    EXPECT_EQ(Log.Lines.size(), 2);
    // Clearing the list also ends the life of Symbol, so only the lookup by name is used after
    // this.
    nlSymbolsList::SetSymbolsList(nullptr);
    EXPECT_FALSE(IsSymbolTradeTime(QStringLiteral("EURUSD"), Noon));
}

TEST_F(TTradingTimeTest, TimeThatIsNoDateIsOutsideTradingTime) {
    // The sessions cover the whole week, so the refusals below can come only from the time itself.
    Group->ParseTradeMode(
        QStringLiteral("1;0;0;23;59;2;0;0;23;59;3;0;0;23;59;4;0;0;23;59;5;0;0;23;59;6;0;0;23;59;"
                       "7;0;0;23;59;"));
    const double Inf = std::numeric_limits<double>::infinity();
    for (const TDateTime At : {std::nan(""), Inf, -Inf, 1e300, -1e19}) {
        EXPECT_FALSE(IsInTradeSession(Symbol, At)) << At;
        EXPECT_FALSE(IsSymbolTradeTime(QStringLiteral("EURUSD"), At)) << At;
        EXPECT_FALSE(IsArchiveQuoteTradeTime(QStringLiteral("EURUSD"), 1, false, At)) << At;
        EXPECT_FALSE(IsArchiveQuoteTradeTime(QStringLiteral("EURUSD"), 60, true, At)) << At;
    }
    // A holiday whose dates are no dates never matches, and leaves good times trading.
    AddHoliday(1, std::nan(""), 1e300);
    const TDateTime Noon = Date(2024, 3, 4) + 0.5;
    EXPECT_TRUE(IsSymbolTradeTime(QStringLiteral("EURUSD"), Noon));
    EXPECT_TRUE(IsArchiveQuoteTradeTime(QStringLiteral("EURUSD"), 1, true, Noon));
}

TEST_F(TTradingTimeTest, HolidayAcrossTheYearEnd) {
    // Real dates are compared as they stand, so this holiday covers the days from 24 December 2023
    // to 2 January 2024. For history bars day and month recur in every year, but a range that
    // starts in December and ends in January then matches no day.
    AddHoliday(1, Date(2023, 12, 24), Date(2024, 1, 2) + Time(23, 59, 59, 999));
    AddHoliday(2, Date(2023, 5, 1), Date(2023, 5, 1) + Time(23, 59, 59, 999));
    struct TCase {
        TDateTime At;
        bool Holiday; // on its real dates
        bool Archive; // as a bar of a history file: recurring, but never across the year end
    };
    // Archive is true when the bar counts as trading time, the opposite sense of Holiday. On 1 May
    // 2025 the real holiday of 2023 is over, so Holiday is false, but the recurring day still
    // shuts out the bar.
    const TCase Cases[] = {
        {Date(2023, 12, 23) + 0.5, false, true}, {Date(2023, 12, 24), true, true},
        {Date(2023, 12, 31) + 0.5, true, true},  {Date(2024, 1, 2) + 0.5, true, true},
        {Date(2024, 1, 3), false, true},         {Date(2024, 12, 25), false, true},
        {Date(2023, 5, 1) + 0.5, true, false},   {Date(2025, 5, 1) + 0.5, false, false}, // recurs every year
        {Date(2025, 5, 2), false, true},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(IsHolidayTime(Symbol, C.At), C.Holiday) << C.At;
        // False leaves the sessions out of the check. The group has none here, so true would
        // refuse the bars for another reason than the holiday.
        EXPECT_EQ(IsArchiveQuoteTradeTime(QStringLiteral("EURUSD"), 1, false, C.At), C.Archive) << C.At;
    }
}

TEST_F(TTradingTimeTest, ArchiveBarInsideTheSession) {
    // Monday is open from 9:30 to 17:00:59.999; Tuesday has a session of zero length at 10:00.
    Group->ParseTradeMode(QStringLiteral("2;9;30;17;0;3;10;0;10;0;"));
    const TDateTime Monday = Date(2024, 3, 4), Tuesday = Date(2024, 3, 5);
    struct TCase {
        int Period;
        TDateTime At;
        bool Result;
    };
    // A bar carries its opening time, so the hourly bar of 9:00 contains the start at 9:30 and is
    // accepted, while the one-minute bar of 9:00 is over before it. At 17:00:30 the closing minute
    // is still running. The zero-length session refuses even a bar at exactly 10:00, unlike
    // IsInTradeSession, which accepts that single moment.
    const TCase Cases[] = {
        {1, Monday + Time(9, 30), true},
        {1, Monday + Time(9, 0), false},
        {60, Monday + Time(9, 0), true}, // the hourly bar opens at the full hour
        {60, Monday + Time(8, 59), false},
        {15, Monday + Time(17, 0, 30), true},
        {15, Monday + Time(17, 1), false},
        {1, Tuesday + Time(10, 0), false}, // a zero-length session has no bars
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(IsArchiveQuoteTradeTime(QStringLiteral("EURUSD"), C.Period, true, C.At), C.Result)
            << C.Period << " " << C.At;
}

TEST(HolidayTable, RebuildLeavesGroupsWithTheirHolidays) {
    auto Table = std::make_shared<THolidaysDictionary>();
    auto Christmas = std::make_shared<THoliday>();
    Christmas->SetID(5);
    Christmas->SetName(QStringLiteral("Christmas"));
    Table->Add(Christmas);
    nlHolidaysList::SetHolidaysDictionary(Table);
    TSymbolGroup Group;
    Group.Holidays << nlHolidaysList::HolidaysDictionary()->TryGetValue(5);
    // With the local pointers gone, only the global table and the group still own the holiday.
    // FreeHolidays then removes the table, and the group must keep the object alive.
    Christmas.reset();
    Table.reset();

    FreeHolidays(); // the holidays message rebuilds the table
    EXPECT_EQ(nlHolidaysList::HolidaysDictionary(), nullptr);
    // A fatal check, because the next line reads through the pointer.
    ASSERT_TRUE(Group.Holidays.first());
    EXPECT_EQ(Group.Holidays.first()->Name(), QStringLiteral("Christmas"));

    auto Next = std::make_shared<THolidaysDictionary>();
    auto Again = std::make_shared<THoliday>();
    Again->SetID(5);
    Next->Add(Again);
    // A null holiday is ignored and not counted, so the table still has one entry.
    Next->Add(nullptr);
    EXPECT_EQ(Next->Count(), 1);
    EXPECT_EQ(Next->TryGetValue(6), nullptr);
    EXPECT_TRUE(Next->ContainsKey(5));
}

} // namespace
