// SPDX-License-Identifier: Apache-2.0
// TSesionesRed: the sessions of the network server. A login gets a token of 256 random bits
// (libsodium); every call presents it and is refused once the session has been idle longer than
// the idle limit. Tokens are looked up by a hash of theirs and then compared in constant time,
// so neither a map's order nor a compare tells a caller how much of a guess was right. A session
// holds its user's name and pool, never a password. Thread-safe.
#pragma once

#include "TrabajadorRed.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>

struct TSesionRed {
    QByteArray Token;
    QString Usuario;
    QString Alias;
    std::shared_ptr<TPoolUsuario> Pool;
    std::chrono::steady_clock::time_point UltimoUso;
};

class TSesionesRed {
public:
    explicit TSesionesRed(std::chrono::seconds inactividad);

    static constexpr int BytesToken = 32;
    QByteArray Crear(const QString& usuario, const QString& alias,
                     std::shared_ptr<TPoolUsuario> pool);
    // The session of the token, its idle time started again; null when unknown or expired
    // (an expired session is dropped).
    std::shared_ptr<const TSesionRed> Buscar(const QByteArray& token);
    // The pool that a user already has on an alias, if a live session holds one.
    std::shared_ptr<TPoolUsuario> PoolDe(const QString& usuario, const QString& alias);
    std::chrono::seconds Inactividad() const { return inactividad_; }

private:
    static QByteArray Clave(const QByteArray& token);
    void Purgar(std::chrono::steady_clock::time_point ahora);

    std::mutex mutex_;
    std::chrono::seconds inactividad_;
    QHash<QByteArray, std::shared_ptr<TSesionRed>> sesiones_;
};
