// SPDX-License-Identifier: Apache-2.0
// Numbers typed by users through StrToFloat and StrToInt, under three regional settings: the Try
// and raising forms agree, a rejection is EConvertError and nothing else; an accepted float is
// finite, and its general-format text parses to a value whose text is the same (and within 15
// digits of it); an integer is accepted exactly when it is a strict decimal 32-bit value and
// writes back to a text that parses to it. Any finite double's text reads back the same way.
#include "Decimal.h"
#include "FuzzInput.h"
#include "Settings.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <cmath>
#include <cstring>

namespace {

void ComprobarFlotante(const QString& texto, const TFormatSettings& ajustes)
{
    long double probado = 0;
    const bool valido = TryStrToFloat(texto, probado, ajustes);
    long double valor = 0;
    const bool error = fuzz::Raises<EConvertError>([&] { valor = StrToFloat(texto, ajustes); }, texto);
    FUZZ_CHECK(error != valido, texto);
    if (!valido)
        return;
    FUZZ_CHECK(valor == probado && std::isfinite(valor), texto);
    const QString escrito = FloatToStr(valor, ajustes);
    long double otro = 0;
    FUZZ_CHECK(TryStrToFloat(escrito, otro, ajustes), texto + QStringLiteral(" -> ") + escrito);
    FUZZ_CHECK(FloatToStr(otro, ajustes) == escrito, texto + QStringLiteral(" -> ") + escrito);
    FUZZ_CHECK(std::fabs(otro - valor) <= std::fabs(valor) * 1e-14L, texto + QStringLiteral(" -> ") + escrito);
}

void ComprobarEntero(const QString& texto)
{
    int probado = 0;
    const bool valido = TryStrToInt(texto, probado);
    int valor = 0;
    const bool error = fuzz::Raises<EConvertError>([&] { valor = StrToInt(texto); }, texto);
    FUZZ_CHECK(error != valido, texto);
    const auto esperado = fuzz::DecimalInt32(texto);
    FUZZ_CHECK(valido == esperado.has_value(), texto);
    if (!valido)
        return;
    FUZZ_CHECK(valor == probado && valor == *esperado, texto);
    FUZZ_CHECK(StrToInt(IntToStr(valor)) == valor, texto);
}

void Comprobar(const QString& texto)
{
    for (const TFormatSettings& ajustes : fuzz::AllSettings())
        ComprobarFlotante(texto, ajustes);
    ComprobarEntero(texto);
}

// Any finite double, in the general format, reads back to a value written the same.
void ComprobarDoble(const uint8_t* data, size_t size)
{
    double valor = 0;
    std::memcpy(&valor, data, size < 8 ? size : 8);
    if (!std::isfinite(valor))
        return;
    for (const TFormatSettings& ajustes : fuzz::AllSettings()) {
        const QString escrito = FloatToStr(valor, ajustes);
        long double leido = 0;
        FUZZ_CHECK(TryStrToFloat(escrito, leido, ajustes), escrito);
        FUZZ_CHECK(FloatToStr(leido, ajustes) == escrito, escrito);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ComprobarDoble(data, size);
    fuzz::ForEachText(data, size, Comprobar);
    return 0;
}
