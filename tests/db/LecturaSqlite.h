// SPDX-License-Identifier: Apache-2.0
// Read-only access to a SQLite file for the database tests: scalar queries, whole-table
// reads and a content checksum. Failures are reported as gtest failures through the
// returned values (an empty optional / empty rows) plus the message in Error().
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

struct sqlite3;

// Tables of the schema, in the order they are created.
extern const std::vector<QString> kTablasEsquema;

class TLecturaSqlite {
public:
    explicit TLecturaSqlite(const QString& pStRuta);   // ":memory:" for an empty database
    ~TLecturaSqlite();
    TLecturaSqlite(const TLecturaSqlite&) = delete;
    TLecturaSqlite& operator=(const TLecturaSqlite&) = delete;

    bool Abierta() const { return FDb != nullptr; }
    const QString& Error() const { return FStError; }
    sqlite3* Handle() const { return FDb; }

    bool Ejecutar(const QString& pStSql);                 // one or more statements
    bool Preparar(const QString& pStSql);                 // compiles without running
    std::optional<QVariant> Escalar(const QString& pStSql);
    // Rows as variants: integer, double, text (QString), blob (QByteArray) or null.
    std::vector<std::vector<QVariant>> Filas(const QString& pStSql);
    std::vector<QString> Columnas(const QString& pStTabla);
    // SHA-256 over every value (with its type) of every schema table in key order.
    QByteArray Checksum();

private:
    sqlite3* FDb = nullptr;
    QString FStError;
};

// The text of a file of the source tree, e.g. "db/schema-sqlite.sql".
QString LeerFuente(const QString& pStRelativa);
