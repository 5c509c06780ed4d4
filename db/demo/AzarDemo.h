// SPDX-License-Identifier: Apache-2.0
// TAzarDemo: the demo generator's random source. SplitMix64 with our own integer and real
// mappings, so a seed gives the same rows on every compiler and library (the standard
// distributions are not specified bit for bit). A value type; not thread-safe.
#pragma once

#include <cstdint>

class TAzarDemo {
public:
    explicit TAzarDemo(std::uint64_t pSemilla) : FEstado(pSemilla) {}

    std::uint64_t Siguiente()
    {
        std::uint64_t z = (FEstado += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [pMinimo, pMaximo]; pMaximo >= pMinimo.
    std::int64_t Entero(std::int64_t pMinimo, std::int64_t pMaximo)
    {
        // The modulo bias is below 2^-40 for the ranges the generator uses.
        const auto rango = static_cast<std::uint64_t>(pMaximo - pMinimo) + 1;
        return pMinimo + static_cast<std::int64_t>(Siguiente() % rango);
    }

    // Uniform in [0, 1).
    double Real() { return static_cast<double>(Siguiente() >> 11) * 0x1.0p-53; }

    bool Probable(double pProbabilidad) { return Real() < pProbabilidad; }

private:
    std::uint64_t FEstado;
};
