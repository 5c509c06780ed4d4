// SPDX-License-Identifier: Apache-2.0
// Database values into record sets: texts of the input stored in columns of the schema's
// declared types (SQLite applies each column's affinity and types every value on its own), read
// back through the direct connection's record set. Every value agrees with what SQLite holds, as
// read (the number, the text, the date of a wall-clock text); read as the column's declared type,
// also after the conversion a dataset's persistent field makes, a value that is no number or no
// date raises EConvertError naming its column and row, and nothing else.
#include "FuzzInput.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/FieldType.h"
#include "suite/data/WallClock.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>

namespace {

struct TColumna {
    const char* Nombre;
    const char* Declarada;
    TFieldType Tipo;
};
const TColumna Columnas[] = {{"COD_IPRO", "SMALLINT", ftSmallint},
                             {"RMT_LOGP", "INTEGER", ftInteger},
                             {"VAL_TRAN", "DOUBLE PRECISION", ftFloat},
                             {"NRO_DOCU", "VARCHAR(20)", ftString},
                             {"FEC_PROC", "TIMESTAMP", ftDateTime}};
constexpr int NColumnas = int(std::size(Columnas));

struct TBase {
    TDirectDatabase db;
    sqlite3* crudo = nullptr;

    explicit TBase(const QTemporaryDir& carpeta)
    {
        db.SetParams({QStringLiteral("DriverID=SQLite"),
                      QStringLiteral("DATABASE=") + carpeta.filePath(QStringLiteral("v.sqlite"))});
        QStringList columnas;
        for (const TColumna& c : Columnas)
            columnas << QStringLiteral("%1 %2").arg(QLatin1String(c.Nombre), QLatin1String(c.Declarada));
        db.ExecSQL(QStringLiteral("PRAGMA synchronous = OFF"));
        db.ExecSQL(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        db.ExecSQL(QStringLiteral("CREATE TABLE V (%1)").arg(columnas.join(QStringLiteral(", "))));
        const QVariant h = QSqlDatabase::database(db.QtConnectionName(), false).driver()->handle();
        crudo = *static_cast<sqlite3* const*>(h.constData());
    }
};

// The connection is never destroyed: it would outlive Qt Sql's own state at exit. Its folder
// goes at exit.
TBase& Base()
{
    static QTemporaryDir carpeta;
    static TBase* base = new TBase(carpeta);
    return *base;
}

bool NombraFilaYColumna(const EConvertError& e, int fila, int col)
{
    return e.Message().contains(QLatin1String(Columnas[col].Nombre)) &&
           e.Message().contains(QStringLiteral("fila %1").arg(fila + 1));
}

// Reads the value as the column's declared type: the value or the error naming row and column.
void LeerComoDeclarado(const TRecordSet& rs, int fila, int col, const QString& detalle)
{
    const auto comprobar = [&](auto leer) {
        try {
            leer();
        } catch (const EConvertError& e) {
            FUZZ_CHECK(NombraFilaYColumna(e, fila, col), detalle + QStringLiteral(" -> ") + e.Message());
        } catch (const std::exception& e) {
            ::fuzz::Fail("another exception than EConvertError", detalle + QString::fromUtf8(e.what()));
        }
    };
    switch (Columnas[col].Tipo) {
    case ftSmallint: case ftInteger: comprobar([&] { (void)rs.AsInteger(fila, col); }); break;
    case ftFloat: comprobar([&] { (void)rs.AsFloat(fila, col); }); break;
    case ftDateTime: comprobar([&] { (void)rs.AsDateTime(fila, col); }); break;
    default: (void)rs.AsString(fila, col);
    }
}

void Comprobar(const TRecordSet& rs, sqlite3_stmt* stmt, int fila, const QString& detalle)
{
    for (int col = 0; col < NColumnas; ++col) {
        const QString d = detalle + QStringLiteral(" [fila %1, %2]").arg(fila).arg(QLatin1String(Columnas[col].Nombre));
        switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_NULL:
            FUZZ_CHECK(rs.IsNull(fila, col), d);
            break;
        case SQLITE_INTEGER:
            FUZZ_CHECK(!rs.IsNull(fila, col), d);
            if (Columnas[col].Tipo == ftDateTime) break;   // a day number in a date column
            FUZZ_CHECK(rs.AsInteger(fila, col) == sqlite3_column_int64(stmt, col) ||
                           rs.AsFloat(fila, col) == double(sqlite3_column_int64(stmt, col)),
                       d);
            break;
        case SQLITE_FLOAT: {
            FUZZ_CHECK(!rs.IsNull(fila, col), d);
            if (Columnas[col].Tipo == ftDateTime) break;
            const double v = sqlite3_column_double(stmt, col);
            FUZZ_CHECK(rs.AsFloat(fila, col) == v || (std::isnan(v) && std::isnan(rs.AsFloat(fila, col))), d);
            break;
        }
        default: {
            const QString texto = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)), sqlite3_column_bytes(stmt, col));
            TDateTime fecha = 0;
            if (Columnas[col].Tipo == ftDateTime && WallClock::Parse(texto, fecha))
                FUZZ_CHECK(rs.AsDateTime(fila, col) == fecha, d);
            else
                FUZZ_CHECK(rs.AsString(fila, col) == texto, d);
        }
        }
        LeerComoDeclarado(rs, fila, col, d);
    }
}

void Probar(const QString& entrada)
{
    TBase& b = Base();
    b.db.ExecSQL(QStringLiteral("DELETE FROM V"));
    // One value per line, the columns in turn; at most a few rows.
    const QStringList valores = entrada.split(QLatin1Char('\n')).mid(0, 5 * NColumnas);
    for (int desde = 0; desde < valores.size(); desde += NColumnas) {
        TParams params;
        QStringList marcas;
        for (int col = 0; col < NColumnas; ++col) {
            const int i = desde + col;
            TParam& p = params.CreateParam(ftString, QStringLiteral("P%1").arg(col));
            if (i < valores.size() && valores[i] != QLatin1String("NULL"))
                p.SetAsString(valores[i]);
            else
                p.SetValue(Variant::Null());
            marcas << QStringLiteral(":P%1").arg(col);
        }
        b.db.ExecSQL(QStringLiteral("INSERT INTO V VALUES (%1)").arg(marcas.join(QStringLiteral(", "))), params);
    }
    const QString consulta = QStringLiteral("SELECT * FROM V ORDER BY rowid");
    TRecordSet rs;
    FUZZ_CHECK(!fuzz::Raises<Exception>([&] { rs = b.db.Query(consulta, TParams()); }, entrada), entrada);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(b.crudo, "SELECT * FROM V ORDER BY rowid", -1, &stmt, nullptr);
    int fila = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        FUZZ_CHECK(fila < rs.RowCount(), entrada);
        Comprobar(rs, stmt, fila, entrada);
        ++fila;
    }
    FUZZ_CHECK(fila == rs.RowCount(), entrada);
    // As a dataset's persistent field of the declared type converts it (TDataSet::BindFields:
    // only a column held in another kind).
    for (int col = 0; col < NColumnas; ++col) {
        if (StorageKindOf(rs.Column(col).DataType) != StorageKindOf(Columnas[col].Tipo))
            FUZZ_CHECK(!fuzz::Raises<Exception>([&] { rs.ConvertColumn(col, Columnas[col].Tipo); },
                                                entrada),
                       entrada);
        for (int r = 0; r < rs.RowCount(); ++r)
            LeerComoDeclarado(rs, r, col, entrada);
    }
    sqlite3_finalize(stmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ForEachText(data, size, Probar);
    return 0;
}
