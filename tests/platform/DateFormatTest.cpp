// SPDX-License-Identifier: Apache-2.0
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Checks date and time formatting by running a table of patterns through FormatDateTime and
// comparing the exact text. Each row names a region, which becomes a settings object, and a
// function that builds the moment to format. Two further tests cover the DateToStr and
// DateTimeToStr shortcuts and settings whose formats refer back to themselves.
enum class Region { English, Spanish, DashAndDot };

// DashAndDot leaves the switch and gets the Spanish settings with both separators replaced. An
// enumerator added without its own case would end up there too.
TFormatSettings settingsOf(Region region)
{
    switch (region) {
    case Region::English: return TFormatSettings::English();
    case Region::Spanish: return TFormatSettings::ColombianSpanish();
    case Region::DashAndDot: break;
    }
    TFormatSettings s = TFormatSettings::ColombianSpanish();
    s.DateSeparator = QLatin1Char('-');
    s.TimeSeparator = QLatin1Char('.');
    return s;
}

// 31 January 2024 (a Wednesday) at 14:05, the month end the interface file sees.
TDateTime monthEnd() { return EncodeDate(2024, 1, 31) + EncodeTime(14, 5, 0, 0); }
// Hour, minute, second and millisecond all need padding, so the two widths give different text:
// "h:n:s" writes 9:7:3, "hh:nn:ss.zzz" writes 09:07:03.045.
TDateTime morning() { return EncodeDate(2024, 2, 29) + EncodeTime(9, 7, 3, 45); }
// A whole serial with no time part: "c" then writes the date alone, and the 12-hour clock must
// show hour 0 as 12.
TDateTime midnight() { return EncodeDate(2024, 1, 31); }
TDateTime noon() { return EncodeDate(2024, 1, 31) + EncodeTime(12, 0, 0, 0); }
TDateTime halfPastMidnight() { return EncodeDate(2024, 1, 31) + EncodeTime(0, 30, 0, 0); }

// The name becomes part of the test's name, so it must be unique in the table and hold just
// letters, digits and underscores. The value is a function pointer, so the date is encoded while
// the test runs, not during static initialisation.
struct DateCase {
    const char* name;
    Region region;
    TDateTime (*value)();
    const char* format;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DateCase; a failure then shows the row's name.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

// The meaning of "m" depends on what came before it: in "hh:mm mm" the first pair follows the hour
// and gives minutes 05, the second follows minutes and gives month 01. A quoted literal or a blank
// in between does not break that link. "/" and ":" stand for the separators of the settings, while
// "." and "-" are copied, hence 31-01-2024 14.05 for DashAndDot.
const DateCase kCases[] = {
    {"compact_date", Region::Spanish, monthEnd, "yyyymmdd", "20240131"},
    {"compact_date_upper_case", Region::Spanish, monthEnd, "YYYYMMDD", "20240131"},
    {"compact_date_mixed_case", Region::Spanish, monthEnd, "yYyYmMdD", "20240131"},
    {"short_numbers", Region::Spanish, monthEnd, "d/m/yy", "31/1/24"},
    {"padded_numbers", Region::Spanish, morning, "dd/mm/yyyy", "29/02/2024"},
    {"hours_minutes", Region::Spanish, monthEnd, "hh:nn", "14:05"},
    {"unpadded_hour", Region::Spanish, morning, "h:n:s", "9:7:3"},
    {"seconds_and_milliseconds", Region::Spanish, morning, "hh:nn:ss.zzz", "09:07:03.045"},
    {"unpadded_milliseconds", Region::Spanish, morning, "z", "45"},
    {"m_after_hour_is_minutes", Region::Spanish, monthEnd, "hh:mm", "14:05"},
    {"m_after_hour_and_blank", Region::Spanish, monthEnd, "h mm", "14 05"},
    {"single_m_after_hour", Region::Spanish, monthEnd, "hh:m", "14:5"},
    {"m_after_hour_quoted", Region::Spanish, monthEnd, "hh' h 'mm", "14 h 05"},
    {"m_before_hour_is_month", Region::Spanish, monthEnd, "mm hh", "01 14"},
    {"m_after_minutes_is_month", Region::Spanish, monthEnd, "hh:mm mm", "14:05 01"},
    {"am_pm_lower", Region::Spanish, monthEnd, "h:nn am/pm", "2:05 pm"},
    {"am_pm_upper", Region::Spanish, monthEnd, "h:nn AM/PM", "2:05 PM"},
    {"am_pm_as_written", Region::Spanish, morning, "hh:nn Am/pM", "09:07 Am"},
    {"a_p", Region::Spanish, monthEnd, "h:nn a/p", "2:05 p"},
    {"ampm_settings_text", Region::Spanish, monthEnd, "h:nn ampm", "2:05 p. m."},
    {"ampm_settings_text_english", Region::English, morning, "h:nn ampm", "9:07 AM"},
    {"marker_before_hour", Region::Spanish, monthEnd, "am/pm h:nn", "pm 2:05"},
    {"twelve_at_midnight", Region::Spanish, midnight, "h:nn am/pm", "12:00 am"},
    {"twelve_at_noon", Region::Spanish, noon, "h:nn am/pm", "12:00 pm"},
    {"twelve_half_past_midnight", Region::Spanish, halfPastMidnight, "hh:nn a/p", "12:30 a"},
    {"month_names_spanish", Region::Spanish, monthEnd, "mmm mmmm", "ene enero"},
    {"day_names_spanish", Region::Spanish, monthEnd, "ddd dddd", "mié miércoles"},
    {"names_english", Region::English, monthEnd, "dddd, mmmm d, yyyy", "Wednesday, January 31, 2024"},
    {"short_names_english", Region::English, monthEnd, "ddd mmm", "Wed Jan"},
    {"quoted_single", Region::Spanish, monthEnd, "'Fecha: 'dd", "Fecha: 31"},
    {"quoted_double", Region::Spanish, monthEnd, "\"yyyy\" yyyy", "yyyy 2024"},
    {"unclosed_quote", Region::Spanish, monthEnd, "dd 'mm", "31 mm"},
    {"other_characters_copied", Region::Spanish, monthEnd, "dd.mm-yyyy x", "31.01-2024 x"},
    {"separators_from_settings", Region::DashAndDot, monthEnd, "dd/mm/yyyy hh:nn", "31-01-2024 14.05"},
    {"short_date_element", Region::English, monthEnd, "ddddd", "1/31/2024"},
    {"short_and_long_time", Region::Spanish, monthEnd, "t|tt", "14:05|14:05:00"},
    {"c_with_time", Region::Spanish, monthEnd, "c", "31/01/2024 14:05:00"},
    {"c_at_midnight", Region::English, midnight, "c", "1/31/2024"},
    {"empty_pattern_is_c", Region::Spanish, monthEnd, "", "31/01/2024 14:05:00"},
};

class FormatDateTimeTest : public testing::TestWithParam<DateCase> {};

TEST_P(FormatDateTimeTest, WritesThePattern)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value(), settingsOf(c.region)),
              QString::fromUtf8(c.expected));
}

// Without the name generator the tests would be numbered by position, and inserting a row would
// rename those after it.
INSTANTIATE_TEST_SUITE_P(Patterns, FormatDateTimeTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatDateTime, DateToStrAndDateTimeToStrFollowTheSettings)
{
    EXPECT_EQ(DateToStr(monthEnd(), TFormatSettings::ColombianSpanish()), QStringLiteral("31/01/2024"));
    EXPECT_EQ(DateToStr(monthEnd(), TFormatSettings::English()), QStringLiteral("1/31/2024"));
    EXPECT_EQ(DateTimeToStr(monthEnd(), TFormatSettings::English()),
              QStringLiteral("1/31/2024 14:05:00"));
}

// Settings whose formats name each other must not recurse without end.
TEST(FormatDateTime, SelfReferringSettingsTerminate)
{
    // "c" asks for the short date, which is "c" again, and the long time leads back to the short
    // date through "ddddd". The resulting text is left open; endless recursion would exhaust the
    // stack and end the whole test program.
    TFormatSettings s = TFormatSettings::English();
    s.ShortDateFormat = QStringLiteral("c");
    s.LongTimeFormat = QStringLiteral("ddddd");
    EXPECT_NO_THROW(FormatDateTime(QStringLiteral("c"), monthEnd(), s));
}

}  // namespace
