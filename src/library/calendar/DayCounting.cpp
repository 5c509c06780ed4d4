// SPDX-License-Identifier: Apache-2.0
// Days of a period, both ends included, in calendar days or in the 360-day commercial calendar.
#include "library/UGnLibre.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int64_t MSegPorDia = 86400000;

// A moment as milliseconds on a straight line. Before the epoch the fraction of a date-time
// still counts forward from its midnight (-1.25 is 29 December 1899 06:00), so a plain
// subtraction of two such values is not their distance.
int64_t MilisegundosLineales(TDateTime momento)
{
    const int64_t total = std::llround(momento * MSegPorDia);
    return total / MSegPorDia * MSegPorDia + std::llabs(total) % MSegPorDia;
}

using ValidarDia = void (*)(uint16_t&, uint16_t&, uint16_t&);

// The February-year case: from the last day of a February to the day before the last day of a
// February. Exact comparisons: a date with a time of day never matches.
bool EsCasoFebrero(TDateTime ini, TDateTime fin)
{
    return TDtmGnLibre::Month(ini) == 2 && TDtmGnLibre::Month(fin) == 2
           && ini == TDtmGnLibre::UltimoDiaDelMes(ini)
           && fin + 1 == TDtmGnLibre::UltimoDiaDelMes(fin);
}

// The commercial count shared by both operations; they differ only in how the start day moves.
int16_t DiasComerciales(TDateTime ini, TDateTime fin, ValidarDia validarInicio)
{
    uint16_t y1 = TDtmGnLibre::Year(ini), m1 = TDtmGnLibre::Month(ini), d1 = TDtmGnLibre::Day(ini);
    uint16_t y2 = TDtmGnLibre::Year(fin), m2 = TDtmGnLibre::Month(fin), d2 = TDtmGnLibre::Day(fin);
    const bool casoFebrero = EsCasoFebrero(ini, fin);
    if (casoFebrero) {
        ++d2;
        validarInicio(y1, m1, d1);
    } else if (m1 != 2) {
        validarInicio(y1, m1, d1);
    }
    TDtmGnLibre::ValidarLimFecCalCom(y2, m2, d2);
    const int dias = 360 * (y2 - y1) + 30 * (m2 - m1) + (d2 - d1) + (casoFebrero ? 0 : 1);
    return int16_t(dias);
}

int64_t DiferenciaMs(TDateTime ini, TDateTime fin)
{
    return MilisegundosLineales(fin) - MilisegundosLineales(ini);
}

}  // namespace

int16_t TDtmGnLibre::DiasEntre(TDateTime pDTFechaIni, TDateTime pDTFechaFin,
                               const QString& pStTipoDeCalentario)
{
    if (pStTipoDeCalentario.startsWith(QLatin1Char('A')))
        return int16_t(std::llabs(DiferenciaMs(pDTFechaIni, pDTFechaFin)) / MSegPorDia + 1);
    if (pStTipoDeCalentario.startsWith(QLatin1Char('C')))
        return DiasComerciales(pDTFechaIni, pDTFechaFin, &ValidarLimFecCalCom);
    return 0;
}

int16_t TDtmGnLibre::DiasEntreConsol(TDateTime pDTFechaIni, TDateTime pDTFechaFin,
                                     const QString& pStTipoDeCalentario)
{
    if (pStTipoDeCalentario.startsWith(QLatin1Char('A')))
        return int16_t((DiferenciaMs(pDTFechaIni, pDTFechaFin) + MSegPorDia) / MSegPorDia);
    if (pStTipoDeCalentario.startsWith(QLatin1Char('C')))
        return DiasComerciales(pDTFechaIni, pDTFechaFin, &ValidarLimFecCalComInic);
    return 0;
}

void TDtmGnLibre::ValidarLimFecCalCom(uint16_t& pWoYear, uint16_t& pWoMonth, uint16_t& pWoDay)
{
    if (pWoMonth == 2) {
        if (pWoDay == (EsBisiesto(pWoYear) ? 29 : 28))
            pWoDay = 30;
    } else if (pWoDay == 31) {
        pWoDay = 30;
    }
}

void TDtmGnLibre::ValidarLimFecCalComInic(uint16_t& pWoYear, uint16_t& pWoMonth,
                                          uint16_t& pWoDay)
{
    (void)pWoYear;
    (void)pWoMonth;
    if (pWoDay == 31)
        pWoDay = 30;
}
