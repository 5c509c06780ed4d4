// SPDX-License-Identifier: Apache-2.0
#include "demo/SqliteDemo.h"

#include <sqlite3.h>

namespace {

// Wraps the SQLite C calls so that a failing result code becomes an ESqliteDemo carrying SQLite's
// message. A connection hands its raw handle to the statements prepared on it, so it must stay
// open while they are in use. A statement is prepared once, then filled and executed repeatedly,
// and the bind methods return the statement so that calls can be chained.
[[noreturn]] void Fallar(sqlite3* pDb, const std::string& pStPaso)
{
    throw ESqliteDemo(pStPaso + ": " + (pDb ? sqlite3_errmsg(pDb) : "sin memoria"));
}

} // namespace

TConexionSqlite::TConexionSqlite(const std::string& pStRuta)
{
    const int codigo = sqlite3_open_v2(pStRuta.c_str(), &FDb,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
    // SQLite can leave a handle behind even when opening fails. The destructor does not run for a
    // constructor that throws, so the handle is closed here, after copying the message it owns.
    if (codigo != SQLITE_OK) {
        const std::string mensaje = FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(codigo);
        sqlite3_close(FDb);
        FDb = nullptr;
        throw ESqliteDemo("No se pudo abrir " + pStRuta + ": " + mensaje);
    }
}

TConexionSqlite::~TConexionSqlite()
{
    sqlite3_close_v2(FDb);
}

void TConexionSqlite::Ejecutar(const std::string& pStSql)
{
    char* error = nullptr;
    if (sqlite3_exec(FDb, pStSql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before sqlite3_free releases SQLite's buffer.
        const std::string mensaje = error ? error : sqlite3_errmsg(FDb);
        sqlite3_free(error);
        throw ESqliteDemo(mensaje);
    }
}

void TConexionSqlite::Cerrar()
{
    // sqlite3_close refuses while a prepared statement is still alive. In that case FDb keeps its
    // value, so the destructor can still release it; after a success it is null and another call
    // does nothing.
    if (FDb && sqlite3_close(FDb) != SQLITE_OK)
        Fallar(FDb, "Cerrando la base de datos");
    FDb = nullptr;
}

TSentenciaSqlite::TSentenciaSqlite(TConexionSqlite& pConexion, const std::string& pStSql)
    : FDb(pConexion.Handle())
{
    // On failure SQLite leaves FStmt null, so throwing from the constructor leaks no statement.
    if (sqlite3_prepare_v2(FDb, pStSql.c_str(), -1, &FStmt, nullptr) != SQLITE_OK)
        Fallar(FDb, "Preparando " + pStSql);
}

TSentenciaSqlite::~TSentenciaSqlite()
{
    sqlite3_finalize(FStmt);
}

void TSentenciaSqlite::Revisar(int pCodigo, const char* pStPaso)
{
    if (pCodigo != SQLITE_OK)
        Fallar(FDb, pStPaso);
}

TSentenciaSqlite& TSentenciaSqlite::Entero(int pIndice, std::int64_t pValor)
{
    Revisar(sqlite3_bind_int64(FStmt, pIndice, pValor), "Asignando un entero");
    return *this;
}

TSentenciaSqlite& TSentenciaSqlite::Real(int pIndice, double pValor)
{
    Revisar(sqlite3_bind_double(FStmt, pIndice, pValor), "Asignando un real");
    return *this;
}

TSentenciaSqlite& TSentenciaSqlite::Texto(int pIndice, std::string_view pTexto, bool pBoCopiar)
{
    // A null pointer would bind SQL NULL; an empty text must stay an empty text.
    const char* datos = pTexto.data() ? pTexto.data() : "";
    Revisar(sqlite3_bind_text(FStmt, pIndice, datos, static_cast<int>(pTexto.size()),
                              pBoCopiar ? SQLITE_TRANSIENT : SQLITE_STATIC),
            "Asignando un texto");
    return *this;
}

TSentenciaSqlite& TSentenciaSqlite::Nulo(int pIndice)
{
    Revisar(sqlite3_bind_null(FStmt, pIndice), "Asignando un nulo");
    return *this;
}

TSentenciaSqlite& TSentenciaSqlite::Bytes(int pIndice, const std::string& pDatos)
{
    Revisar(sqlite3_bind_blob(FStmt, pIndice, pDatos.data(), static_cast<int>(pDatos.size()),
                              SQLITE_TRANSIENT),
            "Asignando un binario");
    return *this;
}

void TSentenciaSqlite::Ejecutar()
{
    // The result is kept first, because the statement is reset and its bindings dropped on failure
    // too. Only SQLITE_DONE passes, so a statement that returns a row is treated as an error.
    const int codigo = sqlite3_step(FStmt);
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
    if (codigo != SQLITE_DONE)
        Fallar(FDb, "Insertando");
}
