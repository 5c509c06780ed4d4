// SPDX-License-Identifier: Apache-2.0
// zelmor-demo-db --alias: the demo written into an alias's PostgreSQL database, schema included,
// gives the rows of the SQLite demo of the same seed, and the main job reads from it the file it
// writes from the SQLite demo; a database with rows is refused and a failure part-way leaves
// nothing behind.
#include "BasePostgres.h"
#include "LecturaSqlite.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Runs the two command-line programs as child processes and compares what they leave behind.
// Before each test the fixture gets a fresh PostgreSQL database and writes a zelmor.ini whose PG
// alias points at it. The tests load the demo through that alias, then judge the run by exit code,
// error text and queries on the database. The main test also builds a SQLite demo with the same
// arguments and compares row counts, logos and the interface files produced from both. Without a
// configured server the tests are skipped.
struct TSalida {
    int InCodigo;
    QByteArray Errores;
};

// A start failure, a timeout after two minutes and a crash all come back as code -1, which matches
// neither the 0 nor the 1 that the tests expect.
TSalida Correr(const QString& pStPrograma, const QStringList& pArgumentos)
{
    QProcess proceso;
    proceso.start(QStringLiteral(ZELMOR_BINARY_DIR "/bin/") + pStPrograma, pArgumentos);
    if (!proceso.waitForFinished(120000))
        return {-1, "did not finish"};
    // The exit code means nothing after a crash, so the exit status is looked at first.
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            proceso.readAllStandardError()};
}

// The file's lines without their running number (the fifteenth field), sorted: rows that tie
// on every sort key of the main job's query may come in another order from another engine.
QList<QByteArray> LineasSinNumero(const QString& pStRuta)
{
    QFile archivo(pStRuta);
    // An unreadable file gives an empty list, so a caller comparing two files must also check that
    // there are lines.
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lineas;
    for (const QByteArray& linea : archivo.readAll().split('\n')) {
        QList<QByteArray> campos = linea.split('%');
        // Index 14 is the fifteenth field; a shorter line, such as the empty piece after the last
        // line break, stays whole.
        if (campos.size() > 14)
            campos.removeAt(14);
        lineas << campos.join('%');
    }
    std::sort(lineas.begin(), lineas.end());
    return lineas;
}

class DemoEnAlias : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This check comes first because Disponible() is also false when the variables are unset,
        // and that case is a skip and not a failure. Either way out of SetUp() keeps the test body
        // from running.
        if (!FPg.Configurado())
            GTEST_SKIP() << "No PostgreSQL server for this run: " << FPg.Error().toStdString();
        ASSERT_TRUE(FPg.Disponible()) << FPg.Error().toStdString();
        QFile ini(Ruta("zelmor.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The multi-argument arg() fills the places in one pass, so a value holding a percent sign
        // and a digit is not substituted again. The file is flushed when ini is destroyed at the
        // end of SetUp(), before a child process reads it.
        ini.write(QStringLiteral("[Alias:PG]\nDriverID=PG\nSERVER=%1\nPORT=%2\nDATABASE=%3\nUSER_NAME=%4\n"
                                 "[Alias:LOCAL]\nDriverID=SQLite\nDATABASE=%5\n")
                      .arg(qEnvironmentVariable("ZELMOR_PG_HOST"), qEnvironmentVariable("ZELMOR_PG_PORT"),
                           FPg.Nombre(), qEnvironmentVariable("ZELMOR_PG_USER"), Ruta("local.sqlite"))
                      .toUtf8());
    }

    QString Ruta(const QString& pStNombre) const { return FCarpeta.filePath(pStNombre); }

    // The movement count and seed must stay equal to those of the SQLite run in the first test, or
    // the two demos would not be comparable.
    TSalida CargarEnAlias(const QString& pStAlias, const QStringList& pExtra = {})
    {
        return Correr("zelmor-demo-db", QStringList{"--config", Ruta("zelmor.ini"), "--alias", pStAlias,
                                                    "--movements", "3000", "--seed", "7"} + pExtra);
    }

    // A failed query gives "?", which equals no count, so a missing table cannot pass for an empty
    // one.
    QString Contar(const QString& pStTabla)
    {
        const std::vector<QString> filas = FPg.Textos("SELECT COUNT(*) FROM " + pStTabla);
        return filas.empty() ? QStringLiteral("?") : filas.front();
    }

    QTemporaryDir FCarpeta;
    // The test framework builds a new fixture for each test, so each has its own database and no
    // rows pass from one to another.
    TBasePostgres FPg;
};

TEST_F(DemoEnAlias, GivesTheSqliteDemoRowsAndTheSameInterfaceFile)
{
    const TSalida carga = CargarEnAlias("PG");
    ASSERT_EQ(carga.InCodigo, 0) << carga.Errores.toStdString();
    const TSalida sqlite = Correr("zelmor-demo-db", {"--output", Ruta("demo.sqlite"), "--movements", "3000",
                                                     "--seed", "7"});
    ASSERT_EQ(sqlite.InCodigo, 0) << sqlite.Errores.toStdString();

    TLecturaSqlite demo(Ruta("demo.sqlite"));
    // A failed count reads "?" on one side and "-1" on the other, so two failures do not compare
    // as equal.
    for (const QString& tabla : kTablasEsquema)
        EXPECT_EQ(Contar(tabla), demo.Escalar("SELECT COUNT(*) FROM " + tabla).value_or(-1).toString())
            << tabla.toStdString();
    std::vector<QString> logos;
    // SQLite's hex() writes capitals and PostgreSQL's encode() small letters, hence lower() before
    // comparing the images as text.
    for (const auto& fila : demo.Filas("SELECT lower(hex(BMP_REPO)) FROM GN_EMPRE ORDER BY COD_EMPR"))
        logos.push_back(fila.at(0).toString());
    EXPECT_EQ(FPg.Textos("SELECT encode(BMP_REPO, 'hex') FROM GN_EMPRE ORDER BY COD_EMPR"), logos);
    // The next movement the suite writes is numbered after the copied ones.
    EXPECT_EQ(FPg.Textos("SELECT nextval(pg_get_serial_sequence('nm_ncmov', 'rmt_movi')) > MAX(RMT_MOVI) "
                         "FROM NM_NCMOV"),
              std::vector<QString>{"t"});

    // Both runs share these arguments, so only the source of the data differs.
    const QStringList rango{"--company", "340", "--from", "2026-01-01", "--to", "2026-03-31", "--quiet"};
    const TSalida dePg = Correr("zelmor-interfaz", QStringList{"--config", Ruta("zelmor.ini"), "--alias", "PG",
                                                               "--output", Ruta("pg.txt")} + rango);
    ASSERT_EQ(dePg.InCodigo, 0) << dePg.Errores.toStdString();
    const TSalida deSqlite = Correr("zelmor-interfaz", QStringList{"--database", Ruta("demo.sqlite"),
                                                                   "--output", Ruta("sqlite.txt")} + rango);
    ASSERT_EQ(deSqlite.InCodigo, 0) << deSqlite.Errores.toStdString();
    const QList<QByteArray> dePgLineas = LineasSinNumero(Ruta("pg.txt"));
    // Two unreadable files would give equal empty lists; the minimum size keeps the comparison
    // below from passing on them.
    EXPECT_GT(dePgLineas.size(), 100);
    EXPECT_TRUE(dePgLineas == LineasSinNumero(Ruta("sqlite.txt")));
}

TEST_F(DemoEnAlias, RefusesADatabaseThatHoldsRows)
{
    ASSERT_EQ(CargarEnAlias("PG").InCodigo, 0);
    const TSalida segunda = CargarEnAlias("PG");
    EXPECT_EQ(segunda.InCodigo, 1);
    EXPECT_TRUE(segunda.Errores.contains("ya tiene filas")) << segunda.Errores.toStdString();
    // 3000 shows that the refused run neither added its own rows, which would give 6000, nor
    // removed the first ones.
    EXPECT_EQ(Contar("NM_NCMOV"), QStringLiteral("3000"));
}

// A movement the database refuses comes after the reference tables were written: the
// transaction takes them back with it.
TEST_F(DemoEnAlias, AFailurePartWayLeavesNothing)
{
    QFile archivo(QStringLiteral(ZELMOR_SOURCE_DIR "/db/schema-postgresql.sql"));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    // The schema is loaded here, outside the program's transaction, so the tables outlast the
    // rollback and can be counted. The added check refuses a movement with a value of zero or
    // more.
    ASSERT_TRUE(FPg.Ejecutar(QString::fromUtf8(archivo.readAll())
                             + "ALTER TABLE NM_NCMOV ADD CONSTRAINT rechazo CHECK (VAL_TRAN < 0);"))
        << FPg.Error().toStdString();
    const TSalida carga = CargarEnAlias("PG");
    EXPECT_EQ(carga.InCodigo, 1);
    // The constraint's name in the message ties the failure to the refused movement and not to an
    // earlier step.
    EXPECT_TRUE(carga.Errores.contains("rechazo")) << carga.Errores.toStdString();
    for (const char* tabla : {"GN_EMPRE", "NM_CONCE", "NM_NCMOV"})
        EXPECT_EQ(Contar(tabla), QStringLiteral("0")) << tabla;
}

TEST_F(DemoEnAlias, RefusesAnAliasThatIsNotPostgres)
{
    const TSalida carga = CargarEnAlias("LOCAL");
    EXPECT_EQ(carga.InCodigo, 1);
    EXPECT_TRUE(carga.Errores.contains("no es de PostgreSQL")) << carga.Errores.toStdString();
    // NINGUNO has no section in the ini file, so this covers an unknown alias.
    EXPECT_EQ(CargarEnAlias("NINGUNO").InCodigo, 1);
}

} // namespace
