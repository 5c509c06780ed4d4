// SPDX-License-Identifier: Apache-2.0
#include "SesionesRed.h"

#include <sodium.h>

// Keeps login sessions in a hash map keyed by the hash of each token. Crear adds an entry, Buscar
// checks a token and restarts its idle time, and PoolDe lets another login of the same user and
// alias share a pool. One mutex guards the map and the UltimoUso of its sessions.
TSesionesRed::TSesionesRed(std::chrono::seconds inactividad) : inactividad_(inactividad)
{
    if (sodium_init() < 0)
        throw std::runtime_error("sodium_init");
}

QByteArray TSesionesRed::Clave(const QByteArray& token)
{
    QByteArray clave(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(clave.data()), size_t(clave.size()),
                       reinterpret_cast<const unsigned char*>(token.constData()),
                       size_t(token.size()), nullptr, 0);
    return clave;
}

QByteArray TSesionesRed::Crear(const QString& usuario, const QString& alias,
                               std::shared_ptr<TPoolUsuario> pool)
{
    QByteArray token(BytesToken, Qt::Uninitialized);
    randombytes_buf(token.data(), size_t(token.size()));
    auto s = std::make_shared<TSesionRed>(
        TSesionRed{token, usuario, alias, std::move(pool), std::chrono::steady_clock::now()});
    const std::lock_guard<std::mutex> lock(mutex_);
    // Idle sessions are swept at each new login and in PoolDe, so abandoned ones do not pile up.
    Purgar(s->UltimoUso);
    sesiones_.insert(Clave(token), std::move(s));
    return token;
}

std::shared_ptr<const TSesionRed> TSesionesRed::Buscar(const QByteArray& token)
{
    // The length is checked first because the compare below reads BytesToken bytes from the token.
    if (token.size() != BytesToken)
        return nullptr;
    const QByteArray clave = Clave(token);
    const auto ahora = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = sesiones_.find(clave);
    if (it == sesiones_.end() ||
        sodium_memcmp(it.value()->Token.constData(), token.constData(), BytesToken) != 0)
        return nullptr;
    // A session idle for exactly the limit still passes.
    if (ahora - it.value()->UltimoUso > inactividad_) {
        sesiones_.erase(it);
        return nullptr;
    }
    it.value()->UltimoUso = ahora;
    return it.value();
}

// Does not touch UltimoUso, so asking for a pool keeps no session alive.
std::shared_ptr<TPoolUsuario> TSesionesRed::PoolDe(const QString& usuario, const QString& alias)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Purgar(std::chrono::steady_clock::now());
    for (const auto& s : std::as_const(sesiones_))
        if (s->Usuario.compare(usuario, Qt::CaseInsensitive) == 0 &&
            s->Alias.compare(alias, Qt::CaseInsensitive) == 0)
            return s->Pool;
    return nullptr;
}

// The caller must hold mutex_.
void TSesionesRed::Purgar(std::chrono::steady_clock::time_point ahora)
{
    for (auto it = sesiones_.begin(); it != sesiones_.end();)
        it = ahora - it.value()->UltimoUso > inactividad_ ? sesiones_.erase(it) : std::next(it);
}
