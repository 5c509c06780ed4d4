// SPDX-License-Identifier: Apache-2.0
#include "demo/LogoDemo.h"

#include <cstdlib>

namespace {

// Builds a 24-bit BMP in memory: a 54-byte header, then the pixels row by row from the bottom.
// Agregar writes each number with its lowest byte first, as the format requires, and the same
// order puts blue before green and red.
void Agregar(std::string& pDestino, std::uint32_t pValor, int pBytes)
{
    for (int i = 0; i < pBytes; ++i)
        pDestino.push_back(static_cast<char>((pValor >> (8 * i)) & 0xFF));
}

// A white chevron on the company colour, with a lighter band at the bottom.
std::uint32_t ColorDelPunto(std::uint32_t pInColor, int x, int y, int pAncho, int pAlto)
{
    const int centro = pAncho / 2;
    const int brazo = std::abs(x - centro);
    // The arm peaks at pAlto - 1 in the centre and falls to about 19 at the sides. pAncho must be
    // at least 2, or centro is 0 and the division fails.
    const int alturaV = pAlto - 1 - (brazo * (pAlto - 20)) / centro;
    if (y > 20 && std::abs(y - alturaV) < 7)
        return 0xFFFFFF;
    if (y < 12)
        return pInColor | 0x404040;
    return pInColor;
}

} // namespace

std::string LogoBmpDemo(std::uint32_t pInColor, int pAncho, int pAlto)
{
    // Rows are padded to a multiple of 4 bytes: width 10 takes 30 and 2 more. The outer modulo
    // turns 4 into 0.
    const int relleno = (4 - (pAncho * 3) % 4) % 4;
    const auto tamanoImagen = static_cast<std::uint32_t>((pAncho * 3 + relleno) * pAlto);
    std::string bmp;
    bmp.reserve(54 + tamanoImagen);
    bmp += "BM";
    Agregar(bmp, 54 + tamanoImagen, 4);
    Agregar(bmp, 0, 4);
    Agregar(bmp, 54, 4);
    Agregar(bmp, 40, 4);   // BITMAPINFOHEADER
    Agregar(bmp, static_cast<std::uint32_t>(pAncho), 4);
    Agregar(bmp, static_cast<std::uint32_t>(pAlto), 4);   // positive: rows bottom-up
    Agregar(bmp, 1, 2);
    Agregar(bmp, 24, 2);
    Agregar(bmp, 0, 4);
    Agregar(bmp, tamanoImagen, 4);
    Agregar(bmp, 2835, 4);   // 72 dpi
    Agregar(bmp, 2835, 4);
    Agregar(bmp, 0, 4);
    Agregar(bmp, 0, 4);
    for (int y = 0; y < pAlto; ++y) {
        for (int x = 0; x < pAncho; ++x) {
            const std::uint32_t color = ColorDelPunto(pInColor, x, y, pAncho, pAlto);
            Agregar(bmp, color & 0xFFFFFF, 3);   // stored blue, green, red
        }
        Agregar(bmp, 0, relleno);
    }
    return bmp;
}
