// SPDX-License-Identifier: Apache-2.0
#include "TuberiaLineas.h"

#include "platform/ErrorCapturado.h"
#include "platform/Paralelo.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

enum class TEstado { Libre, PorLeer, Leyendo, Leido, PorConstruir, Construyendo, Construido };

struct TBloque {
    int Numero = -1;            // which block of the rows
    int Desde = 0, Filas = 0;   // rows [Desde, Desde + Filas)
    TEstado Estado = TEstado::Libre;
    std::vector<TLineaPendiente> Slots;
    int Leidas = 0;             // rows read; a failed row is the one at Leidas
    TErrorCapturado FalloLectura;
    std::vector<char> ConLinea; // per row, from Numerar
    int Numeradas = 0;
    QByteArray Bytes;
    qint64 Lineas = 0;
    TErrorCapturado FalloConstruccion;
};

// The state of one run, shared by the caller's thread, the workers and the writer; everything
// but a block being worked on (Leyendo, Construyendo, or owned by the stage it is in) is under
// mutex_.
class TCorrida {
public:
    TCorrida(TTextFileWriter& salida, int filas, int trabajadores,
             const TTuberiaLineas::TEtapas& etapas, std::vector<TSlots>& reserva)
        : salida_(salida), etapas_(etapas), filas_(filas),
          bloques_((filas + TTuberiaLineas::FilasPorBloque - 1) / TTuberiaLineas::FilasPorBloque),
          anillo_(static_cast<size_t>(std::min(bloques_, trabajadores + 3))), reserva_(reserva)
    {
        for (int b = 0; b < static_cast<int>(anillo_.size()); ++b) {
            if (size_t(b) < reserva_.size()) anillo_[size_t(b)].Slots = std::move(reserva_[size_t(b)]);
            Asignar(anillo_[static_cast<size_t>(b)], b);
        }
        escritor_ = std::thread([this] { Escribir(); });
        try {
            for (int t = 0; t < trabajadores; ++t)
                hilos_.emplace_back([this, t] { Trabajar(t); });
        } catch (const std::system_error&) {
            // A process limit on threads: the run goes on with the workers that started.
            if (hilos_.empty()) {
                Abandonar();
                throw;
            }
        }
    }

    ~TCorrida()
    {
        Parar(bloques_ - 1);
        // The slots keep their texts' buffers for the next run of the same pipeline.
        reserva_.resize(std::max(reserva_.size(), anillo_.size()));
        for (size_t b = 0; b < anillo_.size(); ++b) reserva_[b] = std::move(anillo_[b].Slots);
    }

    // No worker could start: the writer leaves without a block, so the exception can go on.
    void Abandonar()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            abandonada_ = true;
            cambio_.notify_all();
        }
        escritor_.join();
    }

    int Numerar();

private:
    TBloque& Bloque(int b) { return anillo_[static_cast<size_t>(b) % anillo_.size()]; }
    void Asignar(TBloque& k, int b);
    void Leer(TBloque& k);
    void Construir(TBloque& k, int trabajador);
    void Trabajar(int trabajador);
    void Escribir();
    // Writes up to block `ultimo` (the others are dropped) and ends every thread.
    void Parar(int ultimo);
    void Entregar(TBloque& k, int numeradas);

    TTextFileWriter& salida_;
    const TTuberiaLineas::TEtapas& etapas_;
    const int filas_;
    const int bloques_;
    std::vector<TBloque> anillo_;
    std::vector<TSlots>& reserva_;
    std::mutex mutex_;
    std::condition_variable cambio_;
    int ultimo_ = -1;           // the last block to write, once known; -1 while not
    bool fin_ = false;          // the workers may end
    bool abandonada_ = false;   // the run never started: the writer ends at once
    TErrorCapturado falloEscritura_;
    std::thread escritor_;
    std::vector<std::thread> hilos_;
};

void TCorrida::Asignar(TBloque& k, int b)
{
    k.Numero = b;
    k.Desde = b * TTuberiaLineas::FilasPorBloque;
    k.Filas = std::min(TTuberiaLineas::FilasPorBloque, filas_ - k.Desde);
    if (k.Slots.size() < static_cast<size_t>(k.Filas)) k.Slots.resize(static_cast<size_t>(k.Filas));
    k.ConLinea.assign(static_cast<size_t>(k.Filas), 0);
    k.Estado = TEstado::PorLeer;
}

void TCorrida::Leer(TBloque& k)
{
    k.Leidas = 0;
    k.FalloLectura = {};
    try {
        for (; k.Leidas < k.Filas; ++k.Leidas)
            etapas_.Leer(k.Desde + k.Leidas, k.Slots[static_cast<size_t>(k.Leidas)]);
    } catch (...) {
        k.FalloLectura.Capturar();
    }
}

void TCorrida::Construir(TBloque& k, int trabajador)
{
    k.Bytes.truncate(0);
    k.Lineas = 0;
    k.FalloConstruccion = {};
    try {
        for (int i = 0; i < k.Numeradas; ++i)
            if (k.ConLinea[static_cast<size_t>(i)]) {
                etapas_.Construir(k.Slots[static_cast<size_t>(i)], trabajador, k.Bytes);
                ++k.Lineas;
            }
    } catch (...) {
        k.FalloConstruccion.Capturar();
    }
}

void TCorrida::Trabajar(int trabajador)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Blocks to build come first: they free room for the next reads. Reads stop once the
        // last block to write is known.
        TBloque* tarea = nullptr;
        for (TEstado buscado : {TEstado::PorConstruir, TEstado::PorLeer}) {
            for (TBloque& k : anillo_)
                if (k.Estado == buscado && (buscado == TEstado::PorConstruir || ultimo_ < 0)
                    && (!tarea || k.Numero < tarea->Numero))
                    tarea = &k;
            if (tarea) break;
        }
        if (!tarea) {
            if (fin_) return;
            cambio_.wait(lock);
            continue;
        }
        const bool construir = tarea->Estado == TEstado::PorConstruir;
        tarea->Estado = construir ? TEstado::Construyendo : TEstado::Leyendo;
        lock.unlock();
        construir ? Construir(*tarea, trabajador) : Leer(*tarea);
        lock.lock();
        tarea->Estado = construir ? TEstado::Construido : TEstado::Leido;
        cambio_.notify_all();
    }
}

void TCorrida::Escribir()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (int b = 0; b < bloques_; ++b) {
        TBloque& k = Bloque(b);
        const auto terminada = [&] { return abandonada_ || (ultimo_ >= 0 && b > ultimo_); };
        cambio_.wait(lock, [&] {
            return terminada() || (k.Numero == b && k.Estado == TEstado::Construido);
        });
        if (terminada()) return;
        lock.unlock();
        TErrorCapturado fallo = k.FalloConstruccion;
        if (!fallo.Hay()) {
            try {
                salida_.WriteEncoded(k.Bytes, k.Lineas);
                if (etapas_.Escrito) etapas_.Escrito(k.Bytes);
            } catch (...) {
                fallo.Capturar();
            }
        }
        lock.lock();
        if (fallo.Hay()) {
            // Nothing after a failed block is written.
            falloEscritura_ = fallo;
            cambio_.notify_all();
            return;
        }
        k.Estado = TEstado::Libre;
        if (b + static_cast<int>(anillo_.size()) < bloques_)
            Asignar(k, b + static_cast<int>(anillo_.size()));
        cambio_.notify_all();
    }
}

void TCorrida::Entregar(TBloque& k, int numeradas)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    k.Numeradas = numeradas;
    k.Estado = TEstado::PorConstruir;
    cambio_.notify_all();
}

void TCorrida::Parar(int ultimo)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (ultimo_ < 0) ultimo_ = std::max(ultimo, 0);
        cambio_.notify_all();
    }
    if (escritor_.joinable()) escritor_.join();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        fin_ = true;
        cambio_.notify_all();
    }
    for (std::thread& h : hilos_)
        if (h.joinable()) h.join();
}

int TCorrida::Numerar()
{
    int numeradas = 0;
    for (int b = 0; b < bloques_; ++b) {
        TBloque& k = Bloque(b);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cambio_.wait(lock, [&] {
                return falloEscritura_.Hay() || (k.Numero == b && k.Estado == TEstado::Leido);
            });
            if (falloEscritura_.Hay()) {
                lock.unlock();
                Parar(b - 1);
                falloEscritura_.Relanzar();
            }
        }
        // Once handed on, the block belongs to the builders and the writer, who give its slot
        // to a later block as soon as it is written: its size is read here, before.
        const int filas = k.Filas;
        int i = 0;
        try {
            for (; i < filas; ++i) {
                if (i == k.Leidas) k.FalloLectura.Relanzar();
                const TTuberiaLineas::TDestino d = etapas_.Numerar(k.Slots[static_cast<size_t>(i)]);
                if (d == TTuberiaLineas::TDestino::Detener) break;
                k.ConLinea[static_cast<size_t>(i)] = d == TTuberiaLineas::TDestino::Linea;
            }
        } catch (...) {
            // The rows before this one still get their lines.
            Entregar(k, i);
            Parar(b);
            throw;
        }
        Entregar(k, i);
        numeradas += i;
        if (i < filas) {
            Parar(b);
            break;
        }
    }
    Parar(bloques_ - 1);
    const std::lock_guard<std::mutex> lock(mutex_);
    falloEscritura_.Relanzar();
    return numeradas;
}

}  // namespace

TTuberiaLineas::TTuberiaLineas(TTextFileWriter& salida, int trabajadores)
    : salida_(salida),
      trabajadores_(trabajadores > 0 ? trabajadores
                                     : std::max(HilosDisponibles(18) - 2, 1))
{
}

TTuberiaLineas::~TTuberiaLineas()
{
    // The slots hold some hundred thousand texts: freed on several threads, the run's end does
    // not wait for them one by one.
    const int partes = std::min(int(reserva_.size()), trabajadores_);
    if (partes < 2) return;
    EnParalelo(partes, [this, partes](int p) {
        for (size_t b = size_t(p); b < reserva_.size(); b += size_t(partes)) TSlots().swap(reserva_[b]);
    });
}

int TTuberiaLineas::Ejecutar(int filas, const TEtapas& etapas)
{
    if (filas <= 0) return 0;
    TCorrida corrida(salida_, filas, trabajadores_, etapas, reserva_);
    return corrida.Numerar();
}
