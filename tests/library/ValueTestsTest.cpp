// SPDX-License-Identifier: Apache-2.0
#include "library/UGnLibre.h"

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// Checks the value helpers of TDtmGnLibre against fixed examples: whether a Variant reads as a
// number or a date, how a number or its fallback is formatted, and which part two ranges share.
// The first and last groups are table driven: each row holds the inputs and the expected answer,
// and googletest runs the parameterised bodies once per row, named after the row. The reading
// tests and most of the formatting ones pass the Colombian settings built here, so results do not
// hang on the machine's locale. The range tests pass no settings and compare the kind of the
// result as well as its value.
const TFormatSettings& DiaMesAno()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const TFormatSettings ajustes = TFormatSettings::ColombianSpanish();
    return ajustes;
}

// --- EsNumero and EsFecha ---------------------------------------------------------------------

// A text that reads as a number may or may not read as a date by the platform's rules; where
// nothing decides it the row leaves it open.
enum Esperado { No, Si, Abierto };

struct CasoPrueba {
    // Becomes the test's name, so it must be unique in its table and hold only letters, digits and
    // underscores.
    const char* nombre;
    Variant valor;
    Esperado esNumero, esFecha;
};

// Near pairs fix the edges: "31/01/2024" is a date but "31/02/2024" is not, as February has no day
// 31. An unassigned Variant() counts as both number and date, while Null and the empty text count
// as neither.
const CasoPrueba casosPrueba[] = {
    {"Entero", Variant(42), Si, Si},
    {"TextoNumerico", Variant("42"), Si, Abierto},
    {"TextoDecimalRegional", Variant("3,5"), Si, Abierto},
    {"Fecha", Variant::fromDate(EncodeDate(2024, 1, 31)), Si, Si},
    {"TextoFechaDiaMesAno", Variant("31/01/2024"), No, Si},
    {"TextoFechaInvalida", Variant("31/02/2024"), No, No},
    {"Nulo", Variant::Null(), No, No},
    {"TextoNoNumerico", Variant("abc"), No, No},
    {"TextoVacio", Variant(""), No, No},
    {"Vacio", Variant(), Si, Si},
    {"Doble", Variant(1234.5), Si, Si},
    {"Moneda", Variant::fromCurrency(12.34L), Si, Si},
};

class PruebasDeValorTest : public testing::TestWithParam<CasoPrueba> {};

TEST_P(PruebasDeValorTest, EsNumero)
{
    // Called for open rows too, so an exception still fails the test there.
    const bool obtenido = TDtmGnLibre::EsNumero(GetParam().valor, DiaMesAno());
    if (GetParam().esNumero != Abierto) {
        EXPECT_EQ(obtenido, GetParam().esNumero == Si);
    }
}

TEST_P(PruebasDeValorTest, EsFecha)
{
    const bool obtenido = TDtmGnLibre::EsFecha(GetParam().valor, DiaMesAno());
    if (GetParam().esFecha != Abierto) {
        EXPECT_EQ(obtenido, GetParam().esFecha == Si);
    }
}

// The tests work on a copy: the value keeps its kind.
TEST_P(PruebasDeValorTest, NoCambiaElValor)
{
    const Variant copia = GetParam().valor;
    TDtmGnLibre::EsNumero(copia, DiaMesAno());
    TDtmGnLibre::EsFecha(copia, DiaMesAno());
    // Only the kind is compared; a changed value of the same kind would pass.
    EXPECT_EQ(copia.kind(), GetParam().valor.kind());
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, PruebasDeValorTest, testing::ValuesIn(casosPrueba),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(EsNumero, ArregloEsFalso)
{
    // Both elements are numbers, yet the array holding them is not one.
    EXPECT_FALSE(TDtmGnLibre::EsNumero(VarArrayOf({Variant(1), Variant(2)})));
}

// --- FormatFloatDef ---------------------------------------------------------------------------

TEST(FormatFloatDef, NumeroOValorPorDefecto)
{
    // The point in the pattern marks the decimal place; the separator printed comes from the
    // settings, a comma here and a point in the English case below.
    const QString patron = QStringLiteral("0.00");
    EXPECT_EQ(TDtmGnLibre::FormatFloatDef(patron, Variant("abc"), 5, DiaMesAno()),
              QStringLiteral("5,00"));
    EXPECT_EQ(TDtmGnLibre::FormatFloatDef(patron, Variant::Null(), 0, DiaMesAno()),
              QStringLiteral("0,00"));
    // A usable value wins over the default: 3.14159 gives "3,14" and the 5 is ignored.
    EXPECT_EQ(TDtmGnLibre::FormatFloatDef(patron, Variant(3.14159), 5, DiaMesAno()),
              QStringLiteral("3,14"));
    EXPECT_EQ(TDtmGnLibre::FormatFloatDef(patron, Variant("42"), 5, DiaMesAno()),
              QStringLiteral("42,00"));
    EXPECT_EQ(TDtmGnLibre::FormatFloatDef(patron, Variant("abc"), 5, TFormatSettings::English()),
              QStringLiteral("5.00"));
}

// --- IntersecRangNum --------------------------------------------------------------------------

struct CasoRango {
    const char* nombre;
    Variant r1Izq, r1Der, r2Izq, r2Der;
    // The expected common part; both are Null when there is none.
    Variant inferior, superior;
};

Variant D(int y, int m, int d)
{
    return Variant::fromDate(EncodeDate(y, m, d));
}

// The expected part runs from the larger left bound to the smaller right one: 1..10 and 5..20 give
// 5..10. Bounds are inclusive, so 1..5 and 5..9 meet in 5..5. In FechaYNumeroPorValor, 15 March
// 2023 is day 45000, below 45005, so the integer bound is returned.
const CasoRango casosRango[] = {
    {"Solapados", Variant(1), Variant(10), Variant(5), Variant(20), Variant(5), Variant(10)},
    {"SeTocan", Variant(1), Variant(5), Variant(5), Variant(9), Variant(5), Variant(5)},
    {"Disjuntos", Variant(1), Variant(4), Variant(5), Variant(9), Variant::Null(), Variant::Null()},
    {"UnoDentroDelOtro", Variant(0), Variant(100), Variant(5), Variant(9), Variant(5), Variant(9)},
    {"Iguales", Variant(1.5), Variant(2.5), Variant(1.5), Variant(2.5), Variant(1.5), Variant(2.5)},
    {"EnteroYDoble", Variant(1), Variant(10), Variant(2.5), Variant(7.5), Variant(2.5), Variant(7.5)},
    {"Fechas", D(2024, 1, 1), D(2024, 1, 31), D(2024, 1, 15), D(2024, 2, 15), D(2024, 1, 15),
     D(2024, 1, 31)},
    {"FechasDisjuntas", D(2024, 1, 1), D(2024, 1, 31), D(2024, 2, 1), D(2024, 2, 15),
     Variant::Null(), Variant::Null()},
    {"FechaYNumeroPorValor", D(2023, 3, 15), Variant(45010), Variant(45005), Variant(45020),
     Variant(45005), Variant(45010)},
    // As numbers 10 > 5 and the ranges would not meet; as texts "10" < "20" and "10" > "1".
    {"TextosComoTextos", Variant("1"), Variant("5"), Variant("10"), Variant("20"), Variant("10"),
     Variant("20")},
    {"TextosDisjuntos", Variant("A"), Variant("C"), Variant("M"), Variant("Z"), Variant::Null(),
     Variant::Null()},
    {"NuloAlInicio", Variant::Null(), Variant(10), Variant(5), Variant(20), Variant::Null(),
     Variant::Null()},
    {"NuloAlFinal", Variant(1), Variant(10), Variant(5), Variant::Null(), Variant::Null(),
     Variant::Null()},
    {"RangoInvertido", Variant(10), Variant(1), Variant(0), Variant(20), Variant::Null(),
     Variant::Null()},
};

class IntersecRangNumTest : public testing::TestWithParam<CasoRango> {};

TEST_P(IntersecRangNumTest, ParteComun)
{
    const CasoRango& c = GetParam();
    const TArrayVar r = TDtmGnLibre::IntersecRangNum(c.r1Izq, c.r1Der, c.r2Izq, c.r2Der);
    // The kind is checked apart from the value, because a bound must come back as it was passed,
    // such as a date as a date.
    EXPECT_EQ(r[0].kind(), c.inferior.kind());
    EXPECT_EQ(r[1].kind(), c.superior.kind());
    EXPECT_TRUE(r[0] == c.inferior) << r[0].toQVariant().toString().toStdString();
    EXPECT_TRUE(r[1] == c.superior) << r[1].toQVariant().toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, IntersecRangNumTest, testing::ValuesIn(casosRango),
                         [](const auto& info) { return std::string(info.param.nombre); });

// On equal bounds the second range's value (here its kind) is the one returned.
TEST(IntersecRangNum, EnEmpateTomaElSegundoRango)
{
    const TArrayVar r =
        TDtmGnLibre::IntersecRangNum(Variant(5), Variant(10), Variant(5.0), Variant(10.0));
    EXPECT_EQ(r[0].kind(), Variant::Kind::Double);
    EXPECT_EQ(r[1].kind(), Variant::Kind::Double);
}

TEST(IntersecRangNum, TextoQueNoEsNumeroContraNumeroLanza)
{
    // Two texts are compared as texts, but "abc" against a number has to be converted, which
    // raises.
    EXPECT_THROW(TDtmGnLibre::IntersecRangNum(Variant("abc"), Variant(10), Variant(5), Variant(20)),
                 EVariantTypeCastError);
}

}  // namespace
