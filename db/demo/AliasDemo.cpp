// SPDX-License-Identifier: Apache-2.0
#include "demo/AliasDemo.h"

#include "demo/GeneradorDemo.h"
#include "platform/Exceptions.h"
#include "suite/data/Configuration.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectTransaction.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

[[noreturn]] void Fallar(const QString& pStMensaje)
{
    throw EGeneradorDemo(pStMensaje.toStdString());
}

// The same bound as the cached queries' multi-row inserts: a few hundred values a statement.
constexpr int kValoresPorSentencia = 900;
// Limits how many rows of a table are held in memory at once.
constexpr int kFilasPorLectura = 5000;

// The count is taken when the tables are listed; it later serves as the total in progress notices
// and in the result.
struct TTablaDemo {
    QString StNombre;
    std::int64_t InFilas = 0;
};

// Reads the first cell of the first row; no row and a NULL both give 0.
std::int64_t Entero(TDirectDatabase& pDb, const QString& pStSql)
{
    const TRecordSet filas = pDb.Query(pStSql, {});
    return filas.RowCount() == 0 || filas.IsNull(0, 0) ? 0 : filas.AsInteger(0, 0);
}

// The demo's tables that hold rows, in the order the generator filled them.
std::vector<TTablaDemo> TablasConFilas(TDirectDatabase& pOrigen)
{
    // In LIKE an underscore matches any character, so it is escaped to exclude just the names that
    // begin with "sqlite_", SQLite's own tables.
    const TRecordSet nombres = pOrigen.Query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY rowid"), {});
    std::vector<TTablaDemo> tablas;
    for (int i = 0; i < nombres.RowCount(); ++i) {
        TTablaDemo tabla{nombres.AsString(i, 0)};
        tabla.InFilas = Entero(pOrigen, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla.StNombre));
        // An empty table is left out here, so it is neither checked for rows in the destination
        // nor copied.
        if (tabla.InFilas > 0)
            tablas.push_back(tabla);
    }
    return tablas;
}

// The presence of nm_ncmov stands for the whole schema: if it exists, no statement runs.
// to_regclass gives NULL for an unknown table instead of an error, which would abort the
// transaction already open.
void CrearEsquemaSiFalta(TDirectDatabase& pDestino, TCargaDemo& pCarga)
{
    const TRecordSet existe = pDestino.Query(QStringLiteral("SELECT to_regclass('nm_ncmov') IS NULL"), {});
    if (!existe.AsBoolean(0, 0))
        return;
    for (const QString& sentencia : SentenciasEsquemaPostgresDemo())
        pDestino.ExecSQL(sentencia);
    pCarga.BoEsquemaCreado = true;
}

// The rows [from the first after pInDesde) of one read, bound by position; BLOB values go as
// hexadecimal text that the statement decodes, as the data layer binds no bytes.
void Insertar(TDirectDatabase& pDestino, const QString& pStTabla, const TRecordSet& pFilas,
              int pInPrimera, int pInCuantas)
{
    QStringList columnas;
    QStringList marcas;
    // Starts at 1 because column 0 is the rowid that Copiar adds for its paging.
    for (int c = 1; c < pFilas.ColumnCount(); ++c) {
        columnas << pFilas.Column(c).Name;
        marcas << (pFilas.Column(c).DataType == ftBlob ? QStringLiteral("decode(?, 'hex')")
                                                       : QStringLiteral("?"));
    }
    // For two plain columns and a BLOB this gives (?, ?, decode(?, 'hex')), repeated once for each
    // row.
    const QString tupla = QLatin1Char('(') + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList tuplas;
    TParams valores;
    // Values are added row by row and, within a row, in column order, exactly as the markers
    // appear in the statement. The same names recur in every row, so only the position tells the
    // values apart.
    for (int r = pInPrimera; r < pInPrimera + pInCuantas; ++r) {
        tuplas << tupla;
        for (int c = 1; c < pFilas.ColumnCount(); ++c) {
            const TColumnInfo& columna = pFilas.Column(c);
            // The parameter receives its type before its value, so a NULL is typed as well.
            TParam& valor = valores.CreateParam(columna.DataType == ftBlob ? ftString : columna.DataType,
                                                columna.Name);
            if (pFilas.IsNull(r, c))
                valor.Clear();
            else if (columna.DataType == ftBlob)
                valor.SetAsString(QString::fromLatin1(pFilas.AsBytes(r, c).toHex()));
            else
                valor.SetValue(pFilas.AsVariant(r, c));
        }
    }
    // The columns are named, so the destination may hold them in another order. pInCuantas must be
    // at least 1, or VALUES would have nothing after it.
    pDestino.ExecSQLByPosition(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                   .arg(pStTabla, columnas.join(QStringLiteral(", ")),
                                        tuplas.join(QStringLiteral(", "))),
                               valores);
}

// Copies one table in pages, each starting after the last rowid read rather than at an offset, so
// gaps in the numbering do no harm and later pages need not skip over earlier rows.
void Copiar(TDirectDatabase& pOrigen, TDirectDatabase& pDestino, const TTablaDemo& pTabla,
            const TAvisoCargaDemo& pAviso)
{
    std::int64_t hechas = 0;
    // Starting at 0 with "rowid > 0" takes in the rows numbered from 1.
    std::int64_t ultima = 0;   // rowid of the last row read
    for (;;) {
        // The first column is the rowid, which orders the reads and is not copied.
        const TRecordSet filas = pOrigen.Query(
            QStringLiteral("SELECT rowid AS zelmor_fila, * FROM %1 WHERE rowid > %2 ORDER BY rowid LIMIT %3")
                .arg(pTabla.StNombre).arg(ultima).arg(kFilasPorLectura), {});
        // An empty read ends the loop: 12000 rows take reads of 5000, 5000 and 2000, then one that
        // finds nothing.
        if (filas.RowCount() == 0)
            break;
        // With 13 data columns, 900 / 13 gives 69 rows, or 897 values, a statement; a read of 5000
        // rows then takes 72 full statements and one of 32 rows. The outer max keeps one row a
        // statement for a table with more than 900 columns.
        const int porSentencia = std::max(1, kValoresPorSentencia / std::max(1, filas.ColumnCount() - 1));
        for (int r = 0; r < filas.RowCount(); r += porSentencia)
            Insertar(pDestino, pTabla.StNombre, filas, r, std::min(porSentencia, filas.RowCount() - r));
        // The last row has the highest rowid because the read is ordered by it; without that order
        // rows could be skipped or copied twice.
        ultima = filas.AsInteger(filas.RowCount() - 1, 0);
        hechas += filas.RowCount();
        // The notice is optional and comes once per read, not per statement, while the transaction
        // is still open.
        if (pAviso)
            pAviso(pTabla.StNombre, hechas, pTabla.InFilas);
    }
}

// Identity columns continue after the highest copied number, so the next row the suite writes
// (an error-log entry, a movement) does not collide with a demo row.
void AjustarContadores(TDirectDatabase& pDestino)
{
    // Looks at every identity column of the current schema, including those of tables that
    // received no demo rows.
    const TRecordSet identidades = pDestino.Query(QStringLiteral(
        "SELECT table_name, column_name FROM information_schema.columns "
        "WHERE table_schema = current_schema() AND is_identity = 'YES'"), {});
    for (int i = 0; i < identidades.RowCount(); ++i) {
        const QString tabla = identidades.AsString(i, 0);
        const QString columna = identidades.AsString(i, 1);
        // If the highest copied number is 4200, the next one drawn is 4201. In an empty table MAX
        // is NULL, and setval with a NULL argument leaves the sequence as it was.
        pDestino.Query(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), MAX(%2)) FROM %1")
                           .arg(tabla, columna), {});
    }
}

} // namespace

// Returns the statements in file order, without comments, read from a resource built into the
// program.
QStringList SentenciasEsquemaPostgresDemo()
{
    QFile esquema(QStringLiteral(":/db/schema-postgresql.sql"));
    if (!esquema.open(QIODevice::ReadOnly))
        Fallar(QStringLiteral("El esquema PostgreSQL no está incluido en el programa."));
    // The schema file holds no text literals and no function bodies: comments end at the line's
    // end and every statement at its semicolon.
    QString texto = QString::fromUtf8(esquema.readAll());
    // Comments go before the text is split, since a semicolon inside one would cut a statement in
    // two.
    texto.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QStringList sentencias;
    for (const QString& parte : texto.split(QLatin1Char(';'))) {
        const QString sentencia = parte.trimmed();
        // Drops the blank remainder after the last semicolon, which is not a statement.
        if (!sentencia.isEmpty())
            sentencias << sentencia;
    }
    return sentencias;
}

// Fills the alias's database in one transaction: schema if needed, check that the tables are
// empty, copy, counters, commit. The counts are returned only after the commit; an Exception on
// the way is reported through Fallar instead.
TCargaDemo CargarDemoEnAlias(const QString& pStSqlite, const TConfiguration& pConfiguracion,
                             const QString& pStAlias, const QString& pStClave,
                             const TAvisoCargaDemo& pAviso)
{
    TCargaDemo carga;
    try {
        // Checked before connecting, so an alias of another engine is never opened.
        if (pConfiguracion.Alias(pStAlias).DriverID.compare(QLatin1String("PG"), Qt::CaseInsensitive) != 0)
            Fallar(QStringLiteral("El alias %1 no es de PostgreSQL (DriverID=PG): la base de "
                                  "demostración en SQLite se crea con --output.").arg(pStAlias));
        TDirectDatabase destino;
        pConfiguracion.ApplyAlias(pStAlias, destino, pStClave);
        TDirectDatabase origen;
        origen.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("DATABASE=") + pStSqlite});
        const std::vector<TTablaDemo> tablas = TablasConFilas(origen);

        // Opened before the schema is created, because PostgreSQL can undo table creation too.
        // Declared after both connections, so it is destroyed while they still exist.
        TDirectTransaction transaccion(destino);
        CrearEsquemaSiFalta(destino, carga);
        // All tables are checked before the first is copied, so a filled one is found before any
        // row is written.
        for (const TTablaDemo& tabla : tablas) {
            if (Entero(destino, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla.StNombre)) > 0)
                Fallar(QStringLiteral("La base del alias %1 ya tiene filas en %2: la demostración "
                                      "solo se escribe en una base vacía.").arg(pStAlias, tabla.StNombre));
        }
        for (const TTablaDemo& tabla : tablas) {
            Copiar(origen, destino, tabla, pAviso);
            carga.InFilas += tabla.InFilas;
            ++carga.InTablas;
        }
        // Must follow the copy, since the counters are set from the highest numbers now in the
        // tables.
        AjustarContadores(destino);
        transaccion.Commit();
    } catch (const Exception& error) {
        // Puts the alias in front of the original message, so the user sees which database the
        // error concerns.
        Fallar(QStringLiteral("Base del alias %1: %2").arg(pStAlias, error.Message()));
    }
    return carga;
}
