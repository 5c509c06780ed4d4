// SPDX-License-Identifier: Apache-2.0
#include "Configuration.h"

#include "DirectDatabase.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

#include "platform/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <functional>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads connection settings from an ini file, refuses a bad one with a message that mostly names
// the line, and hands an alias's values to a database object. LoadDefault finds the file through
// Locate, then Load checks in order: owner and mode on the open descriptor, readable text, section
// headers, passwords in clear, and last the values. Errors raise an exception, while unknown keys
// only add a warning to the loaded object. ApplyAlias works on a loaded configuration and looks at
// the database file and the password variable at the moment of use.
const QString AliasPrefix = QStringLiteral("Alias:");
const QString MainSection = QStringLiteral("Zelmor");
// Historial and Manifiesto are the export history's (historial/), read where it is set up.
const QStringList MainKeys = {QStringLiteral("TextsFile"), QStringLiteral("CodePage"),
                              QStringLiteral("LibraryAlias"), QStringLiteral("Regional"),
                              QStringLiteral("Historial"), QStringLiteral("Manifiesto")};
// PASSWORD is not listed because RevisarContrasenas refuses the whole file before AvisarClaves
// compares any key with this list.
const QStringList AliasKeys = {QStringLiteral("DriverID"), QStringLiteral("DATABASE"),
                               QStringLiteral("SERVER"), QStringLiteral("PORT"),
                               QStringLiteral("USER_NAME"), QStringLiteral("PASSWORD_ENV"),
                               QStringLiteral("CONNECT_TIMEOUT"), QStringLiteral("SSLMODE")};
// These spellings are what Controlador returns, whatever case the file uses.
const QStringList Drivers = {QStringLiteral("SQLite"), QStringLiteral("PG"), QStringLiteral("MSSQL"),
                             QStringLiteral("ORA")};
// Compared with exact case in ModoSsl: "require" passes and "Require" is refused.
const QStringList SslModes = {QStringLiteral("disable"), QStringLiteral("allow"),
                              QStringLiteral("prefer"), QStringLiteral("require"),
                              QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// Tells whether DATABASE is a path. LeerAlias then demands it and makes it absolute, and
// ApplyAlias checks that the file exists; for other drivers the value passes through as written.
bool IsFileDriver(const QString& driverId)
{
    return driverId.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

// The usual cause of a refused value: a comment after it, which is part of the value here.
QString PistaPuntoYComa(const QString& value)
{
    return value.contains(QLatin1Char(';'))
               ? QStringLiteral(" (el valor contiene «;»: en este archivo un comentario va en su "
                                "propia línea, que empieza por «;»)")
               : QString();
}

// The file's bytes, read through the descriptor whose owner and mode were checked, so a file
// swapped in between is not read in its place.
QByteArray LeerPropio(const QString& path)
{
    // O_CLOEXEC keeps the descriptor from leaking into programs this process may start.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError(QStringLiteral("No se puede leer el archivo de configuración %1: %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    QFile f;
    // From here the QFile owns the descriptor, so the throws below close it too.
    f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat st {};
    // A directory can be opened read-only, so the type is tested on the descriptor. Load's earlier
    // isFile test looked at the path, which may name something else by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EInOutError(QStringLiteral("No existe el archivo de configuración %1").arg(path));
    const QString inseguro = TConfiguration::PropiedadInsegura(st.st_uid, st.st_mode, ::geteuid());
    if (!inseguro.isEmpty())
        throw EInOutError(QStringLiteral("El archivo de configuración %1 %2: no se usa.")
                              .arg(path, inseguro));
    // readAll reports no failure itself: a broken read looks like a short or empty file until
    // error() is asked.
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("No se puede leer el archivo de configuración %1: %2")
                              .arg(path, f.errorString()));
    return bytes;
}

// The file's text as TIniFile reads it. A file that holds control characters (a binary file) is
// refused here, so the user hears that, not a later "no alias" that hides the cause.
QString TextoLegible(const QString& path, const QByteArray& bytes)
{
    const QString text = TIniFile::DecodeText(bytes);
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r')
            && c != QLatin1Char('\n'))
            throw EInOutError(QStringLiteral("No se puede leer el archivo de configuración %1: "
                                             "no es un archivo de texto")
                                  .arg(path));
    return text;
}

// Section headers: an unclosed one, and a repeated alias or main section, are refused with their
// line, as the parse would silently merge or drop them. Other sections are not ours to judge.
// Lines, headers and names are read as TIniFile reads them (any line break; the name ends at the
// first "]", whatever follows it; names the same when their case folds are).
void RevisarSecciones(const QString& path, const QString& text)
{
    // Holds the normalized keys of the headers met so far, not their text as written.
    QSet<QString> vistas;
    TStringList lines;
    lines.SetText(text);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype cierre = line.indexOf(QLatin1Char(']'));
        if (cierre < 0)
            throw EInOutError(QStringLiteral("%1, línea %2: encabezado de sección sin cerrar: %3")
                                  .arg(path).arg(i + 1).arg(line));
        // The name lies between the brackets: in "[Alias:Uno] x" the "]" is at index 10, so mid(1,
        // 9) gives "Alias:Uno".
        const QString section = line.mid(1, cierre - 1).trimmed();
        QString clave;
        // The prefix is put back in its fixed spelling and the rest folded, so "[alias:UNO]" after
        // "[Alias:Uno]" yields the same key and is refused as a repeat.
        if (section.startsWith(AliasPrefix, Qt::CaseInsensitive))
            clave = AliasPrefix + TIniFile::FoldName(section.mid(AliasPrefix.size()));
        else if (section.compare(MainSection, Qt::CaseInsensitive) == 0)
            clave = MainSection;
        else
            continue;
        if (vistas.contains(clave))
            throw EInOutError(QStringLiteral("%1, línea %2: la sección %3 se repite")
                                  .arg(path).arg(i + 1).arg(line));
        vistas.insert(clave);
    }
}

// What the checks of one section need: the file, the reader and the section's name.
struct TSeccion {
    // Both references are borrowed: the path and the reader must outlive this object, which Load
    // ensures by keeping them for its whole run.
    const QString& path;
    const TIniFile& ini;
    QString name;

    // An empty key gives the line of the section header, which is the place to point at when the
    // fault is a key that is not there.
    QString Lugar(const QString& key) const
    {
        const int line = key.isEmpty() ? ini.SectionLine(name) : ini.KeyLine(name, key);
        return QStringLiteral("%1, línea %2").arg(path).arg(line);
    }
    // An absent key reads as an empty string, so the checks treat empty as "not given".
    QString Valor(const QString& key) const { return ini.ReadString(name, key, QString()); }
};

// A password in the file is refused wherever it stands: the file is not a place for secrets.
void RevisarContrasenas(const QString& path, const TIniFile& ini)
{
    // Goes through every section, including those the suite otherwise ignores. The message tells
    // the place and the section but leaves the value out, so the password is not repeated on a
    // screen or in a log.
    TStringList sections;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const TSeccion s{path, ini, sections[i]};
        if (ini.ValueExists(s.name, QStringLiteral("PASSWORD")))
            throw EInOutError(QStringLiteral("%1: la sección [%2] escribe una contraseña "
                                             "(PASSWORD) en claro; nombre en PASSWORD_ENV la "
                                             "variable de entorno que la tiene")
                                  .arg(s.Lugar(QStringLiteral("PASSWORD")), s.name));
    }
}

// Keys the suite does not read are most often typing errors: worth a word, not a refusal.
void AvisarClaves(const TSeccion& s, const QStringList& known, QStringList& avisos)
{
    // Names are compared without regard to case, so "port" counts as PORT. The warnings go into
    // the configuration being built and are lost with it if a later check throws.
    TStringList keys;
    s.ini.ReadSection(s.name, keys);
    for (int i = 0; i < keys.Count(); ++i)
        if (!known.contains(keys[i], Qt::CaseInsensitive))
            avisos << QStringLiteral("%1: clave desconocida %2 en [%3]; no se usa")
                          .arg(s.Lugar(keys[i]), keys[i], s.name);
}

// A positive whole number or nothing.
void RevisarEntero(const TSeccion& s, const QString& key, int maximo)
{
    // An empty value passes and leaves the setting unset. Text and numbers too big for an int make
    // ok false. With a maximo of 65535, "1" and "65535" pass, while "0", "65536" and "5432 ; nota"
    // are refused, the last with the hint about the semicolon.
    const QString value = s.Valor(key);
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!value.isEmpty() && (!ok || n < 1 || n > maximo))
        throw EInOutError(QStringLiteral("%1: %2=%3 no es un número entre 1 y %4%5")
                              .arg(s.Lugar(key), key, value).arg(maximo)
                              .arg(PistaPuntoYComa(value)));
}

// The canonical id of a known driver, so every later comparison may be exact.
QString Controlador(const TSeccion& s)
{
    const QString value = s.Valor(QStringLiteral("DriverID"));
    for (const QString& known : Drivers)
        if (value.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    // A driver outside the list is accepted when TDirectDatabase has a Qt driver for it. With no
    // listed spelling to return, upper case serves as the canonical form.
    if (!value.isEmpty() && !TDirectDatabase::QtDriverFor(value).isEmpty())
        return value.toUpper();   // one a program mapped itself
    // Told apart from an unknown driver because the message needs another place: a missing key has
    // no line of its own, so the section's is given.
    if (value.isEmpty())
        throw EInOutError(QStringLiteral("%1: el alias '%2' no tiene DriverID (SQLite, PG, MSSQL "
                                         "u ORA)")
                              .arg(s.Lugar({}), s.name.mid(AliasPrefix.size()).trimmed()));
    throw EInOutError(QStringLiteral("%1: DriverID=%2 no es un controlador conocido (SQLite, PG, "
                                     "MSSQL u ORA)%3")
                          .arg(s.Lugar(QStringLiteral("DriverID")), value, PistaPuntoYComa(value)));
}

// Returns the mode as written, or empty when none is given, in which case ApplyAlias sets no
// SSLMODE parameter at all.
QString ModoSsl(const TSeccion& s)
{
    const QString value = s.Valor(QStringLiteral("SSLMODE"));
    if (value.isEmpty() || SslModes.contains(value))
        return value;
    throw EInOutError(QStringLiteral("%1: SSLMODE=%2 no es un modo conocido (%3)%4")
                          .arg(s.Lugar(QStringLiteral("SSLMODE")), value,
                               SslModes.join(QStringLiteral(", ")), PistaPuntoYComa(value)));
}

// One alias section, checked; `resolver` makes a file driver's DATABASE absolute.
TConnectionAlias LeerAlias(const TSeccion& s, const std::function<QString(const QString&)>& resolver)
{
    TConnectionAlias a;
    // Drops the six characters of the prefix and the blanks around the rest: "Alias: Ventas"
    // becomes "Ventas".
    a.Name = s.name.mid(AliasPrefix.size()).trimmed();
    a.DriverID = Controlador(s);
    a.Database = s.Valor(QStringLiteral("DATABASE"));
    // Must come before the path is resolved: Resolve would turn an empty value into the
    // configuration file's own directory, and the missing key would go unnoticed.
    if (IsFileDriver(a.DriverID) && a.Database.isEmpty())
        throw EInOutError(QStringLiteral("%1: el alias '%2' no tiene DATABASE (el archivo de la "
                                         "base de datos)")
                              .arg(s.Lugar({}), a.Name));
    if (IsFileDriver(a.DriverID))
        a.Database = resolver(a.Database);
    a.Server = s.Valor(QStringLiteral("SERVER"));
    a.Port = s.Valor(QStringLiteral("PORT"));
    a.UserName = s.Valor(QStringLiteral("USER_NAME"));
    a.PasswordEnv = s.Valor(QStringLiteral("PASSWORD_ENV"));
    a.ConnectTimeout = s.Valor(QStringLiteral("CONNECT_TIMEOUT"));
    a.SslMode = ModoSsl(s);
    // The numbers stay as text in the alias; these calls only validate them, and a throw discards
    // the alias together with the whole load.
    RevisarEntero(s, QStringLiteral("PORT"), 65535);
    RevisarEntero(s, QStringLiteral("CONNECT_TIMEOUT"), 3600);
    return a;
}

}  // namespace

// Answers an empty string when the file may be used, otherwise a phrase that LeerPropio places
// after the path in its message. It takes plain numbers and opens nothing, so the rule can be
// tried without a real file.
QString TConfiguration::PropiedadInsegura(unsigned owner, unsigned mode, unsigned user)
{
    // For user 1000, a file owned by 1000 or by root (0) passes and one owned by 1001 does not.
    if (owner != user && owner != 0) {
        // The lookup gives null for an id without an account, and then the number itself is shown.
        const passwd* cuenta = ::getpwuid(owner);
        return QStringLiteral("pertenece a otro usuario (%1); debe ser del usuario que corre el "
                              "programa o de root")
            .arg(cuenta ? QString::fromLocal8Bit(cuenta->pw_name) : QString::number(owner));
    }
    // Write permission for group or others is enough to refuse: 0644 passes, 0664 does not. The
    // mask 07777 strips the file type bits, so a mode of 0100664 is shown as "0664".
    if ((mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("lo pueden modificar otros usuarios (permisos %1); quíteles ese "
                              "permiso con chmod go-w")
            .arg(mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

// Lists the candidates from highest to lowest priority; Locate takes the first that exists.
QStringList TConfiguration::SearchPaths(const QString& explicitPath)
{
    QStringList paths;
    if (!explicitPath.isEmpty())
        return {explicitPath};   // an explicit choice never falls back to another file
    // A variable that is set but empty counts as not set, and the search goes on to the usual
    // places.
    const QString env = qEnvironmentVariable("ZELMOR_CONFIG");
    if (!env.isEmpty())
        return {env};
    paths << QDir::current().filePath(QStringLiteral("zelmor.ini"));
    // Qt lists the user's own configuration directory before the system-wide ones, so a user's
    // file wins over a shared one.
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        paths << QDir(dir).filePath(QStringLiteral("zelmor/zelmor.ini"));
    paths << QStringLiteral("/etc/zelmor/zelmor.ini");
    // Keeps the first of equal paths, so the priority does not change.
    paths.removeDuplicates();
    return paths;
}

// Looks at existence alone. A file found here that later fails Load's checks stops the load; the
// next candidate is not tried in its place. Empty means none was found.
QString TConfiguration::Locate(const QString& explicitPath)
{
    for (const QString& path : SearchPaths(explicitPath))
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    return {};
}

TConfiguration TConfiguration::LoadDefault(const QString& explicitPath)
{
    const QString path = Locate(explicitPath);
    if (path.isEmpty())
        throw EInOutError(QStringLiteral("No se encontró el archivo de configuración (se buscó: %1)")
                              .arg(SearchPaths(explicitPath).join(QStringLiteral(", "))));
    return Load(path);
}

TConfiguration TConfiguration::Load(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw EInOutError(QStringLiteral("No existe el archivo de configuración %1").arg(path));
    TConfiguration cfg;
    // Made absolute before anything else uses it, because relative paths in the file are resolved
    // against it and must not depend on a later change of the current directory.
    cfg.filePath_ = QFileInfo(path).absoluteFilePath();
    const QString text = TextoLegible(cfg.filePath_, LeerPropio(cfg.filePath_));
    RevisarSecciones(cfg.filePath_, text);
    // Parses the same text that was just checked instead of reading the file again, so the checks
    // hold for what is parsed.
    const TIniFile ini = TIniFile::FromText(text, cfg.filePath_);
    RevisarContrasenas(cfg.filePath_, ini);
    const TSeccion principal{cfg.filePath_, ini, MainSection};
    AvisarClaves(principal, MainKeys, cfg.avisos_);
    const QString texts = principal.Valor(QStringLiteral("TextsFile"));
    // An empty value stays empty, since resolving it would give the configuration file's
    // directory.
    cfg.textsFile_ = texts.isEmpty() ? QString() : cfg.Resolve(texts);
    cfg.codePage_ = ini.ReadString(MainSection, QStringLiteral("CodePage"),
                                   QStringLiteral("windows-1252"));
    cfg.regional_ = principal.Valor(QStringLiteral("Regional"));
    // A name that yields no locale is refused here, while its line is still known; Regional()
    // could only answer with nothing later.
    if (!cfg.regional_.isEmpty() && !LocaleNombrado(cfg.regional_))
        throw EInOutError(QStringLiteral("%1: Regional=%2 no es una configuración regional "
                                         "conocida (por ejemplo es_CO)%3")
                              .arg(principal.Lugar(QStringLiteral("Regional")), cfg.regional_,
                                   PistaPuntoYComa(cfg.regional_)));
    TStringList sections;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const TSeccion s{cfg.filePath_, ini, sections[i]};
        // Sections of other programs are skipped without a warning; the password check above has
        // already covered them.
        if (!s.name.startsWith(AliasPrefix, Qt::CaseInsensitive))
            continue;
        AvisarClaves(s, AliasKeys, cfg.avisos_);
        // The lambda borrows cfg, which is fine because LeerAlias calls it before returning and
        // does not keep it.
        const TConnectionAlias a = LeerAlias(s, [&cfg](const QString& f) { return cfg.Resolve(f); });
        cfg.aliases_ << a;
    }
    return cfg;
}

// Relative paths start at the configuration file's directory: with /etc/zelmor/zelmor.ini,
// "../db/a.db" gives /etc/db/a.db. An absolute path is just tidied.
QString TConfiguration::Resolve(const QString& path) const
{
    return QDir::cleanPath(QFileInfo(filePath_).absoluteDir().absoluteFilePath(path));
}

QStringList TConfiguration::AliasNames() const
{
    QStringList names;
    for (const TConnectionAlias& a : aliases_)
        names << a.Name;
    return names;
}

// Compares as Alias() does, so a name accepted here will not make Alias() throw.
bool TConfiguration::HasAlias(const QString& name) const
{
    return AliasNames().contains(name, Qt::CaseInsensitive);
}

// Returns a copy, so the caller may keep it after the configuration is gone.
TConnectionAlias TConfiguration::Alias(const QString& name) const
{
    for (const TConnectionAlias& a : aliases_)
        if (a.Name.compare(name, Qt::CaseInsensitive) == 0)
            return a;
    throw EDatabaseError(QStringLiteral("El alias de conexión '%1' no está en %2")
                             .arg(name, filePath_));
}

QString TConfiguration::TextsFile() const
{
    return textsFile_;
}

QString TConfiguration::CodePage() const
{
    return codePage_;
}

// Looks the name up again on each call. Load let through only an empty name or a known one.
std::optional<QLocale> TConfiguration::Regional() const
{
    return LocaleNombrado(regional_);
}

// Every check that can refuse the alias comes before ClearParams, so a refused alias leaves the
// database's parameters as they were. Nothing is connected here; the parameters are only set.
void TConfiguration::ApplyAlias(const QString& name, TDirectDatabase& database,
                                const QString& runtimePassword) const
{
    const TConnectionAlias a = Alias(name);
    // SQLite would create an empty file and then report a missing table.
    if (IsFileDriver(a.DriverID) && !QFileInfo(a.Database).isFile())
        throw EInOutError(QStringLiteral("No existe la base de datos %1 (alias '%2')%3")
                              .arg(a.Database, a.Name, PistaPuntoYComa(a.Database)));
    // Only an undefined variable is refused; one defined as empty passes and gives an empty
    // password.
    if (!a.PasswordEnv.isEmpty() && !qEnvironmentVariableIsSet(a.PasswordEnv.toUtf8()))
        throw EDatabaseError(QStringLiteral("La variable de entorno %1, que nombra PASSWORD_ENV "
                                            "del alias '%2', no está definida")
                                 .arg(a.PasswordEnv, a.Name));
    // Removes what an earlier alias left. Otherwise its SSLMODE or CONNECT_TIMEOUT would survive,
    // as these are set below only when they have a value.
    database.ClearParams();
    database.SetParamValue(QStringLiteral("DriverID"), a.DriverID);
    database.SetParamValue(QStringLiteral("DATABASE"), a.Database);
    database.SetParamValue(QStringLiteral("SERVER"), a.Server);
    database.SetParamValue(QStringLiteral("PORT"), a.Port);
    database.SetParamValue(QStringLiteral("USER_NAME"), a.UserName);
    if (!a.ConnectTimeout.isEmpty())
        database.SetParamValue(QStringLiteral("CONNECT_TIMEOUT"), a.ConnectTimeout);
    if (!a.SslMode.isEmpty())
        database.SetParamValue(QStringLiteral("SSLMODE"), a.SslMode);
    // PASSWORD_ENV takes precedence: when the alias names a variable, runtimePassword is ignored
    // even if the caller gave one.
    database.SetParamValue(QStringLiteral("PASSWORD"),
                           a.PasswordEnv.isEmpty() ? runtimePassword
                                                   : qEnvironmentVariable(a.PasswordEnv.toUtf8()));
}
