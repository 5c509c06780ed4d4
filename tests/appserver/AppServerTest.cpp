// SPDX-License-Identifier: Apache-2.0
// The application server behind TRemoteConnection / TRemoteDataSet through the "LOCAL" protocol,
// on SQLite and on PostgreSQL.
#include "DataTestSupport.h"

#include "appserver/ZAppServer.h"
#include "platform/Exceptions.h"
#include "suite/data/ConsultasAnticipadas.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/RemoteDataSet.h"

#include <QFile>

#include <gtest/gtest.h>

using DataTest::Backend;

namespace {

// Exercises the application server from the client side: opening queries, calling EjecutarSQL,
// keeping anticipated lookups and reporting errors. Before each parameterised test the fixture
// registers the local protocol, fills a fresh database and writes an ini file whose alias leads to
// it. The tests then work through the fixture's connection, and several read the database directly
// through db to see what really changed. The last test stands apart from the fixture and covers
// the on-demand loading of the TCP protocol.
TDateTime At(int y, int m, int d) { return EncodeDate(y, m, d); }

class AppServerTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        QString why;
        // A skip in SetUp also keeps the test body from running, so no test meets a null db.
        if (DataTest::Unavailable(GetParam(), why))
            GTEST_SKIP() << why.toStdString();
        ZAppServer::RegisterLocalProtocol();
        db = std::make_unique<DataTest::TestDatabase>(GetParam());
        db->CreateMovementTables();
        // The tests count on these rows: three movements that add up to 10.5 + 20.25 + 99 =
        // 129.75, with codes 101 to 103, and a single concept, 101.
        db->InsertMovement("D", At(2024, 1, 1), 10.5, 101);
        db->InsertMovement("C", At(2024, 1, 31), 20.25, 102);
        db->InsertMovement("C", At(2024, 2, 1), 99, 103);
        db->Exec(QStringLiteral("INSERT INTO NM_CONCE VALUES (1, 101, 'SALARIO BASICO')"));
        WriteIni();
        connection.setObjectName(QStringLiteral("DCOMCnction"));
        connection.ServerName = QStringLiteral("ZNmIbrax.ZNmIbraxDmr");
        connection.SetSession({QStringLiteral("LOCAL"), QStringLiteral("ZELMOR_TEST"), {},
                               QStringLiteral("usuario"), {}, iniPath});
    }

    void WriteIni()
    {
        iniPath = db->Folder() + QStringLiteral("/zelmor.ini");
        QFile f(iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The section name has to match the alias given to SetSession, because the server finds
        // the database through it.
        QByteArray text = "[Alias:ZELMOR_TEST]\n";
        for (const QString& entry : db->ConnectionParams())
            text += entry.toUtf8() + "\n";
        // The file closes when f goes out of scope, which flushes the text before a test opens the
        // connection.
        f.write(text);
    }

    void PrepareMovementQuery(TRemoteDataSet& qry)
    {
        qry.SetName(QStringLiteral("QryNmIbrax"));
        qry.SetProviderName(QStringLiteral("DtsPNmIbrax"));
        qry.SetRemoteServer(&connection);
        qry.SQL().Assign(DataTest::MovementQueryLines());
        qry.AddField({QStringLiteral("TIP_CONT"), ftFixedChar, 1, true, QStringLiteral("Tipo Documento"), false});
        qry.AddField({QStringLiteral("VAL_TRAN"), ftFloat, 0, false, QStringLiteral("Valor"), false});
        qry.AddField({QStringLiteral("FEC_PROC"), ftDateTime, 0, false, QStringLiteral("Fecha Proceso"), false});
        qry.AddField({QStringLiteral("COD_CONC"), ftSmallint, 0, false, QStringLiteral("Concepto"), false});
        qry.AddField({QStringLiteral("CAM_RELA"), ftFixedChar, 20, true, QStringLiteral("Clase de Nómina"), false});
    }

    // Members are destroyed in reverse order, so the connection goes away before the database that
    // it was using.
    std::unique_ptr<DataTest::TestDatabase> db;
    QString iniPath;
    TRemoteConnection connection;
};

TEST_P(AppServerTest, MovementQueryRunsOnTheAliasDatabase)
{
    TRemoteDataSet qry;
    PrepareMovementQuery(qry);
    EXPECT_EQ(qry.CommandText(), DataTest::MovementQueryText());
    QString label;
    // Set before Open, which raises it; the label then shows that the record count is already
    // known inside the handler.
    qry.AfterOpen = [&](TDataSet* d) { label = QStringLiteral("Nro. de Registros: %1").arg(d->RecordCount()); };
    // The range runs from 1 to 31 January and both ends count: the rows of 10.5 and 20.25 match,
    // while the one of 1 February stays out, hence two records.
    qry.ParamByName(QStringLiteral("P_FEC_INIC")).SetAsDateTime(At(2024, 1, 1));
    qry.ParamByName(QStringLiteral("P_FEC_FINA")).SetAsDateTime(At(2024, 1, 31));
    qry.Open();
    EXPECT_EQ(label, QStringLiteral("Nro. de Registros: 2"));
    // A field's own name is the dataset's name followed by the column's, so the name given in
    // PrepareMovementQuery matters here.
    EXPECT_EQ(qry.FieldByName(QStringLiteral("TIP_CONT"))->Name(), QStringLiteral("QryNmIbraxTIP_CONT"));
    ASSERT_TRUE(qry.Locate(QStringLiteral("COD_CONC"), Variant(102)));
    EXPECT_DOUBLE_EQ(qry.FieldByName(QStringLiteral("VAL_TRAN"))->AsFloat(), 20.25);
    EXPECT_DOUBLE_EQ(qry.FieldByName(QStringLiteral("FEC_PROC"))->AsDateTime(), At(2024, 1, 31));
    EXPECT_EQ(qry.FieldByName(QStringLiteral("CAM_RELA"))->AsString(), QStringLiteral("QUINCENAL"));
}

TEST_P(AppServerTest, NewCommandTextBringsItsParameters)
{
    TRemoteDataSet qry;
    qry.SetProviderName(QStringLiteral("DtsPNmConce"));
    qry.SetRemoteServer(&connection);
    qry.SetCommandText(QStringLiteral("SELECT NOM_CONC\r\nFROM NM_CONCE\r\nWHERE (COD_EMPR = :P_COD_EMPR) AND\r\n(COD_CONC = :P_COD_CONC)\r\n"));
    // Setting the text alone creates both parameters, without any CreateParam call. The text also
    // splits at its line breaks into four lines, and the final break adds no fifth, empty one.
    ASSERT_EQ(qry.Params().Count(), 2);
    EXPECT_EQ(qry.SQL().Count(), 4);
    qry.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(1);
    qry.ParamByName(QStringLiteral("P_COD_CONC")).SetAsSmallInt(101);
    qry.Open();
    EXPECT_EQ(qry.FieldByName(QStringLiteral("NOM_CONC"))->AsString(), QStringLiteral("SALARIO BASICO"));
}

TEST_P(AppServerTest, ProviderRefusesAStatementThatIsNoQuery)
{
    TRemoteDataSet qry;
    qry.SetProviderName(QStringLiteral("DtsPNmIbrax"));
    qry.SetRemoteServer(&connection);
    // The word SELECT stands only inside the comment, so a check that merely looked for it in the
    // text would let this DELETE run.
    qry.SetCommandText(QStringLiteral("/* SELECT */ DELETE FROM NM_NCMOV"));
    try {
        qry.Open();
        FAIL() << "ran";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("only runs queries"))) << e.what();
    }
    // Counts on the database's own connection, past the provider, so the three rows prove that the
    // statement never ran.
    TDirectQuery count;
    count.SetConnection(&db->Db());
    count.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM NM_NCMOV"));
    count.Open();
    EXPECT_EQ(count.Fields(0)->AsInteger(), 3);
}

// The providers that run the client's text checked only that it began with SELECT or WITH: a
// WITH that deletes ran on SQLite, a stacked DELETE and a WITH that updates on PostgreSQL.
TEST_P(AppServerTest, Regression_ProviderGateLetDataChangesThrough)
{
    // PostgreSQL accepts an UPDATE or INSERT inside a WITH, but SQLite does not. There the data
    // change follows the WITH instead, so that each backend gets a statement it could really
    // execute.
    const bool pg = GetParam() == Backend::PostgreSQL;
    const struct {
        const char* Name;
        QString Sql;
    } casos[] = {
        {"WithQueBorra", "WITH x AS (SELECT 1) DELETE FROM NM_NCMOV"},
        {"SentenciaApilada", "SELECT 1 AS N; DELETE FROM NM_NCMOV"},
        {"ApiladaTrasComentario", "SELECT 1 AS N /* x */ ; DELETE FROM NM_NCMOV"},
        {"WithQueActualiza", pg ? "WITH d AS (UPDATE NM_NCMOV SET VAL_TRAN = 0 RETURNING *) "
                                  "SELECT COUNT(*) AS N FROM d"
                                : "WITH d AS (SELECT 1) UPDATE NM_NCMOV SET VAL_TRAN = 0"},
        {"WithQueInserta", pg ? "WITH d AS (INSERT INTO NM_CONCE VALUES (1, 7, 'X') RETURNING *) "
                                "SELECT * FROM d"
                              : "WITH d AS (SELECT 1) INSERT INTO NM_CONCE VALUES (1, 7, 'X')"},
    };
    // Three providers by five statements make fifteen opens, each on a new dataset so that no
    // state carries over from the one before.
    for (const char* proveedor : {"DtsPNmIbrax", "DtsPNmConce", "DtsPTemporal"})
        for (const auto& caso : casos) {
            TRemoteDataSet qry;
            qry.SetProviderName(QString::fromLatin1(proveedor));
            qry.SetRemoteServer(&connection);
            qry.SetCommandText(caso.Sql);
            EXPECT_THROW(qry.Open(), EDatabaseError) << proveedor << " " << caso.Name;
        }
    // One query covers the three kinds of change: a DELETE would lower the count of 3, an UPDATE
    // to 0 would alter the sum of 129.75, and an INSERT would raise the single concept to two.
    const TRecordSet rs = db->Db().Query(
        QStringLiteral("SELECT COUNT(*), SUM(VAL_TRAN), (SELECT COUNT(*) FROM NM_CONCE) FROM NM_NCMOV"),
        TParams());
    EXPECT_EQ(rs.AsInteger(0, 0), 3);
    EXPECT_DOUBLE_EQ(rs.AsFloat(0, 1), 129.75);
    EXPECT_EQ(rs.AsInteger(0, 2), 1);

    // The counterpart of the refusals: a semicolon with nothing after it does not make a second
    // statement, so this query must still open.
    TRemoteDataSet consulta;
    consulta.SetProviderName(QStringLiteral("DtsPNmConce"));
    consulta.SetRemoteServer(&connection);
    consulta.SetCommandText(QStringLiteral("SELECT NOM_CONC FROM NM_CONCE WHERE COD_CONC = 101;"));
    consulta.Open();
    EXPECT_EQ(consulta.Fields(0)->AsString(), "SALARIO BASICO");
}

TEST_P(AppServerTest, EjecutarSqlRunsWithPositionalValues)
{
    // The first argument is an array with the statement followed by its values in the order of the
    // parameters: 102 goes to PSM_COD_CONC and "c" to PST_TIP_CONT. UPPER makes "c" match the
    // stored "C", so one of the three movements is deleted and two remain. The third argument is
    // where an error message comes back.
    QVector<Variant> args{
        VarArrayOf({Variant(" DELETE FROM NM_NCMOV WHERE (COD_CONC = :PSM_COD_CONC) AND (UPPER (TIP_CONT) = UPPER (:PST_TIP_CONT)) "),
                    Variant(int16_t(102)), Variant("c")}),
        Variant(), Variant(QString())};
    EXPECT_EQ(connection.CallMethod(QStringLiteral("EjecutarSQL"), args), 0);
    TDirectQuery count;
    count.SetConnection(&db->Db());
    count.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM NM_NCMOV"));
    count.Open();
    EXPECT_EQ(count.Fields(0)->AsInteger(), 2);
}

// On PostgreSQL anticipated lookups run together and are kept, each for the one open that asks
// exactly for it; a refused one, another parameter and a method call go to the server as ever.
// SQLite keeps nothing (its separate opens cost the same).
TEST_P(AppServerTest, AnticipatedLookupsAreKeptOnceForTheirOwnOpen)
{
    const bool pg = GetParam() == Backend::PostgreSQL;
    const QString texto = QStringLiteral(
        "SELECT NOM_CONC FROM NM_CONCE WHERE (COD_EMPR = :P_COD_EMPR) AND (COD_CONC = :P_COD_CONC)");
    const auto parametros = [](int concepto) {
        TParams p;
        p.CreateParam(ftSmallint, QStringLiteral("P_COD_EMPR")).SetAsSmallInt(1);
        p.CreateParam(ftSmallint, QStringLiteral("P_COD_CONC")).SetAsSmallInt(concepto);
        return p;
    };
    const QString proveedor = QStringLiteral("DtsPNmConce");
    connection.Open();
    IAppServer& servidor = connection.AppServer();
    auto* anticipadas = dynamic_cast<IConsultasAnticipadas*>(&servidor);
    ASSERT_NE(anticipadas, nullptr);
    EXPECT_EQ(anticipadas->Conviene(), pg);
    // Every call is a real open that uses up a kept result, so the order of the checks below is
    // part of the test.
    const auto filas = [&](int concepto) {
        return servidor.GetRecords(proveedor, texto, parametros(concepto)).RowCount();
    };
    // The refused DELETE comes first on purpose: it must not keep the valid lookup after it from
    // being run and kept.
    anticipadas->Anticipar({{proveedor, QStringLiteral("DELETE FROM NM_CONCE"), parametros(101)},
                            {proveedor, texto, parametros(101)}});
    // Deleting behind the server's back tells a kept answer from a fresh one: the kept one still
    // has its row, a fresh one has none.
    db->Exec(QStringLiteral("DELETE FROM NM_CONCE"));
    EXPECT_EQ(filas(101), pg ? 1 : 0);   // kept from before the change, on PostgreSQL
    EXPECT_EQ(filas(101), 0);            // once only
    EXPECT_THROW(servidor.GetRecords(proveedor, QStringLiteral("DELETE FROM NM_CONCE"), parametros(101)),
                 EDatabaseError);
    // The row has to exist again when Anticipar runs, or a kept result would be as empty as a
    // fresh one.
    db->Exec(QStringLiteral("INSERT INTO NM_CONCE VALUES (1, 101, 'SALARIO BASICO')"));
    anticipadas->Anticipar({{proveedor, texto, parametros(101)}});
    db->Exec(QStringLiteral("DELETE FROM NM_CONCE"));
    EXPECT_EQ(filas(102), 0);   // another parameter: its own open
    // No movement has code 999, so the call deletes nothing. Only its side effect counts: without
    // it, the lookup of 101 kept on PostgreSQL would still return one row.
    QVector<Variant> args{VarArrayOf({Variant(" DELETE FROM NM_NCMOV WHERE COD_CONC = :PSM_COD_CONC "),
                                      Variant(int16_t(999))}),
                          Variant(), Variant(QString())};
    connection.CallMethod(QStringLiteral("EjecutarSQL"), args);
    EXPECT_EQ(filas(101), 0);   // a method call forgets what was kept
}

// One EjecutarSQL call that must fail: request becomes the array in the first argument, with the
// statement first and its values after it, and messagePart must appear in the message returned.
struct FailingCall {
    const char* name;
    QVector<Variant> request;
    const char* messagePart;
};

TEST_P(AppServerTest, EjecutarSqlFailureReturnsOneWithTheMessage)
{
    const FailingCall cases[] = {
        {"DatabaseError", {Variant("DELETE FROM NO_SUCH_TABLE")}, "NO_SUCH_TABLE"},
        {"TooFewValues", {Variant("DELETE FROM NM_NCMOV WHERE COD_CONC = :P")}, "1 parameters, 0 values"},
        {"TooManyValues", {Variant("DELETE FROM NM_NCMOV"), Variant(1)}, "0 parameters, 1 values"},
        // These raised "Could not convert variant ..." out of the call.
        {"Regression_NullStatementRaised", {Variant::Null()}, "must be a text"},
        {"Regression_ArrayStatementRaised", {VarArrayOf({Variant("DELETE FROM NM_NCMOV")})},
         "must be a text"},
        {"StackedStatements", {Variant("DELETE FROM NM_CONCE; DELETE FROM NM_NCMOV")},
         "only one statement"},
    };
    for (const FailingCall& c : cases) {
        // Built anew for each case, so a message left by an earlier case cannot satisfy the check
        // of a later one.
        QVector<Variant> args{VarArrayOf(c.request), Variant(), Variant(QString())};
        EXPECT_EQ(connection.CallMethod(QStringLiteral("EjecutarSQL"), args), 1) << c.name;
        // Compared without regard to case because PostgreSQL folds unquoted names to lower case
        // and so reports the missing table as "no_such_table".
        EXPECT_TRUE(args[2].toString().contains(QString::fromLatin1(c.messagePart), Qt::CaseInsensitive))
            << c.name << ": " << args[2].toString().toStdString();
    }
    // Four of the six cases name NM_NCMOV in a DELETE, so three remaining rows show that none of
    // them was carried out.
    EXPECT_EQ(db->Db().Query(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV"), TParams()).AsInteger(0, 0), 3);
}

TEST_P(AppServerTest, UnknownProviderMethodServerAliasAndProtocolAreClearErrors)
{
    TRemoteDataSet qry;
    qry.SetProviderName(QStringLiteral("DtsPNoExiste"));
    qry.SetRemoteServer(&connection);
    qry.SetCommandText(QStringLiteral("SELECT 1 AS N"));
    EXPECT_THROW(qry.Open(), EDatabaseError);
    QVector<Variant> args;
    // An unknown method raises, unlike a failing EjecutarSQL, which returns 1 and puts its message
    // in the arguments.
    EXPECT_THROW(connection.CallMethod(QStringLiteral("NoExiste"), args), EDatabaseError);

    // Each case changes one value of a setup that otherwise works, and the error must contain that
    // value, so the message tells the user which setting is wrong.
    const struct { const char* name; TServerSession session; QString server; const char* part; } cases[] = {
        {"Protocol", {QStringLiteral("DCOM"), QStringLiteral("ZELMOR_TEST"), {}, {}, {}, iniPath}, connection.ServerName, "DCOM"},
        {"Alias", {QStringLiteral("LOCAL"), QStringLiteral("OTRO"), {}, {}, {}, iniPath}, connection.ServerName, "OTRO"},
        {"Server", {QStringLiteral("LOCAL"), QStringLiteral("ZELMOR_TEST"), {}, {}, {}, iniPath}, QStringLiteral("ZNoExiste.Dmr"), "ZNoExiste.Dmr"},
    };
    for (const auto& c : cases) {
        TRemoteConnection other;
        other.ServerName = c.server;
        other.SetSession(c.session);
        try {
            other.Open();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << " connected";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.part))) << c.name << ": " << e.what();
        }
        EXPECT_FALSE(other.Connected());
    }
}

TEST_P(AppServerTest, MissingRemoteServerOrProviderIsNamed)
{
    TRemoteDataSet qry;
    qry.SetName(QStringLiteral("QryNmTnomi"));
    qry.SetCommandText(QStringLiteral("SELECT 1 AS N"));
    EXPECT_THROW(qry.Open(), EDatabaseError);
    // With the server set, only the provider name is still missing, and the message must start
    // with the dataset's name so that the faulty component can be found.
    qry.SetRemoteServer(&connection);
    try {
        qry.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QryNmTnomi: Missing ProviderName"));
    }
}

// This binary links no network road: the client's own message shows its library was loaded,
// and the second connection that its factory, not the loader, took over.
TEST(ProtocoloTcpTest, TheNetworkRoadIsLoadedByTheFirstConnectionThatAsksForIt)
{
    // The registry is reached through static calls and outlives a single test, so an earlier TCP
    // entry is removed first; the check below then depends on the on-demand registration alone.
    TAppServerProtocols::Unregister(QStringLiteral("TCP"));
    ZAppServer::RegisterTcpProtocolOnDemand();
    ASSERT_TRUE(TAppServerProtocols::IsRegistered(QStringLiteral("TCP")));
    // No server is named in the session, so the client's complaint about that is the expected
    // outcome and the test needs no listening server.
    TServerSession sinServidor;
    sinServidor.Protocolo = QStringLiteral("TCP");
    sinServidor.AliasCnx = QStringLiteral("ZELMOR_TEST");
    for (int vez = 1; vez <= 2; ++vez) {
        try {
            TAppServerProtocols::Connect(sinServidor, QStringLiteral("ZNmIbrax.ZNmIbraxDmr"));
            ADD_FAILURE() << "connected";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("no nombra el servidor de aplicaciones")))
                << vez << ": " << e.what();
        }
    }
}

// Every TEST_P above runs once per backend. The lambda supplies the suffix of the test names,
// which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, AppServerTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return DataTest::BackendName(info.param).toStdString(); });

}  // namespace
