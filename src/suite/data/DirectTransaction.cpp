// SPDX-License-Identifier: Apache-2.0
#include "DirectTransaction.h"

#include "platform/Exceptions.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// One name serves every nesting level, since SQLite and PostgreSQL act on the newest savepoint of
// that name; nested units must therefore end in reverse order.
const QString kSavepoint = QStringLiteral("ZELMOR_UNIDAD");

QVariant DriverHandle(const TDirectDatabase& db)
{
    const QSqlDatabase qdb = QSqlDatabase::database(db.QtConnectionName(), false);
    return qdb.isValid() && qdb.driver() ? qdb.driver()->handle() : QVariant();
}

template <typename T>
T* NativeHandle(const TDirectDatabase& db, const char* typeName)
{
    const QVariant handle = DriverHandle(db);
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0) return nullptr;
    return *static_cast<T* const*>(handle.constData());
}

QSqlDatabase QtDatabase(const TDirectDatabase& db)
{
    return QSqlDatabase::database(db.QtConnectionName(), false);
}

// The connection's transaction state as libpq knows it once the driver's final result is read:
// known without asking the server. PQTRANS_ACTIVE or PQTRANS_UNKNOWN when libpq still cannot tell.
PGTransactionStatusType EstadoPostgres(const TDirectDatabase& db)
{
    PGconn* h = ConexionPostgres(db);
    if (!h) return PQTRANS_UNKNOWN;
    LeerFinalPendiente(h);
    return PQtransactionStatus(h);
}

// Whether the connection's transaction is aborted: libpq tells when Qt has read the last
// result to its end; otherwise a statement is refused in an aborted transaction.
bool PostgresAborted(TDirectDatabase& db)
{
    const PGTransactionStatusType estado = EstadoPostgres(db);
    if (estado == PQTRANS_INERROR) return true;
    if (estado == PQTRANS_INTRANS || estado == PQTRANS_IDLE) return false;
    try {
        db.Query(QStringLiteral("SELECT 1"), TParams());
    } catch (const EDatabaseError&) {
        return true;
    }
    return false;
}

}  // namespace

PGconn* ConexionPostgres(const QVariant& driverHandle)
{
    if (!driverHandle.isValid() || (qstrcmp(driverHandle.typeName(), "pg_conn*") != 0 &&
                                    qstrcmp(driverHandle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(driverHandle.constData());
}

PGconn* ConexionPostgres(const TDirectDatabase& db)
{
    return ConexionPostgres(DriverHandle(db));
}

void LeerFinalPendiente(PGconn* c)
{
    if (PQtransactionStatus(c) == PQTRANS_ACTIVE && PQconsumeInput(c) && !PQisBusy(c))
        while (PGresult* pendiente = PQgetResult(c)) PQclear(pendiente);
}

TDirectEngine DirectEngine(const TDirectDatabase& db)
{
    // Goes by the mapped Qt driver, so MapDriver also decides the engine.
    const QString qt = TDirectDatabase::QtDriverFor(db.DriverName());
    if (qt == QLatin1String("QSQLITE")) return TDirectEngine::SQLite;
    if (qt == QLatin1String("QPSQL")) return TDirectEngine::PostgreSQL;
    if (qt == QLatin1String("QODBC")) return TDirectEngine::SqlServer;
    if (qt == QLatin1String("QOCI")) return TDirectEngine::Oracle;
    return TDirectEngine::Other;
}

bool DirectInTransaction(TDirectDatabase& db)
{
    db.Open();
    switch (DirectEngine(db)) {
        case TDirectEngine::SQLite:
            if (sqlite3* h = NativeHandle<sqlite3>(db, "sqlite3*"))
                return sqlite3_get_autocommit(h) == 0;
            return false;
        case TDirectEngine::PostgreSQL: {
            // Where libpq still reports a command active, the server answers: the two time
            // stamps are equal only in the first command of a transaction, and a caller's block
            // has had BEGIN before this query.
            const PGTransactionStatusType estado = EstadoPostgres(db);
            if (estado == PQTRANS_IDLE) return false;
            if (estado == PQTRANS_INTRANS || estado == PQTRANS_INERROR) return true;
            const TRecordSet rs = db.Query(
                QStringLiteral("SELECT CASE WHEN statement_timestamp() = transaction_timestamp() "
                               "THEN 0 ELSE 1 END"),
                TParams());
            return rs.RowCount() == 1 && rs.AsInteger(0, 0) == 1;
        }
        default:
            return false;
    }
}

bool IsTransientLockError(const EDatabaseError& error)
{
    // The data layer carries the driver's text only; these are the engines' fixed messages.
    static const char* const kMarks[] = {"database is locked", "database table is locked",
                                         "deadlock detected", "could not serialize access",
                                         "could not obtain lock"};
    for (const char* mark : kMarks)
        if (error.Message().contains(QLatin1String(mark), Qt::CaseInsensitive)) return true;
    return false;
}

TDirectTransaction::TDirectTransaction(TDirectDatabase& db) : db_(db), engine_(DirectEngine(db))
{
    nested_ = DirectInTransaction(db_);
    if (nested_) {
        db_.ExecSQL(QStringLiteral("SAVEPOINT ") + kSavepoint);
        return;
    }
    switch (engine_) {
        case TDirectEngine::SQLite:
            // Takes the write lock now, so a lock conflict shows here and not at the first write
            // of the unit.
            db_.ExecSQL(QStringLiteral("BEGIN IMMEDIATE"));
            break;
        case TDirectEngine::PostgreSQL:
            db_.ExecSQL(QStringLiteral("BEGIN"));
            break;
        default: {
            QSqlDatabase qdb = QtDatabase(db_);
            if (!qdb.transaction())
                throw EDatabaseError(QStringLiteral("Cannot start a transaction: ") +
                                     qdb.lastError().text());
        }
    }
}

TDirectTransaction::~TDirectTransaction()
{
    if (!done_) Rollback();
}

void TDirectTransaction::Commit()
{
    if (done_) return;
    if (nested_) {
        db_.ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
    } else if (engine_ == TDirectEngine::SQLite) {
        db_.ExecSQL(QStringLiteral("COMMIT"));
    } else if (engine_ == TDirectEngine::PostgreSQL) {
        // PostgreSQL answers the COMMIT of a transaction an error aborted with a rollback and
        // no error: the work would be gone while the caller is told it is stored.
        if (PostgresAborted(db_)) {
            Rollback();
            throw EDatabaseError(QStringLiteral(
                "Cannot commit: an earlier error aborted the transaction; it has been rolled "
                "back"));
        }
        db_.ExecSQL(QStringLiteral("COMMIT"));
    } else {
        QSqlDatabase qdb = QtDatabase(db_);
        if (!qdb.commit())
            throw EDatabaseError(QStringLiteral("Cannot commit: ") + qdb.lastError().text());
    }
    done_ = true;
}

void TDirectTransaction::Rollback() noexcept
{
    // Set first so that neither a later Commit nor the destructor acts again, even if the rollback
    // fails.
    done_ = true;
    try {
        // ExecSQL would reconnect a closed connection, and the new one would have no transaction
        // to undo.
        if (!db_.Connected()) return;
        if (nested_) {
            db_.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
            // ROLLBACK TO undoes the work but leaves the savepoint in place, so it is released
            // too.
            db_.ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
        } else if (engine_ == TDirectEngine::SQLite || engine_ == TDirectEngine::PostgreSQL) {
            db_.ExecSQL(QStringLiteral("ROLLBACK"));
        } else {
            QtDatabase(db_).rollback();
        }
    } catch (...) {
    }
}
