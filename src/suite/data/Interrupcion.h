// SPDX-License-Identifier: Apache-2.0
// Interrupcion: a process-wide request to stop the statements that are running now. A signal
// handler (Ctrl-C) or another thread (a stop button while a worker runs the query) calls
// Solicitar(); the statement runners poll Solicitada() while the engine works (SQLite's progress
// handler; a cancel request on PostgreSQL; other engines see it when the statement returns) and end
// the statement with EAbort. Solicitar() only stores to a lock-free atomic, so it is
// async-signal-safe. The request stays until Reiniciar(), which the code that starts a new piece of
// work calls first.
#pragma once

#include "suite/session/Export.h"

#include <QString>

#include <atomic>

namespace Interrupcion {

// The message of the EAbort that ends an interrupted statement.
ZSUITE_EXPORT extern const QString SMsgInterrumpida;   // "Consulta interrumpida."

ZSUITE_EXPORT void Solicitar() noexcept;
ZSUITE_EXPORT bool Solicitada() noexcept;
ZSUITE_EXPORT void Reiniciar() noexcept;

// A stop of one piece of work among several in the process (a network server's calls): while a
// thread holds a TAmbito, Solicitada() on it also answers `bandera`. Threads that run a part of
// the same work (a watcher, the pieces of a split query) take BanderaHilo() with them.
class ZSUITE_EXPORT TAmbito {
public:
    explicit TAmbito(const std::atomic<bool>* bandera) noexcept;
    ~TAmbito();
    TAmbito(const TAmbito&) = delete;
    TAmbito& operator=(const TAmbito&) = delete;

private:
    const std::atomic<bool>* anterior_;
};
ZSUITE_EXPORT const std::atomic<bool>* BanderaHilo() noexcept;
// The process-wide request, or the given work's own.
ZSUITE_EXPORT bool Solicitada(const std::atomic<bool>* bandera) noexcept;

}   // namespace Interrupcion
