// SPDX-License-Identifier: Apache-2.0
// The demo-data generator: same seed, same rows; a year of dates with every month's first
// and last day; every movement type and nature; lookups that resolve; a target that is
// never overwritten by accident nor left half-written; a command line that behaves.
#include "BasePostgres.h"
#include "LecturaSqlite.h"

#include "demo/GeneradorDemo.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the demo-data generator both in process, through TGeneradorDemo, and as the zelmor-demo-db
// command, then inspects the SQLite file that results. Fixture tests call Generar, which writes
// into a folder owned by that one test, and query the file through a new TLecturaSqlite. Many
// checks count the rows that break a rule and expect zero; others count the rows showing a wanted
// case and expect at least one. The command tests work outside the fixture, so they make their own
// folder and go through Correr. Checks that need a PostgreSQL server or the sqlite3 tool are
// skipped without them.
class GeneradorDemo : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no path is ever built on a
    // folder that could not be created.
    void SetUp() override { ASSERT_TRUE(FCarpeta.isValid()); }

    // Only joins the names; nothing is created, so the result may name a file that must not exist
    // yet.
    QString Ruta(const QString& pStNombre) const { return FCarpeta.filePath(pStNombre); }

    // Options and generator are built anew on each call, so two runs share nothing but the folder.
    // Without pBoForzar a second call with the same name throws EGeneradorDemo, and the exception
    // passes through to the caller, which the EXPECT_THROW checks rely on.
    TResumenDemo Generar(const QString& pStNombre, std::uint64_t pSemilla, std::int64_t pMovimientos,
                         int pAnio = 2026, bool pForzar = false)
    {
        TOpcionesDemo opciones;
        opciones.InSemilla = pSemilla;
        opciones.InMovimientos = pMovimientos;
        opciones.InAnio = pAnio;
        opciones.StSalida = Ruta(pStNombre);
        opciones.BoForzar = pForzar;
        return TGeneradorDemo(opciones).Generar();
    }

    // Hidden files are listed too, so that a leftover temporary file whose name starts with a dot
    // is not missed.
    QStringList Archivos() const { return QDir(FCarpeta.path()).entryList(QDir::Files | QDir::Hidden); }

    // gtest builds a new fixture for each test, and the folder is deleted with it; that is why so
    // many tests can reuse the name demo.sqlite without meeting an existing file.
    QTemporaryDir FCarpeta;
};

// Seed 7 twice must agree and seed 8 must differ; without the third database, a generator that
// ignored its seed would pass. The checksum is taken over the values in the tables, not over the
// bytes of the file.
TEST_F(GeneradorDemo, SameSeedGivesTheSameRows)
{
    Generar("a.sqlite", 7, 3000);
    Generar("b.sqlite", 7, 3000);
    Generar("c.sqlite", 8, 3000);
    const QByteArray a = TLecturaSqlite(Ruta("a.sqlite")).Checksum();
    EXPECT_EQ(a, TLecturaSqlite(Ruta("b.sqlite")).Checksum());
    EXPECT_NE(a, TLecturaSqlite(Ruta("c.sqlite")).Checksum());
}

// Nombre ends up in the gtest name, so it has to be unique in its list and made of letters, digits
// or underscores.
struct TCasoAnio {
    const char* Nombre;
    int Anio;
    std::int64_t Movimientos;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class GeneradorDemoPorAnio : public GeneradorDemo, public ::testing::WithParamInterface<TCasoAnio> {};

// The 24 smallest databases that can cover the calendar, and a realistic one; 2028 is a
// leap year, so its February ends on the 29th.
TEST_P(GeneradorDemoPorAnio, CoversFirstAndLastDayOfEveryMonth)
{
    const TCasoAnio& caso = GetParam();
    Generar("demo.sqlite", 1, caso.Movimientos, caso.Anio);
    TLecturaSqlite db(Ruta("demo.sqlite"));
    for (int mes = 1; mes <= 12; ++mes) {
        const QDate primero(caso.Anio, mes, 1);
        // The last day is found by going to the first of the next month and back one day: for
        // February 2028, 1 March less a day gives the 29th, and December passes through 1 January
        // of the next year.
        for (const QDate& dia : {primero, primero.addMonths(1).addDays(-1)}) {
            // Dates are stored as text with a midnight time, so the equality needs the full
            // string.
            const QString fecha = dia.toString(u"yyyy-MM-dd") + " 00:00:00";
            EXPECT_GT(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV WHERE FEC_PROC = '" + fecha + "'")->toInt(), 0)
                << fecha.toStdString();
        }
    }
    const QString anio = QString::number(caso.Anio);
    // Comparing text works here because year, month and day are zero-padded and run from largest
    // to smallest. The upper bound is midnight, so a row later on 31 December would count as
    // outside too.
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV WHERE FEC_PROC < '" + anio
                         + "-01-01 00:00:00' OR FEC_PROC > '" + anio + "-12-31 00:00:00'")->toInt(), 0);
    // The total must be exactly what was asked for. In the 24-row cases this leaves one row for
    // each of the twelve first days and twelve last days.
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV")->toLongLong(), caso.Movimientos);
}

TEST_P(GeneradorDemoPorAnio, HasEveryMovementTypeWithBothNatures)
{
    const TCasoAnio& caso = GetParam();
    Generar("demo.sqlite", 1, caso.Movimientos, caso.Anio);
    TLecturaSqlite db(Ruta("demo.sqlite"));
    // Four types by two natures make eight pairs, and each must appear even when there are only 24
    // rows.
    for (const char* tipo : {"N", "S", "A", "P"}) {
        for (const char* naturaleza : {"D", "C"}) {
            EXPECT_GT(db.Escalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE TIP_CONT = '%1' "
                                                "AND NAT_TRAN = '%2'").arg(tipo, naturaleza))->toInt(), 0)
                << tipo << naturaleza;
        }
    }
    // The loop shows that each wanted pair occurs; this shows that no other code is mixed in.
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV WHERE TIP_CONT NOT IN ('N','S','A','P') "
                         "OR NAT_TRAN NOT IN ('D','C')")->toInt(), 0);
}

// Both tests of the suite run for each of the three cases, six in all, and the lambda makes a
// failure end in a name such as LeapYear2028 instead of an index.
INSTANTIATE_TEST_SUITE_P(Anios, GeneradorDemoPorAnio,
                         ::testing::Values(TCasoAnio{"Smallest2026", 2026, 24},
                                           TCasoAnio{"LeapYear2028", 2028, 24},
                                           TCasoAnio{"Realistic2026", 2026, 5000}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Nombre); });

// The interface looks every name up by the session's company: each movement's concept,
// process, cost centre and payroll class (CAM_RELA as a number) must exist for its company.
TEST_F(GeneradorDemo, EveryMovementFindsItsNamesInItsCompany)
{
    Generar("demo.sqlite", 3, 5000);
    TLecturaSqlite db(Ruta("demo.sqlite"));
    // Condicion is written against the aliases of the query below: l is the lookup table and m the
    // movement. The company is compared in the query itself, so no entry repeats it.
    struct TBusqueda {
        const char* Tabla;
        const char* Condicion;
    };
    const TBusqueda busquedas[] = {
        {"NM_CONCE", "l.COD_CONC = m.COD_CONC"},
        {"NM_NCIPR", "l.COD_IPRO = m.COD_IPRO"},
        {"GN_CCOST", "l.COD_CCOS = m.COD_CCOS"},
        {"NM_TNOMI", "l.COD_TNOM = CAST(TRIM(m.CAM_RELA) AS INTEGER)"},
    };
    for (const TBusqueda& b : busquedas) {
        // Counts movements without a partner. A null code is counted as well, because comparing
        // with null is never true and so NOT EXISTS holds.
        EXPECT_EQ(db.Escalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV m WHERE NOT EXISTS (SELECT 1 "
                                            "FROM %1 l WHERE l.COD_EMPR = m.COD_EMPR AND %2)")
                                 .arg(b.Tabla, b.Condicion))->toInt(), 0)
            << b.Tabla;
    }
}

TEST_F(GeneradorDemo, HoldsReadableReferenceDataForBothCompanies)
{
    const TResumenDemo resumen = Generar("demo.sqlite", 1, 2000);
    TLecturaSqlite db(Ruta("demo.sqlite"));
    // The inner query sorts the codes before they are joined, so one text comparison checks both
    // which companies exist and that there are no more.
    EXPECT_EQ(db.Escalar("SELECT GROUP_CONCAT(COD_EMPR) FROM (SELECT COD_EMPR FROM GN_EMPRE ORDER BY 1)")
                  ->toString(), "340,341");
    EXPECT_EQ(db.Escalar("SELECT COUNT(DISTINCT COD_EMPR) FROM NM_NCMOV")->toInt(), 2);
    EXPECT_GE(resumen.InConceptos, 300);
    for (const char* empresa : {"340", "341"}) {
        // InConceptos is the number per company, not the table's total: with 300 concepts each
        // company has 300 rows and the table 600.
        EXPECT_EQ(db.Escalar(QStringLiteral("SELECT COUNT(*) FROM NM_CONCE WHERE COD_EMPR = %1").arg(empresa))
                      ->toInt(), resumen.InConceptos);
    }
    // Two names in each of two companies make four rows, so a duplicate fails as surely as a gap.
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM NM_CONCE WHERE NOM_CONC IN ('SUELDO BASICO', "
                         "'AUXILIO DE TRANSPORTE')")->toInt(), 4);
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM GN_CCOST WHERE NOM_CCOS = 'ADMINISTRACION BOGOTA'")->toInt(), 2);
    // Names both shorter and longer than the 30 characters of the interface file.
    EXPECT_GT(db.Escalar("SELECT COUNT(*) FROM NM_CONCE WHERE LENGTH(NOM_CONC) > 30")->toInt(), 0);
    EXPECT_GT(db.Escalar("SELECT COUNT(*) FROM GN_CCOST WHERE LENGTH(NOM_CCOS) > 30")->toInt(), 0);
    // Names may pass 30 characters but not 40: one of 40 is accepted, one of 41 is counted. LENGTH
    // counts characters of a text, not bytes, so an accented letter weighs one.
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM NM_CONCE WHERE LENGTH(NOM_CONC) > 40 "
                         "OR LENGTH(ABR_CONC) > 20")->toInt(), 0);
    for (const char* tabla : {"gn_paise", "gn_divip", "GN_PROGR", "NM_TNOMI", "NM_NCIPR"})
        EXPECT_GT(db.Escalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla))->toInt(), 0) << tabla;
    // Both sides are put in upper case so that the stored spelling of the code does not matter,
    // only that it is there once.
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM GN_PROGR WHERE UPPER(COD_PROG) = UPPER('znmibrax')")->toInt(), 1);
}

TEST_F(GeneradorDemo, MovementsLookLikePayrollAccounting)
{
    Generar("demo.sqlite", 1, 5000);
    TLecturaSqlite db(Ruta("demo.sqlite"));
    // Null and empty text are taken as the same case, a movement without a COD_TREL. The next
    // query finds only filled ones, since a null fails its comparison, so no row can satisfy both.
    EXPECT_GT(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV WHERE COD_TREL IS NULL OR COD_TREL = ''")->toInt(), 0);
    EXPECT_GT(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV WHERE COD_TREL <> ''")->toInt(), 0);
    // At least one amount must have cents, otherwise the check on decimals that follows would
    // prove little.
    EXPECT_GT(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV WHERE VAL_TRAN <> ROUND(VAL_TRAN)")->toInt(), 0);
    // An amount times 100 must be whole. Binary fractions need the tolerance: 1.1 * 100 comes out
    // slightly above 110 and still passes, while 150.255 lies half a unit from a whole number and
    // is counted.
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV WHERE VAL_TRAN <= 0 "
                         "OR ABS(ROUND(VAL_TRAN * 100) - VAL_TRAN * 100) > 1e-6")->toInt(), 0);
    // Company 340 takes the document code of other processes from the observations.
    EXPECT_GT(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV WHERE COD_EMPR = 340 AND TIP_CONT = 'N' "
                         "AND COD_IPRO NOT IN (1, 2) AND LENGTH(OBS_ERVA) >= 2")->toInt(), 0);
    // The query above leaves processes 1 and 2 out, so each is checked here for type N rows of its
    // own.
    for (int proceso : {1, 2})
        EXPECT_GT(db.Escalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE TIP_CONT = 'N' "
                                            "AND COD_IPRO = %1").arg(proceso))->toInt(), 0);
    // GLOB has to match the whole text, so a one-digit day, a missing time or any time but
    // midnight is counted.
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV WHERE FEC_PROC NOT GLOB "
                         "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] 00:00:00'")->toInt(), 0);
}

TEST_F(GeneradorDemo, CompanyLogoIsABitmap)
{
    // The logo is in the company table, which is filled even when no movements are asked for, so
    // the run is kept as small as possible.
    Generar("demo.sqlite", 1, 0);
    TLecturaSqlite db(Ruta("demo.sqlite"));
    for (const auto& fila : db.Filas("SELECT BMP_REPO FROM GN_EMPRE")) {
        const QByteArray bmp = fila.at(0).toByteArray();
        // A bitmap starts with a 14-byte file header and usually a 40-byte information header, so
        // more than 54 bytes means there is pixel data too. The assertion is fatal because the
        // code below indexes bytes 2 to 5.
        ASSERT_GT(bmp.size(), 54);
        EXPECT_TRUE(bmp.startsWith("BM"));
        // Those bytes hold the file size, lowest byte first: 0x36 0x01 0x00 0x00 is 54 + 256 =
        // 310. Each one goes through quint8 first, since a signed char of 0x80 or more would
        // spread its sign over the higher bits.
        const auto tamano = static_cast<quint32>(static_cast<quint8>(bmp[2])) | static_cast<quint8>(bmp[3]) << 8
                            | static_cast<quint8>(bmp[4]) << 16 | static_cast<quint32>(static_cast<quint8>(bmp[5])) << 24;
        // The size written in the header must match the stored blob, which a truncated or padded
        // image would not.
        EXPECT_EQ(tamano, static_cast<quint32>(bmp.size()));
    }
}

// Zero is a valid request, unlike -1 in the invalid options below: it gives a complete file with
// an empty movement table, and the summary must say the same.
TEST_F(GeneradorDemo, ZeroMovementsStillGivesTheReferenceTables)
{
    const TResumenDemo resumen = Generar("vacia.sqlite", 1, 0);
    EXPECT_EQ(resumen.InMovimientos, 0);
    TLecturaSqlite db(Ruta("vacia.sqlite"));
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM NM_NCMOV")->toInt(), 0);
    EXPECT_EQ(db.Escalar("SELECT COUNT(*) FROM GN_EMPRE")->toInt(), 2);
}

TEST_F(GeneradorDemo, RefusesToOverwriteUnlessForced)
{
    // The existing file is plain text, not a database, so the comparison of its bytes shows
    // whether the refused run touched it.
    QFile previo(Ruta("demo.sqlite"));
    ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
    previo.write("datos del usuario");
    previo.close();
    EXPECT_THROW(Generar("demo.sqlite", 1, 10), EGeneradorDemo);
    ASSERT_TRUE(previo.open(QIODevice::ReadOnly));
    EXPECT_EQ(previo.readAll(), QByteArray("datos del usuario"));
    previo.close();
    // The refused run must not leave a temporary file beside the target either.
    EXPECT_EQ(Archivos(), QStringList{"demo.sqlite"});

    // With force the same target is accepted. Reading exactly ten rows shows that the text was
    // replaced by a real database.
    Generar("demo.sqlite", 1, 10, 2026, true);
    EXPECT_EQ(TLecturaSqlite(Ruta("demo.sqlite")).Escalar("SELECT COUNT(*) FROM NM_NCMOV")->toInt(), 10);
    EXPECT_EQ(Archivos(), QStringList{"demo.sqlite"});   // no temporary file left beside it
}

// Each case has one value out of range beside one that is accepted elsewhere, 2026 or 10
// movements, so the exception can only come from the bad one.
struct TCasoOpcionInvalida {
    const char* Nombre;
    int Anio;
    std::int64_t Movimientos;
};

class GeneradorDemoOpcionInvalida : public GeneradorDemo,
                                    public ::testing::WithParamInterface<TCasoOpcionInvalida> {};

TEST_P(GeneradorDemoOpcionInvalida, FailsWithoutWritingAnything)
{
    EXPECT_THROW(Generar("demo.sqlite", 1, GetParam().Movimientos, GetParam().Anio), EGeneradorDemo);
    // The folder starts empty, so any file here, hidden or not, was left by the failed run.
    EXPECT_TRUE(Archivos().isEmpty());
}

// The limits come from the generator's own constants, one step outside each, so the cases move
// along when a limit changes.
INSTANTIATE_TEST_SUITE_P(Opciones, GeneradorDemoOpcionInvalida,
                         ::testing::Values(TCasoOpcionInvalida{"YearBeforeRange", kAnioMinimoDemo - 1, 10},
                                           TCasoOpcionInvalida{"YearAfterRange", kAnioMaximoDemo + 1, 10},
                                           TCasoOpcionInvalida{"NegativeMovements", 2026, -1},
                                           TCasoOpcionInvalida{"TooManyMovements", 2026,
                                                               kMovimientosMaximosDemo + 1}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Nombre); });

// Every generated value must fit the PostgreSQL column it would go to: the same data in
// the server database is what a migration of the demo would load.
TEST_F(GeneradorDemo, DataFitsThePostgresSchema)
{
    TBasePostgres pg;
    // Only a run with no server configured is skipped. One that is configured but cannot be used
    // fails at the next assertion, so a broken setup is not mistaken for an absent one.
    if (!pg.Configurado())
        GTEST_SKIP() << "No PostgreSQL server for this run: " << pg.Error().toStdString();
    ASSERT_TRUE(pg.Disponible()) << pg.Error().toStdString();
    ASSERT_TRUE(pg.Ejecutar(LeerFuente("db/schema-postgresql.sql"))) << pg.Error().toStdString();
    Generar("demo.sqlite", 5, 2000);
    TLecturaSqlite db(Ruta("demo.sqlite"));
    // One transaction spares a commit for each row. PostgreSQL refuses further statements in a
    // transaction after an error, so the loop stops at the first row that does not fit and reports
    // that row's message.
    ASSERT_TRUE(pg.Ejecutar("BEGIN"));
    for (const QString& tabla : kTablasEsquema) {
        // The column names and SELECT * follow the same table order, so the name at a position
        // belongs to the value at that position.
        const std::vector<QString> columnas = db.Columnas(tabla);
        const auto filas = db.Filas("SELECT * FROM " + tabla);
        for (const auto& fila : filas)
            ASSERT_TRUE(pg.Insertar(tabla, columnas, fila)) << tabla.toStdString() << ": " << pg.Error().toStdString();
        // Counts come back from this connection as text, hence the comparison with a list of one
        // string.
        EXPECT_EQ(pg.Textos("SELECT COUNT(*) FROM " + tabla), std::vector<QString>{QString::number(filas.size())});
    }
    // A constraint deferred to the end of the transaction is only checked now, so the commit needs
    // its own assertion.
    ASSERT_TRUE(pg.Ejecutar("COMMIT")) << pg.Error().toStdString();
}

// The path is fixed at build time, so the tests run the program just built whatever the PATH or
// the working directory.
QString Programa()
{
    return QStringLiteral(ZELMOR_BINARY_DIR "/bin/zelmor-demo-db");
}

// InCodigo is -1 when the program crashed or did not finish, which matches none of the statuses
// the tests expect: 0, 1 and 2.
struct TSalida {
    int InCodigo;
    QByteArray Salida;
    QByteArray Errores;
};

// Runs the command without a shell, so each argument arrives as written, and blocks until it ends
// or two minutes have passed.
TSalida Correr(const QStringList& pArgumentos)
{
    QProcess proceso;
    proceso.start(Programa(), pArgumentos);
    // The wait also fails when the program could not be started, so a missing binary gives this
    // same result.
    if (!proceso.waitForFinished(120000))
        return {-1, {}, "did not finish"};
    // exitCode means something only after a normal exit. QProcess has buffered both channels, so
    // they can be read once the process is over.
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            proceso.readAllStandardOutput(), proceso.readAllStandardError()};
}

TEST(ComandoDemo, HelpNamesTheOptions)
{
    const TSalida salida = Correr({"--help"});
    EXPECT_EQ(salida.InCodigo, 0);
    for (const char* opcion : {"--output", "--movements", "--year", "--seed", "--force", "--alias", "--config"})
        EXPECT_TRUE(salida.Salida.contains(opcion)) << opcion;
}

struct TCasoComandoInvalido {
    const char* Nombre;
    QStringList Argumentos;
};

class ComandoDemoInvalido : public ::testing::TestWithParam<TCasoComandoInvalido> {};

TEST_P(ComandoDemoInvalido, ExitsWithUsageError)
{
    QTemporaryDir carpeta;
    QStringList argumentos = GetParam().Argumentos;
    // Each case gets a valid target, which lets the test check that no file was made. For
    // AliasWithOutput this is also what completes the forbidden combination.
    argumentos << "--output" << carpeta.filePath("x.sqlite");
    const TSalida salida = Correr(argumentos);
    // Status 2 stands for a wrong command line, apart from the 1 of a run that refuses an existing
    // file.
    EXPECT_EQ(salida.InCodigo, 2) << salida.Errores.toStdString();
    EXPECT_FALSE(QFile::exists(carpeta.filePath("x.sqlite")));
}

// The value 2026a starts with a good year, so it catches a parser that stops at the first letter;
// -3 is refused because the seed is unsigned.
INSTANTIATE_TEST_SUITE_P(Argumentos, ComandoDemoInvalido,
                         ::testing::Values(TCasoComandoInvalido{"MovementsNotANumber", {"--movements", "mil"}},
                                           TCasoComandoInvalido{"YearNotANumber", {"--year", "2026a"}},
                                           TCasoComandoInvalido{"NegativeSeed", {"--seed", "-3"}},
                                           TCasoComandoInvalido{"UnknownOption", {"--rows", "5"}},
                                           TCasoComandoInvalido{"StrayArgument", {"extra"}},
                                           TCasoComandoInvalido{"AliasWithOutput", {"--alias", "PG"}}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Nombre); });

// The database is for people and tools too: the sqlite3 command reads it with the schema's
// own column names, and an existing file is refused with exit status 1.
TEST(ComandoDemo, WritesADatabaseTheSqlite3CommandCanQuery)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath("demo.sqlite");
    // No --year is given although the queries below look for January 2026, so this test also
    // depends on the command's default year.
    const TSalida salida = Correr({"--output", ruta, "--movements", "1500", "--seed", "11"});
    ASSERT_EQ(salida.InCodigo, 0) << salida.Errores.toStdString();
    // A successful run prints a single line, the summary.
    EXPECT_EQ(salida.Salida.count('\n'), 1);
    EXPECT_TRUE(salida.Salida.contains("1500 movimientos"));

    // The first run left its file in place, so the same target is now refused, and the message has
    // to name the option that would allow it.
    const TSalida repetida = Correr({"--output", ruta});
    EXPECT_EQ(repetida.InCodigo, 1);
    EXPECT_TRUE(repetida.Errores.contains("--force"));

    // Skipping here gives up only the check with the outside tool; the assertions above have
    // already run.
    const QString sqlite3 = QStringLiteral("/usr/bin/sqlite3");
    if (!QFile::exists(sqlite3))
        GTEST_SKIP() << "/usr/bin/sqlite3 is not installed";
    QProcess consulta;
    // The statement goes as one argument, with no shell to interpret its quotes. The inner query
    // names its columns although only a count is wanted, because an unknown name makes sqlite3 end
    // with an error.
    consulta.start(sqlite3, {ruta,
        "SELECT COUNT(*) FROM (SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN, COD_TREL, "
        "FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN FROM NM_NCMOV "
        "WHERE (FEC_PROC >= '2026-01-01 00:00:00') AND (FEC_PROC <= '2026-01-31 00:00:00'));"});
    ASSERT_TRUE(consulta.waitForFinished(30000));
    EXPECT_EQ(consulta.exitCode(), 0) << consulta.readAllStandardError().toStdString();
    // Output that is not a number converts to 0 and fails the next check.
    const int enero = consulta.readAllStandardOutput().trimmed().toInt();
    EXPECT_GT(enero, 0);
    // LIKE accepts any time of day, while the range above stops at midnight of the 31st; the
    // counts agree only if no row of that day has a later time.
    EXPECT_EQ(enero, TLecturaSqlite(ruta).Escalar("SELECT COUNT(*) FROM NM_NCMOV WHERE FEC_PROC LIKE '2026-01-%'")
                         ->toInt());
}

} // namespace
