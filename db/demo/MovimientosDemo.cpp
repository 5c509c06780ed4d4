// SPDX-License-Identifier: Apache-2.0
#include "demo/MovimientosDemo.h"

#include "demo/CatalogoDemo.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace {

// Generates the accounting rows of NM_NCMOV and inserts them one at a time through a single
// prepared statement. The factory first loads its catalogues, staff lists and preformatted texts;
// then Fechas draws and sorts one date per row, and Insertar takes those dates in order and
// chooses the rest of the row. The first kMovimientosDeCobertura rows follow fixed patterns for
// date, type and nature, while later rows use weighted draws. The draws come from one shared
// TAzarDemo, so the order of calls shapes the data. Row texts are bound without copying and must
// stay in place until the row is executed.
constexpr std::array<std::int16_t, 2> kEmpresas = {340, 341};

struct TEmpresaMovimientos {
    std::int16_t SmCodigo;
    std::vector<TCentroCostoDemo> Centros;
    std::vector<std::int64_t> Empleados;   // identification numbers of its staff
};

// Everything a row needs that does not change from row to row, as UTF-8 ready to bind.
class TFabricaMovimientos {
public:
    TFabricaMovimientos(TAzarDemo& pAzar, int pAnio);
    // Processing dates of all rows, in date order (month * 32 + day): movements reach the
    // table as the payroll runs close, which also keeps the date indexes append-only.
    std::vector<std::uint16_t> Fechas(std::int64_t pInMovimientos);
    void Insertar(TSentenciaSqlite& pSentencia, std::int64_t pFila, std::uint16_t pFecha);

private:
    int ElegirTipo(std::int64_t pFila);
    void ElegirFecha(std::int64_t pFila, int& pMes, int& pDia);
    std::int16_t ElegirProceso(char pTipo);
    std::string_view ElegirTercero(const TEmpresaMovimientos& pEmpresa, const std::string& pCuenta);
    std::string_view ElegirDocumento(std::int16_t pProceso, int pMes);
    const char* ClaseNomina(std::int16_t pProceso);

    // Held by reference: the generator must outlive the factory, and its state advances with each
    // draw made here.
    TAzarDemo& FAzar;
    int FAnio;
    std::vector<TConceptoDemo> FConceptos;
    // One pool per entry of kTiposContables, holding indexes into FConceptos. Insertar draws from
    // a pool without testing for empty, so the catalogue needs at least one concept of each type.
    std::array<std::vector<std::size_t>, 4> FConceptosPorTipo;
    std::vector<TProcesoDemo> FProcesos;
    std::vector<TEmpresaMovimientos> FEmpresas;
    // Sized 13 by 32 so that real month and day numbers index directly; row 0, column 0 and days a
    // month lacks stay empty.
    std::array<std::array<std::string, 32>, 13> FFechas;      // [month][day]
    std::array<std::array<std::string, 32>, 13> FAuditorias;
    // Read as [process - 1], so ProcesosDemo must list the processes in code order from 1, without
    // gaps.
    std::vector<std::array<std::string, 13>> FObservaciones;  // [process - 1][month]
    // Backing storage for the views returned by ElegirTercero and ElegirDocumento. Each has its
    // own buffer because both texts are bound to the same row and must survive together until it
    // is executed.
    std::array<char, 32> FTercero{};
    std::array<char, 24> FDocumento{};
};

TFabricaMovimientos::TFabricaMovimientos(TAzarDemo& pAzar, int pAnio)
    : FAzar(pAzar), FAnio(pAnio), FConceptos(ConceptosDemo()), FProcesos(ProcesosDemo())
{
    for (std::size_t i = 0; i < FConceptos.size(); ++i) {
        for (std::size_t tipo = 0; tipo < std::size(kTiposContables); ++tipo)
            if (FConceptos[i].ChTipo == kTiposContables[tipo])
                FConceptosPorTipo[tipo].push_back(i);
    }
    // The order of kEmpresas fixes the positions in FEmpresas, which Insertar uses to weight the
    // companies.
    for (std::int16_t codigo : kEmpresas) {
        TEmpresaMovimientos empresa{codigo, CentrosCostoDemo(codigo), {}};
        const int personas = codigo == 340 ? 1800 : 450;
        for (int i = 0; i < personas; ++i) {
            // Most identity numbers have eight digits; newer ones have ten.
            empresa.Empleados.push_back(FAzar.Probable(0.7) ? FAzar.Entero(10'000'000, 99'999'999)
                                                            : FAzar.Entero(1'000'000'000, 1'199'999'999));
        }
        FEmpresas.push_back(std::move(empresa));
    }
    for (int mes = 1; mes <= 12; ++mes) {
        // daysInMonth depends on the year, so February gets a 29th entry only in leap years.
        for (int dia = 1; dia <= QDate(pAnio, mes, 1).daysInMonth(); ++dia) {
            const std::string fecha = QDate(pAnio, mes, dia).toString(u"yyyy-MM-dd").toStdString();
            FFechas[mes][dia] = fecha + " 00:00:00";
            FAuditorias[mes][dia] = fecha + " 19:30:00";
        }
    }
    for (const TProcesoDemo& proceso : FProcesos) {
        std::array<std::string, 13> porMes;
        for (int mes = 1; mes <= 12; ++mes)
            porMes[mes] = proceso.StPrefijo + " " + proceso.StNombre + " " + NombreMesDemo(mes) + " "
                          + std::to_string(pAnio);
        FObservaciones.push_back(std::move(porMes));
    }
}

int TFabricaMovimientos::ElegirTipo(std::int64_t pFila)
{
    // Coverage rows cycle through the four types, so row 5 gets type 1. Later rows fall into the
    // types with weights of 55, 15, 10 and 20 percent.
    if (pFila < kMovimientosDeCobertura)
        return static_cast<int>(pFila % 4);
    const double r = FAzar.Real();
    return r < 0.55 ? 0 : r < 0.70 ? 1 : r < 0.80 ? 2 : 3;
}

void TFabricaMovimientos::ElegirFecha(std::int64_t pFila, int& pMes, int& pDia)
{
    // Two coverage rows serve each month: the even one takes its first day and the odd one its
    // last. Row 2 gives February 1 and row 3 gives February 28, or 29 in a leap year; row 23 gives
    // December 31.
    if (pFila < kMovimientosDeCobertura) {
        pMes = static_cast<int>(pFila / 2) + 1;
        pDia = pFila % 2 == 0 ? 1 : QDate(FAnio, pMes, 1).daysInMonth();
        return;
    }
    pMes = static_cast<int>(FAzar.Entero(1, 12));
    const int dias = QDate(FAnio, pMes, 1).daysInMonth();
    // Payroll runs close mid-month and at month end; the rest spreads over the month.
    const double r = FAzar.Real();
    // 15 percent of the dates go to the month's last day and 10 percent to the 15th; the remaining
    // 75 percent are drawn from the whole month and can land on those days too.
    pDia = r < 0.15 ? dias : r < 0.25 ? 15 : static_cast<int>(FAzar.Entero(1, dias));
}

std::int16_t TFabricaMovimientos::ElegirProceso(char pTipo)
{
    // Types S, A and P are tied to their own processes. Any other type falls through to the
    // general draw below: 35 percent process 1, 45 percent process 2, and the last 20 percent
    // shared among the codes in kOtros.
    switch (pTipo) {
    case 'S': return FAzar.Probable(0.9) ? 4 : 9;
    case 'A': return 5;
    case 'P': return FAzar.Probable(0.85) ? 3 : 8;
    default: break;
    }
    const double r = FAzar.Real();
    if (r < 0.35)
        return 1;
    if (r < 0.80)
        return 2;
    static constexpr std::int16_t kOtros[] = {6, 7, 8, 9, 10, 11, 12};
    return kOtros[FAzar.Entero(0, std::size(kOtros) - 1)];
}

std::string_view TFabricaMovimientos::ElegirTercero(const TEmpresaMovimientos& pEmpresa,
                                                    const std::string& pCuenta)
{
    static constexpr const char* kEntidades[] = {
        "800130907", "800088702", "800224808", "800229739", "860011153",
        "860007336", "890900841", "899999239", "899999034"};
    // The account prefix decides the third party. Accounts without one of these prefixes leave
    // fijo null and get a random employee of the company instead.
    const char* fijo = nullptr;
    if (pCuenta.starts_with("2365"))
        fijo = "800197268";   // tax office
    else if (pCuenta.starts_with("1110"))
        fijo = "860002964";   // paying bank
    else if (pCuenta.starts_with("2370") || pCuenta.starts_with("2380"))
        fijo = kEntidades[FAzar.Entero(0, std::size(kEntidades) - 1)];
    if (fijo)
        return fijo;
    // Needs a non-empty staff list, since the upper bound is its size minus one.
    const std::int64_t empleado = pEmpresa.Empleados[FAzar.Entero(0, pEmpresa.Empleados.size() - 1)];
    const auto fin = std::to_chars(FTercero.data(), FTercero.data() + FTercero.size(), empleado).ptr;
    // to_chars writes no terminator, so the length comes from the end pointer. The view is valid
    // only until the next call overwrites FTercero.
    return {FTercero.data(), static_cast<std::size_t>(fin - FTercero.data())};
}

std::string_view TFabricaMovimientos::ElegirDocumento(std::int16_t pProceso, int pMes)
{
    int largo;
    if (FAzar.Probable(0.15)) {   // documents keyed by hand: a short number
        largo = std::snprintf(FDocumento.data(), FDocumento.size(), "%d",
                              static_cast<int>(FAzar.Entero(100, 99999)));
    } else {
        // Year, month, process and a final number from 1 to 4: process 2 in March 2026 with a draw
        // of 1 gives 2026030201.
        largo = std::snprintf(FDocumento.data(), FDocumento.size(), "%04d%02d%02d%02d", FAnio, pMes,
                              static_cast<int>(pProceso), static_cast<int>(FAzar.Entero(1, 4)));
    }
    return {FDocumento.data(), static_cast<std::size_t>(largo)};
}

const char* TFabricaMovimientos::ClaseNomina(std::int16_t pProceso)
{
    switch (pProceso) {
    case 1: return "1";
    case 6: return "5";
    case 7: return "4";
    case 8: return "7";
    case 9: return "6";
    default: break;
    }
    // Processes without a fixed class draw from this list; "3" appears three times in six, so it
    // comes up half the time.
    static constexpr const char* kGenerales[] = {"2", "3", "3", "3", "8", "9"};
    return kGenerales[FAzar.Entero(0, std::size(kGenerales) - 1)];
}

std::vector<std::uint16_t> TFabricaMovimientos::Fechas(std::int64_t pInMovimientos)
{
    std::vector<std::uint16_t> fechas;
    fechas.reserve(static_cast<std::size_t>(pInMovimientos));
    for (std::int64_t fila = 0; fila < pInMovimientos; ++fila) {
        int mes = 1, dia = 1;
        ElegirFecha(fila, mes, dia);
        // A day never exceeds 31, so multiplying the month by 32 keeps both parts separate and
        // makes numeric order equal date order. March 15 becomes 3 * 32 + 15 = 111, and Insertar
        // recovers 111 / 32 = 3 and 111 % 32 = 15.
        fechas.push_back(static_cast<std::uint16_t>(mes * 32 + dia));
    }
    std::sort(fechas.begin(), fechas.end());
    return fechas;
}

void TFabricaMovimientos::Insertar(TSentenciaSqlite& pSentencia, std::int64_t pFila,
                                   std::uint16_t pFecha)
{
    // About 65 percent of the rows go to the first company in kEmpresas and the rest to the
    // second.
    const TEmpresaMovimientos& empresa = FEmpresas[FAzar.Probable(0.65) ? 0 : 1];
    const int tipo = ElegirTipo(pFila);
    const std::vector<std::size_t>& pool = FConceptosPorTipo[tipo];
    const TConceptoDemo& concepto = FConceptos[pool[FAzar.Entero(0, pool.size() - 1)]];
    char naturaleza = concepto.ChNaturaleza;
    // The nature changes every four rows while the type changes on each one, so any eight
    // consecutive coverage rows hold all type-nature pairs: rows 0 to 3 are debits and rows 4 to 7
    // credits.
    if (pFila < kMovimientosDeCobertura)
        naturaleza = (pFila / 4) % 2 == 0 ? 'D' : 'C';
    else if (FAzar.Probable(0.2))   // the counterpart entry
        naturaleza = naturaleza == 'D' ? 'C' : 'D';
    // Chosen after the nature is final, so a flipped entry also moves to the concept's opposite
    // account.
    const std::string& cuenta = naturaleza == 'D' ? concepto.StCuentaDebito : concepto.StCuentaCredito;
    const int mes = pFecha / 32;
    const int dia = pFecha % 32;
    const std::int16_t proceso = ElegirProceso(concepto.ChTipo);
    const TCentroCostoDemo& centro = empresa.Centros[FAzar.Entero(0, empresa.Centros.size() - 1)];

    // The amount stays in whole cents until it is bound, so rounding is exact: 123456 loses its
    // remainder of 56 and is stored as 1234.0.
    std::int64_t centavos = FAzar.Entero(concepto.InMinimoCentavos, concepto.InMaximoCentavos);
    if (FAzar.Probable(0.4))
        centavos -= centavos % 100;   // many amounts are whole pesos

    static constexpr const char* kSubcuentas[] = {"", "01", "02", "03", "05", "0010", "0020"};
    pSentencia.Entero(1, empresa.SmCodigo)
        .Texto(2, std::string_view(&kTiposContables[tipo], 1))
        .Texto(3, centro.StUnidad)
        .Texto(4, cuenta)
        .Texto(5, kSubcuentas[FAzar.Entero(0, std::size(kSubcuentas) - 1)])
        .Real(6, static_cast<double>(centavos) / 100.0)
        .Texto(7, naturaleza == 'D' ? "D" : "C");
    // Some movements carry no third party: expense lines often, either empty or null.
    if (cuenta.starts_with('5') && FAzar.Probable(0.35)) {
        // Empty text and NULL are different values in SQL; each ends up on about 17.5 percent of
        // the rows with an account starting with 5.
        if (FAzar.Probable(0.5))
            pSentencia.Texto(8, "");
        else
            pSentencia.Nulo(8);
    } else {
        pSentencia.Texto(8, ElegirTercero(empresa, cuenta));
    }
    std::string_view observacion = FObservaciones[proceso - 1][mes];
    // Coverage rows keep the regular text; among later rows about 4 in 1000 lose it.
    if (pFila >= kMovimientosDeCobertura && FAzar.Probable(0.004))
        observacion = FAzar.Probable(0.5) ? "" : "V";   // keyed without the usual prefix
    pSentencia.Texto(9, FFechas[mes][dia])
        .Entero(10, concepto.SmCodigo)
        .Entero(11, proceso)
        .Texto(12, observacion)
        .Texto(13, ElegirDocumento(proceso, mes))
        .Entero(14, centro.SmCodigo)
        .Texto(15, ClaseNomina(proceso))
        .Texto(16, "NOMINA")
        .Texto(17, FAuditorias[mes][dia])
        .Texto(18, "A");
    pSentencia.Ejecutar();
}

} // namespace

void InsertarMovimientosDemo(TConexionSqlite& pConexion, TAzarDemo& pAzar, int pAnio,
                             std::int64_t pInMovimientos)
{
    // Declared before the statement so that it is destroyed after it: if an insert throws, the
    // statement is finalized while the texts bound to it still exist.
    TFabricaMovimientos fabrica(pAzar, pAnio);
    TSentenciaSqlite sentencia(pConexion,
        "INSERT INTO NM_NCMOV (COD_EMPR, TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN, "
        "NAT_TRAN, COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, "
        "CAM_RELA, ACT_USUA, ACT_HORA, ACT_ESTA) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::vector<std::uint16_t> fechas = fabrica.Fechas(pInMovimientos);
    for (std::int64_t fila = 0; fila < pInMovimientos; ++fila)
        fabrica.Insertar(sentencia, fila, fechas[static_cast<std::size_t>(fila)]);
}
