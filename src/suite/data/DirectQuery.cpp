// SPDX-License-Identifier: Apache-2.0
#include "DirectQuery.h"

#include "SqlText.h"

TDirectQuery::TDirectQuery(QObject* owner)
    : TDataSet(owner), sql_([this] { Params().ParseSQL(sql_.Text()); })
{
}

TDirectQuery::~TDirectQuery() = default;

TDirectDatabase& TDirectQuery::CheckConnection() const
{
    // The guarded pointer is also null once the connection object has been destroyed.
    if (!connection_)
        DatabaseError(QStringLiteral("Missing Connection"));
    return *connection_;
}

QString TDirectQuery::StatementText() const
{
    // A second statement would run on PostgreSQL (and be dropped in silence on SQLite): texts
    // built from outside words (VerOrden, a filter) must not carry one.
    const QString text =
        SqlText::ApplyConditionalEscapes(sql_.Text(), CheckConnection().DriverName());
    SqlText::SingleStatement(text);  // raises; the text itself goes as written
    return text;
}

TRecordSet TDirectQuery::FetchRecords()
{
    return CheckConnection().Query(StatementText(), Params());
}

void TDirectQuery::ExecSQL()
{
    // If the statement throws, the earlier count stays; it is -1 before the first success.
    rowsAffected_ = CheckConnection().ExecSQL(StatementText(), Params());
}
