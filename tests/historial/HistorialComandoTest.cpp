// SPDX-License-Identifier: Apache-2.0
// zelmor-interfaz and the history, as a user runs it: write January, change the payroll,
// --verificar, a second export over the same range, --historial; the user's history in a
// folder of the test's own.
#include "BaseFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the real zelmor-interfaz program as a child process and checks its exit code and its two
// output streams. The tests go through Correr, directly or by way of Exportar, and the runs within
// a test share one temporary folder holding the payroll database, the exported files and the
// user's history. That shared folder is what lets a later --verificar or --historial see an
// earlier export, so the order of calls inside a test matters.
struct TSalida {
    int Codigo = -1;
    QString Out, Err;
};

class HistorialComandoTest : public testing::Test {
protected:
    TSalida Correr(const QStringList& argumentos)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both folders sit under the test's own directory, so history lasts from one call to the
        // next within a test but never reaches another test or the real user's data.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("datos")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        // A value inherited from the developer's shell would otherwise be passed on to the
        // program.
        env.remove(QStringLiteral("ZELMOR_CONFIG"));
        p.setProcessEnvironment(env);
        // The manifest test depends on this: it puts zelmor.ini here and passes no --database.
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(ZELMOR_BINARY_DIR "/bin/zelmor-interfaz"), argumentos);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    TSalida Exportar(const QString& archivo, const QStringList& mas = {})
    {
        return Correr(QStringList{"--database", db, "-c", "340", "-f", "2026-01-01", "-t",
                                  "2026-01-31", "-o", archivo, "-q"} + mas);
    }

    // Must stay declared before db and enero, whose initializers use it; members are initialized
    // in declaration order.
    QTemporaryDir dir;
    QString db = CrearBaseSqlite(dir);
    QString enero = dir.filePath(QStringLiteral("enero.txt"));
};

TEST_F(HistorialComandoTest, VerifyAfterThePayrollChangedNamesTheCodeAndExits4)
{
    ASSERT_EQ(Exportar(enero).Codigo, 1);   // the fixture's one row left out
    const TSalida igual = Correr({"--database", db, "--verificar", enero});
    EXPECT_EQ(igual.Codigo, 0) << igual.Err.toStdString();
    EXPECT_TRUE(igual.Out.contains(QStringLiteral("coincide"))) << igual.Out.toStdString();

    // Only the database changes and the file stays as exported, so the difference reported next
    // comes from the payroll. One amount in one movement gives one differing JF group.
    EjecutarScriptSqlite(db, QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 101 WHERE RMT_MOVI = 1;"));
    const TSalida cambio = Correr({"--database", db, "--verificar", enero});
    EXPECT_EQ(cambio.Codigo, 4) << cambio.Err.toStdString();
    EXPECT_TRUE(cambio.Out.contains(QStringLiteral("JF: 1 grupo(s) distinto(s)"))) << cambio.Out.toStdString();
}

TEST_F(HistorialComandoTest, FileNoRunKnowsIsAnErrorThatSaysSo)
{
    // The file exists and can be read, but the test wrote it, so no run in the history matches it.
    QFile f(enero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("JN%otra cosa%\r\n");
    f.close();
    const TSalida s = Correr({"--database", db, "--verificar", enero});
    EXPECT_EQ(s.Codigo, 1);
    EXPECT_TRUE(s.Err.contains(QStringLiteral("Ninguna corrida registrada"))) << s.Err.toStdString();
    EXPECT_EQ(Correr({"--database", db, "--verificar", dir.filePath("no-existe.txt")}).Codigo, 1);
}

TEST_F(HistorialComandoTest, SecondExportWarnsAndTheHistoryListsBoth)
{
    EXPECT_FALSE(Exportar(enero).Err.contains(QStringLiteral("se cruza")));
    // Same company and dates but another file name: the warning comes from the recorded range, not
    // from overwriting a file.
    const TSalida segunda = Exportar(dir.filePath(QStringLiteral("enero2.txt")));
    EXPECT_TRUE(segunda.Err.contains(QStringLiteral("se cruza con exportaciones anteriores")))
        << segunda.Err.toStdString();
    EXPECT_TRUE(segunda.Err.contains(enero)) << segunda.Err.toStdString();

    const TSalida lista = Correr({"--historial", "--company", "340"});
    EXPECT_EQ(lista.Codigo, 0) << lista.Err.toStdString();
    // Without trimmed() the final line break would add an empty element and the count would be 4.
    const QStringList lineas = lista.Out.trimmed().split('\n');
    ASSERT_EQ(lineas.size(), 3) << lista.Out.toStdString();   // header and two runs
    // The newest run comes first. "enero2.txt" does not contain "enero.txt", so the two checks
    // cannot both pass on swapped rows.
    EXPECT_TRUE(lineas[1].contains(QStringLiteral("enero2.txt")));
    EXPECT_TRUE(lineas[2].contains(QStringLiteral("enero.txt")));
    EXPECT_TRUE(Correr({"--historial", "--company", "341"}).Out.contains(QStringLiteral("No hay corridas")));
}

TEST_F(HistorialComandoTest, ManifestFromTheConfigurationMatchesTheFile)
{
    QDir().mkpath(dir.filePath(QStringLiteral("config/zelmor")));
    QFile ini(dir.filePath(QStringLiteral("zelmor.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Zelmor]\nManifiesto=si\n[Alias:DEMO]\nDriverID=SQLite\nDATABASE=%1\n")
                  .arg(db).toUtf8());
    ini.close();
    // No --database and no manifest option: the connection and the manifest both come from the ini
    // file.
    const TSalida s = Correr({"-c", "340", "-f", "2026-01-01", "-t", "2026-01-31", "-o", enero, "-q"});
    ASSERT_EQ(s.Codigo, 1) << s.Err.toStdString();
    QFile m(enero + QStringLiteral(".manifiesto")), f(enero);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(m.readAll()).object().value("sha256Archivo").toString().toLatin1(),
              QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());

    // Another user, with no history of this run: the manifest beside the file knows it.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("datos"))).removeRecursively());
    const TSalida v = Correr({"--verificar", enero});
    EXPECT_EQ(v.Codigo, 0) << v.Err.toStdString();
    EXPECT_TRUE(v.Out.contains(QStringLiteral("el manifiesto"))) << v.Out.toStdString();
}

TEST_F(HistorialComandoTest, VerifyAndHistoryRefuseTheRunOptions)
{
    // A missing file alone ends with 1, as tested above, so 2 shows that the options were refused
    // before a.txt mattered.
    for (const QStringList& malo : {QStringList{"--verificar", "a.txt", "-o", "b.txt"},
                                    QStringList{"--verificar", "a.txt", "--historial"},
                                    QStringList{"--verificar", "a.txt", "-c", "340"},
                                    QStringList{"--historial", "-f", "2026-01-01"}})
        EXPECT_EQ(Correr(malo).Codigo, 2) << malo.join(' ').toStdString();
}

}  // namespace
