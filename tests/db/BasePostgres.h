// SPDX-License-Identifier: Apache-2.0
// A throw-away PostgreSQL database for the schema tests: created with a unique name on the
// server that ZELMOR_PG_HOST / ZELMOR_PG_PORT / ZELMOR_PG_USER name, dropped again by the
// destructor. Disponible() is false (with the reason in Error()) when no server is set.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

struct pg_conn;

class TBasePostgres {
public:
    TBasePostgres();
    ~TBasePostgres();
    TBasePostgres(const TBasePostgres&) = delete;
    TBasePostgres& operator=(const TBasePostgres&) = delete;

    bool Configurado() const { return FBoConfigurado; }   // the variables are set
    bool Disponible() const { return FDb != nullptr; }
    const QString& Error() const { return FStError; }
    const QString& Nombre() const { return FStNombre; }   // the database's name on the server

    bool Ejecutar(const QString& pStSql);   // one or more statements
    // Compiles a statement with the system's ":NAME" parameters (a name used twice is
    // one parameter), as the data layer hands it to the server.
    bool Preparar(const QString& pStSql);
    std::vector<QString> Columnas(const QString& pStTabla);   // lower-case names, in order
    // Inserts one row given as variants (null, number, text, or QByteArray for bytea).
    bool Insertar(const QString& pStTabla, const std::vector<QString>& pColumnas,
                  const std::vector<QVariant>& pValores);
    std::vector<QString> Textos(const QString& pStSql);   // first column of every row

private:
    pg_conn* Conectar(const QString& pStBase);
    bool FBoConfigurado = false;
    pg_conn* FDb = nullptr;
    QString FStNombre;
    QString FStError;
};
