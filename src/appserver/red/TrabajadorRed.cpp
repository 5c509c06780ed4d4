// SPDX-License-Identifier: Apache-2.0
#include "TrabajadorRed.h"

#include "platform/Exceptions.h"
#include "suite/data/Interrupcion.h"

#include <future>

// Runs database calls on threads that each own a server object, and lends those threads to callers
// from a bounded pool. TPoolUsuario::Ejecutar takes or opens a worker; TTrabajadorRed::Ejecutar
// leaves the call in tarea_, Bucle runs it on the worker's thread, and hecha_ and error_ carry the
// outcome back under the same mutex.
TTrabajadorRed::TTrabajadorRed(const TCrear& crear)
{
    std::promise<void> abierto;
    std::future<void> listo = abierto.get_future();
    hilo_ = std::thread([this, &crear, &abierto] {
        try {
            servidor_ = crear();
            abierto.set_value();
        } catch (...) {
            abierto.set_exception(std::current_exception());
            return;
        }
        Bucle();
    });
    try {
        listo.get();
    } catch (...) {
        // The thread must be joined before the exception leaves: destroying a joinable std::thread
        // ends the program.
        hilo_.join();
        throw;
    }
}

TTrabajadorRed::~TTrabajadorRed()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // fin_ is looked at between tasks, so a running call ends before the thread does.
        fin_ = true;
    }
    cambio_.notify_all();
    if (hilo_.joinable())
        hilo_.join();
}

void TTrabajadorRed::Bucle()
{
    const Interrupcion::TAmbito ambito(&detenida_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        cambio_.wait(lock, [this] { return fin_ || tarea_; });
        if (fin_)
            break;
        std::function<void()> tarea = std::move(tarea_);
        // A moved-from std::function has no defined content; without this reset the wait could see
        // the same task again.
        tarea_ = nullptr;
        // Released during the call so that Ejecutar can wake every 50 ms and ask detener.
        lock.unlock();
        try {
            tarea();
        } catch (...) {
            lock.lock();
            error_ = std::current_exception();
            hecha_ = true;
            cambio_.notify_all();
            continue;
        }
        lock.lock();
        hecha_ = true;
        cambio_.notify_all();
    }
    // The connection closes on the thread that opened it.
    lock.unlock();
    servidor_.reset();
}

void TTrabajadorRed::Ejecutar(const std::function<void(TLocalAppServer&)>& llamada,
                              const std::function<bool()>& detener)
{
    // The fields hold one call at a time; the pool ensures this by lending a worker to one caller.
    std::unique_lock<std::mutex> lock(mutex_);
    detenida_ = false;
    hecha_ = false;
    error_ = nullptr;
    tarea_ = [this, &llamada] { llamada(*servidor_); };
    cambio_.notify_all();
    // A call of 120 ms is asked about near 50 and 100 ms. After a stop is set, the wait goes on
    // until the worker reports the end.
    while (!cambio_.wait_for(lock, std::chrono::milliseconds(50), [this] { return hecha_; }))
        if (!detenida_ && detener())
            detenida_ = true;
    const bool detenida = detenida_.exchange(false);
    std::exception_ptr error = std::exchange(error_, nullptr);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
    // A stop that came as the statement ended still counts: its client is not waiting.
    if (detenida)
        throw EAbort(Interrupcion::SMsgInterrumpida);
}

// A maximum of 0 or less becomes 1.
TPoolUsuario::TPoolUsuario(int maximo, TTrabajadorRed::TCrear crear)
    : maximo_(std::max(1, maximo)), crear_(std::move(crear))
{
}

void TPoolUsuario::Agregar(std::unique_ptr<TTrabajadorRed> trabajador)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // When the pool is full the worker is not kept, and its destruction joins its thread.
        if (total_ >= maximo_)
            return;
        libres_.push_back(std::move(trabajador));
        ++total_;
    }
    libre_.notify_one();
}

int TPoolUsuario::Cantidad()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Counts idle, lent and opening workers alike.
    return total_;
}

bool TPoolUsuario::Ejecutar(std::chrono::milliseconds espera,
                            const std::function<void(TLocalAppServer&)>& llamada,
                            const std::function<bool()>& detener)
{
    std::unique_ptr<TTrabajadorRed> trabajador;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // `espera` limits this wait alone, not the opening or the call. With a maximum of 4, three
        // lent and none idle, a caller opens the fourth; the next one waits.
        const bool hay = libre_.wait_for(lock, espera, [this] {
            return !libres_.empty() || (crear_ && total_ < maximo_);
        });
        if (!hay)
            return false;
        if (!libres_.empty()) {
            trabajador = std::move(libres_.back());
            libres_.pop_back();
        } else {
            ++total_;   // the place is taken while the connection opens, outside the lock
        }
    }
    if (!trabajador) {
        try {
            trabajador = std::make_unique<TTrabajadorRed>(crear_);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Gives the reserved place back and wakes a waiter, who may try to open in turn.
            --total_;
            libre_.notify_one();
            throw;
        }
    }
    // total_ stays as it is, since a lent worker was still counted.
    const auto devolver = [&] {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            libres_.push_back(std::move(trabajador));
        }
        libre_.notify_one();
    };
    try {
        trabajador->Ejecutar(llamada, detener);
    } catch (...) {
        devolver();
        throw;
    }
    devolver();
    return true;
}
