// SPDX-License-Identifier: Apache-2.0
#include "demo/CatalogoDemo.h"

#include <QString>

#include <array>

namespace {

// Cuts a UTF-8 text to a column width counted in characters, as the databases count them.
std::string Recortar(const std::string& pStTexto, int pAncho)
{
    // The cut comes before the trim, so a cut that lands just after a word leaves no trailing
    // space. AJUSTE PROVISIÓN CESANTÍAS AÑO ANTERIOR has 39 characters; with RETROACTIVO appended
    // it is cut to 40, the last one a space, and comes back as the same 39.
    return QString::fromUtf8(pStTexto).left(pAncho).trimmed().toStdString();
}

// A row added here yields one concept for each entry of kCalificativos. Its place in the table
// gives its code, so a row inserted in the middle renumbers the later ones in every block.
struct TBaseConcepto {
    const char* Nombre;
    const char* Abreviatura;
    char Tipo;
    char Naturaleza;
    // Both accounts are filled whatever Naturaleza holds, so a movement on either side finds its
    // account.
    const char* Debito;
    const char* Credito;
    // Whole pesos, unlike the centavos of TConceptoDemo; ConceptosDemo multiplies by 100.
    std::int64_t MinimoPesos;
    std::int64_t MaximoPesos;
};

// Earnings and employer costs debit an expense account; deductions credit a liability and
// debit salaries payable. Accounts follow the Colombian chart of accounts.
constexpr TBaseConcepto kBasesConcepto[] = {
    {"SUELDO BASICO", "SUELDO", 'N', 'D', "510506", "250505", 1300000, 9500000},
    {"AUXILIO DE TRANSPORTE", "AUX TRANSP", 'N', 'D', "510527", "250505", 162000, 200000},
    {"HORAS EXTRAS DIURNAS", "HED", 'N', 'D', "510515", "250505", 12000, 480000},
    {"HORAS EXTRAS NOCTURNAS", "HEN", 'N', 'D', "510515", "250505", 17000, 620000},
    {"RECARGO NOCTURNO", "REC NOCT", 'N', 'D', "510518", "250505", 8000, 350000},
    {"RECARGO DOMINICAL Y FESTIVO", "REC DOMFES", 'N', 'D', "510518", "250505", 45000, 700000},
    {"COMISIONES SOBRE VENTAS", "COMISIONES", 'N', 'D', "510521", "250505", 90000, 4800000},
    {"BONIFICACIÓN POR PRODUCTIVIDAD", "BONIF PROD", 'N', 'D', "510548", "250505", 100000, 2500000},
    {"INCAPACIDAD GENERAL EPS", "INCAP EPS", 'N', 'D', "510560", "250505", 40000, 1900000},
    {"LICENCIA DE MATERNIDAD", "LIC MATERN", 'N', 'D', "510560", "250505", 1300000, 6000000},
    {"VACACIONES DISFRUTADAS", "VAC DISFR", 'N', 'D', "510539", "250505", 600000, 5200000},
    {"PRIMA DE SERVICIOS", "PRIMA", 'N', 'D', "510536", "250505", 650000, 4800000},
    {"AUXILIO DE ALIMENTACIÓN", "AUX ALIM", 'N', 'D', "510545", "250505", 80000, 350000},
    {"VIÁTICOS PERMANENTES", "VIATICOS", 'N', 'D', "510563", "250505", 150000, 1800000},
    {"CESANTÍAS CONSOLIDADAS PAGADAS", "CESANTIAS", 'N', 'D', "261005", "250505", 1300000, 9500000},
    {"INTERESES SOBRE CESANTÍAS", "INT CESANT", 'N', 'D', "261010", "250505", 150000, 1140000},
    {"INDEMNIZACIÓN POR TERMINACIÓN DE CONTRATO", "INDEMNIZ", 'N', 'D', "510542", "250505", 900000, 25000000},
    {"AUXILIO DE CONECTIVIDAD DIGITAL", "AUX CONECT", 'N', 'D', "510527", "250505", 162000, 200000},
    {"APORTE SALUD EMPLEADO", "SALUD EMP", 'N', 'C', "250505", "237005", 52000, 380000},
    {"APORTE PENSIÓN EMPLEADO", "PENSION EMP", 'N', 'C', "250505", "238030", 52000, 380000},
    {"FONDO DE SOLIDARIDAD PENSIONAL", "FSP", 'N', 'C', "250505", "238030", 13000, 95000},
    {"RETENCIÓN EN LA FUENTE", "RETEFUENTE", 'N', 'C', "250505", "236505", 15000, 1650000},
    {"EMBARGO JUDICIAL", "EMBARGO", 'N', 'C', "250505", "237025", 100000, 1200000},
    {"LIBRANZA BANCARIA", "LIBRANZA", 'N', 'C', "250505", "237030", 80000, 900000},
    {"FONDO DE EMPLEADOS", "FONDO EMP", 'N', 'C', "250505", "237035", 30000, 400000},
    {"PRÉSTAMO A EMPLEADOS", "PRESTAMO", 'N', 'C', "250505", "136525", 50000, 700000},
    {"CUOTA SINDICAL", "CUOTA SIND", 'N', 'C', "250505", "237040", 10000, 60000},
    {"MEDICINA PREPAGADA", "MED PREPAG", 'N', 'C', "250505", "237045", 120000, 650000},
    {"SEGURO DE VIDA VOLUNTARIO", "SEG VIDA", 'N', 'C', "250505", "237045", 20000, 90000},
    {"APORTE VOLUNTARIO PENSIÓN AFC", "AFC", 'N', 'C', "250505", "238030", 100000, 2000000},
    {"NETO A PAGAR", "NETO", 'N', 'C', "250505", "111005", 900000, 8800000},
    {"APORTE SALUD EMPRESA", "SALUD EMPR", 'S', 'D', "510569", "237005", 110000, 810000},
    {"APORTE PENSIÓN EMPRESA", "PENSION EMPR", 'S', 'D', "510570", "238030", 156000, 1140000},
    {"RIESGOS LABORALES ARL", "ARL", 'S', 'D', "510568", "237006", 6800, 660000},
    {"APORTE SALUD APRENDICES", "SALUD APREN", 'S', 'D', "510569", "237005", 52000, 110000},
    {"RIESGOS LABORALES APRENDICES", "ARL APREN", 'S', 'D', "510568", "237006", 6800, 15000},
    {"CAJA DE COMPENSACIÓN FAMILIAR", "CCF", 'A', 'D', "510572", "237010", 52000, 380000},
    {"INSTITUTO COLOMBIANO DE BIENESTAR FAMILIAR", "ICBF", 'A', 'D', "510575", "237015", 39000, 285000},
    {"SERVICIO NACIONAL DE APRENDIZAJE SENA", "SENA", 'A', 'D', "510578", "237020", 26000, 190000},
    {"PROVISIÓN CESANTÍAS", "PROV CES", 'P', 'D', "510530", "261005", 108000, 790000},
    {"PROVISIÓN INTERESES SOBRE CESANTÍAS", "PROV INTCES", 'P', 'D', "510533", "261010", 13000, 95000},
    {"PROVISIÓN PRIMA DE SERVICIOS", "PROV PRIMA", 'P', 'D', "510536", "261020", 108000, 790000},
    {"PROVISIÓN VACACIONES", "PROV VAC", 'P', 'D', "510539", "261015", 54000, 396000},
    {"PROVISIÓN BONIFICACIÓN ANUAL", "PROV BONIF", 'P', 'D', "510548", "261095", 40000, 500000},
    {"PROVISIÓN INDEMNIZACIONES LABORALES", "PROV INDEM", 'P', 'D', "510542", "261095", 60000, 900000},
    {"AJUSTE PROVISIÓN CESANTÍAS AÑO ANTERIOR", "AJ PROV CES", 'P', 'C', "261005", "510530", 5000, 450000},
    {"AJUSTE PROVISIÓN VACACIONES", "AJ PROV VAC", 'P', 'C', "261015", "510539", 5000, 300000},
    {"REINTEGRO DE INCAPACIDADES EPS", "REINT INCAP", 'N', 'C', "136595", "510560", 40000, 1900000},
    {"DESCUENTO POR AUSENTISMO", "AUSENTISMO", 'N', 'C', "250505", "510506", 45000, 400000},
    {"APORTE PENSIÓN EMPRESA SALARIO INTEGRAL", "PENS INTEG", 'S', 'D', "510570", "238030", 700000, 2900000},
};

// Both texts carry their own leading space because ConceptosDemo joins them to the base text
// without a separator. The longest abbreviation, PENSION EMPR with RETRO, has 18 characters, so
// the cut at 20 shortens none of them.
struct TCalificativo {
    const char* Sufijo;
    const char* Abreviatura;
};

// Each base concept exists plain and in these variants; codes go in blocks of 100.
constexpr TCalificativo kCalificativos[] = {
    {"", ""},
    {" RETROACTIVO", " RETRO"},
    {" AJUSTE MES ANTERIOR", " AJ"},
    {" SALARIO INTEGRAL", " INT"},
    {" PERSONAL TEMPORAL", " TEMP"},
    {" APRENDICES SENA", " APR"},
    {" LIQUIDACIÓN DEFINITIVA", " LIQ"},
    {" SEDE PRINCIPAL", " SP"},
};

struct TArea {
    // Two digits, since CentrosCostoDemo appends the city as a third: 31 in the third city becomes
    // 313.
    int Codigo;
    const char* Nombre;
};

constexpr TArea kAreas[] = {
    {11, "ADMINISTRACION"}, {12, "GERENCIA GENERAL"}, {21, "VENTAS"},
    {22, "MERCADEO"}, {31, "PRODUCCION"}, {32, "MANTENIMIENTO"},
    {33, "CONTROL DE CALIDAD"}, {41, "LOGISTICA Y DISTRIBUCION"}, {51, "GESTION HUMANA"},
    {61, "TECNOLOGIA"},
};

// The position is part of the cost centre code, the first entry being city 1. Reordering the list
// changes which city a code means, and also which two cities the smaller company gets.
constexpr const char* kCiudades[] = {"BOGOTA", "MEDELLIN", "CALI", "BARRANQUILLA", "BUCARAMANGA"};

} // namespace

// Crosses the 8 variants with the 50 base concepts into 400 rows in ascending code order: 1 to 50
// plain, 101 to 150 with RETROACTIVO, and so on up to 701 to 750.
std::vector<TConceptoDemo> ConceptosDemo()
{
    std::vector<TConceptoDemo> conceptos;
    int bloque = 0;
    for (const TCalificativo& calificativo : kCalificativos) {
        // Restarting at 1 in each block gives a concept and its variants the same last two digits:
        // 17 is the plain INDEMNIZACIÓN, 117 its RETROACTIVO form. A block has room for 100 base
        // rows; a 101st would take the first code of the next block.
        int posicion = 1;
        for (const TBaseConcepto& base : kBasesConcepto) {
            // Names can repeat after the cut, codes cannot. INDEMNIZACIÓN POR TERMINACIÓN DE
            // CONTRATO has 41 characters, so its eight variants share the same 40 and differ only
            // in code and abbreviation. The amounts need 64 bits: 25000000 pesos are 2500000000
            // centavos, more than a signed 32-bit integer holds.
            conceptos.push_back({
                static_cast<std::int16_t>(bloque * 100 + posicion++),
                Recortar(std::string(base.Nombre) + calificativo.Sufijo, 40),
                Recortar(std::string(base.Abreviatura) + calificativo.Abreviatura, 20),
                base.Tipo, base.Naturaleza, base.Debito, base.Credito,
                base.MinimoPesos * 100, base.MaximoPesos * 100});
        }
        ++bloque;
    }
    return conceptos;
}

// Gives 51 centres for company 340 (10 areas in 5 cities, plus the special one) and 21 for any
// other number.
std::vector<TCentroCostoDemo> CentrosCostoDemo(std::int16_t pSmEmpresa)
{
    // The second company works only in the first two cities.
    const int ciudades = pSmEmpresa == 340 ? 5 : 2;
    const std::string empresa = std::to_string(pSmEmpresa);
    std::vector<TCentroCostoDemo> centros;
    for (const TArea& area : kAreas) {
        for (int ciudad = 1; ciudad <= ciudades; ++ciudad) {
            // The city must stay a single digit, or codes of neighbouring areas would overlap:
            // area 11 gives 111 to 115 and area 12 gives 121 to 125.
            const int codigo = area.Codigo * 10 + ciudad;
            // The unit is the company followed by the code padded to four digits, so 111 in
            // company 340 becomes 3400111. The city counts from 1 and the array from 0, hence the
            // subtraction.
            centros.push_back({static_cast<std::int16_t>(codigo),
                               std::string(area.Nombre) + " " + kCiudades[ciudad - 1],
                               empresa + QString::number(codigo).rightJustified(4, '0').toStdString()});
        }
    }
    // A deliberately long case outside the area and city scheme; 999 cannot clash while area codes
    // stay below 99. Its name has 79 characters and fits the column uncut.
    centros.push_back({999,
                       "DIRECCIÓN NACIONAL DE PROYECTOS ESPECIALES, INNOVACIÓN Y TRANSFORMACIÓN DIGITAL",
                       empresa + "-DIRECCION-PROYECTOS-ESPECIALES"});
    // Only the special centre is long enough to be shortened here, to
    // 340-DIRECCION-PROYECTOS-ESPECI for company 340.
    for (TCentroCostoDemo& centro : centros)
        centro.StUnidad = Recortar(centro.StUnidad, 30);
    return centros;
}

std::vector<TCodigoNombreDemo> TiposNominaDemo()
{
    // These names do not pass through Recortar, so a new one must already fit its column.
    return {
        {1, "NOMINA SEMANAL"}, {2, "NOMINA QUINCENAL"}, {3, "NOMINA MENSUAL"},
        {4, "PRIMA DE SERVICIOS"}, {5, "VACACIONES"}, {6, "LIQUIDACION DE CONTRATOS"},
        {7, "CESANTIAS E INTERESES"}, {8, "NOMINA DE PENSIONADOS"}, {9, "APRENDICES SENA"},
    };
}

// Process codes are a separate series from the payroll types: 3 is PROVISIONES MENSUALES here and
// NOMINA MENSUAL there. The prefixes are all different, so each one identifies its process.
std::vector<TProcesoDemo> ProcesosDemo()
{
    return {
        {1, "NOMINA SEMANAL", "JS"}, {2, "NOMINA QUINCENAL", "JN"},
        {3, "PROVISIONES MENSUALES", "PR"}, {4, "AUTOLIQUIDACION SEGURIDAD SOCIAL", "SS"},
        {5, "APORTES PARAFISCALES", "PF"}, {6, "LIQUIDACION DE VACACIONES", "VC"},
        {7, "PRIMA DE SERVICIOS", "PS"}, {8, "CONSIGNACION DE CESANTIAS", "CS"},
        {9, "LIQUIDACION DEFINITIVA DE CONTRATOS", "LQ"}, {10, "RETROACTIVOS SALARIALES", "RT"},
        {11, "AJUSTES CONTABLES DE NOMINA", "AJ"}, {12, "INCAPACIDADES Y LICENCIAS", "IN"},
    };
}

std::vector<TEmpresaDemo> EmpresasDemo()
{
    // The number 340 is also written out in CentrosCostoDemo and in the generator's query for
    // unknown movements, so changing it here means changing it there too.
    return {
        {340, "VENDRALITA S.A.S.", "900456789-1", 170, 0x1F5FA8},
        {341, "VENDRALITA SERVICIOS LOGÍSTICOS Y DE DISTRIBUCIÓN S.A.S.", "901234567-3", 170,
         0x2E8B57},
    };
}

std::vector<TProgramaDemo> ProgramasDemo()
{
    // Codes are not cut here, and several already use the full 8 characters.
    return {
        {"ZNmIbrax", "INTERFAZ CONTABLE DE NOMINA"}, {"ZNmLiqui", "LIQUIDACION DE NOMINA"},
        {"ZNmProvi", "PROVISIONES DE NOMINA"}, {"ZNmSegSo", "AUTOLIQUIDACION SEGURIDAD SOCIAL"},
        {"ZGnParam", "PARAMETROS GENERALES"}, {"ZELMOR", "ZELMOR"},
    };
}

std::string NombreMesDemo(int pMes)
{
    static const std::array<const char*, 12> kMeses = {
        "ENERO", "FEBRERO", "MARZO", "ABRIL", "MAYO", "JUNIO", "JULIO", "AGOSTO",
        "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    // Months run from 1 to 12. Any other number makes at() throw std::out_of_range: 13 asks for
    // index 12, and 0 wraps to a huge unsigned index.
    return kMeses.at(static_cast<std::size_t>(pMes - 1));
}
