// SPDX-License-Identifier: Apache-2.0
// CodecRed: the platform's values in the messages of the network road and back: variants,
// parameter lists and record sets (column-wise chunks of rows). Conversions are exact: a
// variant comes back of the same kind with the same value, a record set with the same columns,
// types, nulls and stored bytes, so a file written from remote rows is the one written from
// local rows. A malformed message raises EDatabaseError. Pure functions; no state.
#pragma once

#include "suite/data/Params.h"
#include "suite/data/RecordSet.h"
#include "platform/Variant.h"

#include <QVector>

#include <functional>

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
// 1 MB), handed to `enviar` one after another (the first carries the columns); `enviar` answers
// false to stop (the peer is gone). Returns false when it was stopped.
bool EnviarTrozos(const TRecordSet& rows, int filasPorTrozo,
                  const std::function<bool(const zelmor::red::Trozo&)>& enviar);

// Builds a record set from the chunks of EnviarTrozos, in their order.
class TLectorTrozos {
public:
    void Agregar(const zelmor::red::Trozo& trozo);
    TRecordSet Tomar();   // the rows read so far; the reader starts again empty

private:
    TRecordSet rows_;
    bool columnas_ = false;
};

}   // namespace CodecRed
