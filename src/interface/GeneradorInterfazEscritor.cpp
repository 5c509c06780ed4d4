/*
 * Passes lines in batches from the adding thread to a writing thread. Siguiente and Agregar fill
 * actual_, which only the adding thread touches, and Entregar moves it into pendientes_ under
 * mutex_. Escribir takes it out, writes it unlocked and gives its buffers back through libres_.
 * The one condition variable, cambio_, signals room, work, the end and an error.
 */
#include "GeneradorInterfazEscritor.h"

// hilo_ is declared last in the class, so the members Escribir uses exist before the thread
// starts.
TEscritorDiferido::TEscritorDiferido(TTextFileWriter& salida, std::int32_t codigoEmpresa,
                                     const TFormatSettings& settings)
    : salida_(salida),
      constructor_(codigoEmpresa, settings),
      actual_(TamanoLote),
      hilo_([this] { Escribir(); })
{
}

TEscritorDiferido::~TEscritorDiferido()
{
    if (hilo_.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            fin_ = true;
        }
        cambio_.notify_all();
        hilo_.join();
    }
}

TLineaPendiente& TEscritorDiferido::Siguiente() { return actual_[usados_]; }

void TEscritorDiferido::Agregar()
{
    if (++usados_ == actual_.size()) Entregar();
}

void TEscritorDiferido::Entregar()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits while four batches are queued, so a slow disk holds the adding thread back instead of
    // letting memory grow.
    cambio_.wait(lock, [this] { return pendientes_.size() < LotesEnCola || error_.Hay(); });
    if (error_.Hay()) error_.Relanzar();
    pendientes_.emplace_back(std::move(actual_), usados_);
    if (libres_.empty()) {
        actual_ = TLote(TamanoLote);
    } else {
        actual_ = std::move(libres_.back());
        libres_.pop_back();
    }
    usados_ = 0;
    lock.unlock();
    cambio_.notify_all();
}

void TEscritorDiferido::Terminar()
{
    if (usados_ > 0) Entregar();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        fin_ = true;
    }
    cambio_.notify_all();
    hilo_.join();
    // The thread has ended, so error_ can be read without the lock.
    error_.Relanzar();
}

void TEscritorDiferido::Escribir()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        cambio_.wait(lock, [this] { return !pendientes_.empty() || fin_; });
        // fin_ ends the thread only once the queue is empty, so batches handed over earlier are
        // still written.
        if (pendientes_.empty()) return;
        auto [lote, usados] = std::move(pendientes_.front());
        pendientes_.pop_front();
        lock.unlock();
        cambio_.notify_all();
        TErrorCapturado fallo;
        try {
            for (std::size_t i = 0; i < usados; ++i) {
                const TLineaPendiente& l = lote[i];
                salida_.WriteLine(
                    constructor_.Linea(l.Fila, l.Codigo, l.Numero, l.Nombres, l.Valor));
            }
        } catch (...) {
            fallo.Capturar();
        }
        lock.lock();
        if (fallo.Hay()) {
            // Nothing after a failed line is written: the batches waiting are dropped.
            error_ = fallo;
            pendientes_.clear();
            cambio_.notify_all();
            return;
        }
        libres_.push_back(std::move(lote));
    }
}
