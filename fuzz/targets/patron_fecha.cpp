// SPDX-License-Identifier: Apache-2.0
// Date-time patterns (from the texts file and from callers) through FormatDateTime: the first 8
// bytes choose a moment within the platform's range, the rest is the pattern, as UTF-8 and as
// UTF-16. Formatting never raises, and the text stays within a fixed factor of the pattern (the
// nested c/ddddd/t forms are bounded). The pattern's own short date reads back as the same day.
#include "FuzzInput.h"
#include "Settings.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <cstring>

namespace {

TDateTime Momento(const uint8_t* data, size_t size)
{
    uint64_t bits = 0;
    std::memcpy(&bits, data, size < 8 ? size : 8);
    const double fraccion = double(bits >> 11) / double(uint64_t(1) << 53);
    return MinDateTime + fraccion * (MaxDateTime - MinDateTime);
}

void Comprobar(TDateTime momento, const QString& patron)
{
    for (const TFormatSettings& ajustes : fuzz::AllSettings()) {
        QString texto;
        const bool error = fuzz::Raises<Exception>(
            [&] { texto = FormatDateTime(patron, momento, ajustes); }, patron);
        FUZZ_CHECK(!error, patron);
        FUZZ_CHECK(texto.size() <= 64 * (patron.size() + 1), patron);
        // The short date of the settings, behind whatever the pattern wrote, is still that day.
        const QString fecha = FormatDateTime(QStringLiteral("ddddd"), momento, ajustes);
        FUZZ_CHECK(StrToDate(fecha, ajustes) == DateOf(momento), fecha);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t cabecera = size < 8 ? size : 8;
    const TDateTime momento = Momento(data, size);
    fuzz::ForEachText(data + cabecera, size - cabecera,
                      [&](const QString& patron) { Comprobar(momento, patron); });
    return 0;
}
