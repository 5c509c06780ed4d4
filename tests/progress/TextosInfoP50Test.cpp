// SPDX-License-Identifier: Apache-2.0
#include "progress/TextosInfoP50.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Durations as the window computes them: a difference of two clock readings on a real date, so
// the millisecond rounding is exercised.
constexpr TDateTime kDia = 45351.0;   // 2024-02-29
// Goes through a full date on purpose: doubles near 45351 are about 7.3e-12 days apart, so a
// duration can come back off by a fraction of a microsecond. Passing ms / MSecsPerDay directly
// would not carry that error into the labels.
TDateTime Duracion(qint64 ms) { return (kDia + double(ms) / MSecsPerDay) - kDia; }

struct TimeCase {
    const char* name;
    qint64 ms;
    const char* lastItem;
    const char* elapsed;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

constexpr qint64 kSeg = 1000, kMin = 60 * kSeg, kHora = 60 * kMin;

// The two labels drop different parts. The last-item text has no hours, so 1 h 2 s reads
// 0m:2s:0ms, and pads nothing. The elapsed text has no days, so 25 h reads 1h:00m:00s; it pads
// minutes and seconds but not hours, and cuts milliseconds, so 999 ms do not round the 59 s up.
const TimeCase kTimes[] = {
    {"zero", 0, "0m:0s:0ms", "0h:00m:00s"},
    {"one_minute_5_042", kMin + 5 * kSeg + 42, "1m:5s:42ms", "0h:01m:05s"},
    {"five_minutes_seven", 5 * kMin + 7 * kSeg, "5m:7s:0ms", "0h:05m:07s"},
    {"hour_and_two_seconds", kHora + 2 * kSeg, "0m:2s:0ms", "1h:00m:02s"},
    {"one_two_three", kHora + 2 * kMin + 3 * kSeg, "2m:3s:0ms", "1h:02m:03s"},
    {"last_millisecond_of_day", 24 * kHora - 1, "59m:59s:999ms", "23h:59m:59s"},
    {"twenty_five_hours", 25 * kHora, "0m:0s:0ms", "1h:00m:00s"},
};

class TimeLabels : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeLabels, Shapes)
{
    const TimeCase& c = GetParam();
    EXPECT_EQ(TextoUltimoTiempo(Duracion(c.ms)), QString::fromUtf8(c.lastItem));
    EXPECT_EQ(TextoTiempoTranscurrido(Duracion(c.ms)), QString::fromUtf8(c.elapsed));
}

INSTANTIATE_TEST_SUITE_P(Times, TimeLabels, testing::ValuesIn(kTimes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeLabels, RoundToTheMillisecondBeforeSplitting)
{
    // 59.9996 s is a whole minute once rounded to the millisecond.
    const TDateTime casiMinuto = 59999.6 / MSecsPerDay;
    // Splitting first would leave 59 s and 999.6 ms, with no way to carry into the minute. Rounded
    // first, it is 60000 ms.
    EXPECT_EQ(TextoUltimoTiempo(casiMinuto), QStringLiteral("1m:0s:0ms"));
    EXPECT_EQ(TextoTiempoTranscurrido(casiMinuto), QStringLiteral("0h:01m:00s"));
}

TEST(TimeLabels, InitialTexts)
{
    // The starting text has two-digit zeros, unlike the 0m:0s:0ms that a measured zero gives; the
    // elapsed text is the same in both cases.
    EXPECT_EQ(STextoUltimoTiempoInicial, QStringLiteral("00m:00s:00ms"));
    EXPECT_EQ(STextoTiempoTranscurridoInicial, QStringLiteral("0h:00m:00s"));
}

struct EmployeeCase {
    const char* name;
    long double id;
    const char* expected;
};

void PrintTo(const EmployeeCase& c, std::ostream* os) { *os << c.name; }

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and a negative that rounds to
// zero loses its sign.
const EmployeeCase kEmployees[] = {
    {"rounds_up", 41.6L, "42   PEREZ"},
    {"zero", 0.0L, "0   PEREZ"},
    {"half_away_from_zero", 2.5L, "3   PEREZ"},
    {"negative_half", -2.5L, "-3   PEREZ"},
    {"negative_to_zero_has_no_sign", -0.4L, "0   PEREZ"},
    {"no_grouping", 1234567.0L, "1234567   PEREZ"},
};

class EmployeeName : public testing::TestWithParam<EmployeeCase> {};

TEST_P(EmployeeName, IdentificationThreeBlanksName)
{
    const EmployeeCase& c = GetParam();
    EXPECT_EQ(TextoEmpleado(c.id, QStringLiteral("PEREZ")), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Employees, EmployeeName, testing::ValuesIn(kEmployees),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CounterLabel, CurrentDeTotal)
{
    EXPECT_EQ(TextoItemActual(3, 120), QStringLiteral("3 de 120"));
    EXPECT_EQ(TextoItemActual(0, 10), QStringLiteral("0 de 10"));
}

}  // namespace
