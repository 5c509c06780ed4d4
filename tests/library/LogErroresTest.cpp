// SPDX-License-Identifier: Apache-2.0
// The error log on SQLite and on the test PostgreSQL: log sessions, entries, the in-memory list,
// the text file, and the write cache.
#include "LogTestSupport.h"

#include "platform/Exceptions.h"
#include "suite/data/CachedQuery.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/DirectTransaction.h"
#include "suite/data/Interrupcion.h"
#include "suite/data/MemoryDataSet.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using DataTest::Backend;
using LogTest::ReadLog;

namespace {

// A TDateTime counts days with the time as the fraction, so a date and a time can simply be added.
const TDateTime Momento = EncodeDate(2026, 3, 14) + EncodeTime(9, 26, 53, 0);
const TDateTime FechaProceso = EncodeDate(2026, 2, 28);

class LogTest_ : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        SKIP_IF_UNAVAILABLE(GetParam());
        // The database is created here and not with the fixture, since it must come after the
        // availability check.
        base = std::make_unique<DataTest::TestDatabase>(GetParam());
        LogTest::CreateLogTables(*base);
    }

    void Iniciar(int32_t pInHilo = 1, const QString& pStUsuario = QStringLiteral("admin"),
                 const QString& pStPrograma = QStringLiteral("znmibrax"))
    {
        modulo.InicLog(pStPrograma, 340, 77, &base->Db(), pStUsuario, FechaProceso, QString(),
                       pInHilo);
    }
    void IniciarCache(int32_t pInHilo = 1)
    {
        modulo.InicLogCache(QStringLiteral("ZNmIbrax"), 340, 77, &base->Db(),
                            QStringLiteral("admin"), FechaProceso, QString(), pInHilo);
    }
    size_t Filas() { return ReadLog(*base).size(); }
    // Entries holding FALLA are refused by the table.
    void RechazarFalla()
    {
        if (GetParam() == Backend::SQLite)
            base->Exec(
                QStringLiteral("CREATE TRIGGER TG_FALLA BEFORE INSERT ON GN_DLOGE "
                               "WHEN NEW.TXT_ERRO LIKE '%FALLA%' "
                               "BEGIN SELECT RAISE(ABORT, 'entrada rechazada'); END"));
        else
            base->Exec(
                QStringLiteral("ALTER TABLE GN_DLOGE ADD CONSTRAINT CK_FALLA "
                               "CHECK (TXT_ERRO NOT LIKE '%FALLA%')"));
    }
    void AceptarFalla()
    {
        base->Exec(GetParam() == Backend::SQLite
                       ? QStringLiteral("DROP TRIGGER TG_FALLA")
                       : QStringLiteral("ALTER TABLE GN_DLOGE DROP CONSTRAINT CK_FALLA"));
    }

    // Keep this order of members. They are destroyed from last to first, so the module, which
    // writes its pending rows when freed, goes while the database still exists and the clock is
    // still fixed.
    LogTest::FixedClock reloj{Momento};
    std::unique_ptr<DataTest::TestDatabase> base;
    TDtmGnLibre modulo;
};

TEST_P(LogTest_, FirstEntryInsertsAndTheNextAppendsWithCrLfInTheSameRow)
{
    Iniciar();
    modulo.GrabarLog(Variant(123), QStringLiteral("Falta dato"));
    modulo.GrabarLog(Variant("A7"), QStringLiteral("Sobra dato"));
    const auto filas = ReadLog(*base);
    ASSERT_EQ(filas.size(), 1u);
    // An entry is the code in bold, two blanks and the text. The second one is appended because
    // company, session, user, program and thread are the same.
    EXPECT_EQ(filas[0].Text, "<b>123</b>  Falta dato\r\n<b>A7</b>  Sobra dato");
    EXPECT_EQ(filas[0].CodUsua, "admin");     // as given, neither trimmed nor upper-cased
    EXPECT_EQ(filas[0].CodProg, "ZNmIbrax");  // as the program master holds it
    EXPECT_EQ(filas[0].Thread, 1);
    // The value has been through the database, so a small difference is accepted: 1e-8 of a day is
    // 0.864 milliseconds.
    EXPECT_NEAR(filas[0].ActHora, Momento, 1e-8);

    // The count is of rows and not of entries: two entries have been written, and the answer is
    // still 1.
    modulo.QryGnDlogeCount->Open();
    EXPECT_EQ(modulo.QryGnDlogeCount->FieldByName("CONTEO")->AsInteger(), 1);
}

TEST_P(LogTest_, TwoThreadsGiveTwoRows)
{
    Iniciar(1);
    modulo.GrabarLog(Variant(123), QStringLiteral("Falta dato"));
    // A new InicLog on the same module changes the thread number, so the next entry finds no row
    // to extend and inserts its own.
    Iniciar(2);
    modulo.GrabarLog(Variant("A7"), QStringLiteral("Falta dato"));
    const auto filas = ReadLog(*base);
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0].Thread, 1);
    EXPECT_EQ(filas[1].Thread, 2);
    EXPECT_NE(filas[0].RmtErro, filas[1].RmtErro);
}

TEST_P(LogTest_, LongEntriesAreCutOnlyInTheFirstInsertOfGrabarLog)
{
    // The prefix "<b>1</b>  " has 10 characters, so the whole entry has 1510. The insert keeps
    // 1024 of them, the prefix and 1014 letters; the append adds CR, LF and all 1510, which makes
    // 2536.
    const QString largo(1500, QLatin1Char('x'));
    const QString entrada = QStringLiteral("<b>1</b>  ") + largo;
    Iniciar(1);
    modulo.GrabarLog(Variant(1), largo);
    modulo.GrabarLog(Variant(1), largo);
    Iniciar(2);
    // GrabarLogQ2 adds no code and cuts nothing, neither on insert nor on append: 1500 + 2 + 1500
    // gives 3002 characters.
    modulo.GrabarLogQ2(largo);
    modulo.GrabarLogQ2(largo);
    const auto filas = ReadLog(*base);
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0].Text, entrada.left(1024) + "\r\n" + entrada);
    EXPECT_EQ(filas[1].Text, largo + "\r\n" + largo);
}

TEST_P(LogTest_, UserCodeStaysFromTheFirstInicLog)
{
    Iniciar(1, QStringLiteral("admin"));
    // The second call brings another user, but the module keeps the one it already has, and the
    // row below is written as admin.
    Iniciar(2, QStringLiteral("otro"));
    modulo.GrabarLogQ2(QStringLiteral("m"));
    EXPECT_EQ(ReadLog(*base).at(0).CodUsua, "admin");
}

TEST_P(LogTest_, EmptyProgramCodeTakesTheExecutableNameWithoutExe)
{
    // The directory and the extension are dropped, which leaves ZELMOR. That code must be in the
    // program master, and CreateLogTables puts it there.
    TDtmGnLibre::AsignarNombreEjecutable(QStringLiteral("/opt/zelmor/ZELMOR.EXE"));
    // A program code made of blanks counts as empty.
    Iniciar(1, QStringLiteral("admin"), QStringLiteral("  "));
    // The name is static and would reach later tests. It can be cleared before the write because
    // InicLog has already taken the code from it.
    TDtmGnLibre::AsignarNombreEjecutable({});
    modulo.GrabarLogQ2(QStringLiteral("m"));
    EXPECT_EQ(ReadLog(*base).at(0).CodProg, "ZELMOR");
}

// Rows with an empty COD_PROG would be written otherwise; the step's message says exactly this.
TEST_P(LogTest_, ProgramCodeNotInTheMasterRaisesAndBuildsNoStatement)
{
    const char* mensaje =
        "Error al iniciar Log de Errores: El código de programa no ha sido "
        "encontrado en el maestro de programas.";
    try {
        Iniciar(1, QStringLiteral("admin"), QStringLiteral("NOEXISTE"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(mensaje));
    }
    // The lookup query must be closed again even though the program was not found.
    EXPECT_FALSE(modulo.QryGnProgr->Active());
    // The checks from here on fix the order of steps in InicLog: the connection is assigned and
    // the list opened before the program lookup, and the statements are built after it.
    EXPECT_EQ(modulo.QryGnDlogeIns->SQL().Count(), 0);
    EXPECT_EQ(modulo.QryGnDlogeIns->Connection(), &base->Db());  // steps before took effect
    EXPECT_TRUE(modulo.CdsRptErrores->Active());
}

TEST_P(LogTest_, FailedWriteCarriesThePrefix)
{
    Iniciar();
    // The table goes after InicLog has succeeded, so the error can come only from the write.
    base->Exec(QStringLiteral("DROP TABLE GN_DLOGE"));
    try {
        modulo.GrabarLogQ2(QStringLiteral("m"));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith("Error GrabarLog: ")) << e.what();
    }
}

TEST_P(LogTest_, CacheWritesFiftyRowsAtTheFiftiethEntry)
{
    IniciarCache();
    // The cache holds back 49 entries, and the next one makes it write all 50 at once.
    for (int i = 1; i <= 49; ++i)
        modulo.GrabarLog(Variant(i), QStringLiteral("entrada"));
    EXPECT_EQ(Filas(), 0u);
    EXPECT_EQ(modulo.PendientesLogCache(), 49);
    modulo.GrabarLog(Variant(50), QStringLiteral("entrada"));
    const auto filas = ReadLog(*base);
    // In the cache an entry becomes a row of its own, even though company, session and thread are
    // equal; direct writing would have appended them to one row.
    ASSERT_EQ(filas.size(), 50u);
    EXPECT_EQ(filas[0].Text, "<b>1</b>  entrada");
    EXPECT_EQ(filas[49].Text, "<b>50</b>  entrada");
    EXPECT_LT(filas[0].RmtErro, filas[1].RmtErro);  // numbered by the server
    EXPECT_EQ(modulo.PendientesLogCache(), 0);
    // With nothing pending, the call must not write the same rows again.
    modulo.AplicarLogCache();
    EXPECT_EQ(Filas(), 50u);
}

TEST_P(LogTest_, CachedEntriesAreCutOnlyFromGrabarLog)
{
    const QString largo(1500, QLatin1Char('y'));
    IniciarCache();
    modulo.GrabarLog(Variant(7), largo);
    modulo.GrabarLogQ2(largo);
    modulo.AplicarLogCache();
    const auto filas = ReadLog(*base);
    ASSERT_EQ(filas.size(), 2u);
    // Here the cut applies to code and text together: the 10 characters of the prefix plus 1014
    // letters make 1024.
    EXPECT_EQ(filas[0].Text, (QStringLiteral("<b>7</b>  ") + largo).left(1024));
    EXPECT_EQ(filas[1].Text, largo);
    EXPECT_EQ(filas[0].CodProg, "ZNmIbrax");
}

TEST_P(LogTest_, FailingPendingRowStaysAndTheOthersAreWrittenOnce)
{
    RechazarFalla();
    IniciarCache();
    modulo.GrabarLogQ2(QStringLiteral("uno"));
    modulo.GrabarLogQ2(QStringLiteral("FALLA"));
    modulo.GrabarLogQ2(QStringLiteral("tres"));
    modulo.AplicarLogCache();  // returns normally
    EXPECT_EQ(Filas(), 2u);
    EXPECT_EQ(modulo.PendientesLogCache(), 1);
    modulo.AplicarLogCache();
    EXPECT_EQ(Filas(), 2u);
    EXPECT_EQ(modulo.PendientesLogCache(), 1);

    AceptarFalla();
    modulo.AplicarLogCache();
    const auto filas = ReadLog(*base);
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_EQ(filas[2].Text, "FALLA");
    EXPECT_EQ(modulo.PendientesLogCache(), 0);
}

// The log on the caller's connection, inside the caller's transaction: a failing cached row
// aborted that transaction on PostgreSQL (no savepoint around the batch or the rows), every row
// stayed pending, and the caller's COMMIT rolled its own row back without a word.
TEST_P(LogTest_, Regression_FailingCachedRowLostTheCallersWork)
{
    struct Caso {
        const char* Name;
        int Pendientes;
    };
    // One short batch, and entries enough for the automatic writes at every 50.
    for (const Caso& caso : {Caso{"TresEntradas", 3}, Caso{"CientoVeinteEntradas", 120}}) {
        SCOPED_TRACE(caso.Name);
        base->Exec(QStringLiteral("DELETE FROM GN_DLOGE"));
        base->Exec(QStringLiteral("DELETE FROM GN_PROGR WHERE COD_PROG = 'PRUEBA'"));
        RechazarFalla();
        {
            TDirectTransaction delLlamador(base->Db());
            base->Exec(QStringLiteral("INSERT INTO GN_PROGR (COD_PROG, NOM_PROG) "
                                      "VALUES ('PRUEBA', 'del llamador')"));
            IniciarCache();
            for (int i = 0; i < caso.Pendientes; ++i)
                modulo.GrabarLogQ2(i == 1 ? QStringLiteral("FALLA") : QStringLiteral("bien %1").arg(i));
            modulo.AplicarLogCache();
            EXPECT_EQ(modulo.PendientesLogCache(), 1);
            delLlamador.Commit();
        }
        EXPECT_EQ(base->Db()
                      .Query(QStringLiteral("SELECT COUNT(*) FROM GN_PROGR WHERE COD_PROG = 'PRUEBA'"),
                             TParams())
                      .AsInteger(0, 0),
                  1)
            << "the caller's row is stored";
        EXPECT_EQ(Filas(), size_t(caso.Pendientes - 1));
        AceptarFalla();
        modulo.AplicarLogCache();
        EXPECT_EQ(Filas(), size_t(caso.Pendientes));
        EXPECT_EQ(modulo.PendientesLogCache(), 0);
    }
}

// A stop while the rows were written one by one left the loop with rows moved out of the pending
// list: AplicarLogCache swallowed the stop, and the next call crashed.
TEST_P(LogTest_, Regression_StopDuringTheRowByRowWriteCrashedTheNextCall)
{
    RechazarFalla();
    if (GetParam() == Backend::SQLite) {
        base->Exec(QStringLiteral("CREATE TABLE LENTA (N INTEGER)"));
        base->Exec(QStringLiteral("INSERT INTO LENTA WITH RECURSIVE S(I) AS (SELECT 1 UNION ALL "
                                  "SELECT I + 1 FROM S WHERE I < 3000) SELECT I FROM S"));
        base->Exec(QStringLiteral("CREATE TRIGGER TG_LENTO BEFORE INSERT ON GN_DLOGE "
                                  "WHEN NEW.TXT_ERRO = 'LENTO' BEGIN "
                                  "SELECT COUNT(*) FROM LENTA A, LENTA B, LENTA C; END"));
    } else {
        base->Exec(QStringLiteral("CREATE FUNCTION FN_LENTO() RETURNS TRIGGER AS $$ BEGIN "
                                  "IF NEW.TXT_ERRO = 'LENTO' THEN PERFORM pg_sleep(60); END IF; "
                                  "RETURN NEW; END $$ LANGUAGE plpgsql"));
        base->Exec(QStringLiteral("CREATE TRIGGER TG_LENTO BEFORE INSERT ON GN_DLOGE "
                                  "FOR EACH ROW EXECUTE FUNCTION FN_LENTO()"));
    }
    IniciarCache();
    modulo.GrabarLogQ2(QStringLiteral("uno"));
    modulo.GrabarLogQ2(QStringLiteral("FALLA"));
    modulo.GrabarLogQ2(QStringLiteral("LENTO"));

    Interrupcion::Reiniciar();
    std::thread boton([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Interrupcion::Solicitar();
    });
    EXPECT_THROW(modulo.AplicarLogCache(), EAbort);
    boton.join();
    Interrupcion::Reiniciar();
    EXPECT_EQ(Filas(), 1u);
    EXPECT_EQ(modulo.PendientesLogCache(), 2);

    base->Exec(QStringLiteral("DROP TRIGGER TG_LENTO") +
               (GetParam() == Backend::SQLite ? QString() : QStringLiteral(" ON GN_DLOGE")));
    modulo.AplicarLogCache();
    EXPECT_EQ(modulo.PendientesLogCache(), 1);
    AceptarFalla();
    modulo.AplicarLogCache();
    const auto filas = ReadLog(*base);
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_EQ(filas[0].Text, "uno");
    EXPECT_EQ(filas[1].Text, "LENTO");
    EXPECT_EQ(filas[2].Text, "FALLA");
    EXPECT_EQ(modulo.PendientesLogCache(), 0);
}

// After a failed InicLog the module had the new company and program under the old session's
// number, thread and statements, and a caller that logged on wrote rows such as COD_PROG
// NOEXISTE under the old RMT_LOGP.
TEST_P(LogTest_, Regression_FailedInicLogLeftAHalfSwitchedLog)
{
    for (const bool cache : {false, true}) {
        SCOPED_TRACE(cache ? "cache" : "directo");
        cache ? IniciarCache() : Iniciar();
        modulo.GrabarLogQ2(QStringLiteral("antes"));
        EXPECT_THROW(modulo.InicLog(QStringLiteral("NOEXISTE"), 777, 78, &base->Db(),
                                    QStringLiteral("otro"), FechaProceso, QString(), 2),
                     Exception);
        try {
            modulo.GrabarLogQ2(QStringLiteral("despues"));
            ADD_FAILURE() << "a write after a failed InicLog went through";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("no ha sido iniciado"))) << e.what();
        }
        modulo.AplicarLogCache();
        const TRecordSet rs = base->Db().Query(
            QStringLiteral("SELECT COUNT(*) FROM GN_DLOGE WHERE COD_EMPR <> 340 OR RMT_LOGP <> 77 "
                           "OR COD_PROG <> 'ZNmIbrax'"),
            TParams());
        EXPECT_EQ(rs.AsInteger(0, 0), 0);
        EXPECT_EQ(Filas(), 1u);
        base->Exec(QStringLiteral("DELETE FROM GN_DLOGE"));
    }
}

TEST_P(LogTest_, InicLogSwitchesTheCacheOffAndPendingRowsWaitForAplicarLogCache)
{
    IniciarCache(1);
    modulo.GrabarLogQ2(QStringLiteral("en cache"));
    // Starting a direct session neither writes nor discards what is pending, so the entry of
    // thread 1 waits while that of thread 2 goes straight to the table.
    Iniciar(2);
    modulo.GrabarLogQ2(QStringLiteral("directa"));
    EXPECT_EQ(Filas(), 1u);
    EXPECT_EQ(modulo.PendientesLogCache(), 1);
    modulo.AplicarLogCache();
    EXPECT_EQ(Filas(), 2u);
}

TEST_P(LogTest_, PendingRowsAreWrittenWhenTheModuleIsFreed)
{
    {
        // The inner block ends the module's life before the count, so the row can only have been
        // written by its destruction.
        TDtmGnLibre otro;
        otro.InicLogCache(QStringLiteral("ZNmIbrax"), 340, 77, &base->Db(), QStringLiteral("admin"),
                          FechaProceso, QString(), 1);
        otro.GrabarLogQ2(QStringLiteral("pendiente"));
    }
    EXPECT_EQ(Filas(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, LogTest_, testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) {
                             return DataTest::BackendName(info.param).toStdString();
                         });

// --- Without a database ----------------------------------------------------------------------

struct CodigoCase {
    // Becomes part of the test's name, so it may hold letters and digits but no blanks or dashes.
    const char* Name;
    Variant Codigo;
    // The text expected between the bold marks.
    const char* Texto;
};

class CodeText : public testing::TestWithParam<CodigoCase> {};

TEST_P(CodeText, EntryOfTheList)
{
    TDtmGnLibre modulo;
    // Without arguments InicLog opens the list in memory, which is all that GrabarLogCli needs; no
    // database takes part.
    modulo.InicLog();
    modulo.GrabarLogCli(GetParam().Codigo, QStringLiteral("  Falta dato  "));
    // The record just added is the current one, so it can be read without moving. The blanks
    // around the text have been trimmed.
    EXPECT_EQ(modulo.CdsRptErrores->FieldByName("TXT_ERRO")->AsString(),
              QStringLiteral("<b>%1</b>  Falta dato").arg(QLatin1String(GetParam().Texto)));
}

// Text that reads as a number loses its leading zeros, while A-7 stays as it is. Null leaves the
// bold marks empty, but an unassigned variant gives 0, so the two must not be treated as the same.
INSTANTIATE_TEST_SUITE_P(Codes, CodeText,
                         testing::Values(CodigoCase{"Float", Variant(1234.4), "1234"},
                                         CodigoCase{"LeadingZeros", Variant("00123"), "123"},
                                         CodigoCase{"Text", Variant("A-7"), "A-7"},
                                         CodigoCase{"Null", Variant::Null(), ""},
                                         CodigoCase{"Unassigned", Variant(), "0"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(LogErrores, CleaningRemovesTheMarksCaseBlindInOrderAndTheListTrims)
{
    TDtmGnLibre modulo;
    modulo.InicLog();
    // "[Microsoft]", "[SQL Server]" and "DBO." are removed and the outer blanks trimmed. "[ODBC
    // SQL Server Driver]" stays, since "SQL Server" is matched there only with its own brackets.
    modulo.GrabarLogQ2Cli(QStringLiteral(
        "  [Microsoft][ODBC SQL Server Driver][SQL Server]Invalid object name DBO.GN_X  "));
    modulo.GrabarLogQ2Cli(QStringLiteral("[phys][odbc][SQL SERVER NATIVE CLIENT 11.0][FireDAC]x"));
    // "[SQL Server]" goes before "dbo.", so "[SQL dbo.Server]" loses only "dbo.".
    modulo.GrabarLogQ2Cli(QStringLiteral("[SQL dbo.Server]y"));
    // The cursor is on the last entry added, so it has to go back before the three are read in
    // order.
    modulo.CdsRptErrores->First();
    EXPECT_EQ(modulo.CdsRptErrores->FieldByName("TXT_ERRO")->AsString(),
              "[ODBC SQL Server Driver]Invalid object name GN_X");
    modulo.CdsRptErrores->Next();
    EXPECT_EQ(modulo.CdsRptErrores->FieldByName("TXT_ERRO")->AsString(), "x");
    modulo.CdsRptErrores->Next();
    EXPECT_EQ(modulo.CdsRptErrores->FieldByName("TXT_ERRO")->AsString(), "[SQL Server]y");
}

TEST(LogErrores, ListCutsTo1024AndInicLogEmptiesIt)
{
    TDtmGnLibre modulo;
    EXPECT_THROW(modulo.GrabarLogQ2Cli(QStringLiteral("x")), EDatabaseError);  // not open yet
    modulo.InicLog();
    modulo.GrabarLogQ2Cli(QString(1500, QLatin1Char('z')));
    EXPECT_EQ(modulo.CdsRptErrores->FieldByName("TXT_ERRO")->AsString().size(), 1024);
    EXPECT_EQ(modulo.CdsRptErrores->RecordCount(), 1);
    // A second InicLog is allowed on an open list and starts it empty.
    modulo.InicLog();
    EXPECT_EQ(modulo.CdsRptErrores->RecordCount(), 0);
}

TEST(LogErrores, WriteBeforeAnySessionRaisesAClearError)
{
    TDtmGnLibre modulo;
    try {
        modulo.GrabarLog(Variant(1), QStringLiteral("m"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Error GrabarLog: el log de errores no ha sido iniciado (InicLog).");
    }
    // The refusal must come before any attempt to connect through the module's default connection.
    EXPECT_FALSE(modulo.DBGnLibre->Connected());
}

TEST(LogErrores, TitleFileRaisesWhileClosedAndExtendsWhenReopened)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("errores.txt");
    TDtmGnLibre modulo;
    EXPECT_THROW(modulo.GrabarTitulo(QStringLiteral("Título")), EInOutError);
    // The file does not exist yet and is opened with false. The later call leaves the argument out
    // and keeps the first title, so extending is the default.
    modulo.AbrirArchivoErrores(ruta, false);
    modulo.GrabarTitulo(QStringLiteral("Título"));
    modulo.CerrarArchivoErrores();
    EXPECT_THROW(modulo.GrabarTitulo(QStringLiteral("otra")), EInOutError);
    modulo.AbrirArchivoErrores(ruta);
    modulo.GrabarTitulo(QStringLiteral("Dos"));
    modulo.CerrarArchivoErrores();
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A title is followed by a blank and CR LF. The accented letter is the single byte ED, so the
    // file is written in a one-byte code page and not in UTF-8.
    EXPECT_EQ(f.readAll(), QByteArray("T\xEDtulo \r\nDos \r\n"));
}

TEST(LogErrores, CerrarLogTakesTheEndFromTheClock)
{
    LogTest::FixedClock reloj(Momento);
    TDtmGnLibre modulo;
    TDateTime fin = 0;
    modulo.CerrarLog(1.0, fin);
    // The end is returned through the second argument. It never passed through a database, so
    // exact equality holds.
    EXPECT_EQ(fin, Momento);
}

}  // namespace
