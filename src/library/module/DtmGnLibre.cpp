// SPDX-License-Identifier: Apache-2.0
// The library's data module as a whole: its components, its connection and the two settings it
// reads from the suite's texts file.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "suite/data/CachedQuery.h"
#include "suite/data/Configuration.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/MemoryDataSet.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/session/SessionGlobals.h"

#include <QPointer>

#include <cstdio>
#include <initializer_list>

namespace {

// The static is built on the first call and holds null until a constructor fills it. QPointer
// drops to null by itself when the QObject it points at is destroyed, so the destructor has
// nothing to clear. It is returned by reference because the constructor assigns through it.
QPointer<TDtmGnLibre>& InstanciaActiva()
{
    static QPointer<TDtmGnLibre> instancia;
    return instancia;
}

// A parameter's name is written here without the colon that marks it in the SQL text.
struct TParamDecl {
    const char* Nombre;
    TFieldType Tipo;
};

// Takes a query that is already built, so that a caller can pass a derived class such as
// TCachedQuery and share this set-up. The module becomes its owner through setParent. The return
// type is the base class, so a caller that needs the derived one keeps its own pointer.
TDirectQuery* NuevaConsulta(TDtmGnLibre* pModulo, TDirectQuery* pQuery, const char* pStNombre,
                            TDirectDatabase* pDb, std::initializer_list<const char*> pLineas,
                            std::initializer_list<TParamDecl> pParams)
{
    pQuery->setParent(pModulo);
    pQuery->SetName(QString::fromLatin1(pStNombre));
    pQuery->Company = 0;
    pQuery->DebugMode = false;
    pQuery->SLogSQL = false;
    pQuery->SetConnection(pDb);
    QStringList lineas;
    for (const char* l : pLineas)
        lineas << QString::fromUtf8(l);
    pQuery->SQL().Assign(lineas);
    // The names refer to markers in the text assigned just above, so a marker renamed in the SQL
    // must be renamed in the list too.
    for (const TParamDecl& p : pParams)
        pQuery->ParamByName(QString::fromLatin1(p.Nombre)).SetDataType(p.Tipo);
    return pQuery;
}

// Unlike NuevaConsulta, this one builds the object itself, with the module as its parent. A null
// pStTexto leaves the command text unset, for a provider that has its own statement.
TRemoteDataSet* NuevoRemoto(TDtmGnLibre* pModulo, const char* pStNombre, const char* pStProveedor,
                            const char* pStTexto)
{
    auto* ds = new TRemoteDataSet(pModulo);
    ds->SetName(QString::fromLatin1(pStNombre));
    ds->Company = 0;
    ds->SAuditFields = false;
    ds->SetProviderName(QString::fromLatin1(pStProveedor));
    if (pStTexto)
        ds->SetCommandText(QString::fromUtf8(pStTexto));
    return ds;
}

// The FixedChar flag follows from the type: ftFixedChar with size 8 sets it, ftString with size 8
// does not. Size 0 is passed for types that have no length of their own, and without a label
// DisplayLabel keeps its default.
void Campo(TDataSet* pDs, const char* pStNombre, TFieldType pTipo, int pInTamano = 0,
           bool pBoRequerido = false, const char* pStEtiqueta = nullptr)
{
    TFieldDef def;
    def.FieldName = QString::fromLatin1(pStNombre);
    def.DataType = pTipo;
    def.Size = pInTamano;
    def.FixedChar = pTipo == ftFixedChar;
    def.Required = pBoRequerido;
    if (pStEtiqueta)
        def.DisplayLabel = QString::fromUtf8(pStEtiqueta);
    pDs->AddField(def);
}

// The columns of GN_DLOGE as the log's queries declare them.
void CamposGnDloge(TDataSet* pDs)
{
    // Both QryInsGnDloge and QryInsGnDlogeCache take their fields from here, so a column added or
    // removed must also change in the SELECT lists of the two.
    Campo(pDs, "ACT_USUA", ftString, 8, true);
    Campo(pDs, "ACT_HORA", ftDateTime, 0, true);
    Campo(pDs, "ACT_ESTA", ftFixedChar, 1, true);
    Campo(pDs, "COD_EMPR", ftSmallint, 0, true);
    Campo(pDs, "RMT_LOGP", ftInteger, 0, true);
    Campo(pDs, "COD_USUA", ftFixedChar, 8, true);
    Campo(pDs, "COD_PROG", ftFixedChar, 8, true);
    Campo(pDs, "FEC_PROC", ftDateTime, 0, true);
    // Not required, because a new row has no number until the server has inserted it.
    Campo(pDs, "RMT_ERRO", ftAutoInc, 0, false);
    Campo(pDs, "RMT_THRD", ftInteger, 0, true);
    Campo(pDs, "TXT_ERRO", ftMemo, 0, false);
}

}  // namespace

// The first module alive registers itself. If A is built and then B, Instancia() stays on A; once
// A is destroyed it gives null, even with B alive, until another module is constructed.
// Registration follows CrearComponentes, so a module is not handed out while its members are still
// being created.
TDtmGnLibre::TDtmGnLibre(QObject* pOwner) : QObject(pOwner)
{
    setObjectName(QStringLiteral("DtmGnLibre"));
    CrearComponentes();
    if (!InstanciaActiva())
        InstanciaActiva() = this;
}

TDtmGnLibre::~TDtmGnLibre()
{
    // Entries still in the cache are written now rather than lost; nothing may leave a
    // destructor, so a failure is told on the session's standard error.
    try {
        // This works in the destructor's body because the connection and the cached query are
        // still alive; as children they are deleted later, by the QObject base. What
        // PendientesLogCache counts after the call is therefore what could not be written.
        AplicarLogCache();
        if (PendientesLogCache() > 0) {
            std::fprintf(stderr,
                         "DtmGnLibre: %d entradas del log de errores no se pudieron "
                         "grabar en GN_DLOGE:\n",
                         PendientesLogCache());
            for (const QString& error : QryInsGnDlogeCache->ApplyErrors())
                std::fprintf(stderr, "  %s\n", error.toLocal8Bit().constData());
        }
    } catch (...) {
        // A destructor is noexcept by default, so an exception that got past this point would end
        // the program.
        std::fprintf(stderr, "DtmGnLibre: no se pudo grabar el log de errores pendiente\n");
    }
    // Placed after the try block, so the closing is reached whether or not the log could be
    // written.
    gTxArcErro.CloseFile();
    gTxArcBand.CloseFile();
    // The components are children and go with the QObject base.
}

// Null before the first module is built and after the registered one is gone, so callers have to
// allow for it.
TDtmGnLibre* TDtmGnLibre::Instancia()
{
    return InstanciaActiva();
}

// Runs once, from the constructor. The connection comes first because the direct queries below
// take its pointer.
void TDtmGnLibre::CrearComponentes()
{
    DBGnLibre = new TDirectDatabase(this);
    DBGnLibre->setObjectName(QStringLiteral("DBGnLibre"));
    DBGnLibre->SetParamValue(QStringLiteral("DriverID"), QStringLiteral("MSSQL"));
    DBGnLibre->LoginPrompt = false;
    DBGnLibre->STransac = false;
    DBGnLibre->SIsolationLevel = 0;
    // Capturing this is sound because the connection is a child of the module and does not outlive
    // it.
    DBGnLibre->AfterConnect = [this](TDirectDatabase* db) { DBGnLibreAfterConnect(db); };

    // Both sides are upper-cased, so "gnprog" finds "GNPROG" whatever the collation of the server.
    QryGnProgr = NuevaConsulta(
        this, new TDirectQuery, "QryGnProgr", DBGnLibre,
        {"SELECT COD_PROG", "FROM GN_PROGR", "WHERE UPPER (COD_PROG) = UPPER (:PSTCODPROG)"},
        {{"PSTCODPROG", ftString}});
    // COD_USUA and COD_PROG are fixed columns of 8, so a stored "ANA" comes back padded with five
    // blanks; RTRIM removes them and UPPER evens out the case, and "ana" matches. The parameters
    // are upper-cased but not trimmed by the statement.
    QryGnDlogeCount = NuevaConsulta(
        this, new TDirectQuery, "QryGnDlogeCount", DBGnLibre,
        {"SELECT COUNT(COD_EMPR) AS CONTEO", "FROM GN_DLOGE", "WHERE COD_EMPR = :PSM_COD_EMPR",
         "  AND RMT_LOGP = :PIN_RMT_LOGP", "  AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA)",
         "  AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG)", "  AND RMT_THRD = :PIN_RMT_THRD"},
        {{"PSM_COD_EMPR", ftSmallint},
         {"PIN_RMT_LOGP", ftInteger},
         {"PST_COD_USUA", ftString},
         {"PST_COD_PROG", ftString},
         {"PIN_RMT_THRD", ftInteger}});
    // The append and insert texts depend on the log connection's driver: InicLog builds them.
    QryGnDlogeIns = NuevaConsulta(this, new TDirectQuery, "QryGnDlogeIns", DBGnLibre, {}, {});
    QryUpdGnDloge = NuevaConsulta(this, new TDirectQuery, "QryUpdGnDloge", DBGnLibre, {}, {});
    QryInsGnDloge =
        NuevaConsulta(this, new TDirectQuery, "QryInsGnDloge", DBGnLibre,
                      {"SELECT ACT_USUA, ACT_HORA, ACT_ESTA,", "COD_EMPR, RMT_LOGP, COD_USUA,",
                       "COD_PROG, FEC_PROC, RMT_ERRO,", "RMT_THRD, TXT_ERRO", "FROM GN_DLOGE"},
                      {});
    CamposGnDloge(QryInsGnDloge);

    // Kept in the member first, since NuevaConsulta returns the base type and its result is
    // dropped here. WHERE 1 = 0 makes the query yield its columns and no rows: it starts empty and
    // serves to collect new entries.
    QryInsGnDlogeCache = new TCachedQuery;
    NuevaConsulta(
        this, QryInsGnDlogeCache, "QryInsGnDlogeCache", DBGnLibre,
        {"SELECT ACT_USUA, ACT_HORA, ACT_ESTA,", "COD_EMPR, RMT_LOGP, COD_USUA,",
         "COD_PROG, FEC_PROC, RMT_ERRO,", "RMT_THRD, TXT_ERRO", "FROM GN_DLOGE", "WHERE 1 = 0"},
        {});
    CamposGnDloge(QryInsGnDlogeCache);
    // Every column is written but RMT_ERRO, which the server numbers; the key is the table's.
    for (const char* clave : {"COD_EMPR", "RMT_LOGP", "COD_USUA", "COD_PROG", "RMT_THRD"})
        QryInsGnDlogeCache->SetFieldUpdate(QString::fromLatin1(clave), {true, true, false});
    // Set apart from the columns of the loop, which are the same five that QryGnDlogeCount filters
    // on; a change in the key has to reach both places.
    QryInsGnDlogeCache->SetFieldUpdate(QStringLiteral("RMT_ERRO"), {false, true, true});

    // The two sets hold error text under different names and types: TXT_ERRO is a string of 1024,
    // TEX_EROR a memo without that limit. A copy from one to the other can't match fields by name.
    CdsRptErrores = new TMemoryDataSet(this);
    CdsRptErrores->SetName(QStringLiteral("CdsRptErrores"));
    Campo(CdsRptErrores, "TXT_ERRO", ftString, 1024);
    CdsRptErrorAux = new TMemoryDataSet(this);
    CdsRptErrorAux->SetName(QStringLiteral("CdsRptErrorAux"));
    Campo(CdsRptErrorAux, "TEX_EROR", ftMemo);

    // The statement behind "DtsPGnDloge" is the application server's.
    QryGnDloge = NuevoRemoto(this, "QryGnDloge", "DtsPGnDloge", nullptr);
    // There is no command text on this side, so the parameters are created by hand with their
    // types.
    QryGnDloge->Params().CreateParam(ftSmallint, QStringLiteral("PSM_COD_EMPR"));
    QryGnDloge->Params().CreateParam(ftInteger, QStringLiteral("PIN_RMT_LOGP"));
    QryGnDloge->Params().CreateParam(ftString, QStringLiteral("PST_COD_PROG"));
    Campo(QryGnDloge, "COD_EMPR", ftSmallint, 0, true);
    Campo(QryGnDloge, "RMT_LOGP", ftInteger, 0, true);
    Campo(QryGnDloge, "COD_USUA", ftFixedChar, 8, true);
    Campo(QryGnDloge, "COD_PROG", ftFixedChar, 8, true);
    Campo(QryGnDloge, "FEC_PROC", ftDateTime, 0, true);
    // A plain, required integer here, where CamposGnDloge has an optional ftAutoInc: the rows read
    // by this query already have their number.
    Campo(QryGnDloge, "RMT_ERRO", ftInteger, 0, true);
    Campo(QryGnDloge, "TXT_ERRO", ftMemo);

    QryPais = NuevoRemoto(this, "QryPais", "DtsPTemporal", "select * from gn_paise");
    Campo(QryPais, "cod_pais", ftSmallint, 0, false, "Pais");
    Campo(QryPais, "nom_pais", ftString, 40, false, "Nombre Pais");
    Campo(QryPais, "abr_pais", ftString, 8);
    Campo(QryPais, "ind_pais", ftInteger);
    Campo(QryPais, "cod_mone", ftSmallint);
    Campo(QryPais, "act_usua", ftString, 8);
    Campo(QryPais, "act_hora", ftDateTime);
    Campo(QryPais, "act_esta", ftString, 1);
    QryPais->SetFilter(QStringLiteral("cod_pais > 0"));

    // gn_divip holds several levels in one table, told apart by zeros. With country, department,
    // municipality and locality codes, 1-5-0-0 is a department, 1-5-3-0 a municipality and 1-5-3-2
    // a locality. That is why a department's name comes from nom_mpio. The filter then drops rows
    // whose department is 0 as well, such as 1-0-0-0.
    QryDpto = NuevoRemoto(this, "QryDpto", "DtsPTemporal",
                          "select  cod_pais,cod_dpto,nom_mpio from gn_divip where  cod_mpio =  0");
    Campo(QryDpto, "cod_pais", ftSmallint);
    Campo(QryDpto, "cod_dpto", ftSmallint);
    Campo(QryDpto, "nom_mpio", ftString, 30, false, "Nombre Departamento");
    QryDpto->SetFilter(QStringLiteral("cod_dpto > 0"));

    QryMpio = NuevoRemoto(this, "QryMpio", "DtsPTemporal",
                          "select   cod_pais,cod_dpto,cod_mpio,nom_mpio from gn_divip where   "
                          "cod_mpio  >  0 and cod_loca = 0");
    Campo(QryMpio, "cod_pais", ftSmallint);
    Campo(QryMpio, "cod_dpto", ftSmallint);
    Campo(QryMpio, "cod_mpio", ftSmallint);
    Campo(QryMpio, "nom_mpio", ftString, 30);
    // Repeats a condition the SELECT already has, so it removes no further rows; the same holds
    // for QryLoca.
    QryMpio->SetFilter(QStringLiteral("cod_mpio > 0"));

    // QryLoca takes its fields from the query.
    QryLoca = NuevoRemoto(
        this, "QryLoca", "DtsPTemporal",
        "select cod_pais,cod_dpto,cod_mpio,cod_loca,nom_mpio from gn_divip where cod_loca > 0");
    QryLoca->SetFilter(QStringLiteral("cod_loca > 0"));

    // Switches the filters on once the four texts are in place.
    for (TDataSet* ds : {static_cast<TDataSet*>(QryPais), static_cast<TDataSet*>(QryDpto),
                         static_cast<TDataSet*>(QryMpio), static_cast<TDataSet*>(QryLoca)})
        ds->SetFiltered(true);
}

// The alias comes from the LibraryAlias key if it has one, else from the session. The key's alias
// goes to ApplyAlias without a HasAlias check, so that a wrong name is reported; the session's is
// checked and, if unknown, dropped quietly.
void TDtmGnLibre::AsignarConfiguracion(const TConfiguration& pConfig, const QString& pStPassword)
{
    // Set before the early return below, so VersionMSSQL and FechaServidor can read their settings
    // even when the connection stays unset.
    FStArchivoTextos = pConfig.TextsFile();
    const TIniFile ini(pConfig.FilePath());
    QString alias =
        ini.ReadString(QStringLiteral("Zelmor"), QStringLiteral("LibraryAlias"), {}).trimmed();
    // A key that names a missing alias is an error of the file; the session's alias is only a
    // default, and a session without one leaves the connection unset.
    if (alias.isEmpty()) {
        alias = gStAliasCnx.trimmed();
        if (alias.isEmpty() || !pConfig.HasAlias(alias))
            return;
    }
    pConfig.ApplyAlias(alias, *DBGnLibre, pStPassword);
}

// These settings belong to the server session and are lost with it, so they are sent from the
// connect event and not once at creation. Other drivers get no statement.
void TDtmGnLibre::DBGnLibreAfterConnect(TDirectDatabase* /*Sender*/)
{
    // NOCOUNT OFF has the server report the rows affected by each statement. The date settings of
    // both branches put the day first, so a text starting 03/04 means 3 April on either server.
    if (DBGnLibre->IsDriver(QLatin1String("MSSQL"))) {
        DBGnLibre->ExecSQL(QStringLiteral("SET NOCOUNT OFF"));
        DBGnLibre->ExecSQL(QStringLiteral("SET DATEFORMAT dmy"));
    } else if (DBGnLibre->IsDriver(QLatin1String("ORA"))) {
        DBGnLibre->ExecSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"));
    }
}

// Gives 65 when there is no texts file, when the key is missing and when its text is not an
// integer: "80" gives 80, "abc" gives 65. The file is opened again on each call and nothing is
// cached here.
int16_t TDtmGnLibre::VersionMSSQL() const
{
    constexpr int16_t Omision = 65;
    if (FStArchivoTextos.isEmpty())
        return Omision;
    const TIniFile ini(FStArchivoTextos);
    const QString texto =
        ini.ReadString(QStringLiteral("VERSION"), QStringLiteral("MSSQL"), QStringLiteral("65"));
    int valor = 0;
    if (!TryStrToInt(texto, valor))
        return Omision;
    return static_cast<int16_t>(valor);
}

// Has no default, unlike VersionMSSQL, and throws instead: a date written in the wrong format
// could have its day and month swapped without notice.
QString TDtmGnLibre::FechaServidor(TDateTime pDTFecha, const TFormatSettings& pConfRegional) const
{
    // A missing texts file and a missing key both end as an empty string, so the one check below
    // covers the two cases.
    const QString formato = FStArchivoTextos.isEmpty()
                                ? QString()
                                : TIniFile(FStArchivoTextos)
                                      .ReadString(QStringLiteral("FormatoFechaServidor"),
                                                  QStringLiteral("Formato"), {});
    if (formato.isEmpty())
        throw Exception(QStringLiteral("No se ha configurado un formato para fecha de servidor"));
    return FormatDateTime(formato, pDTFecha, pConfRegional);
}
