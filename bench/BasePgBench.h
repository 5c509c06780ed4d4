// A throw-away database on the PostgreSQL server the benchmarks share (ZELMOR_PG_HOST / _PORT /
// _USER, as tests/pg.sh sets them), named after this process. The constructor creates it
// (replacing a leftover of the same name) and throws as TDirectDatabase does; the destructor
// drops it, also after a failed run, and ignores a failure to do so. Close every connection to
// it first.
#pragma once

#include "suite/data/DirectDatabase.h"

#include <QCoreApplication>
#include <QStringList>

class TBasePgBench {
public:
    TBasePgBench() : FStNombre(QStringLiteral("zbench_%1").arg(QCoreApplication::applicationPid()))
    {
        Administrar(QStringLiteral("DROP DATABASE IF EXISTS ") + FStNombre);
        Administrar(QStringLiteral("CREATE DATABASE ") + FStNombre);
    }
    ~TBasePgBench()
    {
        try {
            Administrar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FStNombre));
        } catch (...) {
        }
    }
    TBasePgBench(const TBasePgBench&) = delete;
    TBasePgBench& operator=(const TBasePgBench&) = delete;

    // The connection parameters of this database.
    QStringList Parametros() const { return Servidor(FStNombre); }

private:
    static QStringList Servidor(const QString& pStBase)
    {
        return {QStringLiteral("DriverID=PG"),
                QStringLiteral("SERVER=") + qEnvironmentVariable("ZELMOR_PG_HOST"),
                QStringLiteral("PORT=") + qEnvironmentVariable("ZELMOR_PG_PORT"),
                QStringLiteral("USER_NAME=") + qEnvironmentVariable("ZELMOR_PG_USER"),
                QStringLiteral("DATABASE=") + pStBase};
    }
    static void Administrar(const QString& pStSql)
    {
        TDirectDatabase admin;
        admin.SetParams(Servidor(QStringLiteral("postgres")));
        admin.ExecSQL(QStringLiteral("SET client_min_messages TO WARNING"));
        admin.ExecSQL(pStSql);
    }

    QString FStNombre;
};
