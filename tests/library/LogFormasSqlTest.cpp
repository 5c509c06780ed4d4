// SPDX-License-Identifier: Apache-2.0
// The statements the log gives SQL Server and Oracle, seen through the recording driver: the
// append and insert texts line by line, the NOCOUNT pair around every write, and RMT_ERRO named
// and sent as 0 only in the direct insert on "ORA" (the cache never writes it).
#include "LogTestSupport.h"

#include "../suite/data/RecordingDriver.h"
#include "platform/Exceptions.h"
#include "suite/data/CachedQuery.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectQuery.h"

#include <gtest/gtest.h>

namespace {

// The closing parenthesis is left out here and in ValuesBase so that the Oracle text can add its
// RMT_ERRO line before it. Lines are compared exactly, including trailing blanks.
const QStringList InsertBase{
    " INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, ",
    "                       COD_EMPR, RMT_LOGP, COD_USUA, ",
    "                       COD_PROG, FEC_PROC, ",
    "                       RMT_THRD, TXT_ERRO  ",
};
const QStringList ValuesBase{
    " VALUES (:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA, ",
    "         :PSM_COD_EMPR, :PIN_RMT_LOGP, :PST_COD_USUA, ",
    "         :PST_COD_PROG, :PDT_FEC_PROC, ",
    "         :PIN_RMT_THRD, :PST_TXT_ERRO  ",
};
// The condition common to both append forms. RTRIM is applied to the columns but not to the
// parameters.
const QStringList WhereLines{
    " WHERE COD_EMPR = :PSM_COD_EMPR ",
    "   AND RMT_LOGP = :PIN_RMT_LOGP ",
    "   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) ",
    "   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) ",
    "   AND RMT_THRD = :PIN_RMT_THRD ",
};

class Grabador : public testing::Test {
protected:
    // Maps the given driver name to the recording driver, so the module sees MSSQL or ORA while no
    // real server is needed. pInConteo is the answer to the row count: 0 leads to an insert, 1 to
    // an append.
    void Conectar(const QString& pStDriver, int pInConteo = 0)
    {
        RecordingDriver::Register();
        TDirectDatabase::MapDriver(pStDriver, RecordingDriver::Name);
        RecordingDriver::Reset();
        // The program lookup must return a row, or InicLog would raise an error before building
        // any statement.
        RecordingDriver::Answers() << RecordingDriver::Answer{
            "FROM GN_PROGR", {"COD_PROG"}, {{QVariant(QStringLiteral("ZNmIbrax"))}}};
        RecordingDriver::Answers() << RecordingDriver::Answer{
            "COUNT(COD_EMPR) AS CONTEO", {"CONTEO"}, {{QVariant(pInConteo)}}};
        db.SetParamValue("DriverID", pStDriver);
        db.SetParamValue("DATABASE", "suite");
    }
    void Iniciar(bool pBoCache = false)
    {
        if (pBoCache)
            modulo.InicLogCache("ZNmIbrax", 340, 77, &db, "admin", EncodeDate(2026, 2, 28),
                                QString(), 3);
        else
            modulo.InicLog("ZNmIbrax", 340, 77, &db, "admin", EncodeDate(2026, 2, 28), QString(),
                           3);
        // The statements run by InicLog are dropped, so the tests see just those of the writes.
        RecordingDriver::Log().clear();
    }
    // The statements as run: direct ones and executions with their values.
    static QStringList Ejecutadas()
    {
        // Other kinds of log entry are filtered out, which lets the tests rely on exact counts and
        // positions.
        QStringList out;
        for (const QString& l : RecordingDriver::Log())
            if (l.startsWith("DIRECT ") || l.startsWith("EXEC "))
                out << l;
        return out;
    }

    LogTest::FixedClock reloj{EncodeDate(2026, 3, 14)};
    // Declared before the module so that it is destroyed after it: a module that still has cached
    // rows writes them when freed and needs its connection then.
    TDirectDatabase db;
    TDtmGnLibre modulo;
};

TEST_F(Grabador, SqlServerTextsLineByLine)
{
    Conectar("MSSQL");
    Iniciar();
    // SQL Server joins text with +, where the other form uses ||. The cast to NVARCHAR(MAX)
    // matters for long logs, since joining plain NVARCHAR values stops at 4000 characters.
    EXPECT_EQ(modulo.QryUpdGnDloge->SQL().Lines(),
              QStringList({" UPDATE GN_DLOGE SET ",
                           " TXT_ERRO = CAST(TXT_ERRO AS NVARCHAR(MAX)) + CHAR(13) + CHAR(10) + "
                           ":PST_TXT_ERRO "}) +
                  WhereLines);
    EXPECT_EQ(modulo.QryGnDlogeIns->SQL().Lines(),
              InsertBase + QStringList(") ") + ValuesBase + QStringList(") "));
}

TEST_F(Grabador, OracleTextsNameRmtErro)
{
    Conectar("ORA");
    Iniciar();
    EXPECT_EQ(modulo.QryUpdGnDloge->SQL().Lines(),
              QStringList({" UPDATE GN_DLOGE SET ",
                           " TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO "}) +
                  WhereLines);
    const QStringList oracle = InsertBase + QStringList({", RMT_ERRO ", ") "}) + ValuesBase +
                               QStringList({", :PIN_RMT_ERRO ", ") "});
    EXPECT_EQ(modulo.QryGnDlogeIns->SQL().Lines(), oracle);
    modulo.GrabarLogQ2("m");
    // The insert is the last statement run, which also shows that no SET NOCOUNT follows it on
    // Oracle.
    const QString insert = Ejecutadas().last();
    EXPECT_TRUE(insert.contains("RMT_ERRO")) << insert.toStdString();
    // ..., RMT_THRD, TXT_ERRO, RMT_ERRO: the last value is the row number 0.
    EXPECT_TRUE(insert.endsWith("| QString(m) | qlonglong(0)")) << insert.toStdString();
}

// The shape tests are exact: a driver name in another case gets the generic texts.
TEST_F(Grabador, ShapesCompareTheDriverNameExactly)
{
    // In lower case the name no longer selects the SQL Server form, so the append uses ||, the
    // same text Oracle gets.
    Conectar("mssql");
    Iniciar();
    EXPECT_EQ(modulo.QryUpdGnDloge->SQL()[1],
              " TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO ");
    // The same database object is switched to another driver name, and Iniciar rebuilds the
    // statements for it.
    Conectar("ora");
    Iniciar();
    EXPECT_FALSE(modulo.QryGnDlogeIns->SQL().Text().contains("RMT_ERRO"));
}

TEST_F(Grabador, NoCountPairAroundEveryWriteCaseBlind)
{
    // The lower-case name is deliberate: the NOCOUNT pair ignores case, although the choice of
    // statement texts does not.
    Conectar("mssql");
    Iniciar();
    modulo.GrabarLog(Variant(1), "m");
    const QStringList s = Ejecutadas();
    // The expected order is OFF, the count, the insert chosen because the count was 0, and ON.
    // With NOCOUNT off, SQL Server reports the number of affected rows during the write.
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0], "DIRECT SET NOCOUNT OFF");
    EXPECT_TRUE(s[1].startsWith("EXEC SELECT COUNT(COD_EMPR) AS CONTEO"));
    EXPECT_TRUE(s[2].startsWith("EXEC  INSERT INTO GN_DLOGE"));
    EXPECT_FALSE(s[2].contains("RMT_ERRO"));
    EXPECT_EQ(s[3], "DIRECT SET NOCOUNT ON");
}

TEST_F(Grabador, NoCountOnAlsoAfterAFailedWrite)
{
    // A count of 1 leads the module to the append, which is the statement made to fail below.
    Conectar("MSSQL", 1);
    Iniciar();
    RecordingDriver::Failures() << "UPDATE GN_DLOGE";
    try {
        modulo.GrabarLogQ2("m");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith("Error GrabarLog: ")) << e.what();
    }
    const QStringList s = Ejecutadas();
    // The size is checked first because the next lines index from the end: the failed update, then
    // ON, which must run in spite of the error.
    ASSERT_GE(s.size(), 3);
    EXPECT_TRUE(s[s.size() - 2].startsWith("EXEC  UPDATE GN_DLOGE SET"));
    EXPECT_EQ(s.last(), "DIRECT SET NOCOUNT ON");
}

TEST_F(Grabador, CachedWriteOnSqlServerLeavesRmtErroToTheServer)
{
    Conectar("MSSQL");
    Iniciar(true);
    modulo.GrabarLogQ2("m");
    // A cached entry runs no count and no insert, so ON is the whole traffic.
    EXPECT_EQ(Ejecutadas(), QStringList{"DIRECT SET NOCOUNT ON"});  // the cache skips OFF
    modulo.GrabarLogQ2("n");
    // Clears the ON statements of the two entries, leaving the log to the batch alone.
    RecordingDriver::Log().clear();
    modulo.AplicarLogCache();
    // One statement for the batch, a transaction of its own.
    const QStringList s = Ejecutadas();
    // Both entries travel in one INSERT with two groups of ten values. No COMMIT follows, unlike
    // on Oracle.
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(
        s[0].startsWith("EXEC INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, "
                        "RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO) VALUES "
                        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) |"))
        << s[0].toStdString();
}

// The cache used to make RMT_ERRO a written field on "ORA" and send it as 0 (two rows of a
// session and thread then had one key), and the change outlived the session: a later cache
// session on another engine sent NULL into the identity column and every row failed.
TEST_F(Grabador, Regression_OracleCacheWroteRmtErroAndItStuck)
{
    Conectar("ORA");
    Iniciar(true);
    modulo.GrabarLogQ2("m");
    modulo.AplicarLogCache();
    const QStringList s = Ejecutadas();
    ASSERT_EQ(s.size(), 2);
    EXPECT_TRUE(
        s[0].startsWith("EXEC INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, "
                        "RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO)"))
        << s[0].toStdString();
    EXPECT_TRUE(s[0].endsWith("| qlonglong(3) | QString(m)")) << s[0].toStdString();
    EXPECT_EQ(s[1], "DIRECT COMMIT");

    DataTest::TestDatabase sqlite(DataTest::Backend::SQLite);
    LogTest::CreateLogTables(sqlite);
    modulo.InicLogCache("ZNmIbrax", 340, 78, &sqlite.Db(), "admin", EncodeDate(2026, 2, 28),
                        QString(), 3);
    modulo.GrabarLogQ2("uno");
    modulo.GrabarLogQ2("dos");
    modulo.AplicarLogCache();
    EXPECT_EQ(modulo.PendientesLogCache(), 0);
    const auto filas = LogTest::ReadLog(sqlite);
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_NE(filas[0].RmtErro, filas[1].RmtErro);
}

}  // namespace
