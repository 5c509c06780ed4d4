// SPDX-License-Identifier: Apache-2.0
// Scanning of SQL command texts: parameter names (":NAME"), the text rewritten with positional
// "?" placeholders, the conditional escapes "{IF MSSQL}"/"{IF ORA}" ... "{fi}", and the
// read-only test of the application server's providers, the one-statement test. String literals
// ('..'), quoted names (".."), comments (-- and /* */) and "::" casts are never taken for
// parameters. Pure functions.
#pragma once

#include "suite/session/Export.h"

#include <QString>
#include <QStringList>

namespace SqlText {

// Parameter names in order of appearance, one entry per occurrence.
ZSUITE_EXPORT QStringList ParameterOccurrences(const QString& sql);
// Parameter names, each once, in order of first appearance.
ZSUITE_EXPORT QStringList ParameterNames(const QString& sql);
// The text with every parameter replaced by "?"; `order` receives the names per position.
ZSUITE_EXPORT QString ToPositional(const QString& sql, QStringList& order);
// The same with PostgreSQL's numbered placeholders, "$1", "$2", ... in order.
ZSUITE_EXPORT QString ToNumbered(const QString& sql, QStringList& order);
// Keeps the text of the "{IF <driver>}" blocks that name driverId (case-blind), drops the
// others, and removes the escapes themselves.
ZSUITE_EXPORT QString ApplyConditionalEscapes(const QString& sql, const QString& driverId);
// True when the first word after blanks and comments is SELECT or WITH.
ZSUITE_EXPORT bool IsQuery(const QString& sql);
// The text of one statement without its outer blanks and closing semicolon; raises
// EDatabaseError when a semicolon comes before its end, in a literal or a comment too.
ZSUITE_EXPORT QString SingleStatement(const QString& sql);

}  // namespace SqlText
