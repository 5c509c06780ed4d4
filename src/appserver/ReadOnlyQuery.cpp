#include "ReadOnlyQuery.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectTransaction.h"
#include "suite/data/SqlText.h"

#include <QRegularExpression>

namespace {

// The statements around each request; empty where the connection itself cannot write.
struct Guard {
    QString Begin;
    QString End;
};

Guard GuardFor(TDirectEngine engine)
{
    switch (engine) {
        case TDirectEngine::PostgreSQL:
            return {QStringLiteral("START TRANSACTION READ ONLY"), QStringLiteral("ROLLBACK")};
        case TDirectEngine::Oracle:
            return {QStringLiteral("SET TRANSACTION READ ONLY"), QStringLiteral("ROLLBACK")};
        case TDirectEngine::SqlServer:
            return {QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("ROLLBACK TRANSACTION")};
        default:
            return {};
    }
}

}  // namespace

TReadOnlyQuery::TReadOnlyQuery(const TDirectDatabase& source) : source_(source) {}

TReadOnlyQuery::~TReadOnlyQuery() = default;

QString TReadOnlyQuery::SingleQuery(const QString& sql)
{
    // No attempt to tell a semicolon inside a literal or a comment from one between two
    // statements: quoting rules differ between servers, and a wrong guess runs a second
    // statement. A text of one query has no semicolon but, at most, its last character.
    QString text = sql.trimmed();
    if (text.endsWith(QLatin1Char(';'))) text = text.chopped(1).trimmed();
    if (text.contains(QLatin1Char(';')))
        throw EDatabaseError(
            QStringLiteral("only one statement is allowed; the text has a "
                           "semicolon before its end"));
    if (!SqlText::IsQuery(text))
        throw EDatabaseError(QStringLiteral("only a query (SELECT or WITH) is allowed"));
    // SQL Server needs no semicolon between the statements of a batch: "SELECT 1 COMMIT DELETE
    // ..." would end the request's transaction and run the DELETE outside it. A query never
    // needs the words, so they are refused anywhere, in a literal or a comment too.
    static const QRegularExpression finDeTransaccion(
        QStringLiteral("\\b(COMMIT|ROLLBACK)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (text.contains(finDeTransaccion))
        throw EDatabaseError(QStringLiteral("a query may not end its transaction (COMMIT or "
                                            "ROLLBACK)"));
    return text;
}

TDirectDatabase& TReadOnlyQuery::Database()
{
    if (database_) return *database_;
    const TDirectEngine engine = DirectEngine(source_);
    if (engine == TDirectEngine::Other)
        throw EDatabaseError(QStringLiteral("no read-only connection for the driver '%1'")
                                 .arg(source_.DriverName()));
    auto db = std::make_unique<TDirectDatabase>();
    db->setObjectName(source_.Name() + QStringLiteral("ReadOnly"));
    db->SetParams(source_.Params());  // CONNECT_TIMEOUT and the rest as the alias has them
    db->AfterConnect = [engine](TDirectDatabase* d) {
        if (engine == TDirectEngine::SQLite)
            d->ExecSQL(QStringLiteral("PRAGMA query_only = ON"));
        else if (engine == TDirectEngine::PostgreSQL)
            d->ExecSQL(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    };
    database_ = std::move(db);
    return *database_;
}

TRecordSet TReadOnlyQuery::Query(const QString& sql, const TParams& params)
{
    const QString statement = SingleQuery(sql);
    TDirectDatabase& db = Database();
    const Guard guard = GuardFor(DirectEngine(db));
    if (guard.Begin.isEmpty()) return db.Query(statement, params);
    db.ExecSQL(guard.Begin);
    TRecordSet rows;
    try {
        rows = db.Query(statement, params);
    } catch (...) {
        try {
            db.ExecSQL(guard.End);
        } catch (const Exception&) {
            db.Close();  // a connection in an unknown state is not reused
        }
        throw;
    }
    db.ExecSQL(guard.End);
    return rows;
}
