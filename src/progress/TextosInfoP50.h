// SPDX-License-Identifier: Apache-2.0
// The texts the process information window builds from numbers and times. Pure functions, the
// same under any regional settings (they are built digit by digit).
#pragma once

#include "platform/DateTime.h"

#include <QString>

#include <cstdint>

// Counter label: "3 de 120".
QString TextoItemActual(std::int32_t pItemActual, std::int32_t pItemsAProcesar);

// Item name of EmpleadoActual: the identification rounded to a whole number (halves away from
// zero, no grouping), three blanks, the name: "42   PEREZ".
QString TextoEmpleado(long double pIdentificacion, const QString& pNombre);

// Duration of the last item from its time of day, rounded to the millisecond; minutes, seconds
// and milliseconds without leading zeros: "1m:5s:42ms". Hours and days are not shown.
QString TextoUltimoTiempo(TDateTime pDuracion);

// Elapsed time from its time of day: "0h:05m:07s". Whole days are not shown.
QString TextoTiempoTranscurrido(TDateTime pTranscurrido);

// Initial texts of the two time labels after a full initialisation.
extern const QString STextoUltimoTiempoInicial;        // "00m:00s:00ms"
extern const QString STextoTiempoTranscurridoInicial;  // "0h:00m:00s"
