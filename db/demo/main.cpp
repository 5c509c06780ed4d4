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
#include <optional>
#include <unistd.h>

namespace {

struct TOpcionesComando {
    TOpcionesDemo Demo;
    QString StAlias;    // empty: the SQLite file of --output
    QString StConfig;
};

// Options of the command line, or nothing after printing the reason.
std::optional<TOpcionesComando> LeerOpciones(const QCoreApplication& pAplicacion)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Crea la base de datos SQLite de demostración: empresas 340 y 341, conceptos, centros "
        "de costo, tipos de nómina, procesos y los movimientos contables de nómina de un año. "
        "Con --alias escribe los mismos datos en la base PostgreSQL de un alias de zelmor.ini."));
    const QCommandLineOption ayuda = OpcionAyuda();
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
    parser.addOptions({ayuda, salida, movimientos, anio, semilla, desconocidos, forzar, alias, config});
    if (!parser.parse(pAplicacion.arguments())) {
        std::fprintf(stderr, "zelmor-demo-db: %s\n", qPrintable(parser.errorText()));
        return std::nullopt;
    }
    if (parser.isSet(ayuda))
        parser.showHelp(0);   // exits
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "zelmor-demo-db: argumento no esperado: %s\n",
                     qPrintable(parser.positionalArguments().constFirst()));
        return std::nullopt;
    }

    TOpcionesDemo opciones;
    bool ok[4] = {};
    opciones.InMovimientos = parser.value(movimientos).toLongLong(&ok[0]);
    opciones.InAnio = parser.value(anio).toInt(&ok[1]);
    opciones.InSemilla = parser.value(semilla).toULongLong(&ok[2]);
    opciones.InDesconocidos = parser.value(desconocidos).toLongLong(&ok[3]);
    ok[3] = ok[3] && opciones.InDesconocidos >= 0;
    const char* nombres[4] = {"--movements", "--year", "--seed", "--unknown-type"};
    for (int i = 0; i < 4; ++i) {
        if (!ok[i]) {
            std::fprintf(stderr, "zelmor-demo-db: %s espera un número entero.\n", nombres[i]);
            return std::nullopt;
        }
    }
    opciones.StSalida = parser.value(salida);
    opciones.BoForzar = parser.isSet(forzar);
    TOpcionesComando comando{opciones, parser.value(alias), parser.value(config)};
    if (parser.isSet(alias) && (parser.isSet(salida) || parser.isSet(forzar))) {
        std::fprintf(stderr, "zelmor-demo-db: --alias no se usa con --output ni --force.\n");
        return std::nullopt;
    }
    if (parser.isSet(alias) && comando.StAlias.isEmpty()) {
        std::fprintf(stderr, "zelmor-demo-db: --alias espera el nombre de un alias.\n");
        return std::nullopt;
    }
    return comando;
}

// Rows done per table: on a terminal one line rewritten as the table fills, else a line per
// table when it is complete.
void AvisarCarga(const QString& pStTabla, std::int64_t pInHechas, std::int64_t pInTotal)
{
    static const bool terminal = isatty(STDERR_FILENO);
    if (terminal)
        std::fprintf(stderr, "\rzelmor-demo-db: %s: %lld de %lld filas", qPrintable(pStTabla),
                     static_cast<long long>(pInHechas), static_cast<long long>(pInTotal));
    if (pInHechas == pInTotal)
        std::fprintf(stderr, terminal ? "\n" : "zelmor-demo-db: %s: %lld filas\n",
                     qPrintable(pStTabla), static_cast<long long>(pInTotal));
}

// The demo built in a private temporary folder, then written into the alias's database.
TResumenDemo GenerarEnAlias(TOpcionesComando& pComando)
{
    QElapsedTimer reloj;
    reloj.start();
    const TConfiguration configuracion = TConfiguration::LoadDefault(pComando.StConfig);
    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        throw EGeneradorDemo("No se pudo crear una carpeta temporal: " + carpeta.errorString().toStdString());
    pComando.Demo.StSalida = carpeta.filePath(QStringLiteral("demo.sqlite"));
    TResumenDemo resumen = TGeneradorDemo(pComando.Demo).Generar();
    CargarDemoEnAlias(pComando.Demo.StSalida, configuracion, pComando.StAlias,
                      qEnvironmentVariable("ZELMOR_PASSWORD"), AvisarCarga);
    pComando.Demo.StSalida = QStringLiteral("alias %1").arg(pComando.StAlias);
    resumen.ExSegundos = static_cast<double>(reloj.elapsed()) / 1000.0;
    return resumen;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication aplicacion(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelmor-demo-db"));
    InstalarTraduccionesQt();   // the parser's own texts ("Uso:", "Opciones:") in Spanish
    std::optional<TOpcionesComando> comando = LeerOpciones(aplicacion);
    if (!comando)
        return 2;
    try {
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
