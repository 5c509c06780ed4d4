// SPDX-License-Identifier: Apache-2.0
// TDirectTransaction: one unit of work on a TDirectDatabase that holds what it touches until
// Commit(). Outside any transaction it opens one: SQLite "BEGIN IMMEDIATE" (the write lock is
// taken before the first read, so two units never read the same value to write it back),
// PostgreSQL "BEGIN", other engines the Qt driver's own transaction. Inside a transaction the
// caller opened (SQLite and PostgreSQL tell us; other engines are taken as outside), it sets a
// savepoint instead, and Commit() only releases it: the caller's transaction stays the caller's.
// A commit of a transaction that an earlier error aborted raises (PostgreSQL would roll it back
// in silence) and the unit is rolled back.
// The destructor rolls back whatever was not committed; an error of that rollback is dropped, the
// error that caused it is the one that matters. Errors are EDatabaseError. One thread.
#pragma once

#include "suite/session/Export.h"

#include "DirectDatabase.h"

#include <QString>
#include <QVariant>

class EDatabaseError;
struct pg_conn;   // libpq's PGconn

enum class TDirectEngine { SQLite, PostgreSQL, SqlServer, Oracle, Other };

// The engine behind a connection's driver id (through the Qt driver it maps to).
ZSUITE_EXPORT TDirectEngine DirectEngine(const TDirectDatabase& db);

// Whether the connection is inside a transaction block now (connects first). Known for SQLite
// and PostgreSQL; false for the others.
ZSUITE_EXPORT bool DirectInTransaction(TDirectDatabase& db);

// PostgreSQL: libpq's connection behind Qt's driver handle (QPSQL names it by libpq's struct,
// "pg_conn*"), or behind the open connection of `db`; null for another driver or none open.
ZSUITE_EXPORT pg_conn* ConexionPostgres(const QVariant& driverHandle);
ZSUITE_EXPORT pg_conn* ConexionPostgres(const TDirectDatabase& db);

// PostgreSQL: reads the final result that Qt's driver leaves to the connection's next statement
// (which would discard it first), so that libpq knows the transaction state; nothing while a
// result is still coming. Every runner reads each result to its end, so nothing else is pending.
ZSUITE_EXPORT void LeerFinalPendiente(pg_conn* c);

// Whether an error is a lock conflict that a new attempt of the whole unit may pass: SQLite's
// busy database, PostgreSQL's deadlock and serialization failures.
ZSUITE_EXPORT bool IsTransientLockError(const EDatabaseError& error);

class ZSUITE_EXPORT TDirectTransaction {
public:
    explicit TDirectTransaction(TDirectDatabase& db);
    ~TDirectTransaction();
    TDirectTransaction(const TDirectTransaction&) = delete;
    TDirectTransaction& operator=(const TDirectTransaction&) = delete;

    bool Nested() const { return nested_; }  // a savepoint in the caller's transaction
    void Commit();

private:
    void Rollback() noexcept;

    TDirectDatabase& db_;
    TDirectEngine engine_;
    bool nested_ = false;
    bool done_ = false;
};
