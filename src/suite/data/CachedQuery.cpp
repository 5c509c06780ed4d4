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

void Commit(TDirectDatabase& db)
{
    db.ExecSQL(QStringLiteral("COMMIT"));
}

void Rollback(TDirectDatabase& db) noexcept
{
    try {
        db.ExecSQL(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // The server may have ended the transaction itself; the rows are written one by one next.
    }
}

// One row binds the field names; several rows short names that differ in their first
// characters ("A0", "B0", ..., "A1"), which keeps the lookup of hundreds of parameters cheap.
QString ParamName(int rows, int row, int column, const QString& fieldName)
{
    if (rows == 1)
        return fieldName;
    if (column < 26)
        return QChar(u'A' + column) + QString::number(row);
    return QStringLiteral("F%1_%2").arg(column).arg(row);
}

TFieldType BindTypeOf(TFieldType type)
{
    return type == ftAutoInc ? ftInteger : type;
}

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
    QStringList tuples;
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (const QString& name : names)
            values << QLatin1Char(':') + ParamName(rows, r, int(values.size()), name);
        tuples << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(TableName(), names.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", ")));
}

// Rows [first, first + count) in one statement; its text and parameters are made per count
// (the connection prepares each text once).
void TCachedQuery::WriteRows(size_t first, size_t count, const std::vector<int>& fields)
{
    const QString sql = InsertStatement(int(count));
    TParams params;
    for (size_t r = 0; r < count; ++r) {
        const QVector<Variant>& row = pending_[first + r];
        int column = 0;
        for (int i : fields) {
            const QString name = ParamName(int(count), int(r), column++, Fields(i)->FieldName());
            params.CreateParam(BindTypeOf(Fields(i)->DataType()), name).SetValue(row[i]);
        }
    }
    Connection()->ExecSQL(sql, params);
}

bool TCachedQuery::WriteAllInOneTransaction(const std::vector<int>& fields)
{
    TDirectDatabase& db = *Connection();
    try {
        Begin(db);
    } catch (const EDatabaseError&) {
        return false;  // e.g. a transaction of the caller's is open: write row by row
    }
    const bool multiRow = db.DriverName().toUpper() != QLatin1String("ORA");
    const size_t step = multiRow ? size_t(RowsPerInsert) : 1;
    try {
        for (size_t first = 0; first < pending_.size(); first += step)
            WriteRows(first, std::min(step, pending_.size() - first), fields);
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
    if (pending_.empty())
        return 0;
    if (!Connection())
        DatabaseError(QStringLiteral("No connection"));
    const std::vector<int> fields = WrittenFields();
    if (WriteAllInOneTransaction(fields))
        return 0;

    // Row by row: each row that can be written is written once, the failing ones stay.
    std::vector<QVector<Variant>> remaining;
    int errors = 0;
    for (size_t r = 0; r < pending_.size(); ++r) {
        if (maxErrors >= 0 && errors > maxErrors) {
            remaining.push_back(std::move(pending_[r]));
            continue;
        }
        try {
            WriteRows(r, 1, fields);
        } catch (const EDatabaseError& e) {
            ++errors;
            applyErrors_ << e.Message();
            remaining.push_back(std::move(pending_[r]));
        }
    }
    pending_ = std::move(remaining);
    return errors;
}
