// SPDX-License-Identifier: Apache-2.0
#include "interface/SeleccionInterfaz.h"

#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shared by every test that needs a locale: day before month, slash between date parts, dot for
// thousands and comma for decimals. The expected strings below, such as 31/01/2026 and 1.500,50,
// depend on it.
const TFormatSettings kCo = TFormatSettings::ColombianSpanish();

TEST(FormaDeFecha, ShortDateFormatInSpanishLetters)
{
    // A copy, because the test changes its pattern and separator while kCo stays as it is for the
    // other tests.
    TFormatSettings s = kCo;
    s.ShortDateFormat = QStringLiteral("d/mm/yyyy");
    EXPECT_EQ(FormaDeFecha(s), QStringLiteral("d/mm/aaaa"));
    // The pattern still has slashes, yet the result must have dashes: a slash in ShortDateFormat
    // stands for DateSeparator and is not copied literally.
    s.DateSeparator = QLatin1Char('-');
    EXPECT_EQ(FormaDeFecha(s), QStringLiteral("d-mm-aaaa"));
}

// When valido is true, campo and empiezaCon stay empty, because the checks that read them sit in
// the catch block.
struct RangoCase {
    const char* nombre;
    QString inicial, final;
    bool valido;
    TCampoFecha campo;
    QString empiezaCon;
};

class LeerRangoTest : public testing::TestWithParam<RangoCase> {};

TEST_P(LeerRangoTest, NamesTheFieldAndTheExpectedForm)
{
    const RangoCase& c = GetParam();
    try {
        const TRangoFechas r = LeerRango(c.inicial, c.final, kCo);
        // Reached only when LeerRango returns, so a bad range that is let through fails here.
        EXPECT_TRUE(c.valido);
        EXPECT_EQ(r.Inicial, StrToDate(c.inicial, kCo));
        EXPECT_EQ(r.Final, StrToDate(c.final, kCo));
    } catch (const EFechaNoValida& e) {
        EXPECT_FALSE(c.valido) << e.Message().toStdString();
        EXPECT_EQ(e.Campo, c.campo);
        EXPECT_TRUE(e.Message().startsWith(c.empiezaCon)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QLatin1Char('.')));
        // The match is case-sensitive: both "Fecha ... no válida." texts must also show the form
        // to type, while "La fecha final (...)" reports two readable dates in the wrong order and
        // is exempt.
        if (c.empiezaCon.startsWith(QStringLiteral("Fecha")))
            EXPECT_TRUE(e.Message().contains(FormaDeFecha(kCo)));
    }
}

// UnSoloDia fixes that equal ends are a valid range. In FinalAntesDelInicio, 1 February follows 31
// January, and the typed 1/02/2026 comes back as 01/02/2026, so the message formats the parsed
// date instead of repeating the input.
INSTANTIATE_TEST_SUITE_P(
    Casos, LeerRangoTest,
    testing::Values(
        RangoCase{"Valido", "1/01/2026", "31/01/2026", true, {}, {}},
        RangoCase{"UnSoloDia", "15/01/2026", "15/01/2026", true, {}, {}},
        RangoCase{"InicialVacia", "", "31/01/2026", false, TCampoFecha::Inicial, "Fecha inicial no válida."},
        RangoCase{"InicialImposible", "30/02/2026", "31/03/2026", false, TCampoFecha::Inicial,
                  "Fecha inicial no válida."},
        RangoCase{"FinalImposible", "1/01/2026", "1/13/2026", false, TCampoFecha::Final,
                  "Fecha final no válida."},
        RangoCase{"FinalAntesDelInicio", "1/02/2026", "31/01/2026", false, TCampoFecha::Final,
                  "La fecha final (31/01/2026) es anterior a la fecha inicial (01/02/2026)"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The expected range always starts on day 1 and stays within one month, so desdeA and desdeM serve
// both ends and only hastaD is needed for the last day.
struct MesCase {
    const char* nombre;
    int anio, mes, dia;
    int desdeA, desdeM, hastaD;
};

class MesAnteriorTest : public testing::TestWithParam<MesCase> {};

TEST_P(MesAnteriorTest, IsTheWholeMonthBefore)
{
    const MesCase& c = GetParam();
    // The added 0.75 is 18:00 on that day. Both ends are compared with whole dates, so a time of
    // day left in the result would fail.
    const TRangoFechas r = MesAnterior(EncodeDate(c.anio, c.mes, c.dia) + 0.75);
    EXPECT_EQ(r.Inicial, EncodeDate(c.desdeA, c.desdeM, 1));
    EXPECT_EQ(r.Final, EncodeDate(c.desdeA, c.desdeM, c.hastaD));
}

// Enero steps back over the year, from 15/01/2026 to December 2025. The two March cases tell 29
// days in leap year 2024 from 28 in 2026, and MarzoComun starts on day 31, which February lacks.
INSTANTIATE_TEST_SUITE_P(Casos, MesAnteriorTest,
                         testing::Values(MesCase{"Enero", 2026, 1, 15, 2025, 12, 31},
                                         MesCase{"MarzoBisiesto", 2024, 3, 1, 2024, 2, 29},
                                         MesCase{"MarzoComun", 2026, 3, 31, 2026, 2, 28},
                                         MesCase{"Julio", 2026, 7, 2, 2026, 6, 30}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(ArchivoSugerido, CompanyAndMonthOfTheStart)
{
    // The day never shows, the month is padded to two digits and the company number is not padded.
    EXPECT_EQ(ArchivoSugerido(340, EncodeDate(2026, 1, 31)), QStringLiteral("interfaz-340-2026-01.txt"));
    EXPECT_EQ(ArchivoSugerido(7, EncodeDate(2026, 11, 1)), QStringLiteral("interfaz-7-2026-11.txt"));
}

TEST(PreguntaFechasCambiadas, SaysBothRangesAndTheNewCount)
{
    // Both ranges start on the same day, so only the end date tells them apart in the question.
    const QString p = PreguntaFechasCambiadas({EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31)},
                                              {EncodeDate(2026, 1, 1), EncodeDate(2026, 2, 28)},
                                              10798, kCo);
    EXPECT_TRUE(p.contains(QStringLiteral("del 01/01/2026 al 31/01/2026"))) << p.toStdString();
    // The count must follow the second range, the new one, with its thousands grouped: 10798 reads
    // 10.798.
    EXPECT_TRUE(p.contains(QStringLiteral("del 01/01/2026 al 28/02/2026: 10.798 movimientos")))
        << p.toStdString();
    EXPECT_TRUE(p.endsWith(QLatin1Char('?')));
}

struct ArchivoCase {
    const char* nombre;
    QString mensaje;
    QString esperado;
};

class MensajeErrorArchivoTest : public testing::TestWithParam<ArchivoCase> {};

TEST_P(MensajeErrorArchivoTest, NamesTheChosenFileAndEndsWithAFullStop)
{
    // The arguments are the message, the working file's name and the name the user chose.
    EXPECT_EQ(MensajeErrorArchivo(GetParam().mensaje, QStringLiteral("/d/a.txt.incompleto"),
                                  QStringLiteral("/d/a.txt")),
              GetParam().esperado);
}

// AlCrear swaps the working name for the chosen one and gains a full stop; OtroError names no file
// and only gains the stop. A message that already ends in one must not get a second.
INSTANTIATE_TEST_SUITE_P(
    Casos, MensajeErrorArchivoTest,
    testing::Values(
        ArchivoCase{"AlCrear", "No se puede crear el archivo /d/a.txt.incompleto: Permiso denegado",
                    "No se puede crear el archivo /d/a.txt: Permiso denegado."},
        // The generator's own note names both files on purpose: nothing is renamed.
        ArchivoCase{"ConNota",
                    "No se puede escribir el archivo /d/a.txt.incompleto: disco lleno. Las líneas "
                    "quedaron en /d/a.txt.incompleto; el archivo /d/a.txt no se tocó.",
                    "No se puede escribir el archivo /d/a.txt.incompleto: disco lleno. Las líneas "
                    "quedaron en /d/a.txt.incompleto; el archivo /d/a.txt no se tocó."},
        ArchivoCase{"OtroError", "Código de empresa fuera de rango",
                    "Código de empresa fuera de rango."}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(TextoResumen, LinesDebitsAndCreditsPerCodeAndTheRowsLeftOut)
{
    TResultadoInterfaz r;
    r.Lineas = 3;
    r.Omitidas = 1;
    // The values are lines, debits and credits, in that order.
    r.PorCodigo[QStringLiteral("JF")] = {2, 1500.5L, 0};
    // The third decimal tests the rounding: 1234567.891 prints as 1.234.567,89.
    r.PorCodigo[QStringLiteral("JN")] = {1, 0, 1234567.891L};
    // The totals add up both codes, 2 + 1 lines, while the omitted row is reported apart and not
    // counted among the 3.
    EXPECT_EQ(TextoResumen(r, kCo),
              QStringLiteral("JF: 2 líneas, débitos 1.500,50, créditos 0,00\n"
                             "JN: 1 líneas, débitos 0,00, créditos 1.234.567,89\n"
                             "Total: 3 líneas, débitos 1.500,50, créditos 1.234.567,89\n"
                             "Registros omitidos: 1 (tipo de documento desconocido o datos no "
                             "válidos; ver el reporte de errores)"));
}

}  // namespace
