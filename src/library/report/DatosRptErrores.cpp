// SPDX-License-Identifier: Apache-2.0
#include "DatosRptErrores.h"

#include "library/UGnLibre.h"
#include "platform/SysUtils.h"
#include "suite/data/DataSet.h"
#include "suite/data/MemoryDataSet.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/session/SessionGlobals.h"

namespace {

// An empty or null value becomes an empty string, which lets the caller test one condition before
// it falls back to a session global.
QString Variable(const TDtmGnLibre& pModulo, const char* pStNombre)
{
    Variant valor;
    pModulo.RptErroresGetValue(QString::fromLatin1(pStNombre), valor);
    return valor.isEmpty() || valor.isNull() ? QString() : valor.toString();
}

// A null, closed or empty dataset, or a missing field, gives an empty string, so the header still
// prints its label, as in "NIT: ".
QString Campo(const TDataSet* pDs, const char* pStNombre)
{
    if (!pDs || !pDs->Active() || pDs->IsEmpty()) return {};
    const TField* f = pDs->FindField(QString::fromLatin1(pStNombre));
    return f ? f->AsString() : QString();
}

}  // namespace

// Both functions are set on every path, because the renderer calls them unchecked and an empty
// std::function throws.
TBandaRptErrores BandaDeDataSet(const TDataSet* pDataSet)
{
    TBandaRptErrores banda;
    const TField* texto =
        pDataSet && pDataSet->Active() ? pDataSet->FindField(QStringLiteral("TXT_ERRO")) : nullptr;
    if (!texto) {
        banda.Cantidad = [] { return 0; };
        banda.Texto = [](int) { return QString(); };
        return banda;
    }
    // The count is asked anew on each call, so Normalizar skips a band whose dataset has closed;
    // Texto has no such check and relies on a row below that count.
    banda.Cantidad = [pDataSet] { return pDataSet->Active() ? pDataSet->RecordCount() : 0; };
    banda.Texto = [texto](int fila) { return texto->AsStringAt(fila); };
    return banda;
}

TDatosRptErrores DatosRptErrores(const TDtmGnLibre& pModulo, const TDataSet* pQryGnEmpre,
                                 TDateTime pDtImpreso)
{
    TDatosRptErrores d;
    if (pQryGnEmpre && pQryGnEmpre->Active() && !pQryGnEmpre->IsEmpty())
        if (const TField* logo = pQryGnEmpre->FindField(QStringLiteral("BMP_REPO")))
            d.Logo = logo->AsBytes();
    d.Empresa = Campo(pQryGnEmpre, "NOM_EMPR");
    d.Nit = Campo(pQryGnEmpre, "NIT_EMPR");
    d.Titulo = Variable(pModulo, "gStTituloReporte");
    d.Definicion = Variable(pModulo, "gStRptDefinicion");
    // Before any log session the module knows neither code: the footer then names the
    // session's program and user rather than printing nothing.
    d.Programa = Variable(pModulo, "gStNomProg");
    if (d.Programa.trimmed().isEmpty()) d.Programa = gStNombProg;
    d.Usuario = Variable(pModulo, "gStCodUsua");
    if (d.Usuario.trimmed().isEmpty()) d.Usuario = gStParUsu;
    d.Fecha = DateToStr(pDtImpreso);
    d.Hora = FormatDateTime(FormatSettings().LongTimeFormat, pDtImpreso);
    // Band order is print order: with three entries here, Normalizar turns {0, 3, 0} into {1, 0,
    // 0}, and the grey fill starts again at row 0.
    d.Bandas[0] = BandaDeDataSet(pModulo.CdsRptErrores);
    d.Bandas[1] = BandaDeDataSet(pModulo.QryGnDloge);
    return d;
}
