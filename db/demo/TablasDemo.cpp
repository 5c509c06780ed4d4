// SPDX-License-Identifier: Apache-2.0
#include "demo/TablasDemo.h"

#include "demo/CatalogoDemo.h"
#include "demo/LogoDemo.h"

namespace {

// Fills the reference tables from the fixed catalogues, one function per table shape.
// InsertarReferenciasDemo computes a single audit time, runs the functions in turn and stores
// their row counts in the summary. Each function prepares its own statement, binds and executes
// row by row, and finalizes it on return. Texts are bound by address, so the catalogue entries,
// the user name and the audit time must outlive each Ejecutar.
constexpr const char* kUsuarioDemo = "ADMIN";

// Tables keyed by company and a code with a name, plus the audit columns.
template <typename TFila, typename TNombre>
int InsertarPorEmpresa(TConexionSqlite& pConexion, const std::string& pStSql,
                       const std::vector<TFila>& pFilas, const std::string& pStHora,
                       TNombre pNombre)
{
    // The SQL given must take exactly six parameters in this order: company, code, name, user,
    // time and state.
    TSentenciaSqlite sentencia(pConexion, pStSql);
    int filas = 0;
    for (const TEmpresaDemo& empresa : EmpresasDemo()) {
        for (const TFila& fila : pFilas) {
            // pNombre has to return a reference to text stored in the row. A string returned by
            // value would be destroyed at the end of this expression, before Ejecutar reads it.
            sentencia.Entero(1, empresa.SmCodigo).Entero(2, fila.SmCodigo)
                .Texto(3, pNombre(fila)).Texto(4, kUsuarioDemo).Texto(5, pStHora).Texto(6, "A");
            sentencia.Ejecutar();
            ++filas;
        }
    }
    return filas;
}

int InsertarEmpresas(TConexionSqlite& pConexion, const std::string& pStHora)
{
    TSentenciaSqlite sentencia(pConexion,
        "INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR, NIT_EMPR, PAI_EMPR, BMP_REPO, ACT_USUA, "
        "ACT_HORA, ACT_ESTA) VALUES (?, ?, ?, ?, ?, ?, ?, 'A')");
    int filas = 0;
    for (const TEmpresaDemo& empresa : EmpresasDemo()) {
        // LogoBmpDemo returns a temporary that is gone before Ejecutar runs; this works because
        // Bytes makes SQLite copy the data, unlike Texto.
        sentencia.Entero(1, empresa.SmCodigo).Texto(2, empresa.StNombre).Texto(3, empresa.StNit)
            .Entero(4, empresa.SmPais).Bytes(5, LogoBmpDemo(empresa.InColor))
            .Texto(6, kUsuarioDemo).Texto(7, pStHora);
        sentencia.Ejecutar();
        ++filas;
    }
    return filas;
}

int InsertarConceptos(TConexionSqlite& pConexion, const std::string& pStHora)
{
    TSentenciaSqlite sentencia(pConexion,
        "INSERT INTO NM_CONCE (COD_EMPR, COD_CONC, NOM_CONC, ABR_CONC, ACT_USUA, ACT_HORA, "
        "ACT_ESTA) VALUES (?, ?, ?, ?, ?, ?, 'A')");
    // The list is kept in a local so that its strings stay alive through both loops and it is
    // built once rather than once per company.
    const std::vector<TConceptoDemo> conceptos = ConceptosDemo();
    int filas = 0;
    for (const TEmpresaDemo& empresa : EmpresasDemo()) {
        for (const TConceptoDemo& concepto : conceptos) {
            sentencia.Entero(1, empresa.SmCodigo).Entero(2, concepto.SmCodigo)
                .Texto(3, concepto.StNombre).Texto(4, concepto.StAbreviatura)
                .Texto(5, kUsuarioDemo).Texto(6, pStHora);
            sentencia.Ejecutar();
            ++filas;
        }
    }
    // Counts rows over all companies; the caller divides it to get the number of distinct
    // concepts.
    return filas;
}

int InsertarCentros(TConexionSqlite& pConexion, const std::string& pStHora)
{
    TSentenciaSqlite sentencia(pConexion,
        "INSERT INTO GN_CCOST (COD_EMPR, COD_CCOS, NOM_CCOS, ACT_USUA, ACT_HORA, ACT_ESTA) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    int filas = 0;
    for (const TEmpresaDemo& empresa : EmpresasDemo()) {
        // The centres depend on the company, so this table cannot use InsertarPorEmpresa, which
        // repeats one list for each company.
        for (const TCentroCostoDemo& centro : CentrosCostoDemo(empresa.SmCodigo)) {
            sentencia.Entero(1, empresa.SmCodigo).Entero(2, centro.SmCodigo)
                .Texto(3, centro.StNombre).Texto(4, kUsuarioDemo).Texto(5, pStHora).Texto(6, "A");
            sentencia.Ejecutar();
            ++filas;
        }
    }
    return filas;
}

// Countries are shared by all companies, so each is inserted once and the count needs no division.
int InsertarPaises(TConexionSqlite& pConexion, const std::string& pStHora)
{
    TSentenciaSqlite sentencia(pConexion,
        "INSERT INTO gn_paise (cod_pais, nom_pais, abr_pais, ind_pais, cod_mone, act_usua, "
        "act_hora, act_esta) VALUES (?, ?, ?, ?, ?, ?, ?, 'A')");
    int filas = 0;
    for (const TPaisDemo& pais : PaisesDemo()) {
        sentencia.Entero(1, pais.SmCodigo).Texto(2, pais.StNombre).Texto(3, pais.StAbreviatura)
            .Entero(4, pais.InIndicativo).Entero(5, pais.SmMoneda).Texto(6, kUsuarioDemo)
            .Texto(7, pStHora);
        sentencia.Ejecutar();
        ++filas;
    }
    return filas;
}

// Takes no audit time because this insert fills no audit columns. A division is identified by four
// codes: country, department, municipality and locality.
int InsertarDivisiones(TConexionSqlite& pConexion)
{
    TSentenciaSqlite sentencia(pConexion,
        "INSERT INTO gn_divip (cod_pais, cod_dpto, cod_mpio, cod_loca, nom_mpio) "
        "VALUES (?, ?, ?, ?, ?)");
    int filas = 0;
    for (const TDivisionDemo& division : DivisionesDemo()) {
        sentencia.Entero(1, division.SmPais).Entero(2, division.SmDpto).Entero(3, division.SmMpio)
            .Entero(4, division.SmLoca).Texto(5, division.StNombre);
        sentencia.Ejecutar();
        ++filas;
    }
    return filas;
}

int InsertarProgramas(TConexionSqlite& pConexion, const std::string& pStHora)
{
    TSentenciaSqlite sentencia(pConexion,
        "INSERT INTO GN_PROGR (COD_PROG, NOM_PROG, ACT_USUA, ACT_HORA, ACT_ESTA) "
        "VALUES (?, ?, ?, ?, 'A')");
    int filas = 0;
    for (const TProgramaDemo& programa : ProgramasDemo()) {
        sentencia.Texto(1, programa.StCodigo).Texto(2, programa.StNombre)
            .Texto(3, kUsuarioDemo).Texto(4, pStHora);
        sentencia.Ejecutar();
        ++filas;
    }
    return filas;
}

} // namespace

std::string HoraAuditoriaDemo(int pAnio)
{
    // For 2026 this gives "2025-12-31 18:00:00", which is earlier than any movement date of that
    // year.
    return std::to_string(pAnio - 1) + "-12-31 18:00:00";
}

void InsertarReferenciasDemo(TConexionSqlite& pConexion, int pAnio, TResumenDemo& pResumen)
{
    // Kept in a local for the whole function, since the inserts bind its characters without
    // copying them.
    const std::string hora = HoraAuditoriaDemo(pAnio);
    // Turns a row total back into a catalogue size. The division is exact because each company
    // receives the same list: 24 rows over two companies are 12 entries. It needs at least one
    // company, or it would divide by zero.
    const auto porEmpresa = [](int pFilas) { return pFilas / static_cast<int>(EmpresasDemo().size()); };
    pResumen.InEmpresas = InsertarEmpresas(pConexion, hora);
    pResumen.InConceptos = porEmpresa(InsertarConceptos(pConexion, hora));
    // Stored as the full total, because the companies may have different numbers of centres.
    pResumen.InCentrosCosto = InsertarCentros(pConexion, hora);
    // The explicit reference return type matters: without it the lambda would return a copy of the
    // name, and the bound text would point to a destroyed string.
    const auto nombre = [](const auto& pFila) -> const std::string& { return pFila.StNombre; };
    pResumen.InTiposNomina = porEmpresa(InsertarPorEmpresa(pConexion,
        "INSERT INTO NM_TNOMI (COD_EMPR, COD_TNOM, NOM_TNOM, ACT_USUA, ACT_HORA, ACT_ESTA) "
        "VALUES (?, ?, ?, ?, ?, ?)", TiposNominaDemo(), hora, nombre));
    pResumen.InProcesos = porEmpresa(InsertarPorEmpresa(pConexion,
        "INSERT INTO NM_NCIPR (COD_EMPR, COD_IPRO, NOM_IPRO, ACT_USUA, ACT_HORA, ACT_ESTA) "
        "VALUES (?, ?, ?, ?, ?, ?)", ProcesosDemo(), hora, nombre));
    pResumen.InPaises = InsertarPaises(pConexion, hora);
    pResumen.InDivisiones = InsertarDivisiones(pConexion);
    pResumen.InProgramas = InsertarProgramas(pConexion, hora);
}
