// SPDX-License-Identifier: Apache-2.0
#include "MotoresPrueba.h"

#include "BasePostgres.h"
#include "LecturaSqlite.h"

#include <sqlite3.h>

#include <map>
#include <memory>

namespace {

// CHR as the suite's SQLite layer registers it, so the log's append statement compiles.
void FuncionChr(sqlite3_context* pContexto, int, sqlite3_value** pArgumentos)
{
    // The number becomes one UTF-16 unit and then UTF-8: 65 gives the single byte of 'A', 241 the
    // two bytes of 'ñ'.
    const QByteArray texto = QString(QChar(sqlite3_value_int(pArgumentos[0]))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because texto is destroyed on
    // return.
    sqlite3_result_text(pContexto, texto.constData(), static_cast<int>(texto.size()), SQLITE_TRANSIENT);
}

// Adapts TLecturaSqlite to the common interface, evening out what differs between engines: values
// as text and column names in lower case.
class TMotorSqlite final : public IMotorPrueba {
public:
    // CHR is registered on the connection before anything else runs. A failed schema load is
    // copied to FStCarga because FDb.Error() is replaced by the next failing call.
    TMotorSqlite() : FDb(QStringLiteral(":memory:"))
    {
        sqlite3_create_function(FDb.Handle(), "CHR", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                FuncionChr, nullptr, nullptr);
        if (!FDb.Ejecutar(LeerFuente(QStringLiteral("db/schema-sqlite.sql"))))
            FStCarga = FDb.Error();
    }
    bool Configurado() const override { return true; }
    QString ErrorDeCarga() const override { return FStCarga; }
    QString Error() const override { return FDb.Error(); }
    bool Ejecutar(const QString& pStSql) override { return FDb.Ejecutar(pStSql); }
    bool Preparar(const QString& pStSql) override { return FDb.Preparar(pStSql); }
    // Only the first column of each row is kept, and a null turns into an empty string. A failing
    // query gives an empty list.
    std::vector<QString> Textos(const QString& pStSql) override
    {
        std::vector<QString> textos;
        for (const auto& fila : FDb.Filas(pStSql))
            textos.push_back(fila.at(0).toString());
        return textos;
    }
    // PostgreSQL folds unquoted names to lower case, so these are lowered to let one expected list
    // serve both engines.
    std::vector<QString> Columnas(const QString& pStTabla) override
    {
        std::vector<QString> columnas;
        for (const QString& columna : FDb.Columnas(pStTabla))
            columnas.push_back(columna.toLower());
        return columnas;
    }

private:
    TLecturaSqlite FDb;
    QString FStCarga;
};

class TMotorPostgres final : public IMotorPrueba {
public:
    TMotorPostgres()
    {
        // The schema is tried only once the server answers, so FStCarga holds whichever step
        // failed first, or stays empty.
        if (!FDb.Disponible())
            FStCarga = FDb.Error();
        else if (!FDb.Ejecutar(LeerFuente(QStringLiteral("db/schema-postgresql.sql"))))
            FStCarga = FDb.Error();
    }
    bool Configurado() const override { return FDb.Configurado(); }
    QString ErrorDeCarga() const override { return FStCarga; }
    QString Error() const override { return FDb.Error(); }
    bool Ejecutar(const QString& pStSql) override { return FDb.Ejecutar(pStSql); }
    bool Preparar(const QString& pStSql) override { return FDb.Preparar(pStSql); }
    std::vector<QString> Textos(const QString& pStSql) override { return FDb.Textos(pStSql); }
    std::vector<QString> Columnas(const QString& pStTabla) override { return FDb.Columnas(pStTabla); }

private:
    TBasePostgres FDb;
    QString FStCarga;
};

} // namespace

// Builds an engine the first time its name is asked for and returns the same one afterwards, so
// whatever a test leaves in the database is seen by the next. Any name but PostgreSQL gives
// SQLite.
IMotorPrueba& MotorConEsquema(const std::string& pStMotor)
{
    static std::map<std::string, std::unique_ptr<IMotorPrueba>> motores;
    // operator[] adds an empty pointer for a new name, and the reference lets the code below fill
    // it in place.
    std::unique_ptr<IMotorPrueba>& motor = motores[pStMotor];
    if (!motor) {
        if (pStMotor == "PostgreSQL")
            motor = std::make_unique<TMotorPostgres>();
        else
            motor = std::make_unique<TMotorSqlite>();
    }
    return *motor;
}
