// SPDX-License-Identifier: Apache-2.0
// zelmor-appserver: serves the application server objects over the network (gRPC, TLS) to the
// workstations whose sessions name the protocol "TCP". Its settings are the [ServidorAplicacion]
// section of a zelmor.ini whose aliases it serves. SIGTERM or SIGINT stop it cleanly: no new
// calls, running ones get a few seconds to finish and are then cancelled. Exit codes: 0 done,
// 1 failure, 2 usage.
#include "appserver/ZAppServer.h"
#include "appserver/red/ServidorRed.h"
#include "appserver/red/UsuariosServidor.h"
#include "platform/Exceptions.h"
#include "platform/TraduccionesQt.h"
#include "suite/data/Configuration.h"
#include "suite/data/WallClock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <termios.h>
#include <unistd.h>

namespace {

// Parses the command line, finds the configuration and then either stores one user or serves until
// a stop signal. AgregarUsuario and Servir return the exit code and let platform exceptions rise
// to main, which prints them on stderr and ends with ExitFallo. Servir depends on its order:
// signals are blocked first, the server starts next, and a watcher thread then waits for the
// signal and calls Detener while the main thread sits in Esperar.
constexpr int ExitFallo = 1;
constexpr int ExitUso = 2;

void Imprimir(FILE* f, const QString& texto)
{
    std::fputs((texto + QLatin1Char('\n')).toLocal8Bit().constData(), f);
    // Flushed at once because stdout is fully buffered when it goes to a pipe or a file, and the
    // server may run long after a message.
    std::fflush(f);
}

// A password from the terminal without echo, or a line of stdin when it is not a terminal.
QString LeerPassword(const QString& pregunta)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios antes{};
    if (terminal) {
        // The prompt goes to stderr, so redirected stdout receives only the command's result.
        std::fputs(pregunta.toLocal8Bit().constData(), stderr);
        tcgetattr(STDIN_FILENO, &antes);
        // A copy with just ECHO cleared; antes keeps the terminal's full settings for the restore
        // below.
        termios sinEco = antes;
        sinEco.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sinEco);
    }
    std::string linea;
    std::getline(std::cin, linea);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        // The user's Enter was not echoed either, so the cursor is moved to the next line here.
        std::fputc('\n', stderr);
    }
    return QString::fromLocal8Bit(linea.c_str());
}

int AgregarUsuario(const TConfigServidorRed& c, const QString& usuario)
{
    if (c.ArchivoUsuarios.isEmpty()) {
        Imprimir(stderr, QStringLiteral("La sección [ServidorAplicacion] de %1 no nombra "
                                        "ArchivoUsuarios.")
                             .arg(c.ConfigPath));
        return ExitFallo;
    }
    const QString password = LeerPassword(QStringLiteral("Contraseña de %1: ").arg(usuario));
    // The confirmation is asked only at a terminal, where a typing slip would go unseen. Piped
    // input supplies a single line, and no second one is read.
    if (isatty(STDIN_FILENO) &&
        LeerPassword(QStringLiteral("Repita la contraseña: ")) != password) {
        Imprimir(stderr, QStringLiteral("Las contraseñas no coinciden; no se cambió nada."));
        return ExitFallo;
    }
    // An exception from here goes to main and skips the success message.
    TUsuariosServidor(c.ArchivoUsuarios).Agregar(usuario, password);
    Imprimir(stdout, QStringLiteral("Usuario %1 guardado en %2.").arg(usuario, c.ArchivoUsuarios));
    return 0;
}

int Servir(const TConfigServidorRed& c)
{
    // The stop signals go to one thread of ours, not to gRPC's threads, which start below.
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGTERM);
    sigaddset(&senales, SIGINT);
    // Threads inherit the mask of the thread that creates them, so this must come before Iniciar
    // and before vigia. sigwait also needs the signals blocked: otherwise their default action
    // would end the process without Detener.
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);

    ZAppServer::RegisterLocalProtocol();
    TServidorRed servidor(c);
    servidor.Iniciar();
    // Cuts at the last colon, so an IPv6 address keeps its own: "[::1]:5000" gives "[::1]". The
    // port shown is the one the running server reports, which is why this message follows Iniciar.
    const QString host = c.Direccion.left(c.Direccion.lastIndexOf(QLatin1Char(':')));
    Imprimir(stderr, QStringLiteral("zelmor-appserver %1: escuchando en %2:%3 (%4)")
                         .arg(QStringLiteral(ZELMOR_VERSION), host)
                         .arg(servidor.Puerto())
                         .arg(c.TextoPlano ? QStringLiteral("sin TLS") : QStringLiteral("TLS")));
    std::thread vigia([&] {
        int senal = 0;
        // Sleeps until one of the two signals arrives and takes it. Because this is an ordinary
        // thread and not a signal handler, it may print, allocate and call the server.
        sigwait(&senales, &senal);
        Imprimir(stderr, QStringLiteral("zelmor-appserver: deteniéndose (señal %1)").arg(senal));
        servidor.Detener();
    });
    servidor.Esperar();
    // The watcher uses servidor and senales by reference, so it must have ended before this
    // function returns and destroys them.
    vigia.join();
    Imprimir(stderr, QStringLiteral("zelmor-appserver: detenido"));
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    WallClock::FijarZonaLocal();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELMOR_VERSION));
    InstalarTraduccionesQt();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Servidor de aplicaciones de Zelmor en red: sirve los conjuntos de datos y los métodos "
        "del servidor a las estaciones cuya sesión usa el protocolo TCP.\n"
        "Su configuración es la sección [ServidorAplicacion] de zelmor.ini: Direccion "
        "(HOST:PUERTO), Certificado y Clave (PEM), ArchivoUsuarios, MaxMensaje, MaxPorUsuario, "
        "MaxTotal, SegundosSentencia, SegundosInactividad, MilisegundosFallo, TextoPlano (solo "
        "en una dirección local)."));
    parser.addOption(OpcionAyuda());
    parser.addVersionOption();
    const QCommandLineOption config(QStringList{QStringLiteral("c"), QStringLiteral("config")},
                                    QStringLiteral("El archivo zelmor.ini (si no, el orden de "
                                                   "búsqueda de siempre)."),
                                    QStringLiteral("ARCHIVO"));
    const QCommandLineOption agregar(QStringLiteral("agregar-usuario"),
                                     QStringLiteral("Guarda un usuario y su contraseña (leída "
                                                    "sin eco, o de la entrada) en el archivo "
                                                    "de usuarios y termina."),
                                     QStringLiteral("USUARIO"));
    parser.addOption(config);
    parser.addOption(agregar);
    // parse() only reports, whereas process() would end the program itself with code 1 on a bad
    // option; usage errors here must give 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        Imprimir(stderr, parser.errorText() +
                             QStringLiteral("\nVea zelmor-appserver --help."));
        return ExitUso;
    }
    // Help and version are answered before the configuration is looked for, so they work on a
    // machine without a zelmor.ini.
    if (parser.isSet(QStringLiteral("help"))) {
        Imprimir(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        Imprimir(stdout, QStringLiteral("zelmor-appserver " ZELMOR_VERSION));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        Imprimir(stderr, QStringLiteral("Argumento inesperado: %1\nVea zelmor-appserver --help.")
                             .arg(parser.positionalArguments().first()));
        return ExitUso;
    }
    try {
        const QString path = TConfiguration::Locate(parser.value(config));
        // Thrown inside the try, so a missing file is reported and ends like any other failure.
        if (path.isEmpty())
            throw EInOutError(QStringLiteral("No se encontró zelmor.ini (busque con --config)."));
        const TConfigServidorRed c = TConfigServidorRed::Leer(path);
        // Adding a user also needs the configuration, since that is what names the users file.
        if (parser.isSet(agregar))
            return AgregarUsuario(c, parser.value(agregar));
        return Servir(c);
    } catch (const Exception& e) {
        Imprimir(stderr, QStringLiteral("zelmor-appserver: ") + e.Message());
        return ExitFallo;
    }
}
