// SPDX-License-Identifier: Apache-2.0
// An oracle for the platform's strict decimal integer, written apart from the code under test:
// blanks (U+0000..U+0020) around, an optional sign, ASCII digits, a 32-bit value.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace fuzz {

inline std::optional<int32_t> DecimalInt32(const QString& text)
{
    qsizetype i = 0, end = text.size();
    while (i < end && text[i].unicode() <= 0x20)
        ++i;
    while (end > i && text[end - 1].unicode() <= 0x20)
        --end;
    bool negative = false;
    if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    if (i == end)
        return std::nullopt;
    int64_t value = 0;
    for (; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return int32_t(value);
}

}  // namespace fuzz
