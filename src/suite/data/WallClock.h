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

}  // namespace WallClock
