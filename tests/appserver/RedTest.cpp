// SPDX-License-Identifier: Apache-2.0
// The application server over the network: a zelmor-appserver service on 127.0.0.1 with TLS,
// reached through the protocol "TCP", on SQLite and on PostgreSQL. What comes back must be what
// "LOCAL" gives; logins, sessions, the statements allowed from the network, a stop and the
// statement time limit are checked against the server's own rules.
#include "DataTestSupport.h"
#include "ServidorRedPrueba.h"

#include "appserver/ZAppServer.h"
#include "appserver/red/ClienteRed.h"
#include "appserver/red/SentenciasRed.h"
#include "platform/Exceptions.h"
#include "suite/data/ConsultasAnticipadas.h"
#include "suite/data/Interrupcion.h"

#include "servidor_aplicacion.grpc.pb.h"

#include <QFile>

#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using DataTest::Backend;

namespace {

// Red(), Local() and Crudo() all name this same server object, so two compared answers differ by
// the road taken and not by what was asked.
const QString ServerName = QStringLiteral("ZNmIbrax.ZNmIbraxDmr");

// Takes the local result first as the expected one. The counts are ASSERTs because the loops below
// index both sets with the local bounds. A failed ASSERT leaves this helper but not the test that
// called it, so later comparisons in that test still run.
void ExpectIguales(const TRecordSet& local, const TRecordSet& red)
{
    ASSERT_EQ(red.ColumnCount(), local.ColumnCount());
    ASSERT_EQ(red.RowCount(), local.RowCount());
    for (int c = 0; c < local.ColumnCount(); ++c) {
        EXPECT_EQ(red.Column(c).Name, local.Column(c).Name);
        EXPECT_EQ(red.Column(c).DataType, local.Column(c).DataType) << c;
        EXPECT_EQ(red.Column(c).Size, local.Column(c).Size) << c;
        for (int r = 0; r < local.RowCount(); ++r) {
            // Checked before the contents, and fatally, so that a Null on one side and an empty
            // text on the other are reported as that difference.
            ASSERT_EQ(red.IsNull(r, c), local.IsNull(r, c)) << r << "," << c;
            // Bytes and Variants are both compared: the first shows that the stored content is the
            // same, the second that it reads back as an equal value.
            EXPECT_EQ(red.AsBytes(r, c), local.AsBytes(r, c)) << r << "," << c;
            EXPECT_TRUE(Variant::Equals(red.AsVariant(r, c), local.AsVariant(r, c)));
        }
    }
}

// Each test runs once per backend. SetUp prepares the database and the rows but starts no server:
// a test calls Servidor() first, because Red(), Local() and Crudo() all dereference `servidor`.
class RedTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        QString why;
        // GTEST_SKIP in SetUp returns from it and the test body does not run, so `db` may stay
        // null here without any test using it.
        if (DataTest::Unavailable(GetParam(), why))
            GTEST_SKIP() << why.toStdString();
        QString cert, clave;
        if (!RedPrueba::Certificado(cert, clave, why))
            GTEST_SKIP() << why.toStdString();
        ZAppServer::RegisterLocalProtocol();
        db = std::make_unique<DataTest::TestDatabase>(GetParam());
        db->CreateMovementTables();
        // Three movements around the end of January: Fechas() spans 1 to 31 January, so the first
        // two sit on its limits and the one of 1 February falls a day beyond. Tests that read the
        // whole table count on exactly these three rows. The accented text checks the encoding on
        // the way.
        db->InsertMovement("D", EncodeDate(2024, 1, 1), 10.5, 101, QString::fromUtf8("Nómina ñ"));
        db->InsertMovement("C", EncodeDate(2024, 1, 31), 20.25, 102);
        db->InsertMovement("C", EncodeDate(2024, 2, 1), 99, 103);
    }

    bool Pg() const { return GetParam() == Backend::PostgreSQL; }
    // The login the backend checks: the users file on SQLite, the database's own on PostgreSQL
    // (whose test server trusts its socket, so only an unknown role is a wrong login there).
    QString Usuario() const { return Pg() ? qEnvironmentVariable("ZELMOR_PG_USER") : "ana"; }

    // Starts a server on the test's database, with `extra` as further "Name=value" settings. Tests
    // pass short limits through it to make a session or a statement expire quickly.
    RedPrueba::TServidorPrueba& Servidor(const QStringList& extra = {})
    {
        // The old server goes before the new one is built. The assignment alone would construct
        // the new one first, and both would be alive for a moment.
        servidor.reset();
        servidor = std::make_unique<RedPrueba::TServidorPrueba>(db->Folder(),
                                                                db->ConnectionParams(), extra);
        return *servidor;
    }

    // Connecting also logs in: a refused user or password comes out of this call as an
    // EDatabaseError, before any query is made.
    std::shared_ptr<IAppServer> Red(const QString& usuario, const QString& password)
    {
        return TAppServerProtocols::Connect(servidor->Sesion(usuario, password), ServerName);
    }
    std::shared_ptr<IAppServer> Red() { return Red(Usuario(), "secreto"); }

    // The reference road. It uses the running server's own configuration, so both roads reach the
    // same database. It needs `servidor` alive, and tests that take the server down must get their
    // local results beforehand.
    std::shared_ptr<IAppServer> Local()
    {
        TServerSession s{QStringLiteral("LOCAL"), QStringLiteral("ZELMOR_TEST"), {},
                         Usuario(), {}, servidor->ConfigServidor()};
        return TAppServerProtocols::Connect(s, ServerName);
    }

    static TParams Fechas()
    {
        TParams p;
        p.CreateParam(ftDateTime, "P_FEC_INIC").SetAsDateTime(EncodeDate(2024, 1, 1));
        p.CreateParam(ftDateTime, "P_FEC_FINA").SetAsDateTime(EncodeDate(2024, 1, 31));
        return p;
    }

    // A statement that runs until it is stopped (or its time limit).
    QString Eterna() const
    {
        // PostgreSQL sleeps for a minute, longer than any wait the tests allow. In SQLite the
        // recursion has no end condition, so count(*) never reaches a last row and the statement
        // yields nothing until something ends it.
        return Pg() ? QStringLiteral("SELECT pg_sleep(60)")
                    : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                     "FROM c) SELECT count(*) FROM c");
    }

    // A bare client of the service, logged in: its stub and its session's token.
    struct TCrudo {
        std::unique_ptr<zelmor::red::ServidorAplicacion::Stub> Stub;
        std::string Token;
    };
    // Logs in through the generated stub, without the client class, so that a test can set its own
    // deadline or look at the status of each entry. The checks are EXPECTs because an ASSERT
    // cannot be used in a function that returns a value.
    TCrudo Crudo()
    {
        QString cert, clave, why;
        EXPECT_TRUE(RedPrueba::Certificado(cert, clave, why));
        QFile ca(cert);
        EXPECT_TRUE(ca.open(QIODevice::ReadOnly));
        grpc::SslCredentialsOptions tls;
        // The test certificate is itself the trusted root, so the TLS handshake succeeds without
        // touching the machine's certificate store.
        tls.pem_root_certs = ca.readAll().toStdString();
        TCrudo c{zelmor::red::ServidorAplicacion::NewStub(grpc::CreateChannel(
                     QStringLiteral("127.0.0.1:%1").arg(servidor->Puerto()).toStdString(),
                     grpc::SslCredentials(tls))),
                 {}};
        zelmor::red::SolicitudIngreso ingreso;
        ingreso.set_alias("ZELMOR_TEST");
        ingreso.set_usuario(Usuario().toStdString());
        ingreso.set_password("secreto");
        ingreso.set_servidor_objeto(ServerName.toStdString());
        zelmor::red::RespuestaIngreso sesion;
        // A ClientContext serves a single call. Later calls make their own and add the token to
        // it.
        grpc::ClientContext ctx;
        EXPECT_TRUE(c.Stub->Ingresar(&ctx, ingreso, &sesion).ok());
        c.Token = sesion.token();
        return c;
    }

    std::unique_ptr<DataTest::TestDatabase> db;
    // Declared after `db` so that it is destroyed first: the server stops while its database still
    // exists.
    std::unique_ptr<RedPrueba::TServidorPrueba> servidor;
};

TEST_P(RedTest, ProvidersGiveTheLocalRowsColumnsAndTypes)
{
    Servidor();
    const auto red = Red();
    const auto local = Local();
    const QString movimientos = DataTest::MovementQueryText();
    ExpectIguales(local->GetRecords("DtsPNmIbrax", movimientos, Fechas()),
                  red->GetRecords("DtsPNmIbrax", movimientos, Fechas()));
    // One column for each kind of value that is easily changed on the way: an untyped Null,
    // non-ASCII text, an empty text that must not turn into Null, a fraction and an integer. The
    // table gives three equal rows of them.
    const QString valores = QString::fromUtf8(
        "SELECT NULL AS N, 'Ñandú €' AS T, '' AS V, 1.5 AS F, 7 AS I FROM NM_NCMOV");
    ExpectIguales(local->GetRecords("DtsPTemporal", valores, {}),
                  red->GetRecords("DtsPTemporal", valores, {}));
    // No rows: the columns still come.
    const TRecordSet vacio = red->GetRecords("DtsPTemporal", "SELECT TIP_CONT FROM NM_NCMOV "
                                                             "WHERE 1 = 0", {});
    EXPECT_EQ(vacio.RowCount(), 0);
    EXPECT_EQ(vacio.ColumnCount(), 1);
}

TEST_P(RedTest, ServerErrorsAndTheReadOnlyRuleTravelAsTheyAre)
{
    Servidor();
    const auto red = Red();
    EXPECT_THROW(red->GetRecords("DtsPNoExiste", "SELECT 1", {}), EDatabaseError);
    EXPECT_THROW(red->GetRecords("DtsPTemporal", "DELETE FROM NM_NCMOV", {}), EDatabaseError);
    // All three rows are still there, so the DELETE did nothing, and the same session goes on
    // working after two errors.
    EXPECT_EQ(red->GetRecords("DtsPTemporal", "SELECT * FROM NM_NCMOV", {}).RowCount(), 3);
}

TEST_P(RedTest, DiviPolAndTheLibrarysStatementsRunFreeSqlIsRefused)
{
    // The tables this test adds are created and filled before Servidor() starts the server.
    db->Exec("CREATE TABLE gn_paise (cod_pais SMALLINT NOT NULL, nom_pais VARCHAR(40))");
    db->Exec("CREATE TABLE gn_divip (cod_pais SMALLINT NOT NULL, cod_dpto SMALLINT NOT NULL, "
             "cod_mpio SMALLINT NOT NULL, cod_loca SMALLINT NOT NULL, nom_mpio VARCHAR(30))");
    db->Exec("INSERT INTO gn_paise VALUES (170, 'COLOMBIA')");
    db->Exec(QString::fromUtf8("INSERT INTO gn_divip VALUES (170, 5, 0, 0, 'ANTIOQUIA'), "
                               "(170, 5, 1, 0, 'MEDELLÍN')"));
    db->Exec("CREATE TABLE GN_RGPRO (COD_EMPR SMALLINT, RMT_IPRO INTEGER, COD_USUA VARCHAR(8), "
             "COD_PROG VARCHAR(8))");
    db->Exec("INSERT INTO GN_RGPRO VALUES (340, 7, 'ANA', 'ZNMIBRAX'), (340, 8, 'ANA', 'ZNMIBRAX')");
    Servidor();
    const auto red = Red();

    // The arguments travel both ways: element 0 is the request, 1 receives the result and 2 the
    // error text. The local call gets its own copy, made before either call writes to it.
    QVector<Variant> divipol{VarArrayOf({170, 5, 1, Variant::Null()}), Variant(), Variant(QString())};
    QVector<Variant> divipolLocal = divipol;
    ASSERT_EQ(red->CallMethod("DiviPol", divipol), 0);
    ASSERT_EQ(Local()->CallMethod("DiviPol", divipolLocal), 0);
    EXPECT_EQ(divipol[1], divipolLocal[1]);
    // Codes 170, 5, 1 select the second gn_divip row, whose name has an accent. Checking the
    // literal as well keeps two equal but wrong answers from passing.
    EXPECT_EQ(divipol[1].element(2).toString(), QString::fromUtf8("MEDELLÍN"));

    // The process record's removal, as the library sends it, with its values bound.
    const QString borrar = QStringLiteral(
        " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        (RMT_IPRO = "
        ":PIN_RMT_IPRO) AND        (UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND        "
        "(UPPER (COD_PROG) = UPPER (:PST_COD_PROG)) ");
    // The text first, then its values in the order of the parameters. UPPER makes "ana" and
    // "ZNmIbrax" match the stored 'ANA' and 'ZNMIBRAX', so the row with RMT_IPRO 7 goes and the
    // one with 8 stays.
    QVector<Variant> args{VarArrayOf({borrar, int16_t(340), 7, "ana", "ZNmIbrax"}), Variant(),
                          Variant(QString())};
    // Zero means the statement ran. A refusal returns 1 and leaves its message in element 2.
    EXPECT_EQ(red->CallMethod("EjecutarSQL", args), 0) << args[2].toString().toStdString();
    EXPECT_EQ(red->GetRecords("DtsPTemporal", "SELECT RMT_IPRO FROM GN_RGPRO", {}).RowCount(), 1);

    struct Caso {
        const char* Nombre;
        Variant Peticion;
    };
    // Either of the first two would empty the table if it ran, the second because OR 1 = 1 makes
    // its condition true for every row. It shows that starting with an accepted text is not
    // enough.
    const Caso rechazadas[] = {
        {"free statement", VarArrayOf({"DELETE FROM GN_RGPRO"})},
        {"library text with a tail", VarArrayOf({borrar + " OR 1 = 1", int16_t(340), 8, "a", "b"})},
        {"no array", Variant(QStringLiteral("DELETE FROM GN_RGPRO"))},
    };
    for (const Caso& c : rechazadas) {
        // A new vector for each case, so that a message left by one refusal cannot satisfy the
        // check of the next.
        QVector<Variant> a{c.Peticion, Variant(), Variant(QString())};
        EXPECT_EQ(red->CallMethod("EjecutarSQL", a), 1) << c.Nombre;
        EXPECT_EQ(a[2].toString(), SentenciasRed::SMsgSentenciaRechazada) << c.Nombre;
    }
    // The row with RMT_IPRO 8 survives: the refusals came before anything was executed.
    EXPECT_EQ(red->GetRecords("DtsPTemporal", "SELECT RMT_IPRO FROM GN_RGPRO", {}).RowCount(), 1);
}

TEST_P(RedTest, WrongLoginsAreRefusedInSpanish)
{
    Servidor();
    struct Caso {
        const char* Nombre;
        QString Usuario;
        QString Password;
        // Marks the case that depends on the password being checked, which the PostgreSQL test
        // server does not do.
        bool SoloSqlite;
    };
    const Caso casos[] = {
        {"wrong password", "ana", "otra", true},
        {"unknown user", "nadie_zelmor", "secreto", false},
        {"a name with a colon", "ana:x", "secreto", false},
    };
    for (const Caso& c : casos) {
        if (c.SoloSqlite && Pg())
            continue;
        try {
            Red(c.Usuario, c.Password);
            // ADD_FAILURE records the failure without leaving the function, so the remaining cases
            // still run.
            ADD_FAILURE() << c.Nombre << ": the login was taken";
        } catch (const EDatabaseError& e) {
            // The same message for a wrong password and an unknown user: the answer does not tell
            // whether the user exists.
            EXPECT_EQ(e.Message(), QString::fromUtf8("Usuario o contraseña incorrectos."))
                << c.Nombre;
        }
    }
    // An alias the server does not serve is no way in either.
    TServerSession s = servidor->Sesion(Usuario(), "secreto");
    s.AliasCnx = "OTRO";
    EXPECT_THROW(TAppServerProtocols::Connect(s, ServerName), EDatabaseError);
    // The right login still works after the refused ones, so they failed for what they sent and
    // not because the server was out of reach.
    EXPECT_NO_THROW(Red());
}

TEST_P(RedTest, AnIdleSessionExpires)
{
    Servidor({"SegundosInactividad=1"});
    const auto red = Red();
    // Shows that the session was valid to begin with. Without it, a login that never worked could
    // pass for an expired one.
    ASSERT_NO_THROW(red->GetRecords("DtsPTemporal", "SELECT * FROM NM_NCMOV", {}));
    // More than twice the one-second limit, which leaves a margin for clocks and for how the
    // server rounds its seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    try {
        red->GetRecords("DtsPTemporal", "SELECT * FROM NM_NCMOV", {});
        ADD_FAILURE() << "an expired token was taken";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("venció"))) << e.Message().toStdString();
    }
}

TEST_P(RedTest, AStopEndsTheStatementOnTheDatabase)
{
    // One connection for the user: the next call can only run once the stopped one has ended.
    Servidor({"MaxPorUsuario=1", "SegundosSentencia=60"});
    const auto red = Red();
    std::atomic<bool> parar{false};
    // A plain bool is enough: the client thread writes it and this one reads it after join(),
    // which orders the two.
    bool abortada = false;
    std::thread cliente([&] {
        // Ties the flag to the work done in this scope, inside the client's thread, so the test
        // can stop that call from outside.
        const Interrupcion::TAmbito ambito(&parar);
        try {
            red->GetRecords("DtsPTemporal", Eterna(), {});
        } catch (const EAbort&) {
            abortada = true;
        }
    });
    // Time for the call to reach the database, so that the stop finds a statement running and not
    // one still to be sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    parar = true;
    cliente.join();
    EXPECT_TRUE(abortada);
    const auto desde = std::chrono::steady_clock::now();
    EXPECT_EQ(red->GetRecords("DtsPTemporal", "SELECT * FROM NM_NCMOV", {}).RowCount(), 3);
    // Twenty seconds is far below the sixty of both pg_sleep and SegundosSentencia, so an answer
    // within it means the stop ended the statement and not its natural end or its limit.
    EXPECT_LT(std::chrono::steady_clock::now() - desde, std::chrono::seconds(20));
}

TEST_P(RedTest, AClientThatGoesAwayEndsItsStatementOnTheDatabase)
{
    // A bare client that stops waiting (its deadline) and hangs up in the middle of the call.
    Servidor({"MaxPorUsuario=1", "SegundosSentencia=60"});
    const TCrudo crudo = Crudo();
    const auto& stub = crudo.Stub;
    // Opens one query with its own deadline and returns the final status with the number of rows,
    // added up over the chunks.
    const auto abrir = [&](const QString& texto, std::chrono::milliseconds plazo) {
        grpc::ClientContext ctx;
        ctx.AddMetadata("zelmor-token-bin", crudo.Token);
        ctx.set_deadline(std::chrono::system_clock::now() + plazo);
        zelmor::red::SolicitudDatos req;
        req.set_proveedor("DtsPTemporal");
        req.set_texto(texto.toStdString());
        auto reader = stub->AbrirDatos(&ctx, req);
        zelmor::red::Trozo trozo;
        int filas = 0;
        // Read returns false both at the end and on a failure. Finish, called after it, tells
        // which of the two it was.
        while (reader->Read(&trozo))
            filas += trozo.filas();
        return std::make_pair(reader->Finish().error_code(), filas);
    };
    EXPECT_EQ(abrir(Eterna(), std::chrono::milliseconds(300)).first,
              grpc::StatusCode::DEADLINE_EXCEEDED);
    // The user's one connection is free again only once that statement has ended.
    const auto siguiente = abrir("SELECT * FROM NM_NCMOV", std::chrono::seconds(20));
    EXPECT_EQ(siguiente.first, grpc::StatusCode::OK);
    EXPECT_EQ(siguiente.second, 3);
}

TEST_P(RedTest, AStatementBeyondItsTimeLimitIsStopped)
{
    // A limit of one second against a statement that lasts a minute or has no end. The number also
    // appears in the message expected below.
    Servidor({"MaxPorUsuario=1", "SegundosSentencia=1"});
    const auto red = Red();
    try {
        red->GetRecords("DtsPTemporal", Eterna(), {});
        ADD_FAILURE() << "the statement ran past its limit";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("tiempo máximo de 1 segundos")))
            << e.Message().toStdString();
    }
    // With a single connection per user, this read also shows that the stopped statement gave its
    // connection back.
    EXPECT_EQ(red->GetRecords("DtsPTemporal", "SELECT * FROM NM_NCMOV", {}).RowCount(), 3);
}

TEST_P(RedTest, AnticipatedOpensAreServedOnceEachAsTheirOwnOpensWould)
{
    Servidor();
    const auto red = Red();
    // The same object seen through its other interface. The pointer owns nothing and is good while
    // `red` lives.
    auto* anticipadas = dynamic_cast<IConsultasAnticipadas*>(red.get());
    ASSERT_TRUE(anticipadas);
    const QString movimientos = DataTest::MovementQueryText();
    const QString todos = QStringLiteral("SELECT * FROM NM_NCMOV");
    const QString borrar = QStringLiteral("DELETE FROM NM_NCMOV");
    const auto local = Local();
    // The local answers are taken now because Local() needs the server's configuration, and the
    // server is taken down halfway through the test.
    const TRecordSet movLocal = local->GetRecords("DtsPNmIbrax", movimientos, Fechas());
    const TRecordSet todosLocal = local->GetRecords("DtsPTemporal", todos, {});
    // What the refused statement reports when it is opened alone, kept to compare with its report
    // after being anticipated. The ASSERT below catches the case where it was not refused at all.
    QString errorSolo;
    try {
        red->GetRecords("DtsPTemporal", borrar, {});
    } catch (const EDatabaseError& e) {
        errorSolo = e.Message();
    }
    ASSERT_FALSE(errorSolo.isEmpty());

    // The entry the server refuses is asked again by its own open, which reports what it would.
    anticipadas->Anticipar({{"DtsPNmIbrax", movimientos, Fechas()},
                            {"DtsPTemporal", borrar, {}},
                            {"DtsPTemporal", todos, {}}});
    try {
        red->GetRecords("DtsPTemporal", borrar, {});
        ADD_FAILURE() << "the refused statement ran";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), errorSolo);
    }
    // With the server gone, the others still come: they travelled with the Anticipar.
    servidor.reset();
    ExpectIguales(movLocal, red->GetRecords("DtsPNmIbrax", movimientos, Fechas()));
    ExpectIguales(todosLocal, red->GetRecords("DtsPTemporal", todos, {}));
    // Once each; and other parameters are another open.
    EXPECT_THROW(red->GetRecords("DtsPTemporal", todos, {}), EDatabaseError);
    TParams otras = Fechas();
    otras.ParamByName("P_FEC_FINA").SetAsDateTime(EncodeDate(2024, 2, 1));
    EXPECT_THROW(red->GetRecords("DtsPNmIbrax", movimientos, otras), EDatabaseError);
}

TEST_P(RedTest, ALateBoundCallForgetsTheAnticipatedOpens)
{
    Servidor();
    const auto red = Red();
    auto* anticipadas = dynamic_cast<IConsultasAnticipadas*>(red.get());
    ASSERT_TRUE(anticipadas);
    const QString todos = QStringLiteral("SELECT * FROM NM_NCMOV");
    anticipadas->Anticipar({{"DtsPTemporal", todos, {}}});
    QVector<Variant> args{VarArrayOf({"SELECT 1"}), Variant(), Variant(QString())};
    // The return value is not looked at: the point is that a call was made, since the client
    // cannot know what a call changes.
    red->CallMethod("EjecutarSQL", args);
    // What the call may have changed is read again, from the server (gone now).
    servidor.reset();
    // The exception is the proof: rows still held from the Anticipar would have been returned
    // without needing the server.
    EXPECT_THROW(red->GetRecords("DtsPTemporal", todos, {}), EDatabaseError);
}

TEST_P(RedTest, SeveralOpensInOneCallAnswerEachEntry)
{
    Servidor();
    const TCrudo crudo = Crudo();
    // Sends all the texts in one request to the same provider. The returned status is that of the
    // whole call, while each entry's own outcome is in `resp`.
    const auto abrirVarios = [&](const std::vector<QString>& textos,
                                 zelmor::red::RespuestaVarios& resp) {
        zelmor::red::SolicitudVarios req;
        for (const QString& t : textos) {
            // add_solicitudes returns a pointer to an element that the request owns, so filling it
            // through the reference is enough.
            zelmor::red::SolicitudDatos& d = *req.add_solicitudes();
            d.set_proveedor("DtsPTemporal");
            d.set_texto(t.toStdString());
        }
        grpc::ClientContext ctx;
        ctx.AddMetadata("zelmor-token-bin", crudo.Token);
        return crudo.Stub->AbrirVarios(&ctx, req, &resp);
    };
    const QString muchas =
        Pg() ? QStringLiteral("SELECT generate_series(1, 5000) AS X")
             : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                              "WHERE x < 5000) SELECT x FROM c");
    zelmor::red::RespuestaVarios resp;
    // The call as a whole succeeds although two of its entries do not: a refused entry leaves its
    // neighbours untouched, and the results keep the order of the requests.
    ASSERT_TRUE(abrirVarios({"SELECT * FROM NM_NCMOV", "DELETE FROM NM_NCMOV", muchas,
                             "SELECT TIP_CONT FROM NM_NCMOV WHERE 1 = 0"},
                            resp)
                    .ok());
    // An ASSERT, because the lines below index the four results.
    ASSERT_EQ(resp.resultados_size(), 4);
    EXPECT_EQ(resp.resultados(0).codigo(), 0);
    EXPECT_EQ(resp.resultados(0).filas().filas(), 3);
    // Entries report gRPC status codes as integers: 0 is OK, and a refused DELETE gives
    // INVALID_ARGUMENT together with a text.
    EXPECT_EQ(resp.resultados(1).codigo(), int(grpc::StatusCode::INVALID_ARGUMENT));
    EXPECT_FALSE(resp.resultados(1).mensaje().empty());
    // More rows than one chunk holds: its own open brings them.
    EXPECT_EQ(resp.resultados(2).codigo(), int(grpc::StatusCode::RESOURCE_EXHAUSTED));
    EXPECT_EQ(resp.resultados(3).codigo(), 0);
    // An empty result still describes its column, the same as when it is opened alone.
    EXPECT_EQ(resp.resultados(3).filas().columnas_size(), 1);

    const std::vector<QString> demasiadas(1001, QStringLiteral("SELECT 1"));
    // Too many entries fail the call itself, so the code is read from the status and not from the
    // results.
    EXPECT_EQ(abrirVarios(demasiadas, resp).error_code(), grpc::StatusCode::INVALID_ARGUMENT);
}

TEST_P(RedTest, ServerDateAndVersion)
{
    Servidor();
    // Informacion belongs to the network client and is called on that class, so the cast also
    // checks that the protocol "TCP" gave one.
    const auto red = std::dynamic_pointer_cast<TClienteRed>(Red());
    ASSERT_TRUE(red);
    const TClienteRed::TInformacion info = red->Informacion();
    EXPECT_FALSE(info.Version.isEmpty());
    // Dates count in days, so 1.0 / 24 is one hour. It absorbs the time between the two readings.
    EXPECT_NEAR(info.Fecha, Now(), 1.0 / 24);
}

// The suffix replaces the default number, so a test reads as
// Backends/RedTest.ServerDateAndVersion/SQLite. Names must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, RedTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const testing::TestParamInfo<Backend>& info) {
                             // Whatever is not SQLite is called PostgreSQL: a third backend in the
                             // list needs its own name here, or two tests would share one.
                             return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
                         });

}   // namespace
