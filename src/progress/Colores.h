// SPDX-License-Identifier: Apache-2.0
// TColor: the platform's 24-bit colour value, red in bits 0-7, green in 8-15, blue in 16-23.
// Header-only and pure.
#pragma once

#include <QColor>

#include <cmath>
#include <cstdint>

using TColor = std::int32_t;

constexpr TColor RGBColor(int pRojo, int pVerde, int pAzul)
{
    return (pRojo & 0xFF) | ((pVerde & 0xFF) << 8) | ((pAzul & 0xFF) << 16);
}

constexpr int RojoDe(TColor pColor) { return pColor & 0xFF; }
constexpr int VerdeDe(TColor pColor) { return (pColor >> 8) & 0xFF; }
constexpr int AzulDe(TColor pColor) { return (pColor >> 16) & 0xFF; }

inline QColor AQColor(TColor pColor)
{
    return QColor(RojoDe(pColor), VerdeDe(pColor), AzulDe(pColor));
}

// Black or white, whichever reads better on pFondo (the larger contrast of relative
// luminances): black on green, yellow and red, white on blue and black.
inline TColor ColorTextoSobre(TColor pFondo)
{
    const auto lineal = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double luminancia = 0.2126 * lineal(RojoDe(pFondo)) + 0.7152 * lineal(VerdeDe(pFondo))
                              + 0.0722 * lineal(AzulDe(pFondo));
    const double contraNegro = (luminancia + 0.05) / 0.05;
    const double contraBlanco = 1.05 / (luminancia + 0.05);
    return contraNegro >= contraBlanco ? RGBColor(0, 0, 0) : RGBColor(255, 255, 255);
}

constexpr TColor clVerdeInicial = RGBColor(0, 255, 0);
constexpr TColor clAzulFinal = RGBColor(0, 0, 255);
