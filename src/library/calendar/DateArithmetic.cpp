// SPDX-License-Identifier: Apache-2.0
// Date arithmetic: month overflow and day clamping, adding units to dates and times of day,
// first and last days, date parts.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"

namespace {

const QString SUnidadInvalida =
    QStringLiteral("Unidad de Tiempo inválida para la función SumaAFecha");

// The year and month are taken wide, so that a month plus an amount near the 16-bit limits
// normalises instead of wrapping.
TDateTime EncodeDateNormalizada(int ano, int mes, int dia)
{
    const int paso = mes > 12 ? 1 : -1;
    while (mes < 1 || mes > 12) {
        ano += paso;
        mes -= 12 * paso;
    }
    if (mes == 2 && dia >= 29 && dia <= 31)
        dia = ano >= 1 && ano <= 9999 && TDtmGnLibre::EsBisiesto(uint16_t(ano)) ? 29 : 28;
    else if ((mes == 4 || mes == 6 || mes == 9 || mes == 11) && dia == 31)
        dia = 30;
    return EncodeDate(ano, mes, dia);
}

struct Partes {
    int ano, mes, dia;
};

Partes Decodificar(TDateTime fecha)
{
    Partes p{};
    DecodeDate(fecha, p.ano, p.mes, p.dia);
    return p;
}

}  // namespace

TDateTime TDtmGnLibre::EncodeDateC(int16_t pSmAno, int16_t pSmMes, int16_t pSmDia)
{
    return EncodeDateNormalizada(pSmAno, pSmMes, pSmDia);
}

TDateTime TDtmGnLibre::SumaAFecha(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDFecha,
                                  bool pBoAjusteUnDia)
{
    const TDateTime base = pBoAjusteUnDia ? pTDFecha + 1 : pTDFecha;
    const Partes p = Decodificar(base);
    switch (pChUnidad.toUpper().unicode()) {
    case 'D':
        return base + pSmCantidad;
    case 'S':
        return base + 7.0 * pSmCantidad;
    case 'M':
        return EncodeDateNormalizada(p.ano, p.mes + pSmCantidad, p.dia);
    case 'A':
    case 'Y':
        return EncodeDateNormalizada(p.ano + pSmCantidad, p.mes, p.dia);
    default:
        throw Exception(SUnidadInvalida);
    }
}

TDateTime TDtmGnLibre::SumaAFechaComerc(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDFecha,
                                        bool pBoAjusteUnDia, QChar pChTipoCalen)
{
    if (pChTipoCalen != QLatin1Char('C') || pChUnidad.toUpper() != QLatin1Char('D'))
        return SumaAFecha(pSmCantidad, pChUnidad, pTDFecha, pBoAjusteUnDia);
    // The 31sts of the walk do not count as days; the days added for them are not walked again.
    const TDateTime base = pBoAjusteUnDia ? pTDFecha + 1 : pTDFecha;
    const TDateTime fin = base + pSmCantidad;
    int dias31 = 0;
    for (TDateTime dia = base; dia <= fin; dia += 1)
        if (Day(dia) == 31)
            ++dias31;
    return fin + dias31;
}

TDateTime TDtmGnLibre::SumaATiempo(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDTiempo)
{
    int hora = 0, minuto = 0, segundo = 0, milisegundo = 0;
    DecodeTime(pTDTiempo, hora, minuto, segundo, milisegundo);
    switch (pChUnidad.toUpper().unicode()) {
    case 'H': hora += pSmCantidad; break;
    case 'M': minuto += pSmCantidad; break;
    case 'S': segundo += pSmCantidad; break;
    case 'L': milisegundo += pSmCantidad; break;
    default: break;
    }
    // Only upward carries exist: a field taken below zero is an invalid time, not a wrap into
    // the hour before.
    if (hora < 0 || minuto < 0 || segundo < 0 || milisegundo < 0)
        throw EConvertError(STimeEncodeError);
    segundo += milisegundo / 1000;
    milisegundo %= 1000;
    minuto += segundo / 60;
    segundo %= 60;
    hora += minuto / 60;
    minuto %= 60;
    return EncodeTime(hora, minuto, segundo, milisegundo);
}

TDateTime TDtmGnLibre::EneroPrimero(TDateTime pDTFecha)
{
    return EncodeDate(Decodificar(pDTFecha).ano, 1, 1);
}

TDateTime TDtmGnLibre::DiciembreUltimo(TDateTime pDTFecha)
{
    return EncodeDate(Decodificar(pDTFecha).ano, 12, 31);
}

TDateTime TDtmGnLibre::PrimerDiaDelMes(TDateTime pDTFecha)
{
    const Partes p = Decodificar(pDTFecha);
    return EncodeDate(p.ano, p.mes, 1);
}

// Day 31 clamped to the month's length: the same day as the first of the next month minus one,
// and also defined in December of the last year, where there is no next month.
TDateTime TDtmGnLibre::UltimoDiaDelMes(TDateTime pDTFecha)
{
    const Partes p = Decodificar(pDTFecha);
    return EncodeDateNormalizada(p.ano, p.mes, 31);
}

bool TDtmGnLibre::EsBisiesto(uint16_t Year)
{
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

uint16_t TDtmGnLibre::Year(TDateTime pTDFecha)
{
    return uint16_t(Decodificar(pTDFecha).ano);
}

uint16_t TDtmGnLibre::Month(TDateTime pTDFecha)
{
    return uint16_t(Decodificar(pTDFecha).mes);
}

uint16_t TDtmGnLibre::Day(TDateTime pTDFecha)
{
    return uint16_t(Decodificar(pTDFecha).dia);
}
