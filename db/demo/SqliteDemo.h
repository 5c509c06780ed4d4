// SPDX-License-Identifier: Apache-2.0
// Thin owners of a SQLite connection and prepared statement for the demo generator. Every
// failure throws ESqliteDemo with SQLite's own message; the destructors release the handles
// and never throw. One thread per connection.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class ESqliteDemo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TConexionSqlite {
public:
    explicit TConexionSqlite(const std::string& pStRuta);   // creates the file if missing
    ~TConexionSqlite();
    TConexionSqlite(const TConexionSqlite&) = delete;
    TConexionSqlite& operator=(const TConexionSqlite&) = delete;

    // Runs one or more statements separated by semicolons.
    void Ejecutar(const std::string& pStSql);
    // Closes the handle now (reporting a failure), so the file can be renamed.
    void Cerrar();
    sqlite3* Handle() const { return FDb; }

private:
    sqlite3* FDb = nullptr;
};

// A prepared insert: bind the row by position (from 1), then Ejecutar; the bindings are
// cleared after each row.
class TSentenciaSqlite {
public:
    TSentenciaSqlite(TConexionSqlite& pConexion, const std::string& pStSql);
    ~TSentenciaSqlite();
    TSentenciaSqlite(const TSentenciaSqlite&) = delete;
    TSentenciaSqlite& operator=(const TSentenciaSqlite&) = delete;

    TSentenciaSqlite& Entero(int pIndice, std::int64_t pValor);
    TSentenciaSqlite& Real(int pIndice, double pValor);
    // The text is copied by SQLite only when pBoCopiar; otherwise it must outlive Ejecutar.
    TSentenciaSqlite& Texto(int pIndice, std::string_view pTexto, bool pBoCopiar = false);
    TSentenciaSqlite& Nulo(int pIndice);
    TSentenciaSqlite& Bytes(int pIndice, const std::string& pDatos);
    void Ejecutar();

private:
    void Revisar(int pCodigo, const char* pStPaso);
    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
};
