// SPDX-License-Identifier: Apache-2.0
// The statements that the program sends to the database, with their ":NAME" parameters:
// every one must compile against each schema, which proves the tables and columns exist.
#pragma once

#include <QString>

#include <vector>

struct TConsultaSistema {
    const char* Nombre;   // test name
    QString StSql;
};

const std::vector<TConsultaSistema>& ConsultasSistema();
