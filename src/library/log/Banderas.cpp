// SPDX-License-Identifier: Apache-2.0
// The flags of a process run: one line of the flags text file and one GN_DLOGF row each,
// numbered per company by GenerarRMT.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/data/CachedQuery.h"
#include "suite/data/DirectQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString kInsertBandera = QStringLiteral(
    "INSERT INTO GN_DLOGF(ACT_USUA, ACT_HORA, ACT_ESTA,                      COD_EMPR, RMT_LOGP, "
    "COD_USUA, COD_PROG,                      FEC_PROC, RMT_FLAG, TXT_FLAG )               "
    "VALUES(:PSTACT_USUA, :PDTACT_HORA,                      :PSTACT_ESTA, :PSMCOD_EMPR,        "
    "              :PINRMT_LOGP,                                    :PSTCOD_USUA, :PSTCOD_PROG, "
    "                     :PDTFEC_PROC, :PINRMT_FLAG,                      :PSTTXT_FLAG ) ");

}  // namespace

void TDtmGnLibre::InicBanderas(const QString& pStArchivoBanderas, TDirectDatabase* pDataBase,
                               const QString& pStCodUsua, TDateTime pDtFecProc)
{
    // The file first: when it cannot be opened nothing of the module has changed yet.
    QDir().mkpath(QFileInfo(pStArchivoBanderas).absolutePath());
    gBoBanderasAbierto = false;
    gTxArcBand.AssignFile(pStArchivoBanderas);
    gTxArcBand.Append();
    gBoBanderasAbierto = true;

    for (TDirectQuery* q : findChildren<TDirectQuery*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<TCachedQuery*>(q)) q->SetConnection(pDataBase);

    // Not a component: it stays on DBGnLibre whatever a later InicLog binds, and goes with the
    // module if CerrarBanderas never runs.
    delete gQrTemporalB;
    gQrTemporalB = new TDirectQuery;
    gQrTemporalB->Company = 0;
    gQrTemporalB->DebugMode = false;
    gQrTemporalB->SLogSQL = false;
    gQrTemporalB->SetConnection(DBGnLibre);
    // Set once: every change of the text parses the parameter list again.
    gQrTemporalB->SQL().SetText(kInsertBandera);
    connect(this, &QObject::destroyed, gQrTemporalB,
            [q = QPointer<TDirectQuery>(gQrTemporalB)] { delete q.data(); });

    if (gStCodProg.isEmpty()) gStCodProg = NombreEjecutable();
    if (gStCodUsua.isEmpty()) gStCodUsua = pStCodUsua;
    gDtFecProc = pDtFecProc;
    gDataIB = Variant::fromArray({Variant(gSmCodigoEmpresa), Variant(QStringLiteral("GN_DLOGF")),
                                  Variant(QStringLiteral("RMT_FLAG"))});
}

void TDtmGnLibre::GenerarBandera(const QString& pStMenBand)
{
    gTxArcBand.WriteLn(pStMenBand);
    if (!gQrTemporalB) throw Exception(QStringLiteral("Error GenerarBandera: falta InicBanderas."));

    TDirectQuery& q = *gQrTemporalB;
    q.ParamByName(QStringLiteral("PSTACT_USUA")).SetAsString(gStCodUsua);
    q.ParamByName(QStringLiteral("PDTACT_HORA")).SetAsDateTime(Ahora());
    q.ParamByName(QStringLiteral("PSTACT_ESTA")).SetAsString(QStringLiteral("A"));
    q.ParamByName(QStringLiteral("PSMCOD_EMPR")).SetAsSmallInt(gSmCodigoEmpresa);
    q.ParamByName(QStringLiteral("PINRMT_LOGP")).SetAsInteger(gInRmtLogP);
    q.ParamByName(QStringLiteral("PSTCOD_USUA")).SetAsString(gStCodUsua);
    q.ParamByName(QStringLiteral("PSTCOD_PROG")).SetAsString(gStCodProg);
    q.ParamByName(QStringLiteral("PDTFEC_PROC")).SetAsDateTime(gDtFecProc);
    q.ParamByName(QStringLiteral("PINRMT_FLAG")).SetAsInteger(GenerarRMT(gDataIB));
    q.ParamByName(QStringLiteral("PSTTXT_FLAG")).SetAsString(pStMenBand);
    q.ExecSQL();
}

void TDtmGnLibre::CerrarBanderas(TDateTime /*pDtHorInic*/, TDateTime /*pDtHorFina*/)
{
    if (gBoBanderasAbierto) gTxArcBand.CloseFile();
    gBoBanderasAbierto = false;
    delete gQrTemporalB;
    gQrTemporalB = nullptr;
}
