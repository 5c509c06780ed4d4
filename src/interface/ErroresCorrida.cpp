// SPDX-License-Identifier: Apache-2.0
#include "ErroresCorrida.h"

#include "library/UGnLibre.h"
#include "suite/data/MemoryDataSet.h"
#include "suite/data/RemoteDataSet.h"

// Keeps the errors of a run in the in-memory dataset CdsRptErrores and opens the company query for
// a report. IniciarErroresCorrida empties the list, TInfoConErrores records each non-empty error
// up to a cap while passing it on to the wrapped object, and Finalizar adds one line for the rest.
void IniciarErroresCorrida(TDtmGnLibre& pLibre)
{
    if (pLibre.CdsRptErrores->Active())
        pLibre.CdsRptErrores->EmptyDataSet();
    else
        pLibre.CdsRptErrores->CreateDataSet();
}

// Not GrabarLogQ2Cli, which also strips driver tags: the list keeps the message the user saw.
void RegistrarErrorCorrida(TDtmGnLibre& pLibre, const QString& pStMensaje)
{
    // Creates the list on demand, so an error may be recorded without IniciarErroresCorrida.
    if (!pLibre.CdsRptErrores->Active()) pLibre.CdsRptErrores->CreateDataSet();
    pLibre.CdsRptErrores->AppendRecord({Variant(pStMensaje.trimmed())});
}

int ErroresCorrida(const TDtmGnLibre& pLibre)
{
    return pLibre.CdsRptErrores->Active() ? pLibre.CdsRptErrores->RecordCount() : 0;
}

void AbrirEmpresaReporte(TRemoteDataSet& pQryGnEmpre, TRemoteConnection* pConexion,
                         std::int32_t pInEmpresa)
{
    // Closed first so that Open runs again with the new company.
    pQryGnEmpre.Close();
    pQryGnEmpre.SetRemoteServer(pConexion);
    pQryGnEmpre.SetProviderName(QStringLiteral("DtsPGnEmpre"));
    if (!pQryGnEmpre.Params().FindParam(QStringLiteral("PSM_COD_EMPR")))
        pQryGnEmpre.Params().CreateParam(ftSmallint, QStringLiteral("PSM_COD_EMPR"));
    pQryGnEmpre.ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(pInEmpresa);
    pQryGnEmpre.Open();
}

// The base is initialised before info_ takes ownership, so *pInfo is still valid there; the move
// leaves the object at the same address.
TInfoConErrores::TInfoConErrores(std::unique_ptr<IInfoProceso> pInfo, TDtmGnLibre& pLibre)
    : TInfoProcesoPrestado(*pInfo), info_(std::move(pInfo)), libre_(pLibre)
{
}

void TInfoConErrores::UltimoError(const QString& Value)
{
    if (!Value.isEmpty()) {
        if (registrados_ < MaxErroresCorrida) {
            RegistrarErrorCorrida(libre_, Value);
            ++registrados_;
        } else {
            // Past the cap errors are only counted: 3 too many give "... y 3 error(es) más".
            ++sinRegistrar_;
        }
    }
    TInfoProcesoPrestado::UltimoError(Value);
}

void TInfoConErrores::Finalizar()
{
    if (sinRegistrar_ > 0)
        RegistrarErrorCorrida(
            libre_,
            QStringLiteral("... y %1 error(es) más que no se muestran.").arg(sinRegistrar_));
    // Cleared so that a second Finalizar does not repeat the line.
    sinRegistrar_ = 0;
    TInfoProcesoPrestado::Finalizar();
}
