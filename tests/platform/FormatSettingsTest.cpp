// SPDX-License-Identifier: Apache-2.0
#include "platform/FormatSettings.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Turns Qt locale data into TFormatSettings and checks the result against known patterns,
// separators and names. One table of locales feeds a parameterized fixture twice: first the
// converted fields are compared one by one, then a leap day is written and read back with the same
// settings. The remaining tests sweep the locales Qt knows, resolve locale names, trace afternoon
// times through the 12-hour markers, and pin the fixed Spanish and English settings. Expected
// month names, markers and separators follow the locale data of the linked Qt, so a row can change
// with it.
struct LocaleCase {
    const char* name;
    const char* locale;
    char16_t decimal, thousands, dateSeparator;
    const char* shortDate;
    const char* longTime;
    const char* januaryLong;
    const char* sundayLong;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LocaleCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

// In these patterns m is the month and n the minute, so "h:nn:ss" never mixes the two. A doubled
// letter pads: 5 January is 5/01/yyyy under "d/mm/yyyy" but 1/5/yyyy under "m/d/yyyy". The Arabic
// separators lie outside ASCII and need char16_t literals.
const LocaleCase kLocales[] = {
    {"colombia", "es_CO", ',', '.', '/', "d/mm/yyyy", "h:nn:ss ampm", "enero", "domingo"},
    {"united_states", "en_US", '.', ',', '/', "m/d/yyyy", "h:nn:ss ampm", "January", "Sunday"},
    {"germany", "de_DE", ',', '.', '.', "dd/mm/yyyy", "hh:nn:ss", "Januar", "Sonntag"},
    {"britain", "en_GB", '.', ',', '/', "dd/mm/yyyy", "hh:nn:ss", "January", "Sunday"},
    // Marker before the hour, native letters and a separator at the end of the date.
    {"korea", "ko_KR", '.', ',', '.', "yyyy/ m/ d/", "ampm h시 n분 s초", "1월", "일요일"},
    // Right-to-left marks in Qt's pattern are dropped.
    {"egypt", "ar_EG", u'\u066B', u'\u066C', '/', "d/m/yyyy", "h:nn:ss ampm", "يناير", "الأحد"},
};

class FromLocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(FromLocaleTest, TranslatesQtPatterns)
{
    const LocaleCase& c = GetParam();
    const TFormatSettings s = TFormatSettings::FromLocale(QLocale(QString::fromUtf8(c.locale)));
    EXPECT_EQ(s.DecimalSeparator, QChar(c.decimal));
    EXPECT_EQ(s.ThousandSeparator, QChar(c.thousands));
    EXPECT_EQ(s.DateSeparator, QChar(c.dateSeparator));
    // Expected for all rows, even the Korean one, whose long time pattern contains no colon.
    EXPECT_EQ(s.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(s.ShortDateFormat, QString::fromUtf8(c.shortDate));
    EXPECT_EQ(s.LongTimeFormat, QString::fromUtf8(c.longTime));
    // The size checks are fatal because front() on an empty list further down would be undefined
    // behaviour.
    ASSERT_EQ(s.LongMonthNames.size(), 12);
    ASSERT_EQ(s.ShortMonthNames.size(), 12);
    ASSERT_EQ(s.LongDayNames.size(), 7);
    ASSERT_EQ(s.ShortDayNames.size(), 7);
    EXPECT_EQ(s.LongMonthNames.front(), QString::fromUtf8(c.januaryLong));
    // Day lists start on Sunday, while Qt numbers Monday as 1 and Sunday as 7, so a straight copy
    // in Qt's order would put Monday here.
    EXPECT_EQ(s.LongDayNames.front(), QString::fromUtf8(c.sundayLong));
}

// A date written with a locale's short format reads back with the same settings.
TEST_P(FromLocaleTest, ShortDateRoundTrips)
{
    const TFormatSettings s =
        TFormatSettings::FromLocale(QLocale(QString::fromUtf8(GetParam().locale)));
    // 29 cannot be a month, so settings that swapped day and month between writing and reading
    // would not get this date back.
    const TDateTime leapDay = EncodeDate(2024, 2, 29);
    EXPECT_DOUBLE_EQ(StrToDate(DateToStr(leapDay, s), s), leapDay) << DateToStr(leapDay, s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, FromLocaleTest, testing::ValuesIn(kLocales),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's dates and the command's -f/-t go through the process settings, whatever the
// locale: a date they write must read back as the same day.
TEST(FromLocale, Regression_DateOfSomeLocalesDidNotReadBack)
{
    // 31 January has a day that cannot be a month, 29 February exists only in leap years, and 1
    // December would read back as 12 January if the two parts were swapped.
    const TDateTime fechas[] = {EncodeDate(2026, 1, 31), EncodeDate(2024, 2, 29),
                                EncodeDate(2026, 12, 1)};
    // Failures are gathered as "locale: text" and reported together, so one run shows all the
    // locales affected instead of stopping at the first.
    QStringList fallan;
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        const TFormatSettings s = TFormatSettings::FromLocale(locale);
        for (const TDateTime fecha : fechas) {
            TDateTime leida = 0;
            const QString texto = DateToStr(fecha, s);
            // The value is compared only once parsing has succeeded. Exact comparison is enough
            // because dates without a time are whole numbers.
            if (!TryStrToDate(texto, leida, s) || leida != fecha)
                fallan << locale.name() + QStringLiteral(": ") + texto;
        }
    }
    EXPECT_TRUE(fallan.isEmpty()) << fallan.size() << " " << fallan.join(QStringLiteral(", ")).toStdString();
}

TEST(LocaleNombrado, ReadsTheNamesOfTheEnvironmentAndTheConfiguration)
{
    struct Caso { const char* nombre; const char* esperado; };   // "" : names none
    // The codeset after the dot and the modifier after the at sign are dropped, and a dash is
    // accepted for the underscore. "zz_ZZ" has the right shape but names no known locale, so it
    // gives nothing, not a fallback.
    const Caso casos[] = {
        {"es_CO", "es_CO"}, {"es_CO.UTF-8", "es_CO"}, {"es-CO", "es_CO"}, {"de_DE@euro", "de_DE"},
        {"C", ""}, {"C.UTF-8", ""}, {"POSIX", ""}, {"", ""}, {"zz_ZZ", ""},
    };
    for (const Caso& c : casos) {
        const auto locale = LocaleNombrado(QString::fromUtf8(c.nombre));
        // No result is turned into an empty string so one comparison covers both outcomes.
        // Returning Qt's C locale for "POSIX" or "zz_ZZ" would fail here, since its name is "C".
        EXPECT_EQ(locale ? locale->name().toStdString() : std::string(), c.esperado) << c.nombre;
    }
}

TEST(FromLocale, MarkerBeforeTheHourMakesItTwelveHour)
{
    const TFormatSettings s = TFormatSettings::FromLocale(QLocale(QStringLiteral("ko_KR")));
    // The date supplies whole days and the time a fraction of a day: 14:05:09 is 50709 of 86400
    // seconds, about 0.587.
    const TDateTime afternoon = EncodeDate(2024, 1, 31) + EncodeTime(14, 5, 9, 0);
    // "tt" expands to the long time pattern, "ampm h시 n분 s초". The marker stands before the hour,
    // yet it must still turn 14 into 2; the single n and s leave 5 and 9 unpadded.
    EXPECT_EQ(FormatDateTime(QStringLiteral("tt"), afternoon, s),
              QLocale(QStringLiteral("ko_KR")).pmText() + QString::fromUtf8(" 2시 5분 9초"));
}

TEST(FromLocale, TwelveHourTimeUsesTheLocaleMarkers)
{
    const TFormatSettings s = TFormatSettings::FromLocale(QLocale(QStringLiteral("es_CO")));
    const TDateTime afternoon = EncodeDate(2024, 1, 31) + EncodeTime(14, 5, 9, 0);
    // With "h:nn:ss ampm" the same time gives 2, then 05 and 09 padded. The marker is taken from
    // QLocale because its exact dots and spaces belong to the locale data.
    EXPECT_EQ(FormatDateTime(QStringLiteral("tt"), afternoon, s),
              QStringLiteral("2:05:09 ") + QLocale(QStringLiteral("es_CO")).pmText());
}

TEST(FromLocale, CLocaleIsEnglish)
{
    const TFormatSettings c = TFormatSettings::FromLocale(QLocale::c());
    const TFormatSettings english = TFormatSettings::English();
    EXPECT_EQ(c.ShortDateFormat, english.ShortDateFormat);
    EXPECT_EQ(c.DecimalSeparator, english.DecimalSeparator);
    EXPECT_EQ(c.LongMonthNames, english.LongMonthNames);
}

TEST(FixedSettings, ColombianSpanishAndEnglish)
{
    const TFormatSettings es = TFormatSettings::ColombianSpanish();
    EXPECT_EQ(es.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(es.ThousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(es.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(es.LongTimeFormat, QStringLiteral("hh:nn:ss"));
    // Indexes start at 0, so 8 is the ninth month; likewise 3 is Wednesday in a list that begins
    // on Sunday.
    EXPECT_EQ(es.LongMonthNames.at(8), QStringLiteral("septiembre"));
    EXPECT_EQ(es.LongDayNames.at(3), QString::fromUtf8("miércoles"));
    const TFormatSettings en = TFormatSettings::English();
    EXPECT_EQ(en.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(en.ShortDateFormat, QStringLiteral("m/d/yyyy"));
    EXPECT_EQ(en.TimePMString, QStringLiteral("PM"));
    // Pointers let the loop visit both settings without copying them into the initializer list.
    for (const TFormatSettings* s : {&es, &en}) {
        EXPECT_EQ(s->ShortMonthNames.size(), 12);
        EXPECT_EQ(s->LongMonthNames.size(), 12);
        EXPECT_EQ(s->ShortDayNames.size(), 7);
        EXPECT_EQ(s->LongDayNames.size(), 7);
    }
}

TEST(FormatSettings, ProcessSettingsAreReadOnce)
{
    // Equal addresses show that both calls return a reference to one shared object, not a freshly
    // built one. The month count below holds whatever locale the process runs under.
    EXPECT_EQ(&FormatSettings(), &FormatSettings());
    EXPECT_EQ(FormatSettings().LongMonthNames.size(), 12);
}

}  // namespace
