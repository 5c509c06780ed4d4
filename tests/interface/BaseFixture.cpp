// SPDX-License-Identifier: Apache-2.0
#include "BaseFixture.h"

#include "appserver/LocalAppServer.h"
#include "appserver/ServerObject.h"
#include "appserver/ZAppServer.h"
#include "platform/Exceptions.h"
#include "suite/data/AppServer.h"
#include "suite/session/Application.h"
#include "suite/session/SessionGlobals.h"
#include "suite/ui/SaveDialog.h"

#include <QFile>
#include <QUuid>

#include <sqlite3.h>

// Builds throwaway databases from the repository's schema and movement scripts and puts an
// in-process application server on top of them. Script text is read from the source tree and run
// on a SQLite file or a new PostgreSQL database; the connection parameters then go to
// ServidorLocal, whose server can be wrapped by EnTrozos to deliver its rows in blocks.
// TSesionPrueba ties this to the application: it registers a protocol whose factory makes such a
// server and changes process-wide state (protocol name, application tag, file dialog, data folder)
// until its destructor runs. The folder handed to it must outlive it, since database and history
// live there.
QString LeerArchivo(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

void EjecutarScriptSqlite(const QString& db, const QString& script)
{
    sqlite3* h = nullptr;
    if (sqlite3_open(db.toUtf8().constData(), &h) != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("cannot open %1").arg(db));
    char* error = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first that fails; what ran before
    // it stays in the file unless the script opened a transaction.
    const int rc = sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases SQLite's buffer. With no error the pointer
    // stays null, the message is empty and the free does nothing.
    const QString mensaje = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    // Closed before the result is checked, so a failing script does not leave the handle open when
    // the exception goes out.
    sqlite3_close(h);
    if (rc != SQLITE_OK)
        throw EDatabaseError(mensaje);
}

namespace {

// `relativo` counts from the root of the source tree, so the tests find the scripts whatever
// folder they are run from.
QString Fuente(const char* relativo)
{
    return LeerArchivo(QStringLiteral(ZELMOR_SOURCE_DIR "/") + QLatin1String(relativo));
}

}  // namespace

QString CrearBaseSqlite(const QTemporaryDir& dir)
{
    // The file name is fixed, so a folder holds one database: a second call with the same `dir`
    // would run the schema script again on the existing file.
    const QString db = dir.filePath(QStringLiteral("fixture.sqlite"));
    EjecutarScriptSqlite(db, Fuente("db/schema-sqlite.sql"));
    EjecutarScriptSqlite(db, Fuente("tests/interface/fixtures/movimientos-340.sql"));
    return db;
}

QStringList CrearBasePostgres()
{
    const QString host = qEnvironmentVariable("ZELMOR_PG_HOST");
    if (host.isEmpty())
        return {};
    const QStringList comunes = {QStringLiteral("DriverID=PG"), QStringLiteral("SERVER=") + host,
                                 QStringLiteral("PORT=") + qEnvironmentVariable("ZELMOR_PG_PORT"),
                                 QStringLiteral("USER_NAME=") + qEnvironmentVariable("ZELMOR_PG_USER")};
    // Id128 gives 32 hexadecimal digits without braces or hyphens; 12 of them after the prefix
    // make a 21-character name that needs no quotes in CREATE DATABASE and keeps runs on one
    // server apart.
    const QString nombre =
        QStringLiteral("interfaz_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    {
        // CREATE DATABASE needs a connection to a database that already exists, hence this
        // short-lived one to "postgres"; the block ends it before the new database is opened.
        TDirectDatabase admin;
        admin.SetParams(comunes + QStringList{QStringLiteral("DATABASE=postgres")});
        admin.ExecSQL(QStringLiteral("CREATE DATABASE ") + nombre);
    }
    const QStringList parametros = comunes + QStringList{QStringLiteral("DATABASE=") + nombre};
    TDirectDatabase db;
    db.SetParams(parametros);
    // The server runs a script of several statements in one simple query.
    db.ExecSQL(Fuente("db/schema-postgresql.sql"));
    db.ExecSQL(Fuente("tests/interface/fixtures/movimientos-340.sql"));
    return parametros;
}

// Each call makes a database object of its own and moves it into the server, so two servers on the
// same parameters share the data but not the connection object.
std::shared_ptr<IAppServer> ServidorLocal(const QStringList& parametros)
{
    ZAppServer::RegisterLocalProtocol();
    auto db = std::make_unique<TDirectDatabase>();
    db->SetParams(parametros);
    const auto objeto = TServerObjects::Find(QStringLiteral("ZNmIbrax.ZNmIbraxDmr"));
    if (!objeto)
        throw EDatabaseError(QStringLiteral("no server object ZNmIbrax.ZNmIbraxDmr"));
    return std::make_shared<TLocalAppServer>(*objeto, std::move(db));
}

namespace {

// Holds the whole result and deals it out in pieces. With 10 rows and blocks of 4, Siguiente gives
// 4, 4 and 2 rows while siguiente_ goes 4, 8, 12; the fourth call returns false. porBloque must be
// at least 1, or siguiente_ would not advance and the blocks would never end.
class TCursorEnTrozos final : public ICursorFilas {
public:
    TCursorEnTrozos(TRecordSet filas, int porBloque) : filas_(std::move(filas)), porBloque_(porBloque) {}
    int Filas() const override { return filas_.RowCount(); }
    bool Siguiente(TRecordSet& bloque) override
    {
        // The test on dados_ lets an empty result through once: the caller gets one block with the
        // columns and no rows, then false.
        if (dados_ > 0 && siguiente_ >= filas_.RowCount()) return false;
        TRecordSet trozo;
        for (int c = 0; c < filas_.ColumnCount(); ++c) trozo.AddColumn(filas_.Column(c));
        for (int r = siguiente_; r < std::min(siguiente_ + porBloque_, filas_.RowCount()); ++r)
            trozo.AppendRow(filas_, r);
        siguiente_ += porBloque_;
        ++dados_;
        bloque = std::move(trozo);
        return true;
    }
    // Both counters go back; with dados_ left as it was, an empty result would not give its one
    // block again.
    void Reiniciar() override { siguiente_ = dados_ = 0; }

private:
    TRecordSet filas_;
    int porBloque_;
    int siguiente_ = 0, dados_ = 0;
};

class TServidorEnTrozos final : public IAppServer {
public:
    TServidorEnTrozos(std::shared_ptr<IAppServer> servidor, int filas)
        : servidor_(std::move(servidor)), filas_(filas) {}
    TRecordSet GetRecords(const QString& p, const QString& t, const TParams& params) override
    {
        return servidor_->GetRecords(p, t, params);
    }
    int CallMethod(const QString& m, QVector<Variant>& args) override
    {
        return servidor_->CallMethod(m, args);
    }
    std::unique_ptr<ICursorFilas> AbrirCursor(const QString& p, const QString& t,
                                              const TParams& params) override
    {
        // All the rows are fetched here and the cursor owns them, so only the delivery is in
        // blocks and the cursor does not depend on this server afterwards.
        return std::make_unique<TCursorEnTrozos>(GetRecords(p, t, params), filas_);
    }

private:
    std::shared_ptr<IAppServer> servidor_;
    int filas_;
};

}  // namespace

std::shared_ptr<IAppServer> EnTrozos(std::shared_ptr<IAppServer> servidor, int filas)
{
    return std::make_shared<TServidorEnTrozos>(std::move(servidor), filas);
}

TSesionPrueba::TSesionPrueba(const QTemporaryDir& dir, std::shared_ptr<IFileDialog> dialogo,
                             TEnvoltura envolver)
{
    const QStringList parametros = {QStringLiteral("DriverID=SQLite"),
                                    QStringLiteral("DATABASE=") + CrearBaseSqlite(dir)};
    // The factory runs after the constructor has returned, so it captures by value; a reference to
    // `parametros` or `envolver` would dangle. Each call makes a new server on the same database
    // file.
    TAppServerProtocols::Register(QStringLiteral("PRUEBA"),
                                  [parametros, envolver](const TServerSession&, const QString&) {
                                      auto servidor = ServidorLocal(parametros);
                                      return envolver ? envolver(std::move(servidor)) : servidor;
                                  });
    gStProtocolo = QStringLiteral("PRUEBA");
    Application.SetTag(340);
    anterior_ = SetFileDialog(std::move(dialogo));
    // Each session its own export history, so no run sees another test's.
    datosAnteriores_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("datos"))));
}

// The dialog and the data folder return to their earlier values, but the protocol name is emptied
// and the tag set to 0 whatever they were. Sessions therefore follow one another and are not
// nested: an inner one would leave the outer without its protocol.
TSesionPrueba::~TSesionPrueba()
{
    qputenv("XDG_DATA_HOME", datosAnteriores_);
    SetFileDialog(anterior_);
    TAppServerProtocols::Unregister(QStringLiteral("PRUEBA"));
    gStProtocolo.clear();
    Application.SetTag(0);
}
