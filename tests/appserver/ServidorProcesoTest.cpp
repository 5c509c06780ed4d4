// SPDX-License-Identifier: Apache-2.0
// zelmor-appserver and zelmor-interfaz --server run as programs over the demo database: the file
// written through the network is the LOCAL one byte for byte; a server killed during the run
// leaves the old file and a Spanish message; SIGTERM stops the server cleanly.
#include "ServidorRedPrueba.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Drives the real programs as child processes and judges them by exit code, standard error and the
// files they leave. SetUp creates the demo database, both configuration files and the user in the
// fixture's temporary folder. Each test calls Iniciar before it uses the client, because the port
// is known only once the server has logged it. The client then gets that port on its command line,
// and `log` gathers the server's output for later checks. TearDown ends a server that is still
// running.
QString Programa(const char* nombre)
{
    return qEnvironmentVariable("ZELMOR_BINARY_DIR", QStringLiteral(ZELMOR_BINARY_DIR)) +
           QStringLiteral("/bin/") + QLatin1String(nombre);
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ServidorProcesoTest : public testing::Test {
protected:
    // The order matters: the database and servidor.ini must exist before the user is added,
    // because that command reads the same configuration as the server. Without a certificate the
    // test is skipped rather than failed.
    void SetUp() override
    {
        QString cert, clave, why;
        if (!RedPrueba::Certificado(cert, clave, why))
            GTEST_SKIP() << why.toStdString();
        QProcess demo;
        demo.start(Programa("zelmor-demo-db"),
                   {"-o", dir.filePath("demo.sqlite"), "--movements", "30000"});
        ASSERT_TRUE(demo.waitForFinished(60000) && demo.exitCode() == 0);
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The database
        // is named without a folder while the child processes inherit this test's working
        // directory, so the name has to be resolved against the folder of the ini.
        Escribir("servidor.ini",
                 "[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=demo.sqlite\n"
                 "[ServidorAplicacion]\nDireccion=127.0.0.1:0\nCertificado=" + cert.toUtf8() +
                     "\nClave=" + clave.toUtf8() + "\nArchivoUsuarios=usuarios\n");
        // The station's file has no alias section: a client using it has no database settings of
        // its own and depends on the server for its rows.
        Escribir("estacion.ini", "[ServidorAplicacion]\nCertificadoCA=" + cert.toUtf8() + "\n");
        QProcess agregar;
        agregar.start(Programa("zelmor-appserver"),
                      {"--config", dir.filePath("servidor.ini"), "--agregar-usuario", "ana"});
        // The password goes in through standard input, and closing the channel gives the program
        // an end of file, so it cannot wait for more.
        agregar.write("secreto\n");
        agregar.closeWriteChannel();
        ASSERT_TRUE(agregar.waitForFinished(30000));
        ASSERT_EQ(agregar.exitCode(), 0) << agregar.readAllStandardError().toStdString();
        EXPECT_FALSE(Bytes(dir.filePath("usuarios")).contains("secreto"));
    }

    void TearDown() override
    {
        if (servidor.state() != QProcess::NotRunning) {
            servidor.kill();
            servidor.waitForFinished();
        }
    }

    void Escribir(const char* nombre, const QByteArray& texto)
    {
        QFile f(dir.filePath(QLatin1String(nombre)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }

    // Starts the server and waits for its port; the lines it wrote so far stay in `log`.
    void Iniciar()
    {
        // waitForReadyRead watches the current read channel, which is standard output by default.
        // Without this line the loop below would not wake up for the log.
        servidor.setReadChannel(QProcess::StandardError);
        servidor.start(Programa("zelmor-appserver"), {"--config", dir.filePath("servidor.ini")});
        const QRegularExpression escucha(QStringLiteral("escuchando en 127\\.0\\.0\\.1:(\\d+)"));
        while (servidor.waitForReadyRead(10000)) {
            // The text is gathered and searched as a whole because one read may bring only part of
            // a line. The loop ends without a match when nothing arrives for ten seconds or the
            // process ends.
            log += servidor.readAllStandardError();
            const auto m = escucha.match(QString::fromUtf8(log));
            if (m.hasMatch()) {
                puerto = m.captured(1);
                return;
            }
        }
        FAIL() << "the server did not start: " << log.toStdString();
    }

    // Both routes share these arguments, so the local and the network run ask for the same thing
    // and differ only in the output path.
    QStringList Interfaz(const QString& salida) const
    {
        return {"-q", "-f", "2026-01-01", "-t", "2026-12-31", "-c", "340", "-o", salida};
    }

    // Only starts the client; the caller waits for it, and can act on the server meanwhile. The
    // password travels in the environment, which must be set before start, and so stays out of the
    // argument list.
    void Red(QProcess& p, const QString& salida) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZELMOR_PASSWORD", "secreto");
        p.setProcessEnvironment(env);
        p.start(Programa("zelmor-interfaz"),
                QStringList{"--server", "127.0.0.1:" + puerto, "--user", "ana", "--alias",
                            "ZELMOR", "--config", dir.filePath("estacion.ini")} +
                    Interfaz(salida));
    }

    // Declared before `servidor`, so it is destroyed after it: the folder is removed once the
    // server process is gone.
    QTemporaryDir dir;
    QProcess servidor;
    QByteArray log;
    QString puerto;
};

TEST_F(ServidorProcesoTest, TheFileThroughTheServerIsTheLocalFileAndSigtermStopsCleanly)
{
    Iniciar();
    QProcess local, red;
    local.start(Programa("zelmor-interfaz"),
                QStringList{"--config", dir.filePath("servidor.ini")} + Interfaz(dir.filePath("local.txt")));
    Red(red, dir.filePath("red.txt"));
    ASSERT_TRUE(local.waitForFinished(60000) && red.waitForFinished(60000));
    ASSERT_EQ(local.exitCode(), 0) << local.readAllStandardError().toStdString();
    ASSERT_EQ(red.exitCode(), 0) << red.readAllStandardError().toStdString();
    const QByteArray archivo = Bytes(dir.filePath("red.txt"));
    // Bytes returns an empty array for a file it cannot open, so two absent files would compare as
    // equal. The minimum size rules that out.
    EXPECT_GT(archivo.size(), 1000);
    EXPECT_TRUE(archivo == Bytes(dir.filePath("local.txt")));

    ::kill(servidor.processId(), SIGTERM);
    // The closing line is written during shutdown, so the rest of the log is read only after the
    // process has ended. exitStatus tells a process that handled SIGTERM and returned from one
    // that the signal ended.
    ASSERT_TRUE(servidor.waitForFinished(15000));
    log += servidor.readAllStandardError();
    EXPECT_EQ(servidor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(servidor.exitCode(), 0);
    EXPECT_TRUE(log.contains("zelmor-appserver: detenido"));
    // One line per call, without the password.
    EXPECT_TRUE(log.contains("usuario=ana llamada=AbrirDatos objeto=DtsPNmIbraxAgru"));
    // The run's names travel together in one round trip, not one open per code.
    EXPECT_TRUE(log.contains("llamada=AbrirVarios"));
    EXPECT_FALSE(log.contains("objeto=DtsPNmConce"));
    EXPECT_FALSE(log.contains("secreto"));
}

TEST_F(ServidorProcesoTest, AServerKilledDuringTheRunKeepsTheOldFileAndSaysSo)
{
    Iniciar();
    const QByteArray viejo = "el mes pasado\r\n";
    Escribir("salida.txt", viejo);
    QProcess red;
    Red(red, dir.filePath("salida.txt"));
    // Killed at the run's first call after the login, while it still needs the grouped rows and
    // the names (a run that has them all needs the server no more).
    while (!log.contains("objeto=DtsPTemporal") && servidor.waitForReadyRead(10000))
        log += servidor.readAllStandardError();
    // Unlike SIGTERM, kill gives the server no chance to finish its answer or close in order, so
    // the client has to notice the broken connection and end by itself.
    servidor.kill();
    servidor.waitForFinished();
    ASSERT_TRUE(red.waitForFinished(60000));
    const QString error = QString::fromUtf8(red.readAllStandardError());
    EXPECT_NE(red.exitCode(), 0);
    EXPECT_TRUE(error.contains(QString::fromUtf8("Se perdió la conexión con el servidor de "
                                                 "aplicaciones")))
        << error.toStdString();
    // The client was given this very path as its output, so equal bytes show that the failed run
    // neither truncated nor replaced it.
    EXPECT_EQ(Bytes(dir.filePath("salida.txt")), viejo);
}

TEST_F(ServidorProcesoTest, PlainTextOffLoopbackAndAWrongPasswordAreRefused)
{
    Escribir("abierto.ini", "[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=demo.sqlite\n"
                            "[ServidorAplicacion]\nDireccion=0.0.0.0:0\nTextoPlano=1\n");
    QProcess abierto;
    abierto.start(Programa("zelmor-appserver"), {"--config", dir.filePath("abierto.ini")});
    // A refused configuration makes the program exit on its own. A server that accepted it would
    // keep running, and this wait would time out.
    ASSERT_TRUE(abierto.waitForFinished(15000));
    EXPECT_EQ(abierto.exitCode(), 1);
    EXPECT_TRUE(abierto.readAllStandardError().contains("TextoPlano=1 solo se admite"));

    Iniciar();
    Escribir("salida.txt", "viejo\r\n");
    QProcess red;
    // Red always sends the valid password, so the client is started by hand here with another one;
    // the user exists, so only the password is wrong.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZELMOR_PASSWORD", "otra");
    red.setProcessEnvironment(env);
    red.start(Programa("zelmor-interfaz"),
              QStringList{"--server", "127.0.0.1:" + puerto, "--user", "ana", "--alias", "ZELMOR",
                          "--config", dir.filePath("estacion.ini")} +
                  Interfaz(dir.filePath("salida.txt")));
    ASSERT_TRUE(red.waitForFinished(60000));
    EXPECT_NE(red.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(red.readAllStandardError())
                    .contains(QString::fromUtf8("Usuario o contraseña incorrectos.")));
    EXPECT_EQ(Bytes(dir.filePath("salida.txt")), QByteArray("viejo\r\n"));
}

}   // namespace
