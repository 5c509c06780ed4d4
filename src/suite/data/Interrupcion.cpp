/*
 * Keeps the stop request in one atomic flag that any thread may set, poll or clear; relaxed order
 * is enough because no other data is published through it.
 */
#include "Interrupcion.h"

#include <atomic>

namespace {
std::atomic<bool> gSolicitada{false};
static_assert(std::atomic<bool>::is_always_lock_free, "Solicitar must be async-signal-safe");
}   // namespace

namespace Interrupcion {

const QString SMsgInterrumpida = QStringLiteral("Consulta interrumpida.");

void Solicitar() noexcept { gSolicitada.store(true, std::memory_order_relaxed); }
bool Solicitada() noexcept { return gSolicitada.load(std::memory_order_relaxed); }
void Reiniciar() noexcept { gSolicitada.store(false, std::memory_order_relaxed); }

}   // namespace Interrupcion
