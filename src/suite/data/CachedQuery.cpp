// SPDX-License-Identifier: Apache-2.0
#include "CachedQuery.h"

#include "DirectTransaction.h"

#include "platform/Exceptions.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>

namespace {

TFieldType BindTypeOf(TFieldType type)
{
    return type == ftAutoInc ? ftInteger : type;
}

// The batch's unit of work. SQLite and PostgreSQL: a TDirectTransaction, which inside a
// transaction of the caller's takes a savepoint (a BEGIN there was ignored on PostgreSQL and
// its COMMIT ended the caller's transaction). The others as statements on the connection, which
// the prepared insert shares: SQL Server nests BEGIN TRANSACTION in a caller's, Oracle opens a
// transaction with its first statement. Not committed, it is rolled back.
class TUnidadLote {
public:
    explicit TUnidadLote(TDirectDatabase& db) : db_(db)
    {
        const TDirectEngine motor = DirectEngine(db);
        if (motor == TDirectEngine::SQLite || motor == TDirectEngine::PostgreSQL)
            unidad_.emplace(db);
        else if (!db.IsDriver(QLatin1String("ORA")))
            db.ExecSQL(db.IsDriver(QLatin1String("MSSQL")) ? QStringLiteral("BEGIN TRANSACTION")
                                                           : QStringLiteral("BEGIN"));
    }
    ~TUnidadLote()
    {
        if (hecha_ || unidad_) return;   // TDirectTransaction rolls itself back
        try {
            db_.ExecSQL(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // The server may have ended the transaction itself.
        }
    }
    TUnidadLote(const TUnidadLote&) = delete;
    TUnidadLote& operator=(const TUnidadLote&) = delete;

    void Commit()
    {
        if (unidad_)
            unidad_->Commit();
        else
            db_.ExecSQL(QStringLiteral("COMMIT"));
        hecha_ = true;
    }

private:
    TDirectDatabase& db_;
    std::optional<TDirectTransaction> unidad_;
    bool hecha_ = false;
};

}  // namespace

void TCachedQuery::SetFieldUpdate(const QString& fieldName, const TFieldUpdate& update)
{
    updates_.insert(fieldName.toUpper(), update);
}

TFieldUpdate TCachedQuery::FieldUpdate(const QString& fieldName) const
{
    return updates_.value(fieldName.toUpper(), TFieldUpdate{});
}

TRecordSet TCachedQuery::FetchRecords()
{
    if (!CachedUpdates || FieldCount() == 0)
        return TDirectQuery::FetchRecords();
    TRecordSet records;
    for (int i = 0; i < FieldCount(); ++i)
        records.AddColumn({Fields(i)->FieldName(), Fields(i)->DataType(), Fields(i)->Size()});
    return records;
}

void TCachedQuery::AppendRecord(const QVector<Variant>& values)
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    QVector<Variant> row(FieldCount(), Variant::Null());
    for (int i = 0; i < FieldCount(); ++i) {
        if (i < values.size() && !values[i].isEmpty())
            row[i] = values[i];
        const TField* f = Fields(i);
        if (f->Required() && !FieldUpdate(f->FieldName()).AutoInc && row[i].isNull())
            DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
    }
    pending_.push_back(std::move(row));
}

QString TCachedQuery::TableName() const
{
    if (!UpdateTableName.isEmpty())
        return UpdateTableName;
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+([A-Za-z_][A-Za-z0-9_.]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(SQL().Text());
    if (!m.hasMatch())
        DatabaseError(QStringLiteral("Cannot find the table to update"));
    return m.captured(1);
}

std::vector<int> TCachedQuery::WrittenFields() const
{
    std::vector<int> fields;
    for (int i = 0; i < FieldCount(); ++i) {
        const TFieldUpdate u = FieldUpdate(Fields(i)->FieldName());
        if (u.InUpdate && !u.AutoInc)
            fields.push_back(i);
    }
    return fields;
}

QString TCachedQuery::InsertStatement(int rows) const
{
    const std::vector<int> fields = WrittenFields();
    QStringList names;
    for (int i : fields)
        names << Fields(i)->FieldName();
    QString tuple = QStringLiteral("(?");
    for (size_t k = 1; k < fields.size(); ++k)
        tuple += QStringLiteral(", ?");
    tuple += QLatin1Char(')');
    QStringList tuples;
    for (int r = 0; r < rows; ++r)
        tuples << tuple;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(TableName(), names.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", ")));
}

int TCachedQuery::RowsPerStatement(size_t columns) const
{
    if (Connection() && Connection()->IsDriver(QLatin1String("ORA")))
        return 1;  // no VALUES list of several rows
    return std::max(1, MaxParamsPerStatement / int(std::max<size_t>(1, columns)));
}

// Rows [first, first + count) in one statement, bound by position; the connection prepares each
// text (one per row count) once.
void TCachedQuery::WriteRows(size_t first, size_t count, const std::vector<int>& fields)
{
    TParams params;
    for (size_t r = 0; r < count; ++r) {
        const QVector<Variant>& row = pending_[first + r];
        for (int i : fields)
            params.CreateParam(BindTypeOf(Fields(i)->DataType()), Fields(i)->FieldName())
                .SetValue(row[i]);
    }
    Connection()->ExecSQLByPosition(InsertStatement(int(count)), params);
}

bool TCachedQuery::WriteAllInOneTransaction(const std::vector<int>& fields)
{
    TDirectDatabase& db = *Connection();
    const size_t step = size_t(RowsPerStatement(fields.size()));
    // One statement is a transaction of its own; several need a unit around them, and so does
    // one inside a caller's transaction, which a failed statement would abort on PostgreSQL.
    // Whatever ends the writing early (an error, a stop) leaves the unit rolled back.
    std::optional<TUnidadLote> unidad;
    if (pending_.size() > step || db.IsDriver(QLatin1String("ORA")) || DirectInTransaction(db)) {
        try {
            unidad.emplace(db);
        } catch (const EDatabaseError&) {
            return false;  // no unit to be had: write row by row
        }
    }
    try {
        for (size_t first = 0; first < pending_.size(); first += step)
            WriteRows(first, std::min(step, pending_.size() - first), fields);
        if (unidad)
            unidad->Commit();
    } catch (const EDatabaseError&) {
        return false;
    }
    pending_.clear();
    return true;
}

// One row; inside a caller's transaction in a savepoint of its own, so that its failure leaves
// the caller's work and the other rows as they were.
void TCachedQuery::WriteOneRow(size_t row, const std::vector<int>& fields, bool protegida)
{
    if (!protegida) {
        WriteRows(row, 1, fields);
        return;
    }
    TDirectTransaction unidad(*Connection());
    WriteRows(row, 1, fields);
    unidad.Commit();
}

int TCachedQuery::ApplyUpdates(int maxErrors)
{
    applyErrors_.clear();
    if (pending_.empty())
        return 0;
    if (!Connection())
        DatabaseError(QStringLiteral("No connection"));
    const std::vector<int> fields = WrittenFields();
    if (WriteAllInOneTransaction(fields))
        return 0;

    // Row by row: each row that can be written is written once, the failing ones stay. The
    // written rows leave the list however the loop ends (a stop, a lost connection), so the
    // list is whole for the next call and no row is written twice.
    TDirectDatabase& db = *Connection();
    const TDirectEngine motor = DirectEngine(db);
    const bool protegida = (motor == TDirectEngine::SQLite || motor == TDirectEngine::PostgreSQL)
                           && DirectInTransaction(db);
    std::vector<bool> escrita(pending_.size(), false);
    const auto quitarEscritas = qScopeGuard([&] {
        size_t destino = 0;
        for (size_t r = 0; r < pending_.size(); ++r)
            if (!escrita[r]) {
                if (destino != r) pending_[destino] = std::move(pending_[r]);
                ++destino;
            }
        pending_.resize(destino);
    });
    int errors = 0;
    for (size_t r = 0; r < pending_.size(); ++r) {
        if (maxErrors >= 0 && errors > maxErrors)
            break;
        try {
            WriteOneRow(r, fields, protegida);
            escrita[r] = true;
        } catch (const EDatabaseError& e) {
            ++errors;
            applyErrors_ << e.Message();
        }
    }
    return errors;
}
