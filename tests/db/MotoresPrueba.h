// SPDX-License-Identifier: Apache-2.0
// The two databases the schema tests run on, behind one interface: a SQLite database in
// memory and a throw-away PostgreSQL database, each with its schema file loaded once per
// test process. MotorConEsquema gives the shared instance; it lives until the process ends.
#pragma once

#include <QString>

#include <string>
#include <vector>

class IMotorPrueba {
public:
    virtual ~IMotorPrueba() = default;
    virtual bool Configurado() const = 0;        // false: no server to test on (skip)
    virtual QString ErrorDeCarga() const = 0;    // empty when the schema loaded
    virtual QString Error() const = 0;           // of the last failed call
    virtual bool Ejecutar(const QString& pStSql) = 0;
    virtual bool Preparar(const QString& pStSql) = 0;
    virtual std::vector<QString> Textos(const QString& pStSql) = 0;
    virtual std::vector<QString> Columnas(const QString& pStTabla) = 0;
};

inline const std::vector<std::string> kMotores = {"SQLite", "PostgreSQL"};

IMotorPrueba& MotorConEsquema(const std::string& pStMotor);
