// SPDX-License-Identifier: Apache-2.0
// ReConsultar: a parameterised dataset opened again with values by position. The remote
// dataset and the direct query share one parameter list type, so one routine serves both.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/RemoteDataSet.h"

namespace {

// Reopens a dataset with new parameter values, or leaves it open when the values given are those
// it already holds. Both public overloads pass through ReConsultarDataSet, which compares with
// ParametrosIguales and, if a reopen is needed, closes, assigns, checks the input parameters and
// opens. An empty or null value counts as not given: it rules out the shortcut, and its parameter
// keeps what it had.
bool SinValor(const Variant& pVrValor) { return pVrValor.isEmpty() || pVrValor.isNull(); }

// True only when every value is given and equal to its parameter's; stops at the first that
// is not. A list longer than the parameters raises the list's index error here.
bool ParametrosIguales(const TParams& pParams, const QVector<Variant>& pValores)
{
    // Without values there is nothing to compare, so a call with an empty list reopens the dataset
    // on its current parameters.
    if (pValores.isEmpty()) return false;
    // A shorter list compares only the leading parameters: two values against three parameters
    // leave the third unexamined.
    for (qsizetype i = 0; i < pValores.size(); ++i) {
        const Variant& valor = pValores[i];
        if (SinValor(valor) || !Variant::Equals(valor, pParams[static_cast<int>(i)].Value()))
            return false;
    }
    return true;
}

// By the variant's own kind, for parameters whose declared type says nothing.
void AsignarPorClase(TParam& pParam, const Variant& pVrValor)
{
    // The mask drops the array and by-reference flags, leaving the base kind to choose the setter.
    switch (VarType(pVrValor) & varTypeMask) {
        case varSmallint:
            pParam.SetAsSmallInt(pVrValor.toInt());
            break;
        case varInteger:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varUInt64:
            pParam.SetAsInteger(pVrValor.toInt());
            break;
        case varSingle:
        case varDouble:
        case varCurrency:
            pParam.SetAsFloat(pVrValor.toDouble());
            break;
        case varDate:
            pParam.SetAsDateTime(pVrValor.toDateTime());
            break;
        case varOleStr:
        case varString:
        case varUString:
        case varStrArg:
        case varUStrArg:
            pParam.SetAsString(pVrValor.toString());
            break;
        default:
            pParam.SetAsVariant(pVrValor);  // 64-bit integers, booleans, ...
    }
}

void AsignarParametro(TParam& pParam, const Variant& pVrValor)
{
    // The declared type wins over the value's own kind, so the text "12" for an ftInteger
    // parameter goes through toInt.
    switch (pParam.DataType()) {
        case ftString:
            pParam.SetAsString(pVrValor.toString());
            break;
        case ftSmallint:
            pParam.SetAsSmallInt(pVrValor.toInt());
            break;
        case ftInteger:
        case ftWord:
        case ftLongWord:
        case ftShortint:
        case ftByte:
            pParam.SetAsInteger(pVrValor.toInt());
            break;
        case ftFloat:
        case ftCurrency:
        case ftSingle:
            pParam.SetAsFloat(pVrValor.toDouble());
            break;
        case ftDate:
            pParam.SetAsDate(pVrValor.toDouble());
            break;
        case ftDateTime:
            pParam.SetAsDateTime(pVrValor.toDouble());
            break;
        default:
            AsignarPorClase(pParam, pVrValor);
    }
}

void ReConsultarDataSet(TDataSet* pConsulta, const QVector<Variant>& pValores, bool pBoForzar)
{
    if (!pConsulta) throw Exception(QStringLiteral("ReConsultar: no se indicó la consulta"));
    TParams& params = pConsulta->Params();
    // The comparison comes last, so a forced call or a closed dataset reopens without it.
    const bool omitir = !pBoForzar && pConsulta->Active() && ParametrosIguales(params, pValores);
    if (!omitir) {
        // An exception raised between here and Open leaves the dataset closed.
        pConsulta->Close();
        for (qsizetype i = 0; i < pValores.size(); ++i)
            if (!SinValor(pValores[i])) AsignarParametro(params[static_cast<int>(i)], pValores[i]);
        // This covers the whole parameter list, not just the values passed, so a skipped value is
        // accepted if its parameter is still filled from before. The message counts from 1: index
        // 0 is reported as parameter 1.
        for (int i = 0; i < params.Count(); ++i) {
            if (params[i].ParamType() == ptInput && params[i].IsNull())
                throw Exception(
                    QStringLiteral("No se ha asignado el parámetro %1 de la consulta %2")
                        .arg(i + 1)
                        .arg(pConsulta->Name()));
        }
        pConsulta->Open();
    }
    // Runs after a skipped reopen too, so the caller starts at the first row either way.
    if (pConsulta->Active() && !pConsulta->IsEmpty()) pConsulta->First();
}

}  // namespace

void TDtmGnLibre::ReConsultar(TRemoteDataSet* pConsulta, const QVector<Variant>& pValores,
                              bool pBoForzar)
{
    // A null pointer stays null as a TDataSet*, so the shared routine's check covers both
    // overloads.
    ReConsultarDataSet(pConsulta, pValores, pBoForzar);
}

void TDtmGnLibre::ReConsultar(TDirectQuery* pConsulta, const QVector<Variant>& pValores,
                              bool pBoForzar)
{
    ReConsultarDataSet(pConsulta, pValores, pBoForzar);
}
