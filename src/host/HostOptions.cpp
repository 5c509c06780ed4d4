// SPDX-License-Identifier: Apache-2.0
#include "host/HostOptions.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/SysUtils.h"
#include "platform/TraduccionesQt.h"
#include "suite/data/Configuration.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {

// Turns the command line into the host's settings and completes them from the configuration file.
// ParseHostOptions neither prints nor exits: it returns an error with exit code 2, a text to
// print, or the options, and stops at the first problem. It does not open the configuration;
// ResolveAlias does that afterwards on the parsed options, settling the alias and the file's path
// and setting the regional format. DefaultModulePath works apart from both, from the program's
// folder alone.
struct TOptionSet {
    QCommandLineOption protocol{{QStringLiteral("p"), QStringLiteral("protocol")},
                                QStringLiteral("Protocolo hacia el servidor de aplicaciones (LOCAL por omisión)."),
                                QStringLiteral("protocolo"), QStringLiteral("LOCAL")};
    QCommandLineOption alias{{QStringLiteral("a"), QStringLiteral("alias")},
                             QStringLiteral("Alias de conexión del archivo de configuración."),
                             QStringLiteral("alias")};
    QCommandLineOption server{{QStringLiteral("s"), QStringLiteral("server")},
                              QStringLiteral("Nombre del servidor que recibe el módulo."), QStringLiteral("servidor")};
    QCommandLineOption user{{QStringLiteral("u"), QStringLiteral("user")},
                            QStringLiteral("Código del usuario (por omisión, el nombre de inicio de sesión)."), QStringLiteral("usuario")};
    QCommandLineOption company{{QStringLiteral("c"), QStringLiteral("company")},
                               QStringLiteral("Código de la empresa, un entero decimal."), QStringLiteral("código"),
                               QStringLiteral("0")};
    QCommandLineOption params{{QStringLiteral("e"), QStringLiteral("params")},
                              QStringLiteral("Cadena de parámetros adicionales para el módulo."),
                              QStringLiteral("texto")};
    QCommandLineOption config{QStringLiteral("config"),
                              QStringLiteral("Archivo de configuración (por omisión: ZELMOR_CONFIG, ./zelmor.ini, ...)."),
                              QStringLiteral("archivo")};
    QCommandLineOption module{QStringLiteral("module"),
                              QStringLiteral("Archivo del módulo (por omisión, CNmIbrax.pmdl de la carpeta de librerías de Zelmor)."),
                              QStringLiteral("archivo")};
    QCommandLineOption width{QStringLiteral("width"),
                             QStringLiteral("Ancho inicial de la ventana del módulo, en píxeles."),
                             QStringLiteral("píxeles")};
    QCommandLineOption height{QStringLiteral("height"),
                              QStringLiteral("Alto inicial de la ventana del módulo, en píxeles."),
                              QStringLiteral("píxeles")};
    QCommandLineOption quitAfter{QStringLiteral("quit-after"),
                                 QStringLiteral("Termina esa cantidad de milisegundos después de mostrar la ventana."),
                                 QStringLiteral("ms")};
};

} // namespace

THostParse ParseHostOptions(const QStringList& arguments)
{
    THostParse result;
    TOptionSet o;
    QCommandLineParser parser;
    parser.setApplicationDescription(EnvolverTexto(QStringLiteral(
        "Anfitrión de Zelmor: carga un módulo de proceso con la sesión del usuario y muestra su "
        "ventana.\nLa contraseña se lee de ZELMOR_PASSWORD o se pide en un diálogo.\n"
        "Los importes y las fechas siguen [Zelmor] Regional de zelmor.ini; sin ella, la "
        "configuración regional del entorno, y es_CO cuando el entorno no nombra ninguna.")));
    // Help and version are only declared here. QCommandLineParser acts on its built-in version
    // option by itself in process(), not in parse(), so both are handled by hand further down.
    const QCommandLineOption help = OpcionAyuda();
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    // The help text lists the options in this order.
    parser.addOptions({o.protocol, o.alias, o.server, o.user, o.company, o.params, o.config,
                       o.module, o.width, o.height, o.quitAfter});
    // Unlike process(), parse() returns on a bad option instead of ending the program. It takes
    // the first element of `arguments` for the program's name and skips it.
    if (!parser.parse(arguments)) {
        result.Error = parser.errorText();
        result.ExitCode = 2;
        return result;
    }
    // Comes before the values are checked, so --help together with a wrong --company still shows
    // the help; an unknown option has already failed above. When both are given, help wins.
    if (parser.isSet(help) || parser.isSet(version)) {
        result.Output = parser.isSet(help) ? parser.helpText()
                                           : QStringLiteral("zelmor %1\n").arg(QStringLiteral(ZELMOR_VERSION));
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.Error = QStringLiteral("Argumento no esperado: %1").arg(parser.positionalArguments().first());
        result.ExitCode = 2;
        return result;
    }
    THostOptions options;
    options.Protocolo = parser.value(o.protocol);
    options.AliasCnx = parser.value(o.alias);
    options.Servidor = parser.value(o.server);
    // Tested with isSet, not by emptiness: a user given as empty text stays empty, and the
    // environment counts only when the option is absent.
    options.Usuario = parser.isSet(o.user) ? parser.value(o.user) : qEnvironmentVariable("USER");
    options.ParamsExtra = parser.value(o.params);
    options.ConfigPath = parser.value(o.config);
    // An option left out that has no default gives an empty text. That is kept as it is:
    // ResolveAlias takes an empty alias as a request for the first one in the file.
    options.ModulePath = parser.value(o.module);
    options.Ancho = parser.value(o.width);
    options.Alto = parser.value(o.height);
    int company = 0;
    // The default "0" passes through the same conversion, so leaving the option out gives company
    // 0.
    if (!TryStrToInt(parser.value(o.company), company)) {
        result.Error = QStringLiteral("El código de la empresa debe ser un entero decimal: '%1'")
                           .arg(parser.value(o.company));
        result.ExitCode = 2;
        return result;
    }
    options.Empresa = company;
    // When the option is absent the conversion is not reached and QuitAfterMs keeps its initial
    // value. Zero is accepted; --quit-after=-5 converts but is refused by the second test.
    if (parser.isSet(o.quitAfter) &&
        (!TryStrToInt(parser.value(o.quitAfter), options.QuitAfterMs) || options.QuitAfterMs < 0)) {
        result.Error = QStringLiteral("--quit-after espera milisegundos: '%1'").arg(parser.value(o.quitAfter));
        result.ExitCode = 2;
        return result;
    }
    // True when exactly one of the two is empty: --width 800 alone fails, while both or neither
    // pass. The sizes stay texts, and only their presence is compared here.
    if (options.Ancho.isEmpty() != options.Alto.isEmpty()) {
        result.Error = QStringLiteral("--width y --height van juntos");
        result.ExitCode = 2;
        return result;
    }
    // Reached only when every check has passed; the earlier returns leave Options as it was
    // created.
    result.Options = options;
    return result;
}

QString DefaultModulePath(const QString& applicationDir)
{
    // Installed, the module sits with the suite's private libraries; in the build tree, beside
    // them in lib/.
    const QDir bin(applicationDir);
    // The library folder is a macro joined to the literals at compile time, and the path is
    // relative to the program's folder. From /opt/x/bin with a library folder of lib/x, cleanPath
    // turns the ".." away and gives a path in /opt/x/lib/x.
    const QString installed = bin.filePath(QStringLiteral("../" ZELMOR_INSTALL_LIBDIR "/CNmIbrax.pmdl"));
    if (QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    // Returned without looking whether it exists, so a missing module shows up only when the path
    // is used.
    return bin.filePath(QStringLiteral("../lib/CNmIbrax.pmdl"));
}

// Returns an empty text on success and otherwise the message for the user; `options` is changed in
// place.
QString ResolveAlias(THostOptions& options)
{
    try {
        const TConfiguration config = TConfiguration::LoadDefault(options.ConfigPath);
        // An alias the user named is kept and must exist in the file; only an empty one is
        // replaced, by the first that AliasNames gives.
        if (options.AliasCnx.isEmpty()) {
            const QStringList names = config.AliasNames();
            if (names.isEmpty())
                return QStringLiteral("El archivo de configuración %1 no nombra ningún alias de conexión")
                    .arg(config.FilePath());
            options.AliasCnx = names.first();
        }
        if (!config.HasAlias(options.AliasCnx))
            return QStringLiteral("El archivo de configuración %1 no tiene el alias '%2'")
                .arg(config.FilePath(), options.AliasCnx);
        // The module resolves its server through the same file.
        options.ConfigPath = config.FilePath();
        options.Avisos = config.Avisos();
        // Set only after the alias is accepted, so an unknown alias leaves the regional format
        // alone. The file's own setting wins; LocaleDelEntorno is evaluated in either case, as
        // value_or takes a computed argument.
        FijarRegional(config.Regional().value_or(LocaleDelEntorno()));
        return {};
    } catch (const Exception& e) {
        // An Exception raised while loading becomes the returned message, so the caller has one
        // way of failing to handle for these; other exception types pass through.
        return e.Message();
    }
}
