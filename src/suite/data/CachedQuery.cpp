#include "CachedQuery.h"

#include "platform/Exceptions.h"

#include <QRegularExpression>

namespace {

// Transactions as statements on the connection, so that the prepared insert and the
// transaction share the connection's one statement runner.
void Begin(TDirectDatabase& db)
{
    const QString driver = db.DriverName().toUpper();
    if (driver == QLatin1String("ORA"))
        return;  // Oracle opens a transaction with the first statement
    db.ExecSQL(driver == QLatin1String("MSSQL") ? QStringLiteral("BEGIN TRANSACTION")
                                                : QStringLiteral("BEGIN"));
}

void Commit(TDirectDatabase& db) { db.ExecSQL(QStringLiteral("COMMIT")); }

void Rollback(TDirectDatabase& db) noexcept
{
    try {
        db.ExecSQL(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // The server may have ended the transaction itself; the rows are written one by one next.
    }
}

TFieldType BindTypeOf(TFieldType type) { return type == ftAutoInc ? ftInteger : type; }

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
    if (!CachedUpdates || FieldCount() == 0) return TDirectQuery::FetchRecords();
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
        if (i < values.size() && !values[i].isEmpty()) row[i] = values[i];
        const TField* f = Fields(i);
        if (f->Required() && !FieldUpdate(f->FieldName()).AutoInc && row[i].isNull())
            DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
    }
    pending_.push_back(std::move(row));
}

QString TCachedQuery::TableName() const
{
    if (!UpdateTableName.isEmpty()) return UpdateTableName;
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+([A-Za-z_][A-Za-z0-9_.]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(SQL().Text());
    if (!m.hasMatch()) DatabaseError(QStringLiteral("Cannot find the table to update"));
    return m.captured(1);
}

std::vector<int> TCachedQuery::WrittenFields() const
{
    std::vector<int> fields;
    for (int i = 0; i < FieldCount(); ++i) {
        const TFieldUpdate u = FieldUpdate(Fields(i)->FieldName());
        if (u.InUpdate && !u.AutoInc) fields.push_back(i);
    }
    return fields;
}

QString TCachedQuery::InsertStatement() const
{
    QStringList names, values;
    for (int i : WrittenFields()) {
        names << Fields(i)->FieldName();
        values << QLatin1Char(':') + Fields(i)->FieldName();
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(TableName(), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

void TCachedQuery::WriteRow(const QString& sql, TParams& params, const std::vector<int>& fields,
                            const QVector<Variant>& row)
{
    for (size_t k = 0; k < fields.size(); ++k) params[static_cast<int>(k)].SetValue(row[fields[k]]);
    Connection()->ExecSQL(sql, params);
}

bool TCachedQuery::WriteAllInOneTransaction(const QString& sql, TParams& params,
                                            const std::vector<int>& fields)
{
    TDirectDatabase& db = *Connection();
    try {
        Begin(db);
    } catch (const EDatabaseError&) {
        return false;  // e.g. a transaction of the caller's is open: write row by row
    }
    try {
        for (const QVector<Variant>& row : pending_) WriteRow(sql, params, fields, row);
        Commit(db);
    } catch (const EDatabaseError&) {
        Rollback(db);
        return false;
    }
    pending_.clear();
    return true;
}

int TCachedQuery::ApplyUpdates(int maxErrors)
{
    applyErrors_.clear();
    if (pending_.empty()) return 0;
    if (!Connection()) DatabaseError(QStringLiteral("No connection"));
    const std::vector<int> fields = WrittenFields();
    const QString sql = InsertStatement();
    TParams params;
    for (int i : fields)
        params.CreateParam(BindTypeOf(Fields(i)->DataType()), Fields(i)->FieldName());
    if (WriteAllInOneTransaction(sql, params, fields)) return 0;

    std::vector<QVector<Variant>> remaining;
    int errors = 0;
    for (size_t r = 0; r < pending_.size(); ++r) {
        if (maxErrors >= 0 && errors > maxErrors) {
            remaining.push_back(std::move(pending_[r]));
            continue;
        }
        try {
            WriteRow(sql, params, fields, pending_[r]);
        } catch (const EDatabaseError& e) {
            ++errors;
            applyErrors_ << e.Message();
            remaining.push_back(std::move(pending_[r]));
        }
    }
    pending_ = std::move(remaining);
    return errors;
}
