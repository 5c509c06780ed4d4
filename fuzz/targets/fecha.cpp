// SPDX-License-Identifier: Apache-2.0
// Dates typed by users through StrToDate, under three regional settings: the Try form and the
// raising form agree, a rejection is EConvertError and nothing else, an accepted text is a whole
// day within the platform's range, and the short-date text of that day parses to the same day;
// the short-date text of any day of the range reads back as that day.
#include "FuzzInput.h"
#include "Settings.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <cstring>

namespace {

void Comprobar(const QString& texto)
{
    for (const TFormatSettings& ajustes : fuzz::AllSettings()) {
        TDateTime probado = 0;
        const bool valido = TryStrToDate(texto, probado, ajustes);
        TDateTime fecha = 0;
        const bool error = fuzz::Raises<EConvertError>([&] { fecha = StrToDate(texto, ajustes); }, texto);
        FUZZ_CHECK(error != valido, texto);
        if (!valido)
            continue;
        FUZZ_CHECK(fecha == probado, texto);
        FUZZ_CHECK(fecha >= MinDateTime && fecha <= MaxDateTime && fecha == DateOf(fecha), texto);
        const QString escrito = DateToStr(fecha, ajustes);
        TDateTime otra = 0;
        FUZZ_CHECK(TryStrToDate(escrito, otra, ajustes), texto + QStringLiteral(" -> ") + escrito);
        FUZZ_CHECK(otra == fecha, texto + QStringLiteral(" -> ") + escrito);
    }
}

// Any day of the range, written as a short date, reads back as that day.
void ComprobarDia(const uint8_t* data, size_t size)
{
    uint32_t bits = 0;
    std::memcpy(&bits, data, size < 4 ? size : 4);
    const int anio = 1 + int(bits % 9999), mes = 1 + int(bits / 9999 % 12);
    const int dia = 1 + int(bits / 9999 / 12 % uint32_t(DaysInAMonth(anio, mes)));
    const TDateTime fecha = EncodeDate(anio, mes, dia);
    for (const TFormatSettings& ajustes : fuzz::AllSettings()) {
        const QString escrito = DateToStr(fecha, ajustes);
        TDateTime leida = 0;
        FUZZ_CHECK(TryStrToDate(escrito, leida, ajustes) && leida == fecha, escrito);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ComprobarDia(data, size);
    fuzz::ForEachText(data, size, Comprobar);
    return 0;
}
