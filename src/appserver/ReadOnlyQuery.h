// SPDX-License-Identifier: Apache-2.0
// Read-only queries for the application server's providers. Gate is the one check of every
// text a provider runs for a client: one SELECT or WITH statement (a semicolon is allowed only
// at its end, the words COMMIT and ROLLBACK nowhere), run as the engine's read-only statement
// (TDirectDatabase::QueryReadOnly: SQLite's verdict on the prepared statement, PostgreSQL's and
// Oracle's read-only transaction, SQL Server inside a transaction rolled back). TReadOnlyQuery
// also owns a second connection to the server's database that cannot write (SQLite with
// query_only set, PostgreSQL with read-only transactions), for the providers that run whatever
// query text the client sends ("DtsPTemporal"). Other drivers are refused. Refusals and
// database errors are EDatabaseError. One thread.
#pragma once

#include "suite/data/Params.h"
#include "suite/data/RecordSet.h"

#include <QString>

#include <memory>

class TDirectDatabase;

class TReadOnlyQuery {
public:
    // The connection is made on first use with the parameters of `source` (not owned, not used
    // to run anything).
    explicit TReadOnlyQuery(const TDirectDatabase& source);
    ~TReadOnlyQuery();

    // Gate on the second connection.
    TRecordSet Query(const QString& sql, const TParams& params);
    // The second connection's parameters drop the password (it stays open; a reconnection
    // would need a new login).
    void OlvidarContrasena();

    // The text on `db` through the checks above; what a server wrapper calls for a client's
    // text.
    static TRecordSet Gate(TDirectDatabase& db, const QString& sql, const TParams& params);

    // The single statement of the text without its closing semicolon; raises when the text is
    // not one SELECT or WITH statement.
    static QString SingleQuery(const QString& sql);

private:
    TDirectDatabase& Database();

    const TDirectDatabase& source_;
    std::unique_ptr<TDirectDatabase> database_;
};
