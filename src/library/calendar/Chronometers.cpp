// SPDX-License-Identifier: Apache-2.0
// The five process-wide chronometers and the text of an elapsed time.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"

#include <array>
#include <cmath>

namespace {

constexpr int NumCronometros = 5;

// Start moments shared by every instance of the library in the process, all at day 0 until a
// chronometer is started. No lock: the suite calls them from the user-interface thread.
std::array<TDateTime, NumCronometros> gCronometros{};

TDtmGnLibre::TFnReloj& Reloj()
{
    static TDtmGnLibre::TFnReloj reloj = &Now;
    return reloj;
}

}  // namespace

TDateTime TDtmGnLibre::Cronometro(uint8_t pByCronometro, QChar pChAccion)
{
    if (pChAccion != QLatin1Char('I') && pChAccion != QLatin1Char('R'))
        throw Exception(QStringLiteral("Accion inválida para la función Cronometro"));
    if (pByCronometro < 1 || pByCronometro > NumCronometros)
        throw ERangeError(QStringLiteral("Cronómetro %1 inválido para la función Cronometro: "
                                         "debe estar entre 1 y %2")
                              .arg(pByCronometro)
                              .arg(NumCronometros));
    TDateTime& inicio = gCronometros[pByCronometro - 1];
    const TDateTime ahora = Reloj()();
    if (pChAccion == QLatin1Char('I')) {
        inicio = ahora;
        return ahora;
    }
    return ahora - inicio;
}

void TDtmGnLibre::IniciarCronometro(uint8_t pByCronometro)
{
    Cronometro(pByCronometro, QLatin1Char('I'));
}

TDateTime TDtmGnLibre::GetTiempoCronometro(uint8_t pByCronometro)
{
    return Cronometro(pByCronometro, QLatin1Char('R'));
}

TDateTime TDtmGnLibre::Ahora()
{
    return Reloj()();
}

TDtmGnLibre::TFnReloj TDtmGnLibre::AsignarReloj(TFnReloj pFnReloj)
{
    TFnReloj anterior = Reloj();
    Reloj() = pFnReloj ? std::move(pFnReloj) : TFnReloj(&Now);
    return anterior;
}

QString TDtmGnLibre::TimeEllapsed(TDateTime pDtHorInic, TDateTime pDtHorFina)
{
    constexpr int64_t MsDia = 86400000, MsHora = 3600000, MsMinuto = 60000, MsSegundo = 1000;
    // To the nearest millisecond first: the difference of two date-times carries noise of a
    // fraction of a millisecond, and truncating it would show 3 seconds as 2.
    const int64_t ms = std::llround((pDtHorFina - pDtHorInic) * MSecsPerDay);
    const int64_t dias = ms / MsDia;
    const int64_t horas = (ms - dias * MsDia) / MsHora;
    const int64_t minutos = (ms - dias * MsDia - horas * MsHora) / MsMinuto;
    const int64_t segundos = (ms - dias * MsDia - horas * MsHora - minutos * MsMinuto) / MsSegundo;
    return QStringLiteral("%1D:%2H:%3M:%4S.").arg(dias).arg(horas).arg(minutos).arg(segundos);
}
