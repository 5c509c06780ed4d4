// SPDX-License-Identifier: Apache-2.0
// CodecRed: the platform's values in the messages of the network road and back: variants,
// parameter lists and record sets (column-wise chunks of rows; a text column of few distinct
// values in a chunk as those values and a byte per row). Conversions are exact: a
// variant comes back of the same kind with the same value, a record set with the same columns,
// types, nulls and stored bytes, so a file written from remote rows is the one written from
// local rows. A malformed message raises EDatabaseError. Pure functions; no state.
#pragma once

#include "suite/data/Params.h"
#include "suite/data/RecordSet.h"
#include "platform/Variant.h"

#include <QVector>

#include <deque>
#include <functional>
#include <future>
#include <vector>

namespace zelmor::red {
class Valor;
class Parametro;
class Trozo;
}   // namespace zelmor::red

namespace CodecRed {

void EscribirValor(const Variant& v, zelmor::red::Valor& out);
Variant LeerValor(const zelmor::red::Valor& in);

void EscribirParametro(const TParam& p, zelmor::red::Parametro& out);
void AgregarParametro(const zelmor::red::Parametro& in, TParams& into);

// The rows of `rows` as chunks of at most filasPorTrozo rows (fewer where their texts pass
// 1 MB), handed to `enviar` one after another (the first carries the columns, the last says
// so, and an empty result is one chunk); `enviar` answers false to stop (the peer is gone).
// Returns false when it was stopped.
bool EnviarTrozos(const TRecordSet& rows, int filasPorTrozo,
                  const std::function<bool(const zelmor::red::Trozo&, bool ultimo)>& enviar);

// The rows of `rows` as the one chunk EnviarTrozos would send; false, `out` untouched, when they
// need more than one.
bool UnTrozo(const TRecordSet& rows, int filasPorTrozo, zelmor::red::Trozo& out);

// Builds a record set from the chunks of EnviarTrozos, in their order. A result of several
// chunks is decoded on a few threads while the next chunks arrive, each chunk into a piece of
// its own; Tomar gives the pieces read in place (TRecordSet::Merged), as a split query's merge
// does. A malformed chunk raises from Agregar or Tomar. One thread at a time.
class TLectorTrozos {
public:
    void Agregar(zelmor::red::Trozo trozo);
    TRecordSet Tomar();   // the rows read so far; the reader starts again empty

private:
    static constexpr size_t DecodificandoALaVez = 4;
    TRecordSet vacio_;   // the columns, without rows: each piece starts from it
    bool columnas_ = false;
    std::vector<TRecordSet> piezas_;
    std::deque<std::future<TRecordSet>> enCurso_;
};

}   // namespace CodecRed
