// zelmor-demo-db: writes the demo SQLite database. Exit status 0 on success, 1 when the
// database cannot be written, 2 for wrong options.
#include "demo/GeneradorDemo.h"
#include "platform/TraduccionesQt.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace {

// Options of the command line, or nothing after printing the reason.
std::optional<TOpcionesDemo> LeerOpciones(const QCoreApplication& pAplicacion)
{
    // Local to this function: the values are copied into the returned options before the parser
    // goes away.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Crea la base de datos SQLite de demostración: empresas 340 y 341, conceptos, centros "
        "de costo, tipos de nómina, procesos y los movimientos contables de nómina de un año."));
    const QCommandLineOption ayuda = OpcionAyuda();
    // A default given here is what value() returns when the option is absent, so defaults and
    // typed numbers go through the same conversion below.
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
    // An option declared above but left out of this list would be rejected by parse() as unknown.
    parser.addOptions({ayuda, salida, movimientos, anio, semilla, desconocidos, forzar});
    // parse() reports a bad option through its result, while process() would end the program
    // itself; this way main chooses the exit status, 2.
    if (!parser.parse(pAplicacion.arguments())) {
        std::fprintf(stderr, "zelmor-demo-db: %s\n", qPrintable(parser.errorText()));
        return std::nullopt;
    }
    // Tested before the positional arguments and the numbers, so help is shown even when those are
    // wrong.
    if (parser.isSet(ayuda))
        parser.showHelp(0);   // exits
    // A bare path is refused, not taken as the output file; that needs -o or --output.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "zelmor-demo-db: argumento no esperado: %s\n",
                     qPrintable(parser.positionalArguments().constFirst()));
        return std::nullopt;
    }

    TOpcionesDemo opciones;
    // One flag per numeric option, in the same order as nombres below; the loop pairs them by
    // index, so both arrays must change together.
    bool ok[4] = {};
    opciones.InMovimientos = parser.value(movimientos).toLongLong(&ok[0]);
    opciones.InAnio = parser.value(anio).toInt(&ok[1]);
    opciones.InSemilla = parser.value(semilla).toULongLong(&ok[2]);
    opciones.InDesconocidos = parser.value(desconocidos).toLongLong(&ok[3]);
    // A negative count converts without error, so it is turned into a failure here:
    // --unknown-type=-5 gets the same message as text that is not a number.
    ok[3] = ok[3] && opciones.InDesconocidos >= 0;
    const char* nombres[4] = {"--movements", "--year", "--seed", "--unknown-type"};
    // Stops at the first failing option, so only one is reported per run.
    for (int i = 0; i < 4; ++i) {
        if (!ok[i]) {
            std::fprintf(stderr, "zelmor-demo-db: %s espera un número entero.\n", nombres[i]);
            return std::nullopt;
        }
    }
    opciones.StSalida = parser.value(salida);
    opciones.BoForzar = parser.isSet(forzar);
    return opciones;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication aplicacion(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelmor-demo-db"));
    // Has to come before LeerOpciones, which prints the parser's error and help texts.
    InstalarTraduccionesQt();   // the parser's own texts ("Uso:", "Opciones:") in Spanish
    const std::optional<TOpcionesDemo> opciones = LeerOpciones(aplicacion);
    // LeerOpciones has already printed the reason.
    if (!opciones)
        return 2;
    try {
        // The summary is printed only once Generar returns, and errors go to stderr, so a script
        // can tell them apart.
        const TResumenDemo resumen = TGeneradorDemo(*opciones).Generar();
        std::printf("%s\n", qPrintable(LineaResumenDemo(*opciones, resumen)));
        return 0;
    } catch (const EGeneradorDemo& error) {
        std::fprintf(stderr, "zelmor-demo-db: %s\n", error.what());
        return 1;
    }
}
