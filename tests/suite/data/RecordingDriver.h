// A Qt Sql driver for tests that keeps every statement it is given (prepare, execute with the
// bound values, direct execution) instead of talking to a server. Registered as "ZRECORD"; the
// tests map the driver ids "MSSQL" and "ORA" to it to see the statements those servers would get.
// A connection whose password starts with "fail" refuses to open, echoing its settings in the
// error as a careless driver could.
#pragma once

#include <QString>
#include <QStringList>

namespace RecordingDriver {

void Register();                 // idempotent
QStringList& Log();              // "PREPARE <sql>", "EXEC <sql> | v1 | v2", "DIRECT <sql>"
inline const QString Name = QStringLiteral("ZRECORD");

}  // namespace RecordingDriver
