// SPDX-License-Identifier: Apache-2.0
// SQLite statements on the raw handle: rows are copied straight from sqlite3's UTF-8 buffers into
// the record set, which is what keeps opening a large query close to the sqlite3 shell's speed.
#include "Interrupcion.h"
#include "StatementRunner.h"
#include "WallClock.h"
#include "platform/Exceptions.h"
#include "platform/Descriptores.h"
#include "platform/Paralelo.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

namespace {

// Fewer free descriptors than a statement with a sorter on helper threads may need at once.
constexpr long PocosDescriptores = 16;

// SQLite calls this every few hundred virtual-machine steps; a non-zero answer ends the
// statement with SQLITE_INTERRUPT, so a long sort stops within milliseconds of a Ctrl-C.
int AlProgresar(void*)
{
    // Runs on the thread that is stepping the statement; Finish turns the resulting
    // SQLITE_INTERRUPT into EAbort.
    return Interrupcion::Solicitada() ? 1 : 0;
}

// A lock another process holds is waited for as long as Qt's own timeout (5 s), in short naps
// that look at the stop between them: a stop then ends the wait, not only the statement after.
int AlEsperarBloqueo(void*, int intentos)
{
    constexpr int PasoMs = 10;
    constexpr int EsperaMs = 5000;
    if (Interrupcion::Solicitada() || intentos * PasoMs >= EsperaMs) return 0;
    sqlite3_sleep(PasoMs);
    return 1;
}

// SQL CHR(n): returns the character for one UTF-16 code unit, and NULL for NULL. Only the low 16
// bits count, so 65 and 65601 (65536 + 65) both give "A".
void ChrFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = QString(QChar(char16_t(sqlite3_value_int(argv[0]) & 0xFFFF))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before utf8 is destroyed on return.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Takes the place of SQLite's built-in UPPER on this connection, which by default folds ASCII
// letters only; QString also folds letters such as "ñ" to "Ñ".
void UpperFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text must be fetched before its byte count: this call may convert the value to UTF-8,
    // and the count then refers to the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray utf8 = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toUpper().toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Chooses a field type from the column's declared type by testing substrings in order, so the
// order of the tests matters. The size comes back through the last argument, 0 when there is none.
TFieldType TypeOfDeclared(const char* declared, int storage, int& size)
{
    size = 0;
    // Expressions such as COUNT(*) have no declared type, so the storage class of the first row's
    // value decides. A NULL there, or a result without rows, gives ftString.
    if (!declared) {
        switch (storage) {
        case SQLITE_INTEGER: return ftInteger;
        case SQLITE_FLOAT: return ftFloat;
        default: return ftString;
        }
    }
    const QString d = QString::fromLatin1(declared).toUpper();
    const qsizetype open = d.indexOf(QLatin1Char('('));
    // Takes the number before any comma: "DECIMAL(10,2)" gives 10 and "VARCHAR(30)" gives 30. Text
    // that is not a number gives 0.
    if (open > 0)
        size = d.mid(open + 1).section(QLatin1Char(','), 0, 0).remove(QLatin1Char(')')).trimmed().toInt();
    // SMALLINT and BIGINT also contain "INT", so they must be tested before the general integer
    // case.
    if (d.startsWith(QLatin1String("SMALLINT"))) return ftSmallint;
    if (d.startsWith(QLatin1String("BIGINT"))) return ftLargeint;
    if (d.contains(QLatin1String("INT"))) return ftInteger;
    // Tests the prefix, so "CHAR(5)" is fixed while "VARCHAR(5)" goes on to the ftString test
    // below.
    if (d.startsWith(QLatin1String("CHAR")) || d.startsWith(QLatin1String("NCHAR")))
        return ftFixedChar;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT"))
        || d.contains(QLatin1String("CLOB")))
        return ftString;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME"))) return ftDateTime;
    if (d.contains(QLatin1String("BOOL"))) return ftBoolean;
    if (d.contains(QLatin1String("BLOB"))) return ftBlob;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA"))
        || d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("NUM"))
        || d.contains(QLatin1String("DEC")))
        return ftFloat;
    return ftString;
}

class SqliteRunner final : public IStatementRunner {
public:
    explicit SqliteRunner(sqlite3* db) : db_(db)
    {
        sqlite3_create_function_v2(db_, "CHR", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   ChrFunction, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db_, "UPPER", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   UpperFunction, nullptr, nullptr, nullptr);
        // The sort behind a large GROUP BY is the floor of the main job; SQLite's sorter may
        // use helper threads (a year sorts in about 60% of the time with four).
        const int threads = HilosDisponibles(4);
        sqlite3_exec(db_, QByteArray("PRAGMA threads = " + QByteArray::number(threads)).constData(),
                     nullptr, nullptr, nullptr);
        // Each sorter thread takes up to the page cache's size in memory; 1 MB keeps a month's
        // run small at no measurable cost (the system's file cache serves the pages).
        sqlite3_exec(db_, "PRAGMA cache_size = -1000", nullptr, nullptr, nullptr);
        sqlite3_progress_handler(db_, 1000, AlProgresar, nullptr);
        sqlite3_busy_handler(db_, AlEsperarBloqueo, nullptr);
    }
    ~SqliteRunner() override { Reset(); }

    TRecordSet Query(const QString& sql, const TBindValues& binds) override
    {
        TRecordSet rs;
        Leer(Prepared(sql, binds), std::numeric_limits<int>::max(),
             [&](TRecordSet&& bloque) { rs = std::move(bloque); });
        return rs;
    }

    TRecordSet QueryReadOnly(const QString& sql, const TBindValues& binds) override
    {
        TRecordSet rs;
        Leer(SoloLectura(sql, binds), std::numeric_limits<int>::max(),
             [&](TRecordSet&& bloque) { rs = std::move(bloque); });
        return rs;
    }

    void QueryReadOnlyEnBloques(const QString& sql, const TBindValues& binds, int filasPorBloque,
                                const TSumideroBloques& sumidero) override
    {
        Leer(SoloLectura(sql, binds), filasPorBloque, sumidero);
    }

    int Execute(const QString& sql, const TBindValues& binds) override
    {
        sqlite3_stmt* stmt = Prepared(sql, binds);
        const TSoltar soltar{this, stmt};
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        Finish(stmt, rc);
        return sqlite3_changes(db_);
    }

    void Reset() override
    {
        // as_const keeps the loop from detaching the shared hash. Pointers handed out by Prepared
        // are invalid after this.
        for (sqlite3_stmt* stmt : std::as_const(cache_))
            sqlite3_finalize(stmt);
        cache_.clear();
    }

private:
    static constexpr qsizetype TextoGrande = 1 << 20;

    // Once a statement is done, the large texts bound to it go, and so do its bindings.
    struct TSoltar {
        SqliteRunner* runner;
        sqlite3_stmt* stmt;
        ~TSoltar()
        {
            if (runner->enlazados_.empty()) return;
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            runner->enlazados_.clear();
        }
    };

    void BindText(sqlite3_stmt* stmt, int pos, const QByteArray& text)
    {
        int rc;
        if (text.size() < TextoGrande) {
            rc = sqlite3_bind_text(stmt, pos, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            // A large text (a run's history) is not copied once more: it stays here until the
            // statement is done with it.
            rc = sqlite3_bind_text(stmt, pos, text.constData(), int(text.size()), SQLITE_STATIC);
            enlazados_.push_back(text);
        }
        if (rc != SQLITE_OK)
            Fail();
    }

    // The statement prepared and bound, once SQLite holds that it changes no data.
    sqlite3_stmt* SoloLectura(const QString& sql, const TBindValues& binds)
    {
        sqlite3_stmt* stmt = Prepared(sql, binds);
        if (!sqlite3_stmt_readonly(stmt))
            throw EDatabaseError(QStringLiteral("only a statement that changes no data is allowed"));
        return stmt;
    }

    // The rows of a prepared statement, in blocks with the columns the first row shows; the
    // statement is reset whatever the sink raises.
    void Leer(sqlite3_stmt* stmt, int filasPorBloque, const TSumideroBloques& sumidero)
    {
        const TSoltar soltar{this, stmt};
        int rc = sqlite3_step(stmt);
        TRecordSet modelo;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            int size = 0;
            const int storage = rc == SQLITE_ROW ? sqlite3_column_type(stmt, c) : SQLITE_NULL;
            const TFieldType type = TypeOfDeclared(sqlite3_column_decltype(stmt, c), storage, size);
            modelo.AddColumn({QString::fromUtf8(sqlite3_column_name(stmt, c)), type, size});
        }
        try {
            TRecordSet rs = modelo;
            bool entregado = false;
            for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
                for (int c = 0; c < columns; ++c)
                    AppendValue(rs, stmt, c);
                rs.EndRow();
                if (rs.RowCount() >= filasPorBloque) {
                    sumidero(std::move(rs));
                    entregado = true;
                    rs = modelo;
                    rs.Reserve(filasPorBloque);
                }
            }
            Finish(stmt, rc);
            if (rs.RowCount() > 0 || !entregado) sumidero(std::move(rs));
        } catch (...) {
            sqlite3_reset(stmt);
            throw;
        }
    }

    [[noreturn]] void Fail() const
    {
        throw EDatabaseError(Message());
    }

    // SQLite's text, and what is short where a file could not be opened with few descriptors
    // left: SQLite's own text does not say, and by now the files of the failed statement are
    // closed and the system's code is gone (SQLite tries other folders for a temporary file).
    QString Message() const
    {
        QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        const int code = sqlite3_errcode(db_) & 0xff;   // the primary code of an extended one
        if (code != SQLITE_CANTOPEN && code != SQLITE_IOERR &&
            !message.startsWith(QLatin1String("unable to open")))   // ATTACH's
            return message;
        const std::optional<TDescriptores> d = Descriptores();
        if (d && d->Libres() < PocosDescriptores)
            message += QStringLiteral(" (quedan %1 de %2 descriptores de archivo del proceso: "
                                      "el límite, ulimit -n, es bajo)")
                           .arg(d->Libres())
                           .arg(d->Limite);
        return message;
    }

    sqlite3_stmt* Prepared(const QString& sql, const TBindValues& binds)
    {
        sqlite3_stmt* stmt = cache_.value(sql);
        if (!stmt) {
            if (cache_.size() >= MaxPreparedStatements)
                Reset();
            const QByteArray utf8 = sql.toUtf8();
            const char* tail = nullptr;
            if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK)
                Fail();
            if (!stmt)
                throw EDatabaseError(QStringLiteral("The statement is empty"));
            // SQLite would run the first statement and drop the rest without a word.
            if (!OnlyBlanksAndComments(tail, utf8.constData() + utf8.size())) {
                sqlite3_finalize(stmt);
                throw EDatabaseError(QStringLiteral("only one statement is allowed; the text "
                                                    "holds another after the first"));
            }
            cache_.insert(sql, stmt);
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (sqlite3_bind_parameter_count(stmt) != binds.size())
            throw EDatabaseError(QStringLiteral("The statement takes %1 parameters, %2 given")
                                     .arg(sqlite3_bind_parameter_count(stmt)).arg(binds.size()));
        for (int i = 0; i < binds.size(); ++i)
            Bind(stmt, i + 1, binds[i]);
        return stmt;
    }

    // What SQLite itself finds after a statement: nothing to prepare (blanks, comments,
    // semicolons) or something more, which includes a text it cannot read.
    bool OnlyBlanksAndComments(const char* from, const char* end) const
    {
        while (from && from < end) {
            sqlite3_stmt* next = nullptr;
            const char* rest = nullptr;
            const int rc = sqlite3_prepare_v2(db_, from, int(end - from), &next, &rest);
            if (next) sqlite3_finalize(next);
            if (rc != SQLITE_OK || next) return false;
            if (rest == from) return true;
            from = rest;
        }
        return true;
    }

    void Bind(sqlite3_stmt* stmt, int pos, const TBindValue& b)
    {
        if (!b.Utf8.isNull()) {
            BindText(stmt, pos, b.Utf8);
            return;
        }
        const Variant& v = b.Value;
        int rc = SQLITE_OK;
        const TStorageKind kind = b.DataType == ftUnknown
            ? (v.kind() == Variant::Kind::Date ? TStorageKind::DateTime
               : v.isString() ? TStorageKind::Text
               : v.isFloat() ? TStorageKind::Float
               : TStorageKind::Integer)
            : StorageKindOf(b.DataType);
        if (v.isNull() || v.isEmpty()) {
            rc = sqlite3_bind_null(stmt, pos);
        } else if (kind == TStorageKind::DateTime) {
            const QByteArray text = WallClock::Format(v.toDateTime()).toUtf8();
            rc = sqlite3_bind_text(stmt, pos, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else if (kind == TStorageKind::Text) {
            BindText(stmt, pos, v.toString().toUtf8());
            return;
        } else if (kind == TStorageKind::Float) {
            rc = sqlite3_bind_double(stmt, pos, v.toDouble());
        } else if (kind == TStorageKind::Boolean) {
            rc = sqlite3_bind_int(stmt, pos, v.toBool() ? 1 : 0);
        } else {
            rc = sqlite3_bind_int64(stmt, pos, v.toInt64());
        }
        if (rc != SQLITE_OK)
            Fail();
    }

    static void AppendValue(TRecordSet& rs, sqlite3_stmt* stmt, int c)
    {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL: rs.AppendNull(c); break;
        case SQLITE_INTEGER: rs.AppendInteger(c, sqlite3_column_int64(stmt, c)); break;
        case SQLITE_FLOAT: rs.AppendFloat(c, sqlite3_column_double(stmt, c)); break;
        case SQLITE_BLOB: {   // kept byte for byte
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, c));
            rs.AppendUtf8(c, bytes, sqlite3_column_bytes(stmt, c));
            break;
        }
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            rs.AppendStoredText(c, text, sqlite3_column_bytes(stmt, c));
        }
        }
    }

    void Finish(sqlite3_stmt* stmt, int rc)
    {
        const QString message = rc == SQLITE_DONE ? QString() : Message();
        sqlite3_reset(stmt);
        if (rc == SQLITE_INTERRUPT || ((rc & 0xff) == SQLITE_BUSY && Interrupcion::Solicitada()))
            throw EAbort(Interrupcion::SMsgInterrumpida);
        if (rc != SQLITE_DONE)
            throw EDatabaseError(message);
    }

    sqlite3* db_;
    QHash<QString, sqlite3_stmt*> cache_;
    std::vector<QByteArray> enlazados_;   // large texts bound with SQLITE_STATIC
};

}  // namespace

void PrepararSqlite()
{
    static std::once_flag once;
    // Refused (harmlessly) when SQLite is already in use.
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

std::unique_ptr<IStatementRunner> MakeSqliteRunner(const QSqlDatabase& db)
{
    // Qt returns the native handle in a QVariant whose data is the sqlite3 pointer itself. The
    // type name must be checked first, because the cast below reads that data as a sqlite3*
    // without any check. The handle stays Qt's property.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw EDatabaseError(QStringLiteral("The SQLite driver gives no database handle"));
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    if (!raw)
        throw EDatabaseError(QStringLiteral("The SQLite database is not open"));
    return std::make_unique<SqliteRunner>(raw);
}
