/*
 * Checks the conversion between QDateTime and day-number values, where day zero is 1899-12-30, and
 * its behaviour at and beyond the supported range.
 */
#include "ClientLayer/DateTimeUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace DateTimeUnit;

TEST(DateTimeUnit, ConvertsBothWaysAroundDayZero) {
    struct TCase {
        QDateTime At;
        TDateTime Value;
    };
    // In -1.25 the whole part selects 29 December and the fraction .25 is 06:00 on that day,
    // although that moment lies just 0.75 days before day zero.
    const TCase Cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0},
        {QDateTime(QDate(1899, 12, 30), QTime(18, 0)), 0.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25}, // the fraction counts away from zero
        {QDateTime(QDate(2024, 2, 29), QTime(12, 0)), 45351.5},
    };
    for (const TCase& C : Cases) {
        EXPECT_DOUBLE_EQ(ToDateTime(C.At), C.Value) << C.Value;
        EXPECT_EQ(DateOfDateTime(C.Value), C.At.date()) << C.Value;
        EXPECT_EQ(MSecsOfDay(C.Value), C.At.time().msecsSinceStartOfDay()) << C.Value;
    }
}

TEST(DateTimeUnit, ValuesThatAreNoDateConvertToNothing) {
    const double Inf = std::numeric_limits<double>::infinity();
    // 1e19 is finite but exceeds a signed 64-bit integer, so the range must be checked before a
    // cast.
    for (const TDateTime V : {std::nan(""), Inf, -Inf, 1e300, -1e300, 1e19, double(cMaxDateTimeDays + 1),
                              double(cMinDateTimeDays) - 1}) {
        EXPECT_FALSE(WholeDays(V).has_value()) << V;
        EXPECT_FALSE(IsValidDateTime(V)) << V;
        EXPECT_FALSE(DateOfDateTime(V).isValid()) << V;
    }
    EXPECT_EQ(MSecsOfDay(std::nan("")), -1);
    EXPECT_EQ(MSecsOfDay(Inf), -1);
    // Half a day beyond either limit is still noon of the first or last day, because the fraction
    // does not change the day.
    EXPECT_EQ(DateOfDateTime(double(cMinDateTimeDays) - 0.5), QDate(1, 1, 1));
    EXPECT_EQ(DateOfDateTime(double(cMaxDateTimeDays) + 0.5), QDate(9999, 12, 31));
}
