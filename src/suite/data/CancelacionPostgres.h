// SPDX-License-Identifier: Apache-2.0
// TVigilanteCancelacion: lets Interrupcion end a statement that a PostgreSQL server is running.
// While a statement runs (between Empezar and Terminar) a watcher thread looks at
// Interrupcion::Solicitada() (with the starting thread's own stop) every 50 ms and, once per
// statement, sends the server a cancel request for the connection (libpq's PQcancel, which is
// safe from another thread); the server then ends the statement with an error that the runner
// turns into EAbort. Built from the QPSQL driver's handle; owns the cancel object and its
// thread. Empezar/Terminar from one thread.
#pragma once

#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class TVigilanteCancelacion {
public:
    // Null when the handle is not a PostgreSQL connection.
    static std::unique_ptr<TVigilanteCancelacion> Para(const QVariant& driverHandle);
    ~TVigilanteCancelacion();

    void Empezar();
    void Terminar();

private:
    explicit TVigilanteCancelacion(void* cancel);
    void Vigilar();

    void* cancel_;  // PGcancel*
    std::mutex mutex_;
    std::condition_variable cambio_;
    bool enCurso_ = false;
    bool fin_ = false;
    std::uint64_t sentencia_ = 0;  // counts the statements started
    const std::atomic<bool>* bandera_ = nullptr;  // the running statement's own stop
    bool banderaAlEmpezar_ = false;               // ... already set when it started
    std::thread hilo_;
};

// Runs Empezar on construction and Terminar on destruction; a null watcher does nothing.
class TSentenciaVigilada {
public:
    explicit TSentenciaVigilada(TVigilanteCancelacion* v) : v_(v)
    {
        if (v_) v_->Empezar();
    }
    ~TSentenciaVigilada()
    {
        if (v_) v_->Terminar();
    }
    TSentenciaVigilada(const TSentenciaVigilada&) = delete;
    TSentenciaVigilada& operator=(const TSentenciaVigilada&) = delete;

private:
    TVigilanteCancelacion* v_;
};
