// TConfiguration: the suite's configuration file zelmor.ini. It names the connection aliases
// (one section "[Alias:<name>]" each: DriverID, DATABASE, SERVER, PORT, USER_NAME, PASSWORD_ENV,
// CONNECT_TIMEOUT in seconds for server drivers, default 10),
// the suite's texts file and the output code page:
//
//   [Zelmor]
//   TextsFile=Textos.ini          ; relative paths are relative to this file's folder
//   CodePage=windows-1252
//   [Alias:ZELMOR]
//   DriverID=SQLite
//   DATABASE=zelmor-demo.sqlite
//
// A password is never written in the file: PASSWORD_ENV names an environment variable that holds
// it, or the host gives it at run time. The file is found in this order: the explicit path, the
// environment variable ZELMOR_CONFIG, ./zelmor.ini, $XDG_CONFIG_HOME/zelmor/zelmor.ini (default
// ~/.config), /etc/zelmor/zelmor.ini. Missing files and aliases raise EInOutError / EDatabaseError
// with the path or alias named; so do an unreadable or binary file, an unclosed section header or a
// repeated alias or [Zelmor] section (with its line), a PASSWORD key anywhere, a PORT or
// CONNECT_TIMEOUT that is not a number, and (when applied) a PASSWORD_ENV naming an unset variable
// or a SQLite alias whose file does not exist. A value type; reads the file once.
#pragma once

#include "suite/session/Export.h"

#include <QString>
#include <QStringList>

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

    // Sets the connection parameters of the alias; the password comes from the variable that
    // PASSWORD_ENV names (which must be set), else from runtimePassword.
    void ApplyAlias(const QString& name, TDirectDatabase& database,
                    const QString& runtimePassword = {}) const;

private:
    QString Resolve(const QString& path) const;

    QString filePath_;
    QString textsFile_;
    QString codePage_;
    QList<TConnectionAlias> aliases_;
};
