// SPDX-License-Identifier: Apache-2.0
// IInfoProceso: what a long process reports while it runs, so that the same loop can drive the
// process information window or a terminal progress bar. Calls come from one thread, in order:
//   Inicializar(count, true); optionally MensajeDelProceso(heading);
//   for each item, while ContinuarProceso() is true:
//     one announcement (NombreItemActual or EmpleadoActual), any number of UltimoError,
//     one completion (ItemActualTerminado or EmpleadoActualTerminado);
//   Finalizar().
// A process with several stages may call Inicializar(count, false) between stages: the item
// counter and bar start again; errors, times and the stop flag carry over. The receiver never
// stops the process itself: it only clears the flag that the loop reads before each item.
#pragma once

#include <QString>

#include <cstdint>

class IInfoProceso {
public:
    virtual ~IInfoProceso() = default;

    virtual void Inicializar(std::int32_t pCantidadDeRegistros, bool pResetAll) = 0;
    virtual void MensajeDelProceso(const QString& Value) = 0;
    // An empty text clears the shown error and leaves the count.
    virtual void UltimoError(const QString& Value) = 0;

    // Announcements: the counter moves up by one, or to pInRegActu.
    virtual void NombreItemActual(const QString& Value) = 0;
    virtual void NombreItemActual(const QString& Value, std::int32_t pInRegActu) = 0;
    virtual void EmpleadoActual(long double pIdentificacion, const QString& pNombre) = 0;
    virtual void EmpleadoActual(long double pIdentificacion, const QString& pNombre,
                                std::int32_t pInRegActu) = 0;

    // Completions: the progress moves up by one, or to pInRegActu.
    virtual void ItemActualTerminado() = 0;
    virtual void EmpleadoActualTerminado() = 0;
    virtual void EmpleadoActualTerminado(std::int32_t pInRegActu) = 0;

    virtual void Finalizar() = 0;

    // The stop flag: true while the process may go on.
    virtual bool ContinuarProceso() const = 0;
    virtual void SetContinuarProceso(bool Value) = 0;
};
