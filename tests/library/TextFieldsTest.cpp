// SPDX-License-Identifier: Apache-2.0
#include "library/UGnLibre.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// --- CorregirLongitud -------------------------------------------------------------------------

struct CasoLongitud {
    const char* nombre;
    // The width wanted, in UTF-16 units. Zero and negative widths are valid input and give an
    // empty text.
    int16_t longitud;
    const char* cadena;
    // 'D' and 'I' name a side, right or left: the side cut from a long text, and the side a short
    // text is pushed to. The filler takes the remaining places.
    char truncamiento, relleno, justificacion;
    const char* esperado;
};

// "AB" at width 5 becomes "000AB" with 'D' and "AB000" with 'I'. Cutting ten letters to eight with
// 'I' drops the first two. Only the letter that is needed gets checked: a short text ignores the
// truncation letter, a long one the justification, an exact one both. A needed letter that is
// unknown or in lower case gives an empty text.
const CasoLongitud casosLongitud[] = {
    {"CortaJustificadaDerecha", 5, "AB", 'D', '0', 'D', "000AB"},
    {"CortaJustificadaIzquierda", 5, "AB", 'D', '0', 'I', "AB000"},
    {"LargaCortadaDerecha", 8, "ABCDEFGHIJ", 'D', '0', 'I', "ABCDEFGH"},
    {"LargaCortadaIzquierda", 8, "ABCDEFGHIJ", 'I', '0', 'I', "CDEFGHIJ"},
    {"ExactaConLetrasValidas", 3, "ABC", 'D', '0', 'I', "ABC"},
    {"ExactaConLetrasInvalidas", 3, "ABC", 'x', '0', 'q', "ABC"},
    {"JustificacionMinusculaVacia", 5, "AB", 'D', '0', 'd', ""},
    {"JustificacionInvalidaVacia", 5, "AB", 'D', '0', 'X', ""},
    {"TruncamientoInvalidoVacio", 1, "AB", 'X', '0', 'I', ""},
    {"TruncamientoMinusculaVacio", 1, "AB", 'd', '0', 'I', ""},
    {"CortaIgnoraTruncamiento", 4, "AB", 'X', '*', 'I', "AB**"},
    {"LargaIgnoraJustificacion", 1, "AB", 'D', '*', 'X', "A"},
    {"AnchoCeroVacio", 0, "AB", 'D', '0', 'I', ""},
    {"AnchoCeroCortaIzquierdaVacio", 0, "AB", 'I', '0', 'I', ""},
    {"AnchoCeroTextoVacio", 0, "", 'X', '0', 'X', ""},
    {"AnchoNegativoVacio", -3, "ABCDEF", 'D', '0', 'I', ""},
    {"AnchoNegativoCortaIzquierdaVacio", -3, "ABCDEF", 'I', '0', 'I', ""},
    {"AnchoNegativoTextoVacio", -1, "", 'D', '0', 'I', ""},
    {"TextoVacioCuatroBlancos", 4, "", 'D', ' ', 'I', "    "},
};

class CorregirLongitudTest : public testing::TestWithParam<CasoLongitud> {};

TEST_P(CorregirLongitudTest, AjustaAlAncho)
{
    const CasoLongitud& c = GetParam();
    EXPECT_EQ(TDtmGnLibre::CorregirLongitud(c.longitud, QString::fromLatin1(c.cadena),
                                            QLatin1Char(c.truncamiento), QLatin1Char(c.relleno),
                                            QLatin1Char(c.justificacion)),
              QString::fromLatin1(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, CorregirLongitudTest, testing::ValuesIn(casosLongitud),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Positions count UTF-16 units: a character outside the basic plane is two units wide.
TEST(CorregirLongitud, CuentaUnidadesUtf16)
{
    const QString cadena = QStringLiteral("a\U0001F600b");   // four units
    // Confirms that the literal holds the two-unit character, on which the cut below depends.
    ASSERT_EQ(cadena.size(), 4);
    // Width 2 falls inside the pair, so the result is the "a" and the first half of the character.
    // A caller that must keep such characters whole has to choose the width itself.
    EXPECT_EQ(TDtmGnLibre::CorregirLongitud(2, cadena, QLatin1Char('D'), QLatin1Char(' '),
                                            QLatin1Char('I')),
              cadena.left(2));
    // Two letters at width 6 leave four places for a filler outside ASCII.
    EXPECT_EQ(TDtmGnLibre::CorregirLongitud(6, QStringLiteral("ñá"), QLatin1Char('D'),
                                            QChar(0x00B7), QLatin1Char('D')),
              QStringLiteral("····ñá"));
}

// --- FormatearNumero --------------------------------------------------------------------------

struct CasoNumero {
    const char* nombre;
    long double numero;
    // Written as given, so it may be empty or longer than one character.
    const char* separador;
    // Negative values count as zero.
    int16_t decimales;
    const char* esperado;
};

// Halves round away from zero: 1.125 gives 1.13, written "113" because the separator is empty, and
// -0.125 gives -0.13. Both are exact in binary, so they are true halves. The separator is written
// even with no decimals, as in "-13,". A carry may lengthen the whole part, as 999.9996 becoming
// 1000.000 does, and a negative number that rounds to zero loses its sign.
const CasoNumero casosNumero[] = {
    {"DosDecimalesComa", 1234.5L, ",", 2, "1234,50"},
    {"DecimalesImplicitosMitadExacta", 1.125L, "", 2, "113"},
    {"TresDecimalesPunto", 7.0L, ".", 3, "7.000"},
    {"AcarreoAlEntero", 2.999L, ",", 2, "3,00"},
    {"NegativoQueRedondeaACeroSinSigno", -0.004L, ",", 2, "0,00"},
    {"CerosALaIzquierdaDeLosDecimales", 0.05L, ",", 2, "0,05"},
    {"NegativoSinDecimalesConSeparador", -12.5L, ",", 0, "-13,"},
    {"DecimalesNegativosCuentanCero", 12.5L, "", -4, "13"},
    {"MitadExactaNegativaLejosDelCero", -0.125L, ".", 2, "-0.13"},
    {"AcarreoEnTodosLosDigitos", 999.9996L, ".", 3, "1000.000"},
    {"SeparadorDeVariosCaracteres", 3.5L, "<>", 1, "3<>5"},
    {"CeroSinDecimales", 0.0L, "", 0, "0"},
    {"MenosCero", -0.0L, ".", 1, "0.0"},
    {"SinAgrupacionDeMiles", 1234567890123.0L, ",", 0, "1234567890123,"},
    {"NegativoConDecimales", -1234.567L, ",", 2, "-1234,57"},
};

class FormatearNumeroTest : public testing::TestWithParam<CasoNumero> {};

TEST_P(FormatearNumeroTest, EscribeDigitoADigito)
{
    const CasoNumero& c = GetParam();
    EXPECT_EQ(TDtmGnLibre::FormatearNumero(c.numero, QString::fromLatin1(c.separador), c.decimales),
              QString::fromLatin1(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, FormatearNumeroTest, testing::ValuesIn(casosNumero),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(FormatearNumero, MuchosDecimalesSeRellenanConCeros)
{
    // Forty decimals are more than a scaled 64-bit integer could carry; the places after the 5
    // must come out as 39 zeros.
    const QString texto = TDtmGnLibre::FormatearNumero(0.5L, QStringLiteral("."), 40);
    EXPECT_EQ(texto, QStringLiteral("0.5") + QString(39, QLatin1Char('0')));
}

TEST(FormatearNumero, ValorMaximoSinDecimales)
{
    const QString texto = TDtmGnLibre::FormatearNumero(std::numeric_limits<long double>::max(),
                                                       QString(), 0);
    // The length and the leading digits are those of the largest 80-bit extended number, so the
    // test expects a platform whose long double has that range.
    EXPECT_EQ(texto.size(), 4933);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("11897314953572317650")));
}

// --- FormatearFecha ---------------------------------------------------------------------------

struct CasoFecha {
    const char* nombre;
    const char* patron;
    const char* esperado;
};

// The case of the pattern letters does not matter. MM means the month in a date but the minutes
// after an hour, so "HH:MM" gives 14:05 and not 14:01. A quoted literal and the AM/PM marker come
// out in lower case, and "/" stands for the date separator of the settings.
const CasoFecha casosFecha[] = {
    {"PatronEnMayusculas", "YYYYMMDD", "20240131"},
    {"PatronEnMinusculas", "yyyymmdd", "20240131"},
    {"HoraYMinutos", "hh:nn", "14:05"},
    {"DoceHorasMarcadorEnMinusculas", "h:nn AM/PM", "2:05 pm"},
    {"MinutosTrasLaHora", "HH:MM", "14:05"},
    {"LiteralEntreComillasEnMinusculas", "dd 'DE' mm", "31 de 01"},
    {"SeparadorDeFechaRegional", "DD/MM/YYYY", "31-01-2024"},
};

class FormatearFechaTest : public testing::TestWithParam<CasoFecha> {};

TEST_P(FormatearFechaTest, EscribePorPatron)
{
    TFormatSettings ajustes = TFormatSettings::ColombianSpanish();
    // Both separators are set here so that the expected texts do not depend on the regional
    // defaults; '-' also makes the replacement of "/" visible.
    ajustes.DateSeparator = QLatin1Char('-');
    ajustes.TimeSeparator = QLatin1Char(':');
    // Day 31, month 1, hour 14 and minute 5 all differ, so a part written in the wrong place
    // shows.
    const TDateTime fecha = EncodeDate(2024, 1, 31) + EncodeTime(14, 5, 0, 0);
    EXPECT_EQ(TDtmGnLibre::FormatearFecha(fecha, QString::fromLatin1(GetParam().patron), ajustes),
              QString::fromLatin1(GetParam().esperado));
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, FormatearFechaTest, testing::ValuesIn(casosFecha),
                         [](const auto& info) { return std::string(info.param.nombre); });

// --- FStFormatearFlotante ---------------------------------------------------------------------

TEST(FStFormatearFlotante, PuntoDecimalConCualquierSeparadorRegional)
{
    TFormatSettings coma = TFormatSettings::ColombianSpanish();
    TFormatSettings punto = TFormatSettings::English();
    EXPECT_EQ(TDtmGnLibre::FStFormatearFlotante(1234.5L, coma), QStringLiteral("1234.5"));
    EXPECT_EQ(TDtmGnLibre::FStFormatearFlotante(1234.5L, punto), QStringLiteral("1234.5"));
    // A whole number is written without separator or decimals.
    EXPECT_EQ(TDtmGnLibre::FStFormatearFlotante(3.0L, coma), QStringLiteral("3"));
    EXPECT_EQ(TDtmGnLibre::FStFormatearFlotante(0.0L, coma), QStringLiteral("0"));
    EXPECT_EQ(TDtmGnLibre::FStFormatearFlotante(-0.25L, coma), QStringLiteral("-0.25"));
}

TEST(FStFormatearFlotante, OtroSeparadorRegionalSeQueda)
{
    TFormatSettings ajustes = TFormatSettings::English();
    // A separator that is neither comma nor point is kept as it stands, so callers get a decimal
    // point only from settings that use one of those two.
    ajustes.DecimalSeparator = QLatin1Char(';');
    EXPECT_EQ(TDtmGnLibre::FStFormatearFlotante(1234.5L, ajustes), QStringLiteral("1234;5"));
}

// --- NombreMes --------------------------------------------------------------------------------

struct CasoMes {
    int16_t mes;
    const char* completo;
    const char* abreviado;
};

const CasoMes casosMes[] = {
    {1, "ENERO", "ENE"},     {2, "FEBRERO", "FEB"},    {3, "MARZO", "MAR"},
    {4, "ABRIL", "ABR"},     {5, "MAYO", "MAY"},       {6, "JUNIO", "JUN"},
    {7, "JULIO", "JUL"},     {8, "AGOSTO", "AGO"},     {9, "SEPTIEMBRE", "SEP"},
    {10, "OCTUBRE", "OCT"},  {11, "NOVIEMBRE", "NOV"}, {12, "DICIEMBRE", "DIC"},
};

class NombreMesTest : public testing::TestWithParam<CasoMes> {};

// Only a capital 'C' selects the full name. Any other letter tried here, the lower-case 'c'
// included, gives the short one without an error.
TEST_P(NombreMesTest, CompletoYAbreviado)
{
    const CasoMes& c = GetParam();
    EXPECT_EQ(TDtmGnLibre::NombreMes(c.mes, QLatin1Char('C')), QString::fromLatin1(c.completo));
    EXPECT_EQ(TDtmGnLibre::NombreMes(c.mes, QLatin1Char('c')), QString::fromLatin1(c.abreviado));
    EXPECT_EQ(TDtmGnLibre::NombreMes(c.mes, QLatin1Char('X')), QString::fromLatin1(c.abreviado));
}

// The cases carry no name of their own, so the month number makes the test names distinct, from
// Mes1 to Mes12.
INSTANTIATE_TEST_SUITE_P(Meses, NombreMesTest, testing::ValuesIn(casosMes),
                         [](const auto& info) { return "Mes" + std::to_string(info.param.mes); });

TEST(NombreMes, FueraDeRangoVacio)
{
    // 0 and 13 are the neighbours of the valid range; -1 and the largest 16-bit value would read
    // far outside a table indexed without a check.
    for (int16_t mes : {int16_t(0), int16_t(13), int16_t(-1), int16_t(32767)}) {
        // A null and an empty QString compare equal, so this accepts either one.
        EXPECT_EQ(TDtmGnLibre::NombreMes(mes, QLatin1Char('C')), QString()) << mes;
        EXPECT_EQ(TDtmGnLibre::NombreMes(mes, QLatin1Char('A')), QString()) << mes;
    }
}

}  // namespace
