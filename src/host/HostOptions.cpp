#include "host/HostOptions.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "suite/data/Configuration.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

struct TOptionSet {
    QCommandLineOption protocol{{QStringLiteral("p"), QStringLiteral("protocol")},
                                QStringLiteral("Protocol to the application server (default LOCAL)."),
                                QStringLiteral("protocol"), QStringLiteral("LOCAL")};
    QCommandLineOption alias{{QStringLiteral("a"), QStringLiteral("alias")},
                             QStringLiteral("Connection alias of the configuration file."),
                             QStringLiteral("alias")};
    QCommandLineOption server{{QStringLiteral("s"), QStringLiteral("server")},
                              QStringLiteral("Server name handed to the module."), QStringLiteral("server")};
    QCommandLineOption user{{QStringLiteral("u"), QStringLiteral("user")},
                            QStringLiteral("User code (default: the login name)."), QStringLiteral("user")};
    QCommandLineOption company{{QStringLiteral("c"), QStringLiteral("company")},
                               QStringLiteral("Company code, a decimal integer."), QStringLiteral("code"),
                               QStringLiteral("0")};
    QCommandLineOption params{{QStringLiteral("e"), QStringLiteral("params")},
                              QStringLiteral("Extra-parameter string handed to the module."),
                              QStringLiteral("text")};
    QCommandLineOption config{QStringLiteral("config"),
                              QStringLiteral("Configuration file (default: ZELMOR_CONFIG, ./zelmor.ini, ...)."),
                              QStringLiteral("file")};
    QCommandLineOption module{QStringLiteral("module"),
                              QStringLiteral("Module file (default: lib/CNmIbrax.pmdl beside bin/)."),
                              QStringLiteral("file")};
    QCommandLineOption width{QStringLiteral("width"),
                             QStringLiteral("Initial form width, passed to the module as text."),
                             QStringLiteral("pixels")};
    QCommandLineOption height{QStringLiteral("height"),
                              QStringLiteral("Initial form height, passed to the module as text."),
                              QStringLiteral("pixels")};
    QCommandLineOption quitAfter{QStringLiteral("quit-after"),
                                 QStringLiteral("Quit this many milliseconds after the window shows."),
                                 QStringLiteral("ms")};
};

} // namespace

THostParse ParseHostOptions(const QStringList& arguments)
{
    THostParse result;
    TOptionSet o;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Zelmor host: loads a process module with the user's session and shows its window.\n"
        "The password is read from ZELMOR_PASSWORD or asked for in a dialog."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOptions({o.protocol, o.alias, o.server, o.user, o.company, o.params, o.config,
                       o.module, o.width, o.height, o.quitAfter});
    if (!parser.parse(arguments)) {
        result.Error = parser.errorText() + QStringLiteral("\n\n") + parser.helpText();
        result.ExitCode = 2;
        return result;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        result.Output = parser.isSet(help) ? parser.helpText()
                                           : QStringLiteral("zelmor %1\n").arg(QStringLiteral(ZELMOR_VERSION));
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.Error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        result.ExitCode = 2;
        return result;
    }
    THostOptions options;
    options.Protocolo = parser.value(o.protocol);
    options.AliasCnx = parser.value(o.alias);
    options.Servidor = parser.value(o.server);
    options.Usuario = parser.isSet(o.user) ? parser.value(o.user) : qEnvironmentVariable("USER");
    options.ParamsExtra = parser.value(o.params);
    options.ConfigPath = parser.value(o.config);
    options.ModulePath = parser.value(o.module);
    options.Ancho = parser.value(o.width);
    options.Alto = parser.value(o.height);
    int company = 0;
    if (!TryStrToInt(parser.value(o.company), company)) {
        result.Error = QStringLiteral("The company code must be a decimal integer: '%1'")
                           .arg(parser.value(o.company));
        result.ExitCode = 2;
        return result;
    }
    options.Empresa = company;
    if (parser.isSet(o.quitAfter) &&
        (!TryStrToInt(parser.value(o.quitAfter), options.QuitAfterMs) || options.QuitAfterMs < 0)) {
        result.Error = QStringLiteral("--quit-after needs milliseconds: '%1'").arg(parser.value(o.quitAfter));
        result.ExitCode = 2;
        return result;
    }
    if (options.Ancho.isEmpty() != options.Alto.isEmpty()) {
        result.Error = QStringLiteral("--width and --height go together");
        result.ExitCode = 2;
        return result;
    }
    result.Options = options;
    return result;
}

QString DefaultModulePath(const QString& applicationDir)
{
    return QDir(applicationDir).filePath(QStringLiteral("../lib/CNmIbrax.pmdl"));
}

QString ResolveAlias(THostOptions& options)
{
    try {
        const TConfiguration config = TConfiguration::LoadDefault(options.ConfigPath);
        if (options.AliasCnx.isEmpty()) {
            const QStringList names = config.AliasNames();
            if (names.isEmpty())
                return QStringLiteral("The configuration file %1 names no connection alias")
                    .arg(config.FilePath());
            options.AliasCnx = names.first();
        }
        if (!config.HasAlias(options.AliasCnx))
            return QStringLiteral("The configuration file %1 has no alias '%2'")
                .arg(config.FilePath(), options.AliasCnx);
        // The module resolves its server through the same file.
        options.ConfigPath = config.FilePath();
        return {};
    } catch (const Exception& e) {
        return e.Message();
    }
}
