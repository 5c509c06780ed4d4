// SPDX-License-Identifier: Apache-2.0
// The demo database's reference data: readable Spanish names for concepts, cost centres,
// payroll types, processes, companies and programs (countries and political divisions in
// DivipolaDemo.h, included here). Pure
// functions returning fresh values; texts are UTF-8 and already cut to their column widths.
#pragma once

#include "demo/DivipolaDemo.h"

#include <cstdint>
#include <string>
#include <vector>

// Kinds of accounting movement (NM_NCMOV.TIP_CONT).
inline constexpr char kTiposContables[] = {'N', 'S', 'A', 'P'};

struct TConceptoDemo {
    std::int16_t SmCodigo;
    std::string StNombre;        // NOM_CONC, at most 40 characters
    std::string StAbreviatura;   // ABR_CONC, at most 20 characters
    char ChTipo;                 // TIP_CONT of the movements it produces
    char ChNaturaleza;           // its usual nature: 'D' earnings and costs, 'C' deductions
    std::string StCuentaDebito;  // account of a debit movement
    std::string StCuentaCredito; // account of a credit movement
    std::int64_t InMinimoCentavos;
    std::int64_t InMaximoCentavos;
};

struct TCentroCostoDemo {
    std::int16_t SmCodigo;
    std::string StNombre;   // NOM_CCOS, at most 90 characters
    std::string StUnidad;   // business unit written to NM_NCMOV.CCO_RELA
};

struct TCodigoNombreDemo {
    std::int16_t SmCodigo;
    std::string StNombre;
};

struct TProcesoDemo {
    std::int16_t SmCodigo;
    std::string StNombre;    // NOM_IPRO
    std::string StPrefijo;   // two letters that open the observations of its movements
};

struct TEmpresaDemo {
    std::int16_t SmCodigo;
    std::string StNombre;
    std::string StNit;
    std::int16_t SmPais;
    std::uint32_t InColor;   // 0xRRGGBB of its logo
};

struct TProgramaDemo {
    std::string StCodigo;   // COD_PROG, at most 8 characters
    std::string StNombre;
};

std::vector<TConceptoDemo> ConceptosDemo();
std::vector<TCentroCostoDemo> CentrosCostoDemo(std::int16_t pSmEmpresa);
std::vector<TCodigoNombreDemo> TiposNominaDemo();
std::vector<TProcesoDemo> ProcesosDemo();
std::vector<TEmpresaDemo> EmpresasDemo();
std::vector<TProgramaDemo> ProgramasDemo();
std::string NombreMesDemo(int pMes);             // "ENERO" .. "DICIEMBRE"
