/*
 * Feeds the dataset from a direct connection, resolving the SQL's conditional parts afresh at each
 * run, so a changed connection takes effect next time.
 */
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
    return SqlText::ApplyConditionalEscapes(sql_.Text(), CheckConnection().DriverName());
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
