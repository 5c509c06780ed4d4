// SPDX-License-Identifier: Apache-2.0
#include "plugin/SepararParametros.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The text goes in as entrada; lista holds the items expected in order and condicion what the same
// string must contain afterwards.
struct SepararCase {
    const char* name;
    QString entrada;
    QStringList lista;
    QString condicion;
};

void PrintTo(const SepararCase& c, std::ostream* os)
{
    *os << c.name;
}

class SepararParametrosCases : public testing::TestWithParam<SepararCase> {};

TEST_P(SepararParametrosCases, ListAndCondition)
{
    const SepararCase& c = GetParam();
    // A copy, because SepararParametros rewrites the string it is given, leaving only the
    // condition in it.
    QString s = c.entrada;
    TStringList lista;
    SepararParametros(s, lista);
    // Copied into a QStringList so that one comparison checks number, order and content together.
    QStringList obtenida;
    for (int i = 0; i < lista.Count(); ++i)
        obtenida << lista[i];
    EXPECT_EQ(obtenida, c.lista);
    EXPECT_EQ(s, c.condicion);
}

// An item that begins with "and" in any case, quoted or not, is a condition and never enters the
// list; even "Andres" counts. Only the first is kept: from "AND A=1", medio and "and B=2" the list
// gets medio, the string becomes AND A=1 and the last item is in neither. With no condition the
// string ends empty. Quotes keep the blanks inside a value but not those at its ends.
const SepararCase kCasos[] = {
    {"WordQuotedNumberAndCondition",
     QStringLiteral("NOMINA \"CENTRO DE COSTO\" 2024 \"AND COD_CONC = 100\""),
     {QStringLiteral("NOMINA"), QStringLiteral("CENTRO DE COSTO"), QStringLiteral("2024")},
     QStringLiteral("AND COD_CONC = 100")},
    {"UnquotedWordBeginningWithAndInAnyCase", QStringLiteral("uno Andres dos"),
     {QStringLiteral("uno"), QStringLiteral("dos")}, QStringLiteral("Andres")},
    {"LowerCaseAnd", QStringLiteral("x andamio"), {QStringLiteral("x")}, QStringLiteral("andamio")},
    {"TwoConditionsTheFirstStays", QStringLiteral("\"AND A=1\" medio \"and B=2\""),
     {QStringLiteral("medio")}, QStringLiteral("AND A=1")},
    {"NoConditionEmptiesTheString", QStringLiteral("uno dos"),
     {QStringLiteral("uno"), QStringLiteral("dos")}, QString()},
    {"SingleWord", QStringLiteral("NOMINA"), {QStringLiteral("NOMINA")}, QString()},
    {"TwoAdjacentQuotesGiveAnEmptyEntry", QStringLiteral("uno \"\" dos"),
     {QStringLiteral("uno"), QString(), QStringLiteral("dos")}, QString()},
    {"UnclosedQuoteGivesAnEmptyEntryThenWords", QStringLiteral("\"abierto sin cierre"),
     {QString(), QStringLiteral("abierto"), QStringLiteral("sin"), QStringLiteral("cierre")},
     QString()},
    {"QuotedValueIsTrimmed", QStringLiteral("\"  con blancos  \""),
     {QStringLiteral("con blancos")}, QString()},
    {"SeveralBlanksBetweenWords", QStringLiteral("uno    dos\t"),
     {QStringLiteral("uno"), QStringLiteral("dos")}, QString()},
    // A leading blank ends an item before any character was collected: an empty entry, as the
    // algorithm reads; hosts send the string trimmed.
    {"LeadingBlankGivesAnEmptyEntry", QStringLiteral(" uno"),
     {QString(), QStringLiteral("uno")}, QString()},
    {"QuoteRightAfterAWordStartsAValue", QStringLiteral("ab\"cd\""),
     {QStringLiteral("b"), QStringLiteral("d")}, QString()},
    {"WordRepeatedLaterIsRemovedOnlyOnce", QStringLiteral("a ba a"),
     {QStringLiteral("a"), QStringLiteral("ba"), QStringLiteral("a")}, QString()},
};

INSTANTIATE_TEST_SUITE_P(Casos, SepararParametrosCases, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.name); });

// Each item cut the string's front and trimmed a copy of the rest: 80,000 items took over a
// second and each doubling four to five times longer. Many words, quoted values and conditions.
TEST(SepararParametros, Regression_QuadraticInTheItems)
{
    const int items = 80000;
    QString entrada;
    // The items rotate by i % 3: a plain word, a quoted value holding a blank, and a condition.
    // This sends the splitter through each kind of item thousands of times.
    for (int i = 0; i < items; ++i)
        entrada += i % 3 == 0   ? QStringLiteral("p%1 ").arg(i)
                   : i % 3 == 1 ? QStringLiteral("\"valor %1\" ").arg(i)
                                : QStringLiteral("AND%1 ").arg(i);
    TStringList lista;
    SepararParametros(entrada, lista);
    // The conditions are the items with remainder 2, 80000 / 3 = 26666 of them, which leaves 53334
    // entries in the list.
    EXPECT_EQ(lista.Count(), items - items / 3);
    EXPECT_EQ(lista[0], QStringLiteral("p0"));
    EXPECT_EQ(lista[1], QStringLiteral("valor 1"));
    // The last index, 79999, has remainder 1, so the final item is a quoted value and not a
    // condition.
    EXPECT_EQ(lista[lista.Count() - 1], QStringLiteral("valor %1").arg(items - 1));
    // Item 2 is the first condition; AND5 and those after it are dropped.
    EXPECT_EQ(entrada, QStringLiteral("AND2"));
}

} // namespace
