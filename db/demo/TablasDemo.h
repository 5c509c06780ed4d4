// SPDX-License-Identifier: Apache-2.0
// The demo database's reference rows: companies, concepts, cost centres, payroll types,
// processes, countries, political divisions and programs. Runs inside the caller's
// transaction; failures throw ESqliteDemo.
#pragma once

#include "demo/GeneradorDemo.h"
#include "demo/SqliteDemo.h"

#include <string>

// Audit moment of the reference rows: the last day of the year before the data.
std::string HoraAuditoriaDemo(int pAnio);

// Fills the reference tables and the matching counts of pResumen.
void InsertarReferenciasDemo(TConexionSqlite& pConexion, int pAnio, TResumenDemo& pResumen);
