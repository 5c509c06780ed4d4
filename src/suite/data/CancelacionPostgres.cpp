// SPDX-License-Identifier: Apache-2.0
#include "CancelacionPostgres.h"

#include "DirectTransaction.h"
#include "Interrupcion.h"

#include <libpq-fe.h>

#include <chrono>

std::unique_ptr<TVigilanteCancelacion> TVigilanteCancelacion::Para(const QVariant& driverHandle)
{
    PGconn* conexion = ConexionPostgres(driverHandle);
    PGcancel* cancel = conexion ? PQgetCancel(conexion) : nullptr;
    if (!cancel) return nullptr;
    return std::unique_ptr<TVigilanteCancelacion>(new TVigilanteCancelacion(cancel));
}

TVigilanteCancelacion::TVigilanteCancelacion(void* cancel)
    : cancel_(cancel), hilo_([this] { Vigilar(); })
{
}

TVigilanteCancelacion::~TVigilanteCancelacion()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        fin_ = true;
    }
    cambio_.notify_all();
    hilo_.join();
    PQfreeCancel(static_cast<PGcancel*>(cancel_));
}

void TVigilanteCancelacion::Empezar()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        enCurso_ = true;
        ++sentencia_;
        bandera_ = Interrupcion::BanderaHilo();
        // A statement that starts after its work was stopped is that work's clean-up (a
        // ROLLBACK): a cancel sent now would land on whatever the connection runs next.
        banderaAlEmpezar_ = bandera_ && bandera_->load();
    }
    cambio_.notify_all();
}

void TVigilanteCancelacion::Terminar()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    enCurso_ = false;
}

void TVigilanteCancelacion::Vigilar()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!fin_) {
        cambio_.wait(lock, [this] { return fin_ || enCurso_; });
        std::uint64_t cancelada = 0;  // the statement a request went to, once each
        while (!fin_ && enCurso_) {
            // On this thread Solicitada() is the process-wide request only.
            const bool propia = !banderaAlEmpezar_ && Interrupcion::Solicitada(bandera_);
            if (cancelada != sentencia_ && (Interrupcion::Solicitada() || propia)) {
                cancelada = sentencia_;
                // The request is a connection of its own, which a server out of reach holds for
                // the whole connect time: the statement's thread must not wait on the lock then.
                // The destructor joins this thread before it frees the request.
                lock.unlock();
                char error[256];
                PQcancel(static_cast<PGcancel*>(cancel_), error, int(sizeof error));
                lock.lock();
                continue;
            }
            cambio_.wait_for(lock, std::chrono::milliseconds(50));
        }
    }
}
