// SPDX-License-Identifier: Apache-2.0
// The errors of one interface run, kept for the error report: TInfoConErrores passes every
// progress call on to the receiver it wraps and records each error shown (a row left out for
// an unknown document type, ...) in the library's in-memory list CdsRptErrores, at most
// MaxErroresCorrida of them (then one line with the count of the rest), so a run of a million
// bad rows cannot fill the memory. Owns the receiver it wraps; does not own the library
// module. One thread.
#pragma once

#include "progress/InfoProcesoPrestado.h"

#include <QString>

#include <cstdint>
#include <memory>

class TDtmGnLibre;
class TRemoteConnection;
class TRemoteDataSet;

inline constexpr std::int32_t MaxErroresCorrida = 10000;

// Empties the list (opening it when closed) for a new run.
void IniciarErroresCorrida(TDtmGnLibre& pLibre);
// Appends one entry to the list, cut to its 1024 characters, opening the list when closed.
void RegistrarErrorCorrida(TDtmGnLibre& pLibre, const QString& pStMensaje);
// Entries in the list (0 when closed).
int ErroresCorrida(const TDtmGnLibre& pLibre);

// The company's header row for the report (provider "DtsPGnEmpre") on the run's connection.
void AbrirEmpresaReporte(TRemoteDataSet& pQryGnEmpre, TRemoteConnection* pConexion,
                         std::int32_t pInEmpresa);

class TInfoConErrores final : public TInfoProcesoPrestado {
public:
    TInfoConErrores(std::unique_ptr<IInfoProceso> pInfo, TDtmGnLibre& pLibre);

    void UltimoError(const QString& Value) override;
    void Finalizar() override;

private:
    std::unique_ptr<IInfoProceso> info_;
    TDtmGnLibre& libre_;
    std::int32_t registrados_ = 0;
    std::int32_t sinRegistrar_ = 0;
};
