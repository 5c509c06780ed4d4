// SPDX-License-Identifier: Apache-2.0
#include "progress/RampaColor.h"

#include <algorithm>
#include <cmath>

// Moves a colour from green through yellow to red as items complete. Iniciar sets the starting
// colour and the step; each Avanzar then moves red or green by that step, and Color packs the
// result.
double PasosDeColor(std::int32_t pCantidadDeRegistros)
{
    if (pCantidadDeRegistros <= 0)
        return 0;   // 255 / 0 has no meaning; the bar simply stays green
    return 255.0 / (double(pCantidadDeRegistros) / 2.0);
}

TColor ColorDeComponentes(double pRojo, double pVerde, double pAzul)
{
    const auto componente = [](double v) { return int(static_cast<std::int64_t>(std::trunc(v))); };
    return RGBColor(componente(pRojo), componente(pVerde), componente(pAzul));
}

void TRampaColor::Iniciar(std::int32_t pCantidadDeRegistros)
{
    FColorRojo = 0;
    FColorVerde = 255;
    FPasosDeColor = PasosDeColor(pCantidadDeRegistros);
}

void TRampaColor::Avanzar(int pProgreso, int pMaximo)
{
    // An empty bar (maximum 0) counts as not yet half done.
    const double ratio = pMaximo != 0 ? double(pProgreso) / double(pMaximo) : 0.0;
    // Exactly half still raises red: with 10 items the step is 51, so items 1 to 5 bring red to
    // 255 and items 6 to 10 bring green to 0.
    if (ratio > 0.5)
        FColorVerde = std::max(0.0, FColorVerde - FPasosDeColor);
    else
        FColorRojo = std::min(255.0, FColorRojo + FPasosDeColor);
}

TColor TRampaColor::Color() const
{
    return ColorDeComponentes(FColorRojo, FColorVerde, 0);
}
