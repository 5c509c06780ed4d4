// SPDX-License-Identifier: Apache-2.0
// The flags of a run: InicBanderas's bindings and codes, the flags file, the GN_DLOGF rows and
// their numbers, and the failures that must draw no number.
#include "library/UGnLibre.h"

#include "../suite/data/DataTestSupport.h"
#include "LogTestSupport.h"
#include "platform/Exceptions.h"
#include "suite/data/CachedQuery.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/Params.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

// Runs the flag cycle of TDtmGnLibre, InicBanderas, GenerarBandera and CerrarBanderas in that
// order, and compares what it leaves in the text file, the GN_DLOGF rows and the GN_CORMT counter.
// The Banderas suite does this on SQLite and PostgreSQL with a clock that the test sets. The
// InicBanderas tests use no database and look at the connections and session fields of the module
// instead. TBanderasAcceso sets and reads those fields directly, so no InicLog call is needed
// first.
struct TBanderasAcceso {
    // What InicLog leaves in the module.
    static void Sesion(TDtmGnLibre& m, int16_t pSmEmpresa, int32_t pInLogP, const QString& pStUsua,
                       const QString& pStProg, TDateTime pDtFecha)
    {
        m.gSmCodigoEmpresa = pSmEmpresa;
        m.gInRmtLogP = pInLogP;
        m.gStCodUsua = pStUsua;
        m.gStCodProg = pStProg;
        m.gDtFecProc = pDtFecha;
    }
    static QString Usuario(const TDtmGnLibre& m) { return m.gStCodUsua; }
    static QString Programa(const TDtmGnLibre& m) { return m.gStCodProg; }
    static TDateTime Fecha(const TDtmGnLibre& m) { return m.gDtFecProc; }
    static bool Abierto(const TDtmGnLibre& m) { return m.gBoBanderasAbierto; }
    // Null until InicBanderas succeeds and null again after CerrarBanderas, so it also shows
    // whether the insert query exists.
    static TDirectQuery* Insercion(const TDtmGnLibre& m) { return m.gQrTemporalB; }
    static const Variant& Solicitud(const TDtmGnLibre& m) { return m.gDataIB; }
};

namespace {

using DataTest::Backend;

// Gives "<missing>" when the file cannot be opened, so a failed comparison tells an absent file
// from an empty one. Without the Text flag the CR LF bytes arrive unchanged.
QByteArray Leer(const QString& pStRuta)
{
    QFile f(pStRuta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class Banderas : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        SKIP_IF_UNAVAILABLE(GetParam());
        db = std::make_unique<DataTest::TestDatabase>(GetParam());
        for (const QString& crear : LogTest::SchemaStatements(
                 GetParam(), {QStringLiteral("GN_DLOGF"), QStringLiteral("GN_CORMT")}))
            db->Exec(crear);
        modulo = std::make_unique<TDtmGnLibre>();
        // The module gets its own connection to the same test database; its rows are then read
        // back through db->Db().
        modulo->DBGnLibre->SetParams(db->ConnectionParams());
        // The lambda reads reloj at the moment of the call, so assigning reloj moves the module's
        // clock. It captures the fixture, so it must not stay installed after the test.
        relojAnterior = TDtmGnLibre::AsignarReloj([this] { return reloj; });
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped before creating db. In that case relojAnterior was
        // never filled and must not be installed as the clock.
        if (db) TDtmGnLibre::AsignarReloj(relojAnterior);
    }

    // Joins the counter rows as company|table|last number, separated by semicolons. An empty
    // string means that no counter row exists.
    QString Contadores()
    {
        const TRecordSet f = db->Db().Query(
            QStringLiteral("SELECT COD_EMPR, NOM_TABL, RMT_MAXI FROM GN_CORMT"), TParams());
        QStringList t;
        for (int i = 0; i < f.RowCount(); ++i)
            t << f.AsString(i, 0) + "|" + f.AsString(i, 1) + "|" + f.AsString(i, 2);
        return t.join(';');
    }

    // Members are destroyed in reverse order: the module goes before the database, and the folder
    // goes last.
    QTemporaryDir carpeta;
    std::unique_ptr<DataTest::TestDatabase> db;
    std::unique_ptr<TDtmGnLibre> modulo;
    TDtmGnLibre::TFnReloj relojAnterior;
    TDateTime reloj = (EncodeDate(2026, 3, 2) + EncodeTime(10, 0, 0, 0));
};

TEST_P(Banderas, TwoFlagsGetConsecutiveNumbersTheSessionsCodesAndOneLineEach)
{
    const QString archivo = carpeta.filePath("corrida/marzo/banderas.txt");
    ASSERT_TRUE(QDir().mkpath(carpeta.filePath("corrida/marzo")));
    QFile previo(archivo);
    ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
    previo.write("de antes\r\n");
    // Closed here so that the earlier line is on disk before InicBanderas opens the same file.
    previo.close();

    // The session date, the date given to InicBanderas and the clock are three different days (28
    // February, 1 March, 2 March), so a column filled from the wrong source shows up. The user
    // codes USR1 and OTRO differ for the same reason.
    TBanderasAcceso::Sesion(*modulo, 7, 42, "USR1", "PRG1", EncodeDate(2026, 2, 28));
    modulo->InicBanderas(archivo, &db->Db(), "OTRO", EncodeDate(2026, 3, 1));
    modulo->GenerarBandera("Primera bandera");
    // TDateTime counts days, so 1.0 / 24 moves the clock from 10:00 to 11:00.
    reloj = reloj + 1.0 / 24;
    modulo->GenerarBandera("Segunda, con ñ");
    // Has to come before CerrarBanderas, which drops the insert query. The comparison is exact,
    // runs of blanks included.
    EXPECT_EQ(TBanderasAcceso::Insercion(*modulo)->SQL().Lines(),
              QStringList{"INSERT INTO GN_DLOGF(ACT_USUA, ACT_HORA, ACT_ESTA,                      "
                          "COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG,                      FEC_PROC, "
                          "RMT_FLAG, TXT_FLAG )               VALUES(:PSTACT_USUA, :PDTACT_HORA,  "
                          "                    :PSTACT_ESTA, :PSMCOD_EMPR,                      "
                          ":PINRMT_LOGP,                                    :PSTCOD_USUA, "
                          ":PSTCOD_PROG,                      :PDTFEC_PROC, :PINRMT_FLAG,        "
                          "              :PSTTXT_FLAG ) "});
    modulo->CerrarBanderas(0, 0);

    const TRecordSet f = db->Db().Query(
        QStringLiteral(
            "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, "
            "FEC_PROC, RMT_FLAG, TXT_FLAG FROM GN_DLOGF ORDER BY RMT_FLAG"),
        TParams());
    // Fatal on purpose, because the loop below indexes both rows.
    ASSERT_EQ(f.RowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // The codes are trimmed so that blank padding in the columns does not affect the
        // comparison.
        EXPECT_EQ(f.AsString(i, 0).trimmed(), "USR1");  // the user code of InicLog stays
        EXPECT_EQ(f.AsString(i, 2), "A");
        EXPECT_EQ(f.AsInteger(i, 3), 7);
        EXPECT_EQ(f.AsInteger(i, 4), 42);
        EXPECT_EQ(f.AsString(i, 5).trimmed(), "USR1");
        EXPECT_EQ(f.AsString(i, 6).trimmed(), "PRG1");
        EXPECT_DOUBLE_EQ(f.AsDateTime(i, 7), EncodeDate(2026, 3, 1));  // replaced by InicBanderas
        // GN_CORMT starts empty, so numbering begins at 1: row 0 has number 1 and row 1 has number
        // 2.
        EXPECT_EQ(f.AsInteger(i, 8), i + 1);
    }
    EXPECT_DOUBLE_EQ(f.AsDateTime(0, 1), (EncodeDate(2026, 3, 2) + EncodeTime(10, 0, 0, 0)));
    EXPECT_DOUBLE_EQ(f.AsDateTime(1, 1), (EncodeDate(2026, 3, 2) + EncodeTime(11, 0, 0, 0)));
    EXPECT_EQ(f.AsString(1, 9), "Segunda, con ñ");
    EXPECT_EQ(Contadores(), "7|GN_DLOGF|2");
    // Extended, not replaced; Windows-1252 with CR LF like the error-log file.
    EXPECT_EQ(Leer(archivo), QByteArray("de antes\r\nPrimera bandera\r\nSegunda, con \xF1\r\n"));
    // The date given to InicBanderas stays in the module after the flags are closed.
    EXPECT_DOUBLE_EQ(TBanderasAcceso::Fecha(*modulo), EncodeDate(2026, 3, 1));
}

// A flag whose line cannot be written is not recorded and takes no number.
TEST_P(Banderas, FailedTextWriteDrawsNoNumber)
{
    TBanderasAcceso::Sesion(*modulo, 1, 1, "U", "P", EncodeDate(2026, 3, 1));
    // On Linux /dev/full opens normally but refuses writes for lack of space, so InicBanderas
    // succeeds and the failure falls on GenerarBandera.
    modulo->InicBanderas(QStringLiteral("/dev/full"), &db->Db(), "U", EncodeDate(2026, 3, 1));
    EXPECT_THROW(modulo->GenerarBandera("sin espacio"), EInOutError);
    modulo->CerrarBanderas(0, 0);
    EXPECT_THROW(modulo->GenerarBandera("cerrado"), EInOutError);
    modulo->CerrarBanderas(0, 0);  // a second close finds nothing to do
    // No counter row was even created, so the line must be written before the number is drawn. In
    // the opposite order a failed write would leave a gap in the numbering.
    EXPECT_EQ(Contadores(), "");
    EXPECT_EQ(
        db->Db().Query(QStringLiteral("SELECT COUNT(*) FROM GN_DLOGF"), TParams()).AsInteger(0, 0),
        0);
}

INSTANTIATE_TEST_SUITE_P(Motores, Banderas, testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) {
                             // The backend name becomes the test suffix; GoogleTest requires
                             // suffixes to be unique and free of blanks.
                             return DataTest::BackendName(info.param).toStdString();
                         });

TEST(InicBanderas, RebindsTheDirectQueriesButKeepsTheFlagsOnDBGnLibre)
{
    QTemporaryDir carpeta;
    TDtmGnLibre modulo;
    TDirectDatabase otra;
    // User and program are empty, so InicBanderas fills them from its argument and from the
    // executable's name.
    TBanderasAcceso::Sesion(modulo, 5, 9, "", "", 0);
    const QString archivo = carpeta.filePath("a/b/c/banderas.txt");
    modulo.InicBanderas(archivo, &otra, "CAJERO", EncodeDate(2026, 1, 31));

    EXPECT_TRUE(QFile::exists(archivo));  // folder made with its parents, file created
    EXPECT_TRUE(TBanderasAcceso::Abierto(modulo));
    for (TDirectQuery* q : {modulo.QryGnProgr, modulo.QryGnDlogeCount, modulo.QryGnDlogeIns,
                            modulo.QryUpdGnDloge, modulo.QryInsGnDloge})
        EXPECT_EQ(q->Connection(), &otra) << q->Name().toStdString();
    // The cached query is the exception: it stays on DBGnLibre while the five direct queries above
    // move to otra.
    EXPECT_EQ(modulo.QryInsGnDlogeCache->Connection(), modulo.DBGnLibre);
    ASSERT_NE(TBanderasAcceso::Insercion(modulo), nullptr);
    EXPECT_EQ(TBanderasAcceso::Insercion(modulo)->Connection(), modulo.DBGnLibre);
    EXPECT_EQ(TBanderasAcceso::Usuario(modulo), "CAJERO");
    EXPECT_EQ(TBanderasAcceso::Programa(modulo), "library_tests");  // the executable's name
    const Variant& solicitud = TBanderasAcceso::Solicitud(modulo);
    // The request for a number names the company, the table and the numbered column, here 5,
    // GN_DLOGF and RMT_FLAG.
    ASSERT_EQ(solicitud.arrayCount(), 3);
    EXPECT_EQ(solicitud.element(0).toInt(), 5);
    EXPECT_EQ(solicitud.element(1).toString(), "GN_DLOGF");
    EXPECT_EQ(solicitud.element(2).toString(), "RMT_FLAG");

    modulo.CerrarBanderas(0, 0);
    EXPECT_FALSE(TBanderasAcceso::Abierto(modulo));
    EXPECT_EQ(TBanderasAcceso::Insercion(modulo), nullptr);
}

// InicBanderas fills in a code only when it is the empty string. Three blanks are not empty, so
// CAJERO is not stored and the program code also stays as it was.
TEST(InicBanderas, CodesOfBlanksCountAsSet)
{
    QTemporaryDir carpeta;
    TDtmGnLibre modulo;
    TBanderasAcceso::Sesion(modulo, 1, 1, "   ", " ", 0);
    modulo.InicBanderas(carpeta.filePath("b.txt"), modulo.DBGnLibre, "CAJERO", 0);
    EXPECT_EQ(TBanderasAcceso::Usuario(modulo), "   ");
    EXPECT_EQ(TBanderasAcceso::Programa(modulo), " ");
}

TEST(InicBanderas, AFileThatCannotBeOpenedChangesNothing)
{
    QTemporaryDir carpeta;
    // A plain file stands where the path needs a folder, so archivo/dentro cannot be created,
    // whatever permissions the test runs with.
    QFile estorbo(carpeta.filePath("archivo"));
    ASSERT_TRUE(estorbo.open(QIODevice::WriteOnly));
    estorbo.close();
    TDtmGnLibre modulo;
    TDirectDatabase otra;
    EXPECT_THROW(modulo.InicBanderas(carpeta.filePath("archivo/dentro/b.txt"), &otra, "U", 0),
                 EInOutError);
    EXPECT_FALSE(TBanderasAcceso::Abierto(modulo));
    // Still on its first connection although otra was passed: the queries are not rebound when the
    // file fails to open.
    EXPECT_EQ(modulo.QryGnProgr->Connection(), modulo.DBGnLibre);
    EXPECT_EQ(TBanderasAcceso::Insercion(modulo), nullptr);
}

}  // namespace
