// SPDX-License-Identifier: Apache-2.0
// Regional settings the platform targets parse under: the two fixed sets and an ISO-like one,
// so that day-month, month-day and year-first orders and three separators are all reached.
#pragma once

#include "platform/FormatSettings.h"

#include <vector>

namespace fuzz {

inline const std::vector<TFormatSettings>& AllSettings()
{
    static const std::vector<TFormatSettings> all = [] {
        TFormatSettings iso = TFormatSettings::English();
        iso.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
        iso.DateSeparator = QLatin1Char('-');
        iso.DecimalSeparator = QChar(0x066B);   // a separator outside ASCII
        return std::vector<TFormatSettings>{TFormatSettings::ColombianSpanish(),
                                            TFormatSettings::English(), iso};
    }();
    return all;
}

}  // namespace fuzz
