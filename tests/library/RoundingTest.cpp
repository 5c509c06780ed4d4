// SPDX-License-Identifier: Apache-2.0
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One unit in the last place of extended precision around the expected value.
testing::AssertionResult DentroDeUnUlp(long double obtenido, long double esperado)
{
    // The step is measured upward from the absolute value, so it serves negative results too. For
    // an expected 0 it is the smallest number above zero, which makes that case practically exact.
    const long double ulp = std::nextafter(std::fabs(esperado), INFINITY) - std::fabs(esperado);
    if (std::fabs(obtenido - esperado) <= ulp)
        return testing::AssertionSuccess();
    // The values are printed as doubles, where a difference in the last place would not show;
    // hence the separate difference and ulp.
    return testing::AssertionFailure() << "obtenido " << double(obtenido) << " (diferencia "
                                       << double(obtenido - esperado) << "), ulp " << double(ulp);
}

// --- RedondearFloat ---------------------------------------------------------------------------

struct CasoFloat {
    const char* nombre;
    long double numero;
    // The exponent of ten of the place to round to: 2 means hundreds, 0 units and -2 hundredths.
    int16_t potencia;
    long double esperado;
};

// Halves go up and negatives are cut after the half is added: -2.7 + 0.5 = -2.2 gives -2. With
// power 2, 1250 / 100 = 12.5 gives 13 and so 1300. The single-precision 0.1 is slightly more than
// 0.1, so 0.25 / 0.1 falls just under 2.5 and gives 2, while 0.01 is slightly less, so 0.125 /
// 0.01 passes 12.5 and gives 13.
const CasoFloat casosFloat[] = {
    {"MitadSube", 2.5L, 0, 3.0L},
    {"NegativoSeCortaHaciaCero", -2.7L, 0, -2.0L},
    {"NegativoMitadSeCorta", -2.5L, 0, -2.0L},
    {"AUnidades", 1234.5678L, 0, 1235.0L},
    {"ACentenasMitad", 1250.0L, 2, 1300.0L},
    {"ACentenasBajo", 1234.5L, 2, 1200.0L},
    {"JustoBajoLaMitad", 2.4999L, 0, 2.0L},
    {"Cero", 0.0L, -2, 0.0L},
    // Negative powers carry the error of the single-precision 0.01 (0.00999999977648258...):
    // the results are exact multiples of it.
    {"CentavosMitadConPotenciaSimple", 0.125L, -2, 0.12999999709427356719970703125L},
    {"CentavosMitadDecimal", 2.675L, -2, 2.679999940097332000732421875L},
    {"CentavosGrande", 1234.5678L, -2, 1234.56997240521013736724853515625L},
    {"DecimasMitadBajaPorPotenciaSimple", 0.25L, -1, 0.20000000298023223876953125L},
    {"PotenciaMaxima", 5.0e38L, 38, 4.9999998401428462325328130384586604544e38L},
};

// The expected values carry the single-precision error on purpose: a more exact power of ten would
// fail these cases.
class RedondearFloatTest : public testing::TestWithParam<CasoFloat> {};

TEST_P(RedondearFloatTest, MitadHaciaArribaConPotenciaSimple)
{
    const CasoFloat& c = GetParam();
    EXPECT_TRUE(DentroDeUnUlp(TDtmGnLibre::RedondearFloat(c.numero, c.potencia), c.esperado));
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, RedondearFloatTest, testing::ValuesIn(casosFloat),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A power whose single-precision value overflows or vanishes would give NaN or infinity.
TEST(RedondearFloat, PotenciaFueraDelRangoSimpleLanzaError)
{
    // Single precision ends near 3.4e38, so 1e39 has no finite value, and its smallest number is
    // about 1.4e-45, so 1e-46 becomes 0. The last two calls try the ends of int16_t.
    EXPECT_THROW(TDtmGnLibre::RedondearFloat(1.0L, 39), ERangeError);
    EXPECT_THROW(TDtmGnLibre::RedondearFloat(1.0L, -46), ERangeError);
    EXPECT_THROW(TDtmGnLibre::RedondearFloat(1.0L, 32767), ERangeError);
    EXPECT_THROW(TDtmGnLibre::RedondearFloat(1.0L, -32768), ERangeError);
}

// --- RedondearValor ---------------------------------------------------------------------------

struct CasoValor {
    const char* nombre;
    long double numero;
    // The multiple to round to, given as the number itself (100 for hundreds) and not as an
    // exponent as in CasoFloat.
    int32_t unidad;
    TTipoRedondeo tipo;
    long double esperado;
};

// The quotient is rounded and multiplied back: 1201 / 100 = 12.01 goes up to 13, so 1300, and 1299
// / 100 = 12.99 goes down to 12, so 1200. Exact multiples stay put in either direction. A negative
// number or a negative unit returns the number unrounded.
const CasoValor casosValor[] = {
    {"NormalBaja", 1234.0L, 100, trNormal, 1200.0L},
    {"NormalMitadSube", 1250.0L, 100, trNormal, 1300.0L},
    {"NormalJustoBajoLaMitad", 1249.99L, 100, trNormal, 1200.0L},
    {"ArribaPocoSobreElMultiplo", 1201.0L, 100, trPorArriba, 1300.0L},
    {"ArribaMitad", 1250.0L, 100, trPorArriba, 1300.0L},
    {"AbajoCasiElSiguiente", 1299.0L, 100, trPorAbajo, 1200.0L},
    {"AbajoMitad", 1250.0L, 100, trPorAbajo, 1200.0L},
    {"MultiploExactoArriba", 1200.0L, 100, trPorArriba, 1200.0L},
    {"MultiploExactoNormal", 1200.0L, 100, trNormal, 1200.0L},
    {"NegativoNoSeRedondea", -1234.0L, 100, trNormal, -1234.0L},
    {"NegativoArribaNoSeRedondea", -1201.0L, 100, trPorArriba, -1201.0L},
    {"AbajoAUnidades", 0.7L, 1, trPorAbajo, 0.0L},
    {"NormalMitadUnidad", 0.5L, 1, trNormal, 1.0L},
    {"UnidadNegativaNoRedondea", 1234.0L, -100, trNormal, 1234.0L},
    {"Miles", 12500.0L, 1000, trNormal, 13000.0L},
};

class RedondearValorTest : public testing::TestWithParam<CasoValor> {};

TEST_P(RedondearValorTest, AMultiploEnLaDireccion)
{
    const CasoValor& c = GetParam();
    // The quotient passes through a double, so values that are not rounded carry its error.
    EXPECT_NEAR(double(TDtmGnLibre::RedondearValor(c.numero, c.unidad, c.tipo)), double(c.esperado),
                1e-9);
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, RedondearValorTest, testing::ValuesIn(casosValor),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A fraction below the double's precision vanishes when the quotient is stored as a double.
TEST(RedondearValor, CocienteGuardadoEnDoble)
{
    // Near 3 a double has steps of about 4.4e-16, far more than 2 to the power -60, so the
    // quotient becomes exactly 3 and rounding up gives 3, not 4.
    const long double casiTres = 3.0L + std::ldexp(1.0L, -60);
    // Makes sure that long double really holds the fraction; where it is no wider than a double,
    // the test stops here.
    ASSERT_GT(casiTres, 3.0L);
    EXPECT_EQ(TDtmGnLibre::RedondearValor(casiTres, 1, trPorArriba), 3.0L);
}

TEST(RedondearValor, UnidadCeroLanzaErrorDeDivision)
{
    // Zero divided by zero must give the same message as 1234 divided by zero, not a NaN.
    for (long double numero : {1234.0L, 0.0L}) {
        try {
            TDtmGnLibre::RedondearValor(numero, 0, trNormal);
            ADD_FAILURE() << "sin error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Floating point division by zero"));
        }
    }
}

// --- RedondearVenez ---------------------------------------------------------------------------

struct CasoVenez {
    const char* nombre;
    double numero;   // amounts come from the database as doubles
    // The expected result in whole cents, so that the table itself carries no binary fraction.
    long long centavos;
};

// Positive amounts go to thousandths first and then to cents: 12.3449 becomes 12.345 and then
// 12.35, though rounding once would give 12.34. 10.0044 becomes 10.004 and then 10.00. Negative
// amounts skip the first step, so -12.3449 gives -12.34, and their halves move away from zero:
// -10.125 gives -10.13.
const CasoVenez casosVenez[] = {
    {"MilesimasBajoLaMitad", 12.344, 1234},
    {"MitadDeCentavo", 12.345, 1235},
    {"DecimaDeCentavoRedondeaAMitad", 12.3449, 1235},
    {"DecimaDeCentavoSeis", 12.3446, 1235},
    {"CuatroDecimosYSeisSube", 10.0046, 1001},
    {"CuatroDecimosYCuatroBaja", 10.0044, 1000},
    {"MitadExacta", 10.125, 1013},
    {"NegativoMitadLejosDelCero", -10.125, -1013},
    {"NegativoSinPasoDeMilesimas", -12.3449, -1234},
    {"AcarreoACien", 99.995, 10000},
    {"Cero", 0.0, 0},
    {"MedioCentavo", 0.005, 1},
    {"MenosMedioCentavo", -0.005, -1},
    {"NueveDecimasSube", 1.999, 200},
    {"CentavosExactos", 7.25, 725},
    {"Grande", 123456789.125, 12345678913},
};

class RedondearVenezTest : public testing::TestWithParam<CasoVenez> {};

TEST_P(RedondearVenezTest, ACentavos)
{
    const CasoVenez& c = GetParam();
    // The division is done in long double because the comparison is exact; a quotient taken as a
    // double would differ in the last digits.
    const long double esperado = (long double)(c.centavos) / 100;
    EXPECT_EQ(TDtmGnLibre::RedondearVenez(c.numero), esperado);
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, RedondearVenezTest, testing::ValuesIn(casosVenez),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(RedondearVenez, ValoresExtendidos)
{
    // The same two steps with long double literals, whose error differs from that of the doubles
    // in the table: 10.0046 goes through 10.005 to 10.01.
    EXPECT_EQ(TDtmGnLibre::RedondearVenez(10.0046L), 10.01L);
    EXPECT_EQ(TDtmGnLibre::RedondearVenez(99.995L), 100.0L);
    EXPECT_EQ(TDtmGnLibre::RedondearVenez(12.3449L), 12.35L);
}

// --- FormatearFloat ---------------------------------------------------------------------------

TEST(FormatearFloat, RedondeaConElPatronBajoCualquierSeparador)
{
    // The two settings use a comma and a point as decimal separator. The number is written as text
    // and read back, so both directions must use the same settings.
    for (const TFormatSettings& ajustes :
         {TFormatSettings::ColombianSpanish(), TFormatSettings::English()}) {
        EXPECT_NEAR(double(TDtmGnLibre::FormatearFloat(QStringLiteral("0.00"), 2.125L, ajustes)),
                    2.13, 1e-12);
        // Here the half moves away from zero, so -2.5 gives -3, whereas RedondearFloat gives -2;
        // the two are not interchangeable for negatives.
        EXPECT_NEAR(double(TDtmGnLibre::FormatearFloat(QStringLiteral("0"), -2.5L, ajustes)), -3.0,
                    1e-12);
    }
}

TEST(FormatearFloat, TextoQueNoSeLeeComoNumeroLanzaErrorDeConversion)
{
    const TFormatSettings ajustes = TFormatSettings::English();
    // The pattern puts a thousands separator into the text ("1,234.50"), which the reading back
    // does not accept.
    EXPECT_THROW(TDtmGnLibre::FormatearFloat(QStringLiteral("#,##0.00"), 1234.5L, ajustes),
                 EConvertError);
    // Literal text in the pattern fails in the same way: "1.50 Bs" is not a number. Only patterns
    // that yield a plain number can be used.
    EXPECT_THROW(TDtmGnLibre::FormatearFloat(QStringLiteral("0.00 'Bs'"), 1.5L, ajustes),
                 EConvertError);
}

}  // namespace
