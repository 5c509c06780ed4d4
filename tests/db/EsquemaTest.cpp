// SPDX-License-Identifier: Apache-2.0
// The schema files: they load as a database administrator would run them, every statement
// of the program compiles against them, the keys behave as the log and counters need, and
// the dialects declare the same tables and columns.
#include "ConsultasSistema.h"
#include "LecturaSqlite.h"
#include "MotoresPrueba.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

#define ZELMOR_MOTOR_O_SALTAR(motor)                                                          \
    if (!(motor).Configurado())                                                               \
        GTEST_SKIP() << "No PostgreSQL server for this run: " << (motor).ErrorDeCarga().toStdString(); \
    ASSERT_TRUE((motor).ErrorDeCarga().isEmpty()) << (motor).ErrorDeCarga().toStdString()

class EsquemaEnMotor : public ::testing::TestWithParam<std::string> {};

TEST_P(EsquemaEnMotor, LoadsWithoutErrorAndHoldsEveryTable)
{
    IMotorPrueba& motor = MotorConEsquema(GetParam());
    ZELMOR_MOTOR_O_SALTAR(motor);
    for (const QString& tabla : kTablasEsquema)
        EXPECT_FALSE(motor.Columnas(tabla).empty()) << tabla.toStdString();
}

// The log's insert leaves RMT_ERRO out; two entries of one session and thread (the write
// cache makes one row per entry) must still get distinct row numbers under the key.
TEST_P(EsquemaEnMotor, LogRowsWithoutRowNumberAreNumberedByTheDatabase)
{
    IMotorPrueba& motor = MotorConEsquema(GetParam());
    ZELMOR_MOTOR_O_SALTAR(motor);
    const QString insercion = QStringLiteral(
        "INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, "
        "COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO) VALUES ('ADMIN', '2026-01-31 10:00:00', 'A', "
        "340, 77, 'ADMIN', 'ZNmIbrax', '2026-01-31 00:00:00', 1, '<b>123</b>  Falta dato')");
    ASSERT_TRUE(motor.Ejecutar(insercion)) << motor.Error().toStdString();
    ASSERT_TRUE(motor.Ejecutar(insercion)) << motor.Error().toStdString();
    EXPECT_EQ(motor.Textos("SELECT COUNT(DISTINCT RMT_ERRO) FROM GN_DLOGE WHERE RMT_LOGP = 77"),
              std::vector<QString>{"2"});
}

// A second counter row for the same company and table would leave the draw reading either
// row; the key refuses it, while the library's insert without a column list still works.
TEST_P(EsquemaEnMotor, CounterRowIsUniquePerCompanyAndTable)
{
    IMotorPrueba& motor = MotorConEsquema(GetParam());
    ZELMOR_MOTOR_O_SALTAR(motor);
    ASSERT_TRUE(motor.Ejecutar("INSERT INTO GN_CORMT VALUES (901, UPPER('gn_dlogf'), NULL)"))
        << motor.Error().toStdString();
    EXPECT_FALSE(motor.Ejecutar("INSERT INTO GN_CORMT VALUES (901, UPPER('gn_dlogf'), 1)"));
    EXPECT_TRUE(motor.Ejecutar("INSERT INTO GN_CORMT VALUES (902, 'GN_DLOGF', 1)"))
        << motor.Error().toStdString();
    EXPECT_EQ(motor.Textos("SELECT NOM_TABL FROM GN_CORMT WHERE COD_EMPR = 901"),
              std::vector<QString>{"GN_DLOGF"});
}

TEST_P(EsquemaEnMotor, SameTablesAndColumnsAsTheSqliteSchema)
{
    IMotorPrueba& motor = MotorConEsquema(GetParam());
    ZELMOR_MOTOR_O_SALTAR(motor);
    IMotorPrueba& sqlite = MotorConEsquema("SQLite");
    for (const QString& tabla : kTablasEsquema)
        EXPECT_EQ(motor.Columnas(tabla), sqlite.Columnas(tabla)) << tabla.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motores, EsquemaEnMotor, ::testing::ValuesIn(kMotores),
                         [](const auto& pInfo) { return pInfo.param; });

class ConsultaEnMotor
    : public ::testing::TestWithParam<std::tuple<std::string, std::size_t>> {};

TEST_P(ConsultaEnMotor, Compiles)
{
    const auto& [nombreMotor, indice] = GetParam();
    IMotorPrueba& motor = MotorConEsquema(nombreMotor);
    ZELMOR_MOTOR_O_SALTAR(motor);
    const TConsultaSistema& consulta = ConsultasSistema().at(indice);
    EXPECT_TRUE(motor.Preparar(consulta.StSql)) << motor.Error().toStdString();
}

std::vector<std::size_t> IndicesConsultas()
{
    std::vector<std::size_t> indices(ConsultasSistema().size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    return indices;
}

INSTANTIATE_TEST_SUITE_P(Sistema, ConsultaEnMotor,
                         ::testing::Combine(::testing::ValuesIn(kMotores),
                                            ::testing::ValuesIn(IndicesConsultas())),
                         [](const auto& pInfo) {
                             return std::get<0>(pInfo.param) + "_"
                                    + ConsultasSistema().at(std::get<1>(pInfo.param)).Nombre;
                         });

TEST(EsquemaSqliteComando, LoadsThroughTheSqlite3Command)
{
    const QString comando = QStringLiteral("/usr/bin/sqlite3");
    if (!QFile::exists(comando))
        GTEST_SKIP() << "/usr/bin/sqlite3 is not installed";
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    QProcess proceso;
    proceso.setStandardInputFile(QStringLiteral(ZELMOR_SOURCE_DIR "/db/schema-sqlite.sql"));
    proceso.start(comando, {"-bail", carpeta.filePath("esquema.sqlite")});
    ASSERT_TRUE(proceso.waitForFinished(30000));
    EXPECT_EQ(proceso.exitCode(), 0);
    EXPECT_EQ(proceso.readAllStandardError(), QByteArray());
    TLecturaSqlite db(carpeta.filePath("esquema.sqlite"));
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                         "AND name NOT LIKE 'sqlite_%'")->toInt(),
              static_cast<int>(kTablasEsquema.size()));
}

// The SQL Server and Oracle files are reference DDL that no test server runs; they must at
// least declare every table and column of the schema that is run.
class EsquemaDeReferencia : public ::testing::TestWithParam<const char*> {};

TEST_P(EsquemaDeReferencia, DeclaresEveryTableAndColumn)
{
    const QString texto = LeerFuente(GetParam());
    ASSERT_FALSE(texto.isEmpty());
    IMotorPrueba& sqlite = MotorConEsquema("SQLite");
    for (const QString& tabla : kTablasEsquema) {
        const qsizetype inicio = texto.indexOf("CREATE TABLE " + tabla + " (");
        ASSERT_GE(inicio, 0) << tabla.toStdString();
        const QString cuerpo = texto.mid(inicio, texto.indexOf(");", inicio) - inicio);
        for (const QString& columna : sqlite.Columnas(tabla)) {
            const QRegularExpression declarada("\\n    " + columna + "\\s",
                                               QRegularExpression::CaseInsensitiveOption);
            EXPECT_TRUE(cuerpo.contains(declarada)) << tabla.toStdString() << "." << columna.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dialectos, EsquemaDeReferencia,
                         ::testing::Values("db/schema-mssql.sql", "db/schema-oracle.sql"),
                         [](const auto& pInfo) {
                             return QString(pInfo.param).contains("mssql") ? std::string("SqlServer")
                                                                           : std::string("Oracle");
                         });

} // namespace
