// SPDX-License-Identifier: Apache-2.0
#include "platform/Exceptions.h"
#include "suite/data/Configuration.h"
#include "suite/data/DirectDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Checks how the configuration file is found, checked and turned into database connection
// parameters. Each test of the fixture writes an ini file into its own temporary folder, loads it
// with TConfiguration, and then reads the result or applies an alias to a TDirectDatabase. A bad
// file has to be refused at Load with a message that tells the user what to correct, while a
// missing password variable or database file is found when the alias is applied. Environment
// variables are shared by the whole process, so tests that set them must put them back.
void Write(const QString& path, const QByteArray& text)
{
    // Creates the parent folders, as some tests write to nested paths such as other/zelmor.ini.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // The ASSERT macros return without a value, so a function that uses them has to return void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The last section is the PG alias, so a test that appends a bare key adds it there, and one that
// needs another section must append a header first. The two alias headers differ in case because
// the prefix is accepted either way.
const QByteArray SampleIni =
    "[Zelmor]\n"
    "TextsFile=version/Textos.ini\n"
    "CodePage=windows-1252\n"
    "[Alias:ZELMOR]\n"
    "DriverID=SQLite\n"
    "DATABASE=data/zelmor.sqlite\n"
    "[alias:Nomina]\n"
    "DriverID=PG\n"
    "SERVER=db.example\n"
    "PORT=5433\n"
    "USER_NAME=nomina\n"
    "PASSWORD_ENV=ZELMOR_TEST_PG_PASSWORD\n";

class ConfigurationTest : public testing::Test {
protected:
    void SetUp() override { path = dir.filePath(QStringLiteral("zelmor.ini")); Write(path, SampleIni); }
    // Without this a variable set by one test would decide which file or password a later one
    // gets.
    void TearDown() override
    {
        qunsetenv("ZELMOR_CONFIG");
        qunsetenv("ZELMOR_TEST_PG_PASSWORD");
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(ConfigurationTest, RelativePathsAreRelativeToTheFilesFolder)
{
    const TConfiguration cfg = TConfiguration::Load(path);
    // Asks for zelmor although the header says ZELMOR: aliases are found whatever their case.
    // AliasNames, below, keeps the spelling and order of the file.
    EXPECT_EQ(cfg.Alias(QStringLiteral("zelmor")).Database, dir.filePath(QStringLiteral("data/zelmor.sqlite")));
    EXPECT_EQ(cfg.TextsFile(), dir.filePath(QStringLiteral("version/Textos.ini")));
    EXPECT_EQ(cfg.CodePage(), QStringLiteral("windows-1252"));
    EXPECT_EQ(cfg.AliasNames(), (QStringList{"ZELMOR", "Nomina"}));
}

TEST_F(ConfigurationTest, PasswordComesFromTheNamedVariableElseFromTheHost)
{
    // A new section without PASSWORD_ENV, the one case in which the password given by the host is
    // used.
    Write(path, SampleIni + "[Alias:SinVariable]\nDriverID=PG\nCONNECT_TIMEOUT=3\n");
    const TConfiguration cfg = TConfiguration::Load(path);
    TDirectDatabase db;
    // Set after Load, so the value can only be picked up when the alias is applied, and the loaded
    // configuration need not hold it.
    qputenv("ZELMOR_TEST_PG_PASSWORD", "from-env");
    cfg.ApplyAlias(QStringLiteral("NOMINA"), db, QStringLiteral("from-host"));
    EXPECT_EQ(db.DriverName(), QStringLiteral("PG"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("SERVER")), QStringLiteral("db.example"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("PORT")), QStringLiteral("5433"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("PASSWORD")), QStringLiteral("from-env"));
    // Applied to the same database object, so the second alias must replace the first one's
    // password.
    cfg.ApplyAlias(QStringLiteral("SINVARIABLE"), db, QStringLiteral("from-host"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("PASSWORD")), QStringLiteral("from-host"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("CONNECT_TIMEOUT")), QStringLiteral("3"));
}

TEST_F(ConfigurationTest, Regression_UnsetPasswordEnvFellBackToTheHostsPassword)
{
    const TConfiguration cfg = TConfiguration::Load(path);
    TDirectDatabase db;
    try {
        // The file names a variable that this test does not set. That is an error even though the
        // host offers a password, since using it would hide the mistake; the message gives the
        // variable's name so the user knows what to set.
        cfg.ApplyAlias(QStringLiteral("NOMINA"), db, QStringLiteral("from-host"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ZELMOR_TEST_PG_PASSWORD")));
    }
}

TEST_F(ConfigurationTest, Regression_MissingSqliteFileOfAnAliasWasCreatedEmpty)
{
    const TConfiguration cfg = TConfiguration::Load(path);
    TDirectDatabase db;
    try {
        cfg.ApplyAlias(QStringLiteral("ZELMOR"), db);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No existe la base de datos")));
    }
    // Opening a SQLite file that does not exist can create an empty one, so the check has to come
    // before any connection and leave nothing on disk.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("data/zelmor.sqlite"))));
}

// Files the lenient ini parse used to accept, each refused with what is wrong (and its line).
struct ConfigMalaCase {
    const char* name;
    QByteArray contenido;
    const char* mensaje;
};

class ConfigMalaTest : public ConfigurationTest, public testing::WithParamInterface<ConfigMalaCase> {};

TEST_P(ConfigMalaTest, Regression_BadConfigurationWasAccepted)
{
    Write(path, GetParam().contenido);
    try {
        TConfiguration::Load(path);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().mensaje)))
            << e.Message().toStdString();
        // Several of the bad files contain this password. The error may name the key and the line
        // but must not repeat the value, since messages end up on screens and in logs.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("hunter2")));
    }
}

const ConfigMalaCase kConfigMalas[] = {
    {"binary", QByteArray("\x7F" "ELF\x02\x01\x00\x00", 8), "no es un archivo de texto"},
    {"password_in_main_section", "[Zelmor]\nPASSWORD=hunter2\n" + SampleIni.mid(9), "[Zelmor]"},
    {"port_not_a_number", "[Alias:X]\nDriverID=PG\nPORT=abc\n", "PORT=abc"},
    {"port_out_of_range", "[Alias:X]\nDriverID=PG\nPORT=70000\n", "PORT=70000"},
    {"connect_timeout_not_a_number", "[Alias:X]\nDriverID=PG\nCONNECT_TIMEOUT=pronto\n",
     "CONNECT_TIMEOUT=pronto"},
    {"repeated_alias", "[Alias:X]\nDriverID=PG\n[alias:x]\nDriverID=SQLite\n", "línea 3"},
    {"repeated_main_section",
     "[Zelmor]\nCodePage=UTF-8\n[Alias:X]\nDriverID=PG\n[zelmor]\nCodePage=ISO-8859-1\n",
     "línea 5"},
    {"unclosed_header", "[Zelmor]\nCodePage=UTF-8\n[Alias:X\nDriverID=PG\n", "línea 3"},
    // The checks read the file as the ini reader does.
    {"Regression_ByteOrderMarkHidTheFirstAliassRepeat",
     "\xEF\xBB\xBF[Alias:X]\nDriverID=PG\n[Alias:X]\nPASSWORD=hunter2\n", "línea 3"},
    {"Regression_AliasesDifferingInCaseOutsideAsciiWereMerged",
     "[Alias:AÑO]\nDriverID=PG\n[Alias:año]\nDriverID=SQLite\n", "línea 3"},
    {"Regression_PasswordInAnotherSectionPassed", "[Otra]\nPASSWORD=hunter2\n",
     "línea 2: la sección [Otra]"},
    {"Regression_UnknownDriverWasAnEnglishMessageAtConnect", "[Alias:X]\nDriverID=Postgres\n",
     "línea 2: DriverID=Postgres no es un controlador conocido"},
    {"Regression_CommentAfterTheDriverBecameItsValue", "[Alias:X]\nDriverID=SQLite ; local\n",
     "el valor contiene «;»"},
    {"alias_without_driver", "[Alias:X]\nDATABASE=a.sqlite\n", "línea 1: el alias 'X' no tiene DriverID"},
    {"Regression_SqliteAliasWithoutDatabaseNamedNoLine", "[Zelmor]\nCodePage=UTF-8\n[Alias:X]\nDriverID=SQLite\n",
     "línea 3: el alias 'X' no tiene DATABASE"},
    {"regional_unknown", "[Zelmor]\nRegional=zz_ZZ\n", "línea 2: Regional=zz_ZZ"},
    {"sslmode_unknown", "[Alias:X]\nDriverID=PG\nSSLMODE=siempre\n", "línea 3: SSLMODE=siempre"},
};

INSTANTIATE_TEST_SUITE_P(Archivos, ConfigMalaTest, testing::ValuesIn(kConfigMalas),
                         [](const auto& info) { return std::string(info.param.name); });

// Headers as the ini reader takes them: text after the "]", lines ended by a lone CR.
TEST_F(ConfigurationTest, Regression_HeaderFollowedByACommentWasCalledUnclosed)
{
    Write(path, "[Alias:X] ; produccion\rDriverID=PG\rSERVER=db1\r");
    EXPECT_TRUE(TConfiguration::Load(path).HasAlias(QStringLiteral("X")));
    Write(path, "[Alias:X]\rDriverID=PG\r[alias:x] ; otra\rDriverID=SQLite\r");
    try {
        TConfiguration::Load(path);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("línea 3"))) << e.Message().toStdString();
    }
}

TEST_F(ConfigurationTest, Regression_UnreadableFileSaidItNamedNoAlias)
{
    // File permissions do not stop root from reading, so the error could not be produced.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    EXPECT_THROW(TConfiguration::Load(path), EInOutError);
}

TEST_F(ConfigurationTest, PasswordInClearIsRefused)
{
    // The line falls in the last section, Nomina, which already has PASSWORD_ENV; that does not
    // excuse a password written in the file. The message points to PASSWORD_ENV as the way to do
    // it.
    Write(path, SampleIni + "PASSWORD=hunter2\n");
    try {
        TConfiguration::Load(path);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("hunter2")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("PASSWORD_ENV")));
    }
}

TEST_F(ConfigurationTest, UnknownAliasNamesAliasAndFile)
{
    const TConfiguration cfg = TConfiguration::Load(path);
    try {
        cfg.Alias(QStringLiteral("OTRA"));
        FAIL();
    } catch (const EDatabaseError& e) {
        // Both names are needed: the alias may be misspelt, or the program may be reading a
        // different file from the one the user edited.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("OTRA")));
        EXPECT_TRUE(e.Message().contains(path));
    }
}

TEST_F(ConfigurationTest, SearchOrderPrefersExplicitThenEnvironment)
{
    const QString other = dir.filePath(QStringLiteral("other/zelmor.ini"));
    Write(other, "[Alias:X]\nDriverID=SQLite\nDATABASE=x.sqlite\n");
    qputenv("ZELMOR_CONFIG", other.toUtf8());
    // The path passed in wins although the variable is set. Without one, the variable's file is
    // the only candidate, so SearchPaths lists that and no usual folder.
    EXPECT_EQ(TConfiguration::Locate(path), path);
    EXPECT_EQ(TConfiguration::Locate(), other);
    EXPECT_EQ(TConfiguration::SearchPaths(), QStringList{other});
}

// The configuration folders as QStandardPaths gives them: XDG_CONFIG_HOME, then each of
// XDG_CONFIG_DIRS, and a home folder that is not set does not end the search.
TEST_F(ConfigurationTest, Regression_XdgConfigDirsWereNotSearched)
{
    // Saved so that it can be restored; the test needs to run as if there were no home folder.
    const QByteArray home = qgetenv("HOME");
    qunsetenv("HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("casa")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (dir.filePath(QStringLiteral("uno")) + QLatin1Char(':')
                                + dir.filePath(QStringLiteral("dos"))).toUtf8());
    const QString enDos = dir.filePath(QStringLiteral("dos/zelmor/zelmor.ini"));
    // Only the last folder of XDG_CONFIG_DIRS gets a file, so Locate has to pass over the earlier
    // candidates that do not exist.
    Write(enDos, "[Alias:X]\nDriverID=PG\n");
    // Both results are taken first and the environment is restored before they are compared, so
    // the checks run with the usual variables back in place.
    const QStringList paths = TConfiguration::SearchPaths();
    const QString located = TConfiguration::Locate();
    qputenv("HOME", home);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
    // The order is the priority: the current folder, the user's folder, the shared folders as
    // listed, and last the one under /etc.
    EXPECT_EQ(paths, (QStringList{QDir::current().filePath(QStringLiteral("zelmor.ini")),
                                  dir.filePath(QStringLiteral("casa/zelmor/zelmor.ini")),
                                  dir.filePath(QStringLiteral("uno/zelmor/zelmor.ini")), enDos,
                                  QStringLiteral("/etc/zelmor/zelmor.ini")}));
    EXPECT_EQ(located, enDos);
}

TEST_F(ConfigurationTest, DriverIdIsKeptInItsCanonicalForm)
{
    Write(path, "[Alias:A]\nDriverID=mssql\n[Alias:B]\nDriverID=ora\n[Alias:C]\nDriverID=sqlite\n"
                "DATABASE=c.sqlite\n[Alias:D]\nDriverID=pg\n");
    // Whatever the case in the file, the alias holds the one spelling that the database object
    // then receives as its driver name. Of the four, the SQLite alias is the one that needs a
    // DATABASE to load.
    const TConfiguration cfg = TConfiguration::Load(path);
    EXPECT_EQ(cfg.Alias(QStringLiteral("A")).DriverID, QStringLiteral("MSSQL"));
    EXPECT_EQ(cfg.Alias(QStringLiteral("B")).DriverID, QStringLiteral("ORA"));
    EXPECT_EQ(cfg.Alias(QStringLiteral("C")).DriverID, QStringLiteral("SQLite"));
    EXPECT_EQ(cfg.Alias(QStringLiteral("D")).DriverID, QStringLiteral("PG"));
    TDirectDatabase db;
    cfg.ApplyAlias(QStringLiteral("B"), db);
    EXPECT_EQ(db.DriverName(), QStringLiteral("ORA"));
}

TEST_F(ConfigurationTest, RegionalAndSslModeAreRead)
{
    Write(path, "[Zelmor]\nRegional=en_US\n[Alias:X]\nDriverID=PG\nSSLMODE=verify-full\n");
    const TConfiguration cfg = TConfiguration::Load(path);
    // Regional is optional, so it is checked before being dereferenced; a file without the key
    // leaves it empty, as the last check shows.
    ASSERT_TRUE(cfg.Regional());
    EXPECT_EQ(cfg.Regional()->name(), QStringLiteral("en_US"));
    TDirectDatabase db;
    cfg.ApplyAlias(QStringLiteral("X"), db);
    EXPECT_EQ(db.ParamValue(QStringLiteral("SSLMODE")), QStringLiteral("verify-full"));
    // This is the same file as path. It gives no warnings, so Regional and SSLMODE count as known
    // keys.
    EXPECT_FALSE(TConfiguration::Load(dir.filePath(QStringLiteral("zelmor.ini"))).Avisos().size());
    Write(path, SampleIni);
    EXPECT_FALSE(TConfiguration::Load(path).Regional());
}

TEST_F(ConfigurationTest, UnknownKeyIsAWarningWithItsLine)
{
    // Historial and Manifiesto are the export history's keys: known, though read elsewhere.
    Write(path, "[Zelmor]\nCodPage=UTF-8\nHistorial=base\nManifiesto=si\n[Alias:X]\nDriverID=PG\n"
                "SERVIDOR=db1\n[Otra]\nLoQueSea=1\n");
    const TConfiguration cfg = TConfiguration::Load(path);
    EXPECT_EQ(cfg.Avisos(),
              (QStringList{path + QStringLiteral(", línea 2: clave desconocida CodPage en [Zelmor]; no se usa"),
                           path + QStringLiteral(", línea 7: clave desconocida SERVIDOR en [Alias:X]; no se usa")}));
}

// Whoever may write the file chooses the server the password is sent to.
TEST(ConfigurationPropiedad, OnlyTheUsersOrRootsFileThatNoOneElseMayWrite)
{
    // The rule takes plain numbers for owner, mode and user, so cases with other users can be
    // tried without being root. The mode carries the file type bits (0100000), as stat gives them,
    // and the message shows only the permissions.
    struct Caso { const char* name; unsigned owner, mode, user; const char* problema; };
    // Two conditions must hold: the owner is the running user or root, and neither group nor
    // others may write. 0664 fails by the group's write bit and 0646 by that of others, even in a
    // file of root. Root gets no exception: it refuses a file owned by user 1000.
    const Caso casos[] = {
        {"own", 1000, 0100644, 1000, ""},
        {"roots", 0, 0100644, 1000, ""},
        {"own_read_only", 1000, 0100400, 1000, ""},
        {"another_users", 1001, 0100644, 1000, "pertenece a otro usuario"},
        {"group_may_write", 1000, 0100664, 1000, "permisos 0664"},
        {"anyone_may_write", 0, 0100646, 1000, "permisos 0646"},
        {"root_runs_another_users", 1000, 0100644, 0, "pertenece a otro usuario"},
    };
    for (const Caso& c : casos) {
        const QString problema = TConfiguration::PropiedadInsegura(c.owner, c.mode, c.user);
        // An empty text means that the file is accepted; anything else is the reason for refusing
        // it.
        if (*c.problema == 0)
            EXPECT_TRUE(problema.isEmpty()) << c.name << ": " << problema.toStdString();
        else
            EXPECT_TRUE(problema.contains(QString::fromUtf8(c.problema))) << c.name << ": " << problema.toStdString();
    }
}

TEST_F(ConfigurationTest, Regression_ForeignOwnedConfigurationWasRead)
{
    // Gives the file mode 0664, so the group's write permission alone is the reason for the
    // refusal.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther);
    try {
        TConfiguration::Load(path);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(path + QStringLiteral(" lo pueden modificar otros usuarios")))
            << e.Message().toStdString();
    }
    // The group's write permission is removed first, so in the second half the owner is the only
    // thing left to object to.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give the file to another user";
    // Running as root, an owner other than root is by definition another user, so the load that
    // follows must fail.
    ASSERT_EQ(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    try {
        TConfiguration::Load(path);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(path + QStringLiteral(" pertenece a otro usuario")))
            << e.Message().toStdString();
    }
}

// The README's example, copied as it stands, is a configuration the suite reads without a word.
TEST_F(ConfigurationTest, Regression_ReadmeExampleFailedWhenCopied)
{
    QFile readme(QStringLiteral(ZELMOR_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(readme.readAll());
    // Looks for the fence together with the section header, so other code blocks in the README are
    // not taken for the example.
    const qsizetype inicio = texto.indexOf(QStringLiteral("```\n[Zelmor]\n"));
    ASSERT_GE(inicio, 0);
    // Starts 3 characters on, past the opening fence, or it would find that one again. The copy
    // starts at + 4 to skip the line break too, and its length is reduced by the same 4.
    const qsizetype fin = texto.indexOf(QStringLiteral("```"), inicio + 3);
    Write(path, texto.mid(inicio + 4, fin - inicio - 4).toUtf8());
    const TConfiguration cfg = TConfiguration::Load(path);
    EXPECT_TRUE(cfg.Avisos().isEmpty()) << cfg.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cfg.Alias(QStringLiteral("ZELMOR")).DriverID, QStringLiteral("SQLite"));
    EXPECT_EQ(cfg.CodePage(), QStringLiteral("windows-1252"));
    ASSERT_TRUE(cfg.Regional());
    EXPECT_EQ(cfg.Regional()->name(), QStringLiteral("es_CO"));
}

TEST_F(ConfigurationTest, MissingFileIsAnInOutError)
{
    EXPECT_THROW(TConfiguration::Load(dir.filePath(QStringLiteral("none.ini"))), EInOutError);
    // A path given explicitly that does not exist is an error; the usual folders are not tried in
    // its place, which could load another file without notice.
    EXPECT_THROW(TConfiguration::LoadDefault(dir.filePath(QStringLiteral("none.ini"))), EInOutError);
}

}  // namespace
