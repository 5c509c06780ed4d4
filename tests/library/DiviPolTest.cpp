// SPDX-License-Identifier: Apache-2.0
// Political division names against the demo database's real political division, through the
// application server's provider "DtsPTemporal" and method "DiviPol"; the client's side of
// "DiviPol" against a scripted server.
#include "library/UGnLibre.h"

#include "appserver/LocalAppServer.h"
#include "appserver/ServerObject.h"
#include "demo/GeneradorDemo.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/MemoryDataSet.h"
#include "suite/data/RemoteConnection.h"
#include "suite/data/RemoteDataSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts what reaches the real server.
class TServidorContado : public IAppServer {
public:
    // Wraps another server and shares its ownership, so the fixture can keep this object to read
    // the record while the connection uses it.
    explicit TServidorContado(std::shared_ptr<IAppServer> pServidor) : FServidor(std::move(pServidor)) {}
    TRecordSet GetRecords(const QString& providerName, const QString& commandText,
                          const TParams& params) override
    {
        // Noted before the call, so a request that the real server rejects is recorded too.
        Proveedores << providerName;
        return FServidor->GetRecords(providerName, commandText, params);
    }
    // Method calls pass through unrecorded; Proveedores therefore measures dataset requests alone.
    int CallMethod(const QString& methodName, QVector<Variant>& args) override
    {
        return FServidor->CallMethod(methodName, args);
    }
    QStringList Proveedores;

private:
    std::shared_ptr<IAppServer> FServidor;
};

// The demo database is generated once for the suite, while each test gets a new server, connection
// and module. A test therefore starts with its datasets closed and must not change the shared
// rows.
class DiviPolDemo : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        TOpcionesDemo opciones;
        opciones.InMovimientos = 0;
        // A file rather than a database in memory, because the connection below and the one of
        // each SetUp must see the same data.
        opciones.StSalida = dir->filePath("demo.sqlite");
        TGeneradorDemo(opciones).Generar();
        // A department whose country gn_paise lacks: each level is looked up on its own.
        TDirectDatabase db;
        // Runs after Generar, which creates the table these rows go into. The connection is local
        // and ends with this method.
        db.SetParams(Parametros());
        db.ExecSQL("INSERT INTO gn_divip VALUES (999, 1, 0, 0, 'SIN PAIS REGISTRADO')");
        // A locality row under a negative code, which neither road may name.
        db.ExecSQL("INSERT INTO gn_divip VALUES (170, 5, 1, -14, 'LOCALIDAD NEGATIVA')");
    }
    // Deleting the object also removes the directory and the database in it.
    static void TearDownTestSuite() { delete dir; }
    static QStringList Parametros()
    {
        return {QStringLiteral("DriverID=SQLite"), "DATABASE=" + dir->filePath("demo.sqlite")};
    }

    void SetUp() override
    {
        auto db = std::make_unique<TDirectDatabase>();
        db->SetParams(Parametros());
        // The object must be registered under this name, since the result of Find is dereferenced.
        // The local server takes over the database connection, and the counting wrapper goes
        // outermost so that it sees each request.
        servidor = std::make_shared<TServidorContado>(std::make_shared<TLocalAppServer>(
            *TServerObjects::Find("ZNmIbrax.ZNmIbraxDmr"), std::move(db)));
        conexion.SetServer(servidor);
    }

    struct TNombres {
        QString Pais, Dpto, Mpio, Loca;
    };
    // LocalQuerys writes the names into its last four arguments. The module outlives the call, so
    // a second search in the same test uses the datasets opened by the first.
    TNombres Buscar(const Variant& pais, const Variant& dpto, const Variant& mpio,
                    const Variant& loca)
    {
        TNombres n;
        modulo.LocalQuerys(&conexion, pais, dpto, mpio, loca, n.Pais, n.Dpto, n.Mpio, n.Loca);
        return n;
    }

    static QTemporaryDir* dir;
    std::shared_ptr<TServidorContado> servidor;
    TRemoteConnection conexion;
    // Declared after the connection so that it is destroyed first: its datasets still point to
    // that connection.
    TDtmGnLibre modulo;
};

QTemporaryDir* DiviPolDemo::dir = nullptr;

struct TCasoDivipol {
    const char* Nombre;
    // Variants, because a code may come as a number, as text or as Null.
    Variant Pais, Dpto, Mpio, Loca;
    const char* NomPais;
    const char* NomDpto;
    const char* NomMpio;
    const char* NomLoca;
};

// Each level is looked up by itself, so a missing country does not hide its department: 999 and 1
// find the row added in SetUpTestSuite. Code 0 is no valid department, even though the country's
// own row carries it. The locality is optional: Null or 0 gives an empty name, and only a code
// such as 99, given but absent, gives NO EXISTE.
const TCasoDivipol kCasos[] = {
    {"Localidad", 170, 5, 1, 14, "COLOMBIA", "ANTIOQUIA", "MEDELLÍN", "EL POBLADO"},
    {"LocalidadNula", 170, 11, 1, Variant::Null(), "COLOMBIA", "BOGOTÁ, D.C.", "BOGOTÁ, D.C.", ""},
    {"LocalidadCeroSinFila", 170, 11, 1, 0, "COLOMBIA", "BOGOTÁ, D.C.", "BOGOTÁ, D.C.", ""},
    {"LocalidadAusente", 170, 11, 1, 99, "COLOMBIA", "BOGOTÁ, D.C.", "BOGOTÁ, D.C.", "NO EXISTE"},
    {"PaisCero", 0, 0, 0, 0, "NO EXISTE", "NO EXISTE", "NO EXISTE", ""},
    {"PaisAusente", 999, 5, 1, Variant::Null(), "NO EXISTE", "NO EXISTE", "NO EXISTE", ""},
    {"DepartamentoSinPais", 999, 1, 1, Variant::Null(), "NO EXISTE", "SIN PAIS REGISTRADO",
     "NO EXISTE", ""},
    {"FilaDelPaisNoEsDepartamento", 170, 0, 0, Variant::Null(), "COLOMBIA", "NO EXISTE",
     "NO EXISTE", ""},
    {"MunicipioAusente", 170, 99, 999, 0, "COLOMBIA", "VICHADA", "NO EXISTE", ""},
    {"Cundinamarca", 170, 25, 754, Variant::Null(), "COLOMBIA", "CUNDINAMARCA", "SOACHA", ""},
    {"SegundoPais", 218, 17, 1, Variant::Null(), "ECUADOR", "PICHINCHA", "QUITO", ""},
    {"CodigosComoTexto", "170", "76", "1", Variant::Null(), "COLOMBIA", "VALLE DEL CAUCA", "CALI",
     ""},
};

TEST_F(DiviPolDemo, LocalQuerysNamesTheDemoDivisions)
{
    // All cases share one module: the first opens the datasets and the others search in them, so
    // the order of found and missing codes also checks that no name is left over from the case
    // before.
    for (const TCasoDivipol& c : kCasos) {
        const TNombres n = Buscar(c.Pais, c.Dpto, c.Mpio, c.Loca);
        EXPECT_EQ(n.Pais, QString::fromUtf8(c.NomPais)) << c.Nombre;
        EXPECT_EQ(n.Dpto, QString::fromUtf8(c.NomDpto)) << c.Nombre;
        EXPECT_EQ(n.Mpio, QString::fromUtf8(c.NomMpio)) << c.Nombre;
        EXPECT_EQ(n.Loca, QString::fromUtf8(c.NomLoca)) << c.Nombre;
    }
}

TEST_F(DiviPolDemo, LocalQuerysOpensTheFourDatasetsOnce)
{
    Buscar(170, 5, 1, 14);
    // One request for each level, all through the same provider.
    EXPECT_EQ(servidor->Proveedores, QStringList(4, "DtsPTemporal"));
    for (TRemoteDataSet* ds : {modulo.QryPais, modulo.QryDpto, modulo.QryMpio, modulo.QryLoca}) {
        EXPECT_TRUE(ds->Active());
        EXPECT_EQ(ds->RemoteServer(), &conexion);
    }
    // Another connection later: the open datasets answer from memory.
    TRemoteConnection otra;
    // The second connection has no server set, so it could not supply these names.
    TNombres n;
    modulo.LocalQuerys(&otra, 170, 8, 758, Variant::Null(), n.Pais, n.Dpto, n.Mpio, n.Loca);
    EXPECT_EQ(n.Mpio, "SOLEDAD");
    EXPECT_EQ(servidor->Proveedores.size(), 4);
    // The datasets stay tied to the connection that opened them.
    EXPECT_EQ(modulo.QryPais->RemoteServer(), &conexion);
}

TEST_F(DiviPolDemo, LocalQuerysOpenFailureKeepsTheDatasetsOpenedBefore)
{
    // Breaks the third dataset, as they open in the order country, department, municipality. The
    // failure reaches the caller and closes nothing that was already open.
    modulo.QryMpio->SetCommandText("select * from gn_no_existe");
    TNombres n;
    EXPECT_THROW(modulo.LocalQuerys(&conexion, 170, 5, 1, 14, n.Pais, n.Dpto, n.Mpio, n.Loca),
                 EDatabaseError);
    EXPECT_TRUE(modulo.QryPais->Active());
    EXPECT_TRUE(modulo.QryDpto->Active());
    EXPECT_FALSE(modulo.QryMpio->Active());
}

// A dataset in which the caller appended the row that receives the names.
struct TDestino {
    // The locality starts with a text so that a test can tell a field set to empty from one never
    // touched. The structure must exist before the row is appended, and that row stays current for
    // the assignments.
    TDestino()
    {
        for (const char* campo : {"NOM_PAIS", "NOM_DPTO", "NOM_MPIO", "NOM_LOCA"})
            ds.AddField({campo, ftString, 30});
        ds.AddField({"COD_MPIO", ftSmallint});
        ds.CreateDataSet();
        ds.AppendRecord({"", "", "", "previa", 0});
    }
    QString Campo(const char* nombre) const { return ds.FieldByName(nombre)->AsString(); }
    TMemoryDataSet ds;
};

// The order matters: DiviPol pairs names with fields by position, from country down to locality.
const QStringList kCampos = {"NOM_PAIS", "NOM_DPTO", "NOM_MPIO", "NOM_LOCA"};

TEST_F(DiviPolDemo, DiviPolAsksTheServerAndSetsTheFields)
{
    TDestino d;
    TDtmGnLibre::DiviPol(&conexion, &d.ds, {170, 5, 360, Variant::Null()}, kCampos);
    EXPECT_EQ(d.Campo("NOM_PAIS"), "COLOMBIA");
    EXPECT_EQ(d.Campo("NOM_DPTO"), "ANTIOQUIA");
    EXPECT_EQ(d.Campo("NOM_MPIO"), QString::fromUtf8("ITAGÜÍ"));
    EXPECT_EQ(d.Campo("NOM_LOCA"), "");   // the Null locality went as 0

    // A second call overwrites the same row, including a name that is now missing.
    TDtmGnLibre::DiviPol(&conexion, &d.ds, {218, 9, 2, 0}, kCampos);
    EXPECT_EQ(d.Campo("NOM_DPTO"), "GUAYAS");
    EXPECT_EQ(d.Campo("NOM_MPIO"), "NO EXISTE");
}

// The server's road named the row of a negative locality where LocalQuerys says "NO EXISTE":
// the locality's statement lacked the "> 0" guard of the other levels.
TEST_F(DiviPolDemo, Regression_NegativeLocalityNamedOnTheServersRoadOnly)
{
    TDestino d;
    TDtmGnLibre::DiviPol(&conexion, &d.ds, {170, 5, 1, -14}, kCampos);
    const TNombres n = Buscar(170, 5, 1, -14);
    // The expected text is checked first, so the comparison that follows cannot pass with both
    // roads equally wrong.
    EXPECT_EQ(n.Loca, "NO EXISTE");
    EXPECT_EQ(d.Campo("NOM_LOCA"), n.Loca);
    EXPECT_EQ(d.Campo("NOM_MPIO"), n.Mpio);
}

// A server that records the call and answers as it is told.
class TServidorGuionado : public IAppServer {
public:
    // DiviPol needs no records, so an empty set is enough.
    TRecordSet GetRecords(const QString&, const QString&, const TParams&) override { return {}; }
    int CallMethod(const QString& methodName, QVector<Variant>& args) override
    {
        Metodo = methodName;
        // Copied before the answers are written over the arguments, so that tests see what the
        // client sent.
        Recibidos = args;
        // Argument 1 returns the names and argument 2 the message; the size checks allow calls
        // with fewer arguments.
        if (args.size() > 1) args[1] = Respuesta;
        if (args.size() > 2) args[2] = Mensaje;
        return Estado;
    }
    QString Metodo;
    QVector<Variant> Recibidos;
    // Mixes text, Null and a number to check how each kind reaches a text field.
    Variant Respuesta = VarArrayOf({"UNO", Variant::Null(), 3, "CUATRO"});
    QString Mensaje;
    // Zero means success; another value makes the client raise Mensaje.
    int Estado = 0;
};

class DiviPol : public testing::Test {
protected:
    void SetUp() override { conexion.SetServer(servidor); }

    std::shared_ptr<TServidorGuionado> servidor = std::make_shared<TServidorGuionado>();
    TRemoteConnection conexion;
};

TEST_F(DiviPol, NullCodesAreSentAsZeroAndNullResultsAreEmpty)
{
    TDestino d;
    TDtmGnLibre::DiviPol(&conexion, &d.ds, {170, Variant::Null(), 1, Variant::Null()}, kCampos);
    EXPECT_EQ(servidor->Metodo, "DiviPol");
    // Stops the test here on a mismatch, because the next lines index the list.
    ASSERT_EQ(servidor->Recibidos.size(), 3);
    const QVector<Variant>& codigos = servidor->Recibidos[0].elements();
    ASSERT_EQ(codigos.size(), 4);
    // The type is checked apart from the value: the code must travel as an integer zero, not as a
    // Null.
    EXPECT_EQ(VarType(codigos[1]), varInteger);
    EXPECT_EQ(codigos[1], Variant(0));
    EXPECT_EQ(codigos[3], Variant(0));
    EXPECT_TRUE(servidor->Recibidos[1].isArray());
    EXPECT_EQ(d.Campo("NOM_PAIS"), "UNO");
    EXPECT_EQ(d.Campo("NOM_DPTO"), "");
    EXPECT_EQ(d.Campo("NOM_MPIO"), "3");
}

TEST_F(DiviPol, NonZeroStatusRaisesTheServersMessageAndSetsNothing)
{
    servidor->Estado = 1;
    // The scripted server still returns its names along with this status, so the untouched fields
    // below show that the client checks the status before assigning.
    servidor->Mensaje = "Pais no configurado";
    TDestino d;
    try {
        TDtmGnLibre::DiviPol(&conexion, &d.ds, {170, 5, 1, 0}, kCampos);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Pais no configurado");
    }
    EXPECT_EQ(d.Campo("NOM_PAIS"), "");
    EXPECT_EQ(d.Campo("NOM_LOCA"), "previa");
}

TEST_F(DiviPol, MissingFieldRaisesAfterTheFieldsBeforeIt)
{
    TDestino d;
    // The fields are set one by one and nothing is undone on failure: the first keeps its new name
    // and the third is never reached.
    EXPECT_THROW(TDtmGnLibre::DiviPol(&conexion, &d.ds, {1}, {"NOM_PAIS", "NO_EXISTE", "NOM_MPIO"}),
                 EDatabaseError);
    EXPECT_EQ(d.Campo("NOM_PAIS"), "UNO");
    EXPECT_EQ(d.Campo("NOM_MPIO"), "");
}

TEST_F(DiviPol, ADatasetWithoutARowTakesNoAssignment)
{
    TMemoryDataSet ds;
    ds.AddField({"NOM_PAIS", ftString, 30});
    ds.CreateDataSet();
    // The method sets fields of the current row and appends none itself, so the caller must have
    // appended one.
    EXPECT_THROW(TDtmGnLibre::DiviPol(&conexion, &ds, {1}, {"NOM_PAIS"}), EDatabaseError);
}

}  // namespace
