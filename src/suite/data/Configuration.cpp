/*
 * Finds, checks and reads an INI file, then hands one alias's values to a database object as
 * connection parameters. Load reads the file twice: first as raw text, to refuse what a lenient
 * parse would let through, then through TIniFile, to collect the values. The file's absolute path
 * is stored before anything else, because relative paths are resolved against its folder and the
 * error messages name it. After that ApplyAlias works from the stored aliases, and looks at the
 * password variable only at that moment.
 */
#include "Configuration.h"

#include "DirectDatabase.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace {

const QString AliasPrefix = QStringLiteral("Alias:");
const QString MainSection = QStringLiteral("Zelmor");

// Decides whether DATABASE is a path: Load then makes it absolute, and ApplyAlias requires the
// file to exist. For other drivers the value passes through untouched.
bool IsFileDriver(const QString& driverId)
{
    return driverId.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

// The file's text, for the checks TIniFile's lenient parse does not make. A file that cannot be
// opened or that holds control characters (a binary file) is refused here, so the user hears
// that, not a later "no alias" that hides the cause.
QString TextoLegible(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede leer el archivo de configuración %1: %2")
                              .arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    // A byte order mark selects UTF-16, whose zero bytes would otherwise look like control
    // characters. Without one, Latin-1 turns each byte into one character, so decoding cannot
    // fail, and the bytes of a UTF-8 accented letter, all 0x80 or above, pass the check below.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const QString text = utf16 ? QString(QStringDecoder(QStringDecoder::Utf16)(bytes))
                               : QString::fromLatin1(bytes);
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
// Lines and headers are read as TIniFile reads them (any line break; the name ends at the first
// "]", whatever follows it).
void RevisarSecciones(const QString& path, const QString& text)
{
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
        // For "[Zelmor] x" the bracket is at 7, so mid(1, 6) gives "Zelmor".
        const QString section = line.mid(1, cierre - 1).trimmed();
        QString clave;
        // The key folds case and outer blanks, so "[Alias:Demo]" and "[alias: DEMO ]" both become
        // "Alias:DEMO" and the second is refused as a repeat.
        if (section.startsWith(AliasPrefix, Qt::CaseInsensitive))
            clave = AliasPrefix + section.mid(AliasPrefix.size()).trimmed().toUpper();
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

// The message names the place but never carries the value found there, so the password does not
// reach a log or a dialog through it.
QString PasswordRefused(const QString& path, const QString& where)
{
    return QStringLiteral("%1: %2 escribe una contraseña (PASSWORD) en claro; nombre en "
                          "PASSWORD_ENV la variable de entorno que la tiene")
        .arg(path, where);
}

// A positive whole number or nothing; `what` names the key for the message.
void RevisarEntero(const QString& path, const QString& alias, const QString& key,
                   const QString& value, int maximo)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    // Emptiness is tested first because toInt also fails on an empty text, which here means "not
    // set". With maximo 65535, "0", "70000" and "12a" are refused.
    if (!value.isEmpty() && (!ok || n < 1 || n > maximo))
        throw EInOutError(QStringLiteral("%1: alias '%2': %3=%4 no es un número entre 1 y %5")
                              .arg(path, alias, key, value).arg(maximo));
}

}  // namespace

QStringList TConfiguration::SearchPaths(const QString& explicitPath)
{
    QStringList paths;
    if (!explicitPath.isEmpty())
        return {explicitPath};   // an explicit choice never falls back to another file
    // Like the explicit path, a non-empty variable is the only candidate: if it names a missing
    // file, the standard places are not tried.
    const QString env = qEnvironmentVariable("ZELMOR_CONFIG");
    if (!env.isEmpty())
        return {env};
    paths << QDir::current().filePath(QStringLiteral("zelmor.ini"));
    QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (xdg.isEmpty())
        xdg = QDir::home().filePath(QStringLiteral(".config"));
    paths << QDir(xdg).filePath(QStringLiteral("zelmor/zelmor.ini"));
    paths << QStringLiteral("/etc/zelmor/zelmor.ini");
    return paths;
}

QString TConfiguration::Locate(const QString& explicitPath)
{
    // The first existing regular file wins and files are not merged; a directory of that name is
    // skipped.
    for (const QString& path : SearchPaths(explicitPath))
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    return {};
}

TConfiguration TConfiguration::LoadDefault(const QString& explicitPath)
{
    const QString path = Locate(explicitPath);
    // The search list is built again for the message, so the user sees which places were tried.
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
    cfg.filePath_ = QFileInfo(path).absoluteFilePath();
    // Must come before TIniFile reads the file, since after the parse a repeated or unclosed
    // section can no longer be told apart.
    RevisarSecciones(cfg.filePath_, TextoLegible(cfg.filePath_));
    const TIniFile ini(cfg.filePath_);
    if (ini.ValueExists(MainSection, QStringLiteral("PASSWORD")))
        throw EInOutError(PasswordRefused(cfg.filePath_, QStringLiteral("la sección [Zelmor]")));
    const QString texts = ini.ReadString(MainSection, QStringLiteral("TextsFile"), QString());
    // An empty name stays empty; resolving it would give the configuration folder itself. The same
    // holds for DATABASE below.
    cfg.textsFile_ = texts.isEmpty() ? QString() : cfg.Resolve(texts);
    cfg.codePage_ = ini.ReadString(MainSection, QStringLiteral("CodePage"),
                                   QStringLiteral("windows-1252"));
    TStringList sections;
    ini.ReadSections(sections);
    // One bad alias makes the whole load fail, even if the caller wanted another one, so a
    // TConfiguration that is returned has passed these checks for each alias in it.
    for (int i = 0; i < sections.Count(); ++i) {
        const QString section = sections[i];
        if (!section.startsWith(AliasPrefix, Qt::CaseInsensitive))
            continue;
        TConnectionAlias a;
        a.Name = section.mid(AliasPrefix.size()).trimmed();
        a.DriverID = ini.ReadString(section, QStringLiteral("DriverID"), QString());
        a.Database = ini.ReadString(section, QStringLiteral("DATABASE"), QString());
        if (IsFileDriver(a.DriverID) && !a.Database.isEmpty())
            a.Database = cfg.Resolve(a.Database);
        a.Server = ini.ReadString(section, QStringLiteral("SERVER"), QString());
        a.Port = ini.ReadString(section, QStringLiteral("PORT"), QString());
        a.UserName = ini.ReadString(section, QStringLiteral("USER_NAME"), QString());
        a.PasswordEnv = ini.ReadString(section, QStringLiteral("PASSWORD_ENV"), QString());
        a.ConnectTimeout = ini.ReadString(section, QStringLiteral("CONNECT_TIMEOUT"), QString());
        if (ini.ValueExists(section, QStringLiteral("PASSWORD")))
            throw EInOutError(PasswordRefused(cfg.filePath_, QStringLiteral("el alias '%1'").arg(a.Name)));
        RevisarEntero(cfg.filePath_, a.Name, QStringLiteral("PORT"), a.Port, 65535);
        RevisarEntero(cfg.filePath_, a.Name, QStringLiteral("CONNECT_TIMEOUT"), a.ConnectTimeout,
                      3600);
        cfg.aliases_ << a;
    }
    return cfg;
}

QString TConfiguration::Resolve(const QString& path) const
{
    // An absolute path is kept apart from the cleaning. With the file at /etc/zelmor/zelmor.ini,
    // "../db/a.sqlite" becomes "/etc/db/a.sqlite"; the process's current folder plays no part.
    return QDir::cleanPath(QFileInfo(filePath_).absoluteDir().absoluteFilePath(path));
}

QStringList TConfiguration::AliasNames() const
{
    QStringList names;
    for (const TConnectionAlias& a : aliases_)
        names << a.Name;
    return names;
}

bool TConfiguration::HasAlias(const QString& name) const
{
    // Compares names as Alias does, so true here means Alias will not throw for that name.
    return AliasNames().contains(name, Qt::CaseInsensitive);
}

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

void TConfiguration::ApplyAlias(const QString& name, TDirectDatabase& database,
                                const QString& runtimePassword) const
{
    // An unknown name throws here. This and the two checks below run before the database object is
    // touched, so a refused alias leaves its earlier parameters as they were.
    const TConnectionAlias a = Alias(name);
    // SQLite would create an empty file and then report a missing table.
    if (IsFileDriver(a.DriverID) && !QFileInfo(a.Database).isFile())
        throw EInOutError(QStringLiteral("No existe la base de datos %1 (alias '%2')")
                              .arg(a.Database, a.Name));
    // Tests that the variable exists, not that it has content: one set to an empty text passes and
    // gives an empty password.
    if (!a.PasswordEnv.isEmpty() && !qEnvironmentVariableIsSet(a.PasswordEnv.toUtf8()))
        throw EDatabaseError(QStringLiteral("La variable de entorno %1, que nombra PASSWORD_ENV "
                                            "del alias '%2', no está definida")
                                 .arg(a.PasswordEnv, a.Name));
    // Needed when the object served another alias before: CONNECT_TIMEOUT is written only when
    // given, so an old value could otherwise remain.
    database.ClearParams();
    database.SetParamValue(QStringLiteral("DriverID"), a.DriverID);
    database.SetParamValue(QStringLiteral("DATABASE"), a.Database);
    database.SetParamValue(QStringLiteral("SERVER"), a.Server);
    database.SetParamValue(QStringLiteral("PORT"), a.Port);
    database.SetParamValue(QStringLiteral("USER_NAME"), a.UserName);
    if (!a.ConnectTimeout.isEmpty())
        database.SetParamValue(QStringLiteral("CONNECT_TIMEOUT"), a.ConnectTimeout);
    // PASSWORD_ENV takes precedence: when the alias names a variable, runtimePassword is ignored
    // even if the caller gave one.
    database.SetParamValue(QStringLiteral("PASSWORD"),
                           a.PasswordEnv.isEmpty() ? runtimePassword
                                                   : qEnvironmentVariable(a.PasswordEnv.toUtf8()));
}
