// SPDX-License-Identifier: Apache-2.0
// GenerarRMT on SQLite and PostgreSQL: the counter rules, the refused requests, the unit of work
// inside a caller's transaction, and eight real sessions drawing at once.
#include "library/UGnLibre.h"

#include "../suite/data/DataTestSupport.h"
#include "../suite/data/RecordingDriver.h"
#include "LogTestSupport.h"
#include "platform/Exceptions.h"
#include "suite/data/Params.h"

#include <QDateTime>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using DataTest::Backend;

namespace {

// Draws numbers through TDtmGnLibre::GenerarRMT and compares them with what GN_CORMT holds
// afterwards. The fixture builds a database for the engine under test and points the module at it,
// so Sacar draws through the module while Contadores and Bandera go through the test's own
// database object. The rule table, the range test and the transaction tests work in this process;
// the concurrency test starts separate processes and gathers the numbers they print. The refusal
// tests need no engine: a recording driver stands in for it, and its log must stay empty.
Variant Solicitud(int pInEmpresa, const QString& pStTabla, const QString& pStColumna)
{
    // The order is fixed: company, table, column. AShortRequestIsRefused sends two elements, then
    // a bare number, and expects an Exception for both.
    return Variant::fromArray({Variant(pInEmpresa), Variant(pStTabla), Variant(pStColumna)});
}

// Runs its SetUp again for each test and engine, so counters accumulate within a test but not from
// one test to the next.
class SecuenciaRMT : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets db and modulo
        // while they are still null.
        SKIP_IF_UNAVAILABLE(GetParam());
        db = std::make_unique<DataTest::TestDatabase>(GetParam());
        const QStringList tablas{QStringLiteral("GN_DLOGF"), QStringLiteral("GN_CORMT")};
        const QStringList creaciones = LogTest::SchemaStatements(GetParam(), tablas);
        // One statement per table is expected. With another count the fatal failure ends SetUp
        // before a table is created, and gtest does not run the body.
        ASSERT_EQ(creaciones.size(), tablas.size()) << creaciones.join('\n').toStdString();
        for (const QString& crear : creaciones)
            db->Exec(crear);
        // The module takes the parameters of the database just filled, so its draws and the checks
        // made through db concern the same tables.
        modulo = std::make_unique<TDtmGnLibre>();
        modulo->DBGnLibre->SetParams(db->ConnectionParams());
    }

    // The defaults let most tests name the company alone: Sacar(1) asks for the next RMT_FLAG of
    // GN_DLOGF for company 1. Errors are not caught here, so tests can expect them.
    int32_t Sacar(int pInEmpresa, const QString& pStTabla = QStringLiteral("GN_DLOGF"),
                  const QString& pStColumna = QStringLiteral("RMT_FLAG"))
    {
        return modulo->GenerarRMT(Solicitud(pInEmpresa, pStTabla, pStColumna));
    }

    // The counters as "empresa|tabla|maximo" rows joined by ";", null written as "null".
    QString Contadores()
    {
        // The ORDER BY gives the text a fixed order, so a test can compare the whole table at once
        // and notice a surplus row. An empty table gives an empty text.
        const TRecordSet filas = db->Db().Query(
            QStringLiteral(
                "SELECT COD_EMPR, NOM_TABL, RMT_MAXI FROM GN_CORMT ORDER BY COD_EMPR, NOM_TABL"),
            TParams());
        QStringList texto;
        for (int i = 0; i < filas.RowCount(); ++i)
            texto << QStringLiteral("%1|%2|%3")
                         .arg(filas.AsString(i, 0), filas.AsString(i, 1),
                              filas.IsNull(i, 2) ? "null" : filas.AsString(i, 2));
        return texto.join(QLatin1Char(';'));
    }

    // The INSERT names no columns, so its values depend on the column order of GN_DLOGF. Only the
    // company and the number vary.
    void Bandera(int pInEmpresa, int pInNumero)
    {
        db->Exec(
            QStringLiteral("INSERT INTO GN_DLOGF VALUES ('U', '2026-01-01 00:00:00', 'A', %1, 1, "
                           "'U', 'P', '2026-01-01 00:00:00', %2, 'x')")
                .arg(pInEmpresa)
                .arg(pInNumero));
    }

    // Declared before modulo and therefore destroyed after it: the module goes while the test
    // database still exists.
    std::unique_ptr<DataTest::TestDatabase> db;
    std::unique_ptr<TDtmGnLibre> modulo;
};

struct CasoContador {
    const char* Nombre;
    const char* Contador;  // VALUES of a GN_CORMT row already there, or nullptr
    int MayorEmpresa1;     // the highest RMT_FLAG of company 1 in GN_DLOGF, 0: no rows
    const char* Tabla;     // as the request names it
    // One more than the larger of the stored counter and company 1's highest flag, a missing or
    // null one counting as none.
    int Esperado;
    // The whole of GN_CORMT after the draw, in the form Contadores writes.
    const char* ContadoresDespues;
};

// In TableAboveCounter the counter says 10 and the rows reach 15, so 16 is drawn and stored; in
// CounterAboveTable 20 beats 15 and gives 21. The null case must change the row it finds: a second
// row for the same table would lengthen the text and fail the comparison.
const CasoContador kCasosContador[] = {
    {"FirstDrawCreatesTheCounter", nullptr, 0, "GN_DLOGF", 1, "1|GN_DLOGF|1"},
    {"TableAboveCounter", "1, 'GN_DLOGF', 10", 15, "GN_DLOGF", 16, "1|GN_DLOGF|16"},
    {"CounterAboveTable", "1, 'GN_DLOGF', 20", 15, "GN_DLOGF", 21, "1|GN_DLOGF|21"},
    {"LowerCaseFindsTheUpperCaseRow", "1, 'GN_DLOGF', 7", 0, "gn_dlogf", 8, "1|GN_DLOGF|8"},
    {"LowerCaseCreatesAnUpperCaseRow", nullptr, 3, "gn_dlogf", 4, "1|GN_DLOGF|4"},
    {"NullCounterIsUpdatedNotDoubled", "1, 'GN_DLOGF', NULL", 5, "GN_DLOGF", 6, "1|GN_DLOGF|6"},
    {"OtherCompaniesDoNotCount", "2, 'GN_DLOGF', 60", 0, "GN_DLOGF", 1,
     "1|GN_DLOGF|1;2|GN_DLOGF|60"},
};

TEST_P(SecuenciaRMT, CounterRules)
{
    for (const CasoContador& caso : kCasosContador) {
        SCOPED_TRACE(caso.Nombre);
        // All cases share one database, so both tables are emptied first; otherwise the counter
        // left by one case would decide the number of the next.
        db->Exec(QStringLiteral("DELETE FROM GN_CORMT"));
        db->Exec(QStringLiteral("DELETE FROM GN_DLOGF"));
        if (caso.Contador)
            db->Exec(QStringLiteral("INSERT INTO GN_CORMT VALUES (%1)")
                         .arg(QLatin1String(caso.Contador)));
        // Two rows are written, for example 14 and 15, so the highest flag has to be picked from
        // several. Zero leaves company 1 without rows.
        if (caso.MayorEmpresa1 > 0) {
            Bandera(1, caso.MayorEmpresa1 - 1);
            Bandera(1, caso.MayorEmpresa1);
        }
        Bandera(2, 50);  // another company's rows never raise company 1's number
        EXPECT_EQ(Sacar(1, QString::fromLatin1(caso.Tabla)), caso.Esperado);
        // No transaction is open on the module here, so the new counter must already be visible to
        // the test's own query.
        EXPECT_EQ(Contadores(), QString::fromLatin1(caso.ContadoresDespues));
    }
}

// 65537 was taken as 16 bits and drew company 1's next number.
TEST_P(SecuenciaRMT, Regression_CompanyBeyond16BitsDrewAnotherCompanysNumber)
{
    // Company 1 is brought to 2 first, so a number wrongly taken from it later would show in the
    // last draw.
    EXPECT_EQ(Sacar(1), 1);
    EXPECT_EQ(Sacar(1), 2);
    // 65537 is 65536 + 1, so its low 16 bits read as 1. The other two lie just outside the range
    // and would wrap to -32768 and 32767.
    for (const int empresa : {65537, 32768, -32769}) {
        try {
            Sacar(empresa);
            ADD_FAILURE() << empresa << " drew a number";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("fuera de rango (-32768 a 32767)")))
                << e.what();
        }
    }
    // Both ends of the range are accepted. That they start at 1 also shows the refused 32768 and
    // -32769 did not wrap round and create counters for them.
    EXPECT_EQ(Sacar(32767), 1);
    EXPECT_EQ(Sacar(-32768), 1);
    EXPECT_EQ(Sacar(1), 3);
}

TEST_P(SecuenciaRMT, MissingTableOrColumnFailsAndLeavesTheCounter)
{
    Sacar(1);
    try {
        Sacar(1, QStringLiteral("GN_NOEXISTE"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("la tabla GN_NOEXISTE no existe")) << e.what();
    }
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, so the successful draw below also shows that the failed one was closed.
    EXPECT_THROW(Sacar(1, QStringLiteral("GN_DLOGF"), QStringLiteral("NO_COLUMNA")),
                 EDatabaseError);
    EXPECT_EQ(Contadores(), "1|GN_DLOGF|1");
    EXPECT_EQ(Sacar(1), 2);  // the connection is usable again
}

TEST_P(SecuenciaRMT, DrawInsideTheCallersTransactionStaysInIt)
{
    // A transaction belongs to its connection, so BEGIN, ROLLBACK and COMMIT must go through the
    // module's own database object.
    TDirectDatabase& libre = *modulo->DBGnLibre;
    libre.ExecSQL(QStringLiteral("BEGIN"));
    EXPECT_EQ(Sacar(1), 1);
    libre.ExecSQL(QStringLiteral("ROLLBACK"));
    // The rollback took the new counter row with it, which it could not have done had GenerarRMT
    // committed by itself.
    EXPECT_EQ(Contadores(), "");

    // A failed draw rolls back to its savepoint only: the caller's transaction goes on.
    libre.ExecSQL(QStringLiteral("BEGIN"));
    EXPECT_THROW(Sacar(1, QStringLiteral("GN_DLOGF"), QStringLiteral("NO_COLUMNA")),
                 EDatabaseError);
    EXPECT_EQ(Sacar(1), 1);
    libre.ExecSQL(QStringLiteral("COMMIT"));
    EXPECT_EQ(Contadores(), "1|GN_DLOGF|1");
}

// Eight processes, each with its own module and connection, draw 500 numbers at the same moment.
TEST_P(SecuenciaRMT, EightSessionsDrawingAtOnceNeverShareANumber)
{
    constexpr int kSesiones = 8;
    constexpr int kPorSesion = 500;
    // The start moment, 400 ms ahead, is computed once so that all the processes receive the same
    // value.
    QStringList argumentos{QString::number(kPorSesion),
                           QString::number(QDateTime::currentMSecsSinceEpoch() + 400)};
    // Durability off, as the test server runs with fsync off: the locking is the engine's own.
    if (GetParam() == Backend::SQLite) argumentos << QStringLiteral("PRAGMA synchronous = OFF");
    argumentos << db->ConnectionParams();
    std::vector<std::unique_ptr<QProcess>> sesiones;
    // Every process is started before the first is waited for; waiting inside this loop would make
    // them draw one after another.
    for (int i = 0; i < kSesiones; ++i) {
        sesiones.push_back(std::make_unique<QProcess>());
        sesiones.back()->start(QStringLiteral(ZELMOR_SORTEO_RMT), argumentos);
    }
    std::vector<int> numeros;
    for (auto& sesion : sesiones) {
        // A process still running after 60 seconds is killed, and the second wait lets that end be
        // registered before the exit code is read.
        if (!sesion->waitForFinished(60000)) sesion->kill();
        sesion->waitForFinished(1000);
        EXPECT_EQ(sesion->exitCode(), 0) << sesion->readAllStandardError().toStdString();
        // The split leaves an empty piece after the last line break, which is skipped. A line that
        // is no number becomes 0 and fails the check of the lowest value.
        for (const QByteArray& linea : sesion->readAllStandardOutput().split('\n'))
            if (!linea.isEmpty()) numeros.push_back(linea.toInt());
    }
    // adjacent_find compares neighbours only, so equal numbers must first be brought together.
    std::sort(numeros.begin(), numeros.end());
    // Fatal, because front and back below need a vector that is not empty. With 4000 different
    // numbers, a lowest of 1 and a highest of 4000 leave no room for a gap.
    ASSERT_EQ(numeros.size(), size_t(kSesiones * kPorSesion));
    EXPECT_EQ(std::adjacent_find(numeros.begin(), numeros.end()), numeros.end())
        << "a number twice";
    EXPECT_EQ(numeros.front(), 1);
    EXPECT_EQ(numeros.back(), kSesiones * kPorSesion);
    EXPECT_EQ(Contadores(), QStringLiteral("1|GN_DLOGF|%1").arg(kSesiones * kPorSesion));
}

// Another program holding SQLite's write lock for a moment delays the draw; it does not fail it.
TEST_P(SecuenciaRMT, ABusyDatabaseIsWaitedForNotFailed)
{
    if (GetParam() != Backend::SQLite) GTEST_SKIP() << "SQLite's write lock";
    // Creates the counter row that the other program's UPDATE then changes.
    Sacar(1);
    QProcess otro;
    otro.start(QStringLiteral("sqlite3"), {db->Folder() + QStringLiteral("/test.sqlite")});
    ASSERT_TRUE(otro.waitForStarted(5000)) << "sqlite3 is not installed";
    // BEGIN IMMEDIATE takes the write lock at once. The selected word tells the test that the lock
    // is held, and the sleep keeps it for half a second before the COMMIT.
    otro.write(
        "BEGIN IMMEDIATE;\nUPDATE GN_CORMT SET RMT_MAXI = 40;\nSELECT 'bloqueado';\n"
        ".shell sleep 0.5\nCOMMIT;\n.quit\n");
    ASSERT_TRUE(otro.waitForReadyRead(5000));  // the lock is held from here
    // 41 shows that the draw waited and then read the committed 40; a draw from the earlier
    // counter would have given 2.
    EXPECT_EQ(Sacar(1), 41);
    otro.waitForFinished(5000);
    EXPECT_EQ(Contadores(), "1|GN_DLOGF|41");
}

INSTANTIATE_TEST_SUITE_P(Motores, SecuenciaRMT,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) {
                             return DataTest::BackendName(info.param).toStdString();
                         });

struct CasoRechazo {
    // Becomes part of the gtest name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Nombre;
    const char* Tabla;
    const char* Columna;
};

class SolicitudRechazada : public testing::TestWithParam<CasoRechazo> {};

// The names go into SQL text: a name that is not a plain identifier never reaches the server.
TEST_P(SolicitudRechazada, RefusedIdentifierRunsNoStatement)
{
    // The driver is registered before an identifier is mapped to it, and the mapping exists before
    // the module's parameters use that identifier.
    RecordingDriver::Register();
    TDirectDatabase::MapDriver(QStringLiteral("ZRECRMT"), RecordingDriver::Name);
    TDtmGnLibre modulo;
    modulo.DBGnLibre->SetParams(
        {QStringLiteral("DriverID=ZRECRMT"), QStringLiteral("DATABASE=recorder")});
    // The log is shared by all the cases, so it is emptied just before the call under test.
    RecordingDriver::Log().clear();
    try {
        modulo.GenerarRMT(Solicitud(1, QString::fromUtf8(GetParam().Tabla),
                                    QString::fromUtf8(GetParam().Columna)));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("Error GenerarRMT: ")) << e.what();
        EXPECT_TRUE(e.Message().contains("no es un nombre de")) << e.what();
    }
    EXPECT_TRUE(RecordingDriver::Log().isEmpty())
        << RecordingDriver::Log().join('\n').toStdString();
}

// Each case spoils one name and keeps the other valid. Longer30 has 31 characters, one more than
// the 30 in its name.
INSTANTIATE_TEST_SUITE_P(
    Nombres, SolicitudRechazada,
    testing::Values(CasoRechazo{"SqlInTable", "GN_DLOGF; DROP TABLE GN_CORMT", "RMT_FLAG"},
                    CasoRechazo{"SqlInColumn", "GN_DLOGF", "RMT_FLAG) FROM GN_CORMT --"},
                    CasoRechazo{"LeadingDigit", "1GN_DLOGF", "RMT_FLAG"},
                    CasoRechazo{"Empty", "", "RMT_FLAG"},
                    CasoRechazo{"Blank", "GN DLOGF", "RMT_FLAG"},
                    CasoRechazo{"Quoted", "\"GN_DLOGF\"", "RMT_FLAG"},
                    CasoRechazo{"NonAscii", "GN_DLOGÑ", "RMT_FLAG"},
                    CasoRechazo{"Longer30", "A234567890123456789012345678901", "RMT_FLAG"}),
    [](const auto& info) { return std::string(info.param.Nombre); });

TEST(SecuenciaRMTSolicitud, AShortRequestIsRefused)
{
    TDtmGnLibre modulo;
    EXPECT_THROW(modulo.GenerarRMT(Variant::fromArray({Variant(1), Variant("GN_DLOGF")})),
                 Exception);
    EXPECT_THROW(modulo.GenerarRMT(Variant(1)), Exception);
}

}  // namespace
