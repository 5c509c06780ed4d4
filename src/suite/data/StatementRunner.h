// SPDX-License-Identifier: Apache-2.0
// Internal to the direct database: runs statements on an open connection. One runner per
// connection; it keeps its prepared statements per text and reuses them, and reads every result
// to its end. A text holding a second statement is refused where the engine tells (SQLite).
// Bound date-times go as wall-clock values. Errors are EDatabaseError carrying the
// driver's text (the caller scrubs secrets from it). Not thread-safe.
#pragma once

#include "FieldType.h"
#include "RecordSet.h"
#include "platform/Variant.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QSqlDatabase;

struct TBindValue {
    Variant Value;
    TFieldType DataType = ftUnknown;
    QByteArray Utf8;   // a text given as its bytes (TParam::SetAsUtf8); Value is then Null
};
using TBindValues = QVector<TBindValue>;
// Takes one block of a result's rows; always called at least once, with the columns.
using TSumideroBloques = std::function<void(TRecordSet&& bloque)>;

class IStatementRunner {
public:
    virtual ~IStatementRunner() = default;
    virtual TRecordSet Query(const QString& sql, const TBindValues& binds) = 0;
    virtual int Execute(const QString& sql, const TBindValues& binds) = 0;   // rows affected
    // A query the engine itself vouches reads only, where it can tell before running it
    // (SQLite); elsewhere Query, inside the read-only transaction the connection sets up.
    virtual TRecordSet QueryReadOnly(const QString& sql, const TBindValues& binds)
    {
        return Query(sql, binds);
    }
    // QueryReadOnly handing the rows over in blocks of at most `filasPorBloque`, so a large
    // result is never held whole; where the engine cannot tell, one block of all the rows.
    virtual void QueryReadOnlyEnBloques(const QString& sql, const TBindValues& binds,
                                        int filasPorBloque, const TSumideroBloques& sumidero)
    {
        (void)filasPorBloque;
        sumidero(QueryReadOnly(sql, binds));
    }
    virtual void Reset() = 0;   // drops the prepared statements (before the connection closes)
};

// Before the first SQLite connection of the process: turns SQLite's memory statistics off, whose
// one global mutex every allocation takes (connections on parallel threads queue on it).
void PrepararSqlite();
// Native SQLite statements on the connection's handle; also registers CHR and UPPER.
std::unique_ptr<IStatementRunner> MakeSqliteRunner(const QSqlDatabase& db);
// Qt Sql statements; dateTimesAsText binds date-times as "YYYY-MM-DD HH:MM:SS" text.
std::unique_ptr<IStatementRunner> MakeQtSqlRunner(const QString& connectionName, bool dateTimesAsText);

// How many prepared statements a runner keeps before it starts again.
inline constexpr int MaxPreparedStatements = 64;
