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
#include "suite/data/CursorFilas.h"
#include "suite/data/Params.h"
#include "suite/data/RecordSet.h"
#include "suite/data/StatementRunner.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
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

// Rows a piece keeps in the deposit at a time, and rows of each block a cursor hands out: some
// hundred kilobytes and a few megabytes.
inline constexpr int FilasPorBloqueGuardado = 1024;
inline constexpr int FilasPorBloque = 32768;

// The columns of `filas`, without rows.
TRecordSet Modelo(const TRecordSet& filas);

// Leaves out the rows of a piece at the bound it shares with the next (column colFecha).
void QuitarFilasDelLimite(TRecordSet& pieza, const TTramo& tramo, int colFecha);

// The merge key of a row packed into one integer, where it fits: each key column's texts
// replaced by their rank among that column's distinct texts in all pieces (by bytes, a Null
// below them all), the ranks side by side in 64 bits, the first column highest. The integers
// order the rows as CompareRows on those columns does, for a fraction of its cost. Anotar takes
// the texts of every piece's blocks (an object per piece, joined with Unir); Cerrar then ranks
// them, false where a key column was not text in some block or the ranks need more bits.
class TClaves {
public:
    explicit TClaves(int columnas);
    void Anotar(const TRecordSet& bloque);
    void Unir(const TClaves& otra);
    bool Cerrar();
    // The key of every row of a block whose texts were noted.
    void Calcular(const TRecordSet& bloque, std::vector<uint64_t>& claves) const;

private:
    int columnas_;
    bool textos_ = true;
    std::vector<QHash<QByteArray, uint64_t>> rangos_;   // per column: text -> rank
    std::vector<int> desplazamiento_;
};

// The k-way merge of sorted pieces, a row at a time: each piece gives its own rows in blocks,
// and the merge hands them out in the single query's order, by the first `columnas` columns,
// ties to the earlier piece. The piece whose row came last stays out of the heap while its next
// row still comes first (a piece's rows often come in runs of neighbouring keys). A block a
// source gives must stay valid until it gives the next; with its packed keys (TClaves) the
// merge compares those.
class TMezcla {
public:
    struct TBloque {
        const TRecordSet* Filas = nullptr;        // null at the piece's end
        const std::vector<uint64_t>* Claves = nullptr;
    };
    using TFuente = std::function<TBloque()>;
    using TTomar = std::function<void(int pieza, const TRecordSet& bloque, int fila)>;
    TMezcla(std::vector<TFuente> fuentes, int columnas);
    // Hands up to `maximo` rows to `tomar`; returns how many (0: the merge is done).
    int Tomar(int maximo, const TTomar& tomar);

private:
    bool Cargar(int p);
    bool Despues(int p, int q) const;

    std::vector<TFuente> fuentes_;
    std::vector<TBloque> bloques_;
    std::vector<int> filas_;
    std::vector<int> monton_;
    int actual_ = -1;
    bool iniciado_ = false;
    int columnas_;
};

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

// EjecutarTramos for results too large to hold: each piece hands its rows in blocks to the
// sink, which keeps them in a TDepositoBloques (the temporary folder) as they come, and the
// cursor returned merges them a block of `filasPorBloque` rows at a time.
using TPiezaEnBloques =
    std::function<void(const TTramo&, int hilo, const TSumideroBloques& sumidero)>;
std::unique_ptr<ICursorFilas> EjecutarTramosEnBloques(const QVector<TTramo>& tramos,
                                                      const TPiezaEnBloques& pieza, int colFecha,
                                                      int columnasOrden, int hilos,
                                                      const std::function<void()>& antesDeMezclar,
                                                      int filasPorBloque = FilasPorBloque);

// The grouped query on `db`'s database split as above; nothing when it is not worth it.
// Connects `db` first where it is not.
std::optional<TRecordSet> Ejecutar(TDirectDatabase& db, const QString& sql,
                                   const TParams& params);
// The same as a cursor whose memory holds blocks, not the result; null where Ejecutar gives
// nothing.
std::unique_ptr<ICursorFilas> AbrirCursor(TDirectDatabase& db, const QString& sql,
                                          const TParams& params,
                                          int filasPorBloque = FilasPorBloque);

}  // namespace ConsultaPartida
