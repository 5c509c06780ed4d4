// SPDX-License-Identifier: Apache-2.0
#include "LogTestSupport.h"

#include "suite/data/Params.h"

#include <QFile>
#include <QRegularExpression>

namespace LogTest {

// A schema file that cannot be opened gives an empty list and no error, so a wrong source folder
// shows up later as missing tables.
QStringList SchemaStatements(DataTest::Backend backend, const QStringList& tables)
{
    const QString name = backend == DataTest::Backend::SQLite
                             ? QStringLiteral("schema-sqlite.sql")
                             : QStringLiteral("schema-postgresql.sql");
    QFile file(QStringLiteral(ZELMOR_SOURCE_DIR "/db/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // The comments go before the split, because a semicolon inside one would cut a statement in
    // two.
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QStringList statements;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString statement = part.trimmed();
        // "TABLE x " finds the table itself and "ON x " its indexes; the closing blank keeps a
        // longer name that begins with x from matching.
        for (const QString& table : tables)
            if (statement.contains(
                    QRegularExpression(QStringLiteral("\\bON %1 |TABLE %1 ").arg(table))))
                statements << statement;
    }
    return statements;
}

void CreateLogTables(DataTest::TestDatabase& db)
{
    for (const QString& statement :
         SchemaStatements(db.Kind(), {QStringLiteral("GN_PROGR"), QStringLiteral("GN_DLOGE")}))
        db.Exec(statement);
    for (const char* code : {"ZNmIbrax", "ZELMOR", "PRUEBA"})
        db.Exec(QStringLiteral("INSERT INTO GN_PROGR (COD_PROG, NOM_PROG) VALUES ('%1', 'x')")
                    .arg(QLatin1String(code)));
}

std::vector<LogRow> ReadLog(DataTest::TestDatabase& db)
{
    // Codes are trimmed below so that a padded column equals the plain text, while TXT_ERRO is
    // kept exactly as stored.
    const TRecordSet rs = db.Db().Query(
        QStringLiteral("SELECT COD_USUA, COD_PROG, RMT_THRD, RMT_ERRO, TXT_ERRO, ACT_HORA "
                       "FROM GN_DLOGE ORDER BY RMT_ERRO"),
        TParams());
    std::vector<LogRow> rows;
    for (int r = 0; r < rs.RowCount(); ++r)
        rows.push_back({rs.AsString(r, 0).trimmed(), rs.AsString(r, 1).trimmed(),
                        int(rs.AsInteger(r, 2)), int(rs.AsInteger(r, 3)), rs.AsString(r, 4),
                        rs.AsDateTime(r, 5)});
    return rows;
}

// The lambda holds its own copy of the moment, not the object.
FixedClock::FixedClock(TDateTime moment)
    : moment_(moment), previous_(TDtmGnLibre::AsignarReloj([moment] { return moment; }))
{
}

FixedClock::~FixedClock()
{
    // Clocks that overlap must end in reverse order, since each puts back the one it found.
    TDtmGnLibre::AsignarReloj(previous_);
}

}  // namespace LogTest
