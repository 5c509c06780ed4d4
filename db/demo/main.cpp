// SPDX-License-Identifier: Apache-2.0
// zelmor-demo-db: writes the demo SQLite database, or the same rows into the PostgreSQL
// database of an alias (--alias). Exit status 0 on success, 1 when the database cannot be
// written, 2 for wrong options.
#include "demo/AliasDemo.h"
#include "demo/GeneradorDemo.h"
#include "platform/Exceptions.h"
#include "platform/TraduccionesQt.h"
#include "suite/data/Configuration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

// Command-line front end of the demo generator. LeerOpciones turns the arguments into these
// options, or prints a usage error and returns nothing, which main maps to exit status 2. With an
// empty StAlias the generator writes straight to the chosen file; otherwise GenerarEnAlias builds
// a temporary SQLite file and loads it into the alias's database. The final summary goes to
// standard output, while progress and errors go to standard error.
struct TOpcionesComando {
    TOpcionesDemo Demo;
    QString StAlias;    // empty: the SQLite file of --output
    QString StConfig;
};

const QString Programa = QStringLiteral("zelmor-demo-db");

// A usage error, in the programs' one style, and its exit code.
std::optional<TOpcionesComando> Uso(const QString& error)
{
    std::fprintf(stderr, "%s\n", qPrintable(MensajeDeUso(Programa, error)));
    return std::nullopt;
}

// Help and version on standard output; exits 0, or 1 when they did not arrive.
[[noreturn]] void Mostrar(const QString& texto)
{
    // Exits right here, so LeerOpciones never continues past a call to this function.
    if (EscribirCompleto(stdout, texto))
        std::exit(0);
    std::fprintf(stderr, "zelmor-demo-db: No se pudo escribir en la salida estándar.\n");
    std::exit(1);
}

// Options of the command line, or nothing after printing the reason.
std::optional<TOpcionesComando> LeerOpciones(const QCoreApplication& pAplicacion)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(EnvolverTexto(QStringLiteral(
        "Crea la base de datos SQLite de demostración: empresas 340 y 341, conceptos, centros "
        "de costo, tipos de nómina, procesos y los movimientos contables de nómina de un año. "
        "Con --alias escribe los mismos datos en la base PostgreSQL de un alias de zelmor.ini.")));
    const QCommandLineOption ayuda = OpcionAyuda();
    const QCommandLineOption version = OpcionVersion();
    const QCommandLineOption salida(QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Archivo de la base de datos (por omisión zelmor-demo.sqlite)."),
        QStringLiteral("ruta"), QStringLiteral("zelmor-demo.sqlite"));
    const QCommandLineOption movimientos(QStringLiteral("movements"),
        QStringLiteral("Cantidad de movimientos de NM_NCMOV (por omisión 100000)."),
        QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption anio(QStringLiteral("year"),
        QStringLiteral("Año de las fechas de proceso (por omisión 2026)."),
        QStringLiteral("año"), QStringLiteral("2026"));
    const QCommandLineOption semilla(QStringLiteral("seed"),
        QStringLiteral("Semilla: la misma semilla da los mismos datos (por omisión 1)."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption desconocidos(QStringLiteral("unknown-type"),
        QStringLiteral("Movimientos adicionales de la empresa 340 con un tipo de documento "
                       "desconocido, que la interfaz omite y reporta (por omisión 0)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption forzar(QStringLiteral("force"),
        QStringLiteral("Reemplaza el archivo si ya existe."));
    const QCommandLineOption alias(QStringList{QStringLiteral("a"), QStringLiteral("alias")},
        QStringLiteral("Alias de PostgreSQL de zelmor.ini: crea el esquema si falta y escribe los "
                       "datos en una sola transacción; la base no debe tener datos."),
        QStringLiteral("alias"));
    const QCommandLineOption config(QStringLiteral("config"),
        QStringLiteral("Archivo zelmor.ini del alias (por omisión el que buscan los programas)."),
        QStringLiteral("archivo"));
    parser.addOptions({ayuda, version, salida, movimientos, anio, semilla, desconocidos, forzar, alias, config});
    // parse only reports failure and leaves the message and exit status to this program, whereas
    // QCommandLineParser's process would print and exit by itself.
    if (!parser.parse(pAplicacion.arguments()))
        return Uso(parser.errorText());
    // Help and version come before the checks on values, so "--help --year abc" still shows the
    // help. An unknown option has already been rejected by parse.
    if (parser.isSet(ayuda))
        Mostrar(parser.helpText());
    if (parser.isSet(version))
        Mostrar(QStringLiteral("zelmor-demo-db %1").arg(QStringLiteral(ZELMOR_VERSION)));
    if (!parser.positionalArguments().isEmpty())
        return Uso(QStringLiteral("argumento no esperado: %1").arg(parser.positionalArguments().constFirst()));

    TOpcionesDemo opciones;
    // One flag per numeric option, in the same order as nombres and esperado below; a new option
    // must be added to all of them.
    bool ok[4] = {};
    // The conversions accept only a complete number: "12x" clears its flag instead of being read
    // as 12.
    opciones.InMovimientos = parser.value(movimientos).toLongLong(&ok[0]);
    opciones.InAnio = parser.value(anio).toInt(&ok[1]);
    opciones.InSemilla = parser.value(semilla).toULongLong(&ok[2]);
    opciones.InDesconocidos = parser.value(desconocidos).toLongLong(&ok[3]);
    // Counts are never negative: the generator would refuse them as a failure (exit 1).
    ok[0] = ok[0] && opciones.InMovimientos >= 0;
    ok[3] = ok[3] && opciones.InDesconocidos >= 0;
    const char* nombres[4] = {"--movements", "--year", "--seed", "--unknown-type"};
    const char* esperado[4] = {"un número entero no negativo", "un número entero", "un número entero",
                               "un número entero no negativo"};
    // Stops at the first bad value, so if both --movements and --year are wrong only --movements
    // is named.
    for (int i = 0; i < 4; ++i)
        if (!ok[i])
            return Uso(QStringLiteral("%1 espera %2.").arg(QLatin1String(nombres[i]), QString::fromUtf8(esperado[i])));
    opciones.StSalida = parser.value(salida);
    opciones.BoForzar = parser.isSet(forzar);
    TOpcionesComando comando{opciones, parser.value(alias), parser.value(config)};
    // Tests isSet rather than the value because --output has a default, which makes its value
    // non-empty even when the user did not give it.
    if (parser.isSet(alias) && (parser.isSet(salida) || parser.isSet(forzar)))
        return Uso(QStringLiteral("--alias no se usa con --output ni --force."));
    // An empty alias is how main recognises file output, so accepting one here would silently
    // write a local file instead of loading a database.
    if (parser.isSet(alias) && comando.StAlias.isEmpty())
        return Uso(QStringLiteral("--alias espera el nombre de un alias."));
    return comando;
}

// Rows done per table: on a terminal one line rewritten as the table fills, else a line per
// table when it is complete.
void AvisarCarga(const QString& pStTabla, std::int64_t pInHechas, std::int64_t pInTotal)
{
    // Checked once, on the first call, and for standard error because that is where the progress
    // goes.
    static const bool terminal = isatty(STDERR_FILENO);
    if (terminal)
        std::fprintf(stderr, "\rzelmor-demo-db: %s: %lld de %lld filas", qPrintable(pStTabla),
                     static_cast<long long>(pInHechas), static_cast<long long>(pInTotal));
    // On a terminal the counts are already on the line, so only the line break is needed and
    // printf ignores the extra arguments. Elsewhere this is the table's only output.
    if (pInHechas == pInTotal)
        std::fprintf(stderr, terminal ? "\n" : "zelmor-demo-db: %s: %lld filas\n",
                     qPrintable(pStTabla), static_cast<long long>(pInTotal));
}

// The demo built in a private temporary folder, then written into the alias's database.
TResumenDemo GenerarEnAlias(TOpcionesComando& pComando)
{
    QElapsedTimer reloj;
    reloj.start();
    // Loaded before anything is generated, so a configuration problem surfaces without first
    // building the whole database.
    const TConfiguration configuracion = TConfiguration::LoadDefault(pComando.StConfig);
    // The folder and its contents are deleted when this object goes out of scope, also when an
    // exception passes through, so it must live until the load below has finished.
    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        throw EGeneradorDemo("No se pudo crear una carpeta temporal: " + carpeta.errorString().toStdString());
    // Replaces the default output path, so the generator writes inside the temporary folder.
    pComando.Demo.StSalida = carpeta.filePath(QStringLiteral("demo.sqlite"));
    TResumenDemo resumen = TGeneradorDemo(pComando.Demo).Generar();
    // The password is read from the environment, which keeps it out of the command line.
    CargarDemoEnAlias(pComando.Demo.StSalida, configuracion, pComando.StAlias,
                      qEnvironmentVariable("ZELMOR_PASSWORD"), AvisarCarga);
    // main prints the summary from these same options, so the path of the temporary file, about to
    // vanish, gives way to the alias name. This is why pComando is taken by non-constant
    // reference.
    pComando.Demo.StSalida = QStringLiteral("alias %1").arg(pComando.StAlias);
    // Overwrites the generator's own time with the total, including configuration and load; 2500
    // milliseconds become 2.5.
    resumen.ExSegundos = static_cast<double>(reloj.elapsed()) / 1000.0;
    return resumen;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before LeerOpciones, which takes the arguments from it.
    QCoreApplication aplicacion(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelmor-demo-db"));
    // Has to run before LeerOpciones, because the parser builds its help and error texts there.
    InstalarTraduccionesQt();   // the parser's own texts ("Uso:", "Opciones:") in Spanish
    std::optional<TOpcionesComando> comando = LeerOpciones(aplicacion);
    if (!comando)
        return 2;
    try {
        // The options were already validated, so a failure from here on means the database could
        // not be produced and ends with status 1, not 2.
        const TResumenDemo resumen = comando->StAlias.isEmpty() ? TGeneradorDemo(comando->Demo).Generar()
                                                                : GenerarEnAlias(*comando);
        std::printf("%s\n", qPrintable(LineaResumenDemo(comando->Demo, resumen)));
        return 0;
    } catch (const EGeneradorDemo& error) {
        std::fprintf(stderr, "zelmor-demo-db: %s\n", error.what());
        return 1;
    } catch (const Exception& error) {   // the configuration file or its alias
        std::fprintf(stderr, "zelmor-demo-db: %s\n", error.what());
        return 1;
    }
}
