// SPDX-License-Identifier: Apache-2.0
#include "DNmIbrax.h"

#include "platform/SysUtils.h"

#include <QStringList>

namespace {

// Builds the remote datasets from literal tables and wires them to one data module. CrearDataSet
// sets the name, provider, command text and persistent fields; where a text names parameters,
// DeclararParametros types them afterwards, because they exist only once the text is assigned. The
// constructor makes everything a child of the module, SetConexion supplies the server in a
// separate step, and the open and close events of the movement query drive the caption callback.
struct TCampo {
    const char* nombre;
    TFieldType tipo;
    // Length of the text types; the date, float and smallint rows below pass 0.
    int tamano;
    // True in exactly the ftFixedChar rows below. CrearDataSet copies type and flag without
    // comparing them, so a new row has to keep the two in step.
    bool fijo;
    const char* etiqueta;
};

// The result belongs to owner through the QObject tree, so callers keep the plain pointer and
// never delete it. Fields are added in the order of campos.
TRemoteDataSet* CrearDataSet(QObject* owner, const char* nombre, const char* proveedor,
                             const QStringList& lineas, std::initializer_list<TCampo> campos)
{
    auto* ds = new TRemoteDataSet(owner);
    ds->SetName(QString::fromLatin1(nombre));
    ds->SetProviderName(QString::fromLatin1(proveedor));
    ds->Company = 0;
    ds->SAuditFields = false;
    ds->SQL().Assign(lineas);
    for (const TCampo& c : campos) {
        TFieldDef def;
        def.FieldName = QString::fromLatin1(c.nombre);
        def.DataType = c.tipo;
        def.Size = c.tamano;
        def.FixedChar = c.fijo;
        // Labels are decoded as UTF-8, unlike the Latin-1 names above, because they hold accented
        // text such as "Clase de Nómina".
        def.DisplayLabel = QString::fromUtf8(c.etiqueta);
        ds->AddField(def);
    }
    return ds;
}

// The parameters named in a text come without a type; the module declares them.
void DeclararParametros(TRemoteDataSet* ds, TFieldType tipo)
{
    // Gives one type to all parameters, so it suits only texts whose parameters share it. It has
    // to run after the text is assigned; with no parameters the loop does nothing.
    for (int i = 0; i < ds->Params().Count(); ++i) {
        ds->Params()[i].SetDataType(tipo);
        ds->Params()[i].SetParamType(ptInput);
    }
}


// The datasets as the module's description declares them: name, provider, command text line
// by line, persistent fields, and the type of the parameters named in the text.
TRemoteDataSet* CrearQryNmIbrax(QObject* owner)
{
    // The persistent fields follow the columns of the SELECT one for one, so a column added to the
    // text needs its row here too. Both date bounds are inclusive and compare the time part as
    // well.
    auto* ds = CrearDataSet(
        owner, "QryNmIbrax", "DtsPNmIbrax",
        {QStringLiteral("SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN,"),
         QStringLiteral("COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, "
                        "CAM_RELA "),
         QStringLiteral("FROM NM_NCMOV"), QStringLiteral("WHERE (FEC_PROC >= :P_FEC_INIC) AND"),
         QStringLiteral("(FEC_PROC <= :P_FEC_FINA)"), QStringLiteral(" "), QStringLiteral(" ")},
        {{"TIP_CONT", ftFixedChar, 1, true, "Tipo Documento"},
         {"CCO_RELA", ftString, 30, false, "Unidad de Negocio"},
         {"COD_CUEN", ftString, 30, false, "Cuenta Objeto"},
         {"SUB_CUE1", ftString, 20, false, "Cuenta Auxiliar"},
         {"VAL_TRAN", ftFloat, 0, false, "Valor"},
         {"COD_TREL", ftString, 30, false, "L/M Auxiliar (Tercero)"},
         {"FEC_PROC", ftDateTime, 0, false, "Fecha Proceso"},
         {"COD_CONC", ftSmallint, 0, false, "Concepto"},
         {"COD_IPRO", ftSmallint, 0, false, "Identificación del proceso"},
         {"OBS_ERVA", ftString, 250, false, "Observaciones"},
         {"NRO_DOCU", ftString, 20, false, "Nro. Documento"},
         {"COD_CCOS", ftSmallint, 0, false, "Centro de Costos"},
         {"CAM_RELA", ftFixedChar, 20, true, "Clase de Nómina"}});
    // P_FEC_INIC and P_FEC_FINA are the only parameters, both compared with FEC_PROC, hence one
    // date type for the two.
    DeclararParametros(ds, ftDateTime);
    return ds;
}

// The grouped query's design text; the generator replaces it before every use.
TRemoteDataSet* CrearQryNmIbraxAgru(QObject* owner)
{
    // The alias keeps the sum under the name VAL_TRAN, which the last field expects. Two rows
    // equal in all the grouped columns with values 100 and 50 come back as one row with 150; a
    // different NAT_TRAN keeps them apart. The text names no parameters, so none are declared.
    return CrearDataSet(
        owner, "QryNmIbraxAgru", "DtsPNmIbraxAgru",
        {QStringLiteral("SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1,"),
         QStringLiteral("COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU,"),
         QStringLiteral("COD_CCOS, CAM_RELA, NAT_TRAN, SUM (VAL_TRAN) AS VAL_TRAN"),
         QStringLiteral("FROM NM_NCMOV"),
         QStringLiteral("GROUP BY TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1,"),
         QStringLiteral("COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, "
                        "CAM_RELA,"),
         QStringLiteral("NAT_TRAN"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
         QStringLiteral(" ")},
        {{"TIP_CONT", ftFixedChar, 1, true, ""},
         {"CCO_RELA", ftString, 30, false, ""},
         {"COD_CUEN", ftString, 30, false, ""},
         {"SUB_CUE1", ftString, 20, false, ""},
         {"COD_TREL", ftString, 30, false, ""},
         {"FEC_PROC", ftDateTime, 0, false, ""},
         {"COD_CONC", ftSmallint, 0, false, ""},
         {"COD_IPRO", ftSmallint, 0, false, ""},
         {"OBS_ERVA", ftString, 250, false, ""},
         {"NRO_DOCU", ftString, 20, false, ""},
         {"COD_CCOS", ftSmallint, 0, false, ""},
         {"CAM_RELA", ftFixedChar, 20, true, ""},
         {"NAT_TRAN", ftFixedChar, 1, true, ""},
         {"VAL_TRAN", ftFloat, 0, false, ""}});
}

// A name lookup: "SELECT <campos>", "FROM <tabla>", the company and code condition, by 16-bit
// parameters. `ultimaLinea` is the second condition line as the description writes it.
TRemoteDataSet* CrearBusqueda(QObject* owner, const char* nombre, const char* proveedor,
                              const char* seleccion, const char* tabla, const char* ultimaLinea,
                              std::initializer_list<TCampo> campos)
{
    // For QryNmConce the lines read: SELECT NOM_CONC, FROM NM_CONCE, WHERE (COD_EMPR =
    // :P_COD_EMPR) AND, (COD_CONC = :P_COD_CONC). The fixed third line ends in AND, so ultimaLinea
    // must be a complete condition.
    auto* ds = CrearDataSet(owner, nombre, proveedor,
                            {QLatin1String(seleccion), QLatin1String(tabla),
                             QStringLiteral("WHERE (COD_EMPR = :P_COD_EMPR) AND"),
                             QLatin1String(ultimaLinea)},
                            campos);
    // Company and code both travel as smallint, which limits them to -32768..32767.
    DeclararParametros(ds, ftSmallint);
    return ds;
}

}  // namespace

TDtmNmIbrax::TDtmNmIbrax(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DtmNmIbrax"));
    // In the order of the module's description.
    QryNmIbrax = CrearQryNmIbrax(this);
    // Returns the name alone; the other three lookups also select their code.
    QryNmConce = CrearBusqueda(this, "QryNmConce", "DtsPNmConce", "SELECT NOM_CONC",
                               "FROM NM_CONCE", "(COD_CONC = :P_COD_CONC)",
                               {{"NOM_CONC", ftString, 40, false, ""}});
    QryNmIbraxAgru = CrearQryNmIbraxAgru(this);
    DtsNmIbrax = new TDataSource(this);
    DtsNmIbrax->setObjectName(QStringLiteral("DtsNmIbrax"));
    // Needs QryNmIbrax to exist already, since the member holds no usable pointer before its
    // creation above.
    DtsNmIbrax->SetDataSet(QryNmIbrax);
    QryNmNcipr = CrearBusqueda(this, "QryNmNcipr", "DtsPNmNcipr", "SELECT COD_IPRO, NOM_IPRO",
                               "FROM NM_NCIPR", "(COD_IPRO = :P_COD_IPRO) ",
                               {{"COD_IPRO", ftSmallint, 0, false, ""},
                                {"NOM_IPRO", ftFixedChar, 40, true, ""}});
    QryGnCcost = CrearBusqueda(this, "QryGnCcost", "DtsPGnCcost", "SELECT COD_CCOS, NOM_CCOS",
                               "FROM GN_CCOST", "(COD_CCOS = :P_COD_CCOS)",
                               {{"COD_CCOS", ftSmallint, 0, false, ""},
                                {"NOM_CCOS", ftFixedChar, 90, true, ""}});
    QryNmTnomi = CrearBusqueda(this, "QryNmTnomi", "DtsPNmTnomi", "SELECT COD_TNOM, NOM_TNOM",
                               "FROM NM_TNOMI", "(COD_TNOM = :P_COD_TNOM)",
                               {{"COD_TNOM", ftSmallint, 0, false, ""},
                                {"NOM_TNOM", ftFixedChar, 40, true, ""}});

    // The handlers look at MostrarNroRegistros when the event fires, so the form may set the
    // callback after construction.
    QryNmIbrax->AfterOpen = [this](TDataSet* ds) { QryNmIbraxAfterOpen(ds); };
    QryNmIbrax->AfterClose = [this](TDataSet* ds) { QryNmIbraxAfterClose(ds); };
}

void TDtmNmIbrax::SetConexion(TRemoteConnection* conexion)
{
    // DtsNmIbrax is absent because it reaches the server through its dataset. A dataset added to
    // the module has to join this list, or it stays without a connection.
    for (TRemoteDataSet* ds : {QryNmIbrax, QryNmConce, QryNmIbraxAgru, QryNmNcipr, QryGnCcost,
                               QryNmTnomi})
        ds->SetRemoteServer(conexion);
}

void TDtmNmIbrax::QryNmIbraxAfterOpen(TDataSet* /*dataSet*/)
{
    // Calling an empty std::function throws, hence the test. The pattern groups thousands, and its
    // final 0 makes an empty result print 0.
    if (MostrarNroRegistros)
        MostrarNroRegistros(QStringLiteral("Nro. de Registros: ")
                            + FormatFloat(QStringLiteral("#,##0"), QryNmIbrax->RecordCount()));
}

void TDtmNmIbrax::QryNmIbraxAfterClose(TDataSet* /*dataSet*/)
{
    // The zero is written out, so the count of a dataset that has just closed is not asked for.
    if (MostrarNroRegistros)
        MostrarNroRegistros(QStringLiteral("Nro. de Registros: 0"));
}
