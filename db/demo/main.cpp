// zelmor-demo-db: writes the demo SQLite database. Exit status 0 on success, 1 when the
// database cannot be written, 2 for wrong options.
#include "demo/GeneradorDemo.h"
#include "platform/TraduccionesQt.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

const QString Programa = QStringLiteral("zelmor-demo-db");

// A usage error, in the programs' one style, and its exit code.
std::optional<TOpcionesDemo> Uso(const QString& error)
{
    std::fprintf(stderr, "%s\n", qPrintable(MensajeDeUso(Programa, error)));
    return std::nullopt;
}

// Help and version on standard output; exits 0, or 1 when they did not arrive.
[[noreturn]] void Mostrar(const QString& texto)
{
    if (EscribirCompleto(stdout, texto))
        std::exit(0);
    std::fprintf(stderr, "zelmor-demo-db: No se pudo escribir en la salida estándar.\n");
    std::exit(1);
}

// Options of the command line, or nothing after printing the reason.
std::optional<TOpcionesDemo> LeerOpciones(const QCoreApplication& pAplicacion)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(EnvolverTexto(QStringLiteral(
        "Crea la base de datos SQLite de demostración: empresas 340 y 341, conceptos, centros "
        "de costo, tipos de nómina, procesos y los movimientos contables de nómina de un año.")));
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
    parser.addOptions({ayuda, version, salida, movimientos, anio, semilla, desconocidos, forzar});
    if (!parser.parse(pAplicacion.arguments()))
        return Uso(parser.errorText());
    if (parser.isSet(ayuda))
        Mostrar(parser.helpText());
    if (parser.isSet(version))
        Mostrar(QStringLiteral("zelmor-demo-db %1").arg(QStringLiteral(ZELMOR_VERSION)));
    if (!parser.positionalArguments().isEmpty())
        return Uso(QStringLiteral("argumento no esperado: %1").arg(parser.positionalArguments().constFirst()));

    TOpcionesDemo opciones;
    bool ok[4] = {};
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
    for (int i = 0; i < 4; ++i)
        if (!ok[i])
            return Uso(QStringLiteral("%1 espera %2.").arg(QLatin1String(nombres[i]), QString::fromUtf8(esperado[i])));
    opciones.StSalida = parser.value(salida);
    opciones.BoForzar = parser.isSet(forzar);
    return opciones;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication aplicacion(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelmor-demo-db"));
    InstalarTraduccionesQt();   // the parser's own texts ("Uso:", "Opciones:") in Spanish
    const std::optional<TOpcionesDemo> opciones = LeerOpciones(aplicacion);
    if (!opciones)
        return 2;
    try {
        const TResumenDemo resumen = TGeneradorDemo(*opciones).Generar();
        std::printf("%s\n", qPrintable(LineaResumenDemo(*opciones, resumen)));
        return 0;
    } catch (const EGeneradorDemo& error) {
        std::fprintf(stderr, "zelmor-demo-db: %s\n", error.what());
        return 1;
    }
}
