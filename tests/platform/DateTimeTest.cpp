// SPDX-License-Identifier: Apache-2.0
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversion between calendar values and a serial number whose whole part counts days
// from 30 December 1899 and whose fraction is the time of day. A table drives encoding and
// decoding of dates; the single tests cover refused input, rounding, values before the epoch,
// weekdays and the exchange with QDateTime.
struct DateCase {
    const char* name;
    int y, m, d;
    double serial;
};

const DateCase kDates[] = {
    {"epoch", 1899, 12, 30, 0},
    {"day_before_epoch", 1899, 12, 29, -1},
    {"year_one", 1, 1, 1, -693593},
    {"year_9999_end", 9999, 12, 31, 2958465},
    {"leap_day_2024", 2024, 2, 29, 45351},
    {"month_end_2024_01", 2024, 1, 31, 45322},
    {"y2k", 2000, 1, 1, 36526},
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class DateRoundTrip : public testing::TestWithParam<DateCase> {};

// Adding 0.75 to -1 would give -0.25, which is 06:00 on 30 December, the wrong day; -1.75 stays on
// the 29th.
TEST_P(DateRoundTrip, EncodesAndDecodes)
{
    const DateCase& c = GetParam();
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
    int y, m, d;
    // 18:00 on that day; before the epoch the fraction is subtracted.
    DecodeDate(c.serial < 0 ? c.serial - 0.75 : c.serial + 0.75, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
}

INSTANTIATE_TEST_SUITE_P(Dates, DateRoundTrip, testing::ValuesIn(kDates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateTime, RejectsInvalidDatesAndTimes)
{
    // Years 0 and 10000 lie just outside the range whose ends, 1 and 9999, the table accepts.
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);   // 1900 is not a leap year
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    try {
        EncodeDate(2023, 2, 29);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), SDateEncodeError);
    }
}

TEST(DateTime, TimeOfDayRoundsToTheMillisecond)
{
    int h, n, s, z;
    DecodeTime(EncodeTime(14, 5, 9, 123), h, n, s, z);
    EXPECT_EQ(std::vector<int>({h, n, s, z}), std::vector<int>({14, 5, 9, 123}));
    // A value a hair below midnight is the next day, not 23:59:59.999.
    int y, m, d;
    // The value is about 9 microseconds short of midnight, so rounding reaches 24:00 and must
    // carry into the date, here across a month end.
    DecodeDateTime(45322.9999999999, y, m, d, h, n, s, z);
    EXPECT_EQ(std::vector<int>({y, m, d, h}), std::vector<int>({2024, 2, 1, 0}));
}

TEST(DateTime, NegativeValuesKeepTheTimeAsAForwardFraction)
{
    // -1.25 is 29 December 1899, 06:00.
    const QDateTime q = DateTimeToQDateTime(-1.25);
    // Rounding down to -2 would give 28 December at 18:00 instead.
    EXPECT_EQ(q.date(), QDate(1899, 12, 29));
    EXPECT_EQ(q.time(), QTime(6, 0));
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(q), -1.25);
}

TEST(DateTime, DayOfWeekCountsSundayAsOne)
{
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 28)), 1);   // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 31)), 4);   // Wednesday
    // This serial is negative, -693593, and the C++ remainder keeps that sign, so a bare % 7 would
    // miss the 1 to 7 range.
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);       // Monday in the proleptic calendar
}

TEST(DateTime, QDateTimeRoundTripIgnoresTimeZones)
{
    // United States clocks skip this hour on that day, so a detour through UTC could shift it on a
    // host in such a zone.
    const QDateTime q(QDate(2024, 3, 10), QTime(2, 30, 0));
    EXPECT_EQ(DateTimeToQDateTime(QDateTimeToDateTime(q)), q);
}

}  // namespace
