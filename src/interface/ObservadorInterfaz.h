// SPDX-License-Identifier: Apache-2.0
// IObservadorInterfaz: what the generator tells a watcher of its run (the export history),
// besides the progress: each written line's digest of its grouped row, and the moment the
// finished file is about to replace the target and has replaced it. Digesto is called on the
// line pipeline's worker threads, several rows at once, while the row's block of the grouped
// query is shown, BytesEscritos on its writer thread; the rest on the generator's calling
// thread. An observer must not raise (its failures are its own to report), so it cannot change
// the run.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>

struct TResultadoInterfaz;

// What a watcher keeps of a grouped row: a SHA-256. It lives in the row's slot of the pipeline,
// so the numbering reads it with the slot and no allocation is made per row.
using TDigestoFila = std::array<char, 32>;

class IObservadorInterfaz {
public:
    virtual ~IObservadorInterfaz() = default;
    // What the watcher keeps of a grouped row (`registro` of the block shown) and its document
    // code, into `digesto`; false when it keeps nothing.
    virtual bool Digesto(int registro, const QString& codigo, TDigestoFila& digesto) const = 0;
    // A line was numbered: its document code and its row's Digesto (null where none was kept),
    // in the order the file holds the lines.
    virtual void Linea(const QString& codigo, const TDigestoFila* digesto) = 0;
    // On the line pipeline's writer thread: the bytes the file took, in order (a watcher that
    // hashes the file need not read it back).
    virtual void BytesEscritos(const QByteArray& bytes) { (void)bytes; }
    // The lines are complete and can be read from `parcial` (empty for a stream, which cannot
    // be read back); the file replaces `destino` next.
    virtual void Escrito(const QString& parcial, const QString& destino,
                         const TResultadoInterfaz& r) = 0;
    // `destino` now holds the new lines.
    virtual void Reemplazado(const QString& destino) = 0;
};
