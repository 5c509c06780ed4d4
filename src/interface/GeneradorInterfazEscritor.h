// TEscritorDiferido: builds and writes the interface's lines on a second thread while the
// generator's thread reads rows, checks them, looks names up and numbers them. The rows travel
// in batches whose slots are reused, so the texts keep their buffers from one batch to the next
// (no text per row is allocated). Lines come out in the order they were added. A write error is
// carried as its kind and message and raised on the adding thread at the next batch or at
// Terminar. The writer (and the line builder) belong to the second thread until Terminar has
// returned. One adding thread.
#pragma once

#include "ReglasInterfaz.h"
#include "platform/ErrorCapturado.h"
#include "platform/TextFileWriter.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct TLineaPendiente {
    interfaz::TFilaAgrupada Fila;
    QString Codigo;
    std::int32_t Numero = 0;
    interfaz::TNombresLinea Nombres;
    QString Valor;
};

class TEscritorDiferido {
public:
    TEscritorDiferido(TTextFileWriter& salida, std::int32_t codigoEmpresa,
                      const TFormatSettings& settings);
    ~TEscritorDiferido();  // waits for the lines added so far
    TEscritorDiferido(const TEscritorDiferido&) = delete;
    TEscritorDiferido& operator=(const TEscritorDiferido&) = delete;

    // The slot of the next line; its texts hold an earlier line's, to be overwritten.
    TLineaPendiente& Siguiente();
    // The slot given by Siguiente is complete; raises a write error of an earlier batch.
    void Agregar();
    // Writes every line added and stops the thread; raises a write error.
    void Terminar();

private:
    using TLote = std::vector<TLineaPendiente>;
    void Entregar();
    void Escribir();

    static constexpr std::size_t TamanoLote = 2048;
    static constexpr std::size_t LotesEnCola = 4;  // bounds what waits to be written

    TTextFileWriter& salida_;
    interfaz::TConstructorLinea constructor_;
    TLote actual_;
    std::size_t usados_ = 0;
    std::mutex mutex_;
    std::condition_variable cambio_;
    std::deque<std::pair<TLote, std::size_t>> pendientes_;  // batch and its lines used
    std::vector<TLote> libres_;
    bool fin_ = false;
    TErrorCapturado error_;  // under mutex_
    std::thread hilo_;
};
