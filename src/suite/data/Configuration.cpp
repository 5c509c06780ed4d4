#include "Configuration.h"

#include "DirectDatabase.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString AliasPrefix = QStringLiteral("Alias:");
const QString MainSection = QStringLiteral("Zelmor");

bool IsFileDriver(const QString& driverId)
{
    return driverId.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QStringList TConfiguration::SearchPaths(const QString& explicitPath)
{
    QStringList paths;
    if (!explicitPath.isEmpty())
        return {explicitPath};   // an explicit choice never falls back to another file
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
    for (const QString& path : SearchPaths(explicitPath))
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    return {};
}

TConfiguration TConfiguration::LoadDefault(const QString& explicitPath)
{
    const QString path = Locate(explicitPath);
    if (path.isEmpty())
        throw EInOutError(QStringLiteral("No configuration file found (looked for: %1)")
                              .arg(SearchPaths(explicitPath).join(QStringLiteral(", "))));
    return Load(path);
}

TConfiguration TConfiguration::Load(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw EInOutError(QStringLiteral("Configuration file not found: %1").arg(path));
    TConfiguration cfg;
    cfg.filePath_ = QFileInfo(path).absoluteFilePath();
    const TIniFile ini(cfg.filePath_);
    const QString texts = ini.ReadString(MainSection, QStringLiteral("TextsFile"), QString());
    cfg.textsFile_ = texts.isEmpty() ? QString() : cfg.Resolve(texts);
    cfg.codePage_ = ini.ReadString(MainSection, QStringLiteral("CodePage"),
                                   QStringLiteral("windows-1252"));
    TStringList sections;
    ini.ReadSections(sections);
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
        if (ini.ValueExists(section, QStringLiteral("PASSWORD")))
            throw EInOutError(QStringLiteral("%1: alias '%2' writes a PASSWORD in clear; "
                                             "name an environment variable in PASSWORD_ENV instead")
                                  .arg(cfg.filePath_, a.Name));
        cfg.aliases_ << a;
    }
    return cfg;
}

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

bool TConfiguration::HasAlias(const QString& name) const
{
    return AliasNames().contains(name, Qt::CaseInsensitive);
}

TConnectionAlias TConfiguration::Alias(const QString& name) const
{
    for (const TConnectionAlias& a : aliases_)
        if (a.Name.compare(name, Qt::CaseInsensitive) == 0)
            return a;
    throw EDatabaseError(QStringLiteral("Connection alias '%1' is not configured in %2")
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
    const TConnectionAlias a = Alias(name);
    database.ClearParams();
    database.SetParamValue(QStringLiteral("DriverID"), a.DriverID);
    database.SetParamValue(QStringLiteral("DATABASE"), a.Database);
    database.SetParamValue(QStringLiteral("SERVER"), a.Server);
    database.SetParamValue(QStringLiteral("PORT"), a.Port);
    database.SetParamValue(QStringLiteral("USER_NAME"), a.UserName);
    const QString fromEnv = a.PasswordEnv.isEmpty() ? QString() : qEnvironmentVariable(a.PasswordEnv.toUtf8());
    database.SetParamValue(QStringLiteral("PASSWORD"), fromEnv.isEmpty() ? runtimePassword : fromEnv);
}
