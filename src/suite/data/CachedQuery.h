// SPDX-License-Identifier: Apache-2.0
// TCachedQuery: a direct query with cached updates, for writing many rows in batches. While
// CachedUpdates is on and it has persistent fields, opening it runs no statement: it opens empty
// with those fields. AppendRecord posts one row (values in field order) as a pending insert held
// client-side; a required field without a value raises EDatabaseError and adds nothing.
// ApplyUpdates writes the pending rows with generated INSERTs (the fields marked InUpdate and
// not AutoInc, bound by position, into UpdateTableName or the first name after FROM), all rows
// in one unit of work (on SQLite and PostgreSQL a savepoint inside a transaction of the
// caller's); where the server takes several rows in one VALUES list (all but "ORA") a statement
// carries up to MaxParamsPerStatement values, so a batch of some tens of rows is one statement
// and one round trip.
// When a row fails, that transaction is rolled back and the rows are written one by one (inside a
// caller's transaction each in a savepoint): the rows that reach the table leave the cache and
// the failing rows stay pending, so a row is never written twice; the call answers how many
// failed and keeps their messages. Anything else that ends the writing (EAbort from a stop, a
// lost connection) is raised with the pending list as whole as after a failure. CommitUpdates
// and CancelUpdates drop what is pending. Does not own its connection. One thread.
#pragma once

#include "suite/session/Export.h"

#include "DirectQuery.h"

#include <QStringList>
#include <QVector>

#include <vector>

// How a field takes part in the generated statements.
struct TFieldUpdate {
    bool InUpdate = true;  // written by the generated insert
    bool InKey = false;    // part of the row's key (where-clauses)
    bool AutoInc = false;  // numbered by the server: never written
};

class ZSUITE_EXPORT TCachedQuery : public TDirectQuery {
    Q_OBJECT
public:
    explicit TCachedQuery(QObject* owner = nullptr) : TDirectQuery(owner) {}

    bool CachedUpdates = true;
    QString UpdateTableName;  // empty: the first name after FROM in the SQL text

    void SetFieldUpdate(const QString& fieldName, const TFieldUpdate& update);
    TFieldUpdate FieldUpdate(const QString& fieldName) const;

    void AppendRecord(const QVector<Variant>& values);  // raises when closed
    int ChangeCount() const { return static_cast<int>(pending_.size()); }
    // maxErrors < 0: no limit; otherwise stops after more than maxErrors failed rows (the rows
    // not tried stay pending). Returns the number of failed rows.
    int ApplyUpdates(int maxErrors = -1);
    const QStringList& ApplyErrors() const { return applyErrors_; }
    void CommitUpdates() { pending_.clear(); }
    void CancelUpdates() { pending_.clear(); }

    // The generated insert of `rows` rows with "?" placeholders, for the statement shapes.
    QString InsertStatement(int rows = 1) const;
    // Below every server's limit (SQL Server 2100, older SQLite 999).
    static constexpr int MaxParamsPerStatement = 900;

protected:
    TRecordSet FetchRecords() override;

private:
    QString TableName() const;
    std::vector<int> WrittenFields() const;
    int RowsPerStatement(size_t columns) const;
    void WriteRows(size_t first, size_t count, const std::vector<int>& fields);
    bool WriteAllInOneTransaction(const std::vector<int>& fields);
    void WriteOneRow(size_t row, const std::vector<int>& fields, bool protegida);

    QHash<QString, TFieldUpdate> updates_;  // by upper-case field name
    std::vector<QVector<Variant>> pending_;
    QStringList applyErrors_;
};
