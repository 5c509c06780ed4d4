// TColor: the platform's 24-bit colour value, red in bits 0-7, green in 8-15, blue in 16-23.
// Header-only and pure.
#pragma once

#include <QColor>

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

constexpr TColor clVerdeInicial = RGBColor(0, 255, 0);
constexpr TColor clAzulFinal = RGBColor(0, 0, 255);
