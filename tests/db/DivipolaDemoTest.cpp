// SPDX-License-Identifier: Apache-2.0
// The demo database's political division: Colombia's 33 departments with their official codes,
// every municipality and locality under an existing parent, names that fit nom_mpio, a second
// country.
#include "LecturaSqlite.h"

#include "demo/GeneradorDemo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Generates one demo database for the whole suite and checks its territorial tables with SQL
// queries. SetUpTestSuite() writes the file into a temporary folder before the first test; the
// tests then only read it, each query through Contar() or a reader of its own. Most checks count
// the rows that break a rule and expect zero. In gn_divip a zero in cod_mpio marks a department
// and a zero in cod_loca a municipality or department.
class DivipolaDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FCarpeta = new QTemporaryDir;
        TOpcionesDemo opciones;
        // The tests query only gn_divip and gn_paise, so no movements are needed.
        opciones.InMovimientos = 0;
        opciones.StSalida = FCarpeta->filePath("divipola.sqlite");
        TGeneradorDemo(opciones).Generar();
    }
    // Deleting the QTemporaryDir also removes the folder and the database in it.
    static void TearDownTestSuite() { delete FCarpeta; }

    static QString Ruta() { return FCarpeta->filePath("divipola.sqlite"); }

    int Contar(const char* pStSql)
    {
        TLecturaSqlite db(Ruta());
        const auto valor = db.Escalar(QString::fromUtf8(pStSql));
        // A failed query is reported here with its message, and the -1 then fails the caller's
        // comparison too. An ASSERT would not compile in a function that returns a value.
        EXPECT_TRUE(valor.has_value()) << db.Error().toStdString();
        return valor ? valor->toInt() : -1;
    }

    static QTemporaryDir* FCarpeta;
};

QTemporaryDir* DivipolaDemo::FCarpeta = nullptr;

TEST_F(DivipolaDemo, ColombiaHasItsThirtyThreeDepartmentsWithTheirCodes)
{
    // The codes are sorted as numbers in the inner query, so 5 comes before 11, and then joined
    // into one text that shows a missing or extra code at once.
    TLecturaSqlite db(Ruta());
    EXPECT_EQ(db.Escalar("SELECT GROUP_CONCAT(cod_dpto) FROM (SELECT cod_dpto FROM gn_divip "
                         "WHERE cod_pais = 170 AND cod_dpto > 0 AND cod_mpio = 0 ORDER BY 1)")
                  ->toString(),
              "5,8,11,13,15,17,18,19,20,23,25,27,41,44,47,50,52,54,63,66,68,70,73,76,81,85,86,"
              "88,91,94,95,97,99");
    EXPECT_EQ(db.Escalar("SELECT nom_mpio FROM gn_divip WHERE cod_pais = 170 AND cod_dpto = 11 "
                         "AND cod_mpio = 0")->toString(),
              QString::fromUtf8("BOGOTÁ, D.C."));
    // Every department but Cundinamarca (whose capital is Bogotá) has its capital as 001.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM gn_divip d WHERE cod_pais = 170 AND cod_dpto > 0 "
                     "AND cod_mpio = 0 AND NOT EXISTS (SELECT 1 FROM gn_divip m WHERE "
                     "m.cod_pais = 170 AND m.cod_dpto = d.cod_dpto AND m.cod_mpio = 1 "
                     "AND m.cod_loca = 0)"),
              1);
    EXPECT_GE(Contar("SELECT COUNT(*) FROM gn_divip WHERE cod_pais = 170 AND cod_mpio > 0 "
                     "AND cod_loca = 0"),
              80);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM gn_divip WHERE cod_pais = 170 AND cod_dpto = 11 "
                     "AND cod_mpio = 1 AND cod_loca > 0"),
              20);
}

TEST_F(DivipolaDemo, EveryRowHasItsParentsAndANameThatFits)
{
    // The municipality (170, 11, 1) needs the department row (170, 11, 0); localities pass through
    // this check too.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM gn_divip c WHERE c.cod_mpio > 0 AND NOT EXISTS "
                     "(SELECT 1 FROM gn_divip p WHERE p.cod_pais = c.cod_pais AND "
                     "p.cod_dpto = c.cod_dpto AND p.cod_mpio = 0)"),
              0);
    // A locality such as (170, 11, 1, 5) needs the row (170, 11, 1, 0).
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM gn_divip c WHERE c.cod_loca > 0 AND NOT EXISTS "
                     "(SELECT 1 FROM gn_divip p WHERE p.cod_pais = c.cod_pais AND "
                     "p.cod_dpto = c.cod_dpto AND p.cod_mpio = c.cod_mpio AND p.cod_loca = 0)"),
              0);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM gn_divip d WHERE NOT EXISTS (SELECT 1 FROM gn_paise p "
                     "WHERE p.cod_pais = d.cod_pais)"),
              0);
    // SQLite's LENGTH counts characters and not bytes: "BOGOTÁ, D.C." is 12 long although Á takes
    // two bytes in UTF-8.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM gn_divip WHERE LENGTH(nom_mpio) > 30 OR "
                     "LENGTH(nom_mpio) = 0"),
              0);
    // Finding accented capitals shows that the names kept their encoding on the way into the file.
    EXPECT_GT(Contar("SELECT COUNT(*) FROM gn_divip WHERE nom_mpio LIKE '%Í%' OR "
                     "nom_mpio LIKE '%Á%'"),
              0);
}

TEST_F(DivipolaDemo, ASecondCountryHasItsDivisions)
{
    // Country 218 has departments of its own; the count includes a row with cod_dpto 0 if there is
    // one.
    EXPECT_GE(Contar("SELECT COUNT(*) FROM gn_divip WHERE cod_pais = 218 AND cod_mpio = 0"), 3);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM gn_divip WHERE cod_pais = 218 AND cod_dpto = 17 "
                     "AND cod_mpio = 1 AND nom_mpio = 'QUITO'"),
              1);
}

}  // namespace
