// SPDX-License-Identifier: Apache-2.0
// TConfiguration: the suite's configuration file zelmor.ini. It names the connection aliases
// (one section "[Alias:<name>]" each: DriverID, DATABASE, SERVER, PORT, USER_NAME, PASSWORD_ENV,
// CONNECT_TIMEOUT in seconds for server drivers, default 10, SSLMODE for PostgreSQL, default
// prefer), the suite's texts file, the output code page and the regional settings:
//
//   [Zelmor]
//   ; relative paths are relative to this file's folder
//   TextsFile=Textos.ini
//   CodePage=windows-1252
//   Regional=es_CO
//   [Alias:ZELMOR]
//   DriverID=SQLite
//   DATABASE=zelmor-demo.sqlite
//
// A value is the whole rest of its line: a comment goes on a line of its own. A password is never
// written in the file: PASSWORD_ENV names an environment variable that holds it, or the host gives
// it at run time. The file is found in this order: the explicit path, the environment variable
// ZELMOR_CONFIG, ./zelmor.ini, zelmor/zelmor.ini in each of QStandardPaths' configuration
// folders ($XDG_CONFIG_HOME or ~/.config, then $XDG_CONFIG_DIRS or /etc/xdg), /etc/zelmor/zelmor.ini.
// It is used only when it belongs to the user or root and no one else may write it. The checks see
// the file as TIniFile reads it. Missing files and aliases raise EInOutError / EDatabaseError with
// the path or alias named; so do (with the line) a file of another user or that others may write,
// an unreadable or binary file, an unclosed section header, a repeated alias or [Zelmor] section
// (names compare as TIniFile compares them), a PASSWORD key in any section, an unknown DriverID,
// Regional or SSLMODE, a SQLite alias without DATABASE, a PORT or CONNECT_TIMEOUT that is not a
// number, and (when applied) a PASSWORD_ENV naming an unset variable or a SQLite alias whose file
// does not exist. Unknown keys of the suite's sections are warnings (Avisos), for the program to
// print once. DriverID is kept in its canonical form ("SQLite", "PG", "MSSQL", "ORA"). A value
// type; reads the file once.
#pragma once

#include "suite/session/Export.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class TDirectDatabase;

struct TConnectionAlias {
    QString Name;
    QString DriverID;
    QString Database;     // made absolute against the configuration file's folder (file drivers)
    QString Server;
    QString Port;
    QString UserName;
    QString PasswordEnv;
    QString ConnectTimeout;   // seconds; empty: the driver's default
    QString SslMode;          // PostgreSQL's sslmode; empty: prefer
};

class ZSUITE_EXPORT TConfiguration {
public:
    static QStringList SearchPaths(const QString& explicitPath = {});
    static QString Locate(const QString& explicitPath = {});   // empty when none exists
    static TConfiguration Load(const QString& path);
    static TConfiguration LoadDefault(const QString& explicitPath = {});  // Locate, then Load

    const QString& FilePath() const { return filePath_; }
    QStringList AliasNames() const;
    bool HasAlias(const QString& name) const;
    TConnectionAlias Alias(const QString& name) const;   // case-blind name
    QString TextsFile() const;                           // absolute; empty when not set
    QString CodePage() const;                            // "windows-1252" when not set
    std::optional<QLocale> Regional() const;             // [Zelmor] Regional; empty when not set
    const QStringList& Avisos() const { return avisos_; }   // unknown keys, with their lines

    // Why a file of `owner` with `mode` may not be trusted by `user`; empty when it may.
    static QString PropiedadInsegura(unsigned owner, unsigned mode, unsigned user);

    // Sets the connection parameters of the alias; the password comes from the variable that
    // PASSWORD_ENV names (which must be set), else from runtimePassword.
    void ApplyAlias(const QString& name, TDirectDatabase& database,
                    const QString& runtimePassword = {}) const;

private:
    QString Resolve(const QString& path) const;

    QString filePath_;
    QString textsFile_;
    QString codePage_;
    QString regional_;
    QStringList avisos_;
    QList<TConnectionAlias> aliases_;
};
