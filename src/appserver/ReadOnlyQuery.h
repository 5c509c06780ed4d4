// Read-only queries for the providers that run whatever query text the client sends
// ("DtsPTemporal"). TReadOnlyQuery owns a second connection to the server's database that cannot
// write: SQLite with query_only set, PostgreSQL with read-only transactions, each request inside a
// read-only transaction rolled back at its end (so not even a setting it changes survives), Oracle
// likewise, SQL Server inside a transaction rolled back at its end. Other drivers are refused. The
// text must be one SELECT or WITH statement: a semicolon is allowed only at its end, and the words
// COMMIT and ROLLBACK nowhere. Refusals and database errors are EDatabaseError. One thread.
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

    TRecordSet Query(const QString& sql, const TParams& params);

    // The single statement of the text without its closing semicolon; raises when the text is
    // not one SELECT or WITH statement.
    static QString SingleQuery(const QString& sql);

private:
    TDirectDatabase& Database();

    const TDirectDatabase& source_;
    std::unique_ptr<TDirectDatabase> database_;
};
