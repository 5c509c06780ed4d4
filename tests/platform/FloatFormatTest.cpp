// SPDX-License-Identifier: Apache-2.0
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks how numbers become text, with one row type feeding two tables: one for FormatFloat with a
// pattern, one for FloatToStr with its general format. Each row's region selects the settings, and
// the result is compared as exact text. A separate test covers negative values that end up as
// zero.
enum class Region { English, Spanish };

TFormatSettings settingsOf(Region region)
{
    return region == Region::English ? TFormatSettings::English()
                                     : TFormatSettings::ColombianSpanish();
}

// Most literals in the tables are doubles widened to long double, so they bring the double's error
// along: 2.675 is stored slightly below the half and gives 2.67, while 2.125 is exact and gives
// 2.13. Adding an L suffix can therefore change the expected text. The FloatToStr rows leave the
// format empty because their test does not read it.
struct FloatCase {
    const char* name;
    Region region;
    const char* format;
    long double value;
    const char* expected;
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.name; }

// The section is chosen after rounding: with "0.00;(0.00);'cero'", -0.004 becomes 0.00 and takes
// the zero section, while -0.005 becomes 0.01 and stays negative, giving (0.01). An empty negative
// section falls back to the first one and keeps the minus sign. Literals hold their place among
// the digits, so 123456 in "000-000" gives 123-456, and surplus digits go in front of the first
// placeholder. From 1e18 on the pattern is dropped for the general format; 1e17 still follows it.
const FloatCase kFormatFloat[] = {
    // Rounding happens on the decimal digits: exact halves go away from zero.
    {"half_up_2_125", Region::English, "0.00", 2.125, "2.13"},
    {"half_up_negative", Region::English, "0.00", -2.125, "-2.13"},
    {"half_a_cent", Region::English, "0.00", 0.005, "0.01"},
    {"half_a_cent_10_125", Region::English, "0.00", 10.125, "10.13"},
    {"half_a_cent_negative", Region::English, "0.00", -10.125, "-10.13"},
    {"stored_below_half_2_675", Region::English, "0.00", 2.675, "2.67"},
    {"half_to_units", Region::English, "0", 2.5, "3"},
    {"half_to_units_negative", Region::English, "0", -2.5, "-3"},
    {"half_below_one", Region::English, "0", 0.5, "1"},
    {"carry_through_nines", Region::English, "0.00", 9.999, "10.00"},
    {"spanish_separator", Region::Spanish, "0.00", 2.125, "2,13"},
    // Grouping follows the digits; the commas of the pattern only switch it on.
    {"grouping_spanish", Region::Spanish, "#,##0.00", 1234567.891, "1.234.567,89"},
    {"grouping_english", Region::English, "#,##0.00", 1234567.891, "1,234,567.89"},
    {"grouping_carry", Region::English, "#,##0", 999.5, "1,000"},
    {"grouping_negative", Region::English, "#,##0.00", -1234.5, "-1,234.50"},
    {"grouping_small", Region::English, "#,##0.00", 12.5, "12.50"},
    // Optional and required digits.
    {"optional_decimals_none", Region::English, "0.##", 1, "1"},
    {"optional_decimals_some", Region::English, "0.##", 1.5, "1.5"},
    {"one_required_decimal", Region::English, "0.0#", 1, "1.0"},
    {"no_integer_digit", Region::English, "#.##", 0.5, ".5"},
    {"leading_zeros", Region::English, "000", 7, "007"},
    {"more_digits_than_places", Region::English, "00", 12345, "12345"},
    {"literal_between_digits", Region::English, "000-000", 123456, "123-456"},
    {"quoted_literal", Region::English, "'$'#,##0.00", 1234.5, "$1,234.50"},
    {"double_quoted_literal", Region::English, "0 \"pesos\"", 12, "12 pesos"},
    // Scientific notation.
    {"scientific", Region::English, "0.00E+00", 12345, "1.23E+04"},
    {"scientific_small", Region::English, "0.00E+00", 0.00012345, "1.23E-04"},
    {"scientific_minus_form", Region::English, "0.00E-00", 12345, "1.23E04"},
    {"scientific_minus_form_negative_exponent", Region::English, "0.00e-0", 0.0125, "1.25e-2"},
    {"scientific_optional_decimals", Region::English, "0.###E+0", 1500, "1.5E+3"},
    {"scientific_two_integer_digits", Region::English, "00.0E+0", 12345, "12.3E+3"},
    {"scientific_zero", Region::English, "0.00E+00", 0, "0.00E+00"},
    {"scientific_large", Region::Spanish, "0.00E+00", 1e20, "1,00E+20"},
    // Sections: positive; negative (without its sign); zero.
    {"sections_positive", Region::English, "0.00;(0.00);'cero'", 5, "5.00"},
    {"sections_negative", Region::English, "0.00;(0.00);'cero'", -5, "(5.00)"},
    {"sections_zero", Region::English, "0.00;(0.00);'cero'", 0, "cero"},
    {"sections_rounds_to_zero_negative", Region::English, "0.00;(0.00);'cero'", -0.004, "cero"},
    {"sections_rounds_to_zero_positive", Region::English, "0.00;(0.00);'cero'", 0.004, "cero"},
    {"sections_half_cent_is_not_zero", Region::English, "0.00;(0.00);'cero'", -0.005, "(0.01)"},
    {"sections_empty_negative", Region::English, "0.00;;'cero'", -5, "-5.00"},
    {"sections_quoted_semicolon", Region::English, "0' ; '0;-0", 12, "1 ; 2"},
    // Outside the range of the fixed patterns and the empty pattern: the general format.
    {"large_value_general", Region::English, "0.00", 1e20, "1E20"},
    {"limit_value_general", Region::English, "#,##0", 1e18, "1E18"},
    {"below_limit_fixed", Region::English, "0", 1e17, "100000000000000000"},
    {"tiny_value_zero", Region::English, "0.00", 1e-20, "0.00"},
    {"empty_pattern", Region::Spanish, "", 1234.5, "1234,5"},
    {"nan", Region::English, "0.00", std::numeric_limits<long double>::quiet_NaN(), "NAN"},
    {"infinity", Region::English, "0.00", std::numeric_limits<long double>::infinity(), "INF"},
    {"minus_infinity", Region::English, "0.00", -std::numeric_limits<long double>::infinity(),
     "-INF"},
};

// FloatToStrTest is a separate fixture although the row type is the same: GoogleTest runs each
// TEST_P of a fixture on every table instantiated for it, so sharing one would mix both tables.
class FormatFloatTest : public testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTest, WritesThePattern)
{
    const FloatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value, settingsOf(c.region)),
              QString::fromUtf8(c.expected));
}

// Names need to be unique within one table only; "scientific_small" appears in both without a
// clash because the fixtures differ.
INSTANTIATE_TEST_SUITE_P(Patterns, FormatFloatTest, testing::ValuesIn(kFormatFloat),
                         [](const auto& info) { return std::string(info.param.name); });

// A negative value that rounds to zero is a zero: "-0.00" would show a sign for nothing.
TEST(FormatFloat, NegativeValueRoundingToZeroHasNoSign)
{
    const TFormatSettings english = TFormatSettings::English();
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), -0.004L, english), QStringLiteral("0.00"));
    // With two sections there is none for zero, so the rounded value goes to the first section and
    // gets no parentheses.
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00;(0.00)"), -0.004L, english), QStringLiteral("0.00"));
    // Negative zero compares equal to 0 but has its sign bit set, so a sign taken from that bit
    // would print "-0".
    EXPECT_EQ(FormatFloat(QStringLiteral("0"), -0.0L, english), QStringLiteral("0"));
}

// The value is first rounded to 15 significant digits, which turns 0.1 + 0.2 into 0.3. Plain
// notation then holds up to 15 integer digits, and the count is taken after rounding:
// 999999999999999.9 becomes 1000000000000000, sixteen digits, and is written 1E15. At the small
// end 0.00001 is still plain and 0.000001 becomes 1E-6. The exponent has no plus sign and no
// padding, and the mantissa uses the decimal separator of the settings, as in 1,5E20.
const FloatCase kFloatToStr[] = {
    {"plain", Region::English, "", 1234.5, "1234.5"},
    {"plain_spanish", Region::Spanish, "", 1234.5, "1234,5"},
    {"binary_noise_dropped", Region::English, "", 0.1 + 0.2, "0.3"},
    {"whole", Region::English, "", 3, "3"},
    {"trailing_zeros_of_whole", Region::English, "", 100, "100"},
    {"fifteen_integer_digits", Region::English, "", 999999999999999.0L, "999999999999999"},
    {"sixteen_integer_digits", Region::English, "", 1e15, "1E15"},
    {"rounds_up_to_sixteen_digits", Region::English, "", 999999999999999.9L, "1E15"},
    {"scientific_large", Region::English, "", 1e16, "1E16"},
    {"scientific_mantissa", Region::Spanish, "", 1.5e20, "1,5E20"},
    {"fifteen_significant", Region::English, "", 123456789012345678.0L, "1.23456789012346E17"},
    {"smallest_plain", Region::English, "", 0.00001, "0.00001"},
    {"scientific_small", Region::English, "", 0.000001, "1E-6"},
    {"scientific_small_negative", Region::English, "", -2.5e-7, "-2.5E-7"},
    {"negative_zero", Region::English, "", -0.0L, "0"},
    {"zero", Region::English, "", 0, "0"},
    {"one_third", Region::English, "", 1.0 / 3, "0.333333333333333"},
    {"two_thirds_rounded", Region::English, "", 2.0 / 3, "0.666666666666667"},
    {"negative", Region::English, "", -12.75, "-12.75"},
};

class FloatToStrTest : public testing::TestWithParam<FloatCase> {};

// Each row passes its settings explicitly, so the expected separator does not depend on the locale
// of the host.
TEST_P(FloatToStrTest, WritesTheGeneralFormat)
{
    const FloatCase& c = GetParam();
    EXPECT_EQ(FloatToStr(c.value, settingsOf(c.region)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Values, FloatToStrTest, testing::ValuesIn(kFloatToStr),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
