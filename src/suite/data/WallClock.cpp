// SPDX-License-Identifier: Apache-2.0
#include "WallClock.h"

#include <QtGlobal>

#include <cmath>
#include <ctime>
#include <mutex>

namespace WallClock {

// Turns a TDateTime into date and time text and back with no zone conversion; Parse accepts the
// layout Format writes. Parse checks the shape by position through Digits, leaves the ranges to
// the encoders and writes result only on success. Apart from that, one function sets the process's
// time zone variable, at most once and only where the environment has none.
void FijarZonaLocal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!qEnvironmentVariableIsSet("TZ")) {
            qputenv("TZ", ":/etc/localtime");
            tzset();
        }
    });
}

QString Format(TDateTime value)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    QString text = QStringLiteral("%1-%2-%3 %4:%5:%6")
                       .arg(y, 4, 10, QLatin1Char('0')).arg(mo, 2, 10, QLatin1Char('0'))
                       .arg(d, 2, 10, QLatin1Char('0')).arg(h, 2, 10, QLatin1Char('0'))
                       .arg(mi, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    // Padded to three digits, since Parse reads a fraction: 50 ms becomes ".050", while ".50"
    // would come back as 500.
    if (ms != 0)
        text += QStringLiteral(".%1").arg(ms, 3, 10, QLatin1Char('0'));
    return text;
}

namespace {

bool Digits(QStringView text, qsizetype pos, int count, int& value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    return true;
}

}  // namespace

bool Parse(QStringView text, TDateTime& result)
{
    text = text.trimmed();
    int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
    // The length test must come before text[4] and text[7] are read.
    if (!Digits(text, 0, 4, y) || text.size() < 10 || text[4] != QLatin1Char('-')
        || !Digits(text, 5, 2, mo) || text[7] != QLatin1Char('-') || !Digits(text, 8, 2, d))
        return false;
    if (text.size() > 10) {
        if ((text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T')) || text.size() < 16
            || !Digits(text, 11, 2, h) || text[13] != QLatin1Char(':') || !Digits(text, 14, 2, mi))
            return false;
        qsizetype pos = 16;
        if (pos < text.size() && text[pos] == QLatin1Char(':')) {
            if (!Digits(text, pos + 1, 2, s))
                return false;
            pos += 3;
        }
        if (pos < text.size() && text[pos] == QLatin1Char('.')) {
            qsizetype end = pos + 1;
            while (end < text.size() && text[end].isDigit())
                ++end;
            // Padding then cutting gives milliseconds: "5" becomes "500", "123456" becomes "123",
            // cut and not rounded.
            const QString frac = (text.mid(pos + 1, end - pos - 1).toString() + QStringLiteral("000")).left(3);
            ms = frac.toInt();
            pos = end;
        }
        if (pos != text.size())
            return false;
    }
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, ms, time))
        return false;
    // Before day zero the time of day still counts away from zero: day -2 at 06:00 is -2.25, not
    // -1.75.
    result = date >= 0 ? date + time : date - time;
    return true;
}

}  // namespace WallClock
