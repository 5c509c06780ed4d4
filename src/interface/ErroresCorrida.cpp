#include "ErroresCorrida.h"

#include "library/UGnLibre.h"
#include "suite/data/MemoryDataSet.h"
#include "suite/data/RemoteDataSet.h"

void IniciarErroresCorrida(TDtmGnLibre& pLibre)
{
    if (pLibre.CdsRptErrores->Active())
        pLibre.CdsRptErrores->EmptyDataSet();
    else
        pLibre.CdsRptErrores->CreateDataSet();
}

// The library's GrabarLogQ2Cli does this (and cleans the message) once it is here.
void RegistrarErrorCorrida(TDtmGnLibre& pLibre, const QString& pStMensaje)
{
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
    pQryGnEmpre.Close();
    pQryGnEmpre.SetRemoteServer(pConexion);
    pQryGnEmpre.SetProviderName(QStringLiteral("DtsPGnEmpre"));
    if (!pQryGnEmpre.Params().FindParam(QStringLiteral("PSM_COD_EMPR")))
        pQryGnEmpre.Params().CreateParam(ftSmallint, QStringLiteral("PSM_COD_EMPR"));
    pQryGnEmpre.ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(pInEmpresa);
    pQryGnEmpre.Open();
}

TInfoConErrores::TInfoConErrores(std::unique_ptr<IInfoProceso> pInfo, TDtmGnLibre& pLibre)
    : info_(std::move(pInfo)), libre_(pLibre)
{
}

void TInfoConErrores::UltimoError(const QString& Value)
{
    if (!Value.isEmpty()) {
        if (registrados_ < MaxErroresCorrida) {
            RegistrarErrorCorrida(libre_, Value);
            ++registrados_;
        } else {
            ++sinRegistrar_;
        }
    }
    info_->UltimoError(Value);
}

void TInfoConErrores::Finalizar()
{
    if (sinRegistrar_ > 0)
        RegistrarErrorCorrida(
            libre_,
            QStringLiteral("... y %1 error(es) más que no se muestran.").arg(sinRegistrar_));
    sinRegistrar_ = 0;
    info_->Finalizar();
}

void TInfoConErrores::Inicializar(std::int32_t pCantidad, bool pResetAll)
{
    info_->Inicializar(pCantidad, pResetAll);
}
void TInfoConErrores::MensajeDelProceso(const QString& Value) { info_->MensajeDelProceso(Value); }
void TInfoConErrores::NombreItemActual(const QString& Value) { info_->NombreItemActual(Value); }
void TInfoConErrores::NombreItemActual(const QString& Value, std::int32_t pInRegActu)
{
    info_->NombreItemActual(Value, pInRegActu);
}
void TInfoConErrores::EmpleadoActual(long double pIdentificacion, const QString& pNombre)
{
    info_->EmpleadoActual(pIdentificacion, pNombre);
}
void TInfoConErrores::EmpleadoActual(long double pIdentificacion, const QString& pNombre,
                                     std::int32_t pInRegActu)
{
    info_->EmpleadoActual(pIdentificacion, pNombre, pInRegActu);
}
void TInfoConErrores::ItemActualTerminado() { info_->ItemActualTerminado(); }
void TInfoConErrores::EmpleadoActualTerminado() { info_->EmpleadoActualTerminado(); }
void TInfoConErrores::EmpleadoActualTerminado(std::int32_t pInRegActu)
{
    info_->EmpleadoActualTerminado(pInRegActu);
}
bool TInfoConErrores::ContinuarProceso() const { return info_->ContinuarProceso(); }
void TInfoConErrores::SetContinuarProceso(bool Value) { info_->SetContinuarProceso(Value); }
