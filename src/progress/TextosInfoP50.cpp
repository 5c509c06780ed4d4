// SPDX-License-Identifier: Apache-2.0
#include "progress/TextosInfoP50.h"

#include "platform/SysUtils.h"

// Builds label texts from counters, an identification and durations. The two duration functions
// split their value with DecodeTime and format the fields each one shows. The constants are fixed
// starting texts, not results of those functions: a zero duration from TextoUltimoTiempo reads
// "0m:0s:0ms", without the padding.
const QString STextoUltimoTiempoInicial = QStringLiteral("00m:00s:00ms");
const QString STextoTiempoTranscurridoInicial = QStringLiteral("0h:00m:00s");

QString TextoItemActual(std::int32_t pItemActual, std::int32_t pItemsAProcesar)
{
    return QString::number(pItemActual) + QStringLiteral(" de ") + QString::number(pItemsAProcesar);
}

QString TextoEmpleado(long double pIdentificacion, const QString& pNombre)
{
    // The pattern "0" has no separators, so the regional settings play no part.
    return FormatFloat(QStringLiteral("0"), pIdentificacion) + QStringLiteral("   ") + pNombre;
}

QString TextoUltimoTiempo(TDateTime pDuracion)
{
    int hora, minutos, segundos, milisegundos;
    DecodeTime(pDuracion, hora, minutos, segundos, milisegundos);
    // The decoded hour is dropped, so 1 hour and 2 minutes reads "2m:0s:0ms".
    return QStringLiteral("%1m:%2s:%3ms").arg(minutos).arg(segundos).arg(milisegundos);
}

QString TextoTiempoTranscurrido(TDateTime pTranscurrido)
{
    int hora, minutos, segundos, milisegundos;
    DecodeTime(pTranscurrido, hora, minutos, segundos, milisegundos);
    return QStringLiteral("%1h:%2m:%3s")
        .arg(hora)
        .arg(minutos, 2, 10, QLatin1Char('0'))
        .arg(segundos, 2, 10, QLatin1Char('0'));
}
