// SPDX-License-Identifier: Apache-2.0
#include "LecturaSqlite.h"

#include <QCryptographicHash>
#include <QFile>

#include <sqlite3.h>

const std::vector<QString> kTablasEsquema = {
    "GN_EMPRE", "NM_CONCE", "NM_NCIPR", "GN_CCOST", "NM_TNOMI", "NM_NCMOV", "GN_PROGR",
    "GN_DLOGE", "GN_LOGPR", "GN_RGPRO", "GN_DLOGF", "GN_CORMT", "gn_paise", "gn_divip",
    "NM_HINTE"};

TLecturaSqlite::TLecturaSqlite(const QString& pStRuta)
{
    // The create flag means that a missing file is made, empty, instead of being reported as an
    // error.
    if (sqlite3_open_v2(pStRuta.toUtf8().constData(), &FDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails, and the message has to be
        // read from it before it is closed. The null left afterwards makes Abierta false and the
        // destructor's close a no-op.
        FStError = QString::fromUtf8(sqlite3_errmsg(FDb));
        sqlite3_close(FDb);
        FDb = nullptr;
    }
}

TLecturaSqlite::~TLecturaSqlite()
{
    sqlite3_close(FDb);
}

bool TLecturaSqlite::Ejecutar(const QString& pStSql)
{
    char* error = nullptr;
    if (sqlite3_exec(FDb, pStSql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    // The message was allocated by SQLite, so it is copied first and then released with
    // sqlite3_free.
    FStError = QString::fromUtf8(error);
    sqlite3_free(error);
    return false;
}

bool TLecturaSqlite::Preparar(const QString& pStSql)
{
    sqlite3_stmt* stmt = nullptr;
    const bool ok = sqlite3_prepare_v2(FDb, pStSql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK;
    if (!ok)
        FStError = QString::fromUtf8(sqlite3_errmsg(FDb));
    // Finalizing a null statement does nothing, so the failed case needs no branch of its own.
    sqlite3_finalize(stmt);
    return ok;
}

std::vector<std::vector<QVariant>> TLecturaSqlite::Filas(const QString& pStSql)
{
    std::vector<std::vector<QVariant>> filas;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(FDb, pStSql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        FStError = QString::fromUtf8(sqlite3_errmsg(FDb));
        return filas;
    }
    const int columnas = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<QVariant> fila;
        for (int c = 0; c < columnas; ++c) {
            // The switch goes by the type of each stored value, not of the column, because SQLite
            // lets the rows of one column differ.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: fila.emplace_back(qlonglong(sqlite3_column_int64(stmt, c))); break;
            case SQLITE_FLOAT: fila.emplace_back(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT:
                fila.emplace_back(QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                    sqlite3_column_bytes(stmt, c)));
                break;
            case SQLITE_BLOB:
                fila.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                             sqlite3_column_bytes(stmt, c)));
                break;
            // A null becomes an invalid QVariant but keeps its place, so positions still match the
            // columns.
            default: fila.emplace_back(); break;
            }
        }
        filas.push_back(std::move(fila));
    }
    sqlite3_finalize(stmt);
    return filas;
}

// Runs the whole query and keeps the first value. The optional is empty when the query failed or
// gave no rows; a null in the database gives a filled optional with a null variant inside.
std::optional<QVariant> TLecturaSqlite::Escalar(const QString& pStSql)
{
    const auto filas = Filas(pStSql);
    if (filas.empty() || filas.front().empty())
        return std::nullopt;
    return filas.front().front();
}

std::vector<QString> TLecturaSqlite::Columnas(const QString& pStTabla)
{
    std::vector<QString> columnas;
    // Field 1 of table_info is the column's name. An unknown table gives no rows, and so an empty
    // list.
    for (const auto& fila : Filas("PRAGMA table_info(" + pStTabla + ")"))
        columnas.push_back(fila.at(1).toString());
    return columnas;
}

QByteArray TLecturaSqlite::Checksum()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& tabla : kTablasEsquema) {
        hash.addData(tabla.toUtf8());
        // Every table has a key; rowid order is insertion order, which the seed fixes too.
        for (const auto& fila : Filas("SELECT * FROM " + tabla + " ORDER BY rowid")) {
            for (const QVariant& valor : fila) {
                // The type goes in before the value so that the integer 1 and the text '1' give
                // different checksums.
                hash.addData(QByteArray::number(valor.typeId()));
                // Blobs are hashed as raw bytes, since a detour through text could change those
                // that are not valid UTF-8.
                hash.addData(valor.typeId() == QMetaType::QByteArray ? valor.toByteArray()
                                                                       : valor.toString().toUtf8());
                // Marks where a value ends; without it one ending in digits could run into the
                // type number of the next.
                hash.addData(QByteArrayView("\x1f"));
            }
        }
    }
    return hash.result().toHex();
}

// The source folder is fixed at build time, so the working directory does not matter. A file that
// cannot be opened gives an empty string and no error.
QString LeerFuente(const QString& pStRelativa)
{
    QFile archivo(QStringLiteral(ZELMOR_SOURCE_DIR "/") + pStRelativa);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(archivo.readAll());
}
