// SPDX-License-Identifier: Apache-2.0
#include "library/UGnLibre.h"

#include "platform/DateTime.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Exercises the date and time arithmetic of TDtmGnLibre: dates built from out-of-range months,
// units added to dates under the plain and the commercial calendar, units added to times of day,
// and month and year limits. Tables of named cases feed parameterised tests, which call a static
// method with each row and compare the result with the expected value; input that must raise has
// tables or tests of its own. No case depends on another. The tables are built with the small
// helpers below, so a row can be read as a calendar date and a clock time.
TDateTime F(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

// Adding the time works for dates from 30 December 1899 on. Before that day a TDateTime is
// negative and its fraction still counts forward from midnight: 29 December 1899 at 06:00 is
// -1.25, while -1 + 0.25 would be -0.75, the 30th at 18:00. The cases before the origin are
// therefore written as plain numbers.
TDateTime FH(int y, int m, int d, int h, int n, int s = 0, int ms = 0)
{
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, ms);
}

// The value has no whole days, which is also the form SumaATiempo must return.
TDateTime H(int h, int n, int s = 0, int ms = 0)
{
    return EncodeTime(h, n, s, ms);
}

// --- EncodeDateC ------------------------------------------------------------------------------

struct CasoEncode {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* nombre;
    // Signed, because the tables pass month 0, negative months and negative days.
    int16_t ano, mes, dia;
    TDateTime esperado;
};

// Months outside 1 to 12 carry into the year first, and the day is then cut to the length of the
// month reached. Month 0 is December of the year before, so -13 of 2024 is November 2022. Month 14
// of 2023 is February 2024, and day 31 becomes 29 because the leap year is judged after the carry.
const CasoEncode casosEncode[] = {
    {"FebreroBisiestoDia31", 2024, 2, 31, F(2024, 2, 29)},
    {"FebreroBisiestoDia30", 2024, 2, 30, F(2024, 2, 29)},
    {"FebreroNoBisiestoDia30", 2023, 2, 30, F(2023, 2, 28)},
    {"FebreroNoBisiestoDia29", 2023, 2, 29, F(2023, 2, 28)},
    {"Abril31", 2024, 4, 31, F(2024, 4, 30)},
    {"Noviembre31", 2024, 11, 31, F(2024, 11, 30)},
    {"Mes13EsEneroSiguiente", 2024, 13, 5, F(2025, 1, 5)},
    {"Mes0EsDiciembreAnterior", 2024, 0, 5, F(2023, 12, 5)},
    {"MesMenos1EsNoviembreAnterior", 2024, -1, 5, F(2023, 11, 5)},
    {"MesMenos13", 2024, -13, 5, F(2022, 11, 5)},
    {"Mes25", 2024, 25, 5, F(2026, 1, 5)},
    {"Mes14FebreroClamp", 2023, 14, 31, F(2024, 2, 29)},
    {"Bisiesto1900No", 1900, 2, 31, F(1900, 2, 28)},
    {"Bisiesto2000Si", 2000, 2, 31, F(2000, 2, 29)},
    {"Bisiesto2100No", 2100, 2, 31, F(2100, 2, 28)},
    {"Ano1", 1, 1, 1, F(1, 1, 1)},
    {"Ano9999", 9999, 12, 31, F(9999, 12, 31)},
    {"Mes0DelAno2EsDiciembreDelAno1", 2, 0, 31, F(1, 12, 31)},
};

class EncodeDateCTest : public testing::TestWithParam<CasoEncode> {};

TEST_P(EncodeDateCTest, NormalizaMesYAjustaDia)
{
    const CasoEncode& c = GetParam();
    // Both sides are whole days, so exact equality is enough and a stray time fraction would fail
    // the case.
    EXPECT_EQ(TDtmGnLibre::EncodeDateC(c.ano, c.mes, c.dia), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, EncodeDateCTest, testing::ValuesIn(casosEncode),
                         [](const auto& info) { return std::string(info.param.nombre); });

struct CasoEncodeInvalido {
    const char* nombre;
    int16_t ano, mes, dia;
};

// The cut to the month's length applies to days up to 31; day 32, day 0 and negative days raise
// instead. The year is checked after the carry: month 13 of 9999 would fall in year 10000 and
// month 0 of year 1 in year 0, both outside the calendar.
const CasoEncodeInvalido casosEncodeInvalido[] = {
    {"Dia32", 2024, 5, 32},
    {"Dia0", 2024, 5, 0},
    {"DiaNegativo", 2024, 2, -1},
    {"Ano0", 0, 6, 1},
    {"Ano10000", 10000, 1, 1},
    {"Mes13DelAno9999", 9999, 13, 1},
    {"Mes0DelAno1", 1, 0, 1},
};

class EncodeDateCInvalidoTest : public testing::TestWithParam<CasoEncodeInvalido> {};

TEST_P(EncodeDateCInvalidoTest, LanzaErrorDeFecha)
{
    const CasoEncodeInvalido& c = GetParam();
    EXPECT_THROW(TDtmGnLibre::EncodeDateC(c.ano, c.mes, c.dia), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, EncodeDateCInvalidoTest, testing::ValuesIn(casosEncodeInvalido),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(EncodeDateC, MesExtremoNoDesborda)
{
    // 32767 months are 2730 years and 7 months.
    EXPECT_EQ(TDtmGnLibre::EncodeDateC(2000, 32767, 31), F(4730, 7, 31));
    // Counted from zero, month -32768 is -32769, which is -2731 years and 3 months: April of 5000
    // - 2731 = 2269. A 16-bit intermediate would overflow on the subtraction of 1.
    EXPECT_EQ(TDtmGnLibre::EncodeDateC(5000, -32768, 1), F(2269, 4, 1));
}

// --- SumaAFecha and SumaAFechaComerc ----------------------------------------------------------

struct CasoSuma {
    const char* nombre;
    // Negative amounts go back in time.
    int16_t cantidad;
    // D is days, S weeks, M months, and A or Y years, in either case.
    char unidad;
    TDateTime fecha;
    // When true, the date moves one day forward before the amount is added.
    bool ajuste;
    TDateTime esperado;
};

// Days and weeks keep the time of day, while months drop it. Months and years keep the day number
// and cut it to the month reached, so 29 February 2024 plus a year is 28 February 2025. The order
// of the adjustment shows in MesConAjusteDesdeFinDeMes: 30 January becomes the 31st and a month
// later is cut to 29 February, whereas adjusting last would give 1 March. The largest amount,
// 32767 months, is 2730 years and 7 months.
const CasoSuma casosSuma[] = {
    {"MesDesde31EneroBisiesto", 1, 'M', F(2024, 1, 31), false, F(2024, 2, 29)},
    {"MesDesde31EneroNoBisiesto", 1, 'M', F(2023, 1, 31), false, F(2023, 2, 28)},
    {"MesAtrasMinuscula", -1, 'm', F(2024, 3, 31), false, F(2024, 2, 29)},
    {"AnoDesde29Febrero", 1, 'A', F(2024, 2, 29), false, F(2025, 2, 28)},
    {"AnoConY", 4, 'y', F(2024, 2, 29), false, F(2028, 2, 29)},
    {"DiaConAjusteConservaHora", 1, 'D', FH(2024, 5, 10, 18, 0), true, FH(2024, 5, 12, 18, 0)},
    {"SemanasMinuscula", 2, 's', F(2024, 5, 10), false, F(2024, 5, 24)},
    {"SemanasAtras", -2, 'S', FH(2024, 5, 24, 8, 30), false, FH(2024, 5, 10, 8, 30)},
    {"DiasAtras", -31, 'd', F(2024, 3, 1), false, F(2024, 1, 30)},
    {"MesQuitaLaHora", 1, 'M', FH(2024, 1, 15, 9, 45), false, F(2024, 2, 15)},
    {"MesConAjusteDesdeFinDeMes", 1, 'M', F(2024, 1, 30), true, F(2024, 2, 29)},
    {"DoceMesesCruzanAno", 12, 'M', F(2024, 12, 31), false, F(2025, 12, 31)},
    {"MesesMaximos", 32767, 'M', F(2000, 1, 31), false, F(4730, 8, 31)},
    {"AnoHasta9999", 1, 'A', F(9998, 12, 31), false, F(9999, 12, 31)},
    {"AnoHasta1", -1, 'A', F(2, 1, 1), false, F(1, 1, 1)},
};

class SumaAFechaTest : public testing::TestWithParam<CasoSuma> {};

TEST_P(SumaAFechaTest, SumaLaUnidad)
{
    const CasoSuma& c = GetParam();
    EXPECT_EQ(TDtmGnLibre::SumaAFecha(c.cantidad, QLatin1Char(c.unidad), c.fecha, c.ajuste),
              c.esperado);
}

// Without the commercial calendar SumaAFechaComerc is SumaAFecha.
TEST_P(SumaAFechaTest, ComercSinCalendarioComercialIgual)
{
    const CasoSuma& c = GetParam();
    EXPECT_EQ(TDtmGnLibre::SumaAFechaComerc(c.cantidad, QLatin1Char(c.unidad), c.fecha, c.ajuste,
                                            QLatin1Char('A')),
              c.esperado);
}

// Runs each row through both tests of the fixture, so a row added to the table also checks
// SumaAFechaComerc with calendar A.
INSTANTIATE_TEST_SUITE_P(Ejemplos, SumaAFechaTest, testing::ValuesIn(casosSuma),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(SumaAFecha, UnidadInvalidaLanzaElMismoMensajeEnAmbas)
{
    const QString mensaje = QStringLiteral("Unidad de Tiempo inválida para la función SumaAFecha");
    // H is a valid unit for SumaATiempo but not here, where the smallest unit is the day.
    for (char unidad : {'X', 'H', ' ', '\0'}) {
        try {
            TDtmGnLibre::SumaAFecha(1, QLatin1Char(unidad), F(2024, 1, 1), false);
            // Printed as a number because the blank and the zero character would not show in the
            // message.
            ADD_FAILURE() << "SumaAFecha aceptó " << int(unidad);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), mensaje);
        }
        try {
            // Calendar C takes the commercial road, which must reject the unit too, and with the
            // text that names SumaAFecha.
            TDtmGnLibre::SumaAFechaComerc(1, QLatin1Char(unidad), F(2024, 1, 1), false,
                                          QLatin1Char('C'));
            ADD_FAILURE() << "SumaAFechaComerc aceptó " << int(unidad);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), mensaje);
        }
    }
}

TEST(SumaAFecha, MesYAnoFueraDelCalendarioLanzanErrorDeFecha)
{
    // Each sum leaves the years 1 to 9999: January 10000, the year 10000, and December of year 0.
    // The error is the one EncodeDateC raises for such dates.
    EXPECT_THROW(TDtmGnLibre::SumaAFecha(1, QLatin1Char('M'), F(9999, 12, 1), false), EConvertError);
    EXPECT_THROW(TDtmGnLibre::SumaAFecha(1, QLatin1Char('A'), F(9999, 1, 1), false), EConvertError);
    EXPECT_THROW(TDtmGnLibre::SumaAFecha(-1, QLatin1Char('M'), F(1, 1, 31), false), EConvertError);
}

// The days are added first; then each 31st from the start to that end, both included, pushes the
// result one day on. 15 January plus 30 is 14 February, and the 31st passed makes it the 15th. The
// end is not looked at again after the push: 15 December plus 46 is 30 January, 31 December moves
// it to the 31st, and that new 31st adds nothing. A year from 1 January 2023 passes seven of them
// and ends on 8 January. Negative amounts skip this count, and months follow SumaAFecha.
const CasoSuma casosComerc[] = {
    {"Cuenta31DeEnero", 30, 'D', F(2024, 1, 15), false, F(2024, 2, 15)},
    {"CeroDesdeUn31", 0, 'D', F(2024, 1, 31), false, F(2024, 2, 1)},
    {"SoloCuenta31DeDiciembre", 46, 'D', F(2023, 12, 15), false, F(2024, 1, 31)},
    {"MinusculaD", 30, 'd', F(2024, 1, 15), false, F(2024, 2, 15)},
    {"FebreroSinTratoEspecial", 10, 'D', F(2024, 2, 25), false, F(2024, 3, 6)},
    {"AjusteAntesDelRecorrido", 0, 'D', F(2024, 1, 30), true, F(2024, 2, 1)},
    {"NegativoNoRecorre", -5, 'D', F(2024, 2, 3), false, F(2024, 1, 29)},
    {"ConservaLaHora", 1, 'D', FH(2024, 1, 30, 10, 0), false, FH(2024, 2, 1, 10, 0)},
    {"UnAnoCuentaSiete31", 365, 'D', F(2023, 1, 1), false, F(2024, 1, 8)},
    {"MesesComoSumaAFecha", 1, 'M', F(2024, 1, 31), false, F(2024, 2, 29)},
};

class SumaAFechaComercTest : public testing::TestWithParam<CasoSuma> {};

TEST_P(SumaAFechaComercTest, SaltaLos31)
{
    const CasoSuma& c = GetParam();
    EXPECT_EQ(TDtmGnLibre::SumaAFechaComerc(c.cantidad, QLatin1Char(c.unidad), c.fecha, c.ajuste,
                                            QLatin1Char('C')),
              c.esperado);
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, SumaAFechaComercTest, testing::ValuesIn(casosComerc),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The calendar letter is case sensitive, unlike the unit: a lowercase c gives neither the push for
// 31 January nor the one for starting on a 31st.
TEST(SumaAFechaComerc, CalendarioEnMinusculaSumaDiasCorridos)
{
    EXPECT_EQ(TDtmGnLibre::SumaAFechaComerc(30, QLatin1Char('D'), F(2024, 1, 15), false,
                                            QLatin1Char('c')),
              F(2024, 2, 14));
    EXPECT_EQ(TDtmGnLibre::SumaAFechaComerc(0, QLatin1Char('D'), F(2024, 1, 31), false,
                                            QLatin1Char('c')),
              F(2024, 1, 31));
}

// --- SumaATiempo ------------------------------------------------------------------------------

struct CasoTiempo {
    const char* nombre;
    int16_t cantidad;
    // H is hours, M minutes, S seconds and L milliseconds, in either case. M means months in
    // SumaAFecha.
    char unidad;
    // May carry a date, which the result must not keep.
    TDateTime tiempo;
    TDateTime esperado;
};

// An excess carries upwards through the fields: 22:59:59 plus 61 seconds fills the minute, then
// the hour, and gives 23:01:00. An unknown unit raises nothing here, unlike in SumaAFecha; it adds
// nothing but still removes the date. The time of -1.25 is 06:00, since the sign belongs to the
// days alone, so one hour more is 07:00.
const CasoTiempo casosTiempo[] = {
    {"MinutosAcarreanHora", 30, 'M', H(10, 45), H(11, 15)},
    {"MilisegundosAcarreanSegundo", 1500, 'L', H(10, 0), H(10, 0, 1, 500)},
    {"MinusculasAceptadas", 2, 'h', H(10, 0), H(12, 0)},
    {"SegundosEnCadena", 61, 's', H(22, 59, 59), H(23, 1, 0)},
    {"UnidadInvalidaNoSumaYQuitaFecha", 5, 'X', FH(2024, 5, 10, 10, 45), H(10, 45)},
    {"QuitaLaFecha", 1, 'H', FH(2024, 5, 10, 10, 45), H(11, 45)},
    {"HastaElUltimoMilisegundo", 999, 'L', H(23, 59, 59), H(23, 59, 59, 999)},
    {"NegativoQueNoBajaDeCero", -15, 'M', H(10, 45), H(10, 30)},
    {"NegativoHastaCero", -10, 'H', H(10, 0), H(0, 0)},
    {"MilisegundosMaximos", 32767, 'L', H(0, 0), H(0, 0, 32, 767)},
    {"FechaAnteriorAlOrigen", 1, 'H', -1.25, H(7, 0)},
};

class SumaATiempoTest : public testing::TestWithParam<CasoTiempo> {};

TEST_P(SumaATiempoTest, SumaYAcarrea)
{
    const CasoTiempo& c = GetParam();
    // Times are binary fractions of a day, so two ways of reaching the same time may differ in the
    // last bits; this comparison allows a few units of rounding.
    EXPECT_DOUBLE_EQ(TDtmGnLibre::SumaATiempo(c.cantidad, QLatin1Char(c.unidad), c.tiempo),
                     c.esperado);
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, SumaATiempoTest, testing::ValuesIn(casosTiempo),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Carrying stops at the day's end: 23:59 plus 90 seconds would be 24:00:30, and 23:00 plus an hour
// 24:00. Nothing is borrowed downwards, so 10:45 less 50 minutes raises although 09:55 is a real
// time: the minute field alone would be -5. The expected value of these rows is not read.
const CasoTiempo casosTiempoInvalido[] = {
    {"PasaMedianoche", 90, 'S', H(23, 59), 0},
    {"HorasHasta24", 1, 'H', H(23, 0), 0},
    {"MinutoBajoCero", -50, 'M', H(10, 45), 0},
    {"HoraBajoCero", -1, 'H', H(0, 30), 0},
    {"SegundoBajoCero", -1, 'S', H(10, 0), 0},
    {"MilisegundoBajoCero", -1, 'L', H(10, 0), 0},
};

class SumaATiempoInvalidoTest : public testing::TestWithParam<CasoTiempo> {};

// A negative amount that would take a field below zero is an invalid time, not a wrap.
TEST_P(SumaATiempoInvalidoTest, LanzaErrorDeHora)
{
    const CasoTiempo& c = GetParam();
    try {
        TDtmGnLibre::SumaATiempo(c.cantidad, QLatin1Char(c.unidad), c.tiempo);
        ADD_FAILURE() << "sin error";
    } catch (const EConvertError& e) {
        // The text is compared as well, because EConvertError is also what an invalid date raises.
        EXPECT_EQ(e.Message(), STimeEncodeError);
    }
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, SumaATiempoInvalidoTest, testing::ValuesIn(casosTiempoInvalido),
                         [](const auto& info) { return std::string(info.param.nombre); });

// --- First and last days, parts, leap years ---------------------------------------------------

struct CasoLimites {
    const char* nombre;
    TDateTime fecha;
    TDateTime enero1, diciembre31, primero, ultimo;
};

// Results carry no time even when the input does. -1.25 is 29 December 1899, so its limits are
// those of December 1899, even though the last of them, the 31st, lies after the origin and is
// positive.
const CasoLimites casosLimites[] = {
    {"FebreroBisiesto", F(2024, 2, 15), F(2024, 1, 1), F(2024, 12, 31), F(2024, 2, 1), F(2024, 2, 29)},
    {"FebreroNoBisiesto", F(2023, 2, 28), F(2023, 1, 1), F(2023, 12, 31), F(2023, 2, 1), F(2023, 2, 28)},
    {"Diciembre", F(2024, 12, 10), F(2024, 1, 1), F(2024, 12, 31), F(2024, 12, 1), F(2024, 12, 31)},
    {"Enero31", F(2024, 1, 31), F(2024, 1, 1), F(2024, 12, 31), F(2024, 1, 1), F(2024, 1, 31)},
    {"Abril", F(2024, 4, 1), F(2024, 1, 1), F(2024, 12, 31), F(2024, 4, 1), F(2024, 4, 30)},
    {"ConHoraSinHora", FH(2024, 6, 15, 14, 30), F(2024, 1, 1), F(2024, 12, 31), F(2024, 6, 1), F(2024, 6, 30)},
    {"Ano1", F(1, 1, 1), F(1, 1, 1), F(1, 12, 31), F(1, 1, 1), F(1, 1, 31)},
    // The last month of the calendar has no next month to step back from.
    {"Diciembre9999", F(9999, 12, 15), F(9999, 1, 1), F(9999, 12, 31), F(9999, 12, 1), F(9999, 12, 31)},
    {"AntesDelOrigenConHora", -1.25, F(1899, 1, 1), F(1899, 12, 31), F(1899, 12, 1), F(1899, 12, 31)},
};

class LimitesTest : public testing::TestWithParam<CasoLimites> {};

TEST_P(LimitesTest, PrimerosYUltimosDias)
{
    const CasoLimites& c = GetParam();
    EXPECT_EQ(TDtmGnLibre::EneroPrimero(c.fecha), c.enero1);
    EXPECT_EQ(TDtmGnLibre::DiciembreUltimo(c.fecha), c.diciembre31);
    EXPECT_EQ(TDtmGnLibre::PrimerDiaDelMes(c.fecha), c.primero);
    EXPECT_EQ(TDtmGnLibre::UltimoDiaDelMes(c.fecha), c.ultimo);
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, LimitesTest, testing::ValuesIn(casosLimites),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(EsBisiesto, ReglaGregoriana)
{
    // Centuries are leap years only when 400 divides them: 1600 and 2000 are, 1900 and 2100 are
    // not. The other years depend on division by 4 alone.
    struct { uint16_t ano; bool bisiesto; } casos[] = {
        {2024, true}, {2000, true}, {2023, false}, {1900, false}, {2100, false},
        {1600, true}, {4, true}, {1, false}, {9996, true}, {9999, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TDtmGnLibre::EsBisiesto(c.ano), c.bisiesto) << c.ano;
}

TEST(PartesDeFecha, IgnoranLaHora)
{
    // The last millisecond of a leap day: rounding the value instead of cutting its fraction would
    // give 1 March.
    const TDateTime fecha = FH(2024, 2, 29, 23, 59, 59, 999);
    EXPECT_EQ(TDtmGnLibre::Year(fecha), 2024);
    EXPECT_EQ(TDtmGnLibre::Month(fecha), 2);
    EXPECT_EQ(TDtmGnLibre::Day(fecha), 29);
    EXPECT_EQ(TDtmGnLibre::Year(F(9999, 12, 31)), 9999);
    EXPECT_EQ(TDtmGnLibre::Day(F(1, 1, 1)), 1);
    // The whole part is cut towards zero, giving -1, the 29th; rounding down would give -2, the
    // 28th.
    EXPECT_EQ(TDtmGnLibre::Day(-1.25), 29);
    // Zero is the origin itself, 30 December 1899.
    EXPECT_EQ(TDtmGnLibre::Month(0.0), 12);
}

}  // namespace
