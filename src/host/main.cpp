// SPDX-License-Identifier: Apache-2.0
// zelmor: the suite's host program. Reads the session from the options and the configuration
// file, the password from ZELMOR_PASSWORD or a dialog, loads the process module, embeds its
// window and unloads it on exit. Exit codes: 0 done, 2 usage, 3 configuration, 4 no password,
// 5 module not loadable, 6 the module's load failed, 7 no display to show the window on.
#include "appserver/ZAppServer.h"
#include "host/HostOptions.h"
#include "host/HostWindow.h"
#include "host/ModuleHost.h"
#include "host/PasswordPrompt.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Memoria.h"
#include "platform/TraduccionesQt.h"
#include "suite/data/WallClock.h"
#include "suite/session/Application.h"
#include "suite/ui/EventGuard.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/prctl.h>

namespace {

enum ExitCode {
    kConfiguration = 3, kPassword = 4, kModuleFile = 5, kModuleLoad = 6, kNoDisplay = 7
};

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
}

// Without a screen (offscreen, minimal) a message box would wait forever: messages go to stderr.
class TStderrMessageBox : public TRecordingMessageBox {
public:
    void Error(QWidget*, const QString& message) override { Print(stderr, message); }
    void Warning(QWidget*, const QString& message) override { Print(stderr, message); }
    void Information(QWidget*, const QString& message) override { Print(stdout, message); }
};

bool HasScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Nothing names a display or a platform: Qt would end the process before the options are read.
bool SinPantalla(int argc, char** argv)
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name))
            return false;
    return std::none_of(argv + 1, argv + argc, [](const char* arg) {
        if (std::strncmp(arg, "--", 2) == 0) ++arg;   // Qt takes its options with either dash
        return std::strcmp(arg, "-platform") == 0 || std::strcmp(arg, "-display") == 0;
    });
}

int Report(const QString& message, int code)
{
    if (HasScreen())
        Print(stderr, message);
    MessageBoxes().Error(nullptr, message);
    return code;
}

TModuleSession SessionOf(const THostOptions& o, const QString& password)
{
    TModuleSession s;
    s.HandleTareas = static_cast<int32_t>(QCoreApplication::applicationPid() & 0x7fffffff);
    s.Protocolo = o.Protocolo;
    s.AliasCnx = o.AliasCnx;
    s.Servidor = o.Servidor;
    s.Usuario = o.Usuario;
    s.Password = password;
    s.Empresa = QString::number(o.Empresa);
    s.ParamsExtra = o.ParamsExtra;
    s.VersionFecha = QStringLiteral(ZELMOR_VERSION ";") + QDate::currentDate().toString(Qt::ISODate);
    return s;
}

int Run(QApplication& app, THostOptions& options)
{
    if (options.Protocolo.compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0) {
        const QString problem = ResolveAlias(options);
        for (const QString& aviso : options.Avisos)
            Print(stderr, QStringLiteral("zelmor: aviso: ") + aviso);
        if (!problem.isEmpty())
            return Report(problem, kConfiguration);
        qputenv("ZELMOR_CONFIG", QFile::encodeName(options.ConfigPath));
        ZAppServer::RegisterLocalProtocol();
    }
    // A zelmor-appserver over the network (the session's server is HOST[:PORT]); the
    // workstation's configuration names the certificate it trusts.
    ZAppServer::RegisterTcpProtocolOnDemand();
    if (options.Protocolo.compare(QLatin1String("TCP"), Qt::CaseInsensitive) == 0 &&
        !options.ConfigPath.isEmpty())
        qputenv("ZELMOR_CONFIG", QFile::encodeName(options.ConfigPath));
    const std::optional<QString> password = ReadPassword(options.Usuario, HasScreen());
    if (!password)
        return Report(QStringLiteral("Sin contraseña: defina ZELMOR_PASSWORD o escríbala en el diálogo."),
                      kPassword);
    Application.SetTag(options.Empresa);

    TModuleHost module;
    if (options.ModulePath.isEmpty())
        options.ModulePath = DefaultModulePath(QCoreApplication::applicationDirPath());
    const QString problem = module.Open(options.ModulePath);
    if (!problem.isEmpty())
        return Report(problem, kModuleFile);

    int code = 0;
    {
        THostWindow window(module);
        QWidget* form = nullptr;
        try {
            form = module.Load(SessionOf(options, *password));
        } catch (const Exception& e) {
            module.Close();
            return Report(QStringLiteral("El módulo no pudo iniciar: %1").arg(e.Message()), kModuleLoad);
        } catch (const std::exception& e) {
            module.Close();
            return Report(QStringLiteral("El módulo no pudo iniciar: %1").arg(QString::fromLocal8Bit(e.what())),
                          kModuleLoad);
        }
        if (!options.Ancho.isEmpty())
            Guard(nullptr, [&] { module.Resize(options.Ancho, options.Alto); });
        window.Embed(form);
        window.show();
        if (options.QuitAfterMs >= 0)
            QTimer::singleShot(options.QuitAfterMs, &app, &QCoreApplication::quit);
        code = app.exec();
        module.Close();   // the module releases its window while the frame still exists
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // The password must not reach a core dump or another process of the user.
    prctl(PR_SET_DUMPABLE, 0);
    AjustarAsignador();
    WallClock::FijarZonaLocal();
    SilenciarAvisoRuntimeDir();
    FijarRegional(LocaleDelEntorno());   // the configuration may name another (ResolveAlias)
    // Without a display, --help and wrong options are still answered (on the offscreen
    // platform), and a run is refused with a message instead of Qt's abort.
    const bool sinPantalla = SinPantalla(argc, argv);
    if (sinPantalla)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zelmor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELMOR_VERSION));
    // The suite's windows are Spanish: Qt's own texts (dialog buttons, the file dialog) too.
    InstalarTraduccionesQt();
    if (!HasScreen())
        SetMessageBox(std::make_shared<TStderrMessageBox>());

    THostParse parse = ParseHostOptions(QCoreApplication::arguments());
    if (!parse.Output.isEmpty() && !EscribirCompleto(stdout, parse.Output)) {
        Print(stderr, QStringLiteral("zelmor: No se pudo escribir en la salida estándar."));
        return 1;
    }
    if (!parse.Error.isEmpty())
        Print(stderr, MensajeDeUso(QStringLiteral("zelmor"), parse.Error));
    if (!parse.Options)
        return parse.ExitCode;
    if (sinPantalla) {
        Print(stderr, QStringLiteral("zelmor muestra la ventana del módulo y no hay pantalla: "
                                     "DISPLAY y WAYLAND_DISPLAY no tienen valor. Sin pantalla, el "
                                     "archivo de la interfaz se escribe con zelmor-interfaz."));
        return kNoDisplay;
    }
    const int code = Run(app, *parse.Options);
    SetMessageBox(nullptr);
    return code;
}
