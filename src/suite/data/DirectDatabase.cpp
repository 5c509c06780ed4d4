// SPDX-License-Identifier: Apache-2.0
#include "DirectDatabase.h"

#include "DirectTransaction.h"
#include "SqlText.h"
#include "StatementRunner.h"
#include "platform/Exceptions.h"

#include <QAtomicInt>
#include <QHash>
#include <QSqlDatabase>
#include <QFile>
#include <QSqlError>
#include <QUrl>

#include <limits>
#include <mutex>

#include <sys/stat.h>

namespace {

// Shared by all instances, so a MapDriver call affects connections opened later anywhere. Keys are
// upper case because lookups convert the id first.
QHash<QString, QString>& DriverMap()
{
    static QHash<QString, QString> map{
        {QStringLiteral("SQLITE"), QStringLiteral("QSQLITE")},
        {QStringLiteral("PG"), QStringLiteral("QPSQL")},
        {QStringLiteral("MSSQL"), QStringLiteral("QODBC")},
        {QStringLiteral("ORA"), QStringLiteral("QOCI")},
    };
    return map;
}

// Qt Sql 6.4 notes the first use of its driver table in a plain flag and registers the table's
// clean-up then. Two threads opening their first connections together (the pieces of a split
// query) may both register it; the second run of that clean-up registers itself again on every
// run, and the application spins for ever while it exits. The first use is made by one thread
// while the others wait.
void UsarTablaDeControladores()
{
    static std::once_flag primeraVez;
    std::call_once(primeraVez, [] { (void)QSqlDatabase::drivers(); });
}

QString NextConnectionName()
{
    // The old value is returned, so the first name ends in 1. The atomic step keeps names distinct
    // when threads create instances together.
    static QAtomicInt counter;
    return QStringLiteral("zelmor-direct-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

}  // namespace

class TDirectDatabase::Impl {
public:
    QStringList params;
    QString connectionName = NextConnectionName();
    std::unique_ptr<IStatementRunner> runner;
    std::optional<TIdentidadArchivo> archivo;
    bool added = false;

    QString Value(const QString& key) const
    {
        // The equals sign belongs to the prefix, so PORT does not match an entry such as PORTAL=1.
        const QString prefix = key + QLatin1Char('=');
        for (const QString& entry : params)
            if (entry.startsWith(prefix, Qt::CaseInsensitive))
                return entry.mid(prefix.size());
        return {};
    }
};

TDirectDatabase::TDirectDatabase(QObject* owner) : QObject(owner), d_(std::make_unique<Impl>())
{
    // SetParams and ClearParams drop this default, so a list loaded that way has to name its own
    // DriverID.
    d_->params << QStringLiteral("DriverID=MSSQL");
}

TDirectDatabase::~TDirectDatabase()
{
    // The runner must let go of the connection before its entry is removed from Qt's registry.
    Close();
    if (d_->added)
        QSqlDatabase::removeDatabase(d_->connectionName);
}

QString TDirectDatabase::ParamValue(const QString& key) const
{
    return d_->Value(key);
}

void TDirectDatabase::SetParamValue(const QString& key, const QString& value)
{
    const QString prefix = key + QLatin1Char('=');
    // Removing earlier entries first keeps one line for each key: port=1 followed by PORT=2 leaves
    // only PORT=2.
    d_->params.removeIf([&](const QString& e) { return e.startsWith(prefix, Qt::CaseInsensitive); });
    d_->params << prefix + value;
}

void TDirectDatabase::SetParams(const QStringList& entries)
{
    ClearParams();
    for (const QString& entry : entries) {
        // Only the first equals sign splits: DATABASE=a=b gives eq 8 and the value a=b. Entries
        // with no sign, or starting with it, are skipped.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0)
            SetParamValue(entry.left(eq).trimmed(), entry.mid(eq + 1));
    }
}

QStringList TDirectDatabase::Params() const
{
    return d_->params;
}

void TDirectDatabase::ClearParams()
{
    d_->params.clear();
}

void TDirectDatabase::MapDriver(const QString& driverId, const QString& qtDriverName)
{
    DriverMap().insert(driverId.toUpper(), qtDriverName);
}

QString TDirectDatabase::QtDriverFor(const QString& driverId)
{
    return DriverMap().value(driverId.toUpper());
}

QString TDirectDatabase::QtConnectionName() const
{
    return d_->connectionName;
}

bool TDirectDatabase::Connected() const
{
    return d_->runner != nullptr;
}

std::optional<TIdentidadArchivo> TDirectDatabase::ArchivoAbierto() const
{
    return Connected() ? d_->archivo : std::nullopt;
}

namespace {

// A server that accepts the connection and never answers would otherwise hold the run for ever:
// the connection gives up after the timeout, and keepalives notice a peer that went away while a
// statement runs. SSLMODE is libpq's (the configuration checks its value); prefer when unset.
QString PgConnectOptions(const QString& timeout, const QString& sslMode)
{
    // Qt splits the options at ";": a value may not add options of its own.
    if (sslMode.contains(QLatin1Char(';')) || sslMode.contains(QLatin1Char('=')))
        throw EDatabaseError(QStringLiteral("SSLMODE no válido: %1").arg(sslMode));
    const int seconds = timeout.toInt();
    return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=30;"
                          "keepalives_interval=10;keepalives_count=3;sslmode=%2")
        .arg(seconds > 0 ? seconds : DefaultConnectTimeout)
        .arg(sslMode.isEmpty() ? QStringLiteral("prefer") : sslMode);
}

// True when `text` holds the password as a whole word (not as letters inside other words).
bool RepiteContrasena(const QString& text, const QString& password)
{
    if (password.isEmpty())
        return false;
    const auto palabra = [&](qsizetype at) { return at >= 0 && at < text.size() && text[at].isLetterOrNumber(); };
    for (qsizetype at = text.indexOf(password); at >= 0; at = text.indexOf(password, at + 1))
        if (!palabra(at - 1) && !palabra(at + password.size()))
            return true;
    return false;
}

std::optional<TIdentidadArchivo> Identidad(const QString& ruta)
{
    struct stat st {};
    if (ruta.isEmpty() || stat(QFile::encodeName(ruta).constData(), &st) != 0) return std::nullopt;
    return TIdentidadArchivo{quint64(st.st_dev), quint64(st.st_ino)};
}

void Configure(QSqlDatabase& db, const QString& driverId, const TDirectDatabase& cfg)
{
    const QString server = cfg.ParamValue(QStringLiteral("SERVER"));
    const QString database = cfg.ParamValue(QStringLiteral("DATABASE"));
    const int port = cfg.ParamValue(QStringLiteral("PORT")).toInt();
    const QString id = driverId.toUpper();
    if (id == QLatin1String("MSSQL") && db.driverName() == QLatin1String("QODBC")) {
        QString connect = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;DATABASE=%2;TDS_Version=7.4")
                              .arg(server, database);
        if (port > 0)
            connect += QStringLiteral(";PORT=%1").arg(port);
        db.setDatabaseName(connect);
    } else if (id == QLatin1String("ORA")) {
        db.setDatabaseName(database.isEmpty() ? server : database);
        db.setHostName(database.isEmpty() ? QString() : server);
    } else if (id == QLatin1String("SQLITE") &&
               cfg.ParamValue(QStringLiteral("OpenMode")).compare(QLatin1String("ReadWrite"),
                                                                 Qt::CaseInsensitive) == 0) {
        // SQLite's URI names the mode: "rw" opens the file only where it exists.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(QStringLiteral("file:") +
                           QString::fromLatin1(QUrl::toPercentEncoding(database, "/")) +
                           QStringLiteral("?mode=rw"));
    } else {
        db.setHostName(server);
        db.setDatabaseName(database);
    }
    if (id == QLatin1String("PG"))
        db.setConnectOptions(PgConnectOptions(cfg.ParamValue(QStringLiteral("CONNECT_TIMEOUT")),
                                              cfg.ParamValue(QStringLiteral("SSLMODE"))));
    if (port > 0)
        db.setPort(port);
    db.setUserName(cfg.ParamValue(QStringLiteral("USER_NAME")));
    db.setPassword(cfg.ParamValue(QStringLiteral("PASSWORD")));
}

}  // namespace

void TDirectDatabase::Open()
{
    if (Connected())
        return;
    const QString driverId = DriverName();
    const QString qtDriver = QtDriverFor(driverId);
    if (qtDriver.isEmpty())
        throw EDatabaseError(QStringLiteral("Controlador de base de datos desconocido: '%1'").arg(driverId));
    UsarTablaDeControladores();
    if (!QSqlDatabase::isDriverAvailable(qtDriver))
        throw EDatabaseError(QStringLiteral("El controlador de base de datos '%1' (%2) no está instalado")
                                 .arg(driverId, qtDriver));
    if (d_->added)
        QSqlDatabase::removeDatabase(d_->connectionName);
    if (qtDriver == QLatin1String("QSQLITE"))
        PrepararSqlite();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver, d_->connectionName);
        d_->added = true;
        Configure(db, driverId, *this);
        const QString ruta = qtDriver == QLatin1String("QSQLITE")
            ? ParamValue(QStringLiteral("DATABASE")) : QString();
        const std::optional<TIdentidadArchivo> antes = Identidad(ruta);
        const bool abierta = db.open();
        const std::optional<TIdentidadArchivo> despues = Identidad(ruta);
        d_->archivo = !antes || antes == despues ? despues : std::nullopt;   // none before: made now
        if (!abierta) {
            // Built from parts that never hold the password: the database's name, never a
            // connection string, and the driver's reason unless it repeats the password (libpq's
            // never does). Replacing the password's text instead would show it by its gaps.
            QString reason = db.lastError().text();
            if (RepiteContrasena(reason, ParamValue(QStringLiteral("PASSWORD"))))
                reason = QStringLiteral("el motivo que dio el controlador se omite porque repite "
                                        "la contraseña");
            throw EDatabaseError(QStringLiteral("No se puede conectar con la base de datos '%1' (%2): %3")
                                     .arg(ParamValue(QStringLiteral("DATABASE")), driverId, reason));
        }
        try {
            d_->runner = qtDriver == QLatin1String("QSQLITE")
                ? MakeSqliteRunner(db)
                : MakeQtSqlRunner(d_->connectionName, qtDriver == QLatin1String("QPSQL"));
        } catch (const EDatabaseError&) {
            db.close();
            throw;
        }
    }
    try {
        if (AfterConnect)
            AfterConnect(this);
    } catch (...) {
        Close();
        throw;
    }
}

void TDirectDatabase::Close()
{
    if (!d_->runner)
        return;
    // The runner is reset and destroyed while its connection is still open. Passing false below
    // keeps database() from opening the connection again.
    d_->runner->Reset();
    d_->runner.reset();
    QSqlDatabase::database(d_->connectionName, false).close();
}

void TDirectDatabase::ExecSQL(const QString& sql)
{
    ExecSQL(sql, TParams());
}

namespace {

TBindValues BindValuesFor(const QStringList& order, const TParams& params)
{
    TBindValues binds;
    binds.reserve(order.size());
    for (const QString& name : order) {
        const TParam& p = params.ParamByName(name);
        binds.push_back({p.Value(), p.DataType(), p.Utf8()});
    }
    return binds;
}

}  // namespace

int TDirectDatabase::ExecSQL(const QString& sql, const TParams& params)
{
    Open();
    QStringList order;
    const QString positional = SqlText::ToPositional(sql, order);
    const TBindValues binds = BindValuesFor(order, params);
    return d_->runner->Execute(positional, binds);
}

TRecordSet TDirectDatabase::Query(const QString& sql, const TParams& params)
{
    Open();
    QStringList order;
    const QString positional = SqlText::ToPositional(sql, order);
    const TBindValues binds = BindValuesFor(order, params);
    return d_->runner->Query(positional, binds);
}

namespace {

// The statements around a read-only query; empty where the statement itself is checked.
struct TGuardaLectura {
    QStringList Begin;
    QStringList End;
};

TGuardaLectura GuardaLectura(TDirectDatabase& db)
{
    switch (DirectEngine(db)) {
        case TDirectEngine::SQLite:
            return {};
        case TDirectEngine::PostgreSQL:
            // A transaction turns read-only at any point, and a savepoint's rollback turns it
            // back: the caller's transaction goes on as it was.
            if (DirectInTransaction(db))
                return {{QStringLiteral("SAVEPOINT ZELMOR_LECTURA"),
                         QStringLiteral("SET TRANSACTION READ ONLY")},
                        {QStringLiteral("ROLLBACK TO SAVEPOINT ZELMOR_LECTURA"),
                         QStringLiteral("RELEASE SAVEPOINT ZELMOR_LECTURA")}};
            return {{QStringLiteral("START TRANSACTION READ ONLY")}, {QStringLiteral("ROLLBACK")}};
        case TDirectEngine::Oracle:
            return {{QStringLiteral("SET TRANSACTION READ ONLY")}, {QStringLiteral("ROLLBACK")}};
        case TDirectEngine::SqlServer:
            return {{QStringLiteral("BEGIN TRANSACTION")}, {QStringLiteral("ROLLBACK TRANSACTION")}};
        default:
            throw EDatabaseError(QStringLiteral("no read-only query for the driver '%1'")
                                     .arg(db.DriverName()));
    }
}

}  // namespace

TRecordSet TDirectDatabase::QueryReadOnly(const QString& sql, const TParams& params)
{
    TRecordSet rows;
    QueryReadOnly(sql, params, std::numeric_limits<int>::max(),
                  [&](TRecordSet&& bloque) { rows = std::move(bloque); });
    return rows;
}

void TDirectDatabase::QueryReadOnly(const QString& sql, const TParams& params, int filasPorBloque,
                                    const TSumideroBloques& sumidero)
{
    const QString statement = SqlText::SingleStatement(sql);
    EnGuardaLectura([&] {
        QStringList order;
        const QString positional = SqlText::ToPositional(statement, order);
        const TBindValues binds = BindValuesFor(order, params);
        if (filasPorBloque == std::numeric_limits<int>::max())
            sumidero(d_->runner->QueryReadOnly(positional, binds));
        else
            d_->runner->QueryReadOnlyEnBloques(positional, binds, filasPorBloque, sumidero);
    });
}

void TDirectDatabase::QueryReadOnly(const std::vector<std::pair<QString, TParams>>& consultas,
                                    const std::function<void(size_t, TRecordSet&&)>& cada)
{
    if (consultas.empty()) return;
    // Every text is checked before the guard opens.
    QStringList statements;
    for (const auto& [sql, params] : consultas) statements << SqlText::SingleStatement(sql);
    EnGuardaLectura([&] {
        for (size_t i = 0; i < consultas.size(); ++i) {
            QStringList order;
            const QString positional = SqlText::ToPositional(statements[int(i)], order);
            cada(i, d_->runner->QueryReadOnly(positional, BindValuesFor(order, consultas[i].second)));
        }
    });
}

void TDirectDatabase::EnGuardaLectura(const std::function<void()>& consultas)
{
    Open();
    const TGuardaLectura guarda = GuardaLectura(*this);
    for (const QString& begin : guarda.Begin)
        ExecSQL(begin);
    // After a failure the guard's end is tried once; a connection it leaves in an unknown state
    // is not reused.
    try {
        consultas();
    } catch (...) {
        try {
            for (const QString& end : guarda.End)
                ExecSQL(end);
        } catch (const Exception&) {
            Close();
        }
        throw;
    }
    for (const QString& end : guarda.End)
        ExecSQL(end);
}

int TDirectDatabase::ExecSQLByPosition(const QString& sql, const TParams& params)
{
    Open();
    TBindValues binds;
    binds.reserve(params.Count());
    for (int i = 0; i < params.Count(); ++i)
        binds.push_back({params[i].Value(), params[i].DataType(), params[i].Utf8()});
    return d_->runner->Execute(sql, binds);
}
