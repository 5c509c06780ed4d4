// SPDX-License-Identifier: Apache-2.0
// TDirectDatabase: a direct connection to a database on Qt Sql, set up by key=value parameters
// (DriverID, SERVER, PORT, DATABASE, USER_NAME, PASSWORD, CONNECT_TIMEOUT, SSLMODE; for SQLite
// also OpenMode: CreateUTF8, the default, or ReadWrite, which opens an existing file only).
// Driver ids: "SQLite" (QSQLITE), "PG" (QPSQL), "MSSQL" (QODBC, FreeTDS), "ORA" (QOCI where
// installed). It connects on first use and runs AfterConnect after every successful connection.
// Statements are prepared once per text and reused; results are always read to their end before
// the next statement. Date-times are bound and read as wall-clock values ("YYYY-MM-DD HH:MM:SS"
// text on SQLite and PostgreSQL). Errors are EDatabaseError; messages are built without the
// password (never a connection string). Each instance owns one uniquely named QSqlDatabase,
// removed on destruction. PostgreSQL connections give up after CONNECT_TIMEOUT seconds (default
// 10), use TCP keepalives and libpq's SSLMODE (default prefer). A statement running when
// Interrupcion is requested ends with EAbort (SQLite's progress handler; a cancel request on
// PostgreSQL). One thread (Interrupcion::Solicitar may come from any); a SQLite connection's
// statements touch only its own handle, so it may be handed to another thread between
// statements, opened and closed on its own.
#pragma once

#include "suite/session/Export.h"

#include "Params.h"
#include "RecordSet.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

inline constexpr int DefaultConnectTimeout = 10;   // seconds

// A file as the system knows it: renaming another file over the name gives another identity.
struct TIdentidadArchivo {
    quint64 Dispositivo = 0;
    quint64 Nodo = 0;
    bool operator==(const TIdentidadArchivo&) const = default;
};

class ZSUITE_EXPORT TDirectDatabase : public QObject {
    Q_OBJECT
public:
    explicit TDirectDatabase(QObject* owner = nullptr);
    ~TDirectDatabase() override;

    QString Name() const { return objectName(); }

    // Connection parameters, key=value; keys compared case-blind.
    QString ParamValue(const QString& key) const;
    void SetParamValue(const QString& key, const QString& value);
    void SetParams(const QStringList& entries);   // "KEY=value" lines
    QStringList Params() const;                   // the same lines, password included
    void ClearParams();
    QString DriverName() const { return ParamValue(QStringLiteral("DriverID")); }
    // Whether DriverID names this driver; ids are case-blind, as the driver map reads them.
    bool IsDriver(QLatin1StringView id) const
    {
        return DriverName().compare(id, Qt::CaseInsensitive) == 0;
    }

    // Form-description settings.
    bool LoginPrompt = false;
    bool STransac = false;
    int SIsolationLevel = 0;

    std::function<void(TDirectDatabase*)> AfterConnect;

    void Open();                 // connects; does nothing when connected
    void Close();
    bool Connected() const;
    void SetConnected(bool connected) { connected ? Open() : Close(); }

    // Runs one statement directly on the connection (connecting first when needed).
    void ExecSQL(const QString& sql);
    // Runs a statement with its parameters; returns the number of rows affected.
    int ExecSQL(const QString& sql, const TParams& params);
    // Runs a query and returns all its rows.
    TRecordSet Query(const QString& sql, const TParams& params);
    // Runs one query that the engine itself holds to change no data: SQLite's verdict on the
    // prepared statement, PostgreSQL's and Oracle's read-only transaction (inside a caller's
    // transaction on PostgreSQL, a savepoint made read-only and rolled back), SQL Server inside
    // a transaction rolled back at its end; other drivers are refused. A semicolon before the
    // text's end is refused on every engine. The gate of every text an application server runs
    // for a client.
    TRecordSet QueryReadOnly(const QString& sql, const TParams& params);
    // The same, the rows handed to `sumidero` in blocks of at most `filasPorBloque` where the
    // engine allows (SQLite), else in one; always at least one block, with the columns.
    void QueryReadOnly(const QString& sql, const TParams& params, int filasPorBloque,
                       const std::function<void(TRecordSet&&)>& sumidero);
    // Several such queries inside one read-only guard, in order, each one's rows handed to
    // `cada` with its place in the list: one transaction instead of one per query (PostgreSQL:
    // a lookup is then one round trip, not three). The first error ends the list and is raised.
    void QueryReadOnly(const std::vector<std::pair<QString, TParams>>& consultas,
                       const std::function<void(size_t, TRecordSet&&)>& cada);
    // Runs a statement whose placeholders are "?", bound in order to the parameters in list
    // order (names not looked up): for generated statements with hundreds of parameters.
    int ExecSQLByPosition(const QString& sql, const TParams& params);

    // The Qt driver that a driver id uses; tests map an id to a driver of their own.
    static void MapDriver(const QString& driverId, const QString& qtDriverName);
    static QString QtDriverFor(const QString& driverId);

    // The name of the QSqlDatabase behind this connection (for the transaction helpers).
    QString QtConnectionName() const;

    // SQLite: the file this connection opened, where its name named the same file just before
    // and just after the open; nothing otherwise (not connected, another driver, no such file).
    std::optional<TIdentidadArchivo> ArchivoAbierto() const;

private:
    // Runs `consultas` inside the engine's read-only guard (QueryReadOnly's).
    void EnGuardaLectura(const std::function<void()>& consultas);

    class Impl;
    std::unique_ptr<Impl> d_;
};
