// SPDX-License-Identifier: Apache-2.0
#include "library/UGnLibre.h"

#include "platform/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Checks how the library counts the days between two dates and how it adjusts the limits of a
// period in the commercial calendar of 30-day months. One table drives both DiasEntre and
// DiasEntreConsol, with an expected column for each, so a row shows at once where the two agree
// and where they part. A second table checks the helpers that change the day of an ending and of a
// starting date in place.
TDateTime F(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

TDateTime FH(int y, int m, int d, int h, int n)
{
    return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0);
}

struct CasoDias {
    const char* nombre;
    TDateTime inicio, fin;
    // The calendar is a text: C or a word beginning with it is commercial, A is calendar days, and
    // the letters are case sensitive.
    const char* calendario;
    // Signed, because an end before the start can give a negative count.
    int16_t diasEntre, diasEntreConsol;
};

// Commercial counts are 360 per year, 30 per month and the difference in days, plus 1 because both
// ends count: 15 January to 14 February is 30 + 14 - 15 + 1 = 30. A starting 31 counts as 30, and
// an ending 31 or last day of February as 30. From the last day of February to the day before the
// last of the next February the general sum is replaced: 28 February 2023 to 28 February 2024
// would give 361, but the methods give 360 and 362. A time on the start turns this case off.
const CasoDias casosDias[] = {
    // Commercial calendar.
    {"ComercialEneroCompleto", F(2024, 1, 1), F(2024, 1, 31), "C", 30, 30},
    {"ComercialAnoCompleto", F(2024, 1, 1), F(2024, 12, 31), "C", 360, 360},
    {"ComercialMesCruzado", F(2024, 1, 15), F(2024, 2, 14), "C", 30, 30},
    {"ComercialFebreroNoBisiesto", F(2023, 2, 1), F(2023, 2, 28), "C", 30, 30},
    {"ComercialFebreroBisiestoHasta28", F(2024, 2, 1), F(2024, 2, 28), "C", 28, 28},
    {"ComercialFebreroBisiestoHasta29", F(2024, 2, 1), F(2024, 2, 29), "C", 30, 30},
    {"ComercialInicio31CuentaComo30", F(2024, 1, 31), F(2024, 3, 1), "C", 32, 32},
    {"ComercialInicioEnFebreroConservaDia", F(2023, 2, 28), F(2023, 3, 31), "C", 33, 33},
    {"ComercialUnSoloDia", F(2024, 5, 10), F(2024, 5, 10), "C", 1, 1},
    {"ComercialFinAntesDelInicio", F(2024, 3, 10), F(2024, 3, 1), "C", -8, -8},
    {"ComercialTipoComercial", F(2024, 1, 1), F(2024, 1, 31), "Comercial", 30, 30},
    // The February-year case.
    {"FebreroAnoNoBisiestoABisiesto", F(2023, 2, 28), F(2024, 2, 28), "C", 360, 362},
    {"FebreroAnoBisiestoANoBisiesto", F(2024, 2, 29), F(2025, 2, 27), "C", 360, 361},
    {"FebreroAnoConHoraNoEsElCaso", FH(2023, 2, 28, 8, 0), F(2024, 2, 28), "C", 361, 361},
    {"FebreroAnoFinNoEsPenultimo", F(2023, 2, 28), F(2024, 2, 29), "C", 363, 363},
    // Calendar days.
    {"CalendarioEnero", F(2024, 1, 1), F(2024, 1, 31), "A", 31, 31},
    {"CalendarioInvertido", F(2024, 1, 31), F(2024, 1, 1), "A", 31, -29},
    {"CalendarioConHoras", FH(2024, 1, 1, 18, 0), FH(2024, 1, 2, 6, 0), "A", 1, 1},
    {"CalendarioMismoDia", F(2024, 1, 1), F(2024, 1, 1), "A", 1, 1},
    {"CalendarioBisiesto", F(2024, 1, 1), F(2024, 12, 31), "A", 366, 366},
    {"CalendarioInvertidoMedioDia", FH(2024, 1, 2, 6, 0), FH(2024, 1, 1, 18, 0), "A", 1, 0},
    // 29 December 1899 18:00 to 30 December 06:00 is half a day, though the values differ by 2.
    {"CalendarioAntesDelOrigenConHora", -1.75, 0.25, "A", 1, 1},
    {"CalendarioAno1", F(1, 1, 1), F(1, 12, 31), "A", 365, 365},
    // Anything else.
    {"MinusculaEsCero", F(2024, 1, 1), F(2024, 1, 31), "c", 0, 0},
    {"OtraLetraEsCero", F(2024, 1, 1), F(2024, 1, 31), "X", 0, 0},
    {"VacioEsCero", F(2024, 1, 1), F(2024, 1, 31), "", 0, 0},
    {"CalendarioMinusculaEsCero", F(2024, 1, 1), F(2024, 1, 31), "a", 0, 0},
};

class DiasEntreTest : public testing::TestWithParam<CasoDias> {};

// Calendar days are whole elapsed days plus 1, whichever date comes first: 31 January back to 1
// January is 30 + 1 = 31.
TEST_P(DiasEntreTest, DiasEntre)
{
    const CasoDias& c = GetParam();
    EXPECT_EQ(TDtmGnLibre::DiasEntre(c.inicio, c.fin, QString::fromLatin1(c.calendario)),
              c.diasEntre);
}

// Keeps the sign in calendar days: the same inverted pair gives -30 + 1 = -29. Half a day
// backwards gives 0, as -0.5 rounded down to -1 plus 1.
TEST_P(DiasEntreTest, DiasEntreConsol)
{
    const CasoDias& c = GetParam();
    EXPECT_EQ(TDtmGnLibre::DiasEntreConsol(c.inicio, c.fin, QString::fromLatin1(c.calendario)),
              c.diasEntreConsol);
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, DiasEntreTest, testing::ValuesIn(casosDias),
                         [](const auto& info) { return std::string(info.param.nombre); });

struct CasoValidar {
    const char* nombre;
    uint16_t ano, mes, dia;
    uint16_t diaFin, diaInicio;   // after ValidarLimFecCalCom / ValidarLimFecCalComInic
};

// An ending date on the last day of February becomes 30, so 28 changes in 2023 but not in 2024. A
// starting date keeps its February day. In both, 31 becomes 30.
const CasoValidar casosValidar[] = {
    {"FebreroNoBisiesto28", 2023, 2, 28, 30, 28},
    {"FebreroBisiesto28", 2024, 2, 28, 28, 28},
    {"FebreroBisiesto29", 2024, 2, 29, 30, 29},
    {"Febrero1900No", 1900, 2, 28, 30, 28},
    {"Febrero2000Si", 2000, 2, 28, 28, 28},
    {"Julio31", 2024, 7, 31, 30, 30},
    {"Julio30", 2024, 7, 30, 30, 30},
    {"Abril30", 2024, 4, 30, 30, 30},
    {"Enero1", 2024, 1, 1, 1, 1},
};

class ValidarLimTest : public testing::TestWithParam<CasoValidar> {};

TEST_P(ValidarLimTest, SoloCambiaElDia)
{
    const CasoValidar& c = GetParam();
    // Copies, because the methods take the parts by reference and write to them.
    uint16_t y = c.ano, m = c.mes, d = c.dia;
    TDtmGnLibre::ValidarLimFecCalCom(y, m, d);
    EXPECT_EQ(y, c.ano);
    EXPECT_EQ(m, c.mes);
    EXPECT_EQ(d, c.diaFin);
    // The first call may have changed the day, so it is restored before the second method is
    // tried.
    d = c.dia;
    TDtmGnLibre::ValidarLimFecCalComInic(y, m, d);
    EXPECT_EQ(y, c.ano);
    EXPECT_EQ(m, c.mes);
    EXPECT_EQ(d, c.diaInicio);
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, ValidarLimTest, testing::ValuesIn(casosValidar),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
