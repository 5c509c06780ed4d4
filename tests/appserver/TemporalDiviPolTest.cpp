// SPDX-License-Identifier: Apache-2.0
// The provider "DtsPTemporal" (any query text of the client: one statement, on a connection that
// cannot write) and the method "DiviPol", on SQLite and on PostgreSQL.
#include "DataTestSupport.h"

#include "appserver/ReadOnlyQuery.h"
#include "appserver/ZAppServer.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/RemoteDataSet.h"

#include <QFile>

#include <gtest/gtest.h>

using DataTest::Backend;

namespace {

// Checks the read-only query provider and DiviPol through a client connection with a LOCAL
// session, so no network is involved. SetUp fills a new database for each test and writes the ini
// whose alias points to it. Temporal sends a query along the client's path, while Movimientos
// counts rows directly on the database, so it can tell whether a refused statement wrote anything.
// LlamarDiviPol does the same service for the method call.
class TemporalTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        QString why;
        if (DataTest::Unavailable(GetParam(), why)) GTEST_SKIP() << why.toStdString();
        ZAppServer::RegisterLocalProtocol();
        db = std::make_unique<DataTest::TestDatabase>(GetParam());
        db->CreateMovementTables();
        // The only movement row; the tests that try to delete it expect the count to stay at 1.
        db->InsertMovement("D", EncodeDate(2024, 1, 1), 10.5, 101);
        db->Exec("INSERT INTO NM_CONCE VALUES (1, 101, 'SALARIO BASICO')");
        db->Exec("CREATE TABLE gn_paise (cod_pais SMALLINT NOT NULL, nom_pais VARCHAR(40))");
        db->Exec("CREATE TABLE gn_divip (cod_pais SMALLINT NOT NULL, cod_dpto SMALLINT NOT NULL, "
                 "cod_mpio SMALLINT NOT NULL, cod_loca SMALLINT NOT NULL, nom_mpio VARCHAR(30))");
        db->Exec("INSERT INTO gn_paise VALUES (0, 'SIN PAIS'), (170, 'COLOMBIA')");
        // A zero marks the levels below as unused: (170, 5, 0, 0) is the department, (170, 5, 1,
        // 0) its municipality and (170, 5, 1, 14) a locality in it. Department 11 has no
        // municipality row, which a DiviPol case relies on.
        db->Exec(QString::fromUtf8("INSERT INTO gn_divip VALUES (170, 5, 0, 0, 'ANTIOQUIA'), "
                                   "(170, 5, 1, 0, 'MEDELLÍN'), (170, 5, 1, 14, 'EL POBLADO'), "
                                   "(170, 11, 0, 0, 'BOGOTÁ, D.C.')"));
        const QString ini = db->Folder() + "/zelmor.ini";
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Alias:ZELMOR_TEST]\n");
        for (const QString& entry : db->ConnectionParams()) f.write(entry.toUtf8() + "\n");
        // Closing flushes the buffered text, so the file is complete before a connection reads the
        // alias from it.
        f.close();
        connection.ServerName = "ZNmIbrax.ZNmIbraxDmr";
        connection.SetSession({"LOCAL", "ZELMOR_TEST", {}, "usuario", {}, ini});
    }

    // Uses a new dataset on the shared connection for each call. A refused query surfaces as
    // EDatabaseError from Open.
    TRecordSet Temporal(const QString& sql)
    {
        TRemoteDataSet qry;
        qry.SetName("CdsTemporal");
        qry.SetProviderName("DtsPTemporal");
        qry.SetRemoteServer(&connection);
        qry.SetCommandText(sql);
        qry.Open();
        return qry.Records();
    }

    int Movimientos()
    {
        TDirectQuery count;
        count.SetConnection(&db->Db());
        count.SQL().Add("SELECT COUNT(*) AS N FROM NM_NCMOV");
        count.Open();
        return count.Fields(0)->AsInteger();
    }

    std::unique_ptr<DataTest::TestDatabase> db;
    TRemoteConnection connection;
};

TEST_P(TemporalTest, RunsOneQueryWithOrWithoutItsClosingSemicolon)
{
    EXPECT_EQ(Temporal("select cod_conc, nom_conc from NM_CONCE;  ").RowCount(), 1);
    EXPECT_EQ(Temporal("WITH x AS (SELECT cod_pais FROM gn_paise) SELECT * FROM x").RowCount(), 2);
    // Built by hand because Temporal takes no parameters, and because the same dataset has to be
    // opened twice with different values.
    TRemoteDataSet qry;
    qry.SetProviderName("DtsPTemporal");
    qry.SetRemoteServer(&connection);
    qry.SetCommandText("SELECT nom_pais FROM gn_paise WHERE cod_pais = :P_COD_PAIS");
    qry.ParamByName("P_COD_PAIS").SetAsSmallInt(170);
    qry.Open();
    EXPECT_EQ(qry.Fields(0)->AsString(), "COLOMBIA");
    // The statement prepared inside the rolled-back transaction serves the next request too.
    qry.Close();
    qry.ParamByName("P_COD_PAIS").SetAsSmallInt(0);
    qry.Open();
    EXPECT_EQ(qry.Fields(0)->AsString(), "SIN PAIS");
}

TEST_P(TemporalTest, RefusesWhatIsNotOneReadOnlyQuery)
{
    const bool pg = GetParam() == Backend::PostgreSQL;
    // In EscapeQueEsconde PostgreSQL reads E'\'' as a literal holding one quote, so the semicolon
    // after it separates two statements. A scanner that ignores the backslash takes the two quotes
    // as a doubled one and stays inside the literal up to the last quote, seeing a single SELECT.
    // WithQueEscribe begins with WITH, as an accepted query may, so the first word does not settle
    // the matter; its text differs because a DELETE inside the WITH is PostgreSQL syntax.
    const struct {
        const char* nombre;
        QString sql;
    } casos[] = {
        {"SegundaSentencia", "SELECT 1 AS N; DELETE FROM NM_NCMOV"},
        {"PuntoYComaEnUnComentario", "SELECT 1 AS N -- ; x\n"},
        // A backslash escape hides the end of a literal from a scanner that does not know it.
        {"EscapeQueEsconde", "SELECT E'\\'' AS N ; DELETE FROM NM_NCMOV; --'"},
        {"NoEsConsulta", "DELETE FROM NM_NCMOV"},
        {"PragmaNoEsConsulta", "PRAGMA query_only = OFF"},
        {"WithQueEscribe", pg ? "WITH d AS (DELETE FROM NM_NCMOV RETURNING *) SELECT * FROM d"
                              : "WITH x AS (SELECT 1) DELETE FROM NM_NCMOV"},
    };
    for (const auto& c : casos)
        EXPECT_THROW(Temporal(c.sql), EDatabaseError) << c.nombre;
    // An exception alone would not show that nothing ran before it; the surviving row does.
    EXPECT_EQ(Movimientos(), 1);
}

// SQL Server runs a batch without semicolons: a COMMIT inside ended the rolled-back transaction.
TEST(ReadOnlyQueryText, Regression_BatchThatCommittedEscapedTheReadOnlyTransaction)
{
    // Only the text is examined here, so no database is needed. The two samples cover a keyword
    // after a space and a lower-case one after a line break.
    for (const char* sql : {"SELECT 1 AS N COMMIT TRANSACTION DELETE FROM NM_NCMOV",
                            "SELECT 1 AS N\nrollback DELETE FROM NM_NCMOV"})
        EXPECT_THROW(TReadOnlyQuery::SingleQuery(QString::fromLatin1(sql)), EDatabaseError) << sql;
    // COMMIT counts only as a whole word: a column whose name merely begins with it must pass. The
    // closing semicolon is removed from the returned text.
    EXPECT_EQ(TReadOnlyQuery::SingleQuery(QStringLiteral("SELECT COMMIT_FECHA FROM T;")),
              QStringLiteral("SELECT COMMIT_FECHA FROM T"));
}

TEST_P(TemporalTest, ASettingChangedByAQueryDoesNotOutliveIt)
{
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "PostgreSQL's session settings";
    // The third argument, false, asks for the setting to last for the session and not just the
    // transaction. It is a plain SELECT, so it is accepted, and the next request must still be
    // unable to write.
    Temporal("SELECT set_config('default_transaction_read_only', 'off', false) AS V");
    EXPECT_THROW(Temporal("WITH d AS (DELETE FROM NM_NCMOV RETURNING *) SELECT * FROM d"),
                 EDatabaseError);
    EXPECT_EQ(Movimientos(), 1);
    // The read-only connection is still usable after a refused request.
    EXPECT_EQ(Temporal("SELECT nom_pais FROM gn_paise").RowCount(), 2);
}

// The arguments are the codes, the array of names and the message. The call fills in the last two,
// so the whole list is returned, with the method's result in `estado`.
QVector<Variant> LlamarDiviPol(TRemoteConnection& c, const Variant& codigos, int& estado)
{
    QVector<Variant> args{codigos, Variant::fromArray({}), Variant(QString())};
    estado = c.CallMethod("DiviPol", args);
    return args;
}

TEST_P(TemporalTest, DiviPolGivesTheFourNamesInOrder)
{
    // The codes go from country down to locality, and missing ones count as zero: {170} gives
    // COLOMBIA, then NO EXISTE for department and municipality. Locality zero means none and gives
    // an empty name, but 7 under country zero gives NO EXISTE. Country zero is NO EXISTE too,
    // although gn_paise has a row for it. Text such as "170" is read as a number, and null or
    // empty values as zero.
    const struct {
        const char* nombre;
        Variant codigos;
        QStringList nombres;
    } casos[] = {
        {"Localidad", VarArrayOf({170, 5, 1, 14}),
         {"COLOMBIA", "ANTIOQUIA", QString::fromUtf8("MEDELLÍN"), "EL POBLADO"}},
        {"LocalidadCero", VarArrayOf({170, 11, 1, 0}),
         {"COLOMBIA", QString::fromUtf8("BOGOTÁ, D.C."), "NO EXISTE", ""}},
        {"CodigosFaltantesSonCero", VarArrayOf({170}), {"COLOMBIA", "NO EXISTE", "NO EXISTE", ""}},
        {"PaisCero", VarArrayOf({0, 0, 0, 7}), {"NO EXISTE", "NO EXISTE", "NO EXISTE", "NO EXISTE"}},
        {"NuloYTexto", VarArrayOf({"170", Variant::Null(), 0.0, Variant()}),
         {"COLOMBIA", "NO EXISTE", "NO EXISTE", ""}},
    };
    for (const auto& c : casos) {
        int estado = -1;
        const QVector<Variant> args = LlamarDiviPol(connection, c.codigos, estado);
        // Stops at a failed call and shows its message, since the names would mean nothing then.
        ASSERT_EQ(estado, 0) << c.nombre << ": " << args[2].toString().toStdString();
        QStringList nombres;
        for (const Variant& v : args[1].elements()) nombres << v.toString();
        EXPECT_EQ(nombres, c.nombres) << c.nombre;
        EXPECT_EQ(args[2].toString(), "") << c.nombre;
    }
}

TEST_P(TemporalTest, DiviPolFailureReturnsOneWithTheMessage)
{
    // `parte` is a fragment of the expected message, in which codes are counted from one: {170,
    // 1.5} fails at code 2. 40000 is above 32767, the largest signed 16-bit value, and `true` is
    // not taken as 1.
    const struct {
        const char* nombre;
        Variant codigos;
        const char* parte;
    } casos[] = {
        {"NoEsArreglo", Variant(170), "array"},
        {"CincoCodigos", VarArrayOf({1, 2, 3, 4, 5}), "up to four"},
        {"Fraccion", VarArrayOf({170, 1.5}), "code 2"},
        {"FueraDe16Bits", VarArrayOf({170, 5, 40000}), "code 3"},
        {"Letras", VarArrayOf({"COL"}), "code 1"},
        {"Booleano", VarArrayOf({170, 5, 1, true}), "code 4"},
    };
    for (const auto& c : casos) {
        int estado = -1;
        const QVector<Variant> args = LlamarDiviPol(connection, c.codigos, estado);
        EXPECT_EQ(estado, 1) << c.nombre;
        EXPECT_TRUE(args[2].toString().contains(QString::fromLatin1(c.parte)))
            << c.nombre << ": " << args[2].toString().toStdString();
        // A failure must leave no partial names, even when the codes before the bad one were
        // valid.
        EXPECT_EQ(args[1].arrayCount(), 0) << c.nombre;
    }
    // With valid codes and the table gone, the error now comes from the database, and it must also
    // return as state 1 with a message and not as an exception. This step stays last because it
    // spoils the database for further calls in this test.
    db->Exec("DROP TABLE gn_divip");
    int estado = -1;
    const QVector<Variant> args = LlamarDiviPol(connection, VarArrayOf({170, 5}), estado);
    EXPECT_EQ(estado, 1);
    EXPECT_TRUE(args[2].toString().contains("gn_divip", Qt::CaseInsensitive))
        << args[2].toString().toStdString();
}

// Runs each TEST_P once per backend, with the backend's name as suffix; SetUp skips one that is
// unavailable.
INSTANTIATE_TEST_SUITE_P(Backends, TemporalTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) {
                             return DataTest::BackendName(info.param).toStdString();
                         });

}  // namespace
