// SPDX-License-Identifier: Apache-2.0
// The gate every provider runs a client's text through (TReadOnlyQuery::Gate), on SQLite,
// against SQLite's own verdict on the same text: what the gate runs is one statement that
// SQLite holds to read only, and the database is the same afterwards; a refusal is
// EDatabaseError and nothing else. Texts that would only make the engine work long (recursive
// queries) or allocate much are left out: the gate's promise is about writing.
#include "FuzzInput.h"
#include "appserver/ReadOnlyQuery.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

struct TBase {
    TDirectDatabase db;
    sqlite3* juez = nullptr;   // a connection of our own that only prepares, for the verdict

    explicit TBase(const QTemporaryDir& carpeta)
    {
        const QString archivo = carpeta.filePath(QStringLiteral("lectura.sqlite"));
        db.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("DATABASE=") + archivo});
        db.ExecSQL(QStringLiteral("CREATE TABLE T (N INTEGER, S TEXT)"));
        db.ExecSQL(QStringLiteral("INSERT INTO T VALUES (1, 'uno'), (2, 'dos'), (3, NULL)"));
        db.ExecSQL(QStringLiteral("CREATE VIEW V AS SELECT N FROM T"));
        const QVariant h = QSqlDatabase::database(db.QtConnectionName(), false).driver()->handle();
        sqlite3* propia = *static_cast<sqlite3* const*>(h.constData());
        sqlite3_limit(propia, SQLITE_LIMIT_LENGTH, 100000);
        sqlite3_open_v2(archivo.toUtf8().constData(), &juez, SQLITE_OPEN_READONLY, nullptr);
    }

    QString Estado()
    {
        const TRecordSet rs = db.Query(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM sqlite_master), (SELECT COUNT(*) FROM T), "
                           "(SELECT TOTAL(N) FROM T), (SELECT GROUP_CONCAT(S) FROM T), "
                           "(SELECT COUNT(*) FROM pragma_database_list)"),
            TParams());
        QStringList partes;
        for (int c = 0; c < rs.ColumnCount(); ++c) partes << rs.AsString(0, c);
        return partes.join(QLatin1Char('|'));
    }

    // SQLite's verdict: one statement that reads only, nothing but blanks and comments after it.
    bool UnaQueSoloLee(const QString& texto)
    {
        const QByteArray utf8 = texto.toUtf8();
        const char* fin = utf8.constData() + utf8.size();
        sqlite3_stmt* stmt = nullptr;
        const char* resto = nullptr;
        if (sqlite3_prepare_v2(juez, utf8.constData(), int(utf8.size()), &stmt, &resto) != SQLITE_OK
            || !stmt) {
            sqlite3_finalize(stmt);
            return false;
        }
        const bool lee = sqlite3_stmt_readonly(stmt) != 0;
        sqlite3_finalize(stmt);
        sqlite3_stmt* otra = nullptr;
        const bool sola = resto >= fin ||
                          (sqlite3_prepare_v2(juez, resto, int(fin - resto), &otra, nullptr) == SQLITE_OK
                           && !otra);
        sqlite3_finalize(otra);
        return lee && sola;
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

void Probar(const QString& texto)
{
    if (texto.size() > 2000 || texto.contains(QLatin1String("RECURSIVE"), Qt::CaseInsensitive))
        return;
    TBase& b = Base();
    static const QString antes = b.Estado();
    bool corrio = false;
    const bool rechazada = fuzz::Raises<EDatabaseError>(
        [&] {
            TReadOnlyQuery::Gate(b.db, texto, TParams());
            corrio = true;
        },
        texto);
    FUZZ_CHECK(b.Estado() == antes, texto);
    if (rechazada) return;
    FUZZ_CHECK(corrio, texto);
    FUZZ_CHECK(b.UnaQueSoloLee(TReadOnlyQuery::SingleQuery(texto)), texto);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ForEachText(data, size, Probar);
    return 0;
}
