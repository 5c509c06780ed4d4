// SPDX-License-Identifier: Apache-2.0
// ConsultaPartida: runs the interface's grouped movement query as several pieces by processing
// date on worker threads and merges them into exactly the rows, in exactly the order, that the
// single query returns on SQLite. Its GROUP BY sorts by the grouping columns with FEC_PROC the
// sixth, so no group spans two pieces and rows that tie on the five columns before it come from
// the earlier piece first. Neighbouring pieces share one bound, the millisecond before a day
// begins: each piece binds only its own two dates into the unchanged text, and a row stamped
// exactly at a shared bound comes from both pieces and is kept from the later one, so no row is
// lost or doubled whatever its time of day (the stored text is compared, and no other text of
// that instant sorts below the bound's).
// All pieces read one state of the database, the file the caller's connection opened: their
// connections (one per worker thread) are opened before any piece runs, without creating a
// file, and begin their read transactions while a guard connection holds the write lock.
// A stop (Interrupcion) ends every piece; an error of a piece is raised again on the caller's
// thread with its kind and message (the first in piece order).
// Ejecutar returns nothing where splitting gives no gain or cannot be made safe, and the caller
// runs the single query: a driver other than SQLite (PostgreSQL's GROUP BY order depends on its
// plan), a range of fewer than two pieces, a text or parameters other than the grouped query's,
// descriptors for fewer than two connections, a database whose file is no longer the one opened
// or whose write lock cannot be had (a read-only file, a writer past the busy timeout), or
// ZELMOR_AGRUPADO_UNICO=1 in the environment (the benchmark's reference run).
#pragma once

#include "platform/DateTime.h"
#include "suite/data/Params.h"
#include "suite/data/RecordSet.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

class TDirectDatabase;

namespace ConsultaPartida {

struct TTramo {
    TDateTime Desde = 0;  // both bounds inclusive, as the query's >= and <=
    TDateTime Hasta = 0;
};

// The shortest piece: a day, so a pay date, which holds several days' rows, runs without the
// days beside it (a connection costs about a millisecond).
inline constexpr int DiasPorTramo = 1;

// The pieces of [desde, hasta], at most maxTramos, meeting at a millisecond before midnight;
// fewer than two means: do not split.
QVector<TTramo> Tramos(TDateTime desde, TDateTime hasta, int maxTramos);

// Whether the text (its blanks and letter case aside) is the grouped movement query, with or
// without the company condition, and the parameters carry its two dates.
bool EsAgrupado(const QString& sql, const TParams& params);

// Merges the pieces' rows (pieces[i] from tramos[i]) in the single query's order: by the first
// `columnasOrden` columns, ties to the earlier piece; rows of a piece at its shared upper bound
// (column colFecha) are left to the next piece. Empties the pieces.
TRecordSet Mezclar(std::vector<TRecordSet>& pieces, const QVector<TTramo>& tramos, int colFecha,
                   int columnasOrden);

// Runs pieza for every piece on `hilos` threads (0: one per piece; fewer where the system
// refuses threads), passing the number of the thread, from 0, then calls antesDeMezclar (where
// given) and merges; raises a piece's error again. After an error no piece not yet started is
// started.
using TPieza = std::function<TRecordSet(const TTramo&, int hilo)>;
TRecordSet EjecutarTramos(const QVector<TTramo>& tramos, const TPieza& pieza, int colFecha,
                          int columnasOrden, int hilos = 0,
                          const std::function<void()>& antesDeMezclar = {});

// The grouped query on `db`'s database split as above; nothing when it is not worth it.
// Connects `db` first where it is not.
std::optional<TRecordSet> Ejecutar(TDirectDatabase& db, const QString& sql,
                                   const TParams& params);

}  // namespace ConsultaPartida
