#include "DNmIbrax.h"

#include <QStringList>

namespace {

struct TCampo {
    const char* nombre;
    TFieldType tipo;
    int tamano;
    bool fijo;
    const char* etiqueta;
};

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
        def.DisplayLabel = QString::fromUtf8(c.etiqueta);
        ds->AddField(def);
    }
    return ds;
}

// The parameters named in a text come without a type; the module declares them.
void DeclararParametros(TRemoteDataSet* ds, TFieldType tipo)
{
    for (int i = 0; i < ds->Params().Count(); ++i) {
        ds->Params()[i].SetDataType(tipo);
        ds->Params()[i].SetParamType(ptInput);
    }
}

}  // namespace

TDtmNmIbrax::TDtmNmIbrax(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DtmNmIbrax"));
    QryNmIbrax = CrearDataSet(
        this, "QryNmIbrax", "DtsPNmIbrax",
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
    DeclararParametros(QryNmIbrax, ftDateTime);

    QryNmConce = CrearDataSet(this, "QryNmConce", "DtsPNmConce",
                              {QStringLiteral("SELECT NOM_CONC"), QStringLiteral("FROM NM_CONCE"),
                               QStringLiteral("WHERE (COD_EMPR = :P_COD_EMPR) AND"),
                               QStringLiteral("(COD_CONC = :P_COD_CONC)")},
                              {{"NOM_CONC", ftString, 40, false, ""}});
    DeclararParametros(QryNmConce, ftSmallint);

    QryNmIbraxAgru = CrearDataSet(
        this, "QryNmIbraxAgru", "DtsPNmIbraxAgru",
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

    QryNmNcipr = CrearDataSet(this, "QryNmNcipr", "DtsPNmNcipr",
                              {QStringLiteral("SELECT COD_IPRO, NOM_IPRO"),
                               QStringLiteral("FROM NM_NCIPR"),
                               QStringLiteral("WHERE (COD_EMPR = :P_COD_EMPR) AND"),
                               QStringLiteral("(COD_IPRO = :P_COD_IPRO) ")},
                              {{"COD_IPRO", ftSmallint, 0, false, ""},
                               {"NOM_IPRO", ftFixedChar, 40, true, ""}});
    DeclararParametros(QryNmNcipr, ftSmallint);

    QryGnCcost = CrearDataSet(this, "QryGnCcost", "DtsPGnCcost",
                              {QStringLiteral("SELECT COD_CCOS, NOM_CCOS"),
                               QStringLiteral("FROM GN_CCOST"),
                               QStringLiteral("WHERE (COD_EMPR = :P_COD_EMPR) AND"),
                               QStringLiteral("(COD_CCOS = :P_COD_CCOS)")},
                              {{"COD_CCOS", ftSmallint, 0, false, ""},
                               {"NOM_CCOS", ftFixedChar, 90, true, ""}});
    DeclararParametros(QryGnCcost, ftSmallint);

    QryNmTnomi = CrearDataSet(this, "QryNmTnomi", "DtsPNmTnomi",
                              {QStringLiteral("SELECT COD_TNOM, NOM_TNOM"),
                               QStringLiteral("FROM NM_TNOMI"),
                               QStringLiteral("WHERE (COD_EMPR = :P_COD_EMPR) AND"),
                               QStringLiteral("(COD_TNOM = :P_COD_TNOM)")},
                              {{"COD_TNOM", ftSmallint, 0, false, ""},
                               {"NOM_TNOM", ftFixedChar, 40, true, ""}});
    DeclararParametros(QryNmTnomi, ftSmallint);

    QryNmIbrax->AfterOpen = [this](TDataSet* ds) { QryNmIbraxAfterOpen(ds); };
    QryNmIbrax->AfterClose = [this](TDataSet* ds) { QryNmIbraxAfterClose(ds); };
}

void TDtmNmIbrax::SetConexion(TRemoteConnection* conexion)
{
    for (TRemoteDataSet* ds : {QryNmIbrax, QryNmConce, QryNmIbraxAgru, QryNmNcipr, QryGnCcost,
                               QryNmTnomi})
        ds->SetRemoteServer(conexion);
}

void TDtmNmIbrax::QryNmIbraxAfterOpen(TDataSet* /*dataSet*/)
{
    if (MostrarNroRegistros)
        MostrarNroRegistros(QStringLiteral("Nro. de Registros: ")
                            + QString::number(QryNmIbrax->RecordCount()));
}

void TDtmNmIbrax::QryNmIbraxAfterClose(TDataSet* /*dataSet*/)
{
    if (MostrarNroRegistros)
        MostrarNroRegistros(QStringLiteral("Nro. de Registros: 0"));
}
