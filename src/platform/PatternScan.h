// SPDX-License-Identifier: Apache-2.0
// Small scanning helpers shared by the date, time and number pattern languages (private to the
// platform layer). Pure inline functions.
#pragma once

#include <QChar>
#include <QString>

namespace zplatform {

inline bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A..Z to a..z only; every other character stays.
inline QChar asciiLower(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c;
}

inline QChar asciiUpper(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c;
}

inline bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// The text of the literal quoted at `i` (by ' or "), moving `i` past its closing quote; an
// unclosed literal runs to the end of the pattern.
inline QString quotedLiteral(const QString& pattern, qsizetype& i)
{
    const qsizetype close = pattern.indexOf(pattern[i], i + 1);
    const qsizetype end = close < 0 ? pattern.size() : close;
    const QString text = pattern.mid(i + 1, end - i - 1);
    i = close < 0 ? pattern.size() : close + 1;
    return text;
}

}  // namespace zplatform
