// SPDX-License-Identifier: Apache-2.0
// TTuberiaLineas: turns the rows of a result into the lines of a text file on several threads,
// while everything that depends on the rows' order stays on the caller's thread. The rows go in
// blocks through three stages:
//   Leer       on the worker threads, several blocks at once: reads and checks one row into its
//              slot (slots are reused, so their texts keep their buffers);
//   Numerar    on the caller's thread, row by row in order: what needs the order or the database
//              (line numbers, totals, progress, name lookups); says whether the row gets a line,
//              is left out, or stops the run before it;
//   Construir  on the worker threads: the line of a numbered row, encoded, appended to the
//              block's bytes (`trabajador` picks the builder of that thread);
// and a writer thread of its own writes the blocks' bytes to the file, in order. Only a bounded
// number of blocks is in flight, so memory does not grow with the rows. An error raised by Leer
// is raised again when Numerar would reach that row; an error of Numerar ends the run once the
// lines of the rows before it reached the file; an error of the writing ends it at once (the
// writer has given the file up); an error while a block is built leaves that block's lines out.
// Ejecutar raises the error (its kind kept) on the caller's thread; a row's error wins over a
// writing error it caused.
// The writer belongs to the writer thread until Ejecutar returns.
#pragma once

#include "ObservadorInterfaz.h"
#include "ReglasInterfaz.h"
#include "platform/TextFileWriter.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct TLineaPendiente;
using TSlots = std::vector<TLineaPendiente>;

struct TLineaPendiente {
    int Registro = 0;                  // the row of the result
    interfaz::TFilaAgrupada Fila;      // every text when Completa; else those the checks read
    bool Completa = false;
    interfaz::TFilaBytes Bytes;        // the written texts' bytes when not Completa
    QByteArray BytesCcos;              // what Bytes.COD_CCOS views
    QString Codigo;
    std::uint64_t ClaveCodigo = 0;     // interfaz::ClaveCodigo(Codigo)
    TDigestoFila Digesto{};            // what the run's watcher keeps of the row, when ConDigesto
    bool ConDigesto = false;
    bool Debito = false;               // NAT_TRAN "D"
    QString Omision;                   // why the row is left out; empty when it is written
    std::int32_t Numero = 0;
    interfaz::TNombresVista Nombres;   // the run's names, set by the numbering
    interfaz::TNombresBytes NombresBytes;   // their bytes, when NombresEnBytes
    bool NombresEnBytes = false;
    QString Valor;
    interfaz::TLimpieza Limpieza;      // what cleaning the row's values found
    std::int16_t CodConc = 0, CodIpro = 0, CodCcos = 0, CodTnom = 0;
};

class TTuberiaLineas {
public:
    enum class TDestino { Linea, Omitida, Detener };
    struct TEtapas {
        std::function<void(int fila, TLineaPendiente& l)> Leer;
        std::function<TDestino(TLineaPendiente& l)> Numerar;
        std::function<void(TLineaPendiente& l, int trabajador, QByteArray& bytes)> Construir;
        // Optional, on the writer thread: each block's bytes once the file took them, in order.
        std::function<void(const QByteArray& bytes)> Escrito;
    };

    // trabajadores: worker threads, at least one; 0 picks them from the processors.
    explicit TTuberiaLineas(TTextFileWriter& salida, int trabajadores = 0);
    ~TTuberiaLineas();

    int Trabajadores() const { return trabajadores_; }

    // Runs rows 0 .. filas-1 through the stages; returns how many rows Numerar handled (fewer
    // than filas when it stopped the run). A pipeline may run several times (a result's blocks
    // one after another): its slots are kept from one run to the next.
    int Ejecutar(int filas, const TEtapas& etapas);

    static constexpr int FilasPorBloque = 512;

private:
    TTextFileWriter& salida_;
    int trabajadores_;
    std::vector<TSlots> reserva_;
};
