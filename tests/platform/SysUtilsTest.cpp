// SPDX-License-Identifier: Apache-2.0
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// Checks the conversions between text and dates, floating point values and integers, along with
// trimming and case changes. These values choose the settings a case runs under: day first with a
// decimal comma, month first with a decimal point, or year first. In the tables, a row goes
// through the Try function, which reports failure by its result, and then through the throwing
// function, which must agree by returning the same value or raising EConvertError. Separate tests
// fix the exact Spanish wording of those errors, which quotes the input unchanged.
enum class Region { English, Spanish, YearFirst };

TFormatSettings settingsOf(Region region)
{
    switch (region) {
    case Region::English: return TFormatSettings::English();
    case Region::Spanish: return TFormatSettings::ColombianSpanish();
    case Region::YearFirst: break;
    }
    // Only the order of the parts changes; the separators and names stay those of the Spanish
    // settings, so year-first cases still use a slash.
    TFormatSettings s = TFormatSettings::ColombianSpanish();
    s.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    return s;
}

// Works for any case type with a name member. GoogleTest requires the names to be unique within a
// suite and made of letters, digits and underscores.
template <typename T>
std::string caseName(const testing::TestParamInfo<T>& info)
{
    return info.param.name;
}

// ---- Dates ----

struct ParseDateCase {
    const char* name;
    Region region;
    const char* text;
    int year, month, day;   // year 0: not a date; year -1: the current year
};

void PrintTo(const ParseDateCase& c, std::ostream* os) { *os << c.name; }

// Day and month take one or two digits and the year up to four, so "001" as a day and "20245" as a
// year are refused. Exactly two year digits go through the century window, while "024" is taken as
// the year 24. Blanks around parts are ignored, but a wrong separator, a time or a fourth part
// makes the whole text invalid. With two parts the settings still decide the order: "6/15" under
// year first is month, then day.
const ParseDateCase kDates[] = {
    {"month_end", Region::Spanish, "31/01/2024", 2024, 1, 31},
    {"leap_day", Region::Spanish, "29/02/2024", 2024, 2, 29},
    {"no_leap_day", Region::Spanish, "29/02/2023", 0, 0, 0},
    {"short_numbers_two_digit_year", Region::Spanish, "1/2/24", 2024, 2, 1},
    {"blanks_around", Region::Spanish, " 31 / 01 / 2024 ", 2024, 1, 31},
    {"two_parts_current_year", Region::Spanish, "15/06", -1, 6, 15},
    {"three_digit_year_as_given", Region::Spanish, "1/2/024", 24, 2, 1},
    {"month_first", Region::English, "1/31/2024", 2024, 1, 31},
    {"month_first_rejects_day_first", Region::English, "31/01/2024", 0, 0, 0},
    {"year_first", Region::YearFirst, "2024/01/31", 2024, 1, 31},
    {"year_first_two_parts", Region::YearFirst, "6/15", -1, 6, 15},
    {"day_32", Region::Spanish, "32/01/2024", 0, 0, 0},
    {"month_13", Region::Spanish, "01/13/2024", 0, 0, 0},
    {"three_digit_day", Region::Spanish, "001/02/2024", 0, 0, 0},
    {"five_digit_year", Region::Spanish, "01/02/20245", 0, 0, 0},
    {"year_zero", Region::Spanish, "01/02/0000", 0, 0, 0},
    {"other_separator", Region::Spanish, "31-01-2024", 0, 0, 0},
    {"time_part", Region::Spanish, "31/01/2024 10:00", 0, 0, 0},
    {"trailing_separator", Region::Spanish, "31/01/", 0, 0, 0},
    {"single_number", Region::Spanish, "31", 0, 0, 0},
    {"four_parts", Region::Spanish, "31/01/2024/1", 0, 0, 0},
    {"empty", Region::Spanish, "", 0, 0, 0},
    {"letters", Region::Spanish, "31/ene/2024", 0, 0, 0},
};

class StrToDateTest : public testing::TestWithParam<ParseDateCase> {};

TEST_P(StrToDateTest, ReadsTheShortDateOrder)
{
    const ParseDateCase& c = GetParam();
    const TFormatSettings settings = settingsOf(c.region);
    const QString text = QString::fromUtf8(c.text);
    // The starting value is none of the expected dates, so a true result that left it unwritten
    // would show in the comparison below.
    TDateTime value = -1;
    const bool ok = TryStrToDate(text, value, settings);
    if (c.year == 0) {
        EXPECT_FALSE(ok);
        EXPECT_THROW(StrToDate(text, settings), EConvertError);
        // Returning here keeps the zeros of a refused row away from EncodeDate.
        return;
    }
    ASSERT_TRUE(ok);
    // A date without a year takes it from the clock: "15/06" is 15 June of the year in which the
    // test runs.
    const int year = c.year < 0 ? QDate::currentDate().year() : c.year;
    EXPECT_DOUBLE_EQ(value, EncodeDate(year, c.month, c.day));
    EXPECT_DOUBLE_EQ(StrToDate(text, settings), value);
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToDateTest, testing::ValuesIn(kDates),
                         caseName<ParseDateCase>);

struct WindowCase {
    const char* name;
    int year, currentYear, expected;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// The window runs from 50 years before the current year to 49 after it. In 2025 that is 1975 to
// 2074, so 75 becomes 1975 and 74 becomes 2074; in 2000 it is 1950 to 2049, and in 2050 it is 2000
// to 2099.
const WindowCase kWindow[] = {
    {"recent", 24, 2025, 2024},
    {"pivot_itself", 75, 2025, 1975},
    {"just_before_pivot", 74, 2025, 2074},
    {"last_century", 99, 2025, 1999},
    {"zero", 0, 2025, 2000},
    {"window_in_2000_low", 50, 2000, 1950},
    {"window_in_2000_high", 49, 2000, 2049},
    {"century_turn", 0, 2050, 2000},
};

class CenturyWindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(CenturyWindowTest, PutsTheYearWithinFiftyYears)
{
    const WindowCase& c = GetParam();
    // The current year is an argument, so these results do not depend on the date of the run.
    EXPECT_EQ(ExpandTwoDigitYear(c.year, c.currentYear), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Years, CenturyWindowTest, testing::ValuesIn(kWindow),
                         caseName<WindowCase>);

TEST(StrToDate, MessageNamesTheTextInSpanish)
{
    try {
        StrToDate(QStringLiteral("29/02/2023"), TFormatSettings::ColombianSpanish());
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'29/02/2023' no es una fecha válida"));
    }
}

// ---- Floating point values ----

struct ParseFloatCase {
    const char* name;
    Region region;
    const char* text;
    // No value means the text must be refused.
    std::optional<long double> expected;
};

void PrintTo(const ParseFloatCase& c, std::ostream* os) { *os << c.name; }

// Only the decimal separator of the settings is accepted and thousands separators never are: under
// Spanish settings "1.234,5" fails instead of giving 1234.5. Digits may be missing on one side of
// the separator but not on both. " -1,5e3 " loses its outer blanks and gives -1.5 * 1000 = -1500.
// An exponent beyond the range of long double is an error, not infinity.
const ParseFloatCase kFloats[] = {
    {"spanish_decimal", Region::Spanish, "1234,5", 1234.5L},
    {"spanish_rejects_point", Region::Spanish, "1234.5", std::nullopt},
    {"spanish_rejects_thousands", Region::Spanish, "1.234,5", std::nullopt},
    {"english_decimal", Region::English, "1234.5", 1234.5L},
    {"english_rejects_thousands", Region::English, "1,234.5", std::nullopt},
    {"blanks_sign_exponent", Region::Spanish, " -1,5e3 ", -1500.0L},
    {"plus_sign_upper_exponent", Region::English, "+2.5E-2", 0.025L},
    {"no_integer_digits", Region::Spanish, ",5", 0.5L},
    {"no_decimal_digits", Region::Spanish, "5,", 5.0L},
    {"integer", Region::English, "42", 42.0L},
    {"exponent_without_digits", Region::English, "1e", std::nullopt},
    {"separator_alone", Region::English, ".", std::nullopt},
    {"two_separators", Region::English, "1.2.3", std::nullopt},
    {"inner_blank", Region::English, "1 2", std::nullopt},
    {"letters", Region::English, "abc", std::nullopt},
    {"empty", Region::English, "", std::nullopt},
    {"overflow", Region::English, "1e99999", std::nullopt},
    {"infinity_text", Region::English, "INF", std::nullopt},
};

class StrToFloatTest : public testing::TestWithParam<ParseFloatCase> {};

TEST_P(StrToFloatTest, ReadsTheSettingsDecimalSeparator)
{
    const ParseFloatCase& c = GetParam();
    const TFormatSettings settings = settingsOf(c.region);
    const QString text = QString::fromUtf8(c.text);
    long double value = 0;
    const bool ok = TryStrToFloat(text, value, settings);
    // Fatal on disagreement, so the branch for a successful parse never dereferences an empty
    // optional.
    ASSERT_EQ(ok, c.expected.has_value());
    // The comparison is exact: "+2.5E-2" must give the same long double as the literal 0.025L.
    // Converting by way of double would lose digits where long double is wider.
    if (ok)
        EXPECT_EQ(value, *c.expected);
    else
        EXPECT_THROW(StrToFloat(text, settings), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToFloatTest, testing::ValuesIn(kFloats),
                         caseName<ParseFloatCase>);

TEST(StrToFloat, MessageNamesTheText)
{
    try {
        StrToFloat(QStringLiteral("1.234,5"), TFormatSettings::ColombianSpanish());
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1.234,5' no es un valor de punto flotante válido"));
    }
}

// What FormatFloat writes with a plain pattern reads back under the same settings.
TEST(StrToFloat, ReadsWhatFormatFloatWrites)
{
    for (const TFormatSettings& s : {TFormatSettings::English(), TFormatSettings::ColombianSpanish()}) {
        // 2.125 is exact in binary and so a true tie at two decimals. The result must be 2.13,
        // rounding away from zero, where rounding to even would give 2.12.
        const QString text = FormatFloat(QStringLiteral("0.00"), 2.125L, s);
        EXPECT_EQ(StrToFloat(text, s), 2.13L);
    }
}

// ---- Integers ----

struct ParseIntCase {
    const char* name;
    const char* text;
    std::optional<int> expected;
};

void PrintTo(const ParseIntCase& c, std::ostream* os) { *os << c.name; }

// Both limits of int are accepted and one step beyond either is refused, with no wrapping or
// clamping. Outer blanks, tabs and newlines are ignored. Hexadecimal "$1F" is refused here,
// whereas ReadInteger of TIniFile takes "$10" as 16.
const ParseIntCase kInts[] = {
    {"blanks_around", " 12 ", 12},
    {"tab_and_newline", "\t7\n", 7},
    {"plus_sign", "+7", 7},
    {"negative", "-45", -45},
    {"max", "2147483647", std::numeric_limits<int>::max()},
    {"min", "-2147483648", std::numeric_limits<int>::min()},
    {"above_max", "2147483648", std::nullopt},
    {"below_min", "-2147483649", std::nullopt},
    {"far_above_max", "99999999999999999999", std::nullopt},
    {"leading_zeros", "007", 7},
    {"decimal_point", "1.0", std::nullopt},
    {"inner_blank", "1 2", std::nullopt},
    {"trailing_letter", "12a", std::nullopt},
    {"hexadecimal", "$1F", std::nullopt},
    {"sign_alone", "-", std::nullopt},
    {"empty", "", std::nullopt},
};

class StrToIntTest : public testing::TestWithParam<ParseIntCase> {};

TEST_P(StrToIntTest, ReadsStrictDecimal)
{
    const ParseIntCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    int value = 0;
    const bool ok = TryStrToInt(text, value);
    // As with floats, a mismatch stops the test before the optional is read.
    ASSERT_EQ(ok, c.expected.has_value());
    if (ok)
        EXPECT_EQ(value, *c.expected);
    else
        EXPECT_THROW(StrToInt(text), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToIntTest, testing::ValuesIn(kInts), caseName<ParseIntCase>);

TEST(StrToInt, MessageNamesTheText)
{
    try {
        StrToInt(QStringLiteral("1.0"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1.0' no es un valor entero válido"));
    }
}

TEST(IntToStr, WritesSixtyFourBitValues)
{
    EXPECT_EQ(IntToStr(-42), QStringLiteral("-42"));
    // The lowest 64-bit value has no positive counterpart, so writing it by negating first and
    // then adding a minus sign would overflow.
    EXPECT_EQ(IntToStr(std::numeric_limits<qint64>::min()), QStringLiteral("-9223372036854775808"));
}

// ---- Strings ----

TEST(Trim, RemovesControlCharactersAndBlanksOnly)
{
    // Tab, U+0001, blank, CR and LF are all at or below U+0020 and go from the ends; the blank
    // between a and b stays.
    const QString text = QStringLiteral("\t\x01 a b \r\n");
    EXPECT_EQ(Trim(text), QStringLiteral("a b"));
    EXPECT_EQ(TrimLeft(text), QStringLiteral("a b \r\n"));
    EXPECT_EQ(TrimRight(text), QStringLiteral("\t\x01 a b"));
    const QString noBreak = QString(QChar(0x00A0)) + QStringLiteral("x");
    // QString::trimmed() would remove the no-break space, so it is not interchangeable with Trim.
    EXPECT_EQ(Trim(noBreak), noBreak);   // U+00A0 is above U+0020
    EXPECT_EQ(Trim(QStringLiteral("  ")), QString());
}

TEST(UpperCase, ChangesAsciiLettersOnly)
{
    // ñ and ß must pass through unchanged. QString::toUpper() would give Ñ, and SS for the ß,
    // which also changes the length.
    EXPECT_EQ(UpperCase(QString::fromUtf8("año ß z9")), QString::fromUtf8("AñO ß Z9"));
    EXPECT_EQ(LowerCase(QString::fromUtf8("ÁRBOL Ñ AZ")), QString::fromUtf8("Árbol Ñ az"));
}

}  // namespace
