// SPDX-License-Identifier: Apache-2.0
#include "platform/Exceptions.h"
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSize>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Key stored in the table rows in place of a whole TFormatSettings. Each parameterised test turns
// it into settings with settingsFor when it runs. Rows whose source is a plain number name one
// too, because the conversion under test is still called with explicit settings.
enum class Locale { Spanish, English };

// Whatever isn't Spanish falls through to English, so a third enumerator would silently run with
// English settings until this gets a branch for it.
TFormatSettings settingsFor(Locale locale)
{
    return locale == Locale::Spanish ? TFormatSettings::ColombianSpanish() : TFormatSettings::English();
}

// Decodes the bytes as UTF-8 explicitly, which non-ASCII rows such as " ñ€ " depend on. The result
// is a text variant, so number and date rows built with it exercise parsing.
Variant text(const char* utf8) { return Variant(QString::fromUtf8(utf8)); }

// ---- numeric conversions ---------------------------------------------------------------

struct NumberCase {
    // Becomes the last part of the test name through the lambda at the instantiation. GoogleTest
    // accepts just ASCII letters, digits and underscores there, and two rows of one table must not
    // share a name.
    const char* name;
    Variant value;
    Locale locale;
    std::optional<double> toDouble;   // nullopt: raises EVariantTypeCastError
    std::optional<int> toInt;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// NumberCase. Without it, a failing row would be printed as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

// Fractions go to int by rounding half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, and
// text follows the same rule once parsed. Currency is given in ten-thousandths, so 12345 means
// 1.2345. An Empty variant counts as 0, while Null, empty text and arrays raise. The decimal mark
// must match the locale: "1234.5" under Spanish raises instead of being read as some other number.
const NumberCase kNumbers[] = {
    {"empty_is_zero", Variant(), Locale::Spanish, 0.0, 0},
    {"null_raises", Variant::Null(), Locale::Spanish, std::nullopt, std::nullopt},
    {"smallint", Variant(int16_t(-32768)), Locale::Spanish, -32768.0, -32768},
    {"shortint", Variant(int8_t(-5)), Locale::Spanish, -5.0, -5},
    {"byte", Variant(uint8_t(255)), Locale::Spanish, 255.0, 255},
    {"word", Variant(uint16_t(65535)), Locale::Spanish, 65535.0, 65535},
    {"integer", Variant(42), Locale::Spanish, 42.0, 42},
    {"longword", Variant(4000000000u), Locale::Spanish, 4e9, std::nullopt /* overflow */},
    {"int64_small", Variant(7LL), Locale::Spanish, 7.0, 7},
    {"uint64_small", Variant(9ULL), Locale::Spanish, 9.0, 9},
    {"single_quarter", Variant(2.25f), Locale::Spanish, 2.25, 2},
    {"double_half_to_even_down", Variant(2.5), Locale::Spanish, 2.5, 2},
    {"double_half_to_even_up", Variant(3.5), Locale::Spanish, 3.5, 4},
    {"double_negative_half", Variant(-2.5), Locale::Spanish, -2.5, -2},
    {"currency", Variant::fromCurrencyScaled(12345), Locale::Spanish, 1.2345, 1},
    {"date_noon", Variant::fromDate(45322.5), Locale::Spanish, 45322.5, 45322},
    {"boolean_true_is_minus_one", Variant(true), Locale::Spanish, -1.0, -1},
    {"boolean_false", Variant(false), Locale::Spanish, 0.0, 0},
    {"text_integer", text("15"), Locale::Spanish, 15.0, 15},
    {"text_blanks_around", text(" 15 "), Locale::Spanish, 15.0, 15},
    {"text_spanish_decimal", text("1234,5"), Locale::Spanish, 1234.5, 1234},
    {"text_english_decimal", text("1234.5"), Locale::English, 1234.5, 1234},
    {"text_english_decimal_under_spanish", text("1234.5"), Locale::Spanish, std::nullopt, std::nullopt},
    {"text_spanish_decimal_under_english", text("2,5"), Locale::English, std::nullopt, std::nullopt},
    {"text_half_to_even", text("2,5"), Locale::Spanish, 2.5, 2},
    {"text_not_a_number", text("abc"), Locale::Spanish, std::nullopt, std::nullopt},
    {"text_empty", text(""), Locale::Spanish, std::nullopt, std::nullopt},
    {"array_raises", VarArrayOf({1, 2}), Locale::Spanish, std::nullopt, std::nullopt},
};

class VariantNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(VariantNumber, ToDouble)
{
    const NumberCase& c = GetParam();
    const TFormatSettings s = settingsFor(c.locale);
    // Tests whether an expectation is present, not its value, so a row expecting 0.0 still takes
    // the comparison branch.
    if (c.toDouble)
        EXPECT_DOUBLE_EQ(c.value.toDouble(s), *c.toDouble);
    else
        EXPECT_THROW(c.value.toDouble(s), EVariantTypeCastError);
}

TEST_P(VariantNumber, ToInt)
{
    const NumberCase& c = GetParam();
    const TFormatSettings s = settingsFor(c.locale);
    // EXPECT_THROW also accepts derived classes, so the base class here covers both a failed cast
    // such as "abc" and a number that doesn't fit.
    if (c.toInt)
        EXPECT_EQ(c.value.toInt(s), *c.toInt);
    else
        EXPECT_THROW(c.value.toInt(s), EVariantError);   // cast errors and overflow
}

// Gives names such as Kinds/VariantNumber.ToInt/longword, which lets a single row be picked with a
// test filter.
INSTANTIATE_TEST_SUITE_P(Kinds, VariantNumber, testing::ValuesIn(kNumbers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Variant, LongDoubleKeepsExtendedPrecisionOfText)
{
    // Compared exactly, with no tolerance. Where long double is wider than double, parsing the
    // text through a double would yield a different value and fail; where the two types have the
    // same width, the check can't tell them apart.
    const long double expected = 0.1L;
    EXPECT_EQ(text("0.1").toLongDouble(TFormatSettings::English()), expected);
    EXPECT_EQ(Variant::fromCurrencyScaled(1).toLongDouble(), 1.0L / 10000.0L);
}

TEST(Variant, Int64BeyondIntegerRangeOverflows)
{
    // 2^40 is 1099511627776: well inside int64_t but beyond a 32-bit int, so the same value must
    // convert one way and raise the other.
    const Variant big(int64_t(1) << 40);
    EXPECT_EQ(big.toInt64(), int64_t(1) << 40);
    EXPECT_THROW(big.toInt(), EVariantError);
    // 2^64 - 1 is above the int64_t maximum of 2^63 - 1. It must raise rather than wrap to -1.
    EXPECT_THROW(Variant(18446744073709551615ULL).toInt64(), EVariantError);
    EXPECT_THROW(Variant(1e300).toInt64(), EVariantError);
}

TEST(Variant, CurrencyRoundsToFourDecimalsHalfToEven)
{
    EXPECT_EQ(Variant::fromCurrency(1.23455L).toCurrencyScaled(), 12346);   // not exact in binary
    // Scaling by 10000 turns this into 0.5, a tie that goes to the even 0. The next line scales to
    // 1.5, a tie that goes to 2. Rounding halves upwards would give 1 here.
    EXPECT_EQ(Variant::fromCurrency(0.00005L).toCurrencyScaled(), 0);
    EXPECT_EQ(Variant::fromCurrency(0.00015L).toCurrencyScaled(), 2);
    EXPECT_EQ(Variant(2.5).toCurrencyScaled(), 25000);
    // 1e16 times 10000 is 1e20, past the int64_t maximum of about 9.22e18 that holds the scaled
    // amount.
    EXPECT_THROW(Variant::fromCurrency(1e16L), EVariantError);
}

// ---- text conversions ------------------------------------------------------------------

struct TextCase {
    const char* name;
    Variant value;
    Locale locale;
    // nullopt expects EVariantTypeCastError, whereas a present QString() expects a successful
    // conversion to empty text. The "empty" and "null_raises" rows differ in exactly this.
    std::optional<QString> expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Currency text drops trailing zeros, so 15000 scaled gives "1.5" and 20000 gives "2". The
// currency_max, int64 and uint64 rows carry 19 or 20 digits, more than a double can hold, so they
// fail if the text is made by way of a double. A date with no fraction prints without a time; in
// 45351.75 the .75 is 18 hours. Booleans print as words in both directions of truth, although
// their numeric value is -1 or 0.
const TextCase kTexts[] = {
    {"empty", Variant(), Locale::Spanish, QString()},
    {"null_raises", Variant::Null(), Locale::Spanish, std::nullopt},
    {"integer_negative", Variant(-42), Locale::Spanish, QStringLiteral("-42")},
    {"int64_beyond_15_digits", Variant(1234567890123456789LL), Locale::Spanish,
     QStringLiteral("1234567890123456789")},
    {"uint64_max", Variant(18446744073709551615ULL), Locale::Spanish, QStringLiteral("18446744073709551615")},
    {"double_spanish", Variant(1234.5), Locale::Spanish, QStringLiteral("1234,5")},
    {"double_english", Variant(1234.5), Locale::English, QStringLiteral("1234.5")},
    {"double_whole", Variant(3.0), Locale::Spanish, QStringLiteral("3")},
    {"currency_spanish", Variant::fromCurrencyScaled(-12345), Locale::Spanish, QStringLiteral("-1,2345")},
    {"currency_trailing_zeros", Variant::fromCurrencyScaled(15000), Locale::English, QStringLiteral("1.5")},
    {"currency_whole", Variant::fromCurrencyScaled(20000), Locale::English, QStringLiteral("2")},
    {"currency_max", Variant::fromCurrencyScaled(INT64_MAX), Locale::English,
     QStringLiteral("922337203685477.5807")},
    {"date_only_spanish", Variant::fromDate(45322), Locale::Spanish, QStringLiteral("31/01/2024")},
    {"date_only_english", Variant::fromDate(45322), Locale::English, QStringLiteral("1/31/2024")},
    {"date_and_time_spanish", Variant::fromDate(45351.75), Locale::Spanish,
     QStringLiteral("29/02/2024 18:00:00")},
    {"boolean_true", Variant(true), Locale::Spanish, QStringLiteral("True")},
    {"boolean_false", Variant(false), Locale::Spanish, QStringLiteral("False")},
    {"text_verbatim", text(" ñ€ "), Locale::Spanish, QString::fromUtf8(" ñ€ ")},
    {"array_raises", VarArrayOf({1}), Locale::Spanish, std::nullopt},
};

class VariantText : public testing::TestWithParam<TextCase> {};

TEST_P(VariantText, ToString)
{
    const TextCase& c = GetParam();
    const TFormatSettings s = settingsFor(c.locale);
    // QString's == treats a null string and an empty one as equal, so the "empty" row doesn't pin
    // down which of the two comes back.
    if (c.expected)
        EXPECT_EQ(c.value.toString(s), *c.expected);
    else
        EXPECT_THROW(c.value.toString(s), EVariantTypeCastError);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VariantText, testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Variant, VarToStrGivesEmptyTextForNull)
{
    // Null is the case where VarToStr parts from toString, which raises for it. VarToStrDef puts
    // the caller's default in its place.
    EXPECT_EQ(VarToStr(Variant::Null()), QString());
    EXPECT_EQ(VarToStrDef(Variant::Null(), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(VarToStr(Variant(7)), QStringLiteral("7"));
}

// ---- dates -----------------------------------------------------------------------------

struct DateCase {
    const char* name;
    Variant value;
    Locale locale;
    // Whole part counts days and the fraction is the share of a day, so 0.5 is noon. nullopt
    // expects EVariantTypeCastError.
    std::optional<double> expected;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

// Day 45322 is 31 January 2024, and 29 days later 45351 is the leap day. Field order comes from
// the locale: "31/01/2024" under English would need month 31, so it raises instead of swapping the
// fields. A time alone lands on day zero, making "12:00" equal 0.5. Impossible dates and hours
// raise rather than roll over into the next month or day.
const DateCase kDates[] = {
    {"empty_is_day_zero", Variant(), Locale::Spanish, 0.0},
    {"null_raises", Variant::Null(), Locale::Spanish, std::nullopt},
    {"double_is_day_count", Variant(45322.25), Locale::Spanish, 45322.25},
    {"integer_is_day_count", Variant(45322), Locale::Spanish, 45322.0},
    {"text_spanish_month_end", text("31/01/2024"), Locale::Spanish, 45322.0},
    {"text_english_month_end", text("1/31/2024"), Locale::English, 45322.0},
    {"text_spanish_order_under_english", text("31/01/2024"), Locale::English, std::nullopt},
    {"text_leap_day_with_time", text("29/02/2024 18:00:00"), Locale::Spanish, 45351.75},
    {"text_with_short_time", text("29/02/2024 06:30"), Locale::Spanish, 45351.0 + 6.5 / 24},
    {"text_pm_mark", text("2/29/2024 6:00 PM"), Locale::English, 45351.75},
    {"text_spanish_pm_mark", text("29/02/2024 6:00 p. m."), Locale::Spanish, 45351.75},
    {"text_time_only", text("12:00"), Locale::Spanish, 0.5},
    {"text_not_leap_year", text("29/02/2023"), Locale::Spanish, std::nullopt},
    {"text_bad_time", text("31/01/2024 25:00"), Locale::Spanish, std::nullopt},
    {"text_abc", text("abc"), Locale::Spanish, std::nullopt},
};

class VariantDate : public testing::TestWithParam<DateCase> {};

TEST_P(VariantDate, ToDateTime)
{
    const DateCase& c = GetParam();
    const TFormatSettings s = settingsFor(c.locale);
    // The tolerance of 1e-9 days is under a tenth of a millisecond. It is needed because a
    // fraction such as 6.5 / 24 for 06:30 has no exact binary form.
    if (c.expected)
        EXPECT_NEAR(c.value.toDateTime(s), *c.expected, 1e-9);
    else
        EXPECT_THROW(c.value.toDateTime(s), EVariantTypeCastError);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VariantDate, testing::ValuesIn(kDates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Variant, DateTextRoundTripsThroughToString)
{
    const TFormatSettings s = TFormatSettings::ColombianSpanish();
    const Variant date = Variant::fromDate(45351.75);
    // Writing and reading must share the same settings, or the day and month could be taken in the
    // wrong order. The value falls on a whole second, 18:00:00, so the text loses nothing and a
    // near-exact comparison holds.
    EXPECT_DOUBLE_EQ(Variant(date.toString(s)).toDateTime(s), 45351.75);
}

// ---- booleans --------------------------------------------------------------------------

TEST(Variant, ToBool)
{
    // Empty is false, while Null at the end of this test raises, so the two can't be used
    // interchangeably as conditions.
    EXPECT_FALSE(Variant().toBool());
    EXPECT_TRUE(Variant(2).toBool());
    EXPECT_FALSE(Variant(0.0).toBool());
    // Text is accepted in two forms: the words true and false in any of the letter cases shown, or
    // a number, where nonzero means true. Other text such as "yes" raises.
    EXPECT_TRUE(text("true").toBool());
    EXPECT_FALSE(text("FALSE").toBool());
    EXPECT_TRUE(text("-1").toBool());
    EXPECT_FALSE(text("0").toBool());
    EXPECT_THROW(text("yes").toBool(), EVariantTypeCastError);
    EXPECT_THROW(Variant::Null().toBool(), EVariantTypeCastError);
}

// ---- messages and type codes -----------------------------------------------------------

struct MessageCase {
    const char* name;
    Variant value;
    // Runs one conversion and drops its result, since the row is about the exception. The lambdas
    // pass no settings, so the default arguments apply.
    std::function<void(const Variant&)> convert;
    const char* message;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

// The source name comes from the variant's kind and the target name from the conversion called.
// The target isn't always the C++ type: toInt reports Int64 and toDateTime reports Date.
const MessageCase kMessages[] = {
    {"null_to_double", Variant::Null(), [](const Variant& v) { v.toDouble(); },
     "Could not convert variant of type (Null) into type (Double)"},
    {"null_to_string", Variant::Null(), [](const Variant& v) { v.toString(); },
     "Could not convert variant of type (Null) into type (UnicodeString)"},
    {"text_to_date", text("abc"), [](const Variant& v) { v.toDateTime(); },
     "Could not convert variant of type (UnicodeString) into type (Date)"},
    {"text_to_int", text("abc"), [](const Variant& v) { v.toInt(); },
     "Could not convert variant of type (UnicodeString) into type (Int64)"},
    {"array_to_double", VarArrayOf({1}), [](const Variant& v) { v.toDouble(); },
     "Could not convert variant of type (Array Variant) into type (Double)"},
    {"null_to_boolean", Variant::Null(), [](const Variant& v) { v.toBool(); },
     "Could not convert variant of type (Null) into type (Boolean)"},
};

class VariantMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(VariantMessage, UsesPlatformText)
{
    const MessageCase& c = GetParam();
    // A plain try block is used because the message has to be read from the exception. If nothing
    // is thrown, FAIL ends the test; an exception of another type escapes the handler, and
    // GoogleTest reports it as a failure.
    try {
        c.convert(c.value);
        FAIL() << "no exception";
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
    }
}

INSTANTIATE_TEST_SUITE_P(Casts, VariantMessage, testing::ValuesIn(kMessages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Variant, TypeCodes)
{
    EXPECT_EQ(VarType(Variant()), varEmpty);
    EXPECT_EQ(VarType(Variant::Null()), varNull);
    EXPECT_EQ(VarType(Variant(int16_t(1))), varSmallint);
    EXPECT_EQ(VarType(Variant(1)), varInteger);
    EXPECT_EQ(VarType(Variant(int64_t(1))), varInt64);
    EXPECT_EQ(VarType(Variant(1.0f)), varSingle);
    EXPECT_EQ(VarType(Variant::fromDate(1)), varDate);
    EXPECT_EQ(VarType(Variant::fromCurrencyScaled(1)), varCurrency);
    // Guards the string literal case: without a constructor taking const char*, overload
    // resolution would prefer the built-in pointer-to-bool conversion over one through QString.
    EXPECT_EQ(VarType(Variant("a")), varUString);
    EXPECT_EQ(VarType(Variant(true)), varBoolean);
    const Variant array = VarArrayOf({1, "a"});
    // varArray is a flag combined with the element type, so comparing the code with varVariant
    // alone fails for an array. Masking with varTypeMask, as below, recovers the element type.
    EXPECT_EQ(VarType(array), varArray | varVariant);
    EXPECT_EQ(VarType(array) & varTypeMask, varVariant);
    EXPECT_TRUE(VarIsNull(Variant::Null()));
    EXPECT_FALSE(VarIsNull(Variant()));
    EXPECT_TRUE(VarIsEmpty(Variant()));
    // Clear covers Empty but not Null, as the next line shows. Code that must treat both as
    // missing needs VarIsNull as well.
    EXPECT_TRUE(VarIsClear(Variant()));
    EXPECT_FALSE(VarIsClear(Variant::Null()));
}

TEST(Variant, AsTypeConvertsAndChecksRange)
{
    const TFormatSettings s = TFormatSettings::ColombianSpanish();
    EXPECT_EQ(VarType(VarAsType(text("15"), varInteger, s)), varInteger);
    EXPECT_EQ(VarAsType(text("15"), varInteger, s).toInt(), 15);
    // The settings matter in the inner call, which turns 2.5 into the text "2,5"; the outer
    // toString then returns text that is already formatted.
    EXPECT_EQ(VarAsType(Variant(2.5), varUString, s).toString(s), QStringLiteral("2,5"));
    EXPECT_EQ(VarType(VarAsType(text("31/01/2024"), varDate, s)), varDate);
    // Narrowing is checked at both ends: 40000 is above the smallint maximum of 32767, and -1
    // below the byte minimum of 0. Neither wraps.
    EXPECT_THROW(VarAsType(Variant(40000), varSmallint, s), EVariantError);
    EXPECT_THROW(VarAsType(Variant(-1), varByte, s), EVariantError);
    // Asking for varNull discards the value and succeeds, so no range or parse rule applies to it.
    EXPECT_TRUE(VarIsNull(VarAsType(Variant(1), varNull, s)));
}

TEST(Variant, ArrayElements)
{
    Variant array = VarArrayOf({10, "A", Variant::Null()});
    EXPECT_EQ(VarArrayLowBound(array), 0);
    // The upper bound is the last valid index, not the count: three elements give 2, and index 3
    // raises just as -1 does.
    EXPECT_EQ(VarArrayHighBound(array), 2);
    EXPECT_EQ(array.element(0).toInt(), 10);
    // Storing an element replaces its kind along with its value, so the slot that held text is now
    // a double rather than "2,5" as text.
    array.setElement(1, Variant(2.5));
    EXPECT_EQ(VarType(array.element(1)), varDouble);
    EXPECT_THROW(array.element(3), EVariantError);
    EXPECT_THROW(array.element(-1), EVariantError);
    // A scalar raises here instead of reporting a count of 0 or 1, so callers must know they hold
    // an array before asking.
    EXPECT_THROW(Variant(1).arrayCount(), EVariantError);
    const Variant copy = array;
    array.setElement(0, Variant(11));
    EXPECT_EQ(copy.element(0).toInt(), 10);   // copies are independent
}

// ---- equality and order ----------------------------------------------------------------

struct EqualCase {
    const char* name;
    Variant a;
    Variant b;
    bool equal;
};

void PrintTo(const EqualCase& c, std::ostream* os) { *os << c.name; }

// Null equals just Null, while Empty also equals 0 and empty text. A number against text compares
// by value if the text parses, and is simply unequal if it doesn't. Two texts compare as text, so
// "10" differs from "10,0". The single 0.1f keeps its own rounding when widened, hence differs
// from 0.1. INT64_MAX and INT64_MAX - 1 both round to 2^63 as doubles, so integers must not be
// compared that way.
const EqualCase kEquals[] = {
    {"null_null", Variant::Null(), Variant::Null(), true},
    {"empty_empty", Variant(), Variant(), true},
    {"null_empty", Variant::Null(), Variant(), false},
    {"null_zero", Variant::Null(), Variant(0), false},
    {"empty_zero", Variant(), Variant(0), true},
    {"empty_empty_text", Variant(), text(""), true},
    {"integer_double", Variant(10), Variant(10.0), true},
    {"smallint_int64", Variant(int16_t(-3)), Variant(int64_t(-3)), true},
    {"byte_word", Variant(uint8_t(200)), Variant(uint16_t(200)), true},
    {"single_double_exact", Variant(0.5f), Variant(0.5), true},
    {"single_double_inexact", Variant(0.1f), Variant(0.1), false},
    {"currency_double", Variant::fromCurrencyScaled(25000), Variant(2.5), true},
    {"currency_tenth_double_tenth", Variant::fromCurrencyScaled(1000), Variant(0.1), true},
    {"currency_tenth_text_tenth", Variant::fromCurrencyScaled(1000), text("0,1"), true},
    {"currency_integer_exact", Variant::fromCurrencyScaled(30000), Variant(3), true},
    {"qchar_text", Variant(QChar(u'A')), text("A"), true},
    {"date_double", Variant::fromDate(45322), Variant(45322.0), true},
    {"integer_numeric_text", Variant(10), text("10"), true},
    {"integer_numeric_text_blanks", Variant(10), text(" 10 "), true},
    {"double_spanish_text", Variant(2.5), text("2,5"), true},
    {"integer_other_text", Variant(10), text("11"), false},
    {"integer_non_numeric_text", Variant(10), text("A"), false},
    {"text_exact", text("A"), text("A"), true},
    {"text_case_differs", text("A"), text("a"), false},
    {"text_numbers_compare_as_text", text("10"), text("10,0"), false},
    {"date_date_text", Variant::fromDate(45322), text("31/01/2024"), true},
    {"boolean_minus_one", Variant(true), Variant(-1), true},
    {"boolean_text", Variant(true), text("True"), true},
    {"uint64_max_not_int64_max", Variant(18446744073709551615ULL), Variant(INT64_MAX), false},
    {"int64_adjacent", Variant(INT64_MAX), Variant(INT64_MAX - 1), false},
    {"arrays_equal", VarArrayOf({1, "A"}), VarArrayOf({1.0, "A"}), true},
    {"arrays_differ", VarArrayOf({1, "A"}), VarArrayOf({1, "B"}), false},
    {"arrays_length", VarArrayOf({1}), VarArrayOf({1, 1}), false},
    {"array_scalar", VarArrayOf({1}), Variant(1), false},
};

class VariantEquality : public testing::TestWithParam<EqualCase> {};

TEST_P(VariantEquality, IsSymmetric)
{
    const EqualCase& c = GetParam();
    // The Spanish settings are part of the expectations: rows such as "2,5" and "31/01/2024" rely
    // on them. Each pair is checked again with its operands swapped, which catches a rule that
    // looks at the kind on one side alone.
    EXPECT_EQ(Variant::Equals(c.a, c.b, TFormatSettings::ColombianSpanish()), c.equal);
    EXPECT_EQ(Variant::Equals(c.b, c.a, TFormatSettings::ColombianSpanish()), c.equal);
}

INSTANTIATE_TEST_SUITE_P(Rows, VariantEquality, testing::ValuesIn(kEquals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Variant, OrderComparesNumbersAcrossKinds)
{
    EXPECT_TRUE(Variant(1) < Variant(1.5));
    EXPECT_TRUE(Variant(5) >= Variant(int16_t(5)));
    EXPECT_TRUE(Variant(10) > text("9"));   // numeric, not textual, order
    EXPECT_TRUE(text("10") < text("9"));    // both text: textual order
    // Null sorts below even a negative number, so it must not be ordered as if it were 0.
    EXPECT_TRUE(Variant::Null() < Variant(-1000));
    EXPECT_FALSE(Variant::Null() < Variant::Null());
    EXPECT_TRUE(Variant::Null() <= Variant::Null());
    // Ordering raises on text that isn't a number, where Equals just answers false for such a
    // pair. The cast to void marks the unused result as intended.
    EXPECT_THROW((void)(Variant(1) < text("abc")), EVariantTypeCastError);
    EXPECT_THROW((void)(VarArrayOf({1}) < Variant(1)), EVariantError);
}

// ---- Qt interchange --------------------------------------------------------------------

TEST(Variant, ToQVariantAndBack)
{
    // Empty is left out on purpose of the round trip: it becomes an invalid QVariant, which reads
    // back as Null.
    const Variant values[] = {Variant(int16_t(-7)), Variant(int8_t(-8)), Variant(uint8_t(9)),
                              Variant(uint16_t(10)), Variant(11), Variant(12u), Variant(13LL),
                              Variant(14ULL), Variant(1.5f), Variant(2.5), Variant(true),
                              text("ñ"), Variant::fromDate(45351.75), Variant::Null(),
                              VarArrayOf({1, "a"})};
    for (const Variant& v : values) {
        const Variant back = Variant::fromQVariant(v.toQVariant());
        // The kind needs its own check because == matches across kinds, as with 10 and 10.0.
        // Equality alone would accept an integer that came back as a double.
        EXPECT_EQ(VarType(back), VarType(v)) << VarTypeAsText(VarType(v)).toStdString();
        EXPECT_TRUE(back == v) << VarTypeAsText(VarType(v)).toStdString();
    }
}

TEST(Variant, FromQVariantMapsQtKinds)
{
    EXPECT_TRUE(VarIsNull(Variant::fromQVariant(QVariant())));
    // A QVariant can carry a type and still hold no value. Such an int or QString maps to Null,
    // not to 0 or empty text.
    EXPECT_TRUE(VarIsNull(Variant::fromQVariant(QVariant(QMetaType::fromType<int>()))));
    EXPECT_TRUE(VarIsNull(Variant::fromQVariant(QVariant(QMetaType::fromType<QString>()))));
    const Variant date = Variant::fromQVariant(QVariant(QDateTime(QDate(2024, 2, 29), QTime(18, 0))));
    EXPECT_EQ(VarType(date), varDate);
    EXPECT_DOUBLE_EQ(date.toDateTime(), 45351.75);
    EXPECT_DOUBLE_EQ(Variant::fromQVariant(QVariant(QDate(2024, 1, 31))).toDateTime(), 45322.0);
    EXPECT_EQ(VarType(Variant::fromQVariant(QVariant(QStringLiteral("x")))), varUString);
    EXPECT_DOUBLE_EQ(Variant::fromCurrencyScaled(12345).toQVariant().toDouble(), 1.2345);
    EXPECT_TRUE(Variant::Null().toQVariant().isNull());
    // The two missing states stay apart on the Qt side by validity: Empty gives an invalid
    // QVariant.
    EXPECT_FALSE(Variant().toQVariant().isValid());
    // A Qt type with no matching variant kind raises rather than turning into Null, so unsupported
    // data can't pass for a missing value.
    EXPECT_THROW(Variant::fromQVariant(QVariant(QSize(1, 2))), EVariantTypeCastError);
}

}  // namespace
