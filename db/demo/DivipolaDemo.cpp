// SPDX-License-Identifier: Apache-2.0
#include "demo/DivipolaDemo.h"

namespace {

// Supplies the countries and political divisions as flat rows. The divisions start as nested
// tables, departments holding their municipalities, and Agregar flattens them into rows keyed by
// country, department, municipality and locality, with 0 for the levels that do not apply.
// Localities are written directly as complete rows, because the nested tables stop at the
// municipality. DivisionesDemo joins the pieces so that a Colombian row comes after the rows of
// the levels above it. Nothing is shared between calls; each one builds its lists anew.
struct TMunicipio {
    std::int16_t SmCodigo;
    const char* StNombre;
};

// The same shape serves the provinces and cantons of Ecuador. The country is not stored here;
// Agregar receives it separately.
struct TDepartamento {
    std::int16_t SmCodigo;
    const char* StNombre;
    // Need not contain a municipality 1: CUNDINAMARCA starts at 175, its capital being listed as
    // department 11.
    std::vector<TMunicipio> Municipios;
};

// Tables read best one department a line.
// clang-format off

// Codes of the national statistics office (DIVIPOLA): department and municipality.
std::vector<TDepartamento> Colombia()
{
    // Municipality codes are unique only within their department: 307 is GIRARDOT under 25 and
    // GIRÓN under 68. Bogotá appears both as department 11 and as its municipality 1, which gives
    // its localities a parent at each level.
    return {
        {5, "ANTIOQUIA", {{1, "MEDELLÍN"}, {45, "APARTADÓ"}, {88, "BELLO"}, {266, "ENVIGADO"},
                          {360, "ITAGÜÍ"}, {615, "RIONEGRO"}, {631, "SABANETA"}, {837, "TURBO"}}},
        {8, "ATLÁNTICO", {{1, "BARRANQUILLA"}, {433, "MALAMBO"}, {573, "PUERTO COLOMBIA"},
                          {638, "SABANALARGA"}, {758, "SOLEDAD"}}},
        {11, "BOGOTÁ, D.C.", {{1, "BOGOTÁ, D.C."}}},
        {13, "BOLÍVAR", {{1, "CARTAGENA DE INDIAS"}, {430, "MAGANGUÉ"}, {836, "TURBACO"}}},
        {15, "BOYACÁ", {{1, "TUNJA"}, {176, "CHIQUINQUIRÁ"}, {238, "DUITAMA"}, {759, "SOGAMOSO"}}},
        {17, "CALDAS", {{1, "MANIZALES"}, {380, "LA DORADA"}}},
        {18, "CAQUETÁ", {{1, "FLORENCIA"}}},
        {19, "CAUCA", {{1, "POPAYÁN"}, {698, "SANTANDER DE QUILICHAO"}}},
        {20, "CESAR", {{1, "VALLEDUPAR"}, {11, "AGUACHICA"}}},
        {23, "CÓRDOBA", {{1, "MONTERÍA"}, {162, "CERETÉ"}, {417, "SANTA CRUZ DE LORICA"},
                         {660, "SAHAGÚN"}}},
        {25, "CUNDINAMARCA", {{175, "CHÍA"}, {269, "FACATATIVÁ"}, {290, "FUSAGASUGÁ"},
                              {307, "GIRARDOT"}, {754, "SOACHA"}, {899, "ZIPAQUIRÁ"}}},
        {27, "CHOCÓ", {{1, "QUIBDÓ"}}},
        {41, "HUILA", {{1, "NEIVA"}, {551, "PITALITO"}}},
        {44, "LA GUAJIRA", {{1, "RIOHACHA"}, {430, "MAICAO"}}},
        {47, "MAGDALENA", {{1, "SANTA MARTA"}, {189, "CIÉNAGA"}}},
        {50, "META", {{1, "VILLAVICENCIO"}, {6, "ACACÍAS"}, {313, "GRANADA"}}},
        {52, "NARIÑO", {{1, "PASTO"}, {356, "IPIALES"}, {835, "SAN ANDRÉS DE TUMACO"}}},
        {54, "NORTE DE SANTANDER", {{1, "CÚCUTA"}, {405, "LOS PATIOS"}, {498, "OCAÑA"},
                                    {874, "VILLA DEL ROSARIO"}}},
        {63, "QUINDÍO", {{1, "ARMENIA"}, {130, "CALARCÁ"}}},
        {66, "RISARALDA", {{1, "PEREIRA"}, {170, "DOSQUEBRADAS"}, {682, "SANTA ROSA DE CABAL"}}},
        {68, "SANTANDER", {{1, "BUCARAMANGA"}, {81, "BARRANCABERMEJA"}, {276, "FLORIDABLANCA"},
                           {307, "GIRÓN"}, {547, "PIEDECUESTA"}, {679, "SAN GIL"}}},
        {70, "SUCRE", {{1, "SINCELEJO"}, {215, "COROZAL"}}},
        {73, "TOLIMA", {{1, "IBAGUÉ"}, {268, "ESPINAL"}, {449, "MELGAR"}}},
        {76, "VALLE DEL CAUCA", {{1, "CALI"}, {109, "BUENAVENTURA"}, {111, "GUADALAJARA DE BUGA"},
                                 {147, "CARTAGO"}, {364, "JAMUNDÍ"}, {520, "PALMIRA"},
                                 {834, "TULUÁ"}, {892, "YUMBO"}}},
        {81, "ARAUCA", {{1, "ARAUCA"}}},
        {85, "CASANARE", {{1, "YOPAL"}, {10, "AGUAZUL"}}},
        {86, "PUTUMAYO", {{1, "MOCOA"}, {568, "PUERTO ASÍS"}}},
        // The archipelago's full name does not fit the 30 characters of nom_mpio.
        {88, "SAN ANDRÉS Y PROVIDENCIA", {{1, "SAN ANDRÉS"}, {564, "PROVIDENCIA"}}},
        {91, "AMAZONAS", {{1, "LETICIA"}, {540, "PUERTO NARIÑO"}}},
        {94, "GUAINÍA", {{1, "INÍRIDA"}}},
        {95, "GUAVIARE", {{1, "SAN JOSÉ DEL GUAVIARE"}}},
        {97, "VAUPÉS", {{1, "MITÚ"}}},
        {99, "VICHADA", {{1, "PUERTO CARREÑO"}}},
    };
}

// The twenty localities of Bogotá and four communes of Medellín.
std::vector<TDivisionDemo> LocalidadesColombia()
{
    // The first three numbers must match a municipality listed in Colombia(): 11 and 1 for Bogotá,
    // 5 and 1 for Medellín. Names do not identify a row, since LA CANDELARIA is locality 17 of the
    // first and 10 of the second. The country is the literal value of kPaisColombiaDemo and has to
    // change with it.
    return {
        {170, 11, 1, 1, "USAQUÉN"}, {170, 11, 1, 2, "CHAPINERO"}, {170, 11, 1, 3, "SANTA FE"},
        {170, 11, 1, 4, "SAN CRISTÓBAL"}, {170, 11, 1, 5, "USME"}, {170, 11, 1, 6, "TUNJUELITO"},
        {170, 11, 1, 7, "BOSA"}, {170, 11, 1, 8, "KENNEDY"}, {170, 11, 1, 9, "FONTIBÓN"},
        {170, 11, 1, 10, "ENGATIVÁ"}, {170, 11, 1, 11, "SUBA"}, {170, 11, 1, 12, "BARRIOS UNIDOS"},
        {170, 11, 1, 13, "TEUSAQUILLO"}, {170, 11, 1, 14, "LOS MÁRTIRES"},
        {170, 11, 1, 15, "ANTONIO NARIÑO"}, {170, 11, 1, 16, "PUENTE ARANDA"},
        {170, 11, 1, 17, "LA CANDELARIA"}, {170, 11, 1, 18, "RAFAEL URIBE URIBE"},
        {170, 11, 1, 19, "CIUDAD BOLÍVAR"}, {170, 11, 1, 20, "SUMAPAZ"},
        {170, 5, 1, 10, "LA CANDELARIA"}, {170, 5, 1, 11, "LAURELES ESTADIO"},
        {170, 5, 1, 14, "EL POBLADO"}, {170, 5, 1, 16, "BELÉN"},
    };
}

// Provinces of Ecuador with their capital cantons (codes of its statistics office).
std::vector<TDepartamento> Ecuador()
{
    // Department codes overlap with Colombia's: 13 is MANABÍ here and BOLÍVAR there. The country
    // must therefore take part in any lookup.
    return {
        {1, "AZUAY", {{1, "CUENCA"}}},       {9, "GUAYAS", {{1, "GUAYAQUIL"}}},
        {13, "MANABÍ", {{1, "PORTOVIEJO"}}}, {17, "PICHINCHA", {{1, "QUITO"}}},
        {18, "TUNGURAHUA", {{1, "AMBATO"}}},
    };
}

// clang-format on

void Agregar(std::vector<TDivisionDemo>& pFilas, std::int16_t pSmPais,
             const std::vector<TDepartamento>& pDepartamentos)
{
    // Each department row goes in ahead of its municipalities. For Antioquia the first two rows
    // are 170, 5, 0, 0 ANTIOQUIA and 170, 5, 1, 0 MEDELLÍN.
    for (const TDepartamento& d : pDepartamentos) {
        pFilas.push_back({pSmPais, d.SmCodigo, 0, 0, d.StNombre});
        for (const TMunicipio& m : d.Municipios)
            pFilas.push_back({pSmPais, d.SmCodigo, m.SmCodigo, 0, m.StNombre});
    }
}

}  // namespace

std::vector<TPaisDemo> PaisesDemo()
{
    // Code 0 stands for no country, with an empty abbreviation and zeros. SmMoneda is not unique:
    // Ecuador, Panamá and the United States share 2. Of these countries only Colombia and Ecuador
    // have rows in DivisionesDemo.
    return {
        {0, "SIN PAIS", "", 0, 0}, {170, "COLOMBIA", "COL", 57, 1}, {218, "ECUADOR", "ECU", 593, 2},
        {484, "MÉXICO", "MEX", 52, 5}, {591, "PANAMÁ", "PAN", 507, 2}, {604, "PERÚ", "PER", 51, 3},
        {724, "ESPAÑA", "ESP", 34, 6}, {840, "ESTADOS UNIDOS", "USA", 1, 2},
        {862, "VENEZUELA", "VEN", 58, 4},
    };
}

// Only Colombia gets a row of its own with department 0; Ecuador begins directly with its first
// province.
std::vector<TDivisionDemo> DivisionesDemo()
{
    // The country's own row (department 0) is kept: lookups pass over it.
    std::vector<TDivisionDemo> filas{{kPaisColombiaDemo, 0, 0, 0, "COLOMBIA"}};
    Agregar(filas, kPaisColombiaDemo, Colombia());
    const std::vector<TDivisionDemo> localidades = LocalidadesColombia();
    // Added after the Colombian municipalities, so Bogotá and Medellín precede their localities.
    // These rows are already complete and need no flattening.
    filas.insert(filas.end(), localidades.begin(), localidades.end());
    Agregar(filas, kPaisEcuadorDemo, Ecuador());
    return filas;
}
