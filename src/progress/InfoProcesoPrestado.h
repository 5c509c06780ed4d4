// SPDX-License-Identifier: Apache-2.0
// TInfoProcesoPrestado: an IInfoProceso that passes every call on to another one it does not
// own. A caller that hands a process a receiver to free at the end, but wants the receiver
// itself to outlive the run (the progress window kept on screen under the end message), hands
// over this instead. The receiver must outlive it. Decorators that change a few calls derive
// from it and override those. One thread, as the receiver.
#pragma once

#include "progress/InfoProceso.h"

class TInfoProcesoPrestado : public IInfoProceso {
public:
    explicit TInfoProcesoPrestado(IInfoProceso& pDestino) : FDestino(pDestino) {}

    void Inicializar(std::int32_t pCantidad, bool pResetAll) override
    {
        FDestino.Inicializar(pCantidad, pResetAll);
    }
    void MensajeDelProceso(const QString& Value) override { FDestino.MensajeDelProceso(Value); }
    void UltimoError(const QString& Value) override { FDestino.UltimoError(Value); }
    void NombreItemActual(const QString& Value) override { FDestino.NombreItemActual(Value); }
    void NombreItemActual(const QString& Value, std::int32_t pInRegActu) override
    {
        FDestino.NombreItemActual(Value, pInRegActu);
    }
    void EmpleadoActual(long double pIdentificacion, const QString& pNombre) override
    {
        FDestino.EmpleadoActual(pIdentificacion, pNombre);
    }
    void EmpleadoActual(long double pIdentificacion, const QString& pNombre,
                        std::int32_t pInRegActu) override
    {
        FDestino.EmpleadoActual(pIdentificacion, pNombre, pInRegActu);
    }
    void ItemActualTerminado() override { FDestino.ItemActualTerminado(); }
    void EmpleadoActualTerminado() override { FDestino.EmpleadoActualTerminado(); }
    void EmpleadoActualTerminado(std::int32_t pInRegActu) override
    {
        FDestino.EmpleadoActualTerminado(pInRegActu);
    }
    void Finalizar() override { FDestino.Finalizar(); }
    bool ContinuarProceso() const override { return FDestino.ContinuarProceso(); }
    void SetContinuarProceso(bool Value) override { FDestino.SetContinuarProceso(Value); }

private:
    IInfoProceso& FDestino;
};
