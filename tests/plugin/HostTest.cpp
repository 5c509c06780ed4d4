// SPDX-License-Identifier: Apache-2.0
// The host program: its options, and whole runs of bin/zelmor on the offscreen platform.
#include "../suite/ui/QtTestApp.h"

#include "host/HostOptions.h"
#include "host/HostWindow.h"
#include "host/ModuleHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <ostream>

namespace {

// One row of the table below: the arguments after the program name, whether parsing yields options
// to run with, and the exit code that goes with it. A row can refuse to run and still expect code
// 0, as the help row does.
struct OptionCase {
    const char* name;
    QStringList arguments;
    bool runs;
    int exitCode;
};

// GoogleTest finds this overload by argument type and shows the row's name when a case fails.
// Without it the struct would be printed as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostOptionCases : public testing::TestWithParam<OptionCase> {};

TEST_P(HostOptionCases, ParseOrRefuse)
{
    // The parser takes the whole argument list, program name first, so the name is put in front of
    // each row's arguments.
    const THostParse parse = ParseHostOptions(QStringList{QStringLiteral("zelmor")} + GetParam().arguments);
    EXPECT_EQ(parse.Options.has_value(), GetParam().runs);
    EXPECT_EQ(parse.ExitCode, GetParam().exitCode);
}

// The refused rows expect code 2, while asking for help ends with 0. In CompanyNotDecimal the last
// character of the value is the letter O, not a zero. The lambda turns each row's name into the
// test name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Opciones, HostOptionCases,
    testing::Values(
        OptionCase{"Nothing", {}, true, 0},
        OptionCase{"Help", {QStringLiteral("--help")}, false, 0},
        OptionCase{"FullSession",
                   {QStringLiteral("-a"), QStringLiteral("ZELMOR"), QStringLiteral("-u"), QStringLiteral("ADMIN"),
                    QStringLiteral("-c"), QStringLiteral("340"), QStringLiteral("-e"), QStringLiteral("\"AND X=1\"")},
                   true, 0},
        OptionCase{"PasswordIsNoOption", {QStringLiteral("--password"), QStringLiteral("x")}, false, 2},
        OptionCase{"CompanyNotDecimal", {QStringLiteral("--company"), QStringLiteral("34O")}, false, 2},
        OptionCase{"NegativeQuitTimer", {QStringLiteral("--quit-after"), QStringLiteral("-1")}, false, 2},
        OptionCase{"WidthWithoutHeight", {QStringLiteral("--width"), QStringLiteral("800")}, false, 2},
        OptionCase{"StrayArgument", {QStringLiteral("extra")}, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostOptions, DefaultsAreLocalAndCompanyZero)
{
    const THostParse parse = ParseHostOptions({QStringLiteral("zelmor")});
    ASSERT_TRUE(parse.Options);
    EXPECT_EQ(parse.Options->Protocolo, QStringLiteral("LOCAL"));
    EXPECT_EQ(parse.Options->Empresa, 0);
}

// ResolveAlias reports through its result, an empty string meaning success, and writes the alias
// it chose into the options. With no alias given it takes PRIMERO, the first section of the file;
// TERCERO has no section there, so a text comes back.
TEST(HostOptions, FirstAliasOfTheFileWhenNoneIsGiven)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("zelmor.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Alias:PRIMERO]\nDriverID=SQLite\nDATABASE=a.sqlite\n[Alias:SEGUNDO]\nDriverID=SQLite\nDATABASE=b.sqlite\n");
    // Closing writes out the buffered text, which must be on disk before ResolveAlias opens the
    // file by name.
    ini.close();
    THostOptions options;
    options.ConfigPath = ini.fileName();
    EXPECT_EQ(ResolveAlias(options), QString());
    EXPECT_EQ(options.AliasCnx, QStringLiteral("PRIMERO"));
    options.AliasCnx = QStringLiteral("TERCERO");
    EXPECT_FALSE(ResolveAlias(options).isEmpty());
}

// Regression: the host's "&Archivo" menu took Alt+A, so the embedded form's "&Aceptar" could
// not be pressed with it (an ambiguous mnemonic only moves the focus).
TEST(HostWindow, RegressionAltAWasTakenByTheArchivoMenu)
{
    // Declared before the window so that it is destroyed after it: the window is built on this
    // object.
    TModuleHost module;   // nothing loaded: the frame forwards no sizes
    THostWindow window(module);
    auto* form = new QWidget;
    auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), form);
    int pulsado = 0;
    QObject::connect(aceptar, &QPushButton::clicked, [&pulsado] { ++pulsado; });
    window.Embed(form);
    window.show();
    window.activateWindow();
    // Qt matches a mnemonic only in the active window, so the key must not be sent before
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The key goes to the window and not to the button, so the press has to find its way through
    // the mnemonic lookup that the menu also takes part in.
    QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
    // A mnemonic presses its button as a short animation.
    EXPECT_TRUE(QTest::qWaitFor([&pulsado] { return pulsado > 0; }, 2000));
    EXPECT_EQ(pulsado, 1);
}

// Whole runs of the host against a temporary database.
class HostRun : public testing::Test {
protected:
    // Leaves an empty file, which SQLite accepts as a new database, and a configuration naming it.
    // Both QFile objects close when they go out of scope, so the contents are on disk before a
    // test starts the host.
    void SetUp() override
    {
        QFile(dir.filePath(QStringLiteral("db.sqlite"))).open(QIODevice::WriteOnly);
        QFile ini(dir.filePath(QStringLiteral("zelmor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=db.sqlite\n");
    }

    // Starts the real program in its own process and returns its exit code, or -1 when it crashed,
    // a value that no test expects. Both output streams stay in out and err until the next call
    // overwrites them.
    int Run(const QStringList& arguments, bool withPassword = true)
    {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Removes a password inherited from the caller's environment; otherwise the run without
        // one would depend on the machine it is made on.
        env.remove(QStringLiteral("ZELMOR_PASSWORD"));
        if (withPassword)
            env.insert(QStringLiteral("ZELMOR_PASSWORD"), QStringLiteral("secreto-de-prueba"));
        host.setProcessEnvironment(env);
        // The configuration and the quit timer come first in every run, and the test's own
        // arguments are appended to them.
        host.start(binDir() + QStringLiteral("/zelmor"),
                   QStringList{QStringLiteral("--config"), dir.filePath(QStringLiteral("zelmor.ini")),
                               QStringLiteral("--quit-after"), QStringLiteral("0")} + arguments);
        // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be
        // used in a function that returns int.
        EXPECT_TRUE(host.waitForFinished(60000));
        out = QString::fromLocal8Bit(host.readAllStandardOutput());
        err = QString::fromLocal8Bit(host.readAllStandardError());
        return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    }

    // The environment variable wins over the directory compiled in, so the same test binary can be
    // pointed at another build tree.
    static QString binDir()
    {
        QString dir = qEnvironmentVariable("ZELMOR_BINARY_DIR");
        return (dir.isEmpty() ? QStringLiteral(ZELMOR_BINARY_DIR) : dir) + QStringLiteral("/bin");
    }

    QTemporaryDir dir;
    QString out;
    QString err;
};

TEST_F(HostRun, LoadsShowsAndUnloads)
{
    EXPECT_EQ(Run({QStringLiteral("--company"), QStringLiteral("340")}), 0) << err.toStdString();
    // Run handed this password to the host through the environment, and it must appear in neither
    // output stream.
    EXPECT_FALSE(err.contains(QStringLiteral("secreto-de-prueba")));
    EXPECT_FALSE(out.contains(QStringLiteral("secreto-de-prueba")));
}

TEST_F(HostRun, ModuleThatCannotBeLoadedIsAClearFailure)
{
    // The path lies in the temporary directory, where nothing creates that file.
    EXPECT_EQ(Run({QStringLiteral("--module"), dir.filePath(QStringLiteral("falta.pmdl"))}), 5);
    EXPECT_TRUE(err.contains(QStringLiteral("No se pudo cargar el módulo"))) << err.toStdString();
}

// A module file cut short (a copy that ended early) mapped and then faulted with a bus error.
TEST_F(HostRun, Regression_TruncatedModuleCrashedTheHost)
{
    QFile entero(binDir() + QStringLiteral("/../lib/CNmIbrax.pmdl"));
    ASSERT_TRUE(entero.open(QIODevice::ReadOnly)) << entero.fileName().toStdString();
    const QByteArray bytes = entero.readAll();
    const QString cortado = dir.filePath(QStringLiteral("cortado.pmdl"));
    QFile f(cortado);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(100000));   // inside its code, whatever the build
    // The shortened copy must be complete on disk before the other process opens it.
    f.close();
    EXPECT_EQ(Run({QStringLiteral("--module"), cortado}), 5) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("el archivo está incompleto"))) << err.toStdString();
}

TEST_F(HostRun, ModuleWhoseLoadFailsIsAClearFailure)
{
    // Here the module file itself loads and its start fails, which has its own code, 6, apart from
    // the 5 of a file that cannot be loaded.
    EXPECT_EQ(Run({QStringLiteral("--protocol"), QStringLiteral("NINGUNO")}), 6);
    EXPECT_TRUE(err.contains(QStringLiteral("El módulo no pudo iniciar"))) << err.toStdString();
}

TEST_F(HostRun, BadSizeTextIsReportedNotACrash)
{
    // Both sizes are present, so the options are accepted, unlike a width alone, which is refused
    // with 2. The bad text is quoted in the error output and the run still ends with 0.
    EXPECT_EQ(Run({QStringLiteral("--width"), QStringLiteral("80x"), QStringLiteral("--height"),
                   QStringLiteral("300")}),
              0);
    EXPECT_TRUE(err.contains(QStringLiteral("'80x'"))) << err.toStdString();
}

TEST_F(HostRun, NoScreenAndNoPasswordEndsWithoutAsking)
{
    // The message has to name the variable, since that tells the user how to supply the password
    // without a screen.
    EXPECT_EQ(Run({}, false), 4);
    EXPECT_TRUE(err.contains(QStringLiteral("ZELMOR_PASSWORD")));
}

} // namespace
