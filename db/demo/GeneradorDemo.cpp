// SPDX-License-Identifier: Apache-2.0
#include "demo/GeneradorDemo.h"

#include "demo/AzarDemo.h"
#include "demo/MovimientosDemo.h"
#include "demo/SqliteDemo.h"
#include "demo/TablasDemo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// Validates the options, fills a scratch SQLite file and renames it onto the requested path.
// Generar drives the sequence: RevisarOpciones runs before anything is created, Llenar writes
// schema, reference rows and movements through one connection, and the rename comes only after
// that connection is closed. Failures detected here go through Fallar, and SQLite errors are
// turned into the same exception type, so callers get a Spanish message either way.
[[noreturn]] void Fallar(const QString& pStMensaje)
{
    throw EGeneradorDemo(pStMensaje.toStdString());
}

// The folder test comes before the existence test, so a directory is refused even with BoForzar. A
// negative InDesconocidos is accepted and acts as zero, because Llenar only looks for values above
// it.
void RevisarOpciones(const TOpcionesDemo& pOpciones)
{
    if (pOpciones.InAnio < kAnioMinimoDemo || pOpciones.InAnio > kAnioMaximoDemo)
        Fallar(QStringLiteral("El año debe estar entre %1 y %2.").arg(kAnioMinimoDemo).arg(kAnioMaximoDemo));
    if (pOpciones.InMovimientos < 0 || pOpciones.InMovimientos > kMovimientosMaximosDemo)
        Fallar(QStringLiteral("La cantidad de movimientos debe estar entre 0 y %1.")
                   .arg(kMovimientosMaximosDemo));
    if (pOpciones.StSalida.isEmpty())
        Fallar(QStringLiteral("Falta el archivo de salida."));
    const QFileInfo salida(pOpciones.StSalida);
    if (salida.isDir())
        Fallar(QStringLiteral("La salida es una carpeta: %1").arg(pOpciones.StSalida));
    if (salida.exists() && !pOpciones.BoForzar)
        Fallar(QStringLiteral("El archivo ya existe: %1 (use --force para reemplazarlo).")
                   .arg(pOpciones.StSalida));
    if (!salida.absoluteDir().exists())
        Fallar(QStringLiteral("La carpeta no existe: %1").arg(salida.absolutePath()));
}

void Llenar(const std::string& pStRuta, const TOpcionesDemo& pOpciones, TResumenDemo& pResumen)
{
    // With the journal off SQLite cannot roll back, so a file whose filling failed has to be
    // thrown away. The negative cache size counts KiB: 262144 of them are 256 MiB. These settings
    // precede BEGIN because synchronous cannot be changed inside a transaction.
    TConexionSqlite conexion(pStRuta);
    // The file is a scratch copy until renamed: no journal needed while it is built.
    conexion.Ejecutar("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                      "PRAGMA cache_size = -262144; PRAGMA temp_store = MEMORY;");
    conexion.Ejecutar(EsquemaSqliteDemo().toStdString());
    conexion.Ejecutar("BEGIN");
    // Only the movements receive the random source; the reference rows do not depend on the seed.
    TAzarDemo azar(pOpciones.InSemilla);
    InsertarReferenciasDemo(conexion, pOpciones.InAnio, pResumen);
    InsertarMovimientosDemo(conexion, azar, pOpciones.InAnio, pOpciones.InMovimientos);
    pResumen.InMovimientos = pOpciones.InMovimientos;
    if (pOpciones.InDesconocidos > 0) {
        // One list serves both INSERT and SELECT, keeping the columns aligned. RMT_MOVI is left
        // out so a copy does not carry its source's number, and TIP_CONT is replaced by X. The
        // ORDER BY makes the choice repeatable: candidates are movements of company 340 numbered
        // 7, 14, 21 and so on.
        const char* const columnas =
            "CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN, NAT_TRAN, COD_TREL, FEC_PROC, COD_CONC, "
            "COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, ACT_USUA, ACT_HORA, ACT_ESTA";
        conexion.Ejecutar(std::string("INSERT INTO NM_NCMOV (COD_EMPR, TIP_CONT, ") + columnas +
                          ") SELECT COD_EMPR, 'X', " + columnas +
                          " FROM NM_NCMOV WHERE COD_EMPR = 340 AND RMT_MOVI % 7 = 0"
                          " ORDER BY RMT_MOVI LIMIT " +
                          std::to_string(pOpciones.InDesconocidos));
        pResumen.InMovimientos += pOpciones.InDesconocidos;
    }
    conexion.Ejecutar("COMMIT");
    // The last commit syncs the whole file, so what is renamed into place is on disk.
    conexion.Ejecutar("PRAGMA synchronous = FULL; ANALYZE;");
    conexion.Cerrar();
}

} // namespace

// Reads the schema from the program's Qt resources. A missing one throws EGeneradorDemo, which
// passes through the SQLite handler in Generar unchanged.
QString EsquemaSqliteDemo()
{
    QFile esquema(QStringLiteral(":/db/schema-sqlite.sql"));
    if (!esquema.open(QIODevice::ReadOnly))
        Fallar(QStringLiteral("El esquema SQLite no está incluido en el programa."));
    return QString::fromUtf8(esquema.readAll());
}

TGeneradorDemo::TGeneradorDemo(TOpcionesDemo pOpciones) : FOpciones(std::move(pOpciones)) {}

TResumenDemo TGeneradorDemo::Generar()
{
    QElapsedTimer reloj;
    reloj.start();
    RevisarOpciones(FOpciones);
    const QFileInfo salida(FOpciones.StSalida);
    // Created in the target's own folder because rename() cannot move a file between file systems.
    QTemporaryFile temporal(salida.absolutePath() + QStringLiteral("/.zelmor-demo-XXXXXX.tmp"));
    if (!temporal.open())
        Fallar(QStringLiteral("No se pudo crear un archivo temporal en %1: %2")
                   .arg(salida.absolutePath(), temporal.errorString()));
    temporal.close();   // the name stays reserved; SQLite opens the empty file
    // A temporary file is private to its owner; the database is an ordinary file.
    temporal.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    TResumenDemo resumen;
    try {
        Llenar(QFile::encodeName(temporal.fileName()).toStdString(), FOpciones, resumen);
    } catch (const ESqliteDemo& error) {
        Fallar(QStringLiteral("Error de SQLite: %1").arg(QString::fromUtf8(error.what())));
    }
    if (salida.exists() && !FOpciones.BoForzar)   // appeared while the data was written
        Fallar(QStringLiteral("El archivo ya existe: %1 (use --force para reemplazarlo).")
                   .arg(FOpciones.StSalida));
    // rename() replaces the target in one step; QFile::rename would refuse an existing file.
    if (std::rename(QFile::encodeName(temporal.fileName()).constData(),
                    QFile::encodeName(salida.absoluteFilePath()).constData()) != 0)
        Fallar(QStringLiteral("No se pudo escribir %1.").arg(FOpciones.StSalida));
    // Until here the temporary object deletes its file on any exception. After the rename that
    // name no longer belongs to it, so the removal is switched off.
    temporal.setAutoRemove(false);
    resumen.ExSegundos = static_cast<double>(reloj.elapsed()) / 1000.0;
    return resumen;
}

QString LineaResumenDemo(const TOpcionesDemo& pOpciones, const TResumenDemo& pResumen)
{
    return QStringLiteral("zelmor-demo-db: %1: %2 movimientos del año %3 (semilla %4), %5 empresas, "
                          "%6 conceptos, %7 centros de costo, %8 tipos de nómina, %9 procesos, "
                          "en %10 s")
        .arg(pOpciones.StSalida)
        .arg(pResumen.InMovimientos)
        .arg(pOpciones.InAnio)
        .arg(pOpciones.InSemilla)
        .arg(pResumen.InEmpresas)
        .arg(pResumen.InConceptos)
        .arg(pResumen.InCentrosCosto)
        .arg(pResumen.InTiposNomina)
        .arg(pResumen.InProcesos)
        .arg(pResumen.ExSegundos, 0, 'f', 2);
}
