// SPDX-License-Identifier: Apache-2.0
// A Qt Sql driver for tests that keeps every statement it is given (prepare, execute with the
// bound values, direct execution) instead of talking to a server. Registered as "ZRECORD"; the
// tests map the driver ids "MSSQL" and "ORA" to it to see the statements those servers would get.
// A connection whose password starts with "fail" refuses to open, echoing its settings in the
// error as a careless driver could. A query whose text contains the text of an answer returns
// that answer's rows; a statement whose text contains a failure text fails (after being logged).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace RecordingDriver {

struct Answer {
    QString Contains;
    QStringList Columns;
    QList<QVariantList> Rows;
};

void Register();                 // idempotent
QStringList& Log();              // "PREPARE <sql>", "EXEC <sql> | v1 | v2", "DIRECT <sql>"
QList<Answer>& Answers();
QStringList& Failures();
void Reset();                    // clears the log, the answers and the failures
inline const QString Name = QStringLiteral("ZRECORD");

}  // namespace RecordingDriver
