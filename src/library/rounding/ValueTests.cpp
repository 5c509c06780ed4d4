// SPDX-License-Identifier: Apache-2.0
// Tests on variant values, formatting with a fallback and the intersection of two ranges.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace {

// Orders two non-Null bounds by the platform's variant rules; values without an order (arrays)
// raise as the platform's ordering operators do.
bool EsMayor(const Variant& a, const Variant& b, const TFormatSettings& settings)
{
    const TVariantRelationship relacion = Variant::Compare(a, b, settings);
    if (relacion == vrNotEqual)
        throw EVariantError(QStringLiteral("Invalid variant operation"));
    return relacion == vrGreaterThan;
}

}  // namespace

bool TDtmGnLibre::EsFecha(const Variant& pVrFecha, const TFormatSettings& pConfRegional)
{
    try {
        (void)pVrFecha.toDateTime(pConfRegional);
        return true;
    } catch (const EVariantTypeCastError&) {
        return false;
    } catch (const EConvertError&) {
        return false;
    }
}

bool TDtmGnLibre::EsNumero(const Variant& pVrNumero, const TFormatSettings& pConfRegional)
{
    try {
        (void)pVrNumero.toDouble(pConfRegional);
        return true;
    } catch (...) {
        return false;
    }
}

QString TDtmGnLibre::FormatFloatDef(const QString& Format, const Variant& Value,
                                    long double Default, const TFormatSettings& pConfRegional)
{
    const long double valor = EsNumero(Value, pConfRegional) ? Value.toLongDouble(pConfRegional)
                                                             : Default;
    return FormatFloat(Format, valor, pConfRegional);
}

TArrayVar TDtmGnLibre::IntersecRangNum(const Variant& pVrRango1Izq, const Variant& pVrRango1Der,
                                       const Variant& pVrRango2Izq, const Variant& pVrRango2Der,
                                       const TFormatSettings& pConfRegional)
{
    // The platform orders Null below everything, which would make a Null bound look like an
    // open one; a range with an unknown bound has no known common part.
    if (pVrRango1Izq.isNull() || pVrRango1Der.isNull() || pVrRango2Izq.isNull()
        || pVrRango2Der.isNull())
        return {Variant::Null(), Variant::Null()};
    const Variant& inferior =
        EsMayor(pVrRango1Izq, pVrRango2Izq, pConfRegional) ? pVrRango1Izq : pVrRango2Izq;
    const Variant& superior =
        EsMayor(pVrRango2Der, pVrRango1Der, pConfRegional) ? pVrRango1Der : pVrRango2Der;
    if (EsMayor(inferior, superior, pConfRegional))
        return {Variant::Null(), Variant::Null()};
    return {inferior, superior};
}
