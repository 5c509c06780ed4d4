// SPDX-License-Identifier: Apache-2.0
// TRampaColor: the progress bar's colour ramp, green to yellow over the first half of a run and
// yellow to red over the second, one component moving per completed item. A pure value type:
// the window feeds it the gauge's progress and maximum, tests feed it numbers.
#pragma once

#include "progress/Colores.h"

#include <cstdint>

// 255 / (count / 2) in floating point. A run without items has no ramp: the step is 0.
double PasosDeColor(std::int32_t pCantidadDeRegistros);

// Each component truncated toward zero and kept to its low 8 bits.
TColor ColorDeComponentes(double pRojo, double pVerde, double pAzul);

class TRampaColor {
public:
    // Full green and the step for a run of that many items.
    void Iniciar(std::int32_t pCantidadDeRegistros);
    // One completion, given the gauge's (clamped) progress and maximum.
    void Avanzar(int pProgreso, int pMaximo);
    TColor Color() const;

    double ColorRojo() const { return FColorRojo; }
    double ColorVerde() const { return FColorVerde; }
    double Pasos() const { return FPasosDeColor; }

private:
    double FColorRojo = 0;
    double FColorVerde = 255;
    double FPasosDeColor = 0;
};
