// SPDX-License-Identifier: Apache-2.0
// ConsultaPostgres: the interface's grouped movement query on PostgreSQL through libpq on the
// connection's own PGconn, as COPY (query) TO STDOUT, rather than row by row through Qt's
// driver: the rows in the order the server sends them, the columns typed as that driver types
// them (from a description of the query), date-times as the wall-clock values the server
// writes, texts kept byte for byte. A stop (Interrupcion) sends the server a cancel request and
// ends with EAbort; a server error is EDatabaseError with the server's text. The rows are
// decoded in blocks on worker threads.
// Ejecutar uses the connection on the caller's thread only. AbrirCursor starts the COPY on a
// connection of its own (the same server, user and session settings) and returns once the rows
// are counted on the caller's connection, on the COPY's snapshot: the blocks are read while the
// rest still comes, and the cursor's end closes that connection. Where a second connection would
// not see what the caller's sees (a transaction of the caller's, temporary tables) or cannot be
// had, the COPY runs on the caller's connection to its end first.
// Both return nothing where this road does not apply (another driver, a text or parameters
// other than the grouped query's, a value the decoder does not read as the driver would, such
// as a date-time with more than milliseconds), and the caller runs the query as usual.
#pragma once

#include "suite/data/CursorFilas.h"
#include "suite/data/Params.h"
#include "suite/data/RecordSet.h"

#include <QString>

#include <functional>

#include <memory>
#include <optional>

class TDirectDatabase;

namespace ConsultaPostgres {

// Connects `db` first where it is not.
std::optional<TRecordSet> Ejecutar(TDirectDatabase& db, const QString& sql,
                                   const TParams& params);
// The same as a cursor: the decoded blocks kept in a TDepositoBloques as they come, so memory
// holds a few blocks, not the result; null where Ejecutar gives nothing.
std::unique_ptr<ICursorFilas> AbrirCursor(TDirectDatabase& db, const QString& sql,
                                          const TParams& params);

// Several small read-only queries (a run's name lookups) sent together in libpq's pipeline,
// inside one read-only transaction, so they cost a round trip per round of them instead of one
// each; each result is read from the server's text into the columns and values Qt's driver
// gives, and handed to `cada` with its index. False, with nothing handed, where the road does
// not apply (another driver, a transaction of the caller's); an entry the road cannot bind or
// read is left out, and so are a failed entry and those after it: their own queries say why.
// A stop ends the batch with EAbort; the connection is left as it was found.
bool Varias(TDirectDatabase& db, const std::vector<std::pair<QString, TParams>>& consultas,
            const std::function<void(size_t, TRecordSet&&)>& cada);

}  // namespace ConsultaPostgres
