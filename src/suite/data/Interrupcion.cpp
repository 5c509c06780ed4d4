// SPDX-License-Identifier: Apache-2.0
#include "Interrupcion.h"

#include <atomic>

namespace {
// Answers whether running work should stop, from one flag for the process and a per-thread pointer
// to the flag of that thread's own work. Solicitar and Reiniciar change the process flag only.
std::atomic<bool> gSolicitada{false};
static_assert(std::atomic<bool>::is_always_lock_free, "Solicitar must be async-signal-safe");
thread_local const std::atomic<bool>* tBandera = nullptr;
}   // namespace

namespace Interrupcion {

const QString SMsgInterrumpida = QStringLiteral("Consulta interrumpida.");

void Solicitar() noexcept { gSolicitada.store(true, std::memory_order_relaxed); }
bool Solicitada() noexcept { return Solicitada(tBandera); }
bool Solicitada(const std::atomic<bool>* bandera) noexcept
{
    // Relaxed order is enough because the flags publish no other data.
    return gSolicitada.load(std::memory_order_relaxed) ||
           (bandera && bandera->load(std::memory_order_relaxed));
}
void Reiniciar() noexcept { gSolicitada.store(false, std::memory_order_relaxed); }

TAmbito::TAmbito(const std::atomic<bool>* bandera) noexcept : anterior_(tBandera)
{
    tBandera = bandera;
}

// Restoring the earlier pointer lets scopes nest, provided they end in reverse order on their own
// thread.
TAmbito::~TAmbito() { tBandera = anterior_; }

const std::atomic<bool>* BanderaHilo() noexcept { return tBandera; }

}   // namespace Interrupcion
