// SPDX-License-Identifier: Apache-2.0
// Fixture databases for the interface tests: the SQLite schema of db/ plus the movements of
// fixtures/movimientos-340.sql, in a temporary folder, served by an in-process application
// server; and the same on the PostgreSQL server of the test run when there is one.
#pragma once

#include "suite/data/DirectDatabase.h"
#include "suite/data/RemoteConnection.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class IFileDialog;

QString LeerArchivo(const QString& path);

// Runs a script of several statements on a SQLite file.
void EjecutarScriptSqlite(const QString& db, const QString& script);

// A new SQLite database with the schema and the fixture movements; returns its path.
QString CrearBaseSqlite(const QTemporaryDir& dir);

// Connection parameters of a new PostgreSQL database with the schema and the fixture, or empty
// when the test run has no server (ZELMOR_PG_HOST unset).
QStringList CrearBasePostgres();

// Points `conexion` at an in-process server on the database of `parametros`.
std::shared_ptr<IAppServer> ServidorLocal(const QStringList& parametros);

// `servidor` with its cursors cut into blocks of `filas` rows, as a year's grouped rows come.
std::shared_ptr<IAppServer> EnTrozos(std::shared_ptr<IAppServer> servidor, int filas);

// While it lives, the session's protocol "PRUEBA" serves the fixture database of `dir` in
// process (through `envolver` when given), the company is 340 and `dialogo` answers the file
// dialogs; its end puts the session back. Declare it before the forms it serves.
class TSesionPrueba {
public:
    using TEnvoltura = std::function<std::shared_ptr<IAppServer>(std::shared_ptr<IAppServer>)>;
    TSesionPrueba(const QTemporaryDir& dir, std::shared_ptr<IFileDialog> dialogo,
                  TEnvoltura envolver = {});
    ~TSesionPrueba();
    TSesionPrueba(const TSesionPrueba&) = delete;
    TSesionPrueba& operator=(const TSesionPrueba&) = delete;

private:
    std::shared_ptr<IFileDialog> anterior_;
    QByteArray datosAnteriores_;
};
