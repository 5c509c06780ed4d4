// SPDX-License-Identifier: Apache-2.0
// bin/zelmor-interfaz run as cron, ssh or a shared folder run it: the same file whatever the
// caller's locale, only a configuration file the user may trust, and nothing on standard error
// that is not the program's own.
#include "BaseFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The expected file, found from the source tree. The path is joined at compile time, so the macro
// must be a string literal.
const QString Dorado = QStringLiteral(ZELMOR_SOURCE_DIR "/tests/interface/fixtures/interfaz-340.txt");

// A file that cannot be opened gives empty bytes, so an output that was never written shows up as
// a difference from the expected file.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TCorrida {
    // Stays -1 unless the process ends normally, so a crash cannot match any exit code the tests
    // expect.
    int salida = -1;
    QString stdout_, stderr_;
};

class ComandoEntorno : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = CrearBaseSqlite(dir);
        // Takes out the movements with TIP_CONT 'X'; the expected file is compared with the output
        // of the database without them.
        EjecutarScriptSqlite(db, QStringLiteral("DELETE FROM NM_NCMOV WHERE TIP_CONT = 'X';"));
        out = dir.filePath(QStringLiteral("interfaz.txt"));
        ini = dir.filePath(QStringLiteral("zelmor.ini"));
    }

    // The command in `dir` with the environment of a cron job (no locale, no ZELMOR_CONFIG, no
    // XDG_RUNTIME_DIR) plus `variables`.
    TCorrida Correr(const QStringList& args, const QStringList& variables = {})
    {
        // Starts from the caller's environment and removes the names below, so the rest, such as
        // PATH, stays. `variables` is applied afterwards and can put one of them back.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* quitar : {"LANG", "LC_ALL", "LC_NUMERIC", "LC_TIME", "LANGUAGE",
                                   "ZELMOR_CONFIG", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(quitar));
        // Split at the first '=' only, so a value may itself contain that sign.
        for (const QString& v : variables)
            env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        // The variable ZELMOR_BINARY_DIR in the environment wins over the folder fixed at compile
        // time, so the tests can run against binaries in another place.
        p.start(qEnvironmentVariable("ZELMOR_BINARY_DIR", QStringLiteral(ZELMOR_BINARY_DIR))
                    + QStringLiteral("/bin/zelmor-interfaz"),
                args);
        // A run that hangs is killed, and waited for again so that the process has ended before
        // its object is destroyed.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the run did not end in 30 s";
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Arguments for a run that names its database directly and needs no configuration file. A
    // caller's `rango` replaces the January dates as a whole and may carry further options.
    QStringList PorBase(const QStringList& rango = {QStringLiteral("-f"), QStringLiteral("2026-01-01"),
                                                    QStringLiteral("-t"), QStringLiteral("2026-01-31")}) const
    {
        return rango + QStringList{QStringLiteral("-c"), QStringLiteral("340"),
                                   QStringLiteral("--database"), db, QStringLiteral("-o"), out};
    }

    void EscribirIni(const QByteArray& texto)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The alias section goes after the caller's text, so line numbers in messages count from
        // that text. It must be empty or end with a line break.
        f.write(texto + "[Alias:Z]\nDriverID=SQLite\nDATABASE=" + db.toUtf8() + "\n");
    }

    QTemporaryDir dir;
    QString db, out, ini;
};

TEST_F(ComandoEntorno, Regression_FileDependedOnTheLocaleOfTheRun)
{
    // The empty entry runs with no LANG at all, as Correr has already removed it.
    for (const char* lang : {"", "C.UTF-8", "POSIX", "es_CO.UTF-8"}) {
        // Removed before each run, so that the file of the previous locale cannot stand in for one
        // that was not written.
        QFile::remove(out);
        const TCorrida r = Correr(PorBase(), *lang ? QStringList{QStringLiteral("LANG=") + lang} : QStringList{});
        EXPECT_EQ(r.salida, 0) << lang << r.stderr_.toStdString();
        EXPECT_EQ(Bytes(out), Bytes(Dorado)) << "LANG=" << lang;
        EXPECT_TRUE(r.stdout_.contains(QStringLiteral("Separador decimal: «,» (es_CO)"))) << r.stdout_.toStdString();
    }
}

// The configuration fixes the regional settings for every caller; the summary says which file.
TEST_F(ComandoEntorno, RegionalOfTheConfigurationWinsOverTheEnvironment)
{
    EscribirIni("[Zelmor]\nRegional=en_US\n");
    // The environment says es_CO and the configuration en_US, so the two disagree on the decimal
    // sign. `--mes 2026-01` must become the range from 1 to 31 January.
    const TCorrida r = Correr({QStringLiteral("--mes"), QStringLiteral("2026-01"), QStringLiteral("-c"),
                               QStringLiteral("340"), QStringLiteral("--config"), ini, QStringLiteral("-o"), out},
                              {QStringLiteral("LANG=es_CO.UTF-8")});
    ASSERT_EQ(r.salida, 0) << r.stderr_.toStdString();
    EXPECT_TRUE(r.stdout_.startsWith(QStringLiteral("Configuración: ") + ini + QLatin1Char('\n')))
        << r.stdout_.toStdString();
    EXPECT_TRUE(r.stdout_.contains(QStringLiteral("Rango: 2026-01-01 a 2026-01-31"))) << r.stdout_.toStdString();
    EXPECT_TRUE(r.stdout_.contains(QStringLiteral("Separador decimal: «.» (en_US)"))) << r.stdout_.toStdString();
    // The point must reach the amounts in the file and not only the line of the summary.
    EXPECT_TRUE(Bytes(out).contains("%00000000050.25-%"));
}

// "31/01/2026" was refused without LANG (read month first); the regional form is the suite's.
TEST_F(ComandoEntorno, Regression_RegionalDateWasReadByTheLocaleOfTheRun)
{
    // 31/01/2026 has no meaning with the month first, so this range is accepted only when the day
    // is read first.
    const TCorrida r = Correr(PorBase({QStringLiteral("-f"), QStringLiteral("01/01/2026"), QStringLiteral("-t"),
                                       QStringLiteral("31/01/2026")}));
    EXPECT_EQ(r.salida, 0) << r.stderr_.toStdString();
    EXPECT_EQ(Bytes(out), Bytes(Dorado));
    // These dates are valid in both orders. With the month first they would run from 12 January to
    // 12 November, so the range printed by --verbose shows which order was used.
    const TCorrida diciembre = Correr(PorBase({QStringLiteral("-f"), QStringLiteral("01/12/2026"),
                                               QStringLiteral("-t"), QStringLiteral("11/12/2026"), QStringLiteral("--verbose")}));
    EXPECT_EQ(diciembre.salida, 3) << diciembre.stderr_.toStdString();
    EXPECT_TRUE(diciembre.stderr_.contains(QStringLiteral("rango: 2026-12-01 a 2026-12-11")))
        << diciembre.stderr_.toStdString();
}

TEST_F(ComandoEntorno, Regression_ForeignOwnedConfigurationWasRead)
{
    EscribirIni("");
    // Write permission for others is enough for a refusal, even though the file belongs to the
    // user who runs the command.
    ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadOther | QFileDevice::WriteOther));
    const QStringList args = {QStringLiteral("--mes"), QStringLiteral("2026-01"), QStringLiteral("-c"),
                              QStringLiteral("340"), QStringLiteral("-o"), out};
    // No --config is given: the command has to find the file by itself, with HOME and the working
    // directory both at `dir`.
    TCorrida r = Correr(args, {QStringLiteral("HOME=") + dir.path()});
    EXPECT_EQ(r.salida, 1);
    EXPECT_TRUE(r.stderr_.startsWith(QStringLiteral("zelmor-interfaz: El archivo de configuración ") + ini
                                     + QStringLiteral(" lo pueden modificar otros usuarios")))
        << r.stderr_.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give the file to another user";
    // Takes away the write permission for others first, so that the second refusal can only come
    // from the owner.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_EQ(chown(QFile::encodeName(ini).constData(), 65534, 65534), 0);
    r = Correr(args, {QStringLiteral("HOME=") + dir.path()});
    EXPECT_EQ(r.salida, 1);
    EXPECT_TRUE(r.stderr_.contains(ini + QStringLiteral(" pertenece a otro usuario"))) << r.stderr_.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(ComandoEntorno, UnknownKeyIsWarnedAboutOnceAndVerboseNamesTheFile)
{
    // CodPage stands on the second line, after the section header, which is the line the warning
    // must name. An unknown key does not make the run fail.
    EscribirIni("[Zelmor]\nCodPage=UTF-8\n");
    const TCorrida r = Correr({QStringLiteral("--mes"), QStringLiteral("2026-01"), QStringLiteral("-c"),
                               QStringLiteral("340"), QStringLiteral("--config"), ini, QStringLiteral("-o"), out,
                               QStringLiteral("--verbose")});
    EXPECT_EQ(r.salida, 0) << r.stderr_.toStdString();
    EXPECT_EQ(r.stderr_.count(QStringLiteral("clave desconocida CodPage")), 1) << r.stderr_.toStdString();
    EXPECT_TRUE(r.stderr_.contains(QStringLiteral("zelmor-interfaz: aviso: ") + ini + QStringLiteral(", línea 2")))
        << r.stderr_.toStdString();
    EXPECT_TRUE(r.stderr_.contains(QStringLiteral("zelmor-interfaz: configuración: ") + ini)) << r.stderr_.toStdString();
}

// Qt's "XDG_RUNTIME_DIR not set" reached every cron mail of a run with a report.
TEST_F(ComandoEntorno, Regression_QtsRuntimeDirWarningReachedStandardError)
{
    // Correr has removed XDG_RUNTIME_DIR, the condition under which Qt prints its warning. The
    // report is requested because the warning came with it.
    const TCorrida r = Correr(PorBase() + QStringList{QStringLiteral("-q"), QStringLiteral("--error-report"),
                                                      dir.filePath(QStringLiteral("r.pdf"))});
    EXPECT_EQ(r.salida, 0) << r.stderr_.toStdString();
    EXPECT_FALSE(r.stderr_.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << r.stderr_.toStdString();
    EXPECT_FALSE(r.stderr_.contains(QStringLiteral("QStandardPaths"))) << r.stderr_.toStdString();
}

struct CasoConvencion {
    const char* name;
    const char* args;     // blanks separate
    int salida;
    const char* stdout_;  // expected at the start of standard output
    const char* stderr_;  // expected in standard error
};

// GoogleTest prints the parameter of a failed case through this function; without it the struct
// would appear as raw bytes.
void PrintTo(const CasoConvencion& c, std::ostream* os) { *os << c.name; }

class ComandoConvenciones : public ComandoEntorno, public testing::WithParamInterface<CasoConvencion> {};

TEST_P(ComandoConvenciones, FollowsTheCommandLineConventions)
{
    const CasoConvencion& c = GetParam();
    // Splitting at blanks means that no argument in the table can contain one.
    const TCorrida r = Correr(QString::fromUtf8(c.args).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    EXPECT_EQ(r.salida, c.salida) << r.stderr_.toStdString();
    // An empty expectation is a check too: standard output must then be empty, as in the usage
    // errors, which belong on standard error.
    if (*c.stdout_)
        EXPECT_TRUE(r.stdout_.startsWith(QString::fromUtf8(c.stdout_))) << r.stdout_.toStdString();
    else
        EXPECT_TRUE(r.stdout_.isEmpty()) << r.stdout_.toStdString();
    EXPECT_TRUE(r.stderr_.contains(QString::fromUtf8(c.stderr_))) << r.stderr_.toStdString();
}

// Errors of usage end with code 2 and point to --help on a second line.
const CasoConvencion kConvenciones[] = {
    {"version", "--version", 0, "zelmor-interfaz ", ""},
    {"usage_error_in_one_style", "--mes 2026-01 -c 340", 2, "",
     "zelmor-interfaz: Falta la opción --output.\nPruebe «zelmor-interfaz --help».\n"},
    {"unknown_option", "--nada", 2, "", "\nPruebe «zelmor-interfaz --help».\n"},
    {"bad_month_is_usage", "--mes 2026-13 -c 340 -o x.txt", 2, "", "zelmor-interfaz: --mes espera AAAA-MM"},
};

INSTANTIATE_TEST_SUITE_P(Casos, ComandoConvenciones, testing::ValuesIn(kConvenciones),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComandoEntorno, Regression_HelpToAFullDeviceExitedZero)
{
    QProcess p;
    // Writing to /dev/full fails as on a full disk. The program's path is passed as $0, so it
    // needs no quoting inside the command text, and exec makes the exit code that of the program
    // and not the shell's.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --help > /dev/full"),
             qEnvironmentVariable("ZELMOR_BINARY_DIR", QStringLiteral(ZELMOR_BINARY_DIR))
                 + QStringLiteral("/bin/zelmor-interfaz")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("salida estándar"));
}

}  // namespace
