// SPDX-License-Identifier: Apache-2.0
#include "ReadOnlyQuery.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectTransaction.h"
#include "suite/data/SqlText.h"

#include <QRegularExpression>

TReadOnlyQuery::TReadOnlyQuery(const TDirectDatabase& source) : source_(source) {}

TReadOnlyQuery::~TReadOnlyQuery() = default;

QString TReadOnlyQuery::SingleQuery(const QString& sql)
{
    const QString text = SqlText::SingleStatement(sql);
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
    // The connection cannot write either, beside the gate's own checks.
    db->AfterConnect = [engine](TDirectDatabase* d) {
        if (engine == TDirectEngine::SQLite)
            d->ExecSQL(QStringLiteral("PRAGMA query_only = ON"));
        else if (engine == TDirectEngine::PostgreSQL)
            d->ExecSQL(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    };
    database_ = std::move(db);
    return *database_;
}

TRecordSet TReadOnlyQuery::Gate(TDirectDatabase& db, const QString& sql, const TParams& params)
{
    return db.QueryReadOnly(SingleQuery(sql), params);
}

void TReadOnlyQuery::OlvidarContrasena()
{
    if (database_) database_->SetParamValue(QStringLiteral("PASSWORD"), QString());
}

TRecordSet TReadOnlyQuery::Query(const QString& sql, const TParams& params)
{
    return Gate(Database(), sql, params);
}
