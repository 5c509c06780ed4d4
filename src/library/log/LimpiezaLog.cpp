// SPDX-License-Identifier: Apache-2.0
// Removal of a run's log and process record on the application server ("EjecutarSQL"). The
// server binds the values to the statement's parameters; nothing is spliced into the text.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/data/RemoteConnection.h"

namespace {

// User and program match without regard to case or trailing blanks, so a stored "abc  " is found
// by "ABC". RMT_THRD is not in the condition, so the entries of every thread of the session go.
const QString SqlBorrarDetalle = QStringLiteral(
    " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)  "
    "  AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND "
    "(UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) ");
const QString SqlBorrarCabecera = QStringLiteral(
    " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)  "
    "  AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND "
    "(UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) ");
// Upper-cases both sides but trims neither: LimpiarRegistroProc passes the codes as it got them,
// and trailing blanks count as the database compares them.
const QString SqlBorrarRegistro = QStringLiteral(
    " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        (RMT_IPRO = "
    ":PIN_RMT_IPRO) AND        (UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND        (UPPER "
    "(COD_PROG) = UPPER (:PST_COD_PROG)) ");

// Only this status raises; after any other value the caller goes on to its next step.
constexpr int EstadoFallido = 1;

// One statement request; raises pStPaso with the server's message when the server reports 1.
void Ejecutar(TRemoteConnection* pDcomCnction, const QString& pStSql, int16_t pSmCodEmpr,
              int32_t pInSessionID, const QString& pStCodUsua, const QString& pStCodProg,
              const QString& pStPaso)
{
    if (!pDcomCnction)
        throw EDatabaseError(pStPaso +
                             QStringLiteral("no hay conexión al servidor de aplicaciones"));
    // The inner array carries the text and then company, session, user and program, the order in
    // which the statements name their parameters. The last slot is where the server's message is
    // read from.
    QVector<Variant> args{VarArrayOf({Variant(pStSql), Variant(pSmCodEmpr), Variant(pInSessionID),
                                      Variant(pStCodUsua), Variant(pStCodProg)}),
                          Variant(), Variant(QString())};
    const int estado = pDcomCnction->CallMethod(QStringLiteral("EjecutarSQL"), args);
    // value(2) gives an empty Variant if the list comes back shorter, so the error then holds just
    // the step's text.
    if (estado == EstadoFallido) throw Exception(pStPaso + args.value(2).toString());
}

}  // namespace

// Sends two separate requests, the detail rows before the header. If the first one raises, the
// second is not sent and the header stays, so the cleaning can be repeated with the same
// arguments.
void TDtmGnLibre::LimpiarLogErrores(TRemoteConnection* pDcomCnction, int16_t pSmCodEmpr,
                                    int32_t pInSessionID, const QString& pStCodUsua,
                                    const QString& pStCodProg)
{
    const QString usuario = pStCodUsua.trimmed().toUpper();
    const QString programa = pStCodProg.trimmed().toUpper();
    Ejecutar(pDcomCnction, SqlBorrarDetalle, pSmCodEmpr, pInSessionID, usuario, programa,
             QStringLiteral("Error al Borrar el Detalle del Log de Errores: "));
    Ejecutar(pDcomCnction, SqlBorrarCabecera, pSmCodEmpr, pInSessionID, usuario, programa,
             QStringLiteral("Error al Borrar el Log de Errores: "));
}

void TDtmGnLibre::LimpiarRegistroProc(TRemoteConnection* pDcomCnction, int16_t pSmCodEmpr,
                                      int32_t pInSessionID, const QString& pStCodUsua,
                                      const QString& pStCodProg)
{
    Ejecutar(pDcomCnction, SqlBorrarRegistro, pSmCodEmpr, pInSessionID, pStCodUsua, pStCodProg,
             QStringLiteral("Error al Borrar el Registro del Proceso: "));
}
