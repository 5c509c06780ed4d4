// SPDX-License-Identifier: Apache-2.0
// LimpiarLogErrores and LimpiarRegistroProc: the statement requests sent to "EjecutarSQL", and
// the rows they remove through the application server on SQLite and PostgreSQL.
#include "ServidorPrueba.h"

#include "library/UGnLibre.h"
#include "platform/Exceptions.h"
#include "suite/data/RemoteDataSet.h"

#include <gtest/gtest.h>

using DataTest::Backend;

namespace {

// The tests compare these texts character by character with the first element of a request, so the
// runs of blanks inside the literals count. The detail and header statements differ only in the
// table name, and both put UPPER and RTRIM on the column and on the parameter.
const QString SqlDetalle = QStringLiteral(
    " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    "
    "AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ");
const QString SqlCabecera = QStringLiteral(
    " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    "
    "AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ");
// This statement applies UPPER but no RTRIM, unlike the two log statements. Blanks around a passed
// code therefore take part in the comparison, which is why the process record tests treat them
// differently.
const QString SqlRegistro = QStringLiteral(
    " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        (RMT_IPRO = :PIN_RMT_IPRO) "
    "AND        (UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND        (UPPER (COD_PROG) = UPPER "
    "(:PST_COD_PROG)) ");

class LimpiezaFalsa : public testing::Test {
protected:
    // The connection calls the same object the test holds, so a test can script its answers
    // beforehand and read the recorded requests afterwards.
    void SetUp() override { conexion.SetServer(servidor); }
    std::shared_ptr<TServidorFalso> servidor = std::make_shared<TServidorFalso>();
    TRemoteConnection conexion;
};

TEST_F(LimpiezaFalsa, RequestsAreTheStatementsWithTypedValuesDetailFirst)
{
    // Both codes come with blanks and in the wrong case. The expected values below show that
    // LimpiarLogErrores trims both ends and upper-cases before sending: RTRIM in the statement
    // would leave the leading blank of " admin  " in place.
    TDtmGnLibre::LimpiarLogErrores(&conexion, 340, 77, QStringLiteral(" admin  "),
                                   QStringLiteral("nmIbrax "));
    ASSERT_EQ(servidor->Peticiones.size(), 2);
    EXPECT_EQ(servidor->Metodos, QStringList({"EjecutarSQL", "EjecutarSQL"}));
    const QVector<Variant>& detalle = servidor->Peticiones[0];
    // Element 0 is the statement text and 1 to 4 are the values in the order of its placeholders:
    // company, log number, user, program.
    ASSERT_EQ(detalle.size(), 5);
    EXPECT_EQ(detalle[0].toString(), SqlDetalle);
    // The kind is checked apart from the number, because toInt would give 340 for a wider integer
    // kind as well.
    EXPECT_EQ(detalle[1].kind(), Variant::Kind::SmallInt);
    EXPECT_EQ(detalle[1].toInt(), 340);
    EXPECT_EQ(detalle[2].kind(), Variant::Kind::Integer);
    EXPECT_EQ(detalle[2].toInt(), 77);
    EXPECT_EQ(detalle[3].toString(), "ADMIN");
    EXPECT_EQ(detalle[4].toString(), "NMIBRAX");
    EXPECT_EQ(servidor->Peticiones[1][0].toString(), SqlCabecera);
    // mid(1) drops the statement text, so this shows that the header delete receives the same four
    // typed values as the detail delete.
    EXPECT_EQ(servidor->Peticiones[1].mid(1), detalle.mid(1));

    TDtmGnLibre::LimpiarRegistroProc(&conexion, 340, 5, QStringLiteral(" admin "),
                                     QStringLiteral("nmibrax"));
    // Requests accumulate in the fake server. The log cleaning took positions 0 and 1, so the
    // process record's request is at 2.
    const QVector<Variant>& registro = servidor->Peticiones[2];
    EXPECT_EQ(registro[0].toString(), SqlRegistro);
    // The process record's codes go as given: the server compares them upper-cased only.
    EXPECT_EQ(registro[3].toString(), " admin ");
    EXPECT_EQ(registro[4].toString(), "nmibrax");
}

// One scripted failure: Estados holds the server's answers in request order, where 0 lets the step
// through and 1 makes it fail, and Peticiones is the number of requests expected before the method
// gives up.
struct Fallo {
    const char* Nombre;
    QVector<int> Estados;
    int Peticiones;
    const char* Mensaje;
};

TEST_F(LimpiezaFalsa, ServerAnswerOfOneRaisesTheStepsMessageAndStops)
{
    // With {0, 1} the detail delete succeeds and the header delete fails, so two requests are
    // seen. With {1} LimpiarLogErrores must stop after one, without trying the header.
    const Fallo casos[] = {
        {"Detalle", {1}, 1, "Error al Borrar el Detalle del Log de Errores: tabla bloqueada"},
        {"Cabecera", {0, 1}, 2, "Error al Borrar el Log de Errores: tabla bloqueada"},
        {"Registro", {1}, 1, "Error al Borrar el Registro del Proceso: tabla bloqueada"},
    };
    for (const Fallo& c : casos) {
        // The cases share one server object, so the requests of the previous case have to go
        // before this one is counted.
        servidor->Peticiones.clear();
        servidor->Estados = c.Estados;
        servidor->Mensaje = QStringLiteral("tabla bloqueada");
        try {
            // QByteArray makes this a comparison of text; == on two plain char pointers would
            // compare addresses.
            if (QByteArray(c.Nombre) == "Registro")
                TDtmGnLibre::LimpiarRegistroProc(&conexion, 1, 2, "A", "B");
            else
                TDtmGnLibre::LimpiarLogErrores(&conexion, 1, 2, "A", "B");
            // ADD_FAILURE records the failure and lets the loop go on to the next case, where FAIL
            // would leave the test.
            ADD_FAILURE() << c.Nombre << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Mensaje)) << c.Nombre;
        }
        EXPECT_EQ(servidor->Peticiones.size(), c.Peticiones) << c.Nombre;
    }
}

TEST(Limpieza, FailedCallItselfReachesTheCaller)
{
    TRemoteConnection sinServidor;  // no protocol: the data layer's error
    // A connection without a server and a null connection both end in EDatabaseError, so callers
    // can handle the two alike.
    EXPECT_THROW(TDtmGnLibre::LimpiarLogErrores(&sinServidor, 1, 2, "A", "B"), EDatabaseError);
    EXPECT_THROW(TDtmGnLibre::LimpiarRegistroProc(nullptr, 1, 2, "A", "B"), EDatabaseError);
}

// Runs its tests once per backend, with data that Preparar builds afresh so that deletions in one
// test or loop pass cannot reach the next.
class LimpiezaServidor : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        SKIP_IF_UNAVAILABLE(GetParam());
        Preparar();
    }
    void Preparar()
    {
        // Without this reset the assignment below would build the new server before destroying the
        // old one, and both would exist for a moment.
        srv.reset();  // one database of the test at a time
        srv = std::make_unique<TServidorPrueba>(GetParam());
        // Session 7 of company 340: two threads, and the same session of another program,
        // company and session number, which stay.
        srv->InsertarLog(340, 7, "ADMIN", "NMIBRAX", 1, "a");
        // The counts in the tests derive from these rows: five details, two headers and two
        // process records. Cleaning session 7 of 340 for ADMIN and NMIBRAX removes details a and b
        // and one header, which leaves 3 and 1.
        srv->InsertarLog(340, 7, "ADMIN", "NMIBRAX", 2, "b");
        srv->InsertarLog(340, 7, "ADMIN", "OTRO", 1, "c");
        srv->InsertarLog(340, 8, "ADMIN", "NMIBRAX", 1, "d");
        srv->InsertarLog(341, 7, "ADMIN", "NMIBRAX", 1, "e");
        srv->InsertarCabecera(340, 7, "ADMIN", "NMIBRAX");
        srv->InsertarCabecera(340, 8, "ADMIN", "NMIBRAX");
        srv->InsertarRegistro(340, 5, "ADMIN", "NMIBRAX");
        srv->InsertarRegistro(340, 6, "ADMIN", "NMIBRAX");
    }
    std::unique_ptr<TServidorPrueba> srv;
};

TEST_P(LimpiezaServidor, LowerCaseCodesWithBlanksRemoveTheSameRowsAsUpperCase)
{
    const struct {
        const char* Usuario;
        const char* Programa;
    } casos[] = {{"ADMIN", "NMIBRAX"}, {"admin   ", "nmibrax  "}, {"  Admin", " NmIbrax "}};
    for (const auto& c : casos) {
        // The previous pass has deleted rows, so the data is rebuilt before the next spelling of
        // the codes.
        Preparar();
        TDtmGnLibre::LimpiarLogErrores(&srv->Conexion(), 340, 7, c.Usuario, c.Programa);
        EXPECT_EQ(srv->Contar("GN_DLOGE"), 3) << c.Usuario;
        EXPECT_EQ(srv->Contar("GN_DLOGE",
                              "COD_EMPR = 340 AND RMT_LOGP = 7 AND COD_PROG = "
                              "'NMIBRAX'"),
                  0)
            << "every thread of the session goes";
        EXPECT_EQ(srv->Contar("GN_LOGPR"), 1) << c.Usuario;
        // The header left over must be that of session 8, which a bare count of 1 would not prove.
        EXPECT_EQ(srv->Contar("GN_LOGPR", "RMT_LOGP = 8"), 1);
    }
}

TEST_P(LimpiezaServidor, ProcessRecordOfOneRunGoesCodesComparedUpperCased)
{
    // The codes are lower-case but carry no blanks, because the process record's statement does
    // not trim them.
    TDtmGnLibre::LimpiarRegistroProc(&srv->Conexion(), 340, 5, "admin", "nmibrax");
    EXPECT_EQ(srv->Contar("GN_RGPRO"), 1);
    EXPECT_EQ(srv->Contar("GN_RGPRO", "RMT_IPRO = 6"), 1);
    // Nothing of the log is touched.
    EXPECT_EQ(srv->Contar("GN_DLOGE"), 5);
}

TEST_P(LimpiezaServidor, ServerErrorComesWithTheStepsMessage)
{
    // With the header table gone the detail delete still succeeds and the second step fails, which
    // is the partial state checked at the end.
    srv->Base().Exec("DROP TABLE GN_LOGPR");
    try {
        TDtmGnLibre::LimpiarLogErrores(&srv->Conexion(), 340, 7, "ADMIN", "NMIBRAX");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("Error al Borrar el Log de Errores: ")) << e.what();
        // The text after the prefix comes from the backend and differs between the two, so only
        // the table name is looked for, in either case.
        EXPECT_TRUE(e.Message().contains("GN_LOGPR", Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_EQ(srv->Contar("GN_DLOGE"), 3);  // the detail went first, without a transaction
}

TEST_P(LimpiezaServidor, DtsPGnDlogeGivesTheSessionsRowsOptionallyOfOneProgram)
{
    TRemoteDataSet qry;
    qry.SetProviderName("DtsPGnDloge");
    qry.SetRemoteServer(&srv->Conexion());
    // A destructive text makes the check strong: had it run, the last count of this test would be
    // 0 and not 5.
    qry.SetCommandText("DELETE FROM GN_DLOGE");  // the client's text is never run
    qry.Params().CreateParam(ftSmallint, "PSM_COD_EMPR").SetAsSmallInt(340);
    qry.Params().CreateParam(ftInteger, "PIN_RMT_LOGP").SetAsInteger(7);
    // The parameter is created without a value, which means no filter by program. Session 7 of 340
    // then gives a, b and c, where c belongs to OTRO.
    qry.Params().CreateParam(ftString, "PST_COD_PROG");
    qry.Open();
    EXPECT_EQ(qry.RecordCount(), 3);
    QStringList campos;
    // Names are upper-cased before comparing because PostgreSQL folds unquoted names to lower
    // case.
    for (int i = 0; i < qry.FieldCount(); ++i) campos << qry.Fields(i)->FieldName().toUpper();
    EXPECT_EQ(campos, QStringList({"COD_EMPR", "RMT_LOGP", "COD_USUA", "COD_PROG", "FEC_PROC",
                                   "RMT_ERRO", "TXT_ERRO"}));
    // The dataset is closed before the parameter changes so that the next Open runs the query with
    // the new value.
    qry.Close();
    // Lower case and trailing blanks must still match OTRO, which leaves the single row c.
    qry.ParamByName("PST_COD_PROG").SetAsString("otro  ");
    qry.Open();
    ASSERT_EQ(qry.RecordCount(), 1);
    EXPECT_EQ(qry.FieldByName("TXT_ERRO")->AsString(), "c");
    EXPECT_EQ(srv->Contar("GN_DLOGE"), 5);
}

INSTANTIATE_TEST_SUITE_P(Backends, LimpiezaServidor,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) {
                             // GoogleTest needs a std::string here and uses it as the suffix of
                             // the test name.
                             return DataTest::BackendName(info.param).toStdString();
                         });

}  // namespace
