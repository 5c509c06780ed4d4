// SPDX-License-Identifier: Apache-2.0
// The wall-clock text form in which date-times are stored and bound: "YYYY-MM-DD HH:MM:SS"
// (milliseconds appended as ".zzz" only when not zero). No time zone anywhere. Pure functions.
#pragma once

#include "suite/session/Export.h"

#include "platform/DateTime.h"

#include <QString>
#include <QStringView>

namespace WallClock {

ZSUITE_EXPORT QString Format(TDateTime value);
// Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.zzz]]" and the "T" separator.
ZSUITE_EXPORT bool Parse(QStringView text, TDateTime& result);

// The PostgreSQL driver reads every timestamp as a local QDateTime. With TZ unset the C library
// looks at /etc/localtime again on each conversion (a stat per value, a third of a large
// fetch); naming that same zone file once lets it read the file once. A TZ the user set stays.
// Changing the environment races any thread reading it, so programs call this at their start,
// before their threads; the first PostgreSQL connection calls it too. Once per process.
ZSUITE_EXPORT void FijarZonaLocal();

}  // namespace WallClock
