// SPDX-License-Identifier: Apache-2.0
// Statements through Qt Sql (PostgreSQL, SQL Server over ODBC, Oracle, test drivers).
#include "CancelacionPostgres.h"
#include "Interrupcion.h"
#include "StatementRunner.h"
#include "WallClock.h"
#include "platform/Exceptions.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Runs SQL on a named Qt connection and copies what comes back into a TRecordSet. Query and
// Execute both go through Run, which sends a statement without binds straight to the driver and
// keeps one with binds prepared, cached by its text. The query object Run returns still belongs to
// the runner and a later Run may reuse or replace it, so a caller is done with it before it
// returns. Failures leave through Fail, which separates a requested stop from a database error.
constexpr int PgBpcharOid = 1042;

TFieldType TypeOfField(const QSqlField& field)
{
    switch (field.metaType().id()) {
    case QMetaType::Short: case QMetaType::SChar: case QMetaType::UChar: return ftSmallint;
    case QMetaType::Int: case QMetaType::UShort: return ftInteger;
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QByteArray: return ftBlob;
    // Types not listed above are held as text; only for them does the driver's own type number
    // matter, to tell a fixed-length column from the rest.
    default: return field.typeID() == PgBpcharOid ? ftFixedChar : ftString;
    }
}

class QtSqlRunner final : public IStatementRunner {
public:
    // connectionName_ is declared before vigilante_, so it is already set when the lookup reads
    // it; the parameter itself has been moved from by then. The `false` keeps the lookup from
    // opening the connection.
    QtSqlRunner(QString connectionName, bool dateTimesAsText)
        : connectionName_(std::move(connectionName)), dateTimesAsText_(dateTimesAsText),
          vigilante_(TVigilanteCancelacion::Para(
              QSqlDatabase::database(connectionName_, false).driver()->handle()))
    {
    }

    TRecordSet Query(const QString& sql, const TBindValues& binds) override
    {
        // Lives until the method returns, so it spans the reading of the rows as well as the
        // execution.
        const TSentenciaVigilada vigilada(vigilante_.get());
        QSqlQuery& q = Run(sql, binds);
        TRecordSet rs;
        const QSqlRecord record = q.record();
        for (int c = 0; c < record.count(); ++c) {
            const QSqlField field = record.field(c);
            // Qt gives a negative length when the driver does not know it; it is kept as 0. The
            // columns go in before the first row because AddColumn refuses a set with rows.
            rs.AddColumn({field.name(), TypeOfField(field), std::max(0, field.length())});
        }
        while (q.next()) {
            for (int c = 0; c < record.count(); ++c)
                AppendValue(rs, c, q.value(c));
            rs.EndRow();
        }
        if (q.lastError().isValid())
            Fail(q);   // the rows stopped coming: a cancel or a lost connection
        q.finish();
        return rs;
    }

    int Execute(const QString& sql, const TBindValues& binds) override
    {
        const TSentenciaVigilada vigilada(vigilante_.get());
        QSqlQuery& q = Run(sql, binds);
        const int affected = q.numRowsAffected();
        // Rows a statement gives are read through and dropped; the caller gets just the count.
        while (q.isSelect() && q.next()) {
        }
        q.finish();
        return affected;
    }

    void Reset() override
    {
        cache_.clear();
        direct_.reset();
    }

private:
    QSqlQuery& Run(const QString& sql, const TBindValues& binds)
    {
        if (binds.isEmpty())
            return RunDirect(sql);
        auto it = cache_.find(sql);
        if (it == cache_.end()) {
            // The whole cache goes at once, so no order of use has to be kept; a statement dropped
            // this way is prepared again when it next runs.
            if (cache_.size() >= MaxPreparedStatements)
                cache_.clear();
            auto q = std::make_shared<QSqlQuery>(QSqlDatabase::database(connectionName_, false));
            // Both settings have to precede prepare. The second asks for numerics as doubles
            // rather than texts, which TypeOfField then maps to ftFloat.
            q->setForwardOnly(true);
            q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            if (!q->prepare(sql))
                Fail(*q);
            // Stored only after prepare succeeded, so a text that failed is tried afresh next
            // time.
            it = cache_.insert(sql, q);
        }
        QSqlQuery& q = **it;
        // Binding is by position, so the binds must follow the order of the placeholders; a cached
        // query has its old values overwritten here.
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, ToQt(binds[i]));
        if (!q.exec())
            Fail(q);
        return q;
    }

    // Statements without parameters run as they stand: PostgreSQL prepares only queries and
    // data changes, not session or schema statements.
    QSqlQuery& RunDirect(const QString& sql)
    {
        direct_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(connectionName_, false));
        direct_->setForwardOnly(true);
        direct_->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!direct_->exec(sql))
            Fail(*direct_);
        return *direct_;
    }

    // A statement that failed after a stop request was cancelled by it (the server's own text
    // would read as a fault).
    [[noreturn]] static void Fail(const QSqlQuery& q)
    {
        if (Interrupcion::Solicitada())
            throw EAbort(Interrupcion::SMsgInterrumpida);
        throw EDatabaseError(q.lastError().text());
    }

    QVariant ToQt(const TBindValue& b) const
    {
        if (!b.Utf8.isNull()) return QVariant(QString::fromUtf8(b.Utf8));
        const Variant& v = b.Value;
        // Without a declared type the value itself tells whether this is a date. With one, the
        // type decides even for a Null, which carries no hint of its own.
        const bool isDate = b.DataType == ftUnknown ? v.kind() == Variant::Kind::Date
                                                    : StorageKindOf(b.DataType) == TStorageKind::DateTime;
        // A Null is bound with a type too: a date as a null QDateTime, or as a null text when
        // dates travel as text.
        if (v.isNull() || v.isEmpty())
            return QVariant(isDate && !dateTimesAsText_ ? QMetaType(QMetaType::QDateTime)
                                                        : QMetaType(QMetaType::QString));
        if (isDate)
            return dateTimesAsText_ ? QVariant(WallClock::Format(v.toDateTime()))
                                    : QVariant(DateTimeToQDateTime(v.toDateTime()));
        switch (b.DataType) {
        case ftUnknown: return v.toQVariant();
        case ftBoolean: return QVariant(v.toBool());
        default: break;
        }
        // The declared type rules over the kind of the value: the text "12" in an ftInteger
        // parameter is bound as the number 12.
        switch (StorageKindOf(b.DataType)) {
        case TStorageKind::Integer: return QVariant(qlonglong(v.toInt64()));
        case TStorageKind::Float: return QVariant(v.toDouble());
        default: return QVariant(v.toString());
        }
    }

    // Chooses by the type of each value, not of its column; the Append methods then fit it to the
    // column. An unsigned 64-bit number has no case and arrives as its digits.
    static void AppendValue(TRecordSet& rs, int c, const QVariant& value)
    {
        if (value.isNull()) {
            rs.AppendNull(c);
            return;
        }
        switch (value.metaType().id()) {
        case QMetaType::QDateTime: rs.AppendFloat(c, QDateTimeToDateTime(value.toDateTime())); break;
        case QMetaType::QDate: rs.AppendFloat(c, QDateToDateTime(value.toDate())); break;
        case QMetaType::Double: case QMetaType::Float: rs.AppendFloat(c, value.toDouble()); break;
        case QMetaType::Int: case QMetaType::Short: case QMetaType::LongLong: case QMetaType::UInt:
        case QMetaType::UShort: case QMetaType::SChar: case QMetaType::UChar:
            rs.AppendInteger(c, value.toLongLong());
            break;
        case QMetaType::Bool: rs.AppendInteger(c, value.toBool()); break;
        case QMetaType::QByteArray: {   // BLOB: kept byte for byte
            const QByteArray bytes = value.toByteArray();
            rs.AppendUtf8(c, bytes.constData(), static_cast<int>(bytes.size()));
            break;
        }
        default: rs.AppendText(c, value.toString());
        }
    }

    QString connectionName_;
    bool dateTimesAsText_;
    QHash<QString, std::shared_ptr<QSqlQuery>> cache_;
    std::unique_ptr<QSqlQuery> direct_;
    std::unique_ptr<TVigilanteCancelacion> vigilante_;   // PostgreSQL only
};

}  // namespace

// The connection must already be registered under this name, since this lookup and the
// constructor's use its driver. On PostgreSQL the zone call runs before the runner exists, and so
// before its first statement.
std::unique_ptr<IStatementRunner> MakeQtSqlRunner(const QString& connectionName, bool dateTimesAsText)
{
    if (QSqlDatabase::database(connectionName, false).driverName() == QLatin1String("QPSQL"))
        WallClock::FijarZonaLocal();
    return std::make_unique<QtSqlRunner>(connectionName, dateTimesAsText);
}
