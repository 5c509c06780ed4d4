// SPDX-License-Identifier: Apache-2.0
// Number patterns through FormatFloat: the first 8 bytes are a double (any: NaN, infinities and
// subnormals included), the rest is the pattern, as UTF-8 and as UTF-16. Formatting never raises
// and the text stays within a fixed factor of the pattern. Then the same bytes spell a plain
// pattern of 0 # . , only, and its text, thousands separators taken out, parses back to the
// value within half a unit of the last decimal shown.
#include "FuzzInput.h"
#include "Settings.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace {

void ComprobarPatron(long double valor, const QString& patron)
{
    for (const TFormatSettings& ajustes : fuzz::AllSettings()) {
        QString texto;
        const bool error = fuzz::Raises<Exception>(
            [&] { texto = FormatFloat(patron, valor, ajustes); }, patron);
        FUZZ_CHECK(!error, patron);
        FUZZ_CHECK(texto.size() <= 3 * patron.size() + 64, patron + QStringLiteral(" -> ") + texto);
    }
}

// A pattern of placeholders, one decimal point at most and grouping commas before it.
QString PatronSimple(const uint8_t* data, size_t size, int& decimales)
{
    static const char letras[] = {'0', '#', ',', '.'};
    QString patron;
    bool punto = false;
    decimales = 0;
    for (size_t i = 0; i < size && patron.size() < 40; ++i) {
        char c = letras[data[i] % 4];
        if (punto && (c == '.' || c == ','))
            c = '#';
        punto = punto || c == '.';
        if (punto && c != '.')
            ++decimales;
        patron += QLatin1Char(c);
    }
    return patron;
}

void ComprobarIdaYVuelta(long double valor, const uint8_t* data, size_t size)
{
    int decimales = 0;
    const QString patron = PatronSimple(data, size, decimales);
    if (!std::isfinite(valor) || std::fabs(valor) >= 1e15L
        || !patron.contains(QRegularExpression(QStringLiteral("[0#]"))))
        return;
    for (const TFormatSettings& ajustes : fuzz::AllSettings()) {
        QString texto = FormatFloat(patron, valor, ajustes);
        texto.remove(ajustes.ThousandSeparator);
        const QString detalle = patron + QStringLiteral(" -> ") + texto;
        // "#" shows nothing for a value that rounds to zero.
        long double leido = 0;
        FUZZ_CHECK(texto.isEmpty() || TryStrToFloat(texto, leido, ajustes), detalle);
        const long double tolerancia =
            0.5L * std::pow(10.0L, -decimales) * (1 + 1e-12L) + std::fabs(valor) * 1e-15L;
        FUZZ_CHECK(std::fabs(leido - valor) <= tolerancia, detalle);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double numero = 0;
    const size_t cabecera = size < 8 ? size : 8;
    std::memcpy(&numero, data, cabecera);
    const long double valor = numero;
    fuzz::ForEachText(data + cabecera, size - cabecera,
                      [&](const QString& patron) { ComprobarPatron(valor, patron); });
    ComprobarIdaYVuelta(valor, data + cabecera, size - cabecera);
    return 0;
}
