// SPDX-License-Identifier: Apache-2.0
// The payroll accounting movements of the demo database (NM_NCMOV): a year of FEC_PROC
// values over both companies, every movement type and both natures, inserted in date
// order. With at least 24 rows the first and last day of each month and every type-nature
// pair are always present. Runs inside the caller's transaction; failures throw ESqliteDemo.
#pragma once

#include "demo/AzarDemo.h"
#include "demo/SqliteDemo.h"

#include <cstdint>

inline constexpr std::int64_t kMovimientosDeCobertura = 24;

void InsertarMovimientosDemo(TConexionSqlite& pConexion, TAzarDemo& pAzar, int pAnio,
                             std::int64_t pInMovimientos);
