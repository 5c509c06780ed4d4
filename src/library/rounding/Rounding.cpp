// SPDX-License-Identifier: Apache-2.0
// Rounding rules. The precisions are part of the rules: they decide the result at halves.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The single-precision value nearest to 10^potencia; strtof rounds the decimal text correctly,
// with no detour through a wider type that could round twice.
float PotenciaDiezSimple(int16_t potencia)
{
    const std::string texto = "1e" + std::to_string(potencia);
    const float p = std::strtof(texto.c_str(), nullptr);
    // Beyond float's range strtof gives infinity (1e39) or zero (1e-50), and the caller divides by
    // this value.
    if (p == 0.0f || !std::isfinite(p))
        throw ERangeError(QStringLiteral("Potencia de diez %1 fuera de rango para la función "
                                         "RedondearFloat")
                              .arg(potencia));
    return p;
}

// Keeps the sign of x: -2.7 gives -0.7, so a test for 0.5 or more fails for negatives.
long double Fraccion(long double x)
{
    return x - std::trunc(x);
}

// Nearest integer, ties to the even neighbour, whatever the floating-point rounding mode.
long double RedondeoPar(long double x)
{
    // floor keeps the remainder in [0, 1) for negatives too: -2.5 gives -3 and 0.5, and the odd -3
    // moves up to -2.
    const long double abajo = std::floor(x);
    const long double resto = x - abajo;
    if (resto > 0.5L || (resto == 0.5L && std::fmod(abajo, 2.0L) != 0))
        return abajo + 1;
    return abajo;
}

}  // namespace

long double TDtmGnLibre::RedondearFloat(long double pExNumero, int16_t pSmPotenciaDiez)
{
    const long double p = PotenciaDiezSimple(pSmPotenciaDiez);
    const long double x = pExNumero / p;
    // For 25 and power 1 the quotient 2.5 becomes 3, giving 30.
    const long double r = Fraccion(x) >= 0.5L ? std::trunc(x) + 1 : std::trunc(x);
    return p * r;
}

long double TDtmGnLibre::RedondearValor(long double pNumeroARedondear, int32_t pNumeroDeRedondeo,
                                        TTipoRedondeo pTipoRedondeo)
{
    if (pNumeroDeRedondeo == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    const long double unidad = pNumeroDeRedondeo;
    // Narrowing to double comes before the fraction is taken, so a quotient closer to a half than
    // double can tell counts as that half.
    const double q = double(pNumeroARedondear / unidad);
    const double fraccion = q - std::trunc(q);
    double r = q;
    // An exact multiple or a negative quotient keeps q as it is. For 130 in units of 100, q is
    // 1.3: trNormal and trPorAbajo give 100, trPorArriba 200.
    if (fraccion > 0) {
        switch (pTipoRedondeo) {
        case trNormal: r = fraccion >= 0.5 ? std::trunc(q) + 1 : std::trunc(q); break;
        case trPorArriba: r = std::trunc(q) + 1; break;
        case trPorAbajo: r = std::trunc(q); break;
        }
    }
    return unidad * r;
}

long double TDtmGnLibre::RedondearVenez(long double pExNumero)
{
    long double x = pExNumero;
    const long double entero = std::trunc(x);
    const long double centavos = (x - entero) * 100;
    const double fraccion = double(Fraccion(centavos));
    // Tenths of a cent are rounded first, so 1.2346 has 23.46 cents, 4.6 tenths become 5, and x
    // moves to 1.24.
    const long double decimaDeCentavo = RedondeoPar(static_cast<long double>(fraccion) * 10);
    if (decimaDeCentavo >= 5)
        x = entero + (std::trunc(centavos) + 1) / 100;
    const long double y = x * 100;
    // Doubling the fraction adds one cent away from zero from a half on. This is what rounds
    // negatives, which never pass the test above: -1.236 gives -123 - 1, hence -1.24.
    return (std::trunc(y) + std::trunc(2 * Fraccion(y))) / 100;
}

long double TDtmGnLibre::FormatearFloat(const QString& pStFormato, long double pExNumero,
                                        const TFormatSettings& pConfRegional)
{
    // Both calls need the same settings, so that the decimal separator written is the one read
    // back.
    return StrToFloat(FormatFloat(pStFormato, pExNumero, pConfRegional), pConfRegional);
}
