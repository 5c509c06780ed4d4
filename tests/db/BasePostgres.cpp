// SPDX-License-Identifier: Apache-2.0
#include "BasePostgres.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <map>

namespace {

// Creates a PostgreSQL database of its own through libpq, runs statements in it and drops it at
// the end. The constructor connects to the server's "postgres" database to create the new one,
// then opens FDb on it; the other methods work through FDb and need Disponible() to be true.
// Failures leave the server's message in FStError, which a later success does not always clear, so
// Error() is to be read right after a failure.
QString Entorno(const char* pNombre)
{
    return qEnvironmentVariable(pNombre);
}

// Runs a statement and keeps the server's message when it fails.
bool Resultado(PGresult* pResultado, QString& pStError)
{
    const ExecStatusType estado = PQresultStatus(pResultado);
    const bool ok = estado == PGRES_COMMAND_OK || estado == PGRES_TUPLES_OK;
    if (!ok)
        pStError = QString::fromUtf8(PQresultErrorMessage(pResultado));
    PQclear(pResultado);
    return ok;
}

} // namespace

// The caller owns the connection returned and must close it with PQfinish. A failed attempt still
// yields an object that has to be freed, after its message is copied.
pg_conn* TBasePostgres::Conectar(const QString& pStBase)
{
    const QByteArray conexion = QStringLiteral("host='%1' port='%2' user='%3' dbname='%4'")
                                    .arg(Entorno("ZELMOR_PG_HOST"), Entorno("ZELMOR_PG_PORT"),
                                         Entorno("ZELMOR_PG_USER"), pStBase)
                                    .toUtf8();
    pg_conn* db = PQconnectdb(conexion.constData());
    if (PQstatus(db) != CONNECTION_OK) {
        FStError = QString::fromUtf8(PQerrorMessage(db));
        PQfinish(db);
        return nullptr;
    }
    // Texts are sent and read as UTF-8 throughout, so the session must not keep another encoding.
    PQsetClientEncoding(db, "UTF8");
    return db;
}

TBasePostgres::TBasePostgres()
{
    FBoConfigurado = !Entorno("ZELMOR_PG_HOST").isEmpty() && !Entorno("ZELMOR_PG_PORT").isEmpty()
                     && !Entorno("ZELMOR_PG_USER").isEmpty();
    if (!FBoConfigurado) {
        FStError = QStringLiteral("ZELMOR_PG_HOST, ZELMOR_PG_PORT and ZELMOR_PG_USER are not set");
        return;
    }
    pg_conn* servidor = Conectar(QStringLiteral("postgres"));
    if (!servidor)
        return;
    // Process id and milliseconds keep parallel runs apart. The name has only small letters,
    // digits and underscores, so it needs no quotes in SQL.
    FStNombre = QStringLiteral("zelmor_db_%1_%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QDateTime::currentMSecsSinceEpoch());
    const bool creada = Resultado(PQexec(servidor, ("CREATE DATABASE " + FStNombre).toUtf8().constData()),
                                  FStError);
    PQfinish(servidor);
    if (creada)
        FDb = Conectar(FStNombre);
}

TBasePostgres::~TBasePostgres()
{
    if (!FDb)
        return;
    // PostgreSQL refuses to drop a database with open sessions, so this connection closes first
    // and the drop goes through "postgres".
    PQfinish(FDb);
    if (pg_conn* servidor = Conectar(QStringLiteral("postgres"))) {
        QString error;
        Resultado(PQexec(servidor, ("DROP DATABASE IF EXISTS " + FStNombre).toUtf8().constData()), error);
        PQfinish(servidor);
    }
}

// PostgreSQL runs several statements sent in one call as a single transaction unless the text has
// its own transaction commands, so a failing one undoes those before it.
bool TBasePostgres::Ejecutar(const QString& pStSql)
{
    return Resultado(PQexec(FDb, pStSql.toUtf8().constData()), FStError);
}

bool TBasePostgres::Preparar(const QString& pStSql)
{
    static const QRegularExpression kParametro(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    std::map<QString, int> numeros;
    QString sql;
    qsizetype desde = 0;
    for (const QRegularExpressionMatch& m : kParametro.globalMatch(pStSql)) {
        // The number is worked out before the insertion, and emplace keeps the entry of a known
        // name: ":A, :B, :A" becomes "$1, $2, $1".
        auto [it, nuevo] = numeros.emplace(m.captured(1), static_cast<int>(numeros.size()) + 1);
        sql += pStSql.mid(desde, m.capturedStart() - desde) + "$" + QString::number(it->second);
        desde = m.capturedEnd();
    }
    sql += pStSql.mid(desde);
    static int contador = 0;
    // A statement name may be prepared only once per session, so the counter gives each call a new
    // one.
    const QByteArray nombre = "s" + QByteArray::number(++contador);
    return Resultado(PQprepare(FDb, nombre.constData(), sql.toUtf8().constData(), 0, nullptr), FStError);
}

// PostgreSQL stores unquoted names in small letters, hence toLower(). An unknown table gives an
// empty list.
std::vector<QString> TBasePostgres::Columnas(const QString& pStTabla)
{
    return Textos("SELECT column_name FROM information_schema.columns WHERE table_name = '"
                  + pStTabla.toLower() + "' ORDER BY ordinal_position");
}

// A failed query and one without rows both give an empty list; a null field comes back as an empty
// text.
std::vector<QString> TBasePostgres::Textos(const QString& pStSql)
{
    std::vector<QString> textos;
    PGresult* resultado = PQexec(FDb, pStSql.toUtf8().constData());
    if (PQresultStatus(resultado) == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(resultado); ++i)
            textos.push_back(QString::fromUtf8(PQgetvalue(resultado, i, 0)));
    } else {
        FStError = QString::fromUtf8(PQresultErrorMessage(resultado));
    }
    PQclear(resultado);
    return textos;
}

// pColumnas and pValores must have the same length and order, since value i is bound to the mark
// $i+1.
bool TBasePostgres::Insertar(const QString& pStTabla, const std::vector<QString>& pColumnas,
                             const std::vector<QVariant>& pValores)
{
    QStringList marcas;
    for (std::size_t i = 0; i < pColumnas.size(); ++i)
        marcas << "$" + QString::number(i + 1);
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(pStTabla, QStringList(pColumnas.begin(), pColumnas.end()).join(", "),
                                    marcas.join(", "))
                               .toUtf8();
    // textos owns the bytes that valores points to; it is sized beforehand and must live until the
    // call returns.
    std::vector<QByteArray> textos(pValores.size());
    std::vector<const char*> valores(pValores.size());
    std::vector<int> largos(pValores.size());
    std::vector<int> formatos(pValores.size());
    for (std::size_t i = 0; i < pValores.size(); ++i) {
        const QVariant& valor = pValores[i];
        // The pointer stays null, which libpq sends as SQL NULL.
        if (valor.isNull())
            continue;
        formatos[i] = valor.typeId() == QMetaType::QByteArray ? 1 : 0;   // bytea goes binary
        textos[i] = formatos[i] ? valor.toByteArray() : valor.toString().toUtf8();
        valores[i] = textos[i].constData();
        largos[i] = static_cast<int>(textos[i].size());
    }
    return Resultado(PQexecParams(FDb, sql.constData(), static_cast<int>(valores.size()), nullptr,
                                  valores.data(), largos.data(), formatos.data(), 0),
                     FStError);
}
