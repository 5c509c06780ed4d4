// SPDX-License-Identifier: Apache-2.0
// The error log: log sessions in GN_DLOGE, the in-memory error list and the error-log text file.
#include "library/UGnLibre.h"

#include "platform/ErrorCapturado.h"
#include "platform/Exceptions.h"
#include "suite/data/CachedQuery.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/MemoryDataSet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString& PrefijoGrabarLog()
{
    static const QString prefijo = QStringLiteral("Error GrabarLog: ");
    return prefijo;
}

// Function-local, so it is built on first use. The reference lets AsignarNombreEjecutable write
// the very string NombreEjecutable reads; it is one value for the whole process, shared by all
// module instances.
QString& NombreEjecutableAsignado()
{
    static QString nombre;
    return nombre;
}

// A null connection counts as not SQL Server, which lets EscribirEntrada skip the SET NOCOUNT pair
// without a check of its own.
bool EsMssql(const TDirectDatabase* pDb)
{
    return pDb && pDb->IsDriver(QLatin1String("MSSQL"));
}

// An empty pLineas leaves the query without text; on QryGnDlogeIns that is the state
// EscribirEntrada takes as "log not started".
void Lineas(TDirectQuery* pQuery, const QStringList& pLineas)
{
    pQuery->Close();
    pQuery->SQL().Clear();
    // One change of the line list: the parameters are parsed once.
    pQuery->SQL().Assign(pLineas);
}

}  // namespace

// Strips driver marks wherever they occur, in any case: "[Microsoft][SQL Server]Invalid object
// name 'dbo.X'" becomes "Invalid object name 'X'". Blanks around a removed mark stay; the Cli
// methods trim them afterwards.
QString TDtmGnLibre::LimpiarMensaje(const QString& pStMensaje)
{
    static const char* const marcas[] = {
        "[Phys]",
        "[ODBC]",
        "[Microsoft]",
        "[SQL Server Native Client 10.0]",
        "[SQL Server Native Client 11.0]",
        "[SQL Server Native Client 12.0]",
        "[SQL Server]",
        "dbo.",
        "[Firedac]",
    };
    QString mensaje = pStMensaje;
    // Most messages carry no bracketed mark: those are looked for only when a "[" is there.
    const bool corchete = mensaje.contains(QLatin1Char('['));
    for (const char* marca : marcas)
        if (corchete || marca[0] != '[')
            mensaje.remove(QLatin1String(marca), Qt::CaseInsensitive);
    return mensaje;
}

// A numeric code is written without decimals, so 1205.0 gives "1205"; other codes go in as their
// plain text.
QString TDtmGnLibre::TextoCodigo(const Variant& pVaCodigo)
{
    if (EsNumero(pVaCodigo))
        return FormatFloatDef(QStringLiteral("0"), pVaCodigo, 0);
    return VarToStr(pVaCodigo);
}

// An assigned name wins. Otherwise Qt gives the path, but only once an application object exists;
// before that the /proc link is read. Folder and ".exe" are cut in every case:
// "/opt/x/Proceso.EXE" gives "Proceso".
QString TDtmGnLibre::NombreEjecutable()
{
    QString ruta = NombreEjecutableAsignado();
    if (ruta.isEmpty())
        ruta = QCoreApplication::instance()
                   ? QCoreApplication::applicationFilePath()
                   : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFileInfo(ruta).fileName().remove(QStringLiteral(".exe"), Qt::CaseInsensitive);
}

// An empty name brings back the detection from the running program.
void TDtmGnLibre::AsignarNombreEjecutable(const QString& pStNombre)
{
    NombreEjecutableAsignado() = pStNombre;
}

TDirectDatabase* TDtmGnLibre::ConexionLog() const
{
    return QryGnDlogeIns->Connection();
}

// Restarts the in-memory list alone: the dataset is created once and emptied on each call, so
// errors not yet handed over are lost. It binds no query and builds no statement, so it does not
// open the table log.
void TDtmGnLibre::InicLog()
{
    gBoCacheLogErrores = false;
    if (!CdsRptErrores->Active())
        CdsRptErrores->CreateDataSet();
    CdsRptErrores->EmptyDataSet();
}

// Starts a session in a fixed order: close the old log, empty the list, bind the queries, look up
// the program, and only then take over the session values and build the statements. InicLogCache
// relies on this leaving the cache flag off and sets it after the call returns.
void TDtmGnLibre::InicLog(const QString& pStNomProg, int16_t pSmCodigoEmpresa, int32_t pInSessionID,
                          TDirectDatabase* pDataBase, const QString& pStCodUsua,
                          TDateTime pDtFecProc, const QString& /*pStSqlQbe*/, int32_t pInThreadID)
{
    // Runs on the throwing paths too, so the program lookup does not stay open after a failed
    // start.
    const auto cerrar = qScopeGuard([this] { QryGnProgr->Close(); });
    // Until the program code is found the log is closed (a write raises) and the session keeps
    // its values: a failed start leaves no half of a new session behind, whose rows would carry
    // the new company and program under the old session's number.
    gBoCacheLogErrores = false;
    Lineas(QryGnDlogeIns, {});
    Lineas(QryUpdGnDloge, {});
    InicLog();
    // The cast gives the braced list a single element type, without which the loop would not
    // compile.
    for (TDirectQuery* q : {QryGnProgr, QryGnDlogeCount, QryGnDlogeIns, QryUpdGnDloge,
                            QryInsGnDloge, static_cast<TDirectQuery*>(QryInsGnDlogeCache)})
        q->SetConnection(pDataBase);
    QString codProg = pStNomProg;
    if (codProg.trimmed().isEmpty())
        codProg = NombreEjecutable();
    // A code the program master lacks would give rows with an empty COD_PROG: the message
    // says exactly that, so both cases raise it.
    bool encontrado = false;
    if (!codProg.trimmed().isEmpty()) {
        QryGnProgr->Close();
        QryGnProgr->ParamByName(QStringLiteral("PSTCODPROG")).SetAsString(codProg);
        QryGnProgr->Open();
        encontrado = !QryGnProgr->IsEmpty();
        // The master's own spelling replaces the one passed in, so the log rows carry the code as
        // it is stored there.
        if (encontrado)
            codProg = QryGnProgr->FieldByName(QStringLiteral("COD_PROG"))->AsString().trimmed();
    }
    if (!encontrado)
        throw Exception(
            QStringLiteral("Error al iniciar Log de Errores: El código de programa "
                           "no ha sido encontrado en el maestro de programas."));
    // A user already set is kept: starting another session with a different pStCodUsua does not
    // change it.
    if (gStCodUsua.trimmed().isEmpty())
        gStCodUsua = pStCodUsua;
    gStCodProg = codProg;
    gSmCodigoEmpresa = pSmCodigoEmpresa;
    gDtFecProc = pDtFecProc;
    gInRmtLogP = pInSessionID;
    gInRmtThrd = pInThreadID;
    // Last on purpose: the insert text it sets is what tells EscribirEntrada that the log is open.
    ConstruirSentenciasLog(pDataBase);
}

// Builds the append and insert statements for the bound driver. Their parameter names must stay in
// step with EscribirEnTabla, which sets each one by name; PIN_RMT_ERRO exists only for "ORA".
void TDtmGnLibre::ConstruirSentenciasLog(TDirectDatabase* pDataBase)
{
    // The statements' shape follows the driver id exactly as written; only the row-count
    // switch (EsMssql) is case-blind.
    const QString driver = pDataBase ? pDataBase->DriverName() : QString();
    // In T-SQL a + between ordinary strings is cut at the type's size limit; the cast to
    // NVARCHAR(MAX) lets the entry keep growing.
    Lineas(QryUpdGnDloge,
           {QStringLiteral(" UPDATE GN_DLOGE SET "),
            driver == QLatin1String("MSSQL")
                ? QStringLiteral(" TXT_ERRO = CAST(TXT_ERRO AS NVARCHAR(MAX)) + CHAR(13) + "
                                 "CHAR(10) + :PST_TXT_ERRO ")
                : QStringLiteral(" TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO "),
            QStringLiteral(" WHERE COD_EMPR = :PSM_COD_EMPR "),
            QStringLiteral("   AND RMT_LOGP = :PIN_RMT_LOGP "),
            QStringLiteral("   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) "),
            QStringLiteral("   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) "),
            QStringLiteral("   AND RMT_THRD = :PIN_RMT_THRD ")});

    // Asked of the insert query's own connection, as EscribirEnTabla does before it sets
    // PIN_RMT_ERRO; if the two tests differed, the text and its parameters would not match.
    const TDirectDatabase* conexionIns = QryGnDlogeIns->Connection();
    const bool ora = conexionIns && conexionIns->DriverName() == QLatin1String("ORA");
    QStringList ins{QStringLiteral(" INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, "),
                    QStringLiteral("                       COD_EMPR, RMT_LOGP, COD_USUA, "),
                    QStringLiteral("                       COD_PROG, FEC_PROC, "),
                    QStringLiteral("                       RMT_THRD, TXT_ERRO  ")};
    if (ora)
        ins << QStringLiteral(", RMT_ERRO ");
    ins << QStringLiteral(") ")
        << QStringLiteral(" VALUES (:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA, ")
        << QStringLiteral("         :PSM_COD_EMPR, :PIN_RMT_LOGP, :PST_COD_USUA, ")
        << QStringLiteral("         :PST_COD_PROG, :PDT_FEC_PROC, ")
        << QStringLiteral("         :PIN_RMT_THRD, :PST_TXT_ERRO  ");
    if (ora)
        ins << QStringLiteral(", :PIN_RMT_ERRO ");
    ins << QStringLiteral(") ");
    Lineas(QryGnDlogeIns, ins);
}

// Code 15 with the message "Fallo" gives "<b>15</b>  Fallo". The tags and the code count towards
// LongitudEntrada when a new row is cut.
void TDtmGnLibre::GrabarLog(const Variant& pVaCodigo, const QString& pStMenErro)
{
    EscribirEntrada(QStringLiteral("<b>") + TextoCodigo(pVaCodigo) + QStringLiteral("</b>  ") +
                        LimpiarMensaje(pStMenErro),
                    true);
}

// Writes the message without a code and asks for no cut, so a new row gets the full text.
void TDtmGnLibre::GrabarLogQ2(const QString& pStMenErro)
{
    EscribirEntrada(LimpiarMensaje(pStMenErro), false);
}

// Sends an entry to the cache or straight to the table, depending on the flag InicLogCache sets.
// On SQL Server, SET NOCOUNT ON is issued afterwards whether the write worked or not. Cached
// entries skip the session check because they do not use the insert statement.
void TDtmGnLibre::EscribirEntrada(const QString& pStEntrada, bool pBoCortar)
{
    // Without a session the statements do not exist; say so rather than try DBGnLibre's server.
    if (!gBoCacheLogErrores && QryGnDlogeIns->SQL().Count() == 0)
        throw Exception(PrefijoGrabarLog()
                        + QStringLiteral("el log de errores no ha sido iniciado (InicLog)."));
    // Taken once: the SET NOCOUNT pair must run on the same connection even if a step fails.
    TDirectDatabase* conexion = ConexionLog();
    const bool mssql = EsMssql(conexion);
    const auto nocountOn = [&] {
        if (mssql) conexion->ExecSQL(QStringLiteral("SET NOCOUNT ON"));
    };
    try {
        if (gBoCacheLogErrores) {
            EscribirEnCache(pStEntrada, pBoCortar);
        } else {
            // Row counts are switched on for the direct write only; the cached path leaves the
            // setting alone beforehand.
            if (mssql)
                conexion->ExecSQL(QStringLiteral("SET NOCOUNT OFF"));
            try {
                EscribirEnTabla(pStEntrada, pBoCortar);
            } catch (const Exception&) {
                // Only a failed table write gets the prefix; errors from the cache or from SET
                // NOCOUNT OFF go up with their own text.
                RelanzarConTexto(PrefijoGrabarLog());
            }
        }
    } catch (...) {
        try {
            nocountOn();
        } catch (...) {
            // The write's own failure is the one the caller needs.
        }
        throw;
    }
    // Outside the try: a failure here does reach the caller, although the entry has already been
    // written or cached.
    nocountOn();
}

// Keeps one row per company, session, user, program and thread. The first message inserts it and
// later ones are appended after a line break: "A" and then "B" leave one row holding both lines.
// pBoCortar affects the insert only; appended text goes in whole.
void TDtmGnLibre::EscribirEnTabla(const QString& pStEntrada, bool pBoCortar)
{
    // The count and the update find the run's entry by the same five columns.
    const auto asignarClave = [this](TDirectQuery* pQuery) {
        pQuery->ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(gSmCodigoEmpresa);
        pQuery->ParamByName(QStringLiteral("PIN_RMT_LOGP")).SetAsInteger(gInRmtLogP);
        // The UPDATE trims the column but not the parameter, so the values must arrive trimmed or
        // a padded code would find no row.
        pQuery->ParamByName(QStringLiteral("PST_COD_USUA"))
            .SetAsString(gStCodUsua.trimmed().toUpper());
        pQuery->ParamByName(QStringLiteral("PST_COD_PROG"))
            .SetAsString(gStCodProg.trimmed().toUpper());
        pQuery->ParamByName(QStringLiteral("PIN_RMT_THRD")).SetAsInteger(gInRmtThrd);
    };
    QryGnDlogeCount->Close();
    asignarClave(QryGnDlogeCount);
    QryGnDlogeCount->Open();
    const int conteo = QryGnDlogeCount->FieldByName(QStringLiteral("CONTEO"))->AsInteger();
    QryGnDlogeCount->Close();

    if (conteo > 0) {
        QryUpdGnDloge->ParamByName(QStringLiteral("PST_TXT_ERRO")).SetAsString(pStEntrada);
        asignarClave(QryUpdGnDloge);
        QryUpdGnDloge->ExecSQL();
        return;
    }
    TDirectQuery* q = QryGnDlogeIns;
    q->ParamByName(QStringLiteral("PST_ACT_USUA")).SetAsString(gStCodUsua);
    q->ParamByName(QStringLiteral("PDT_ACT_HORA")).SetAsDateTime(Ahora());
    q->ParamByName(QStringLiteral("PST_ACT_ESTA")).SetAsString(QStringLiteral("A"));
    q->ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsInteger(gSmCodigoEmpresa);
    q->ParamByName(QStringLiteral("PIN_RMT_LOGP")).SetAsInteger(gInRmtLogP);
    q->ParamByName(QStringLiteral("PST_COD_USUA")).SetAsString(gStCodUsua);
    q->ParamByName(QStringLiteral("PST_COD_PROG")).SetAsString(gStCodProg);
    q->ParamByName(QStringLiteral("PDT_FEC_PROC")).SetAsDateTime(gDtFecProc);
    // Must hold exactly when ConstruirSentenciasLog added the parameter.
    if (q->Connection() && q->Connection()->DriverName() == QLatin1String("ORA"))
        q->ParamByName(QStringLiteral("PIN_RMT_ERRO")).SetAsInteger(0);
    q->ParamByName(QStringLiteral("PIN_RMT_THRD")).SetAsInteger(gInRmtThrd);
    q->ParamByName(QStringLiteral("PST_TXT_ERRO"))
        .SetAsString(pBoCortar ? pStEntrada.left(LongitudEntrada) : pStEntrada);
    q->ExecSQL();
}

// Reaches memory only. ErroresComoPaquete later turns these rows into a packet, and the next
// InicLog empties them.
void TDtmGnLibre::AgregarALista(const QString& pStEntrada)
{
    // The list's string field cuts the text to its 1024 characters.
    CdsRptErrores->AppendRecord({Variant(pStEntrada)});
}

// Same entry format as GrabarLog, but for the list, with no database involved. The trim comes
// after the cleaning because a removed mark can leave a blank in front: "[ODBC] Fallo" ends as
// "Fallo".
void TDtmGnLibre::GrabarLogCli(const Variant& pVaCodigo, const QString& pStMenErro)
{
    AgregarALista(QStringLiteral("<b>") + TextoCodigo(pVaCodigo) + QStringLiteral("</b>  ") +
                  LimpiarMensaje(pStMenErro).trimmed());
}

void TDtmGnLibre::GrabarLogQ2Cli(const QString& pStMenErro)
{
    AgregarALista(LimpiarMensaje(pStMenErro).trimmed());
}

// With pBoExtender the new lines follow those already in the file; without it the file is started
// afresh. GrabarTitulo writes to the file opened here.
void TDtmGnLibre::AbrirArchivoErrores(const QString& pStNombre, bool pBoExtender)
{
    gTxArcErro.AssignFile(pStNombre);
    pBoExtender ? gTxArcErro.Append() : gTxArcErro.Rewrite();
}

void TDtmGnLibre::CerrarArchivoErrores()
{
    gTxArcErro.CloseFile();
}

void TDtmGnLibre::GrabarTitulo(const QString& pStMenErro)
{
    gTxArcErro.WriteLn(pStMenErro + QLatin1Char(' '));
}

// Only hands back the current time. Rows waiting in the cache are not written here, that is
// AplicarLogCache's work, and the session values stay in force.
void TDtmGnLibre::CerrarLog(TDateTime /*pDtHorInic*/, TDateTime& pDtHorFina)
{
    pDtHorFina = Ahora();
}
