// SPDX-License-Identifier: Apache-2.0
// The demo database's countries and political divisions: Colombia's 33 departments (32 and
// Bogotá, D.C.) with the national statistics office's codes, their capitals and other
// municipalities, localities of Bogotá and communes of Medellín, and provinces and cantons of
// Ecuador. Pure functions returning fresh values; names are UTF-8, upper case with their
// accents, at most 30 characters (nom_mpio).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPaisDemo {
    std::int16_t SmCodigo;
    std::string StNombre;
    std::string StAbreviatura;
    std::int32_t InIndicativo;
    std::int16_t SmMoneda;
};

// One row of gn_divip: a department has SmMpio 0, a municipality SmLoca 0.
struct TDivisionDemo {
    std::int16_t SmPais, SmDpto, SmMpio, SmLoca;
    std::string StNombre;
};

inline constexpr std::int16_t kPaisColombiaDemo = 170;
inline constexpr std::int16_t kPaisEcuadorDemo = 218;

std::vector<TPaisDemo> PaisesDemo();
std::vector<TDivisionDemo> DivisionesDemo();
