// SPDX-License-Identifier: Apache-2.0
// TTrabajadorRed: one thread that owns one server object on its own database connection (Qt
// Sql connections keep to the thread that made them) and runs the calls given to it, one at a
// time. While a call runs, the caller's predicate is asked every 50 ms whether to stop it (the
// client cancelled or went away, the statement's time is up, the server is stopping); a stop
// ends the statement on the database (Interrupcion's stop of this thread only) and the call
// raises EAbort. Errors of the call are raised again on the caller's thread.
//
// TPoolUsuario: the workers of one user on one alias, at most `maximo` at once; a worker is
// lent to one call and comes back when the call's statement is done. Thread-safe.
#pragma once

#include "appserver/LocalAppServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TTrabajadorRed {
public:
    using TCrear = std::function<std::unique_ptr<TLocalAppServer>()>;
    // Opens the server object on the worker's thread; raises what the opening raised.
    explicit TTrabajadorRed(const TCrear& crear);
    ~TTrabajadorRed();
    TTrabajadorRed(const TTrabajadorRed&) = delete;
    TTrabajadorRed& operator=(const TTrabajadorRed&) = delete;

    void Ejecutar(const std::function<void(TLocalAppServer&)>& llamada,
                  const std::function<bool()>& detener);

private:
    void Bucle();

    std::mutex mutex_;
    std::condition_variable cambio_;
    std::function<void()> tarea_;
    bool hecha_ = false;
    bool fin_ = false;
    std::exception_ptr error_;
    std::atomic<bool> detenida_{false};
    std::unique_ptr<TLocalAppServer> servidor_;
    std::thread hilo_;
};

class TPoolUsuario {
public:
    TPoolUsuario(int maximo, TTrabajadorRed::TCrear crear);
    // A worker opened at login (with the user's password, which the pool never holds).
    void Agregar(std::unique_ptr<TTrabajadorRed> trabajador);
    int Cantidad();

    // Runs the call on a free worker, waiting up to `espera` for one; false when none was free
    // in that time. A pool without a way to open workers lends only those it was given.
    bool Ejecutar(std::chrono::milliseconds espera,
                  const std::function<void(TLocalAppServer&)>& llamada,
                  const std::function<bool()>& detener);

private:
    std::mutex mutex_;
    std::condition_variable libre_;
    int maximo_;
    TTrabajadorRed::TCrear crear_;
    std::vector<std::unique_ptr<TTrabajadorRed>> libres_;
    int total_ = 0;
};
