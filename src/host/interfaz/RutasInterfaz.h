// SPDX-License-Identifier: Apache-2.0
// Paths the command compares before it writes: whether two names reach one file (same device
// and inode after following links, or, for a file not there yet, the same place once the
// folder's links are resolved), the files a SQLite database consists of, and why a name cannot
// take a file written beside it and renamed over it. Pure, no writes.
#pragma once

#include <QString>
#include <QStringList>

bool MismoArchivo(const QString& a, const QString& b);

// The database file and its journal, WAL and shared-memory files.
QStringList ArchivosSqlite(const QString& baseDatos);

// Why `ruta` cannot be replaced by a new file, in Spanish; empty when it can. What is there must
// be a regular file (after links) the process may write, or nothing, in a folder it may write.
QString MotivoNoReemplazable(const QString& ruta);
