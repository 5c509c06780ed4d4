// SPDX-License-Identifier: Apache-2.0
// CargarDemoEnAlias: writes a finished demo database (the SQLite file TGeneradorDemo built) into
// the PostgreSQL database that an alias of zelmor.ini names, in one transaction: the project's
// schema first when its tables are missing, then every table's rows, the identity counters moved
// past the copied numbers. A database whose tables already hold rows is refused: demo rows are
// never mixed with, or put in place of, real ones. Any failure rolls everything back and throws
// EGeneradorDemo with the reason (the password never in it). One thread.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class TConfiguration;

// Called after each batch: the table, its rows written so far and its total.
using TAvisoCargaDemo = std::function<void(const QString& pStTabla, std::int64_t pInHechas,
                                           std::int64_t pInTotal)>;

struct TCargaDemo {
    int InTablas = 0;
    std::int64_t InFilas = 0;
    bool BoEsquemaCreado = false;
};

TCargaDemo CargarDemoEnAlias(const QString& pStSqlite, const TConfiguration& pConfiguracion,
                             const QString& pStAlias, const QString& pStClave,
                             const TAvisoCargaDemo& pAviso = {});

// The PostgreSQL schema compiled into the program (db/schema-postgresql.sql), split into its
// statements.
QStringList SentenciasEsquemaPostgresDemo();
