// Paths the command compares before it writes: whether two names reach one file (same device
// and inode after following links, or, for a file not there yet, the same place once the
// folder's links are resolved), and the files a SQLite database consists of. Pure, no writes.
#pragma once

#include <QString>
#include <QStringList>

bool MismoArchivo(const QString& a, const QString& b);

// The database file and its journal, WAL and shared-memory files.
QStringList ArchivosSqlite(const QString& baseDatos);
