/*
 * Writes small ini files into a temporary folder and checks how TConfiguration reads, refuses and
 * applies them. Load parses and validates a file, Alias looks up one connection, and ApplyAlias
 * copies that connection into a TDirectDatabase with a password from the environment or the host.
 * Problems with the file raise EInOutError, as does a missing SQLite database, while an unknown
 * alias or an unset password variable raises EDatabaseError. The tests share two process-wide
 * environment variables, which the fixture clears after each test.
 */
#include "platform/Exceptions.h"
#include "suite/data/Configuration.h"
#include "suite/data/DirectDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Creates missing folders and replaces any earlier content; the file is flushed and closed when f
// goes out of scope. ASSERT_TRUE needs a function returning void, and its failure leaves only this
// helper, not the calling test.
void Write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Tests depend on this layout. Text appended at the end lands in the Nomina section unless it
// opens one of its own, and the first line must stay 9 bytes long with its line break because one
// case cuts it off with mid(9).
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
    // The environment outlives the fixture: a variable left set would reach the next test, and the
    // one that needs the password variable unset would fail.
    void TearDown() override
    {
        qunsetenv("ZELMOR_CONFIG");
        qunsetenv("ZELMOR_TEST_PG_PASSWORD");
    }
    // Removes the folder and its files when the fixture is destroyed, so no test sees another's
    // files.
    QTemporaryDir dir;
    QString path;
};

TEST_F(ConfigurationTest, RelativePathsAreRelativeToTheFilesFolder)
{
    const TConfiguration cfg = TConfiguration::Load(path);
    // Aliases are found whatever their case, while AliasNames keeps the spelling and order of the
    // file.
    EXPECT_EQ(cfg.Alias(QStringLiteral("zelmor")).Database, dir.filePath(QStringLiteral("data/zelmor.sqlite")));
    EXPECT_EQ(cfg.TextsFile(), dir.filePath(QStringLiteral("version/Textos.ini")));
    EXPECT_EQ(cfg.CodePage(), QStringLiteral("windows-1252"));
    EXPECT_EQ(cfg.AliasNames(), (QStringList{"ZELMOR", "Nomina"}));
}

TEST_F(ConfigurationTest, PasswordComesFromTheNamedVariableElseFromTheHost)
{
    // This alias names no password variable, which is the one case where the host's password is
    // used.
    Write(path, SampleIni + "[Alias:SinVariable]\nDriverID=PG\nCONNECT_TIMEOUT=3\n");
    const TConfiguration cfg = TConfiguration::Load(path);
    TDirectDatabase db;
    qputenv("ZELMOR_TEST_PG_PASSWORD", "from-env");
    cfg.ApplyAlias(QStringLiteral("NOMINA"), db, QStringLiteral("from-host"));
    EXPECT_EQ(db.DriverName(), QStringLiteral("PG"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("SERVER")), QStringLiteral("db.example"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("PORT")), QStringLiteral("5433"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("PASSWORD")), QStringLiteral("from-env"));
    // Applied to the same database object, so the password of the first alias must be replaced and
    // not kept.
    cfg.ApplyAlias(QStringLiteral("SINVARIABLE"), db, QStringLiteral("from-host"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("PASSWORD")), QStringLiteral("from-host"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("CONNECT_TIMEOUT")), QStringLiteral("3"));
}

TEST_F(ConfigurationTest, Regression_UnsetPasswordEnvFellBackToTheHostsPassword)
{
    const TConfiguration cfg = TConfiguration::Load(path);
    TDirectDatabase db;
    try {
        // NOMINA names a variable that is not set here. The host's password must not stand in for
        // it; the error names the variable instead.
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
        // SQLite creates a missing file when it opens one for writing, so the alias has to be
        // refused before that; the last check confirms that no file appeared.
        cfg.ApplyAlias(QStringLiteral("ZELMOR"), db);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No existe la base de datos")));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("data/zelmor.sqlite"))));
}

// Files the lenient ini parse used to accept, each refused with what is wrong (and its line).
struct ConfigMalaCase {
    const char* name;
    // A QByteArray, so that content with zero bytes keeps its full length.
    QByteArray contenido;
    // Part of the expected message, in UTF-8 because some hold accented letters.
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
        // Checked for each case, though only the one with a password in the main section can fail
        // it: the message must not repeat the value.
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
    // Permission bits do not stop root from reading, so the check below could not fail as
    // expected.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    EXPECT_THROW(TConfiguration::Load(path), EInOutError);
}

TEST_F(ConfigurationTest, PasswordInClearIsRefused)
{
    // The appended line falls into the sample's last section, the Nomina alias.
    Write(path, SampleIni + "PASSWORD=hunter2\n");
    try {
        TConfiguration::Load(path);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("hunter2")));
        // The message points to the key to use instead, without repeating the password.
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
        EXPECT_TRUE(e.Message().contains(QStringLiteral("OTRA")));
        EXPECT_TRUE(e.Message().contains(path));
    }
}

TEST_F(ConfigurationTest, SearchOrderPrefersExplicitThenEnvironment)
{
    const QString other = dir.filePath(QStringLiteral("other/zelmor.ini"));
    Write(other, "[Alias:X]\nDriverID=SQLite\n");
    qputenv("ZELMOR_CONFIG", other.toUtf8());
    // The explicit path wins although the variable is set.
    EXPECT_EQ(TConfiguration::Locate(path), path);
    EXPECT_EQ(TConfiguration::Locate(), other);
    // The variable replaces the whole search list; the usual places are not kept as a fallback.
    EXPECT_EQ(TConfiguration::SearchPaths(), QStringList{other});
    qunsetenv("ZELMOR_CONFIG");
    const QStringList paths = TConfiguration::SearchPaths();
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths[0], QDir::current().filePath(QStringLiteral("zelmor.ini")));
    EXPECT_TRUE(paths[1].endsWith(QStringLiteral("zelmor/zelmor.ini")));
    EXPECT_EQ(paths[2], QStringLiteral("/etc/zelmor/zelmor.ini"));
}

TEST_F(ConfigurationTest, MissingFileIsAnInOutError)
{
    // A file named explicitly must exist: LoadDefault does not go on to the other search paths.
    EXPECT_THROW(TConfiguration::Load(dir.filePath(QStringLiteral("none.ini"))), EInOutError);
    EXPECT_THROW(TConfiguration::LoadDefault(dir.filePath(QStringLiteral("none.ini"))), EInOutError);
}

}  // namespace
