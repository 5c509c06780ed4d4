// SPDX-License-Identifier: Apache-2.0
// IObservadorInterfaz: what the generator tells a watcher of its run (the export history),
// besides the progress: each written line's grouped row, and the moment the finished file is
// about to replace the target and has replaced it. Called on the generator's calling thread;
// an observer must not raise (its failures are its own to report), so it cannot change the run.
#pragma once

#include <QString>

struct TResultadoInterfaz;

class IObservadorInterfaz {
public:
    virtual ~IObservadorInterfaz() = default;
    // A line was numbered: its row of the grouped query (still open) and its document code, in
    // the order the file holds the lines.
    virtual void Linea(int registro, const QString& codigo) = 0;
    // The lines are complete and can be read from `parcial` (empty for a stream, which cannot
    // be read back); the file replaces `destino` next.
    virtual void Escrito(const QString& parcial, const QString& destino,
                         const TResultadoInterfaz& r) = 0;
    // `destino` now holds the new lines.
    virtual void Reemplazado(const QString& destino) = 0;
};
